// The stack's share of the input events of its window: every event goes to
// the current card first; the stack keeps the keys that act on the whole
// stack (the arrows go from card to card and through the recent cards,
// mnemonics click their button) and tells the card of the mouse leaving or
// coming back after a release.

#include "QVStack.h"

#include "QVButtonServices.h"
#include "QVCard.h"
#include "QVCardHistory.h"
#include "QVInputEvents.h"

#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVScreen.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

QVButtonServices s_buttonServices {};

} // namespace

void QVButtonServicesInstall(const QVButtonServices& services)
{
    s_buttonServices = services;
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
    // FIXME: a scrolling menu scrolls the focused item into view here.
    return m_currentCard->FocusNext();
}

bool QVStack::FocusPrevious()
{
    if (!TakesInput() || QVCurrentTool() != QVTool::Browse || IsCantModify()) return false;
    return m_currentCard->FocusPrevious();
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
    case kQVKeyEnter:
        // FIXME: the card's default button is clicked here once buttons
        // exist; without one the key goes on to the mnemonics.
        break;
    default:
        // FIXME: the editing keys (delete, undo, copy, cut and paste) act on
        // the selection once the selection and the clipboard are reached
        // from here.
        break;
    }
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

void QVStack::DragStart()
{
    if (TakesInput()) m_currentCard->DragStart();
}

bool QVStack::MouseDoubleDown(uint32_t button)
{
    return TakesInput() && m_currentCard->MouseDoubleDown(button);
}

bool QVStack::MouseDoubleUp(uint32_t button)
{
    return TakesInput() && m_currentCard->MouseDoubleUp(button);
}
