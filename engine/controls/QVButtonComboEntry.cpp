// A combobox's entry: while an open button is a combobox, its label shows
// and is edited in a field of its own, a copy of the engine's field template
// that takes the button as its owner (and its id and name). The entry lies
// in the button left of its arrow square; the button's text settings,
// enabling and margins reach it too. (The button's rectangle setter, which
// places the entry, also remakes a menu at the button's new size.) Whenever the label is read or the
// button saved, the entry's text becomes the label; dropping the entry
// keeps its text as the label.

#include "QVButton.h"

#include "QVField.h"
#include "QVInputEvents.h"
#include "QVStack.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <new>

namespace {

constexpr uint32_t kLookMacintosh = 4;

bool SameText(QVStringRef a, QVStringRef b)
{
    const bool a_empty = a == nullptr || QVStringIsEmpty(a);
    const bool b_empty = b == nullptr || QVStringIsEmpty(b);
    if (a_empty || b_empty) return a_empty == b_empty;
    return QVStringIsEqualTo(a, b, kQVStringCompareExact);
}

} // namespace

void QVButton::UpdateComboEntry()
{
    const bool wanted = IsOpen() && GetStyle() == kQVButtonStyleMenu
        && m_menuMode == kQVButtonMenuCombobox;
    if (wanted)
        CreateComboEntry();
    else
        DestroyComboEntry();
}

void QVButton::CreateComboEntry()
{
    if (m_comboEntry != nullptr || !IsOpen()) return;
    QVField* entry = nullptr;
    if (auto* model = dynamic_cast<QVField*>(g_templates.field))
        entry = new (std::nothrow) QVField(*model);
    else
        entry = new (std::nothrow) QVField;
    if (entry == nullptr) return;
    // The entry hears no messages while the button's are blocked.
    entry->SetExtraFlag((m_stateFlags & kQVObjectStateMessagesBlocked) != 0,
        kQVObjectStateMessagesBlocked);
    if (!entry->SetupAsComboText(*this, GetOwnLabel())) {
        entry->SetParent(nullptr);
        delete entry;
        return;
    }
    m_comboEntry = entry;
    entry->Open();
    SetRect(m_rect);
}

void QVButton::DestroyComboEntry()
{
    if (m_comboEntry == nullptr) return;
    TakeLabelFromEntry();
    QVField* entry = m_comboEntry;
    m_comboEntry = nullptr;
    // The entry goes quietly: its caret stops blinking and its focus ends
    // with it.
    QVObjectCancelTimer(*entry, kQVNameInternal);
    entry->SetExtraFlag(false, kQVObjectStateKeyFocus);
    while (entry->GetOpenCount() != 0)
        entry->Close();
    entry->SetParent(nullptr);
    delete entry;
}

void QVButton::TakeLabelFromEntry()
{
    if (m_comboEntry == nullptr) return;
    QVStringRef text = nullptr;
    if (!m_comboEntry->GetPlainText(0, text) || text == nullptr) return;
    // An empty entry leaves no label, as an empty label set by a script
    // does, so that a combobox without one saves as it was read.
    if (QVStringIsEmpty(text)) {
        QVValueRelease(text);
        if (m_label != nullptr) QVValueRelease(m_label);
        m_label = nullptr;
        SetFlag(false, kQVButtonFlagHasLabel);
        return;
    }
    if (!(Has(kQVButtonFlagHasLabel) && SameText(text, m_label))) {
        if (m_label != nullptr) QVValueRelease(m_label);
        m_label = text;
        text = nullptr;
        SetFlag(true, kQVButtonFlagHasLabel);
    }
    if (text != nullptr) QVValueRelease(text);
}

void QVButton::ShowLabelInEntry()
{
    if (m_comboEntry == nullptr) return;
    QVStringRef current = nullptr;
    const bool read = m_comboEntry->GetPlainText(0, current);
    const bool same = read && SameText(current, m_label);
    if (current != nullptr) QVValueRelease(current);
    if (same) return;
    QVStringRef text = m_label != nullptr ? m_label : kQVEmptyString;
    if (!m_comboEntry->SetPlainText(0, text)) return;
    // Typing goes on after the text that came.
    if (m_comboEntry->IsFocused()) {
        const auto end = int32_t(QVStringGetLength(text));
        m_comboEntry->SelectOffsets(end, end, false);
    }
}

QVRectangle QVButton::ComboEntryRect() const
{
    // The label width's area at the left is the name's, the square at the
    // right (as wide as the button is high) the arrow's.
    const int32_t x = m_rect.x + int32_t(m_labelWidth);
    const int32_t width = std::max<int32_t>(int32_t(m_rect.width) - int32_t(m_labelWidth), 0);
    const int32_t height = m_rect.height;
    int32_t inset = GetBorderWidthValue();
    int32_t inner_width = width - height;
    if (g_properties.look_and_feel == kLookMacintosh) {
        // Inside the one-pixel frame, which ends two pixels short of the
        // square.
        inset = 1;
        inner_width = width - height - 4;
    }
    inner_width = std::max<int32_t>(inner_width, 1);
    const int32_t inner_height = std::max<int32_t>(height - 2 * inset, 1);
    return { int16_t(x + inset), int16_t(m_rect.y + inset), uint16_t(inner_width),
        uint16_t(inner_height) };
}

void QVButton::SetRect(const QVRectangle& rect)
{
    QVControl::SetRect(rect);
    if (m_comboEntry != nullptr) m_comboEntry->SetRect(ComboEntryRect());
    // A menu is made again at the new size, so that a built menu's width
    // follows the button's.
    if (GetMenuStack() != nullptr && !IsMenuOpen()) {
        FreeMenu(false);
        FindMenu(false);
    }
}

bool QVButton::PointerInEntry() const
{
    if (m_comboEntry == nullptr) return false;
    const QVRectangle r = m_comboEntry->GetRect();
    return g_mousePoint.x >= r.x && g_mousePoint.x < r.x + int32_t(r.width) && g_mousePoint.y >= r.y
        && g_mousePoint.y < r.y + int32_t(r.height);
}

bool QVButton::EntryEdits(bool refocused)
{
    // A list menu that took the focus while open leaves the entry without
    // it: the entry takes it back and edits on where its text ends.
    QVObjectHandle self(this);
    bool moved = refocused;
    if (!m_comboEntry->IsFocused()) {
        m_comboEntry->FocusIn();
        if (!self.IsValid() || m_comboEntry == nullptr) return false;
        moved = true;
    }
    if (QVFieldGetActive() != m_comboEntry) {
        QVFieldSetActive(m_comboEntry);
        moved = true;
    }
    if (moved || m_comboEntry->GetFocusedParagraph() == nullptr)
        m_comboEntry->SelectOffsets(INT32_MAX, INT32_MAX, false);
    return true;
}

template<typename Setter>
void QVButton::PassToEntry(QVExecContext& context, Setter setter)
{
    if (context.HasError()) return;
    if (m_comboEntry != nullptr) setter(*m_comboEntry);
    // A list menu built at the old size is built again when it next opens.
    FreeMenu(false);
    RedrawForState();
}

void QVButton::SetTextHeight(QVExecContext& context, uint32_t part, const uint32_t* height)
{
    QVControl::SetTextHeight(context, part, height);
    PassToEntry(context, [&](QVField& entry) { entry.SetTextHeight(context, part, height); });
}

void QVButton::SetTextFont(QVExecContext& context, uint32_t part, QVStringRef font)
{
    QVControl::SetTextFont(context, part, font);
    PassToEntry(context, [&](QVField& entry) { entry.SetTextFont(context, part, font); });
}

void QVButton::SetTextSize(QVExecContext& context, uint32_t part, const uint32_t* size)
{
    QVControl::SetTextSize(context, part, size);
    PassToEntry(context, [&](QVField& entry) { entry.SetTextSize(context, part, size); });
}

void QVButton::SetTextStyle(QVExecContext& context, uint32_t part, const uint16_t* style)
{
    QVControl::SetTextStyle(context, part, style);
    PassToEntry(context, [&](QVField& entry) { entry.SetTextStyle(context, part, style); });
}

void QVButton::SetEnabled(QVExecContext& context, uint32_t part, bool setting)
{
    SetDisabled(context, part, !setting);
}

void QVButton::SetDisabled(QVExecContext& context, uint32_t part, bool setting)
{
    QVControl::SetDisabled(context, part, setting);
    PassToEntry(context, [&](QVField& entry) { entry.SetDisabled(context, part, setting); });
}

void QVButton::SetCantSelect(QVExecContext& context, uint32_t part, bool setting)
{
    if (m_comboEntry != nullptr) m_comboEntry->SetCantSelect(context, part, setting);
    QVControl::SetCantSelect(context, part, setting);
}

void QVButton::SetMargin(QVMarginSide side, int16_t value)
{
    QVControl::SetMargin(side, value);
    if (m_comboEntry != nullptr) m_comboEntry->SetMargin(side, value);
}
