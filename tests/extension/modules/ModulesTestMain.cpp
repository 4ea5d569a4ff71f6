// Runs the library module tests with the foundation and the machine started
// once around them, as the program starts them, and the local time zone UTC.
// A program with a main of its own takes the environment alone.

#include "ModulesTestMain.h"

#include "QVError.h"
#include "QVScript.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class MachineEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        ASSERT_TRUE(QVFoundationInitialize());
        ASSERT_TRUE(QVSInitialize());
        // The built-in modules as a run reads them once it first wants one.
        bool started = QVScriptInitialize() && QVScriptEnsureBuiltinModules();
        QVErrorRef error = nullptr;
        if (!started && QVErrorCatch(&error)) {
            QVValueLog(QVErrorGetMessage(error));
            QVValueRelease(error);
        }
        ASSERT_TRUE(started);
    }
    void TearDown() override
    {
        QVScriptFinalize();
        QVSFinalize();
        QVFoundationFinalize();
    }
};

} // namespace

testing::Environment* QVModulesTestEnvironment()
{
    return new MachineEnvironment;
}

#ifndef QV_MODULES_TEST_WITHOUT_MAIN
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(QVModulesTestEnvironment());
    return RUN_ALL_TESTS();
}
#endif
