// What scrollbars draw, against golden pictures in the Motif and Windows 95
// looks: a vertical and a horizontal scrollbar scrolled part way, a scale
// with tick marks, a scale with its value, and a progress bar a quarter
// full; the geometry a draw settles (the orientation, no thumb while
// disabled); and the thumb's minimum, full and missing lengths.

#include "EngineTestSupport.h"
#include "FakeTheme.h"

#include "GraphicsGolden.h"

#include "QVScrollbar.h"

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
constexpr uint32_t kLookWindows95 = 5;

QVColor Grey(uint16_t level)
{
    QVColor color {};
    color.red = color.green = color.blue = level;
    return color;
}

void SetRange(QVScrollbar& scrollbar, const char* start, const char* end)
{
    for (bool is_start : { true, false }) {
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(is_start ? start : end, &text));
        ASSERT_TRUE(scrollbar.SetRangeEnd(is_start, text));
        QVValueRelease(text);
    }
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

struct Scene {
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> pixels;
    std::unique_ptr<QVGraphicsContext> context;
    std::vector<std::unique_ptr<QVScrollbar>> bars;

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

    QVScrollbar& Add(QVRectangle rect, uint32_t style = kQVScrollbarStyleScrollbar)
    {
        bars.push_back(std::make_unique<QVScrollbar>());
        QVScrollbar& bar = *bars.back();
        bar.SetRectValue(rect);
        bar.SetStyleValue(style);
        bar.SetBorderWidthValue(style == kQVScrollbarStyleScrollbar ? 2 : 1);
        QVExecContext exec;
        bar.SetShadowColor(exec, 0, { Grey(0xA0A0), nullptr });
        bar.SetBackgroundColor(exec, 0, { Grey(0xD8D8), nullptr });
        bar.SetHiliteColor(exec, 0, { Grey(0x4040), nullptr });
        bar.UpdateOrientation();
        return bar;
    }
    void Draw()
    {
        std::fill(pixels.begin(), pixels.end(), kWhite);
        for (auto& bar : bars) {
            bar->ComputeBarLength();
            bar->Draw(*context, { 0, 0, uint16_t(width), uint16_t(height) },
                QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        }
    }
};

void AddEveryStyle(Scene& scene)
{
    scene.Add({ 4, 4, 20, 152 }).SetThumbPosition(20000);
    scene.Add({ 30, 136, 206, 20 }).SetThumbPosition(40000);
    QVScrollbar& ticks = scene.Add({ 30, 4, 206, 36 }, kQVScrollbarStyleScale);
    SetRange(ticks, "0", "100");
    ticks.SetPageIncValue(20);
    ticks.SetLineIncValue(10);
    ticks.SetThumbPosition(30);
    QVScrollbar& value = scene.Add({ 30, 46, 206, 44 }, kQVScrollbarStyleScale);
    SetRange(value, "0", "100");
    value.SetFlagOn(kQVScrollbarFlagShowValue);
    value.SetThumbPosition(75);
    QVScrollbar& progress = scene.Add({ 30, 100, 206, 24 }, kQVScrollbarStyleProgress);
    SetRange(progress, "0", "200");
    progress.SetThumbPosition(50);
}

TEST(ScrollbarDrawing, EveryStyleInTheMotifLook)
{
    Look look(kLookMotif);
    Scene scene(240, 160);
    AddEveryStyle(scene);
    scene.Draw();
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "scrollbar-styles-motif", kSmooth));
}

TEST(ScrollbarDrawing, EveryStyleInTheWindows95Look)
{
    Look look(kLookWindows95);
    Scene scene(240, 160);
    AddEveryStyle(scene);
    scene.Draw();
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "scrollbar-styles-windows95", kSmooth));
}

// Under a platform theme that has the widget the theme draws it from the
// record the scrollbar gives: its kind by style and size, its values, the
// orientation and value-label attributes; the engine then adds the value
// label and the border. A kind the theme lacks is drawn in the own look.
TEST(ScrollbarDrawing, APlatformThemeDrawsTheWidgetsItHas)
{
    Look look(kLookWindows95);
    FakeTheme theme(kQVThemeIdWindows,
        { kQVThemeWidgetScrollbar, kQVThemeWidgetSmallScrollbar, kQVThemeWidgetScale });
    Scene scene(240, 160);
    AddEveryStyle(scene);
    // A stubby vertical bar: the small scrollbar.
    scene.Add({ 4, 4, 20, 30 }).SetThumbPosition(0);
    scene.bars[0]->SetRectValue({ 4, 40, 20, 116 });
    scene.Draw();
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "scrollbar-styles-themed", kSmooth));
    ASSERT_EQ(theme.calls.size(), 5u) << "the progress bar is the engine's own";
    const struct {
        uint32_t kind;
        uint32_t attributes;
        double position;
    } kExpected[] = {
        { kQVThemeWidgetScrollbar, 0x4000, 20000 },
        { kQVThemeWidgetScrollbar, 0, 40000 },
        { kQVThemeWidgetScale, 0, 30 },
        { kQVThemeWidgetScale, 0x2000, 75 },
        { kQVThemeWidgetSmallScrollbar, 0x4000, 0 },
    };
    for (size_t index = 0; index < theme.calls.size(); index++) {
        SCOPED_TRACE(index);
        const FakeTheme::Call& call = theme.calls[index];
        EXPECT_EQ(call.info.type, kExpected[index].kind);
        EXPECT_EQ(call.info.attributes, kExpected[index].attributes);
        EXPECT_EQ(call.info.data_kind, 1u);
        EXPECT_EQ(call.values[1], kExpected[index].position);
        EXPECT_EQ(call.info.state & 0x1, 0u);
    }
    EXPECT_EQ(theme.calls[0].values[2], 65535);
    EXPECT_EQ(theme.calls[2].values[4], 20);
    EXPECT_EQ(theme.calls[2].values[5], 10);
    EXPECT_EQ(scene.bars[0]->GetThemeClass(), 17u);
    EXPECT_EQ(scene.bars.back()->GetThemeClass(), 19u);

    // A disabled bar says so; the theme whose arrows are larger asks for a
    // longer bar before it is a full one.
    theme.calls.clear();
    scene.bars[1]->SetFlagOn(kQVObjectFlagDisabled);
    QVScrollbar& short_bar = scene.Add({ 30, 60, 12, 100 });
    scene.Draw();
    EXPECT_EQ(theme.calls[1].info.state & 0x1, 0x1u);
    EXPECT_EQ(theme.calls.back().info.type, kQVThemeWidgetScrollbar);
    FakeTheme seven(kQVThemeIdSeven, { kQVThemeWidgetScrollbar });
    EXPECT_EQ(short_bar.GetWidgetKind(), kQVThemeWidgetSmallScrollbar);
}

// The first open of a plain bar gives it a border of 2 and widens a side of
// 16 to 20; under theme 7 a side of 20 narrows to 16 instead. Scales keep
// their size.
TEST(ScrollbarGeometry, TheFirstOpenSetsTheUsualThickness)
{
    struct Case {
        uint32_t theme;
        uint32_t style;
        QVRectangle rect;
        uint16_t width;
        uint16_t height;
    };
    const Case cases[] = {
        { 0, kQVScrollbarStyleScrollbar, { 0, 0, 16, 100 }, 20, 100 },
        { 0, kQVScrollbarStyleScrollbar, { 0, 0, 100, 16 }, 100, 20 },
        { 0, kQVScrollbarStyleScrollbar, { 0, 0, 20, 100 }, 20, 100 },
        { kQVThemeIdSeven, kQVScrollbarStyleScrollbar, { 0, 0, 20, 100 }, 16, 100 },
        { kQVThemeIdSeven, kQVScrollbarStyleScrollbar, { 0, 0, 100, 16 }, 100, 16 },
        { kQVThemeIdEight, kQVScrollbarStyleScrollbar, { 0, 0, 16, 100 }, 20, 100 },
        { 0, kQVScrollbarStyleScale, { 0, 0, 16, 100 }, 16, 100 },
    };
    for (const Case& c : cases) {
        std::unique_ptr<FakeTheme> theme;
        if (c.theme != 0) theme = std::make_unique<FakeTheme>(c.theme, std::set<uint32_t> {});
        QVScrollbar bar;
        bar.SetRectValue(c.rect);
        bar.SetStyleValue(c.style);
        bar.Open();
        EXPECT_EQ(bar.GetRect().width, c.width) << "theme " << c.theme << " style " << c.style;
        EXPECT_EQ(bar.GetRect().height, c.height) << "theme " << c.theme << " style " << c.style;
        if (c.style == kQVScrollbarStyleScrollbar) {
            EXPECT_EQ(bar.GetBorderWidthValue(), 2);
        }
        bar.Close();
    }
}

TEST(ScrollbarDrawing, AProgressBarAQuarterAlongFillsAQuarterOfItsBar)
{
    Look look(kLookMotif);
    Scene scene(120, 20);
    QVScrollbar& progress = scene.Add({ 0, 0, 120, 20 }, kQVScrollbarStyleProgress);
    progress.SetFlagOff(kQVObjectFlagShowBorder);
    progress.SetFlagOff(kQVObjectFlagOpaque);
    SetRange(progress, "0", "200");
    progress.SetThumbPosition(50);
    scene.Draw();
    // Inside the border and its pixel of inset the bar runs from 2 to 118
    // and its extent ends at 31: blocks 10 wide, 2 apart, start at 2, 14
    // and 26, and none after.
    auto painted = [&](uint32_t x) { return scene.pixels[10 * scene.width + x] != kWhite; };
    for (uint32_t x : { 2u, 11u, 14u, 26u, 35u })
        EXPECT_TRUE(painted(x)) << x;
    for (uint32_t x : { 0u, 13u, 25u })
        EXPECT_FALSE(painted(x)) << x;
    for (uint32_t x = 37; x < 120; x++)
        EXPECT_FALSE(painted(x)) << x;
}

TEST(ScrollbarDrawing, ADrawSettlesTheOrientationAndADisabledBarHasNoThumb)
{
    Look look(kLookMotif);
    Scene scene(40, 120);
    QVScrollbar& bar = scene.Add({ 0, 0, 100, 20 });
    EXPECT_TRUE(bar.IsHorizontal());
    bar.SetRectValue({ 0, 0, 20, 100 });
    scene.Draw();
    EXPECT_FALSE(bar.IsHorizontal());

    // The same bar disabled: the thumb's place shows the track's colour.
    bar.SetThumbPosition(30000);
    const QVRectangle thumb = bar.ComputeThumbRect(30000);
    const uint32_t x = uint32_t(thumb.x + thumb.width / 2);
    const uint32_t y = uint32_t(thumb.y + thumb.height / 2);
    const uint32_t track_y = 70;
    scene.Draw();
    EXPECT_NE(scene.pixels[y * scene.width + x], scene.pixels[track_y * scene.width + x]);
    bar.SetFlagOn(kQVObjectFlagDisabled);
    scene.Draw();
    EXPECT_EQ(scene.pixels[y * scene.width + x], scene.pixels[track_y * scene.width + x]);
}

} // namespace

namespace {

TEST(ScrollbarGeometry, ThumbsKeepTheirMinimumAndStubbyBarsHaveNone)
{
    Look look(kLookMotif);
    // 20 by 200 with a border of 2: the track runs from 28, a full thumb 164
    // long.
    QVScrollbar bar;
    bar.SetRectValue({ 10, 10, 20, 200 });
    bar.SetBorderWidthValue(2);
    bar.UpdateOrientation();
    // A tiny thumb is lengthened to 8 and, at the end of the range, moved
    // back so that it still ends where a thumb filling the track does.
    bar.SetThumbSizeValue(100);
    QVRectangle thumb = bar.ComputeThumbRect(0);
    EXPECT_EQ(thumb.y, 28);
    EXPECT_EQ(thumb.height, kQVScrollbarMinimumThumb);
    thumb = bar.ComputeThumbRect(65535 - 100);
    EXPECT_EQ(thumb.y + thumb.height, 28 + 164);
    // A thumb as large as the range fills the track, and the bar counts as
    // disabled outside the Motif look.
    bar.SetThumbSizeValue(65535);
    thumb = bar.ComputeThumbRect(0);
    EXPECT_EQ(thumb.height, 164);
    EXPECT_FALSE(bar.IsDisabled());
    {
        Look windows(kLookWindows95);
        EXPECT_TRUE(bar.IsDisabled());
    }
    // No longer than three times its thickness: no thumb, and the track
    // after its place at the bar's start.
    bar.SetThumbSizeValue(8192);
    bar.SetRectValue({ 10, 10, 20, 60 });
    thumb = bar.ComputeThumbRect(0);
    EXPECT_EQ(thumb.height, 0);
    EXPECT_EQ(bar.HitPart(35), QVScrollbarPart::TrackAfter);
}

} // namespace
