// The Windows screen: made for runs with a user interface, its classes and
// hidden window on the desktop, and what it answers of the displays.

#include "QVWin32Screen.h"

#include "QVGlobals.h"
#include "QVNotify.h"
#include "QVScreen.h"

#include <QVWin32Testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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

} // namespace
