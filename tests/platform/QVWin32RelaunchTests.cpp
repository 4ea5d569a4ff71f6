// Another instance's relaunch text: how it splits, and who may send it.

#include "QVWin32Relaunch.h"

#include <QVWin32Testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Win32Relaunch, TheTextSplitsIntoParameters)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> parameters;
    };
    const Case cases[] = {
        { u"a \"b c\" d\\e", { u"a", u"b c", u"d\\e" } },
        { u"\\\\host\\share x\\y:\\z", { u"//host/share", u"x\\y:\\z" } },
        { u"  one\ttwo  ", { u"one", u"two" } },
        { u"\"\" x \"\"", { u"x" } },
        { u"\"C:\\My Stacks\\a.kes", { u"C:/My Stacks/a.kes" } },
        { u"", {} },
    };
    for (const Case& each : cases)
        EXPECT_EQ(QVWin32SplitRelaunchText(each.text.data(), uint32_t(each.text.size())),
            each.parameters);
}

TEST(Win32Relaunch, OnlyAWindowOfThisProgramIsHeard)
{
    QVWin32ResetDesktop();
    std::u16string text = u"a b";
    COPYDATASTRUCT data = { 1027, DWORD(text.size() * 2), text.data() };
    // A handle that is no window of this program is refused.
    EXPECT_FALSE(QVWin32RelaunchSenderTrusted(0x7FFF0002));
    EXPECT_EQ(QVWin32HandleCopyData(0x7FFF0002, &data), 0);
    // Data of another kind is refused whoever sends it.
    WNDCLASSW info = {};
    info.lpfnWndProc = DefWindowProcW;
    info.lpszClassName = u"RelaunchSender";
    ASSERT_NE(RegisterClassW(&info), 0);
    HWND sender = CreateWindowExW(
        0, u"RelaunchSender", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(QVWin32RelaunchSenderTrusted(uintptr_t(sender)));
    COPYDATASTRUCT other = { 1026, DWORD(text.size() * 2), text.data() };
    EXPECT_EQ(QVWin32HandleCopyData(uintptr_t(sender), &other), 0);
    QVWin32ResetDesktop();
}

} // namespace
