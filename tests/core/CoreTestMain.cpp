// Runs the engine core's tests with the foundation initialised once around them.

#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

class CoreEnvironment : public testing::Environment {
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
    testing::AddGlobalTestEnvironment(new CoreEnvironment);
    return RUN_ALL_TESTS();
}
