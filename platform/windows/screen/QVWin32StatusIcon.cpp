// The status icon's menu text, its configuration and its notifications.

#include "QVWin32StatusIcon.h"

#include "QVDispatcher.h"
#include "QVWin32Cursors.h"

#include "QVImage.h"
#include "QVImageBitmap.h"

#include "QVCard.h"
#include "QVGlobals.h"
#include "QVObject.h"
#include "QVStack.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <utility>

namespace {

QVWin32StatusIconState s_icon;
HWND s_owner = nullptr;
// The icon the notification area shows, freed once another replaces it.
HICON s_handle = nullptr;

// The notification area's record of the icon is 956 bytes long.
constexpr DWORD kNotifyIconDataSize = 956;

// An icon of the system's icon size from the image, or null.
HICON LoadIcon(QVObject* object)
{
    auto* image = dynamic_cast<QVImage*>(object);
    if (image == nullptr) return nullptr;
    QVImageBitmap* bitmap = nullptr;
    if (!QVImageLockBitmap(*image, false, true, nullptr, bitmap) || bitmap == nullptr) return nullptr;
    void* icon = nullptr;
    const int width = GetSystemMetrics(SM_CXICON), height = GetSystemMetrics(SM_CYICON);
    QVWin32CreateIconFromBitmap(
        *bitmap, uint32_t(width > 0 ? width : 32), uint32_t(height > 0 ? height : 32), false, 0, 0, icon);
    QVImageReleaseBitmapCache(*image);
    return static_cast<HICON>(icon);
}

// Hands the icon to the notification area: added the first time, then
// changed, removed without an icon. What the area answers is not looked at.
void Notify(HICON icon, const std::u16string& tip)
{
    if (s_owner == nullptr) return;
    NOTIFYICONDATAW data = {};
    data.cbSize = kNotifyIconDataSize;
    data.hWnd = s_owner;
    data.uID = kQVWin32StatusIconId;
    HICON previous = s_handle;
    s_handle = icon;
    if (icon == nullptr) {
        Shell_NotifyIconW(NIM_DELETE, &data);
        if (previous != nullptr) DestroyIcon(previous);
        return;
    }
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kQVWin32StatusIconMessage;
    data.hIcon = icon;
    for (size_t index = 0; index < tip.size() && index < kQVWin32StatusTipLength; index++)
        data.szTip[index] = WCHAR(tip[index]);
    Shell_NotifyIconW(s_icon.shown ? NIM_MODIFY : NIM_ADD, &data);
    if (previous != nullptr) DestroyIcon(previous);
}

std::u16string Units(QVStringRef text)
{
    if (text == nullptr) return std::u16string();
    std::u16string units(QVStringGetLength(text), u'\0');
    QVStringGetChars(text, 0, uint32_t(units.size()), reinterpret_cast<QVChar*>(units.data()));
    return units;
}

// Moves the items from flat[x_index] on that are at least as deep as that
// first one into r_list; the deeper followers of each go into its submenu.
void Nest(std::vector<QVWin32StatusMenuItem>& flat, size_t& x_index,
    std::vector<QVWin32StatusMenuItem>& r_list)
{
    const uint32_t depth = flat[x_index].depth;
    while (x_index < flat.size() && flat[x_index].depth >= depth) {
        QVWin32StatusMenuItem item = std::move(flat[x_index++]);
        if (x_index < flat.size() && flat[x_index].depth > item.depth) Nest(flat, x_index, item.children);
        r_list.push_back(std::move(item));
    }
}

// The card the icon's messages go to: the default stack's current card.
QVObject* Target()
{
    QVObject* object = g_defaultStack.GetObject();
    if (object == nullptr || object->GetType() != kQVObjectTypeStack) return nullptr;
    return static_cast<QVStack*>(object)->GetCurrentCard();
}

void SendWithButton(const char* message, int32_t button)
{
    if (QVObject* target = Target()) target->MessageWithInteger(QVNAME(message), button);
}

// The popup menu of the items, each item's data a NUL-terminated copy of
// its pick text.
HMENU BuildMenu(const std::vector<QVWin32StatusMenuItem>& items)
{
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    UINT position = 0;
    for (const QVWin32StatusMenuItem& item : items) {
        const std::u16string& pick = item.PickText();
        auto* data = new char16_t[pick.size() + 1];
        std::copy(pick.begin(), pick.end(), data);
        data[pick.size()] = 0;
        std::u16string label = item.label;
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA;
        if (item.IsSeparator()) {
            info.fType = MFT_SEPARATOR;
        } else {
            info.fType = MFT_STRING;
            info.dwTypeData = reinterpret_cast<LPWSTR>(label.data());
            info.cch = UINT(label.size());
        }
        info.fState = item.disabled ? MFS_DISABLED : 0;
        info.wID = item.id;
        info.hSubMenu = item.children.empty() ? nullptr : BuildMenu(item.children);
        info.dwItemData = reinterpret_cast<ULONG_PTR>(data);
        if (!InsertMenuItemW(menu, position++, TRUE, &info)) {
            delete[] data;
            if (info.hSubMenu != nullptr) QVWin32FreeStatusMenu(info.hSubMenu);
            position--;
        }
    }
    return menu;
}

void ShowMenu()
{
    if (s_icon.popup == nullptr) return;
    QVObject* target = Target();
    if (target == nullptr) return;
    QVObjectHandle held(target);
    // The handler may configure the icon anew: the menu shown is the one
    // that stands afterwards.
    target->Message(QVNAME("statusIconMenuOpening"), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
    if (held.GetObject() == nullptr || s_icon.popup == nullptr) return;
    // The menu goes when the user clicks elsewhere only while its owner is
    // in front, and the message after it lets the menu close at once.
    POINT cursor = { 0, 0 };
    GetCursorPos(&cursor);
    if (s_owner != nullptr) {
        SetForegroundWindow(s_owner);
        PostMessageW(s_owner, WM_NULL, 0, 0);
    }
    HMENU menu = static_cast<HMENU>(s_icon.popup);
    const UINT id = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
        cursor.x, cursor.y, 0, s_owner, nullptr));
    std::u16string text;
    if (id == 0 || !QVWin32GetStatusMenuPickText(menu, id, text)) return;
    QVStringRef pick = nullptr;
    if (!QVStringCreateWithChars(reinterpret_cast<const QVChar*>(text.data()), uint32_t(text.size()), &pick))
        return;
    target->MessageWithValue(QVNAME("statusIconMenuPick"), pick);
    QVValueRelease(pick);
}

} // namespace

std::vector<QVWin32StatusMenuItem> QVWin32ParseStatusMenu(const std::u16string& text)
{
    std::vector<QVWin32StatusMenuItem> flat;
    uint32_t next_id = 1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        QVWin32StatusMenuItem item;
        size_t at = start;
        while (at < end && text[at] == u'\t') {
            item.depth++;
            at++;
        }
        item.disabled = at < end && text[at] == u'(' && (at + 1 >= end || text[at + 1] != u'(');
        size_t bar = text.find(u'|', at);
        if (bar == std::u16string::npos || bar > end) bar = end;
        item.label = text.substr(at, bar - at);
        if (bar < end) item.tag = text.substr(bar + 1, end - bar - 1);
        item.id = next_id++;
        flat.push_back(std::move(item));
        start = end + 1;
    }
    std::vector<QVWin32StatusMenuItem> menu;
    size_t index = 0;
    while (index < flat.size())
        Nest(flat, index, menu);
    return menu;
}

bool QVWin32GetStatusMenuPickText(void* menu, uint32_t id, std::u16string& r_text)
{
    HMENU handle = static_cast<HMENU>(menu);
    const int count = GetMenuItemCount(handle);
    for (int position = 0; position < count; position++) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
        if (!GetMenuItemInfoW(handle, UINT(position), TRUE, &info)) continue;
        const auto* data = reinterpret_cast<const char16_t*>(info.dwItemData);
        const std::u16string own = data != nullptr ? std::u16string(data) : std::u16string();
        if (info.wID == id) {
            r_text = own + r_text;
            return true;
        }
        if (info.hSubMenu != nullptr && QVWin32GetStatusMenuPickText(info.hSubMenu, id, r_text)) {
            r_text = own + u"|" + r_text;
            return true;
        }
    }
    return false;
}

void* QVWin32BuildStatusMenu(const std::vector<QVWin32StatusMenuItem>& items)
{
    return BuildMenu(items);
}

void QVWin32FreeStatusMenu(void* menu)
{
    HMENU handle = static_cast<HMENU>(menu);
    const int count = GetMenuItemCount(handle);
    for (int position = 0; position < count; position++) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_SUBMENU | MIIM_DATA;
        if (!GetMenuItemInfoW(handle, UINT(position), TRUE, &info)) continue;
        delete[] reinterpret_cast<char16_t*>(info.dwItemData);
        if (info.hSubMenu != nullptr) QVWin32FreeStatusMenu(info.hSubMenu);
    }
    DestroyMenu(handle);
}

QVWin32StatusIconState& QVWin32StatusIcon()
{
    return s_icon;
}

void QVWin32StatusIconReset()
{
    if (s_icon.popup != nullptr) QVWin32FreeStatusMenu(s_icon.popup);
    s_icon = QVWin32StatusIconState();
}

void QVWin32SetStatusIconWindow(void* window)
{
    s_owner = static_cast<HWND>(window);
}

void QVWin32ConfigureStatusIcon(uint32_t icon, QVStringRef menu, QVStringRef tooltip)
{
    // The icon is an image of the open stacks; an id that names none, or
    // an image whose pixels cannot be had, removes the icon.
    QVDispatcher* dispatcher = QVDispatcherGet();
    QVObject* image = icon != 0 && dispatcher != nullptr
        ? dispatcher->FindObjectByTypeAndId(kQVObjectTypeImage, icon)
        : nullptr;
    HICON handle = image != nullptr && s_owner != nullptr ? LoadIcon(image) : nullptr;
    const bool found = image != nullptr && (s_owner == nullptr || handle != nullptr);
    // The menu of the last configuration goes, its item texts with it.
    if (s_icon.popup != nullptr) QVWin32FreeStatusMenu(s_icon.popup);
    s_icon.popup = nullptr;
    s_icon.menu.clear();
    s_icon.has_menu = false;
    s_icon.operation_count++;
    if (!found) {
        Notify(nullptr, std::u16string());
        s_icon.last_operation = QVWin32StatusIconOperation::Delete;
        s_icon.shown = false;
        s_icon.icon = 0;
        s_icon.tip.clear();
        return;
    }
    s_icon.last_operation
        = s_icon.shown ? QVWin32StatusIconOperation::Modify : QVWin32StatusIconOperation::Add;
    s_icon.icon = icon;
    s_icon.tip = Units(tooltip).substr(0, kQVWin32StatusTipLength);
    Notify(handle, s_icon.tip);
    if (menu != nullptr && QVStringGetLength(menu) != 0) {
        s_icon.menu = QVWin32ParseStatusMenu(Units(menu));
        s_icon.popup = QVWin32BuildStatusMenu(s_icon.menu);
        s_icon.has_menu = true;
    }
    s_icon.shown = true;
}

void QVWin32ProcessStatusIconMessage(uint32_t notification)
{
    switch (notification) {
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (s_icon.double_click_pending) {
            s_icon.double_click_pending = false;
            return;
        }
        SendWithButton("statusIconClick",
            notification == WM_LBUTTONUP ? 1 : notification == WM_RBUTTONUP ? 2 : 3);
        return;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        s_icon.double_click_pending = true;
        SendWithButton("statusIconDoubleClick",
            notification == WM_LBUTTONDBLCLK ? 1 : notification == WM_RBUTTONDBLCLK ? 2 : 3);
        return;
    case WM_RBUTTONDOWN:
        ShowMenu();
        return;
    default:
        return;
    }
}
