// Platform text drawn into rasters and compared with golden images: both
// directions over an opaque background (subpixel glyphs), and over a
// transparent layer (grey-scale glyphs).

#include "GraphicsGolden.h"
#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Draws short runs of text through raster canvases into pixel arrays on the stack frame's vectors,
// then compares each raster with the golden image of the given name. A scene pairs a golden's name
// with the starting background and the opaque flag handed to the canvases, so the same two runs
// are drawn once per scene. A further test draws through a scaling transform.
struct Scene {
    const char* name;
    bool opaque;
    uint32_t background;
};

void DrawRun(QVGTextCanvas& canvas, const std::u16string& text, const QVGFont& font, float x,
             float y, bool right_to_left)
{
    // The length is passed in bytes, two for each UTF-16 unit: "Ag" gives 4.
    QVGTextCanvasDrawPlatformText(&canvas, text.data(), uint32_t(text.size() * 2), x, y, font,
                                  right_to_left);
}

TEST(TextScene, BothDirectionsMatchTheirGoldens)
{
    const Scene scenes[] = {
        { "text-opaque", true, 0xFFFFFFFFu },
        { "text-layer", false, 0x00000000u },
    };
    for (const Scene& scene : scenes) {
        const uint32_t width = 160, height = 56;
        std::vector<uint32_t> pixels(width * height, scene.background);
        // The raster points at the vector's memory, so the vector must outlive it and keep its
        // size. The row stride is in bytes, 640 here.
        QVGRaster raster { kQVGRasterFormatPremultiplied, width, height, width * 4, pixels.data() };
        TestFont sans(u"DejaVu Sans", 16);
        TestFont serif(u"DejaVu Sans", 14, FW_BOLD);
        {
            // Each canvas lives in its own block, so it is destroyed before the next one draws on
            // the same raster and before the comparison.
            QVGRasterTextCanvas black(raster, QVGAffineTransformMakeIdentity(), 0xFF000000u,
                                      scene.opaque);
            DrawRun(black, u"Kestrel Wq", sans.font, 4, 20, false);
        }
        {
            // Half-transparent blue, premultiplied; the Hebrew run ends at the
            // right edge less the margin.
            std::u16string hebrew = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
            float run_width = QVGContextMeasurePlatformTextWidth(
                nullptr, hebrew.data(), uint32_t(hebrew.size() * 2), serif.font,
                QVGAffineTransformMakeIdentity());
            QVGRasterTextCanvas blue(raster, QVGAffineTransformMakeIdentity(), 0xC0000090u,
                                     scene.opaque);
            // The x given is the run's left edge even for right-to-left text, hence the measuring:
            // a run 60 wide starts at 96 and ends at 156.
            DrawRun(blue, hebrew, serif.font, float(width) - 4 - run_width, 46, true);
        }
        EXPECT_TRUE(QVGMatchesGolden(raster, scene.name, { 2, 0 }));
    }
}

TEST(TextScene, ScaledDeviceTransformDrawsLargerGlyphs)
{
    const uint32_t width = 96, height = 40;
    std::vector<uint32_t> pixels(width * height, 0xFFFFFFFFu);
    QVGRaster raster { kQVGRasterFormatPremultiplied, width, height, width * 4, pixels.data() };
    TestFont sans(u"DejaVu Sans", 10);
    // The transform doubles positions as well as glyphs, so the origin (2, 14) lands on pixel (4,
    // 28) of the unscaled 96 x 40 raster.
    QVGRasterTextCanvas canvas(raster, QVGAffineTransformMakeScale(2, 2), 0xFF000000u, true);
    DrawRun(canvas, u"Ag", sans.font, 2, 14, false);
    EXPECT_TRUE(QVGMatchesGolden(raster, "text-scaled", { 2, 0 }));
}

}  // namespace
