// The stand-in's headless desktop: the order messages come in, the messages
// that injected input makes (double clicks, repeats, dead keys, AltGr, Alt
// with keypad digits), painting and composition, regions, monitors, and
// child windows.

#include <QVWin32Testing.h>
#include <windows.h>
#include <wingdi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every message a window's procedure received, as "NAME wparam" words.
std::vector<std::string> g_received;
bool g_recordAll = false;

std::string Name(UINT message)
{
    switch (message) {
    case WM_KEYDOWN:
        return "KEYDOWN";
    case WM_KEYUP:
        return "KEYUP";
    case WM_SYSKEYDOWN:
        return "SYSKEYDOWN";
    case WM_SYSKEYUP:
        return "SYSKEYUP";
    case WM_CHAR:
        return "CHAR";
    case WM_SYSCHAR:
        return "SYSCHAR";
    case WM_DEADCHAR:
        return "DEADCHAR";
    case WM_LBUTTONDOWN:
        return "LDOWN";
    case WM_LBUTTONUP:
        return "LUP";
    case WM_LBUTTONDBLCLK:
        return "LDBL";
    case WM_RBUTTONDOWN:
        return "RDOWN";
    case WM_MOUSEMOVE:
        return "MOVE";
    case WM_PAINT:
        return "PAINT";
    case WM_TIMER:
        return "TIMER";
    case WM_USER:
        return "USER";
    case WM_USER + 1:
        return "USER1";
    case WM_QUIT:
        return "QUIT";
    case WM_SETFOCUS:
        return "SETFOCUS";
    case WM_KILLFOCUS:
        return "KILLFOCUS";
    case WM_ACTIVATE:
        return "ACTIVATE";
    case WM_ACTIVATEAPP:
        return "ACTIVATEAPP";
    case WM_NCACTIVATE:
        return "NCACTIVATE";
    case WM_CLOSE:
        return "CLOSE";
    default:
        return "0x" + std::to_string(message);
    }
}

LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (g_recordAll || message == WM_SETFOCUS || message == WM_KILLFOCUS
        || message == WM_ACTIVATEAPP)
        g_received.push_back(Name(message) + " " + std::to_string(wparam));
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(RGB(200, 10, 20));
        FillRect(context, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

class Win32Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVWin32ResetDesktop();
        g_received.clear();
        g_recordAll = false;
        WNDCLASSW info = {};
        info.style = CS_DBLCLKS;
        info.lpfnWndProc = Recorder;
        info.cbWndExtra = 4;
        info.lpszClassName = u"TestClass";
        ASSERT_NE(RegisterClassW(&info), 0);
        info.style = 0;
        info.lpszClassName = u"PlainClass";
        ASSERT_NE(RegisterClassW(&info), 0);
    }
    void TearDown() override { QVWin32ResetDesktop(); }

    // A shown window with a client area at (x, y) of the size.
    HWND Open(int x, int y, int width, int height, DWORD style = WS_POPUP, DWORD ex_style = 0,
        const char16_t* class_name = u"TestClass")
    {
        RECT frame = { x, y, x + width, y + height };
        AdjustWindowRectEx(&frame, style, FALSE, ex_style);
        HWND window = CreateWindowExW(ex_style, class_name, u"test", style, frame.left, frame.top,
            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        return window;
    }

    // Takes every waiting message, translating keys as a message loop does,
    // and records what the procedures received.
    std::vector<std::string> Pump()
    {
        g_received.clear();
        g_recordAll = true;
        MSG message;
        int bound = 1000;
        while (bound-- > 0 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                g_received.push_back("QUIT " + std::to_string(message.wParam));
                continue;
            }
            TranslateMessage(&message);
            if (message.hwnd == nullptr)
                g_received.push_back(Name(message.message) + " " + std::to_string(message.wParam));
            else
                DispatchMessageW(&message);
        }
        g_recordAll = false;
        return g_received;
    }

    // Only the input and character messages of a pump.
    std::vector<std::string> Keys()
    {
        std::vector<std::string> keys;
        for (const std::string& each : Pump())
            if (each.find("KEY") != std::string::npos || each.find("CHAR") != std::string::npos
                || each.find("DOWN") != std::string::npos || each.find("UP ") != std::string::npos
                || each.find("DBL") != std::string::npos)
                keys.push_back(each);
        return keys;
    }
};

TEST_F(Win32Windows, RetrievalOrderIsSentPostedInputQuitPaintTimer)
{
    HWND window = Open(100, 100, 50, 50);
    Pump(); // the first paint and the activation
    // Made in the reverse of the order they come in.
    SetTimer(window, 7, 10, nullptr);
    QVWin32AdvanceTickCount(20);
    InvalidateRect(window, nullptr, FALSE);
    PostQuitMessage(3);
    QVWin32InjectMouseMove(110, 110, 0);
    PostMessageW(window, WM_USER, 1, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 2, 0);
    PostMessageW(window, WM_USER, 3, 0);
    // A message sent from another thread runs at the next look at the
    // queue, whatever the filter.
    g_received.clear();
    std::thread sender([window] { SendMessageW(window, WM_USER, 9, 0); });
    for (int tries = 0; tries < 5000 && g_received.empty(); tries++) {
        Sleep(1);
        MSG peek;
        g_recordAll = true;
        PeekMessageW(&peek, nullptr, WM_USER + 100, WM_USER + 100, PM_NOREMOVE);
        g_recordAll = false;
    }
    sender.join();
    std::vector<std::string> sent = g_received;
    EXPECT_EQ(sent, std::vector<std::string>({ "USER 9" }));
    std::vector<std::string> expected
        = { "USER 1", "USER1 2", "USER 3", "MOVE 0", "QUIT 3", "PAINT 0", "TIMER 7" };
    std::vector<std::string> got = Pump();
    got.erase(std::remove_if(got.begin(), got.end(),
                  [](const std::string& each) { return each.rfind("0x", 0) == 0; }),
        got.end());
    EXPECT_EQ(got, expected);
    KillTimer(window, 7);
}

TEST_F(Win32Windows, PaintStaysUntilValidatedAndFilterTakesOnlyItsRange)
{
    HWND window = Open(0, 0, 20, 20);
    Pump();
    PostMessageW(window, WM_USER, 5, 0);
    InvalidateRect(window, nullptr, FALSE);
    MSG message;
    // A range that holds only WM_PAINT skips the posted message.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_PAINT));
    // Taking WM_PAINT leaves it until the window is validated.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    ValidateRect(window, nullptr);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_USER));
    EXPECT_EQ(message.wParam, WPARAM(5));
}

TEST_F(Win32Windows, ClickSequencesMakeDoubleClicksOnlyForTheirClass)
{
    struct Case {
        const char* name;
        const char16_t* class_name;
        std::vector<DWORD> press_times; // each press is followed by its release 10 ms later
        int second_offset; // the pixels the second and later presses move by
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "triple click", u"TestClass", { 1000, 1100, 1200 }, 0,
            { "LDOWN 1", "LUP 0", "LDBL 1", "LUP 0", "LDOWN 1", "LUP 0" } },
        { "too slow", u"TestClass", { 1000, 1600 }, 0, { "LDOWN 1", "LUP 0", "LDOWN 1", "LUP 0" } },
        { "too far", u"TestClass", { 1000, 1100 }, 3, { "LDOWN 1", "LUP 0", "LDOWN 1", "LUP 0" } },
        { "class without double clicks", u"PlainClass", { 1000, 1100 }, 0,
            { "LDOWN 1", "LUP 0", "LDOWN 1", "LUP 0" } },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        HWND window = Open(200, 200, 100, 100, WS_POPUP, 0, each.class_name);
        QVWin32InjectMouseMove(250, 250, 900);
        Pump();
        for (size_t index = 0; index < each.press_times.size(); index++) {
            if (index == 1)
                QVWin32InjectMouseMove(250 + each.second_offset, 250, each.press_times[index] - 1);
            QVWin32InjectButton(1, TRUE, each.press_times[index]);
            QVWin32InjectButton(1, FALSE, each.press_times[index] + 10);
        }
        EXPECT_EQ(Keys(), each.expected);
        DestroyWindow(window);
    }
}

TEST_F(Win32Windows, KeySequencesTranslateThroughTheLayout)
{
    struct Step {
        unsigned vk;
        bool extended;
        bool down;
    };
    struct Case {
        const char* name;
        const char* layout;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "shifted letter", "us",
            { { VK_SHIFT, false, true }, { 'A', false, true }, { 'A', false, false },
                { VK_SHIFT, false, false } },
            { "KEYDOWN 16", "KEYDOWN 65", "CHAR 65", "KEYUP 65", "KEYUP 16" } },
        { "held letter repeats", "us",
            { { 'B', false, true }, { 'B', false, true }, { 'B', false, false } },
            { "KEYDOWN 66", "CHAR 98", "KEYDOWN 66", "CHAR 98", "KEYUP 66" } },
        { "control letter", "us",
            { { VK_CONTROL, false, true }, { 'C', false, true }, { 'C', false, false },
                { VK_CONTROL, false, false } },
            { "KEYDOWN 17", "KEYDOWN 67", "CHAR 3", "KEYUP 67", "KEYUP 17" } },
        { "alt letter is a system key", "us",
            { { VK_MENU, false, true }, { 'F', false, true }, { 'F', false, false },
                { VK_MENU, false, false } },
            { "SYSKEYDOWN 18", "SYSKEYDOWN 70", "SYSCHAR 102", "SYSKEYUP 70", "SYSKEYUP 18" } },
        { "dead key then letter", "us-intl",
            { { VK_OEM_7, false, true }, { VK_OEM_7, false, false }, { 'E', false, true },
                { 'E', false, false } },
            { "KEYDOWN 222", "DEADCHAR 39", "KEYUP 222", "KEYDOWN 69", "CHAR 233", "KEYUP 69" } },
        { "dead key then a letter it does not take", "us-intl",
            { { VK_OEM_7, false, true }, { VK_OEM_7, false, false }, { 'X', false, true },
                { 'X', false, false } },
            { "KEYDOWN 222", "DEADCHAR 39", "KEYUP 222", "KEYDOWN 88", "CHAR 39", "CHAR 120",
                "KEYUP 88" } },
        { "dead key then space", "us-intl",
            { { VK_OEM_3, false, true }, { VK_OEM_3, false, false }, { VK_SPACE, false, true },
                { VK_SPACE, false, false } },
            { "KEYDOWN 192", "DEADCHAR 96", "KEYUP 192", "KEYDOWN 32", "CHAR 96", "KEYUP 32" } },
        { "altgr comes with a left control", "us-altgr",
            { { VK_MENU, true, true }, { 'Q', false, true }, { 'Q', false, false },
                { VK_MENU, true, false } },
            { "KEYDOWN 17", "KEYDOWN 18", "KEYDOWN 81", "CHAR 64", "KEYUP 81", "KEYUP 18",
                "KEYUP 17" } },
        { "control alt types nothing without altgr", "us",
            { { VK_CONTROL, false, true }, { VK_MENU, false, true }, { 'Q', false, true },
                { 'Q', false, false }, { VK_MENU, false, false }, { VK_CONTROL, false, false } },
            { "KEYDOWN 17", "KEYDOWN 18", "KEYDOWN 81", "KEYUP 81", "KEYUP 18", "KEYUP 17" } },
        { "alt with keypad digits", "us",
            { { VK_MENU, false, true }, { VK_NUMPAD2, false, true }, { VK_NUMPAD2, false, false },
                { VK_NUMPAD3, false, true }, { VK_NUMPAD3, false, false },
                { VK_NUMPAD3, false, true }, { VK_NUMPAD3, false, false },
                { VK_MENU, false, false } },
            { "SYSKEYDOWN 18", "SYSKEYDOWN 98", "SYSKEYUP 98", "SYSKEYDOWN 99", "SYSKEYUP 99",
                "SYSKEYDOWN 99", "SYSKEYUP 99", "SYSKEYUP 18", "CHAR 233" } },
        { "alt with keypad plus and hex digits", "us",
            { { VK_MENU, false, true }, { VK_ADD, false, true }, { VK_ADD, false, false },
                { '2', false, true }, { '2', false, false }, { '0', false, true },
                { '0', false, false }, { 'A', false, true }, { 'A', false, false },
                { 'C', false, true }, { 'C', false, false }, { VK_MENU, false, false } },
            { "SYSKEYDOWN 18", "SYSKEYDOWN 107", "SYSCHAR 43", "SYSKEYUP 107", "SYSKEYDOWN 50",
                "SYSKEYUP 50", "SYSKEYDOWN 48", "SYSKEYUP 48", "SYSKEYDOWN 65", "SYSKEYUP 65",
                "SYSKEYDOWN 67", "SYSKEYUP 67", "SYSKEYUP 18", "CHAR 8364" } },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(QVWin32SetKeyboardLayout(each.layout));
        HWND window = Open(0, 0, 50, 50);
        Pump();
        for (const Step& step : each.steps)
            QVWin32InjectKey(step.vk, step.extended, step.down, 0);
        EXPECT_EQ(Keys(), each.expected);
        DestroyWindow(window);
    }
}

TEST_F(Win32Windows, KeyMessagesCarryRepeatAndStateBits)
{
    HWND window = Open(0, 0, 50, 50);
    Pump();
    QVWin32InjectKey(VK_LEFT, TRUE, TRUE, 0);
    QVWin32InjectKey(VK_LEFT, TRUE, TRUE, 0);
    QVWin32InjectKey(VK_LEFT, TRUE, FALSE, 0);
    MSG message;
    std::vector<uint32_t> high_bits;
    while (PeekMessageW(&message, window, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
        EXPECT_EQ(message.lParam & 0xFFFF, 1);
        EXPECT_NE(message.lParam & (1 << 24), 0) << "the extended-key bit";
        high_bits.push_back(uint32_t(message.lParam) >> 30);
    }
    // A fresh press, a repeat (previous state down), a release.
    EXPECT_EQ(high_bits, std::vector<uint32_t>({ 0, 1, 3 }));
    EXPECT_EQ(GetKeyState(VK_LEFT) & 0x8000, 0);
}

TEST_F(Win32Windows, KeyStateFollowsTakenMessagesAsyncStateFollowsInput)
{
    HWND window = Open(0, 0, 50, 50);
    Pump();
    QVWin32InjectKey(VK_SHIFT, FALSE, TRUE, 0);
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "not yet taken";
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, window, 0, 0, PM_REMOVE));
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    EXPECT_NE(keys[VK_SHIFT] & 0x80, 0);
    EXPECT_NE(keys[VK_LSHIFT] & 0x80, 0);
    EXPECT_EQ(keys[VK_RSHIFT] & 0x80, 0);
    QVWin32SetToggle(VK_CAPITAL, TRUE);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
}

TEST_F(Win32Windows, FocusMovesWithActivationAndClicks)
{
    HWND first = Open(0, 0, 100, 100);
    HWND second = Open(300, 0, 100, 100);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), second);
    g_received.clear();
    QVWin32InjectMouseMove(50, 50, 0);
    QVWin32InjectButton(1, TRUE, 0);
    EXPECT_EQ(GetFocus(), first);
    EXPECT_EQ(g_received,
        std::vector<std::string>({ "KILLFOCUS " + std::to_string(uintptr_t(first)),
            "SETFOCUS " + std::to_string(uintptr_t(second)) }));
    // Keys go to the focus.
    QVWin32InjectKey('K', FALSE, TRUE, 0);
    MSG message;
    bool found = false;
    while (PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE))
        if (message.message == WM_KEYDOWN) found = message.hwnd == first;
    EXPECT_TRUE(found);
}

TEST_F(Win32Windows, TheProgramIsToldWhenItLosesAndRegainsTheActivation)
{
    HWND first = Open(0, 0, 100, 100);
    HWND second = Open(300, 0, 100, 100);
    // Activation moving between the program's own windows says nothing of
    // the program.
    g_received.clear();
    SetForegroundWindow(first);
    for (const std::string& each : g_received)
        EXPECT_EQ(each.rfind("ACTIVATEAPP", 0), std::string::npos) << each;
    // The user turns to another program: each top-level window hears it
    // after the active one was deactivated; a click brings the program back,
    // told before the window is activated.
    g_received.clear();
    g_recordAll = true;
    QVWin32DeactivateApplication();
    g_recordAll = false;
    EXPECT_EQ(GetActiveWindow(), nullptr);
    std::vector<std::string> expected = { "NCACTIVATE 0", "ACTIVATE 0", "ACTIVATEAPP 0", "ACTIVATEAPP 0" };
    std::vector<std::string> got;
    for (const std::string& each : g_received)
        if (each.rfind("ACTIVATE", 0) == 0 || each.rfind("NCACTIVATE", 0) == 0) got.push_back(each);
    EXPECT_EQ(got, expected);
    g_received.clear();
    QVWin32InjectMouseMove(350, 50, 0);
    QVWin32InjectButton(1, TRUE, 0);
    QVWin32InjectButton(1, FALSE, 0);
    EXPECT_EQ(GetActiveWindow(), second);
    ASSERT_GE(g_received.size(), 2u);
    EXPECT_EQ(g_received[0], "ACTIVATEAPP 1");
    EXPECT_EQ(g_received[1], "ACTIVATEAPP 1");
    // Hiding the last shown window leaves the program inactive too.
    ShowWindow(first, SW_HIDE);
    g_received.clear();
    ShowWindow(second, SW_HIDE);
    EXPECT_EQ(g_received, std::vector<std::string>({ "ACTIVATEAPP 0", "ACTIVATEAPP 0" }));
}

TEST_F(Win32Windows, AnAreaReadsTheFramesAndClientRowsItCrosses)
{
    // A captioned window: its frame at 92..408 across, its caption band and
    // client rows; areas beside it, across its edges and inside it.
    HWND window = Open(100, 100, 300, 200, WS_OVERLAPPEDWINDOW);
    Pump();
    const uint32_t red = 0xFFC80A14u, desktop = 0xFF3A6EA5u, frame = 0xFFF0F0F0u;
    struct Case {
        int x, y, width;
        std::vector<uint32_t> pixels;
    };
    const Case cases[] = {
        { 40, 150, 4, { desktop, desktop, desktop, desktop } }, // left of the window
        { 500, 150, 2, { desktop, desktop } }, // right of it
        { 90, 150, 4, { desktop, desktop, frame, frame } }, // across its left edge
        { 98, 150, 4, { frame, frame, red, red } }, // across the client's edge
        { 398, 150, 4, { red, red, frame, frame } }, // and its right one
        { 200, 150, 2, { red, red } }, // inside the client area
    };
    for (const Case& each : cases) {
        std::vector<uint32_t> read(size_t(each.width));
        ASSERT_TRUE(QVWin32ReadDesktop(each.x, each.y, each.width, 1, read.data()));
        EXPECT_EQ(read, each.pixels) << each.x;
    }
    EXPECT_EQ(QVWin32ReadDesktopPixel(200, 80), 0xFF99B4D1u) << "the caption band";
    DestroyWindow(window);
}

TEST_F(Win32Windows, DesktopCompositesWindowsInZOrder)
{
    HWND below = Open(10, 10, 40, 40);
    HWND above = Open(30, 30, 40, 40, WS_POPUP, WS_EX_LAYERED);
    Pump(); // both paint red
    const uint32_t red = 0xFFC80A14u;
    EXPECT_EQ(QVWin32ReadDesktopPixel(15, 15), red);
    EXPECT_EQ(QVWin32ReadDesktopPixel(5, 5), 0xFF3A6EA5u) << "the desktop";
    EXPECT_EQ(WindowFromPoint({ 35, 35 }), above);
    // At half alpha the layered window blends over the desktop.
    ASSERT_TRUE(SetLayeredWindowAttributes(above, 0, 128, LWA_ALPHA));
    uint32_t blended = QVWin32ReadDesktopPixel(65, 65);
    EXPECT_NEAR(int((blended >> 16) & 0xFF), (200 * 128 + 0x3A * 127) / 255, 2);
    // A region cuts the window: the point falls through to the one below.
    SetWindowRgn(above, CreateRectRgn(20, 20, 40, 40), TRUE);
    EXPECT_EQ(WindowFromPoint({ 35, 35 }), below);
    EXPECT_EQ(WindowFromPoint({ 55, 55 }), above);
    // A transparent layered window takes no mouse at all.
    SetWindowLongW(above, GWL_EXSTYLE, WS_EX_LAYERED | WS_EX_TRANSPARENT);
    SetLayeredWindowAttributes(above, 0, 255, LWA_ALPHA);
    EXPECT_EQ(WindowFromPoint({ 55, 55 }), nullptr);
    // Raising the lower window puts it on top.
    SetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(below, GW_HWNDNEXT), above);
}

// What a procedure changes in the record of WM_WINDOWPOSCHANGING, and the
// record WM_WINDOWPOSCHANGED then carries.
void (*g_changePos)(WINDOWPOS& x_pos) = nullptr;
std::vector<std::string> g_posMessages;

LRESULT CALLBACK PosRewriter(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
    if (message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) {
        g_posMessages.push_back(std::string(message == WM_WINDOWPOSCHANGING ? "changing" : "changed")
            + " " + std::to_string(pos->x) + "," + std::to_string(pos->y) + " "
            + std::to_string(pos->cx) + "x" + std::to_string(pos->cy));
        if (message == WM_WINDOWPOSCHANGING && g_changePos != nullptr) g_changePos(*pos);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(Win32Windows, SetWindowPosDoesWhatTheProcedureLeavesInTheRecord)
{
    WNDCLASSW info = {};
    info.lpfnWndProc = PosRewriter;
    info.lpszClassName = u"PosClass";
    ASSERT_NE(RegisterClassW(&info), 0);
    HWND lowest = Open(0, 0, 20, 20);
    HWND middle = Open(0, 0, 20, 20);
    HWND window = Open(10, 10, 40, 40, WS_POPUP, 0, u"PosClass");
    ASSERT_EQ(GetWindow(window, GW_HWNDNEXT), middle);
    struct Case {
        const char* what;
        void (*change)(WINDOWPOS&);
        UINT flags;
        RECT frame;    // the frame afterwards
        HWND below;    // the window right under it afterwards
        const char* changed;
    };
    static HWND s_middle;
    s_middle = middle;
    const Case cases[] = {
        { "untouched", nullptr, SWP_NOZORDER | SWP_NOACTIVATE, { 20, 30, 60, 70 }, middle,
            "changed 20,30 40x40" },
        { "another place and size", [](WINDOWPOS& pos) { pos.x = 5, pos.cx = 15; },
            SWP_NOZORDER | SWP_NOACTIVATE, { 5, 30, 20, 70 }, middle, "changed 5,30 15x40" },
        { "no move nor size after all",
            [](WINDOWPOS& pos) { pos.flags |= SWP_NOMOVE | SWP_NOSIZE; },
            SWP_NOZORDER | SWP_NOACTIVATE, { 10, 10, 50, 50 }, middle, "changed 10,10 40x40" },
        { "below another window", [](WINDOWPOS& pos) { pos.hwndInsertAfter = s_middle; },
            SWP_NOACTIVATE, { 20, 30, 60, 70 }, lowest, "changed 20,30 40x40" },
        { "to the bottom as asked", nullptr, SWP_NOACTIVATE, { 20, 30, 60, 70 }, nullptr,
            "changed 20,30 40x40" },
        { "no z-order change after all", [](WINDOWPOS& pos) { pos.flags |= SWP_NOZORDER; },
            SWP_NOACTIVATE, { 20, 30, 60, 70 }, middle, "changed 20,30 40x40" },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        SetWindowPos(window, HWND_TOP, 10, 10, 40, 40, SWP_NOACTIVATE | SWP_NOSENDCHANGING);
        ASSERT_EQ(GetWindow(window, GW_HWNDNEXT), middle);
        g_posMessages.clear();
        g_changePos = each.change;
        // Asked for HWND_BOTTOM: the procedure's record decides.
        SetWindowPos(window, HWND_BOTTOM, 20, 30, 40, 40, each.flags);
        g_changePos = nullptr;
        ASSERT_EQ(g_posMessages.size(), 2u);
        EXPECT_EQ(g_posMessages[0], "changing 20,30 40x40");
        EXPECT_EQ(g_posMessages[1], each.changed);
        RECT frame;
        GetWindowRect(window, &frame);
        EXPECT_EQ(frame.left, each.frame.left);
        EXPECT_EQ(frame.top, each.frame.top);
        EXPECT_EQ(frame.right, each.frame.right);
        EXPECT_EQ(frame.bottom, each.frame.bottom);
        EXPECT_EQ(GetWindow(window, GW_HWNDNEXT), each.below);
    }
    // Activation the procedure takes away leaves the active window as it was;
    // without SWP_NOSENDCHANGING the procedure is asked, with it it is not.
    SetForegroundWindow(middle);
    HWND active = GetActiveWindow();
    ASSERT_EQ(active, middle);
    g_posMessages.clear();
    g_changePos = [](WINDOWPOS& pos) { pos.flags |= SWP_NOACTIVATE; };
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    g_changePos = nullptr;
    EXPECT_EQ(GetActiveWindow(), active);
    ASSERT_EQ(g_posMessages.size(), 2u);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOSENDCHANGING);
    EXPECT_EQ(GetActiveWindow(), window);
    ASSERT_GE(g_posMessages.size(), 3u);
    EXPECT_EQ(g_posMessages[2], "changed 20,30 40x40");
}

TEST_F(Win32Windows, LayeredPictureReadsPerPixelAlpha)
{
    HWND window = Open(100, 100, 4, 4, WS_POPUP, WS_EX_LAYERED);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    auto* pixels = static_cast<uint32_t*>(bits);
    pixels[0] = 0xFF00FF00u; // an opaque green corner, the rest transparent
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    POINT origin = { 0, 0 };
    BLENDFUNCTION blend = { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    ASSERT_TRUE(UpdateLayeredWindow(
        window, nullptr, nullptr, nullptr, memory, &origin, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(QVWin32ReadDesktopPixel(100, 100), 0xFF00FF00u);
    EXPECT_EQ(WindowFromPoint({ 100, 100 }), window);
    EXPECT_EQ(WindowFromPoint({ 102, 102 }), nullptr)
        << "a transparent pixel lets the point through";
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// The caption band is drawn in the active caption colour while the window
// is active, in the inactive one otherwise; a procedure that keeps
// WM_NCACTIVATE from the default procedure keeps the caption as it was.
TEST_F(Win32Windows, CaptionsShowWhichWindowIsActive)
{
    constexpr uint32_t kActive = 0xFF99B4D1u, kInactive = 0xFFBFCDDBu;
    HWND first = Open(100, 100, 200, 100, WS_OVERLAPPEDWINDOW);
    HWND second = Open(400, 100, 200, 100, WS_OVERLAPPEDWINDOW);
    auto caption = [](HWND window) {
        RECT frame;
        GetWindowRect(window, &frame);
        return QVWin32ReadDesktopPixel((frame.left + frame.right) / 2, frame.top + 12);
    };
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(caption(second), kActive);
    EXPECT_EQ(caption(first), kInactive);
    SetForegroundWindow(first);
    EXPECT_EQ(caption(first), kActive);
    EXPECT_EQ(caption(second), kInactive);
    // Told directly, the default procedure draws what it is told.
    DefWindowProcW(second, WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(caption(second), kActive);
    EXPECT_EQ(caption(first), kActive);
}

// A window shown without a redraw keeps what the desktop showed under it
// and is not asked to paint.
TEST_F(Win32Windows, AWindowShownWithoutRedrawKeepsTheScreensPixels)
{
    HWND below = Open(100, 100, 100, 100);
    Pump();
    const uint32_t painted = QVWin32ReadDesktopPixel(150, 150);
    HWND cover = CreateWindowExW(0, u"PlainClass", u"cover", WS_POPUP, 50, 50, 200, 200, nullptr,
        nullptr, nullptr, nullptr);
    ASSERT_NE(cover, nullptr);
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0,
        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOREDRAW);
    std::vector<std::string> received = Pump();
    EXPECT_EQ(std::count(received.begin(), received.end(), "PAINT 0"), 0);
    EXPECT_EQ(WindowFromPoint({ 150, 150 }), cover);
    EXPECT_EQ(QVWin32ReadDesktopPixel(150, 150), painted);
    EXPECT_EQ(QVWin32ReadDesktopPixel(60, 60), QVWin32ReadDesktopPixel(10, 10));
    // What is drawn on it shows over the copy.
    HDC context = GetDC(cover);
    RECT corner = { 0, 0, 20, 20 };
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(context, &corner, brush);
    DeleteObject(brush);
    ReleaseDC(cover, context);
    EXPECT_EQ(QVWin32ReadDesktopPixel(55, 55), 0xFF0000FFu);
    DestroyWindow(cover);
    DestroyWindow(below);
}

// Rectangle on pixels: an outline of one pixel mixed by the mix mode, the
// inside filled with the brush (none for the null brush).
TEST_F(Win32Windows, RectanglesMixTheirOutlineByTheMixMode)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = -8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    auto* pixels = static_cast<uint32_t*>(bits);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const uint32_t ground = 0xFF203040u;
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    struct Case {
        const char* what;
        int mode; // 0: none set
        HGDIOBJ brush; // null: none selected
        uint32_t outline, inside;
    } cases[] = {
        { "the default pen and brush", 0, nullptr, 0xFF000000u, 0xFFFFFFFFu },
        { "an inverting pen without a brush", R2_NOT, GetStockObject(NULL_BRUSH), 0xFFDFCFBFu, ground },
        { "a pen that leaves the pixels and a brush", R2_NOP, green, ground, 0xFF00C800u },
        { "a white pen", R2_WHITE, GetStockObject(NULL_BRUSH), 0xFFFFFFFFu, ground },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        std::fill(pixels, pixels + 64, ground);
        HDC context = CreateCompatibleDC(nullptr);
        SelectObject(context, bitmap);
        if (each.mode != 0) {
            EXPECT_EQ(SetROP2(context, each.mode), R2_COPYPEN);
        }
        if (each.brush != nullptr) SelectObject(context, each.brush);
        ASSERT_TRUE(Rectangle(context, 1, 1, 6, 5));
        EXPECT_EQ(pixels[1 * 8 + 1], each.outline); // its corners
        EXPECT_EQ(pixels[4 * 8 + 5], each.outline);
        EXPECT_EQ(pixels[2 * 8 + 3], each.inside);
        EXPECT_EQ(pixels[5 * 8 + 3], ground); // below it, and right of it
        EXPECT_EQ(pixels[3 * 8 + 6], ground);
        if (each.mode == R2_NOT) {
            // Drawn again, it is gone.
            Rectangle(context, 1, 1, 6, 5);
            EXPECT_TRUE(std::all_of(pixels, pixels + 64, [&](uint32_t pixel) { return pixel == ground; }));
        }
        DeleteDC(context);
    }
    EXPECT_EQ(SetROP2(memory, 0), 0);
    EXPECT_EQ(GetROP2(memory), R2_COPYPEN);
    DeleteObject(green);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

TEST_F(Win32Windows, FramesFollowTheStyles)
{
    struct Case {
        DWORD style;
        DWORD ex_style;
        RECT expected; // the frame of the content rectangle (100, 100, 200, 150)
    };
    const Case cases[] = {
        { WS_POPUP, 0, { 100, 100, 200, 150 } },
        { WS_OVERLAPPEDWINDOW, 0, { 92, 69, 208, 158 } },
        { 0x00CA0000, 0, { 97, 74, 203, 153 } },
        { WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME, { 97, 80, 203, 153 } },
    };
    for (const Case& each : cases) {
        RECT frame = { 100, 100, 200, 150 };
        ASSERT_TRUE(AdjustWindowRectEx(&frame, each.style, FALSE, each.ex_style));
        EXPECT_EQ(frame.left, each.expected.left);
        EXPECT_EQ(frame.top, each.expected.top);
        EXPECT_EQ(frame.right, each.expected.right);
        EXPECT_EQ(frame.bottom, each.expected.bottom);
        HWND window = CreateWindowExW(each.ex_style, u"TestClass", u"", each.style, frame.left,
            frame.top, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
            nullptr, nullptr);
        RECT client;
        GetClientRect(window, &client);
        POINT corner = { 0, 0 };
        ClientToScreen(window, &corner);
        EXPECT_EQ(corner.x, 100);
        EXPECT_EQ(corner.y, 100);
        EXPECT_EQ(client.right, 100);
        EXPECT_EQ(client.bottom, 50);
        DestroyWindow(window);
    }
}

TEST_F(Win32Windows, RegionsKeepBandsAndCombine)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int complexity;
        std::vector<RECT> rects;
    };
    const Case cases[] = {
        { RGN_AND, SIMPLEREGION, { { 5, 5, 10, 10 } } },
        { RGN_OR, COMPLEXREGION, { { 0, 0, 10, 5 }, { 0, 5, 15, 10 }, { 5, 10, 15, 15 } } },
        { RGN_DIFF, COMPLEXREGION, { { 0, 0, 10, 5 }, { 0, 5, 5, 10 } } },
        { RGN_XOR, COMPLEXREGION,
            { { 0, 0, 10, 5 }, { 0, 5, 5, 10 }, { 10, 5, 15, 10 }, { 5, 10, 15, 15 } } },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.mode);
        EXPECT_EQ(CombineRgn(result, a, b, each.mode), each.complexity);
        DWORD size = GetRegionData(result, 0, nullptr);
        std::vector<char> buffer(size);
        auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
        ASSERT_EQ(GetRegionData(result, size, data), size);
        ASSERT_EQ(data->rdh.nCount, each.rects.size());
        auto* rects = reinterpret_cast<RECT*>(buffer.data() + sizeof(RGNDATAHEADER));
        for (size_t index = 0; index < each.rects.size(); index++) {
            EXPECT_EQ(rects[index].left, each.rects[index].left);
            EXPECT_EQ(rects[index].top, each.rects[index].top);
            EXPECT_EQ(rects[index].right, each.rects[index].right);
            EXPECT_EQ(rects[index].bottom, each.rects[index].bottom);
        }
        // The data makes the same region again.
        HRGN again = ExtCreateRegion(nullptr, size, data);
        EXPECT_TRUE(EqualRgn(again, result));
        DeleteObject(again);
    }
    // Overlapping rectangles of RGNDATA merge into bands.
    struct {
        RGNDATAHEADER header;
        RECT rects[2];
    } loose = { { sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, 0, {} },
        { { 0, 0, 4, 1 }, { 2, 0, 6, 1 } } };
    HRGN merged = ExtCreateRegion(nullptr, sizeof loose, reinterpret_cast<RGNDATA*>(&loose));
    RECT box;
    EXPECT_EQ(GetRgnBox(merged, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 6);
    for (HRGN each : { a, b, result, merged })
        DeleteObject(each);
}

TEST_F(Win32Windows, MonitorsCarryTheirDpiAndThePrimaryIsMarked)
{
    MONITORINFO info = { sizeof info, {}, {}, 0 };
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({ 5, 5 }, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.rcMonitor.right, 1920);
    EXPECT_EQ(info.rcWork.bottom, 1040);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 96);
    const QVWin32Monitor two[] = {
        { 1920, 0, 3360, 900, 1920, 0, 3360, 900, 96, FALSE },
        { 0, 0, 1920, 1080, 0, 0, 1920, 1040, 144, TRUE },
    };
    QVWin32SetMonitors(two, 2);
    std::vector<std::pair<LONG, DWORD>> seen;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT rect, LPARAM data) -> BOOL {
            MONITORINFO each = { sizeof each, {}, {}, 0 };
            GetMonitorInfoW(monitor, &each);
            reinterpret_cast<std::vector<std::pair<LONG, DWORD>>*>(data)->push_back(
                { rect->left, each.dwFlags });
            return TRUE;
        },
        LPARAM(&seen));
    EXPECT_EQ(
        seen, (std::vector<std::pair<LONG, DWORD>>({ { 1920, 0 }, { 0, MONITORINFOF_PRIMARY } })));
    UINT x = 0, y = 0;
    EXPECT_EQ(GetDpiForMonitor(MonitorFromPoint({ 10, 10 }, 0), MDT_EFFECTIVE_DPI, &x, &y), 0);
    EXPECT_EQ(x, 144u);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 144) << "the system DPI is the primary's";
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3360);
    QVWin32SetMonitors(nullptr, 0);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
}

TEST_F(Win32Windows, TimedInputLinesDriveTheDesktop)
{
    HWND window = Open(0, 0, 100, 100);
    Pump();
    EXPECT_TRUE(QVWin32RunTimedInputLine("0 move 10 10"));
    EXPECT_TRUE(QVWin32RunTimedInputLine("5 click 1"));
    EXPECT_TRUE(QVWin32RunTimedInputLine("9 tap 0x41"));
    EXPECT_FALSE(QVWin32RunTimedInputLine("9 jump 3"));
    EXPECT_EQ(Keys(),
        std::vector<std::string>({ "LDOWN 1", "LUP 0", "KEYDOWN 65", "CHAR 97", "KEYUP 65" }));
    DestroyWindow(window);
}

namespace {

// A window whose WM_USER runs the timed-input line its lParam points to
// and notes whether the line was taken.
BOOL g_lineTaken = FALSE;

LRESULT CALLBACK LineRunner(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_USER) {
        g_lineTaken = QVWin32RunTimedInputLine(reinterpret_cast<const char*>(lparam));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// File (Open, Save), a separator and a greyed Quit; the commands 10 to 13.
HMENU FileMenu()
{
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 11, u"Open");
    AppendMenuW(sub, MF_STRING, 12, u"Save");
    HMENU menu = CreatePopupMenu();
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
    info.fType = MFT_STRING;
    char16_t label[] = u"File";
    info.dwTypeData = label;
    info.cch = 4;
    info.wID = 10;
    info.hSubMenu = sub;
    info.dwItemData = 77;
    InsertMenuItemW(menu, 0, TRUE, &info);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 13, u"Quit");
    // Inserted by position before Quit.
    info.fMask = MIIM_TYPE;
    info.fType = MFT_SEPARATOR;
    InsertMenuItemW(menu, 1, TRUE, &info);
    return menu;
}

} // namespace

// Popup menus keep their items; the pick comes from the test control's
// answerer or the timed input's menu line while the menu's loop runs, and
// Escape, a press elsewhere or the lack of anyone to pick dismiss it.
TEST_F(Win32Windows, PopupMenusKeepTheirItemsAndTakeTheUsersPick)
{
    HMENU menu = FileMenu();
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    char16_t text[16] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STATE;
    info.dwTypeData = text;
    info.cch = 16;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(std::u16string(text), u"File");
    EXPECT_EQ(info.wID, 10u);
    EXPECT_EQ(info.dwItemData, 77u);
    ASSERT_NE(info.hSubMenu, nullptr);
    HMENU sub = info.hSubMenu;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &info));
    EXPECT_EQ(info.fType, UINT(MFT_SEPARATOR));
    // By command the submenus are searched too.
    info.cch = 16;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 12, FALSE, &info));
    EXPECT_EQ(std::u16string(text), u"Save");
    ASSERT_TRUE(GetMenuItemInfoW(menu, 13, FALSE, &info));
    EXPECT_EQ(info.fState, UINT(MFS_GRAYED));
    EXPECT_FALSE(GetMenuItemInfoW(menu, 3, TRUE, &info));

    WNDCLASSW runner = {};
    runner.lpfnWndProc = LineRunner;
    runner.lpszClassName = u"LineRunner";
    ASSERT_NE(RegisterClassW(&runner), 0);
    HWND owner = CreateWindowExW(
        0, u"LineRunner", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    // No menu is shown: nothing to pick from.
    EXPECT_FALSE(QVWin32RunTimedInputLine("0 menu 1/1"));
    struct Case {
        const char* line; // run while the menu waits (null: input instead)
        unsigned key; // a key pressed while it waits (0 for none)
        UINT picked;
        bool taken;
    } cases[] = {
        { "0 menu 1/2", 0, 12, true },
        { "0 menu 1/1", 0, 11, true },
        { "0 menu 0", 0, 0, true },
        // A greyed item, a separator, an item with a submenu or a position
        // past the end are no picks; the menu then waits on, and with no
        // one left to pick it goes.
        { "0 menu 3", 0, 0, false },
        { "0 menu 2", 0, 0, false },
        { "0 menu 1", 0, 0, false },
        { "0 menu 1/3", 0, 0, false },
        { nullptr, VK_ESCAPE, 0, false },
        { nullptr, 0, 0, false },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.line != nullptr ? each.line : "input");
        if (each.line != nullptr) PostMessageW(owner, WM_USER, 0, reinterpret_cast<LPARAM>(each.line));
        if (each.key != 0) {
            QVWin32InjectKey(each.key, FALSE, TRUE, 0);
            QVWin32InjectKey(each.key, FALSE, FALSE, 0);
        }
        g_lineTaken = FALSE;
        const UINT picked = UINT(TrackPopupMenuEx(menu, TPM_RETURNCMD, 5, 5, owner, nullptr));
        EXPECT_EQ(picked, each.picked);
        if (each.line != nullptr) {
            EXPECT_EQ(g_lineTaken != FALSE, each.taken);
        }
        Pump();
    }
    // The answerer picks in place of the user; without TPM_RETURNCMD the
    // pick reaches the owner as a command.
    QVWin32SetMenuAnswerer([](HMENU, int x, int y, void*) { return UINT(x + y); }, nullptr);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 5, 6, 0, owner, nullptr), 11);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 6, 7, 0, owner, nullptr), 0); // greyed
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 6, 6, 0, owner, nullptr));
    MSG command;
    ASSERT_TRUE(PeekMessageW(&command, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(command.wParam, 12u);
    QVWin32SetMenuAnswerer(nullptr, nullptr);
    // Destroying a menu destroys its submenus.
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
    DestroyWindow(owner);
}

TEST_F(Win32Windows, GetMessageNeverWaitsForEver)
{
    QVWin32SetIdleLimit(30);
    MSG message;
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    PostQuitMessage(0);
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
}

TEST_F(Win32Windows, CreateFailsWhenTheProcedureRefuses)
{
    WNDCLASSW info = {};
    info.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        return message == WM_CREATE ? -1 : DefWindowProcW(window, message, wparam, lparam);
    };
    info.lpszClassName = u"Refusing";
    ASSERT_NE(RegisterClassW(&info), 0);
    EXPECT_EQ(CreateWindowExW(
                  0, u"Refusing", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(CreateWindowExW(
                  0, u"Missing", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(RegisterClassW(&info), 0) << "registered twice";
}

// A message-only window takes what is posted and sent to it, from any
// thread, and stays off the desktop: never shown, composed or found.
std::vector<std::pair<UINT, WPARAM>> g_messageLog;

LRESULT CALLBACK MessageLogger(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message >= WM_USER) {
        g_messageLog.push_back({ message, wparam });
        return LRESULT(wparam) * 2;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(Win32Windows, MessageOnlyWindowsTakeMessagesAndStayOffTheDesktop)
{
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    info.lpfnWndProc = MessageLogger;
    info.lpszClassName = "MessageOnly";
    ASSERT_NE(RegisterClassExA(&info), 0);
    uint32_t before = QVWin32ReadDesktopPixel(5, 5);
    HWND window = CreateWindowExA(
        0, "MessageOnly", nullptr, WS_VISIBLE, 0, 0, 100, 100, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_NE(WindowFromPoint({ 5, 5 }), window);
    EXPECT_EQ(QVWin32ReadDesktopPixel(5, 5), before);
    EXPECT_EQ(SetParent(window, nullptr), nullptr) << "it stays message-only";
    // Posted from another thread, delivered on this one in order; sent on
    // this one, answered at once.
    g_messageLog.clear();
    std::thread poster([window] {
        for (WPARAM each = 1; each <= 3; ++each)
            EXPECT_TRUE(PostMessageA(window, WM_USER, each, 0));
    });
    poster.join();
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 21, 0), 42);
    Pump();
    EXPECT_EQ(g_messageLog, (std::vector<std::pair<UINT, WPARAM>> {
                                { WM_USER + 1, 21 }, { WM_USER, 1 }, { WM_USER, 2 }, { WM_USER, 3 } }));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_USER, 4, 0)) << "a destroyed window takes nothing";
}

// Child windows paint the colour in their user data and log their life and
// clicks as "WORD tag", the tag being the colour's blue byte.
std::vector<std::string> g_childLog;

LRESULT CALLBACK ChildPainter(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto color = COLORREF(GetWindowLongPtrW(window, GWLP_USERDATA));
    std::string tag = std::to_string(GetBValue(color));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(context, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        g_childLog.push_back("DESTROY " + tag);
        return 0;
    case WM_NCDESTROY:
        g_childLog.push_back("NCDESTROY " + tag);
        return 0;
    case WM_LBUTTONDOWN:
        g_childLog.push_back("LDOWN " + tag + " " + std::to_string(short(LOWORD(lparam))) + ","
            + std::to_string(short(HIWORD(lparam))));
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

class Win32ChildWindows : public Win32Windows {
protected:
    void SetUp() override
    {
        Win32Windows::SetUp();
        g_childLog.clear();
        WNDCLASSW info = {};
        info.lpfnWndProc = ChildPainter;
        info.lpszClassName = u"ChildClass";
        ASSERT_NE(RegisterClassW(&info), 0);
    }
    // A window of the painting class (a child when the parent is given),
    // shown without activating.
    HWND Make(HWND parent, int x, int y, int width, int height, COLORREF color)
    {
        DWORD style = parent != nullptr ? WS_CHILD | WS_CLIPSIBLINGS : WS_POPUP;
        HWND window = CreateWindowExW(0, u"ChildClass", u"", style, x, y, width, height, parent,
            nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(color));
        ShowWindow(window, SW_SHOWNOACTIVATE);
        return window;
    }
    static uint32_t Pixel(COLORREF color)
    {
        return 0xFF000000u | (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8)
            | GetBValue(color);
    }
};

constexpr COLORREF kParent = RGB(200, 0, 1);
constexpr COLORREF kFirst = RGB(0, 150, 2);
constexpr COLORREF kSecond = RGB(0, 0, 3);
constexpr uint32_t kDesktop = 0xFF3A6EA5u;

// A child keeps its frame in its parent's client coordinates, shows over
// its parent clipped to the parent's client area, follows its parent's
// moves, and takes the mouse where it shows.
TEST_F(Win32ChildWindows, ChildrenShowInsideTheirParentAndMoveWithIt)
{
    HWND parent = Make(nullptr, 100, 100, 200, 100, kParent);
    ShowWindow(parent, SW_SHOW);
    HWND child = Make(parent, 20, 10, 50, 40, kFirst);
    HWND edge = Make(parent, 150, 80, 100, 50, kSecond); // runs past the parent's corner
    Pump();
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_TRUE(IsChild(parent, child));
    EXPECT_EQ(GetActiveWindow(), parent) << "a child never becomes active";
    // A popup the parent owns is no child: it activates.
    HWND owned = CreateWindowExW(
        0, u"ChildClass", u"", WS_POPUP, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    SetWindowPos(owned, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    EXPECT_EQ(GetActiveWindow(), owned);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), parent);
    EXPECT_FALSE(IsChild(parent, owned));
    ShowWindow(owned, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), parent);
    DestroyWindow(owned);
    g_childLog.clear();
    RECT frame;
    ASSERT_TRUE(GetWindowRect(child, &frame));
    EXPECT_EQ(std::vector<LONG>({ frame.left, frame.top, frame.right, frame.bottom }),
        std::vector<LONG>({ 120, 110, 170, 150 }));
    const struct {
        int x, y;
        uint32_t pixel;
        HWND window;
    } points[] = {
        { 105, 105, Pixel(kParent), parent },
        { 125, 115, Pixel(kFirst), child },
        { 169, 149, Pixel(kFirst), child },
        { 170, 150, Pixel(kParent), parent },
        { 295, 195, Pixel(kSecond), edge },
        { 305, 195, kDesktop, nullptr }, // clipped by the parent's right side
        { 295, 205, kDesktop, nullptr }, // and its bottom
    };
    for (const auto& point : points) {
        EXPECT_EQ(QVWin32ReadDesktopPixel(point.x, point.y), point.pixel) << point.x << "," << point.y;
        EXPECT_EQ(WindowFromPoint({ point.x, point.y }), point.window) << point.x << "," << point.y;
    }
    POINT inside = { 125, 115 };
    ASSERT_TRUE(ScreenToClient(child, &inside));
    EXPECT_EQ(inside.x, 5);
    EXPECT_EQ(inside.y, 5);

    // A click lands in the child's own procedure, in its client coordinates.
    QVWin32InjectMouseMove(130, 118, 0);
    QVWin32InjectButton(1, TRUE, 0);
    QVWin32InjectButton(1, FALSE, 0);
    Pump();
    EXPECT_EQ(g_childLog, std::vector<std::string>({ "LDOWN 2 10,8" }));

    // The parent moves: the child goes with it.
    SetWindowPos(parent, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(QVWin32ReadDesktopPixel(25, 15), Pixel(kFirst));
    EXPECT_EQ(QVWin32ReadDesktopPixel(125, 115), kDesktop);
    // A hidden child shows its parent; a hidden parent hides its children.
    ShowWindow(child, SW_HIDE);
    EXPECT_EQ(QVWin32ReadDesktopPixel(25, 15), Pixel(kParent));
    ShowWindow(child, SW_SHOWNOACTIVATE);
    ShowWindow(parent, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_EQ(QVWin32ReadDesktopPixel(25, 15), kDesktop);
}

// Siblings keep their own z-order, the top first.
TEST_F(Win32ChildWindows, SiblingsStackInTheirOwnOrder)
{
    HWND parent = Make(nullptr, 0, 0, 100, 100, kParent);
    HWND first = Make(parent, 10, 10, 40, 40, kFirst);
    HWND second = Make(parent, 30, 30, 40, 40, kSecond);
    Pump();
    EXPECT_EQ(GetWindow(parent, GW_CHILD), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first);
    EXPECT_EQ(QVWin32ReadDesktopPixel(35, 35), Pixel(kSecond));
    // The first to the bottom, then after the second: the second shows.
    for (HWND after : { HWND_TOP, second }) {
        SetWindowPos(first, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(QVWin32ReadDesktopPixel(35, 35), after == HWND_TOP ? Pixel(kFirst) : Pixel(kSecond));
    }
    SetWindowPos(second, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDLAST), second);
    EXPECT_EQ(QVWin32ReadDesktopPixel(35, 35), Pixel(kFirst));
    EXPECT_EQ(GetWindow(nullptr, GW_CHILD), nullptr);
}

// Destroying a parent destroys its children between its own WM_DESTROY and
// WM_NCDESTROY; a child without a live parent is refused.
TEST_F(Win32ChildWindows, ChildrenGoWithTheirParent)
{
    HWND parent = Make(nullptr, 0, 0, 100, 100, RGB(0, 0, 9));
    HWND child = Make(parent, 0, 0, 10, 10, RGB(0, 0, 8));
    HWND grandchild = Make(child, 0, 0, 5, 5, RGB(0, 0, 7));
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_EQ(g_childLog, std::vector<std::string>({ "DESTROY 9", "DESTROY 8", "DESTROY 7",
                              "NCDESTROY 7", "NCDESTROY 8", "NCDESTROY 9" }));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_EQ(CreateWindowExW(0, u"ChildClass", u"", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr,
                  nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TLW_WITH_WSCHILD));
}

// SetParent moves a window between parents keeping its frame's numbers,
// makes it top-level with no parent, and refuses to put a window inside
// itself; the default print copies a window's and its children's pixels.
TEST_F(Win32ChildWindows, WindowsChangeParentsAndPrintTheirChildren)
{
    HWND one = Make(nullptr, 0, 0, 100, 100, kParent);
    HWND two = Make(nullptr, 200, 0, 100, 100, kParent);
    HWND child = Make(one, 10, 10, 20, 20, kFirst);
    Pump();
    EXPECT_EQ(SetParent(child, two), one);
    EXPECT_EQ(GetParent(child), two);
    EXPECT_EQ(GetWindow(one, GW_CHILD), nullptr);
    EXPECT_EQ(QVWin32ReadDesktopPixel(215, 15), Pixel(kFirst));
    EXPECT_EQ(QVWin32ReadDesktopPixel(15, 15), Pixel(kParent));
    EXPECT_EQ(SetParent(two, child), nullptr) << "inside its own child";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // Printed into a memory context: the parent's pixels, the child's over them.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 100;
    info.bmiHeader.biHeight = -100;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SendMessageW(two, WM_PRINT, WPARAM(memory), PRF_CLIENT | PRF_CHILDREN);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    EXPECT_EQ(pixels[5 * 100 + 5] | 0xFF000000u, Pixel(kParent));
    EXPECT_EQ(pixels[15 * 100 + 15] | 0xFF000000u, Pixel(kFirst));
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);

    // Without a parent it is a window of the desktop again, where its
    // frame's numbers put it.
    EXPECT_EQ(SetParent(child, nullptr), two);
    EXPECT_EQ(GetParent(child), nullptr);
    EXPECT_EQ(QVWin32ReadDesktopPixel(15, 15), Pixel(kFirst));
}

// A dialog box template in memory: the header, the title and each item on a
// double word, its class by ordinal or by name and its text.
class TemplateWriter {
public:
    TemplateWriter(const char16_t* title, short cx, short cy)
    {
        DLGTEMPLATE header { DWORD(WS_POPUP | WS_CAPTION), 0, 0, 5, 6, cx, cy };
        Bytes(&header, sizeof header);
        Word(0);
        Word(0);
        Text(title);
    }
    void Item(int id, WORD ordinal, const char16_t* class_name, const char16_t* text, short x, short y)
    {
        m_words.resize((m_words.size() + 1) / 2 * 2);
        DLGITEMTEMPLATE item { DWORD(WS_VISIBLE), 0, x, y, 40, 10, WORD(id) };
        Bytes(&item, sizeof item);
        if (class_name != nullptr) {
            Text(class_name);
        } else {
            Word(0xFFFF);
            Word(ordinal);
        }
        Text(text);
        Word(2); // creation data the dialog steps over
        Word(0x1234);
        reinterpret_cast<DLGTEMPLATE*>(m_words.data())->cdit++;
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Word(WORD word) { m_words.push_back(word); }
    void Text(const char16_t* text)
    {
        for (; *text != 0; ++text) Word(WORD(*text));
        Word(0);
    }
    void Bytes(const void* bytes, size_t size)
    {
        const size_t at = m_words.size();
        m_words.resize(at + size / 2);
        memcpy(m_words.data() + at, bytes, size);
    }
    std::vector<WORD> m_words;
};

struct DialogRun {
    std::vector<std::string> log;
    enum { kOk, kClose, kNothing } user { kOk };
};
DialogRun g_dialog;

std::string Narrow(const char16_t* text, UINT count)
{
    std::string narrow;
    for (UINT index = 0; index < count; index++) narrow += char(text[index]);
    return narrow;
}

INT_PTR CALLBACK RecordingDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        char16_t buffer[64];
        const int count = GetWindowTextW(dialog, buffer, 64);
        g_dialog.log.push_back("init " + Narrow(buffer, UINT(count)) + " " + std::to_string(lparam));
        return TRUE;
    }
    if (message == WM_COMMAND) {
        char16_t buffer[64];
        const UINT count = GetDlgItemTextW(dialog, 11, buffer, 64);
        g_dialog.log.push_back("command " + std::to_string(LOWORD(wparam)) + " " + Narrow(buffer, count) + " "
            + std::to_string(GetWindowLongPtrW(dialog, DWLP_USER)));
        EndDialog(dialog, LOWORD(wparam) == IDOK ? 42 : 7);
        return TRUE;
    }
    return FALSE;
}

void AnswerDialog(HWND dialog, void*)
{
    for (int id : { 10, 11, 12 }) {
        char16_t buffer[64];
        HWND item = GetDlgItem(dialog, id);
        const UINT count = GetDlgItemTextW(dialog, id, buffer, 64);
        RECT frame {};
        GetWindowRect(item, &frame);
        g_dialog.log.push_back("item " + std::to_string(id) + " " + Narrow(buffer, count) + " at "
            + std::to_string(frame.left) + "," + std::to_string(frame.top) + (GetParent(item) == dialog ? " child" : ""));
    }
    if (g_dialog.user == DialogRun::kOk) {
        SetDlgItemTextW(dialog, 11, u"typed");
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    } else if (g_dialog.user == DialogRun::kClose) {
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    }
}

// A dialog from a template in memory: its items are child windows with the
// template's identifiers, classes and texts, in dialog units; its procedure
// starts with the parameter, keeps its own slot, and ends it with a result;
// the desktop's user answers it, and one nobody answers is cancelled as a
// closed one is.
TEST_F(Win32Windows, DialogBoxesRunFromTemplatesAndEndWithTheirResult)
{
    TemplateWriter made(u"Asking", 100, 50);
    made.Item(10, 0x0082, nullptr, u"label", 4, 5);
    made.Item(11, 0, u"Edit", u"start", 4, 20);
    made.Item(12, 0x0080, nullptr, u"OK", 50, 30);
    QVWin32SetDialogAnswerer(AnswerDialog, nullptr);
    // The dialog at (10, 12) in pixels: its client area starts inside its
    // frame and caption, at (13, 38).
    const struct {
        int user;
        INT_PTR result;
        std::vector<std::string> log;
    } cases[] = {
        { DialogRun::kOk, 42,
            { "init Asking 77", "item 10 label at 21,48 child", "item 11 start at 21,78 child",
                "item 12 OK at 113,98 child", "command 1 typed 77" } },
        { DialogRun::kClose, 7,
            { "init Asking 77", "item 10 label at 21,48 child", "item 11 start at 21,78 child",
                "item 12 OK at 113,98 child", "command 2 start 77" } },
        { DialogRun::kNothing, 7,
            { "init Asking 77", "item 10 label at 21,48 child", "item 11 start at 21,78 child",
                "item 12 OK at 113,98 child", "command 2 start 77" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.user);
        g_dialog = DialogRun {};
        g_dialog.user = decltype(g_dialog.user)(c.user);
        EXPECT_EQ(DialogBoxIndirectParamW(nullptr, made.Get(), nullptr, RecordingDialog, 77), c.result);
        EXPECT_EQ(g_dialog.log, c.log);
    }
    // Without a user nobody answers: the dialog is cancelled.
    QVWin32SetDialogAnswerer(nullptr, nullptr);
    g_dialog = DialogRun {};
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, made.Get(), nullptr, RecordingDialog, 5), 7);
    EXPECT_EQ(g_dialog.log, (std::vector<std::string> { "init Asking 5", "command 2 start 5" }));
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, made.Get(), nullptr, nullptr, 0), -1);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, nullptr, RecordingDialog, 0), -1);
    EXPECT_EQ(GetDlgItem(nullptr, 10), nullptr);
}

} // namespace

namespace {

// Whether anything can still reach the thread's windows: the run loop ends a
// windowed run on the headless desktop once nothing can.
TEST_F(Win32Windows, InputCanArriveWhileATimerMessageOrMessageWindowRemains)
{
    unsetenv("QV_WIN32_INPUT");
    // A wait reads the (absent) timed input once; until then it may come.
    EXPECT_TRUE(QVWin32InputCanArrive());
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
    EXPECT_FALSE(QVWin32InputCanArrive());

    HWND window = Open(100, 100, 50, 50);
    Pump();
    EXPECT_FALSE(QVWin32InputCanArrive()) << "a shown, painted window alone waits for ever";
    SetTimer(window, 3, 1000, nullptr);
    EXPECT_TRUE(QVWin32InputCanArrive()) << "a timer not yet due";
    KillTimer(window, 3);
    EXPECT_FALSE(QVWin32InputCanArrive());
    PostMessageW(window, WM_USER, 1, 0);
    EXPECT_TRUE(QVWin32InputCanArrive()) << "a posted message";
    Pump();
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_TRUE(QVWin32InputCanArrive()) << "a paint";
    Pump();
    EXPECT_FALSE(QVWin32InputCanArrive());
    HWND messages = CreateWindowExW(0, u"PlainClass", u"news", 0, 0, 0, 0, 0, HWND_MESSAGE,
        nullptr, nullptr, nullptr);
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(QVWin32InputCanArrive()) << "a message-only window";
    DestroyWindow(messages);
    EXPECT_FALSE(QVWin32InputCanArrive());
    DestroyWindow(window);
}

} // namespace
