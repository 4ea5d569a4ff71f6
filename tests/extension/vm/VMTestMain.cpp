// Runs the virtual machine's tests with the foundation and the machine
// started once around them, as the program starts them.

#include "QVScript.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

class MachineEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(QVFoundationInitialize());
        ASSERT_TRUE(QVSInitialize());
        ASSERT_TRUE(QVScriptInitialize());
    }
    void TearDown() override
    {
        QVScriptFinalize();
        QVSFinalize();
        QVFoundationFinalize();
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new MachineEnvironment);
    return RUN_ALL_TESTS();
}
