// Runs the engine tests with the foundation, the predefined names, the
// global defaults, the engine utilities and the deletion pools set up once
// around them.

#include "QVDeletedObjectPool.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVParentScript.h"
#include "QVPattern.h"
#include "QVPlatform.h"
#include "QVPredefinedNames.h"
#include "QVScriptErrorList.h"
#include "QVVariable.h"

#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

class EngineEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        QVPlatformInstall();
        ASSERT_TRUE(QVFoundationInitialize());
        ASSERT_TRUE(QVSInitialize());
        ASSERT_TRUE(QVNamesInitialize());
        ASSERT_TRUE(QVGlobalsInitializeDefaults());
        QVUtilInitialize();
        ASSERT_TRUE(QVDeletedObjectPoolsInitialize());
    }
    void TearDown() override
    {
        QVDeletedObjectPoolsFinalize();
        QVScriptVariablesFinalize();
        QVScriptErrorListsFinalize();
        g_patternCache.Clear();
        QVParentScriptFinalize();
        QVGlobalsFinalizeDefaults();
        QVNamesFinalize();
        QVSFinalize();
        QVFoundationFinalize();
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new EngineEnvironment);
    return RUN_ALL_TESTS();
}
