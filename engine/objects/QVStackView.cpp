// The view math: the six full-screen modes, the scale factor, and rounding
// transformed rectangles back to 16-bit rectangles.

#include "QVStackView.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

// One display serves the whole process. QVStackViewCompute does not read it: the caller passes a
// display in the limits.
QVRectangle g_display { 0, 0, 1024, 768 };

// The order must follow the enum from kQVFullscreenModeResize on, because both lookups convert by
// offset: index 2, "letterbox", is mode 3. The empty name stands for resize.
const char* const kModeNames[] = { "", "exactFit", "letterbox", "noBorder", "noScale", "showAll" };

QVGRectangle ToFloat(const QVRectangle& rect)
{
    return { float(rect.x), float(rect.y), float(rect.width), float(rect.height) };
}

float RoundHalfAway(float value)
{
    // Negative values need their own branch: -2.5 gives -3 here, while floor(value + 0.5) would
    // give -2.
    return value >= 0 ? std::floor(value + 0.5f) : std::ceil(value - 0.5f);
}

// The size comes from the edges before they are clamped, so an origin out of range does not
// shorten the rectangle: edges -40000 and 100 give x -32768 and width 40100. Edges that cross give
// size 0.
QVRectangle FromEdges(float left, float top, float right, float bottom)
{
    auto clamp16 = [](float value) {
        return int16_t(std::clamp(value, float(INT16_MIN), float(INT16_MAX)));
    };
    auto clampSize = [](float value) { return uint16_t(std::clamp(value, 0.0f, 65535.0f)); };
    return { clamp16(left), clamp16(top), clampSize(right - left), clampSize(bottom - top) };
}

// The largest integer rectangle inside, and the smallest one around.
QVRectangle Inner(const QVGRectangle& rect)
{
    // Edges 0.5 and 10.5 become 1 and 10, width 9. A span inside one pixel, such as 0.2 to 0.8,
    // crosses over and ends with width 0.
    return FromEdges(std::ceil(rect.x), std::ceil(rect.y), std::floor(rect.x + rect.width),
        std::floor(rect.y + rect.height));
}

QVRectangle Outer(const QVGRectangle& rect)
{
    // Edges 0.5 and 10.5 become 0 and 11, so partly covered pixels count in full.
    return FromEdges(std::floor(rect.x), std::floor(rect.y), std::ceil(rect.x + rect.width),
        std::ceil(rect.y + rect.height));
}

QVRectangle Intersect(const QVRectangle& a, const QVRectangle& b)
{
    // The sums need 32 bits, as x + width can reach 32767 + 65535 = 98302.
    int32_t left = std::max<int32_t>(a.x, b.x);
    int32_t top = std::max<int32_t>(a.y, b.y);
    int32_t right = std::min<int32_t>(a.x + a.width, b.x + b.width);
    int32_t bottom = std::min<int32_t>(a.y + a.height, b.y + b.height);
    // Rectangles that only touch count as empty, but the result still carries the larger left and
    // top.
    if (right <= left || bottom <= top) return { int16_t(left), int16_t(top), 0, 0 };
    return { int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top) };
}

// A rectangle of the size centred in the bounds.
QVGRectangle Centred(float width, float height, const QVGRectangle& bounds)
{
    // A size larger than the bounds gives an origin before them: width 1200 in 1024 starts at -88.
    return { bounds.x + (bounds.width - width) / 2, bounds.y + (bounds.height - height) / 2, width,
        height };
}

} // namespace

QVRectangle QVUtilRectangleRoundFloat(const QVGRectangle& rect)
{
    // Rounding edges instead of sizes keeps neighbours that share an edge joined. The width can
    // differ from the rounded width: x 0.4 with width 0.2 has edges 0 and 1, so width 1.
    return FromEdges(RoundHalfAway(rect.x), RoundHalfAway(rect.y),
        RoundHalfAway(rect.x + rect.width), RoundHalfAway(rect.y + rect.height));
}

QVGAffineTransform QVStackFullscreenTransform(
    uint32_t mode, const QVRectangle& source, const QVRectangle& target)
{
    float sw = float(source.width);
    float sh = float(source.height);
    float tw = float(target.width);
    float th = float(target.height);
    // The ratios below divide by the source size, so an empty source gets the identity.
    if (sw == 0 || sh == 0) return QVGAffineTransformMakeIdentity();
    switch (mode) {
    case kQVFullscreenModeExactFit:
        return QVGAffineTransformMakeScale(tw / sw, th / sh);
    case kQVFullscreenModeLetterbox:
    case kQVFullscreenModeShowAll:
    case kQVFullscreenModeNoBorder: {
        // The smaller ratio fits the whole source in the target and the larger one covers the
        // target. For 1000x500 into 1000x1000 the ratios are 1 and 2, so noBorder doubles the
        // source and its sides fall outside.
        float e = mode == kQVFullscreenModeNoBorder ? std::max(tw / sw, th / sh)
                                                    : std::min(tw / sw, th / sh);
        // The second argument of a concat applies first: the source centre moves to the origin, is
        // scaled there, then moves to the target's centre. With 1000x500 into 1000x1000 under
        // letterbox, the corner (0, 0) goes to (-500, -250) and ends at (0, 250).
        QVGAffineTransform transform = QVGAffineTransformMakeTranslation(-sw / 2, -sh / 2);
        transform = QVGAffineTransformConcat(QVGAffineTransformMakeScale(e, e), transform);
        return QVGAffineTransformConcat(QVGAffineTransformMakeTranslation(tw / 2, th / 2), transform);
    }
    case kQVFullscreenModeNoScale: {
        QVGRectangle centred = Centred(sw, sh, ToFloat(target));
        // Taking off the target's origin makes the offset relative to the window, as in the other
        // modes: 800x600 in 1024x768 moves by (112, 84) wherever the display lies.
        return QVGAffineTransformMakeTranslation(centred.x - float(target.x), centred.y - float(target.y));
    }
    default:
        return QVGAffineTransformMakeIdentity();
    }
}

void QVStackViewCompute(QVStackView& x_view, const QVStackViewLimits& limits)
{
    // The scale factor must not be zero, since its reciprocal is taken below.
    float scale = x_view.scale_factor;
    QVGAffineTransform scaling = QVGAffineTransformMakeScale(scale, scale);
    QVRectangle requested = x_view.requested;
    // The limits apply to a local copy, so the view's requested rectangle survives and counts
    // again if the limits grow.
    if (limits.resizable) {
        requested.width = std::min(requested.width, limits.max_width);
        requested.height = std::min(requested.height, limits.max_height);
    }
    QVGRectangle scaled = QVGAffineTransformMapRect(scaling, ToFloat(requested));
    // Outside full screen the mode stays none, whatever the view's stored mode is, and the fit
    // below is then the identity.
    uint32_t mode = kQVFullscreenModeNone;
    QVRectangle window {};
    if (x_view.fullscreen) {
        mode = x_view.fullscreen_mode;
        // Resize takes the display as the scaled area, so at scale 2 a 1024x768 display gives a
        // 512x384 stack. NoScale centres the scaled area, a mode out of range empties it, and the
        // others leave it for the fit.
        QVGRectangle display = ToFloat(limits.display);
        if (mode == kQVFullscreenModeResize)
            scaled = display;
        else if (mode == kQVFullscreenModeNoScale)
            scaled = Centred(scaled.width, scaled.height, display);
        else if (mode < kQVFullscreenModeResize || mode > kQVFullscreenModeShowAll)
            scaled = { scaled.x, scaled.y, 0, 0 };
        window = limits.display;
    } else {
        // Rounding inwards keeps the window from reaching past the scaled stack.
        window = Inner(scaled);
    }
    QVGAffineTransform unscaling = QVGAffineTransformMakeScale(1 / scale, 1 / scale);
    x_view.stack_rect = QVUtilRectangleRoundFloat(QVGAffineTransformMapRect(unscaling, scaled));
    x_view.window_rect = window;
    QVGAffineTransform fit = QVStackFullscreenTransform(mode, Outer(scaled), window);
    // The scale factor applies first and the fit second, because the fit was worked out from the
    // scaled rectangle.
    x_view.transform = QVGAffineTransformConcat(fit, scaling);

    // The part of the stack the window shows; letterbox and noScale show
    // nothing past the stack's edges.
    QVGAffineTransform inverse {};
    // Without an inverse the visible rectangle keeps its earlier value, though the other results
    // are already stored.
    if (!QVGAffineTransformInvert(x_view.transform, inverse)) return;
    QVGRectangle area { 0, 0, float(window.width), float(window.height) };
    QVRectangle visible = Outer(QVGAffineTransformMapRect(inverse, area));
    if (mode == kQVFullscreenModeLetterbox || mode == kQVFullscreenModeNoScale)
        visible = Intersect(visible, { 0, 0, x_view.stack_rect.width, x_view.stack_rect.height });
    x_view.visible_rect = visible;
}

bool QVStackLookupFullscreenMode(const char* name, uint32_t& r_mode)
{
    // The name must not be null. An unknown name leaves r_mode untouched.
    for (uint32_t index = 0; index < sizeof kModeNames / sizeof kModeNames[0]; index++)
        if (strcasecmp(name, kModeNames[index]) == 0) {
            r_mode = index + kQVFullscreenModeResize;
            return true;
        }
    return false;
}

const char* QVStackGetFullscreenModeName(uint32_t mode)
{
    // Mode none would wrap the unsigned index below zero. It yields the same empty name as resize,
    // so the name alone does not tell them apart.
    if (mode < kQVFullscreenModeResize || mode > kQVFullscreenModeShowAll) return "";
    return kModeNames[mode - kQVFullscreenModeResize];
}

QVRectangle QVStackViewGetDisplay()
{
    return g_display;
}

void QVStackViewSetDisplay(const QVRectangle& display)
{
    // Views already computed keep their rectangles until they are computed again.
    g_display = display;
}
