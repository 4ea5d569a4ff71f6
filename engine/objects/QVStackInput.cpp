// The stack's share of the input events of its window: every event goes to
// the current card first; the stack keeps the keys that act on the whole
// stack (the arrows go from card to card and through the recent cards,
// mnemonics click their button) and tells the card of the mouse leaving or
// coming back after a release.

#include "QVStack.h"

#include "QVButtonServices.h"
#include "QVCard.h"
#include "QVCardHistory.h"
#include "QVEditingServices.h"
#include "QVInputEvents.h"
#include "QVStackList.h"
#include "QVUndoList.h"

#include "QVClipboard.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVScreen.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

QVButtonServices s_buttonServices {};
QVEditingServices s_editingServices {};

constexpr uint32_t kLookMotif = 2;

enum class Edit : uint8_t { Delete, Copy, Cut, Paste, Undo };

bool RunEdit(Edit edit)
{
    switch (edit) {
    case Edit::Undo:
        return QVUndoListUndo();
    case Edit::Delete:
        return s_editingServices.delete_selection != nullptr && s_editingServices.delete_selection();
    case Edit::Copy:
        return s_editingServices.copy_selection != nullptr && s_editingServices.copy_selection();
    case Edit::Cut:
        return s_editingServices.cut_selection != nullptr && s_editingServices.cut_selection();
    case Edit::Paste: {
        // The top stack becomes the default stack, which the paste puts
        // the clipboard's objects on.
        if (QVStack* top = QVOpenStacks().GetTopStack()) g_defaultStack.SetObject(top);
        auto paste = QVClipboardObjectServicesGet().paste;
        QVObject* pasted = nullptr;
        return paste != nullptr && paste(pasted, false);
    }
    }
    return false;
}

// The edit a key stands for, with the modifiers held; false for a key that
// is no editing key.
bool EditOfKey(uint32_t key, uint16_t modifiers, Edit& r_edit)
{
    bool shift = (modifiers & kQVModifierShift) != 0;
    bool option = (modifiers & kQVModifierOption) != 0;
    switch (key) {
    case kQVKeyBackSpace:
        r_edit = option ? Edit::Undo : Edit::Delete;
        return true;
    case kQVKeyDelete:
        r_edit = option ? Edit::Undo : shift ? Edit::Cut : Edit::Delete;
        return true;
    case kQVKeyInsert:
        r_edit = shift ? Edit::Paste : Edit::Copy;
        return true;
    case kQVKeyCopy:
        r_edit = Edit::Copy;
        return true;
    case kQVKeyCut:
        r_edit = Edit::Cut;
        return true;
    case kQVKeyPaste:
        r_edit = Edit::Paste;
        return true;
    case kQVKeyUndo:
        r_edit = Edit::Undo;
        return true;
    default:
        return false;
    }
}

// Control with a letter, unless the look is Motif.
bool EditOfShortcut(uint32_t key, uint16_t modifiers, Edit& r_edit)
{
    if ((modifiers & kQVModifierControl) == 0 || g_properties.look_and_feel == kLookMotif)
        return false;
    switch (key) {
    case 'C':
    case 'c':
        r_edit = Edit::Copy;
        return true;
    case 'V':
    case 'v':
        r_edit = Edit::Paste;
        return true;
    case 'X':
    case 'x':
        r_edit = Edit::Cut;
        return true;
    case 'Z':
    case 'z':
        r_edit = Edit::Undo;
        return true;
    default:
        return false;
    }
}

} // namespace

void QVButtonServicesInstall(const QVButtonServices& services)
{
    s_buttonServices = services;
}

void QVEditingServicesInstall(const QVEditingServices& services)
{
    s_editingServices = services;
}

const QVEditingServices& QVEditingServicesGet()
{
    return s_editingServices;
}

const QVButtonServices& QVButtonServicesGet()
{
    return s_buttonServices;
}

bool QVStack::TakesInput() const
{
    return IsOpen() && (m_stateFlags & kQVStackStateClosing) == 0 && m_currentCard != nullptr;
}

// -- Focus and keys.

bool QVStack::FocusNext()
{
    if (!TakesInput() || QVCurrentTool() != QVTool::Browse || IsCantModify()) return false;
    bool moved = m_currentCard->FocusNext();
    ScrollMenuToFocus();
    return moved;
}

bool QVStack::FocusPrevious()
{
    if (!TakesInput() || QVCurrentTool() != QVTool::Browse || IsCantModify()) return false;
    bool moved = m_currentCard->FocusPrevious();
    ScrollMenuToFocus();
    return moved;
}

bool QVStack::StackKeyDown(QVStringRef text, uint32_t key)
{
    if (!TakesInput()) return false;
    // The keys of the whole stack.
    uint16_t modifiers = g_modifierState;
    bool control = (modifiers & kQVModifierControl) != 0;
    bool navigates = GetMode() < kQVStackModePulldown && g_properties.navigation_arrows;
    switch (key) {
    case kQVKeyLeft:
    case kQVKeyRight:
        if (!navigates) break;
        {
            bool left = key == kQVKeyLeft;
            uint32_t ordinal = control ? (left ? kQVOrdinalFirst : kQVOrdinalLast)
                                       : (left ? kQVOrdinalPrevious : kQVOrdinalNext);
            QVCard* card = FindCardByOrdinal(ordinal, nullptr, kQVObjectTypeCard);
            if (card != nullptr) SetCurrentCard(card, kQVCardMoveRecord);
        }
        return true;
    case kQVKeyUp:
    case kQVKeyDown:
        if (!navigates) break;
        if (control)
            QVRecentCards().MoveToEnd(
                key == kQVKeyUp ? QVCardHistory::End::Oldest : QVCardHistory::End::Newest);
        else
            QVRecentCards().Move(key == kQVKeyUp ? -1 : 1);
        return true;
    case kQVKeyReturn:
    case kQVKeyEnter: {
        // The card's default button, else its initial one; without either
        // the key goes on to the mnemonics.
        if (control || (modifiers & kQVModifierOption) != 0) break;
        QVObject* button = m_currentCard->GetDefaultButton();
        if (button == nullptr) button = m_currentCard->GetInitialDefaultButton();
        auto activate = s_buttonServices.activate;
        if (button != nullptr && activate != nullptr) {
            activate(*button, text);
            return true;
        }
        break;
    }
    default: {
        Edit edit;
        if (EditOfKey(key, modifiers, edit)) return RunEdit(edit);
        break;
    }
    }
    Edit edit;
    if (EditOfShortcut(key, modifiers, edit)) return RunEdit(edit);
    // Mnemonics.
    return text != nullptr && ActivateMnemonic(text);
}

void QVStack::SetKeyFocusObject(QVObject* target)
{
    if (!IsOpen() || m_currentCard == nullptr) return;
    // FIXME: a field that holds the text focus gives it up first once
    // fields exist; the screen's activation hook does nothing here.
    m_currentCard->SetKeyFocusObject(target);
}

// -- Mnemonics.

QVStringRef QVStack::AddMnemonic(QVObject* button, QVStringRef key)
{
    m_mnemonics.push_back({ static_cast<QVStringRef>(QVValueRetain(key)), QVObjectHandle(button) });
    return key;
}

void QVStack::RemoveMnemonic(const QVObject* button)
{
    for (auto it = m_mnemonics.begin(); it != m_mnemonics.end(); ++it) {
        if (it->button.GetObject() != button) continue;
        QVValueRelease(it->key);
        m_mnemonics.erase(it);
        return;
    }
}

QVObject* QVStack::FindMnemonic(QVStringRef key) const
{
    for (const Mnemonic& entry : m_mnemonics)
        if (QVStringIsEqualTo(entry.key, key, kQVStringCompareCaseless))
            return entry.button.GetObject();
    return nullptr;
}

bool QVStack::ActivateMnemonic(QVStringRef key)
{
    for (const Mnemonic& entry : m_mnemonics) {
        QVObject* button = entry.button.GetObject();
        if (button == nullptr || !QVStringIsEqualTo(entry.key, key, kQVStringCompareCaseless))
            continue;
        uint32_t flags = button->GetFlags();
        if ((flags & kQVObjectFlagVisible) == 0 || (flags & kQVObjectFlagDisabled) != 0) continue;
        auto activate = s_buttonServices.activate;
        if (activate != nullptr) activate(*button, key);
        return true;
    }
    return false;
}

// -- The mouse.

void QVStack::MouseEnter()
{
    if (m_currentCard == nullptr) return;
    m_currentCard->Message(QVNAME("mouseEnter"), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
}

