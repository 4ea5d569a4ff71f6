// The graphics layer's start-up, value arithmetic, blend-mode mapping and
// raster import.

#include "QVGLayerInternal.h"
#include "QVGPlatformText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Starts and stops the layer, does its value arithmetic on colours, rectangles, transforms, edges
// and masks, and turns caller rasters into kit bitmaps. The arithmetic functions take values and
// return new ones, so they can be called in any order. The one piece of state is this default
// paint, whose non-null pointer also marks the layer as up: QVGInitialize sets it and QVGFinalize
// clears it. Raster import runs in stages, first the bitmap's format, then its pixel storage, then
// premultiplying or row copying where needed.
QVGPaint* s_default_fill_paint = nullptr;

// Degrees to radians in double precision, rounded to a float; sine and
// cosine likewise.
float Radians(float degrees)
{
    return float(double(degrees) * M_PI / 180.0);
}

void SinCos(float degrees, float& r_sin, float& r_cos)
{
    // The angle is already rounded to a float here, so 180 degrees gives a sine of about -8.7e-8
    // rather than 0. Code that tests a rotation's entries for exact zero has to expect this.
    double radians = Radians(degrees);
    r_sin = float(std::sin(radians));
    r_cos = float(std::cos(radians));
}

} // namespace

// ---- start-up --------------------------------------------------------------

// A second start-up while the layer is up changes nothing. Failures of the
// text service or the cache leave text without effect; only the default
// paint decides the answer.
bool QVGInitialize()
{
    // Without this return a second call would install the hooks again and replace the paint that
    // QVGFinalize has to release.
    if (s_default_fill_paint != nullptr) return true;
    QVGLayerInstallHooks();
    QVGPlatformTextInitialize();
    QVGTextMeasurementCacheInitialize();
    return QVGSolidPaintCreate(0, 0, 0, 1, s_default_fill_paint);
}

void QVGFinalize()
{
    if (s_default_fill_paint != nullptr) QVGPaintRelease(s_default_fill_paint);
    // Clearing the pointer lets a later QVGInitialize run in full; left set, it would return true
    // at once with a released paint.
    s_default_fill_paint = nullptr;
    QVGPlatformTextFinalize();
    QVGTextMeasurementCacheFinalize();
}

void QVGFlushCaches()
{
    QVGTextMeasurementCacheFlush();
}

// Lends the pointer without retaining it. It is null until QVGInitialize succeeds and again after
// QVGFinalize.
QVGPaint* QVGDefaultFillPaint()
{
    return s_default_fill_paint;
}

// ---- colours and rectangles ------------------------------------------------

QVGColor QVGColorMakeWithComponents(float red, float green, float blue, float alpha)
{
    auto byte = [](float component) {
        // The clamp keeps each component inside its own byte, and the cast then truncates: 0.5
        // gives 127.5 and is stored as 127. Only 1.0 or more reaches 255.
        float scaled = std::max(std::min(component * 255.0f, 255.0f), 0.0f);
        return uint32_t(scaled);
    };
    return (byte(alpha) << 24) | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

QVGRectangle QVGRectangleIntersection(const QVGRectangle& r1, const QVGRectangle& r2)
{
    float x = std::max(r1.x, r2.x), y = std::max(r1.y, r2.y);
    // Rectangles that don't meet get a zero size, never a negative one. For x 0, width 10 against
    // x 20, width 5, x is 20 and the overlap 10 - 20 is raised to 0.
    float width = std::max(0.0f, std::min(r1.x + r1.width, r2.x + r2.width) - x);
    float height = std::max(0.0f, std::min(r1.y + r1.height, r2.y + r2.height) - y);
    return { x, y, width, height };
}

QVGRectangle QVGRectangleUnion(const QVGRectangle& r1, const QVGRectangle& r2)
{
    // An empty rectangle must not stretch the union towards its position, so the other one is
    // returned as it stands. If both are empty the answer is r2.
    if (r1.width == 0 || r1.height == 0) return r2;
    if (r2.width == 0 || r2.height == 0) return r1;
    float left = std::min(r1.x, r2.x), top = std::min(r1.y, r2.y);
    float right = std::max(r1.x + r1.width, r2.x + r2.width);
    float bottom = std::max(r1.y + r1.height, r2.y + r2.height);
    return { left, top, right - left, bottom - top };
}

QVGIntegerRectangle QVGIntegerRectangleIntersection(const QVGIntegerRectangle& r1, const QVGIntegerRectangle& r2)
{
    int32_t x = std::max(r1.x, r2.x), y = std::max(r1.y, r2.y);
    int32_t right = std::min(int32_t(r1.x + int32_t(r1.width)), int32_t(r2.x + int32_t(r2.width)));
    int32_t bottom = std::min(int32_t(r1.y + int32_t(r1.height)), int32_t(r2.y + int32_t(r2.height)));
    // The comparison comes before the unsigned cast, as a negative difference would wrap to a huge
    // size. Spans 0 to 4 and 6 to 10 give x 6 and right 4, hence width 0.
    return { x, y, right < x ? 0u : uint32_t(right - x), bottom < y ? 0u : uint32_t(bottom - y) };
}

QVGIntegerRectangle QVGIntegerRectangleMake(int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    return { x, y, width, height };
}

QVGRectangle QVGRectangleApplyAffineTransform(const QVGRectangle& r, const QVGAffineTransform& t)
{
    // With no rotation or skew the corner and the size scale separately. A negative a or d
    // therefore gives a negative width or height, which QVGIntegerRectangleApplyAffineTransform
    // has to turn round.
    if (t.b == 0 && t.c == 0) return { t.a * r.x + t.tx, t.d * r.y + t.ty, t.a * r.width, t.d * r.height };
    return QVGAffineTransformMapRect(t, r);
}

QVGIntegerRectangle QVGIntegerRectangleApplyAffineTransform(
    const QVGIntegerRectangle& r, const QVGAffineTransform& t)
{
    QVGRectangle mapped = QVGRectangleApplyAffineTransform(
        { float(r.x), float(r.y), float(r.width), float(r.height) }, t);
    // A mirrored rectangle is given its true left edge before the integer bounds are taken. With a
    // = -1 and no offset, x 2 and width 3 map to x -2 and width -3, which becomes x -5 and width
    // 3.
    if (mapped.width < 0) {
        mapped.x += mapped.width;
        mapped.width = -mapped.width;
    }
    if (mapped.height < 0) {
        mapped.y += mapped.height;
        mapped.height = -mapped.height;
    }
    return QVGRectangleGetIntegerBounds(mapped);
}

QVGPoint QVGPointApplyAffineTransform(const QVGPoint& p, const QVGAffineTransform& t)
{
    return { t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty };
}

// A size has no position, so tx and ty are left out, unlike in QVGPointApplyAffineTransform.
QVGSize QVGSizeApplyAffineTransform(const QVGSize& s, const QVGAffineTransform& t)
{
    return { t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height };
}

// ---- transforms ------------------------------------------------------------

QVGAffineTransform QVGAffineTransformMultiply(const QVGAffineTransform& t1, const QVGAffineTransform& t2)
{
    return QVGAffineTransformConcat(t1, t2);
}

QVGAffineTransform QVGAffineTransformMakeRotation(float degrees)
{
    float s, c;
    SinCos(degrees, s, c);
    // The order is a, b, c, d, tx, ty, with x' = a x + c y + tx and y' = b x + d y + ty. A turn of
    // 90 degrees takes (1, 0) to about (0, 1).
    return { c, s, -s, c, 0, 0 };
}

QVGAffineTransform QVGAffineTransformMakeSkew(float x_factor, float y_factor)
{
    // y_factor comes first because b is the share of x added to y. An x_factor of 0.5 takes (0, 2)
    // to (1, 2).
    return { 1, y_factor, x_factor, 1, 0, 0 };
}

QVGAffineTransform QVGAffineTransformMakeRectToRect(const QVGRectangle& from, const QVGRectangle& to)
{
    // The sides of from are divisors, so neither may be zero. Mapping x 10, width 5 onto x 0,
    // width 10 gives sx 2 and an offset of 0 - 10 * 2 = -20, so 10 goes to 0 and 15 to 10.
    float sx = to.width / from.width, sy = to.height / from.height;
    return { sx, 0, 0, sy, to.x - from.x * sx, to.y - from.y * sy };
}

QVGAffineTransform QVGAffineTransformRotate(const QVGAffineTransform& t, float degrees)
{
    // The operand order is the whole difference from QVGAffineTransformPreRotate; swapping it
    // changes the result whenever t and the rotation do not commute.
    return QVGAffineTransformMultiply(QVGAffineTransformMakeRotation(degrees), t);
}

QVGAffineTransform QVGAffineTransformPreRotate(const QVGAffineTransform& t, float degrees)
{
    return QVGAffineTransformMultiply(t, QVGAffineTransformMakeRotation(degrees));
}

QVGAffineTransform QVGAffineTransformTranslate(const QVGAffineTransform& t, float dx, float dy)
{
    // The shift is applied after t and so is not scaled: under a scale of 2, a dx of 3 moves the
    // result by 3.
    return { t.a, t.b, t.c, t.d, t.tx + dx, t.ty + dy };
}

QVGAffineTransform QVGAffineTransformPreTranslate(const QVGAffineTransform& t, float dx, float dy)
{
    // The shift is applied before t and passes through its linear part: under a scale of 2, a dx
    // of 3 moves the result by 6.
    return { t.a, t.b, t.c, t.d, t.a * dx + t.c * dy + t.tx, t.b * dx + t.d * dy + t.ty };
}

QVGAffineTransform QVGAffineTransformPreScale(const QVGAffineTransform& t, float sx, float sy)
{
    // Scaling happens before t, so x's column (a, b) takes sx, y's column (c, d) takes sy, and the
    // offset stays as it was.
    return { t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty };
}

QVGAffineTransform QVGAffineTransformSkew(const QVGAffineTransform& t, float x, float y)
{
    // The skew follows t, so the offset is skewed along with the other entries. In
    // QVGAffineTransformPreSkew it comes first and the offset is untouched.
    return { t.a + x * t.b, y * t.a + t.b, t.c + x * t.d, y * t.c + t.d, t.tx + x * t.ty, y * t.tx + t.ty };
}

QVGAffineTransform QVGAffineTransformPreSkew(const QVGAffineTransform& t, float x, float y)
{
    return { t.a + y * t.c, t.b + y * t.d, x * t.a + t.c, x * t.b + t.d, t.tx, t.ty };
}

QVGAffineTransform QVGAffineTransformInvert(const QVGAffineTransform& t)
{
    // The determinant divides every entry, so t must be invertible.
    // QVGAffineTransformMakeFromPoints and QVGSolveLinearEquations test theirs for zero, but here
    // that is up to the caller.
    float det = t.a * t.d - t.b * t.c;
    return { t.d / det, -t.b / det, -t.c / det, t.a / det, (t.c * t.ty - t.d * t.tx) / det,
        (t.b * t.tx - t.a * t.ty) / det };
}

// Finds the transform that takes each p to the q of the same index, and writes r_transform only on
// success. Points (0,0), (1,0), (0,1) going to (5,5), (7,5), (5,8) give a 2, b 0, c 0, d 3 and the
// offset (5, 5).
bool QVGAffineTransformMakeFromPoints(const QVGPoint p[3], const QVGPoint q[3], QVGAffineTransform& r_transform)
{
    float det = (p[0].y - p[1].y) * (p[0].x - p[2].x) - (p[0].y - p[2].y) * (p[0].x - p[1].x);
    // Zero means the three source points lie on one line. The divisor in solve is this value
    // negated, so the test also guards that division.
    if (det == 0) return false;
    // Differences to the first point: dx_i m + dy_i n = dv_i for i = 1, 2.
    float dx1 = p[1].x - p[0].x, dy1 = p[1].y - p[0].y;
    float dx2 = p[2].x - p[0].x, dy2 = p[2].y - p[0].y;
    // Solves one output coordinate at a time: the x differences of q yield a and c, the y
    // differences b and d.
    auto solve = [&](float dv1, float dv2, float& r_m, float& r_n) {
        // The second coefficient first, from the eliminated equation.
        float n = (dv2 * dx1 - dv1 * dx2) / (dy2 * dx1 - dy1 * dx2);
        float m;
        // Either difference equation gives m once n is known, so one with a nonzero dx is used.
        // Both being zero would put the points on one vertical line, which the determinant test
        // refuses.
        if (dx1 != 0)
            m = (dv1 - dy1 * n) / dx1;
        else if (dx2 != 0)
            m = (dv2 - dy2 * n) / dx2;
        else
            return false;
        // The comparison is exact, so a solution that rounding leaves slightly off is refused
        // rather than returned as an approximation.
        if (dx1 * m + dy1 * n - dv1 != 0 || dx2 * m + dy2 * n - dv2 != 0) return false;
        r_m = m;
        r_n = n;
        return true;
    };
    float a, c, b, d;
    if (!solve(q[1].x - q[0].x, q[2].x - q[0].x, a, c)) return false;
    if (!solve(q[1].y - q[0].y, q[2].y - q[0].y, b, d)) return false;
    float tx[3], ty[3];
    for (int index = 0; index < 3; index++) {
        tx[index] = q[index].x - (a * p[index].x + c * p[index].y);
        ty[index] = q[index].y - (b * p[index].x + d * p[index].y);
    }
    // Each point pair yields its own offset, and all three must agree exactly before the first is
    // used for the result.
    if (tx[0] != tx[1] || tx[0] != tx[2] || ty[0] != ty[1] || ty[0] != ty[2]) return false;
    r_transform = { a, b, c, d, tx[0], ty[0] };
    return true;
}

kit::Matrix QVGAffineTransformToKitMatrix(const QVGAffineTransform& t)
{
    return kit::Matrix::Affine(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

QVGAffineTransform QVGAffineTransformFromKitMatrix(const kit::Matrix& m)
{
    // kSkewY is read before kSkewX because b feeds x into y; exchanging them would transpose the
    // linear part.
    return { m.get(kit::Matrix::kScaleX), m.get(kit::Matrix::kSkewY), m.get(kit::Matrix::kSkewX),
        m.get(kit::Matrix::kScaleY), m.get(kit::Matrix::kTransX), m.get(kit::Matrix::kTransY) };
}

// ---- integer edges, equations, masks ---------------------------------------

QVGIntegerEdges QVGIntegerEdgesUnion(const QVGIntegerEdges& e1, const QVGIntegerEdges& e2)
{
    // Empty edges are not skipped as in QVGRectangleUnion: all zeros joined with 5, 5, 9, 9 gives
    // 0, 0, 9, 9.
    return { std::min(e1.left, e2.left), std::min(e1.top, e2.top), std::max(e1.right, e2.right),
        std::max(e1.bottom, e2.bottom) };
}

QVGIntegerEdges QVGIntegerEdgesIntersection(const QVGIntegerEdges& e1, const QVGIntegerEdges& e2)
{
    // Edges that don't meet come back inverted, with right below left or bottom below top, and
    // nothing is clamped to zero.
    return { std::max(e1.left, e2.left), std::max(e1.top, e2.top), std::min(e1.right, e2.right),
        std::min(e1.bottom, e2.bottom) };
}

QVGIntegerEdges QVGIntegerEdgesOffset(const QVGIntegerEdges& e, int32_t dx, int32_t dy)
{
    return { e.left + dx, e.top + dy, e.right + dx, e.bottom + dy };
}

QVGIntegerEdges QVGIntegerEdgesOutset(const QVGIntegerEdges& e, int32_t dx, int32_t dy)
{
    return { e.left - dx, e.top - dy, e.right + dx, e.bottom + dy };
}

// Uses Cramer's rule and leaves r_x and r_y alone on failure. For x + y = 3 and x - y = 1 the
// determinant is -2, so x = -4 / -2 = 2 and y = -2 / -2 = 1.
bool QVGSolveLinearEquations(float a1, float b1, float c1, float a2, float b2, float c2, float& r_x, float& r_y)
{
    float det = a1 * b2 - a2 * b1;
    if (det == 0) return false;
    float x = (c1 * b2 - c2 * b1) / det, y = (a1 * c2 - a2 * c1) / det;
    // Putting the answer back must reproduce c1 and c2 exactly, so a system can be refused because
    // of rounding alone.
    if (a1 * x + b1 * y != c1 || a2 * x + b2 * y != c2) return false;
    r_x = x;
    r_y = y;
    return true;
}

bool QVGMaskCreate(const QVGMaskDescription& description, QVGMask*& r_mask)
{
    auto* mask = static_cast<QVGMask*>(std::calloc(1, sizeof(QVGMask)));
    if (mask == nullptr) return false;
    // The mask takes over the pixels without copying them, and QVGMaskRelease frees them. If
    // creation fails they remain the caller's.
    mask->image = static_cast<uint8_t*>(description.pixels);
    // Right and bottom are one past the last pixel, so QVGMaskGetBounds gets the size back by
    // subtraction.
    mask->bounds = { description.x, description.y, description.x + int32_t(description.width),
        description.y + int32_t(description.height) };
    mask->row_bytes = description.width;
    mask->format = description.format;
    r_mask = mask;
    return true;
}

void QVGMaskRelease(QVGMask* mask)
{
    if (mask == nullptr) return;
    // The image goes first because its pointer lives in the struct, which came from calloc and so
    // is returned with free.
    QVGMaskFreeImage(mask->image);
    std::free(mask);
}

QVGRectangle QVGMaskGetBounds(const QVGMask* mask)
{
    if (mask == nullptr) return { 0, 0, 0, 0 };
    return { float(mask->bounds.left), float(mask->bounds.top), float(mask->bounds.right - mask->bounds.left),
        float(mask->bounds.bottom - mask->bounds.top) };
}

// ---- blend modes and filters -----------------------------------------------

kit::BlendMode QVGBlendModeToKit(QVGBlendMode mode)
{
    using kit::BlendMode;
    // Indexed directly by the mode's value, so the order must follow the QVGBlendMode enumeration.
    // The assertion below catches a wrong count but not two entries swapped.
    static const BlendMode kModes[] = {
        BlendMode::kClear, BlendMode::kSrcOver, BlendMode::kSrcOver, BlendMode::kSrcIn, BlendMode::kSrcOut,
        BlendMode::kSrcATop, BlendMode::kDstOver, BlendMode::kDstIn, BlendMode::kDstOut, BlendMode::kDstATop,
        BlendMode::kXor, BlendMode::kPlus, BlendMode::kPlus, BlendMode::kMultiply, BlendMode::kScreen,
        BlendMode::kOverlay, BlendMode::kDarken, BlendMode::kLighten, BlendMode::kColorDodge,
        BlendMode::kColorBurn, BlendMode::kSoftLight, BlendMode::kHardLight, BlendMode::kDifference,
        BlendMode::kExclusion, BlendMode::kHue, BlendMode::kSaturation, BlendMode::kColor,
        BlendMode::kLuminosity,
    };
    static_assert(sizeof(kModes) / sizeof(kModes[0]) == kQVGBlendModeFirstLegacy);
    // Modes from the first legacy one upwards have no entry in the table and draw as source-over.
    if (mode >= kQVGBlendModeFirstLegacy) return BlendMode::kSrcOver;
    return kModes[mode];
}

kit::FilterQuality QVGImageFilterToKit(QVGImageFilter filter, bool& r_known)
{
    r_known = true;
    switch (filter) {
    case kQVGImageFilterNone: return kit::FilterQuality::kNone;
    case kQVGImageFilterLow: return kit::FilterQuality::kLow;
    case kQVGImageFilterMedium: return kit::FilterQuality::kMedium;
    case kQVGImageFilterHigh: return kit::FilterQuality::kHigh;
    }
    // Reached only by a value outside the four filters, so r_known tells this kNone from one that
    // was asked for.
    r_known = false;
    return kit::FilterQuality::kNone;
}

// ---- raster import ---------------------------------------------------------

bool QVGRasterToBitmap(const QVGRaster& raster, QVGRasterMode mode, kit::Bitmap& r_bitmap)
{
    bool is_32 = raster.format == kQVGRasterFormatNoAlpha || raster.format == kQVGRasterFormatPremultiplied
        || raster.format == kQVGRasterFormatUnpremultiplied;
    kit::ColorType color_type = is_32 ? kit::ColorType::kN32 : kit::ColorType::kAlpha8;
    // Unpremultiplied rasters are labelled premultiplied too, because their pixels are converted
    // before the function returns.
    kit::AlphaType alpha_type
        = raster.format == kQVGRasterFormatNoAlpha ? kit::AlphaType::kOpaque : kit::AlphaType::kPremul;
    if (!r_bitmap.setInfo(int(raster.width), int(raster.height), color_type, alpha_type)) return false;
    size_t pixel_bytes = is_32 ? 4 : 1;
    size_t row_length = size_t(raster.width) * pixel_bytes;

    // 1. An unpremultiplied raster's pixels must change, so it is never wrapped.
    bool unpremultiplied = raster.format == kQVGRasterFormatUnpremultiplied;
    // Wrapping would write the premultiplied values into the caller's own pixels. A shared copy
    // keeps its mode, since its block is already separate from them.
    if (unpremultiplied && mode != kQVGRasterModeSharedCopy) mode = kQVGRasterModeCopy;

    // 2-4. Refer to the pixels, copy them into one shared block, or allocate.
    switch (mode) {
    case kQVGRasterModeWrap: r_bitmap.installPixels(raster.pixels, raster.stride); break;
    case kQVGRasterModeSharedCopy: {
        // Copies whole strides, padding included, so the raster's stride still fits the block.
        // Widening before the multiplication keeps the size from overflowing 32 bits.
        auto data = kit::Data::MakeCopy(raster.pixels, size_t(raster.stride) * raster.height);
        if (data == nullptr) return false;
        r_bitmap.installData(std::move(data), raster.stride);
        break;
    }
    default:
        if (!r_bitmap.allocPixels()) return false;
        break;
    }

    if (unpremultiplied) {
        // 5. Premultiply two channels at a time, correctly rounded.
        for (uint32_t y = 0; y < raster.height; y++) {
            // After a shared copy, source and target are the same block with the same stride, so
            // the conversion runs in place; each pixel is read before it is written.
            const uint32_t* source = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(mode == kQVGRasterModeSharedCopy ? r_bitmap.getPixels() : raster.pixels)
                + size_t(y) * raster.stride);
            uint32_t* target = r_bitmap.row32(int(y));
            for (uint32_t x = 0; x < raster.width; x++) {
                uint32_t pixel = source[x], alpha = pixel >> 24;
                // Red and blue sit 16 bits apart and are multiplied together. The largest lane
                // value, 255 * 255 + 128 = 65153, fits in 16 bits, so nothing carries into the
                // other channel.
                uint32_t red_blue = (pixel & 0x00FF00FF) * alpha + 0x00800080;
                // Divides by 255 with shifts. For channel 200 and alpha 128, 25600 + 128 = 25728,
                // adding 25728 >> 8 = 100 gives 25828, and the last shift leaves 100, the rounded
                // value of 100.39.
                red_blue = ((red_blue + ((red_blue >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
                uint32_t green = (pixel & 0x0000FF00) * alpha + 0x00008000;
                green = ((green + (green >> 8)) >> 8) & 0x0000FF00;
                target[x] = (alpha << 24) | red_blue | green;
            }
        }
    } else if (mode == kQVGRasterModeCopy) {
        // 6. Tight rows from the raster's stride.
        for (uint32_t y = 0; y < raster.height; y++)
            std::memcpy(r_bitmap.row(int(y)), static_cast<const uint8_t*>(raster.pixels) + size_t(y) * raster.stride,
                row_length);
    }
    return true;
}
