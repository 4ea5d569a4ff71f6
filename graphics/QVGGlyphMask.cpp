// Glyph masks drawn into rasters: the text service renders one glyph's
// coverage at its device position, and each covered pixel takes the paint's
// premultiplied colour source-over, channel by channel for subpixel glyphs.
// Rasters without alpha stay opaque, unpremultiplied ones are blended
// premultiplied and stored back straight, alpha-only ones take the coverage.

#include "QVGPlatformText.h"
#include "QVGPlatformTextInternal.h"

#include <dwrite.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <mutex>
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

// BlendOpaque with one coverage for every channel: the destination's four
// channels are scaled by the uncovered part two at a time (each 16-bit lane
// rounds exactly as Multiply does), and the source's alpha times the
// coverage is the coverage itself.
template<bool NoAlpha>
[[gnu::always_inline]] inline uint32_t BlendOpaqueGrey(uint32_t d, uint32_t sr, uint32_t sg, uint32_t sb,
                                                       uint32_t coverage)
{
    const uint32_t rest = 255 - coverage;
    auto scale = [rest](uint32_t lanes) {
        uint32_t t = lanes * rest + 0x00800080u;
        return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    };
    const uint32_t red_blue = scale(d & 0x00FF00FFu), alpha_green = scale((d >> 8) & 0x00FF00FFu);
    const uint32_t out_a = NoAlpha ? 255 : std::min<uint32_t>(255, coverage + (alpha_green >> 16));
    const uint32_t out_r = std::min(out_a, std::min<uint32_t>(255, Multiply(sr, coverage) + (red_blue >> 16)));
    const uint32_t out_g = std::min(out_a, std::min<uint32_t>(255, Multiply(sg, coverage) + (alpha_green & 0xFF)));
    const uint32_t out_b = std::min(out_a, std::min<uint32_t>(255, Multiply(sb, coverage) + (red_blue & 0xFF)));
    return (out_a << 24) | (out_r << 16) | (out_g << 8) | out_b;
}

// The commonest case, an opaque colour over a premultiplied or opaque
// raster, with the per-pixel choices made once for the glyph: the same
// arithmetic as the general loop below.
template<long Channels, bool Subpixel, bool NoAlpha>
void BlendOpaqueRows(const QVGRaster& raster, const BYTE* texture, long texture_width, long left,
                     long top, long right, long bottom, long origin_left, long origin_top, uint32_t color)
{
    const uint32_t sr = (color >> 16) & 0xFF, sg = (color >> 8) & 0xFF, sb = color & 0xFF;
    const uint32_t solid = 0xFF000000u | (sr << 16) | (sg << 8) | sb;
    for (long row = top; row < bottom; row++) {
        auto* pixel = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raster.pixels) + size_t(row) * raster.stride) + left;
        const BYTE* cover = texture + size_t(((row - origin_top) * texture_width + (left - origin_left)) * Channels);
        for (long column = left; column < right; column++, cover += Channels, pixel++) {
            uint32_t cr = cover[0], cg = cover[Channels == 3 ? 1 : 0], cb = cover[Channels - 1];
            const uint32_t mean = (cr + cg + cb) / 3;
            if constexpr (!Subpixel) {
                if (mean == 0) continue;
                *pixel = mean == 255 ? solid : BlendOpaqueGrey<NoAlpha>(*pixel, sr, sg, sb, mean);
                continue;
            }
            if ((cr | cg | cb) == 0) continue;
            *pixel = (cr & cg & cb) == 255 ? solid : BlendOpaque(*pixel, NoAlpha, sr, sg, sb, cr, cg, cb, mean);
        }
    }
}

// The coverage of a glyph depends on its face, size, transform, mode and
// the fraction of a pixel its device origin falls at (in sixty-fourths, the
// finest position the text service renders at), not on which whole pixel
// that is: a line redrawn at every keystroke draws the same glyphs at the
// same fractions again and again. Kept here are recent coverages with
// their bounds relative to the origin's whole pixel; each holds a
// reference to its face, so no other face can take its address while the
// entry is there. Emptied with the text shapes.
struct CoverageKey {
    IDWriteFontFace* face;
    uint32_t size, a, b, c, d, fraction_x, fraction_y;
    uint16_t glyph;
    bool anti_alias;
    bool operator==(const CoverageKey&) const = default;
};

struct Coverage {
    CoverageKey key {};
    bool used = false;
    LONG left = 0, top = 0, width = 0, height = 0;
    std::vector<BYTE> texture;
};

constexpr size_t kCoverageSlots = 4096;
std::mutex s_coverage_mutex;
std::vector<Coverage> s_coverages;

size_t CoverageSlot(const CoverageKey& key)
{
    size_t hash = std::hash<const void*>()(key.face);
    for (uint32_t part : { key.size, key.a, key.b, key.c, key.d, key.fraction_x, key.fraction_y,
                           uint32_t(key.glyph), uint32_t(key.anti_alias) })
        hash = hash * 1000003u ^ part;
    return hash % kCoverageSlots;
}

void ReleaseCoverage(Coverage& entry)
{
    if (entry.used && entry.key.face != nullptr) entry.key.face->Release();
    entry.used = false;
    entry.texture.clear();
}

}  // namespace

void QVGGlyphMaskFlush()
{
    std::lock_guard<std::mutex> lock(s_coverage_mutex);
    for (Coverage& entry : s_coverages) ReleaseCoverage(entry);
    s_coverages.clear();
    s_coverages.shrink_to_fit();
}

void QVGGlyphMaskDraw(const QVGRaster& raster, const QVGAffineTransform& transform,
                      const QVGGlyphPaint& paint, uint16_t glyph, float x, float y)
{
    IDWriteFactory* factory = QVGPlatformTextGetFactory();
    if (factory == nullptr || paint.typeface == nullptr || raster.pixels == nullptr) return;
    const long channels = paint.anti_alias ? 3 : 1;
    // The device origin, as the text service works it out, split into the
    // whole pixel and the fraction.
    const float device_x = transform.a * x + transform.c * y + transform.tx;
    const float device_y = transform.b * x + transform.d * y + transform.ty;
    // Beyond this a glyph lands outside any raster.
    constexpr float kFar = 1e8f;
    if (!(std::fabs(device_x) < kFar) || !(std::fabs(device_y) < kFar)) return;
    const float whole_x = std::floor(device_x), whole_y = std::floor(device_y);
    const LONG origin_x = LONG(whole_x), origin_y = LONG(whole_y);
    const CoverageKey key { paint.typeface, std::bit_cast<uint32_t>(paint.text_size),
        std::bit_cast<uint32_t>(transform.a), std::bit_cast<uint32_t>(transform.b),
        std::bit_cast<uint32_t>(transform.c), std::bit_cast<uint32_t>(transform.d),
        uint32_t(std::lround((device_x - whole_x) * 64)), uint32_t(std::lround((device_y - whole_y) * 64)),
        glyph, paint.anti_alias };
    // The coverage goes into one buffer that every draw on the thread reuses:
    // a glyph is drawn many times a second while typing.
    thread_local std::vector<BYTE> texture;
    RECT bounds {};
    bool found = false;
    const size_t slot = CoverageSlot(key);
    {
        std::lock_guard<std::mutex> lock(s_coverage_mutex);
        if (!s_coverages.empty() && s_coverages[slot].used && s_coverages[slot].key == key) {
            const Coverage& entry = s_coverages[slot];
            bounds = { origin_x + entry.left, origin_y + entry.top, origin_x + entry.left + entry.width,
                       origin_y + entry.top + entry.height };
            if (texture.size() < entry.texture.size()) texture.resize(entry.texture.size());
            std::copy(entry.texture.begin(), entry.texture.end(), texture.begin());
            found = true;
        }
    }
    if (!found) {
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
        IDWriteGlyphRunAnalysis* analysis = nullptr;
        if (FAILED(factory->CreateGlyphRunAnalysis(&run, 1, &matrix, mode,
                                                   DWRITE_MEASURING_MODE_NATURAL, x, y, &analysis)))
            return;
        bool rendered = SUCCEEDED(analysis->GetAlphaTextureBounds(type, &bounds))
            && bounds.right > bounds.left && bounds.bottom > bounds.top;
        const size_t size = rendered ? size_t((bounds.right - bounds.left) * (bounds.bottom - bounds.top) * channels) : 0;
        if (rendered) {
            if (texture.size() < size) texture.resize(size);
            rendered = SUCCEEDED(analysis->CreateAlphaTexture(type, &bounds, texture.data(), UINT32(size)));
        }
        analysis->Release();
        // A glyph that covers nothing is kept too, so that spaces cost no
        // analysis either.
        {
            std::lock_guard<std::mutex> lock(s_coverage_mutex);
            if (s_coverages.empty()) {
                // A program that never shuts the text service down still
                // gives the faces back when it exits, before the statics go.
                static const bool s_flushed_at_exit = std::atexit(QVGGlyphMaskFlush) == 0;
                (void)s_flushed_at_exit;
                s_coverages.resize(kCoverageSlots);
            }
            Coverage& entry = s_coverages[slot];
            ReleaseCoverage(entry);
            entry.key = key;
            paint.typeface->AddRef();
            entry.used = true;
            if (rendered) {
                entry.left = bounds.left - origin_x;
                entry.top = bounds.top - origin_y;
                entry.width = bounds.right - bounds.left;
                entry.height = bounds.bottom - bounds.top;
                entry.texture.assign(texture.begin(), texture.begin() + long(size));
            } else {
                entry.left = entry.top = entry.width = entry.height = 0;
            }
        }
        if (!rendered) return;
    }
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return;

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
    if (opaque && !straight && raster.format != kQVGRasterFormatAlpha) {
        auto blend = no_alpha ? (channels == 3 ? (paint.subpixel ? BlendOpaqueRows<3, true, true> : BlendOpaqueRows<3, false, true>)
                                               : BlendOpaqueRows<1, false, true>)
                              : (channels == 3 ? (paint.subpixel ? BlendOpaqueRows<3, true, false> : BlendOpaqueRows<3, false, false>)
                                               : BlendOpaqueRows<1, false, false>);
        if (top < bottom && left < right)
            blend(raster, texture.data(), width, left, top, right, bottom, bounds.left, bounds.top, paint.color);
        return;
    }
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
