// The canvas object: a new canvas's state, setters that refuse unknown
// names, saved states that come back, the off-screen canvas's size and
// pixels, and the current canvas of a paint.

#include "CanvasTestSupport.h"

#include "QVCanvas.h"
#include "QVCanvasInternal.h"

#include "QVData.h"
#include "QVError.h"
#include "QVProperList.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

// Taking the getter as a parameter lets one helper read every property that is given as a name. A
// getter that succeeds without a string yields "(none)", which keeps that case apart from an empty
// name.
std::string Named(bool (*get)(QVValueRef, QVStringRef*), QVValueRef canvas)
{
    QVAutoString name;
    EXPECT_TRUE(get(canvas, name.Out()));
    return name.Get() != nullptr ? Utf8(name) : "(none)";
}

// One number gives a square canvas and two give width and height. The returned holder owns the
// canvas, so the tests do not release it themselves.
QVAutoValueRef NewCanvas(std::initializer_list<double> size)
{
    QVAutoValueRef canvas;
    EXPECT_TRUE(QVCanvasNewCanvasWithSize(NumberList(size), canvas.Out()));
    return canvas;
}

TEST(CanvasObject, ANewCanvasHasTheDefaultState)
{
    QVAutoValueRef canvas = NewCanvas({ 4 });
    EXPECT_EQ(Named(QVCanvasGetFillRuleAsString, canvas), "non zero");
    EXPECT_TRUE(QVCanvasGetAntialias(canvas));
    EXPECT_EQ(QVCanvasGetOpacity(canvas), 1);
    EXPECT_EQ(Named(QVCanvasGetBlendModeAsString, canvas), "source over");
    EXPECT_FALSE(QVCanvasGetStippled(canvas));
    EXPECT_EQ(Named(QVCanvasGetImageResizeQualityAsString, canvas), "medium");
    EXPECT_EQ(QVCanvasGetStrokeWidth(canvas), 0);
    EXPECT_EQ(Named(QVCanvasGetJoinStyleAsString, canvas), "bevel");
    EXPECT_EQ(Named(QVCanvasGetCapStyleAsString, canvas), "butt");
    EXPECT_EQ(QVCanvasGetMiterLimit(canvas), 0);
    EXPECT_EQ(QVCanvasGetDashPhase(canvas), 0);
    QVAutoProperList dashes;
    ASSERT_TRUE(QVCanvasGetDashes(canvas, dashes.Out()));
    EXPECT_EQ(QVProperListGetLength(dashes), 0u);

    QVAutoValueRef paint, color;
    ASSERT_TRUE(QVCanvasGetPaint(canvas, paint.Out()));
    ASSERT_TRUE(QVCanvasSolidPaintGetColor(paint, color.Out()));
    // This compares the pointers, not the components: the default paint holds the shared default
    // colour itself.
    EXPECT_EQ(color.Get(), QVCanvasDefaultColor());

    // Two canvases are never one value.
    QVAutoValueRef other = NewCanvas({ 4 });
    EXPECT_FALSE(QVValueIsEqualTo(canvas, other));
}

TEST(CanvasObject, UnknownNamesAndNonNumberDashesChangeNothing)
{
    QVAutoValueRef canvas = NewCanvas({ 4 });
    // The lookup ignores case, while the getter answers with the table's spelling, so "MULTIPLY"
    // reads back as "multiply".
    EXPECT_TRUE(QVCanvasSetBlendModeAsString(Text("MULTIPLY"), canvas));
    EXPECT_EQ(Named(QVCanvasGetBlendModeAsString, canvas), "multiply");
    EXPECT_FALSE(QVCanvasSetBlendModeAsString(Text("nonsense"), canvas));
    EXPECT_EQ(Named(QVCanvasGetBlendModeAsString, canvas), "multiply");
    EXPECT_FALSE(QVCanvasSetJoinStyleAsString(Text("square"), canvas));
    EXPECT_EQ(Named(QVCanvasGetJoinStyleAsString, canvas), "bevel");
    // The string "1" is not converted to a number; the whole list is refused and the dashes stay
    // empty.
    EXPECT_FALSE(QVCanvasSetDashes(ValueList({ Text("1").Get() }), canvas));
    QVAutoProperList dashes;
    ASSERT_TRUE(QVCanvasGetDashes(canvas, dashes.Out()));
    EXPECT_EQ(QVProperListGetLength(dashes), 0u);
    // The three refusals above only return false. A caller that ignores the result gets no other
    // sign that the setting was not taken.
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(CanvasObject, RestoredStatesComeBackAndUnpairedRestoresDoNothing)
{
    QVAutoValueRef canvas = NewCanvas({ 4 });
    // With nothing saved, restoring a state and ending a layer both still report success, so an
    // unpaired call is no error.
    EXPECT_TRUE(QVCanvasRestoreState(canvas));
    EXPECT_TRUE(QVCanvasEndLayer(canvas));

    // The saved opacity differs from the default of 1, so a restore that merely reset the canvas
    // would be caught.
    ASSERT_TRUE(QVCanvasSetOpacity(0.5f, canvas));
    ASSERT_TRUE(QVCanvasSaveState(canvas));
    ASSERT_TRUE(QVCanvasSetOpacity(1, canvas));
    ASSERT_TRUE(QVCanvasRestoreState(canvas));
    EXPECT_EQ(QVCanvasGetOpacity(canvas), 0.5f);

    // More saves than the first five slots hold.
    for (int save = 0; save < 10; save++) {
        // The save comes before the new width is set, so the first save holds width 0 and the
        // tenth holds 9, while the canvas ends at 10.
        ASSERT_TRUE(QVCanvasSaveState(canvas));
        ASSERT_TRUE(QVCanvasSetStrokeWidth(float(save + 1), canvas));
    }
    for (int restore = 0; restore < 10; restore++)
        ASSERT_TRUE(QVCanvasRestoreState(canvas));
    // Ten restores lead back to the first save. The opacity was not touched in the loop, so it
    // must still be 0.5 after the storage for the saved states has had to grow.
    EXPECT_EQ(QVCanvasGetStrokeWidth(canvas), 0);
    EXPECT_EQ(QVCanvasGetOpacity(canvas), 0.5f);
}

TEST(CanvasObject, OffScreenCanvasesRoundTheirSizeUpAndGiveTheirPixels)
{
    const struct {
        std::initializer_list<double> size;
        uint32_t width, height;
    } kSizes[] = { { { 10.2, 5 }, 11, 5 }, { { 7 }, 7, 7 } };
    // 10.2 is rounded up to 11, so that no part of the asked area is lost, and the single 7 serves
    // for both sides.
    for (const auto& c : kSizes) {
        QVAutoValueRef canvas = NewCanvas(c.size);
        EXPECT_EQ(QVCanvasGetPixelWidthOfCanvas(canvas), c.width);
        EXPECT_EQ(QVCanvasGetPixelHeightOfCanvas(canvas), c.height);
    }

    QVAutoValueRef canvas;
    EXPECT_FALSE(QVCanvasNewCanvasWithSize(NumberList({}), canvas.Out()));
    EXPECT_EQ(CatchError().message, "Scale parameter must be a list of 1 or 2 numbers.");
    // Sizes the layer cannot hold fail before anything is allocated.
    for (double bad : { 0.0, -3.0, 1e30, 70000.0 * 70000.0 }) {
        // The height of 1e5 fits in 32 bits, so the width is the bad part in the first three
        // cases. 70000 * 70000 is 4.9e9, just above the 32-bit limit of about 4.29e9, where an
        // unchecked conversion could wrap to a size that looks usable.
        EXPECT_FALSE(QVCanvasNewCanvasWithSize(NumberList({ bad, 1e5 }), canvas.Out())) << bad;
        EXPECT_EQ(CatchError().message, "could not create gcontext") << bad;
    }

    QVAutoValueRef small = NewCanvas({ 2 });
    QVAutoValueRef white, paint, rect;
    // The variable holds opaque red, which becomes the bytes 255, 255, 0, 0 below.
    ASSERT_TRUE(QVCanvasColorMakeRGBA(1, 0, 0, 1, white.Out()));
    ASSERT_TRUE(QVCanvasSolidPaintMakeWithColor(white, paint.Out()));
    ASSERT_TRUE(QVCanvasSetPaint(paint, small));
    // The rectangle covers x from 0 to 1 and y from 0 to 2. Its edges lie on pixel borders, so
    // antialiasing leaves no partly covered pixels and the bytes can be compared exactly.
    ASSERT_TRUE(QVCanvasRectangleMakeWithLTRB(0, 0, 1, 2, rect.Out()));
    QVAutoValueRef path;
    ASSERT_TRUE(QVCanvasPathMakeWithRectangle(rect, path.Out()));
    ASSERT_TRUE(QVCanvasFillPath(path, small));
    QVAutoData pixels;
    ASSERT_TRUE(QVCanvasGetPixelDataOfCanvas(small, pixels.Out()));
    // Two by two pixels of four bytes each make 16. The reads below go up to index 11, so a wrong
    // length must end the test here.
    ASSERT_EQ(QVDataGetLength(pixels), 16u);
    const uint8_t* bytes = QVDataGetBytePtr(pixels);
    // Alpha, red, green, blue, row after row: the left column is red, the
    // right one as transparent as a new canvas.
    EXPECT_EQ((std::vector<int> { bytes[0], bytes[1], bytes[2], bytes[3] }),
        (std::vector<int> { 255, 255, 0, 0 }));
    EXPECT_EQ((std::vector<int> { bytes[4], bytes[5], bytes[6], bytes[7] }),
        (std::vector<int> { 0, 0, 0, 0 }));
    // The second row starts at byte 8, after two pixels of four bytes, so this is the left column
    // again.
    EXPECT_EQ((std::vector<int> { bytes[8], bytes[9], bytes[10], bytes[11] }),
        (std::vector<int> { 255, 255, 0, 0 }));
}

TEST(CanvasObject, TheCurrentCanvasIsThePaintsOwn)
{
    QVAutoValueRef canvas;
    // This holds only while nothing is pushed, so every push elsewhere in the same process has to
    // be paired with its pop.
    EXPECT_FALSE(QVCanvasThisCanvas(canvas.Out()));
    EXPECT_EQ(CatchError().message, "no current canvas");

    QVGContext* context = nullptr;
    ASSERT_TRUE(QVGContextCreate(4, 4, kQVGHasAlpha, context));
    QVCanvasRef previous = nullptr;
    // Pushing hands back the canvas that was current before, and popping takes it to put it back.
    // Nested paints must therefore each keep their own previous canvas and pop in reverse order;
    // here there was none, so it is null.
    ASSERT_TRUE(QVCanvasPush(context, &previous));
    EXPECT_EQ(previous, nullptr);
    ASSERT_TRUE(QVCanvasThisCanvas(canvas.Out()));
    EXPECT_EQ(QVCanvasGetQVGContext(canvas), context);
    QVCanvasPop(previous);
    EXPECT_FALSE(QVCanvasThisCanvas(canvas.Out()));
    // The failed call just before left its error pending. It is cleared here because other tests
    // check that no error is pending.
    QVErrorReset();
    QVGContextRelease(context);
}

TEST(CanvasObject, FillingAPathFillsTheOpenSubpathWithItAndEmptiesTheCurrentPath)
{
    QVAutoValueRef canvas = NewCanvas({ 8 });
    QVAutoValueRef from, to, rect, path, bounds;
    ASSERT_TRUE(QVCanvasPointMake(0, 0, from.Out()));
    ASSERT_TRUE(QVCanvasPointMake(8, 8, to.Out()));
    // These two calls leave an open subpath in the canvas's current path, so there is something
    // for the fill to empty.
    ASSERT_TRUE(QVCanvasMoveTo(from, canvas));
    ASSERT_TRUE(QVCanvasLineTo(to, canvas));
    ASSERT_TRUE(QVCanvasRectangleMakeWithLTRB(6, 0, 8, 2, rect.Out()));
    ASSERT_TRUE(QVCanvasPathMakeWithRectangle(rect, path.Out()));
    ASSERT_TRUE(QVCanvasFillPath(path, canvas));
    // The check looks at the path left in the context, not at pixels. A copy of an empty path may
    // come back as null or as a path without elements, and both count as empty.
    QVGPath* current = nullptr;
    QVGContextCopyPath(QVCanvasGetQVGContext(canvas), current);
    EXPECT_TRUE(current == nullptr || QVGPathIsEmpty(current));
    QVGPathRelease(current);
}

} // namespace
