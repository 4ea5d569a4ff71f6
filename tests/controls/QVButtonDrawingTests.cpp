// What buttons draw, against golden pictures in the Motif, Macintosh and
// Windows 95 looks: a table of styles (rows) by states (normal, hilited,
// armed, disabled, focused, the active default; columns), and the tabs of a
// tabbed button; then pixel checks of single rules (a checkbox that shows
// its hilite draws no box while off, the Windows 95 embossed label).

#include "EngineTestSupport.h"

#include "GraphicsGolden.h"

#include "QVButton.h"

#include "QVGraphicsContext.h"

#include "QVExecContext.h"
#include "QVGlobals.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr QVGoldenTolerance kSmooth { 2, 0 };
constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookMacintosh = 4;
constexpr uint32_t kLookWindows95 = 5;

QVColor Grey(uint16_t level)
{
    QVColor color {};
    color.red = color.green = color.blue = level;
    return color;
}

struct Look {
    explicit Look(uint32_t look)
        : saved(g_properties.look_and_feel)
    {
        g_properties.look_and_feel = look;
    }
    ~Look() { g_properties.look_and_feel = saved; }
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;
    uint32_t saved;
};

void SetText(QVButton& button, const char* label, bool menu_text = false)
{
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString(label, &text));
    if (menu_text)
        button.SetMenuTextValue(text);
    else
        button.SetLabelValue(text);
    QVValueRelease(text);
}

struct Scene {
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> pixels;
    std::unique_ptr<QVGraphicsContext> context;
    std::vector<std::unique_ptr<QVButton>> buttons;

    Scene(uint32_t w, uint32_t h)
        : width(w)
        , height(h)
        , pixels(size_t(w) * h, kWhite)
        , context(QVGraphicsContext::CreateWithPixels(w, h, w * 4, pixels.data(), kQVGHasAlpha))
    {
        QVGInitialize();
    }
    QVGRaster Raster()
    {
        return { kQVGRasterFormatPremultiplied, width, height, width * 4, pixels.data() };
    }
    // A standard button keeps the look's own face: no colours of its own.
    QVButton& Add(QVRectangle rect, uint32_t style, const char* label)
    {
        buttons.push_back(std::make_unique<QVButton>());
        QVButton& button = *buttons.back();
        button.SetRectValue(rect);
        button.SetStyleValue(style);
        SetText(button, label);
        if (style == kQVButtonStyleStandard) return button;
        QVExecContext exec;
        button.SetBackgroundColor(exec, 0, { Grey(0xDCDC), nullptr });
        button.SetHiliteColor(exec, 0, { Grey(0x9090), nullptr });
        return button;
    }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
    void Draw()
    {
        std::fill(pixels.begin(), pixels.end(), kWhite);
        for (auto& button : buttons)
            button->Draw(*context, { 0, 0, uint16_t(width), uint16_t(height) },
                QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    }
};

// The rows: a style word, and what a row adds to it.
struct StyleRow {
    uint32_t style;
    const char* label;
    uint8_t mode;
};

const StyleRow kRows[] = {
    { kQVButtonStyleStandard, "Push", 0 },
    { kQVButtonStyleRoundRect, "Round", 0 },
    { kQVButtonStyleRectangle, "Rect", 0 },
    { kQVButtonStyleOval, "Oval", 0 },
    { kQVButtonStyleShadow, "Shadow", 0 },
    { kQVButtonStyleTransparent, "Clear", 0 },
    { kQVButtonStyleCheckbox, "Check", 0 },
    { kQVButtonStyleRadio, "Radio", 0 },
    { kQVButtonStyleMenu, "Option", kQVButtonMenuOption },
    { kQVButtonStyleMenu, "Pulldown", kQVButtonMenuPulldown },
    { kQVButtonStyleMenu, "Combo", kQVButtonMenuCombobox },
};

// The columns: the run-time bits and flags of each state.
struct StateColumn {
    uint32_t state;
    uint32_t flags;
};

const StateColumn kColumns[] = {
    { 0, 0 },
    { kQVButtonStateHilited, 0 },
    { kQVButtonStateArmed, 0 },
    { 0, kQVObjectFlagDisabled },
    { kQVObjectStateKeyFocus, 0 },
    { kQVButtonStateActiveDefault, 0 },
};

constexpr int16_t kCellWidth = 96;
constexpr int16_t kCellHeight = 34;

void AddTable(Scene& scene)
{
    int16_t y = 8;
    for (const StyleRow& row : kRows) {
        int16_t x = 8;
        for (const StateColumn& column : kColumns) {
            QVButton& button = scene.Add({ x, y, 80, 24 }, row.style, row.label);
            button.SetMenuModeValue(row.mode);
            button.SetExtraFlag(true, column.state);
            button.SetFlagOn(column.flags);
            x = int16_t(x + kCellWidth);
        }
        y = int16_t(y + kCellHeight);
    }
}

class ButtonLooks : public ::testing::TestWithParam<uint32_t> { };

TEST_P(ButtonLooks, EveryStyleInEveryState)
{
    Look look(GetParam());
    Scene scene(uint32_t(8 + 6 * kCellWidth), uint32_t(8 + 11 * kCellHeight));
    AddTable(scene);
    scene.Draw();
    const char* name = GetParam() == kLookMotif ? "button-styles-motif"
        : GetParam() == kLookMacintosh          ? "button-styles-macintosh"
                                                : "button-styles-windows95";
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), name, kSmooth));
}

TEST_P(ButtonLooks, TabsWithTheChosenAndADisabledTab)
{
    Look look(GetParam());
    Scene scene(260, 80);
    QVButton& tabs = scene.Add({ 8, 8, 240, 64 }, kQVButtonStyleMenu, "");
    tabs.SetMenuModeValue(kQVButtonMenuTabbed);
    SetText(tabs, "One\nTwo\n(Off", true);
    tabs.SetMenuHistoryValue(2);
    QVExecContext exec;
    tabs.SetShadowColor(exec, 0, { Grey(0xB0B0), nullptr });
    scene.Draw();
    const char* name = GetParam() == kLookMotif ? "button-tabs-motif"
        : GetParam() == kLookMacintosh          ? "button-tabs-macintosh"
                                                : "button-tabs-windows95";
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), name, kSmooth));
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ButtonLooks, ::testing::Values(kLookMotif, kLookMacintosh, kLookWindows95));

TEST(ButtonDrawing, ACheckboxThatShowsItsHiliteDrawsNoBoxWhileOff)
{
    Look look(kLookWindows95);
    Scene scene(100, 30);
    QVButton& box = scene.Add({ 0, 0, 100, 30 }, kQVButtonStyleCheckbox, "");
    box.SetFlagOn(kQVButtonFlagShowHilite);
    box.SetFlagOff(kQVButtonFlagShowName);
    scene.Draw();
    for (uint32_t x = 0; x < scene.width; x++)
        for (uint32_t y = 0; y < scene.height; y++)
            ASSERT_EQ(scene.At(x, y), kWhite) << x << "," << y;
    // Hilited, its box and check show.
    box.SetExtraFlag(true, kQVButtonStateHilited);
    scene.Draw();
    uint32_t painted = 0;
    for (uint32_t pixel : scene.pixels)
        painted += pixel != kWhite;
    EXPECT_GT(painted, 13u * 4);
}

TEST(ButtonDrawing, AMotifCheckboxHasNoCheckOnlyTheHiliteFill)
{
    Look look(kLookMotif);
    Scene scene(40, 30);
    QVButton& box = scene.Add({ 0, 0, 40, 30 }, kQVButtonStyleCheckbox, "");
    box.SetFlagOff(kQVButtonFlagShowName);
    box.SetExtraFlag(true, kQVButtonStateHilited);
    scene.Draw();
    // Inside the box (x from 4, y from 8, 13 square, less its 2-pixel
    // frame) every pixel has the hilite colour.
    const uint32_t hilite = scene.At(8, 13);
    for (uint32_t x = 6; x < 15; x++)
        for (uint32_t y = 10; y < 19; y++)
            ASSERT_EQ(scene.At(x, y), hilite) << x << "," << y;
    EXPECT_NE(hilite, kWhite);
}

} // namespace
