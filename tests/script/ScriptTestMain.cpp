// Runs the script engine's tests with the foundation initialised once around
// them.

#include "QVPlatform.h"
#include "QVScriptErrorList.h"
#include "QVSystemServices.h"
#include "QVVariable.h"

#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

class ScriptEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        QVPlatformInstall();
        ASSERT_TRUE(QVFoundationInitialize());
        // The system layer as the engine starts it: the functions that load
        // the security library need its library values.
        ASSERT_TRUE(QVSInitialize());
        // The library's engine-wide file properties (the folders, the
        // creation mask) ask the system services.
        QVServicesCreate();
    }
    void TearDown() override
    {
        QVScriptVariablesFinalize();
        QVScriptErrorListsFinalize();
        QVServicesFinalize();
        QVSFinalize();
        QVFoundationFinalize();
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ScriptEnvironment);
    return RUN_ALL_TESTS();
}
