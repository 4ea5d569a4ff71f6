// Glyph masks composited into rasters: full coverage gives the paint's colour
// exactly, grey-scale coverage keeps the channels equal, subpixel coverage
// does not, and each raster format keeps its own alpha rule.

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The typeface of DejaVu Sans, taken from a draw through a canvas that keeps
// the paint of its first glyph.
class PaintGrabber final : public QVGTextCanvas {
public:
    bool IsValid() override { return true; }
    QVGAffineTransform GetDeviceTransform() override { return QVGAffineTransformMakeIdentity(); }
    bool IsLayerOpaque() override { return true; }
    bool GetFillColor(uint32_t& r_color) override
    {
        r_color = 0xFF000000u;
        return true;
    }
    void DrawGlyph(const QVGGlyphPaint& paint, uint16_t index, float x, float y) override
    {
        if (glyphs++ > 0) return;
        // The raster the test checks is drawn here, while the typeface lives.
        for (Target& target : *targets) {
            QVGGlyphPaint used = paint;
            used.color = target.color;
            used.subpixel = target.subpixel;
            used.anti_alias = target.anti_alias;
            QVGGlyphMaskDraw(target.raster, QVGAffineTransformMakeIdentity(), used, index, x, y);
        }
    }
    struct Target {
        QVGRaster raster;
        uint32_t color;
        bool subpixel;
        bool anti_alias;
    };
    std::vector<Target>* targets = nullptr;
    int glyphs = 0;
};

struct Counts {
    size_t exact = 0;    // pixels equal to the paint's colour
    size_t grey = 0;     // partly covered, channels equal
    size_t fringed = 0;  // partly covered, channels differ
};

Counts Count(const std::vector<uint32_t>& pixels, uint32_t background, uint32_t color)
{
    Counts counts;
    for (uint32_t pixel : pixels) {
        if (pixel == background) continue;
        if (pixel == color) {
            counts.exact++;
            continue;
        }
        uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        (r == g && g == b ? counts.grey : counts.fringed)++;
    }
    return counts;
}

// Whether partly covered pixels with equal channels are expected.
enum class Edges { kNone, kSome, kEither };

TEST(GlyphMask, CoverageModesAndRasterFormats)
{
    const uint32_t width = 40, height = 40;
    struct Case {
        const char* what;
        QVGRasterFormat format;
        uint32_t background;
        uint32_t color;
        bool subpixel;
        bool anti_alias;
        Edges grey_edges;
        bool fringed_edges;
    };
    const Case cases[] = {
        { "subpixel over white", kQVGRasterFormatPremultiplied, 0xFFFFFFFFu, 0xFF000000u, true,
          true, Edges::kNone, true },
        { "grey over white", kQVGRasterFormatPremultiplied, 0xFFFFFFFFu, 0xFF000000u, false, true,
          Edges::kSome, false },
        { "bi-level over white", kQVGRasterFormatPremultiplied, 0xFFFFFFFFu, 0xFF000000u, false,
          false, Edges::kNone, false },
        { "grey over transparent", kQVGRasterFormatPremultiplied, 0, 0xFF000000u, false, true,
          Edges::kSome, false },
        { "no alpha keeps 255", kQVGRasterFormatNoAlpha, 0xFF102030u, 0xFF000000u, false, true,
          Edges::kNone, true },
        // Faint pixels clamp every channel to their alpha, so some are grey.
        { "subpixel over transparent", kQVGRasterFormatPremultiplied, 0, 0xFF2040C0u, true, true,
          Edges::kEither, true },
        { "straight white over straight red", kQVGRasterFormatUnpremultiplied, 0x80FF0000u,
          0xFFFFFFFFu, false, true, Edges::kEither, true },
    };

    std::vector<std::vector<uint32_t>> buffers;
    std::vector<PaintGrabber::Target> targets;
    for (const Case& c : cases) {
        buffers.emplace_back(width * height, c.background);
        targets.push_back({ { c.format, width, height, width * 4, buffers.back().data() }, c.color,
                            c.subpixel, c.anti_alias });
    }
    // An 8-bit alpha raster takes the coverage alone.
    std::vector<uint8_t> alpha(width * height, 0);
    targets.push_back({ { kQVGRasterFormatAlpha, width, height, width, alpha.data() }, 0xFF000000u,
                        false, true });

    TestFont sans(u"DejaVu Sans", 28);
    PaintGrabber grabber;
    grabber.targets = &targets;
    std::u16string text = u"O";
    QVGTextCanvasDrawPlatformText(&grabber, text.data(), 2, 8, 32, sans.font, false);
    ASSERT_EQ(grabber.glyphs, 1);

    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        Counts counts = Count(buffers[i], c.background, c.color);
        EXPECT_GT(counts.exact, 20u) << c.what;
        if (c.grey_edges != Edges::kEither) {
            EXPECT_EQ(counts.grey > 0, c.grey_edges == Edges::kSome) << c.what;
        }
        if (!c.fringed_edges) {
            EXPECT_EQ(counts.fringed, 0u) << c.what;
        }
        if (c.format == kQVGRasterFormatNoAlpha) {
            for (uint32_t pixel : buffers[i]) EXPECT_EQ(pixel >> 24, 0xFFu);
        }
        if (c.format == kQVGRasterFormatUnpremultiplied) {
            // Straight colour: partly covered pixels keep full red and gain
            // green and blue together, never past red.
            for (uint32_t pixel : buffers[i]) {
                EXPECT_EQ((pixel >> 16) & 0xFF, 0xFFu);
                EXPECT_EQ((pixel >> 8) & 0xFF, pixel & 0xFF);
                EXPECT_GE(pixel >> 24, 0x80u);
            }
        }
        if (c.background == 0) {
            // Over transparency every pixel stays validly premultiplied.
            for (uint32_t pixel : buffers[i]) {
                uint32_t a = pixel >> 24;
                EXPECT_LE((pixel >> 16) & 0xFF, a);
                EXPECT_LE(pixel & 0xFF, a);
            }
        }
    }
    size_t full = 0, partial = 0;
    for (uint8_t value : alpha) {
        full += value == 255;
        partial += value != 0 && value != 255;
    }
    EXPECT_GT(full, 20u);
    EXPECT_GT(partial, 0u);
    // Nothing is drawn outside the raster (the glyph runs off its edge here).
    std::vector<uint32_t> small(4 * 4, 0xFFFFFFFFu);
    std::vector<PaintGrabber::Target> edge = { { { kQVGRasterFormatPremultiplied, 4, 4, 16,
                                                   small.data() },
                                                 0xFF000000u, true, true } };
    PaintGrabber clipped;
    clipped.targets = &edge;
    QVGTextCanvasDrawPlatformText(&clipped, text.data(), 2, -6, 10, sans.font, false);
    EXPECT_EQ(clipped.glyphs, 1);
}

}  // namespace
