// What buttons draw, against golden pictures in the Motif, Macintosh and
// Windows 95 looks: a table of styles (rows) by states (normal, hilited,
// armed, disabled, focused, the active default; columns), and the tabs of a
// tabbed button; then pixel checks of single rules (a checkbox that shows
// its hilite draws no box while off, the Windows 95 embossed label).

#include "EngineTestSupport.h"
#include "FakeTheme.h"

#include "GraphicsGolden.h"

#include "QVButton.h"
#include "QVImage.h"
#include "QVStack.h"

#include "QVGraphicsContext.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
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

// Under the Macintosh look an enabled radio button shows the picture of its
// state (each of the four different), a disabled one only a grey outline.
TEST(ButtonDrawing, AMacintoshRadioShowsThePictureOfItsState)
{
    Look look(kLookMacintosh);
    struct Case {
        const char* name;
        uint32_t state;
        uint32_t flags;
    };
    const Case cases[] = {
        { "off", 0, 0 },
        { "on", kQVButtonStateHilited, 0 },
        { "disabled", 0, kQVObjectFlagDisabled },
    };
    std::vector<std::vector<uint32_t>> drawn;
    for (const Case& test : cases) {
        Scene scene(40, 30);
        QVButton& radio = scene.Add({ 0, 0, 40, 30 }, kQVButtonStyleRadio, "");
        radio.SetFlagOff(kQVButtonFlagShowName);
        radio.SetExtraFlag(true, test.state);
        radio.SetFlagOn(test.flags);
        scene.Draw();
        uint32_t dark = 0, grey = 0;
        for (uint32_t pixel : scene.pixels) {
            const uint32_t red = (pixel >> 16) & 0xFF;
            dark += red < 0x40;
            grey += red >= 0x40 && red < 0xE0;
        }
        if (test.flags != 0) {
            EXPECT_EQ(dark, 0u) << test.name;
            EXPECT_GT(grey, 20u) << test.name;
        } else {
            EXPECT_GT(dark, 20u) << test.name;
        }
        drawn.push_back(scene.pixels);
    }
    EXPECT_NE(drawn[0], drawn[1]);
    // The pictures themselves: 16 pixels square, one for each state.
    const QVButtonRadioImage states[] = { QVButtonRadioImage::Off, QVButtonRadioImage::OffPressed,
        QVButtonRadioImage::On, QVButtonRadioImage::OnPressed };
    std::vector<std::vector<uint32_t>> pictures;
    for (QVButtonRadioImage state : states) {
        QVImage* image = QVButtonGetRadioImage(state);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetRect().width, 16);
        EXPECT_EQ(image->GetRect().height, 16);
        Scene scene(16, 16);
        image->DrawCentered(*scene.context, 8, 8);
        for (const auto& other : pictures)
            EXPECT_NE(other, scene.pixels);
        pictures.push_back(scene.pixels);
    }
    QVButtonDestroyBuiltinImages();
}

// A platform theme with the metrics tabs ask for: the inset of the first
// tab (4), a tab's margins (1, 2) and overlap (0), the drop of the tabs not
// chosen (3) and the tab height (17).
class TabTheme : public FakeTheme {
public:
    using FakeTheme::FakeTheme;
    int32_t GetMetric(uint32_t number) const override
    {
        switch (number) {
        case 0:
            return 2;
        case 1:
        case 2:
            return 6;
        case 3:
            return 2;
        case 4:
            return 3;
        case 17:
            return 22;
        default:
            return FakeTheme::GetMetric(number);
        }
    }
};

const std::set<uint32_t> kButtonParts = { kQVThemeWidgetCheckbox, kQVThemeWidgetPushButton,
    kQVThemeWidgetBevelButton, kQVThemeWidgetRadioButton, kQVThemeWidgetOptionMenu,
    kQVThemeWidgetCombobox, kQVThemeWidgetPulldownMenu, kQVThemeWidgetTabPane, kQVThemeWidgetTab };

// Under a theme that draws them, each style asks for its part, in the
// button's rectangle or, for the marks, their 13-pixel box; the active
// default adds 8 to the face's state; a menu item's mark is the engine's.
TEST(ButtonTheme, EachStyleAsksForItsPart)
{
    struct Case {
        const char* name;
        uint32_t style;
        uint8_t mode;
        uint32_t state;
        uint32_t flags;
        uint32_t part; // 0: no part asked for
        bool whole; // the part fills the button's rectangle, else a 13-pixel box
    };
    const Case cases[] = {
        { "push", kQVButtonStyleStandard, 0, 0, 0, kQVThemeWidgetPushButton, true },
        { "default push", kQVButtonStyleStandard, 0, kQVButtonStateActiveDefault, 0,
            kQVThemeWidgetPushButton, true },
        { "rectangle", kQVButtonStyleRectangle, 0, 0, 0, kQVThemeWidgetBevelButton, true },
        { "checkbox", kQVButtonStyleCheckbox, 0, kQVButtonStateHilited, 0, kQVThemeWidgetCheckbox,
            false },
        { "radio", kQVButtonStyleRadio, 0, 0, 0, kQVThemeWidgetRadioButton, false },
        { "menu item checkbox", kQVButtonStyleCheckbox, 0, kQVButtonStateHilited,
            kQVButtonFlagAutoArm, 0, false },
        { "option", kQVButtonStyleMenu, kQVButtonMenuOption, 0, 0, kQVThemeWidgetOptionMenu, true },
        { "combobox", kQVButtonStyleMenu, kQVButtonMenuCombobox, 0, 0, kQVThemeWidgetCombobox,
            true },
        { "pulldown", kQVButtonStyleMenu, kQVButtonMenuPulldown, 0, 0, kQVThemeWidgetPulldownMenu,
            true },
    };
    for (const Case& test : cases) {
        FakeTheme theme(kQVThemeIdWindows, kButtonParts);
        Look look(kLookWindows95);
        Scene scene(120, 40);
        // A rectangle button without colours of its own, so that the
        // theme draws its face.
        const bool plain = test.style == kQVButtonStyleRectangle;
        QVButton& button
            = scene.Add({ 10, 5, 100, 30 }, plain ? kQVButtonStyleStandard : test.style, "Label");
        if (plain) button.SetStyleValue(test.style);
        button.SetMenuModeValue(test.mode);
        button.SetExtraFlag(true, test.state);
        button.SetFlagOn(test.flags);
        button.SetFlagOn(kQVObjectFlagShowBorder);
        scene.Draw();
        const FakeTheme::Call* asked = nullptr;
        for (const FakeTheme::Call& call : theme.calls)
            if (call.info.type == test.part) asked = &call;
        if (test.part == 0) {
            for (const FakeTheme::Call& call : theme.calls)
                EXPECT_NE(call.info.type, kQVThemeWidgetCheckbox) << test.name;
            continue;
        }
        ASSERT_NE(asked, nullptr) << test.name;
        EXPECT_EQ(asked->info.object, &button) << test.name;
        if (test.whole) {
            EXPECT_EQ(asked->rect.x, 10) << test.name;
            EXPECT_EQ(asked->rect.width, 100) << test.name;
            EXPECT_EQ(asked->rect.height, 30) << test.name;
        } else {
            EXPECT_EQ(asked->rect.width, kQVButtonMarkWidth) << test.name;
            EXPECT_EQ(asked->rect.height, kQVButtonMarkWidth) << test.name;
        }
        const bool face = test.part == kQVThemeWidgetPushButton;
        EXPECT_EQ((asked->info.state & 8) != 0, face && test.state == kQVButtonStateActiveDefault)
            << test.name;
    }
}

// Each part is given the button's state: disabled alone, or pressed while a
// press is held over it (for the radio part only while hilited, and always
// then), hilited, hovered and focused; the face adds 8 for the active
// default.
TEST(ButtonTheme, EachPartIsGivenTheButtonsStateBits)
{
    struct Case {
        const char* name;
        uint32_t style;
        uint32_t part;
        uint32_t states;
        uint32_t flags;
        bool inside;
        uint32_t expected;
    };
    const Case cases[] = {
        { "plain push", kQVButtonStyleStandard, kQVThemeWidgetPushButton, 0, 0, false, 0 },
        { "disabled push held over", kQVButtonStyleStandard, kQVThemeWidgetPushButton,
            kQVControlStateHeld, kQVObjectFlagDisabled, true, 0x1 },
        { "push held over", kQVButtonStyleStandard, kQVThemeWidgetPushButton, kQVControlStateHeld,
            0, true, 0x2 },
        { "push held outside", kQVButtonStyleStandard, kQVThemeWidgetPushButton,
            kQVControlStateHeld, 0, false, 0 },
        { "focused active default", kQVButtonStyleStandard, kQVThemeWidgetPushButton,
            kQVObjectStateKeyFocus | kQVButtonStateActiveDefault, 0, false, 0x20 | 8 },
        { "hilited checkbox", kQVButtonStyleCheckbox, kQVThemeWidgetCheckbox,
            kQVButtonStateHilited, 0, false, 0x4 },
        { "radio held over", kQVButtonStyleRadio, kQVThemeWidgetRadioButton, kQVControlStateHeld,
            0, true, 0 },
        { "hilited radio", kQVButtonStyleRadio, kQVThemeWidgetRadioButton, kQVButtonStateHilited,
            0, false, 0x4 | 0x2 },
    };
    for (const Case& test : cases) {
        FakeTheme theme(kQVThemeIdWindows, kButtonParts);
        Look look(kLookWindows95);
        Scene scene(120, 40);
        QVButton& button = scene.Add({ 10, 5, 100, 30 }, test.style, "Label");
        button.SetFlagOn(kQVObjectFlagShowBorder | test.flags);
        button.SetExtraFlag(true, test.states);
        g_mousePoint = test.inside ? QVPoint { 50, 20 } : QVPoint { 115, 38 };
        scene.Draw();
        g_mousePoint = { 0, 0 };
        const FakeTheme::Call* asked = nullptr;
        for (const FakeTheme::Call& call : theme.calls)
            if (call.info.type == test.part) asked = &call;
        ASSERT_NE(asked, nullptr) << test.name;
        EXPECT_EQ(asked->info.state, test.expected) << test.name;
    }
}

// The theme draws a push button's face: the button fills nothing of its own
// inside the part, and without the theme the same button does.
TEST(ButtonTheme, AThemedFaceTakesNoFillOfItsOwn)
{
    Look look(kLookWindows95);
    Scene scene(60, 30);
    QVButton& button = scene.Add({ 0, 0, 60, 30 }, kQVButtonStyleStandard, "");
    button.SetFlagOn(kQVObjectFlagOpaque | kQVObjectFlagShowBorder | kQVObjectFlagThreeD);
    button.SetFlagOff(kQVButtonFlagShowName);
    // Over a green ground, to see whether the button fills its middle.
    constexpr uint32_t kGreen = 0xFF00FF00;
    const auto draw = [&] {
        std::fill(scene.pixels.begin(), scene.pixels.end(), kGreen);
        button.Draw(
            *scene.context, { 0, 0, 60, 30 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    };
    draw();
    EXPECT_NE(scene.At(30, 15), kGreen);
    FakeTheme theme(kQVThemeIdWindows, kButtonParts);
    draw();
    EXPECT_EQ(scene.At(30, 15), kGreen);
    ASSERT_EQ(theme.calls.size(), 1u);
    EXPECT_EQ(theme.calls[0].info.type, kQVThemeWidgetPushButton);
}

// A tabbed button of three tabs, the second chosen and the third disabled.
QVButton& AddThreeTabs(Scene& scene)
{
    QVButton& tabs = scene.Add({ 8, 8, 240, 64 }, kQVButtonStyleMenu, "");
    tabs.SetMenuModeValue(kQVButtonMenuTabbed);
    SetText(tabs, "One\nTwo\n(Off", true);
    tabs.SetMenuHistoryValue(2);
    return tabs;
}

// Tabs under a theme: each is the theme's tab part, its state saying
// disabled (1) or chosen (4), its position first (0x208000), last
// (0x400000), after (0x2000) or before (0x4000) the chosen one; the pane
// comes just before the chosen tab with its offset and width; the tabs not
// chosen drop by metric 3; the hit test finds each tab where it is drawn.
TEST(ButtonTheme, TabsAreTheThemesTabsAndPane)
{
    TabTheme theme(kQVThemeIdWindows, kButtonParts);
    Look look(kLookWindows95);
    Scene scene(260, 80);
    QVButton& tabs = AddThreeTabs(scene);
    scene.Draw();
    ASSERT_EQ(theme.calls.size(), 4u);
    const FakeTheme::Call& first = theme.calls[0];
    const FakeTheme::Call& pane = theme.calls[1];
    const FakeTheme::Call& chosen = theme.calls[2];
    const FakeTheme::Call& last = theme.calls[3];
    EXPECT_EQ(first.info.type, kQVThemeWidgetTab);
    EXPECT_EQ(first.info.state, 0u);
    EXPECT_EQ(first.info.attributes, 0x208000u + 0x4000u);
    EXPECT_EQ(first.rect.x, 8 + 3);
    EXPECT_EQ(first.rect.y, 8 + 2);
    EXPECT_EQ(pane.info.type, kQVThemeWidgetTabPane);
    EXPECT_EQ(pane.rect.y, 8 + 22);
    EXPECT_EQ(pane.rect.x + pane.rect.width, 8 + 240);
    EXPECT_EQ(pane.rect.y + pane.rect.height, 8 + 64);
    EXPECT_EQ(pane.info.data_kind, 2u);
    EXPECT_EQ(chosen.info.state, 4u);
    EXPECT_EQ(chosen.info.attributes, 0u);
    EXPECT_EQ(chosen.rect.y, 8);
    EXPECT_EQ(chosen.rect.height, 22 + 1);
    EXPECT_EQ(last.info.state, 1u);
    EXPECT_EQ(last.info.attributes, 0x2000u + 0x400000u);
    // Each tab is wider than its text by metrics 1 and 2 and the next one
    // starts metric 0 inside its right edge.
    EXPECT_EQ(chosen.rect.x, first.rect.x + first.rect.width - 1 - 2);
    EXPECT_EQ(last.rect.x, chosen.rect.x + chosen.rect.width - 1 - 2);
    EXPECT_EQ(tabs.TabAtPoint(first.rect.x + 1), 0);
    EXPECT_EQ(tabs.TabAtPoint(chosen.rect.x + 1), 1);
    EXPECT_EQ(tabs.TabAtPoint(last.rect.x + 1), 2);
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "button-tabs-themed", kSmooth));
}

// A tab theme that shows hovering.
class HoverTabTheme : public TabTheme {
public:
    using TabTheme::TabTheme;
    bool GetPropBool(uint32_t number) const override
    {
        return number == kQVThemePropHoverFeedback;
    }
};

// Under a theme that shows hovering, the tab under the pointer draws hovered
// (0x10 with its disabled bit), following the pointer from tab to tab; the
// chosen tab only ever draws chosen; leaving the button ends it. A theme
// without hover feedback shows no hovered tab.
TEST(ButtonTheme, TheTabUnderThePointerDrawsHovered)
{
    for (const bool feedback : { true, false }) {
        std::unique_ptr<TabTheme> theme = feedback
            ? std::make_unique<HoverTabTheme>(kQVThemeIdWindows, kButtonParts)
            : std::make_unique<TabTheme>(kQVThemeIdWindows, kButtonParts);
        Look look(kLookWindows95);
        Scene scene(260, 80);
        QVButton& tabs = AddThreeTabs(scene);
        // The states of the tabs as drawn, and where each tab starts.
        std::vector<int32_t> lefts;
        const auto states = [&] {
            theme->calls.clear();
            scene.Draw();
            std::vector<uint32_t> drawn;
            lefts.clear();
            for (const FakeTheme::Call& call : theme->calls) {
                if (call.info.type != kQVThemeWidgetTab) continue;
                drawn.push_back(call.info.state);
                lefts.push_back(call.rect.x);
            }
            return drawn;
        };
        const auto move = [&](int32_t x) {
            g_mousePoint = { int16_t(x), 14 };
            tabs.MouseMove(x, 14);
        };
        ASSERT_EQ(states(), (std::vector<uint32_t> { 0, 4, 1 }));
        const uint32_t hover = feedback ? 0x10 : 0;
        move(lefts[0] + 2);
        EXPECT_EQ(states(), (std::vector<uint32_t> { hover, 4, 1 })) << feedback;
        move(lefts[2] + 2);
        EXPECT_EQ(states(), (std::vector<uint32_t> { 0, 4, 1 + hover })) << feedback;
        move(lefts[1] + 2);
        EXPECT_EQ(states(), (std::vector<uint32_t> { 0, 4, 1 })) << feedback;
        move(lefts[0] + 2);
        tabs.MouseLeave();
        EXPECT_EQ(tabs.HoveredTab(), -1);
        EXPECT_EQ(states(), (std::vector<uint32_t> { 0, 4, 1 })) << feedback;
        g_mousePoint = { 0, 0 };
    }
}

// A theme whose option menu arrow takes the width its metric 12 says.
class OptionArrowTheme : public FakeTheme {
public:
    OptionArrowTheme(int32_t arrow)
        : FakeTheme(kQVThemeIdWindows, kButtonParts)
        , m_arrow(arrow)
    {
    }
    int32_t GetMetric(uint32_t number) const override
    {
        return number == 12 ? m_arrow : FakeTheme::GetMetric(number);
    }

private:
    int32_t m_arrow;
};

// An option menu the theme draws leaves the theme's arrow (metric 12) the
// right of its label area: a right-aligned label ends that much further
// left, and a label too long for the rest is cut where the arrow starts.
TEST(ButtonTheme, AThemedOptionMenusLabelLeavesTheArrowItsWidth)
{
    Look look(kLookWindows95);
    // The rightmost column of the label's black text, -1 for none.
    const auto right_ink = [](int32_t arrow, const char* label, uint32_t align) {
        OptionArrowTheme theme(arrow);
        Scene scene(200, 30);
        QVButton& option = scene.Add({ 0, 0, 200, 30 }, kQVButtonStyleMenu, label);
        option.SetMenuModeValue(kQVButtonMenuOption);
        option.SetFlagOff(kQVButtonFlagAlignCenter | kQVButtonFlagAlignRight);
        option.SetFlagOn(align);
        scene.Draw();
        int32_t right = -1;
        for (uint32_t y = 0; y < scene.height; y++)
            for (uint32_t x = 0; x < scene.width; x++)
                if ((scene.At(x, y) & 0xFFFFFF) < 0x303030) right = std::max(right, int32_t(x));
        return right;
    };
    const int32_t plain = right_ink(0, "Choice", kQVButtonFlagAlignRight);
    ASSERT_GT(plain, 100);
    EXPECT_EQ(right_ink(20, "Choice", kQVButtonFlagAlignRight), plain - 20);
    const char* long_label = "A label far too long for the option menu it is in";
    EXPECT_GT(right_ink(0, long_label, 0), 200 - 20);
    EXPECT_LT(right_ink(20, long_label, 0), 200 - 20);
}

// A theme that draws, or declines, the window background behind buttons.
class MetalTheme : public FakeTheme {
public:
    MetalTheme(bool draws)
        : FakeTheme(kQVThemeIdWindows, {})
        , m_draws(draws)
    {
    }
    bool DrawWindowBackground(
        QVContext&, const QVThemeWidgetInfo& info, const QVRectangle& rect) override
    {
        offered.push_back({ info, rect, {} });
        return m_draws;
    }
    std::vector<Call> offered;

private:
    bool m_draws;
};

// An opaque button of a "metal" stack offers its fill to the theme's window
// background and fills nothing when the theme draws it; a stack that is not
// metal, a theme that declines, or a rounded or oval button fill as ever.
TEST(ButtonTheme, AMetalStacksButtonOffersItsFillToTheWindowBackground)
{
    struct Case {
        const char* name;
        uint32_t style;
        bool metal;
        bool theme_draws;
        bool offered;
        bool filled;
    };
    const Case cases[] = {
        { "metal, drawn", kQVButtonStyleRectangle, true, true, true, false },
        { "metal, declined", kQVButtonStyleRectangle, true, false, true, true },
        { "not metal", kQVButtonStyleRectangle, false, true, false, true },
        { "metal oval", kQVButtonStyleOval, true, true, false, true },
    };
    constexpr uint32_t kFace = 0xFFDCDCDC;
    for (const Case& test : cases) {
        QVStack stack;
        stack.SetDecorationBit(kQVDecorationMetal, test.metal);
        MetalTheme theme(test.theme_draws);
        Look look(kLookWindows95);
        Scene scene(60, 30);
        QVButton& button = scene.Add({ 0, 0, 60, 30 }, test.style, "");
        button.SetFlagOn(kQVObjectFlagOpaque);
        button.SetFlagOff(kQVButtonFlagShowName | kQVObjectFlagShowBorder);
        button.SetParent(&stack);
        scene.Draw();
        EXPECT_EQ(theme.offered.size(), test.offered ? 1u : 0u) << test.name;
        if (test.offered && !theme.offered.empty()) {
            EXPECT_EQ(theme.offered[0].info.object, &button) << test.name;
            EXPECT_EQ(theme.offered[0].rect.width, 60) << test.name;
        }
        EXPECT_EQ(scene.At(30, 15) == kFace, test.filled) << test.name;
        button.SetParent(nullptr);
    }
}

// Every style in every state under a theme that draws every button part.
TEST(ButtonTheme, EveryStyleInEveryState)
{
    FakeTheme theme(kQVThemeIdWindows, kButtonParts);
    Look look(kLookWindows95);
    Scene scene(uint32_t(8 + 6 * kCellWidth), uint32_t(8 + 11 * kCellHeight));
    AddTable(scene);
    scene.Draw();
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "button-styles-themed", kSmooth));
}

} // namespace
