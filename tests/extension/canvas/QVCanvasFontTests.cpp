// Canvas fonts and text: font values by name, style and size, each its own
// value over a shared font; the alignment code; typographic bounds; text
// aligned in a rectangle.

#include "CanvasTestSupport.h"

#include "QVCanvas.h"
#include "QVCanvasInternal.h"

#include "QVError.h"
#include "QVFont.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

TEST(CanvasFont, FontValuesKeepTheirNameStyleAndSize)
{
    QVValueRef font = nullptr;
    ASSERT_TRUE(QVCanvasFontMake(Text("Arial"), &font));
    EXPECT_FALSE(QVCanvasFontGetBold(font));
    EXPECT_FALSE(QVCanvasFontGetItalic(font));
    EXPECT_EQ(QVCanvasFontGetSize(font), 12u);
    ASSERT_TRUE(QVCanvasFontSetItalic(true, &font));
    EXPECT_TRUE(QVCanvasFontGetItalic(font));
    EXPECT_EQ(QVCanvasFontGetSize(font), 12u);
    QVAutoString name;
    ASSERT_TRUE(QVCanvasFontGetName(font, name.Out()));
    EXPECT_EQ(Utf8(name), "Arial");
    ASSERT_TRUE(QVCanvasFontSetSize(20, &font));
    ASSERT_TRUE(QVCanvasFontSetBold(true, &font));
    EXPECT_TRUE(QVCanvasFontGetBold(font));
    EXPECT_TRUE(QVCanvasFontGetItalic(font));
    EXPECT_EQ(QVCanvasFontGetSize(font), 20u);

    // Two values of one name, style and size are two values of one font.
    QVAutoValueRef first, second;
    ASSERT_TRUE(QVCanvasFontMakeWithSize(Text("Arial"), true, true, 20, first.Out()));
    ASSERT_TRUE(QVCanvasFontMakeWithSize(Text("Arial"), true, true, 20, second.Out()));
    EXPECT_FALSE(QVValueIsEqualTo(first, second));
    EXPECT_EQ(QVCanvasFontGetQVFont(first), QVCanvasFontGetQVFont(second));
    EXPECT_EQ(QVCanvasFontGetQVFont(first), QVCanvasFontGetQVFont(font));
    QVValueRelease(font);
}

TEST(CanvasFont, AlignmentCodesAndTypographicBounds)
{
    EXPECT_EQ(QVCanvasAlignmentEvaluate(1, 1), 10);
    EXPECT_EQ(QVCanvasAlignmentEvaluate(-1, -1), 0);
    EXPECT_EQ(QVCanvasAlignmentEvaluate(0, 0), 5);

    QVAutoValueRef font, bounds;
    ASSERT_TRUE(QVCanvasFontMake(Text("DejaVu Sans"), font.Out()));
    ASSERT_TRUE(QVCanvasFontMeasureTextTypographicBounds(Text(""), font, bounds.Out()));
    QVFont* shared = QVCanvasFontGetQVFont(font);
    float ascent = QVFontGetAscent(shared), descent = QVFontGetDescent(shared);
    QVGRectangle r = QVCanvasRectangleGetQVGRectangle(bounds);
    EXPECT_EQ((std::vector<float> { r.x, r.y, r.width, r.height }),
        (std::vector<float> { 0, -ascent, 0, ascent + descent }));

    // A canvas starts with the default font; an alignment past right draws
    // nothing and raises nothing.
    QVAutoValueRef canvas, state_font, rect;
    ASSERT_TRUE(QVCanvasNewCanvasWithSize(NumberList({ 8 }), canvas.Out()));
    ASSERT_TRUE(QVCanvasGetFont(canvas, state_font.Out()));
    EXPECT_EQ(state_font.Get(), QVCanvasDefaultFont());
    ASSERT_TRUE(QVCanvasRectangleMakeWithLTRB(0, 0, 8, 8, rect.Out()));
    EXPECT_TRUE(QVCanvasFillTextAligned(Text("x"), 3, rect, canvas));
    EXPECT_FALSE(QVErrorIsPending());
}

} // namespace
