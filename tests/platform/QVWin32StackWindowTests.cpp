// Stacks in windows of the headless desktop: each mode's window has its
// styles, shows where the stack is and what it drew, and goes when the
// stack closes.

#include "MessageTestSupport.h"

#include "QVWin32Screen.h"
#include "QVWin32StackWindows.h"

#include "QVCard.h"
#include "QVContext.h"
#include "QVDispatcher.h"
#include "QVExecContext.h"
#include "QVEngineStartup.h"
#include "QVGlobals.h"
#include "QVInterfaceRows.h"
#include "QVRedraw.h"
#include "QVStack.h"
#include "QVStackList.h"
#include "QVStackView.h"
#include "QVStackWindow.h"

#include "QVGraphicsLayer.h"
#include "QVImage.h"
#include "QVImageBitmap.h"
#include "QVImages.h"
#include "QVPNGImage.h"

#include "QVByteStream.h"
#include "QVMemory.h"

#include <QVWin32Testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// The Windows screen as the engine's screen while a test runs.
struct WindowedScreen {
    WindowedScreen()
    {
        QVWin32ResetDesktop();
        saved = g_screen;
        opened = screen.Open();
        g_screen = &screen;
    }
    ~WindowedScreen()
    {
        g_screen = saved;
        screen.Close(true);
        QVWin32ResetDesktop();
    }
    QVWin32Screen screen;
    void* saved { nullptr };
    bool opened { false };
};

TEST(Win32StackWindows, EachModeOpensInAWindowWithItsStyles)
{
    struct Case {
        uint32_t mode;
        uint32_t style; // without WS_CLIPSIBLINGS, WS_CLIPCHILDREN and WS_VISIBLE
        uint32_t ex_style;
    };
    // A new stack is resizable with the title, menu, minimize, maximize and
    // close decorations.
    const Case cases[] = {
        { kQVStackModeEditable, 0x00CF0000, 0 },
        { kQVStackModeModeless, 0x80CF0800, 0x80 },
        { kQVStackModePalette, 0x00CF0000, 0x80 },
        { kQVStackModePopup, 0x80000000, 0x88 },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.mode);
        WindowedScreen windowed;
        ASSERT_TRUE(windowed.opened);
        QVRectangle saved_display = QVStackViewGetDisplay();
        QVStackViewSetDisplay({ 0, 0, 1920, 1040 });
        message_test::MessageTree tree { "", "" };
        tree.stack->SetRectValue({ 300, 200, 200, 100 });
        tree.card->SetRectValue({ 0, 0, 200, 100 });
        tree.stack->AppendCard(tree.card);
        ASSERT_EQ(tree.stack->OpenInMode(tree.stack->GetRect(), each.mode, nullptr, 0, 0), 1u);
        QVRedrawMarkPending();
        QVEngineFlushPending(kQVPendingWorkRedraw);
        QVStackWindowRecord* record = tree.stack->GetWindow();
        ASSERT_NE(record, nullptr);
        HWND window = reinterpret_cast<HWND>(record->native);
        ASSERT_TRUE(IsWindow(window));
        EXPECT_TRUE(IsWindowVisible(window));
        uint32_t style = uint32_t(GetWindowLongA(window, GWL_STYLE))
            & ~uint32_t(WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE);
        EXPECT_EQ(style, each.style);
        EXPECT_EQ(uint32_t(GetWindowLongA(window, GWL_EXSTYLE)), each.ex_style);
        EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA), LONG(record->mode));
        // The content stands at the window's rectangle and shows what the
        // stack drew there.
        RECT client;
        GetClientRect(window, &client);
        POINT corner = { 0, 0 };
        ClientToScreen(window, &corner);
        EXPECT_EQ(corner.x, record->rect.x);
        EXPECT_EQ(corner.y, record->rect.y);
        EXPECT_EQ(client.right, record->rect.width);
        POINT middle = { corner.x + client.right / 2, corner.y + client.bottom / 2 };
        EXPECT_EQ(WindowFromPoint(middle), window);
        ASSERT_NE(record->surface, nullptr);
        EXPECT_EQ(QVWin32ReadDesktopPixel(middle.x, middle.y) & 0xFFFFFFu,
            record->surface->GetPixel(uint32_t(client.right / 2), uint32_t(client.bottom / 2))
                & 0xFFFFFFu);
        QVRedrawForceUnlockScreen();
        tree.stack->Close();
        EXPECT_FALSE(IsWindowVisible(window));
        tree.card->RemoveFrom(tree.stack->CardsRing());
        QVStackViewSetDisplay(saved_display);
    }
}

// Each pixel of the window's client area as the desktop shows it is the
// stack's surface pixel there.
void ExpectWindowShowsSurface(HWND window, const QVStackWindowRecord& record)
{
    RECT client;
    GetClientRect(window, &client);
    POINT corner = { 0, 0 };
    ClientToScreen(window, &corner);
    int wrong = 0;
    for (int y = 0; y < client.bottom; y++)
        for (int x = 0; x < client.right; x++)
            if ((QVWin32ReadDesktopPixel(corner.x + x, corner.y + y) & 0xFFFFFFu)
                != (record.surface->GetPixel(uint32_t(x), uint32_t(y)) & 0xFFFFFFu))
                wrong++;
    EXPECT_EQ(wrong, 0);
}

QVColor Rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    QVColor color {};
    color.red = uint16_t(red * 257);
    color.green = uint16_t(green * 257);
    color.blue = uint16_t(blue * 257);
    return color;
}

TEST(Win32StackWindows, APaintOfPartOfTheStackReachesTheWindowWithTheRestAsItWas)
{
    WindowedScreen windowed;
    ASSERT_TRUE(windowed.opened);
    QVRectangle saved_display = QVStackViewGetDisplay();
    QVStackViewSetDisplay({ 0, 0, 1920, 1040 });
    message_test::MessageTree tree { "", "" };
    tree.stack->SetRectValue({ 300, 200, 200, 100 });
    tree.card->SetRectValue({ 0, 0, 200, 100 });
    tree.stack->AppendCard(tree.card);
    ASSERT_EQ(
        tree.stack->OpenInMode(tree.stack->GetRect(), kQVStackModeEditable, nullptr, 0, 0), 1u);
    QVRedrawMarkPending();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    QVStackWindowRecord* record = tree.stack->GetWindow();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->surface, nullptr);
    HWND window = reinterpret_cast<HWND>(record->native);
    ExpectWindowShowsSurface(window, *record);
    const uint32_t before = record->surface->GetPixel(100, 50) & 0xFFFFFFu;
    POINT corner = { 0, 0 };
    ClientToScreen(window, &corner);

    // A new background painted only where it is marked, a part at a time:
    // each part reaches the window and the rest keeps what it had.
    auto repaint = [&](uint8_t red, uint8_t blue, const QVRectangle& part) {
        QVExecContext context;
        QVNamedColor named {};
        named.color = Rgb(red, 0, blue);
        tree.card->SetBackgroundColor(context, 0, named);
        // Only the part is painted again (the view is the card, unscaled).
        record->update_bounds = part;
        QVEngineFlushPending(kQVPendingWorkRedraw);
        EXPECT_TRUE(record->unsynced_bounds.IsEmpty());
    };
    repaint(255, 0, { 10, 10, 20, 20 });
    repaint(0, 255, { 150, 60, 30, 30 });
    repaint(255, 255, { 0, 95, 200, 5 });
    ExpectWindowShowsSurface(window, *record);
    EXPECT_EQ(QVWin32ReadDesktopPixel(corner.x + 15, corner.y + 15) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(QVWin32ReadDesktopPixel(corner.x + 160, corner.y + 70) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(QVWin32ReadDesktopPixel(corner.x + 199, corner.y + 99) & 0xFFFFFFu, 0xFF00FFu);
    EXPECT_EQ(QVWin32ReadDesktopPixel(corner.x + 100, corner.y + 50) & 0xFFFFFFu, before);

    // A window grown takes all of its new pixels.
    tree.stack->SetRect({ 300, 200, 260, 140 });
    tree.card->SetRectValue({ 0, 0, 260, 140 });
    QVRedrawMarkPending();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 260);
    ExpectWindowShowsSurface(window, *record);
    EXPECT_EQ(QVWin32ReadDesktopPixel(corner.x + 250, corner.y + 130) & 0xFFFFFFu, 0xFF00FFu);

    QVRedrawForceUnlockScreen();
    tree.stack->Close();
    tree.card->RemoveFrom(tree.stack->CardsRing());
    QVStackViewSetDisplay(saved_display);
}

TEST(Win32StackWindows, ClicksAndDragsBecomeTheStacksMessages)
{
    WindowedScreen windowed;
    ASSERT_TRUE(windowed.opened);
    QVRectangle saved_display = QVStackViewGetDisplay();
    QVStackViewSetDisplay({ 0, 0, 1920, 1040 });
    const std::string script
        = "on mouseDown b\n  put \"down\" && b\nend mouseDown\n"
          "on mouseUp b\n  put \"up\" && b\nend mouseUp\n"
          "on mouseDoubleDown b\n  put \"doubleDown\" && b\nend mouseDoubleDown\n"
          "on mouseDoubleUp b\n  put \"doubleUp\" && b\nend mouseDoubleUp\n"
          "on dragStart\n  put \"dragStart\"\nend dragStart\n";
    message_test::MessageTree tree { "", script };
    // The window's events reach the stacks the dispatcher knows.
    QVObject* saved_dispatcher = g_dispatcher;
    auto* dispatcher = new QVDispatcher;
    g_dispatcher = dispatcher;
    dispatcher->AppendStack(tree.stack);
    tree.stack->SetRectValue({ 300, 200, 200, 100 });
    tree.card->SetRectValue({ 0, 0, 200, 100 });
    tree.stack->AppendCard(tree.card);
    ASSERT_EQ(
        tree.stack->OpenInMode(tree.stack->GetRect(), kQVStackModeEditable, nullptr, 0, 0), 1u);
    QVRedrawMarkPending();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    while (QVWin32HandleOneMessage(true)) { }
    uint32_t saved_interval = g_properties.double_click_interval;
    g_properties.double_click_interval = 250;
    struct Press {
        DWORD time;
        int x;
    };
    // Press, release, double press, release and a third press within the
    // interval; then a plain press long after.
    const Press presses[] = { { 1000, 350 }, { 1100, 351 }, { 1200, 350 }, { 3000, 350 } };
    std::vector<bool> third;
    message_test::MessageOutput output;
    for (const Press& press : presses) {
        QVWin32InjectMouseMove(press.x, 250, press.time - 1);
        QVWin32InjectButton(1, TRUE, press.time);
        while (QVWin32HandleOneMessage(true)) { }
        third.push_back(windowed.screen.IsDoubleClick());
        QVWin32InjectButton(1, FALSE, press.time + 10);
        while (QVWin32HandleOneMessage(true)) { }
    }
    EXPECT_EQ(third, std::vector<bool>({ false, false, true, false }));
    // The screen finds the stack under a point through the window there.
    EXPECT_EQ(windowed.screen.GetStackAtPoint({ 350, 250 }), tree.stack);
    EXPECT_EQ(windowed.screen.GetStackAtPoint({ 10, 10 }), nullptr);
    // Moves below the drag distance start nothing; the first beyond it
    // starts one drag.
    QVWin32InjectButton(1, TRUE, 5000);
    QVWin32InjectMouseMove(352, 250, 5001);
    QVWin32InjectMouseMove(356, 250, 5002);
    QVWin32InjectMouseMove(360, 250, 5003);
    QVWin32InjectButton(1, FALSE, 5004);
    while (QVWin32HandleOneMessage(true)) { }
    EXPECT_EQ(output.Text(),
        "down 1|up 1|doubleDown 1|doubleUp 1|down 1|up 1|down 1|up 1|"
        "down 1|dragStart|up 1");
    // Flushing the presses leaves the releases waiting.
    message_test::MessageOutput flushed;
    QVWin32InjectButton(1, TRUE, 9000);
    QVWin32InjectButton(1, FALSE, 9010);
    windowed.screen.FlushEvents(1);
    while (QVWin32HandleOneMessage(true)) { }
    EXPECT_EQ(flushed.Text(), "up 1");
    g_properties.double_click_interval = saved_interval;
    QVRedrawForceUnlockScreen();
    tree.stack->Close();
    dispatcher->RemoveStack(tree.stack);
    g_dispatcher = saved_dispatcher;
    delete dispatcher;
    tree.card->RemoveFrom(tree.stack->CardsRing());
    QVStackViewSetDisplay(saved_display);
}

// A stack open in a window of the headless desktop, its card running the
// script, its window's events reaching it through a dispatcher of its own.
struct WindowedStack {
    explicit WindowedStack(const std::string& card_script)
        : tree("", card_script)
    {
        saved_display = QVStackViewGetDisplay();
        QVStackViewSetDisplay({ 0, 0, 1920, 1040 });
        saved_dispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        dispatcher->AppendStack(tree.stack);
        tree.stack->SetRectValue({ 300, 200, 200, 100 });
        tree.card->SetRectValue({ 0, 0, 200, 100 });
        tree.stack->AppendCard(tree.card);
        opened = tree.stack->OpenInMode(tree.stack->GetRect(), kQVStackModeEditable, nullptr, 0, 0)
            == 1u;
        QVRedrawMarkPending();
        QVEngineFlushPending(kQVPendingWorkRedraw);
        Pump();
    }
    ~WindowedStack()
    {
        QVRedrawForceUnlockScreen();
        if (tree.stack->GetWindow() != nullptr) tree.stack->Close();
        dispatcher->RemoveStack(tree.stack);
        g_dispatcher = saved_dispatcher;
        delete dispatcher;
        tree.card->RemoveFrom(tree.stack->CardsRing());
        QVStackViewSetDisplay(saved_display);
    }
    // Takes every waiting message; whether one of them was the abort key.
    bool Pump()
    {
        bool aborted = false;
        bool abort = false;
        while (QVWin32HandleOneMessage(true, &abort))
            aborted = aborted || abort;
        return aborted;
    }
    WindowedScreen windowed;
    message_test::MessageTree tree;
    QVDispatcher* dispatcher { new QVDispatcher };
    QVObject* saved_dispatcher { nullptr };
    QVRectangle saved_display {};
    bool opened { false };
};

const char* const kKeyScript
    = "on rawKeyDown k\n  put \"down\" && k\n  pass rawKeyDown\nend rawKeyDown\n"
      "on rawKeyUp k\n  put \"up\" && k\n  pass rawKeyUp\nend rawKeyUp\n"
      "on closeStackRequest\n  put \"close\"\nend closeStackRequest\n";

TEST(Win32StackWindows, KeysGiveTheirPressesAndReleasesAsTheyRepeat)
{
    struct Step {
        unsigned vk;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* expected;
    };
    const Case cases[] = {
        // An automatic repeat gives a press and a release, the first press
        // its press alone.
        { "held arrow", { { VK_LEFT, true }, { VK_LEFT, true }, { VK_LEFT, true }, { VK_LEFT, false } },
            "down 65361|down 65361|up 65361|down 65361|up 65361|up 65361" },
        // A letter's repeats are its characters' presses; one release.
        { "held letter", { { 'B', true }, { 'B', true }, { 'B', false } },
            "down 98|down 98|up 98" },
        // Control alone sends only its release.
        { "control alone", { { VK_CONTROL, true }, { VK_CONTROL, false } }, "up 65507" },
        // A system key nothing took goes on to the system: Alt with F4 asks
        // the stack to close.
        { "alt with f4", { { VK_MENU, true }, { VK_F4, true }, { VK_F4, false }, { VK_MENU, false } },
            "down 65513|down 65473|close|up 65473|up 65513" },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        WindowedStack windowed(kKeyScript);
        ASSERT_TRUE(windowed.opened);
        message_test::MessageOutput output;
        for (const Step& step : each.steps) {
            QVWin32InjectKey(step.vk, FALSE, step.down, 0);
            windowed.Pump();
        }
        EXPECT_EQ(output.Text(), each.expected);
    }
    // A press that counts three repeats gives three presses, a release
    // after each but the last.
    WindowedStack windowed(kKeyScript);
    ASSERT_TRUE(windowed.opened);
    message_test::MessageOutput output;
    HWND window = reinterpret_cast<HWND>(windowed.tree.stack->GetWindow()->native);
    PostMessageW(window, WM_KEYDOWN, VK_LEFT, 3 | (0x4B << 16) | (1 << 24));
    windowed.Pump();
    EXPECT_EQ(output.Text(), "down 65361|up 65361|down 65361|up 65361|down 65361");
}

TEST(Win32StackWindows, TheMouseIsOverTheStackItMovedIntoAndItsWheelTurnsAreKeys)
{
    WindowedStack windowed(kKeyScript);
    ASSERT_TRUE(windowed.opened);
    message_test::MessageOutput output;
    // No stack under the mouse yet: a notch goes nowhere.
    g_mouseStack.SetObject(nullptr);
    QVWin32InjectMouseMove(10, 10, 0);
    QVWin32InjectWheel(FALSE, -120, 0);
    windowed.Pump();
    QVWin32InjectMouseMove(350, 260, 0);
    windowed.Pump();
    QVStack* stack = nullptr;
    QVPoint point = { 0, 0 };
    windowed.windowed.screen.GetMouseLocation(stack, point);
    EXPECT_EQ(stack, windowed.tree.stack);
    EXPECT_EQ(point.x, 50);
    EXPECT_EQ(point.y, 60);
    const struct {
        BOOL horizontal;
        int delta;
    } notches[] = { { FALSE, -120 }, { FALSE, 120 }, { TRUE, -120 }, { TRUE, 120 } };
    for (const auto& each : notches) {
        QVWin32InjectWheel(each.horizontal, each.delta, 0);
        windowed.Pump();
    }
    EXPECT_EQ(output.Text(), "down 65308|down 65309|down 65310|down 65311");
}

TEST(Win32StackWindows, ControlWithTheFullStopAbortsOrAsksForAnInterrupt)
{
    struct Case {
        bool allow_interrupts;
        bool cant_abort;
        unsigned vk;
        bool aborted;
        bool interrupt;
    };
    const Case cases[] = {
        { true, false, VK_OEM_PERIOD, true, false },
        { true, false, VK_CANCEL, true, false },
        { false, false, VK_OEM_PERIOD, false, true },
        { true, true, VK_OEM_PERIOD, false, true },
    };
    bool saved_allow = g_properties.allow_interrupts;
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << each.allow_interrupts << each.cant_abort << each.vk);
        WindowedStack windowed("");
        ASSERT_TRUE(windowed.opened);
        g_properties.allow_interrupts = each.allow_interrupts;
        uint32_t flags = windowed.tree.stack->GetFlags();
        windowed.tree.stack->SetFlagsValue(
            each.cant_abort ? flags | kQVStackFlagCantAbort : flags & ~kQVStackFlagCantAbort);
        g_interruptFlag = 0;
        QVWin32InjectKey(VK_CONTROL, FALSE, TRUE, 0);
        QVWin32InjectKey(each.vk, FALSE, TRUE, 0);
        EXPECT_EQ(windowed.Pump(), each.aborted);
        EXPECT_EQ(g_interruptFlag != 0, each.interrupt);
        QVWin32InjectKey(each.vk, FALSE, FALSE, 0);
        QVWin32InjectKey(VK_CONTROL, FALSE, FALSE, 0);
        windowed.Pump();
        windowed.tree.stack->SetFlagsValue(flags);
    }
    g_interruptFlag = 0;
    g_properties.allow_interrupts = saved_allow;
}

// A wait that does not dispatch ends with the aborted answer when the
// abort key comes while it runs, or, where the scripts may not be stopped,
// runs on with the interrupt requested; the other keys stay for later.
TEST(Win32StackWindows, TheAbortKeyEndsAWaitThatDoesNotDispatch)
{
    bool saved_allow = g_properties.allow_interrupts;
    for (bool allow : { true, false }) {
        SCOPED_TRACE(allow);
        WindowedStack windowed(kKeyScript);
        ASSERT_TRUE(windowed.opened);
        message_test::MessageOutput output;
        g_properties.allow_interrupts = allow;
        g_interruptFlag = 0;
        QVWin32InjectKey('A', FALSE, TRUE, 0);
        QVWin32InjectKey(VK_CONTROL, FALSE, TRUE, 0);
        QVWin32InjectKey(VK_OEM_PERIOD, FALSE, TRUE, 0);
        EXPECT_EQ(windowed.windowed.screen.Wait(5.0, QVWaitDispatch::No, QVWaitEnd::AfterDuration),
            allow);
        EXPECT_EQ(g_interruptFlag != 0, !allow);
        EXPECT_EQ(output.Text(), "");
        QVWin32InjectKey(VK_OEM_PERIOD, FALSE, FALSE, 0);
        QVWin32InjectKey(VK_CONTROL, FALSE, FALSE, 0);
        windowed.Pump();
        EXPECT_EQ(output.Text(), "down 97|up 46|up 65507");
    }
    g_interruptFlag = 0;
    g_properties.allow_interrupts = saved_allow;
}

// What a look for the abort key or for a click holds keeps the order the
// input came in: the next dispatching wait gives it to the stack as typed
// and clicked.
TEST(Win32StackWindows, InputHeldWhileAScriptRunsKeepsTheOrderItCameIn)
{
    const std::string script = std::string(kKeyScript)
        + "on mouseDown b\n  put \"mouseDown\" && b\nend mouseDown\n"
          "on mouseUp b\n  put \"mouseUp\" && b\nend mouseUp\n";
    enum class Look { AbortKeyInAWait, Click };
    struct Case {
        const char* name;
        Look look;
        bool key_first;
        const char* expected;
    };
    const Case cases[] = {
        { "a click, then a key, during a wait", Look::AbortKeyInAWait, false,
            "mouseDown 1|mouseUp 1|down 97|up 97" },
        { "a key, then a press, asked for a click", Look::Click, true, "down 97|up 97|mouseDown 1" },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        WindowedStack windowed(script);
        ASSERT_TRUE(windowed.opened);
        g_mouseButtonState = 0;
        QVWin32InjectMouseMove(320, 230, 0);
        windowed.Pump();
        message_test::MessageOutput output;
        auto key = [] {
            QVWin32InjectKey('A', FALSE, TRUE, 0);
            QVWin32InjectKey('A', FALSE, FALSE, 0);
        };
        if (each.key_first) key();
        QVWin32InjectButton(1, TRUE, 0);
        if (each.look == Look::AbortKeyInAWait) QVWin32InjectButton(1, FALSE, 0);
        if (!each.key_first) key();
        if (each.look == Look::AbortKeyInAWait) {
            EXPECT_FALSE(windowed.windowed.screen.Wait(0.0, QVWaitDispatch::No, QVWaitEnd::AfterDuration));
        } else {
            bool abort = false;
            EXPECT_FALSE(windowed.windowed.screen.GetMouseClick(1, abort));
        }
        EXPECT_EQ(output.Text(), "");
        windowed.Pump();
        EXPECT_EQ(output.Text(), each.expected);
        g_mouseButtonState = 0;
    }
}

TEST(Win32StackWindows, AWindowMadeAnIconIconifiesItsStackWhichKeepsItsSize)
{
    WindowedStack windowed("on iconifyStack\n  put \"iconify\"\nend iconifyStack\n"
                           "on uniconifyStack\n  put \"uniconify\"\nend uniconifyStack\n"
                           "on resizeStack\n  put \"resize\"\nend resizeStack\n");
    ASSERT_TRUE(windowed.opened);
    message_test::MessageOutput output;
    HWND window = reinterpret_cast<HWND>(windowed.tree.stack->GetWindow()->native);
    ShowWindow(window, SW_MINIMIZE);
    windowed.Pump();
    EXPECT_EQ(output.Text(), "iconify");
    EXPECT_NE(windowed.tree.stack->GetStateFlags() & kQVStackStateIconified, 0u);
    EXPECT_EQ(windowed.tree.stack->GetRect().width, 200);
    EXPECT_EQ(windowed.tree.stack->GetRect().height, 100);
    ShowWindow(window, SW_RESTORE);
    windowed.Pump();
    EXPECT_EQ(output.Text(), "iconify|uniconify");
    EXPECT_EQ(windowed.tree.stack->GetStateFlags() & kQVStackStateIconified, 0u);
    EXPECT_EQ(windowed.tree.stack->GetRect().width, 200);
}

// A stack's window takes no size outside the stack's limits, its frame
// added to them, however it is asked to size.
TEST(Win32StackWindows, AWindowIsSizedWithinItsStacksLimits)
{
    WindowedStack windowed("");
    ASSERT_TRUE(windowed.opened);
    windowed.tree.stack->SetSizeLimits(150, 80, 320, 240);
    HWND window = reinterpret_cast<HWND>(windowed.tree.stack->GetWindow()->native);
    RECT outer = {}, client = {};
    ASSERT_TRUE(GetWindowRect(window, &outer));
    ASSERT_TRUE(GetClientRect(window, &client));
    const int frame_width = (outer.right - outer.left) - client.right;
    const int frame_height = (outer.bottom - outer.top) - client.bottom;
    struct Row {
        int width, height, expected_width, expected_height;
    };
    const Row rows[] = {
        { 250, 150, 250, 150 }, // within the limits
        { 1000, 900, 320, 240 }, // past both maximums
        { 20, 10, 150, 80 }, // below both minimums
        { 1000, 10, 320, 80 }, // one past, one below
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
        ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, row.width + frame_width,
            row.height + frame_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        windowed.Pump();
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(client.right, row.expected_width);
        EXPECT_EQ(client.bottom, row.expected_height);
    }
}

// A maximised window fills the work area, or the window bounding rectangle
// where that lies in the work area, with room for the frame around it.
TEST(Win32StackWindows, AMaximisedWindowFillsTheBoundingRectangleOrTheWorkArea)
{
    WindowedStack windowed("");
    ASSERT_TRUE(windowed.opened);
    HWND window = reinterpret_cast<HWND>(windowed.tree.stack->GetWindow()->native);
    RECT outer = {}, client = {};
    ASSERT_TRUE(GetWindowRect(window, &outer));
    ASSERT_TRUE(GetClientRect(window, &client));
    const LONG grow = ((outer.right - outer.left) - client.right) / 2;
    struct Row {
        const char* what;
        bool set;
        QVRectangle bounds;
        RECT maximised; // left, top, width, height
    };
    const Row rows[] = {
        { "none set: the work area", false, {}, { 0, 0, 1920, 1040 } },
        { "inside the work area", true, { 100, 50, 800, 600 },
            { 100 - grow, 50 - grow, 800 + 2 * grow, 600 + 2 * grow } },
        { "cut to the work area", true, { 1500, 900, 800, 600 },
            { 1500 - grow, 900 - grow, 420 + 2 * grow, 140 + 2 * grow } },
        { "its corner outside: the work area", true, { -50, 10, 800, 600 }, { 0, 0, 1920, 1040 } },
    };
    windowed.tree.stack->SetSizeLimits(32, 32, 32767, 32767);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QVInterfaceSetWindowBoundingRectForTesting(row.set ? &row.bounds : nullptr);
        MINMAXINFO info = {};
        SendMessageW(window, WM_GETMINMAXINFO, 0, LPARAM(reinterpret_cast<intptr_t>(&info)));
        EXPECT_EQ(info.ptMaxPosition.x, row.maximised.left);
        EXPECT_EQ(info.ptMaxPosition.y, row.maximised.top);
        EXPECT_EQ(info.ptMaxSize.x, row.maximised.right);
        EXPECT_EQ(info.ptMaxSize.y, row.maximised.bottom);
    }
    QVInterfaceSetWindowBoundingRectForTesting(nullptr);
}

// While a script runs, the abort-key check takes only the key presses: the
// abort key stops the script, and the other input is delivered in order by
// the next dispatching wait, or dropped by a flush of its kind.
TEST(Win32StackWindows, TheAbortKeyCheckHoldsTheOtherInputForTheNextWait)
{
    bool saved_allow = g_properties.allow_interrupts;
    g_properties.allow_interrupts = true;
    {
        WindowedStack windowed(kKeyScript);
        ASSERT_TRUE(windowed.opened);
        message_test::MessageOutput output;
        const std::pair<unsigned, bool> keys[] = { { 'A', true }, { 'A', false },
            { VK_CONTROL, true }, { VK_OEM_PERIOD, true }, { VK_OEM_PERIOD, false },
            { VK_CONTROL, false } };
        for (const auto& [vk, down] : keys)
            QVWin32InjectKey(vk, FALSE, down, 0);
        // Between the alarm's calls the check looks at nothing.
        QVcheckkeys = false;
        EXPECT_FALSE(windowed.windowed.screen.CheckAbortKey());
        QVcheckkeys = true;
        EXPECT_TRUE(windowed.windowed.screen.CheckAbortKey());
        EXPECT_FALSE(QVcheckkeys.load());
        EXPECT_EQ(output.Text(), "");
        EXPECT_FALSE(windowed.Pump());
        EXPECT_EQ(output.Text(), "down 97|up 97|up 46|up 65507");
    }
    {
        WindowedStack windowed(kKeyScript);
        ASSERT_TRUE(windowed.opened);
        message_test::MessageOutput output;
        QVWin32InjectKey('A', FALSE, TRUE, 0);
        QVWin32InjectKey('A', FALSE, FALSE, 0);
        QVcheckkeys = true;
        EXPECT_FALSE(windowed.windowed.screen.CheckAbortKey());
        windowed.windowed.screen.FlushEvents(3);
        windowed.Pump();
        EXPECT_EQ(output.Text(), "up 97");
    }
    g_properties.allow_interrupts = saved_allow;
}

// "the mouseClick" takes a press and a release of the button out of the
// input not yet handled; what it does not take is handled later, in order.
TEST(Win32StackWindows, AClickIsTakenFromTheWaitingInputOnlyWhenItsReleaseIsThereToo)
{
    const std::string script = std::string(kKeyScript)
        + "on mouseDown b\n  put \"mouseDown\" && b\nend mouseDown\n"
          "on mouseUp b\n  put \"mouseUp\" && b\nend mouseUp\n";
    struct Press {
        int button;
        BOOL down;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        uint32_t asked;
        bool clicked;
        uint16_t buttons_down; // the engine's buttons-down bits afterwards
        const char* handled_later;
    };
    const Case cases[] = {
        { "a left click", { { 1, TRUE }, { 1, FALSE } }, 0, true, 0, "up 97" },
        { "a right click asked for", { { 3, TRUE }, { 3, FALSE } }, 3, true, 0, "up 97" },
        // A press without its release is no click: both stay, and the
        // button is down.
        { "a press alone", { { 1, TRUE } }, 0, false, 1, "mouseDown 1|up 97" },
        // A click of another button is left for the handlers.
        { "a click of another button", { { 1, TRUE }, { 1, FALSE } }, 3, false, 0,
            "mouseDown 1|mouseUp 1|up 97" },
        // The press is the first of the button; the release is the first after it.
        { "two clicks", { { 1, TRUE }, { 1, FALSE }, { 1, TRUE }, { 1, FALSE } }, 1, true, 0,
            "mouseDown 1|mouseUp 1|up 97" },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        WindowedStack windowed(script);
        ASSERT_TRUE(windowed.opened);
        g_mouseButtonState = 0;
        message_test::MessageOutput output;
        QVWin32InjectMouseMove(320, 230, 0);
        windowed.Pump();
        int x = 320;
        for (const Press& press : each.presses) {
            // Each release a little further on, so that the click's place
            // tells which release was taken.
            if (!press.down) QVWin32InjectMouseMove(x += 10, 230, 0);
            QVWin32InjectButton(press.button, press.down, 0);
        }
        // A key typed after the click waits in the system's queue meanwhile.
        QVWin32InjectKey('A', FALSE, FALSE, 0);
        bool abort = true;
        EXPECT_EQ(windowed.windowed.screen.GetMouseClick(each.asked, abort), each.clicked);
        EXPECT_FALSE(abort);
        EXPECT_EQ(g_mouseButtonState, each.buttons_down);
        if (each.clicked) {
            QVStack* stack = nullptr;
            QVPoint point = { 0, 0 };
            windowed.windowed.screen.GetClickLocation(stack, point);
            EXPECT_EQ(stack, windowed.tree.stack);
            EXPECT_EQ(point.x, 30);
            EXPECT_EQ(point.y, 30);
        }
        EXPECT_EQ(output.Text(), "");
        windowed.Pump();
        EXPECT_EQ(output.Text(), each.handled_later);
        g_mouseButtonState = 0;
    }
}

// What the engine's output held when the probe window got its message, and
// how many messages it got; the message WM_APP + 6 sets the quit flag.
std::vector<std::string> s_probeSaw;
message_test::MessageOutput* s_probeOutput = nullptr;

LRESULT CALLBACK ProbeProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_APP + 5 || message == WM_APP + 6) {
        s_probeSaw.push_back(s_probeOutput != nullptr ? s_probeOutput->Text() : "");
        if (message == WM_APP + 6) g_quitFlag = 1;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND OpenProbe()
{
    WNDCLASSW info = {};
    info.lpfnWndProc = ProbeProcedure;
    info.lpszClassName = u"WaitProbeClass";
    RegisterClassW(&info);
    return CreateWindowExW(
        0, u"WaitProbeClass", u"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// A dispatching wait takes a due pending message and a waiting system
// message in the order they came.
TEST(Win32StackWindows, AWaitSendsPendingAndSystemMessagesInTheOrderTheyCame)
{
    struct Case {
        const char* name;
        bool pending_first;
    };
    const Case cases[] = { { "pending message due before the post", true },
        { "posted before the pending message fell due", false } };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        WindowedStack windowed("on arrive\n  put \"pending\"\nend arrive\n");
        ASSERT_TRUE(windowed.opened);
        HWND probe = OpenProbe();
        ASSERT_NE(probe, nullptr);
        message_test::MessageOutput output;
        s_probeOutput = &output;
        s_probeSaw.clear();
        QVScreen& screen = windowed.windowed.screen;
        const double now = QVScreenGetCurrentTime();
        if (each.pending_first) {
            screen.AddMessage(windowed.tree.card, QVNAME("arrive"), now - 0.5, nullptr);
            PostMessageW(probe, WM_APP + 5, 0, 0);
        } else {
            PostMessageW(probe, WM_APP + 5, 0, 0);
            Sleep(30);
            screen.AddMessage(windowed.tree.card, QVNAME("arrive"), now, nullptr);
        }
        EXPECT_FALSE(screen.Wait(0.0, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration));
        EXPECT_EQ(s_probeSaw, std::vector<std::string>({ each.pending_first ? "pending" : "" }));
        EXPECT_EQ(output.Text(), "pending");
        s_probeOutput = nullptr;
        DestroyWindow(probe);
    }
}

// A handler run by a system message and one run by a pending message are
// both inside the one wait that runs them.
TEST(Win32StackWindows, HandlersOfSystemAndPendingMessagesSeeTheSameWaitDepth)
{
    WindowedStack windowed("on mouseUp\n  put \"click\" && the waitDepth\nend mouseUp\n"
                           "on arrive\n  put \"pending\" && the waitDepth\nend arrive\n");
    ASSERT_TRUE(windowed.opened);
    message_test::MessageOutput output;
    const uint32_t outer = g_waitDepth;
    QVWin32InjectMouseMove(320, 230, 0);
    QVWin32InjectButton(1, TRUE, 0);
    QVWin32InjectButton(1, FALSE, 0);
    windowed.windowed.screen.AddMessage(
        windowed.tree.card, QVNAME("arrive"), QVScreenGetCurrentTime() + 0.01, nullptr);
    EXPECT_FALSE(windowed.windowed.screen.Wait(0.05, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration));
    const std::string inside = std::to_string(outer + 1);
    EXPECT_EQ(output.Text(), "click " + inside + "|pending " + inside);
    EXPECT_EQ(g_waitDepth, outer);
}

// What a message changes during a wait is on the screen when the wait
// returns, the last message's changes too.
TEST(Win32StackWindows, AWaitReturnsWithWhatItsMessagesChangedDrawn)
{
    WindowedStack windowed("on arrive\n  set the backgroundColor of this card to \"255,0,0\"\nend arrive\n");
    ASSERT_TRUE(windowed.opened);
    HWND window = reinterpret_cast<HWND>(windowed.tree.stack->GetWindow()->native);
    POINT corner = { 0, 0 };
    ClientToScreen(window, &corner);
    EXPECT_NE(QVWin32ReadDesktopPixel(corner.x + 100, corner.y + 50) & 0xFFFFFFu, 0xFF0000u);
    windowed.windowed.screen.AddMessage(
        windowed.tree.card, QVNAME("arrive"), QVScreenGetCurrentTime(), nullptr);
    EXPECT_FALSE(windowed.windowed.screen.Wait(0.0, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration));
    EXPECT_EQ(g_pendingWork & kQVPendingWorkRedraw, 0u);
    EXPECT_EQ(QVWin32ReadDesktopPixel(corner.x + 100, corner.y + 50) & 0xFFFFFFu, 0xFF0000u);
}

// A handler that sets the quit flag ends the running wait with the aborted
// answer before another message is taken.
TEST(Win32StackWindows, QuittingInAMessageEndsTheWaitBeforeTheNextMessage)
{
    WindowedStack windowed("");
    ASSERT_TRUE(windowed.opened);
    HWND probe = OpenProbe();
    ASSERT_NE(probe, nullptr);
    s_probeSaw.clear();
    const uint32_t saved_quit = g_quitFlag;
    PostMessageW(probe, WM_APP + 6, 0, 0);
    PostMessageW(probe, WM_APP + 5, 0, 0);
    EXPECT_TRUE(windowed.windowed.screen.Wait(5.0, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration));
    EXPECT_EQ(s_probeSaw.size(), 1u);
    g_quitFlag = saved_quit;
    MSG left;
    EXPECT_TRUE(PeekMessageW(&left, probe, WM_APP + 5, WM_APP + 5, PM_REMOVE));
    DestroyWindow(probe);
}

// The screen's own tracking (a popup menu) holds the pointer: presses in the
// stack's window then leave the capture alone, and the system ending the
// tracking gives the stack an Escape that no script sees.
TEST(Win32StackWindows, TheSystemEndingTheScreensTrackingEndsItWithAnUnseenEscape)
{
    const std::string script = std::string(kKeyScript)
        + "on mouseDown b\n  put \"press\" && b\nend mouseDown\n"
          "on mouseUp b\n  put \"click\" && b\nend mouseUp\n";
    WindowedStack windowed(script);
    ASSERT_TRUE(windowed.opened);
    QVWin32Screen& screen = windowed.windowed.screen;
    HWND window = reinterpret_cast<HWND>(windowed.tree.stack->GetNativeWindowHandle());
    ASSERT_NE(window, nullptr);
    // Losing the capture while a press holds it: the press ends as a click,
    // the Escape goes unheard and the tracking is over.
    {
        message_test::MessageOutput output;
        QVWin32InjectMouseMove(350, 250, 0);
        QVWin32InjectButton(1, TRUE, 0);
        windowed.Pump();
        EXPECT_EQ(GetCapture(), window);
        screen.GrabPointer(nullptr);
        EXPECT_TRUE(QVWin32IsPointerGrabbed());
        ReleaseCapture();
        EXPECT_FALSE(QVWin32IsPointerGrabbed());
        EXPECT_EQ(output.Text(), "press 1|click 1");
        g_mouseButtonState = 0;
    }

    // A press while the screen tracks takes no capture, and its release
    // leaves the screen's grab in place.
    screen.GrabPointer(nullptr);
    QVWin32InjectButton(1, TRUE, 0);
    QVWin32InjectButton(1, FALSE, 0);
    windowed.Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(QVWin32IsPointerGrabbed());

    // The system cancelling the mode during tracking: Escape unheard, the
    // mouse nowhere. Without tracking the message does nothing.
    {
        message_test::MessageOutput output;
        SendMessageW(window, WM_CANCELMODE, 0, 0);
        EXPECT_FALSE(QVWin32IsPointerGrabbed());
        QVStack* at_stack = nullptr;
        QVPoint at = { 0, 0 };
        screen.GetMouseLocation(at_stack, at);
        EXPECT_EQ(at.x, -1);
        EXPECT_EQ(at.y, -1);
        screen.SetMouseLocation(windowed.tree.stack, { 50, 50 });
        SendMessageW(window, WM_CANCELMODE, 0, 0);
        screen.GetMouseLocation(at_stack, at);
        EXPECT_EQ(at.x, 50);
        EXPECT_EQ(output.Text(), "");
    }

    // Losing the capture with no tracking running is an ordinary release of
    // the capture: nothing reaches the stack.
    QVWin32InjectButton(1, TRUE, 0);
    windowed.Pump();
    {
        message_test::MessageOutput output;
        ReleaseCapture();
        EXPECT_EQ(output.Text(), "");
    }
    QVWin32InjectButton(1, FALSE, 0);
    windowed.Pump();
    g_mouseButtonState = 0;

    // A grab given the stack's record captures its window; the ungrab lets
    // it go without ending anything.
    screen.GrabPointer(reinterpret_cast<QVDrawable*>(windowed.tree.stack->GetWindow()));
    EXPECT_EQ(GetCapture(), window);
    message_test::MessageOutput output;
    screen.UngrabPointer();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(QVWin32IsPointerGrabbed());
    EXPECT_EQ(output.Text(), "");
}

// A cursor message over a stack's window makes the stack the mouse's, tells
// its card the mouse entered, and starts the check for the mouse leaving:
// half a second later the check looks again while the cursor is over the
// stack and stops once it is elsewhere.
TEST(Win32StackWindows, TheMouseLeavingAStackIsCheckedFromItsCursorMessages)
{
    WindowedStack windowed(std::string(kKeyScript)
        + "on mouseEnter\n  put \"enter\"\nend mouseEnter\n");
    ASSERT_TRUE(windowed.opened);
    HWND window = reinterpret_cast<HWND>(windowed.tree.stack->GetNativeWindowHandle());
    ASSERT_NE(window, nullptr);
    QVWin32InjectMouseMove(350, 250, 0);
    windowed.Pump();
    g_mouseStack.SetObject(nullptr);
    {
        message_test::MessageOutput output;
        // Over the frame the system keeps the cursor, and nothing starts.
        SendMessageW(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(2 /* the caption */, WM_MOUSEMOVE));
        EXPECT_EQ(g_mouseStack.GetObject(), nullptr);
        EXPECT_FALSE(QVWin32MouseLeaveCheckPending());
        SendMessageW(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        SendMessageW(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(output.Text(), "enter");
    }
    EXPECT_EQ(g_mouseStack.GetObject(), windowed.tree.stack);
    EXPECT_TRUE(QVWin32MouseLeaveCheckPending());
    // Waits for the check to come round and takes it.
    auto next_check = [&windowed] {
        for (int tries = 0; tries < 300 && QVWin32MouseLeaveCheckPending(); tries++)
            Sleep(10);
        Sleep(20);
        windowed.Pump();
    };
    next_check();
    EXPECT_TRUE(QVWin32MouseLeaveCheckPending());
    QVWin32InjectMouseMove(10, 10, 0);
    windowed.Pump();
    next_check();
    EXPECT_FALSE(QVWin32MouseLeaveCheckPending());
    // The stack stays the mouse's until another takes it.
    EXPECT_EQ(g_mouseStack.GetObject(), windowed.tree.stack);
}

// A second stack's window belongs with the default stack's window; the link
// is made once and kept whatever becomes the default later.
TEST(Win32StackWindows, ASecondStacksWindowBelongsWithTheDefaultStacksWindow)
{
    WindowedStack first(kKeyScript);
    ASSERT_TRUE(first.opened);
    HWND first_window = reinterpret_cast<HWND>(first.tree.stack->GetNativeWindowHandle());
    ASSERT_NE(first_window, nullptr);
    // Alone, the default stack's window belongs with nothing.
    EXPECT_EQ(GetWindowLongA(first_window, 0), 0);
    message_test::MessageTree second_tree { "", "" };
    QVStack* second = second_tree.stack;
    g_defaultStack.SetObject(first.tree.stack);
    second->SetRectValue({ 600, 400, 200, 100 });
    second_tree.card->SetRectValue({ 0, 0, 200, 100 });
    second->AppendCard(second_tree.card);
    ASSERT_EQ(second->OpenInMode(second->GetRect(), kQVStackModeModeless, nullptr, 0, 0), 1u);
    QVRedrawMarkPending();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    HWND second_window = reinterpret_cast<HWND>(second->GetNativeWindowHandle());
    ASSERT_NE(second_window, nullptr);
    EXPECT_EQ(GetWindowLongA(second_window, 0), LONG(reinterpret_cast<intptr_t>(first_window)));
    // Another default later leaves the link as it was.
    g_defaultStack.SetObject(second);
    QVStackSyncNativeWindow(*second);
    EXPECT_EQ(GetWindowLongA(second_window, 0), LONG(reinterpret_cast<intptr_t>(first_window)));
    QVRedrawForceUnlockScreen();
    second->Close();
    second_tree.card->RemoveFrom(second->CardsRing());
    g_defaultStack.SetObject(first.tree.stack);
}

// Decorations without Close grey the Close of the window's system menu, and
// Alt with F4 then asks nothing of the stack.
TEST(Win32StackWindows, DecorationsWithoutCloseGreyTheSystemMenusClose)
{
    const struct {
        bool set;
        uint16_t decorations;
        bool greyed;
    } cases[] = {
        { false, 0, false },
        { true, kQVDecorationTitle | kQVDecorationMenu, true },
        { true, kQVDecorationTitle | kQVDecorationMenu | kQVDecorationClose, false },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.decorations);
        WindowedStack windowed(kKeyScript);
        ASSERT_TRUE(windowed.opened);
        QVStack* stack = windowed.tree.stack;
        stack->Close();
        windowed.Pump();
        stack->SetDecorations(each.set, each.decorations);
        ASSERT_EQ(stack->OpenInMode(stack->GetRect(), kQVStackModeEditable, nullptr, 0, 0), 1u);
        QVRedrawMarkPending();
        QVEngineFlushPending(kQVPendingWorkRedraw);
        windowed.Pump();
        HWND window = reinterpret_cast<HWND>(stack->GetNativeWindowHandle());
        ASSERT_NE(window, nullptr);
        const UINT state = GetMenuState(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) != 0, each.greyed);
        SetForegroundWindow(window);
        windowed.Pump();
        message_test::MessageOutput output;
        for (const auto& [vk, down] : { std::pair<unsigned, bool> { VK_MENU, true },
                 { VK_F4, true }, { VK_F4, false }, { VK_MENU, false } })
            QVWin32InjectKey(vk, FALSE, down, 0);
        windowed.Pump();
        EXPECT_EQ(output.Text().find("close") != std::string::npos, !each.greyed);
    }
}

// Another stack opened in a window of the desktop beside a windowed one.
struct ExtraStack {
    ExtraStack(uint32_t mode, QVRectangle rect, uint16_t decorations = 0)
    {
        tree.stack->SetRectValue(rect);
        tree.card->SetRectValue({ 0, 0, rect.width, rect.height });
        tree.stack->AppendCard(tree.card);
        if (decorations != 0) tree.stack->SetDecorations(true, decorations);
        opened = tree.stack->OpenInMode(tree.stack->GetRect(), mode, nullptr, 0, 0) == 1u;
        QVRedrawMarkPending();
        QVEngineFlushPending(kQVPendingWorkRedraw);
    }
    ~ExtraStack()
    {
        QVRedrawForceUnlockScreen();
        if (tree.stack->GetWindow() != nullptr) tree.stack->Close();
        tree.card->RemoveFrom(tree.stack->CardsRing());
    }
    HWND Window() const { return reinterpret_cast<HWND>(tree.stack->GetNativeWindowHandle()); }
    message_test::MessageTree tree { "", "" };
    bool opened { false };
};

// The named windows from the top of the desktop's order down, the others
// left out.
std::string WindowOrder(const std::vector<std::pair<HWND, char>>& named)
{
    std::string order;
    for (HWND each = GetWindow(named.front().first, GW_HWNDFIRST); each != nullptr;
         each = GetWindow(each, GW_HWNDNEXT))
        for (const auto& [window, letter] : named)
            if (window == each) order += letter;
    return order;
}

// The named stacks in the open-stack list, front first.
std::string ListOrder(const std::vector<std::pair<QVStack*, char>>& named)
{
    std::string order;
    for (uint32_t number = 1; QVStack* stack = QVOpenStacks().GetNthStack(number); number++)
        for (const auto& [each, letter] : named)
            if (each == stack) order += letter;
    return order;
}

// Stack windows keep the order of the open-stack list whatever they are
// asked: palettes in front of the toplevel stacks, an activated window
// brought as far forward as they let it; a stack kept
// above everything by its decorations goes where it is asked.
TEST(Win32StackWindows, StackWindowsKeepTheOrderOfTheOpenStacks)
{
    WindowedStack windowed(kKeyScript);
    ASSERT_TRUE(windowed.opened);
    HWND a = reinterpret_cast<HWND>(windowed.tree.stack->GetNativeWindowHandle());
    ExtraStack palette(kQVStackModePalette, { 700, 100, 150, 100 });
    ExtraStack b(kQVStackModeEditable, { 400, 300, 200, 100 });
    ASSERT_TRUE(palette.opened && b.opened);
    windowed.Pump();
    std::vector<std::pair<HWND, char>> named
        = { { a, 'A' }, { palette.Window(), 'P' }, { b.Window(), 'B' } };
    std::vector<std::pair<QVStack*, char>> stacks
        = { { windowed.tree.stack, 'A' }, { palette.tree.stack, 'P' }, { b.tree.stack, 'B' } };
    EXPECT_EQ(ListOrder(stacks), "PBA");
    EXPECT_EQ(WindowOrder(named), "PBA");
    // Activating the lowest window brings its stack forward, behind the
    // palette.
    SetForegroundWindow(a);
    windowed.Pump();
    EXPECT_EQ(ListOrder(stacks), "PAB");
    EXPECT_EQ(WindowOrder(named), "PAB");
    EXPECT_EQ(QVOpenStacks().GetTopStack(), windowed.tree.stack);
    // Asked to go to the top or to the bottom without activation, a window
    // stays under the stacks in front of it in the list.
    for (HWND after : { HWND_TOP, HWND_BOTTOM }) {
        SetWindowPos(b.Window(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(WindowOrder(named), "PAB");
        SetWindowPos(a, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(WindowOrder(named), "PAB");
    }
    // Activated again, the other toplevel comes back in front of it.
    SetForegroundWindow(b.Window());
    windowed.Pump();
    EXPECT_EQ(ListOrder(stacks), "PBA");
    EXPECT_EQ(WindowOrder(named), "PBA");
    // The system decoration keeps a stack's window above the rest, where
    // the system puts it.
    ExtraStack system(kQVStackModeEditable, { 100, 600, 200, 100 },
        kQVDecorationTitle | kQVDecorationSystem);
    ASSERT_TRUE(system.opened);
    windowed.Pump();
    named.push_back({ system.Window(), 'S' });
    EXPECT_EQ(WindowOrder(named), "SPBA");
    SetWindowPos(system.Window(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(system.Window(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(WindowOrder(named), "PBAS");
}

// With a backdrop the stacks behind an activated one are laid again under
// it, and the backdrop stays under them all.
TEST(Win32StackWindows, TheBackdropStaysUnderEveryStackWindow)
{
    WindowedStack windowed(kKeyScript);
    ASSERT_TRUE(windowed.opened);
    HWND a = reinterpret_cast<HWND>(windowed.tree.stack->GetNativeWindowHandle());
    ExtraStack b(kQVStackModeEditable, { 400, 300, 200, 100 });
    ExtraStack c(kQVStackModeEditable, { 600, 300, 200, 100 });
    ASSERT_TRUE(b.opened && c.opened);
    windowed.windowed.screen.EnableBackdrop(false);
    windowed.Pump();
    HWND backdrop = static_cast<HWND>(windowed.windowed.screen.GetBackdropWindow());
    ASSERT_NE(backdrop, nullptr);
    std::vector<std::pair<HWND, char>> named
        = { { a, 'A' }, { b.Window(), 'B' }, { c.Window(), 'C' }, { backdrop, '_' } };
    std::vector<std::pair<QVStack*, char>> stacks
        = { { windowed.tree.stack, 'A' }, { b.tree.stack, 'B' }, { c.tree.stack, 'C' } };
    EXPECT_EQ(WindowOrder(named), "CBA_");
    SetForegroundWindow(a);
    windowed.Pump();
    EXPECT_EQ(ListOrder(stacks), "ACB");
    EXPECT_EQ(WindowOrder(named), "ACB_");
    EXPECT_EQ(GetActiveWindow(), a);
    // The backdrop raised stays under the stacks.
    SetWindowPos(backdrop, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(WindowOrder(named), "ACB_");
    windowed.windowed.screen.DisableBackdrop(false);
    // Without a backdrop, "raiseWindows" lays the stacks behind a window
    // under it the same way: the front one sent to the bottom takes the
    // others with it.
    named.pop_back();
    const bool saved_raise = g_properties.raise_windows;
    g_properties.raise_windows = true;
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(WindowOrder(named), "ACB");
    SetForegroundWindow(c.Window());
    windowed.Pump();
    EXPECT_EQ(ListOrder(stacks), "CAB");
    EXPECT_EQ(WindowOrder(named), "CAB");
    g_properties.raise_windows = saved_raise;
}

// The pixel of a window's caption band, in the middle of its top rows.
uint32_t CaptionPixel(HWND window)
{
    RECT frame;
    GetWindowRect(window, &frame);
    return QVWin32ReadDesktopPixel((frame.left + frame.right) / 2, frame.top + 12) & 0xFFFFFFu;
}

// Captions show which window is active; a palette keeps its active caption
// when another of the program's windows takes the activation, while
// "activatePalettes" is set and the program stays active.
TEST(Win32StackWindows, APaletteKeepsAnActiveCaptionWhileTheProgramIsActive)
{
    constexpr uint32_t kActive = 0x99B4D1u, kInactive = 0xBFCDDBu;
    WindowedStack windowed(kKeyScript);
    ASSERT_TRUE(windowed.opened);
    HWND a = reinterpret_cast<HWND>(windowed.tree.stack->GetNativeWindowHandle());
    ExtraStack palette(kQVStackModePalette, { 700, 100, 150, 100 });
    ASSERT_TRUE(palette.opened);
    const bool saved_activate = g_properties.activate_palettes;
    const bool saved_hide = g_properties.hide_palettes;
    g_properties.hide_palettes = false;
    struct Case {
        bool activate_palettes;
        bool leave_program;
        uint32_t stack_caption, palette_caption;
    } cases[] = {
        { true, false, kActive, kActive },
        { false, false, kActive, kInactive },
        { true, true, kInactive, kInactive },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << "activatePalettes " << each.activate_palettes
                                        << (each.leave_program ? ", program left" : ""));
        g_properties.activate_palettes = each.activate_palettes;
        SetForegroundWindow(palette.Window());
        windowed.Pump();
        EXPECT_EQ(CaptionPixel(palette.Window()), kActive);
        EXPECT_EQ(CaptionPixel(a), kInactive);
        SetForegroundWindow(a);
        windowed.Pump();
        if (each.leave_program) {
            QVWin32DeactivateApplication();
            windowed.Pump();
        }
        EXPECT_EQ(CaptionPixel(a), each.stack_caption);
        EXPECT_EQ(CaptionPixel(palette.Window()), each.palette_caption);
    }
    g_properties.activate_palettes = saved_activate;
    g_properties.hide_palettes = saved_hide;
}

// A stack that lets the system place its window opens where the system puts
// new windows, whatever rectangle it was given while closed; a window made
// again while it is open keeps its position.
TEST(Win32StackWindows, AStackPlacedByTheSystemOpensWhereTheSystemPutsItsWindow)
{
    WindowedScreen windowed;
    ASSERT_TRUE(windowed.opened);
    QVRectangle saved_display = QVStackViewGetDisplay();
    QVStackViewSetDisplay({ 0, 0, 1920, 1040 });
    RECT work = {};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    message_test::MessageTree tree { "", "" };
    QVStack* stack = tree.stack;
    tree.dispatcher->AppendStack(stack);
    stack->SetFlagOn(kQVStackFlagWindowManagerPlace | kQVStackFlagDestroyWindow);
    stack->SetRectValue({ 300, 200, 200, 100 });
    tree.card->SetRectValue({ 0, 0, 200, 100 });
    stack->AppendCard(tree.card);
    auto open = [stack] {
        ASSERT_EQ(stack->OpenInMode(stack->GetRect(), kQVStackModeEditable, nullptr, 0, 0), 1u);
        QVRedrawMarkPending();
        QVEngineFlushPending(kQVPendingWorkRedraw);
    };
    auto window = [stack] { return reinterpret_cast<HWND>(stack->GetNativeWindowHandle()); };
    // Where the window's content is, and whether stack and window agree.
    auto content = [&](int& r_x, int& r_y) {
        POINT corner = { 0, 0 };
        ASSERT_TRUE(ClientToScreen(window(), &corner));
        r_x = corner.x;
        r_y = corner.y;
        EXPECT_EQ(stack->GetRect().x, corner.x);
        EXPECT_EQ(stack->GetRect().y, corner.y);
        EXPECT_EQ(stack->GetWindow()->rect.x, corner.x);
        EXPECT_EQ(stack->GetWindow()->rect.y, corner.y);
    };
    auto frame_at = [&](int x, int y) {
        RECT frame = {};
        GetWindowRect(window(), &frame);
        EXPECT_EQ(frame.left, x);
        EXPECT_EQ(frame.top, y);
    };
    // Given a place while closed, then opened: the system's first place.
    stack->SetRect({ 700, 500, 200, 100 });
    open();
    int x = 0, y = 0;
    content(x, y);
    frame_at(work.left, work.top);
    EXPECT_EQ(stack->GetRect().width, 200);
    // A window made again for the open stack stays where the stack is, and
    // so does one made after the stack was moved.
    stack->RecreateWindow();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    frame_at(work.left, work.top);
    stack->SetRect({ 650, 450, 200, 100 });
    QVEngineFlushPending(kQVPendingWorkRedraw);
    stack->RecreateWindow();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    content(x, y);
    EXPECT_EQ(x, 650);
    EXPECT_EQ(y, 450);
    // Closed, its window gone, and opened again: the system places it again
    // (the next of its places).
    stack->Close();
    EXPECT_EQ(stack->GetWindow(), nullptr);
    open();
    content(x, y);
    frame_at(work.left + 26, work.top + 26);
    // Moved by the user's dragging of the window, its position is fixed too.
    RECT frame = {};
    GetWindowRect(window(), &frame);
    SetWindowPos(window(), nullptr, frame.left + 100, frame.top + 50, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_NE(stack->GetStateFlags() & kQVStackStatePositionFixed, 0u);
    EXPECT_EQ(stack->GetRect().x, x + 100);
    // Without the property it opens where its rectangle says.
    stack->Close();
    stack->SetFlagOff(kQVStackFlagWindowManagerPlace);
    stack->SetRect({ 700, 500, 200, 100 });
    open();
    content(x, y);
    EXPECT_EQ(x, 700);
    EXPECT_EQ(y, 500);
    QVRedrawForceUnlockScreen();
    stack->Close();
    tree.dispatcher->RemoveStack(stack);
    tree.card->RemoveFrom(stack->CardsRing());
    QVStackViewSetDisplay(saved_display);
}

// A power message re-bases the services' clock and is answered with 1.
TEST(Win32StackWindows, APowerMessageIsAnsweredWithOne)
{
    WindowedScreen windowed;
    ASSERT_TRUE(windowed.opened);
    HWND hidden = static_cast<HWND>(windowed.screen.GetHiddenWindow());
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(SendMessageW(hidden, WM_POWERBROADCAST, 0, 0), 1);
}

} // namespace

// A stack whose window mask has a transparent right half: its window takes
// the clicks and shows on the desktop only where the mask has pixels, and is
// whole again once the mask goes.
TEST(Win32StackWindows, AShapedStacksWindowIsOnlyWhereItsShapeIs)
{
    WindowedScreen windowed;
    ASSERT_TRUE(windowed.opened);
    QVRectangle saved_display = QVStackViewGetDisplay();
    QVStackViewSetDisplay({ 0, 0, 1920, 1040 });
    message_test::MessageTree tree { "", "" };
    tree.stack->SetRectValue({ 300, 200, 100, 100 });
    tree.card->SetRectValue({ 0, 0, 100, 100 });
    tree.stack->AppendCard(tree.card);
    ASSERT_EQ(tree.stack->OpenInMode(tree.stack->GetRect(), kQVStackModeEditable, nullptr, 0, 0), 1u);
    std::vector<uint32_t> pixels(100 * 100, 0);
    for (uint32_t y = 0; y < 100; y++)
        for (uint32_t x = 0; x < 50; x++)
            pixels[y * 100 + x] = 0xFFFFFFFF;
    QVGImage* mask = nullptr;
    ASSERT_TRUE(QVGImageCreateWithRaster(
        { kQVGRasterFormatPremultiplied, 100, 100, 400, pixels.data() }, mask));
    tree.stack->SetWindowMask(mask);
    QVRedrawMarkPending();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    QVStackWindowRecord* record = tree.stack->GetWindow();
    ASSERT_NE(record, nullptr);
    HWND window = reinterpret_cast<HWND>(record->native);
    POINT corner = { 0, 0 };
    ClientToScreen(window, &corner);
    const POINT inside = { corner.x + 25, corner.y + 50 };
    const POINT outside = { corner.x + 75, corner.y + 50 };
    EXPECT_EQ(WindowFromPoint(inside), window);
    EXPECT_NE(WindowFromPoint(outside), window);
    const uint32_t background = QVWin32ReadDesktopPixel(1900, 1030);
    EXPECT_EQ(QVWin32ReadDesktopPixel(outside.x, outside.y), background);

    tree.stack->SetWindowMask(nullptr);
    QVRedrawMarkPending();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    EXPECT_EQ(WindowFromPoint(outside), window);

    QVRedrawForceUnlockScreen();
    tree.stack->Close();
    tree.card->RemoveFrom(tree.stack->CardsRing());
    QVStackViewSetDisplay(saved_display);
}

namespace {

// A stack whose window is not opaque: it clears what it draws and paints
// only its left half red.
class HalfPaintedStack final : public QVStack {
public:
    bool IsOpaque() const override { return false; }
    void Render(QVContext& context, const QVRectangle& rect) override
    {
        QVGContext* g = nullptr;
        if (!context.LockGContext(g)) return;
        QVGContextSetBlendMode(g, kQVGBlendModeClear);
        QVGContextBeginPath(g);
        QVGContextAddRectangle(g, QVUtilRectangleToFloatRect(rect));
        QVGContextFill(g);
        QVGContextSetBlendMode(g, kQVGBlendModeSourceOver);
        QVGContextSetFillRGBA(g, 1, 0, 0, 1);
        QVGContextBeginPath(g);
        QVGContextAddRectangle(g, QVUtilRectangleToFloatRect({ 0, 0, 50, 100 }));
        QVGContextFill(g);
        context.UnlockGContext(g);
    }
};

} // namespace

TEST(Win32StackWindows, AStackThatIsNotOpaqueShowsWhatIsBehindItsClearPixels)
{
    WindowedScreen windowed;
    ASSERT_TRUE(windowed.opened);
    QVRectangle saved_display = QVStackViewGetDisplay();
    QVStackViewSetDisplay({ 0, 0, 1920, 1040 });
    message_test::MessageTree tree { "", "" };
    auto* stack = new HalfPaintedStack;
    auto* card = new QVCard;
    stack->SetParent(tree.dispatcher);
    card->SetParent(stack);
    stack->SetRectValue({ 300, 200, 100, 100 });
    card->SetRectValue({ 0, 0, 100, 100 });
    stack->AppendCard(card);
    stack->SetCurrentCard(card);
    ASSERT_EQ(stack->OpenInMode(stack->GetRect(), kQVStackModePopup, nullptr, 1, 0), 1u);
    QVRedrawMarkPending();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    QVStackWindowRecord* record = stack->GetWindow();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->opaque);
    HWND window = reinterpret_cast<HWND>(record->native);
    ASSERT_TRUE(IsWindowVisible(window));
    EXPECT_NE(uint32_t(GetWindowLongA(window, GWL_EXSTYLE)) & WS_EX_LAYERED, 0u);
    POINT corner = { 0, 0 };
    ClientToScreen(window, &corner);
    const POINT painted = { corner.x + 25, corner.y + 50 };
    const POINT clear = { corner.x + 75, corner.y + 50 };
    const uint32_t background = QVWin32ReadDesktopPixel(1900, 1030);
    EXPECT_EQ(QVWin32ReadDesktopPixel(painted.x, painted.y) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(WindowFromPoint(painted), window);
    EXPECT_EQ(QVWin32ReadDesktopPixel(clear.x, clear.y), background);
    EXPECT_NE(WindowFromPoint(clear), window);

    QVRedrawForceUnlockScreen();
    stack->Close();
    stack->SetCurrentCard(nullptr);
    card->RemoveFrom(stack->CardsRing());
    delete card;
    delete stack;
    QVStackViewSetDisplay(saved_display);
}

namespace {

// An opaque stack that paints all of itself red.
class RedStack final : public QVStack {
public:
    void Render(QVContext& context, const QVRectangle& rect) override
    {
        QVGContext* g = nullptr;
        if (!context.LockGContext(g)) return;
        QVGContextSetFillRGBA(g, 1, 0, 0, 1);
        QVGContextBeginPath(g);
        QVGContextAddRectangle(g, QVUtilRectangleToFloatRect(rect));
        QVGContextFill(g);
        context.UnlockGContext(g);
    }
};

// A 100 x 100 premultiplied white mask whose columns from each start take
// the alpha given, up to the next start.
QVGImage* ColumnMask(std::initializer_list<std::pair<uint32_t, uint32_t>> columns)
{
    std::vector<uint32_t> pixels(100 * 100, 0);
    for (uint32_t x = 0; x < 100; x++) {
        uint32_t alpha = 0;
        for (const auto& [start, each] : columns)
            if (x >= start) alpha = each;
        for (uint32_t y = 0; y < 100; y++) pixels[y * 100 + x] = alpha * 0x01010101u;
    }
    QVGImage* mask = nullptr;
    EXPECT_TRUE(QVGImageCreateWithRaster(
        { kQVGRasterFormatPremultiplied, 100, 100, 400, pixels.data() }, mask));
    return mask;
}

// Whether each channel of the pixel is within 2 of the one expected.
bool Near(uint32_t pixel, uint32_t expected)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int got = int((pixel >> shift) & 0xFF), want = int((expected >> shift) & 0xFF);
        if (std::abs(got - want) > 2) return false;
    }
    return true;
}

// A red stack open in a popup window (no frame: its window is its content),
// with the points of the three column bands ColumnMask and ColumnImage
// make: opaque at x 20, half clear at 55, clear at 85.
struct RedPopup {
    RedPopup()
    {
        saved_display = QVStackViewGetDisplay();
        QVStackViewSetDisplay({ 0, 0, 1920, 1040 });
        stack->SetParent(tree.dispatcher);
        card->SetParent(stack);
        stack->SetRectValue({ 300, 200, 100, 100 });
        card->SetRectValue({ 0, 0, 100, 100 });
        stack->AppendCard(card);
        stack->SetCurrentCard(card);
        opened = stack->OpenInMode(stack->GetRect(), kQVStackModePopup, nullptr, 1, 0) == 1u;
        Flush();
        QVStackWindowRecord* record = stack->GetWindow();
        if (record == nullptr) {
            opened = false;
            return;
        }
        window = reinterpret_cast<HWND>(record->native);
        POINT corner = { 0, 0 };
        ClientToScreen(window, &corner);
        opaque = { corner.x + 20, corner.y + 50 };
        half = { corner.x + 55, corner.y + 50 };
        clear = { corner.x + 85, corner.y + 50 };
        background = QVWin32ReadDesktopPixel(1900, 1030);
    }
    ~RedPopup()
    {
        QVRedrawForceUnlockScreen();
        stack->Close();
        stack->SetCurrentCard(nullptr);
        card->RemoveFrom(stack->CardsRing());
        delete card;
        delete stack;
        QVStackViewSetDisplay(saved_display);
    }
    static void Flush()
    {
        QVRedrawMarkPending();
        QVEngineFlushPending(kQVPendingWorkRedraw);
    }
    bool Layered() const { return (uint32_t(GetWindowLongA(window, GWL_EXSTYLE)) & WS_EX_LAYERED) != 0; }
    uint32_t Shown(POINT point) const { return QVWin32ReadDesktopPixel(point.x, point.y); }
    // Red at alpha 128 over the desktop.
    uint32_t HalfRed() const
    {
        uint32_t blend = 0;
        for (int shift = 0; shift < 24; shift += 8)
            blend |= ((shift == 16 ? 128 : 0) + ((background >> shift) & 0xFF) * 127 / 255) << shift;
        return blend;
    }

    WindowedScreen windowed;
    QVRectangle saved_display {};
    message_test::MessageTree tree { "", "" };
    RedStack* stack { new RedStack };
    QVCard* card { new QVCard };
    bool opened { false };
    HWND window { nullptr };
    POINT opaque {}, half {}, clear {};
    uint32_t background { 0 };
};

} // namespace

// A window mask with partial alpha shapes the window by its alpha: the
// window becomes layered and its picture goes through the mask, so a
// half-clear column shows the desktop half through; a mask of clear and
// opaque pixels only cuts a region into a window that is not layered; an
// opaque mask leaves the window whole.
TEST(Win32StackWindows, AMaskWithPartialAlphaShapesTheWindowsPictureAndAHardOneItsRegion)
{
    RedPopup popup;
    ASSERT_TRUE(popup.windowed.opened);
    ASSERT_TRUE(popup.opened);

    popup.stack->SetWindowMask(ColumnMask({ { 0, 255 }, { 40, 128 }, { 70, 0 } }));
    popup.Flush();
    EXPECT_TRUE(popup.Layered());
    EXPECT_EQ(popup.Shown(popup.opaque) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_TRUE(Near(popup.Shown(popup.half), popup.HalfRed()))
        << std::hex << popup.Shown(popup.half) << " for " << popup.HalfRed();
    EXPECT_EQ(WindowFromPoint(popup.half), popup.window);
    EXPECT_EQ(popup.Shown(popup.clear), popup.background);
    EXPECT_NE(WindowFromPoint(popup.clear), popup.window);

    // Clear and opaque only: a region, and no longer layered.
    popup.stack->SetWindowMask(ColumnMask({ { 0, 255 }, { 70, 0 } }));
    popup.Flush();
    EXPECT_FALSE(popup.Layered());
    EXPECT_EQ(popup.Shown(popup.half) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(WindowFromPoint(popup.half), popup.window);
    EXPECT_EQ(popup.Shown(popup.clear), popup.background);
    EXPECT_NE(WindowFromPoint(popup.clear), popup.window);

    // Fully opaque: no shape at all.
    popup.stack->SetWindowMask(ColumnMask({ { 0, 255 } }));
    popup.Flush();
    EXPECT_FALSE(popup.Layered());
    EXPECT_EQ(WindowFromPoint(popup.clear), popup.window);
    EXPECT_EQ(popup.Shown(popup.clear) & 0xFFFFFFu, 0xFF0000u);
}

// A stack shaped by an image control takes the image's shape: its half
// clear band blends the window with the desktop, its clear band lets the
// desktop and the pointer through; an opaque picture shapes nothing.
TEST(Win32StackWindows, AStackShapedByAnImageTakesTheImagesAlpha)
{
    QVImagesInstall();
    RedPopup popup;
    ASSERT_TRUE(popup.windowed.opened);
    ASSERT_TRUE(popup.opened);
    auto* image = new QVImage;
    image->SetIdValue(2001);
    image->SetRectValue({ 0, 0, 100, 100 });
    auto picture = [image](std::initializer_list<std::pair<uint32_t, uint32_t>> columns) {
        QVImageBitmap* bitmap = nullptr;
        ASSERT_TRUE(QVImageBitmapCreate(100, 100, bitmap));
        for (uint32_t x = 0; x < 100; x++) {
            uint32_t alpha = 0;
            for (const auto& [start, each] : columns)
                if (x >= start) alpha = each;
            for (uint32_t y = 0; y < 100; y++) QVImageBitmapRow(bitmap, y)[x] = (alpha << 24) | 0x00FFFFFF;
        }
        // As PNG bytes, which keep partial alpha.
        QVImageBitmapCheckTransparency(bitmap);
        QVByteStream* stream = QVByteStreamCreateMemory();
        uint32_t written = 0;
        ASSERT_TRUE(QVImageExportPNG(bitmap, nullptr, stream, written));
        QVImageBitmapDestroy(bitmap);
        void* buffer = nullptr;
        size_t length = 0;
        QVByteStreamTakeBufferAndClose(stream, buffer, length);
        const bool set = image->SetText(static_cast<const uint8_t*>(buffer), uint32_t(length));
        QVMemoryDeallocate(buffer);
        ASSERT_TRUE(set);
    };
    popup.stack->AddControl(image);

    picture({ { 0, 255 }, { 40, 128 }, { 70, 0 } });
    popup.stack->SetWindowShape(2001);
    popup.Flush();
    EXPECT_TRUE(popup.Layered());
    EXPECT_EQ(popup.Shown(popup.opaque) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_TRUE(Near(popup.Shown(popup.half), popup.HalfRed()))
        << std::hex << popup.Shown(popup.half) << " for " << popup.HalfRed();
    EXPECT_EQ(popup.Shown(popup.clear), popup.background);
    EXPECT_NE(WindowFromPoint(popup.clear), popup.window);

    picture({ { 0, 255 } });
    popup.stack->SetWindowShape(2001);
    popup.Flush();
    EXPECT_FALSE(popup.Layered());
    EXPECT_EQ(WindowFromPoint(popup.clear), popup.window);

    popup.stack->SetWindowShape(0);
    popup.stack->RemoveControl(image);
    delete image;
}
