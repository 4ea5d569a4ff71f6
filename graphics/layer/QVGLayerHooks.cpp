// What the raster kit does not draw by itself, plugged into the layer's hook
// tables when the layer starts: the stipple mask filter, the legacy
// gradient's span shader and the masks of the layer effects. The kit's own
// mask value is converted to and from QVGMask here, at the boundary.

#include "QVGLayerInternal.h"
#include "QVGLegacyGradient.h"
#include "QVGStippleMask.h"

#include <memory>
#include <vector>

namespace {

// Turns a shape's coverage into the one-pixel checkerboard of a stippled paint.
class QVGStippleMaskFilter final : public kit::MaskFilter {
public:
    bool filterMask(kit::Mask& x_mask) const override
    {
        QVGMask source = { x_mask.image.empty() ? nullptr : x_mask.image.data(),
            { x_mask.bounds.left, x_mask.bounds.top, x_mask.bounds.right, x_mask.bounds.bottom },
            uint32_t(x_mask.row_bytes), kQVGMaskFormatAlpha8 };
        QVGMask stippled;
        if (!QVGStippleMask(source, stippled)) return false;
        x_mask.row_bytes = stippled.row_bytes;
        if (stippled.image != nullptr)
            x_mask.image.assign(stippled.image, stippled.image + QVGMaskComputeImageSize(stippled));
        QVGMaskFreeImage(stippled.image);
        return true;
    }
};

std::shared_ptr<kit::MaskFilter> MakeStippleFilter()
{
    return std::make_shared<QVGStippleMaskFilter>();
}

// One draw's shading context, finalised when the draw lets go of its spans.
struct ShadingContext {
    QVGGeneralizedGradientShaderContext context;
    ~ShadingContext() { QVGGeneralizedGradientShaderContextFinalize(context); }
};

// The legacy gradient as a kit span shader: the stops are copied, so the
// shader outlives the paint that made it; each draw sets up its own context
// from the canvas's total matrix.
std::shared_ptr<kit::Shader> MakeLegacyShader(QVGGradientFunction function, const QVGGradientStops& stops,
    bool mirror, bool wrap, uint32_t repeat_count, const QVGAffineTransform& transform, QVGImageFilter filter)
{
    auto offsets = std::make_shared<std::vector<float>>(stops.offsets.get(), stops.offsets.get() + stops.count);
    auto colours = std::make_shared<std::vector<uint32_t>>(stops.colors.get(), stops.colors.get() + stops.count);
    QVGLegacyGradientParameters gradient = { function, stops.count, offsets->data(), colours->data(), transform,
        repeat_count, mirror, wrap, filter != kQVGImageFilterNone };
    return kit::Shader::MakeSpanPerDraw([offsets, colours, gradient](const kit::Matrix& total) {
        auto shading = std::make_shared<ShadingContext>();
        QVGGeneralizedGradientShaderContextInitialize(
            shading->context, gradient, QVGAffineTransformFromKitMatrix(total));
        return kit::SpanFunction([shading](int x, int y, int count, uint32_t* r_span) {
            QVGGeneralizedGradientShadeSpan(shading->context, x, y, r_span, count);
        });
    });
}

} // namespace

void QVGLayerInstallHooks()
{
    g_qvg_paint_hooks.make_stipple_filter = MakeStippleFilter;
    g_qvg_paint_hooks.make_legacy_shader = MakeLegacyShader;
    g_qvg_effect_hooks.make_effect_mask = QVGEffectMaskCreate;
}
