// What the canvas draws: scenes that an assembled module draws on
// off-screen canvases through the canvas module, against golden PNGs
// (reviewed once by eye), two steps a channel allowed for anti-aliasing.

#include "CanvasTestSupport.h"

#include "QVCanvasInternal.h"

#include "GraphicsGolden.h"

#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVScript.h"
#include "QVValue.h"

#include <gtest/gtest.h>

// The bytes of the compiled scenes module and their count, linked in as data. C linkage keeps the
// symbol names as written here.
extern "C" const uint8_t kCanvasTestScenesImage[];
extern "C" const uint32_t kCanvasTestScenesImage_length;

namespace {

QVScriptInstanceRef Scenes()
{
    // One instance serves all the scenes and lives until the process ends. While it is null, each
    // call tries the load again.
    static QVScriptInstanceRef s_instance = nullptr;
    if (s_instance != nullptr) return s_instance;
    QVDataRef image = nullptr;
    QVScriptModuleRef module = nullptr;
    // The chain stops at the first step that fails, and the check below then reports that step's
    // error.
    bool loaded
        = QVDataCreateWithBytes(kCanvasTestScenesImage, kCanvasTestScenesImage_length, &image)
        && QVScriptCreateModuleFromData(image, &module) && QVScriptEnsureModuleIsUsable(module)
        && QVScriptInstantiateModule(module, &s_instance);
    QVValueRelease(image);
    EXPECT_TRUE(loaded) << CatchError().message;
    return s_instance;
}

// The parameter names both the scene's handler and, after "canvas-", its golden.
class CanvasScene : public testing::TestWithParam<const char*> {};

TEST_P(CanvasScene, MatchesItsGolden)
{
    QVValueRef canvas = nullptr;
    ASSERT_TRUE(QVScriptCallHandlerOfInstanceByName(Scenes(), QVNAME(GetParam()), nullptr, 0, &canvas))
        << CatchError().message;
    // Asserted before the value is used as a canvas below.
    ASSERT_EQ(QVValueGetTypeInfo(canvas), QVCanvasTypeInfo());
    EXPECT_TRUE(QVGMatchesGolden(
        QVCanvasGetQVGContext(canvas), std::string("canvas-") + GetParam(), { 2, 0 }));
    QVValueRelease(canvas);
}

// The last argument ends each test's name with its scene, which makes single scenes easy to
// filter.
INSTANTIATE_TEST_SUITE_P(Scenes, CanvasScene,
    testing::Values("Paths", "Strokes", "Gradients", "Blends", "Effects", "Text", "Images"),
    [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
