// Runs the script engine's tests with the foundation initialised once around
// them.

#include "QVPlatform.h"
#include "QVScriptErrorList.h"
#include "QVSystemServices.h"
#include "QVVariable.h"

#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

class ScriptEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        QVPlatformInstall();
        ASSERT_TRUE(QVFoundationInitialize());
        // The library's engine-wide file properties (the folders, the
        // creation mask) ask the system services.
        QVServicesCreate();
    }
    void TearDown() override
    {
        QVScriptVariablesFinalize();
        QVScriptErrorListsFinalize();
        QVServicesFinalize();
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
