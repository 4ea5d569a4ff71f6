// The button's menu text as scripts see it: the history and the label it
// gives option and combobox buttons, picks ("menuPick", then "mouseUp"
// when nothing handled it), the text, label and mode setters, the edits of
// an item's markup, and the selection the selected* functions describe.

#include "QVButton.h"

#include "QVCard.h"
#include "QVStack.h"

#include "QVInputEvents.h"

#include "QVLayerServices.h"

#include "QVParameter.h"
#include "QVPredefinedNames.h"
#include "QVPropertyIds.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

namespace {

std::u16string CharsOf(QVStringRef text)
{
    return QVButtonMenuCharsOf(text);
}

QVStringRef StringOf(std::u16string_view chars)
{
    return QVButtonMenuStringOf(chars);
}

// These modes count history by the items found when the menu text is parsed; SetMenuHistory treats
// the history of every other mode as a line number.
bool WalksItems(uint8_t mode)
{
    return mode == kQVButtonMenuPulldown || mode == kQVButtonMenuPopup
        || mode == kQVButtonMenuCascade;
}

bool TakesLabel(uint8_t mode)
{
    return mode == kQVButtonMenuOption || mode == kQVButtonMenuCombobox;
}

// A handler that passes the message counts as not having handled it, so SendMenuPick still follows
// with "mouseUp". Any other status, an error included, counts as handled and stops there.
bool Handled(QVExecStatus status)
{
    return status != kQVExecStatusNotHandled && status != kQVExecStatusPass;
}

// The button's number on its stack's current card.
int32_t NumberOf(const QVButton& button)
{
    QVStack* stack = QVStackOf(button);
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    // Without a stack or a current card the number is 0, and the selected* descriptions print it
    // as it is.
    if (card == nullptr) return 0;
    return int32_t(card->GetControlPosition(button, kQVObjectTypeButton, 0));
}

} // namespace

void QVButton::GetHistoryRange(uint32_t& r_start, uint32_t& r_length) const
{
    QVButtonMenuLineRange(CharsOf(GetMenuText()), m_menuHistory, r_start, r_length);
}

// Returns true only when the label was really replaced, which SetMenuText uses to decide whether
// to redraw. Modes that take no label from the menu leave at once, so their history is not checked
// here.
bool QVButton::UpdateLabelFromHistory()
{
    if (!TakesLabel(m_menuMode)) return false;
    // This comes before m_label is read below, so the comparison is made with the label as this
    // call leaves it.
    TakeLabelFromEntry();
    const std::u16string text = CharsOf(GetMenuText());
    std::u16string line;
    if (!text.empty()) {
        uint32_t start = 0;
        uint32_t length = 0;
        QVButtonMenuLineRange(text, m_menuHistory, start, length);
        if (m_menuHistory == 0 || m_menuHistory > QVButtonMenuCountLines(text)) {
            m_menuHistory = 1;
            MarkStackEdited(kQVPropertyMenuHistory);
        } else {
            line = text.substr(start, length);
        }
    }
    const std::u16string old = CharsOf(m_label);
    if (old == line) return false;
    QVStringRef label = StringOf(line);
    if (label == nullptr) return false;
    SetLabelValue(label);
    QVValueRelease(label);
    return true;
}

// The parameters live on this stack frame and are chained only when there is a previous line, so a
// handler gets one or two of them.
void QVButton::SendMenuPick(QVStringRef text, QVStringRef previous)
{
    QVParameter parameters[2];
    parameters[0].SetValue(text);
    if (previous != nullptr) {
        parameters[1].SetValue(previous);
        parameters[0].SetNext(&parameters[1]);
    }
    // The handler may delete the button, so it is watched through a handle and "mouseUp" is sent
    // only if it still exists.
    QVObjectHandle self(this);
    const QVExecStatus status = Message(kQVNameMenuPick, &parameters[0],
        QVMessageDefaults::Change, QVMessageOrigin::Event, QVMessageDelivery::Normal);
    parameters[0].SetNext(nullptr);
    if (!Handled(status) && self.IsValid())
        QVSendWithNumber(*this, kQVNameMouseUp, int32_t(m_menuMouseButton));
}

void QVButton::MenuPick(QVStringRef text)
{
    // A receiver takes the pick in place of the scripts: neither "menuPick" nor "mouseUp" is sent.
    if (m_pickReceiver != nullptr) {
        m_pickReceiver->Picked(text);
        return;
    }
    SendMenuPick(text, nullptr);
}

// Sets the history and tells the scripts. Item modes send "menuPick" with the item's path on every
// call, even if the history stays the same; the other modes send it with the new and old lines,
// and only on a change. An empty menu text ignores the call.
void QVButton::SetMenuHistory(uint32_t history)
{
    const std::u16string text = CharsOf(GetMenuText());
    if (text.empty()) return;
    const uint16_t old = m_menuHistory;
    if (WalksItems(m_menuMode)) {
        QVButtonMenuHistoryFinder finder(history);
        QVButtonMenuStringParse(text, finder, m_menuMode);
        // The history is stored in 16 bits, so the count stops at 65535 rather than wrapping.
        m_menuHistory = uint16_t(std::min<uint32_t>(finder.GetCount(), 65535));
        if (m_menuHistory != old) MarkStackEdited(kQVPropertyMenuHistory);
        if (QVStringRef path = StringOf(finder.GetPath())) {
            QVObjectHandle self(this);
            SendMenuPick(path, nullptr);
            QVValueRelease(path);
            // The handler may have deleted the button; after that no member may be touched, so the
            // method leaves before the label update.
            if (!self.IsValid()) return;
        }
        UpdateLabelFromHistory();
        return;
    }
    const uint32_t lines = QVButtonMenuCountLines(text);
    // With three lines, a history of 0 becomes 1 and one of 9 becomes 3. The inner max keeps the
    // upper bound at 1 or more, since std::clamp needs its low bound not to exceed its high one.
    const uint32_t clamped = std::clamp<uint32_t>(history, 1, std::max<uint32_t>(lines, 1));
    m_menuHistory = uint16_t(std::min<uint32_t>(clamped, 65535));
    const bool changed = m_menuHistory != old;
    if (changed) {
        MarkStackEdited(kQVPropertyMenuHistory);
        const bool pressed = (m_stateFlags & kQVControlStateHeld) != 0;
        // The message is sent only for a button without a menu name that is not held down. The
        // history, the label and the redraw follow the change in either case.
        if (QVNameIsEmpty(GetMenuName()) && !pressed && lines != 0) {
            uint32_t start = 0;
            uint32_t length = 0;
            QVButtonMenuLineRange(text, m_menuHistory, start, length);
            QVStringRef line = StringOf(std::u16string_view(text).substr(start, length));
            // Both lines are cut from the copy of the text taken at the start, before any handler
            // runs, so the old history is looked up in the text it belonged to.
            QVButtonMenuLineRange(text, old, start, length);
            QVStringRef previous = StringOf(std::u16string_view(text).substr(start, length));
            QVObjectHandle self(this);
            if (line != nullptr && previous != nullptr) SendMenuPick(line, previous);
            if (line != nullptr) QVValueRelease(line);
            if (previous != nullptr) QVValueRelease(previous);
            if (!self.IsValid()) return;
        }
    }
    UpdateLabelFromHistory();
    if (changed) RedrawForState();
}

void QVButton::SetMenuText(QVStringRef text)
{
    const std::u16string value = CharsOf(text);
    // Setting the same text keeps the history. Only a real change sends it back to 1 and frees the
    // menu.
    if (value == CharsOf(m_menuText)) {
        if (UpdateLabelFromHistory()) RedrawForState();
        return;
    }
    SetMenuTextValue(text);
    m_menuHistory = 1;
    // A menu built from the old text is built again when it next opens.
    FreeMenu(false);
    UpdateLabelFromHistory();
    RedrawForState();
}

// False means the new label could not be stored; the property setter reports that as out of
// memory. An equal label succeeds without a redraw.
bool QVButton::SetLabel(QVStringRef label)
{
    TakeLabelFromEntry();
    if (CharsOf(label) == CharsOf(m_label)) return true;
    if (!SetLabelValue(label)) return false;
    RedrawForState();
    return true;
}

void QVButton::SetMenuMode(uint8_t mode)
{
    if (mode == m_menuMode) return;
    // A combobox leaving its mode keeps its entry's text as the label; the
    // menu of the old mode goes either way.
    DestroyComboEntry();
    FreeMenu(false);
    m_menuMode = mode;
    UpdateLabelFromHistory();
    // This runs after the new mode and its label are in place, so the entry is updated against
    // both.
    UpdateComboEntry();
    RedrawForState();
}

// The edit is made on a copy and goes back through SetMenuText, so an edit that changes the text
// also resets the history to 1. If the edit helper answers false, nothing is stored or marked.
void QVButton::EditMenuItem(uint32_t line_start, QVMenuItemEdit edit)
{
    std::u16string text = CharsOf(GetMenuText());
    if (!QVButtonMenuEditItem(text, line_start, edit)) return;
    QVStringRef changed = StringOf(text);
    if (changed == nullptr) return;
    SetMenuText(changed);
    QVValueRelease(changed);
    MarkStackEdited(kQVPropertyText);
}

void QVButton::SelectMenuLineAt(uint32_t offset)
{
    const std::u16string text = CharsOf(GetMenuText());
    const size_t end = std::min<size_t>(offset, text.size());
    const auto breaks = std::count(text.begin(), text.begin() + ptrdiff_t(end), u'\n');
    SetMenuHistory(uint32_t(breaks) + 1);
}

bool QVButton::DescribeSelectedLine(QVStringRef& r_text) const
{
    return QVStringFormat(&r_text, "line %d of button %d", int32_t(m_menuHistory), NumberOf(*this));
}

bool QVButton::DescribeSelectedChunk(QVStringRef& r_text) const
{
    uint32_t start = 0;
    uint32_t length = 0;
    // A range with start 4 and length 3 reads as "char 5 to 7".
    GetHistoryRange(start, length);
    // Counted from 1; an empty line ends one before it starts.
    return QVStringFormat(&r_text, "char %d to %d of button %d", int32_t(start + 1),
        int32_t(start + length), NumberOf(*this));
}

// The caller owns the string it gets and must release it.
bool QVButton::CopySelectedText(QVStringRef& r_text) const
{
    // A combobox's selection is the text its entry shows.
    if (m_comboEntry != nullptr) {
        QVStringRef label = GetLabel();
        r_text = QVStringRef(QVValueRetain(label != nullptr ? label : kQVEmptyString));
        return true;
    }
    uint32_t start = 0;
    uint32_t length = 0;
    GetHistoryRange(start, length);
    return QVStringCopySubstring(GetMenuText(), QVRangeMake(start, length), &r_text);
}

namespace {

// The text services as the field layer installed them: a button answers
// with its menu text, any other object goes on to them.
bool (*s_readOtherText)(QVObject&, uint32_t, QVStringRef&) = nullptr;
bool (*s_setOtherText)(QVObject&, uint32_t, QVStringRef) = nullptr;

bool ReadObjectText(QVObject& object, uint32_t card_id, QVStringRef& r_text)
{
    if (const QVButton* button = QVButtonOf(&object)) {
        r_text = QVStringRef(QVValueRetain(button->GetMenuText()));
        return true;
    }
    r_text = nullptr;
    return s_readOtherText != nullptr && s_readOtherText(object, card_id, r_text);
}

// SetMenuText does not mark the stack as edited itself, so it is done here, even when the text was
// the same.
bool SetObjectText(QVObject& object, uint32_t card_id, QVStringRef text)
{
    if (QVButton* button = QVButtonOf(&object)) {
        button->SetMenuText(text);
        button->MarkStackEdited(kQVPropertyText);
        return true;
    }
    return s_setOtherText != nullptr && s_setOtherText(object, card_id, text);
}

} // namespace

void QVButtonInstallTextServices()
{
    QVObjectTreeServices tree = QVObjectTreeServicesGet();
    // A second call must stop here: otherwise the saved pointers would become these very
    // functions, and a request for an object that is not a button would call itself without end.
    if (tree.read_object_text == ReadObjectText) return;
    s_readOtherText = tree.read_object_text;
    s_setOtherText = tree.set_object_text;
    tree.read_object_text = ReadObjectText;
    tree.set_object_text = SetObjectText;
    QVObjectTreeServicesInstall(tree);
}
