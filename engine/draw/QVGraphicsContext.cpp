// The drawing interface over a graphics-layer context.

#include "QVGraphicsContext.h"

#include "QVFont.h"
#include "QVScreen.h"

#include <QVGPlatformText.h>
#include <QVString.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

namespace {

// One table shared by all contexts in the process. It starts out all null, and the code below
// tests each pointer before calling it, so drawing before the layers are installed skips the step
// instead of crashing.
QVContextServices s_services {};

// Bezier handles of a quarter ellipse, as a fraction of its radius in 16.16.
constexpr int32_t kQuarterHandle = 36195;
constexpr float kZeroDashLength = 0.01f;
constexpr float kPolygonOffset = 0.25f;
constexpr float kPixelCentre = 0.5f;
constexpr float kDotMiterLimit = 4.0f;
constexpr uint32_t kContextDepth = 32;
// The legacy blend modes of the blend inks 18-25 and of "blendSrc" and
// "blendDst".
constexpr uint32_t kLegacyBlendInkModes = 44;
constexpr QVGBlendMode kLegacyBlendSrcMode = QVGBlendMode(kQVGBlendModeLastLegacy - 1);
constexpr QVGBlendMode kLegacyBlendDstMode = kQVGBlendModeLastLegacy;

bool IsWhole(float value)
{
    return std::floor(value) == value;
}

// Builds a colour whose pixel holds the high byte of each channel as 0x00RRGGBB. MakeColor(0xC0C0,
// 0xC0C0, 0xC0C0) gives the pixel 0x00C0C0C0; the low bytes survive only in the 16-bit channels.
QVColor MakeColor(uint16_t red, uint16_t green, uint16_t blue)
{
    QVColor color {};
    color.red = red;
    color.green = green;
    color.blue = blue;
    color.pixel = uint32_t(red >> 8) << 16 | uint32_t(green >> 8) << 8 | uint32_t(blue >> 8);
    return color;
}

// A coordinate in doubled units back in pixels, on the half-pixel grid.
float Halve(double doubled)
{
    // Truncation goes toward zero, so 21.7 doubled units become 21 and then 10.5 pixels, and -21.7
    // becomes -10.5. PathCoordinate rounds down instead, so the two differ for negative values.
    return float(std::trunc(doubled)) / 2.0f;
}

QVGPoint HalvedPoint(double x, double y)
{
    return { Halve(x), Halve(y) };
}

// Moves each edge in by the inset. The size stops at zero: a width of 3 with an inset of 2 gives
// 0, not -1, while the origin still moves by the full 2. Callers can therefore count on sizes that
// are not negative.
QVGRectangle InsetRect(const QVRectangle& rect, float inset)
{
    return { rect.x + inset, rect.y + inset, std::max(0.0f, rect.width - 2 * inset),
        std::max(0.0f, rect.height - 2 * inset) };
}

// A fixed-point path coordinate on the half-pixel grid.
float PathCoordinate(int32_t value)
{
    // The value counts 1/256 pixels, so dividing by 128 gives half pixels: 256 becomes 1.0, 300
    // rounds down to 1.0 and 384 becomes 1.5. The division is in double so that floor rounds
    // negatives down; -1 gives -0.5, where an integer division would give 0.
    return float(std::floor(value / 128.0)) / 2.0f;
}

QVGPoint PathPoint(const QVPathPoint& point)
{
    return { PathCoordinate(point.x), PathCoordinate(point.y) };
}

// Shrinks image pixels to logical units while (ox, oy) stays put. With ox = 10 and a scale of 2, x
// = 30 maps to 30 / 2 + 10 - 5 = 20. The scales must not be zero; DrawImage replaces a zero with 1
// before it calls this.
QVGAffineTransform ImageScaleAbout(float ox, float oy, float scale_x, float scale_y)
{
    // Translate to the origin, scale, translate back: points map as
    // o + (p - o) / scale.
    return QVGAffineTransformMake(
        1 / scale_x, 0, 0, 1 / scale_y, ox - ox / scale_x, oy - oy / scale_y);
}

// The rectangle mapped to device pixels, widened to whole ones and mapped
// back.
QVGRectangle AlignToDevice(const QVGRectangle& rect, const QVGAffineTransform& device)
{
    // At a device scale of 1.5, a rectangle from 1 to 4 maps to 1.5 to 6, widens to 1 to 6 and
    // comes back as about 0.67 to 4. The result is still in user space, so it can be used under
    // the same transform. That transform has to be invertible.
    QVGRectangle mapped = QVGRectangleApplyAffineTransform(rect, device);
    float left = std::floor(mapped.x);
    float top = std::floor(mapped.y);
    float right = std::ceil(mapped.x + mapped.width);
    float bottom = std::ceil(mapped.y + mapped.height);
    return QVGRectangleApplyAffineTransform(
        { left, top, right - left, bottom - top }, QVGAffineTransformInvert(device));
}

// The text of the range, as UTF-16.
std::vector<QVChar> RangeText(QVStringRef string, uint32_t start, uint32_t length)
{
    // The start is tested first so that total - start cannot wrap below zero. Clamping the length,
    // rather than testing start + length, also avoids overflow for huge lengths. In a string of 10
    // units, start 8 and length 5 yield 2 units; a start at or past the end yields an empty
    // vector.
    uint32_t total = QVStringGetLength(string);
    if (start >= total) return {};
    length = std::min(length, total - start);
    std::vector<QVChar> units(length);
    // The vector is cut to the count the string call returns, so its size is what later code
    // measures and draws.
    units.resize(QVStringGetChars(string, start, length, units.data()));
    return units;
}

} // namespace

QVGRectangle QVContextStrokeInsetRect(
    const QVRectangle& rect, uint16_t line_width, QVShapeInset inset)
{
    // A width of 0 is inset by half a pixel in both modes, which puts the thin line on pixel
    // centres. For other widths only kInside moves the outline: a 20 by 20 rectangle at (10, 10)
    // with a width of 4 becomes 16 by 16 at (12, 12), and the stroke then reaches from 10 to 30,
    // just filling the rectangle.
    float amount = 0.0f;
    if (line_width == 0)
        amount = kPixelCentre;
    else if (inset == QVShapeInset::kInside)
        amount = line_width / 2.0f;
    return InsetRect(rect, amount);
}

QVGRectangle QVContextFillInsetRect(
    const QVRectangle& rect, uint16_t line_width, QVShapeInset inset)
{
    float amount = 0.0f;
    // The line width counts here although no line is drawn. With kInside the amount equals that of
    // QVContextStrokeInsetRect, so a fill and a stroke of the same rectangle share one outline.
    // With kOnEdge the fill covers the full rectangle, even for a width of 0.
    if (inset == QVShapeInset::kInside) amount = line_width == 0 ? kPixelCentre : line_width / 2.0f;
    return InsetRect(rect, amount);
}

// The arc goes in pieces that end on quarter turns, so that a quarter's
// handles are the exact ones of an ellipse.
bool QVContextWriteArc(QVContextPathSink& sink, const QVGRectangle& rect, uint16_t start,
    uint16_t angle, QVArcShape shape)
{
    // Nothing has been sent to the sink when this answers false, and the callers that draw then
    // skip their stroke or fill.
    if (rect.width == 0 || rect.height == 0 || angle == 0) return false;
    // Angles over 360 count as one full turn. The loop uses up remaining, so capped keeps the
    // value for the test after it.
    int32_t remaining = std::min<int32_t>(angle, 360);
    int32_t capped = remaining;
    int32_t a = start % 360;

    // The centre is in doubled units, and so are the radii: twice half the width is the width
    // itself. For a 10 by 10 rectangle at the origin, cx and rx are both 10, so the point at 0
    // degrees is 20 doubled units, which HalvedPoint turns into x = 10, the right edge.
    double cx = std::trunc(2.0 * rect.x + rect.width);
    double cy = std::trunc(2.0 * rect.y + rect.height);
    double rx = std::trunc(rect.width);
    double ry = std::trunc(rect.height);

    bool first = true;
    while (remaining > 0) {
        // Each piece ends at the next multiple of 90 or where the arc ends. A start of 30 with an
        // angle of 100 gives 30 to 90 and then 90 to 130. The angle a is not wrapped again, so it
        // can pass 360: starting at 300, a full turn ends at 660.
        int32_t length = std::min(remaining, 90 - a % 90);
        int32_t b = a + length;
        double cos_a, sin_a, cos_b, sin_b;
        QVPathDegreesCosSin(a, cos_a, sin_a);
        QVPathDegreesCosSin(b, cos_b, sin_b);
        // The sine is subtracted because y grows downward while the angles run counter-clockwise.
        double sx = cx + rx * cos_a, sy = cy - ry * sin_a;
        double ex = cx + rx * cos_b, ey = cy - ry * sin_b;
        double hx, hy;
        if (length == 90) {
            // Full quarters use the fixed-point handle, cut to whole doubled units, as round
            // rectangles do: a radius of 10 gives 10 * 36195 / 65536 = 5.52, so 5. The product
            // needs 64 bits, since a radius above about 59,000 would overflow 32.
            hx = double(int64_t(rx) * kQuarterHandle / 65536);
            hy = double(int64_t(ry) * kQuarterHandle / 65536);
        } else {
            // The usual handle length for a partial arc, 4/3 of the tangent of a quarter of its
            // angle. A 60 degree piece gives 4/3 * tan(15 degrees), about 0.357 of the radius.
            double k = 4.0 / 3.0 * std::tan(length * std::numbers::pi / 180.0 / 4.0);
            hx = k * rx;
            hy = k * ry;
        }
        if (first) sink.MoveTo(HalvedPoint(sx, sy));
        first = false;
        // The handles lie along the ellipse's tangents, forward from the start and backward from
        // the end. At a = 0 the first handle is straight above the start point, which is the way a
        // counter-clockwise arc leaves the right edge. Consecutive pieces share their end point,
        // so only the first one needs a MoveTo.
        sink.CubicTo(HalvedPoint(sx - hx * sin_a, sy - hy * cos_a),
            HalvedPoint(ex + hx * sin_b, ey + hy * cos_b), HalvedPoint(ex, ey));
        remaining -= length;
        a = b;
    }
    // A pie runs to the centre and closes, which adds its two straight sides. An open arc is
    // closed only when it goes full circle, so that its ends meet in a join instead of two caps.
    if (shape == QVArcShape::kPie) {
        sink.LineTo(HalvedPoint(cx, cy));
        sink.Close();
    } else if (capped == 360) {
        sink.Close();
    }
    return true;
}

// Clockwise from the top edge's right end, in doubled units.
void QVContextWriteRoundRect(QVContextPathSink& sink, const QVGRectangle& rect, uint16_t diameter)
{
    // The diameter in pixels serves directly as the radius in doubled units. For a width of 20 and
    // a diameter of 8, width2 is 40 and rx is 8, a radius of 4 pixels. A diameter of 100 is
    // limited to rx = 20, so the corners meet at the middle. The two axes are limited separately,
    // which makes corners elliptical in a narrow rectangle, and a diameter of 0 leaves square
    // corners.
    int32_t width2 = int32_t(std::trunc(2.0f * rect.width));
    int32_t height2 = int32_t(std::trunc(2.0f * rect.height));
    int32_t left = int32_t(std::trunc(2.0f * rect.x));
    int32_t top = int32_t(std::trunc(2.0f * rect.y));
    int32_t right = left + width2;
    int32_t bottom = top + height2;
    int32_t rx = std::min<int32_t>(diameter, width2 / 2);
    int32_t ry = std::min<int32_t>(diameter, height2 / 2);
    int32_t hx = int32_t(int64_t(rx) * kQuarterHandle / 65536);
    int32_t hy = int32_t(int64_t(ry) * kQuarterHandle / 65536);
    // Dividing by a float keeps the half pixel of an odd doubled coordinate: 21 becomes 10.5.
    auto p = [](int32_t x, int32_t y) { return QVGPoint { x / 2.0f, y / 2.0f }; };

    sink.MoveTo(p(right - rx, top));
    // Each handle is measured from the arc's end toward the corner, which is why hx is added to
    // right - rx here and taken from left + rx on the left side. The signs of all four corners
    // have to change together.
    sink.CubicTo(p(right - rx + hx, top), p(right, top + ry - hy), p(right, top + ry));
    sink.LineTo(p(right, bottom - ry));
    sink.CubicTo(p(right, bottom - ry + hy), p(right - rx + hx, bottom), p(right - rx, bottom));
    sink.LineTo(p(left + rx, bottom));
    sink.CubicTo(p(left + rx - hx, bottom), p(left, bottom - ry + hy), p(left, bottom - ry));
    sink.LineTo(p(left, top + ry));
    sink.CubicTo(p(left, top + ry - hy), p(left + rx - hx, top), p(left + rx, top));
    sink.Close();
}

namespace {

// Feeds the shared shape writers into a context's current path. It borrows the context and does
// not begin a path, so the shape is added to whatever the path already holds; the drawing methods
// call QVGContextBeginPath first.
class CurrentPathSink final : public QVContextPathSink {
public:
    explicit CurrentPathSink(QVGContext* context)
        : m_context(context)
    {
    }
    void MoveTo(const QVGPoint& point) override { QVGContextMoveTo(m_context, point); }
    void LineTo(const QVGPoint& point) override { QVGContextLineTo(m_context, point); }
    void CubicTo(const QVGPoint& first, const QVGPoint& second, const QVGPoint& end) override
    {
        QVGContextCubicTo(m_context, first, second, end);
    }
    void Close() override { QVGContextCloseSubpath(m_context); }

private:
    QVGContext* m_context;
};

} // namespace

bool QVContextAddArc(
    QVGContext* context, const QVGRectangle& rect, uint16_t start, uint16_t angle, QVArcShape shape)
{
    CurrentPathSink sink(context);
    return QVContextWriteArc(sink, rect, start, angle, shape);
}

void QVContextAddRoundRect(QVGContext* context, const QVGRectangle& rect, uint16_t diameter)
{
    CurrentPathSink sink(context);
    QVContextWriteRoundRect(sink, rect, diameter);
}

QVContextServices QVContextServicesGet()
{
    return s_services;
}

// Replaces the whole table. A layer that supplies only some of the functions has to take the copy
// from QVContextServicesGet, set its own fields and install the result, or it clears what other
// layers put there.
void QVContextServicesInstall(const QVContextServices& services)
{
    s_services = services;
}

QVGBlendMode QVContextInkToBlendMode(uint8_t ink)
{
    // The cases come before the ranges below, so inks named here never reach the arithmetic, even
    // when their codes lie inside a range. The ranges turn a distance between inks into a distance
    // between blend modes and so depend on both enumerations keeping the same order.
    switch (ink) {
    case kQVInkClear:
    case kQVInkBlendClear:
        return kQVGBlendModeClear;
    case kQVInkSrcXor:
    case kQVInkBlendXor:
        return kQVGBlendModeXor;
    case kQVInkBlendSrc:
        return kLegacyBlendSrcMode;
    case kQVInkBlendDst:
        return kLegacyBlendDstMode;
    case kQVInkBlendDstOver:
        return kQVGBlendModeDestinationOver;
    case kQVInkBlendSrcIn:
        return kQVGBlendModeSourceIn;
    case kQVInkBlendDstIn:
        return kQVGBlendModeDestinationIn;
    case kQVInkBlendSrcOut:
        return kQVGBlendModeSourceOut;
    case kQVInkBlendDstOut:
        return kQVGBlendModeDestinationOut;
    case kQVInkBlendSrcAtop:
        return kQVGBlendModeSourceAtop;
    case kQVInkBlendDstAtop:
        return kQVGBlendModeDestinationAtop;
    case kQVInkBlendPlus:
        return kQVGBlendModePlusLighter;
    case kQVInkBlendHardLight:
        return kQVGBlendModeHardLight;
    case kQVInkBlendSoftLight:
        return kQVGBlendModeSoftLight;
    case kQVInkBlendDifference:
        return kQVGBlendModeDifference;
    case kQVInkBlendExclusion:
        return kQVGBlendModeExclusion;
    default:
        break;
    }
    // The old raster operations keep their order in the legacy codes.
    if (ink >= kQVInkSrcAnd && ink <= kQVInkSet && ink != kQVInkSrcCopy)
        return QVGBlendMode(kQVGBlendModeFirstLegacy + ink);
    // The fourth ink of this run, kQVInkBlend + 3, becomes legacy mode 44 + 3 = 47.
    if (ink >= kQVInkBlend && ink <= kQVInkAdMin)
        return QVGBlendMode(kLegacyBlendInkModes + (ink - kQVInkBlend));
    if (ink >= kQVInkBlendMultiply && ink <= kQVInkBlendBurn)
        return QVGBlendMode(kQVGBlendModeMultiply + (ink - kQVInkBlendMultiply));
    // Plain copy, which the raster range leaves out, draws as ordinary source-over, as does a code
    // that no case or range claims.
    return kQVGBlendModeSourceOver;
}

QVGBlendMode QVContextEffectBlendMode(uint32_t code)
{
    // Codes 1-15: multiply, screen, overlay, darken, lighten, dodge, burn,
    // hard light, soft light, difference, exclusion, hue, saturation,
    // colour, luminosity.
    static constexpr QVGBlendMode kModes[] = { kQVGBlendModeSourceOver, kQVGBlendModeMultiply,
        kQVGBlendModeScreen, kQVGBlendModeOverlay, kQVGBlendModeDarken, kQVGBlendModeLighten,
        kQVGBlendModeColorDodge, kQVGBlendModeColorBurn, kQVGBlendModeHardLight,
        kQVGBlendModeSoftLight, kQVGBlendModeDifference, kQVGBlendModeExclusion, kQVGBlendModeHue,
        kQVGBlendModeSaturation, kQVGBlendModeColor, kQVGBlendModeLuminosity };
    // Code 0 and codes past the table both mean source-over. QVContextConvertEffects masks the
    // code to four bits, which matches the sixteen entries, so the bound matters for other
    // callers.
    if (code >= sizeof kModes / sizeof kModes[0]) return kQVGBlendModeSourceOver;
    return kModes[code];
}

void QVContextColorToComponents(const QVColor& color, float& r_red, float& r_green, float& r_blue)
{
    // Only the high byte counts, as in the pixel that MakeColor packs: 0xFFFF gives 1.0, while
    // 0x8080 and 0x80FF both give 128 / 255, about 0.502.
    r_red = (color.red >> 8) / 255.0f;
    r_green = (color.green >> 8) / 255.0f;
    r_blue = (color.blue >> 8) / 255.0f;
}

QVGLayerEffects QVContextConvertEffects(const QVBitmapEffects* effects)
{
    // Everything starts at zero, so an effect that is not found keeps its has_ flag at 0 and its
    // values are left unset.
    QVGLayerEffects out {};
    // The parameters word is split by these three helpers: bits 0-3 are the blend code, bits 7-14
    // the size and bits 15-22 the spread, scaled from 0-255 to 0-1. A word of 1 | 5 << 7 | 255 <<
    // 15 reads as multiply, size 5 and spread 1.0.
    auto blend
        = [](const QVBitmapEffect& e) { return QVContextEffectBlendMode(e.parameters & 0x0F); };
    auto size = [](const QVBitmapEffect& e) { return float((e.parameters >> 7) & 0xFF); };
    auto spread
        = [](const QVBitmapEffect& e) { return float((e.parameters >> 15) & 0xFF) / 255.0f; };

    if (const QVBitmapEffect* e = QVBitmapEffectsGet(effects, kQVBitmapEffectColorOverlay)) {
        out.has_color_overlay = 1;
        out.color_overlay = { e->colour, blend(*e) };
    }
    if (const QVBitmapEffect* e = QVBitmapEffectsGet(effects, kQVBitmapEffectInnerGlow)) {
        out.has_inner_glow = 1;
        // A glow from the edge (source bit clear) is drawn inverted.
        uint8_t from_edge = (e->parameters >> 31) == 0 ? 1 : 0;
        out.inner_glow = { e->colour, blend(*e), size(*e), spread(*e), from_edge };
    }
    if (const QVBitmapEffect* e = QVBitmapEffectsGet(effects, kQVBitmapEffectInnerShadow)) {
        int32_t dx = 0, dy = 0;
        QVBitmapEffectGetShadowOffset(*e, dx, dy);
        out.has_inner_shadow = 1;
        out.inner_shadow = { e->colour, blend(*e), size(*e), spread(*e), float(dx), float(dy), 0 };
    }
    if (const QVBitmapEffect* e = QVBitmapEffectsGet(effects, kQVBitmapEffectOuterGlow)) {
        out.has_outer_glow = 1;
        out.outer_glow = { e->colour, blend(*e), size(*e), spread(*e), 0 };
    }
    if (const QVBitmapEffect* e = QVBitmapEffectsGet(effects, kQVBitmapEffectDropShadow)) {
        int32_t dx = 0, dy = 0;
        QVBitmapEffectGetShadowOffset(*e, dx, dy);
        out.has_drop_shadow = 1;
        out.drop_shadow = { e->colour, blend(*e), size(*e), spread(*e), float(dx), float(dy),
            uint8_t(e->flags & 1) };
    }
    return out;
}

bool QVContextConvertPath(const QVPath* path, QVGPath*& r_path)
{
    // On success the caller owns the new path and must release it. On failure r_path is not
    // touched and there is nothing to release.
    if (path == nullptr) return false;
    QVGPath* out = nullptr;
    if (!QVGPathCreateMutable(out)) return false;
    // The two arrays advance at different rates: a move or line takes one point, a quadratic two,
    // a cubic three and a close none. An unknown command is skipped and takes no points. The
    // commands must end with kQVPathCommandEnd, and the points must cover what they use, since
    // neither array's length is given.
    const QVPathPoint* point = path->points;
    for (const uint8_t* command = path->commands; *command != kQVPathCommandEnd; command++) {
        switch (*command) {
        case kQVPathCommandMoveTo:
            QVGPathMoveTo(out, PathPoint(point[0]));
            point += 1;
            break;
        case kQVPathCommandLineTo:
            QVGPathLineTo(out, PathPoint(point[0]));
            point += 1;
            break;
        case kQVPathCommandCubicTo:
            QVGPathCubicTo(out, PathPoint(point[0]), PathPoint(point[1]), PathPoint(point[2]));
            point += 3;
            break;
        case kQVPathCommandQuadraticTo:
            QVGPathQuadraticTo(out, PathPoint(point[0]), PathPoint(point[1]));
            point += 2;
            break;
        case kQVPathCommandClose:
            QVGPathCloseSubpath(out);
            break;
        default:
            break;
        }
    }
    if (!QVGPathIsValid(out)) {
        QVGPathRelease(out);
        return false;
    }
    r_path = out;
    return true;
}

// ---- creation --------------------------------------------------------------

QVGraphicsContext::QVGraphicsContext(QVGContext* adopted_context)
    : m_context(adopted_context)
{
    // The context passed in comes with a reference that this object takes over and its destructor
    // releases. The background starts as the screen's black, or plain black when there is no
    // screen, until SetBackground changes it.
    QVScreen* screen = QVScreenGet();
    m_background = screen != nullptr ? screen->black : MakeColor(0, 0, 0);
    // A scaled or fractional display cannot hit whole pixels: everything is
    // anti-aliased for the life of the context.
    QVGAffineTransform device = QVGContextGetDeviceTransform(m_context);
    // A whole scale such as 2 passes this test; a scale of 1.5 or a shift of half a pixel does
    // not. The transform is examined only here, so later changes of origin do not alter the
    // choice, and SetQuality does nothing once the flag is set.
    if (!IsWhole(device.a) || !IsWhole(device.b) || !IsWhole(device.c) || !IsWhole(device.d)
        || !IsWhole(device.tx) || !IsWhole(device.ty)) {
        m_always_antialias = true;
        QVGContextSetShouldAntialias(m_context, true);
    }
}

std::unique_ptr<QVGraphicsContext> QVGraphicsContext::Create(QVGContext* context)
{
    // The retain supplies the reference the constructor takes over, so the caller keeps its own.
    return std::unique_ptr<QVGraphicsContext>(new QVGraphicsContext(QVGContextRetain(context)));
}

std::unique_ptr<QVGraphicsContext> QVGraphicsContext::CreateWithRaster(
    uint32_t width, uint32_t height, QVGAlphaKind alpha)
{
    QVGContext* context = nullptr;
    if (!QVGContextCreate(width, height, alpha, context)) return nullptr;
    // The new context's first reference goes straight to the object. A retain here, as in Create,
    // would leave one reference that is never released.
    return std::unique_ptr<QVGraphicsContext>(new QVGraphicsContext(context));
}

std::unique_ptr<QVGraphicsContext> QVGraphicsContext::CreateWithPixels(
    uint32_t width, uint32_t height, uint32_t stride, void* pixels, QVGAlphaKind alpha)
{
    QVGContext* context = nullptr;
    if (!QVGContextCreateWithPixels(width, height, stride, pixels, alpha, context)) return nullptr;
    return std::unique_ptr<QVGraphicsContext>(new QVGraphicsContext(context));
}

QVGraphicsContext::~QVGraphicsContext()
{
    // m_pattern holds the reference taken in SetFillStyle, so it is given back here. It is null
    // when the last style was not tiled or when no retain function was installed.
    if (m_pattern != nullptr && s_services.release_pattern != nullptr)
        s_services.release_pattern(m_pattern);
    QVGContextRelease(m_context);
}

std::unique_ptr<QVSnapshotContext> QVSnapshotContext::Create(QVGContext* context)
{
    return std::unique_ptr<QVSnapshotContext>(new QVSnapshotContext(QVGContextRetain(context)));
}

std::unique_ptr<QVSnapshotContext> QVSnapshotContext::CreateWithRaster(
    uint32_t width, uint32_t height, QVGAlphaKind alpha)
{
    QVGContext* context = nullptr;
    if (!QVGContextCreate(width, height, alpha, context)) return nullptr;
    return std::unique_ptr<QVSnapshotContext>(new QVSnapshotContext(context));
}

QVContextType QVSnapshotContext::GetType()
{
    return kQVContextTypeSnapshot;
}

// ---- layers, state, clips, transform ----------------------------------------

void QVGraphicsContext::BeginLayer(QVGLayerForce force)
{
    QVGContextBeginLayer(m_context, force);
}

bool QVGraphicsContext::BeginLayerWithEffects(
    const QVBitmapEffects* effects, const QVRectangle& rect)
{
    QVGLayerEffects converted = QVContextConvertEffects(effects);
    QVGContextBeginLayerWithEffects(m_context, QVUtilRectangleToFloatRect(rect), &converted);
    return true;
}

void QVGraphicsContext::EndLayer()
{
    QVGContextEndLayer(m_context);
}

QVContextType QVGraphicsContext::GetType()
{
    return kQVContextTypeScreen;
}

bool QVGraphicsContext::SetOpaqueHint(bool)
{
    // The hint is neither stored nor used, so the answer is the same whatever was passed before.
    return true;
}

void QVGraphicsContext::Save()
{
    QVGContextSave(m_context);
}

void QVGraphicsContext::Restore()
{
    QVGContextRestore(m_context);
}

void QVGraphicsContext::ClipToRect(const QVRectangle& rect)
{
    QVGContextClipToRect(m_context, QVUtilRectangleToFloatRect(rect));
}

void QVGraphicsContext::SetDeviceAlignedClip(const QVRectangle& rect)
{
    QVGRectangle aligned
        = AlignToDevice(QVUtilRectangleToFloatRect(rect), QVGContextGetDeviceTransform(m_context));
    QVGContextSetClipToRect(m_context, aligned);
}

QVRectangle QVGraphicsContext::GetClipBounds()
{
    return QVUtilFloatRectToRectangleOuter(QVGContextGetClipBounds(m_context));
}

void QVGraphicsContext::ClearClip() { }

void QVGraphicsContext::SetOrigin(int16_t x, int16_t y)
{
    // The shift is added to the transform in force, so two calls with (5, 0) move the drawing by
    // 10. ClearOrigin drops the whole transform and not just these shifts.
    QVGContextTranslate(m_context, x, y);
}

void QVGraphicsContext::ClearOrigin()
{
    QVGContextResetTransform(m_context);
}

void QVGraphicsContext::SetQuality(QVDrawQuality quality)
{
    if (m_always_antialias) return;
    QVGContextSetShouldAntialias(m_context, quality == kQVDrawQualityAntialiased);
}

// ---- paints and line attributes ---------------------------------------------

void QVGraphicsContext::SetInk(uint8_t ink)
{
    // The ink is recorded because it cannot be recovered from the blend mode: kQVInkClear and
    // kQVInkBlendClear, for example, share one mode.
    m_ink = ink;
    QVGContextSetBlendMode(m_context, QVContextInkToBlendMode(ink));
}

uint8_t QVGraphicsContext::GetInk()
{
    return m_ink;
}

void QVGraphicsContext::SetOpacity(uint8_t opacity)
{
    m_opacity = opacity;
    QVGContextSetOpacity(m_context, opacity / 255.0f);
}

uint8_t QVGraphicsContext::GetOpacity()
{
    return m_opacity;
}

void QVGraphicsContext::SetForeground(const QVColor& color)
{
    float red, green, blue;
    QVContextColorToComponents(color, red, green, blue);
    // One paint serves both: fills and strokes share the colour.
    QVGPaint* paint = nullptr;
    // The paint is always opaque, because opacity is set separately by SetOpacity. If no paint can
    // be made, the colour is set directly on fill and stroke, so the foreground still changes.
    if (!QVGSolidPaintCreate(red, green, blue, 1.0f, paint)) {
        QVGContextSetFillRGBA(m_context, red, green, blue, 1.0f);
        QVGContextSetStrokeRGBA(m_context, red, green, blue, 1.0f);
        return;
    }
    QVGContextSetFillPaint(m_context, paint);
    QVGContextSetStrokePaint(m_context, paint);
    // This gives up only the reference made here; the context goes on using the paint for its
    // fills and strokes.
    QVGPaintRelease(paint);
}

void QVGraphicsContext::SetBackground(const QVColor& color)
{
    m_background = color;
}

void QVGraphicsContext::ApplyDashes()
{
    // With no dashes recorded this passes null and 0, just what SetLineAttributes sends for a
    // solid line, so a dashed style without dashes draws solid.
    QVGContextSetStrokeDashes(m_context, m_dash_phase, m_dash_lengths.get(), m_dash_count);
}

void QVGraphicsContext::SetDashes(uint16_t phase, const uint8_t* lengths, uint16_t count)
{
    // The old dashes go first, so if the allocation fails the array is null and the count 0, never
    // a count without an array. The bytes are copied as floats, which lets the caller free its
    // own: { 4, 0 } is kept as { 4.0, 0.01 }.
    m_dash_lengths.reset();
    m_dash_count = 0;
    m_dash_phase = float(phase);
    if (count != 0 && lengths != nullptr) {
        m_dash_lengths.reset(new (std::nothrow) float[count]);
        if (m_dash_lengths != nullptr) {
            for (uint32_t i = 0; i < count; i++)
                m_dash_lengths[i] = lengths[i] == 0 ? kZeroDashLength : float(lengths[i]);
            m_dash_count = count;
        }
    }
    // While the line is solid the dashes are only recorded; SetLineAttributes sends them when the
    // style becomes dashed. The two calls can therefore come in either order.
    if (m_line_style != kQVLineStyleSolid) ApplyDashes();
}

void QVGraphicsContext::SetFillStyle(uint16_t style, QVPattern* pattern, int16_t x, int16_t y)
{
    if (m_pattern != nullptr && s_services.release_pattern != nullptr)
        s_services.release_pattern(m_pattern);
    // Only the tiled style holds a pattern. After a switch to another style GetFillStyle answers
    // null for it, along with the offsets of the last tiled pattern.
    m_pattern = nullptr;
    m_fill_style = style;

    // The paint style is sent on every call, so changing from a stipple to a solid or tiled fill
    // also turns the stipple off.
    QVGPaintStyle paint_style = kQVGPaintStylePlain;
    if (style == kQVFillStyleTiled && pattern != nullptr) {
        QVGImage* image = nullptr;
        QVGAffineTransform transform;
        QVGImageFilter filter = kQVGImageFilterNone;
        // The pattern's image is locked just long enough to hand it to both paints. If the lock
        // fails, the paints stay as they were, but the pattern and offsets are still recorded
        // below and GetFillStyle answers what was asked for.
        if (s_services.lock_pattern_image != nullptr
            && s_services.lock_pattern_image(
                pattern, QVGContextGetDeviceTransform(m_context), image, transform, filter)) {
            transform = QVGAffineTransformTranslate(transform, x, y);
            QVGContextSetFillPattern(m_context, image, transform, filter);
            QVGContextSetStrokePattern(m_context, image, transform, filter);
            if (s_services.unlock_pattern_image != nullptr)
                s_services.unlock_pattern_image(pattern, image);
        }
        m_pattern
            = s_services.retain_pattern != nullptr ? s_services.retain_pattern(pattern) : nullptr;
        m_pattern_x = x;
        m_pattern_y = y;
    } else if (style == kQVFillStyleStippled || style == kQVFillStyleOpaqueStippled) {
        // Both stippled styles look the same to the back end; only m_fill_style remembers which
        // one was set.
        paint_style = kQVGPaintStyleStippled;
    }
    QVGContextSetFillPaintStyle(m_context, paint_style);
    QVGContextSetStrokePaintStyle(m_context, paint_style);
}

void QVGraphicsContext::GetFillStyle(
    uint16_t& r_style, QVPattern*& r_pattern, int16_t& r_x, int16_t& r_y)
{
    r_style = m_fill_style;
    // The pattern is lent without a new reference. It stays held by this context until the next
    // SetFillStyle or the destructor.
    r_pattern = m_pattern;
    r_x = int16_t(m_pattern_x);
    r_y = int16_t(m_pattern_y);
}

void QVGraphicsContext::SetLineAttributes(
    uint16_t width, uint16_t style, uint16_t cap, uint16_t join)
{
    // Bits 2 and 3 of a cap are flags of its owner, not part of the cap.
    cap &= ~uint16_t(0x0C);
    // The cap is recorded without its flag bits, so a cap of 6 is kept, and answered by
    // GetLineAttributes, as 2, the round cap. The width recorded here also sets the insets of the
    // rectangle, round rectangle and arc methods.
    m_line_width = width;
    m_line_style = style;
    m_cap = cap;
    m_join = join;

    QVGContextSetStrokeWidth(m_context, width);
    // A cap that matches no case leaves the back end's cap in force, though the new value has been
    // recorded. The join below behaves the same way.
    switch (cap) {
    case kQVLineCapButt:
        QVGContextSetStrokeCapStyle(m_context, kQVGCapStyleButt);
        break;
    case kQVLineCapRound:
        QVGContextSetStrokeCapStyle(m_context, kQVGCapStyleRound);
        break;
    case kQVLineCapSquare:
        QVGContextSetStrokeCapStyle(m_context, kQVGCapStyleSquare);
        break;
    default:
        break;
    }
    // A solid line clears the dashes in the back end only. The recorded ones stay and come back
    // when the style is dashed again.
    if (style == kQVLineStyleSolid)
        QVGContextSetStrokeDashes(m_context, 0, nullptr, 0);
    else if (style == kQVLineStyleDashed)
        ApplyDashes();
    switch (join) {
    case kQVLineJoinRound:
        QVGContextSetStrokeJoinStyle(m_context, kQVGJoinStyleRound);
        break;
    case kQVLineJoinMiter:
        QVGContextSetStrokeJoinStyle(m_context, kQVGJoinStyleMiter);
        break;
    case kQVLineJoinBevel:
        QVGContextSetStrokeJoinStyle(m_context, kQVGJoinStyleBevel);
        break;
    default:
        break;
    }
}

void QVGraphicsContext::GetLineAttributes(
    uint16_t& r_width, uint16_t& r_style, uint16_t& r_cap, uint16_t& r_join)
{
    r_width = m_line_width;
    r_style = m_line_style;
    r_cap = m_cap;
    r_join = m_join;
}

void QVGraphicsContext::SetMiterLimit(double limit)
{
    m_miter_limit = limit;
    QVGContextSetStrokeMiterLimit(m_context, float(limit));
}

double QVGraphicsContext::GetMiterLimit()
{
    return m_miter_limit;
}

void QVGraphicsContext::SetGradientFill(const QVGradientFill* gradient)
{
    if (gradient == nullptr || gradient->ramp == nullptr || gradient->ramp_length == 0) return;
    // The first byte packs several fields. 0x53, for instance, is kind 3 (linear), quality 1 and
    // the mirror bit, without wrap.
    uint8_t kind = gradient->kind_and_flags & kQVGradientKindMask;
    if (kind == kQVGradientKindNone) return;

    // Kinds 3 to 9 map in order onto the back end's functions, so conical, 5, becomes function 2.
    // Kinds outside that range draw as linear.
    QVGGradientFunction function = kQVGGradientFunctionLinear;
    if (kind >= kQVGradientKindLinear && kind <= kQVGradientKindSqrtXY)
        function = QVGGradientFunction(kind - kQVGradientKindLinear);

    uint32_t count = gradient->ramp_length;
    std::unique_ptr<float[]> offsets(new (std::nothrow) float[count]);
    std::unique_ptr<QVGColor[]> colors(new (std::nothrow) QVGColor[count]);
    // If either array cannot be had, the paint in force stays as it was, since nothing has been
    // sent yet.
    if (offsets == nullptr || colors == nullptr) return;
    for (uint32_t i = 0; i < count; i++) {
        offsets[i] = gradient->ramp[i].offset / float(kQVGradientOffsetMax);
        colors[i] = gradient->ramp[i].color;
    }

    const QVPoint& from = gradient->from;
    // Maps the gradient's unit space onto the control: (0, 0) to from, (1, 0) to to and (0, 1) to
    // via. With from (10, 20), to (110, 20) and via (10, 70) the matrix is 100, 0, 0, 50 with the
    // shift (10, 20). If the three points lie on one line the matrix has no inverse.
    QVGAffineTransform transform
        = QVGAffineTransformMake(float(gradient->to.x - from.x), float(gradient->to.y - from.y),
            float(gradient->via.x - from.x), float(gradient->via.y - from.y), from.x, from.y);
    uint8_t quality
        = (gradient->kind_and_flags & kQVGradientQualityMask) >> kQVGradientQualityShift;
    // Only quality 1 asks for the medium filter; the other values use none.
    QVGImageFilter filter
        = quality == kQVGradientQualityGood ? kQVGImageFilterMedium : kQVGImageFilterNone;
    QVGGradientOptions options { (gradient->kind_and_flags & kQVGradientMirrorBit) != 0,
        (gradient->kind_and_flags & kQVGradientWrapBit) != 0, gradient->repeat };

    QVGContextSetFillGradient(
        m_context, function, offsets.get(), colors.get(), count, options, transform, filter);
    QVGContextSetStrokeGradient(
        m_context, function, offsets.get(), colors.get(), count, options, transform, filter);
}

// ---- lines and shapes --------------------------------------------------------

void QVGraphicsContext::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    // With the half-pixel shift, a line of width 1 from (2, 5) to (8, 5) runs along y = 5.5 and
    // covers pixel row 5. Without it the line would straddle rows 4 and 5.
    QVGContextBeginPath(m_context);
    QVGContextAddLine(m_context, { x1 + kPixelCentre, y1 + kPixelCentre },
        { x2 + kPixelCentre, y2 + kPixelCentre });
    QVGContextStroke(m_context);
}

void QVGraphicsContext::DrawLines(const QVPoint* points, uint16_t count, QVLineClosure closure)
{
    if (points == nullptr || count == 0) return;
    QVGContextBeginPath(m_context);
    if (count == 1) {
        // A dot: a tiny square stroked with sharp corners covers one pixel.
        QVGContextSave(m_context);
        // These go to the back end alone, inside the save, and not through SetLineAttributes or
        // SetMiterLimit. After the restore the recorded cap, join and miter limit still agree with
        // what is in force.
        QVGContextSetStrokeJoinStyle(m_context, kQVGJoinStyleMiter);
        QVGContextSetStrokeCapStyle(m_context, kQVGCapStyleButt);
        QVGContextSetStrokeMiterLimit(m_context, kDotMiterLimit);
        QVGContextAddDot(m_context, { points[0].x + kPixelCentre, points[0].y + kPixelCentre });
        QVGContextStroke(m_context);
        QVGContextRestore(m_context);
        return;
    }
    std::unique_ptr<QVGPoint[]> converted(new (std::nothrow) QVGPoint[count]);
    if (converted == nullptr) return;
    for (uint32_t i = 0; i < count; i++)
        converted[i] = { points[i].x + kPixelCentre, points[i].y + kPixelCentre };
    if (closure == QVLineClosure::kClosed)
        QVGContextAddPolygon(m_context, converted.get(), count);
    else
        QVGContextAddPolyline(m_context, converted.get(), count);
    QVGContextStroke(m_context);
}

void QVGraphicsContext::DrawSegments(const QVPathSegment* segments, uint16_t count)
{
    if (segments == nullptr || count == 0) return;
    QVGContextBeginPath(m_context);
    for (uint32_t i = 0; i < count; i++) {
        // Each segment begins its own subpath, so segments that touch get caps and not a join,
        // though a single stroke draws them together.
        QVGContextMoveTo(m_context, { float(segments[i].x1), float(segments[i].y1) });
        QVGContextLineTo(m_context, { float(segments[i].x2), float(segments[i].y2) });
    }
    QVGContextStroke(m_context);
}

void QVGraphicsContext::DrawRect(const QVRectangle& rect, QVShapeInset inset)
{
    QVGContextBeginPath(m_context);
    QVGContextAddRectangle(m_context, QVContextStrokeInsetRect(rect, m_line_width, inset));
    QVGContextStroke(m_context);
}

void QVGraphicsContext::FillRect(const QVRectangle& rect, QVShapeInset inset)
{
    QVGContextBeginPath(m_context);
    QVGContextAddRectangle(m_context, QVContextFillInsetRect(rect, m_line_width, inset));
    QVGContextFill(m_context);
}

void QVGraphicsContext::FillRects(const QVRectangle* rects, uint16_t count)
{
    if (rects == nullptr || count == 0) return;
    QVGContextBeginPath(m_context);
    for (uint32_t i = 0; i < count; i++)
        QVGContextAddRectangle(m_context, QVUtilRectangleToFloatRect(rects[i]));
    QVGContextFill(m_context);
}

void QVGraphicsContext::FillPolygon(const QVPoint* points, uint16_t count)
{
    if (points == nullptr || count == 0) return;
    std::unique_ptr<QVGPoint[]> converted(new (std::nothrow) QVGPoint[count]);
    if (converted == nullptr) return;
    for (uint32_t i = 0; i < count; i++)
        converted[i] = { points[i].x + kPolygonOffset, points[i].y + kPolygonOffset };
    QVGContextBeginPath(m_context);
    QVGContextAddPolygon(m_context, converted.get(), count);
    QVGContextFill(m_context);
}

void QVGraphicsContext::DrawRoundRect(
    const QVRectangle& rect, uint16_t diameter, QVShapeInset inset)
{
    QVGContextBeginPath(m_context);
    QVContextAddRoundRect(m_context, QVContextStrokeInsetRect(rect, m_line_width, inset), diameter);
    QVGContextStroke(m_context);
}

void QVGraphicsContext::FillRoundRect(
    const QVRectangle& rect, uint16_t diameter, QVShapeInset inset)
{
    QVGContextBeginPath(m_context);
    QVContextAddRoundRect(m_context, QVContextFillInsetRect(rect, m_line_width, inset), diameter);
    QVGContextFill(m_context);
}

void QVGraphicsContext::DrawArc(
    const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset)
{
    QVGContextBeginPath(m_context);
    // An arc with no extent adds nothing to the path, so the stroke is skipped.
    if (QVContextAddArc(m_context, QVContextStrokeInsetRect(rect, m_line_width, inset), start,
            angle, QVArcShape::kOpen))
        QVGContextStroke(m_context);
}

void QVGraphicsContext::DrawSegmentArc(
    const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset)
{
    QVGContextBeginPath(m_context);
    if (QVContextAddArc(m_context, QVContextStrokeInsetRect(rect, m_line_width, inset), start,
            angle, QVArcShape::kPie))
        QVGContextStroke(m_context);
}

void QVGraphicsContext::FillArc(
    const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset)
{
    QVGContextBeginPath(m_context);
    if (QVContextAddArc(m_context, QVContextFillInsetRect(rect, m_line_width, inset), start, angle,
            QVArcShape::kPie))
        QVGContextFill(m_context);
}

void QVGraphicsContext::DrawPath(const QVPath* path)
{
    QVGPath* converted = nullptr;
    if (!QVContextConvertPath(path, converted)) return;
    QVGContextBeginPath(m_context);
    QVGContextAddPath(m_context, converted);
    QVGContextStroke(m_context);
    QVGPathRelease(converted);
}

void QVGraphicsContext::FillPath(const QVPath* path, QVGFillRule rule)
{
    QVGPath* converted = nullptr;
    if (!QVContextConvertPath(path, converted)) return;
    QVGContextSave(m_context);
    // The rule is changed inside a save so that it does not carry over to later fills. Only
    // even-odd is sent; otherwise the context's own rule applies.
    if (rule == kQVGFillRuleEvenOdd) QVGContextSetFillRule(m_context, kQVGFillRuleEvenOdd);
    QVGContextBeginPath(m_context);
    QVGContextAddPath(m_context, converted);
    QVGContextFill(m_context);
    QVGContextRestore(m_context);
    QVGPathRelease(converted);
}

// ---- text --------------------------------------------------------------------

void QVGraphicsContext::DrawText(float x, int16_t y, QVStringRef string, QVFont* font,
    QVTextBackdrop backdrop, QVTextBreaking breaking, QVTextDirection direction)
{
    DrawTextWithFont(
        x, y, string, 0, QVStringGetLength(string), font, backdrop, breaking, direction);
}

void QVGraphicsContext::DrawTextWithFont(float x, int16_t y, QVStringRef string, uint32_t start,
    uint32_t length, QVFont* font, QVTextBackdrop backdrop, QVTextBreaking breaking,
    QVTextDirection direction)
{
    QVGFont platform_font {};
    // Without a platform font nothing is drawn, not even the backdrop, because its width is
    // measured with that font.
    if (font == nullptr || s_services.get_platform_font == nullptr
        || !s_services.get_platform_font(font, platform_font))
        return;
    std::vector<QVChar> text = RangeText(string, start, length);
    if (text.empty()) return;
    QVGAffineTransform device = QVGContextGetDeviceTransform(m_context);
    // Takes a start and a length in UTF-16 units but passes the length on in bytes. The width is
    // rounded down to a whole number.
    auto measure = [&](uint32_t at, uint32_t units) {
        return std::floor(QVGContextMeasurePlatformText(
            m_context, text.data() + at, units * uint32_t(sizeof(QVChar)), platform_font, device));
    };

    if (backdrop == QVTextBackdrop::kFilled) {
        // y is the baseline, so the box starts an ascent above it. With y = 20, an ascent of 11.5
        // and a descent of 3, the top is 8 and the height 14. The box extends to the right of x in
        // both text directions.
        float ascent
            = s_services.get_font_ascent != nullptr ? s_services.get_font_ascent(font) : 0.0f;
        float descent
            = s_services.get_font_descent != nullptr ? s_services.get_font_descent(font) : 0.0f;
        float width = measure(0, uint32_t(text.size()));
        // The box is painted with the background as foreground, and the restore brings back the
        // text's own paint. That is enough because SetForeground keeps no record in this object.
        Save();
        SetForeground(m_background);
        QVGContextBeginPath(m_context);
        QVGContextAddRectangle(m_context,
            { std::trunc(x), std::trunc(y - ascent), width, std::trunc(ascent + descent) });
        QVGContextFill(m_context);
        Restore();
    }

    bool right_to_left = direction == QVTextDirection::kRightToLeft;
    if (breaking == QVTextBreaking::kWhole) {
        QVGContextDrawPlatformText(m_context, text.data(), uint32_t(text.size() * sizeof(QVChar)),
            x, y, platform_font, right_to_left);
        return;
    }
    // The fonts' pieces, each advancing by its own width.
    QVFontDrawPieces(
        m_context, text.data(), uint32_t(text.size()), x, y, platform_font, right_to_left);
}

// ---- images --------------------------------------------------------------------

void QVGraphicsContext::DrawImage(const QVImageDescriptor& descriptor, int16_t sx, int16_t sy,
    uint16_t width, uint16_t height, int16_t dx, int16_t dy)
{
    if (descriptor.image == nullptr) return;
    float image_width = float(QVGImageGetWidth(descriptor.image));
    float image_height = float(QVGImageGetHeight(descriptor.image));
    // Places the whole image so that the source point falls on the destination: with sx = 30 and
    // dx = 100 the image's left edge is at 70.
    float ox = float(dx - sx);
    float oy = float(dy - sy);
    float scale_x = descriptor.scale_x == 0 ? 1.0f : descriptor.scale_x;
    float scale_y = descriptor.scale_y == 0 ? 1.0f : descriptor.scale_y;
    bool has_transform = (descriptor.flags & kQVImageDescriptorHasTransform) != 0;
    const QVGAffineTransform& t = descriptor.transform;
    // Slices can only be stretched along the axes. A transform with rotation or skew, where b or c
    // is not zero, therefore has the image drawn in one piece and the centre ignored.
    bool nine_slice = (descriptor.flags & kQVImageDescriptorHasCentre) != 0
        && !(has_transform && (t.b != 0 || t.c != 0));

    QVGContextSave(m_context);
    if (!nine_slice) {
        // The clip hides the part of the image before the source point. It comes before the
        // transform below, so the clip rectangle itself is not transformed. The width and height
        // are used nowhere else: from source (0, 0) the whole image is drawn.
        if (sx != 0 || sy != 0)
            QVGContextClipToRect(m_context, { float(dx), float(dy), float(width), float(height) });
        // The two shifts around the transform make it act about the image's origin instead of that
        // of the drawing.
        if (has_transform) {
            QVGContextTranslate(m_context, ox, oy);
            QVGContextConcatTransform(m_context, t);
            QVGContextTranslate(m_context, -ox, -oy);
        }
        // The scale is added after the transform, so it applies to the image's pixels first: an
        // image 200 pixels wide at scale 2 takes up 100 units before the transform acts on it.
        if (scale_x != 1 || scale_y != 1)
            QVGContextConcatTransform(m_context, ImageScaleAbout(ox, oy, scale_x, scale_y));
        QVGContextDrawImage(
            m_context, descriptor.image, { ox, oy, image_width, image_height }, descriptor.filter);
        QVGContextRestore(m_context);
        return;
    }

    // From here on, coordinates count image pixels from (ox, oy), the unit of the margins worked
    // out below.
    if (scale_x != 1 || scale_y != 1)
        QVGContextConcatTransform(m_context, ImageScaleAbout(ox, oy, scale_x, scale_y));
    // The centre in image pixels, widened to whole ones.
    float cx = std::floor(descriptor.centre.x * scale_x);
    float cy = std::floor(descriptor.centre.y * scale_y);
    float cr = std::ceil((descriptor.centre.x + descriptor.centre.width) * scale_x);
    float cb = std::ceil((descriptor.centre.y + descriptor.centre.height) * scale_y);
    float left = std::max(0.0f, cx);
    float top = std::max(0.0f, cy);
    float right = std::max(0.0f, image_width - cr);
    float bottom = std::max(0.0f, image_height - cb);

    // Only the overall size is stretched and the margins keep theirs, so the centre takes up the
    // whole change. The 30 pixel image stretched by 2 is 60 wide, with a centre of 60 - 10 - 11 =
    // 39.
    float stretch_x = has_transform ? t.a : 1.0f;
    float stretch_y = has_transform ? t.d : 1.0f;
    QVGRectangle dst { ox, oy, image_width * stretch_x, image_height * stretch_y };
    // Snapping the centre to device pixels keeps the seams between slices from falling inside a
    // pixel, where they could show as lines. The device transform is read after the scale was
    // added above, because the slices are drawn under that same transform.
    QVGRectangle centre = AlignToDevice(
        { ox + left, oy + top, dst.width - left - right, dst.height - top - bottom },
        QVGContextGetDeviceTransform(m_context));

    // Source and destination cut into three columns and three rows.
    float src_x[4]
        = { 0, std::min(left, image_width), std::max(0.0f, image_width - right), image_width };
    float src_y[4]
        = { 0, std::min(top, image_height), std::max(0.0f, image_height - bottom), image_height };
    float dst_x[4] = { dst.x, centre.x, centre.x + centre.width, dst.x + dst.width };
    float dst_y[4] = { dst.y, centre.y, centre.y + centre.height, dst.y + dst.height };
    // With ox = 0 and no snapping needed, the example has source columns 0, 10, 19, 30 and
    // destination columns 0, 10, 49, 60: the outer slices keep their widths and the middle one
    // grows from 9 to 39. Neighbouring cells share an edge value, so no gap opens between them.
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            QVGRectangle src { src_x[column], src_y[row], src_x[column + 1] - src_x[column],
                src_y[row + 1] - src_y[row] };
            QVGRectangle cell { dst_x[column], dst_y[row], dst_x[column + 1] - dst_x[column],
                dst_y[row + 1] - dst_y[row] };
            // A slice is empty when its margin is 0 or when the destination is too small to leave
            // room for a centre.
            if (src.width <= 0 || src.height <= 0 || cell.width <= 0 || cell.height <= 0) continue;
            QVGContextDrawRectOfImage(m_context, descriptor.image, src, cell, descriptor.filter);
        }
    }
    QVGContextRestore(m_context);
}

// ---- the rest ------------------------------------------------------------------

void QVGraphicsContext::DrawLink(QVStringRef, const QVRectangle&) { }

void QVGraphicsContext::DrawTheme(uint32_t widget_type, const QVWidgetInfo* info)
{
    if (s_services.draw_theme != nullptr) s_services.draw_theme(m_context, widget_type, info);
}

bool QVGraphicsContext::LockGContext(QVGContext*& r_context)
{
    QVGContextSave(m_context);
    r_context = m_context;
    return true;
}

void QVGraphicsContext::UnlockGContext(QVGContext* context)
{
    // Undoes the save made in LockGContext, and with it whatever state the borrower set on the
    // context. It works on the context passed in, so that must be the one which was lent.
    QVGContextRestore(context);
}

QVGAffineTransform QVGraphicsContext::GetDeviceTransform()
{
    return QVGContextGetDeviceTransform(m_context);
}

uint32_t QVGraphicsContext::GetDepth()
{
    return kContextDepth;
}

QVColor QVContextScreenBlack()
{
    // The screen is looked up on every call, so a screen that appears later is used from then on;
    // plain black stands in until there is one. White and gray work the same way.
    QVScreen* screen = QVScreenGet();
    return screen != nullptr ? screen->black : MakeColor(0, 0, 0);
}

QVColor QVContextScreenWhite()
{
    QVScreen* screen = QVScreenGet();
    return screen != nullptr ? screen->white : MakeColor(0xFFFF, 0xFFFF, 0xFFFF);
}

QVColor QVContextScreenGray()
{
    QVScreen* screen = QVScreenGet();
    return screen != nullptr ? screen->gray : MakeColor(0x8080, 0x8080, 0x8080);
}

QVColor QVGraphicsContext::GetBlackColor()
{
    return QVContextScreenBlack();
}

QVColor QVGraphicsContext::GetWhiteColor()
{
    return QVContextScreenWhite();
}

QVColor QVGraphicsContext::GetGrayColor()
{
    return QVContextScreenGray();
}

QVColor QVGraphicsContext::GetBackgroundColor()
{
    // Answers the screen's background, not the colour given to SetBackground, which serves the
    // text backdrop. Without a screen it is a light gray.
    QVScreen* screen = QVScreenGet();
    return screen != nullptr ? screen->background : MakeColor(0xC0C0, 0xC0C0, 0xC0C0);
}
