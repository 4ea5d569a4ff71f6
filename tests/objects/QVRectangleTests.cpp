// Tests of the 16-bit geometry: rectangle arithmetic, float conversions,
// outlines and hit tests.

#include "QVRectangle.h"

#include "QVMemory.h"
#include "QVString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Pins down the edge rules of the integer geometry helpers with small worked cases: which borders
// count as inside, how results are held within 16 bits, which way fractions round and how gaps in
// point lists survive. Arc copies the outline the library allocated into a vector and frees the
// original, so the arc tests need no cleanup. The cases share no state, and y grows downwards
// throughout.
std::vector<QVPoint> Arc(
    QVRectangle rect, uint16_t radius, int32_t start, int32_t arc, uint32_t options)
{
    QVPoint* points = nullptr;
    uint32_t count = 0;
    EXPECT_TRUE(QVUtilArcPoints(points, count, rect, radius, start, arc, options));
    std::vector<QVPoint> result(points, points + count);
    QVMemoryDeleteArray(points);
    return result;
}

bool Contains(const std::vector<QVPoint>& points, QVPoint point)
{
    return std::find(points.begin(), points.end(), point) != points.end();
}

} // namespace

TEST(QVRectangle, IntersectUnionInset)
{
    QVRectangle a { 0, 0, 10, 10 }, b { 10, 0, 10, 10 };
    // a ends at x = 10, where b starts. The result keeps that position and the full height with a
    // width of 0; it is not reset to an all-zero rectangle.
    QVRectangle touching = QVUtilRectangleIntersect(a, b);
    EXPECT_EQ(touching.x, 10);
    EXPECT_EQ(touching.width, 0);
    EXPECT_EQ(touching.height, 10);

    // A width of 0 makes this empty whatever its height, so the union ignores it. Otherwise the
    // result would stretch out to x = 1000.
    QVRectangle far_empty { 1000, 1000, 0, 5 };
    EXPECT_EQ(QVUtilRectangleUnion(far_empty, a), a);
    EXPECT_EQ(QVUtilRectangleUnion(a, far_empty), a);
    EXPECT_EQ(QVUtilRectangleUnion(a, b), (QVRectangle { 0, 0, 20, 10 }));

    QVRectangle eight { 0, 0, 8, 8 };
    // 8 - 2 * 5 would be -2, so the width is held at 0. A negative inset grows the rectangle: 8 +
    // 2 * 2 = 12.
    EXPECT_EQ(QVUtilRectangleInset(eight, 5).width, 0);
    EXPECT_EQ(QVUtilRectangleInset(eight, -2), (QVRectangle { -2, -2, 12, 12 }));
}

TEST(QVRectangle, PointsCenterConstrainClip)
{
    // Both points are included, so 5 to 10 is 6 wide, and the corners may come in either order.
    EXPECT_EQ(QVUtilRectangleFromPoints(10, 10, 5, 5), (QVRectangle { 5, 5, 6, 6 }));
    EXPECT_EQ(QVUtilRectangleCenter({ 0, 0, 100, 50 }, { 0, 0, 20, 10 }),
        (QVRectangle { 40, 20, 20, 10 }));
    // Wider than the bounds: the left edge wins.
    EXPECT_EQ(QVUtilRectangleConstrain({ 50, 0, 300, 10 }, 0, 0, 200, 100).x, 0);
    // The right edge, 250, is 50 too far and the bottom, 105, is 5 too far, so the rectangle moves
    // by that much and keeps its size.
    EXPECT_EQ(QVUtilRectangleConstrain({ 150, 95, 100, 10 }, 0, 0, 200, 100),
        (QVRectangle { 100, 90, 100, 10 }));
    // Clipping cuts instead of moving: -5 to 15 becomes 0 to 10.
    EXPECT_EQ(QVUtilRectangleClip({ -5, 0, 20, 10 }, 0, 0, 10, 10), (QVRectangle { 0, 0, 10, 10 }));
    EXPECT_EQ(QVUtilRectangleClip({ 20, 0, 20, 10 }, 0, 0, 10, 10).width, 0);
    // The left and top edges are inside, the right edge is not: x = 9 is the last column of a
    // width of 10.
    EXPECT_TRUE(QVUtilRectangleContainsPoint({ 0, 0, 10, 10 }, 9, 0));
    EXPECT_FALSE(QVUtilRectangleContainsPoint({ 0, 0, 10, 10 }, 10, 0));
    EXPECT_TRUE(QVUtilRectangleWithin({ 2, 2, 8, 8 }, { 0, 0, 10, 10 }));
    // A line (zero width) touches when it lies on or inside the rectangle.
    EXPECT_TRUE(QVUtilRectangleTouches({ 0, 0, 10, 10 }, { 0, 0, 0, 10 }));
    EXPECT_TRUE(QVUtilRectangleTouches({ 0, 0, 10, 10 }, { 5, 3, 4, 0 }));
    EXPECT_FALSE(QVUtilRectangleTouches({ 0, 0, 10, 10 }, { 12, 0, 0, 10 }));
}

TEST(QVRectangle, SubtractScaleOffset)
{
    // Rows 10 to 30 less rows 0 to 15 leave 15 to 30, a height of 15.
    EXPECT_EQ(QVUtilRectangleSubtract({ 0, 10, 10, 20 }, { 0, 0, 10, 15 }),
        (QVRectangle { 0, 15, 10, 15 }));
    EXPECT_EQ(QVUtilRectangleSubtract({ 0, 10, 10, 20 }, { 0, 20, 10, 15 }),
        (QVRectangle { 0, 10, 10, 10 }));
    // This one starts at x = 3 and does not cover the full width. What remains would not be a
    // rectangle, so the first one comes back unchanged.
    EXPECT_EQ(QVUtilRectangleSubtract({ 0, 10, 10, 20 }, { 3, 20, 10, 15 }),
        (QVRectangle { 0, 10, 10, 20 }));
    EXPECT_EQ(QVUtilRectangleScale({ -4, 2, 10, 6 }, 2), (QVRectangle { -8, 4, 20, 12 }));
    // A negative scale divides: -4 / 2 = -2 and 10 / 2 = 5.
    EXPECT_EQ(QVUtilRectangleScale({ -4, 2, 10, 6 }, -2), (QVRectangle { -2, 1, 5, 3 }));
    EXPECT_EQ(QVUtilRectangleOffset({ 1, 2, 3, 4 }, 10, -10), (QVRectangle { 11, -8, 3, 4 }));
    QVPoint points[] = { { 1, 1 }, { kQVPointGapMarker, kQVPointGapMarker }, { 2, 2 } };
    // The marker must not move with the other points, or it would no longer be recognised as a
    // gap.
    QVUtilPointsOffset(points, 3, 5, 5);
    EXPECT_EQ(points[0], (QVPoint { 6, 6 }));
    EXPECT_TRUE(QVPointIsGap(points[1]));
    EXPECT_EQ(points[1].y, kQVPointGapMarker);
}

TEST(QVRectangle, FloatConversions)
{
    QVGRectangle frect { 0.5f, 1.25f, 10.0f, 3.5f };
    // The edges are x 0.5 to 10.5 and y 1.25 to 4.75. Inner rounds them inwards to 1..10 and 2..4,
    // outer rounds them outwards to 0..11 and 1..5; the sizes follow from the rounded edges.
    EXPECT_EQ(QVUtilFloatRectToRectangleInner(frect), (QVRectangle { 1, 2, 9, 2 }));
    EXPECT_EQ(QVUtilFloatRectToRectangleOuter(frect), (QVRectangle { 0, 1, 11, 4 }));
    QVGRectangle huge { -100000.0f, 0.0f, 300000.0f, 1.0f };
    EXPECT_EQ(QVUtilFloatRectToRectangleInner(huge).x, -32768);
    // From -32768 to 32767 is 65535, the widest span that 16-bit edges allow.
    EXPECT_EQ(QVUtilFloatRectToRectangleOuter(huge).width, 65535);
    QVGRectangle back = QVUtilRectangleToFloatRect({ -3, 4, 5, 6 });
    EXPECT_EQ(back.x, -3.0f);
    EXPECT_EQ(back.height, 6.0f);
}

TEST(QVRectangle, BitRun)
{
    uint32_t shift, length;
    QVUtilBitRun(0x00FF0000, shift, length);
    EXPECT_EQ(shift, 16u);
    EXPECT_EQ(length, 8u);
    QVUtilBitRun(0, shift, length);
    // With no bit set, all 32 positions count as zeros below the run.
    EXPECT_EQ(shift, 32u);
    EXPECT_EQ(length, 0u);
}

TEST(QVRectangle, ArcPointsOutlineOvalsAndWedges)
{
    // A size of 101 with radius 50 gives a circle around (50, 50) that touches 0 and 100 on both
    // axes.
    std::vector<QVPoint> oval = Arc({ 0, 0, 101, 101 }, 50, 0, 360, 0);
    for (QVPoint point :
        { QVPoint { 100, 50 }, QVPoint { 50, 0 }, QVPoint { 0, 50 }, QVPoint { 50, 100 } })
        EXPECT_TRUE(Contains(oval, point)) << point.x << "," << point.y;
    EXPECT_GT(oval.size(), 300u);
    for (size_t index = 1; index < oval.size(); index++)
        EXPECT_FALSE(oval[index] == oval[index - 1]);

    std::vector<QVPoint> wedge = Arc({ 0, 0, 101, 101 }, 50, 0, 90, kQVArcOptionWedge);
    ASSERT_GE(wedge.size(), 3u);
    EXPECT_EQ(wedge.front(), (QVPoint { 100, 50 }));
    // Angles run anticlockwise from the right, so 90 degrees is the top. The wedge option appends
    // the centre, which makes the arc's own end the last point but one.
    EXPECT_EQ(wedge[wedge.size() - 2], (QVPoint { 50, 0 }));
    EXPECT_EQ(wedge.back(), (QVPoint { 50, 50 }));
    for (const QVPoint& point : wedge)
        EXPECT_TRUE(point.x >= 50 && point.y <= 50);
}

TEST(QVRectangle, ArcEndingAt360OutlinesOnlyTheArc)
{
    // Start 270 plus 90 degrees ends exactly at 360: the bottom-right
    // quarter, not the whole oval.
    std::vector<QVPoint> arc = Arc({ 0, 0, 101, 101 }, 50, 270, 90, 0);
    // The full oval has more than 300 points, so a count below 100 rules it out.
    EXPECT_LT(arc.size(), 100u);
    EXPECT_TRUE(Contains(arc, { 50, 100 }));
    for (const QVPoint& point : arc)
        EXPECT_TRUE(point.x >= 50 && point.y >= 50) << point.x << "," << point.y;
}

TEST(QVRectangle, PolylineNearPoint)
{
    QVPoint line[] = { { 0, 0 }, { 100, 0 } };
    // Width 8: near below (8 / 2)^2 + 16 = 32.
    EXPECT_TRUE(QVUtilPolylineNearPoint(line, 2, 50, 5, 8)); // 25
    EXPECT_FALSE(QVUtilPolylineNearPoint(line, 2, 50, 6, 8)); // 36
    // A segment of length zero has no direction, so the distance is taken from the point itself.
    QVPoint corner[] = { { 0, 0 }, { 0, 0 } };
    EXPECT_TRUE(QVUtilPolylineNearPoint(corner, 2, 5, 2, 8)); // 29 from a single point
    EXPECT_FALSE(QVUtilPolylineNearPoint(corner, 2, 4, 4, 8)); // 32
    QVPoint beyond[] = { { 0, 0 }, { 10, 0 } };
    EXPECT_TRUE(QVUtilPolylineNearPoint(beyond, 2, 15, 2, 8)); // 29 past the end
    // The distance to the endless line would be only 4 (16, which is near). Past the end it is
    // measured from (10, 0): 16 + 16 = 32, which is not below the limit.
    EXPECT_FALSE(QVUtilPolylineNearPoint(beyond, 2, 14, 4, 8)); // 32 past the end
}

TEST(QVRectangle, PolygonContainsPoint)
{
    QVPoint square[] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } };
    EXPECT_TRUE(QVUtilPolygonContainsPoint(square, 5, 5, 5));
    EXPECT_FALSE(QVUtilPolygonContainsPoint(square, 5, 15, 5));
    // A single point encloses nothing.
    EXPECT_FALSE(QVUtilPolygonContainsPoint(square, 1, 5, 5));
    // The points are moved back afterwards.
    EXPECT_EQ(square[2], (QVPoint { 10, 10 }));
}

TEST(QVRectangle, ParsePointsMarksBlankLinesAsGaps)
{
    QVPoint* points = nullptr;
    uint32_t capacity = 0, count = 0;
    // The result is false because of the gap, yet the points are still filled in and counted, the
    // gap included.
    EXPECT_FALSE(QVUtilParsePoints(points, capacity, count, QVSTR("1,2\n3,4\n\n5,6")));
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(points[0], (QVPoint { 1, 2 }));
    EXPECT_EQ(points[1], (QVPoint { 3, 4 }));
    EXPECT_TRUE(QVPointIsGap(points[2]));
    EXPECT_EQ(points[3], (QVPoint { 5, 6 }));
    // The same array and capacity go into each call, so the array is freed just once, after the
    // last one.
    EXPECT_TRUE(QVUtilParsePoints(points, capacity, count, QVSTR("10,20\n-3,+4")));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(points[1], (QVPoint { -3, 4 }));
    // A line that cannot be read as a point becomes a gap as well.
    EXPECT_FALSE(QVUtilParsePoints(points, capacity, count, QVSTR("1,x\n2,3")));
    EXPECT_TRUE(QVPointIsGap(points[0]));
    QVMemoryDeleteArray(points);

    QVPoint point;
    EXPECT_TRUE(QVUtilParsePoint(point, QVSTR("7,-8")));
    EXPECT_EQ(point, (QVPoint { 7, -8 }));
    EXPECT_FALSE(QVUtilParsePoint(point, QVSTR("7")));
}
