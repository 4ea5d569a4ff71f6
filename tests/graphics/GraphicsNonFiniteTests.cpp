// Numbers from outside the layer (not a number, infinite, denormal or huge)
// given to its colour arithmetic, paths and contexts: each is taken in a
// defined way, draws nothing it should not, and leaves the context usable.
// Run under the sanitizers, these also hold the conversions free of
// undefined behaviour.

#include "GraphicsGolden.h"
#include "QVGLayerInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

bool IsFinite(const QVGRectangle& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// The graphics layer is the test environment's (GraphicsTestMain.cpp).
class GraphicsNonFinite : public ::testing::Test { };

TEST_F(GraphicsNonFinite, ColourComponentsThatAreNotNumbersAreZero)
{
    EXPECT_EQ(QVGColorMakeWithComponents(kNaN, 1, kNaN, 1), 0xFF00FF00u);
    EXPECT_EQ(QVGColorMakeWithComponents(1, kInfinity, -kInfinity, kNaN), 0x00FFFF00u);
    EXPECT_EQ(QVGColorMakeWithComponents(0.5f, 2, -1, 1), 0xFF7FFF00u);
}

TEST_F(GraphicsNonFinite, OpacitiesScaleAlphaWithinAByte)
{
    struct Case {
        uint8_t alpha;
        float opacity;
        uint8_t expected;
    } cases[] = {
        { 255, 1, 255 }, { 255, 0.5f, 127 }, { 128, 0.5f, 64 }, { 200, 0, 0 },
        { 128, 1.5f, 128 }, { 255, 300, 255 }, { 255, -1, 0 }, { 255, kNaN, 0 },
        { 255, kInfinity, 255 }, { 255, -kInfinity, 0 },
    };
    for (const Case& item : cases)
        EXPECT_EQ(QVGScaleAlpha(item.alpha, item.opacity), item.expected) << int(item.alpha) << " × " << item.opacity;
}

TEST_F(GraphicsNonFinite, AFlatArcGrownPastTheFloatRangeIsALine)
{
    // A radius of a denormal's size against a chord of 400: growing the radii
    // to reach the end would leave the float range, so the arc is the line.
    for (int kind = 0; kind < 2; kind++) {
        SCOPED_TRACE(kind == 0 ? "arc to" : "elliptic arc to");
        QVGPath* path = nullptr;
        ASSERT_TRUE(QVGPathCreateMutable(path));
        QVGPathMoveTo(path, { 1, 0 });
        if (kind == 0)
            QVGPathArcTo(path, { 1, 1e-44f }, -90, false, true, { 400, 0 });
        else
            QVGPathEllipticArcTo(path, { 1, 1e-44f }, -90, { 400, 0 });
        QVGRectangle bounds;
        ASSERT_TRUE(QVGPathGetBounds(path, bounds));
        EXPECT_TRUE(IsFinite(bounds));
        QVGPoint end;
        ASSERT_TRUE(QVGPathGetCurrentPoint(path, end));
        EXPECT_EQ(end.x, 400);
        EXPECT_EQ(end.y, 0);
        QVGPathRelease(path);
    }
}

TEST_F(GraphicsNonFinite, ArcSweepsStopAtAFullTurn)
{
    // A huge, infinite or NaN sweep, turned (the layer's own arcs) or not (the
    // kit's): the arc ends, at most one turn long, with finite bounds.
    struct Case {
        float rotation;
        float start;
        float end;
    } cases[] = {
        { 30, 0, 1e30f }, { 30, 0, -kInfinity }, { 30, 0, kNaN }, { 30, kNaN, 90 }, { 30, kInfinity, 90 },
        { 0, 0, 1e30f }, { 0, kNaN, 90 }, { 0, 0, kNaN }, { 0, kInfinity, 90 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(testing::Message() << item.rotation << ": " << item.start << " to " << item.end);
        QVGPath* path = nullptr;
        ASSERT_TRUE(QVGPathCreateMutable(path));
        QVGPathAddArc(path, { 10, 10 }, { 5, 3 }, item.rotation, item.start, item.end);
        QVGPathAddSector(path, { 10, 10 }, { 5, 3 }, item.rotation, item.start, item.end);
        QVGPathAddSegment(path, { 10, 10 }, { 5, 3 }, item.rotation, item.start, item.end);
        QVGRectangle bounds;
        ASSERT_TRUE(QVGPathGetBounds(path, bounds));
        EXPECT_TRUE(IsFinite(bounds));
        EXPECT_LE(bounds.width, 12) << "no more than one turn's control points";
        QVGPathRelease(path);
    }
}

TEST_F(GraphicsNonFinite, ShapesAtCoordinatesThatAreNotNumbersLeaveTheContextDrawing)
{
    // Whatever part of such a shape is drawn, nothing lands outside its
    // finite points' reach, and the shapes after it still draw.
    QVGContext* context = QVGMakeSceneContext(16, 16);
    ASSERT_NE(context, nullptr);
    QVGContextSetStrokeRGBA(context, 0, 0, 0, 1);
    QVGContextSetStrokeWidth(context, 2);
    QVGContextAddRectangle(context, { 2, 2, kNaN, 10 });
    EXPECT_TRUE(QVGContextFillAndStroke(context));
    QVGContextAddLine(context, { 2, 2 }, { kNaN, 12 });
    EXPECT_TRUE(QVGContextFillAndStroke(context));
    EXPECT_TRUE(QVGContextIsValid(context));
    const auto* pixels = static_cast<const uint32_t*>(QVGContextGetPixelPointer(context));
    for (uint32_t x = 0; x < 16; x++) EXPECT_EQ(pixels[15 * 16 + x], 0xFFFFFFFFu) << x;
    QVGContextSetFillRGBA(context, 1, 0, 0, 1);
    QVGContextSetStrokeNone(context);
    QVGContextAddRectangle(context, { 0, 14, 16, 2 });
    EXPECT_TRUE(QVGContextFill(context));
    EXPECT_EQ(pixels[15 * 16 + 8], 0xFFFF0000u);
    QVGContextRelease(context);
}

} // namespace
