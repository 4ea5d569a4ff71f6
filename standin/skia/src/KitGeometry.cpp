// Data blocks, bitmaps, matrices and paths of the raster kit.

#include "KitRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace kit {

// Holds byte blocks and pixel buffers, does 3 by 3 matrix arithmetic, and records shapes as paths
// that can be walked segment by segment. A bitmap takes its size and format from setInfo first;
// allocPixels, installPixels or installData then supplies the memory, and another setInfo drops
// it. A path keeps verbs, points and conic weights in separate lists that must stay in step, since
// each verb stands for a fixed number of points and a conic also for one weight. The add methods
// build on moveTo, lineTo, conicTo and close, which keep the contour state right. Path::Iter reads
// the lists back, and ConicToQuads turns one conic into quadratics.
std::shared_ptr<Data> Data::MakeCopy(const void* bytes, size_t size)
{
    auto data = std::shared_ptr<Data>(new (std::nothrow) Data);
    if (data == nullptr) return nullptr;
    // An empty block still gets one byte, so a null pointer here means the allocation failed and
    // nothing else.
    data->m_bytes.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
    if (data->m_bytes == nullptr) return nullptr;
    // With null bytes the copy is skipped and the block stays uninitialised at its full size, so
    // it must be written before it is read.
    if (size != 0 && bytes != nullptr) std::memcpy(data->m_bytes.get(), bytes, size);
    data->m_size = size;
    return data;
}

// ---- bitmaps ---------------------------------------------------------------

bool Bitmap::setInfo(int width, int height, ColorType color_type, AlphaType alpha_type)
{
    // Negative sizes are refused before any field changes; zero is accepted.
    if (width < 0 || height < 0) return false;
    m_width = width;
    m_height = height;
    m_color_type = color_type;
    m_alpha_type = alpha_type;
    // Must follow the colour type assignment, because bytesPerPixel describes the current format.
    // Rows are packed with no padding.
    m_row_bytes = size_t(width) * size_t(bytesPerPixel());
    m_pixels = nullptr;
    m_storage.reset();
    return true;
}

// Replaces the pixels with a zeroed, tightly packed block owned by the bitmap. If the allocation
// fails, the earlier pixels and row stride stay as they were.
bool Bitmap::allocPixels()
{
    size_t row_bytes = size_t(m_width) * size_t(bytesPerPixel());
    size_t size = row_bytes * size_t(m_height);
    uint8_t* pixels = new (std::nothrow) uint8_t[size == 0 ? 1 : size]();
    if (pixels == nullptr) return false;
    // The owner is typed as void so it can hold either this array or a Data block; the array
    // therefore needs its own deleter.
    m_storage = std::shared_ptr<void>(pixels, [](void* block) { delete[] static_cast<uint8_t*>(block); });
    m_pixels = pixels;
    m_row_bytes = row_bytes;
    return true;
}

// Borrows the caller's memory: no owner is kept, so the pixels must outlive their use through this
// bitmap.
void Bitmap::installPixels(void* pixels, size_t row_bytes)
{
    m_storage.reset();
    m_pixels = static_cast<uint8_t*>(pixels);
    m_row_bytes = row_bytes;
}

void Bitmap::installData(std::shared_ptr<Data> data, size_t row_bytes)
{
    // The address is taken before data is moved into m_storage, since the pointer is empty
    // afterwards. Holding the block there keeps the pixels alive, and data must not be null.
    m_pixels = data->writableBytes();
    m_row_bytes = row_bytes;
    m_storage = std::move(data);
}

// ---- matrices --------------------------------------------------------------

Matrix Matrix::Translate(float dx, float dy)
{
    return Affine(1, 0, 0, 1, dx, dy);
}

Matrix Matrix::Scale(float sx, float sy)
{
    return Affine(sx, 0, 0, sy, 0, 0);
}

// The arguments run column by column, so b lands in kSkewY and c in kSkewX. The cells not set here
// keep the values of a default Matrix.
Matrix Matrix::Affine(float a, float b, float c, float d, float tx, float ty)
{
    Matrix matrix;
    matrix.m_values[kScaleX] = a;
    matrix.m_values[kSkewY] = b;
    matrix.m_values[kSkewX] = c;
    matrix.m_values[kScaleY] = d;
    matrix.m_values[kTransX] = tx;
    matrix.m_values[kTransY] = ty;
    return matrix;
}

bool Matrix::isScaleTranslate() const
{
    return m_values[kSkewX] == 0 && m_values[kSkewY] == 0 && !hasPerspective();
}

bool Matrix::isTranslate() const
{
    return isScaleTranslate() && m_values[kScaleX] == 1 && m_values[kScaleY] == 1;
}

bool Matrix::isIdentity() const
{
    return isTranslate() && m_values[kTransX] == 0 && m_values[kTransY] == 0;
}

// Maps all four corners because a rotation or flip can make any of them the extreme one. The
// result is the upright box around them, with its edges in sorted order.
Rect Matrix::mapRect(const Rect& rect) const
{
    Point corners[4] = { mapPoint({ rect.left, rect.top }), mapPoint({ rect.right, rect.top }),
        mapPoint({ rect.right, rect.bottom }), mapPoint({ rect.left, rect.bottom }) };
    Rect bounds { corners[0].x, corners[0].y, corners[0].x, corners[0].y };
    for (const Point& corner : corners) {
        bounds.left = std::min(bounds.left, corner.x);
        bounds.top = std::min(bounds.top, corner.y);
        bounds.right = std::max(bounds.right, corner.x);
        bounds.bottom = std::max(bounds.bottom, corner.y);
    }
    return bounds;
}

// Computes this times other, so for column vectors other acts first. Swapping the operands
// generally gives a different matrix.
Matrix Matrix::concat(const Matrix& other) const
{
    Matrix result;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++) {
            // Summing in double rounds each cell to float once instead of at every step.
            double sum = 0;
            for (int k = 0; k < 3; k++)
                sum += double(m_values[row * 3 + k]) * other.m_values[k * 3 + column];
            result.m_values[row * 3 + column] = float(sum);
        }
    return result;
}

// Divides the matrix of cofactors, already transposed, by the determinant. For a scale of 2 and 4
// the determinant is 8, c00 is 4 and c11 is 2, giving 0.5 and 0.25. On failure r_inverse is left
// untouched.
bool Matrix::invert(Matrix& r_inverse) const
{
    const float* m = m_values;
    // All nine values are copied before any result is written, so r_inverse may be this same
    // matrix.
    double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    double c00 = e * i - f * h, c01 = c * h - b * i, c02 = b * f - c * e;
    double c10 = f * g - d * i, c11 = a * i - c * g, c12 = c * d - a * f;
    double c20 = d * h - e * g, c21 = b * g - a * h, c22 = a * e - b * d;
    double determinant = a * c00 + b * c10 + c * c20;
    if (determinant == 0 || !std::isfinite(determinant)) return false;
    double scale = 1 / determinant;
    double values[9] = { c00, c01, c02, c10, c11, c12, c20, c21, c22 };
    for (int index = 0; index < 9; index++) r_inverse.m_values[index] = float(values[index] * scale);
    return true;
}

// Compares exactly, without a tolerance: a matrix holding a NaN is not equal even to itself.
bool Matrix::operator==(const Matrix& other) const
{
    return std::equal(m_values, m_values + 9, other.m_values);
}

// ---- paths -----------------------------------------------------------------

void Path::injectMoveIfNeeded()
{
    // A segment added after close starts a new contour at the point where the closed one began, or
    // at the origin if no move was ever recorded.
    if (!m_needs_move) return;
    Point start = m_last_move >= 0 ? m_points[size_t(m_last_move)] : Point { 0, 0 };
    moveTo(start);
}

void Path::moveTo(Point point)
{
    // Stored as an index rather than a point, so it still names the right start after transform
    // changes the points.
    m_last_move = int(m_points.size());
    m_verbs.push_back(Verb::kMove);
    m_points.push_back(point);
    m_needs_move = false;
}

void Path::lineTo(Point point)
{
    injectMoveIfNeeded();
    m_verbs.push_back(Verb::kLine);
    m_points.push_back(point);
}

void Path::quadTo(Point control, Point end)
{
    injectMoveIfNeeded();
    m_verbs.push_back(Verb::kQuad);
    m_points.push_back(control);
    m_points.push_back(end);
}

void Path::conicTo(Point control, Point end, float weight)
{
    injectMoveIfNeeded();
    m_verbs.push_back(Verb::kConic);
    m_points.push_back(control);
    m_points.push_back(end);
    m_weights.push_back(weight);
}

void Path::cubicTo(Point control1, Point control2, Point end)
{
    injectMoveIfNeeded();
    m_verbs.push_back(Verb::kCubic);
    m_points.push_back(control1);
    m_points.push_back(control2);
    m_points.push_back(end);
}

void Path::close()
{
    // Closing an empty or already closed path adds nothing, so two closes never stand next to each
    // other.
    if (m_verbs.empty() || m_verbs.back() == Verb::kClose) return;
    m_verbs.push_back(Verb::kClose);
    m_needs_move = true;
}

void Path::addRect(const Rect& rect)
{
    moveTo({ rect.left, rect.top });
    lineTo({ rect.right, rect.top });
    lineTo({ rect.right, rect.bottom });
    lineTo({ rect.left, rect.bottom });
    close();
}

void Path::addOval(const Rect& oval)
{
    // The cosine of 45 degrees is the weight that makes a conic an exact quarter of an ellipse
    // when its control point is the corner of the box.
    const float weight = float(std::sqrt(0.5));
    float cx = (oval.left + oval.right) / 2, cy = (oval.top + oval.bottom) / 2;
    moveTo({ oval.right, cy });
    conicTo({ oval.right, oval.bottom }, { cx, oval.bottom }, weight);
    conicTo({ oval.left, oval.bottom }, { oval.left, cy }, weight);
    conicTo({ oval.left, oval.top }, { cx, oval.top }, weight);
    conicTo({ oval.right, oval.top }, { oval.right, cy }, weight);
    close();
}

void Path::addRoundRect(const Rect& rect, float rx, float ry)
{
    // Written as a negated test so that a NaN radius also falls back to the plain rectangle.
    if (!(rx > 0) || !(ry > 0)) {
        addRect(rect);
        return;
    }
    // Radii are limited to half a side so opposite corners meet but do not overlap: a width of 10
    // turns an rx of 8 into 5.
    rx = std::min(rx, std::fabs(rect.width()) / 2);
    ry = std::min(ry, std::fabs(rect.height()) / 2);
    const float weight = float(std::sqrt(0.5));
    float l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    moveTo({ l + rx, t });
    lineTo({ r - rx, t });
    conicTo({ r, t }, { r, t + ry }, weight);
    lineTo({ r, b - ry });
    conicTo({ r, b }, { r - rx, b }, weight);
    lineTo({ l + rx, b });
    conicTo({ l, b }, { l, b - ry }, weight);
    lineTo({ l, t + ry });
    conicTo({ l, t }, { l + rx, t }, weight);
    close();
}

void Path::addPoly(const Point* points, int count, bool close_it)
{
    if (count <= 0) return;
    moveTo(points[0]);
    for (int index = 1; index < count; index++) lineTo(points[index]);
    if (close_it) close();
}

// Appends an elliptical arc as conics of at most 90 degrees each. Angles start at the right-hand
// side of the oval and grow towards larger y. Unless a move is forced or the path is empty, a line
// joins the current contour to the start of the arc.
void Path::arcTo(const Rect& oval, float start_degrees, float sweep_degrees, bool force_move)
{
    double cx = (double(oval.left) + oval.right) / 2, cy = (double(oval.top) + oval.bottom) / 2;
    double rx = (double(oval.right) - oval.left) / 2, ry = (double(oval.bottom) - oval.top) / 2;
    double start = double(start_degrees) * M_PI / 180;
    // The clamp comes first, so an infinite sweep becomes one full turn, while a NaN passes
    // through to the check below.
    double sweep = std::clamp(double(sweep_degrees), -360.0, 360.0) * M_PI / 180;
    // An angle that is not a number places no arc.
    if (!std::isfinite(start) || !std::isfinite(sweep)) return;
    auto at = [&](double angle) {
        return Point { float(cx + rx * std::cos(angle)), float(cy + ry * std::sin(angle)) };
    };
    Point first = at(start);
    if (force_move || m_verbs.empty())
        moveTo(first);
    else
        lineTo(first);
    // The small subtraction keeps rounding from adding a piece at exact multiples of 90 degrees. A
    // sweep of 100 gives two pieces of 50, 270 gives three, and 0 gives none, leaving just the
    // starting point.
    int pieces = int(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9));
    for (int piece = 0; piece < pieces; piece++) {
        double a0 = start + sweep * piece / pieces, a1 = start + sweep * (piece + 1) / pieces;
        double half = (a1 - a0) / 2, middle = (a0 + a1) / 2;
        // The control point lies where the end tangents meet, 1 / cos(half) radii out: about 1.414
        // for a quarter turn. The matching conic weight is cos(half).
        double distance = 1 / std::cos(half);
        Point control { float(cx + rx * std::cos(middle) * distance),
            float(cy + ry * std::sin(middle) * distance) };
        conicTo(control, at(a1), float(std::cos(half)));
    }
}

// Replays the other path through the building methods, which keeps the contour state of this one
// correct. Points and weights have separate cursors because their lists advance at different
// rates. The fill type is not taken over.
void Path::addPath(const Path& other)
{
    size_t point = 0, weight = 0;
    for (Verb verb : other.m_verbs) {
        switch (verb) {
        case Verb::kMove: moveTo(other.m_points[point]); point += 1; break;
        case Verb::kLine: lineTo(other.m_points[point]); point += 1; break;
        case Verb::kQuad: quadTo(other.m_points[point], other.m_points[point + 1]); point += 2; break;
        case Verb::kConic:
            conicTo(other.m_points[point], other.m_points[point + 1], other.m_weights[weight]);
            point += 2;
            weight += 1;
            break;
        case Verb::kCubic:
            cubicTo(other.m_points[point], other.m_points[point + 1], other.m_points[point + 2]);
            point += 3;
            break;
        case Verb::kClose: close(); break;
        case Verb::kDone: break;
        }
    }
}

// Control points are mapped like end points, and the conic weights stay as they are, which is
// exact for affine matrices.
void Path::transform(const Matrix& matrix)
{
    for (Point& point : m_points) point = matrix.mapPoint(point);
}

void Path::reset()
{
    // Emptied in place: a path reused for the next shape keeps its storage.
    m_verbs.clear();
    m_points.clear();
    m_weights.clear();
    m_fill_type = FillType::kWinding;
    m_last_move = -1;
    m_needs_move = true;
}

// Gives the last stored point. Since close stores none, after a close this is the end of the last
// segment, not the start of the contour.
bool Path::getLastPoint(Point& r_point) const
{
    if (m_points.empty()) return false;
    r_point = m_points.back();
    return true;
}

// Covers control points too, so the box can be larger than the curve: a quadratic through (0,0),
// (5,10), (10,0) reports a bottom of 10 though the curve reaches 5.
Rect Path::getBounds() const
{
    if (m_points.empty()) return { 0, 0, 0, 0 };
    Rect bounds { m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y };
    for (const Point& point : m_points) {
        bounds.left = std::min(bounds.left, point.x);
        bounds.top = std::min(bounds.top, point.y);
        bounds.right = std::max(bounds.right, point.x);
        bounds.bottom = std::max(bounds.bottom, point.y);
    }
    return bounds;
}

// Compares the recorded steps exactly, so the same outline started from another corner is not
// equal.
bool Path::operator==(const Path& other) const
{
    return m_fill_type == other.m_fill_type && m_verbs == other.m_verbs
        && m_points == other.m_points && m_weights == other.m_weights;
}

Path::Iter::Iter(const Path& path)
    : m_path(path)
{
}

// Returns one verb per call and puts the pen position in points[0] for drawing segments. A close
// away from the start takes two calls: first a line back to the start with m_close_line set, then
// kClose. A path from addRect thus yields a move, four lines and a close. At the end, further
// calls keep returning kDone.
Verb Path::Iter::next(Point points[4])
{
    const auto& verbs = m_path.m_verbs;
    const auto& source = m_path.m_points;
    m_close_line = false;
    if (m_pending_close) {
        m_pending_close = false;
        m_contour_open = false;
        m_last = m_move_point;
        return Verb::kClose;
    }
    while (m_verb < verbs.size()) {
        Verb verb = verbs[m_verb++];
        switch (verb) {
        case Verb::kMove:
            // A move that starts no segment is degenerate.
            if (m_verb < verbs.size() && verbs[m_verb] == Verb::kMove) {
                // The skipped move still owns a point; passing over it keeps the cursor lined up
                // with the verbs.
                m_point += 1;
                continue;
            }
            m_move_point = m_last = source[m_point++];
            m_contour_open = true;
            points[0] = m_last;
            return Verb::kMove;
        case Verb::kLine:
            points[0] = m_last;
            points[1] = m_last = source[m_point++];
            return Verb::kLine;
        case Verb::kQuad:
        case Verb::kConic:
            points[0] = m_last;
            points[1] = source[m_point];
            points[2] = m_last = source[m_point + 1];
            m_point += 2;
            // m_weight belongs to the conic just returned and is overwritten by the next one.
            if (verb == Verb::kConic) m_weight = m_path.m_weights[m_weight_index++];
            return verb;
        case Verb::kCubic:
            points[0] = m_last;
            points[1] = source[m_point];
            points[2] = source[m_point + 1];
            points[3] = m_last = source[m_point + 2];
            m_point += 3;
            return Verb::kCubic;
        case Verb::kClose:
            if (!m_contour_open) continue;
            // A contour that already ends on its start gets no extra line, and kClose is returned
            // at once with points unwritten.
            if (!(m_last == m_move_point)) {
                points[0] = m_last;
                points[1] = m_move_point;
                m_last = m_move_point;
                m_close_line = true;
                m_pending_close = true;
                return Verb::kLine;
            }
            m_contour_open = false;
            return Verb::kClose;
        case Verb::kDone: break;
        }
    }
    return Verb::kDone;
}

// Appends a control and an end point for each quadratic and returns how many there are. p0 is not
// appended, and points already in the vector stay.
int ConicToQuads(Point p0, Point p1, Point p2, float weight, float tolerance,
    std::vector<Point>& r_points)
{
    // The distance between a conic and the quadratic of the same control
    // points shrinks by four with each halving.
    double a = double(weight) - 1;
    // A weight of 1 makes k zero, as the conic is then already a quadratic and one piece is
    // enough.
    double k = a / (4 * (2 + a));
    double x = k * (p0.x - 2.0 * p1.x + p2.x), y = k * (p0.y - 2.0 * p1.y + p2.y);
    double error = std::sqrt(x * x + y * y);
    int pow2 = 0;
    // For a quarter circle of radius 100 the error starts near 6.07; with a tolerance of 0.25 it
    // falls to 1.52, 0.38 and 0.09, so three halvings give eight quadratics.
    while (pow2 < 6 && error > tolerance) {
        error *= 0.25;
        pow2 += 1;
    }
    struct Conic {
        Point p0, p1, p2;
        double w;
    };
    // At most six halvings: the pieces stay on the stack, where a path of
    // rounded corners splits a conic at every corner of every draw.
    Conic buffers[2][64];
    Conic* pieces = buffers[0];
    Conic* halves = buffers[1];
    size_t count = 1;
    pieces[0] = { p0, p1, p2, double(weight) };
    for (int level = 0; level < pow2; level++) {
        for (size_t index = 0; index < count; index++) {
            const Conic& c = pieces[index];
            double scale = 1 / (1 + c.w);
            Point left { float((c.p0.x + c.w * c.p1.x) * scale), float((c.p0.y + c.w * c.p1.y) * scale) };
            Point right { float((c.w * c.p1.x + c.p2.x) * scale), float((c.w * c.p1.y + c.p2.y) * scale) };
            // Both halves share this one rounded point, so no gap opens between them.
            Point middle { float((c.p0.x + 2 * c.w * c.p1.x + c.p2.x) * 0.5 * scale),
                float((c.p0.y + 2 * c.w * c.p1.y + c.p2.y) * 0.5 * scale) };
            // The weight moves towards 1 with each halving, from 0.7071 to 0.9239 for a quarter
            // circle, which is why it can be dropped at the end.
            double w = std::sqrt(0.5 + c.w * 0.5);
            halves[index * 2] = { c.p0, left, middle, w };
            halves[index * 2 + 1] = { middle, right, c.p2, w };
        }
        // The finished halves become the input of the next level, and the old input is
        // overwritten.
        std::swap(pieces, halves);
        count *= 2;
    }
    for (size_t index = 0; index < count; index++) {
        r_points.push_back(pieces[index].p1);
        r_points.push_back(pieces[index].p2);
    }
    return int(count);
}

} // namespace kit
