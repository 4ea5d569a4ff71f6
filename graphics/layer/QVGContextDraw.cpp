// Drawing through a context: its current path, fills and strokes, pixels and
// images, and the paints, gradients and dashes its state fills and strokes
// with.

#include "QVGLayerInternal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

// Builds one current path per context and paints it, or an image, onto the top layer's canvas. The
// path-building calls run through WithPath, which makes the path on first use; filling, stroking
// and clipping read it together with the state and then give it to ConsumePath. Paints, opacities
// and dashes are turned into a kit paint only at the moment of drawing, so a setter called after
// the path was built still counts. A failed paint, path or draw clears valid, after which nothing
// more is drawn.
bool IsUsable(const QVGContext* context)
{
    return context != nullptr && context->valid;
}

kit::Canvas& Canvas(const QVGContext* context)
{
    return *context->layer->canvas;
}

// A new current path: the spare one emptied when there is one.
bool NewPath(QVGContext* context)
{
    // The new path is written straight into context->path, and the callers store the result as the
    // context's valid flag.
    if (context->spare_path == nullptr) return QVGPathCreateMutable(context->path);
    context->path = context->spare_path;
    context->spare_path = nullptr;
    return true;
}

// Runs a path operation on the current path, made on first use; validity
// follows the path's.
template<typename Operation>
void WithPath(QVGContext* context, Operation operation)
{
    if (!IsUsable(context)) return;
    if (context->path == nullptr) {
        context->valid = NewPath(context);
        if (!context->valid) return;
    }
    operation(context->path);
    // A failed path operation makes the whole context invalid, so a caller can run a series of
    // them and test once at the end.
    context->valid = QVGPathIsValid(context->path);
}

// The drawn path is emptied and kept for the next one, keeping its storage,
// unless another holder shares it.
void ConsumePath(QVGContext* context)
{
    QVGPath* path = context->path;
    context->path = nullptr;
    // Resetting a path that someone else references would empty theirs too, so such a path is
    // released instead and NewPath makes a fresh one next time.
    if (context->spare_path == nullptr && path->references == 1 && path->is_mutable) {
        path->path->reset();
        path->valid = true;
        context->spare_path = path;
        return;
    }
    QVGPathRelease(path);
}

// Returns false only for a real failure. A state without a stroke paint returns true with r_draws
// false, so that the caller succeeds without drawing; QVGContextSetupFill follows the same
// contract.
bool SetupStroke(QVGContext* context, kit::Paint& r_paint, bool& r_draws)
{
    QVGState* state = context->state;
    r_draws = state->stroke_paint != nullptr;
    if (!r_draws) return true;
    if (!QVGContextSetupPaint(context, state->stroke_paint, state->stroke_opacity, state->stroke_paint_style, r_paint))
        return false;
    // Dashes with a count of 0 merely remember a phase, so the line is drawn solid.
    if (state->dashes != nullptr && state->dashes->count != 0) {
        // The kit needs an even number of intervals: an odd pattern is doubled.
        uint32_t count = state->dashes->count;
        uint32_t intervals = count % 2 == 0 ? count : count * 2;
        std::vector<float> lengths(intervals);
        // The index wraps round the pattern: lengths 3, 1, 2 become 3, 1, 2, 3, 1, 2, so the
        // second round has dashes where the first had gaps.
        for (uint32_t index = 0; index < intervals; index++) lengths[index] = state->dashes->lengths[index % count];
        r_paint.dash = kit::DashEffect::Make(lengths.data(), int(intervals), state->dashes->phase);
        if (r_paint.dash == nullptr) return false;
    } else {
        r_paint.dash = nullptr;
    }
    r_paint.stroke_width = state->stroke_width;
    r_paint.miter_limit = state->miter_limit;
    switch (state->join_style) {
    case kQVGJoinStyleBevel: r_paint.join = kit::Join::kBevel; break;
    case kQVGJoinStyleRound: r_paint.join = kit::Join::kRound; break;
    default: r_paint.join = kit::Join::kMiter; break;
    }
    switch (state->cap_style) {
    case kQVGCapStyleRound: r_paint.cap = kit::Cap::kRound; break;
    case kQVGCapStyleSquare: r_paint.cap = kit::Cap::kSquare; break;
    default: r_paint.cap = kit::Cap::kButt; break;
    }
    r_paint.style = kit::Paint::Style::kStroke;
    return true;
}

// Shared by filling and clipping. The rule is written onto the path just before use, so the one in
// force at that moment counts, not the one set while the path was being built.
kit::Path& FillPath(QVGContext* context)
{
    kit::Path& path = *context->path->path;
    path.setFillType(context->state->fill_rule == kQVGFillRuleNonZero ? kit::FillType::kWinding
                                                                      : kit::FillType::kEvenOdd);
    return path;
}

bool DoFill(QVGContext* context)
{
    kit::Paint paint;
    bool draws;
    if (!QVGContextSetupFill(context, paint, draws)) return false;
    if (draws) Canvas(context).drawPath(FillPath(context), paint);
    return true;
}

bool DoStroke(QVGContext* context)
{
    kit::Paint paint;
    bool draws;
    if (!SetupStroke(context, paint, draws)) return false;
    if (draws) Canvas(context).drawPath(*context->path->path, paint);
    return true;
}

// Decides how src is read: not at all for kWhole, as the area to draw for kSourceRect, and as the
// centre piece for kNineSlice.
enum class BitmapDraw : uint8_t { kWhole, kSourceRect, kNineSlice };

// src may be null only for kWhole, as the other two kinds dereference it. The result can be true
// with nothing drawn, when a mask meets a state that has no fill paint.
bool DrawBitmap(QVGContext* context, const kit::Bitmap& bitmap, BitmapDraw kind, const QVGRectangle* src,
    const QVGRectangle& dst, QVGImageFilter filter)
{
    QVGState* state = context->state;
    kit::Canvas& canvas = Canvas(context);
    // 1. A mask tinted by the fill, or the pixels at the state's opacity.
    kit::Paint paint;
    // An alpha-only bitmap has no colour of its own, so it takes the fill's paint and the fill
    // opacity, while other bitmaps use the state's general opacity.
    if (bitmap.colorType() == kit::ColorType::kAlpha8) {
        bool draws;
        if (!QVGContextSetupFill(context, paint, draws)) return false;
        if (!draws) return true;
    } else {
        paint.setAlpha(QVGScaleAlpha(255, state->opacity));
        paint.blend_mode = QVGBlendModeToKit(state->blend_mode);
    }
    // 2. Filtering only where pixels are resampled.
    const kit::Matrix& matrix = canvas.getTotalMatrix();
    // Stays true for rotated or skewed matrices, which enter neither branch below.
    bool resampled = true;
    if (matrix.isTranslate()) {
        resampled = false;
    } else if (matrix.isScaleTranslate()) {
        kit::Rect device = matrix.mapRect({ dst.x, dst.y, dst.x + dst.width, dst.y + dst.height });
        // For a nine-slice, src is the centre and not the drawn area, so the whole bitmap's size
        // is compared. An image 100 pixels wide drawn 50 wide under a scale of 2 covers 100 device
        // pixels and, if the height matches too, needs no filter; rounding lets 99.7 pass as 100.
        float source_width = src != nullptr && kind == BitmapDraw::kSourceRect ? src->width : float(bitmap.width());
        float source_height = src != nullptr && kind == BitmapDraw::kSourceRect ? src->height : float(bitmap.height());
        if (std::round(device.width()) == source_width && std::round(device.height()) == source_height)
            resampled = false;
    }
    if (!resampled) {
        paint.filter_quality = kit::FilterQuality::kNone;
        paint.antialias = false;
    } else {
        bool known;
        kit::FilterQuality quality = QVGImageFilterToKit(filter, known);
        // An unknown filter leaves the paint as it was set up above. A known one also decides
        // about antialiasing, overriding what a tinted mask took from the state.
        if (known) {
            paint.filter_quality = quality;
            paint.antialias = quality == kit::FilterQuality::kMedium || quality == kit::FilterQuality::kHigh;
        }
    }
    // 3. The draw.
    kit::Rect target { dst.x, dst.y, dst.x + dst.width, dst.y + dst.height };
    switch (kind) {
    case BitmapDraw::kSourceRect:
        canvas.drawBitmapRect(bitmap, { src->x, src->y, src->x + src->width, src->y + src->height }, target, &paint);
        break;
    case BitmapDraw::kNineSlice: {
        // The centre is rounded inwards to whole pixels: x 2.3 with a width of 5 spans 2.3 to 7.3
        // and becomes 3 to 7.
        kit::IRect center { int32_t(std::ceil(src->x)), int32_t(std::ceil(src->y)),
            int32_t(std::floor(src->x + src->width)), int32_t(std::floor(src->y + src->height)) };
        canvas.drawBitmapNine(bitmap, center, target, &paint);
        break;
    }
    case BitmapDraw::kWhole:
        canvas.drawBitmapRect(bitmap, { 0, 0, float(bitmap.width()), float(bitmap.height()) }, target, &paint);
        break;
    }
    return true;
}

// An invalid image is ignored and leaves the context valid, while a draw that fails makes the
// context invalid.
void DrawImage(QVGContext* context, const QVGImage* image, BitmapDraw kind, const QVGRectangle* src,
    const QVGRectangle& dst, QVGImageFilter filter)
{
    if (!IsUsable(context) || !QVGImageIsValid(image)) return;
    context->valid = DrawBitmap(context, image->bitmap, kind, src, dst, filter);
}

// ---- paints on the state ---------------------------------------------------

enum class Target : uint8_t { kFill, kStroke };

QVGPaint*& PaintOf(QVGContext* context, Target target)
{
    return target == Target::kFill ? context->state->fill_paint : context->state->stroke_paint;
}

// Installs a newly made paint (or clears valid when it could not be made).
void Install(QVGContext* context, Target target, bool made, QVGPaint* paint)
{
    if (!made) {
        context->valid = false;
        return;
    }
    // Several setters make their paint without testing valid, so an invalid context can arrive
    // here. Install owns the reference it is given and must release it when it does not store it.
    if (!context->valid) {
        QVGPaintRelease(paint);
        return;
    }
    QVGPaint*& slot = PaintOf(context, target);
    // Only this state's reference to the old paint goes; the saved states beneath hold their own.
    QVGPaintRelease(slot);
    slot = paint;
}

// Makes the gradient at unit size, along x from 0 to 1, out to radius 1, or as a sweep about the
// origin, and leaves its placing to transform. A repeat count of 0 is treated as 1. The context
// need not be valid, since Install sorts that out.
void SetGradient(QVGContext* context, Target target, QVGGradientFunction function, const float* offsets,
    const QVGColor* colors, uint32_t count, const QVGGradientOptions& options, const QVGAffineTransform& transform,
    QVGImageFilter filter)
{
    if (context == nullptr) return;
    QVGPaint* paint = nullptr;
    QVGGradientStops* stops = nullptr;
    // 1. What the kit cannot draw goes to the legacy shader.
    if (function > kQVGGradientFunctionConical || filter != kQVGImageFilterNone) {
        // The paint is tried only if the stops could be made. This function's own reference to the
        // stops is dropped either way.
        bool made = QVGGradientStopsCreate(offsets, colors, count, stops)
            && QVGLegacyGradientPaintCreate(function, stops, options.mirror, options.wrap, options.repeat_count,
                transform, filter, paint);
        QVGGradientStopsRelease(stops);
        Install(context, target, made, paint);
        return;
    }
    // 2. The kit's gradient over the unit length, repeated by wrapping.
    QVGGradientSpread spread = options.wrap ? kQVGGradientSpreadRepeat : kQVGGradientSpreadPad;
    uint32_t copies = options.repeat_count == 0 ? 1 : options.repeat_count;
    float extent = 1;
    bool made;
    if (copies == 1 && !options.mirror) {
        // 3. One copy as given.
        made = QVGGradientStopsCreate(offsets, colors, count, stops);
    } else {
        // 4. The ramp repeated inside the unit length; mirrored copies run
        // backwards.
        if (options.wrap && options.mirror && function != kQVGGradientFunctionConical) {
            // Wrapping already repeats whatever lies within the extent, so one forward and one
            // backward copy are enough. With a repeat count of 4 the pair covers 0 to 0.5 and
            // wrapping fills the rest; with a count of 1 it covers 0 to 2. A sweep is given no
            // extent that could be shortened, so the conical case writes out its copies.
            extent = float(2.0 / double(copies));
            copies = 2;
        }
        std::vector<float> repeated_offsets;
        std::vector<QVGColor> repeated_colors;
        try {
            // A failed allocation here is turned into a cleared valid flag like other failures.
            // Neither stops nor paint exist yet, so there is nothing to release.
            repeated_offsets.resize(size_t(count) * copies);
            repeated_colors.resize(size_t(count) * copies);
        } catch (const std::bad_alloc&) {
            context->valid = false;
            return;
        }
        float step = 1.0f / float(copies);
        for (uint32_t copy = 0; copy < copies; copy++) {
            float start = float(copy) * step;
            bool backwards = options.mirror && copy % 2 == 1;
            for (uint32_t index = 0; index < count; index++) {
                size_t entry = size_t(copy) * count + index;
                if (!backwards) {
                    repeated_colors[entry] = colors[index];
                    // Unmirrored copies follow one another directly: offsets 0 and 1 in two copies
                    // become 0, 0.5 and 0.5, 1, and the shared 0.5 makes a hard edge from the last
                    // colour back to the first.
                    repeated_offsets[entry] = offsets[index] * step + start;
                } else {
                    // Reading the stops from the end and flipping each offset keeps the offsets
                    // rising: 0, 0.25, 1 in two mirrored copies becomes 0, 0.125, 0.5 and then
                    // 0.5, 0.875, 1.
                    repeated_colors[entry] = colors[count - 1 - index];
                    repeated_offsets[entry] = (1 - offsets[count - 1 - index]) * step + start;
                }
            }
        }
        made = QVGGradientStopsCreate(repeated_offsets.data(), repeated_colors.data(), count * copies, stops);
    }
    // 5. Linear along x, radial to the extent, sweep about the origin.
    if (made) {
        switch (function) {
        case kQVGGradientFunctionLinear:
            made = QVGLinearGradientPaintCreate({ 0, 0 }, { extent, 0 }, stops, spread, transform, paint);
            break;
        case kQVGGradientFunctionRadial:
            made = QVGRadialGradientPaintCreate({ 0, 0 }, extent, stops, spread, transform, paint);
            break;
        default: made = QVGSweepGradientPaintCreate({ 0, 0 }, stops, spread, transform, paint); break;
        }
    }
    QVGGradientStopsRelease(stops);
    Install(context, target, made, paint);
}

bool SameDashes(const QVGDashes* dashes, float phase, const float* lengths, uint32_t count)
{
    // A missing array cannot be compared, so it counts as different and the outcome is left to
    // QVGDashesCreate.
    if (count != 0 && lengths == nullptr) return false;
    // No dashes at all are the same as none at phase 0.
    if (dashes == nullptr) return count == 0 && phase == 0;
    if (dashes->phase != phase || dashes->count != count) return false;
    return count == 0 || std::equal(lengths, lengths + count, dashes->lengths);
}

void SetDashes(QVGContext* context, float phase, const float* lengths, uint32_t count)
{
    // Lines set the same dashes (most often none) again and again.
    if (SameDashes(context->state->dashes, phase, lengths, count)) return;
    // The new dashes are made before the old ones are released, because lengths may point into the
    // old ones, as it does when only the phase changes.
    QVGDashes* dashes = nullptr;
    context->valid = QVGDashesCreate(phase, lengths, count, dashes);
    QVGDashesRelease(context->state->dashes);
    context->state->dashes = dashes;
}

} // namespace

// ---- paint set-up ----------------------------------------------------------

bool QVGContextSetupPaint(QVGContext* context, const QVGPaint* paint, float opacity, QVGPaintStyle style,
    kit::Paint& r_paint)
{
    // The paint must not be null; SetupStroke and QVGContextSetupFill test for that first. Apply
    // has to come before the rest, as the lines below scale or replace what it puts into r_paint.
    if (!paint->Apply(r_paint)) return false;
    // Without the hook a stippled style sets no filter here and the paint is used as Apply left
    // it.
    if (style == kQVGPaintStyleStippled && g_qvg_paint_hooks.make_stipple_filter != nullptr)
        r_paint.mask_filter = g_qvg_paint_hooks.make_stipple_filter();
    // The opacity scales the paint's own alpha and does not replace it: an alpha of 128 at opacity
    // 0.5 comes to about 64.
    r_paint.setAlpha(QVGScaleAlpha(r_paint.alpha(), opacity));
    r_paint.antialias = context->state->antialias;
    r_paint.blend_mode = QVGBlendModeToKit(context->state->blend_mode);
    return true;
}

bool QVGContextSetupFill(QVGContext* context, kit::Paint& r_paint, bool& r_draws)
{
    QVGState* state = context->state;
    r_draws = state->fill_paint != nullptr;
    if (!r_draws) return true;
    if (!QVGContextSetupPaint(context, state->fill_paint, state->fill_opacity, state->fill_paint_style, r_paint))
        return false;
    r_paint.style = kit::Paint::Style::kFill;
    return true;
}

// ---- the current path ------------------------------------------------------

void QVGContextBeginPath(QVGContext* context)
{
    if (!IsUsable(context)) return;
    // Beginning while an unfinished path exists is an error, not a restart. The call is optional,
    // since WithPath makes a path when there is none.
    if (context->path != nullptr) {
        context->valid = false;
        return;
    }
    context->valid = NewPath(context);
}

void QVGContextAddRectangle(QVGContext* context, const QVGRectangle& rect)
{
    WithPath(context, [&](QVGPath* path) { QVGPathAddRectangle(path, rect); });
}

void QVGContextAddRoundedRectangle(QVGContext* context, const QVGRectangle& rect, float radius_x, float radius_y)
{
    WithPath(context, [&](QVGPath* path) { QVGPathAddRoundedRectangle(path, rect, radius_x, radius_y); });
}

void QVGContextAddEllipse(QVGContext* context, const QVGPoint& centre, const QVGSize& radii, float rotation)
{
    WithPath(context, [&](QVGPath* path) { QVGPathAddEllipse(path, centre, radii, rotation); });
}

void QVGContextAddArc(QVGContext* context, const QVGPoint& centre, const QVGSize& radii, float rotation,
    float start_angle, float end_angle)
{
    WithPath(context, [&](QVGPath* path) { QVGPathAddArc(path, centre, radii, rotation, start_angle, end_angle); });
}

void QVGContextAddSector(QVGContext* context, const QVGPoint& centre, const QVGSize& radii, float rotation,
    float start_angle, float end_angle)
{
    WithPath(context, [&](QVGPath* path) { QVGPathAddSector(path, centre, radii, rotation, start_angle, end_angle); });
}

void QVGContextAddSegment(QVGContext* context, const QVGPoint& centre, const QVGSize& radii, float rotation,
    float start_angle, float end_angle)
{
    WithPath(context, [&](QVGPath* path) { QVGPathAddSegment(path, centre, radii, rotation, start_angle, end_angle); });
}

void QVGContextAddLine(QVGContext* context, const QVGPoint& from, const QVGPoint& to)
{
    WithPath(context, [&](QVGPath* path) { QVGPathAddLine(path, from, to); });
}

void QVGContextAddPolygon(QVGContext* context, const QVGPoint* points, uint32_t count)
{
    WithPath(context, [&](QVGPath* path) { QVGPathAddPolygon(path, points, count); });
}

void QVGContextAddPolyline(QVGContext* context, const QVGPoint* points, uint32_t count)
{
    WithPath(context, [&](QVGPath* path) { QVGPathAddPolyline(path, points, count); });
}

void QVGContextAddPath(QVGContext* context, const QVGPath* other)
{
    WithPath(context, [&](QVGPath* path) { QVGPathAddPath(path, other); });
}

// A dot is a square of 0.25 user units with its corner, not its centre, at the point, so it grows
// and shrinks with the transform.
void QVGContextAddDot(QVGContext* context, const QVGPoint& point)
{
    WithPath(context, [&](QVGPath* path) { QVGPathAddRectangle(path, { point.x, point.y, 0.25f, 0.25f }); });
}

void QVGContextMoveTo(QVGContext* context, const QVGPoint& point)
{
    WithPath(context, [&](QVGPath* path) { QVGPathMoveTo(path, point); });
}

void QVGContextLineTo(QVGContext* context, const QVGPoint& point)
{
    WithPath(context, [&](QVGPath* path) { QVGPathLineTo(path, point); });
}

void QVGContextQuadraticTo(QVGContext* context, const QVGPoint& control, const QVGPoint& end)
{
    WithPath(context, [&](QVGPath* path) { QVGPathQuadraticTo(path, control, end); });
}

void QVGContextCubicTo(QVGContext* context, const QVGPoint& control1, const QVGPoint& control2, const QVGPoint& end)
{
    WithPath(context, [&](QVGPath* path) { QVGPathCubicTo(path, control1, control2, end); });
}

void QVGContextArcTo(QVGContext* context, const QVGSize& radii, float rotation, bool large_arc, bool sweep,
    const QVGPoint& end)
{
    WithPath(context, [&](QVGPath* path) { QVGPathArcTo(path, radii, rotation, large_arc, sweep, end); });
}

void QVGContextCloseSubpath(QVGContext* context)
{
    WithPath(context, [&](QVGPath* path) { QVGPathCloseSubpath(path); });
}

// The current path is neither used up nor replaced. A copy that turns out invalid makes the
// context invalid as well.
void QVGContextCopyPath(QVGContext* context, QVGPath*& r_path)
{
    r_path = nullptr;
    if (!IsUsable(context)) return;
    QVGPathCopy(context->path, r_path);
    context->valid = QVGPathIsValid(r_path);
}

// ---- fill, stroke, clip ----------------------------------------------------

bool QVGContextFill(QVGContext* context)
{
    // Calling without a path is refused but is not an error: the result is false and valid stays
    // as it was.
    if (!IsUsable(context) || context->path == nullptr) return false;
    context->valid = DoFill(context);
    // A state without a fill paint counts as success, so its path is used up too; after a failure
    // the path stays.
    if (context->valid) ConsumePath(context);
    return context->valid;
}

bool QVGContextStroke(QVGContext* context)
{
    if (!IsUsable(context) || context->path == nullptr) return false;
    context->valid = DoStroke(context);
    if (context->valid) ConsumePath(context);
    return context->valid;
}

// The stroke is drawn after the fill and so lies on top of it. The path is consumed once, at the
// end; calling QVGContextFill and then QVGContextStroke would not do the same, as the second call
// would find no path.
bool QVGContextFillAndStroke(QVGContext* context)
{
    if (!IsUsable(context) || context->path == nullptr) return false;
    context->valid = DoFill(context) && DoStroke(context);
    if (context->valid) ConsumePath(context);
    return context->valid;
}

// Narrows the clip to the area a fill would cover, fill rule included, and uses up the path. A
// save beforehand lets a restore bring the earlier clip back.
void QVGContextClipToPath(QVGContext* context)
{
    if (!IsUsable(context) || context->path == nullptr) return;
    Canvas(context).clipPath(FillPath(context), kit::ClipOp::kIntersect, context->state->antialias);
    ConsumePath(context);
}

// ---- pixels and images -----------------------------------------------------

void QVGContextDrawPixels(QVGContext* context, const QVGRaster& raster, const QVGRectangle& dst, QVGImageFilter filter)
{
    if (!IsUsable(context)) return;
    kit::Bitmap bitmap;
    // A raster that cannot be wrapped makes the context invalid, whereas DrawImage just ignores an
    // invalid image.
    context->valid = QVGRasterToBitmap(raster, kQVGRasterModeWrap, bitmap)
        && DrawBitmap(context, bitmap, BitmapDraw::kWhole, nullptr, dst, filter);
}

void QVGContextDrawImage(QVGContext* context, const QVGImage* image, const QVGRectangle& dst, QVGImageFilter filter)
{
    DrawImage(context, image, BitmapDraw::kWhole, nullptr, dst, filter);
}

void QVGContextDrawRectOfImage(QVGContext* context, const QVGImage* image, const QVGRectangle& src,
    const QVGRectangle& dst, QVGImageFilter filter)
{
    DrawImage(context, image, BitmapDraw::kSourceRect, &src, dst, filter);
}

void QVGContextDrawImageWithCenter(QVGContext* context, const QVGImage* image, const QVGRectangle& center,
    const QVGRectangle& dst, QVGImageFilter filter)
{
    DrawImage(context, image, BitmapDraw::kNineSlice, &center, dst, filter);
}

// Takes the top layer's bitmap, so inside an open layer the image shows that layer alone and not
// what lies beneath. Failure is reported by the result only and leaves the context valid.
bool QVGContextCopyImage(QVGContext* context, QVGImage*& r_image)
{
    r_image = nullptr;
    if (!IsUsable(context)) return false;
    return QVGImageCreateWithBitmap(Canvas(context).bitmap(), r_image);
}

// ---- paints, opacities, stroke settings ------------------------------------

void QVGContextSetFillRGBA(QVGContext* context, float red, float green, float blue, float alpha)
{
    // Only null is tested here and in the other paint setters that make a paint; Install handles
    // an invalid context.
    if (context == nullptr) return;
    QVGPaint* paint = nullptr;
    bool made = QVGSolidPaintCreate(red, green, blue, alpha, paint);
    Install(context, Target::kFill, made, paint);
}

void QVGContextSetStrokeRGBA(QVGContext* context, float red, float green, float blue, float alpha)
{
    if (context == nullptr) return;
    QVGPaint* paint = nullptr;
    bool made = QVGSolidPaintCreate(red, green, blue, alpha, paint);
    Install(context, Target::kStroke, made, paint);
}

void QVGContextSetFillPattern(QVGContext* context, QVGImage* image, const QVGAffineTransform& transform,
    QVGImageFilter filter)
{
    if (context == nullptr) return;
    QVGPaint* paint = nullptr;
    bool made = QVGPatternPaintCreate(image, transform, filter, paint);
    Install(context, Target::kFill, made, paint);
}

void QVGContextSetStrokePattern(QVGContext* context, QVGImage* image, const QVGAffineTransform& transform,
    QVGImageFilter filter)
{
    if (context == nullptr) return;
    QVGPaint* paint = nullptr;
    bool made = QVGPatternPaintCreate(image, transform, filter, paint);
    Install(context, Target::kStroke, made, paint);
}

void QVGContextSetFillGradient(QVGContext* context, QVGGradientFunction function, const float* offsets,
    const QVGColor* colors, uint32_t count, const QVGGradientOptions& options, const QVGAffineTransform& transform,
    QVGImageFilter filter)
{
    SetGradient(context, Target::kFill, function, offsets, colors, count, options, transform, filter);
}

void QVGContextSetStrokeGradient(QVGContext* context, QVGGradientFunction function, const float* offsets,
    const QVGColor* colors, uint32_t count, const QVGGradientOptions& options, const QVGAffineTransform& transform,
    QVGImageFilter filter)
{
    SetGradient(context, Target::kStroke, function, offsets, colors, count, options, transform, filter);
}

// The paint is retained before Install releases the old one, so setting the paint that is already
// installed does not drop its last reference. The caller keeps its own.
void QVGContextSetFillPaint(QVGContext* context, QVGPaint* paint)
{
    if (context == nullptr) return;
    Install(context, Target::kFill, true, QVGPaintRetain(paint));
}

void QVGContextSetStrokePaint(QVGContext* context, QVGPaint* paint)
{
    if (context == nullptr) return;
    Install(context, Target::kStroke, true, QVGPaintRetain(paint));
}

// An empty slot means no filling: fills then succeed without drawing. Alpha-only images disappear
// as well, since they are tinted by the fill.
void QVGContextSetFillNone(QVGContext* context)
{
    if (IsUsable(context)) Install(context, Target::kFill, true, nullptr);
}

void QVGContextSetStrokeNone(QVGContext* context)
{
    if (IsUsable(context)) Install(context, Target::kStroke, true, nullptr);
}

// Kept apart from the paint and combined with its alpha when drawing, so it stays in force when
// the paint changes.
void QVGContextSetFillOpacity(QVGContext* context, float opacity)
{
    if (IsUsable(context)) context->state->fill_opacity = std::clamp(opacity, 0.0f, 1.0f);
}

void QVGContextSetStrokeOpacity(QVGContext* context, float opacity)
{
    if (IsUsable(context)) context->state->stroke_opacity = std::clamp(opacity, 0.0f, 1.0f);
}

void QVGContextSetFillRule(QVGContext* context, QVGFillRule rule)
{
    if (IsUsable(context)) context->state->fill_rule = rule;
}

void QVGContextSetFillPaintStyle(QVGContext* context, QVGPaintStyle style)
{
    if (IsUsable(context)) context->state->fill_paint_style = style;
}

void QVGContextSetStrokePaintStyle(QVGContext* context, QVGPaintStyle style)
{
    if (IsUsable(context)) context->state->stroke_paint_style = style;
}

void QVGContextSetStrokeWidth(QVGContext* context, float width)
{
    if (IsUsable(context)) context->state->stroke_width = width;
}

void QVGContextSetStrokeMiterLimit(QVGContext* context, float limit)
{
    if (IsUsable(context)) context->state->miter_limit = limit;
}

void QVGContextSetStrokeJoinStyle(QVGContext* context, QVGJoinStyle style)
{
    if (IsUsable(context)) context->state->join_style = style;
}

void QVGContextSetStrokeCapStyle(QVGContext* context, QVGCapStyle style)
{
    if (IsUsable(context)) context->state->cap_style = style;
}

void QVGContextSetStrokeDashes(QVGContext* context, float phase, const float* lengths, uint32_t count)
{
    if (IsUsable(context)) SetDashes(context, phase, lengths, count);
}

// Keeps the lengths and changes the phase. Without dashes, a phase other than 0 is stored with an
// empty pattern, so that it is still there when QVGContextSetStrokeDashLengths supplies the
// lengths.
void QVGContextSetStrokeDashPhase(QVGContext* context, float phase)
{
    if (!IsUsable(context)) return;
    // The extra reference keeps current->lengths readable while SetDashes swaps the state's
    // dashes.
    QVGDashes* current = QVGDashesRetain(context->state->dashes);
    SetDashes(context, phase, current != nullptr ? current->lengths : nullptr, current != nullptr ? current->count : 0);
    QVGDashesRelease(current);
}

void QVGContextSetStrokeDashLengths(QVGContext* context, const float* lengths, uint32_t count)
{
    if (!IsUsable(context)) return;
    float phase = context->state->dashes != nullptr ? context->state->dashes->phase : 0;
    SetDashes(context, phase, lengths, count);
}
