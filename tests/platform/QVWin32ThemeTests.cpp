// The visual-styles theme: which class and part draw a widget, how a
// scrollbar, a slider and a progress bar are laid out, what the theme answers
// while its library is missing, "lookandfeel" around it, and the rendering
// of its draw records into a drawing context, and reloading it when the
// system's look changes.

#include "MessageTestSupport.h"

#include "QVWin32Screen.h"
#include "QVWin32StackWindows.h"
#include "QVWin32Theme.h"

#include "QVEngineStartup.h"
#include "QVRedraw.h"
#include "QVStack.h"
#include "QVStackView.h"
#include "QVStackWindow.h"

#include "QVGlobals.h"
#include "QVGraphicsContext.h"
#include "QVGraphicsLayer.h"
#include "QVTheme.h"

#include "QVSystemInterface.h"
#include "QVSystemServices.h"

#include "QVString.h"
#include "QVValue.h"

#include <QVWin32Testing.h>
#include <uxtheme.h>
#include <windows.h>
#include <wingdi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

QVThemeWidgetInfo Widget(uint32_t kind, uint32_t state, uint32_t part = 0)
{
    QVThemeWidgetInfo info;
    info.type = kind;
    info.state = state;
    info.part = part;
    return info;
}

std::string Rect(const QVRectangle& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + ","
        + std::to_string(r.height);
}

std::string Text(QVStringRef text)
{
    if (text == nullptr) return "(none)";
    std::string result = QVStringGetCString(text);
    QVValueRelease(text);
    return result;
}

constexpr uint32_t D = kQVWin32ThemeStateDisabled;
constexpr uint32_t P = kQVWin32ThemeStatePressed;
constexpr uint32_t C = kQVWin32ThemeStateChecked;
constexpr uint32_t F = kQVWin32ThemeStateFocused;
constexpr uint32_t H = kQVWin32ThemeStateHover;
constexpr uint32_t S = kQVWin32ThemeStateSecondary;
constexpr uint32_t B = kQVWin32ThemeStateDefault;

} // namespace

TEST(QVWin32Theme, WidgetsMapToTheirClassPartAndState)
{
    struct Case {
        uint32_t kind;
        uint32_t state;
        uint32_t part;
        int32_t expected_part;
        int32_t expected_state;
    };
    const Case cases[] = {
        { 2, D | C, 0, 3, 8 },      // a disabled checked check box
        { 2, H | P, 0, 3, 3 },
        { 5, C, 0, 2, 5 },
        { 3, B, 0, 1, 5 },          // the default button
        { 3, H | F, 0, 1, 5 },      // focus before hover
        { 3, H, 0, 1, 2 },
        { 3, P, 0, 1, 1 },          // pressed without the mouse over
        { 11, S | H, 0, 1, 6 },     // a read-only field
        { 15, C, 0, 5, 3 },         // the selected tab
        { 15, H, 0, 4, 2 },
        { 21, S, 0, 2, 5 },
        { 22, 0, 0, 4, 1 },
        { 23, 0, 0, 3, 1 },
        { 25, H | P, 0, 7, 3 },
        { 27, 0, 0, 1, 1 },
        { 28, D, 0, 1, 8 },
        { 30, S, 0, 1, 20 },
        { 29, H, 0, 1, 10 },
        { 31, P, 0, 3, 3 },         // a thumb takes pressed alone
        { 34, S, 0, 8, 5 },
        { 46, D, 0, 2, 4 },
        { 53, D, 0, 8, 5 },
        { 57, D, 0, 4, 4 },
        { 61, H, 12, 2, 2 },
        { 24, D, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        int32_t part = -1;
        int32_t state = -1;
        ASSERT_TRUE(QVWin32ThemeGetPartAndState(Widget(c.kind, c.state, c.part), part, state))
            << "kind " << c.kind;
        EXPECT_EQ(part, c.expected_part) << "kind " << c.kind << " state " << c.state;
        EXPECT_EQ(state, c.expected_state) << "kind " << c.kind << " state " << c.state;
    }
    for (uint32_t kind : { 0u, 1u, 4u, 13u, 35u, 38u, 39u, 40u, 42u, 43u, 55u, 60u, 62u }) {
        int32_t part = 0;
        int32_t state = 0;
        EXPECT_FALSE(QVWin32ThemeGetPartAndState(Widget(kind, 0), part, state)) << kind;
    }
}

TEST(QVWin32Theme, KindsFindTheirClassesByVersion)
{
    struct Case {
        uint32_t kind;
        uint32_t version;
        const char* expected;
    };
    const Case cases[] = {
        { 3, 0x500, "Button" }, { 58, 0x500, "Button" }, { 6, 0x600, "Combobox" },
        { 6, 0x501, nullptr }, { 7, 0x501, nullptr }, { 8, 0x501, nullptr }, { 9, 0x501, "Combobox" },
        { 17, 0x600, "Edit" }, { 14, 0x600, "Tab" }, { 33, 0x600, "Scrollbar" },
        { 36, 0x600, "Header" }, { 43, 0x600, "Listview" }, { 40, 0x600, nullptr },
        { 47, 0x600, "Progress" }, { 52, 0x600, "Trackbar" }, { 54, 0x600, "Tooltip" },
        { 61, 0x600, "Spin" }, { 60, 0x600, nullptr }, { 1, 0x600, nullptr },
    };
    for (const Case& c : cases) {
        uint32_t slot = 0;
        const char16_t* name = QVWin32ThemeClassOfKind(c.kind, c.version, slot);
        std::string text = name != nullptr ? std::string(name, name + std::char_traits<char16_t>::length(name)) : "";
        EXPECT_EQ(text, c.expected != nullptr ? c.expected : "") << "kind " << c.kind;
    }
    // The second spin class is a handle of its own.
    uint32_t spin = 0;
    uint32_t arrows = 0;
    QVWin32ThemeClassOfKind(20, 0x600, spin);
    QVWin32ThemeClassOfKind(61, 0x600, arrows);
    EXPECT_NE(spin, arrows);
}

TEST(QVWin32Theme, ScrollbarsAreLaidOutAlongTheirLength)
{
    const bool saved = g_properties.proportional_thumbs;
    auto along = [](const QVRectangle& r) { return std::to_string(r.y) + "+" + std::to_string(r.height); };

    // Too short for a track: two arrows of half the length each.
    auto halves = QVWin32ThemeLayoutScrollbar({ 0, 0, 16, 20 }, true, { 0, 0, 100, 10 }, false, 8, true);
    EXPECT_TRUE(halves.two_halves);
    EXPECT_EQ(along(halves.first_arrow), "0+10");
    EXPECT_EQ(along(halves.second_arrow), "10+10");
    EXPECT_EQ(halves.first_arrow.width, 16);
    EXPECT_TRUE(halves.thumb.IsEmpty());

    // A zero range: both arrows, the whole track before an empty thumb.
    auto flat = QVWin32ThemeLayoutScrollbar({ 0, 0, 16, 200 }, true, { 5, 5, 5, 0 }, false, 8, true);
    EXPECT_FALSE(flat.two_halves);
    EXPECT_EQ(along(flat.first_arrow), "0+16");
    EXPECT_EQ(along(flat.track_before), "16+168");
    EXPECT_TRUE(flat.thumb.IsEmpty());
    EXPECT_TRUE(flat.track_after.IsEmpty());
    EXPECT_EQ(along(flat.second_arrow), "184+16");

    struct Case {
        QVWin32ThemeRange range;
        bool proportional;
        const char* thumb;
        const char* after;
    };
    const Case cases[] = {
        // track 168: a 10-of-100 thumb is 17 long, at 84 for value 50
        { { 0, 50, 100, 10 }, true, "100+17", "117+67" },
        // not proportional: the minimum length, placed over the range less the
        // thumb (88 of 160 for 50 of 90)
        { { 0, 50, 100, 10 }, false, "104+8", "112+72" },
        // proportional but shorter than the minimum: the minimum
        { { 0, 0, 1000, 10 }, true, "16+8", "24+160" },
        // a reversed range: its last value (the end less the thumb) is at the
        // end of the track
        { { 100, 10, 0, 10 }, false, "176+8", "184+0" },
        { { 100, 100, 0, 10 }, false, "16+8", "24+160" },
    };
    for (const Case& c : cases) {
        auto layout = QVWin32ThemeLayoutScrollbar({ 0, 0, 16, 200 }, true, c.range, false, 8, c.proportional);
        EXPECT_EQ(along(layout.thumb), c.thumb) << c.range.value << " " << c.proportional;
        EXPECT_EQ(along(layout.track_after), c.after) << c.range.value << " " << c.proportional;
    }
    // A disabled bar has no thumb.
    EXPECT_TRUE(QVWin32ThemeLayoutScrollbar({ 0, 0, 16, 200 }, true, { 0, 50, 100, 10 }, true, 8, true)
                    .thumb.IsEmpty());
    // Horizontal bars lay out along x.
    auto wide = QVWin32ThemeLayoutScrollbar({ 10, 0, 200, 16 }, false, { 0, 90, 100, 10 }, false, 8, false);
    EXPECT_EQ(wide.thumb.x, 10 + 16 + 160);
    EXPECT_EQ(wide.second_arrow.x, 10 + 184);
    g_properties.proportional_thumbs = saved;
}

TEST(QVWin32Theme, ProgressChunksAndSliderThumbsFollowTheValue)
{
    QVRectangle half = QVWin32ThemeProgressChunk({ 2, 2, 100, 16 }, false, { 10, 15, 20, 0 });
    EXPECT_EQ(half.x, 2);
    EXPECT_EQ(half.width, 50);
    EXPECT_EQ(half.height, 16);
    QVRectangle up = QVWin32ThemeProgressChunk({ 0, 0, 16, 99 }, true, { 0, 1, 3, 0 });
    EXPECT_EQ(up.height, 33);
    EXPECT_EQ(up.y, 66);
    EXPECT_TRUE(QVWin32ThemeProgressChunk({ 0, 0, 100, 16 }, false, { 0, 0, 10, 0 }).IsEmpty());

    // A 10-long thumb over 110: centred at 50 for the middle of the range.
    QVRectangle thumb = QVWin32ThemeLayoutSliderThumb({ 0, 0, 110, 30 }, false, { 0, 50, 100, 0 }, 10, 20);
    EXPECT_EQ(thumb.x, 50);
    EXPECT_EQ(thumb.y, 5);
    EXPECT_EQ(thumb.width, 10);
    EXPECT_TRUE(QVWin32ThemeLayoutSliderThumb({ 0, 0, 110, 30 }, false, { 5, 5, 5, 0 }, 10, 20).IsEmpty());

    QVRectangle button = QVWin32ThemeComboButton({ 0, 0, 120, 22 });
    EXPECT_EQ(button.x, 99);
    EXPECT_EQ(button.width, 20);
}

// Without the library the theme does not load: it answers its fixed
// metrics, its built-in menu colours and nothing it would need the library
// for.
TEST(QVWin32Theme, WithoutTheLibraryNothingLoadsAndTheFixedAnswersHold)
{
    QVWin32Theme theme;
    EXPECT_FALSE(theme.Load());
    EXPECT_FALSE(theme.IsLoaded());
    EXPECT_FALSE(theme.IsWidgetSupported(3));
    QVWin32ThemeDrawInfo records[8];
    EXPECT_EQ(theme.MakeDrawRecords(Widget(3, 0), { 0, 0, 80, 24 }, records), 0u);
    EXPECT_EQ(theme.GetThemeId(), 6u);
    EXPECT_EQ(theme.GetLookAndFeel(), 5u);
    EXPECT_EQ(theme.GetDrawInfoSize(), 40u);
    EXPECT_LE(sizeof(QVWin32ThemeDrawInfo), 40u);
    EXPECT_TRUE(theme.GetPropBool(0));
    EXPECT_FALSE(theme.GetPropBool(1));
    const int32_t metrics[] = { -1, 12, 11, 2, 2, -1, 0, 0, 0, 0, 0, 0, 20, 0 };
    for (uint32_t number = 0; number < sizeof metrics / sizeof metrics[0]; number++)
        EXPECT_EQ(theme.GetMetric(number), metrics[number]) << number;
    EXPECT_EQ(Text(theme.GetColorString(Widget(60, 0), 0)), "0,0,0");
    EXPECT_EQ(Text(theme.GetColorString(Widget(60, 0), 1)), "255,0,0");
    EXPECT_EQ(Text(theme.GetColorString(Widget(60, 0), 3)), "155,155,155");
    EXPECT_EQ(Text(theme.GetColorString(Widget(60, 0), 4)), "(none)");
    EXPECT_EQ(Text(theme.GetColorString(Widget(2, 0), 0)), "(none)");
    for (auto [version, height] : { std::pair { 0x400u, 0 }, { 0x501u, 2 }, { 0x600u, 3 } }) {
        QVWin32ThemeSetSystemVersion(version);
        EXPECT_EQ(theme.GetTooltipExtraHeight(), height) << version;
    }
    QVWin32ThemeSetSystemVersion(0xA00);
}

TEST(QVWin32Theme, HitTestsFindThePiecesOfABar)
{
    QVWin32Theme theme;
    const bool saved = g_properties.proportional_thumbs;
    g_properties.proportional_thumbs = true;
    QVWin32ThemeRange range { 0, 50, 100, 10 };
    QVThemeWidgetInfo bar = Widget(24, 0);
    bar.attributes = kQVWin32ThemeAttributeVertical;
    bar.data_kind = kQVWin32ThemeDataRange;
    bar.data = &range;
    const QVRectangle rect { 0, 0, 16, 200 };
    struct Case {
        int32_t y;
        uint32_t part;
    };
    for (const Case& c : { Case { 2, 2 }, { 50, 4 }, { 105, 6 }, { 150, 5 }, { 190, 3 }, { 200, 0 } })
        EXPECT_EQ(theme.HitTestWidget(bar, 8, c.y, rect), c.part) << c.y;
    // Two halves answer the other arrow.
    EXPECT_EQ(theme.HitTestWidget(bar, 8, 2, { 0, 0, 16, 20 }), 3u);
    EXPECT_EQ(theme.HitTestWidget(Widget(3, 0), 79, 23, { 0, 0, 80, 24 }), 1u);
    EXPECT_EQ(theme.HitTestWidget(Widget(3, 0), 80, 23, { 0, 0, 80, 24 }), 0u);
    g_properties.proportional_thumbs = saved;
}

// At start-up the look is the platform's whether or not a theme loaded;
// asking for "Appearance Manager" when no theme loads keeps the look.
TEST(QVWin32Theme, TheLookIsThePlatformsWithoutATheme)
{
    const uint32_t saved = g_properties.look_and_feel;
    g_properties.look_and_feel = 2;
    QVThemeStartUp(true);
    EXPECT_EQ(g_properties.look_and_feel, 5u);
    EXPECT_EQ(g_theme, nullptr);
    EXPECT_FALSE(QVThemeLoad());
    QVThemeUnload();
    EXPECT_EQ(g_theme, nullptr);
    g_properties.look_and_feel = saved;
}

namespace {

// The flat test theme loads for the test, with a registry of its own read
// through the system services (made for the test when there are none).
struct FlatTheme {
    FlatTheme()
    {
        before = QVServicesGet();
        if (before == nullptr) QVServicesInitialize();
        setenv("QV_WIN32_THEME", "flat", 1);
        registry = testing::TempDir() + "theme-registry-" + std::to_string(getpid());
        std::remove(registry.c_str());
        QVWin32SetRegistryFile(registry.c_str());
    }
    ~FlatTheme()
    {
        unsetenv("QV_WIN32_THEME");
        QVWin32SetRegistryFile(nullptr);
        std::remove(registry.c_str());
        if (before == nullptr) {
            QVServicesFinalize();
            delete QVServicesReplace(nullptr);
        }
    }
    static void SetColor(const char* name, const char* value)
    {
        std::string path = std::string("HKEY_CURRENT_USER\\Control Panel\\Colors\\") + name;
        QVStringRef key = nullptr;
        QVStringRef text = nullptr;
        QVStringRef error = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(path.c_str(), &key));
        ASSERT_TRUE(QVStringCreateWithCString(value, &text));
        ASSERT_TRUE(QVServicesSetRegistry(key, text, REG_SZ, error));
        EXPECT_EQ(error, nullptr) << (error != nullptr ? QVStringGetCString(error) : "");
        QVValueRelease(key);
        QVValueRelease(text);
    }
    std::string registry;
    QVSystemInterface* before { nullptr };
};

// A widget drawn through a drawing context: its records are painted at
// device resolution into the context's pixels, opaque where the part is
// and half through at its soft corners, limited to the part's bounds and
// without a tab pane's excluded rectangle.
TEST(QVWin32Theme, DrawRecordsRenderIntoTheDrawingContext)
{
    FlatTheme flat;
    QVWin32Theme theme;
    ASSERT_TRUE(theme.Load());
    QVWin32ThemeDrawInfo records[8];
    ASSERT_EQ(theme.MakeDrawRecords(Widget(3, 0), { 5, 5, 20, 10 }, records), 1u);
    const COLORREF fill = QVWin32FlatThemeColor(records[0].part, records[0].state);
    const uint32_t solid = 0xFF000000u | (uint32_t(GetRValue(fill)) << 16)
        | (uint32_t(GetGValue(fill)) << 8) | GetBValue(fill);

    enum Seen { Solid, Corner, Nothing };
    const struct {
        float scale;
        int x, y;
        Seen seen;
    } cases[] = {
        { 1, 10, 10, Solid },
        { 1, 23, 14, Solid },
        { 1, 24, 14, Corner },
        { 1, 5, 5, Corner },
        { 1, 4, 10, Nothing },
        { 1, 25, 10, Nothing },
        { 1, 10, 15, Nothing },
        // At twice the size the part covers 10..50 × 10..30 device pixels,
        // its corners one device pixel each.
        { 2, 11, 10, Solid },
        { 2, 49, 29, Corner },
        { 2, 48, 29, Solid },
        { 2, 50, 20, Nothing },
    };
    for (const auto& each : cases) {
        std::vector<uint32_t> pixels(60 * 40, 0);
        auto context = QVGraphicsContext::CreateWithPixels(60, 40, 60 * 4, pixels.data(), kQVGHasAlpha);
        QVGContextConcatTransform(context->GetGContext(), QVGAffineTransformMakeScale(each.scale, each.scale));
        theme.DrawWidget(*context, Widget(3, 0), { 5, 5, 20, 10 });
        const uint32_t pixel = pixels[size_t(each.y) * 60 + size_t(each.x)];
        SCOPED_TRACE(std::to_string(each.scale) + " " + std::to_string(each.x) + "," + std::to_string(each.y));
        if (each.seen == Solid) {
            EXPECT_EQ(pixel, solid);
        } else if (each.seen == Nothing) {
            EXPECT_EQ(pixel, 0u);
        } else {
            // Half through, premultiplied: half the colour.
            EXPECT_NEAR(int(pixel >> 24), 128, 1);
            EXPECT_NEAR(int((pixel >> 8) & 0xFF), int(GetGValue(fill)) / 2, 1);
        }
    }

    // A tab pane without the rectangle of its selected tab.
    QVRectangle hole { 10, 10, 5, 5 };
    QVThemeWidgetInfo pane = Widget(56, 0);
    pane.data_kind = kQVWin32ThemeDataRectangle;
    pane.data = &hole;
    std::vector<uint32_t> pixels(60 * 40, 0);
    auto context = QVGraphicsContext::CreateWithPixels(60, 40, 60 * 4, pixels.data(), kQVGHasAlpha);
    theme.DrawWidget(*context, pane, { 0, 0, 30, 30 });
    EXPECT_EQ(pixels[12 * 60 + 12], 0u) << "inside the hole";
    EXPECT_EQ(pixels[12 * 60 + 16] >> 24, 0xFFu) << "beside it";
    EXPECT_EQ(pixels[2 * 60 + 2] >> 24, 0xFFu);
    theme.Unload();
}

} // namespace

TEST(QVWin32Theme, TheFlatThemeLoadsReadsTheMenuColoursAndMakesDrawRecords)
{
    FlatTheme flat;
    FlatTheme::SetColor("MenuHilight", "212 208 200");
    FlatTheme::SetColor("ButtonShadow", "1 2 3");
    QVWin32Theme theme;
    ASSERT_TRUE(theme.Load());
    EXPECT_TRUE(theme.IsLoaded());
    EXPECT_EQ(Text(theme.GetColorString(Widget(60, 0), 1)), "212,208,200");
    EXPECT_EQ(Text(theme.GetColorString(Widget(60, 0), 3)), "1,2,3");
    EXPECT_EQ(Text(theme.GetColorString(Widget(60, 0), 0)), "0,0,0");
    EXPECT_TRUE(theme.IsWidgetSupported(3));
    EXPECT_TRUE(theme.IsWidgetSupported(24));
    EXPECT_FALSE(theme.IsWidgetSupported(40));

    QVWin32ThemeDrawInfo records[8];
    ASSERT_EQ(theme.MakeDrawRecords(Widget(2, D | C), { 0, 0, 13, 13 }, records), 1u);
    EXPECT_EQ(records[0].part, 3);
    EXPECT_EQ(records[0].state, 8);

    // A tall bar: both arrows, two tracks and the thumb; a short one two
    // little arrows.
    QVWin32ThemeRange range { 0, 50, 100, 10 };
    QVThemeWidgetInfo bar = Widget(24, 0);
    bar.attributes = kQVWin32ThemeAttributeVertical;
    bar.data_kind = kQVWin32ThemeDataRange;
    bar.data = &range;
    ASSERT_EQ(theme.MakeDrawRecords(bar, { 0, 0, 16, 200 }, records), 5u);
    EXPECT_EQ(Rect(records[0].bounds), "0,0,16,16");
    EXPECT_EQ(Rect(records[4].bounds), "0,184,16,16");
    ASSERT_EQ(theme.MakeDrawRecords(bar, { 0, 0, 16, 20 }, records), 2u);
    EXPECT_EQ(Rect(records[0].bounds), "0,0,16,10");
    EXPECT_EQ(records[0].part, 1); // little arrow 11 less 10

    // A progress bar from 10 to 20 at 15: the bar and a chunk of half its
    // width.
    QVWin32ThemeRange progress { 10, 15, 20, 0 };
    QVThemeWidgetInfo meter = Widget(44, 0);
    meter.data_kind = kQVWin32ThemeDataRange;
    meter.data = &progress;
    ASSERT_EQ(theme.MakeDrawRecords(meter, { 0, 0, 100, 16 }, records), 2u);
    EXPECT_EQ(records[1].bounds.width, 50);

    theme.Unload();
    EXPECT_FALSE(theme.IsLoaded());
    EXPECT_EQ(Text(theme.GetColorString(Widget(60, 0), 1)), "255,0,0");
}

// "Appearance Manager" loads the platform's theme when one can load; another
// look drops it.
TEST(QVWin32Theme, AppearanceManagerLoadsTheFlatTheme)
{
    FlatTheme flat;
    const uint32_t saved = g_properties.look_and_feel;
    ASSERT_TRUE(QVThemeLoad());
    EXPECT_NE(g_theme, nullptr);
    EXPECT_EQ(QVThemeGetDrawing(), g_theme) << "the loaded theme draws the controls";
    QVThemeUnload();
    EXPECT_EQ(g_theme, nullptr);
    EXPECT_EQ(QVThemeGetDrawing(), nullptr);
    g_properties.look_and_feel = saved;
}

// When the system's look changes the current visual-styles theme is closed
// and loaded again, so that its menu colours are read afresh, and every
// stack is drawn again; told at a stack's window, or without a theme, the
// program changes nothing; a theme that no longer loads goes.
TEST(QVWin32Theme, ASystemLookChangeReloadsTheCurrentTheme)
{
    FlatTheme flat;
    QVWin32ResetDesktop();
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    void* saved_screen = g_screen;
    g_screen = &screen;
    const uint32_t saved_look = g_properties.look_and_feel;
    QVRectangle saved_display = QVStackViewGetDisplay();
    QVStackViewSetDisplay({ 0, 0, 1920, 1040 });
    message_test::MessageTree tree { "", "" };
    tree.stack->SetRectValue({ 300, 200, 200, 100 });
    tree.card->SetRectValue({ 0, 0, 200, 100 });
    tree.stack->AppendCard(tree.card);
    ASSERT_EQ(tree.stack->OpenInMode(tree.stack->GetRect(), kQVStackModeEditable, nullptr, 0, 0), 1u);
    QVRedrawMarkPending();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    auto pump = [] {
        while (QVWin32HandleOneMessage(true)) { }
    };
    pump();
    auto menu_colour = [] {
        return g_theme == nullptr
            ? std::string("no theme")
            : Text(static_cast<QVWin32Theme*>(g_theme)->GetColorString(Widget(60, 0), 1));
    };
    // Paints of the stack after the redraw the change asked for.
    auto paints = [&tree] {
        const uint32_t before = tree.stack->GetWindow()->paint_count;
        QVEngineFlushPending(kQVPendingWorkRedraw);
        return tree.stack->GetWindow()->paint_count - before;
    };
    ASSERT_TRUE(QVThemeLoad());
    void* theme = g_theme;
    EXPECT_EQ(menu_colour(), "255,0,0");

    // Told at the stack's own window, the program leaves its theme be.
    FlatTheme::SetColor("MenuHilight", "9 9 9");
    SendMessageW(reinterpret_cast<HWND>(tree.stack->GetNativeWindowHandle()), WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(menu_colour(), "255,0,0");
    EXPECT_EQ(paints(), 0u);

    const struct {
        const char* line;
        const char* setting;
        const char* colour;
    } cases[] = {
        { "0 theme", "1 2 3", "1,2,3" },
        { "0 colors", "4 5 6", "4,5,6" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.line);
        FlatTheme::SetColor("MenuHilight", each.setting);
        ASSERT_TRUE(QVWin32RunTimedInputLine(each.line));
        pump();
        EXPECT_EQ(g_theme, theme);
        EXPECT_EQ(QVThemeGetDrawing(), theme);
        EXPECT_EQ(menu_colour(), each.colour);
        EXPECT_EQ(paints(), 1u);
    }

    // A theme whose library no longer loads goes; without one a change
    // loads none.
    unsetenv("QV_WIN32_THEME");
    QVWin32ChangeSystemLook(TRUE);
    pump();
    EXPECT_EQ(g_theme, nullptr);
    EXPECT_EQ(QVThemeGetDrawing(), nullptr);
    setenv("QV_WIN32_THEME", "flat", 1);
    QVWin32ChangeSystemLook(TRUE);
    pump();
    EXPECT_EQ(g_theme, nullptr);

    QVRedrawForceUnlockScreen();
    tree.stack->Close();
    // The window goes while the screen is open, its drop target with it.
    tree.stack->DestroyWindow();
    tree.card->RemoveFrom(tree.stack->CardsRing());
    QVStackViewSetDisplay(saved_display);
    g_properties.look_and_feel = saved_look;
    g_screen = saved_screen;
    screen.Close(true);
    QVWin32ResetDesktop();
}
