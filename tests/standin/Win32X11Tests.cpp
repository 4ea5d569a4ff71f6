// The stand-in's desktop shown on an X display (a virtual server started for
// each test): the screen shows what the desktop composes, windows shaped and
// blended; input through the display's XTEST gives the messages that the
// same input injected headless gives; the display's frame changes and close
// requests reach the window; a missing display refuses windows.

#include "TestPng.h"
#include "XvfbDisplay.h"

#include <QVWin32Testing.h>
#include <shellapi.h>
#include <windows.h>
#include <wingdi.h>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

std::vector<std::string> g_received;

std::string Describe(UINT message, WPARAM wparam, LPARAM lparam)
{
    const char* name = nullptr;
    switch (message) {
    case WM_KEYDOWN:
        name = "KEYDOWN";
        break;
    case WM_KEYUP:
        name = "KEYUP";
        break;
    case WM_SYSKEYDOWN:
        name = "SYSKEYDOWN";
        break;
    case WM_SYSKEYUP:
        name = "SYSKEYUP";
        break;
    case WM_CHAR:
        name = "CHAR";
        break;
    case WM_SYSCHAR:
        name = "SYSCHAR";
        break;
    case WM_MOUSEMOVE:
        name = "MOVE";
        break;
    case WM_LBUTTONDOWN:
        name = "LDOWN";
        break;
    case WM_LBUTTONUP:
        name = "LUP";
        break;
    case WM_LBUTTONDBLCLK:
        name = "LDBL";
        break;
    case WM_RBUTTONDOWN:
        name = "RDOWN";
        break;
    case WM_RBUTTONUP:
        name = "RUP";
        break;
    case WM_MOUSEWHEEL:
        name = "WHEEL";
        break;
    case WM_CLOSE:
        name = "CLOSE";
        break;
    case WM_SIZE:
        name = "SIZE";
        break;
    case WM_MOVE:
        name = "MOVEWINDOW";
        break;
    case WM_ACTIVATEAPP:
        name = "ACTIVATEAPP";
        break;
    default:
        return "";
    }
    char text[96];
    snprintf(text, sizeof text, "%s %#llx %#llx", name, static_cast<unsigned long long>(wparam),
        static_cast<unsigned long long>(uint32_t(lparam)));
    return text;
}

// The client area in the colour the window's user data holds, with a
// square of another colour at its corner.
void PaintClient(HWND window, HDC context)
{
    RECT client;
    GetClientRect(window, &client);
    HBRUSH fill = CreateSolidBrush(COLORREF(GetWindowLongW(window, GWL_USERDATA)));
    FillRect(context, &client, fill);
    DeleteObject(fill);
    RECT corner = { 10, 10, 40, 30 };
    HBRUSH mark = CreateSolidBrush(RGB(20, 20, 160));
    FillRect(context, &corner, mark);
    DeleteObject(mark);
}

// Paints its client area and records the input it is given.
LRESULT CALLBACK Painter(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    std::string text = Describe(message, wparam, lparam);
    if (!text.empty()) g_received.push_back(text);
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        PaintClient(window, context);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wparam, lparam);
}

// Takes the messages that arrive within the time, as a message loop does.
void Pump(int milliseconds)
{
    DWORD start = GetTickCount();
    while (int(GetTickCount() - start) < milliseconds) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool RegisterPainter()
{
    WNDCLASSW info = {};
    info.style = CS_DBLCLKS;
    info.lpfnWndProc = Painter;
    info.lpszClassName = u"PainterClass";
    return RegisterClassW(&info) != 0;
}

HWND Open(int x, int y, int width, int height, COLORREF colour, DWORD style = WS_POPUP,
    DWORD ex_style = 0)
{
    HWND window = CreateWindowExW(ex_style, u"PainterClass", u"shown", style, x, y, width, height,
        nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    SetWindowLongW(window, GWL_USERDATA, LONG(colour));
    ShowWindow(window, SW_SHOW);
    return window;
}

void UseBackend(const char* name, const std::string& display)
{
    QVWin32ResetDesktop();
    if (name != nullptr)
        setenv("QV_WIN32_BACKEND", name, 1);
    else
        unsetenv("QV_WIN32_BACKEND");
    setenv("DISPLAY", display.c_str(), 1);
}

class Win32X11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = std::make_unique<QVXvfbDisplay>(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(m_display->Started()) << m_display->Failure();
        UseBackend("x11", m_display->Name());
        ASSERT_TRUE(RegisterPainter());
        g_received.clear();
    }
    void TearDown() override
    {
        QVWin32ResetDesktop();
        unsetenv("QV_WIN32_BACKEND");
        m_display.reset();
    }
    // Pumps until the display shows the pixel at the point (or a second
    // passes).
    bool WaitForPixel(int x, int y, uint32_t pixel)
    {
        for (int tries = 0; tries < 50; tries++) {
            Pump(20);
            if (m_display->Read(x, y, 1, 1)[0] == pixel) return true;
        }
        return false;
    }
    std::unique_ptr<QVXvfbDisplay> m_display;
};

uint32_t Opaque(COLORREF colour)
{
    return 0xFF000000u | (uint32_t(GetRValue(colour)) << 16) | (uint32_t(GetGValue(colour)) << 8)
        | GetBValue(colour);
}

std::string GoldenPath(const std::string& name)
{
    return std::string(QV_STANDIN_GOLDEN_DIR) + "/" + name + ".png";
}

::testing::AssertionResult MatchesGolden(
    const std::vector<uint32_t>& pixels, int width, int height, const std::string& name)
{
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t index = 0; index < pixels.size(); index++) {
        rgba[index * 4] = uint8_t(pixels[index] >> 16);
        rgba[index * 4 + 1] = uint8_t(pixels[index] >> 8);
        rgba[index * 4 + 2] = uint8_t(pixels[index]);
        rgba[index * 4 + 3] = 255;
    }
    std::string path = GoldenPath(name);
    if (getenv("QV_UPDATE_GOLDEN") != nullptr) {
        QVTestWritePng(path, uint32_t(width), uint32_t(height), rgba);
        return ::testing::AssertionSuccess();
    }
    uint32_t golden_width = 0, golden_height = 0;
    std::vector<uint8_t> golden;
    if (!QVTestReadPng(path, golden_width, golden_height, golden))
        return ::testing::AssertionFailure() << "no golden " << path;
    if (int(golden_width) != width || int(golden_height) != height)
        return ::testing::AssertionFailure()
            << "the golden is " << golden_width << "x" << golden_height;
    size_t differing = 0;
    for (size_t index = 0; index < rgba.size(); index++)
        if (rgba[index] != golden[index]) differing++;
    if (differing == 0) return ::testing::AssertionSuccess();
    QVTestWritePng(name + "-actual.png", uint32_t(width), uint32_t(height), rgba);
    return ::testing::AssertionFailure()
        << differing << " channels differ from " << path << " (actual: " << name << "-actual.png)";
}

TEST_F(Win32X11, TheScreenShowsWhatTheDesktopComposes)
{
    // A captioned window, a layered one at half opacity over it and one
    // shaped as an L by its region.
    HWND framed = Open(40, 30, 300, 220, RGB(230, 120, 40), WS_OVERLAPPEDWINDOW);
    HWND blended = Open(220, 150, 200, 150, RGB(40, 200, 90), WS_POPUP, WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(blended, 0, 128, LWA_ALPHA));
    HWND shaped = Open(440, 260, 160, 160, RGB(200, 40, 160));
    HRGN region = CreateRectRgn(0, 0, 160, 60);
    HRGN stem = CreateRectRgn(0, 60, 60, 160);
    CombineRgn(region, region, stem, RGN_OR);
    DeleteObject(stem);
    SetWindowRgn(shaped, region, TRUE);
    ASSERT_TRUE(WaitForPixel(520, 290, Opaque(RGB(200, 40, 160))));
    Pump(100);
    std::vector<uint32_t> shown = m_display->Read(0, 0, kScreenWidth, kScreenHeight);
    std::vector<uint32_t> composed(shown.size());
    ASSERT_TRUE(QVWin32ReadDesktop(0, 0, kScreenWidth, kScreenHeight, composed.data()));
    // Inside the windows the screen has the desktop's pixels; around them
    // the display's own black root, and the cut-out corner of the shaped
    // window lets it through.
    uint32_t desktop = QVWin32ReadDesktopPixel(5, 5);
    size_t differing = 0;
    for (size_t index = 0; index < shown.size(); index++) {
        uint32_t expected
            = composed[index] == desktop ? 0xFF000000u : composed[index] | 0xFF000000u;
        if (shown[index] != expected) differing++;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(shown[size_t(380) * kScreenWidth + 560], 0xFF000000u); // outside the L
    EXPECT_TRUE(MatchesGolden(shown, kScreenWidth, kScreenHeight, "x11-desktop"));
    // Hidden, moved and destroyed windows follow.
    ShowWindow(blended, SW_HIDE);
    SetWindowPos(framed, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    DestroyWindow(shaped);
    ASSERT_TRUE(WaitForPixel(300, 200, Opaque(RGB(230, 120, 40))));
    EXPECT_EQ(m_display->Read(520, 290, 1, 1)[0], 0xFF000000u);
    EXPECT_EQ(m_display->Read(330, 240, 1, 1)[0], 0xFF000000u);
}

// One step of input: a move, a button or a key (its key symbol on the
// display, its virtual key on the desktop).
struct InputStep {
    enum Kind { Move, Button, Key } kind;
    int a;
    int b;
    unsigned long symbol;
    bool down;
};

std::vector<std::string> RunSteps(const std::vector<InputStep>& steps, QVXvfbDisplay* display)
{
    g_received.clear();
    for (const InputStep& step : steps) {
        switch (step.kind) {
        case InputStep::Move:
            if (display != nullptr)
                display->Move(step.a, step.b);
            else
                QVWin32InjectMouseMove(step.a, step.b, 0);
            break;
        case InputStep::Button:
            if (display != nullptr)
                display->Button(unsigned(step.a), step.down);
            else if (step.a >= 4) {
                if (step.down) QVWin32InjectWheel(FALSE, step.a == 4 ? 120 : -120, 0);
            } else
                QVWin32InjectButton(step.a, step.down, 0);
            break;
        case InputStep::Key:
            if (display != nullptr)
                display->Key(step.symbol, step.down);
            else
                QVWin32InjectKey(unsigned(step.a), step.b != 0, step.down, 0);
            break;
        }
        Pump(display != nullptr ? 40 : 1);
    }
    Pump(display != nullptr ? 100 : 1);
    std::vector<std::string> received = g_received;
    return received;
}

TEST_F(Win32X11, InputThroughTheDisplayGivesTheMessagesOfInjectedInput)
{
    const std::vector<InputStep> steps = {
        { InputStep::Move, 100, 90, 0, false },
        { InputStep::Move, 130, 95, 0, false },
        // A click, then a double click.
        { InputStep::Button, 1, 0, 0, true },
        { InputStep::Button, 1, 0, 0, false },
        { InputStep::Button, 1, 0, 0, true },
        { InputStep::Button, 1, 0, 0, false },
        { InputStep::Button, 3, 0, 0, true },
        { InputStep::Button, 3, 0, 0, false },
        { InputStep::Button, 4, 0, 0, true },
        { InputStep::Button, 4, 0, 0, false },
        // A letter, a shifted letter, Return, an arrow (an extended key),
        // Alt with a letter (the system-key forms), Control with a letter.
        { InputStep::Key, 'A', 0, XK_a, true },
        { InputStep::Key, 'A', 0, XK_a, false },
        { InputStep::Key, VK_LSHIFT, 0, XK_Shift_L, true },
        { InputStep::Key, 'B', 0, XK_b, true },
        { InputStep::Key, 'B', 0, XK_b, false },
        { InputStep::Key, VK_LSHIFT, 0, XK_Shift_L, false },
        { InputStep::Key, VK_RETURN, 0, XK_Return, true },
        { InputStep::Key, VK_RETURN, 0, XK_Return, false },
        { InputStep::Key, VK_LEFT, 1, XK_Left, true },
        { InputStep::Key, VK_LEFT, 1, XK_Left, false },
        { InputStep::Key, VK_LMENU, 0, XK_Alt_L, true },
        { InputStep::Key, 'F', 0, XK_f, true },
        { InputStep::Key, 'F', 0, XK_f, false },
        { InputStep::Key, VK_LMENU, 0, XK_Alt_L, false },
        { InputStep::Key, VK_LCONTROL, 0, XK_Control_L, true },
        { InputStep::Key, 'C', 0, XK_c, true },
        { InputStep::Key, 'C', 0, XK_c, false },
        { InputStep::Key, VK_LCONTROL, 0, XK_Control_L, false },
        { InputStep::Key, VK_OEM_1, 0, XK_semicolon, true },
        { InputStep::Key, VK_OEM_1, 0, XK_semicolon, false },
        // The right Alt comes as the system sends it, which the layout
        // makes AltGr: with Q it types "@".
        { InputStep::Key, VK_RMENU, 1, XK_Alt_R, true },
        { InputStep::Key, 'Q', 0, XK_q, true },
        { InputStep::Key, 'Q', 0, XK_q, false },
        { InputStep::Key, VK_RMENU, 1, XK_Alt_R, false },
    };
    // Headless first: the same window, the input injected.
    UseBackend(nullptr, m_display->Name());
    ASSERT_TRUE(RegisterPainter());
    ASSERT_TRUE(QVWin32SetKeyboardLayout("us-altgr"));
    Open(50, 50, 300, 200, RGB(90, 90, 90));
    Pump(1);
    std::vector<std::string> injected = RunSteps(steps, nullptr);
    ASSERT_FALSE(injected.empty());

    UseBackend("x11", m_display->Name());
    ASSERT_TRUE(RegisterPainter());
    ASSERT_TRUE(QVWin32SetKeyboardLayout("us-altgr"));
    Open(50, 50, 300, 200, RGB(90, 90, 90));
    ASSERT_TRUE(WaitForPixel(200, 200, Opaque(RGB(90, 90, 90))));
    std::vector<std::string> shown = RunSteps(steps, m_display.get());
    EXPECT_EQ(shown, injected);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "CHAR 0x40 0x100001"), shown.end())
        << "AltGr with Q types @";
}

// A child window shows on the display inside its parent, clipped to it, and
// a click on it through the display reaches the child's own procedure in its
// client coordinates.
TEST_F(Win32X11, ChildWindowsShowInTheirParentAndTakeTheirClicks)
{
    HWND parent = Open(50, 50, 300, 200, RGB(90, 90, 90));
    HWND child = CreateWindowExW(0, u"PainterClass", u"", WS_CHILD, 200, 150, 200, 100, parent,
        nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    SetWindowLongW(child, GWL_USERDATA, LONG(RGB(200, 180, 20)));
    ShowWindow(child, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(WaitForPixel(300, 230, Opaque(RGB(200, 180, 20))));
    EXPECT_EQ(m_display->Read(290, 240, 1, 1)[0], Opaque(RGB(200, 180, 20)));
    EXPECT_EQ(m_display->Read(360, 230, 1, 1)[0], 0xFF000000u) << "clipped by the parent";
    EXPECT_EQ(m_display->Read(100, 100, 1, 1)[0], Opaque(RGB(90, 90, 90)));
    const std::vector<InputStep> click = {
        { InputStep::Move, 300, 230, 0, false },
        { InputStep::Button, 1, 0, 0, true },
        { InputStep::Button, 1, 0, 0, false },
    };
    std::vector<std::string> received = RunSteps(click, m_display.get());
    // 300,230 on the screen is 50,30 in the child (at 250,200).
    EXPECT_NE(std::find(received.begin(), received.end(), "LDOWN 0x1 0x1e0032"), received.end())
        << ::testing::PrintToString(received);
    EXPECT_EQ(GetActiveWindow(), parent);
}

TEST_F(Win32X11, FrameChangesAndCloseRequestsOfTheDisplayReachTheWindow)
{
    HWND window = Open(100, 100, 200, 150, RGB(10, 150, 150));
    ASSERT_TRUE(WaitForPixel(150, 200, Opaque(RGB(10, 150, 150))));
    g_received.clear();
    ASSERT_TRUE(m_display->Configure(150, 200, 60, 70, 250, 180));
    Pump(200);
    RECT frame;
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, 60);
    EXPECT_EQ(frame.top, 70);
    EXPECT_EQ(frame.right, 310);
    EXPECT_EQ(frame.bottom, 250);
    EXPECT_EQ(g_received, std::vector<std::string>({ "SIZE 0 0xb400fa", "MOVEWINDOW 0 0x46003c" }));
    // What the window then paints fills its new size on the screen.
    EXPECT_TRUE(WaitForPixel(300, 240, Opaque(RGB(10, 150, 150))));
    g_received.clear();
    ASSERT_TRUE(m_display->RequestClose(100, 100));
    Pump(200);
    EXPECT_EQ(g_received, std::vector<std::string>({ "CLOSE 0 0" }));
    EXPECT_TRUE(IsWindow(window));
}

// What the screen shows over a window's frame against what the desktop
// composes there: the count of pixels that differ.
size_t DifferingPixels(QVXvfbDisplay& display, int x, int y, int width, int height)
{
    std::vector<uint32_t> shown = display.Read(x, y, width, height);
    std::vector<uint32_t> composed(shown.size());
    if (!QVWin32ReadDesktop(x, y, width, height, composed.data())) return shown.size();
    size_t differing = 0;
    for (size_t index = 0; index < shown.size(); index++)
        if (shown[index] != (composed[index] | 0xFF000000u)) differing++;
    return differing;
}

TEST_F(Win32X11, ChangedRowsAndUncoveredPartsShowTheWindowsPixels)
{
    HWND window = Open(40, 30, 300, 200, RGB(230, 120, 40));
    ASSERT_TRUE(WaitForPixel(200, 130, Opaque(RGB(230, 120, 40))));
    // Bands drawn in turn: each shows, and the rows around it keep what they
    // showed; a band drawn back to the window's colour shows that again.
    const struct {
        RECT band;
        COLORREF colour;
    } draws[] = {
        { { 0, 100, 300, 110 }, RGB(20, 200, 60) },
        { { 50, 0, 60, 200 }, RGB(200, 20, 60) },
        { { 0, 100, 300, 110 }, RGB(230, 120, 40) },
    };
    for (const auto& each : draws) {
        HDC context = GetDC(window);
        HBRUSH brush = CreateSolidBrush(each.colour);
        FillRect(context, &each.band, brush);
        DeleteObject(brush);
        ReleaseDC(window, context);
        ASSERT_TRUE(WaitForPixel(40 + each.band.left, 30 + each.band.top, Opaque(each.colour)));
        EXPECT_EQ(DifferingPixels(*m_display, 40, 30, 300, 200), 0u);
    }
    // A window of another client over it, then gone: what it covered is put
    // again from what was last put.
    unsigned long cover = m_display->Cover(100, 80, 120, 90);
    ASSERT_NE(cover, 0u);
    EXPECT_EQ(m_display->Read(150, 120, 1, 1)[0], 0xFFFFFFFFu);
    m_display->Uncover(cover);
    ASSERT_TRUE(WaitForPixel(150, 120, Opaque(RGB(230, 120, 40))));
    EXPECT_EQ(DifferingPixels(*m_display, 40, 30, 300, 200), 0u);
}

// The program is told when the user turns to another client's window and
// when a click brings it back.
TEST_F(Win32X11, TheFocusGoingToAnotherClientDeactivatesTheProgram)
{
    HWND window = Open(40, 30, 300, 200, RGB(230, 120, 40));
    ASSERT_TRUE(WaitForPixel(100, 100, Opaque(RGB(230, 120, 40))));
    Pump(100);
    ASSERT_EQ(GetActiveWindow(), window);
    auto activations = [] {
        std::vector<std::string> found;
        for (const std::string& each : g_received)
            if (each.rfind("ACTIVATEAPP", 0) == 0) found.push_back(each);
        return found;
    };
    g_received.clear();
    unsigned long other = m_display->Cover(500, 400, 100, 100);
    ASSERT_NE(other, 0u);
    m_display->Focus(other);
    for (int tries = 0; tries < 50 && GetActiveWindow() != nullptr; tries++)
        Pump(20);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(activations(), std::vector<std::string>({ "ACTIVATEAPP 0 0" }));
    g_received.clear();
    m_display->Move(100, 100);
    m_display->Button(1, true);
    m_display->Button(1, false);
    for (int tries = 0; tries < 50 && GetActiveWindow() != window; tries++)
        Pump(20);
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(activations(), std::vector<std::string>({ "ACTIVATEAPP 0x1 0" }));
    m_display->Uncover(other);
    DestroyWindow(window);
}

// Messages of the notification area's icon that reach its owner.
std::vector<std::string> g_iconMessages;

LRESULT CALLBACK IconOwner(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_USER + 1) g_iconMessages.push_back(std::to_string(wparam) + " " + std::to_string(lparam));
    return DefWindowProcW(window, message, wparam, lparam);
}

// A square icon of one colour.
HICON SquareIcon(COLORREF colour)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (color == nullptr) return nullptr;
    for (int index = 0; index < 32 * 32; index++)
        static_cast<uint32_t*>(bits)[index] = Opaque(colour);
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
    ICONINFO icon = {};
    icon.fIcon = TRUE;
    icon.hbmMask = mask;
    icon.hbmColor = color;
    HICON made = CreateIconIndirect(&icon);
    DeleteObject(color);
    DeleteObject(mask);
    return made;
}

// With a system tray running, the notification area's icon docks in it,
// shows its picture there, and its clicks reach the owner as the icon's
// callback message.
TEST_F(Win32X11, TheNotificationAreasIconDocksInTheTrayAndTakesClicks)
{
    unsigned long tray = m_display->BecomeTray(500, 400);
    ASSERT_NE(tray, 0u);
    WNDCLASSW info = {};
    info.lpfnWndProc = IconOwner;
    info.lpszClassName = u"IconOwnerClass";
    ASSERT_NE(RegisterClassW(&info), 0);
    HWND owner = CreateWindowExW(
        0, u"IconOwnerClass", u"owner", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    NOTIFYICONDATAW data = {};
    data.cbSize = 956;
    data.hWnd = owner;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_USER + 1;
    data.hIcon = SquareIcon(RGB(200, 30, 40));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    Pump(50);
    unsigned long icon = m_display->TakeDockRequest(tray, 2000);
    ASSERT_NE(icon, 0u);
    QVWin32NotifyIconRecord record {};
    ASSERT_TRUE(QVWin32GetNotifyIcon(owner, 1, &record));
    EXPECT_TRUE(record.docked);
    m_display->Embed(tray, icon, 10, 4);
    ASSERT_TRUE(WaitForPixel(526, 420, Opaque(RGB(200, 30, 40))));
    // A new picture shows in place.
    data.hIcon = SquareIcon(RGB(20, 60, 210));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    ASSERT_TRUE(WaitForPixel(526, 420, Opaque(RGB(20, 60, 210))));
    // A click, then a double click.
    g_iconMessages.clear();
    m_display->Move(526, 420);
    for (int pass = 0; pass < 2; pass++) {
        m_display->Button(1, true);
        m_display->Button(1, false);
    }
    m_display->Button(3, true);
    m_display->Button(3, false);
    for (int tries = 0; tries < 100 && g_iconMessages.size() < 6; tries++)
        Pump(20);
    const std::string left_down = "1 " + std::to_string(WM_LBUTTONDOWN),
                      left_up = "1 " + std::to_string(WM_LBUTTONUP),
                      left_double = "1 " + std::to_string(WM_LBUTTONDBLCLK);
    EXPECT_EQ(g_iconMessages,
        std::vector<std::string>({ left_down, left_up, left_double, left_up,
            "1 " + std::to_string(WM_RBUTTONDOWN), "1 " + std::to_string(WM_RBUTTONUP) }));
    // Removed, it leaves the tray.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_TRUE(WaitForPixel(526, 420, 0xFFFFFFFFu));
    DestroyWindow(owner);
}

// Paints the window in the colour at once, outside a paint.
void Repaint(HWND window, COLORREF colour)
{
    SetWindowLongW(window, GWL_USERDATA, LONG(colour));
    HDC context = GetDC(window);
    PaintClient(window, context);
    ReleaseDC(window, context);
}

// A plain window's pixels go to the screen from its own surface, framed or
// not; a child shown in it, a blend or a size change make it show what the
// desktop composes, and it shows the right pixels at each turn.
TEST_F(Win32X11, APlainWindowShowsItsPixelsThroughEachChangeOfWhatItHolds)
{
    for (DWORD style : { DWORD(WS_POPUP), DWORD(WS_OVERLAPPEDWINDOW) }) {
        SCOPED_TRACE(style == WS_POPUP ? "popup" : "framed");
        HWND window = Open(40, 30, 300, 200, RGB(230, 120, 40), style);
        HWND neighbour = Open(300, 150, 200, 150, RGB(40, 60, 200));
        HWND child = CreateWindowExW(0, u"PainterClass", u"", WS_CHILD, 100, 80, 150, 60, window,
            nullptr, nullptr, nullptr);
        ASSERT_NE(child, nullptr);
        SetWindowLongW(child, GWL_USERDATA, LONG(RGB(200, 180, 20)));
        // Each change, a point of the client area and the colour it shows
        // (0: what the desktop composes there).
        const struct {
            const char* step;
            std::function<void()> change;
            POINT at;
            COLORREF colour;
        } steps[] = {
            { "shown", [] {}, { 60, 50 }, RGB(230, 120, 40) },
            { "a child shown", [&] { ShowWindow(child, SW_SHOWNOACTIVATE); }, { 160, 110 },
                RGB(200, 180, 20) },
            { "the child hidden, the window repainted", [&] {
                 ShowWindow(child, SW_HIDE);
                 Repaint(window, RGB(20, 160, 60));
             },
                { 160, 110 }, RGB(20, 160, 60) },
            // Rows as the desktop last composed them before the window
            // showed its surface alone, all in one change: they show again.
            { "repainted as before, the child shown", [&] {
                 Repaint(window, RGB(230, 120, 40));
                 ShowWindow(child, SW_SHOWNOACTIVATE);
             },
                { 60, 50 }, RGB(230, 120, 40) },
            { "the child hidden, sized", [&] {
                 ShowWindow(child, SW_HIDE);
                 SetWindowPos(window, HWND_TOP, 0, 0, 420, 260, SWP_NOMOVE);
             },
                { 380, 200 }, RGB(230, 120, 40) },
            { "blended", [&] {
                 SetWindowLongW(window, GWL_EXSTYLE, WS_EX_LAYERED);
                 SetLayeredWindowAttributes(window, 0, 128, LWA_ALPHA);
                 SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                 SetWindowPos(neighbour, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
             },
                { 60, 50 }, 0 },
            { "opaque again", [&] { SetWindowLongW(window, GWL_EXSTYLE, 0); }, { 60, 50 },
                RGB(230, 120, 40) },
        };
        for (const auto& each : steps) {
            each.change();
            POINT at = each.at;
            ClientToScreen(window, &at);
            uint32_t wanted = each.colour != 0 ? Opaque(each.colour) : 0;
            if (wanted == 0) {
                Pump(200);
                wanted = QVWin32ReadDesktopPixel(at.x, at.y) | 0xFF000000u;
            }
            EXPECT_TRUE(WaitForPixel(at.x, at.y, wanted)) << each.step;
            Pump(60);
            RECT frame;
            GetWindowRect(window, &frame);
            EXPECT_EQ(DifferingPixels(*m_display, frame.left, frame.top, frame.right - frame.left,
                          frame.bottom - frame.top),
                0u)
                << each.step;
        }
        DestroyWindow(window);
        DestroyWindow(neighbour);
    }
}

// A copy into a tall window shows on the screen a band at a time as it is
// made; what was drawn before it and after it, outside its rows, shows too.
TEST_F(Win32X11, ACopyOfManyRowsShowsWithWhatWasDrawnAroundIt)
{
    constexpr int kWidth = 600, kHeight = 460, kCopied = 450;
    HWND window = Open(10, 10, kWidth, kHeight, RGB(230, 120, 40));
    ASSERT_TRUE(WaitForPixel(300, 200, Opaque(RGB(230, 120, 40))));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kCopied;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    auto* pixels = static_cast<uint32_t*>(bits);
    // With drawing before the copy (in rows it does not reach), with drawing
    // after it (a square in it), and alone.
    enum Around { Before, After, Alone };
    for (Around around : { Before, After, Alone }) {
        SCOPED_TRACE(around == Before ? "before" : around == After ? "after" : "alone");
        // Each row its own colour, so that a band put in the wrong place
        // shows.
        for (int y = 0; y < kCopied; y++)
            std::fill(pixels + size_t(y) * kWidth, pixels + size_t(y + 1) * kWidth,
                0xFF000000u | uint32_t(y * 37 + around * 90) << 8 | uint32_t(y & 0xFF));
        HBRUSH red = CreateSolidBrush(RGB(200, 20, 20 + around * 50));
        if (around == Before) {
            HDC context = GetDC(window);
            RECT above = { 0, 0, kWidth, kHeight - kCopied };
            FillRect(context, &above, red);
            ReleaseDC(window, context);
        }
        HDC context = GetDC(window);
        ASSERT_TRUE(BitBlt(context, 0, kHeight - kCopied, kWidth, kCopied, memory, 0, 0, SRCCOPY));
        RECT square = { 100, 300, 160, 340 };
        if (around == After) FillRect(context, &square, red);
        ReleaseDC(window, context);
        DeleteObject(red);
        uint32_t last_row = pixels[size_t(kCopied - 1) * kWidth];
        ASSERT_TRUE(WaitForPixel(130, 10 + kHeight - 1, last_row));
        Pump(60);
        EXPECT_EQ(DifferingPixels(*m_display, 10, 10, kWidth, kHeight), 0u);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

TEST(Win32X11Display, AMissingDisplayRefusesWindowsSayingWhy)
{
    for (const char* display : { "", ":65000" }) {
        UseBackend("x11", display);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(RegisterPainter()) << display;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind("QV_WIN32_BACKEND=x11: ", 0), 0u) << said;
        EXPECT_NE(
            said.find(*display != 0 ? "cannot open the display \":65000\"" : "DISPLAY is not set"),
            std::string::npos)
            << said;
    }
    QVWin32ResetDesktop();
    unsetenv("QV_WIN32_BACKEND");
}

} // namespace
