// The stack lists' keyboard access to buttons: accelerator keys with their
// modifiers and menu mnemonics. The buttons register their keys; a key that
// no script took reaches the button through the list.

#include "QVStackList.h"

#include "QVButtonServices.h"
#include "QVInputEvents.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVRedraw.h"
#include "QVScreen.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// The modifier bits an accelerator compares: shift only for letters and
// keys without a character, since a symbol's shifted key is its own code.
constexpr uint8_t kAllModifiers = kQVModifierShift | kQVModifierControl | kQVModifierOption;
constexpr uint8_t kModifiersButShift = kQVModifierControl | kQVModifierOption;

uint8_t ComparedModifiers(uint32_t folded)
{
    bool letter = folded >= 'a' && folded <= 'z';
    bool character = folded < 0x100 || folded > 0xFFFFFF;
    return letter || !character ? kAllModifiers : kModifiersButShift;
}

bool IsInside(const QVObject* object, const QVObject* holder)
{
    for (; object != nullptr; object = object->GetParent())
        if (object == holder) return true;
    return false;
}

// Clicks the button as its key does (the key's character as text).
bool Activate(QVObject& button, uint32_t key)
{
    auto activate = QVButtonServicesGet().activate;
    if (activate == nullptr) return true;
    char character[2] = { key < 0x80 ? char(key) : '\0', '\0' };
    QVStringRef text = nullptr;
    if (!QVStringCreateWithCString(character, &text)) return false;
    activate(button, text);
    QVValueRelease(text);
    return true;
}

} // namespace

void QVStackList::AddAccelerator(QVObject* button, QVStack* stack, uint32_t key, uint8_t modifiers)
{
    m_accelerators.push_back({ key, modifiers, QVObjectHandle(button), QVObjectHandle(stack) });
}

void QVStackList::RemoveAccelerator(const QVObject* button, const QVStack* stack)
{
    for (size_t index = 0; index < m_accelerators.size();) {
        const Accelerator& entry = m_accelerators[index];
        if (entry.button.GetObject() == button
            && (stack == nullptr || entry.stack.GetObject() == stack))
            m_accelerators.erase(m_accelerators.begin() + long(index));
        else
            index++;
    }
}

void QVStackList::ChangeAccelerator(QVObject* button, uint32_t key, uint8_t modifiers)
{
    for (Accelerator& entry : m_accelerators) {
        if (entry.button.GetObject() != button) continue;
        entry.key = key;
        entry.modifiers = modifiers;
        return;
    }
    QVObject* stack = button != nullptr ? button->GetStackObject() : nullptr;
    m_accelerators.push_back({ key, modifiers, QVObjectHandle(button), QVObjectHandle(stack) });
}

bool QVStackList::HandleAccelerator(uint32_t key)
{
    uint32_t folded = QVKeyCodeFoldCase(key);
    uint8_t mask = ComparedModifiers(folded);
    uint8_t held = uint8_t(g_modifierState & mask);
    auto matches = [&](const Accelerator& entry) {
        return entry.button.IsValid() && QVKeyCodeFoldCase(entry.key) == folded
            && (entry.modifiers & mask) == held;
    };
    // The active menu bar's own items first, with the screen locked while
    // the menu bar hears of the press.
    if (QVObject* menubar = g_menubarObject.GetObject()) {
        for (const Accelerator& entry : m_accelerators) {
            if (!matches(entry) || !IsInside(entry.button.GetObject(), menubar)) continue;
            QVObjectHandle button(entry.button.GetObject());
            QVRedrawLockScreen();
            menubar->MessageWithValue(QVNAME("mouseDown"), kQVEmptyString);
            if (QVObject* alive = button.GetObject()) Activate(*alive, key);
            QVRedrawUnlockScreen();
            return true;
        }
    }
    for (const Accelerator& entry : m_accelerators) {
        auto* stack = static_cast<QVStack*>(entry.stack.GetObject());
        if (!matches(entry) || stack == nullptr || !Contains(stack)) continue;
        g_modifierState = uint16_t(g_modifierState & mask);
        QVObjectHandle button(entry.button.GetObject());
        return Activate(*button.GetObject(), key);
    }
    return false;
}

void QVStackList::AddMnemonic(QVObject* control, uint32_t key)
{
    m_mnemonics.push_back({ QVKeyCodeFoldCase(key), QVObjectHandle(control) });
}

void QVStackList::RemoveMnemonic(const QVObject* control)
{
    for (size_t index = 0; index < m_mnemonics.size();) {
        if (m_mnemonics[index].control.GetObject() == control)
            m_mnemonics.erase(m_mnemonics.begin() + long(index));
        else
            index++;
    }
}
