// Parses arbitrary text as a button's menu text in every menu mode and walks
// its history: every item's label, mnemonic and depth stay within its line,
// the walk never counts more items than there are lines, disabling then
// enabling an item (and hiliting then unhiliting it) gives the text back,
// a button given the text keeps its history within its lines, and the menu
// stacks built from the text hold no more items at the top than there are
// items, and go with the button.

#include "FuzzEngineSetup.h"

#include "QVButton.h"
#include "QVButtonMenu.h"

#include "QVCard.h"
#include "QVStack.h"

#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace {

const uint8_t kModes[] = { 0, 1, 7, 8, 9, 10, 11 };

class Check final : public QVButtonMenuCallback {
public:
    bool Item(const QVButtonMenuItem& item) override
    {
        items++;
        if (item.mnemonic > item.label.size()) __builtin_trap();
        if ((item.flags & ~0xFu) != 0) __builtin_trap();
        if ((item.flags & kQVMenuItemHasTag) != 0 && item.tag.empty()) __builtin_trap();
        if ((item.flags & kQVMenuItemHasTag) == 0 && item.tag != item.label) __builtin_trap();
        if (item.accelerator_key == 0 && item.accelerator_modifiers != 0) __builtin_trap();
        return true;
    }
    uint32_t items { 0 };
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint8_t mode = kModes[data[0] % sizeof kModes];
    const uint32_t history = data[1];
    // The rest as UTF-16 code units, two bytes each, so that any unit
    // (surrogates and line feeds among them) can come.
    std::u16string text;
    for (size_t at = 2; at + 1 < size; at += 2)
        text.push_back(char16_t(data[at] | (data[at + 1] << 8)));

    Check check;
    QVButtonMenuStringParse(text, check, mode);
    const uint32_t lines = QVButtonMenuCountLines(text);
    if (check.items < lines || check.items > lines + 1) __builtin_trap();
    QVButtonMenuHistoryFinder finder(history);
    QVButtonMenuStringParse(text, finder, mode);
    if (finder.GetCount() > check.items) __builtin_trap();

    // The edits of the item on the line the history names undo each other.
    uint32_t start = 0;
    uint32_t length = 0;
    QVButtonMenuLineRange(text, history, start, length);
    if (start > text.size() || start + length > text.size()) __builtin_trap();
    std::u16string edited = text;
    if (QVButtonMenuEditItem(edited, start, QVMenuItemEdit::Disable)) {
        if (!QVButtonMenuEditItem(edited, start, QVMenuItemEdit::Enable)) __builtin_trap();
        if (edited != text) __builtin_trap();
    }
    if (QVButtonMenuEditItem(edited, start, QVMenuItemEdit::Hilite)) {
        if (!QVButtonMenuEditItem(edited, start, QVMenuItemEdit::Unhilite)) __builtin_trap();
        if (edited != text) __builtin_trap();
    }

    QVStringRef string = nullptr;
    if (!QVStringCreateWithChars(text.data(), uint32_t(text.size()), &string)) return 0;
    auto* button = new QVButton();
    button->SetStyleValue(kQVButtonStyleMenu);
    button->SetMenuModeValue(mode);
    button->SetMenuText(string);
    button->SetMenuHistory(history);
    if (lines != 0 && (button->GetMenuHistory() < 1 || button->GetMenuHistory() > check.items))
        __builtin_trap();
    if (button->FindMenu(false)) {
        QVCard* card = button->GetMenuStack()->GetCurrentCard();
        uint32_t built = 0;
        if (card != nullptr) {
            card->ForEachControl(
                [](QVControl&, void* context) {
                    ++*static_cast<uint32_t*>(context);
                    return true;
                },
                &built);
        }
        if (built == 0 || built > check.items) __builtin_trap();
    }
    QVStringRef described = nullptr;
    if (button->CopySelectedText(described)) QVValueRelease(described);
    button->EditMenuItem(start, QVMenuItemEdit::Disable);
    delete button;
    QVValueRelease(string);
    return 0;
}
