// Runs the canvas tests with the foundation, the graphics layer and the
// machine started once around them, and the platform's fonts installed;
// the machine's start-up makes the canvas module usable, which initialises
// the canvas.

#include "QVWindowsFonts.h"

#include "QVError.h"
#include "QVGraphicsLayer.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class CanvasEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(QVFoundationInitialize());
        ASSERT_TRUE(QVSInitialize());
        ASSERT_TRUE(QVGInitialize());
        // The platform's fonts, so that drawn text has its faces.
        QVWindowsFontsInstall();
        // The built-in modules as a run reads them once it first wants one.
        bool started = QVScriptInitialize() && QVScriptEnsureBuiltinModules();
        QVErrorRef error = nullptr;
        if (!started && QVErrorCatch(&error)) {
            std::fprintf(stderr, "%s\n", QVStringGetCString(QVErrorGetMessage(error)));
            QVValueRelease(error);
        }
        ASSERT_TRUE(started);
    }
    void TearDown() override
    {
        QVScriptFinalize();
        QVGFinalize();
        QVSFinalize();
        QVFoundationFinalize();
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new CanvasEnvironment);
    return RUN_ALL_TESTS();
}
