// The Windows screen: made for runs with a user interface, its classes and
// hidden window on the desktop, and what it answers of the displays.

#include "QVWin32Screen.h"

#include "QVGlobals.h"
#include "QVScreen.h"

#include <QVWin32Testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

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

} // namespace
