// Engine paths. A path is one block: header, command bytes, points. The line,
// rectangle, rounded-rectangle, arc, pie and dot constructors each keep one
// block of their kind: while nobody else holds it, it is rewritten in place
// and handed out again, so that drawing ordinary controls allocates nothing
// per shape; a block still held elsewhere is left to its holders.
#include "QVPath.h"

#include "QVMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Cosine and sine of whole degrees, exact at multiples of 90 so that the
// truncation of a point on an axis does not fall one unit short.
void QVPathDegreesCosSin(int32_t degrees, double& r_cos, double& r_sin)
{
    // Brings negative angles and angles of a full turn or more into 0 to 359, so -90 becomes 270.
    // The end angle 360 that WriteArc can pass becomes 0 and takes the exact case below.
    int32_t d = ((degrees % 360) + 360) % 360;
    switch (d) {
    case 0:
        r_cos = 1;
        r_sin = 0;
        return;
    case 90:
        r_cos = 0;
        r_sin = 1;
        return;
    case 180:
        r_cos = -1;
        r_sin = 0;
        return;
    case 270:
        r_cos = 0;
        r_sin = -1;
        return;
    }
    // Other angles are rounded by the library, which is harmless because their points seldom fall
    // on a whole doubled unit.
    double radians = double(d) * M_PI / 180.0;
    r_cos = std::cos(radians);
    r_sin = std::sin(radians);
}

namespace {

// Doubled units (twice the coordinate) are stored as value x 128.
constexpr int32_t kFixedOne = 256;
constexpr int32_t kFixedHalf = 128;
// One doubled unit is half a pixel: the doubled coordinate 21 is 10.5 pixels and is stored as
// 2688.
constexpr int32_t kDoubledToFixed = 128;
// The handle of a 90-degree cubic, 4/3 (sqrt(2) - 1), as a fraction of 65,536.
constexpr int64_t kQuarterHandle = 36195;

// Any number of command bytes may follow the header, so the offset is rounded up to where a point
// may lie; with an alignment of 4, 41 becomes 44. AllocatePath uses it for both the size and the
// pointer, which must agree.
size_t PointsOffset(uint32_t command_capacity)
{
    size_t offset = sizeof(QVPath) + command_capacity;
    return (offset + alignof(QVPathPoint) - 1) & ~(alignof(QVPathPoint) - 1);
}

// The block does not record its capacities, so the caller must count exactly, including one byte
// for the end command. The new path carries one reference, which belongs to the caller; null means
// the allocation failed.
QVPath* AllocatePath(uint32_t command_capacity, uint32_t point_capacity)
{
    size_t size = PointsOffset(command_capacity) + size_t(point_capacity) * sizeof(QVPathPoint);
    void* block = nullptr;
    if (!QVMemoryAllocate(size, &block)) return nullptr;
    QVPath* path = static_cast<QVPath*>(block);
    path->references = 1;
    path->commands = static_cast<uint8_t*>(block) + sizeof(QVPath);
    path->points = reinterpret_cast<QVPathPoint*>(
        static_cast<uint8_t*>(block) + PointsOffset(command_capacity));
    // Makes the block a readable empty path at once; QVPathCreateEmpty hands it out without
    // writing anything more.
    path->commands[0] = kQVPathCommandEnd;
    return path;
}

// Appends commands and points to a block sized for them.
class PathWriter {
public:
    // Borrows the path and takes no reference. Both positions start at zero, so a writer over a
    // reused block overwrites the former shape from its beginning. Nothing is checked against the
    // block's capacity.
    explicit PathWriter(QVPath* path)
        : m_path(path)
    {
    }
    void MoveTo(int32_t x, int32_t y) { Add(kQVPathCommandMoveTo, x, y); }
    void LineTo(int32_t x, int32_t y) { Add(kQVPathCommandLineTo, x, y); }
    // One command byte stands for three points here, which is why commands and points advance
    // separately.
    void CubicTo(QVPathPoint first, QVPathPoint second, QVPathPoint end)
    {
        m_path->commands[m_commands++] = kQVPathCommandCubicTo;
        m_path->points[m_points++] = first;
        m_path->points[m_points++] = second;
        m_path->points[m_points++] = end;
    }
    void Close() { m_path->commands[m_commands++] = kQVPathCommandClose; }
    // Must come last: in a reused block the bytes after the new commands still belong to the
    // former shape, and this end command stops a reader from running on into them.
    QVPath* Finish()
    {
        m_path->commands[m_commands] = kQVPathCommandEnd;
        return m_path;
    }

private:
    void Add(QVPathCommand command, int32_t x, int32_t y)
    {
        m_path->commands[m_commands++] = command;
        m_path->points[m_points++] = { x, y };
    }

    QVPath* m_path;
    uint32_t m_commands = 0;
    uint32_t m_points = 0;
};

// One kind's reusable block and the size it was made for.
struct SharedPath {
    // Null until the kind is first drawn; after that the static keeps one reference of its own.
    QVPath* path;
    uint32_t command_capacity;
    uint32_t point_capacity;
};

// The command capacities include the end command: a line is move, line, end.
SharedPath s_line = { nullptr, 3, 2 };
// Move, three lines, close and end, over four corners.
SharedPath s_rectangle = { nullptr, 6, 4 };
// Move, four cubics, three lines, close and end; the points are 1 + 4 x 3 + 3 = 16.
SharedPath s_rounded_rectangle = { nullptr, 10, 16 };
// Up to five pieces (a full turn from a start between multiples of 90).
SharedPath s_arc = { nullptr, 8, 16 };
// An arc's worst case plus the line to the centre, hence one command and one point more.
SharedPath s_pie = { nullptr, 9, 17 };
SharedPath s_dot = { nullptr, 3, 2 };
// Never rewritten, so it can be shared by any number of holders at once, unlike the blocks above.
QVPath* s_empty = nullptr;

// The kind's block for a new shape, with the caller's reference added.
QVPath* AcquireShared(SharedPath& shared)
{
    // A count of one is the static's own reference, so nobody else can see the block being
    // rewritten. The caller's reference makes it two, and the block stays untouched until that is
    // released.
    if (shared.path != nullptr && shared.path->references < 2) {
        shared.path->references += 1;
        return shared.path;
    }
    QVPath* path = AllocatePath(shared.command_capacity, shared.point_capacity);
    if (path == nullptr) return nullptr;
    // Drops only the static's reference, so the holders keep the old block alive and the last of
    // them frees it. Allocating first means that a failure leaves the kind's block as it was.
    QVPathRelease(shared.path);
    shared.path = path;
    path->references = 2;
    return path;
}

// Coordinate 10 becomes 2560 on the pixel edge and 2688 at the pixel centre. The whole 16-bit
// range fits easily once scaled.
int32_t Fixed(int16_t coordinate, QVPathAlignment alignment)
{
    return int32_t(coordinate) * kFixedOne
        + (alignment == QVPathAlignment::kPixelCentres ? kFixedHalf : 0);
}

QVPath* CreatePointList(
    const QVPoint* points, uint32_t count, QVPathAlignment alignment, bool close)
{
    if (count == 0 || points == nullptr) return QVPathCreateEmpty();
    // One command for each point, the end, and perhaps a close: a closed triangle needs 5 bytes. A
    // single point gives a lone move.
    QVPath* path = AllocatePath(count + (close ? 2 : 1), count);
    if (path == nullptr) return nullptr;
    PathWriter writer(path);
    writer.MoveTo(Fixed(points[0].x, alignment), Fixed(points[0].y, alignment));
    for (uint32_t i = 1; i < count; ++i)
        writer.LineTo(Fixed(points[i].x, alignment), Fixed(points[i].y, alignment));
    if (close) writer.Close();
    return writer.Finish();
}

// Cuts towards zero onto the half-pixel grid: 20.9 becomes 20, stored as 2560, and -3.7 becomes
// -3.
QVPathPoint DoubledPoint(double x, double y)
{
    return { int32_t(std::trunc(x)) * kDoubledToFixed, int32_t(std::trunc(y)) * kDoubledToFixed };
}

// The arc's pieces, each one cubic ending on a multiple of 90 degrees.
// Answers whether the arc is a full turn.
bool WriteArc(PathWriter& writer, const QVRectangle& rect, uint16_t start, uint16_t angle,
    QVPathAlignment alignment, int64_t& r_cx, int64_t& r_cy)
{
    // In doubled units the radius is the full width or height, less one when the outline runs
    // through pixel centres. With x 10 and width 9 the centre is 29 and the arc spans 20 to 38,
    // that is 10 to 19 pixels; centred, it spans 21 to 37, or 10.5 to 18.5.
    int64_t inset = alignment == QVPathAlignment::kPixelCentres ? 1 : 0;
    int64_t cx = 2 * int64_t(rect.x) + rect.width;
    int64_t cy = 2 * int64_t(rect.y) + rect.height;
    int64_t rx = int64_t(rect.width) - inset;
    int64_t ry = int64_t(rect.height) - inset;
    r_cx = cx;
    r_cy = cy;
    int32_t remaining = std::min<int32_t>(angle, 360);
    int32_t a = start % 360;
    bool first = true;
    while (remaining > 0) {
        // The first piece runs only to the next multiple of 90: start 30 with angle 100 gives
        // pieces of 60 and 40. The last piece stops wherever the angle runs out.
        int32_t piece = std::min(remaining, 90 - a % 90);
        int32_t b = a + piece;
        double cos_a, sin_a, cos_b, sin_b;
        QVPathDegreesCosSin(a, cos_a, sin_a);
        QVPathDegreesCosSin(b, cos_b, sin_b);
        double hx, hy;
        // A quarter's handle is cut to a whole doubled unit: a radius of 9 gives 4, not 4.97.
        // Shorter pieces take the handle for their own angle, 4/3 tan(piece / 4), uncut until the
        // point is stored.
        if (piece == 90) {
            hx = double(rx * kQuarterHandle / 65536);
            hy = double(ry * kQuarterHandle / 65536);
        } else {
            double factor = 4.0 / 3.0 * std::tan(double(piece) * M_PI / 180.0 / 4.0);
            hx = factor * double(rx);
            hy = factor * double(ry);
        }
        // The sine is subtracted because y grows downwards: 0 degrees is at the right, 90 at the
        // top, and angles run anticlockwise.
        double sx = double(cx) + double(rx) * cos_a, sy = double(cy) - double(ry) * sin_a;
        double ex = double(cx) + double(rx) * cos_b, ey = double(cy) - double(ry) * sin_b;
        // Only the first piece needs a move; later ones begin at the point where the previous
        // cubic ended.
        if (first) {
            QVPathPoint origin = DoubledPoint(sx, sy);
            writer.MoveTo(origin.x, origin.y);
            first = false;
        }
        // The handles lie along the tangents, forwards from the start and backwards from the end.
        // At 0 degrees the first handle points straight up.
        writer.CubicTo(DoubledPoint(sx - hx * sin_a, sy - hy * cos_a),
            DoubledPoint(ex + hx * sin_b, ey + hy * cos_b), DoubledPoint(ex, ey));
        remaining -= piece;
        a = b % 360;
    }
    // Tests the angle before it was capped, so anything from 360 upwards counts as a full turn.
    return angle >= 360;
}

} // namespace

// Walks the commands up to the end command, since the block stores no counts. The command count
// includes the end, while a close adds no points: a rectangle answers 6 and 4.
void QVPath::GetCounts(uint32_t& r_command_count, uint32_t& r_point_count) const
{
    uint32_t commands = 0;
    uint32_t points = 0;
    for (;; ++commands) {
        uint8_t command = this->commands[commands];
        if (command == kQVPathCommandEnd) break;
        if (command == kQVPathCommandMoveTo || command == kQVPathCommandLineTo)
            points += 1;
        else if (command == kQVPathCommandCubicTo)
            points += 3;
        else if (command == kQVPathCommandQuadraticTo)
            points += 2;
    }
    r_command_count = commands + 1;
    r_point_count = points;
}

void QVPathRelease(QVPath* path)
{
    if (path == nullptr) return;
    // Commands and points live in the same block as the header, so one deallocation frees them
    // all.
    if (--path->references == 0) QVMemoryDeallocate(path);
}

// Copies both arrays into a block of its own and adds the end command itself. The points must
// match what the commands consume, because readers derive the point count from the commands.
QVPath* QVPathCreate(const uint8_t* commands, uint32_t command_count, const QVPathPoint* points,
    uint32_t point_count)
{
    QVPath* path = AllocatePath(command_count + 1, point_count);
    if (path == nullptr) return nullptr;
    // With a count of zero the pointer is not touched, so it may be null.
    if (command_count != 0) std::memcpy(path->commands, commands, command_count);
    path->commands[command_count] = kQVPathCommandEnd;
    if (point_count != 0)
        std::memcpy(path->points, points, size_t(point_count) * sizeof(QVPathPoint));
    return path;
}

QVPath* QVPathCreateEmpty()
{
    // This reference is never given up, so balanced releases cannot free the path. After a failed
    // allocation the next call tries again.
    if (s_empty == nullptr) s_empty = AllocatePath(1, 0); // the static's own reference
    if (s_empty != nullptr) s_empty->references += 1;
    return s_empty;
}

// From (2, 3) to (5, 3) through pixel centres, the points are stored as (640, 896) and (1408,
// 896).
QVPath* QVPathCreateLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, QVPathAlignment alignment)
{
    QVPath* path = AcquireShared(s_line);
    if (path == nullptr) return nullptr;
    PathWriter writer(path);
    writer.MoveTo(Fixed(x1, alignment), Fixed(y1, alignment));
    writer.LineTo(Fixed(x2, alignment), Fixed(y2, alignment));
    return writer.Finish();
}

QVPath* QVPathCreatePolyline(const QVPoint* points, uint32_t count, QVPathAlignment alignment)
{
    return CreatePointList(points, count, alignment, false);
}

QVPath* QVPathCreatePolygon(const QVPoint* points, uint32_t count, QVPathAlignment alignment)
{
    return CreatePointList(points, count, alignment, true);
}

QVPath* QVPathCreatePolygonWithBreaks(
    const QVPoint* points, uint32_t count, QVPathAlignment alignment)
{
    if (count == 0 || points == nullptr) return QVPathCreateEmpty();
    // Enough for any input: a break adds neither command nor point, and a single close is written
    // however many subpaths there are.
    QVPath* path = AllocatePath(count + 2, count);
    if (path == nullptr) return nullptr;
    PathWriter writer(path);
    bool subpath_starts = true;
    bool any = false;
    for (uint32_t i = 0; i < count; ++i) {
        // Only x marks a break; y is ignored. Breaks in a row, or at the start, act as one, since
        // they merely make the next real point a move.
        if (points[i].x == kQVPathBreak) {
            subpath_starts = true;
            continue;
        }
        int32_t x = Fixed(points[i].x, alignment), y = Fixed(points[i].y, alignment);
        if (subpath_starts)
            writer.MoveTo(x, y);
        else
            writer.LineTo(x, y);
        subpath_starts = false;
        any = true;
    }
    // A list of nothing but breaks stays an empty path instead of holding a close with no subpath.
    if (any) writer.Close();
    return writer.Finish();
}

QVPath* QVPathCreateSegments(
    const QVPathSegment* segments, uint32_t count, QVPathAlignment alignment)
{
    if (count == 0 || segments == nullptr) return QVPathCreateEmpty();
    // Each segment is its own move and line, so three segments take 7 command bytes and 6 points.
    QVPath* path = AllocatePath(2 * count + 1, 2 * count);
    if (path == nullptr) return nullptr;
    PathWriter writer(path);
    for (uint32_t i = 0; i < count; ++i) {
        writer.MoveTo(Fixed(segments[i].x1, alignment), Fixed(segments[i].y1, alignment));
        writer.LineTo(Fixed(segments[i].x2, alignment), Fixed(segments[i].y2, alignment));
    }
    return writer.Finish();
}

QVPath* QVPathCreateRectangle(const QVRectangle& rect, QVPathAlignment alignment)
{
    if (rect.width == 0 || rect.height == 0) return QVPathCreateEmpty();
    QVPath* path = AcquireShared(s_rectangle);
    if (path == nullptr) return nullptr;
    // Through the border pixels' centres: the far edges move in by one pixel.
    int32_t shrink = alignment == QVPathAlignment::kPixelCentres ? kFixedOne : 0;
    int32_t left = Fixed(rect.x, alignment);
    int32_t top = Fixed(rect.y, alignment);
    // With x 10 and width 5 the edges are 2560 and 3840; through pixel centres they are 2688 and
    // 3712, that is 10.5 and 14.5. A centred width of 1 puts both edges on the same line.
    int32_t right = left + int32_t(rect.width) * kFixedOne - shrink;
    int32_t bottom = top + int32_t(rect.height) * kFixedOne - shrink;
    PathWriter writer(path);
    writer.MoveTo(left, top);
    writer.LineTo(right, top);
    writer.LineTo(right, bottom);
    writer.LineTo(left, bottom);
    writer.Close();
    return writer.Finish();
}

QVPath* QVPathCreateRoundedRectangle(
    const QVRectangle& rect, uint16_t radius, QVPathAlignment alignment)
{
    // Through pixel centres a side of one pixel has no extent left to round, so the result is
    // empty, whereas QVPathCreateRectangle still gives a collapsed outline.
    bool centred = alignment == QVPathAlignment::kPixelCentres;
    if (rect.width == 0 || rect.height == 0 || (centred && (rect.width <= 1 || rect.height <= 1)))
        return QVPathCreateEmpty();
    if (radius == 0) return QVPathCreateRectangle(rect, alignment);
    // Doubled units.
    int64_t left = 2 * int64_t(rect.x) + (centred ? 1 : 0);
    int64_t top = 2 * int64_t(rect.y) + (centred ? 1 : 0);
    int64_t width = 2 * int64_t(rect.width) - (centred ? 2 : 0);
    int64_t height = 2 * int64_t(rect.height) - (centred ? 2 : 0);
    // The corner may take at most half of each side. A centred width of 9 pixels is 16 doubled
    // units, so a radius of 6 pixels, 12 units, is cut to 8. The axes are limited separately, so a
    // corner can become elliptical.
    int64_t rx = std::min<int64_t>(width / 2, 2 * int64_t(radius));
    int64_t ry = std::min<int64_t>(height / 2, 2 * int64_t(radius));
    int64_t u = rx * kQuarterHandle / 65536;
    int64_t v = ry * kQuarterHandle / 65536;
    // A radius of one doubled unit cuts its handle to zero; when that happens on both axes there
    // is no curve to draw. This comes before the shared block is taken, so none is held
    // needlessly.
    if (u == 0 && v == 0) return QVPathCreateRectangle(rect, alignment);
    QVPath* path = AcquireShared(s_rounded_rectangle);
    if (path == nullptr) return nullptr;
    int64_t right = left + width;
    int64_t bottom = top + height;
    auto at = [](int64_t x, int64_t y) -> QVPathPoint {
        return { int32_t(x * kDoubledToFixed), int32_t(y * kDoubledToFixed) };
    };
    PathWriter writer(path);
    // Starts on the top edge where the top right corner begins and goes clockwise. The close draws
    // the top edge, so three lines are enough for four sides.
    QVPathPoint origin = at(right - rx, top);
    writer.MoveTo(origin.x, origin.y);
    writer.CubicTo(at(right - rx + u, top), at(right, top + ry - v), at(right, top + ry));
    QVPathPoint p = at(right, bottom - ry);
    writer.LineTo(p.x, p.y);
    writer.CubicTo(at(right, bottom - ry + v), at(right - rx + u, bottom), at(right - rx, bottom));
    p = at(left + rx, bottom);
    writer.LineTo(p.x, p.y);
    writer.CubicTo(at(left + rx - u, bottom), at(left, bottom - ry + v), at(left, bottom - ry));
    p = at(left, top + ry);
    writer.LineTo(p.x, p.y);
    writer.CubicTo(at(left, top + ry - v), at(left + rx - u, top), at(left + rx, top));
    writer.Close();
    return writer.Finish();
}

QVPath* QVPathCreateArc(
    const QVRectangle& rect, uint16_t start, uint16_t angle, QVPathAlignment alignment)
{
    if (rect.width == 0 || rect.height == 0 || angle == 0) return QVPathCreateEmpty();
    QVPath* path = AcquireShared(s_arc);
    if (path == nullptr) return nullptr;
    PathWriter writer(path);
    int64_t cx, cy;
    // A full turn is closed so that its ends join; a shorter arc stays open.
    if (WriteArc(writer, rect, start, angle, alignment, cx, cy)) writer.Close();
    return writer.Finish();
}

QVPath* QVPathCreateSegmentArc(
    const QVRectangle& rect, uint16_t start, uint16_t angle, QVPathAlignment alignment)
{
    if (rect.width == 0 || rect.height == 0 || angle == 0) return QVPathCreateEmpty();
    QVPath* path = AcquireShared(s_pie);
    if (path == nullptr) return nullptr;
    PathWriter writer(path);
    int64_t cx, cy;
    // The answer is not needed here, because the outline goes through the centre and is closed
    // even for a full turn.
    WriteArc(writer, rect, start, angle, alignment, cx, cy);
    writer.LineTo(int32_t(cx * kDoubledToFixed), int32_t(cy * kDoubledToFixed));
    writer.Close();
    return writer.Finish();
}

QVPath* QVPathCreateDot(int16_t x, int16_t y)
{
    QVPath* path = AcquireShared(s_dot);
    if (path == nullptr) return nullptr;
    PathWriter writer(path);
    // A very short horizontal segment about the pixel's centre: for x 3 it runs from 895 to 897
    // around 896. Its length is not zero, so a stroke still has a direction.
    int32_t row = int32_t(y) * kFixedOne + kFixedHalf;
    writer.MoveTo(int32_t(x) * kFixedOne + 127, row);
    writer.LineTo(int32_t(x) * kFixedOne + 129, row);
    return writer.Finish();
}
