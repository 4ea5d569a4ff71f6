// Paths: ownership and validity, shapes, arcs, iteration and subpaths.

#include "QVGLayerInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// One step as the iterator reported it, with its points copied out so that a test can look at them
// after the iteration has ended.
struct Element {
    QVGPathCommand command;
    std::vector<QVGPoint> points;
};

// Record never refuses an element, so a false result from QVGPathIterate has some other cause. A
// close or an end comes with no points and gives an empty vector.
bool Record(void* context, QVGPathCommand command, const QVGPoint* points, uint32_t count)
{
    static_cast<std::vector<Element>*>(context)->push_back({ command, std::vector<QVGPoint>(points, points + count) });
    return true;
}

// The vector is filled through its address while QVGPathIterate runs. Without r_result the
// iteration's own result is dropped, and a caller sees only the elements that arrived.
std::vector<Element> Elements(const QVGPath* path, bool* r_result = nullptr)
{
    std::vector<Element> elements;
    bool result = QVGPathIterate(path, Record, &elements);
    if (r_result != nullptr) *r_result = result;
    return elements;
}

std::string Commands(const std::vector<Element>& elements)
{
    // The command's value is the index, so the enumerators must run from 0 to 5 in this order. A
    // new command needs its letter here as well.
    static const char kLetters[] = "EMLCQZ";
    std::string text;
    for (const Element& element : elements) text += kLetters[element.command];
    return text;
}

// Holds one reference and gives it back at the end of the scope, also when a failed ASSERT leaves
// the test early.
struct PathHolder {
    QVGPath* path = nullptr;
    PathHolder() { QVGPathCreateMutable(path); }
    ~PathHolder() { QVGPathRelease(path); }
};

TEST(GraphicsPath, ValidityAndMutability)
{
    PathHolder holder;
    QVGPath* path = holder.path;
    QVGPathAddRectangle(path, { 0, 0, 10, 10 });
    QVGPath* frozen = nullptr;
    // The source is mutable and may still change, so the copy has to be a record of its own.
    QVGPathCopy(path, frozen);
    ASSERT_NE(frozen, path);
    EXPECT_FALSE(QVGPathIsMutable(frozen));
    EXPECT_TRUE(QVGPathIsEqualTo(frozen, path));
    // A copy of an immutable path is the same record.
    QVGPath* again = nullptr;
    QVGPathCopy(frozen, again);
    EXPECT_EQ(again, frozen);
    // One reference is from the first copy and one from the second; releasing again leaves frozen
    // with one.
    EXPECT_EQ(frozen->references, 2);
    QVGPathRelease(again);
    // Adding to an immutable path poisons it for good.
    QVGPathLineTo(frozen, { 1, 1 });
    EXPECT_FALSE(QVGPathIsValid(frozen));
    QVGPath* none = nullptr;
    // An invalid path cannot be copied: none keeps the null it started with.
    QVGPathCopy(frozen, none);
    EXPECT_EQ(none, nullptr);
    // Being invalid does not end ownership, so the reference still has to be given back.
    QVGPathRelease(frozen);
    // A mutable path held once is frozen in place.
    QVGPath* only = nullptr;
    // No PathHolder here: QVGPathCopyAndRelease takes the reference over, and a holder would
    // release it a second time.
    ASSERT_TRUE(QVGPathCreateMutable(only));
    QVGPath* result = nullptr;
    QVGPathCopyAndRelease(only, result);
    EXPECT_EQ(result, only);
    EXPECT_FALSE(QVGPathIsMutable(result));
    QVGPathRelease(result);
    // Adding an invalid path invalidates the target; null is safe everywhere.
    QVGPathAddPath(path, nullptr);
    EXPECT_FALSE(QVGPathIsValid(path));
    QVGPathMoveTo(nullptr, { 0, 0 });
    EXPECT_FALSE(QVGPathIsValid(nullptr));
    QVGRectangle bounds;
    // The path was made invalid above, so even the rectangle it held from the start no longer
    // gives bounds.
    EXPECT_FALSE(QVGPathGetBounds(path, bounds));
}

TEST(GraphicsPath, IterationReportsShapesAsCommands)
{
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*build)(QVGPath*);
        // Letters as Commands writes them. A rectangle is M, three L and Z, since closing draws
        // the fourth side.
        const char* commands;
    } cases[] = {
        { "rectangle", [](QVGPath* p) { QVGPathAddRectangle(p, { 0, 0, 10, 5 }); }, "MLLLZE" },
        { "line", [](QVGPath* p) { QVGPathAddLine(p, { 0, 0 }, { 3, 4 }); }, "MLE" },
        { "polygon", [](QVGPath* p) {
              QVGPoint points[3] = { { 0, 0 }, { 5, 0 }, { 0, 5 } };
              QVGPathAddPolygon(p, points, 3);
          }, "MLLZE" },
        { "polyline", [](QVGPath* p) {
              // The polygon's points again: the closing Z is all that tells the two shapes apart.
              QVGPoint points[3] = { { 0, 0 }, { 5, 0 }, { 0, 5 } };
              QVGPathAddPolyline(p, points, 3);
          }, "MLLE" },
        { "rotated ellipse", [](QVGPath* p) { QVGPathAddEllipse(p, { 0, 0 }, { 10, 5 }, 30); }, "MCCCCE" },
        { "elements", [](QVGPath* p) {
              QVGPathMoveTo(p, { 0, 0 });
              QVGPathQuadraticTo(p, { 1, 1 }, { 2, 0 });
              QVGPathCubicTo(p, { 3, 1 }, { 4, 1 }, { 5, 0 });
              QVGPathCloseSubpath(p);
          }, "MQCZE" },
    };
    for (const Case& c : cases) {
        // A new path for each case, so that no elements or current point carry over.
        PathHolder holder;
        c.build(holder.path);
        EXPECT_EQ(Commands(Elements(holder.path)), c.commands) << c.name;
    }
}

TEST(GraphicsPath, ConicsComeOutAsQuadraticsWithinAQuarterPixel)
{
    // Every reported piece lies on the ellipse within 1/4 unit at its middle.
    struct Case {
        const char* name;
        void (*build)(QVGPath*);
    } cases[] = {
        { "ellipse", [](QVGPath* p) { QVGPathAddEllipse(p, { 50, 40 }, { 45, 30 }, 0); } },
        { "arc", [](QVGPath* p) { QVGPathAddArc(p, { 50, 40 }, { 45, 30 }, 0, 10, 250); } },
        { "rounded", [](QVGPath* p) { QVGPathAddRoundedRectangle(p, { 5, 10, 90, 60 }, 45, 30); } },
    };
    for (const Case& c : cases) {
        PathHolder holder;
        c.build(holder.path);
        bool result = false;
        auto elements = Elements(holder.path, &result);
        EXPECT_TRUE(result) << c.name;
        // A quadratic is reported without its start, which is the end point of the element before
        // it.
        QVGPoint last { 0, 0 };
        int quads = 0;
        for (const Element& e : elements) {
            if (e.command == kQVGPathCommandQuadraticTo) {
                quads++;
                // The rounded rectangle's radii are half its size: the same ellipse.
                double cx = 50, cy = 40;
                for (double t : { 0.25, 0.5, 0.75 }) {
                    // The curve's point at t from start, control and end. At t = 0.5 the weights
                    // are 0.25, 0.5 and 0.25.
                    double x = (1 - t) * (1 - t) * last.x + 2 * t * (1 - t) * e.points[0].x + t * t * e.points[1].x;
                    double y = (1 - t) * (1 - t) * last.y + 2 * t * (1 - t) * e.points[0].y + t * t * e.points[1].y;
                    // Dividing by the radii turns the ellipse into the unit circle, so a point on
                    // it has radial 1. Multiplied by 30 again, the limit of 0.25 lets radial stray
                    // by 1/120.
                    double ex = (x - cx) / 45, ey = (y - cy) / 30;
                    double radial = std::sqrt(ex * ex + ey * ey);
                    EXPECT_NEAR(radial * 30, 30, 0.25) << c.name;
                }
            }
            // Done after the check, which needs the old value. Close and end carry no points and
            // leave it alone.
            if (!e.points.empty()) last = e.points.back();
        }
        // Without quadratics the loop would have checked nothing and passed, so a least number is
        // asked for.
        EXPECT_GE(quads, 4) << c.name;
    }
}

TEST(GraphicsPath, ArcPiecesAndEllipses)
{
    struct Case {
        float sweep;
        int cubics;
    } cases[] = { { 360, 4 }, { 100, 2 }, { 90, 1 }, { -100, 2 }, { 0, 0 } };
    for (const Case& c : cases) {
        PathHolder holder;
        // The rotation makes the arc come out in cubics; the unrotated arc of the test before is
        // reported in quadratics. A piece spans at most 90 degrees, so a sweep of 100 takes two
        // and the sign makes no difference.
        QVGPathAddArc(holder.path, { 0, 0 }, { 10, 10 }, 45, 0, c.sweep);
        std::string commands = Commands(Elements(holder.path));
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 'C'), c.cubics) << c.sweep;
    }
    // A quarter piece's control distance is 4/3 tan(pi/8) of the radius.
    PathHolder quarter;
    // The rotation is not zero, so the arc still comes out as a cubic, but it is far too small to
    // move a point. With radius 1 the control distance is 4/3 x 0.4142136, about 0.5522848.
    QVGPathAddArc(quarter.path, { 0, 0 }, { 1, 1 }, 1e-30f, 0, 90);
    auto elements = Elements(quarter.path);
    ASSERT_EQ(Commands(elements), "MCE");
    EXPECT_NEAR(elements[1].points[0].y, 0.5522848, 1e-6);
    // Unrotated ellipses close; rotated ones do not.
    PathHolder plain, rotated;
    QVGPathAddEllipse(plain.path, { 0, 0 }, { 4, 2 }, 0);
    QVGPathAddEllipse(rotated.path, { 0, 0 }, { 4, 2 }, 10);
    EXPECT_EQ(Commands(Elements(plain.path)).back(), 'E');
    EXPECT_NE(Commands(Elements(plain.path)).find('Z'), std::string::npos);
    EXPECT_EQ(Commands(Elements(rotated.path)).find('Z'), std::string::npos);
}

TEST(GraphicsPath, SvgArcs)
{
    // From (0, 0) to (10, 0) with radius 5: a half circle in two pieces,
    // below or above the chord by the sweep flag.
    for (bool sweep : { false, true }) {
        PathHolder holder;
        QVGPathMoveTo(holder.path, { 0, 0 });
        QVGPathArcTo(holder.path, { 5, 5 }, 0, false, sweep, { 10, 0 });
        auto elements = Elements(holder.path);
        ASSERT_EQ(Commands(elements), "MCCE");
        // A cubic holds two control points and then its end, so index 2 is where the first quarter
        // ends, halfway round.
        QVGPoint middle = elements[1].points[2];
        EXPECT_NEAR(middle.x, 5, 1e-4);
        // The start lies at angle pi of the circle round (5, 0). With the sweep flag a quarter
        // turn leads to 3 pi / 2, where y is 5 x -1 = -5.
        EXPECT_NEAR(middle.y, sweep ? -5 : 5, 1e-4); // positive angles turn towards -y first from angle pi
        EXPECT_NEAR(elements[2].points[2].x, 10, 1e-4);
    }
    // Radii too small for the chord grow until the centre is its midpoint.
    PathHolder small;
    QVGPathMoveTo(small.path, { 0, 0 });
    // The chord is 10 long, so a radius of 1 has to grow to 5, which gives the half circle from
    // above.
    QVGPathArcTo(small.path, { 1, 1 }, 0, false, true, { 10, 0 });
    auto elements = Elements(small.path);
    ASSERT_EQ(Commands(elements), "MCCE");
    EXPECT_NEAR(elements[1].points[2].x, 5, 1e-4);
    // Only the distance from the chord is checked, as the loop above has covered the side.
    EXPECT_NEAR(std::fabs(elements[1].points[2].y), 5, 1e-4);
    // A zero radius is a line; the same point adds nothing.
    PathHolder degenerate;
    QVGPathMoveTo(degenerate.path, { 1, 1 });
    // One zero radius is enough to make it a line, even with the other at 5.
    QVGPathArcTo(degenerate.path, { 0, 5 }, 0, false, false, { 4, 5 });
    // The line above has moved the current point to (4, 5), the end asked for here, so no second L
    // may appear.
    QVGPathArcTo(degenerate.path, { 5, 5 }, 0, false, false, { 4, 5 });
    EXPECT_EQ(Commands(Elements(degenerate.path)), "MLE");
}

TEST(GraphicsPath, TangentArc)
{
    PathHolder holder;
    QVGPathMoveTo(holder.path, { 0, 0 });
    // The corner at (10, 0) is a right angle, so the circle touches both sides 2 units from it: a
    // line to (8, 0), a quarter arc to (10, 2), then a line on to (10, 10).
    QVGPathTangentArcTo(holder.path, { 10, 0 }, { 10, 10 }, 2);
    auto elements = Elements(holder.path);
    ASSERT_EQ(Commands(elements), "MLCLE");
    EXPECT_NEAR(elements[1].points[0].x, 8, 1e-4);
    EXPECT_NEAR(elements[2].points[2].x, 10, 1e-4);
    EXPECT_NEAR(elements[2].points[2].y, 2, 1e-4);
    EXPECT_EQ(elements[3].points[0].y, 10);
}

TEST(GraphicsPath, EllipticArcContinuesSmoothly)
{
    // Coming in along +x at (10, 0), the arc to (20, 10) with radius 10 leaves
    // along +x too: its first control point lies to the right of the start.
    PathHolder holder;
    QVGPathMoveTo(holder.path, { 0, 0 });
    // This line gives the arc its incoming direction, which it has to continue.
    QVGPathLineTo(holder.path, { 10, 0 });
    QVGPathEllipticArcTo(holder.path, { 10, 10 }, 0, { 20, 10 });
    auto elements = Elements(holder.path);
    ASSERT_EQ(Commands(elements), "MLCE");
    EXPECT_GT(elements[2].points[0].x, 10);
    // A control point level with the start means the curve leaves along x; the check before it
    // rules out leaving backwards.
    EXPECT_NEAR(elements[2].points[0].y, 0, 1e-4);
    EXPECT_NEAR(elements[2].points[2].x, 20, 1e-4);
}

TEST(GraphicsPath, Subpaths)
{
    PathHolder holder;
    QVGPathAddRectangle(holder.path, { 0, 0, 1, 1 });
    QVGPathAddEllipse(holder.path, { 10, 10 }, { 2, 2 }, 0);
    QVGPath* first = nullptr;
    QVGPath* second = nullptr;
    // Both indices are included: 0 to 0 is the rectangle alone.
    ASSERT_TRUE(QVGPathCopySubpaths(holder.path, 0, 0, first));
    // The path has just two subpaths, so a last index of 5 is past the end and simply means up to
    // the last one.
    ASSERT_TRUE(QVGPathCopySubpaths(holder.path, 1, 5, second));
    EXPECT_EQ(Commands(Elements(first)), "MLLLZE");
    std::string ellipse = Commands(Elements(second));
    EXPECT_EQ(ellipse.front(), 'M');
    EXPECT_NE(ellipse.find('Q'), std::string::npos);
    QVGRectangle bounds;
    ASSERT_TRUE(QVGPathGetBounds(second, bounds));
    // The centre's x less the radius: 10 - 2. The rectangle at 0 must not count.
    EXPECT_NEAR(bounds.x, 8, 1e-4);
    QVGPathRelease(first);
    QVGPathRelease(second);
}

TEST(GraphicsPath, TransformBoundsAndCurrentPoint)
{
    PathHolder holder;
    QVGPoint point;
    // An empty path has no current point.
    EXPECT_FALSE(QVGPathGetCurrentPoint(holder.path, point));
    QVGPathAddRectangle(holder.path, { 1, 2, 3, 4 });
    ASSERT_TRUE(QVGPathTransform(holder.path, QVGAffineTransformMakeScale(2, 2)));
    QVGRectangle bounds;
    ASSERT_TRUE(QVGPathGetBounds(holder.path, bounds));
    EXPECT_EQ(bounds.x, 2);
    EXPECT_EQ(bounds.height, 8);
    ASSERT_TRUE(QVGPathGetCurrentPoint(holder.path, point));
    EXPECT_EQ(point.x, 2);
    // The current point is the last corner before the close, (1, 2 + 4), scaled to (2, 12), and
    // not the first corner (1, 2).
    EXPECT_EQ(point.y, 12);
    QVGPath* frozen = nullptr;
    QVGPathCopy(holder.path, frozen);
    // Transforming an immutable path is refused but does not poison it, unlike adding a line to
    // one.
    EXPECT_FALSE(QVGPathTransform(frozen, QVGAffineTransformMakeScale(2, 2)));
    EXPECT_TRUE(QVGPathIsValid(frozen));
    QVGPathRelease(frozen);
}

} // namespace
