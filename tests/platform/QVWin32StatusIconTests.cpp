// The status icon: its menu text as nested items and pick texts, what each
// configuration does to the icon, and the icon's clicks and menu picks as
// messages to the default stack's current card.

#include "MessageTestSupport.h"

#include "QVWin32StatusIcon.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVImage.h"
#include "QVImageBitmap.h"
#include "QVStack.h"
#include "QVVariable.h"

#include "QVExecContext.h"

#include "QVString.h"

#include <QVWin32Testing.h>
#include <shellapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// The items as "label[tag]#id" with submenus in braces and "!" for a
// disabled item.
std::string Shape(const std::vector<QVWin32StatusMenuItem>& menu)
{
    std::string text;
    for (const auto& item : menu) {
        if (!text.empty()) text += " ";
        text += Narrow(item.label);
        if (!item.tag.empty()) text += "[" + Narrow(item.tag) + "]";
        text += "#" + std::to_string(item.id);
        if (item.disabled) text += "!";
        if (!item.children.empty()) text += "{" + Shape(item.children) + "}";
    }
    return text;
}

const std::u16string kFileMenu = u"File\n\tOpen|open\n\tSave\n-\n(Quit";

} // namespace

TEST(QVWin32StatusMenu, LinesBecomeNestedItemsNumberedInTextOrder)
{
    struct Case {
        std::u16string text;
        const char* shape;
    };
    const Case cases[] = {
        { kFileMenu, "File#1{Open[open]#2 Save#3} -#4 (Quit#5!" },
        { u"A\n\tB\n\t\tC\n\tD\nE", "A#1{B#2{C#3} D#4} E#5" },
        { u"((not disabled\n(\n", "((not disabled#1 (#2!" },
        { u"a|b|c\n|only tag", "a[b|c]#1 [only tag]#2" },
        { u"", "" },
        // A deeper first line still makes a menu.
        { u"\tdeep\ntop", "deep#1 top#2" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shape(QVWin32ParseStatusMenu(c.text)), c.shape) << Narrow(c.text);
    auto menu = QVWin32ParseStatusMenu(kFileMenu);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_TRUE(menu[1].IsSeparator());
}

TEST(QVWin32StatusMenu, APickReportsItsSubmenusAndItsTagOrLabel)
{
    void* menu = QVWin32BuildStatusMenu(QVWin32ParseStatusMenu(kFileMenu));
    ASSERT_NE(menu, nullptr);
    struct Case {
        uint32_t id;
        const char* text;
    };
    for (const Case& c : { Case { 2, "File|open" }, { 3, "File|Save" }, { 1, "File" }, { 5, "(Quit" } }) {
        std::u16string text;
        ASSERT_TRUE(QVWin32GetStatusMenuPickText(menu, c.id, text)) << c.id;
        EXPECT_EQ(Narrow(text), c.text);
    }
    std::u16string none;
    EXPECT_FALSE(QVWin32GetStatusMenuPickText(menu, 6, none));
    EXPECT_TRUE(none.empty());
    QVWin32FreeStatusMenu(menu);
    EXPECT_FALSE(IsMenu(static_cast<HMENU>(menu)));
}

namespace {

// A tree whose card records the icon's messages in a global, with an image
// of id 1100 in the stack for the icon.
struct IconTree {
    IconTree()
        : tree("", "global gIconLog\n"
                   "on statusIconClick b\n  put \"click\" && b & return after gIconLog\nend statusIconClick\n"
                   "on statusIconDoubleClick b\n  put \"double\" && b & return after gIconLog\nend statusIconDoubleClick\n"
                   "on statusIconMenuOpening\n  put \"opening\" & return after gIconLog\nend statusIconMenuOpening\n"
                   "on statusIconMenuPick p\n  put \"pick\" && p & return after gIconLog\nend statusIconMenuPick\n")
    {
        QVWin32StatusIconReset();
        image = new QVImage;
        image->SetParent(tree.stack);
        image->SetIdValue(1100);
        image->AppendTo(tree.stack->ControlsRing());
        tree.dispatcher->AppendStack(tree.stack);
        g_defaultStack.SetObject(tree.stack);
        Clear();
    }
    ~IconTree()
    {
        QVWin32StatusIconReset();
        QVWin32SetMenuAnswerer(nullptr, nullptr);
        Clear();
        tree.dispatcher->RemoveStack(tree.stack);
        image->RemoveFrom(tree.stack->ControlsRing());
        delete image;
    }
    static QVVariable* LogVariable() { return QVGlobalVariableLookupCString("gIconLog"); }
    static void Clear() { LogVariable()->SetValue(kQVEmptyString); }
    // The lines the handlers wrote, "|" after each.
    static std::string Log()
    {
        QVValueRef value = LogVariable()->GetValueRef();
        QVExecContext context;
        QVStringRef text = nullptr;
        if (value == nullptr || !context.ConvertToString(value, text)) return "";
        return message_test::TextOf(text);
    }

    message_test::MessageTree tree;
    QVImage* image { nullptr };
};

QVStringRef Str(const char* text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithCString(text, &string);
    return string;
}

} // namespace

TEST(QVWin32StatusIcon, ConfigurationsAddModifyAndDeleteTheIcon)
{
    IconTree icons;
    QVWin32StatusIconState& state = QVWin32StatusIcon();
    std::string tip(200, 't');
    QVStringRef long_tip = Str(tip.c_str());
    QVWin32ConfigureStatusIcon(1100, nullptr, long_tip);
    EXPECT_EQ(state.last_operation, QVWin32StatusIconOperation::Add);
    EXPECT_TRUE(state.shown);
    EXPECT_EQ(state.tip.size(), kQVWin32StatusTipLength);
    EXPECT_FALSE(state.has_menu);

    QVStringRef menu = Str("File\n\tOpen|open");
    QVWin32ConfigureStatusIcon(1100, menu, nullptr);
    EXPECT_EQ(state.last_operation, QVWin32StatusIconOperation::Modify);
    EXPECT_TRUE(state.tip.empty());
    EXPECT_TRUE(state.has_menu);

    // An id that names no image removes the icon and its menu.
    QVWin32ConfigureStatusIcon(1101, menu, long_tip);
    EXPECT_EQ(state.last_operation, QVWin32StatusIconOperation::Delete);
    EXPECT_FALSE(state.shown);
    EXPECT_FALSE(state.has_menu);
    QVWin32ConfigureStatusIcon(1100, nullptr, nullptr);
    EXPECT_EQ(state.last_operation, QVWin32StatusIconOperation::Add);
    QVWin32ConfigureStatusIcon(0, nullptr, nullptr);
    EXPECT_EQ(state.last_operation, QVWin32StatusIconOperation::Delete);
    QVValueRelease(long_tip);
    QVValueRelease(menu);
}

TEST(QVWin32StatusIcon, ClicksAndPicksBecomeTheCardsMessages)
{
    IconTree icons;
    QVStringRef menu = Str("File\n\tOpen|open\n\tSave\n-\n(Quit");
    QVWin32ConfigureStatusIcon(1100, menu, nullptr);
    QVValueRelease(menu);

    // A double click swallows the release after it.
    for (uint32_t notification : { uint32_t(WM_LBUTTONUP), uint32_t(WM_LBUTTONDBLCLK),
             uint32_t(WM_LBUTTONUP), uint32_t(WM_RBUTTONUP), uint32_t(WM_MBUTTONUP),
             uint32_t(WM_MOUSEMOVE) })
        QVWin32ProcessStatusIconMessage(notification);
    EXPECT_EQ(icons.Log(), "click 1|double 1|click 2|click 3|");

    icons.Clear();
    // The user picks from the system's popup menu; a disabled item or a
    // dismissed menu picks nothing.
    static UINT s_pick = 0;
    QVWin32SetMenuAnswerer([](HMENU, int, int, void*) { return s_pick; }, nullptr);
    for (UINT pick : { 2u, 3u, 1u, 5u, 0u }) {
        s_pick = pick;
        QVWin32ProcessStatusIconMessage(WM_RBUTTONDOWN);
    }
    EXPECT_EQ(icons.Log(), "opening|pick File|open|opening|pick File|Save|opening|opening|opening|");

    // Without a menu a right press shows nothing.
    QVWin32ConfigureStatusIcon(1100, nullptr, nullptr);
    icons.Clear();
    QVWin32ProcessStatusIconMessage(WM_RBUTTONDOWN);
    EXPECT_EQ(icons.Log(), "");
}

namespace {

// The popup menu as "label#id" with "!" for a greyed item, "-" for a
// separator, submenus in braces and the item data's text after "=".
std::string MenuShape(HMENU menu)
{
    std::string text;
    for (int position = 0; position < GetMenuItemCount(menu); position++) {
        char16_t label[64] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA;
        info.dwTypeData = label;
        info.cch = 64;
        if (!GetMenuItemInfoW(menu, UINT(position), TRUE, &info)) return "?";
        if (!text.empty()) text += " ";
        text += (info.fType & MFT_SEPARATOR) != 0 ? std::string("-") : Narrow(label);
        text += "#" + std::to_string(info.wID);
        if ((info.fState & MFS_DISABLED) != 0) text += "!";
        text += "=" + Narrow(reinterpret_cast<const char16_t*>(info.dwItemData));
        if (info.hSubMenu != nullptr) text += "{" + MenuShape(info.hSubMenu) + "}";
    }
    return text;
}

} // namespace

// The menu shown is the system's popup menu of the items, shown at the
// pointer and owned by the icon's window, and the handler of the opening
// message may replace it first.
TEST(QVWin32StatusIcon, TheRightButtonShowsAPopupMenuOfTheItems)
{
    IconTree icons;
    QVWin32ResetDesktop();
    QVWin32InjectMouseMove(1800, 1060, 0);
    struct Seen {
        std::string shape;
        int x { 0 }, y { 0 };
    };
    static Seen s_seen;
    QVWin32SetMenuAnswerer(
        [](HMENU menu, int x, int y, void*) {
            s_seen = { MenuShape(menu), x, y };
            return UINT(0);
        },
        nullptr);
    QVStringRef menu = Str("File\n\tOpen|open\n\tSave\n-\n(Quit");
    QVWin32ConfigureStatusIcon(1100, menu, nullptr);
    QVValueRelease(menu);
    QVWin32ProcessStatusIconMessage(WM_RBUTTONDOWN);
    EXPECT_EQ(s_seen.shape, "File#1=File{Open#2=open Save#3=Save} -#4=- (Quit#5!=(Quit");
    EXPECT_EQ(s_seen.x, 1800);
    EXPECT_EQ(s_seen.y, 1060);
    // A new configuration replaces the menu, and the old one is gone.
    HMENU first = static_cast<HMENU>(QVWin32StatusIcon().popup);
    ASSERT_TRUE(IsMenu(first));
    QVStringRef other = Str("A|a\nB");
    QVWin32ConfigureStatusIcon(1100, other, nullptr);
    QVValueRelease(other);
    EXPECT_FALSE(IsMenu(first));
    QVWin32ProcessStatusIconMessage(WM_RBUTTONDOWN);
    EXPECT_EQ(s_seen.shape, "A#1=a B#2=B");
    // Without a menu there is no popup menu.
    QVWin32ConfigureStatusIcon(1100, nullptr, nullptr);
    EXPECT_EQ(QVWin32StatusIcon().popup, nullptr);
    QVWin32ResetDesktop();
}

TEST(QVWin32StatusIcon, TheNotificationAreaHoldsTheIconItsTipAndItsMessage)
{
    IconTree icons;
    QVWin32ResetDesktop();
    WNDCLASSW info = {};
    info.lpfnWndProc = DefWindowProcW;
    info.lpszClassName = u"IconOwner";
    ASSERT_NE(RegisterClassW(&info), 0);
    HWND owner = CreateWindowExW(
        0, u"IconOwner", u"owner", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    QVWin32SetStatusIconWindow(owner);
    QVWin32NotifyIconRecord record {};
    // An image without pixels gives no icon: none is shown.
    QVWin32ConfigureStatusIcon(1100, nullptr, nullptr);
    EXPECT_FALSE(QVWin32StatusIcon().shown);
    EXPECT_FALSE(QVWin32GetNotifyIcon(owner, kQVWin32StatusIconId, &record));
    // With pixels: a red square at the system's icon size.
    QVImageBitmap* square = nullptr;
    ASSERT_TRUE(QVImageBitmapCreate(4, 4, square));
    for (uint32_t y = 0; y < 4; y++)
        for (uint32_t x = 0; x < 4; x++)
            QVImageBitmapRow(square, y)[x] = 0xFFC81E28u;
    ASSERT_TRUE(icons.image->SetRepFromBitmap(square));
    QVImageBitmapDestroy(square);
    std::string tip(200, 't');
    QVStringRef long_tip = Str(tip.c_str());
    QVWin32ConfigureStatusIcon(1100, nullptr, long_tip);
    ASSERT_TRUE(QVWin32GetNotifyIcon(owner, kQVWin32StatusIconId, &record));
    EXPECT_EQ(record.size, 956u);
    EXPECT_EQ(record.callback_message, 1025u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(record.tip)).size(), 127u);
    EXPECT_EQ(record.changes, 1u);
    QVWin32IconRecord described {};
    std::vector<uint32_t> pixels(32 * 32);
    ASSERT_TRUE(QVWin32DescribeIcon(record.icon, &described, pixels.data()));
    EXPECT_FALSE(described.cursor);
    EXPECT_EQ(described.width, 32);
    EXPECT_EQ(described.height, 32);
    EXPECT_EQ(pixels[16 * 32 + 16], 0xFFC81E28u);
    // A second configuration changes the icon in place; one that names no
    // image takes it away.
    QVWin32ConfigureStatusIcon(1100, nullptr, nullptr);
    ASSERT_TRUE(QVWin32GetNotifyIcon(owner, kQVWin32StatusIconId, &record));
    EXPECT_EQ(record.changes, 2u);
    EXPECT_EQ(record.tip[0], 0);
    QVWin32ConfigureStatusIcon(1101, nullptr, nullptr);
    EXPECT_FALSE(QVWin32GetNotifyIcon(owner, kQVWin32StatusIconId, &record));
    QVWin32SetStatusIconWindow(nullptr);
    QVValueRelease(long_tip);
    DestroyWindow(owner);
    QVWin32ResetDesktop();
}
