// Popup menus: their items (strings, separators, submenus, states, ids and
// item data), and TrackPopupMenu's modal loop, which takes the user's pick.
//
// The headless desktop draws no menu: a tracked menu is a state of the
// desktop that the test control's answerer, or the timed input's "menu"
// line, picks from, and that Escape, a button press or the end of the timed
// input dismisses. While it is tracked the loop dispatches the thread's
// other messages (sent, posted, paints, timers), as the platform's does.
// On a display the same holds: the menu is not mirrored.

#include "Win32Desktop.h"
#include "Win32Internal.h"

#include <QVWin32Testing.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>

namespace win32 {

namespace {

struct MenuItem {
    UINT type { MFT_STRING };
    UINT state { 0 };
    UINT id { 0 };
    HMENU submenu { nullptr };
    ULONG_PTR data { 0 };
    std::u16string text;
};

struct Menu {
    std::vector<MenuItem> items;
};

struct Menus {
    std::map<HMENU, std::unique_ptr<Menu>> menus;
    uint32_t next { 1 };
    // The menu TrackPopupMenu shows now (null when none), and its outcome:
    // 0 while undecided, else the picked id or kDismissed.
    HMENU tracked { nullptr };
    bool decided { false };
    UINT pick { 0 };
    QVWin32MenuAnswerer answerer { nullptr };
    void* answerer_context { nullptr };
};

Menus& TheMenus()
{
    static auto* menus = new Menus;
    return *menus;
}

Menu* FindMenu(HMENU handle)
{
    auto& menus = TheMenus().menus;
    auto found = menus.find(handle);
    return found != menus.end() ? found->second.get() : nullptr;
}

// The item the position or command names; by command the submenus are
// searched too.
MenuItem* FindItem(Menu& menu, UINT item, bool by_position)
{
    if (by_position) return item < menu.items.size() ? &menu.items[item] : nullptr;
    for (MenuItem& each : menu.items) {
        if (each.submenu == nullptr && each.id == item) return &each;
        if (each.submenu != nullptr) {
            if (Menu* sub = FindMenu(each.submenu))
                if (MenuItem* found = FindItem(*sub, item, false)) return found;
        }
    }
    return nullptr;
}

void DestroyMenuTree(HMENU handle)
{
    Menu* menu = FindMenu(handle);
    if (menu == nullptr) return;
    std::vector<HMENU> submenus;
    for (const MenuItem& each : menu->items)
        if (each.submenu != nullptr) submenus.push_back(each.submenu);
    TheMenus().menus.erase(handle);
    for (HMENU each : submenus)
        DestroyMenuTree(each);
}

bool Selectable(const MenuItem& item)
{
    return (item.type & MFT_SEPARATOR) == 0 && (item.state & (MFS_DISABLED | MFS_GRAYED)) == 0
        && item.submenu == nullptr;
}

} // namespace

bool MenuTracked()
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    const Menus& menus = TheMenus();
    return menus.tracked != nullptr && !menus.decided;
}

bool PickTrackedMenu(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Menus& menus = TheMenus();
    if (menus.tracked == nullptr || menus.decided) return false;
    if (path == "0" || path == "dismiss") {
        menus.decided = true;
        menus.pick = 0;
        return true;
    }
    // Positions from 1, a "/" into each submenu: "2/1" is the first item of
    // the second item's submenu.
    HMENU menu = menus.tracked;
    std::istringstream steps(path);
    std::string step;
    const MenuItem* item = nullptr;
    while (std::getline(steps, step, '/')) {
        Menu* record = FindMenu(menu);
        char* end = nullptr;
        const long position = strtol(step.c_str(), &end, 10);
        if (record == nullptr || end == step.c_str() || *end != 0 || position < 1
            || size_t(position) > record->items.size())
            return false;
        item = &record->items[size_t(position) - 1];
        menu = item->submenu;
    }
    if (item == nullptr || !Selectable(*item)) return false;
    menus.decided = true;
    menus.pick = item->id;
    return true;
}

} // namespace win32

using namespace win32;

extern "C" {

HMENU WINAPI CreatePopupMenu(void)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Menus& menus = TheMenus();
    // Menu handles are apart from window handles: the high half is 0xFFFE.
    HMENU handle = reinterpret_cast<HMENU>(uintptr_t(0xFFFE0000u | (menus.next++ & 0xFFFF)));
    menus.menus[handle] = std::make_unique<Menu>();
    return handle;
}

BOOL WINAPI DestroyMenu(HMENU handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    if (FindMenu(handle) == nullptr) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    DestroyMenuTree(handle);
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return FindMenu(handle) != nullptr ? TRUE : FALSE;
}

int WINAPI GetMenuItemCount(HMENU handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Menu* menu = FindMenu(handle);
    return menu != nullptr ? int(menu->items.size()) : -1;
}

BOOL WINAPI AppendMenuW(HMENU handle, UINT flags, UINT_PTR id, LPCWSTR text)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Menu* menu = FindMenu(handle);
    if (menu == nullptr) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    MenuItem item;
    item.type = (flags & MF_SEPARATOR) != 0 ? MFT_SEPARATOR : MFT_STRING;
    // A greyed item is disabled too.
    item.state = (flags & MF_GRAYED) != 0 ? MFS_GRAYED : flags & MF_DISABLED;
    if ((flags & MF_POPUP) != 0)
        item.submenu = reinterpret_cast<HMENU>(id);
    else
        item.id = UINT(id);
    if (item.type == MFT_STRING && text != nullptr) item.text = text;
    menu->items.push_back(std::move(item));
    return TRUE;
}

BOOL WINAPI InsertMenuItemW(HMENU handle, UINT item, BOOL by_position, LPCMENUITEMINFOW info)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Menu* menu = FindMenu(handle);
    if (menu == nullptr || info == nullptr || info->cbSize < sizeof(MENUITEMINFOW)) {
        SetLastError(menu == nullptr ? ERROR_INVALID_MENU_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuItem made;
    if ((info->fMask & (MIIM_TYPE | MIIM_FTYPE)) != 0) made.type = info->fType;
    if ((info->fMask & MIIM_STATE) != 0) made.state = info->fState;
    if ((info->fMask & MIIM_ID) != 0) made.id = info->wID;
    if ((info->fMask & MIIM_SUBMENU) != 0) made.submenu = info->hSubMenu;
    if ((info->fMask & MIIM_DATA) != 0) made.data = info->dwItemData;
    const bool has_text = (info->fMask & MIIM_STRING) != 0
        || ((info->fMask & MIIM_TYPE) != 0 && (made.type & MFT_SEPARATOR) == 0);
    if (has_text && info->dwTypeData != nullptr)
        made.text.assign(info->dwTypeData,
            info->cch != 0 ? info->cch : std::char_traits<char16_t>::length(info->dwTypeData));
    // By position, at the position (the end past the last); by command,
    // before the item of that command.
    size_t at = menu->items.size();
    if (by_position) {
        at = std::min<size_t>(item, menu->items.size());
    } else {
        for (size_t index = 0; index < menu->items.size(); index++)
            if (menu->items[index].id == item) {
                at = index;
                break;
            }
    }
    menu->items.insert(menu->items.begin() + ptrdiff_t(at), std::move(made));
    return TRUE;
}

BOOL WINAPI GetMenuItemInfoW(HMENU handle, UINT item, BOOL by_position, LPMENUITEMINFOW x_info)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Menu* menu = FindMenu(handle);
    MenuItem* found = menu != nullptr ? FindItem(*menu, item, by_position != FALSE) : nullptr;
    if (found == nullptr || x_info == nullptr || x_info->cbSize < sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    if ((x_info->fMask & (MIIM_TYPE | MIIM_FTYPE)) != 0) x_info->fType = found->type;
    if ((x_info->fMask & MIIM_STATE) != 0) x_info->fState = found->state;
    if ((x_info->fMask & MIIM_ID) != 0) x_info->wID = found->id;
    if ((x_info->fMask & MIIM_SUBMENU) != 0) x_info->hSubMenu = found->submenu;
    if ((x_info->fMask & MIIM_DATA) != 0) x_info->dwItemData = found->data;
    if ((x_info->fMask & (MIIM_STRING | MIIM_TYPE)) != 0 && (found->type & MFT_SEPARATOR) == 0) {
        // The text is copied when a buffer is given; cch says its length.
        if (x_info->dwTypeData != nullptr && x_info->cch != 0) {
            const size_t count = std::min<size_t>(found->text.size(), x_info->cch - 1);
            std::memcpy(x_info->dwTypeData, found->text.data(), count * sizeof(WCHAR));
            x_info->dwTypeData[count] = 0;
        }
        x_info->cch = UINT(found->text.size());
    }
    return TRUE;
}

BOOL WINAPI TrackPopupMenuEx(HMENU handle, UINT flags, int x, int y, HWND owner, LPTPMPARAMS)
{
    QVWin32MenuAnswerer answerer = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Menus& menus = TheMenus();
        if (FindMenu(handle) == nullptr) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        if (menus.tracked != nullptr) {
            // One menu is tracked at a time.
            SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
            return FALSE;
        }
        answerer = menus.answerer;
        context = menus.answerer_context;
        menus.tracked = handle;
        menus.decided = false;
        menus.pick = 0;
    }
    UINT pick = 0;
    if (answerer != nullptr) {
        pick = answerer(handle, x, y, context);
    } else {
        // The user's input goes to the menu: Escape and a button press
        // dismiss it; the thread's other messages are dispatched.
        for (;;) {
            MSG message;
            if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) {
                    PostQuitMessage(int(message.wParam));
                    break;
                }
                const UINT kind = message.message;
                const bool press = kind == WM_LBUTTONDOWN || kind == WM_RBUTTONDOWN
                    || kind == WM_MBUTTONDOWN;
                const bool escape = (kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN)
                    && message.wParam == VK_ESCAPE;
                if (press || escape) break;
                const bool input = (kind >= WM_KEYFIRST && kind <= WM_KEYLAST)
                    || (kind >= WM_MOUSEFIRST && kind <= WM_MOUSELAST);
                if (!input) DispatchMessageW(&message);
                continue;
            }
            {
                std::lock_guard<std::recursive_mutex> hold(DesktopLock());
                if (TheMenus().decided) {
                    pick = TheMenus().pick;
                    break;
                }
            }
            // Nothing is left that could pick: no user is there.
            if (!TimedInputWaiting()) break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Menus& menus = TheMenus();
        menus.tracked = nullptr;
        menus.decided = false;
        // A pick that names no selectable item of the menu is no pick.
        Menu* menu = FindMenu(handle);
        MenuItem* item = menu != nullptr && pick != 0 ? FindItem(*menu, pick, false) : nullptr;
        if (item == nullptr || !Selectable(*item)) pick = 0;
    }
    if ((flags & TPM_RETURNCMD) != 0) return BOOL(pick);
    if (pick != 0 && owner != nullptr) PostMessageW(owner, WM_COMMAND, WPARAM(pick), 0);
    return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(handle, flags, x, y, owner, nullptr);
}

void QVWin32SetMenuAnswerer(QVWin32MenuAnswerer answerer, void* context)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    TheMenus().answerer = answerer;
    TheMenus().answerer_context = context;
}

} // extern "C"
