// The platform's system colours and interface fonts by control kind and
// state, what objects inherit from them while a theme is loaded, and the
// font of a stack whose text is scaled.

#include "GroupTreeTestSupport.h"
#include "MessageTestSupport.h"
#include "QVPropertyIds.h"
#include "RecordTestSupport.h"

#include "QVFont.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVTheme.h"
#include "QVWindowsTheme.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVGroup.h"
#include "QVObjectDrawing.h"
#include "QVScreen.h"
#include "QVStack.h"
#include "QVStackView.h"

#include "QVExecContext.h"

#include "QVName.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Each system colour i reads (i, i, i), so a colour tells which index the
// query chose; the settings go back to the standard ones afterwards.
struct NumberedColors {
    NumberedColors()
    {
        for (uint32_t index = 0; index < kQVWin32ColorCount; index++)
            for (uint8_t& channel : QVWin32ThemeSettings().colors[index]) channel = uint8_t(index);
    }
    ~NumberedColors() { QVWin32ThemeSettingsReset(); }
    NumberedColors(const NumberedColors&) = delete;
    NumberedColors& operator=(const NumberedColors&) = delete;
};

// A native theme is loaded while it lives.
struct LoadedTheme {
    LoadedTheme() { g_theme = &m_marker; }
    ~LoadedTheme() { g_theme = nullptr; }
    LoadedTheme(const LoadedTheme&) = delete;
    LoadedTheme& operator=(const LoadedTheme&) = delete;

private:
    int m_marker { 0 };
};

constexpr uint32_t kKindCheckbox = 2;
constexpr uint32_t kKindList = 8;
constexpr uint32_t kKindMenuItem = 10;
constexpr uint32_t kKindMenu = 9;
constexpr int32_t kStateNone = 0;
constexpr int32_t kStateDisabled = int32_t(kQVThemeStateDisabled);
constexpr int32_t kStateSelected = int32_t(kQVThemeStateSelected);
constexpr int32_t kStateFallback = -1;

// The system colour index a query chose, or -1 for no answer.
int32_t ChosenIndex(uint32_t kind, int32_t state, uint32_t property)
{
    QVColor color {};
    color.red = 1;
    if (!QVWin32ThemeGetSystemColor(kind, 0, state, property, color))
        return color.red == 1 ? -1 : -2;
    return color.red == 0xFFFF ? 255 : color.red / 257;
}

struct FontAnswer {
    std::string name;
    uint16_t size;
};

FontAnswer ControlFont(uint32_t kind, int32_t state)
{
    QVFont* font = nullptr;
    if (!QVWin32ThemeGetControlFont(kind, 0, state, kQVThemePropertyFont, font)) return { "none", 0 };
    FontAnswer answer { NameOf(font->GetName()), font->GetSize() };
    font->Release();
    return answer;
}

std::string Effective(const QVObject& object)
{
    QVNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    object.GetEffectiveFontAttrs(name, size, style);
    return NameOf(name) + " " + std::to_string(size) + " " + std::to_string(style);
}

std::string FontOf(const QVObject& object)
{
    QVFont* font = object.GetFont();
    if (font == nullptr) return "none";
    return NameOf(font->GetName()) + " " + std::to_string(font->GetSize())
        + (font->IsUnicode() ? " ideal" : "");
}

} // namespace

TEST(QVWindowsTheme, SystemColorsFollowKindStateAndProperty)
{
    NumberedColors colors;
    struct Case {
        uint32_t kind;
        int32_t state;
        uint32_t property;
        int32_t index;
    } cases[] = {
        // Text: disabled wins over selected, then the kind.
        { kQVThemeKindButton, kStateNone, kQVThemePropertyText, kQVWin32ColorButtonText },
        { kKindMenuItem, kStateNone, kQVThemePropertyText, kQVWin32ColorMenuText },
        { kKindCheckbox, kStateNone, kQVThemePropertyText, kQVWin32ColorWindowText },
        { kKindMenuItem, kStateSelected, kQVThemePropertyText, kQVWin32ColorHighlightText },
        { kKindMenuItem, kStateSelected | kStateDisabled, kQVThemePropertyText, kQVWin32ColorGrayText },
        // Background: selected menus hilite as menus; kinds without a
        // background of their own are white whatever the system says.
        { kKindMenuItem, kStateSelected, kQVThemePropertyBackground, kQVWin32ColorMenuHighlight },
        { kKindCheckbox, kStateSelected, kQVThemePropertyBackground, kQVWin32ColorHighlight },
        { kKindList, kStateNone, kQVThemePropertyBackground, 255 },
        { kKindMenuItem, kStateNone, kQVThemePropertyBackground, kQVWin32ColorMenu },
        { kKindMenu, kStateNone, kQVThemePropertyBackground, kQVWin32ColorButtonFace },
        { kQVThemeKindButton, kStateNone, kQVThemePropertyBackground, kQVWin32ColorButtonFace },
        // The 3-D edges.
        { kQVThemeKindButton, kStateNone, kQVThemePropertyTop, kQVWin32ColorButtonHighlight },
        { kQVThemeKindButton, kStateNone, kQVThemePropertyTopAlternate, kQVWin32ColorButtonHighlight },
        { kQVThemeKindButton, kStateNone, kQVThemePropertyBottom, kQVWin32ColorButtonShadow },
        { kQVThemeKindButton, kStateNone, kQVThemePropertyBottomAlternate, kQVWin32ColorButtonShadow },
        // No answer, the colour untouched.
        { kQVThemeKindButton, kStateNone, kQVThemePropertyBorder, -1 },
        { kQVThemeKindButton, kStateNone, kQVThemePropertyFont, -1 },
    };
    for (const Case& each : cases)
        EXPECT_EQ(ChosenIndex(each.kind, each.state, each.property), each.index)
            << "kind " << each.kind << " state " << each.state << " property " << each.property;
}

TEST(QVWindowsTheme, ControlFontsComeFromTheInterfaceFontOfTheKind)
{
    QVWin32ThemeSettingsRecord& settings = QVWin32ThemeSettings();
    settings.message_font = { "Message Face", -12 };
    settings.menu_font = { "Menu Face", -15 };
    settings.status_font = { "Status Face", -18 };
    EXPECT_EQ(ControlFont(kQVThemeKindButton, kStateNone).name, "Message Face");
    EXPECT_EQ(ControlFont(kKindMenuItem, kStateNone).name, "Menu Face");
    EXPECT_EQ(ControlFont(kKindMenuItem, kStateNone).size, 15);
    EXPECT_EQ(ControlFont(kQVThemeKindTooltip, kStateNone).name, "Status Face");
    // A disabled control still has its kind's font.
    EXPECT_EQ(ControlFont(kQVThemeKindTooltip, kStateDisabled).size, 18);

    // The size is the height at the screen's resolution, truncated: 12 at
    // 120 dots per inch is 9.6.
    settings.dots_per_inch_x = 120;
    settings.dots_per_inch_y = 96;
    EXPECT_EQ(ControlFont(kQVThemeKindButton, kStateNone).size, 9);
    // An unreadable resolution counts as 96.
    settings.dots_per_inch_x = settings.dots_per_inch_y = 0;
    EXPECT_EQ(ControlFont(kQVThemeKindButton, kStateNone).size, 12);

    // A negative state, or no interface fonts, takes the fall-back.
    FontAnswer fallback = ControlFont(kQVThemeKindButton, kStateFallback);
    EXPECT_EQ(fallback.name, "Segoe UI");
    EXPECT_EQ(fallback.size, 12);
    settings.has_interface_fonts = false;
    settings.system_version = 0x501;
    fallback = ControlFont(kQVThemeKindButton, kStateNone);
    EXPECT_EQ(fallback.name, "Tahoma");
    EXPECT_EQ(fallback.size, 11);

    // Only the font property makes a font.
    QVFont* font = nullptr;
    EXPECT_FALSE(QVWin32ThemeGetControlFont(kQVThemeKindButton, 0, kStateNone, kQVThemePropertyText, font));
    EXPECT_EQ(font, nullptr);
    uint16_t size = 7;
    EXPECT_FALSE(QVWin32ThemeGetControlFontSize(kQVThemeKindButton, 0, kStateNone, kQVThemePropertyFont, size));
    EXPECT_EQ(size, 7);
    QVWin32ThemeSettingsReset();
}

TEST(QVThemeFonts, EffectiveFontsTakeTheThemesFontOnlyWhileOneIsLoaded)
{
    QVWin32ThemeSettings().message_font = { "Theme Face", -15 };
    font_test::GroupTree tree;
    tree.control->SetThemeValues(kQVObjectThemeNone, kQVThemeKindButton);
    struct Case {
        const char* setup;
        std::function<void()> apply;
        const QVObject* object;
        const char* without_theme;
        const char* with_theme;
    } cases[] = {
        { "nothing set", [] {}, tree.control, "Helvetica 14 85", "Theme Face 15 85" },
        { "own size only", [&] { tree.control->SetFontAttributes(nullptr, 9, 0); }, tree.control,
            "Helvetica 9 85", "Theme Face 9 85" },
        { "stack sets the name", [&] { tree.stack->SetFontAttributes(QVNAME("Times"), 0, 0); },
            tree.child, "Times 14 85", "Times 15 85" },
        { "legacy theme on the stack", [&] { tree.stack->SetThemeValues(kQVObjectThemeLegacy, 0); },
            tree.child, "Helvetica 14 85", "Helvetica 14 85" },
        { "own style on the group", [&] { tree.group->SetFontAttributes(nullptr, 0, 0x57); },
            tree.child, "Helvetica 14 87", "Theme Face 15 87" },
    };
    for (const Case& each : cases) {
        each.apply();
        EXPECT_EQ(Effective(*each.object), each.without_theme) << each.setup;
        {
            LoadedTheme theme;
            EXPECT_EQ(Effective(*each.object), each.with_theme) << each.setup;
        }
        for (QVObject* object : std::initializer_list<QVObject*> { tree.stack, tree.group, tree.control })
            object->SetFontAttributes(nullptr, 0, 0);
        tree.stack->SetThemeValues(kQVObjectThemeNone, 0);
    }
    QVWin32ThemeSettingsReset();
}

TEST(QVThemeFonts, OpenObjectsMapTheThemesFontsAndDefault)
{
    QVWin32ThemeSettings().message_font = { "Theme Face", -15 };
    QVWin32ThemeSettings().menu_font = { "Menu Face", -13 };
    LoadedTheme theme;
    font_test::GroupTree tree;
    tree.control->SetThemeValues(kQVObjectThemeNone, kKindMenuItem);
    // "(Default)" is the platform's control font of the object's class.
    ASSERT_TRUE(tree.group->SetFontAttributes(kQVNameDefaultTag, 0, 0));
    tree.Open();
    EXPECT_EQ(FontOf(*tree.stack), "Theme Face 15");
    EXPECT_EQ(FontOf(*tree.group), "Theme Face 15");
    // A class with a font of its own does not share its owner's.
    EXPECT_EQ(FontOf(*tree.control), "Menu Face 13");
    EXPECT_NE(tree.control->GetFont(), tree.card->GetFont());
    // The same font as the owner's is shared.
    EXPECT_EQ(tree.card->GetFont(), tree.stack->GetFont());
    // A temporary mapping makes no control font for "(Default)".
    TestControl loose;
    loose.SetParent(tree.card);
    ASSERT_TRUE(loose.SetFontAttributes(kQVNameDefaultTag, 0, 0));
    EXPECT_FALSE(loose.MapFont(true));
    EXPECT_EQ(loose.GetFont(), nullptr);
    EXPECT_EQ(loose.CopyFont(), nullptr);
    QVWin32ThemeSettingsReset();
}

TEST(QVThemeFonts, ThemeColorsAnswerAtTheTopOfTheOwners)
{
    NumberedColors colors;
    font_test::GroupTree tree;
    tree.control->SetThemeValues(kQVObjectThemeNone, kQVThemeKindButton);
    tree.control->SetFlagOn(kQVObjectFlagOpaque);
    const uint32_t saved_look = g_properties.look_and_feel;
    auto color_of = [&](uint32_t index, bool use_theme, bool selected) {
        QVColor color {};
        QVPattern* pattern = nullptr;
        int16_t x = 0, y = 0;
        EXPECT_TRUE(QVObjectGetEffectiveColor(
            *tree.control, index, false, use_theme, color, pattern, x, y, *tree.control, selected));
        return color.red == 0xFFFF ? 255 : color.red / 257;
    };
    // Without a theme the slots' defaults: black text, background gray.
    EXPECT_EQ(color_of(kQVDrawForeground, false, false), 0);
    EXPECT_EQ(color_of(kQVDrawBackground, false, false), 0xC0);
    {
        LoadedTheme theme;
        g_properties.look_and_feel = 2;
        EXPECT_EQ(color_of(kQVDrawForeground, false, false), int(kQVWin32ColorButtonText));
        EXPECT_EQ(color_of(kQVDrawBackground, false, false), int(kQVWin32ColorButtonFace));
        EXPECT_EQ(color_of(10, false, false), int(kQVWin32ColorHighlightText)) << "always selected";
        EXPECT_EQ(color_of(kQVDrawForeground, false, true), int(kQVWin32ColorHighlightText));
        EXPECT_EQ(color_of(kQVDrawTop, false, false), int(kQVWin32ColorButtonHighlight));
        // The theme has no border colour: the slot's default.
        EXPECT_EQ(color_of(kQVDrawBorder, false, false), 0);
        // An opaque themed object paints the theme's background of its class
        // even under an owner with a colour; unthemed it shows the owner's.
        g_properties.look_and_feel = 5;
        QVExecContext context;
        QVNamedColor red {};
        red.color.red = 0xFFFF;
        tree.stack->SetBackgroundColor(context, 0, red);
        EXPECT_EQ(color_of(kQVDrawBackground, true, true), int(kQVWin32ColorHighlight));
        EXPECT_EQ(color_of(kQVDrawBackground, false, false), 255) << "the stack's colour";
    }
    g_properties.look_and_feel = saved_look;
}

TEST(QVStackFonts, ScaledStacksDrawWithAnIdealLayoutFont)
{
    font_test::GroupTree tree;
    struct Case {
        bool print_layout;
        bool fullscreen;
        uint32_t mode;
        bool scaled;
    } cases[] = {
        { false, false, kQVFullscreenModeExactFit, false },
        { true, false, kQVFullscreenModeResize, true },
        { false, true, kQVFullscreenModeResize, false },
        { false, true, kQVFullscreenModeNoScale, false },
        { false, true, kQVFullscreenModeExactFit, true },
        { false, true, kQVFullscreenModeShowAll, true },
    };
    for (const Case& each : cases) {
        tree.stack->ChangeFlag(each.print_layout, kQVStackFlagFormatForPrinting);
        tree.stack->SetFullscreenMode(each.mode);
        tree.stack->SetFullscreen(each.fullscreen);
        EXPECT_EQ(tree.stack->IsScaled(), each.scaled)
            << each.print_layout << " " << each.fullscreen << " " << each.mode;
        tree.stack->SetFullscreen(false);
    }
    tree.stack->ChangeFlag(false, kQVStackFlagFormatForPrinting);
    tree.stack->SetFullscreenMode(kQVFullscreenModeResize);

    // Going scaled on an open stack works its fonts out again: the card and
    // controls follow the stack's ideal-layout font, and back.
    tree.Open();
    EXPECT_EQ(FontOf(*tree.stack), "Helvetica 14");
    tree.stack->SetFullscreenMode(kQVFullscreenModeExactFit);
    tree.stack->SetFullscreen(true);
    EXPECT_EQ(FontOf(*tree.stack), "Helvetica 14 ideal");
    EXPECT_EQ(FontOf(*tree.control), "Helvetica 14 ideal");
    EXPECT_EQ(tree.card->GetFont(), tree.stack->GetFont());
    tree.stack->SetFullscreenMode(kQVFullscreenModeNoScale);
    EXPECT_EQ(FontOf(*tree.stack), "Helvetica 14");
    EXPECT_EQ(FontOf(*tree.child), "Helvetica 14");
}

TEST(QVStackFonts, ClosedStacksKeepNoFontAndPassRecomputesToOpenSubstacks)
{
    font_test::GroupTree tree;
    auto* substack = new QVStack;
    substack->SetNameFromCString("Sub");
    substack->SetIdValue(2);
    substack->SetRectValue({ 0, 0, 200, 100 });
    auto* card = new QVCard;
    card->SetIdValue(substack->NewObjectId());
    card->SetRectValue({ 0, 0, 200, 100 });
    substack->AppendCard(card);
    tree.stack->AppendSubstack(substack);
    ASSERT_EQ(substack->OpenInMode(substack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0), 1u);
    ASSERT_FALSE(tree.stack->IsOpen());
    EXPECT_EQ(FontOf(*substack), "Helvetica 14");

    // The main stack's size changes while it is closed; a recompute from the
    // top reaches the open substack and leaves the closed stack without a
    // font.
    ASSERT_TRUE(tree.stack->SetFontAttributes(nullptr, 20, 0));
    tree.dispatcher->RecomputeFonts(nullptr, true);
    EXPECT_EQ(tree.stack->GetFont(), nullptr);
    EXPECT_EQ(FontOf(*substack), "Helvetica 20");
    EXPECT_EQ(FontOf(*card), "Helvetica 20");
    substack->Close();
}

TEST(QVThemeFonts, EffectiveColourPropertiesAskALoadedThemeForTheObjectAsked)
{
    NumberedColors colors;
    auto run = [] {
        message_test::MessageOutput output;
        message_test::MessageTree tree("on m\nput the effective backColor of me & \"|\" & "
                                       "the effective foreColor of me & \"|\" & "
                                       "the effective hiliteColor of me\nend m\n",
            "", "");
        tree.Send("m");
        return output.Text();
    };
    EXPECT_EQ(run(), "white|black|white");
    // The button face, the window text and the selected background.
    LoadedTheme theme;
    EXPECT_EQ(run(), "15,15,15|8,8,8|13,13,13");
}

TEST(QVStackFonts, PrintingLayoutOnAnOpenStackRemakesItsFonts)
{
    font_test::GroupTree tree;
    tree.Open();
    auto set_printing = [&](const char* value) {
        QVExecContext context;
        QVExecValue text = QVExecValueMakeNone();
        ASSERT_TRUE(QVStringCreateWithCString(value, reinterpret_cast<QVStringRef*>(&text.valueRef)));
        text.type = kQVExecValueTypeString;
        EXPECT_TRUE(
            tree.stack->SetProp(context, 0, kQVPropertyFormatForPrinting, nullptr, false, text));
    };
    EXPECT_EQ(FontOf(*tree.stack), "Helvetica 14");
    set_printing("true");
    EXPECT_TRUE(tree.stack->IsScaled());
    EXPECT_EQ(FontOf(*tree.stack), "Helvetica 14 ideal");
    EXPECT_EQ(FontOf(*tree.control), "Helvetica 14 ideal");
    set_printing("false");
    EXPECT_EQ(FontOf(*tree.stack), "Helvetica 14");
    EXPECT_EQ(FontOf(*tree.child), "Helvetica 14");
}
