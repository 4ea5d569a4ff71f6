// Scenes drawn into small images and compared with reviewed golden PNGs:
// every legacy gradient function under repeat, mirror and wrap (and with
// supersampling), and a layer's mask through the stipple, the blur and each
// layer effect. The values are exact, so the tolerance is 0.
#include "GraphicsGolden.h"

#include "QVGBlurMask.h"
#include "QVGEffectMask.h"
#include "QVGLegacyGradient.h"
#include "QVGStippleMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kCell = 40;
constexpr QVGoldenTolerance kExact { 0, 0 };

// An opaque picture on white, for the golden comparison.
struct Picture {
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> pixels;

    Picture(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t(w) * h, 0xFFFFFFFFu) {}
    QVGRaster Raster() { return { kQVGRasterFormatPremultiplied, width, height, width * 4, pixels.data() }; }
    // A premultiplied pixel composited over white.
    void SetPremultipliedOverWhite(uint32_t x, uint32_t y, uint32_t pixel)
    {
        uint32_t inverse = 255 - (pixel >> 24), word = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            word |= std::min<uint32_t>(((pixel >> shift) & 0xFF) + inverse, 255) << shift;
        pixels[size_t(y) * width + x] = word;
    }
    void SetGrey(uint32_t x, uint32_t y, uint8_t level)
    {
        pixels[size_t(y) * width + x] = 0xFF000000u | uint32_t(level) * 0x010101u;
    }
};

TEST(QVGGoldenScenes, LegacyGradients)
{
    // Rows: the seven functions. Columns: plain, repeat 3, mirrored repeat 2,
    // wrapped, mirrored and wrapped, supersampled.
    struct Variant {
        uint32_t repeat;
        bool mirror;
        bool wrap;
        bool supersample;
    };
    const Variant variants[]
        = { { 1, false, false, false }, { 3, false, false, false }, { 2, true, false, false },
              { 1, false, true, false }, { 1, true, true, false }, { 1, false, false, true } };
    const float offsets[] = { 0, 0.5f, 1 };
    const uint32_t colours[] = { 0xFFE03020, 0x8020C040, 0xFF2040E0 };
    const uint32_t columns = sizeof variants / sizeof variants[0];
    Picture image(columns * kCell, 7 * kCell);
    std::vector<uint32_t> span(kCell);
    for (uint32_t function = 0; function < 7; ++function) {
        for (uint32_t column = 0; column < columns; ++column) {
            const Variant& v = variants[column];
            float cx = float(column * kCell) + kCell / 2.0f,
                  cy = float(function * kCell) + kCell / 2.0f;
            QVGLegacyGradientParameters gradient = { QVGGradientFunction(function), 3, offsets,
                colours, { 14, 4, -4, 14, cx, cy }, v.repeat, v.mirror, v.wrap, v.supersample };
            QVGGeneralizedGradientShaderContext context;
            ASSERT_TRUE(QVGGeneralizedGradientShaderContextInitialize(
                context, gradient, { 1, 0, 0, 1, 0, 0 }));
            for (uint32_t y = function * kCell; y < (function + 1) * kCell; ++y) {
                QVGGeneralizedGradientShadeSpan(
                    context, int32_t(column * kCell), int32_t(y), span.data(), kCell);
                for (uint32_t x = 0; x < kCell; ++x)
                    image.SetPremultipliedOverWhite(column * kCell + x, y, span[x]);
            }
            QVGGeneralizedGradientShaderContextFinalize(context);
        }
    }
    EXPECT_TRUE(QVGMatchesGolden(image.Raster(), "legacy-gradients", kExact));
}

// A 24 by 20 layer at (8, 10) holding an anti-aliased disc and a bar.
struct Layer {
    std::vector<uint8_t> bytes;
    QVGMask mask;
};

Layer MakeLayer()
{
    Layer layer { std::vector<uint8_t>(24 * 20, 0), {} };
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 24; ++x) {
            double distance = std::hypot(x + 0.5 - 9, y + 0.5 - 10);
            double coverage = std::clamp(7.5 - distance, 0.0, 1.0);
            if (x >= 17 && x < 21 && y >= 3 && y < 17) coverage = 1;
            layer.bytes[size_t(y * 24 + x)] = uint8_t(coverage * 255);
        }
    }
    layer.mask = { layer.bytes.data(), { 8, 10, 32, 30 }, 24, kQVGMaskFormatAlpha8 };
    return layer;
}

// Draws a mask's coverage dark on white into one cell, at its device place.
void DrawMask(Picture& image, uint32_t cell, const QVGMask& mask)
{
    for (int32_t y = mask.bounds.top; y < mask.bounds.bottom; ++y) {
        for (int32_t x = mask.bounds.left; x < mask.bounds.right; ++x) {
            if (x < 0 || y < 0 || x >= int32_t(kCell) || y >= int32_t(kCell)) continue;
            uint8_t coverage = mask.image[size_t(y - mask.bounds.top) * mask.row_bytes
                + size_t(x - mask.bounds.left)];
            image.SetGrey(cell * kCell + uint32_t(x), uint32_t(y), uint8_t(255 - coverage));
        }
    }
}

TEST(QVGGoldenScenes, MasksAndLayerEffects)
{
    Layer layer = MakeLayer();
    const QVGAffineTransform identity = { 1, 0, 0, 1, 0, 0 };
    const uint32_t kCells = 10;
    Picture image(kCells * kCell, kCell);
    uint32_t cell = 0;
    DrawMask(image, cell++, layer.mask);

    QVGMask stippled;
    ASSERT_TRUE(QVGStippleMask(layer.mask, stippled));
    DrawMask(image, cell++, stippled);
    QVGMaskFreeImage(stippled.image);

    // The blur alone, with half of it spread, and spread along x alone (the
    // y size too small for a spread radius of its own).
    const float blurs[][4]
        = { { 6, 6, 0, 0 }, { 6, 6, 0.5f, 0.5f }, { 2.5f, 2.5f, 0, 0 }, { 8, 0.5f, 1, 1 } };
    for (const auto& b : blurs) {
        QVGMask blurred;
        ASSERT_TRUE(QVGBlurMask(layer.mask, b[0], b[1], b[2], b[3], blurred));
        DrawMask(image, cell++, blurred);
        QVGMaskFreeImage(blurred.image);
    }

    // Drop shadow with knockout, outer glow, inner shadow, inner glow from the centre.
    const QVGEffectMaskParameters effects[] = {
        { 4, 0, 3, 3, 0xC0000000, kQVGEffectMaskKnockout },
        { 5, 0.3f, 0, 0, 0xFF000000, kQVGEffectMaskPlain },
        { 3, 0, 2, 2, 0xFF000000, kQVGEffectMaskInverted },
        { 4, 0, 0, 0, 0xFF000000, kQVGEffectMaskCentre },
    };
    for (const QVGEffectMaskParameters& parameters : effects) {
        QVGEffectMask mask;
        ASSERT_TRUE(QVGEffectMaskCreate(layer.mask, identity, parameters, mask));
        DrawMask(image, cell++, mask.mask);
        QVGMaskFreeImage(mask.storage);
    }
    ASSERT_EQ(cell, kCells);
    EXPECT_TRUE(QVGMatchesGolden(image.Raster(), "masks-and-effects", kExact));
}

} // namespace
