// The Windows screen's geometry: conversions at a pixel scale, the displays
// the stand-in's monitors give, clamping to a work area, and the styles
// and frames of stack windows.

#include "QVWin32PixelScale.h"
#include "QVWin32WindowStyles.h"

#include <QVWin32Testing.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

// The checks do not abort, so one call can report several wrong fields. A failure names a line in
// here rather than the caller's, so the values are what tell the calls apart.
void ExpectRect(const QVRectangle& got, int16_t x, int16_t y, uint16_t width, uint16_t height)
{
    EXPECT_EQ(got.x, x);
    EXPECT_EQ(got.y, y);
    EXPECT_EQ(got.width, width);
    EXPECT_EQ(got.height, height);
}

TEST(Win32ScreenGeometry, ConversionsRoundTowardTheirSide)
{
    ExpectRect(QVWin32RectToScreen({ 1, 1, 3, 3 }, 1.0f), 1, 1, 3, 3);
    ExpectRect(QVWin32RectToLogical({ 1, 1, 3, 3 }, 1.0f), 1, 1, 3, 3);
    // At 144 DPI (a scale of 1.5).
    ExpectRect(QVWin32RectToScreen({ 1, 1, 3, 3 }, 1.5f), 1, 1, 4, 4);
    ExpectRect(QVWin32RectToLogical({ 1, 1, 3, 3 }, 1.5f), 1, 1, 2, 2);
    // The origin rounds down, -4.5 to -5, and the size is scaled on its own, 4.5 down to 4. Taking
    // the width from scaled edges would give 5.
    ExpectRect(QVWin32RectToScreen({ -3, -3, 3, 3 }, 1.5f), -5, -5, 4, 4);
    // A point does not round as a rectangle's origin does: the same -3 gives -4 here and -5 above.
    // 30000 * 1.5 is 45000, past what an int16_t holds.
    QVPoint point = QVWin32PointToScreen({ -3, 30000 }, 1.5f);
    EXPECT_EQ(point.x, -4) << "truncated toward zero";
    EXPECT_EQ(point.y, 32767) << "held to 16 bits";
    point = QVWin32PointToLogical({ 5, -5 }, 1.5f);
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, -3);
}

TEST(Win32ScreenGeometry, DisplaysPutThePrimaryFirstWithItsScale)
{
    // The monitors are shared by the tests. Resetting first as well as last matters because a
    // failed ASSERT leaves the test before its final reset.
    QVWin32ResetDesktop();
    // The primary is listed second on purpose, so that finding it at index 0 proves the
    // reordering.
    const QVWin32Monitor monitors[] = {
        { -1280, 0, 0, 1024, -1280, 0, 0, 984, 96, FALSE },
        { 0, 0, 1920, 1080, 0, 0, 1920, 1040, 144, TRUE },
    };
    QVWin32SetMonitors(monitors, 2);
    // The call hands back an array that the caller frees with delete[], once for each call, before
    // the pointer is used again.
    QVDisplayInfo* displays = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(QVWin32EnumerateDisplays(false, displays, count));
    ASSERT_EQ(count, 2u);
    // The process is aware of the DPI, so the primary's 144 DPI is the
    // screen's scale of 1.5: logical rectangles round outward.
    ASSERT_TRUE(QVWin32GetUsePixelScaling());
    EXPECT_EQ(displays[0].index, 0u);
    EXPECT_FLOAT_EQ(displays[0].pixel_scale, 1.5f);
    ExpectRect(displays[0].viewport, 0, 0, 1280, 720);
    // 1040 / 1.5 is 693.33, and the height goes up to 694.
    ExpectRect(displays[0].work_area, 0, 0, 1280, 694);
    EXPECT_EQ(displays[1].index, 1u);
    EXPECT_FLOAT_EQ(displays[1].pixel_scale, 1.0f);
    // The second display reports its own scale of 1.0, yet its rectangle is divided by the
    // primary's 1.5: -1280 gives -853, the width 853.33 becomes 854 and the height 682.67 becomes
    // 683.
    ExpectRect(displays[1].viewport, -853, 0, 854, 683);
    delete[] displays;
    // With the task bar hidden the work areas are the whole displays.
    ASSERT_TRUE(QVWin32EnumerateDisplays(true, displays, count));
    ExpectRect(displays[0].work_area, 0, 0, 1280, 720);
    delete[] displays;
    QVWin32ResetDesktop();
}

TEST(Win32ScreenGeometry, ClampingKeepsTheRectangleInTheArea)
{
    const QVRectangle area = { 0, 0, 1920, 1040 };
    struct Case {
        QVRectangle rect;
        bool keep_title_bar;
        int16_t x, y;
    };
    // A rectangle past the right edge moves back by the excess: 1920 - 200 = 1720. Keeping the
    // title bar holds y at 16 or more, and that wins over the bottom edge when the height does not
    // fit, as in the last row.
    const Case cases[] = {
        { { -50, 100, 200, 100 }, false, 0, 100 },
        { { 1800, 100, 200, 100 }, false, 1720, 100 },
        { { 100, 100, 2500, 100 }, false, 0, 100 }, // wider than the area: at its left edge
        { { 100, 0, 200, 100 }, true, 100, 16 },
        { { 100, 1000, 200, 100 }, true, 100, 940 },
        { { 100, 100, 200, 2000 }, true, 100, 16 },
    };
    for (const Case& each : cases) {
        // The clamp changes its argument in place, so it works on a copy of the const row.
        QVRectangle rect = each.rect;
        QVWin32ClampRectToArea(rect, each.keep_title_bar, area);
        EXPECT_EQ(rect.x, each.x);
        EXPECT_EQ(rect.y, each.y);
    }
}

TEST(Win32ScreenGeometry, StylesFollowModeAndDecorations)
{
    struct Case {
        const char* name;
        QVWin32WindowTraits traits;
        uint32_t style;
        uint32_t ex_style;
    };
    const uint16_t title = kQVDecorationTitle;
    // Rows differ from "toplevel" in few traits, so a changed bit points to its cause. Being
    // resizable adds WS_THICKFRAME and WS_MAXIMIZEBOX (0x00050000); opacity below 100, a shape or
    // ignoring the mouse adds WS_EX_LAYERED (0x00080000).
    const Case cases[] = {
        { "toplevel", { 1, false, 0, false, true, false, 100, false }, 0x00CA0000, 0 },
        { "resizable toplevel", { 1, false, 0, true, true, false, 100, false }, 0x00CF0000, 0 },
        { "no title, menu, minimize or maximize",
            { 3, true, kQVDecorationClose, false, true, false, 100, false }, 0x80000000, 0x80 },
        { "modeless forcing the task bar",
            { 3, true, uint16_t(title | kQVDecorationForceTaskbar), false, true, false, 100,
                false },
            0x80C00800, 0x80 },
        { "modeless forcing the task bar, system",
            { 3, true, uint16_t(title | kQVDecorationForceTaskbar | kQVDecorationSystem), false,
                true, false, 100, false },
            0x80C00800, 0x88 },
        { "palette", { 4, false, 0, true, true, false, 100, false }, 0x00CE0000, 0x80 },
        { "modal", { 5, false, 0, false, true, false, 100, false }, 0x80C00880, 0x81 },
        { "popup", { 8, false, 0, false, true, false, 100, false }, 0x80000000, 0x88 },
        { "opacity below 100", { 1, false, 0, false, true, false, 99, false }, 0x00CA0000,
            0x00080000 },
        { "shaped", { 1, false, 0, false, true, true, 100, false }, 0x80000000, 0x00080000 },
        { "ignoring the mouse", { 1, false, 0, false, true, false, 100, true }, 0x00CA0000,
            0x00080020 },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        uint32_t style = 0, ex_style = 0;
        QVWin32GetWindowStyles(each.traits, style, ex_style);
        EXPECT_EQ(style, each.style);
        EXPECT_EQ(ex_style, each.ex_style);
    }
    // 99 * 255 / 100 is 252.45, cut to 252.
    EXPECT_EQ(QVWin32OpacityAlpha(99), 252);
    EXPECT_EQ(QVWin32OpacityAlpha(100), 255);
}

TEST(Win32ScreenGeometry, AWindowInPlaceIsNotMovedAgain)
{
    // The frame the content needs is compared with the window's frame, so
    // a framed window that stands where it should stays.
    const QVRectangle content = { 100, 100, 300, 200 };
    const uint32_t style = 0x00CF0000, ex_style = 0;
    int32_t left, top, right, bottom;
    // The frame reaches 8 pixels left of the content and 31 above it, the caption included.
    QVWin32AdjustWindowRect(content, style, ex_style, left, top, right, bottom);
    EXPECT_EQ(left, 92);
    EXPECT_EQ(top, 69);
    EXPECT_FALSE(QVWin32WindowNeedsMove(content, style, ex_style, left, top, right, bottom));
    // These are the content's own edges, so a window whose frame stood there would have its
    // content too far in and must move.
    EXPECT_TRUE(QVWin32WindowNeedsMove(content, style, ex_style, 100, 100, 400, 300));
}

} // namespace
