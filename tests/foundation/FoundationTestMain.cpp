// Runs the foundation's tests with the library initialised once around them.

#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

class FoundationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(QVFoundationInitialize());
        ASSERT_TRUE(QVSInitialize());
    }
    void TearDown() override
    {
        QVSFinalize();
        QVFoundationFinalize();
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new FoundationEnvironment);
    return RUN_ALL_TESTS();
}
