// The Windows screen: made for runs with a user interface, its classes and
// hidden window on the desktop, and what it answers of the displays.

#include "QVWin32Screen.h"

#include "QVGlobals.h"
#include "QVImageBitmap.h"
#include "QVNotify.h"
#include "QVEngineUtil.h"
#include "QVPattern.h"
#include "QVScreen.h"

#include <QVWin32Testing.h>
#include <windows.h>
#include <wingdi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(Win32Screen, TheFactoryServesRunsWithAUserInterfaceOnly)
{
    uint8_t saved = g_noUserInterface;
    QVScreenSetFactory(QVWin32ScreenCreate);
    g_noUserInterface = 0;
    std::unique_ptr<QVScreen> windowed(QVScreenCreate());
    g_noUserInterface = 1;
    std::unique_ptr<QVScreen> headless(QVScreenCreate());
    QVScreenSetFactory(nullptr);
    g_noUserInterface = saved;
    EXPECT_NE(dynamic_cast<QVWin32Screen*>(windowed.get()), nullptr);
    EXPECT_EQ(dynamic_cast<QVWin32Screen*>(headless.get()), nullptr);
}

TEST(Win32Screen, OpeningMakesTheHiddenWindowAndClosingDestroysIt)
{
    QVWin32ResetDesktop();
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    auto hidden = static_cast<HWND>(screen.GetHiddenWindow());
    ASSERT_TRUE(IsWindow(hidden));
    EXPECT_FALSE(IsWindowVisible(hidden));
    char16_t title[16] = {};
    GetWindowTextW(hidden, title, 16);
    EXPECT_EQ(std::u16string(title), u"QVdummy");
    EXPECT_EQ(screen.GetOpenCount(), 1);
    // The stack windows' class is there for them.
    HWND stack = CreateWindowExW(
        0, u"QVWinClassW", u"stack", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(stack, nullptr);
    // A close request never closes a window by itself.
    SendMessageW(stack, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(stack));
    DestroyWindow(stack);
    // A second screen finds the classes registered.
    QVWin32Screen second;
    EXPECT_TRUE(second.Open());
    second.Close(true);
    ASSERT_TRUE(screen.Close(true));
    EXPECT_FALSE(IsWindow(hidden));
    EXPECT_EQ(screen.GetOpenCount(), 0);
    QVWin32ResetDesktop();
}

TEST(Win32Screen, BeepSettingsAndTheDisplayWorkArea)
{
    QVWin32ResetDesktop();
    QVWin32Screen screen;
    int32_t value = 0;
    screen.SetBeepProperty(38, -1);
    screen.GetBeepProperty(38, value);
    EXPECT_EQ(value, 1440);
    screen.SetBeepProperty(39, -1);
    screen.GetBeepProperty(39, value);
    EXPECT_EQ(value, 1000);
    screen.GetBeepProperty(37, value);
    EXPECT_EQ(value, 100);
    ASSERT_TRUE(screen.Open());
    // Window modes below 5 keep to the first display's work area.
    QVRectangle rect = { 1800, 1000, 300, 200 };
    screen.ClampRectToDisplay(rect, true, 1, nullptr);
    EXPECT_EQ(rect.x, 1620);
    EXPECT_EQ(rect.y, 840);
    screen.Close(true);
    QVWin32ResetDesktop();
}


// A wake of the engine's wait from another thread reaches the screen's
// hidden window as one message however often it comes before the wait
// takes it; the waiting thread's own wakes post nothing.
TEST(Win32Screen, AWakeFromAnotherThreadIsOneMessageToTheHiddenWindow)
{
    QVWin32ResetDesktop();
    ASSERT_TRUE(QVNotifyInitialize());
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    HWND hidden = static_cast<HWND>(screen.GetHiddenWindow());
    auto wakes = [hidden] {
        int count = 0;
        MSG message;
        while (PeekMessageW(&message, hidden, WM_USER, WM_USER, PM_REMOVE)) count++;
        return count;
    };
    QVNotifyWake();
    EXPECT_EQ(wakes(), 0);
    std::thread([] {
        QVNotifyWake();
        QVNotifyWake();
        QVNotifyPush(reinterpret_cast<void*>(+[](void*) {}), nullptr, kQVNotifyPlain);
    }).join();
    EXPECT_EQ(wakes(), 1);
    QVNotifyDispatch(true);
    QVNotifyTakeWake();
    ASSERT_TRUE(screen.Close(true));
    // A closed screen leaves the wakes to the engine's own wait.
    std::thread([] { QVNotifyWake(); }).join();
    EXPECT_EQ(wakes(), 0);
    QVWin32ResetDesktop();
}

// A dispatching wait sleeps in the system's message wait: a timer's message
// and a notice pushed from another thread each end a long wait for an
// event, their handlers run on the waiting thread.
TEST(Win32Screen, AWaitForAnEventEndsWhenAMessageOrANoticeArrives)
{
    QVWin32ResetDesktop();
    ASSERT_TRUE(QVNotifyInitialize());
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    HWND window = CreateWindowExW(
        0, u"QVWinClassW", u"timed", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    static bool s_ticked = false;
    static std::thread::id s_ranOn;
    s_ticked = false;
    s_ranOn = {};
    struct Case {
        const char* what;
        std::function<void()> start;
        std::function<bool()> happened;
    } cases[] = {
        { "a timer's message",
            [window] { SetTimer(window, 7, 20, [](HWND, UINT, UINT_PTR, DWORD) { s_ticked = true; }); },
            [] { return s_ticked; } },
        { "a notice from another thread",
            [] {
                std::thread([] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    QVNotifyPush(reinterpret_cast<void*>(+[](void*) {
                        s_ranOn = std::this_thread::get_id();
                    }),
                        nullptr, kQVNotifyPlain);
                }).detach();
            },
            [] { return s_ranOn == std::this_thread::get_id(); } },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        each.start();
        for (int pass = 0; pass < 20 && !each.happened(); pass++)
            EXPECT_FALSE(screen.Wait(5.0, QVWaitDispatch::Yes, QVWaitEnd::OnAnyEvent));
        EXPECT_TRUE(each.happened());
        KillTimer(window, 7);
    }
    DestroyWindow(window);
    ASSERT_TRUE(screen.Close(true));
    QVWin32ResetDesktop();
}

// A window whose client area paints in the colour its user data holds.
LRESULT CALLBACK PaintInColour(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(COLORREF(GetWindowLongW(window, GWL_USERDATA)));
        FillRect(context, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND OpenInColour(const RECT& frame, COLORREF colour, DWORD style = WS_POPUP)
{
    HWND window = CreateWindowExW(0, u"ColouredClass", u"coloured", style, frame.left, frame.top,
        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    SetWindowLongW(window, GWL_USERDATA, LONG(colour));
    ShowWindow(window, SW_SHOWNA);
    return window;
}

uint32_t Opaque(COLORREF colour)
{
    return 0xFF000000u | (uint32_t(GetRValue(colour)) << 16) | (uint32_t(GetGValue(colour)) << 8)
        | GetBValue(colour);
}

// The button query reads the physical buttons, the primary one the right
// when the buttons are swapped; queries closer together than 9 ms let the
// engine run for 9 ms first.
TEST(Win32Screen, TheButtonQueryReadsThePrimaryButtonAndSpacesItsQueries)
{
    QVWin32ResetDesktop();
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    struct Case {
        bool swapped;
        int physical; // 1 left, 2 middle, 3 right
        bool primary, middle, secondary;
    };
    const Case cases[] = {
        { false, 1, true, false, false },
        { false, 3, false, false, true },
        { false, 2, false, true, false },
        { true, 3, true, false, false },
        { true, 1, false, false, true },
    };
    QVScreenSetTestClock(100.0);
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << each.swapped << " " << each.physical);
        QVWin32SetSwapButtons(each.swapped);
        QVWin32InjectButton(each.physical, TRUE, 0);
        bool abort = true;
        QVScreenAdvanceTestClock(1.0);
        const double before = QVScreenGetCurrentTime();
        EXPECT_EQ(screen.GetMouseButtonState(1, abort), each.primary);
        EXPECT_FALSE(abort);
        EXPECT_DOUBLE_EQ(QVScreenGetCurrentTime(), before) << "a first query does not wait";
        EXPECT_EQ(screen.GetMouseButtonState(2, abort), each.middle);
        EXPECT_NEAR(QVScreenGetCurrentTime() - before, 0.009, 1e-9) << "the second one does";
        EXPECT_EQ(screen.GetMouseButtonState(3, abort), each.secondary);
        EXPECT_TRUE(screen.GetMouseButtonState(0, abort));
        QVWin32InjectButton(each.physical, FALSE, 0);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) { }
        EXPECT_FALSE(screen.GetMouseButtonState(0, abort));
    }
    QVScreenClearTestClock();
    QVWin32SetSwapButtons(FALSE);
    screen.Close(true);
    QVWin32ResetDesktop();
}

int s_paints = 0;

LRESULT CALLBACK CountPaints(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        s_paints++;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A window that never validates what it was asked to paint.
LRESULT CALLBACK NeverPaints(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) return 0;
    return DefWindowProcW(window, message, wparam, lparam);
}

// Dispatching the paint messages paints every window waiting for it and
// leaves the other messages queued; a window that does not paint when asked
// does not keep the call going.
TEST(Win32Screen, DispatchingPaintMessagesPaintsTheWaitingWindowsAndLeavesTheRest)
{
    QVWin32ResetDesktop();
    for (auto [name, procedure] : { std::pair { u"CountPaintsClass", &CountPaints },
             std::pair { u"NeverPaintsClass", &NeverPaints } }) {
        WNDCLASSW info = {};
        info.lpfnWndProc = procedure;
        info.lpszClassName = name;
        ASSERT_NE(RegisterClassW(&info), 0);
    }
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    auto open = [](const char16_t* name, int x) {
        HWND window = CreateWindowExW(
            0, name, u"painted", WS_POPUP, x, 100, 50, 50, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNA);
        return window;
    };
    s_paints = 0;
    HWND first = open(u"CountPaintsClass", 100);
    HWND second = open(u"CountPaintsClass", 200);
    HWND lazy = open(u"NeverPaintsClass", 300);
    PostMessageW(first, WM_APP, 0, 0);
    screen.DispatchPaintMessages();
    EXPECT_EQ(s_paints, 2);
    RECT invalid;
    EXPECT_FALSE(GetUpdateRect(first, &invalid, FALSE));
    EXPECT_FALSE(GetUpdateRect(second, &invalid, FALSE));
    EXPECT_TRUE(GetUpdateRect(lazy, &invalid, FALSE));
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, first, WM_APP, WM_APP, PM_REMOVE));
    for (HWND window : { first, second, lazy })
        DestroyWindow(window);
    screen.Close(true);
    UnregisterClassW(u"CountPaintsClass", nullptr);
    UnregisterClassW(u"NeverPaintsClass", nullptr);
    QVWin32ResetDesktop();
}

TEST(Win32Screen, SnapshotsReadTheDesktopAsItShows)
{
    QVWin32ResetDesktop();
    WNDCLASSW info = {};
    info.lpfnWndProc = PaintInColour;
    info.lpszClassName = u"ColouredClass";
    ASSERT_NE(RegisterClassW(&info), 0);
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    const COLORREF red = RGB(200, 30, 40), blue = RGB(20, 60, 210);
    // Two popups side by side, and a framed window whose client area lies
    // inside its frame. None has been painted before the first snapshot.
    HWND left = OpenInColour({ 100, 100, 200, 200 }, red);
    HWND right = OpenInColour({ 200, 100, 300, 200 }, blue);
    HWND framed = OpenInColour({ 400, 300, 600, 500 }, RGB(10, 160, 90), WS_OVERLAPPEDWINDOW);
    RECT client;
    GetClientRect(framed, &client);
    const uint32_t desktop = QVWin32ReadDesktopPixel(5, 5);
    const QVPoint half { 50, 25 };
    struct Case {
        const char* what;
        QVRectangle rect;
        HWND window;
        const QVPoint* size;
        uint32_t width, height;
        // The pixels at the left and right ends of the middle row.
        uint32_t first, last;
    } cases[] = {
        { "inside one window", { 110, 110, 30, 20 }, nullptr, nullptr, 30, 20, Opaque(red), Opaque(red) },
        { "across two windows", { 150, 150, 100, 10 }, nullptr, nullptr, 100, 10, Opaque(red),
            Opaque(blue) },
        { "scaled to a size", { 150, 150, 100, 10 }, nullptr, &half, 50, 25, Opaque(red), Opaque(blue) },
        { "over the edge of the desktop", { 1900, 10, 100, 10 }, nullptr, nullptr, 20, 10,
            desktop | 0xFF000000u, desktop | 0xFF000000u },
        { "the window under a point", { 250, 150, 0, 0 }, nullptr, nullptr, 100, 100, Opaque(blue),
            Opaque(blue) },
        { "a window's client area", { 0, 0, 0, 0 }, framed, nullptr, uint32_t(client.right),
            uint32_t(client.bottom), Opaque(RGB(10, 160, 90)), Opaque(RGB(10, 160, 90)) },
        { "a part of a window from its client corner", { -10, 0, 20, 4 }, left, nullptr, 20, 4,
            desktop | 0xFF000000u, Opaque(red) },
        { "a window taken whole where the user would choose", { -32768, -32768, 0, 0 }, right,
            nullptr, 100, 100, Opaque(blue), Opaque(blue) },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        QVImageBitmap* bitmap
            = screen.Snapshot(each.rect, reinterpret_cast<uintptr_t>(each.window), nullptr, each.size);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->width, each.width);
        EXPECT_EQ(bitmap->height, each.height);
        const uint32_t* row = QVImageBitmapRow(bitmap, bitmap->height / 2);
        EXPECT_EQ(row[0], each.first);
        EXPECT_EQ(row[bitmap->width - 1], each.last);
        EXPECT_FALSE(bitmap->has_transparency);
        QVImageBitmapDestroy(bitmap);
    }
    // Nothing to take: no window under the point, an area off the desktop,
    // or a choice left to a user without a window.
    EXPECT_EQ(screen.Snapshot({ 800, 800, 0, 0 }, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(screen.Snapshot({ 3000, 10, 50, 50 }, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(screen.Snapshot({ -32768, -32768, 0, 0 }, 0, nullptr, nullptr), nullptr);
    DestroyWindow(left);
    DestroyWindow(right);
    DestroyWindow(framed);
    ASSERT_TRUE(screen.Close(true));
    UnregisterClassW(u"ColouredClass", nullptr);
    QVWin32ResetDesktop();
}

namespace {

// Runs the timed-input lines a WM_USER's lParam points to ("|" between),
// as the user's input arriving while a loop waits for it.
LRESULT CALLBACK RunLines(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != WM_USER) return DefWindowProcW(window, message, wparam, lparam);
    std::string lines = reinterpret_cast<const char*>(lparam);
    for (size_t start = 0; start <= lines.size();) {
        size_t end = lines.find('|', start);
        if (end == std::string::npos) end = lines.size();
        QVWin32RunTimedInputLine(lines.substr(start, end - start).c_str());
        start = end + 1;
    }
    return 0;
}

} // namespace

// The user's choice of the area: the drag's rectangle from where the button
// went down to where it came up (either way round), the window under the
// point for a drag too small to mean an area, nothing for Escape.
TEST(Win32Screen, ASnapshotOfTheUsersChoiceTakesTheDraggedArea)
{
    QVWin32ResetDesktop();
    WNDCLASSW info = {};
    info.lpfnWndProc = PaintInColour;
    info.lpszClassName = u"ColouredClass";
    ASSERT_NE(RegisterClassW(&info), 0);
    info.lpfnWndProc = RunLines;
    info.lpszClassName = u"LineClass";
    ASSERT_NE(RegisterClassW(&info), 0);
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    const COLORREF red = RGB(200, 30, 40), blue = RGB(20, 60, 210);
    HWND left = OpenInColour({ 100, 100, 200, 200 }, red);
    HWND right = OpenInColour({ 200, 100, 300, 200 }, blue);
    HWND lines = CreateWindowExW(
        0, u"LineClass", u"lines", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(lines, nullptr);
    struct Case {
        const char* input;
        bool taken;
        uint32_t width, height;
        uint32_t first, last;
    } cases[] = {
        { "0 move 150 150|0 down 1|0 move 200 160|0 move 249 159|0 up 1", true, 100, 10,
            Opaque(red), Opaque(blue) },
        // Up and to the left of where it started.
        { "0 move 249 159|0 down 1|0 move 150 150|0 up 1", true, 100, 10, Opaque(red),
            Opaque(blue) },
        // Three pixels each way: the window under the start, whole.
        { "0 move 250 150|0 down 1|0 move 252 152|0 up 1", true, 100, 100, Opaque(blue),
            Opaque(blue) },
        { "0 move 150 150|0 down 1|0 move 200 160|0 tap 27", false, 0, 0, 0, 0 },
        // A move without a press is no choice yet; Escape ends it, and
        // what follows it is no choice either.
        { "0 move 150 150|0 move 160 160|0 tap 27", false, 0, 0, 0, 0 },
        { "0 tap 27|0 move 150 150|0 down 1|0 move 200 160|0 up 1", false, 0, 0, 0, 0 },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.input);
        PostMessageW(lines, WM_USER, 0, reinterpret_cast<LPARAM>(each.input));
        QVImageBitmap* bitmap = screen.Snapshot({ -32768, -32768, 0, 0 }, 0, nullptr, nullptr);
        ASSERT_EQ(bitmap != nullptr, each.taken);
        if (bitmap == nullptr) continue;
        EXPECT_EQ(bitmap->width, each.width);
        EXPECT_EQ(bitmap->height, each.height);
        const uint32_t* row = QVImageBitmapRow(bitmap, bitmap->height / 2);
        EXPECT_EQ(row[0], each.first);
        EXPECT_EQ(row[bitmap->width - 1], each.last);
        QVImageBitmapDestroy(bitmap);
    }
    // The window that took the drag is gone with it.
    EXPECT_EQ(FindWindowA("QVSnapshotWinClass", nullptr), nullptr);
    DestroyWindow(lines);
    DestroyWindow(left);
    DestroyWindow(right);
    ASSERT_TRUE(screen.Close(true));
    UnregisterClassW(u"ColouredClass", nullptr);
    UnregisterClassW(u"LineClass", nullptr);
    QVWin32ResetDesktop();
}

namespace {

// A pixel of the desktop, what it should show mid-drag and what it showed.
struct ProbedPixel {
    POINT point;
    uint32_t expected;
    uint32_t read;
};

// Runs the first timed-input lines of a drag, reads the desktop once they
// have all been taken (the paint it asks for comes after the input), then
// runs the rest.
struct DragProbe {
    const char* before;
    const char* after;
    std::vector<ProbedPixel> pixels;
    bool read { false };
};

void RunInputLines(const std::string& lines)
{
    for (size_t start = 0; start <= lines.size();) {
        size_t end = lines.find('|', start);
        if (end == std::string::npos) end = lines.size();
        QVWin32RunTimedInputLine(lines.substr(start, end - start).c_str());
        start = end + 1;
    }
}

LRESULT CALLBACK ProbeDrag(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    static DragProbe* s_probe = nullptr;
    if (message == WM_USER) {
        s_probe = reinterpret_cast<DragProbe*>(lparam);
        RunInputLines(s_probe->before);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        if (s_probe == nullptr) return 0;
        for (ProbedPixel& each : s_probe->pixels)
            each.read = QVWin32ReadDesktopPixel(each.point.x, each.point.y) & 0xFFFFFFu;
        s_probe->read = true;
        RunInputLines(s_probe->after);
        s_probe = nullptr;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

// While the user drags, the band from the anchor to the pointer shows its
// outline inverted over what the desktop shows; each move takes the last
// band away, and the area taken is as the windows show it.
TEST(Win32Screen, TheUsersDragShowsAnInvertedBandThatLeavesNoTrace)
{
    QVWin32ResetDesktop();
    WNDCLASSW info = {};
    info.lpfnWndProc = PaintInColour;
    info.lpszClassName = u"ColouredClass";
    ASSERT_NE(RegisterClassW(&info), 0);
    info.lpfnWndProc = ProbeDrag;
    info.lpszClassName = u"ProbeClass";
    ASSERT_NE(RegisterClassW(&info), 0);
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    const COLORREF red = RGB(200, 30, 40), blue = RGB(20, 60, 210);
    HWND left = OpenInColour({ 100, 100, 200, 200 }, red);
    HWND right = OpenInColour({ 200, 100, 300, 200 }, blue);
    HWND probe = CreateWindowExW(
        0, u"ProbeClass", u"probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    ShowWindow(probe, SW_SHOWNA);
    const uint32_t r = Opaque(red) & 0xFFFFFFu, b = Opaque(blue) & 0xFFFFFFu;
    const uint32_t not_r = ~r & 0xFFFFFFu, not_b = ~b & 0xFFFFFFu;
    // The band from (150, 150) to (249, 159), after a first one to (200, 170).
    DragProbe drag { "0 move 150 150|0 down 1|0 move 200 170|0 move 249 159", "0 up 1",
        {
            { { 150, 150 }, not_r, 0 }, // its corners
            { { 249, 159 }, not_b, 0 },
            { { 180, 150 }, not_r, 0 }, // its edges
            { { 230, 159 }, not_b, 0 },
            { { 150, 155 }, not_r, 0 },
            { { 175, 155 }, r, 0 }, // inside it: no brush
            { { 200, 165 }, b, 0 }, // the first band's edges, taken away
            { { 180, 170 }, r, 0 },
            { { 150, 161 }, r, 0 }, // outside it
            { { 251, 155 }, b, 0 },
        } };
    PostMessageW(probe, WM_USER, 0, reinterpret_cast<LPARAM>(&drag));
    QVImageBitmap* bitmap = screen.Snapshot({ -32768, -32768, 0, 0 }, 0, nullptr, nullptr);
    ASSERT_TRUE(drag.read);
    for (const ProbedPixel& each : drag.pixels) {
        SCOPED_TRACE(testing::Message() << "at " << each.point.x << "," << each.point.y);
        EXPECT_EQ(each.read, each.expected) << "mid-drag";
        EXPECT_EQ(QVWin32ReadDesktopPixel(each.point.x, each.point.y) & 0xFFFFFFu,
            each.point.x < 200 ? r : b)
            << "after the drag";
    }
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 100u);
    EXPECT_EQ(bitmap->height, 10u);
    // The image has the windows' colours where the band's edges were.
    EXPECT_EQ(QVImageBitmapRow(bitmap, 0)[0], Opaque(red));
    EXPECT_EQ(QVImageBitmapRow(bitmap, 9)[99], Opaque(blue));
    QVImageBitmapDestroy(bitmap);
    DestroyWindow(probe);
    DestroyWindow(left);
    DestroyWindow(right);
    ASSERT_TRUE(screen.Close(true));
    UnregisterClassW(u"ColouredClass", nullptr);
    UnregisterClassW(u"ProbeClass", nullptr);
    QVWin32ResetDesktop();
}

TEST(Win32Screen, TheBackdropStaysBehindTheWindowsWhileEitherReasonHoldsIt)
{
    QVWin32ResetDesktop();
    WNDCLASSW info = {};
    info.lpfnWndProc = PaintInColour;
    info.lpszClassName = u"ColouredClass";
    ASSERT_NE(RegisterClassW(&info), 0);
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    const uint32_t desktop = QVWin32ReadDesktopPixel(900, 700) | 0xFF000000u;
    HWND shown = OpenInColour({ 100, 100, 300, 300 }, RGB(200, 30, 40));
    QVColor green {};
    green.red = 30 * 257;
    green.green = 150 * 257;
    green.blue = 60 * 257;
    screen.ConfigureBackdrop(green, nullptr, nullptr);
    screen.EnableBackdrop(false);
    HWND backdrop = static_cast<HWND>(screen.GetBackdropWindow());
    ASSERT_NE(backdrop, nullptr);
    auto pixel = [&screen](int x, int y) {
        QVImageBitmap* bitmap = screen.Snapshot({ int16_t(x), int16_t(y), 1, 1 }, 0, nullptr, nullptr);
        uint32_t value = bitmap != nullptr ? QVImageBitmapRow(bitmap, 0)[0] : 0;
        QVImageBitmapDestroy(bitmap);
        return value;
    };
    EXPECT_EQ(pixel(900, 700), Opaque(RGB(30, 150, 60)));
    EXPECT_EQ(pixel(200, 200), Opaque(RGB(200, 30, 40)));
    // Raised, it goes back behind the window.
    SetWindowPos(backdrop, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(pixel(200, 200), Opaque(RGB(200, 30, 40)));
    // A new colour shows at once; the menu bar's reason keeps it when the
    // setting lets go, and it goes when neither holds it.
    QVColor yellow {};
    yellow.red = yellow.green = 200 * 257;
    screen.ConfigureBackdrop(yellow, nullptr, nullptr);
    EXPECT_EQ(pixel(900, 700), Opaque(RGB(200, 200, 0)));
    screen.EnableBackdrop(true);
    screen.DisableBackdrop(false);
    EXPECT_EQ(pixel(900, 700), Opaque(RGB(200, 200, 0)));
    EXPECT_TRUE(screen.GetBackdropRecord().shown);
    screen.DisableBackdrop(true);
    EXPECT_EQ(pixel(900, 700), desktop);
    EXPECT_FALSE(screen.GetBackdropRecord().shown);
    // The window goes with the screen.
    ASSERT_TRUE(screen.Close(true));
    EXPECT_FALSE(IsWindow(backdrop));
    DestroyWindow(shown);
    UnregisterClassW(u"ColouredClass", nullptr);
    QVWin32ResetDesktop();
}

// A pattern tiles the backdrop from its corner in place of the colour, and
// the pointer over it shows the busy cursor, the script's, the default one
// or the arrow, the first that holds.
TEST(Win32Screen, TheBackdropTilesItsPatternAndChoosesItsCursor)
{
    QVWin32ResetDesktop();
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    // A 16 by 16 pattern of 8-pixel checks, red over blue.
    const uint32_t red = 0xFFC81E28u, blue = 0xFF143CD2u;
    std::vector<uint32_t> checks(16 * 16);
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = 0; x < 16; x++)
            checks[y * 16 + x] = ((x / 8 + y / 8) % 2 == 0) ? red : blue;
    QVGRaster raster { kQVGRasterFormatNoAlpha, 16, 16, 16 * 4, checks.data() };
    QVPattern* pattern = nullptr;
    ASSERT_TRUE(QVPatternCreateWithRaster(raster, 1.0f, 0, pattern));
    screen.ConfigureBackdrop(screen.black, pattern, nullptr);
    screen.EnableBackdrop(false);
    HWND backdrop = static_cast<HWND>(screen.GetBackdropWindow());
    ASSERT_NE(backdrop, nullptr);
    UpdateWindow(backdrop);
    for (const POINT at : { POINT { 0, 0 }, POINT { 8, 0 }, POINT { 900, 700 }, POINT { 907, 711 },
             POINT { 1919, 1030 } }) {
        const uint32_t expected = ((at.x / 8 + at.y / 8) % 2 == 0) ? red : blue;
        EXPECT_EQ(QVWin32ReadDesktopPixel(at.x, at.y) | 0xFF000000u, expected) << at.x << "," << at.y;
    }
    // Without the pattern the colour comes back.
    QVColor green {};
    green.green = 150 * 257;
    screen.ConfigureBackdrop(green, nullptr, nullptr);
    UpdateWindow(backdrop);
    EXPECT_EQ(QVWin32ReadDesktopPixel(900, 700) | 0xFF000000u, 0xFF009600u);

    const uint8_t saved_busy = g_busyCursor;
    const bool saved_set = g_scriptCursorSet;
    const uint32_t saved_script = g_scriptCursorId, saved_default = g_defaultCursorId;
    struct Case {
        uint8_t busy;
        bool script_set;
        uint32_t script, fallback;
        uint32_t shown;
    } cases[] = {
        { 0, false, 0, 0, 1 },
        { 0, false, 0, 7, 7 },
        { 0, true, 9, 7, 9 },
        { 1, true, 9, 7, 6 },
    };
    for (const Case& each : cases) {
        g_busyCursor = each.busy;
        g_scriptCursorSet = each.script_set;
        g_scriptCursorId = each.script;
        g_defaultCursorId = each.fallback;
        EXPECT_EQ(SendMessageW(backdrop, WM_SETCURSOR, WPARAM(backdrop), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
        EXPECT_EQ(screen.GetShownCursorId(), each.shown) << int(each.busy) << each.script_set;
    }
    g_busyCursor = saved_busy;
    g_scriptCursorSet = saved_set;
    g_scriptCursorId = saved_script;
    g_defaultCursorId = saved_default;
    ASSERT_TRUE(screen.Close(true));
    QVPatternRelease(pattern);
    QVWin32ResetDesktop();
}

// "hideBackdrop" takes the backdrop away while another program is active;
// without it the backdrop stays.
TEST(Win32Screen, TheBackdropHidesWhileTheProgramIsInactiveWhenHideBackdropIsSet)
{
    QVWin32ResetDesktop();
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    void* saved_screen = g_screen;
    g_screen = &screen;
    const bool saved_hide = g_properties.hide_backdrop;
    HWND hidden = static_cast<HWND>(screen.GetHiddenWindow());
    screen.EnableBackdrop(false);
    HWND backdrop = static_cast<HWND>(screen.GetBackdropWindow());
    ASSERT_NE(backdrop, nullptr);
    const struct {
        bool hide;
        bool visible_while_inactive;
    } cases[] = { { true, false }, { false, true } };
    for (const auto& each : cases) {
        g_properties.hide_backdrop = each.hide;
        SendMessageW(hidden, WM_ACTIVATEAPP, FALSE, 0);
        EXPECT_EQ(IsWindowVisible(backdrop) != FALSE, each.visible_while_inactive) << each.hide;
        // A second report of the same state changes nothing.
        SendMessageW(hidden, WM_ACTIVATEAPP, FALSE, 0);
        EXPECT_EQ(IsWindowVisible(backdrop) != FALSE, each.visible_while_inactive) << each.hide;
        SendMessageW(hidden, WM_ACTIVATEAPP, TRUE, 0);
        EXPECT_TRUE(IsWindowVisible(backdrop)) << each.hide;
    }
    g_properties.hide_backdrop = saved_hide;
    g_screen = saved_screen;
    ASSERT_TRUE(screen.Close(true));
    QVWin32ResetDesktop();
}

// Hiding the menu bar hides the shell's task bar and Start button and gives
// the displays their whole viewports; a backdrop made meanwhile shows the
// task bar again and covers the whole display, and hiding the menu bar
// under it hides the task bar once more.
TEST(Win32Screen, TheMenuBarHidesTheShellsTaskBar)
{
    QVWin32ResetDesktop();
    HWND tray = FindWindowA("Shell_traywnd", "");
    HWND start = FindWindowExA(nullptr, nullptr, "Button", "Start");
    ASSERT_NE(tray, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(FindWindowA("Shell_TrayWnd", "Start"), nullptr);
    RECT frame;
    ASSERT_TRUE(GetWindowRect(tray, &frame));
    EXPECT_EQ(frame.top, 1040);
    EXPECT_EQ(frame.bottom, 1080);
    EXPECT_TRUE(IsWindowVisible(tray));
    // What is nowhere near the shell is not found.
    EXPECT_EQ(FindWindowA("QVWinClass", nullptr), nullptr);
    {
        QVWin32Screen screen;
        ASSERT_TRUE(screen.Open());
        // The screen's own windows are found too.
        EXPECT_EQ(FindWindowA("qvwinclass", "QVdummy"), static_cast<HWND>(screen.GetHiddenWindow()));
        void* saved_screen = g_screen;
        g_screen = &screen;
        auto work_height = [&screen] {
            const QVDisplayInfo* displays = nullptr;
            return screen.GetDisplays(displays, false) != 0 ? displays[0].work_area.height : 0;
        };
        EXPECT_EQ(work_height(), 1040);
        screen.HideMenuBar();
        EXPECT_FALSE(IsWindowVisible(tray));
        EXPECT_FALSE(IsWindowVisible(start));
        EXPECT_TRUE(screen.IsTaskBarHidden());
        EXPECT_EQ(work_height(), 1080);
        // The backdrop shows it again and takes the whole display.
        screen.EnableBackdrop(false);
        EXPECT_TRUE(IsWindowVisible(tray));
        EXPECT_FALSE(screen.IsTaskBarHidden());
        RECT backdrop;
        ASSERT_TRUE(GetWindowRect(static_cast<HWND>(screen.GetBackdropWindow()), &backdrop));
        EXPECT_EQ(backdrop.bottom - backdrop.top, 1080);
        screen.HideMenuBar();
        EXPECT_FALSE(IsWindowVisible(tray));
        // Hidden twice under the backdrop it stays hidden; shown, it shows.
        screen.HideMenuBar();
        EXPECT_FALSE(IsWindowVisible(tray));
        screen.ShowTaskBar();
        EXPECT_TRUE(IsWindowVisible(tray));
        EXPECT_TRUE(IsWindowVisible(start));
        EXPECT_EQ(work_height(), 1040);
        screen.DisableBackdrop(false);
        // The task bar statements hide it the same way, and the screen's
        // end brings it back.
        screen.HideTaskBar();
        EXPECT_FALSE(IsWindowVisible(tray));
        g_screen = saved_screen;
        ASSERT_TRUE(screen.Close(true));
    }
    EXPECT_TRUE(IsWindowVisible(tray));
    QVWin32ResetDesktop();
}

// A screen that notes each showing and hiding of the menu bar.
struct MenuBarScreen : QVWin32Screen {
    void HideMenuBar() override
    {
        calls += "hide ";
        QVWin32Screen::HideMenuBar();
    }
    void ShowMenuBar() override
    {
        calls += "show ";
        QVWin32Screen::ShowMenuBar();
    }
    std::string calls;
};

// A hidden task bar is shown while another program is active and hidden
// again on the way back; a shown one is left alone.
TEST(Win32Screen, AHiddenTaskBarReturnsWhileTheProgramIsInactive)
{
    QVWin32ResetDesktop();
    MenuBarScreen screen;
    ASSERT_TRUE(screen.Open());
    void* saved_screen = g_screen;
    g_screen = &screen;
    HWND hidden = static_cast<HWND>(screen.GetHiddenWindow());
    SendMessageW(hidden, WM_ACTIVATEAPP, FALSE, 0);
    SendMessageW(hidden, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(screen.calls, "");
    screen.HideMenuBar();
    screen.calls.clear();
    SendMessageW(hidden, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(screen.calls, "show ");
    EXPECT_TRUE(screen.IsMenuBarHidden());
    SendMessageW(hidden, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(screen.calls, "show hide ");
    EXPECT_TRUE(screen.IsMenuBarHidden());
    screen.ShowMenuBar();
    g_screen = saved_screen;
    ASSERT_TRUE(screen.Close(true));
    QVWin32ResetDesktop();
}

} // namespace
