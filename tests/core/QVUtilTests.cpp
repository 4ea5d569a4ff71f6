// The single-token test and rectangle transformation of the engine's small
// utilities.

#include "CoreTestSupport.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVServicesTestSupport.h"
#include "QVUtil.h"
#include "QVValue.h"

#include <gtest/gtest.h>

TEST(QVUtil, IsSingleTokenNeedsOneTokenOverTheWholeString)
{
    struct Case {
        const char* text;
        bool single;
    } cases[] = {
        { "abc", true },
        { "12.5", true },
        { "+", true },
        { "(", true },
        { "abc def", false },
        { " abc", false },
        { "abc ", false },
        { "a-b", false },
        { "", false },
        { "\"quoted\"", false },
        { "\"unclosed", false },
        { "x\ny", false },
    };
    uint32_t additions = QVParseErrors().GetAdditionCount();
    for (const Case& c : cases) {
        QVStringRef text = Utf8(c.text);
        EXPECT_EQ(QVUtilIsSingleToken(text), c.single) << '[' << c.text << ']';
        QVValueRelease(text);
    }
    // The tentative reading records nothing, not even the unclosed quote.
    EXPECT_EQ(QVParseErrors().GetAdditionCount(), additions);
}

TEST(QVUtil, RectangleTransformEnclosesTheMappedRectangle)
{
    struct Case {
        QVRectangle rect;
        QVGAffineTransform transform;
        QVRectangle expected;
    } cases[] = {
        { { 10, 20, 30, 40 }, { 1, 0, 0, 1, 0, 0 }, { 10, 20, 30, 40 } },
        { { 10, 20, 30, 40 }, { 2, 0, 0, 2, 0, 0 }, { 20, 40, 60, 80 } },
        // Half-pixel offsets widen the rectangle to whole pixels.
        { { 10, 20, 30, 40 }, { 1, 0, 0, 1, 0.5f, -0.5f }, { 10, 19, 31, 41 } },
        // A quarter turn: (x, y) becomes (-y, x).
        { { 0, 0, 10, 20 }, { 0, 1, -1, 0, 0, 0 }, { -20, 0, 20, 10 } },
        { { -5, -5, 10, 10 }, { -1, 0, 0, -1, 0, 0 }, { -5, -5, 10, 10 } },
        // Past the 16-bit range: coordinates and sizes are clamped.
        { { 100, 100, 100, 100 }, { 1000, 0, 0, 1000, 0, 0 }, { 32767, 32767, 65535, 65535 } },
    };
    for (const Case& c : cases) {
        QVRectangle mapped = QVUtilRectangleTransform(c.rect, c.transform);
        EXPECT_EQ(mapped.x, c.expected.x);
        EXPECT_EQ(mapped.y, c.expected.y);
        EXPECT_EQ(mapped.width, c.expected.width);
        EXPECT_EQ(mapped.height, c.expected.height);
    }
}
