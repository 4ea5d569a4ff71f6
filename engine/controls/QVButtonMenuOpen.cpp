// A button's menu as a stack of item buttons built from its menu text (or a
// stack named by its menu name): the levels of nested items become
// cascading submenus; the menu opens in the button's menu mode, a release
// over an item picks it ("menuPick" with the item's text, or with the path
// of names through the cascades, "Colors|Red"), Return picks the armed
// item and Escape closes the menu.

#include "QVButton.h"

#include "QVCard.h"
#include "QVField.h"
#include "QVObjectRing.h"
#include "QVStack.h"
#include "QVStackList.h"

#include "QVInputEvents.h"
#include "QVName.h"

#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"
#include "QVTheme.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// An item's flags: rectangle style, opaque, threeD, visible, traversalOn,
// autoArm, sharedHilite, showName, showHilite, armBorder; a separator's:
// rectangle style, showBorder, threeD, visible, disabled.
constexpr uint32_t kItemFlags = 0x20156947u;
constexpr uint32_t kSeparatorFlags = 0x1927u;
constexpr uint32_t kStyleBits = 0x7u;
constexpr int32_t kMarkRoom = 13;
constexpr int32_t kBorder = 2;
constexpr int32_t kSeparatorHeight = 2;
constexpr int32_t kSeparatorGap = 2;
// The Windows theme's menus: from its system's version 6.0 on, a border of
// 3, items 49 wider with a 32-pixel left margin, separators 6 high set 31
// in and 28 narrower, each taking 10 pixels; before it, a border of 3,
// item margins of 17 and separators 1 high with 4 pixels above and below.
constexpr uint32_t kWindows6Version = 0x600;
constexpr int32_t kWindows6Extra = 49;
constexpr int32_t kWindows6Border = 3;
constexpr int32_t kWindows6SeparatorX = 31;
constexpr int32_t kWindows6SeparatorInset = 28;
constexpr int32_t kWindows6SeparatorHeight = 6;
constexpr int32_t kWindows6SeparatorRoom = 10;
constexpr int16_t kWindows6LeftMargin = 32;
constexpr int32_t kThemeBorder = 3;
constexpr int16_t kThemeItemMargin = 17;
constexpr int32_t kThemeSeparatorGap = 4;
constexpr int32_t kThemeMarkMinimum = 12;
constexpr int32_t kThemeMarkRoom = 11;
constexpr uint32_t kLookMacintosh = 4;
constexpr uint32_t kLookWindows95 = 5;
constexpr uint32_t kReleaseIgnoreMilliseconds = 250;
constexpr int32_t kPopupSlop = 4;
constexpr uint32_t kKeyReturn = 0xFF0D;
constexpr uint32_t kKeyEnter = 0xFF8D;
constexpr uint32_t kKeyEscape = 0xFF1B;
constexpr uint32_t kKeyUp = 0xFF52;
constexpr uint32_t kKeyDown = 0xFF54;
constexpr uint32_t kKeyTab = 0xFF09;
constexpr uint32_t kKeyLeft = 0xFF51;
constexpr uint32_t kKeyRight = 0xFF53;
constexpr uint32_t kKeyWheelFirst = 0xFF1C;
constexpr uint32_t kKeyWheelLast = 0xFF1F;

// The menu's items in order.
std::vector<QVButton*> MenuItems(QVStack* menu)
{
    std::vector<QVButton*> items;
    QVCard* card = menu != nullptr ? menu->GetCurrentCard() : nullptr;
    if (card == nullptr) return items;
    card->ForEachControl(
        [](QVControl& control, void* context) {
            if (QVButton* button = QVButtonOf(&control))
                static_cast<std::vector<QVButton*>*>(context)->push_back(button);
            return true;
        },
        &items);
    return items;
}

// The item of the menu whose cascade is open, or null.
QVButton* OpenCascadeItem(QVStack* menu)
{
    for (QVButton* item : MenuItems(menu))
        if (item->GetMenuMode() == kQVButtonMenuCascade && item->IsMenuOpen()) return item;
    return nullptr;
}

// Which layout menus take: the Windows theme's from version 6.0 on, its
// older one, or the engine's own without that theme.
enum class MenuTheme { None, Windows, Windows6 };

MenuTheme TheMenuTheme()
{
    const QVThemeDrawing* theme = QVThemeGetDrawing();
    if (theme == nullptr || theme->GetThemeId() != kQVThemeIdWindows) return MenuTheme::None;
    return theme->GetSystemVersion() >= kWindows6Version ? MenuTheme::Windows6 : MenuTheme::Windows;
}

// The innermost open menu: through the open cascades of the menu's items.
QVStack* InnermostMenu(QVStack* menu)
{
    while (QVButton* cascade = OpenCascadeItem(menu)) menu = cascade->GetMenuStack();
    return menu;
}

// The text a key types: keys up to 126 as themselves, those from 0x1000000
// as the character of their low 21 bits; null for any other key.
QVStringRef KeyText(uint32_t key)
{
    QVCodepoint codepoint = 0;
    if (key >= 0x20 && key <= 126)
        codepoint = key;
    else if (key >= 0x1000000 && key <= 0x1FFFFFF)
        codepoint = key & 0x1FFFFF;
    if (codepoint == 0) return nullptr;
    return QVButtonMenuStringOf(codepoint > 0xFFFF ? std::u16string { char16_t(0xD7C0 + (codepoint >> 10)),
                                                         char16_t(0xDC00 | (codepoint & 0x3FF)) }
                                                   : std::u16string(1, char16_t(codepoint)));
}

QVStringRef StringOf(std::u16string_view chars)
{
    return QVButtonMenuStringOf(chars);
}

std::u16string CharsOf(QVStringRef text)
{
    return QVButtonMenuCharsOf(text);
}

// The accelerator as an item shows it: "Ctrl+", "Alt+", "Shift+", then the
// key's name or character.
std::u16string AcceleratorText(const QVButtonMenuItem& item)
{
    std::u16string text;
    if ((item.accelerator_modifiers & kQVMenuModifierControl) != 0) text += u"Ctrl+";
    if ((item.accelerator_modifiers & kQVMenuModifierAlt) != 0) text += u"Alt+";
    if ((item.accelerator_modifiers & kQVMenuModifierShift) != 0) text += u"Shift+";
    if (!item.accelerator_text.empty()) return text + item.accelerator_text;
    const uint32_t key = item.accelerator_key;
    char16_t shown = 0;
    if (key <= 126) shown = char16_t(key);
    else if (key >= 0x1000000 && key <= 0x1FFFFFF) shown = char16_t(key & 0xFFFF);
    if (shown >= u'a' && shown <= u'z') shown = char16_t(shown - u'a' + u'A');
    return text + shown;
}

// A stack used as a menu by its name: an open stack, or a substack of the
// button's stack's main stack.
// The stack a menu name names: the main stack of the button's stack or one
// of its substacks first, else an open stack of that name.
QVStack* FindNamedMenu(const QVObject& button, QVNameRef name)
{
    if (QVStack* own = QVStackOf(button)) {
        QVStack* main = own->GetOwnerStack() != nullptr ? own->GetOwnerStack() : own;
        if (QVNameIsEqualToCaseless(main->GetName(), name)) return main;
        QVStack* found = nullptr;
        QVRingForEach<QVStack>(main->SubstacksRing(), [&](QVStack& substack) {
            if (QVNameIsEqualToCaseless(substack.GetName(), name)) found = &substack;
            return found == nullptr;
        });
        if (found != nullptr) return found;
    }
    for (uint32_t number = 1;; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr) break;
        if (QVNameIsEqualToCaseless(stack->GetName(), name)) return stack;
    }
    return nullptr;
}

// Where the card of the object's stack lies on the screen: the pointer's
// card coordinates plus this are screen coordinates.
QVPoint StackOrigin(const QVObject& object)
{
    QVStack* stack = QVStackOf(object);
    if (stack == nullptr) return {};
    const QVRectangle rect = stack->GetRect();
    return { rect.x, rect.y };
}

} // namespace

// The builder: a level a menu, the items of each kept until the level ends
// and its stack is laid out.
class QVButtonMenuBuilder final : public QVButtonMenuCallback {
public:
    QVButtonMenuBuilder(QVButton& root, bool marks)
        : m_root(root)
        , m_marks(marks)
    {
        m_levels.push_back(Level { &root, {} });
    }

    bool Item(const QVButtonMenuItem& item) override
    {
        const uint32_t depth = std::min(item.depth, kQVMenuMaxLevel);
        if (depth + 1 > m_levels.size() && !m_levels.back().items.empty())
            m_levels.push_back(Level { m_levels.back().items.back(), {} });
        while (depth + 1 < m_levels.size())
            Finish();
        Level& level = m_levels.back();
        QVButton* button = MakeItem(item);
        level.items.push_back(button);
        const QVRectangle label = m_root.MeasureText(button->GetOwnLabel());
        level.widest_label = std::max<int32_t>(level.widest_label, label.width);
        if (QVStringRef accelerator = button->GetAcceleratorText()) {
            level.widest_accelerator
                = std::max<int32_t>(level.widest_accelerator, m_root.MeasureText(accelerator).width);
        }
        return true;
    }

    void End(bool any_tagged) override
    {
        m_root.m_namesFromTags = any_tagged;
        while (!m_levels.empty())
            Finish();
    }

private:
    struct Level {
        QVButton* parent;
        std::vector<QVButton*> items;
        int32_t widest_label { 0 };
        int32_t widest_accelerator { 0 };
        uint16_t family { 1 };
    };

    QVButton* MakeItem(const QVButtonMenuItem& item)
    {
        auto* button = new QVButton;
        const std::u16string& name = (item.flags & kQVMenuItemHasTag) != 0 ? item.tag : item.label;
        const bool separator = !name.empty() && name[0] == u'-';
        button->m_itemKind = separator ? 2 : 1;
        button->m_menuMouseButton = m_root.m_menuMouseButton;
        const int32_t text_height = m_root.MenuTextHeight();
        if (separator) {
            // The Windows theme's separator is a flat line.
            const bool themed = TheMenuTheme() != MenuTheme::None;
            button->SetFlagsValue(themed ? kSeparatorFlags & ~uint32_t(kQVObjectFlagThreeD) : kSeparatorFlags);
            button->SetRectValue({ 0, 0, 0, uint16_t(themed ? 1 : kSeparatorHeight) });
        } else {
            uint32_t flags = kItemFlags | (m_root.GetFlags() & kQVObjectFlagDisabled);
            if (m_marks) flags = (flags & ~kStyleBits) | kQVButtonStyleCheckbox;
            if ((item.flags & kQVMenuItemRadio) != 0) flags = (flags & ~kStyleBits) | kQVButtonStyleRadio;
            if ((item.flags & kQVMenuItemDisabled) != 0) flags |= kQVObjectFlagDisabled;
            button->SetFlagsValue(flags);
            if ((item.flags & kQVMenuItemRadio) != 0) button->m_family = m_levels.back().family;
            if ((item.flags & kQVMenuItemChecked) != 0) {
                // The hilite is stored too: opening the menu reads each
                // item's hilite back from what is stored.
                button->m_stateFlags |= kQVButtonStateHilited;
                button->SetHilite(0, QVButtonHilite::On);
            }
            button->m_mnemonic = uint8_t(std::min<uint32_t>(item.mnemonic, 255));
            button->SetRectValue({ 0, 0, 0, uint16_t(text_height + 4) });
        }
        if (QVStringRef label = StringOf(item.label)) {
            button->SetLabelValue(label);
            QVValueRelease(label);
        }
        std::u16string shown_name = name;
        if ((item.flags & kQVMenuItemHasTag) == 0) std::replace(shown_name.begin(), shown_name.end(), u'\t', u' ');
        if (QVStringRef text = StringOf(shown_name)) {
            QVNameRef item_name = nullptr;
            if (QVNameCreate(text, &item_name)) {
                button->SetNameValue(item_name);
                QVValueRelease(item_name);
            }
            QVValueRelease(text);
        }
        if (m_root.m_menuMode == kQVButtonMenuPulldown && item.accelerator_key != 0 && !separator) {
            button->m_acceleratorKey = uint16_t(QVKeyCodeFoldCase(item.accelerator_key));
            button->m_acceleratorModifiers = item.accelerator_modifiers;
            if (QVStringRef text = StringOf(AcceleratorText(item))) {
                button->SetAcceleratorTextValue(text);
                QVValueRelease(text);
            }
        }
        return button;
    }

    // Lays out the level's items one below the other in a new menu stack:
    // the Windows theme's menus from its system's version 6.0 on have a
    // gutter for marks left of the labels and taller items; before it,
    // wider margins and a thinner separator; without it the root's own
    // margins.
    void Finish()
    {
        Level level = std::move(m_levels.back());
        m_levels.pop_back();
        // A cascade's item needs room for its label and the arrow beside it
        // in the menu that holds it.
        if (level.parent != &m_root && !m_levels.empty()) {
            Level& outer = m_levels.back();
            outer.widest_label = std::max<int32_t>(
                outer.widest_label, m_root.MeasureText(level.parent->GetOwnLabel()).width + 16);
        }
        if (level.items.empty()) return;
        const MenuTheme theme = TheMenuTheme();
        const int32_t root_left = m_root.GetMargin(QVMarginSide::Left);
        int32_t width = level.widest_label + level.widest_accelerator + 12;
        int32_t y = 0;
        int32_t stack_width = 0;
        int32_t stack_height = 0;
        QVListNode* ring = nullptr;
        if (theme == MenuTheme::Windows6) {
            width += kWindows6Extra;
            y = kWindows6Border;
            for (QVButton* item : level.items) {
                QVRectangle rect = item->GetRect();
                if (item->m_itemKind == 2) {
                    rect = { int16_t(kWindows6SeparatorX), int16_t(y + 1),
                        uint16_t(std::max(width - kWindows6SeparatorInset, 1)), uint16_t(kWindows6SeparatorHeight) };
                    y += kWindows6SeparatorRoom;
                } else {
                    rect = { int16_t(kWindows6Border), int16_t(y), uint16_t(std::max(width, 1)),
                        uint16_t(rect.height + 2) };
                    item->SetMargin(QVMarginSide::Top, int16_t(item->GetMargin(QVMarginSide::Top) + 2));
                    item->SetMargin(QVMarginSide::Bottom, int16_t(item->GetMargin(QVMarginSide::Bottom) + 2));
                    item->SetMargin(QVMarginSide::Left, kWindows6LeftMargin);
                    item->SetMargin(QVMarginSide::Right, kThemeItemMargin);
                    y += rect.height;
                }
                item->SetRectValue(rect);
                item->AppendTo(ring);
            }
            stack_width = width + 2 * kWindows6Border;
            stack_height = y;
        } else {
            const bool themed = theme == MenuTheme::Windows;
            const bool macintosh = g_properties.look_and_feel == kLookMacintosh;
            const int32_t border = themed ? kThemeBorder : macintosh ? 1 : kBorder;
            const int32_t left = themed ? kThemeItemMargin : root_left;
            const int32_t right = themed ? kThemeItemMargin : m_root.GetMargin(QVMarginSide::Right);
            const int32_t gap = themed ? kThemeSeparatorGap : kSeparatorGap;
            width += left + right;
            // Marked items: room for the mark, or under the theme a left
            // margin from what its own margin leaves beside the root's.
            const int32_t spare = kThemeItemMargin - root_left;
            const int32_t marked_left = spare >= kThemeMarkMinimum ? spare - kThemeMarkRoom : 0;
            if (m_marks && !themed) width += root_left + kMarkRoom;
            if (macintosh && !themed && m_root.m_menuMode == kQVButtonMenuOption)
                width = std::max(width, int32_t(m_root.GetRect().width) - int32_t(m_root.GetRect().height) - 12);
            y = border;
            for (QVButton* item : level.items) {
                QVRectangle rect = item->GetRect();
                const bool separator = item->m_itemKind == 2;
                if (separator) y += gap;
                if (themed && !separator) {
                    item->SetMargin(QVMarginSide::Left, int16_t(m_marks ? marked_left : left));
                    item->SetMargin(QVMarginSide::Right, int16_t(right));
                }
                rect.x = int16_t(border);
                rect.y = int16_t(y);
                rect.width = uint16_t(std::max(width, 1));
                item->SetRectValue(rect);
                y += rect.height + (separator ? gap : 0);
                item->AppendTo(ring);
            }
            stack_width = width + 2 * border;
            stack_height = y + border;
        }
        auto* stack = new QVStack;
        stack->SetNameFromCString("menu");
        stack->BuildMenuStack(ring, uint16_t(stack_width), uint16_t(stack_height));
        stack->SetMenuNaturalHeight(uint16_t(stack_height));
        stack->AddMenuUser(level.parent);
        QVButton& parent = *level.parent;
        parent.m_menuStack.SetObject(stack);
        if (&parent != &m_root) {
            parent.m_menuMode = kQVButtonMenuCascade;
            parent.SetFlagsValue((parent.GetFlags() & ~kStyleBits) | kQVButtonStyleMenu);
        }
    }

    QVButton& m_root;
    bool m_marks;
    std::vector<Level> m_levels;
};

QVStack* QVButton::GetMenuStack() const
{
    QVObject* stack = m_menuStack.GetObject();
    return stack != nullptr && stack->GetType() == kQVObjectTypeStack ? static_cast<QVStack*>(stack)
                                                                       : nullptr;
}

bool QVButton::FindMenu(bool rebuild)
{
    if (rebuild && !IsMenuOpen()) FreeMenu(true);
    if (GetMenuStack() != nullptr) return true;
    if (!QVNameIsEmpty(GetMenuName())) {
        QVStack* named = FindNamedMenu(*this, GetMenuName());
        if (named == nullptr) return false;
        m_menuStack.SetObject(named);
        named->AddMenuUser(this);
        m_menuNamed = true;
        return true;
    }
    const std::u16string text = CharsOf(GetMenuText());
    if (GetStyle() != kQVButtonStyleMenu || text.empty() || m_menuMode == kQVButtonMenuTabbed)
        return false;
    // A combobox's menu is a list of its lines, and so is an option menu's
    // under the Windows 95 look.
    if (m_menuMode == kQVButtonMenuCombobox
        || (m_menuMode == kQVButtonMenuOption && g_properties.look_and_feel == kLookWindows95))
        return BuildListMenu(text);
    // Items get room for a mark when any line starts with one.
    bool marks = false;
    size_t start = 0;
    while (start <= text.size() && !marks) {
        const std::u16string_view line = std::u16string_view(text).substr(start);
        marks = line.starts_with(u"!") || line.starts_with(u"(!");
        const size_t feed = text.find(u'\n', start);
        if (feed == std::u16string::npos) break;
        start = feed + 1;
    }
    QVButtonMenuBuilder builder(*this, marks);
    QVButtonMenuStringParse(text, builder, m_menuMode);
    m_menuNamed = false;
    return GetMenuStack() != nullptr;
}

void QVButton::FreeMenu(bool)
{
    if (IsMenuOpen()) return;
    QVStack* stack = GetMenuStack();
    m_menuStack.SetObject(nullptr);
    if (stack == nullptr) return;
    stack->RemoveMenuUser(this);
    if (m_menuNamed) return;
    // A built menu goes with the submenus of its items.
    QVCard* card = stack->GetCurrentCard();
    if (card != nullptr) {
        card->ForEachControl(
            [](QVControl& control, void*) {
                if (QVButton* item = QVButtonOf(&control)) item->FreeMenu(true);
                return true;
            },
            nullptr);
    }
    if (stack->IsOpen()) stack->Close();
    delete stack;
}

bool QVButton::IsMenuOpen() const
{
    QVStack* stack = GetMenuStack();
    return stack != nullptr && stack->IsOpen() && (m_stateFlags & kQVObjectStateMenuOpen) != 0;
}

void QVButton::OpenMenu(bool from_user)
{
    (void)from_user;
    if (!IsOpen() || !FindMenu(false)) return;
    QVStack* menu = GetMenuStack();
    m_stateFlags |= kQVObjectStateMenuOpen | kQVButtonStateArmed;
    m_menuDepth = uint8_t(++s_menuDepth);
    if (!g_menuObject.IsValid()) g_menuObject.SetObject(this);
    // Where the menu opens: below the button, beside a cascade's item, over
    // an option button, or at the pointer.
    const QVPoint origin = StackOrigin(*this);
    QVRectangle rect = m_rect;
    rect.x = int16_t(rect.x + origin.x);
    rect.y = int16_t(rect.y + origin.y);
    if (m_menuMode == kQVButtonMenuPopup)
        rect = { int16_t(g_mousePoint.x + origin.x), int16_t(g_mousePoint.y + origin.y), 0, 0 };
    QVField* list = ListMenuField();
    // An option menu of items opens with its current item over the button.
    if (m_menuMode == kQVButtonMenuOption && list == nullptr)
        menu->SetMenuItemOffsetValue(menu->SetMenuItemOffset(m_menuHistory, m_rect.height / 2));
    const uint32_t mode = m_menuMode == kQVButtonMenuNone ? uint32_t(kQVButtonMenuPulldown) : uint32_t(m_menuMode);
    menu->OpenInMode(rect, mode, QVStackOf(*this), 0, 0);
    // An option menu's list opens with its current line hilited.
    if (m_menuMode == kQVButtonMenuOption && list != nullptr && list->IsOpen())
        HiliteListLine(*list, m_menuHistory);
    s_menuOpenedAt = QVScreenGetCurrentTime();
    s_menuOpenedPoint = g_mousePoint;
    m_pickDelivered = false;
    m_releaseKept = false;
    RedrawForState();
}

void QVButton::CloseMenu(bool, bool disarm)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) == 0) return;
    QVStack* menu = GetMenuStack();
    if (disarm) {
        // The press that opened the menu ends with it.
        m_stateFlags &= ~(kQVButtonStateArmed | kQVControlStateHeld);
        m_hover = false;
    }
    if (menu != nullptr) {
        // An open submenu of the menu's items closes first.
        if (QVCard* card = menu->GetCurrentCard()) {
            card->ForEachControl(
                [](QVControl& control, void*) {
                    if (QVButton* item = QVButtonOf(&control)) item->CloseMenu(false, true);
                    return true;
                },
                nullptr);
        }
        if (menu->IsOpen()) menu->Close();
    }
    m_stateFlags &= ~kQVObjectStateMenuOpen;
    if (s_menuDepth > 0) s_menuDepth--;
    if (g_menuObject.GetObject() == this) g_menuObject.SetObject(nullptr);
    RedrawForState();
}

// The item the pointer is over in the open menu, through open submenus.
QVButton* QVButton::ItemUnderPointer()
{
    const QVPoint origin = StackOrigin(*this);
    return ItemAt(g_mousePoint.x + origin.x, g_mousePoint.y + origin.y);
}

// The item at the screen point in the open menu or its open submenus.
QVButton* QVButton::ItemAt(int32_t screen_x, int32_t screen_y)
{
    QVStack* menu = GetMenuStack();
    QVCard* card = menu != nullptr ? menu->GetCurrentCard() : nullptr;
    if (card == nullptr) return nullptr;
    QVButton* found = nullptr;
    const QVRectangle frame = menu->GetRect();
    struct Search {
        int32_t screen_x;
        int32_t screen_y;
        int32_t x;
        int32_t y;
        QVButton** found;
    } search { screen_x, screen_y, screen_x - frame.x, screen_y - frame.y, &found };
    card->ForEachControl(
        [](QVControl& control, void* context) {
            auto& s = *static_cast<Search*>(context);
            QVButton* item = QVButtonOf(&control);
            if (item == nullptr) return true;
            if (item->IsMenuOpen()) {
                if (QVButton* inner = item->ItemAt(s.screen_x, s.screen_y)) {
                    *s.found = inner;
                    return false;
                }
            }
            const QVRectangle r = item->GetRect();
            if (s.x >= r.x && s.x < r.x + r.width && s.y >= r.y && s.y < r.y + r.height) *s.found = item;
            return *s.found == nullptr;
        },
        &search);
    return found;
}

bool QVButton::MenuMouseMove(int32_t x, int32_t y)
{
    if (QVField* list = ListMenuField()) return ListMenuMouseMove(*list);
    QVButton* item = ItemUnderPointer();
    // Moving onto a cascade's item opens its submenu beside it.
    if (item != nullptr && item->m_itemKind != 2 && item->m_menuMode == kQVButtonMenuCascade
        && !item->IsMenuOpen())
        item->OpenMenu(false);
    if (m_menuMode == kQVButtonMenuCascade) return CascadeKeepsMove(x, y);
    return true;
}

bool QVButton::CascadeKeepsMove(int32_t x, int32_t y)
{
    // Over the submenu, or one open from it.
    const QVPoint origin = StackOrigin(*this);
    const QVPoint screen { int16_t(g_mousePoint.x + origin.x), int16_t(g_mousePoint.y + origin.y) };
    for (QVStack* menu = GetMenuStack(); menu != nullptr;) {
        if (QVUtilRectangleContainsPoint(menu->GetRect(), screen.x, screen.y)) return true;
        QVButton* cascade = OpenCascadeItem(menu);
        menu = cascade != nullptr ? cascade->GetMenuStack() : nullptr;
    }
    // Over the item itself, or level with it over the menu that holds it
    // (on the way across to the submenu).
    QVStack* own = QVStackOf(*this);
    QVCard* card = own != nullptr ? own->GetCurrentCard() : nullptr;
    const bool in_own = card != nullptr && QVUtilRectangleContainsPoint(card->GetRect(), x, y);
    const bool level = y >= m_rect.y && y < m_rect.y + m_rect.height;
    if (QVUtilRectangleContainsPoint(m_rect, x, y) || (level && in_own)) return true;
    // An autoArm item lets go of a pointer that went elsewhere in its own
    // menu: the submenu closes and the item under the pointer takes over.
    if (Has(kQVButtonFlagAutoArm) && in_own) {
        CloseMenu(false, true);
        m_stateFlags &= ~(kQVButtonStateArmed | kQVControlStateHeld);
        SelectIcon();
        return false;
    }
    QVSendWithPoint(*this, kQVNameMouseMove, x, y);
    return true;
}

bool QVButton::MenuMouseUp()
{
    // A release soon after an option or combobox menu opened, or near where
    // a popup opened, keeps the menu open.
    const double held = (QVScreenGetCurrentTime() - s_menuOpenedAt) * 1000.0;
    if ((m_menuMode == kQVButtonMenuOption || m_menuMode == kQVButtonMenuCombobox)
        && held < kReleaseIgnoreMilliseconds)
        return true;
    if (m_menuMode == kQVButtonMenuPopup && std::abs(g_mousePoint.x - s_menuOpenedPoint.x) <= kPopupSlop
        && std::abs(g_mousePoint.y - s_menuOpenedPoint.y) <= kPopupSlop)
        return true;
    // A pulldown menu stays open after the release of the press that opened
    // it over the button; a later release there closes it.
    if (QVField* list = ListMenuField()) return ListMenuMouseUp(*list);
    const bool pulldown = m_menuMode == kQVButtonMenuPulldown || m_menuMode == kQVButtonMenuNone;
    if (pulldown && PointerInside()) {
        if (!m_releaseKept) {
            m_releaseKept = true;
            return true;
        }
        CloseMenu(true, true);
        m_stateFlags |= kQVButtonStateVisited;
        QVSendWithNumber(*this, kQVNameMouseUp, int32_t(m_menuMouseButton));
        return true;
    }
    QVButton* item = ItemUnderPointer();
    const bool picks = item != nullptr && item->m_itemKind != 2
        && (item->GetFlags() & kQVObjectFlagDisabled) == 0 && item->m_menuMode != kQVButtonMenuCascade;
    QVObjectHandle self(this);
    if (!picks) {
        CloseMenu(true, true);
        QVSendWithNumber(*this, kQVNameMouseRelease, int32_t(m_menuMouseButton));
        return true;
    }
    PickItem(*item);
    return true;
}

// The picked item's text: its name when names come from tags, else its
// label; through cascades the names of the items above it joined by "|".
void QVButton::PickItem(QVButton& item)
{
    std::u16string path;
    QVButton* at = &item;
    for (;;) {
        QVStringRef text = m_namesFromTags && !QVNameIsEmpty(at->GetName())
            ? QVNameGetString(at->GetName())
            : at->GetOwnLabel();
        path = CharsOf(text) + (path.empty() ? u"" : u"|" + path);
        QVStack* stack = QVStackOf(*at);
        QVObject* owner = stack != nullptr ? stack->GetMenuOwner() : nullptr;
        QVButton* parent = QVButtonOf(owner);
        if (parent == nullptr || parent == this) break;
        at = parent;
    }
    CloseMenu(true, true);
    QVStringRef text = StringOf(path);
    if (text == nullptr) return;
    if (m_menuMode == kQVButtonMenuOption || m_menuMode == kQVButtonMenuCombobox) {
        SetLabel(text);
        const std::u16string menu = CharsOf(GetMenuText());
        uint32_t line = 1;
        for (uint32_t n = 1; n <= QVButtonMenuCountLines(menu); n++) {
            uint32_t start = 0;
            uint32_t length = 0;
            QVButtonMenuLineRange(menu, n, start, length);
            if (menu.substr(start, length) == path) line = n;
        }
        m_menuHistory = uint16_t(line);
    }
    MenuPick(text);
    QVValueRelease(text);
}

// Whether the button takes part in moves along the card's menu bar: an
// open, visible and enabled pulldown button pressed by the same mouse
// button.
bool QVButton::IsMenuBarNeighbour(const QVButton& other) const
{
    const uint8_t mode = other.m_menuMode == kQVButtonMenuNone ? uint8_t(kQVButtonMenuPulldown) : other.m_menuMode;
    return other.IsOpen() && other.GetStyle() == kQVButtonStyleMenu && mode == kQVButtonMenuPulldown
        && other.m_menuMouseButton == m_menuMouseButton && other.Has(kQVObjectFlagVisible)
        && !other.Has(kQVObjectFlagDisabled);
}

// The menu closes and the other button's opens, as if it were pressed.
void QVButton::SwitchMenuTo(QVButton& other)
{
    QVObjectHandle held(&other);
    CloseMenu(true, true);
    if (!held.IsValid()) return;
    QVSendWithNumber(other, kQVNameMouseDown, int32_t(other.m_menuMouseButton));
    if (held.IsValid()) other.OpenMenu(false);
}

// Left, Right and Tab in an open pulldown: the previous (Left) or next
// pulldown button of the card takes the menu, wrapping round; Left first
// closes an open cascade.
bool QVButton::MenuMoveAlongBar(uint32_t key)
{
    if (key == kKeyLeft) {
        if (QVButton* cascade = OpenCascadeItem(GetMenuStack())) {
            cascade->CloseMenu(true, false);
            return true;
        }
    }
    const uint8_t mode = m_menuMode == kQVButtonMenuNone ? uint8_t(kQVButtonMenuPulldown) : m_menuMode;
    QVStack* stack = QVStackOf(*this);
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    if (mode != kQVButtonMenuPulldown || card == nullptr) return true;
    std::vector<QVButton*> bar;
    card->ForEachControl(
        [](QVControl& control, void* context) {
            if (QVButton* button = QVButtonOf(&control))
                static_cast<std::vector<QVButton*>*>(context)->push_back(button);
            return true;
        },
        &bar);
    std::erase_if(bar, [this](QVButton* button) { return button != this && !IsMenuBarNeighbour(*button); });
    const auto at = std::find(bar.begin(), bar.end(), this);
    if (bar.size() < 2 || at == bar.end()) return true;
    const size_t index = size_t(at - bar.begin());
    const size_t next = key == kKeyLeft ? (index + bar.size() - 1) % bar.size() : (index + 1) % bar.size();
    SwitchMenuTo(*bar[next]);
    return true;
}

// Any other key in an open menu: the item of the innermost open menu whose
// mnemonic it is picks (a named menu's button is clicked); with none and
// Alt held, the menu button of an open stack with that mnemonic takes the
// menu.
bool QVButton::MenuMnemonicKey(uint32_t key)
{
    QVStringRef typed = KeyText(key);
    if (typed == nullptr) return true;
    QVStack* menu = InnermostMenu(GetMenuStack());
    QVButton* item = menu != nullptr ? QVButtonOf(menu->FindMnemonic(typed)) : nullptr;
    QVValueRelease(typed);
    if (item != nullptr) {
        if (item->m_itemKind == 2 || item->Has(kQVObjectFlagDisabled)) return true;
        if (item->m_menuMode == kQVButtonMenuCascade) {
            // A cascade's item is no choice: it opens its submenu, whose
            // first item takes the keys that follow.
            if (!item->IsMenuOpen()) item->OpenMenu(false);
            if (QVStack* submenu = item->GetMenuStack(); submenu != nullptr && item->IsMenuOpen())
                submenu->FocusNext();
            return true;
        }
        // The button of a named menu stack is clicked as the stack has it;
        // an item built from the menu text is picked.
        if (m_menuNamed) {
            QVObjectHandle held(item);
            CloseMenu(true, true);
            if (held.IsValid()) item->Activate(nullptr, key);
        } else {
            PickItem(*item);
        }
        return true;
    }
    if ((g_modifierState & kQVModifierOption) == 0) return true;
    QVButton* other = QVButtonOf(QVOpenStacks().FindAccelerator(QVKeyCodeFoldCase(key)));
    if (other != nullptr && other != this && other->IsOpen() && other->Has(kQVObjectFlagVisible)
        && !other->Has(kQVObjectFlagDisabled))
        SwitchMenuTo(*other);
    return true;
}

bool QVButton::MenuKeyDown(uint32_t key)
{
    if (key == kKeyEscape) {
        CloseMenu(true, true);
        return true;
    }
    if (QVField* list = ListMenuField()) return ListMenuKeyDown(*list, key);
    // The wheel scrolls only a list menu's field.
    if (key >= kKeyWheelFirst && key <= kKeyWheelLast) return true;
    if (key == kKeyTab || key == kKeyLeft || key == kKeyRight) return MenuMoveAlongBar(key);
    // The arrows and Return work in the innermost open menu.
    QVStack* menu = InnermostMenu(GetMenuStack());
    if ((key == kKeyUp || key == kKeyDown) && menu != nullptr) {
        // The arrows move the key focus through the menu's items.
        if (key == kKeyDown) menu->FocusNext();
        else menu->FocusPrevious();
        return true;
    }
    if (key == kKeyReturn || key == kKeyEnter || key == ' ') {
        // The item the keys chose, else the one under the pointer.
        QVCard* card = menu != nullptr ? menu->GetCurrentCard() : nullptr;
        QVButton* item = card != nullptr ? QVButtonOf(card->GetKeyFocusObject()) : nullptr;
        if (item == nullptr) item = ItemUnderPointer();
        if (item != nullptr && item->m_itemKind != 2 && (item->GetFlags() & kQVObjectFlagDisabled) == 0) {
            PickItem(*item);
        } else {
            CloseMenu(true, true);
            QVSendWithNumber(*this, kQVNameMouseRelease, int32_t(m_menuMouseButton));
        }
        return true;
    }
    return MenuMnemonicKey(key);
}
