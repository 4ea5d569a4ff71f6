// Drawing contexts: creation, the state stack, transforms, clips and layers
// (with their effects composed when the layer ends).

#include "QVGLayerInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Keeps a context as two linked stacks: states chained through previous, and layers chained
// through parent, each layer owning a canvas. Save and restore move a state together with the top
// canvas's own saved matrix and clip. Beginning a layer either makes a bitmap and pushes both
// stacks or merely counts a nesting level; ending it unwinds the states to the one that began it
// and draws the pixels into the parent, effects included. Failures such as lost memory clear the
// context's valid flag, after which the state, transform, clip and layer calls do nothing.
QVGEffectHooks g_qvg_effect_hooks;

namespace {

QVGAffineTransform Identity()
{
    return { 1, 0, 0, 1, 0, 0 };
}

// The gate in front of the state, transform, clip and layer calls. Once valid has been cleared the
// functions here do not set it again, so later calls return early instead of working on
// half-changed stacks.
bool IsUsable(const QVGContext* context)
{
    return context != nullptr && context->valid;
}

kit::Canvas& Canvas(const QVGContext* context)
{
    return *context->layer->canvas;
}

// Gives back the references the state holds before freeing it. Not for the state in spare_state,
// whose references PopState has already dropped.
void FreeState(QVGState* state)
{
    QVGPaintRelease(state->fill_paint);
    QVGPaintRelease(state->stroke_paint);
    QVGDashesRelease(state->dashes);
    std::free(state);
}

void FreeLayer(QVGLayer* layer)
{
    delete layer->canvas;
    std::free(layer);
}

// calloc leaves the other fields zero: no stroke paint, no dashes, antialiasing off, and no
// previous state, which marks the bottom of the stack. Filling works at once with the default
// paint, while stroking draws nothing until a stroke paint is set.
QVGState* NewFirstState()
{
    auto* state = static_cast<QVGState*>(std::calloc(1, sizeof(QVGState)));
    if (state == nullptr) return nullptr;
    state->base_transform = Identity();
    state->transform = Identity();
    state->opacity = 1;
    state->blend_mode = kQVGBlendModeSourceOver;
    state->fill_paint = QVGPaintRetain(QVGDefaultFillPaint());
    state->fill_opacity = 1;
    state->stroke_opacity = 1;
    return state;
}

// Copies the current state's settings into a new state over the canvas's
// present transform.
bool PushState(QVGContext* context)
{
    // The state kept by an earlier PopState is reused, so alternating saves and restores need no
    // allocation. Its stale fields do no harm, as the whole struct is overwritten below.
    QVGState* state = context->spare_state;
    context->spare_state = nullptr;
    if (state == nullptr) state = static_cast<QVGState*>(std::calloc(1, sizeof(QVGState)));
    if (state == nullptr) return false;
    QVGState* current = context->state;
    *state = *current;
    // The struct copy duplicated these pointers, so each needs a reference of its own; otherwise
    // popping this state would release objects the previous one still uses.
    QVGPaintRetain(state->fill_paint);
    QVGPaintRetain(state->stroke_paint);
    QVGDashesRetain(state->dashes);
    // The matrix so far moves into base_transform and the state's own transform starts at
    // identity, so setting or resetting a transform after a save goes back to the matrix at the
    // save, not to the bare device. With a scale of 2 in force at the save, a translation of 10
    // set after it moves drawing by 20 device pixels.
    state->transform = Identity();
    state->base_transform = QVGAffineTransformFromKitMatrix(Canvas(context).getTotalMatrix());
    state->layer_start = false;
    state->previous = current;
    context->state = state;
    return true;
}

// Unlinks the top state and keeps at most one such block for the next push. There must be a
// previous state: QVGContextRestore tests for it, and QVGContextEndLayer stops at the state that
// began the layer.
void PopState(QVGContext* context)
{
    QVGState* state = context->state;
    context->state = state->previous;
    if (context->spare_state != nullptr) {
        FreeState(state);
        return;
    }
    QVGPaintRelease(state->fill_paint);
    QVGPaintRelease(state->stroke_paint);
    QVGDashesRelease(state->dashes);
    // The block is kept with its references already dropped, so its pointers must not be used or
    // released again. That is why QVGContextRelease frees it with plain free and not with
    // FreeState.
    context->spare_state = state;
}

QVGLayer* NewLayer(const kit::Bitmap& bitmap)
{
    auto* layer = static_cast<QVGLayer*>(std::calloc(1, sizeof(QVGLayer)));
    if (layer == nullptr) return nullptr;
    layer->canvas = new (std::nothrow) kit::Canvas(bitmap);
    if (layer->canvas == nullptr || !layer->canvas->isValid()) {
        FreeLayer(layer);
        return nullptr;
    }
    return layer;
}

// All or nothing: r_context is set only once both the first state and the base layer exist. The
// new context carries one reference, which belongs to the caller.
bool MakeContext(const kit::Bitmap& bitmap, QVGContext*& r_context)
{
    r_context = nullptr;
    auto* context = static_cast<QVGContext*>(std::calloc(1, sizeof(QVGContext)));
    if (context == nullptr) return false;
    context->state = NewFirstState();
    context->layer = NewLayer(bitmap);
    if (context->state == nullptr || context->layer == nullptr) {
        if (context->state != nullptr) FreeState(context->state);
        if (context->layer != nullptr) FreeLayer(context->layer);
        std::free(context);
        return false;
    }
    context->references = 1;
    context->valid = true;
    r_context = context;
    return true;
}

// The canvas's total transform becomes base · transform.
void ApplyTransform(QVGContext* context)
{
    QVGState* state = context->state;
    Canvas(context).setMatrix(
        QVGAffineTransformToKitMatrix(QVGAffineTransformMultiply(state->base_transform, state->transform)));
}

// The new transform is the right-hand factor, so it acts on points before the ones set earlier:
// scaling by 3 and then translating by 5 moves drawing by 15.
void ConcatTransform(QVGContext* context, const QVGAffineTransform& transform)
{
    if (!IsUsable(context)) return;
    context->state->transform = QVGAffineTransformMultiply(context->state->transform, transform);
    ApplyTransform(context);
}

const kit::Bitmap& BaseBitmap(const QVGContext* context)
{
    const QVGLayer* layer = context->layer;
    while (layer->parent != nullptr) layer = layer->parent;
    return layer->canvas->bitmap();
}

// A layer of the bounds' size drawing in the parent's device space.
bool StartLayer(QVGContext* context, const kit::IRect& bounds, bool replay_clip)
{
    kit::Bitmap bitmap;
    // A layer carries alpha even over an opaque base, since drawing it back into the parent
    // depends on knowing which pixels were covered.
    bitmap.setInfo(bounds.width(), bounds.height(), kit::ColorType::kN32, kit::AlphaType::kPremul);
    if (!bitmap.allocPixels()) return false;
    QVGLayer* layer = NewLayer(bitmap);
    if (layer == nullptr) return false;
    kit::Canvas& parent = Canvas(context);
    kit::Canvas& canvas = *layer->canvas;
    // Shifts the parent's device coordinates so that the corner of the bounds lands on pixel 0,0:
    // with bounds.left at 100, device x 130 falls in column 30. The clip paths replayed next are
    // already in device coordinates, so the parent's matrix may be concatenated only after them.
    canvas.translate(float(-bounds.left), float(-bounds.top));
    if (replay_clip)
        for (const kit::ClipElement& element : parent.clipStack())
            canvas.clipPath(element.device_path, element.op == kit::ClipOp::kReplace ? kit::ClipOp::kReplace
                                                                                      : kit::ClipOp::kIntersect,
                false);
    canvas.concat(parent.getTotalMatrix());
    // Gives a QVGContextRestore inside the layer a canvas level to return to, matching the state
    // pushed below.
    canvas.save();
    // The mark goes on the state that begins the layer; PushState clears it on the pushed copy. It
    // is where QVGContextRestore stops popping and where QVGContextEndLayer stops unwinding.
    context->state->layer_start = true;
    if (!PushState(context)) {
        context->state->layer_start = false;
        FreeLayer(layer);
        return false;
    }
    // The group's opacity and blend mode stay on the state that began it and are applied once,
    // when the layer ends. Leaving them on the inner state would apply them to the contents as
    // well.
    context->state->opacity = 1;
    context->state->blend_mode = kQVGBlendModeSourceOver;
    layer->origin_x = bounds.left;
    layer->origin_y = bounds.top;
    layer->parent = context->layer;
    context->layer = layer;
    return true;
}

kit::IRect ToKit(const QVGIntegerRectangle& r)
{
    return { r.x, r.y, r.x + int32_t(r.width), r.y + int32_t(r.height) };
}

// Rectangles that do not meet give inverted edges: 0..10 with 20..30 yields left 20 and right 10.
// Callers therefore test isEmpty() before relying on the result.
kit::IRect Intersect(const kit::IRect& a, const kit::IRect& b)
{
    kit::IRect r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    return r;
}

kit::IRect Union(const kit::IRect& a, const kit::IRect& b)
{
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

kit::IRect Offset(const kit::IRect& r, int dx, int dy)
{
    return { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
}

// Draws an 8-bit mask at its device bounds in a colour (alpha forced to 255)
// and a blend mode; the kit takes its own copy of the coverage.
void DrawEffectMask(kit::Canvas& canvas, const QVGMask& mask, QVGColor color, QVGBlendMode mode)
{
    int64_t width = QVGMaskBoundsWidth(mask.bounds), height = QVGMaskBoundsHeight(mask.bounds);
    if (mask.image == nullptr || width <= 0 || height <= 0) return;
    kit::Mask device;
    device.bounds = { mask.bounds.left, mask.bounds.top, mask.bounds.right, mask.bounds.bottom };
    // The copy is packed tight while the source rows may be padded, hence the copy row by row:
    // with a width of 10 and row_bytes of 16, row 2 is read from byte 32 and written at byte 20.
    device.row_bytes = size_t(width);
    device.image.resize(size_t(width) * size_t(height));
    for (int64_t y = 0; y < height; y++)
        std::memcpy(device.image.data() + size_t(y) * size_t(width), mask.image + size_t(y) * mask.row_bytes,
            size_t(width));
    kit::Paint paint;
    paint.color = color | 0xFF000000;
    paint.blend_mode = QVGBlendModeToKit(mode);
    canvas.drawMask(device, paint);
}

// Asks the hook for a mask made from the layer's coverage and paints it. With no hook, or one that
// returns false, just this effect is dropped and the rest of the group is still drawn.
void DrawEffect(kit::Canvas& canvas, const QVGMask& source, const QVGAffineTransform& device,
    const QVGEffectMaskParameters& parameters, QVGBlendMode blend_mode)
{
    if (g_qvg_effect_hooks.make_effect_mask == nullptr) return;
    QVGEffectMask mask;
    if (!g_qvg_effect_hooks.make_effect_mask(source, device, parameters, mask)) return;
    DrawEffectMask(canvas, mask.mask, parameters.colour, blend_mode);
    QVGMaskFreeImage(mask.storage);
}

// Turns the layer's alpha into a mask placed at the layer's origin in the parent's device space,
// then draws from back to front, so the order of the blocks below is the stacking order. The
// parent's matrix is read before it is reset, because the effects need it to scale their sizes and
// offsets, and the source mask must live until the last effect has read it.
void ComposeEffects(kit::Canvas& parent, const QVGLayer& layer)
{
    const kit::Bitmap& pixels = layer.canvas->bitmap();
    const QVGLayerEffects& effects = layer.effects;
    QVGMask source = { nullptr,
        { layer.origin_x, layer.origin_y, layer.origin_x + pixels.width(), layer.origin_y + pixels.height() },
        uint32_t(pixels.width()), kQVGMaskFormatAlpha8 };
    source.image = QVGMaskAllocateImage(QVGMaskComputeImageSize(source));
    if (source.image == nullptr) {
        // Without memory for the effects the group still shows its content.
        parent.save();
        parent.resetMatrix();
        parent.drawBitmap(pixels, float(layer.origin_x), float(layer.origin_y), nullptr);
        parent.restore();
        return;
    }
    // The top byte of a 32-bit pixel is its alpha, so 0x80400000 gives a coverage of 128; the
    // colour has no influence on the effects' shapes.
    for (int y = 0; y < pixels.height(); y++)
        for (int x = 0; x < pixels.width(); x++)
            source.image[size_t(y) * source.row_bytes + size_t(x)] = uint8_t(pixels.row32(y)[x] >> 24);
    // Sizes and offsets are in the user space the layer began in.
    QVGAffineTransform device = QVGAffineTransformFromKitMatrix(parent.getTotalMatrix());
    parent.save();
    parent.resetMatrix();
    // 1. Drop shadow, 2. outer glow.
    if (effects.has_drop_shadow) {
        const auto& e = effects.drop_shadow;
        DrawEffect(parent, source, device,
            { e.size, e.spread, e.x_offset, e.y_offset, e.color,
                e.knockout ? kQVGEffectMaskKnockout : kQVGEffectMaskPlain },
            e.blend_mode);
    }
    if (effects.has_outer_glow) {
        const auto& e = effects.outer_glow;
        DrawEffect(parent, source, device, { e.size, e.spread, 0, 0, e.color, kQVGEffectMaskPlain }, e.blend_mode);
    }
    // 3. The layer's own pixels.
    parent.drawBitmap(pixels, float(layer.origin_x), float(layer.origin_y), nullptr);
    // 4. Inner shadow, 5. inner glow.
    if (effects.has_inner_shadow) {
        const auto& e = effects.inner_shadow;
        DrawEffect(parent, source, device,
            { e.size, e.spread, e.x_offset, e.y_offset, e.color, kQVGEffectMaskInverted }, e.blend_mode);
    }
    if (effects.has_inner_glow) {
        const auto& e = effects.inner_glow;
        DrawEffect(parent, source, device,
            { e.size, e.spread, 0, 0, e.color, e.inverted ? kQVGEffectMaskInverted : kQVGEffectMaskCentre },
            e.blend_mode);
    }
    // 6. Colour overlay: the coverage scaled by the overlay's alpha.
    if (effects.has_color_overlay) {
        const auto& e = effects.color_overlay;
        QVGEffectMask overlay;
        if (QVGEffectMaskCreateOverlay(source, e.color, overlay)) {
            DrawEffectMask(parent, overlay.mask, e.color, e.blend_mode);
            QVGMaskFreeImage(overlay.storage);
        }
    }
    parent.restore();
    QVGMaskFreeImage(source.image);
}

} // namespace

// ---- creation --------------------------------------------------------------

bool QVGContextCreate(uint32_t width, uint32_t height, QVGAlphaKind alpha, QVGContext*& r_context)
{
    r_context = nullptr;
    kit::Bitmap bitmap;
    if (width > INT32_MAX || height > INT32_MAX) return false;
    bitmap.setInfo(int(width), int(height), kit::ColorType::kN32,
        alpha == kQVGHasAlpha ? kit::AlphaType::kPremul : kit::AlphaType::kOpaque);
    if (!bitmap.allocPixels()) return false;
    return MakeContext(bitmap, r_context);
}

bool QVGContextCreateWithPixels(uint32_t width, uint32_t height, uint32_t stride, void* pixels, QVGAlphaKind alpha,
    QVGContext*& r_context)
{
    r_context = nullptr;
    if (width > INT32_MAX || height > INT32_MAX) return false;
    kit::Bitmap bitmap;
    bitmap.setInfo(int(width), int(height), kit::ColorType::kN32,
        alpha == kQVGHasAlpha ? kit::AlphaType::kPremul : kit::AlphaType::kOpaque);
    bitmap.installPixels(pixels, stride);
    return MakeContext(bitmap, r_context);
}

bool QVGContextCreateWithRaster(const QVGRaster& raster, QVGContext*& r_context)
{
    r_context = nullptr;
    kit::Bitmap bitmap;
    if (!QVGRasterToBitmap(raster, kQVGRasterModeWrap, bitmap)) return false;
    return MakeContext(bitmap, r_context);
}

QVGContext* QVGContextRetain(QVGContext* context)
{
    if (context != nullptr) context->references += 1;
    return context;
}

// Only the last release tears the context down. Layers still open at that point are freed without
// being drawn into their parents.
void QVGContextRelease(QVGContext* context)
{
    if (context == nullptr || --context->references != 0) return;
    while (context->state != nullptr) {
        QVGState* previous = context->state->previous;
        FreeState(context->state);
        context->state = previous;
    }
    while (context->layer != nullptr) {
        QVGLayer* parent = context->layer->parent;
        FreeLayer(context->layer);
        context->layer = parent;
    }
    QVGPathRelease(context->path);
    QVGPathRelease(context->spare_path);
    std::free(context->spare_state);
    std::free(context);
}

bool QVGContextIsValid(const QVGContext* context)
{
    return IsUsable(context);
}

// Reads the bottom layer's bitmap, even while other layers are open, and does not test valid, so
// pixels drawn before a failure can still be fetched. The context must not be null; the same goes
// for the size queries that follow.
void* QVGContextGetPixelPointer(const QVGContext* context)
{
    return BaseBitmap(context).getPixels();
}

uint32_t QVGContextGetWidth(const QVGContext* context)
{
    return uint32_t(BaseBitmap(context).width());
}

uint32_t QVGContextGetHeight(const QVGContext* context)
{
    return uint32_t(BaseBitmap(context).height());
}

bool QVGContextIsLayerOpaque(const QVGContext* context)
{
    return context->layer->canvas->bitmap().isOpaque();
}

// ---- state -----------------------------------------------------------------

void QVGContextSave(QVGContext* context)
{
    if (!IsUsable(context)) return;
    Canvas(context).save();
    // After a failed push the canvas is one level ahead of the states, but with valid cleared
    // QVGContextRestore returns before touching either.
    if (!PushState(context)) context->valid = false;
}

// Pops a state and a canvas level together. The first state cannot be popped, so trying to do so
// makes the context invalid. The state that began a layer is kept as well, because
// QVGContextEndLayer looks for it to end its unwinding and reads the group's opacity and blend
// mode from it.
void QVGContextRestore(QVGContext* context)
{
    if (!IsUsable(context)) return;
    if (context->state->previous == nullptr) {
        context->valid = false;
        return;
    }
    if (!context->state->layer_start) PopState(context);
    Canvas(context).restore();
}

// Applies to layers and to images that have their own colours. Paths and tinted masks use the
// separate fill and stroke opacities instead.
void QVGContextSetOpacity(QVGContext* context, float opacity)
{
    if (IsUsable(context)) context->state->opacity = std::clamp(opacity, 0.0f, 1.0f);
}

void QVGContextSetBlendMode(QVGContext* context, QVGBlendMode mode)
{
    if (IsUsable(context)) context->state->blend_mode = mode;
}

void QVGContextSetShouldAntialias(QVGContext* context, bool antialias)
{
    if (IsUsable(context)) context->state->antialias = antialias;
}

bool QVGContextGetShouldAntialias(const QVGContext* context)
{
    return IsUsable(context) && context->state->antialias;
}

void QVGContextSetFlatness(QVGContext* context, float flatness)
{
    if (IsUsable(context)) context->state->flatness = flatness;
}

// ---- transforms ------------------------------------------------------------

void QVGContextSetTransform(QVGContext* context, const QVGAffineTransform& transform)
{
    if (!IsUsable(context)) return;
    context->state->transform = transform;
    ApplyTransform(context);
}

void QVGContextConcatTransform(QVGContext* context, const QVGAffineTransform& transform)
{
    ConcatTransform(context, transform);
}

void QVGContextTranslate(QVGContext* context, float dx, float dy)
{
    ConcatTransform(context, QVGAffineTransformMakeTranslation(dx, dy));
}

void QVGContextScale(QVGContext* context, float sx, float sy)
{
    ConcatTransform(context, QVGAffineTransformMakeScale(sx, sy));
}

void QVGContextRotate(QVGContext* context, float degrees)
{
    ConcatTransform(context, QVGAffineTransformMakeRotation(degrees));
}

void QVGContextResetTransform(QVGContext* context)
{
    if (!IsUsable(context)) return;
    context->state->transform = Identity();
    ApplyTransform(context);
}

QVGAffineTransform QVGContextGetDeviceTransform(const QVGContext* context)
{
    return QVGAffineTransformFromKitMatrix(Canvas(context).getTotalMatrix());
}

// ---- clips -----------------------------------------------------------------

void QVGContextClipToRect(QVGContext* context, const QVGRectangle& r)
{
    if (!IsUsable(context)) return;
    Canvas(context).clipRect({ r.x, r.y, r.x + r.width, r.y + r.height }, kit::ClipOp::kIntersect,
        context->state->antialias);
}

void QVGContextSetClipToRect(QVGContext* context, const QVGRectangle& r)
{
    if (!IsUsable(context)) return;
    Canvas(context).clipRect({ r.x, r.y, r.x + r.width, r.y + r.height }, kit::ClipOp::kReplace,
        context->state->antialias);
}

void QVGContextClipToRegion(QVGContext* context, const QVGRegion* region)
{
    if (!IsUsable(context) || region == nullptr) return;
    QVGAffineTransform device = QVGContextGetDeviceTransform(context);
    if (device.a == 1 && device.b == 0 && device.c == 0 && device.d == 1 && device.tx == 0 && device.ty == 0) {
        Canvas(context).clipRegion(region->region, kit::ClipOp::kIntersect);
        return;
    }
    QVGRegion* copy = nullptr;
    // If the transformed copy cannot be made, the clip stays as it was and the context stays
    // valid.
    if (!QVGRegionCopyWithTransform(region, device, copy)) return;
    Canvas(context).clipRegion(copy->region, kit::ClipOp::kIntersect);
    QVGRegionDestroy(copy);
}

void QVGContextClipToDeviceRegion(QVGContext* context, const QVGRegion* region)
{
    if (!IsUsable(context) || region == nullptr) return;
    Canvas(context).clipRegion(region->region, kit::ClipOp::kIntersect);
}

void QVGContextSetClipToDeviceRegion(QVGContext* context, const QVGRegion* region)
{
    if (!IsUsable(context) || region == nullptr) return;
    Canvas(context).clipRegion(region->region, kit::ClipOp::kReplace);
}

// Maps the device clip back through the inverse matrix: under a scale of 2, device bounds of
// 0..100 become 0..50. A matrix without an inverse, such as a scale by 0, gives an empty rectangle
// at the origin.
QVGRectangle QVGContextGetClipBounds(const QVGContext* context)
{
    kit::Matrix inverse;
    if (!Canvas(context).getTotalMatrix().invert(inverse)) return { 0, 0, 0, 0 };
    kit::IRect device = Canvas(context).getDeviceClipBounds();
    kit::Rect user = inverse.mapRect({ float(device.left), float(device.top), float(device.right), float(device.bottom) });
    return { user.left, user.top, user.width(), user.height() };
}

QVGIntegerRectangle QVGContextGetDeviceClipBounds(const QVGContext* context)
{
    kit::IRect device = Canvas(context).getDeviceClipBounds();
    // The sizes are returned unsigned, so a negative width is raised to 0 first; -1 would
    // otherwise turn into 4294967295.
    return { device.left, device.top, uint32_t(std::max(0, device.width())), uint32_t(std::max(0, device.height())) };
}

// ---- layers ----------------------------------------------------------------

void QVGContextBeginLayer(QVGContext* context, QVGLayerForce force)
{
    if (!IsUsable(context)) return;
    // 1. Opaque source-over content needs no group of its own.
    if (force == kQVGLayerIfNeeded && context->state->blend_mode == kQVGBlendModeSourceOver
        && context->state->opacity == 1) {
        // Counted on the current layer so that the matching QVGContextEndLayer takes off this
        // level instead of ending a real layer. What is drawn meanwhile goes straight into the
        // current layer.
        context->layer->nesting += 1;
        return;
    }
    // 2. Nothing can show outside the clip.
    kit::IRect clip = Canvas(context).getDeviceClipBounds();
    if (clip.isEmpty()) {
        context->layer->nesting += 1;
        return;
    }
    // 3-6. A layer over the clip's bounds, drawing with the parent's clip.
    if (!StartLayer(context, clip, true)) context->valid = false;
}

// Sizes the layer to the part of rect that can affect visible pixels, which may reach beyond the
// clip because hidden content can cast a visible shadow. All rectangles are in device pixels: u is
// the clip, s the bounds of rect, v their overlap, and bounds grows from v without leaving s.
void QVGContextBeginLayerWithEffects(QVGContext* context, const QVGRectangle& rect, const QVGLayerEffects* effects)
{
    if (!IsUsable(context) || effects == nullptr) return;
    // 1. The visible part of what is drawn.
    QVGAffineTransform m = QVGContextGetDeviceTransform(context);
    kit::IRect u = Canvas(context).getDeviceClipBounds();
    kit::IRect s = ToKit(QVGRectangleGetIntegerBounds(QVGRectangleApplyAffineTransform(rect, m)));
    kit::IRect v = Intersect(s, u);
    kit::IRect bounds = v.isEmpty() ? kit::IRect { 0, 0, 0, 0 } : v;
    // 2. What each effect needs beyond it, grown by its size and kept to S.
    auto grow = [&](kit::IRect needed, float size) {
        if (needed.isEmpty()) return;
        // The size is carried into device pixels and rounded up: a size of 5 under a scale of 2
        // widens each side by 10.
        QVGSize extent = QVGSizeApplyAffineTransform({ size, size }, m);
        int sx = int(std::ceil(std::fabs(extent.width))), sy = int(std::ceil(std::fabs(extent.height)));
        needed = Intersect({ needed.left - sx, needed.top - sy, needed.right + sx, needed.bottom + sy }, s);
        if (!needed.isEmpty()) bounds = Union(bounds, needed);
    };
    // Finds the part of the content whose shadow comes into view. Along x, with a clip of 0..100,
    // content at 90..150 and a drop shadow offset of -20, the shadow lies at 70..130, shows at
    // 70..100 and so comes from 90..120, although only 90..100 of the content is visible itself.
    auto offsetRegion = [&](float x_offset, float y_offset, bool drop) {
        QVGSize offset = QVGSizeApplyAffineTransform({ x_offset, y_offset }, m);
        kit::IRect united { 0, 0, 0, 0 };
        // A fractional offset is tried rounded both ways, so 2.5 gives 3 and then 2, and the union
        // covers both.
        for (int pass = 0; pass < 2; pass++) {
            int ox = int(pass == 0 ? std::ceil(offset.width) : std::floor(offset.width));
            int oy = int(pass == 0 ? std::ceil(offset.height) : std::floor(offset.height));
            kit::IRect part = drop ? Offset(Intersect(Offset(s, ox, oy), u), -ox, -oy) : Offset(v, -ox, -oy);
            if (!part.isEmpty()) united = Union(united, part);
        }
        return united;
    };
    if (effects->has_drop_shadow)
        grow(offsetRegion(effects->drop_shadow.x_offset, effects->drop_shadow.y_offset, true), effects->drop_shadow.size);
    if (effects->has_inner_shadow)
        grow(offsetRegion(effects->inner_shadow.x_offset, effects->inner_shadow.y_offset, false),
            effects->inner_shadow.size);
    if (effects->has_outer_glow) grow(v, effects->outer_glow.size);
    if (effects->has_inner_glow) grow(v, effects->inner_glow.size);
    // 3. Nothing of the group can show.
    bounds = Intersect(bounds, s);
    if (bounds.isEmpty()) {
        context->layer->nesting += 1;
        return;
    }
    // 4. The layer, without the parent's clip.
    if (!StartLayer(context, bounds, false)) {
        context->valid = false;
        return;
    }
    context->layer->flags |= kQVGLayerHasEffects;
    context->layer->effects = *effects;
}

// Closes the innermost begin: a counted level if the top layer has one, otherwise that layer
// itself. On the base layer with nothing counted it does nothing.
void QVGContextEndLayer(QVGContext* context)
{
    if (!IsUsable(context)) return;
    QVGLayer* layer = context->layer;
    // 1, 2. A begin that made no layer; the base layer.
    if (layer->nesting > 0) {
        layer->nesting -= 1;
        return;
    }
    if (layer->parent == nullptr) return;
    // 3. Back to the state that began the layer.
    while (!context->state->layer_start) PopState(context);
    // Cleared so that this state can be popped by an ordinary restore again, and so that an outer
    // layer's unwinding does not stop here.
    context->state->layer_start = false;
    // 4. The group's composite paint.
    kit::Paint composite;
    composite.setAlpha(QVGScaleAlpha(255, context->state->opacity));
    composite.blend_mode = QVGBlendModeToKit(context->state->blend_mode);
    // The layer is unlinked before Canvas() is called, which from now on returns the parent. It
    // stays allocated until the end, because pixels refers to its bitmap.
    context->layer = layer->parent;
    kit::Canvas& parent = Canvas(context);
    const kit::Bitmap& pixels = layer->canvas->bitmap();
    if ((layer->flags & kQVGLayerHasEffects) == 0) {
        // 5. The layer's pixels at its origin.
        parent.save();
        parent.resetMatrix();
        parent.drawBitmap(pixels, float(layer->origin_x), float(layer->origin_y), &composite);
        parent.restore();
    } else {
        // 6. The effects, grouped first unless the group is opaque source over.
        bool grouped = context->state->opacity != 1 || context->state->blend_mode != kQVGBlendModeSourceOver;
        // Effects and pixels overlap, so fading each one separately would let them show through
        // each other. The temporary layer collects them at full strength and applies the opacity
        // and blend mode once, on restore.
        if (grouped) parent.saveLayer(nullptr, &composite);
        ComposeEffects(parent, *layer);
        if (grouped) parent.restore();
    }
    // 7.
    FreeLayer(layer);
}
