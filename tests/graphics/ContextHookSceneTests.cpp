// Scenes drawn through a context with the work the layer's start-up plugs
// into the kit: stippled fills, legacy gradients under the device transform,
// the four blurred layer effects and platform text. Each is compared with a
// reviewed golden PNG, and the pixels that show the wiring are checked
// directly.

#include "GraphicsGolden.h"
#include "QVGLayerInternal.h"
#include "QVGLegacyGradient.h"
#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr QVGoldenTolerance kAntialiased { 2, 0 };
constexpr QVGoldenTolerance kExact { 0, 0 };

class ContextHookScene : public QVGSceneTest {};

TEST_F(ContextHookScene, StippledFillsKeepEveryOtherCoveredPixel)
{
    QVGContext* c = Scene(80, 40);
    QVGContextSetFillPaintStyle(c, kQVGPaintStyleStippled);
    QVGContextSetFillRGBA(c, 0.8f, 0.1f, 0.1f, 1);
    QVGContextAddRectangle(c, { 4, 4, 30, 30 });
    ASSERT_TRUE(QVGContextFill(c));
    // A disc, anti-aliased: its partial coverage is stippled as full.
    QVGContextSetShouldAntialias(c, true);
    QVGContextSetFillRGBA(c, 0.1f, 0.2f, 0.8f, 1);
    QVGContextAddEllipse(c, { 58, 20 }, { 16, 14 }, 0);
    ASSERT_TRUE(QVGContextFill(c));
    // The checkerboard's phase follows the shape's mask: its corner is empty.
    EXPECT_EQ(Pixel(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(5, 4), 0xFFCC1919u);
    EXPECT_EQ(Pixel(4, 5), 0xFFCC1919u);
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_TRUE(QVGMatchesGolden(c, "context-stipple", kExact));
}

TEST_F(ContextHookScene, LegacyGradientsShadeUnderTheDeviceTransform)
{
    const float offsets[] = { 0, 0.5f, 1 };
    const QVGColor colours[] = { 0xFFE03020, 0xFF20C040, 0xFF2040E0 };
    struct Cell {
        QVGGradientFunction function;
        QVGGradientOptions options;
        QVGImageFilter filter;
    } cells[] = {
        { kQVGGradientFunctionDiamond, { false, false, 3 }, kQVGImageFilterNone },
        { kQVGGradientFunctionSpiral, { true, false, 2 }, kQVGImageFilterNone },
        { kQVGGradientFunctionLinear, { false, true, 1 }, kQVGImageFilterLow },
    };
    QVGContext* c = Scene(150, 60);
    // The context's own transform lies between the gradient's frame and the
    // device: a scale by 1.5 then a move.
    QVGContextTranslate(c, 3, 6);
    QVGContextScale(c, 1.5f, 1.5f);
    QVGAffineTransform device = QVGContextGetDeviceTransform(c);
    for (size_t index = 0; index < 3; index++) {
        const Cell& cell = cells[index];
        float left = float(index) * 32;
        QVGAffineTransform frame = { 12, 3, -3, 12, left + 16, 16 };
        QVGContextSetFillGradient(c, cell.function, offsets, colours, 3, cell.options, frame, cell.filter);
        QVGContextAddRectangle(c, { left, 0, 32, 32 });
        ASSERT_TRUE(QVGContextFill(c));

        // The same gradient shaded directly through the full transform.
        QVGLegacyGradientParameters gradient = { cell.function, 3, offsets, colours, frame,
            cell.options.repeat_count, cell.options.mirror, cell.options.wrap, cell.filter != kQVGImageFilterNone };
        QVGGeneralizedGradientShaderContext shading;
        ASSERT_TRUE(QVGGeneralizedGradientShaderContextInitialize(shading, gradient, device));
        int32_t x0 = int32_t(3 + left * 1.5f) + 1, count = 44;
        for (int32_t y : { 8, 30, 50 }) {
            std::vector<uint32_t> span(static_cast<size_t>(count));
            QVGGeneralizedGradientShadeSpan(shading, x0, y, span.data(), count);
            for (int32_t x = 0; x < count; x++)
                ASSERT_EQ(Pixel(x0 + x, y), span[size_t(x)]) << index << " at " << x0 + x << ", " << y;
        }
        QVGGeneralizedGradientShaderContextFinalize(shading);
    }
    EXPECT_TRUE(QVGMatchesGolden(c, "context-legacy-gradients", kExact));
}

// One shape in a layer with one effect, in a cell of its own.
void DrawWithEffect(QVGContext* c, float left, const QVGLayerEffects& effects)
{
    QVGContextSave(c);
    QVGContextTranslate(c, left, 0);
    QVGContextBeginLayerWithEffects(c, { 0, 0, 60, 60 }, &effects);
    QVGContextSetShouldAntialias(c, true);
    QVGContextSetFillRGBA(c, 0.9f, 0.6f, 0.1f, 1);
    QVGContextAddRoundedRectangle(c, { 14, 14, 32, 32 }, 8, 8);
    QVGContextFill(c);
    QVGContextEndLayer(c);
    QVGContextRestore(c);
}

TEST_F(ContextHookScene, TheFourBlurredLayerEffects)
{
    QVGContext* c = Scene(300, 60);
    QVGLayerEffects effects[5] {};
    effects[0].has_drop_shadow = true;
    effects[0].drop_shadow = { 0xC0000000, kQVGBlendModeSourceOver, 4, 0, 5, 5, 0 };
    effects[1].has_outer_glow = true;
    effects[1].outer_glow = { 0xFF2060FF, kQVGBlendModeSourceOver, 7, 0.3f, 0 };
    effects[2].has_inner_shadow = true;
    effects[2].inner_shadow = { 0xE0000000, kQVGBlendModeSourceOver, 4, 0, 3, 3, 0 };
    effects[3].has_inner_glow = true;
    effects[3].inner_glow = { 0xFFFFFFFF, kQVGBlendModeSourceOver, 6, 0, 1 };
    // The drop shadow again under a scale: its size and offset grow with it.
    effects[4] = effects[0];
    for (int index = 0; index < 4; index++) DrawWithEffect(c, float(index) * 60, effects[index]);
    QVGContextSave(c);
    QVGContextTranslate(c, 240, 0);
    QVGContextScale(c, 0.5f, 0.5f);
    DrawWithEffect(c, 0, effects[4]);
    QVGContextRestore(c);

    // Drop shadow: dark below and right of the shape, nothing above or left.
    EXPECT_EQ(Pixel(8, 30), 0xFFFFFFFFu);
    EXPECT_LT(Pixel(48, 40) & 0xFF, 0x80u);
    // Outer glow: blue around the shape.
    EXPECT_GT(Pixel(60 + 11, 30) & 0xFF, (Pixel(60 + 11, 30) >> 16) & 0xFF);
    // Inner glow from the edge, white: the edge is lighter than the centre.
    EXPECT_GT(Pixel(180 + 15, 30) & 0xFF, Pixel(180 + 30, 30) & 0xFF);
    // Inner shadow darkens the shape's top-left edge inside it.
    EXPECT_LT((Pixel(120 + 16, 30) >> 16) & 0xFF, (Pixel(120 + 40, 30) >> 16) & 0xFF);
    // Scaled by one half, the shadow's offset is 2.5 device pixels, not 5.
    EXPECT_EQ(Pixel(240 + 26, 26), 0xFFFFFFFFu);
    EXPECT_NE(Pixel(240 + 24, 24), 0xFFFFFFFFu);
    EXPECT_TRUE(QVGMatchesGolden(c, "context-layer-effects", kAntialiased));
}

TEST_F(ContextHookScene, PlatformTextThroughAContext)
{
    // An opaque base, so that text drawn straight onto it is subpixel.
    ASSERT_TRUE(QVGContextCreate(180, 64, kQVGOpaque, m_context));
    QVGContext* c = m_context;
    auto* pixels = static_cast<uint32_t*>(QVGContextGetPixelPointer(c));
    std::fill(pixels, pixels + 180 * 64, 0xFFFFFFFFu);
    TestFont sans(u"DejaVu Sans", 16);
    std::u16string text = u"Kestrel Wq";
    auto draw = [&](float x, float y) {
        QVGContextDrawPlatformText(c, text.data(), uint32_t(text.size() * 2), x, y, sans.font, false);
    };
    // The base layer, moved by the transform, dark red: subpixel glyphs.
    QVGContextSave(c);
    QVGContextTranslate(c, 4, 2);
    QVGContextSetFillRGBA(c, 0.5f, 0, 0, 1);
    draw(0, 18);
    QVGContextRestore(c);
    // Clipped to the left half of the second line.
    QVGContextSave(c);
    QVGContextClipToRect(c, { 0, 24, 50, 20 });
    QVGContextSetFillRGBA(c, 0, 0, 0, 1);
    draw(4, 40);
    QVGContextRestore(c);
    // In a transparent layer at half opacity: grey-scale glyphs.
    QVGContextSetOpacity(c, 0.5f);
    QVGContextBeginLayer(c, kQVGLayerIfNeeded);
    QVGContextSetFillRGBA(c, 0, 0, 0, 1);
    draw(90, 60);
    QVGContextEndLayer(c);
    // Nothing without a fill paint, nothing on an invalid context.
    QVGContextSetFillNone(c);
    draw(90, 20);

    bool fringed = false, grey = true, inked_right_of_clip = false;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 180; x++) {
            uint32_t p = Pixel(x, y);
            uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (y < 24 && x < 100 && r != b) fringed = fringed || g != b;
            if (y >= 44 && x >= 90) grey = grey && r == g && g == b;
            if (y >= 24 && y < 44 && x >= 50) inked_right_of_clip = inked_right_of_clip || p != 0xFFFFFFFFu;
            if (y < 24 && x >= 100) {
                ASSERT_EQ(p, 0xFFFFFFFFu) << "no fill, no text at " << x << ", " << y;
            }
        }
    }
    EXPECT_TRUE(fringed);
    EXPECT_TRUE(grey);
    EXPECT_FALSE(inked_right_of_clip);
    EXPECT_TRUE(QVGMatchesGolden(c, "context-text", kAntialiased));
}

} // namespace
