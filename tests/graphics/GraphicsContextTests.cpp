// Contexts: validity, the state stack, transforms, layers and their bounds,
// the current path, paint set-up and gradient ramps.

#include "GraphicsGolden.h"
#include "QVGLayerInternal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises drawing contexts through the QVGContext calls and checks both the pixels and the inner
// state, layer and path. The fixture gives each test its own context of 40 by 30 pixels with
// alpha, and releases it afterwards. Some tests create further contexts for a scene, or replace
// the global paint or effect hooks, which they save first and put back at the end. The cases go
// from the state stack and clips through layers and effects to gradients, dashes and images.
class GraphicsContext : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, though TearDown still
    // runs.
    void SetUp() override { ASSERT_TRUE(QVGContextCreate(40, 30, kQVGHasAlpha, m_context)); }
    void TearDown() override { QVGContextRelease(m_context); }
    uint32_t Pixel(int x, int y) const
    {
        // The 40 is the fixture's width, so a context of another size needs its own indexing. The
        // pointer is fetched on each call, which keeps this working after a test replaces
        // m_context.
        return static_cast<const uint32_t*>(QVGContextGetPixelPointer(m_context))[y * 40 + x];
    }
    QVGContext* m_context = nullptr;
};

bool SameTransform(const QVGAffineTransform& a, const QVGAffineTransform& b)
{
    // Exact equality is enough because the transforms compared here are the identity and
    // whole-number translations, which floats hold without rounding.
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

TEST_F(GraphicsContext, RestoreOnAFreshContextPoisonsIt)
{
    // No save came before, so this restore has nothing to return to and makes the context invalid.
    QVGContextRestore(m_context);
    EXPECT_FALSE(QVGContextIsValid(m_context));
    QVGState* state = m_context->state;
    QVGContextSave(m_context);
    // The save on the invalid context must not push a state, so the pointer stays the same.
    EXPECT_EQ(m_context->state, state);
    EXPECT_FALSE(QVGContextFill(m_context));
}

TEST_F(GraphicsContext, TransformsFollowTheStateStack)
{
    QVGContextSave(m_context);
    QVGContextTranslate(m_context, 10, 0);
    QVGContextRestore(m_context);
    EXPECT_TRUE(SameTransform(QVGContextGetDeviceTransform(m_context), QVGAffineTransformMakeIdentity()));
    QVGContextTranslate(m_context, 10, 0);
    QVGContextSave(m_context);
    QVGContextResetTransform(m_context);
    // A reset goes back to the transform in force at the last save, here the translation by 10,
    // and not to the identity.
    EXPECT_TRUE(SameTransform(QVGContextGetDeviceTransform(m_context), QVGAffineTransformMakeTranslation(10, 0)));
    // The given transform applies first, in user space.
    QVGContextScale(m_context, 2, 2);
    QVGPoint p = QVGPointApplyAffineTransform({ 1, 1 }, QVGContextGetDeviceTransform(m_context));
    // The scale applies before the translation: 1 * 2 + 10 = 12, and 1 * 2 + 0 = 2. The other
    // order would give 22 for x.
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 2);
    // Setting a transform drops the scale but keeps the saved translation beneath it, so (1, 1)
    // goes to (1 + 0 + 10, 1 + 5) = (11, 6).
    QVGContextSetTransform(m_context, QVGAffineTransformMakeTranslation(0, 5));
    p = QVGPointApplyAffineTransform({ 1, 1 }, QVGContextGetDeviceTransform(m_context));
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 6);
    QVGContextRestore(m_context);
    EXPECT_TRUE(QVGContextIsValid(m_context));
}

TEST_F(GraphicsContext, ClipBounds)
{
    QVGContextTranslate(m_context, 5, 5);
    QVGContextClipToRect(m_context, { 0, 0, 10, 8 });
    QVGIntegerRectangle device = QVGContextGetDeviceClipBounds(m_context);
    EXPECT_EQ(device.x, 5);
    EXPECT_EQ(device.width, 10u);
    EXPECT_EQ(device.height, 8u);
    QVGRectangle user = QVGContextGetClipBounds(m_context);
    // The device clip starts at 5, and undoing the translation by 5 brings it back to 0 in user
    // space.
    EXPECT_EQ(user.x, 0);
    EXPECT_EQ(user.width, 10);
    // Replacing escapes the earlier clip until the state is restored.
    QVGContextSave(m_context);
    QVGContextSetClipToRect(m_context, { 20, 0, 10, 10 });
    // The new clip starts at 20 + 5 = 25, while the earlier one ended at 15. An intersection would
    // be empty, so 25 shows that the clip was replaced.
    EXPECT_EQ(QVGContextGetDeviceClipBounds(m_context).x, 25);
    QVGContextRestore(m_context);
    EXPECT_EQ(QVGContextGetDeviceClipBounds(m_context).x, 5);
    EXPECT_EQ(QVGContextGetDeviceClipBounds(m_context).width, 10u);
}

TEST_F(GraphicsContext, RegionClipsInUserAndDeviceSpace)
{
    QVGRegion* region = nullptr;
    ASSERT_TRUE(QVGRegionCreate(region));
    QVGRegionAddRect(region, { 1, 1, 4, 2 });
    // In user space the region follows the transform; in device space not.
    QVGContextSave(m_context);
    QVGContextScale(m_context, 2, 2);
    QVGContextClipToRegion(m_context, region);
    QVGIntegerRectangle user = QVGContextGetDeviceClipBounds(m_context);
    // The rectangle { 1, 1, 4, 2 } doubled is { 2, 2, 8, 4 }.
    EXPECT_EQ(user.x, 2);
    EXPECT_EQ(user.width, 8u);
    EXPECT_EQ(user.height, 4u);
    QVGContextRestore(m_context);
    QVGContextSave(m_context);
    QVGContextScale(m_context, 2, 2);
    QVGContextClipToDeviceRegion(m_context, region);
    QVGIntegerRectangle device = QVGContextGetDeviceClipBounds(m_context);
    // The same scale is set, yet the device region keeps its own x of 1 and width of 4.
    EXPECT_EQ(device.x, 1);
    EXPECT_EQ(device.width, 4u);
    QVGContextRestore(m_context);
    QVGContextClipToDeviceRegion(m_context, nullptr); // nothing
    // The restore above brought back the full width of 40, and a null region must leave it so
    // instead of clipping everything away.
    EXPECT_EQ(QVGContextGetDeviceClipBounds(m_context).width, 40u);
    QVGRegionDestroy(region);
}

TEST_F(GraphicsContext, NothingHappensOnAnInvalidContext)
{
    // The unbalanced restore is used as the quick way to an invalid context. The calls after it
    // would each change something on a valid one or hand over an empty raster.
    QVGContextRestore(m_context);
    ASSERT_FALSE(QVGContextIsValid(m_context));
    QVGState* state = m_context->state;
    QVGContextSetOpacity(m_context, 0.25f);
    QVGContextSetFillRGBA(m_context, 1, 0, 0, 1);
    QVGContextTranslate(m_context, 5, 5);
    QVGContextAddRectangle(m_context, { 0, 0, 10, 10 });
    QVGContextBeginLayer(m_context, kQVGLayerForced);
    QVGContextDrawPixels(m_context, { kQVGRasterFormatPremultiplied, 0, 0, 0, nullptr }, { 0, 0, 1, 1 },
        kQVGImageFilterNone);
    // The checks look at the fields directly: same state, default opacity and paint, no path, no
    // pushed layer and no translation.
    EXPECT_EQ(m_context->state, state);
    EXPECT_EQ(state->opacity, 1);
    EXPECT_EQ(state->fill_paint, QVGDefaultFillPaint());
    EXPECT_EQ(m_context->path, nullptr);
    EXPECT_EQ(m_context->layer->parent, nullptr);
    EXPECT_EQ(QVGContextGetDeviceTransform(m_context).tx, 0);
    QVGImage* image = nullptr;
    EXPECT_FALSE(QVGContextCopyImage(m_context, image));
    // Null contexts are ignored everywhere.
    QVGContextSave(nullptr);
    QVGContextSetFillRGBA(nullptr, 0, 0, 0, 1);
    QVGContextAddRectangle(nullptr, { 0, 0, 1, 1 });
    EXPECT_FALSE(QVGContextFill(nullptr));
    EXPECT_FALSE(QVGContextIsValid(nullptr));
    QVGContextRelease(nullptr);
}

TEST_F(GraphicsContext, LayersThatNeedNoGroupOnlyNest)
{
    QVGLayer* base = m_context->layer;
    QVGContextBeginLayer(m_context, kQVGLayerIfNeeded);
    EXPECT_EQ(m_context->layer, base);
    // At default settings no separate layer is needed, so the begin only raises a counter on the
    // current layer, and the matching end lowers it.
    EXPECT_EQ(base->nesting, 1);
    QVGContextAddRectangle(m_context, { 0, 0, 4, 4 });
    QVGContextFill(m_context);
    // No fill colour was set, so the default opaque black is expected.
    EXPECT_EQ(Pixel(1, 1), 0xFF000000u); // straight to the base
    QVGContextEndLayer(m_context);
    EXPECT_EQ(base->nesting, 0);
    QVGContextEndLayer(m_context); // the base layer: nothing
    EXPECT_EQ(m_context->layer, base);
    EXPECT_TRUE(QVGContextIsValid(m_context));
}

TEST_F(GraphicsContext, ALayerKeepsDevicePositionsAndDropsUnrestoredStates)
{
    QVGContextTranslate(m_context, 3, 2);
    QVGContextClipToRect(m_context, { 5, 5, 20, 10 });
    // The pointer is taken before the opacity changes. The opacity is set on this same state, so
    // both the pointer and the 0.5 must be back after the layer ends.
    QVGState* outer = m_context->state;
    QVGContextSetOpacity(m_context, 0.5f);
    QVGContextBeginLayer(m_context, kQVGLayerIfNeeded);
    ASSERT_NE(m_context->layer->parent, nullptr);
    // The layer covers just the clip, whose corner is (5, 5) moved by (3, 2), so its origin is (8,
    // 7).
    EXPECT_EQ(m_context->layer->origin_x, 8);
    EXPECT_EQ(m_context->layer->origin_y, 7);
    QVGAffineTransform device = QVGContextGetDeviceTransform(m_context);
    // Inside the layer, positions count from its origin, so the translation of 3 becomes -5.
    // Adding the origin back gives the same device position as before.
    EXPECT_EQ(device.tx, 3 - 8);
    // The content is drawn at full opacity, and the outer 0.5 is applied once when the layer is
    // composed. Keeping 0.5 here as well would apply it twice.
    EXPECT_EQ(m_context->state->opacity, 1);
    // These two saves are left open on purpose: ending the layer has to drop them and return to
    // the outer state.
    QVGContextSave(m_context);
    QVGContextSave(m_context);
    QVGContextAddRectangle(m_context, { 6, 6, 2, 2 });
    QVGContextFill(m_context);
    QVGContextEndLayer(m_context);
    EXPECT_EQ(m_context->state, outer);
    EXPECT_EQ(m_context->state->opacity, 0.5f);
    EXPECT_FALSE(outer->layer_start);
    // The square landed at device (9, 8) at half opacity.
    EXPECT_EQ(Pixel(9, 8) >> 24, 127u);
    EXPECT_EQ(Pixel(11, 8), 0u);
}

TEST_F(GraphicsContext, EffectLayerBounds)
{
    // A shape from x -20 to 20 in a clip of 0..40: the visible part plus what
    // casts a shadow into the clip, grown by the size, within the shape.
    QVGLayerEffects effects {};
    effects.has_drop_shadow = true;
    effects.drop_shadow = { 0xFF000000, kQVGBlendModeSourceOver, 5, 0, 10, 10, 0 };
    QVGContextBeginLayerWithEffects(m_context, { -20, -20, 40, 40 }, &effects);
    ASSERT_NE(m_context->layer->parent, nullptr);
    // The shadow has size 5 and offset 10 both ways. Content that can cast into a clip starting at
    // 0 begins at 0 - 10 - 5 = -15, and the shape ends at 20, which makes the layer 35 wide and
    // high.
    EXPECT_EQ(m_context->layer->origin_x, -15);
    EXPECT_EQ(m_context->layer->origin_y, -15);
    const kit::Bitmap& pixels = m_context->layer->canvas->bitmap();
    EXPECT_EQ(pixels.width(), 35);
    EXPECT_EQ(pixels.height(), 35);
    EXPECT_NE(m_context->layer->flags & kQVGLayerHasEffects, 0u);
    QVGContextEndLayer(m_context);
    // A shape wholly outside the clip nests.
    QVGContextBeginLayerWithEffects(m_context, { 100, 100, 5, 5 }, &effects);
    EXPECT_EQ(m_context->layer->parent, nullptr);
    // With nothing to draw, no layer is allocated, but the begin is still counted so that its end
    // stays balanced.
    EXPECT_EQ(m_context->layer->nesting, 1);
    QVGContextEndLayer(m_context);
}

TEST_F(GraphicsContext, ColourOverlayScalesCoverageByItsAlpha)
{
    // An opaque blue overlay replaces the red square, while the same blue with alpha 0 must leave
    // it red.
    struct Case {
        QVGColor overlay;
        uint32_t expected;
    } cases[] = { { 0xFF0000FF, 0xFF0000FF }, { 0x000000FF, 0xFFFF0000 } };
    for (const Case& c : cases) {
        // Each case draws on its own context so that the first result cannot show through in the
        // second.
        QVGContext* context = QVGMakeSceneContext(10, 10);
        QVGLayerEffects effects {};
        effects.has_color_overlay = true;
        effects.color_overlay = { c.overlay, kQVGBlendModeSourceOver };
        QVGContextBeginLayerWithEffects(context, { 0, 0, 10, 10 }, &effects);
        QVGContextSetFillRGBA(context, 1, 0, 0, 1);
        QVGContextAddRectangle(context, { 2, 2, 6, 6 });
        QVGContextFill(context);
        QVGContextEndLayer(context);
        auto* pixels = static_cast<uint32_t*>(QVGContextGetPixelPointer(context));
        // The pixel (5, 5) lies inside the square from 2 to 8. The corner pixel lies outside it
        // and must keep the white background, untouched by the overlay.
        EXPECT_EQ(pixels[5 * 10 + 5], c.expected) << std::hex << c.overlay;
        EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
        QVGContextRelease(context);
    }
}

TEST_F(GraphicsContext, CurrentPathRules)
{
    // Filling without a path returns false but is not an error that invalidates the context.
    EXPECT_FALSE(QVGContextFill(m_context)); // no path
    EXPECT_TRUE(QVGContextIsValid(m_context));
    QVGContextBeginPath(m_context);
    QVGContextAddRectangle(m_context, { 0, 0, 1, 1 });
    QVGContextSetFillNone(m_context);
    EXPECT_TRUE(QVGContextFill(m_context)); // nothing drawn, path consumed
    EXPECT_EQ(m_context->path, nullptr);
    EXPECT_EQ(Pixel(0, 0), 0u);
    // The fill consumed the path even though it drew nothing, so starting a new one here is
    // allowed.
    QVGContextBeginPath(m_context);
    EXPECT_TRUE(QVGContextIsValid(m_context));
    QVGContextAddLine(m_context, { 0, 0 }, { 5, 5 });
    EXPECT_TRUE(QVGContextStroke(m_context)); // no stroke paint
    QVGContextBeginPath(m_context);
    // A second begin while a path is still open is what invalidates the context.
    QVGContextBeginPath(m_context);
    EXPECT_FALSE(QVGContextIsValid(m_context));
}

TEST_F(GraphicsContext, CopyImageSharesTheLayersPixels)
{
    QVGImage* image = nullptr;
    ASSERT_TRUE(QVGContextCopyImage(m_context, image));
    uint32_t before;
    ASSERT_TRUE(QVGImageGetPixel(image, 1, 1, before));
    EXPECT_EQ(before, 0u);
    // The image was made before this drawing and still shows it afterwards, so it reads the
    // layer's own pixels and is no snapshot.
    QVGContextAddRectangle(m_context, { 0, 0, 4, 4 });
    QVGContextFill(m_context);
    uint32_t after;
    ASSERT_TRUE(QVGImageGetPixel(image, 1, 1, after));
    EXPECT_EQ(after, 0xFF000000u);
    QVGImageRelease(image);
}

TEST_F(GraphicsContext, AlphaImagesDrawInTheFill)
{
    std::vector<uint8_t> coverage(16, 0xFF);
    // One byte per pixel makes the stride 4, and full coverage lets the fill colour through
    // unchanged.
    QVGRaster mask { kQVGRasterFormatAlpha, 4, 4, 4, coverage.data() };
    QVGContextSetFillRGBA(m_context, 0, 1, 0, 1);
    QVGContextDrawPixels(m_context, mask, { 0, 0, 4, 4 }, kQVGImageFilterNone);
    EXPECT_EQ(Pixel(2, 2), 0xFF00FF00u);
    // An alpha image has no colour of its own, so without a fill nothing is drawn, and the context
    // stays valid.
    QVGContextSetFillNone(m_context);
    QVGContextDrawPixels(m_context, mask, { 10, 0, 4, 4 }, kQVGImageFilterNone);
    EXPECT_EQ(Pixel(12, 2), 0u);
    EXPECT_TRUE(QVGContextIsValid(m_context));
}

TEST_F(GraphicsContext, PaintSetUpScalesAlphaByOpacity)
{
    QVGContextSetFillRGBA(m_context, 1, 0, 0, 0.5f);
    QVGContextSetFillOpacity(m_context, 0.5f);
    QVGContextSetBlendMode(m_context, kQVGBlendModeScreen);
    QVGContextSetShouldAntialias(m_context, true);
    kit::Paint paint;
    bool draws = false;
    // Calling the set-up directly shows the paint as computed from the state, with blend mode and
    // anti-aliasing, without drawing.
    ASSERT_TRUE(QVGContextSetupFill(m_context, paint, draws));
    EXPECT_TRUE(draws);
    EXPECT_EQ(paint.color, 0x3FFF0000u); // floor(127 × 0.5) = 63
    EXPECT_EQ(paint.blend_mode, kit::BlendMode::kScreen);
    EXPECT_TRUE(paint.antialias);
}

// The kit shader a gradient set on the context fills with.
std::shared_ptr<kit::Shader> FillShader(QVGContext* context)
{
    kit::Paint paint;
    bool draws;
    // A failed set-up gives a null shader, which the caller's assertion turns into a test failure.
    if (!QVGContextSetupFill(context, paint, draws)) return nullptr;
    return paint.shader;
}

TEST_F(GraphicsContext, GradientRamps)
{
    float offsets[2] = { 0, 1 };
    QVGColor colors[2] = { 0xFFFF0000, 0xFF0000FF };
    // The options are mirrored, wrapped and the number of copies. Three copies take a third each,
    // and the offset where two meet is listed twice, giving a hard step from blue to red;
    // mirroring swaps the colours of the middle copy. Four wrapped, mirrored copies store only one
    // forward and backward pair over half the length and repeat it. The sweep stores both copies
    // and no tiling.
    struct Case {
        const char* name;
        QVGGradientFunction function;
        QVGGradientOptions options;
        kit::Shader::Kind kind;
        std::vector<float> expected_offsets;
        std::vector<QVGColor> expected_colors;
        kit::TileMode tile;
        float extent;
    } cases[] = {
        { "plain", kQVGGradientFunctionLinear, { false, false, 1 }, kit::Shader::Kind::kLinear, { 0, 1 },
            { 0xFFFF0000, 0xFF0000FF }, kit::TileMode::kClamp, 1 },
        { "three copies", kQVGGradientFunctionLinear, { false, false, 3 }, kit::Shader::Kind::kLinear,
            { 0, 1 / 3.0f, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f, 1 },
            { 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF }, kit::TileMode::kClamp, 1 },
        { "mirrored", kQVGGradientFunctionRadial, { true, false, 3 }, kit::Shader::Kind::kRadial,
            { 0, 1 / 3.0f, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f, 1 },
            { 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF }, kit::TileMode::kClamp, 1 },
        { "mirrored and wrapped", kQVGGradientFunctionLinear, { true, true, 4 }, kit::Shader::Kind::kLinear,
            { 0, 0.5f, 0.5f, 1 }, { 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000 }, kit::TileMode::kRepeat, 0.5f },
        { "sweep keeps every copy", kQVGGradientFunctionConical, { true, true, 2 }, kit::Shader::Kind::kSweep,
            { 0, 0.5f, 0.5f, 1 }, { 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000 }, kit::TileMode::kClamp, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVGContextSetFillGradient(m_context, c.function, offsets, colors, 2, c.options,
            QVGAffineTransformMakeIdentity(), kQVGImageFilterNone);
        auto shader = FillShader(m_context);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->kind(), c.kind);
        ASSERT_EQ(shader->offsets.size(), c.expected_offsets.size());
        for (size_t index = 0; index < c.expected_offsets.size(); index++) {
            // The thirds are not exact in floating point, so offsets are compared with a small
            // allowance and colours exactly.
            EXPECT_FLOAT_EQ(shader->offsets[index], c.expected_offsets[index]) << index;
            EXPECT_EQ(shader->colors[index], c.expected_colors[index]) << index;
        }
        if (c.kind != kit::Shader::Kind::kSweep) {
            EXPECT_EQ(shader->tile_mode, c.tile);
        }
        if (c.kind == kit::Shader::Kind::kLinear) {
            // The second point is the end of the stored ramp: 1 in general, and 0.5 when half the
            // length is repeated.
            EXPECT_EQ(shader->points[1].x, c.extent);
        }
    }
}

std::shared_ptr<kit::Shader> SolidSpan(QVGGradientFunction, const QVGGradientStops&, bool, bool, uint32_t,
    const QVGAffineTransform&, QVGImageFilter)
{
    // The gradient's arguments are ignored and a colour found in neither stop is written, so a
    // pixel of this colour proves that the hook's shader was used.
    return kit::Shader::MakeSpan([](int, int, int count, uint32_t* span) { std::fill(span, span + count, 0xFF123456u); });
}

struct CountingFilter : kit::MaskFilter {
    // The counter is shared by all instances, because the hook creates the filters and the test
    // never holds one. The mask itself is left unchanged.
    static inline int s_calls = 0;
    bool filterMask(kit::Mask&) const override
    {
        s_calls++;
        return true;
    }
};

TEST_F(GraphicsContext, LegacyGradientsAndStipplesGoThroughTheirHooks)
{
    float offsets[2] = { 0, 1 };
    QVGColor colors[2] = { 0xFFFF0000, 0xFF0000FF };
    // Without the legacy shader such a fill fails.
    QVGPaintHooks saved = g_qvg_paint_hooks;
    g_qvg_paint_hooks.make_legacy_shader = nullptr;
    QVGContextSetFillGradient(m_context, kQVGGradientFunctionDiamond, offsets, colors, 2, { false, false, 1 },
        QVGAffineTransformMakeIdentity(), kQVGImageFilterNone);
    QVGContextAddRectangle(m_context, { 0, 0, 4, 4 });
    EXPECT_FALSE(QVGContextFill(m_context));
    QVGContextRelease(m_context);
    // The remaining checks start on a new context, free of whatever the failed fill left behind.
    // It is stored in m_context, so TearDown releases it.
    ASSERT_TRUE(QVGContextCreate(40, 30, kQVGHasAlpha, m_context));

    g_qvg_paint_hooks.make_legacy_shader = SolidSpan;
    g_qvg_paint_hooks.make_stipple_filter = [] { return std::shared_ptr<kit::MaskFilter>(new CountingFilter); };
    // Two ways lead to the legacy shader: a spiral gradient without a filter, and a linear
    // gradient that asks for the low filter.
    for (auto [function, filter] : { std::pair { kQVGGradientFunctionSpiral, kQVGImageFilterNone },
             std::pair { kQVGGradientFunctionLinear, kQVGImageFilterLow } }) {
        QVGContextSetFillGradient(m_context, function, offsets, colors, 2, { false, false, 1 },
            QVGAffineTransformMakeIdentity(), filter);
        QVGContextAddRectangle(m_context, { 0, 0, 4, 4 });
        EXPECT_TRUE(QVGContextFill(m_context));
        EXPECT_EQ(Pixel(1, 1), 0xFF123456u);
    }
    QVGContextSetFillPaintStyle(m_context, kQVGPaintStyleStippled);
    QVGContextAddRectangle(m_context, { 10, 0, 4, 4 });
    EXPECT_TRUE(QVGContextFill(m_context));
    // One stippled fill runs the filter once. The plain fill that follows must leave the count at
    // 1.
    EXPECT_EQ(CountingFilter::s_calls, 1);
    QVGContextSetFillPaintStyle(m_context, kQVGPaintStylePlain);
    QVGContextAddRectangle(m_context, { 20, 0, 4, 4 });
    EXPECT_TRUE(QVGContextFill(m_context));
    EXPECT_EQ(CountingFilter::s_calls, 1);
    g_qvg_paint_hooks = saved;
}

TEST_F(GraphicsContext, DashPatternUpdates)
{
    float lengths[2] = { 4, 2 };
    QVGContextSetStrokeDashLengths(m_context, lengths, 2);
    ASSERT_NE(m_context->state->dashes, nullptr);
    EXPECT_EQ(m_context->state->dashes->phase, 0);
    // Changing the phase must keep the count and lengths set before.
    QVGContextSetStrokeDashPhase(m_context, 3);
    EXPECT_EQ(m_context->state->dashes->phase, 3);
    ASSERT_EQ(m_context->state->dashes->count, 2u);
    EXPECT_EQ(m_context->state->dashes->lengths[1], 2);
    // Saved states share the pattern by reference.
    QVGDashes* dashes = m_context->state->dashes;
    QVGContextSave(m_context);
    EXPECT_EQ(m_context->state->dashes, dashes);
    // The save adds a reference instead of copying the lengths, and the restore gives it back, so
    // the count goes 1, 2, 1.
    EXPECT_EQ(dashes->references, 2);
    QVGContextRestore(m_context);
    EXPECT_EQ(dashes->references, 1);
}

// A stand-in for the effect masks: the source moved by the offset, and a
// record of each call.
std::vector<QVGEffectMaskMode> s_effect_calls;

bool ShiftedSource(const QVGMask& source, const QVGAffineTransform&, const QVGEffectMaskParameters& parameters,
    QVGEffectMask& r_mask)
{
    s_effect_calls.push_back(parameters.mode);
    // The pixels stay those of the source and only the bounds move: content from 5 to 15 with an
    // offset of 6 lands at 11 to 21.
    r_mask = { source, nullptr };
    int dx = int(parameters.x_offset), dy = int(parameters.y_offset);
    r_mask.mask.bounds
        = { source.bounds.left + dx, source.bounds.top + dy, source.bounds.right + dx, source.bounds.bottom + dy };
    return true;
}

TEST_F(GraphicsContext, EffectsComposeInOrderAroundTheContent)
{
    QVGEffectHooks saved = g_qvg_effect_hooks;
    g_qvg_effect_hooks.make_effect_mask = ShiftedSource;
    // The record is global, so it is emptied before the effects of this test are drawn.
    s_effect_calls.clear();
    QVGContext* context = QVGMakeSceneContext(40, 30);
    QVGLayerEffects effects {};
    effects.has_drop_shadow = effects.has_outer_glow = effects.has_inner_shadow = effects.has_inner_glow = true;
    effects.drop_shadow = { 0xFF000000, kQVGBlendModeSourceOver, 0, 0, 6, 6, 1 };
    effects.outer_glow = { 0xFF00FF00, kQVGBlendModeSourceOver, 0, 0, 0 };
    // The alpha of 0 keeps the inner shadow from changing any pixel, while its mask is still
    // requested and recorded.
    effects.inner_shadow = { 0x000000FF, kQVGBlendModeDestinationOver, 0, 0, 0, 0, 0 };
    effects.inner_glow = { 0xFFFFFF00, kQVGBlendModeMultiply, 0, 0, 1 };
    QVGContextBeginLayerWithEffects(context, { 0, 0, 40, 30 }, &effects);
    QVGContextSetFillRGBA(context, 1, 0, 0, 1);
    QVGContextAddRectangle(context, { 5, 5, 10, 10 });
    QVGContextFill(context);
    QVGContextEndLayer(context);
    // The masks for the effects beneath the content come first, then the two inverted ones for the
    // inner effects. Those record the same mode, so this check does not tell them apart.
    EXPECT_EQ(s_effect_calls, (std::vector<QVGEffectMaskMode> { kQVGEffectMaskKnockout, kQVGEffectMaskPlain,
                                  kQVGEffectMaskInverted, kQVGEffectMaskInverted }));
    auto* pixels = static_cast<uint32_t*>(QVGContextGetPixelPointer(context));
    // The content ends at 15 and the shadow moved by 6 reaches 21, so only the shadow covers (18,
    // 18).
    EXPECT_EQ(pixels[18 * 40 + 18], 0xFF000000u); // the shadow, beyond the content
    // The glow under the content, then red multiplied by yellow above it.
    EXPECT_EQ(pixels[10 * 40 + 10], 0xFFFF0000u);
    // This pixel is beyond both the content and the moved shadow, so the white background must
    // remain.
    EXPECT_EQ(pixels[25 * 40 + 35], 0xFFFFFFFFu);
    QVGContextRelease(context);
    g_qvg_effect_hooks = saved;
}

TEST_F(GraphicsContext, ImagesAreFilteredOnlyWhenResampled)
{
    std::vector<uint32_t> checker(16);
    // Adding the row number, index / 4, shifts each row by one: index 0 is black while index 4,
    // with 4 + 1 = 5, is white.
    for (int index = 0; index < 16; index++) checker[size_t(index)] = (index + index / 4) % 2 ? 0xFFFFFFFF : 0xFF000000;
    QVGImage* image = nullptr;
    ASSERT_TRUE(QVGImageCreateWithRaster({ kQVGRasterFormatPremultiplied, 4, 4, 16, checker.data() }, image));
    // Scaled by 2 into a destination of half the size, a quarter pixel off the
    // grid: its device size rounds to the image's, so neither the high filter
    // nor anti-aliasing applies and each pixel takes one texel.
    QVGContextSave(m_context);
    QVGContextScale(m_context, 2, 2);
    // The image lands at 1.125 * 2 = 2.25 with a size of 2 * 2 = 4, which equals its own size in
    // pixels. It is expected on the whole pixels 2 to 5.
    QVGContextDrawImage(m_context, image, { 1.125f, 1.125f, 2, 2 }, kQVGImageFilterHigh);
    QVGContextRestore(m_context);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(Pixel(2 + x, 2 + y), checker[size_t(y * 4 + x)]) << x << "," << y;
    // Column 6 is the first one past the image, so any smoothing over the edge would show here.
    EXPECT_EQ(Pixel(6, 3), 0u);
    // Turned by 30 degrees with the high filter: anti-aliased edges, blended pixels.
    QVGContextSave(m_context);
    QVGContextTranslate(m_context, 20, 5);
    QVGContextRotate(m_context, 30);
    QVGContextDrawImage(m_context, image, { 0, 0, 16, 16 }, kQVGImageFilterHigh);
    QVGContextRestore(m_context);
    int partial = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 10; x < 40; x++) {
            uint32_t alpha = Pixel(x, y) >> 24;
            // The texels are opaque and the background is empty, so an alpha in between can only
            // come from a smoothed edge.
            if (alpha != 0 && alpha != 255) partial++;
        }
    EXPECT_GT(partial, 10);
    QVGImageRelease(image);
}

} // namespace
