// The menu text grammar: depth, marks, the disabled prefix, the label's
// escapes and mnemonic, the accelerator part and the tag; the key-name
// table; the history walk; and the edits of an item's markup.

#include "QVButtonMenu.h"

#include "QVString.h"


#include "QVUnicode.h"

#include <algorithm>
#include <cstring>

namespace {

// A line feed separates items and leading tabs give an item's depth; the parser, the range lookup
// and the line count split on the same character, so their line numbers agree.
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kTab = u'\t';
// The mode decides how much markup counts: tabbed and pulldown menus take accelerators, option
// menus keep "!", "&" and "/" as label text, and option and combobox menus keep their tabs.
constexpr uint8_t kModeTabbed = 1;
constexpr uint8_t kModePulldown = 7;
constexpr uint8_t kModeOption = 9;
constexpr uint8_t kModeCombobox = 11;

struct KeyName {
    uint32_t code;
    const char* name;
};

// The function keys first (f1 to f35, then l1 to l10 and r1 to r15 on the
// codes of f11 to f35), then the named keys; where two names share a code
// the first is the one shown.
constexpr uint32_t kFunctionKeyCount = 35;
constexpr uint32_t kFunctionKeyBase = 0xFFBE;
// Position matters here, since FunctionCode computes the code from the index. A name put in the
// middle would shift the code of every name after it.
const char* const kFunctionNames[] = { "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9",
    "f10", "f11", "f12", "f13", "f14", "f15", "f16", "f17", "f18", "f19", "f20", "f21", "f22",
    "f23", "f24", "f25", "f26", "f27", "f28", "f29", "f30", "f31", "f32", "f33", "f34", "f35",
    "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "l10", "r1", "r2", "r3", "r4", "r5",
    "r6", "r7", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15" };
const KeyName kNamedKeys[] = {
    { 0xFF08, "backspace" },
    { 0xFF09, "tab" },
    { 0xFF0A, "linefeed" },
    { 0xFF0B, "clear" },
    { 0xFF0D, "return" },
    { 0xFF13, "pause" },
    { 0xFF14, "scroll_lock" },
    { 0xFF15, "sys_req" },
    { 0xFF1B, "escape" },
    { 0xFFFF, "delete" },
    { 0xFF50, "home" },
    { 0xFF51, "left" },
    { 0xFF52, "up" },
    { 0xFF53, "right" },
    { 0xFF54, "down" },
    { 0xFF57, "end" },
    { 0xFF55, "page_up" },
    { 0xFF55, "pgup" },
    { 0xFF56, "page_down" },
    { 0xFF56, "pgdown" },
    { 0xFF58, "begin" },
    { 0xFF60, "select" },
    { 0xFF61, "print" },
    { 0xFF62, "execute" },
    { 0xFF63, "insert" },
    { 0xFF65, "undo" },
    { 0xFF66, "redo" },
    { 0xFF67, "menu" },
    { 0xFF68, "find" },
    { 0xFF69, "cancel" },
    { 0xFF6B, "break" },
    { 0xFF7E, "mode_switch" },
    { 0xFF7E, "script_switch" },
    { 0xFF7F, "num_lock" },
    { 0x1004FF6A, "help" },
    { 0xFF80, "kp_space" },
    { 0xFF89, "kp_tab" },
    { 0xFF8D, "kp_enter" },
    { 0xFF8D, "enter" },
    { 0xFF91, "kp_f1" },
    { 0xFF92, "kp_f2" },
    { 0xFF93, "kp_f3" },
    { 0xFF94, "kp_f4" },
    { 0xFF95, "kp_begin" },
    { 0xFF96, "kp_home" },
    { 0xFF97, "kp_left" },
    { 0xFF98, "kp_up" },
    { 0xFF99, "kp_right" },
    { 0xFF9A, "kp_down" },
    { 0xFF9B, "kp_page_up" },
    { 0xFF9C, "kp_page_down" },
    { 0xFF9D, "kp_end" },
    { 0xFF9E, "kp_insert" },
    { 0xFF9F, "kp_delete" },
    { 0xFFAA, "kp_multiply" },
    { 0xFFAB, "kp_add" },
    { 0xFFAC, "kp_separator" },
    { 0xFFAD, "kp_subtract" },
    { 0xFFAE, "kp_decimal" },
    { 0xFFAF, "kp_divide" },
    { 0xFFB0, "kp_0" },
    { 0xFFB1, "kp_1" },
    { 0xFFB2, "kp_2" },
    { 0xFFB3, "kp_3" },
    { 0xFFB4, "kp_4" },
    { 0xFFB5, "kp_5" },
    { 0xFFB6, "kp_6" },
    { 0xFFB7, "kp_7" },
    { 0xFFB8, "kp_8" },
    { 0xFFB9, "kp_9" },
    { 0xFFBD, "kp_equal" },
    { 0x20, "space" },
};
constexpr uint32_t kFunctionNameCount = sizeof kFunctionNames / sizeof kFunctionNames[0];
constexpr uint32_t kNamedKeyCount = sizeof kNamedKeys / sizeof kNamedKeys[0];

// Index 0, "f1", gives 0xFFBE. Index 35, "l1", gives 35 - 35 + 10 = 10, so 0xFFC8, the same as
// "f11"; index 59, "r15", gives 34, the same as "f35".
uint32_t FunctionCode(uint32_t index)
{
    // l1 to l10 and r1 to r15 continue on the codes of f11 onwards.
    return kFunctionKeyBase + (index < kFunctionKeyCount ? index : index - kFunctionKeyCount + 10);
}

char16_t FoldAscii(char16_t c)
{
    // Only A to Z are folded; accented and other letters must match exactly.
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool EqualsCaseless(std::u16string_view text, const char* name)
{
    const size_t length = std::strlen(name);
    if (text.size() != length) return false;
    // Only the text is folded, not the name, so every name in the tables must be written in lower
    // case or it can never match.
    for (size_t index = 0; index < length; index++)
        if (FoldAscii(text[index]) != char16_t(name[index])) return false;
    return true;
}

bool StartsCaseless(std::u16string_view text, const char* word)
{
    const size_t length = std::strlen(word);
    return text.size() >= length && EqualsCaseless(text.substr(0, length), word);
}

// The modifier words, longest first where one begins another.
struct ModifierWord {
    const char* word;
    uint8_t bit;
};
// ReadAccelerator takes the first word that begins the text. With "opt" ahead of "option", "option
// X" would leave "ion X", which is no key. "command" and "cmd" set the same bit as "control".
const ModifierWord kModifierWords[] = {
    { "shift", kQVMenuModifierShift },
    { "@", kQVMenuModifierShift },
    { "option", kQVMenuModifierAlt },
    { "opt", kQVMenuModifierAlt },
    { "alt", kQVMenuModifierAlt },
    { "#", kQVMenuModifierAlt },
    { "control", kQVMenuModifierControl },
    { "ctrl", kQVMenuModifierControl },
    { "%", kQVMenuModifierControl },
    { "command", kQVMenuModifierControl },
    { "cmd", kQVMenuModifierControl },
    { "^", kQVMenuModifierControl },
};

std::u16string_view TrimSpaces(std::u16string_view text)
{
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    return text;
}

// A single character's key code: Latin-1 as itself, anything else as a
// Unicode key code.
uint32_t CharacterKey(std::u16string_view text)
{
    // The text must have passed IsSingleCharacter, as an empty view has no first unit to read. A
    // surrogate pair is joined first: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    uint32_t codepoint = text[0];
    if (text.size() == 2 && codepoint >= 0xD800 && codepoint < 0xDC00)
        codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (uint32_t(text[1]) - 0xDC00);
    // The added bit keeps Unicode characters apart from the named keys, whose codes also lie above
    // 0xFF: U+20AC becomes 0x10020AC, while U+00E9 stays 0xE9.
    return codepoint <= 0xFF ? codepoint : 0x1000000u | codepoint;
}

bool IsSingleCharacter(std::u16string_view text)
{
    // One UTF-16 unit or one surrogate pair counts as a single character, so a character outside
    // the basic plane can be an accelerator too.
    if (text.size() == 1) return true;
    return text.size() == 2 && text[0] >= 0xD800 && text[0] < 0xDC00 && text[1] >= 0xDC00
        && text[1] < 0xE000;
}

// Strips modifier words from the front until one character or a key name is left. The item is
// written only once a key is found, so blank text, modifiers alone or an unknown name leave it
// without an accelerator.
void ReadAccelerator(std::u16string_view part, QVButtonMenuItem& x_item)
{
    std::u16string_view rest = TrimSpaces(part);
    // Noted before the loop eats the modifiers: "S" alone gets Control by default, while "alt S"
    // ends with the same single character but keeps just Alt.
    const bool whole_is_one = IsSingleCharacter(rest);
    uint8_t modifiers = 0;
    // Stopping at a single character lets the modifier signs be keys themselves: "^" alone is the
    // key "^", and "^^" is Control with "^".
    while (!rest.empty() && !IsSingleCharacter(rest)) {
        const ModifierWord* found = nullptr;
        for (const ModifierWord& word : kModifierWords)
            if (StartsCaseless(rest, word.word)) {
                found = &word;
                break;
            }
        if (found == nullptr) break;
        modifiers |= found->bit;
        // No space is needed after a modifier, so "%S" and "cmd S" read alike.
        rest.remove_prefix(std::strlen(found->word));
        while (!rest.empty() && rest.front() == u' ')
            rest.remove_prefix(1);
    }
    if (rest.empty()) return;
    uint32_t key = 0;
    bool alphabetic = false;
    if (IsSingleCharacter(rest)) {
        key = CharacterKey(rest);
        if (whole_is_one) modifiers |= kQVMenuModifierControl;
        // The mask takes off the Unicode key bit, leaving the plain code point for the alphabetic
        // test.
        alphabetic = QVUnicodeIsAlphabetic(key & 0x1FFFFF);
    } else {
        // What is left is longer than one character, so it has to be a key name, as in "cmd
        // page_up". Zero means the table has no such name.
        key = QVButtonMenuKeyFromName(rest);
        if (key == 0) return;
        x_item.accelerator_text.assign(rest);
    }
    // A NUL character is no key.
    if (key == 0) return;
    // Shift is kept only with an alphabetic character; for digits, signs and named keys the bit is
    // cleared.
    if (!alphabetic) modifiers &= uint8_t(~kQVMenuModifierShift);
    x_item.accelerator_key = key;
    x_item.accelerator_modifiers = modifiers;
}

} // namespace

uint32_t QVButtonMenuKeyFromName(std::u16string_view name)
{
    // Both tables are searched in full before giving up. No entry has code 0, which leaves 0 free
    // to mean an unknown name.
    for (uint32_t index = 0; index < kFunctionNameCount; index++)
        if (EqualsCaseless(name, kFunctionNames[index])) return FunctionCode(index);
    for (const KeyName& key : kNamedKeys)
        if (EqualsCaseless(name, key.name)) return key.code;
    return 0;
}

const char* QVButtonMenuKeyName(uint32_t code)
{
    // The f names come before the l and r names that share their codes, so 0xFFC8 gives "f11" and
    // never "l1". The pointer is to a constant string and is not to be freed.
    for (uint32_t index = 0; index < kFunctionNameCount; index++)
        if (FunctionCode(index) == code) return kFunctionNames[index];
    for (const KeyName& key : kNamedKeys)
        if (key.code == code) return key.name;
    return nullptr;
}

uint32_t QVButtonMenuKeyNameCount()
{
    // Names are counted, not codes, so "page_up" and "pgup" count as two.
    return kFunctionNameCount + kNamedKeyCount;
}

// Reads the line left to right: tabs, prefix, label, then the part after "/". In a pulldown,
// "(!cBold/B|b" gives a disabled, checked item labelled "Bold", with Control and "B" as
// accelerator and the tag "b".
void QVButtonMenuParseLine(std::u16string_view line, uint8_t mode, QVButtonMenuItem& r_item)
{
    // The caller reuses one item for all lines, so anything left from the line before has to be
    // cleared.
    r_item = QVButtonMenuItem {};
    r_item.mode = mode;
    const bool option = mode == kModeOption;
    size_t at = 0;
    // Option and combobox menus keep their tabs as text.
    if (!option && mode != kModeCombobox)
        while (at < line.size() && line[at] == kTab) {
            at++;
            r_item.depth++;
        }

    // The prefix: marks and the disabled "(".
    std::u16string label;
    bool marked = false;
    while (at < line.size()) {
        const char16_t c = line[at];
        if (c == u'!') {
            // A mark needs a character after its letter and no earlier
            // checked or radio mark.
            const bool can_mark = !option && !marked && at + 2 < line.size();
            // The "!" is then left to the label loop: "!c" with nothing after it becomes the label
            // "!c".
            if (!can_mark) break;
            const char16_t letter = line[at + 1];
            if (letter == u'!') {
                label.push_back(u'!');
            } else if (letter == u'c') {
                r_item.flags |= kQVMenuItemChecked;
                marked = true;
            } else if (letter == u'r') {
                r_item.flags |= kQVMenuItemRadio | kQVMenuItemChecked;
                marked = true;
            } else if (letter != u'n') {
                // Any letter not handled above means a radio item that is off, "u" among them. "n"
                // sets nothing and does not count as a mark, so "!n!cBold" is still checked.
                r_item.flags |= kQVMenuItemRadio;
                marked = true;
            }
            at += 2;
            continue;
        }
        if (c == u'(') {
            if (at + 1 < line.size() && line[at + 1] == u'(') {
                label.push_back(u'(');
                at += 2;
                continue;
            }
            at++;
            // A second lone "(" is dropped and ends the prefix, so what follows it is read as
            // label text.
            if ((r_item.flags & kQVMenuItemDisabled) != 0) break;
            r_item.flags |= kQVMenuItemDisabled;
            continue;
        }
        break;
    }

    // The label, up to a single "/".
    std::u16string_view accelerator;
    bool has_accelerator = false;
    while (at < line.size()) {
        const char16_t c = line[at];
        const bool has_next = at + 1 < line.size();
        const char16_t next = has_next ? line[at + 1] : 0;
        // Doubled signs are tested before single ones; otherwise "&&" would set a mnemonic and
        // "//" would start the accelerator.
        if (!option && (c == u'!' || c == u'&' || c == u'/') && next == c) {
            label.push_back(c);
            at += 2;
        } else if (c == u'(' && next == u'(') {
            label.push_back(u'(');
            at += 2;
        } else if (c == u'\\' && has_next) {
            // A backslash makes the next character plain text in every mode, so "\/" puts a "/" in
            // the label. A backslash at the very end stays as itself.
            label.push_back(next);
            at += 2;
        } else if (!option && c == u'&' && has_next && r_item.mnemonic == 0) {
            // The "&" is not stored, so the next character lands one past the current length: in
            // "Save &As" the label holds 5 characters and the mnemonic is 6. Later single "&"
            // signs stay in the label.
            r_item.mnemonic = uint32_t(label.size()) + 1;
            at++;
        } else if (!option && c == u'/') {
            accelerator = line.substr(at + 1);
            has_accelerator = true;
            break;
        } else {
            label.push_back(c);
            at++;
        }
    }
    // A mnemonic whose character went to the accelerator marks nothing.
    if (r_item.mnemonic > label.size()) r_item.mnemonic = 0;
    r_item.label = std::move(label);

    if (has_accelerator) {
        // The last bar starts the tag, and one with nothing after it counts as no tag. A bar in a
        // line without a "/" part never gets here and stays in the label.
        const size_t bar = accelerator.rfind(u'|');
        if (bar != std::u16string_view::npos) {
            if (bar + 1 < accelerator.size()) {
                r_item.tag.assign(accelerator.substr(bar + 1));
                r_item.flags |= kQVMenuItemHasTag;
            }
            accelerator = accelerator.substr(0, bar);
        }
        // In other modes the text after "/" is still cut from the label and may still give a tag,
        // but its key is ignored.
        if (mode == kModePulldown || mode == kModeTabbed) ReadAccelerator(accelerator, r_item);
    }
    if ((r_item.flags & kQVMenuItemHasTag) == 0) r_item.tag = r_item.label;
}

// Empty text gives Begin and End with no items. The item passed on is overwritten by the next
// line, so a callback must copy what it wants to keep.
void QVButtonMenuStringParse(std::u16string_view text, QVButtonMenuCallback& callback, uint8_t mode)
{
    callback.Begin();
    bool any_tagged = false;
    size_t start = 0;
    QVButtonMenuItem item;
    while (start < text.size()) {
        size_t end = text.find(kLineFeed, start);
        if (end == std::u16string_view::npos) end = text.size();
        QVButtonMenuParseLine(text.substr(start, end - start), mode, item);
        // Set before the callback runs, so the item that stops the walk counts too; items after it
        // do not.
        if ((item.flags & kQVMenuItemHasTag) != 0) any_tagged = true;
        if (!callback.Item(item)) break;
        // A final line feed puts the start at the text's length and adds no item, while an empty
        // line in the middle gives an item with an empty label.
        start = end + 1;
    }
    callback.End(any_tagged);
}

bool QVButtonMenuHistoryFinder::Item(const QVButtonMenuItem& item)
{
    m_count++;
    // Cutting the path to the item's depth drops its earlier siblings and their children: "File",
    // then "Open" and "Save" one level down, leaves "File|Save" at the third. An item that skips a
    // level is placed right under the last name.
    const size_t depth = std::min<size_t>(item.depth, m_path.size());
    m_path.resize(depth);
    m_path.push_back((item.flags & kQVMenuItemHasTag) != 0 ? item.tag : item.label);
    // A target of 0 stops at the first item, as 1 does. Count and path are not reset by Begin, so
    // a finder serves one walk.
    return m_count < m_target;
}

std::u16string QVButtonMenuHistoryFinder::GetPath() const
{
    std::u16string path;
    for (size_t index = 0; index < m_path.size(); index++) {
        if (index != 0) path.push_back(u'|');
        path += m_path[index];
    }
    return path;
}

bool QVButtonMenuEditItem(std::u16string& x_text, uint32_t line_start, QVMenuItemEdit edit)
{
    if (line_start > x_text.size()) return false;
    const bool bracket = line_start < x_text.size() && x_text[line_start] == u'(';
    switch (edit) {
    case QVMenuItemEdit::Disable:
        if (bracket) return false;
        // The text grows by one here and shrinks by one on enabling, so offsets of later lines
        // held by a caller go stale. Hiliting swaps one letter and moves nothing.
        x_text.insert(x_text.begin() + line_start, u'(');
        return true;
    case QVMenuItemEdit::Enable:
        if (!bracket) return false;
        x_text.erase(line_start, 1);
        return true;
    case QVMenuItemEdit::Hilite:
    case QVMenuItemEdit::Unhilite: {
        // The mark letter follows a "!" (after the optional "("); a line
        // without one keeps its text.
        const size_t bang = line_start + (bracket ? 1 : 0);
        const size_t at = bang + 1;
        // The length is tested first, so neither index can run past the text.
        if (at >= x_text.size() || x_text[bang] != u'!') return false;
        const bool on = edit == QVMenuItemEdit::Hilite;
        // The kind of item is kept: hiliting turns "(!nBold" into "(!cBold" and a "u" into "r". An
        // item already in the wanted state matches neither letter and reports no change.
        const char16_t from_check = on ? u'n' : u'c';
        const char16_t from_radio = on ? u'u' : u'r';
        if (x_text[at] == from_check)
            x_text[at] = on ? u'c' : u'n';
        else if (x_text[at] == from_radio)
            x_text[at] = on ? u'r' : u'u';
        else
            return false;
        return true;
    }
    }
    return false;
}

void QVButtonMenuLineRange(
    std::u16string_view text, uint32_t line, uint32_t& r_start, uint32_t& r_length)
{
    size_t start = 0;
    for (uint32_t index = 1; index < line; index++) {
        const size_t end = text.find(kLineFeed, start);
        if (end == std::u16string_view::npos) {
            // One past the length marks a line that was never reached, apart from a start equal to
            // the length, which a final line feed also gives.
            start = text.size() + 1;
            break;
        }
        start = end + 1;
    }
    if (line == 0 || start > text.size() || (start == text.size() && line > 1)) {
        // The start never exceeds the text's length, so a caller can pass the range straight to
        // substr, which throws for a start beyond the end.
        r_start = uint32_t(text.size());
        r_length = 0;
        return;
    }
    size_t end = text.find(kLineFeed, start);
    if (end == std::u16string_view::npos) end = text.size();
    r_start = uint32_t(start);
    r_length = uint32_t(end - start);
}

uint32_t QVButtonMenuCountLines(std::u16string_view text)
{
    // Also guards the look at the last character below, which an empty text does not have.
    if (text.empty()) return 0;
    uint32_t lines = uint32_t(std::count(text.begin(), text.end(), kLineFeed));
    // A last line without a line feed still counts: "a\nb" and "a\nb\n" both give 2, and "\n"
    // alone gives 1.
    if (text.back() != kLineFeed) lines++;
    return lines;
}

std::u16string QVButtonMenuCharsOf(QVStringRef text)
{
    std::u16string chars;
    if (text == nullptr) return chars;
    // The buffer gets its full size first, since the characters are copied straight into it. A
    // null string gives an empty result.
    chars.resize(QVStringGetLength(text));
    QVStringGetChars(text, 0, uint32_t(chars.size()), chars.data());
    return chars;
}

// The caller owns the new string and releases it with QVValueRelease, after testing for null.
QVStringRef QVButtonMenuStringOf(std::u16string_view chars)
{
    QVStringRef text = nullptr;
    if (!QVStringCreateWithChars(chars.data(), uint32_t(chars.size()), &text)) return nullptr;
    return text;
}
