// The steps of the visual effects and the frame callbacks that clip them to
// the effect's rectangle.

#include "QVVisualEffectSteps.h"

#include "QVIntegerRectangles.h"

#include <algorithm>

namespace {

// ⌊a·b/c⌋ in unsigned 32-bit arithmetic.
uint32_t Scale(uint32_t a, uint32_t b, uint32_t c)
{
    // Multiplying before dividing keeps the fraction: Scale(300, 250, 1000) is 75, where dividing
    // 250 by 1000 first would give 0. The product wraps at 2^32, so a span times the elapsed time
    // has to stay below that, and c must not be zero.
    return (a * b) / c;
}

float Progress(uint32_t elapsed, uint32_t duration)
{
    // Runs from 0 at the start to 1 when elapsed reaches duration. The duration must not be zero;
    // QVVisualEffectRenderStep raises it to at least 1 before any step gets it.
    return float(elapsed) / float(duration);
}

// Composites the image's source rectangle into the destination (device
// pixels); a null image or an empty rectangle draws nothing.
void Draw(QVRedrawSurface& surface, const QVGImage* image, float x, float y, float width,
    float height, float sx, float sy, float swidth, float sheight,
    QVGBlendMode mode = kQVGBlendModeCopy, float opacity = 1.0f)
{
    // The steps rely on this to hand in strips without checking them first: at t = 0 a wipe's new
    // strip has width 0 and simply vanishes here.
    if (image == nullptr || width <= 0 || height <= 0 || swidth <= 0 || sheight <= 0) return;
    surface.CompositeImage(
        { x, y, width, height }, image, { sx, sy, swidth, sheight }, opacity, mode);
}

// The whole image over the rectangle.
void Full(QVRedrawSurface& surface, const QVGImage* image, const QVRectangle& r,
    QVGBlendMode mode = kQVGBlendModeCopy, float opacity = 1.0f)
{
    // The source has the rectangle's own size, so the image is drawn one image pixel to one device
    // pixel and is expected to be as large as the rectangle.
    Draw(surface, image, r.x, r.y, r.width, r.height, 0, 0, r.width, r.height, mode, opacity);
}

// The image's part under (x, y, w, h) in place: the picture does not move.
void InPlace(QVRedrawSurface& surface, const QVGImage* image, const QVRectangle& r, int64_t x,
    int64_t y, int64_t width, int64_t height)
{
    // The source offset is the strip's distance from the rectangle's corner: with r.x = 100, a
    // strip at x = 130 reads the image from column 30. The strip may reach past the rectangle,
    // since QVVisualEffectRenderStep hands the steps a clipping surface.
    Draw(surface, image, float(x), float(y), float(width), float(height), float(x - r.x),
        float(y - r.y), float(width), float(height));
}

// The whole image at full size with its corner at (x, y).
void At(QVRedrawSurface& surface, const QVGImage* image, const QVRectangle& r, int64_t x, int64_t y)
{
    Draw(surface, image, float(x), float(y), r.width, r.height, 0, 0, r.width, r.height);
}

// The whole image scaled into (x, y, w, h).
void Scaled(QVRedrawSurface& surface, const QVGImage* image, const QVRectangle& r, int64_t x,
    int64_t y, int64_t width, int64_t height)
{
    // Unlike InPlace, the source stays the full image whatever the destination size, so the
    // picture is squeezed rather than cut.
    Draw(surface, image, float(x), float(y), float(width), float(height), 0, 0, r.width, r.height);
}

uint16_t Span(const QVRectangle& r, uint32_t direction)
{
    // Every direction but left and right measures the height, even one that does not slide, so
    // callers test IsSliding first.
    return direction == kQVVisualEffectDirectionLeft || direction == kQVVisualEffectDirectionRight
        ? r.width
        : r.height;
}

bool IsSliding(uint32_t direction)
{
    // A range test, so it counts on left and right being numbered between down and up. Another
    // direction numbered in that range would land in the default cases of the switches below,
    // which treat it as right.
    return direction >= kQVVisualEffectDirectionDown && direction <= kQVVisualEffectDirectionUp;
}

// How far the old picture has slid out (push and reveal move it alike): the
// offset along the span, the move, and the direction as a unit step.
struct Slide {
    // Never negative; dx and dy are this distance times the unit step, so at most one of them is
    // nonzero. Signed 64-bit fields let the sums with the rectangle's corner go negative.
    int64_t offset;
    int64_t dx;
    int64_t dy;
    int64_t step_x;
    int64_t step_y;
};

Slide SlideOld(QVRedrawSurface& surface, const QVGImage* old_image, const QVRectangle& r,
    uint32_t direction, uint32_t t, uint32_t T)
{
    // Grows from 0 to the whole span as t reaches T. For a width of 400 going left with t = 250
    // and T = 1000, o is 100, dx is -100, and the old picture is drawn 100 pixels left of its
    // place.
    int64_t o = uint16_t(Scale(Span(r, direction), t, T));
    Slide slide { o, 0, 0, 0, 0 };
    switch (direction) {
    case kQVVisualEffectDirectionDown:
        slide.step_y = 1;
        break;
    case kQVVisualEffectDirectionUp:
        slide.step_y = -1;
        break;
    case kQVVisualEffectDirectionLeft:
        slide.step_x = -1;
        break;
    // Right: the callers have already turned away directions that do not slide.
    default:
        slide.step_x = 1;
        break;
    }
    slide.dx = slide.step_x * o;
    slide.dy = slide.step_y * o;
    At(surface, old_image, r, r.x + slide.dx, r.y + slide.dy);
    return slide;
}

// A surface that keeps everything drawn through it within a rectangle:
// composites are cut to it, their source cut in proportion.
class ClippedSurface final : public QVRedrawSurface {
public:
    // The wrapped surface is held by reference and must outlive this object, which the frame
    // callbacks create on the stack for a single call. The clip is a copy.
    ClippedSurface(QVRedrawSurface& surface, const QVRectangle& clip)
        : m_surface(surface)
        , m_clip { clip.x, clip.y, clip.width, clip.height }
    {
    }
    bool LockContext(const QVGIntegerRectangle& area, QVGContext*& r_context) override
    {
        // Only the requested area is cut. The context comes from the wrapped surface, which is why
        // UnlockContext hands it straight back.
        return m_surface.LockContext(QVIntegerRectangleIntersect(area, m_clip), r_context);
    }
    void UnlockContext(QVGContext* context) override { m_surface.UnlockContext(context); }
    bool LockRaster(const QVGIntegerRectangle& area, QVGRaster& r_raster,
        QVGIntegerRectangle& r_locked) override
    {
        // The locked rectangle is the one the wrapped surface reports, and UnlockRaster must
        // return it unchanged, without cutting it again.
        return m_surface.LockRaster(QVIntegerRectangleIntersect(area, m_clip), r_raster, r_locked);
    }
    void UnlockRaster(const QVGIntegerRectangle& locked, const QVGRaster& raster) override
    {
        m_surface.UnlockRaster(locked, raster);
    }
    bool CompositeImage(const QVGRectangle& destination, const QVGImage* image,
        const QVGRectangle& source, float opacity, QVGBlendMode mode) override
    {
        // With a clip from x = 100 to 500 and an unscaled 400-wide image placed at x = 50, left is
        // 100 and right is 450; the source then starts at column 50 and is 350 wide.
        float left = std::max(destination.x, float(m_clip.x));
        float top = std::max(destination.y, float(m_clip.y));
        float right
            = std::min(destination.x + destination.width, float(m_clip.x) + float(m_clip.width));
        float bottom
            = std::min(destination.y + destination.height, float(m_clip.y) + float(m_clip.height));
        // Drawing wholly outside the clip is a success, not a failure: a push starts with the new
        // picture a full span away. An empty destination also leaves here, so the divisions below
        // never see a zero size.
        if (right <= left || bottom <= top) return true;
        // Source pixels per destination pixel, taken from the uncut rectangles. It is 1 for
        // pictures at full size and differs when a step scales one; using the cut sizes would
        // distort the picture at the clip's edge.
        float sx = source.width / destination.width;
        float sy = source.height / destination.height;
        QVGRectangle cut_source { source.x + (left - destination.x) * sx,
            source.y + (top - destination.y) * sy, (right - left) * sx, (bottom - top) * sy };
        return m_surface.CompositeImage(
            { left, top, right - left, bottom - top }, image, cut_source, opacity, mode);
    }

private:
    QVRedrawSurface& m_surface;
    QVGIntegerRectangle m_clip;
};

} // namespace

bool QVVisualEffectBarnDoor(const QVRectangle& r, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t t,
    uint32_t T)
{
    // Close lays the new picture down and narrows a centred strip of the old one; any other
    // direction widens a strip of the new one over the old. At a quarter of the time and a width
    // of 400, close leaves old pixels from 50 to 350, while opening shows new ones from 150 to
    // 250. The full picture has to be drawn first, as the strip goes over it.
    uint32_t half = uint32_t(r.width >> 1);
    if (direction == kQVVisualEffectDirectionClose) {
        Full(surface, new_image, r);
        InPlace(surface, old_image, r, r.x + Scale(half, t, T), r.y, Scale(r.width, T - t, T),
            r.height);
    } else {
        Full(surface, old_image, r);
        InPlace(surface, new_image, r, r.x + Scale(half, T - t, T), r.y, Scale(r.width, t, T),
            r.height);
    }
    return true;
}

bool QVVisualEffectCheckerboard(const QVRectangle& r, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t, uint32_t t, uint32_t T)
{
    Full(surface, old_image, r);
    // The strip height grows to 128, the distance between strips in a column, so at the end the
    // strips meet. At half time it is 64, which gives the even checkerboard.
    uint16_t s = uint16_t(Scale(128, t, T));
    int32_t start = 0;
    for (int32_t column = 0; column < int32_t(r.width); column += 64) {
        // In the shifted columns the first strip starts at row -64, above the rectangle. It comes
        // into view only once s passes 64, and the clipping surface cuts off the part above.
        for (int32_t row = start; row < int32_t(r.height); row += 128)
            InPlace(surface, new_image, r, r.x + column, r.y + row, 64, s);
        // Neighbouring columns are half a period apart, so their squares alternate.
        start = start == 0 ? -64 : 0;
    }
    return true;
}

bool QVVisualEffectDissolve(const QVRectangle& r, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t, uint32_t t, uint32_t T)
{
    // The old picture keeps full opacity and only the new one fades in above it. For opaque
    // pictures at a quarter of the time this gives three quarters old and one quarter new.
    Full(surface, old_image, r, kQVGBlendModeSourceOver);
    Full(surface, new_image, r, kQVGBlendModeSourceOver, Progress(t, T));
    return true;
}

bool QVVisualEffectIris(const QVRectangle& r, QVRedrawSurface& surface, const QVGImage* old_image,
    const QVGImage* new_image, uint32_t direction, uint32_t t, uint32_t T)
{
    // The barn door's scheme on both axes, in floating point and truncated. Opening a 400 by 300
    // rectangle at a quarter of the time puts a 100 by 75 window of the new picture at offset
    // (150, 112).
    float p = Progress(t, T);
    float half_width = float(r.width >> 1);
    float half_height = float(r.height >> 1);
    if (direction == kQVVisualEffectDirectionClose) {
        Full(surface, new_image, r);
        InPlace(surface, old_image, r, r.x + int64_t(half_width * p),
            r.y + int64_t(half_height * p), int64_t(float(r.width) * (1 - p)),
            int64_t(float(r.height) * (1 - p)));
    } else {
        Full(surface, old_image, r);
        InPlace(surface, new_image, r, r.x + int64_t(half_width * (1 - p)),
            r.y + int64_t(half_height * (1 - p)), int64_t(float(r.width) * p),
            int64_t(float(r.height) * p));
    }
    return true;
}

bool QVVisualEffectPush(const QVRectangle& r, QVRedrawSurface& surface, const QVGImage* old_image,
    const QVGImage* new_image, uint32_t direction, uint32_t t, uint32_t T)
{
    // A direction that does not slide draws nothing and still reports success.
    if (!IsSliding(direction)) return true;
    // Going left across 400 pixels with an offset of 100, the old picture sits at -100 and the new
    // one at -100 + 400 = 300, so their edges touch throughout.
    Slide slide = SlideOld(surface, old_image, r, direction, t, T);
    // The new picture follows the old one in, a whole span behind it.
    At(surface, new_image, r, r.x + slide.dx - slide.step_x * r.width,
        r.y + slide.dy - slide.step_y * r.height);
    return true;
}

bool QVVisualEffectReveal(const QVRectangle& r, QVRedrawSurface& surface, const QVGImage* old_image,
    const QVGImage* new_image, uint32_t direction, uint32_t t, uint32_t T)
{
    if (!IsSliding(direction)) return true;
    Slide slide = SlideOld(surface, old_image, r, direction, t, T);
    // The new picture stays still and shows only in the strip the old one has vacated. Going up in
    // a height of 300 with an offset of 75, the old picture rises 75 rows and the strip covers
    // rows 225 to 299, so the two never overlap.
    int64_t o = slide.offset;
    switch (direction) {
    case kQVVisualEffectDirectionDown:
        InPlace(surface, new_image, r, r.x, r.y, r.width, o);
        break;
    case kQVVisualEffectDirectionUp:
        InPlace(surface, new_image, r, r.x, r.y + r.height - o, r.width, o);
        break;
    case kQVVisualEffectDirectionLeft:
        InPlace(surface, new_image, r, r.x + r.width - o, r.y, o, r.height);
        break;
    default:
        InPlace(surface, new_image, r, r.x, r.y, o, r.height);
        break;
    }
    return true;
}

bool QVVisualEffectScroll(const QVRectangle& r, QVRedrawSurface& surface, const QVGImage* old_image,
    const QVGImage* new_image, uint32_t direction, uint32_t t, uint32_t T)
{
    // The old picture does not move here, and the new one slides over it, so it must be drawn
    // first. It is also all that is drawn when the direction does not slide.
    Full(surface, old_image, r);
    if (!IsSliding(direction)) return true;
    // Going down in a height of 300 at a quarter of the time, o is 75 and the new picture's top is
    // at -225, so its lowest 75 rows show at the top of the rectangle.
    int64_t o = int64_t(float(Span(r, direction)) * Progress(t, T));
    switch (direction) {
    case kQVVisualEffectDirectionDown:
        At(surface, new_image, r, r.x, r.y + o - r.height);
        break;
    case kQVVisualEffectDirectionUp:
        At(surface, new_image, r, r.x, r.y + r.height - o);
        break;
    case kQVVisualEffectDirectionLeft:
        At(surface, new_image, r, r.x + r.width - o, r.y);
        break;
    default:
        At(surface, new_image, r, r.x + o - r.width, r.y);
        break;
    }
    return true;
}

bool QVVisualEffectShrink(const QVRectangle& r, QVRedrawSurface& surface, const QVGImage* old_image,
    const QVGImage* new_image, uint32_t direction, uint32_t t, uint32_t T)
{
    int64_t H = r.height;
    // The height left to the old picture, which is squeezed into it rather than cut. With bottom
    // it ends at the lower edge, with top it starts at the upper one.
    int64_t h = uint16_t(H - Scale(r.height, t, T));
    int64_t f = h;
    if (direction == kQVVisualEffectDirectionBottom)
        f = H - h;
    else if (direction == kQVVisualEffectDirectionCenter)
        f = (H - h) / 2;
    else if (direction == kQVVisualEffectDirectionTop)
        f = 0;
    Scaled(surface, old_image, r, r.x, r.y + f, r.width, h);
    // The new picture fills only the bands above and below the old one. For center with H = 300
    // and h = 225, f is 37: the upper band has 37 rows and the lower one starts at row 262 with
    // 38, taking the odd row.
    if (f > 0) InPlace(surface, new_image, r, r.x, r.y, r.width, f);
    if (h + f < H) InPlace(surface, new_image, r, r.x, r.y + h + f, r.width, H - h - f);
    return true;
}

bool QVVisualEffectStretch(const QVRectangle& r, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t t,
    uint32_t T)
{
    int64_t H = r.height;
    // The new picture's height, 0 at the start, when only the old one is drawn.
    int64_t g = uint16_t(Scale(r.height, t, T));
    // Any direction but bottom and center grows from the top.
    int64_t f = 0;
    // Bottom keeps the new picture's lower edge on the rectangle's. Center with H = 300 and g = 75
    // puts it at row 112, its whole content squeezed into 75 rows.
    if (direction == kQVVisualEffectDirectionBottom)
        f = H - g;
    else if (direction == kQVVisualEffectDirectionCenter)
        f = (H - g) / 2;
    Full(surface, old_image, r);
    Scaled(surface, new_image, r, r.x, r.y + f, r.width, g);
    return true;
}

bool QVVisualEffectVenetianBlinds(const QVRectangle& r, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t, uint32_t t, uint32_t T)
{
    Full(surface, old_image, r);
    // Each slat uncovers from its top edge until it is 64 rows high and meets the next. In a
    // height of 100 the second slat would end at row 128; the clipping surface cuts the rest.
    uint16_t s = uint16_t(Scale(64, t, T));
    for (int32_t row = 0; row < int32_t(r.height); row += 64)
        InPlace(surface, new_image, r, r.x, r.y + row, r.width, s);
    return true;
}

bool QVVisualEffectWipe(const QVRectangle& r, QVRedrawSurface& surface, const QVGImage* old_image,
    const QVGImage* new_image, uint32_t direction, uint32_t t, uint32_t T)
{
    if (!IsSliding(direction)) return true;
    // Both pictures stay still and only the border between them moves. The two strips share the
    // rectangle without overlapping: going right with W = 400 and o = 100, the new one has columns
    // 0 to 99 and the old one the other 300.
    int64_t o = uint16_t(Scale(Span(r, direction), t, T));
    int64_t W = r.width;
    int64_t H = r.height;
    switch (direction) {
    case kQVVisualEffectDirectionDown:
        InPlace(surface, old_image, r, r.x, r.y + o, W, H - o);
        InPlace(surface, new_image, r, r.x, r.y, W, o);
        break;
    case kQVVisualEffectDirectionUp:
        InPlace(surface, old_image, r, r.x, r.y, W, H - o);
        InPlace(surface, new_image, r, r.x, r.y + H - o, W, o);
        break;
    case kQVVisualEffectDirectionLeft:
        InPlace(surface, old_image, r, r.x, r.y, W - o, H);
        InPlace(surface, new_image, r, r.x + W - o, r.y, o, H);
        break;
    default:
        InPlace(surface, old_image, r, r.x + o, r.y, W - o, H);
        InPlace(surface, new_image, r, r.x, r.y, o, H);
        break;
    }
    return true;
}

bool QVVisualEffectZoom(const QVRectangle& r, QVRedrawSurface& surface, const QVGImage* old_image,
    const QVGImage* new_image, uint32_t direction, uint32_t t, uint32_t T)
{
    float p = Progress(t, T);
    int64_t W = r.width;
    int64_t H = r.height;
    // Open and out grow the new picture from the centre; every other direction shrinks the old one
    // into it, over the new. Both are scaled whole, where the iris uncovers its picture in place.
    if (direction == kQVVisualEffectDirectionOpen || direction == kQVVisualEffectDirectionOut) {
        Full(surface, old_image, r);
        int64_t w = int64_t(float(W) * p);
        int64_t h = int64_t(float(H) * p);
        // Half of what is left over goes on each side, an odd pixel to the right or bottom. For
        // 400 by 300 at a quarter of the time, the 100 by 75 picture lands at offset (150, 112).
        Scaled(surface, new_image, r, r.x + ((W - w) >> 1), r.y + ((H - h) >> 1), w, h);
    } else {
        Full(surface, new_image, r);
        int64_t w = int64_t(float(W) * (1 - p));
        int64_t h = int64_t(float(H) * (1 - p));
        Scaled(surface, old_image, r, r.x + ((W - w) >> 1), r.y + ((H - h) >> 1), w, h);
    }
    return true;
}

QVVisualEffectStep QVVisualEffectStepForKind(uint32_t kind)
{
    switch (kind) {
    case kQVVisualEffectBarnDoor:
        return QVVisualEffectBarnDoor;
    case kQVVisualEffectCheckerboard:
        return QVVisualEffectCheckerboard;
    case kQVVisualEffectDissolve:
        return QVVisualEffectDissolve;
    case kQVVisualEffectIris:
        return QVVisualEffectIris;
    case kQVVisualEffectPush:
        return QVVisualEffectPush;
    case kQVVisualEffectReveal:
        return QVVisualEffectReveal;
    case kQVVisualEffectScroll:
        return QVVisualEffectScroll;
    case kQVVisualEffectShrink:
        return QVVisualEffectShrink;
    case kQVVisualEffectStretch:
        return QVVisualEffectStretch;
    case kQVVisualEffectVenetianBlinds:
        return QVVisualEffectVenetianBlinds;
    case kQVVisualEffectWipe:
        return QVVisualEffectWipe;
    case kQVVisualEffectZoom:
        return QVVisualEffectZoom;
    default:
        // An unknown kind has no step, and QVVisualEffectRenderStep turns this null into a failed
        // frame.
        return nullptr;
    }
}

uint32_t QVVisualEffectDuration(uint32_t rate, uint32_t speed, uint32_t kind)
{
    // The slowest speed counts as 1, the next as 2 and so on. Lower values also count as 1; the
    // comparison comes first because the unsigned subtraction would wrap for them.
    uint32_t steps
        = speed > kQVVisualEffectSpeedVerySlow - 1 ? speed - (kQVVisualEffectSpeedVerySlow - 1) : 1;
    // At least 1 even when the rate is smaller than the divisor, since the steps divide by the
    // duration. A rate of 2000 at the second speed gives 1000, and 2000 for a dissolve.
    uint32_t duration = std::max<uint32_t>(rate / steps, 1);
    return kind == kQVVisualEffectDissolve ? duration * 2 : duration;
}

bool QVVisualEffectRenderStart(QVRedrawSurface& surface, QVGRegion*, void* context)
{
    // The context must point to a QVVisualEffectFrame. Only its rectangle and old picture are used
    // here, and a null picture leaves the surface as it is.
    const auto* frame = static_cast<const QVVisualEffectFrame*>(context);
    ClippedSurface clipped(surface, frame->rect);
    Full(clipped, frame->old_image, frame->rect);
    return true;
}

bool QVVisualEffectRenderStep(QVRedrawSurface& surface, QVGRegion*, void* context)
{
    const auto* frame = static_cast<const QVVisualEffectFrame*>(context);
    QVVisualEffectStep step = QVVisualEffectStepForKind(frame->kind);
    // Checked before anything is drawn, so a frame of an unknown kind leaves the surface
    // untouched.
    if (step == nullptr) return false;
    ClippedSurface clipped(surface, frame->rect);
    // A zero duration becomes 1 because the steps divide by it. The elapsed time passes through as
    // it is and must not exceed the duration: some steps subtract it in unsigned arithmetic.
    return step(frame->rect, clipped, frame->old_image, frame->new_image, frame->direction,
        frame->elapsed, std::max<uint32_t>(frame->duration, 1));
}
