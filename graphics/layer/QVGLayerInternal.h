// The graphics layer's records and its bridge to the raster kit, shared by
// the layer's own units (and by the text and effect units that draw through a
// context).
#pragma once

#include "QVGEffectMask.h"
#include "QVGraphicsLayer.h"

#include "KitRaster.h"

#include <atomic>
#include <memory>

// ---- conversions -----------------------------------------------------------

kit::Matrix QVGAffineTransformToKitMatrix(const QVGAffineTransform& transform);
QVGAffineTransform QVGAffineTransformFromKitMatrix(const kit::Matrix& matrix);
kit::BlendMode QVGBlendModeToKit(QVGBlendMode mode);
// t1 · t2: applies t2 first, then t1.
QVGAffineTransform QVGAffineTransformMultiply(const QVGAffineTransform& t1, const QVGAffineTransform& t2);
kit::FilterQuality QVGImageFilterToKit(QVGImageFilter filter, bool& r_known);

// Fills the kit bitmap from the raster in the mode; false only when memory
// runs out.
bool QVGRasterToBitmap(const QVGRaster& raster, QVGRasterMode mode, kit::Bitmap& r_bitmap);

// An alpha scaled by an opacity, clamped to a byte: an opacity above 1 keeps
// the alpha, one below 0 or not a number gives 0.
inline uint8_t QVGScaleAlpha(uint8_t alpha, float opacity)
{
    float scaled = float(alpha) * opacity;
    if (!(scaled > 0)) return 0;
    return scaled >= float(alpha) ? alpha : uint8_t(scaled);
}

// The shared opaque black fill paint that every new context starts with.
QVGPaint* QVGDefaultFillPaint();

// ---- paints ----------------------------------------------------------------

class QVGRefCounted {
public:
    virtual ~QVGRefCounted() = default;
    virtual void Retain() { m_references += 1; }
    virtual void Release()
    {
        if (--m_references == 0) delete this;
    }

private:
    int32_t m_references = 1;
};

class QVGPaint : public QVGRefCounted {
public:
    // Configures the kit paint; false when the kit cannot make the shader.
    virtual bool Apply(kit::Paint& paint) const = 0;
};

class QVGGradientStops : public QVGRefCounted {
public:
    std::unique_ptr<float[]> offsets;
    std::unique_ptr<QVGColor[]> colors;
    uint32_t count = 0;
};

struct QVGDashes {
    float phase;
    float* lengths;
    uint32_t count;
    int32_t references;
};

// Hooks filled by the units that draw what the kit does not: the stipple mask
// filter and the legacy gradient shader. Until filled, a stippled paint draws
// plainly and a legacy gradient fails to apply.
struct QVGPaintHooks {
    std::shared_ptr<kit::MaskFilter> (*make_stipple_filter)() = nullptr;
    // The legacy gradient's span shader for the paint's values.
    std::shared_ptr<kit::Shader> (*make_legacy_shader)(QVGGradientFunction function,
        const QVGGradientStops& stops, bool mirror, bool wrap, uint32_t repeat_count,
        const QVGAffineTransform& transform, QVGImageFilter filter) = nullptr;
};
extern QVGPaintHooks g_qvg_paint_hooks;

// ---- images ----------------------------------------------------------------

struct QVGImage {
    kit::Bitmap bitmap;
    uint8_t valid;
    std::atomic<int32_t> references;
};

bool QVGImageCreateWithBitmap(const kit::Bitmap& bitmap, QVGImage*& r_image);

// ---- paths and regions -----------------------------------------------------

struct QVGPath {
    kit::Path* path;
    uint8_t valid;
    uint8_t is_mutable;
    int32_t references;
};

struct QVGRegion {
    kit::Region region;
};

// ---- contexts --------------------------------------------------------------

struct QVGState {
    QVGAffineTransform base_transform;
    QVGAffineTransform transform;
    float opacity;
    QVGBlendMode blend_mode;
    float flatness;
    uint8_t antialias;
    QVGPaint* fill_paint;
    float fill_opacity;
    QVGFillRule fill_rule;
    QVGPaintStyle fill_paint_style;
    QVGPaint* stroke_paint;
    float stroke_opacity;
    float stroke_width;
    QVGJoinStyle join_style;
    QVGCapStyle cap_style;
    float miter_limit;
    QVGDashes* dashes;
    QVGPaintStyle stroke_paint_style;
    uint8_t layer_start;
    QVGState* previous;
};

enum QVGLayerFlags : uint32_t { kQVGLayerHasEffects = 1 << 0 };

struct QVGLayer {
    kit::Canvas* canvas;
    int32_t nesting;
    int32_t origin_x;
    int32_t origin_y;
    uint32_t flags;
    QVGLayerEffects effects;
    QVGLayer* parent;
};

struct QVGContext {
    QVGState* state;
    QVGLayer* layer;
    QVGPath* path;
    // A consumed path and a popped state kept for the next begin and save:
    // a card draws a path and saves a state for every control, and making
    // each anew costs more than the draw's own set-up.
    QVGPath* spare_path;
    QVGState* spare_state;
    uint8_t valid;
    int32_t references;
};

// The kit paint for a paint object under the context's state: Apply, the
// stipple filter for style 1, alpha scaled by the opacity, anti-aliasing and
// blend mode from the state.
bool QVGContextSetupPaint(QVGContext* context, const QVGPaint* paint, float opacity, QVGPaintStyle style,
    kit::Paint& r_paint);
// The fill set-up: false when it fails; r_draws false when there is no fill paint.
bool QVGContextSetupFill(QVGContext* context, kit::Paint& r_paint, bool& r_draws);

// What composes a layer effect's mask from the layer's alpha (the source),
// the device transform the layer began under and the effect's parameters:
// the mask to draw in the effect's colour made opaque. The mask's storage is
// freed with QVGMaskFreeImage after the draw. Until filled, the glows and
// shadows draw nothing.
struct QVGEffectHooks {
    bool (*make_effect_mask)(const QVGMask& source, const QVGAffineTransform& device,
        const QVGEffectMaskParameters& parameters, QVGEffectMask& r_mask) = nullptr;
};
extern QVGEffectHooks g_qvg_effect_hooks;

// Fills both hook tables with the layer's own mask and span work; the
// layer's start-up calls it.
void QVGLayerInstallHooks();
