// Platform text drawn through a context: the context seen as a text canvas.
// Its glyphs are composited straight into the current layer's pixels, within
// the bounds of the device clip, source over.

#include "QVGLayerInternal.h"
#include "QVGPlatformText.h"

#include <algorithm>

namespace {

// The kit's non-premultiplied colour premultiplied, each channel c × A / 255
// rounded as the layer rounds.
uint32_t Premultiply(uint32_t color)
{
    uint32_t alpha = color >> 24, word = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t t = ((color >> shift) & 0xFF) * alpha + 128;
        word |= ((t + (t >> 8)) >> 8) << shift;
    }
    return word;
}

class QVGContextTextCanvas final : public QVGTextCanvas {
public:
    explicit QVGContextTextCanvas(QVGContext* context) : m_context(context) {}

    bool IsValid() override { return QVGContextIsValid(m_context); }
    QVGAffineTransform GetDeviceTransform() override { return QVGContextGetDeviceTransform(m_context); }
    bool IsLayerOpaque() override { return QVGContextIsLayerOpaque(m_context); }

    // The fill set-up's colour, its alpha scaled by the fill opacity; no
    // colour without a fill paint.
    bool GetFillColor(uint32_t& r_color) override
    {
        kit::Paint paint;
        bool draws = false;
        if (!QVGContextSetupFill(m_context, paint, draws) || !draws) return false;
        r_color = Premultiply(paint.color);
        return true;
    }

    void DrawGlyph(const QVGGlyphPaint& paint, uint16_t glyph, float x, float y) override
    {
        const QVGGlyphPlacement placement { glyph, x, y };
        DrawGlyphs(paint, &placement, 1);
    }

    // The clip's part of the layer's pixels is found once for the run.
    void DrawGlyphs(const QVGGlyphPaint& paint, const QVGGlyphPlacement* glyphs, uint32_t count) override
    {
        kit::Canvas& canvas = *m_context->layer->canvas;
        const kit::Bitmap& bitmap = canvas.bitmap();
        kit::IRect clip = canvas.getDeviceClipBounds();
        int32_t left = std::max(clip.left, 0), top = std::max(clip.top, 0);
        int32_t right = std::min(clip.right, bitmap.width()), bottom = std::min(clip.bottom, bitmap.height());
        if (right <= left || bottom <= top || bitmap.getPixels() == nullptr) return;
        QVGRaster raster = { bitmap.isOpaque() ? kQVGRasterFormatNoAlpha : kQVGRasterFormatPremultiplied,
            uint32_t(right - left), uint32_t(bottom - top), uint32_t(bitmap.rowBytes()),
            bitmap.getPixels() + size_t(top) * bitmap.rowBytes() + size_t(left) * 4 };
        QVGAffineTransform device = GetDeviceTransform();
        device.tx -= float(left);
        device.ty -= float(top);
        for (uint32_t index = 0; index < count; index++)
            QVGGlyphMaskDraw(raster, device, paint, glyphs[index].glyph, glyphs[index].x, glyphs[index].y);
    }

private:
    QVGContext* m_context;
};

} // namespace

void QVGContextDrawPlatformText(QVGContext* context, const QVChar* text, uint32_t byte_length, float x, float y,
    const QVGFont& font, bool right_to_left)
{
    if (!QVGContextIsValid(context)) return;
    QVGContextTextCanvas canvas(context);
    QVGTextCanvasDrawPlatformText(&canvas, text, byte_length, x, y, font, right_to_left);
}
