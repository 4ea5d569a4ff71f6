// Runs a test program with the foundation and its system layer initialised
// once around its tests (the foundation's and the engine core's tests share it).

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
