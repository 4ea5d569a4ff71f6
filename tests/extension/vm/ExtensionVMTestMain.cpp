// Runs the machine's tests with the foundation and its system layer set up
// once around them.

#include "QVForeignLibraries.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

class ExtensionVMEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(QVFoundationInitialize());
        ASSERT_TRUE(QVSInitialize());
    }
    void TearDown() override
    {
        QVForeignFinalizeLibraries();
        QVSFinalize();
        QVFoundationFinalize();
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ExtensionVMEnvironment);
    return RUN_ALL_TESTS();
}
