// Rectangle and point arithmetic, outlines and hit tests.

#include "QVRectangle.h"

#include "QVEngineUtil.h"
#include "QVNumberForms.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Does integer geometry on 16-bit rectangles and points, computing in 32 bits and narrowing the
// result, often through Make. A rectangle covers x up to but not including x + width, and likewise
// for y. Arc outlines are scaled from this table, which QVUtilQuarterCircleFill has to fill first.
// The point-list functions share the gap marker: the parser writes it between runs, and the offset
// leaves it alone. The polygon test borrows that offset to move its points and put them back.
QVPoint g_quarterCircle[91];

namespace {

// Converting an out-of-range double to int16_t is undefined in C++, so the value is limited first:
// 40000.0 gives 32767.
int16_t ClampCoordinate(double value)
{
    return int16_t(std::clamp(value, -32768.0, 32767.0));
}

uint16_t ClampSize(double value)
{
    return uint16_t(std::clamp(value, 0.0, 65535.0));
}

// Narrows by conversion, not by clamping: a width of -1 would come out as 65535. That is why
// clipping, intersecting and insetting raise negative sizes to 0 before they call it.
QVRectangle Make(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return { int16_t(x), int16_t(y), uint16_t(width), uint16_t(height) };
}

} // namespace

// Must run before QVUtilArcPoints reads the table. Scaling by 32767 keeps every entry within
// int16_t; entry 30, for example, is (16383, 4390).
void QVUtilQuarterCircleFill()
{
    for (int degree = 0; degree <= 90; degree++) {
        double radians = degree * M_PI / 180.0;
        g_quarterCircle[degree].x = int16_t(std::trunc(std::sin(radians) * 32767.0));
        g_quarterCircle[degree].y
            = int16_t(32767 - int32_t(std::trunc(std::cos(radians) * 32767.0)));
    }
}

void QVUtilRectangleSet(QVRectangle& r_rect, int16_t x, int16_t y, uint16_t width, uint16_t height)
{
    r_rect = { x, y, width, height };
}

void QVUtilFloatRectangleSet(QVGRectangle& r_rect, float x, float y, float width, float height)
{
    r_rect = { x, y, width, height };
}

bool QVUtilRectangleContainsPoint(const QVRectangle& rect, int32_t x, int32_t y)
{
    // The right and bottom edges are outside: with x 10 and width 5, the columns 10 to 14 count
    // and 15 does not.
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

bool QVUtilRectangleWithin(const QVRectangle& a, const QVRectangle& b)
{
    return a.x >= b.x && a.x + a.width <= b.x + b.width && a.y >= b.y
        && a.y + a.height <= b.y + b.height;
}

bool QVUtilRectangleTouches(const QVRectangle& a, const QVRectangle& b)
{
    // A line (zero width or height) touches when it lies on the edge, so it
    // is widened towards a before the test.
    QVRectangle widened = b;
    if (widened.width == 0) {
        widened.width = 1;
        if (widened.x < a.x) widened.x -= 1;
    }
    if (widened.height == 0) {
        widened.height = 1;
        if (widened.y < a.y) widened.y -= 1;
    }
    // Only b is widened, so an empty a never touches anything.
    return !QVUtilRectangleIntersect(a, widened).IsEmpty();
}

QVRectangle QVUtilRectangleFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The + 1 counts both end pixels: 3 and 7 give x 3 and width 5, in either order.
    return Make(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
}

QVRectangle QVUtilRectangleCenter(const QVRectangle& rect, const QVRectangle& size)
{
    // The difference is signed, so a size larger than rect hangs over on both sides: widths 10 and
    // 15 give an offset of -5 / 2 = -2.
    return Make(rect.x + (int32_t(rect.width) - size.width) / 2,
        rect.y + (int32_t(rect.height) - size.height) / 2, size.width, size.height);
}

QVRectangle QVUtilRectangleConstrain(
    const QVRectangle& rect, int32_t bx, int32_t by, int32_t bw, int32_t bh)
{
    int32_t x = rect.x, y = rect.y;
    // The far edge is handled before the near one, so the near one has the last word. A width of
    // 120 in bounds 0 to 100 first gives x -20, then 0.
    if (x + rect.width > bx + bw) x = bx + bw - rect.width;
    if (x < bx) x = bx;
    if (y + rect.height > by + bh) y = by + bh - rect.height;
    if (y < by) y = by;
    return Make(x, y, rect.width, rect.height);
}

QVRectangle QVUtilRectangleClip(
    const QVRectangle& rect, int32_t bx, int32_t by, int32_t bw, int32_t bh)
{
    int32_t x = rect.x, y = rect.y, width = rect.width, height = rect.height;
    int32_t right = x + width, bottom = y + height;
    // Keeps the original edges, since x and y may move to the bounds below while the far-edge
    // tests still need to know where the rectangle began.
    int32_t left = x, top = y;
    if (x < bx) {
        width = std::max(0, width - (bx - x));
        x = bx;
    }
    // Measured from the x already moved: x -5 and width 30 in bounds 0 to 10 become x 0 and width
    // 25, then width 10.
    if (bx + bw < right) width = bx + bw < left ? 0 : bx + bw - x;
    if (y < by) {
        height = std::max(0, height - (by - y));
        y = by;
    }
    if (by + bh < bottom) height = by + bh < top ? 0 : by + bh - y;
    return Make(x, y, std::max(0, width), std::max(0, height));
}

QVRectangle QVUtilRectangleIntersect(const QVRectangle& a, const QVRectangle& b)
{
    if (a.IsEmpty()) return a;
    if (b.IsEmpty()) return b;
    int32_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    int32_t width = std::min(a.x + a.width, b.x + b.width) - x;
    int32_t height = std::min(a.y + a.height, b.y + b.height) - y;
    // Rectangles that lie apart give a negative width or height here, which becomes 0 and so an
    // empty result.
    return Make(x, y, std::max(0, width), std::max(0, height));
}

QVRectangle QVUtilRectangleUnion(const QVRectangle& a, const QVRectangle& b)
{
    // An empty rectangle adds nothing, so its position must not stretch the result.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    int32_t right = std::max(a.x + a.width, b.x + b.width);
    int32_t bottom = std::max(a.y + a.height, b.y + b.height);
    return Make(x, y, right - x, bottom - y);
}

// Removes b only when it shares a's x and width, or a's y and height, since the remainder must be
// one rectangle. For any other b the result is a unchanged.
QVRectangle QVUtilRectangleSubtract(const QVRectangle& a, const QVRectangle& b)
{
    QVRectangle result = a;
    if (a.x == b.x && a.width == b.width) {
        if (b.y < a.y) {
            // Here b starts above a, and the rest begins at b's bottom: a at y 10 with height 20
            // and b at y 0 with height 15 leave y 15 and height 15.
            int32_t bottom = b.y + b.height;
            result.height = uint16_t(std::max(0, int32_t(a.height) - (bottom - a.y)));
            result.y = int16_t(bottom);
        } else {
            result.height = uint16_t(std::max(0, b.y - a.y));
        }
    } else if (a.y == b.y && a.height == b.height) {
        if (b.x < a.x) {
            int32_t right = b.x + b.width;
            result.width = uint16_t(std::max(0, int32_t(a.width) - (right - a.x)));
            result.x = int16_t(right);
        } else {
            result.width = uint16_t(std::max(0, b.x - a.x));
        }
    }
    return result;
}

QVRectangle QVUtilRectangleInset(const QVRectangle& rect, int32_t n)
{
    // The position moves by the full n even when the size runs out: width 10 with n 3 leaves 4,
    // with n 6 leaves 0.
    return Make(rect.x + n, rect.y + n, std::max(0, int32_t(rect.width) - 2 * n),
        std::max(0, int32_t(rect.height) - 2 * n));
}

QVRectangle QVUtilRectangleOffset(const QVRectangle& rect, int32_t dx, int32_t dy)
{
    return Make(rect.x + dx, rect.y + dy, rect.width, rect.height);
}

QVRectangle QVUtilRectangleScale(const QVRectangle& rect, int32_t factor)
{
    // Zero takes this branch and gives an empty rectangle at the origin, so the divisor below is
    // at least 1. Division drops the fraction: factor -2 turns x 7 into 3 and x -7 into -3.
    if (factor >= 0)
        return Make(rect.x * factor, rect.y * factor, rect.width * factor, rect.height * factor);
    int32_t divisor = -factor;
    return Make(rect.x / divisor, rect.y / divisor, rect.width / uint32_t(divisor),
        rect.height / uint32_t(divisor));
}

void QVUtilPointsOffset(QVPoint* points, uint32_t count, int32_t dx, int32_t dy)
{
    for (uint32_t index = 0; index < count; index++) {
        // Shifting a gap would turn its marker into an ordinary coordinate and join the runs it
        // separates.
        if (QVPointIsGap(points[index])) continue;
        points[index].x = int16_t(points[index].x + dx);
        points[index].y = int16_t(points[index].y + dy);
    }
}

QVRectangle QVUtilFloatRectToRectangleInner(const QVGRectangle& rect)
{
    double left = std::ceil(rect.x), top = std::ceil(rect.y);
    double right = std::floor(double(rect.x) + rect.width);
    double bottom = std::floor(double(rect.y) + rect.height);
    // The size is measured from the clamped corner, so the far edge stays in place. From x 1.2 and
    // width 3.5 come x 2 and width 2; a span holding no whole pixel gives a negative size, clamped
    // to 0.
    int16_t x = ClampCoordinate(left), y = ClampCoordinate(top);
    return { x, y, ClampSize(right - x), ClampSize(bottom - y) };
}

QVRectangle QVUtilFloatRectToRectangleOuter(const QVGRectangle& rect)
{
    QVGIntegerRectangle bounds = QVGRectangleGetIntegerBounds(rect);
    // The size is limited before it is narrowed; 70000 would otherwise wrap to 4464.
    return { ClampCoordinate(bounds.x), ClampCoordinate(bounds.y),
        uint16_t(std::min<uint32_t>(bounds.width, 65535)),
        uint16_t(std::min<uint32_t>(bounds.height, 65535)) };
}

QVGRectangle QVUtilRectangleToFloatRect(const QVRectangle& rect)
{
    return { float(rect.x), float(rect.y), float(rect.width), float(rect.height) };
}

void QVUtilBitRun(uint32_t mask, uint32_t& r_shift, uint32_t& r_length)
{
    r_shift = 0;
    r_length = 0;
    // Without this exit the first loop would never find a set bit and never end. For 0xF0 the
    // loops give shift 4 and length 4.
    if (mask == 0) {
        r_shift = 32;
        return;
    }
    while ((mask & 1) == 0) {
        mask >>= 1;
        r_shift += 1;
    }
    while ((mask & 1) != 0) {
        mask >>= 1;
        r_length += 1;
    }
}

bool QVUtilArcPoints(QVPoint*& r_points, uint32_t& r_count, const QVRectangle& rect,
    uint16_t radius, int32_t start, int32_t arc, uint32_t options)
{
    QVPoint* points;
    // The loop below stores at most one point per degree, 360 in all, so this block never has to
    // grow.
    if (!QVMemoryNewArray(361, sizeof(QVPoint), reinterpret_cast<void**>(&points))) return false;

    // Limits the radius so that opposite corners cannot overlap: width 11 allows at most 5, where
    // the two corner arcs meet in the middle column and the straight edge vanishes.
    int32_t rx = std::min<int32_t>(radius, (int32_t(rect.width) - 1) / 2);
    int32_t ry = std::min<int32_t>(radius, (int32_t(rect.height) - 1) / 2);
    int32_t end = 0;
    // Positive when the arc runs past 360 degrees: start 270 and arc 180 give end 90, so only
    // degrees 91 to 269 are outside. Start 90 and arc 90 give -180, and the plain range 90 to 180
    // applies. Arc 0 leaves the whole outline.
    if (arc != 0) end = int16_t(start + arc - 360);
    // An arc that ends exactly at 360 has end 0 like a whole outline; it is
    // still bounded by its start.
    bool bounded = end < 0 || (end == 0 && arc != 0);

    int32_t left = rect.x, top = rect.y;
    int32_t right = rect.x + rect.width - 1, bottom = rect.y + rect.height - 1;
    uint32_t count = 0;
    for (int32_t degree = 0; degree < 360; degree++) {
        bool outside = (degree < start && end > 0 && degree > end)
            || (bounded && (degree < start || degree > start + arc));
        QVPoint point;
        if (outside) {
            if ((options & kQVArcOptionWedge) == 0) continue;
            point = { int16_t(left + rx), int16_t(top + ry) };
        } else {
            // Within a quadrant a runs down from entry 90 to 1 and b runs up from 1 to 90.
            // Alternating them by quadrant makes the outline continuous; degree 0 reads entry 90
            // and lands on the right edge, ry below the top.
            const QVPoint& a = g_quarterCircle[90 - degree % 90];
            const QVPoint& b = g_quarterCircle[degree % 90 + 1];
            int32_t x, y;
            if (degree < 90) {
                x = right - rx + a.x * rx / 32767;
                y = top + a.y * ry / 32767;
            } else if (degree < 180) {
                x = left + rx - b.x * rx / 32767;
                y = top + b.y * ry / 32767;
            } else if (degree < 270) {
                x = left + rx - a.x * rx / 32767;
                y = bottom - a.y * ry / 32767;
            } else {
                x = right - rx + b.x * rx / 32767;
                y = bottom - b.y * ry / 32767;
            }
            point = { int16_t(x), int16_t(y) };
        }
        // Small radii map neighbouring degrees to the same pixel, and a wedge repeats its centre;
        // each such streak is stored once.
        if (count > 0 && points[count - 1] == point) continue;
        points[count++] = point;
    }

    void* block = points;
    size_t capacity = 361;
    // Shrinking is optional: if it fails, the block of 361 is handed out and the call still
    // succeeds.
    if (count > 0 && QVMemoryResizeArray(count, sizeof(QVPoint), &block, &capacity))
        points = static_cast<QVPoint*>(block);
    r_points = points;
    r_count = count;
    return true;
}

bool QVUtilPolylineNearPoint(
    const QVPoint* points, uint32_t count, int32_t x, int32_t y, uint32_t line_width)
{
    int64_t half = line_width / 2;
    // Compared with squared distances, which saves a root: width 1 gives 16, so points less than 4
    // pixels away hit; width 10 gives 41.
    int64_t limit = half * half + 16;
    for (uint32_t index = 0; index + 1 < count; index++) {
        int64_t x1 = points[index].x, y1 = points[index].y;
        int64_t x2 = points[index + 1].x, y2 = points[index + 1].y;
        int64_t dx = x2 - x1, dy = y2 - y1;
        int64_t length = dx * dx + dy * dy;
        int64_t px, py;
        // The position of the nearest point along the segment, 0 at its start and 1 at its end;
        // values beyond are held to the end points. A segment of length 0 counts as its start,
        // avoiding a division by zero.
        double t = length == 0 ? 0 : double((x - x1) * dx + (y - y1) * dy) / double(length);
        if (t <= 0) {
            px = x1;
            py = y1;
        } else if (t >= 1) {
            px = x2;
            py = y2;
        } else {
            px = int64_t(x1 + t * dx);
            py = int64_t(y1 + t * dy);
        }
        int64_t distance = (x - px) * (x - px) + (y - py) * (y - py);
        if (distance < limit) return true;
    }
    return false;
}

bool QVUtilPolygonContainsPoint(QVPoint* points, uint32_t count, int32_t x, int32_t y)
{
    if (count < 2) return false;
    // Moves the tested point to the origin, so that crossings are counted along the positive x
    // axis. The caller's array is changed meanwhile, so no return may come before the shift back
    // below.
    QVUtilPointsOffset(points, count, -x, -y);
    uint32_t crossings = 0;
    for (uint32_t index = 0; index + 1 < count; index++) {
        int32_t px = points[index].x, py = points[index].y;
        int32_t qx = points[index + 1].x, qy = points[index + 1].y;
        // A y of 0 counts with the positive side, so a vertex on the axis is not counted twice
        // when the outline passes through it. Horizontal edges are skipped too, which keeps qy -
        // py below from being 0.
        if ((py < 0) == (qy < 0)) continue;
        // The end points settle the clear cases; otherwise the edge's x at y 0 decides. From (-2,
        // -4) to (6, 4) it is -2 + 4 * 8 / 8 = 2, a crossing.
        if (px > 0 && qx > 0) {
            crossings += 1;
        } else if (px < 1 && qx < 0) {
            continue;
        } else if (px - py * (qx - px) / (qy - py) > 0) {
            crossings += 1;
        }
    }
    QVUtilPointsOffset(points, count, x, y);
    return (crossings & 1) != 0;
}

namespace {

// Grows the array only when it is full. On failure the pointer, capacity and count keep their
// values, so the points stored so far remain usable.
bool AppendPoint(QVPoint*& x_points, uint32_t& x_capacity, uint32_t& x_count, QVPoint point)
{
    if (x_count == x_capacity) {
        void* block = x_points;
        size_t capacity = x_capacity;
        if (!QVMemoryResizeArray(capacity + 1, sizeof(QVPoint), &block, &capacity)) return false;
        x_points = static_cast<QVPoint*>(block);
        x_capacity = uint32_t(capacity);
    }
    x_points[x_count++] = point;
    return true;
}

bool IsPointStart(char character)
{
    return (character >= '0' && character <= '9') || character == '-' || character == '+';
}

} // namespace

bool QVUtilParsePoints(
    QVPoint*& x_points, uint32_t& x_capacity, uint32_t& r_count, QVStringRef text)
{
    QVStringRef native;
    QVCharRange cursor;
    if (!QVUtilStringCopyNativeRange(text, native, cursor)) return false;
    const char* chars = cursor.chars;
    const QVPoint gap { kQVPointGapMarker, kQVPointGapMarker };
    bool valid = true;
    bool stored = true;
    uint32_t count = 0;
    while (stored && cursor.length > 0) {
        bool x_done, y_done;
        int32_t x = QVUtilParseInteger(
            cursor, ',', x_done, QVIntegerFraction::ZerosOnly, QVLeadingZero::Decimal);
        int32_t y = QVUtilParseInteger(
            cursor, ',', y_done, QVIntegerFraction::ZerosOnly, QVLeadingZero::Decimal);
        // Passes over line ends and stray characters up to the next possible number.
        while (cursor.length > 0 && !IsPointStart(*cursor.chars)) {
            cursor.chars += 1;
            cursor.length -= 1;
        }
        // A pair that does not parse is stored as a gap, so it breaks the run instead of joining
        // its neighbours.
        QVPoint point = gap;
        if (x_done && y_done)
            point = { int16_t(x), int16_t(y) };
        else
            valid = false;
        stored = AppendPoint(x_points, x_capacity, count, point);
        // A blank line ends a run: the reader or the skip above passed over
        // two line feeds just before the next point.
        size_t offset = size_t(cursor.chars - chars);
        // The offset test keeps the look back inside the text, and the length test means trailing
        // blank lines add no gap. "1,2", a blank line and "3,4" store three entries and return
        // false.
        if (stored && offset >= 2 && cursor.length > 0 && cursor.chars[-1] == '\n'
            && cursor.chars[-2] == '\n') {
            stored = AppendPoint(x_points, x_capacity, count, gap);
            valid = false;
        }
    }
    QVValueRelease(native);
    // Set even when the result is false, so the caller can still use a list with gaps; only a
    // failed copy at the top leaves it untouched.
    r_count = count;
    return stored && valid;
}

bool QVUtilParsePoint(QVPoint& r_point, QVStringRef text)
{
    if (!QVStringCanBeNative(text)) return false;
    QVStringRef native;
    QVCharRange cursor;
    if (!QVUtilStringCopyNativeRange(text, native, cursor)) return false;
    bool x_done, y_done;
    int32_t x = QVUtilParseInteger(
        cursor, ',', x_done, QVIntegerFraction::ZerosOnly, QVLeadingZero::Decimal);
    int32_t y = QVUtilParseInteger(
        cursor, ',', y_done, QVIntegerFraction::ZerosOnly, QVLeadingZero::Decimal);
    QVValueRelease(native);
    // Until both numbers have parsed, r_point keeps its old value. Text after the second number is
    // ignored.
    if (!x_done || !y_done) return false;
    r_point = { int16_t(x), int16_t(y) };
    return true;
}
