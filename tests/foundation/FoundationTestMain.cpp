// Runs a test program with the foundation and its system layer initialised
// once around its tests (the foundation's and the engine core's tests share
// it; the engine core's tests also install the platform layer's services).

#ifdef QV_TEST_INSTALL_PLATFORM
#include "QVPlatform.h"
#endif
#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

class FoundationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
#ifdef QV_TEST_INSTALL_PLATFORM
        QVPlatformInstall();
#endif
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
