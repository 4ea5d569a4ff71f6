// A combobox's menu: a list field of the menu text's lines in a menu stack
// as wide as the button, showing the menu-lines number of lines (scrolling
// when the text has more) or all of them. The line under the pointer is
// hilited as it moves; a release over a line, or Return, Enter or space on
// the hilited one, picks it: the button takes the line as its label and
// menu history and sends "menuPick". The arrows move the hilite, the wheel
// keys scroll the list, and a held pointer outside the menu scrolls it a
// line at a time, up above the button's bottom edge and down below it.

#include "QVButton.h"

#include "QVCard.h"
#include "QVField.h"
#include "QVStack.h"

#include "QVInputEvents.h"

#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

namespace {

constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kKeyReturn = 0xFF0D;
constexpr uint32_t kKeyEnter = 0xFF8D;
constexpr uint32_t kKeyUp = 0xFF52;
constexpr uint32_t kKeyDown = 0xFF54;
constexpr uint32_t kKeyWheelFirst = 0xFF1C;
constexpr uint32_t kKeyWheelLast = 0xFF1F;

} // namespace

int32_t QVButton::MenuTextHeight() const
{
    return GetTextHeightValue() != 0 ? int32_t(GetTextHeightValue())
                                     : int32_t(GetEffectiveTextSize()) * 4 / 3;
}

bool QVButton::BuildListMenu(const std::u16string& text)
{
    const int32_t text_height = MenuTextHeight();
    const auto lines = int32_t(QVButtonMenuCountLines(text));
    const bool scrolls = m_menuLines != 0 && int32_t(m_menuLines) < lines;
    const int32_t shown = scrolls ? int32_t(m_menuLines) : lines;
    const int32_t width = std::max<int32_t>(m_rect.width, 1);
    const int32_t height = shown * text_height + 4;
    const int32_t inset = g_properties.look_and_feel == kLookMotif ? 2 : 1;
    auto* field = new QVField;
    QVStringRef chars = QVButtonMenuStringOf(text);
    const bool set = chars != nullptr && field->SetupAsMenuList(chars, uint16_t(text_height), scrolls);
    QVValueRelease(chars);
    if (!set) {
        delete field;
        return false;
    }
    field->SetRectValue({ int16_t(inset), int16_t(inset), uint16_t(std::max(width - 2 * inset, 1)),
        uint16_t(std::max(height - 2 * inset, 1)) });
    QVListNode* ring = nullptr;
    field->AppendTo(ring);
    auto* stack = new QVStack;
    stack->SetNameFromCString("menu");
    stack->BuildMenuStack(ring, uint16_t(width), uint16_t(height));
    stack->AddMenuUser(this);
    m_menuStack.SetObject(stack);
    m_menuNamed = false;
    return true;
}

QVField* QVButton::ListMenuField() const
{
    if (m_menuNamed) return nullptr;
    QVStack* menu = GetMenuStack();
    QVCard* card = menu != nullptr ? menu->GetCurrentCard() : nullptr;
    if (card == nullptr) return nullptr;
    QVField* found = nullptr;
    card->ForEachControl(
        [](QVControl& control, void* context) {
            *static_cast<QVField**>(context) = dynamic_cast<QVField*>(&control);
            return false;
        },
        &found);
    return found;
}

uint32_t QVButton::ListLineUnderPointer(QVField& list)
{
    QVStack* menu = GetMenuStack();
    QVStack* own = QVStackOf(*this);
    if (menu == nullptr || own == nullptr || !list.IsOpen()) return 0;
    const QVRectangle frame = menu->GetRect();
    const QVRectangle origin = own->GetRect();
    const int32_t x = g_mousePoint.x + origin.x - frame.x;
    const int32_t y = g_mousePoint.y + origin.y - frame.y;
    const QVRectangle text = list.GetTextRect();
    if (x < text.x || y < text.y || x >= text.x + int32_t(text.width) || y >= text.y + int32_t(text.height))
        return 0;
    const int32_t offset = list.OffsetAtPoint(x, y);
    const std::u16string chars = QVButtonMenuCharsOf(GetMenuText());
    const auto end = chars.begin() + std::clamp<int32_t>(offset, 0, int32_t(chars.size()));
    return uint32_t(std::count(chars.begin(), end, u'\n')) + 1;
}

void QVButton::HiliteListLine(QVField& list, uint32_t line)
{
    if (line == 0) return;
    const std::vector<uint32_t> hilited = list.GetHilitedLineNumbers();
    if (hilited.size() == 1 && hilited[0] == line) return;
    list.SetHilitedLines(&line, 1, true);
    // The focused line is brought into view.
    list.ShowCursor(true, false);
}

bool QVButton::ListMenuMouseMove(QVField& list)
{
    const uint32_t line = ListLineUnderPointer(list);
    if (line != 0) {
        HiliteListLine(list, line);
        return true;
    }
    QVStack* menu = GetMenuStack();
    QVStack* own = QVStackOf(*this);
    if (menu == nullptr || own == nullptr || g_mouseButtonState == 0) return true;
    // Held outside the menu: the list scrolls a line towards the pointer.
    const QVRectangle frame = menu->GetRect();
    const QVRectangle origin = own->GetRect();
    const int32_t x = g_mousePoint.x + origin.x;
    const int32_t y = g_mousePoint.y + origin.y;
    const bool over_menu = x >= frame.x && y >= frame.y && x < frame.x + int32_t(frame.width)
        && y < frame.y + int32_t(frame.height);
    if (over_menu) return true;
    const int32_t text_height = MenuTextHeight();
    const bool up = g_mousePoint.y < m_rect.y + int32_t(m_rect.height);
    if (list.VScrollBy(up ? -text_height : text_height, true)) list.UpdateScrollbars(true);
    return true;
}

void QVButton::PickListLine(uint32_t line)
{
    const std::u16string chars = QVButtonMenuCharsOf(GetMenuText());
    uint32_t start = 0;
    uint32_t length = 0;
    QVButtonMenuLineRange(chars, line, start, length);
    QVStringRef text = QVButtonMenuStringOf(std::u16string_view(chars).substr(start, length));
    CloseMenu(true, true);
    if (text == nullptr) return;
    SetLabel(text);
    m_menuHistory = uint16_t(std::min<uint32_t>(line, UINT16_MAX));
    MenuPick(text);
    QVValueRelease(text);
}

bool QVButton::ListMenuMouseUp(QVField& list)
{
    const uint32_t line = ListLineUnderPointer(list);
    if (line != 0) {
        PickListLine(line);
        return true;
    }
    // A release on the list's scrollbar keeps the menu open.
    QVStack* menu = GetMenuStack();
    QVStack* own = QVStackOf(*this);
    if (menu != nullptr && own != nullptr) {
        const QVRectangle frame = menu->GetRect();
        const QVRectangle origin = own->GetRect();
        const QVRectangle rect = list.GetRect();
        const int32_t x = g_mousePoint.x + origin.x - frame.x;
        const int32_t y = g_mousePoint.y + origin.y - frame.y;
        if (x >= rect.x && y >= rect.y && x < rect.x + int32_t(rect.width) && y < rect.y + int32_t(rect.height))
            return true;
    }
    CloseMenu(true, true);
    QVSendWithNumber(*this, kQVNameMouseRelease, int32_t(m_menuMouseButton));
    return true;
}

bool QVButton::ListMenuKeyDown(QVField& list, uint32_t key)
{
    if (key >= kKeyWheelFirst && key <= kKeyWheelLast) {
        list.KeyDown(nullptr, key);
        return true;
    }
    const std::vector<uint32_t> hilited = list.GetHilitedLineNumbers();
    const uint32_t current = hilited.empty() ? 0 : hilited[0];
    if (key == kKeyUp || key == kKeyDown) {
        const uint32_t lines = QVButtonMenuCountLines(QVButtonMenuCharsOf(GetMenuText()));
        const uint32_t next = key == kKeyDown ? std::min(current + 1, lines) : std::max(current, 2u) - 1;
        HiliteListLine(list, next);
        return true;
    }
    if (key == kKeyReturn || key == kKeyEnter || key == ' ') {
        if (current != 0) {
            PickListLine(current);
        } else {
            CloseMenu(true, true);
            QVSendWithNumber(*this, kQVNameMouseRelease, int32_t(m_menuMouseButton));
        }
    }
    return true;
}
