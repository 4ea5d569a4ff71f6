// The status icon: an icon in the task bar's notification area with a tool
// tip and a popup menu made from the script's menu text, and the icon's
// clicks and menu picks as messages to the default stack's current card.
// The notification area is the system's; this platform records what the
// icon shows (the last operation, its tip and its menu) so that the desktop's
// test control and a tray can read it. Main thread only.
#pragma once

#include "QVBase.h"

#include <stdint.h>

#include <string>
#include <vector>

// One item of a status icon's menu: its depth in the text (leading tabs),
// its id (1, 2, 3 ... in text order over every level), whether it is
// disabled ("(" first, not "(("), its label, its tag (after the first "|";
// empty without one) and its submenu.
struct QVWin32StatusMenuItem {
    uint32_t depth { 0 };
    uint32_t id { 0 };
    bool disabled { false };
    std::u16string label;
    std::u16string tag;
    std::vector<QVWin32StatusMenuItem> children;

    bool IsSeparator() const { return label == u"-"; }
    // What a pick of the item reports: its tag, or its label without one.
    const std::u16string& PickText() const { return tag.empty() ? label : tag; }
};

// The items of a menu text, one a line (lines end at LF), nested by depth:
// an item deeper than the one before is in that one's submenu.
std::vector<QVWin32StatusMenuItem> QVWin32ParseStatusMenu(const std::u16string& text);

// The popup menu of the items (null when none can be made): each item's id
// is its command, a disabled one greyed, a "-" a separator, a submenu for
// its children, and its item data a NUL-terminated copy of its pick text.
void* QVWin32BuildStatusMenu(const std::vector<QVWin32StatusMenuItem>& items);
// The text a pick of the command in the popup menu reports: the item data
// of the items whose submenus hold it and its own, "|" between; false when
// no item has the id.
bool QVWin32GetStatusMenuPickText(void* menu, uint32_t id, std::u16string& r_text);
// Frees the item texts of the menu and its submenus, and destroys it.
void QVWin32FreeStatusMenu(void* menu);

// The notification area's operations.
enum class QVWin32StatusIconOperation : uint8_t { None, Add, Modify, Delete };

// The tool tip holds at most this many UTF-16 units.
constexpr uint32_t kQVWin32StatusTipLength = 127;
// The icon's identifier and the message its notifications come with.
constexpr uint32_t kQVWin32StatusIconId = 1;
constexpr uint32_t kQVWin32StatusIconMessage = 0x0400 + 1;

struct QVWin32StatusIconState {
    bool shown { false };
    QVWin32StatusIconOperation last_operation { QVWin32StatusIconOperation::None };
    uint32_t operation_count { 0 };
    uint32_t icon { 0 };
    std::u16string tip;
    std::vector<QVWin32StatusMenuItem> menu;
    bool has_menu { false };
    // The popup menu built from the items (null without a menu).
    void* popup { nullptr };
    // A double click swallows the button release after it.
    bool double_click_pending { false };
};

// The process's status icon.
QVWin32StatusIconState& QVWin32StatusIcon();
void QVWin32StatusIconReset();

// The window that owns the icon in the notification area and takes its
// notifications (the screen's hidden window while it is open; null: the
// icon is only recorded).
void QVWin32SetStatusIconWindow(void* window);

// Shows the icon (the id of an image of the open stacks), changes it, or
// removes it when the id names no image; the menu text (or null) becomes its
// menu and the tool tip (or null) its tip.
void QVWin32ConfigureStatusIcon(uint32_t icon, QVStringRef menu, QVStringRef tooltip);

// A notification of the icon (a mouse message code) as the card's messages:
// "statusIconClick" and "statusIconDoubleClick" with the button number,
// "statusIconMenuOpening" then "statusIconMenuPick" with the pick's text for
// a right button press over a menu, whose pick the user makes in the
// system's popup menu at the pointer (TrackPopupMenu).
void QVWin32ProcessStatusIconMessage(uint32_t notification);
