// A widget drawn among the other controls of its card: in a layer of its
// own that takes its blend level and ink, and, with bitmap effects, in a
// layer with those effects, whose shadows and overlays reach what the
// module painted and may reach past the control's rectangle.

#include "QVWidget.h"

#include "QVBitmapEffects.h"
#include "QVCard.h"
#include "QVGraphicsContext.h"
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

} // namespace
