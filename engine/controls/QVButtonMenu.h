// A button's menu text: one item a line, each with its nesting depth, its
// marks ("!c" checked, "!r" radio on, "!u" radio off, "!n" none), a
// leading "(" for disabled, a mnemonic after "&", an accelerator after "/"
// and a tag after the last "|". The parser hands each item to a callback;
// the history finder is the callback that walks to the n-th item.
#pragma once

#include "QVBase.h"

#include <stdint.h>
#include <string>
#include <string_view>
#include <vector>

// The bits of an item's flags.
constexpr uint32_t kQVMenuItemDisabled = 1u << 0;
constexpr uint32_t kQVMenuItemRadio = 1u << 1;
constexpr uint32_t kQVMenuItemChecked = 1u << 2;
constexpr uint32_t kQVMenuItemHasTag = 1u << 3;

// The accelerator modifier bits.
constexpr uint8_t kQVMenuModifierShift = 1u << 0;
constexpr uint8_t kQVMenuModifierControl = 1u << 1;
constexpr uint8_t kQVMenuModifierAlt = 1u << 2;

// Items nest at most this deep; deeper items stay at the last level.
constexpr uint32_t kQVMenuMaxLevel = 30;

// One parsed line. The strings are the callback's to copy.
struct QVButtonMenuItem {
    uint32_t depth { 0 };
    std::u16string label;
    uint32_t flags { 0 };
    uint32_t accelerator_key { 0 };
    // The key name when the accelerator named one, else empty.
    std::u16string accelerator_text;
    uint8_t accelerator_modifiers { 0 };
    // The 1-based position of the mnemonic character in the label; 0 none.
    uint32_t mnemonic { 0 };
    // The tag, or the label when the line gives none.
    std::u16string tag;
    uint8_t mode { 0 };
};

class QVButtonMenuCallback {
public:
    virtual ~QVButtonMenuCallback() = default;
    virtual void Begin() {}
    // False stops the walk (End still runs).
    virtual bool Item(const QVButtonMenuItem& item) = 0;
    // Whether any item had a tag of its own.
    virtual void End(bool any_tagged) { (void)any_tagged; }
};

// A string's characters, and a new string of characters (null when memory
// runs out).
std::u16string QVButtonMenuCharsOf(QVStringRef text);
QVStringRef QVButtonMenuStringOf(std::u16string_view chars);

// Parses every line of the text for the menu mode.
void QVButtonMenuStringParse(std::u16string_view text, QVButtonMenuCallback& callback, uint8_t mode);
// One line (no line feed in it) into the item.
void QVButtonMenuParseLine(std::u16string_view line, uint8_t mode, QVButtonMenuItem& r_item);

// The key code of a key name (caseless), 0 for a name not in the table;
// the name the table shows for a code (the first listed), null for none.
uint32_t QVButtonMenuKeyFromName(std::u16string_view name);
const char* QVButtonMenuKeyName(uint32_t code);
// The number of names in the key table.
uint32_t QVButtonMenuKeyNameCount();

// Walks the items in order (through every depth) to the n-th, keeping the
// path of names (tags where given) by depth; stops at the last item when
// there are fewer.
class QVButtonMenuHistoryFinder final : public QVButtonMenuCallback {
public:
    explicit QVButtonMenuHistoryFinder(uint32_t target)
        : m_target(target)
    {
    }
    bool Item(const QVButtonMenuItem& item) override;
    uint32_t GetCount() const { return m_count; }
    // The path joined with "|".
    std::u16string GetPath() const;

private:
    uint32_t m_target;
    uint32_t m_count { 0 };
    std::vector<std::u16string> m_path;
};

// The edits of a menu item's markup at the start of its line (offset p in
// the text): disabling puts a "(" there, enabling takes one away, hiliting
// turns the mark letter after the "(" and the "!" from "n" to "c" or "u"
// to "r", unhiliting back. True when the text changed.
enum class QVMenuItemEdit : uint8_t { Disable, Enable, Hilite, Unhilite };
bool QVButtonMenuEditItem(std::u16string& x_text, uint32_t line_start, QVMenuItemEdit edit);

// The start and length of the 1-based line of the text; a missing line
// gives the text's length and 0.
void QVButtonMenuLineRange(std::u16string_view text, uint32_t line, uint32_t& r_start,
    uint32_t& r_length);
// The number of lines of the text (a final line feed ends the last line).
uint32_t QVButtonMenuCountLines(std::u16string_view text);
