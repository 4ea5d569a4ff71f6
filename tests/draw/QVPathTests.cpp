// Engine paths: the constructors' commands and fixed-point points, the
// reuse of each kind's shared block, and the counts the printing code copies.
#include "QVPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expected values show the difference: at kCorners a coordinate n becomes n * 256, while at
// kCentres it gains half a pixel, so 1 becomes 1.5 * 256 = 384.
constexpr QVPathAlignment kCorners = QVPathAlignment::kPixelCorners;
constexpr QVPathAlignment kCentres = QVPathAlignment::kPixelCentres;

// The commands as letters (M, L, C, Q, Z) and the points in 256ths.
struct Outline {
    std::string commands;
    std::vector<QVPathPoint> points;
};

// Copies the outline out of the path, so the result stays usable after the path is released or its
// block is filled again.
Outline Read(const QVPath* path)
{
    Outline outline;
    uint32_t command_count, point_count;
    path->GetCounts(command_count, point_count);
    // The count includes one closing entry that is not a drawing command, so the loop stops one
    // short of it. Writing i + 1 < command_count, not i < command_count - 1, keeps a count of 0
    // from wrapping round. The command's value indexes the string: 1 is M and 5 is Z.
    for (uint32_t i = 0; i + 1 < command_count; ++i)
        outline.commands += " MLCQZ"[path->commands[i]];
    outline.points.assign(path->points, path->points + point_count);
    return outline;
}

// The conversion truncates, which loses nothing for the whole and half pixels used here: 10.5 *
// 256 is exactly 2688.
QVPathPoint P(double x, double y)
{
    return { int32_t(x * 256), int32_t(y * 256) };
}

// A centred outline joins the centres of the border pixels, so it is one pixel smaller each way: x
// = 10 with width 20 ends at 10 + 20 - 1 + 0.5 = 29.5. At the corners the full width counts, so -3
// + 4 = 1.
TEST(QVPath, RectangleThroughBorderPixelCentres)
{
    QVPath* path = QVPathCreateRectangle({ 10, 10, 20, 5 }, kCentres);
    Outline outline = Read(path);
    EXPECT_EQ(outline.commands, "MLLLZ");
    EXPECT_EQ(outline.points,
        (std::vector<QVPathPoint> { P(10.5, 10.5), P(29.5, 10.5), P(29.5, 14.5), P(10.5, 14.5) }));
    QVPathRelease(path);
    path = QVPathCreateRectangle({ -3, 2, 4, 1 }, kCorners);
    EXPECT_EQ(
        Read(path).points, (std::vector<QVPathPoint> { P(-3, 2), P(1, 2), P(1, 3), P(-3, 3) }));
    QVPathRelease(path);
}

TEST(QVPath, PointListsAndBreaks)
{
    // The entry with kQVPathBreak as its x makes the next point start a new subpath. It yields
    // neither a command nor a point, so five entries leave four points, and a single Z ends the
    // whole list.
    const QVPoint points[] = { { 0, 0 }, { 10, 0 }, { kQVPathBreak, 0 }, { 20, 20 }, { 30, 20 } };
    QVPath* path = QVPathCreatePolygonWithBreaks(points, 5, kCorners);
    Outline outline = Read(path);
    EXPECT_EQ(outline.commands, "MLMLZ");
    EXPECT_EQ(
        outline.points, (std::vector<QVPathPoint> { P(0, 0), P(10, 0), P(20, 20), P(30, 20) }));
    QVPathRelease(path);

    // The same triangle goes through both constructors: the polygon ends with Z, the polyline
    // stays open.
    const QVPoint triangle[] = { { 1, 1 }, { 5, 1 }, { 3, 4 } };
    path = QVPathCreatePolygon(triangle, 3, kCentres);
    EXPECT_EQ(Read(path).commands, "MLLZ");
    EXPECT_EQ(Read(path).points[2], P(3.5, 4.5));
    QVPathRelease(path);
    path = QVPathCreatePolyline(triangle, 3, kCorners);
    EXPECT_EQ(Read(path).commands, "MLL");
    QVPathRelease(path);

    // Each segment is its own M and L pair, even where segments might join, so points[3] is the
    // end of the second one.
    const QVPathSegment segments[] = { { 0, 0, 4, 4 }, { 9, 1, 9, 7 } };
    path = QVPathCreateSegments(segments, 2, kCorners);
    EXPECT_EQ(Read(path).commands, "MLML");
    EXPECT_EQ(Read(path).points[3], P(9, 7));
    QVPathRelease(path);

    path = QVPathCreateLine(1, 2, 3, 4, kCentres);
    EXPECT_EQ(Read(path).points, (std::vector<QVPathPoint> { P(1.5, 2.5), P(3.5, 4.5) }));
    QVPathRelease(path);
    // A dot is a very short horizontal line around the pixel's centre: x runs from 127 to 129 of
    // 256, and y sits at 128.
    path = QVPathCreateDot(7, 8);
    EXPECT_EQ(Read(path).points,
        (std::vector<QVPathPoint> {
            { 7 * 256 + 127, 8 * 256 + 128 }, { 7 * 256 + 129, 8 * 256 + 128 } }));
    QVPathRelease(path);
}

TEST(QVPath, RoundedRectangle)
{
    // 40 by 10 at (0, 0), radius 30: rx is half the width (40 doubled units),
    // ry half the height (10); handles 40 x 36195 / 65536 = 22 and 5.
    QVPath* path = QVPathCreateRoundedRectangle({ 0, 0, 40, 10 }, 30, kCorners);
    // Sixteen points are one for M, three for each of the four curves and one for each of the
    // three lines. Z adds none.
    Outline outline = Read(path);
    EXPECT_EQ(outline.commands, "MCLCLCLCZ");
    ASSERT_EQ(outline.points.size(), 16u);
    // Doubled units are half pixels, 128 in fixed point, so that half of an odd size is still a
    // whole number.
    auto doubled = [](int32_t x, int32_t y) { return QVPathPoint { x * 128, y * 128 }; };
    EXPECT_EQ(outline.points[0], doubled(40, 0));
    // The handle reaches from the start of the corner towards its end: 40 + 22 = 62 across, then
    // 10 - 5 = 5 down the side.
    EXPECT_EQ(outline.points[1], doubled(62, 0));
    EXPECT_EQ(outline.points[2], doubled(80, 5));
    EXPECT_EQ(outline.points[3], doubled(80, 10));
    EXPECT_EQ(outline.points[4], doubled(80, 10)) << "the side is all corner";
    QVPathRelease(path);

    struct Case {
        QVRectangle rect;
        uint16_t radius;
        QVPathAlignment alignment;
        const char* commands;
    };
    // A rectangle without width gives an empty path, and so does a centred one of width 1, since
    // centring takes off a pixel. Radius 0 falls back to the plain rectangle. So does 1 by 1 with
    // radius 1: its radii are one doubled unit, and 36195 / 65536 truncates to 0.
    const Case cases[] = {
        { { 0, 0, 0, 10 }, 3, kCorners, "" },
        { { 0, 0, 1, 10 }, 3, kCentres, "" },
        { { 0, 0, 10, 10 }, 0, kCorners, "MLLLZ" },
        { { 0, 0, 1, 1 }, 1, kCorners, "MLLLZ" }, // handles of 0
        { { 5, 5, 10, 10 }, 2, kCentres, "MCLCLCLCZ" },
    };
    for (const Case& c : cases) {
        path = QVPathCreateRoundedRectangle(c.rect, c.radius, c.alignment);
        EXPECT_EQ(Read(path).commands, c.commands)
            << c.rect.width << " x " << c.rect.height << " r " << c.radius;
        QVPathRelease(path);
    }
}

TEST(QVPath, Arcs)
{
    struct Case {
        uint16_t start;
        uint16_t angle;
        const char* arc;
        const char* pie;
    };
    // A curve ends at each quarter boundary: 45 to 135 degrees crosses 90 and needs two, and a
    // full turn from 45 needs five. A full-turn arc closes itself with Z, while a pie adds a line
    // to the centre and Z at every non-zero angle.
    const Case cases[] = {
        { 0, 0, "", "" }, { 0, 90, "MC", "MCLZ" }, { 45, 90, "MCC", "MCCLZ" },
        { 0, 360, "MCCCCZ", "MCCCCLZ" }, { 45, 360, "MCCCCCZ", "MCCCCCLZ" },
        { 400, 450, "MCCCCCZ", "MCCCCCLZ" }, // start 40, capped at a full turn
    };
    const QVRectangle rect = { 0, 0, 100, 50 };
    for (const Case& c : cases) {
        QVPath* arc = QVPathCreateArc(rect, c.start, c.angle, kCorners);
        EXPECT_EQ(Read(arc).commands, c.arc) << c.start << " " << c.angle;
        QVPathRelease(arc);
        QVPath* pie = QVPathCreateSegmentArc(rect, c.start, c.angle, kCorners);
        EXPECT_EQ(Read(pie).commands, c.pie) << c.start << " " << c.angle;
        QVPathRelease(pie);
    }

    // A quarter from 0 to 90 degrees on a 100 by 50 ellipse, y down: from
    // (100, 25) to (50, 0), handles 100 x 36195 / 65536 = 55 and 27 doubled
    // units; a centred outline has radii one doubled unit smaller.
    QVPath* arc = QVPathCreateArc(rect, 0, 90, kCorners);
    Outline outline = Read(arc);
    auto doubled = [](int32_t x, int32_t y) { return QVPathPoint { x * 128, y * 128 }; };
    EXPECT_EQ(outline.points,
        (std::vector<QVPathPoint> {
            doubled(200, 50), doubled(200, 23), doubled(155, 0), doubled(100, 0) }));
    QVPathRelease(arc);
    arc = QVPathCreateArc(rect, 0, 90, kCentres);
    outline = Read(arc);
    // The centre stays at (100, 50) in doubled units while the radii shrink from 100 and 50 to 99
    // and 49, hence x = 199 here and y = 50 - 49 = 1 below.
    EXPECT_EQ(outline.points[0], doubled(199, 50));
    EXPECT_EQ(outline.points[3], doubled(100, 1));
    QVPathRelease(arc);
    QVPath* pie = QVPathCreateSegmentArc(rect, 0, 90, kCorners);
    EXPECT_EQ(Read(pie).points.back(), doubled(100, 50)) << "the line to the centre";
    QVPathRelease(pie);
}

// While a path is held, another call of its kind must return a different block and leave the held
// one's points alone. The block made last is the one handed out again, which is why the third path
// is compared with the second and not with the first.
TEST(QVPath, SharedBlocksAreReusedOnlyWhenFree)
{
    QVPath* first = QVPathCreateRectangle({ 0, 0, 5, 5 }, kCorners);
    QVPath* second = QVPathCreateRectangle({ 1, 1, 6, 6 }, kCorners);
    EXPECT_NE(first, second) << "the first is still held";
    EXPECT_EQ(Read(first).points[2], P(5, 5)) << "and left as it was";
    QVPathRelease(first);
    QVPathRelease(second);
    QVPath* third = QVPathCreateRectangle({ 2, 2, 1, 1 }, kCorners);
    EXPECT_EQ(third, second) << "released before the call: the same block again";
    EXPECT_EQ(Read(third).points[2], P(3, 3));
    QVPathRelease(third);

    QVPath* empty = QVPathCreateEmpty();
    QVPath* zero = QVPathCreateRectangle({ 0, 0, 0, 5 }, kCorners);
    // A rectangle without area yields the very block that the empty constructor gives, even while
    // that is held. Both results still need their own release.
    EXPECT_EQ(empty, zero);
    EXPECT_EQ(Read(zero).commands, "");
    QVPathRelease(empty);
    QVPathRelease(zero);
}

TEST(QVPath, CreateCopiesAndCounts)
{
    // The seven points are what the commands consume: one for the move, two for the quadratic,
    // three for the cubic, one for the line and none for the close.
    const uint8_t commands[] = { kQVPathCommandMoveTo, kQVPathCommandQuadraticTo,
        kQVPathCommandCubicTo, kQVPathCommandLineTo, kQVPathCommandClose };
    const QVPathPoint points[]
        = { { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 }, { 9, 10 }, { 11, 12 }, { 13, 14 } };
    QVPath* path = QVPathCreate(commands, 5, points, 7);
    uint32_t command_count, point_count;
    path->GetCounts(command_count, point_count);
    // Five commands went in and six are counted, because the closing entry that Read skips is part
    // of the count.
    EXPECT_EQ(command_count, 6u);
    EXPECT_EQ(point_count, 7u);
    EXPECT_EQ(Read(path).points.back(), (QVPathPoint { 13, 14 }));
    QVPathRelease(path);
}

} // namespace
