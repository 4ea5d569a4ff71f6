// Glyph masks drawn into rasters: the text service renders one glyph's
// coverage at its device position, and each covered pixel takes the paint's
// premultiplied colour source-over, channel by channel for subpixel glyphs.
// Rasters without alpha stay opaque, unpremultiplied ones are blended
// premultiplied and stored back straight, alpha-only ones take the coverage.

#include "QVGPlatformText.h"
#include "QVGPlatformTextInternal.h"

#include <dwrite.h>

#include <algorithm>
#include <vector>

namespace {

// a × b / 255, rounded, by the layer's (t + (t >> 8)) >> 8.
[[gnu::always_inline]] inline uint32_t Multiply(uint32_t a, uint32_t b)
{
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// One channel source-over with its own coverage.
[[gnu::always_inline]] inline uint32_t Over(uint32_t source, uint32_t source_alpha, uint32_t coverage,
                                            uint32_t destination)
{
    uint32_t alpha = Multiply(source_alpha, coverage);
    return std::min<uint32_t>(255, Multiply(source, coverage) + Multiply(destination, 255 - alpha));
}

// The same for an opaque source, whose alpha times the coverage is the
// coverage itself.
[[gnu::always_inline]] inline uint32_t OverOpaque(uint32_t source, uint32_t coverage, uint32_t destination)
{
    return std::min<uint32_t>(255, Multiply(source, coverage) + Multiply(destination, 255 - coverage));
}

// An opaque colour over a premultiplied or opaque pixel: the general blend
// below with the source alpha at 255.
[[gnu::always_inline]] inline uint32_t BlendOpaque(uint32_t d, bool no_alpha, uint32_t sr, uint32_t sg,
                                                   uint32_t sb, uint32_t cr, uint32_t cg, uint32_t cb,
                                                   uint32_t mean)
{
    uint32_t da = no_alpha ? 255 : d >> 24;
    uint32_t out_a = OverOpaque(255, mean, da);
    uint32_t out_r = std::min(out_a, OverOpaque(sr, cr, (d >> 16) & 0xFF));
    uint32_t out_g = std::min(out_a, OverOpaque(sg, cg, (d >> 8) & 0xFF));
    uint32_t out_b = std::min(out_a, OverOpaque(sb, cb, d & 0xFF));
    return (out_a << 24) | (out_r << 16) | (out_g << 8) | out_b;
}

}  // namespace

void QVGGlyphMaskDraw(const QVGRaster& raster, const QVGAffineTransform& transform,
                      const QVGGlyphPaint& paint, uint16_t glyph, float x, float y)
{
    IDWriteFactory* factory = QVGPlatformTextGetFactory();
    if (factory == nullptr || paint.typeface == nullptr || raster.pixels == nullptr) return;
    FLOAT advance = 0;
    DWRITE_GLYPH_RUN run {};
    run.fontFace = paint.typeface;
    run.fontEmSize = paint.text_size;
    run.glyphCount = 1;
    run.glyphIndices = &glyph;
    run.glyphAdvances = &advance;
    DWRITE_MATRIX matrix { transform.a, transform.b, transform.c, transform.d, transform.tx,
                           transform.ty };
    DWRITE_RENDERING_MODE mode
        = paint.anti_alias ? DWRITE_RENDERING_MODE_NATURAL : DWRITE_RENDERING_MODE_ALIASED;
    DWRITE_TEXTURE_TYPE type
        = paint.anti_alias ? DWRITE_TEXTURE_CLEARTYPE_3x1 : DWRITE_TEXTURE_ALIASED_1x1;
    const long channels = paint.anti_alias ? 3 : 1;
    IDWriteGlyphRunAnalysis* analysis = nullptr;
    if (FAILED(factory->CreateGlyphRunAnalysis(&run, 1, &matrix, mode,
                                               DWRITE_MEASURING_MODE_NATURAL, x, y, &analysis)))
        return;
    RECT bounds {};
    // The coverage goes into one buffer that every draw on the thread reuses:
    // a glyph is drawn many times a second while typing.
    thread_local std::vector<BYTE> texture;
    bool rendered = SUCCEEDED(analysis->GetAlphaTextureBounds(type, &bounds))
        && bounds.right > bounds.left && bounds.bottom > bounds.top;
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (rendered) {
        const size_t size = size_t(width * height * channels);
        if (texture.size() < size) texture.resize(size);
        rendered = SUCCEEDED(analysis->CreateAlphaTexture(type, &bounds, texture.data(), UINT32(size)));
    }
    analysis->Release();
    if (!rendered) return;

    const uint32_t sa = paint.color >> 24, sr = (paint.color >> 16) & 0xFF;
    const uint32_t sg = (paint.color >> 8) & 0xFF, sb = paint.color & 0xFF;
    // Full coverage of an opaque colour leaves the colour itself in every
    // format (the blend below gives exactly that), so it is stored at once.
    const bool opaque = sa == 255;
    const uint32_t solid = 0xFF000000u | (sr << 16) | (sg << 8) | sb;
    const bool straight = raster.format == kQVGRasterFormatUnpremultiplied;
    const bool no_alpha = raster.format == kQVGRasterFormatNoAlpha;
    const long top = std::max<long>(bounds.top, 0), bottom = std::min<long>(bounds.bottom, raster.height);
    const long left = std::max<long>(bounds.left, 0), right = std::min<long>(bounds.right, raster.width);
    for (long row = top; row < bottom; row++) {
        auto line = static_cast<uint8_t*>(raster.pixels) + size_t(row) * raster.stride;
        const BYTE* cover = &texture[size_t(((row - bounds.top) * width + (left - bounds.left)) * channels)];
        for (long column = left; column < right; column++, cover += channels) {
            uint32_t cr = cover[0], cg = cover[channels == 3 ? 1 : 0], cb = cover[channels - 1];
            uint32_t mean = (cr + cg + cb) / 3;
            if (!paint.subpixel) cr = cg = cb = mean;
            if ((cr | cg | cb) == 0) continue;
            if (raster.format == kQVGRasterFormatAlpha) {
                line[column] = uint8_t(Over(sa, sa, mean, line[column]));
                continue;
            }
            auto pixel = reinterpret_cast<uint32_t*>(line) + column;
            if (opaque && !straight) {
                *pixel = (cr & cg & cb) == 255 ? solid
                                               : BlendOpaque(*pixel, no_alpha, sr, sg, sb, cr, cg, cb, mean);
                continue;
            }
            uint32_t d = *pixel;
            uint32_t da = no_alpha ? 255 : d >> 24;
            uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
            if (straight) {
                dr = Multiply(dr, da);
                dg = Multiply(dg, da);
                db = Multiply(db, da);
            }
            uint32_t out_a = Over(sa, sa, mean, da);
            // Per-channel coverage may exceed the mean; a premultiplied
            // channel never exceeds its alpha.
            uint32_t out_r = std::min(out_a, Over(sr, sa, cr, dr));
            uint32_t out_g = std::min(out_a, Over(sg, sa, cg, dg));
            uint32_t out_b = std::min(out_a, Over(sb, sa, cb, db));
            if (straight && out_a != 0) {
                out_r = std::min<uint32_t>(255, (out_r * 255 + out_a / 2) / out_a);
                out_g = std::min<uint32_t>(255, (out_g * 255 + out_a / 2) / out_a);
                out_b = std::min<uint32_t>(255, (out_b * 255 + out_a / 2) / out_a);
            }
            *pixel = (out_a << 24) | (out_r << 16) | (out_g << 8) | out_b;
        }
    }
}
