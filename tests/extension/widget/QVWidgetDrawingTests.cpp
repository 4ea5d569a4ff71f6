// A widget drawn among the other controls of its card: in a layer of its
// own that takes its blend level and ink, and, with bitmap effects, in a
// layer with those effects, whose shadows and overlays reach what the
// module painted and may reach past the control's rectangle. A host with a
// native layer shows the layer's view while live and, under the edit
// tools, lets the layer paint when it can.

#include "QVWidget.h"
#include "QVWidgetModule.h"
#include "QVWidgetObjects.h"

#include "QVBitmapEffects.h"
#include "QVCard.h"
#include "QVGlobals.h"
#include "QVGraphicsContext.h"
#include "QVGraphicsLayer.h"
#include "QVInputEvents.h"
#include "QVNativeLayer.h"
#include "QVStack.h"

#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVScript.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <vector>

extern "C" const uint8_t kRedSquareImage[];
extern "C" const uint32_t kRedSquareImage_length;

namespace {

constexpr uint32_t kSize = 40;

class WidgetDrawing : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(QVScriptInitialize());
        QVDataRef data = nullptr;
        ASSERT_TRUE(QVDataCreateWithBytes(kRedSquareImage, kRedSquareImage_length, &data));
        ASSERT_TRUE(QVScriptCreateModuleFromData(data, &s_module));
        QVValueRelease(data);
        ASSERT_TRUE(QVScriptEnsureModuleIsUsable(s_module));
    }
    static void TearDownTestSuite()
    {
        QVScriptReleaseModule(s_module);
        s_module = nullptr;
        QVScriptFinalize();
    }

    void SetUp() override
    {
        m_card = m_stack.EnsureCard();
        ASSERT_NE(m_card, nullptr);
        m_stack.SetCurrentCard(m_card);
        m_card->SetParent(&m_stack);
        m_widget = new QVWidget();
        m_widget->SetParent(m_card);
        m_widget->SetRectValue({ 10, 10, 20, 20 });
        m_widget->Bind(QVNAME("com.example.redsquare"), nullptr);
        ASSERT_TRUE(m_widget->IsBound());
    }
    void TearDown() override
    {
        delete m_widget;
        QVErrorReset();
    }

    // The widget drawn among others over a clear 40 by 40 raster.
    void Draw()
    {
        m_pixels.assign(kSize * kSize, 0);
        auto context = QVGraphicsContext::CreateWithPixels(
            kSize, kSize, kSize * 4, m_pixels.data(), kQVGHasAlpha);
        ASSERT_NE(context, nullptr);
        m_widget->Draw(*context, { 0, 0, kSize, kSize }, QVDrawIsolation::AmongOthers,
            QVDrawSprite::No);
    }
    uint32_t Pixel(uint32_t x, uint32_t y) const { return m_pixels[y * kSize + x]; }
    static uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

    void AddEffect(QVBitmapEffectKind kind, QVBitmapEffectField field = kQVBitmapEffectFieldColor,
        uint32_t value = 0)
    {
        QVBitmapEffect effect = QVBitmapEffectMakeDefault(kind);
        bool changed = false;
        if (field != kQVBitmapEffectFieldColor || value != 0)
            QVBitmapEffectSetField(effect, field, value, changed);
        ASSERT_TRUE(QVBitmapEffectsPut(m_widget->BitmapEffectsHolder(), kind, effect));
    }

    static QVScriptModuleRef s_module;
    QVStack m_stack;
    QVCard* m_card = nullptr;
    QVWidget* m_widget = nullptr;
    std::vector<uint32_t> m_pixels;
};

QVScriptModuleRef WidgetDrawing::s_module = nullptr;

TEST_F(WidgetDrawing, ThePaintLandsInTheControlsRectangleAtItsBlendLevel)
{
    Draw();
    EXPECT_EQ(Pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(Pixel(5, 5), 0u);
    EXPECT_EQ(Pixel(35, 35), 0u);

    // Half the blend level: the layer is composited at half its opacity.
    m_widget->SetBlendLevelByte(50);
    Draw();
    EXPECT_NEAR(double(Alpha(Pixel(15, 15))), 127.0, 2.0);
    EXPECT_NEAR(double((Pixel(15, 15) >> 16) & 0xFF), 127.0, 2.0);
    EXPECT_EQ(Pixel(15, 15) & 0xFFFF, 0u);
}

TEST_F(WidgetDrawing, EffectsDrawAroundAndOverWhatTheModulePainted)
{
    // Without effects nothing shows past the rectangle.
    Draw();
    EXPECT_EQ(Pixel(33, 33), 0u);

    // A drop shadow falls below and to the right of the square.
    AddEffect(kQVBitmapEffectDropShadow);
    Draw();
    EXPECT_EQ(Pixel(15, 15), 0xFFFF0000u);
    EXPECT_GT(Alpha(Pixel(31, 31)), 0u);
    EXPECT_EQ(Pixel(31, 31) & 0xFFFFFF, 0u) << "the default shadow is black";
    EXPECT_EQ(Alpha(Pixel(8, 8)), 0u);

    // A colour overlay (at its default opacity) recolours the painted
    // pixels, mostly blue now, and only those.
    ASSERT_TRUE(QVBitmapEffectsRemove(m_widget->BitmapEffectsHolder(), kQVBitmapEffectDropShadow));
    AddEffect(kQVBitmapEffectColorOverlay, kQVBitmapEffectFieldColor, 0x0000FF);
    Draw();
    EXPECT_EQ(Alpha(Pixel(15, 15)), 255u);
    EXPECT_GT(Pixel(15, 15) & 0xFF, 2 * ((Pixel(15, 15) >> 16) & 0xFF)) << std::hex << Pixel(15, 15);
    EXPECT_EQ(Pixel(35, 35), 0u);
}

TEST_F(WidgetDrawing, IsolatedDrawingTakesNeitherBlendLevelNorEffects)
{
    m_widget->SetBlendLevelByte(50);
    AddEffect(kQVBitmapEffectDropShadow);
    m_pixels.assign(kSize * kSize, 0);
    auto context = QVGraphicsContext::CreateWithPixels(
        kSize, kSize, kSize * 4, m_pixels.data(), kQVGHasAlpha);
    ASSERT_NE(context, nullptr);
    m_widget->Draw(*context, { 0, 0, kSize, kSize }, QVDrawIsolation::Isolated, QVDrawSprite::No);
    EXPECT_EQ(Pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(Pixel(31, 31), 0u);
}

// A layer over a view that paints itself green when it may, and notes
// whether it is attached.
class GreenLayer final : public QVNativeLayer {
public:
    explicit GreenLayer(void* view) : m_view(view) { }
    void OnOpen() override { }
    void OnClose() override { }
    void OnAttach(bool attached) override { s_attached = attached; }
    void OnGeometryChanged(const QVRectangle&) override { }
    void OnViewTransformChanged() override { }
    void OnViewportGeometryChanged(const QVRectangle&) override { }
    void OnVisibilityChanged(bool) override { }
    void OnToolChanged(uint32_t) override { }
    void OnLayerChanged() override { }
    bool GetNativeView(void*& r_view) override
    {
        r_view = m_view;
        return true;
    }
    bool GetCanRenderToContext() const override { return m_renders; }
    void SetCanRenderToContext(bool renders) override { m_renders = renders; }
    bool RenderToContext(QVGContext* context) override
    {
        QVGContextSetFillRGBA(context, 0, 1, 0, 1);
        QVGContextBeginPath(context);
        QVGContextAddRectangle(context, QVGRectangle { 0, 0, 20, 20 });
        QVGContextFill(context);
        return true;
    }

    static bool s_attached;

private:
    void* m_view;
    bool m_renders { false };
};

bool GreenLayer::s_attached = false;

class WidgetNativeLayer : public WidgetDrawing {
protected:
    void SetUp() override
    {
        WidgetDrawing::SetUp();
        m_tool = g_properties.tool;
        QVNativeLayerSetViewFactory(
            [](QVObject*, void* view) -> QVNativeLayer* { return new GreenLayer(view); });
    }
    void TearDown() override
    {
        QVNativeLayerSetViewFactory(nullptr);
        g_properties.tool = m_tool;
        WidgetDrawing::TearDown();
    }
    uint32_t m_tool { 0 };
    int m_view { 0 };
};

TEST_F(WidgetNativeLayer, AViewTakesThePlaceOfTheDrawingWhileLive)
{
    QVValueRef root = m_widget->GetRoot();
    void* view = nullptr;
    bool renders = true;
    EXPECT_FALSE(QVWidgetGetNativeLayerOfWidget(root, &view));
    EXPECT_FALSE(QVWidgetGetNativeLayerCanRenderToContext(root, &renders));
    ASSERT_TRUE(QVWidgetSetNativeLayerOfWidget(&m_view, root));
    ASSERT_TRUE(QVWidgetGetNativeLayerOfWidget(root, &view));
    EXPECT_EQ(view, &m_view);
    ASSERT_TRUE(QVWidgetGetNativeLayerCanRenderToContext(root, &renders));
    EXPECT_FALSE(renders);

    struct Case {
        QVTool tool;
        bool renders;
        uint32_t pixel; // at the middle of the widget
    };
    const Case cases[] = {
        { QVTool::Browse, false, 0 }, // the view shows itself
        { QVTool::Browse, true, 0 },
        { QVTool::Pointer, false, 0xFFFF0000u }, // the module paints
        { QVTool::Pointer, true, 0xFF00FF00u }, // the view paints itself
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << uint32_t(each.tool) << " " << each.renders);
        g_properties.tool = uint32_t(each.tool);
        ASSERT_TRUE(QVWidgetSetNativeLayerCanRenderToContext(each.renders, root));
        Draw();
        EXPECT_EQ(Pixel(15, 15), each.pixel);
    }

    // The view is attached once the widget has opened and detached as it
    // closes.
    QVWidgetOpen(root);
    EXPECT_TRUE(GreenLayer::s_attached);
    QVWidgetClose(root);
    EXPECT_FALSE(GreenLayer::s_attached);

    // A null view removes the layer: the module paints again.
    g_properties.tool = uint32_t(QVTool::Browse);
    ASSERT_TRUE(QVWidgetSetNativeLayerOfWidget(nullptr, root));
    EXPECT_EQ(m_widget->GetNativeLayer(), nullptr);
    Draw();
    EXPECT_EQ(Pixel(15, 15), 0xFFFF0000u);
}

TEST_F(WidgetNativeLayer, WithoutAPlatformFactoryNoLayerIsMade)
{
    // Neither a view factory nor the platform's layer (which a view falls
    // back to) is there.
    QVNativeLayerSetViewFactory(nullptr);
    QVNativeLayerSetFactory(nullptr);
    EXPECT_FALSE(QVWidgetSetNativeLayerOfWidget(&m_view, m_widget->GetRoot()));
    EXPECT_EQ(m_widget->GetNativeLayer(), nullptr);
    // The widget has no current widget to answer for it.
    void* view = nullptr;
    EXPECT_FALSE(QVWidgetGetMyNativeLayer(&view));
    EXPECT_TRUE(QVErrorIsPending());
    QVErrorReset();
}

} // namespace
