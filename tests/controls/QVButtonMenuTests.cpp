// The menu text grammar line by line, the key names, the history walk
// through nested items, the edits of an item's markup, and the button
// property table's rows.

#include "QVButton.h"
#include "QVButtonMenu.h"

#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The mode picks the part of the grammar that applies. In the rows below, 7 reads marks, mnemonics
// and accelerators, 8 cuts the label at the slash but reads no key, 9 keeps "&" and "/" as text,
// and 11 keeps a leading tab in the label.
constexpr uint8_t kPulldown = 7;
constexpr uint8_t kPopup = 8;
constexpr uint8_t kOption = 9;
constexpr uint8_t kCombobox = 11;

// Cuts each UTF-16 unit down to a char, so it is exact for ASCII text alone. Two units that differ
// in the high byte would compare equal, so a row with other characters needs another comparison.
std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// Rows fill this by position, so a field added in the middle shifts the values after it in each
// row.
struct LineCase {
    const char16_t* line;
    uint8_t mode;
    const char* label;
    uint32_t flags;
    // The character itself for a one-character accelerator, a key code for a named key, 0 for
    // none.
    uint32_t key;
    uint8_t modifiers;
    // The key's name as the line spells it, case kept. It stays empty when the key is a single
    // character.
    const char* accelerator_text;
    // One-based place in the finished label, 0 for none: "Sa&ve&x" becomes "Save&x", and the
    // marked "v" is its third character.
    uint32_t mnemonic;
    // Without a tag of its own an item reports its label here, so the T flag is what tells the two
    // apart.
    const char* tag;
    uint32_t depth;
};

// Flags are compared as a whole, so a row lists each bit it expects and an extra bit fails it.
constexpr uint32_t D = kQVMenuItemDisabled;
constexpr uint32_t R = kQVMenuItemRadio;
constexpr uint32_t C = kQVMenuItemChecked;
constexpr uint32_t T = kQVMenuItemHasTag;
constexpr uint8_t Shift = kQVMenuModifierShift;
constexpr uint8_t Ctrl = kQVMenuModifierControl;
constexpr uint8_t Alt = kQVMenuModifierAlt;

// Pairs are taken before single characters: in "(((x" the first two "(" give one literal "(", the
// third disables the item, and the label is "(x". In "(!c(!rx" the second lone "(" ends the
// prefix, so "!rx" stays as text.
const LineCase kLineCases[] = {
    // One character after the slash is the key, with control.
    { u"Open/O", kPulldown, "Open", 0, 'O', Ctrl, "", 0, "Open", 0 },
    // Only pulldown and tabbed menus read accelerators.
    { u"Open/O", kPopup, "Open", 0, 0, 0, "", 0, "Open", 0 },
    { u"!cBold", kPulldown, "Bold", C, 0, 0, "", 0, "Bold", 0 },
    // A mark needs a character after its letter.
    { u"!c", kPulldown, "!c", 0, 0, 0, "", 0, "!c", 0 },
    { u"!rOn", kPulldown, "On", R | C, 0, 0, "", 0, "On", 0 },
    { u"!uOff", kPulldown, "Off", R, 0, 0, "", 0, "Off", 0 },
    // "!n" is no mark, so a mark may follow; a second mark is text.
    { u"!n!cX", kPulldown, "X", C, 0, 0, "", 0, "X", 0 },
    { u"!c!rX", kPulldown, "!rX", C, 0, 0, "", 0, "!rX", 0 },
    { u"!!x", kPulldown, "!x", 0, 0, 0, "", 0, "!x", 0 },
    // Option menus take no marks.
    { u"!cBold", kOption, "!cBold", 0, 0, 0, "", 0, "!cBold", 0 },
    { u"(Gone", kPulldown, "Gone", D, 0, 0, "", 0, "Gone", 0 },
    { u"((Open", kPulldown, "(Open", 0, 0, 0, "", 0, "(Open", 0 },
    { u"(((x", kPulldown, "(x", D, 0, 0, "", 0, "(x", 0 },
    { u"((!cx", kPulldown, "(x", C, 0, 0, "", 0, "(x", 0 },
    // A second single "(" is consumed and ends the prefix.
    { u"(!c(!rx", kPulldown, "!rx", D | C, 0, 0, "", 0, "!rx", 0 },
    { u"(!cx", kPulldown, "x", D | C, 0, 0, "", 0, "x", 0 },
    { u"a&&b//c!!d", kPulldown, "a&b/c!d", 0, 0, 0, "", 0, "a&b/c!d", 0 },
    { u"a\\/b", kPulldown, "a/b", 0, 0, 0, "", 0, "a/b", 0 },
    { u"&File", kPulldown, "File", 0, 0, 0, "", 1, "File", 0 },
    { u"Sa&ve&x", kPulldown, "Save&x", 0, 0, 0, "", 3, "Save&x", 0 },
    { u"Ab&/x", kPulldown, "Ab", 0, 'x', Ctrl, "", 0, "Ab", 0 },
    // A last "&" is text.
    { u"Ab&", kPulldown, "Ab&", 0, 0, 0, "", 0, "Ab&", 0 },
    { u"a&b/c", kOption, "a&b/c", 0, 0, 0, "", 0, "a&b/c", 0 },
    { u"Red/|red", kPopup, "Red", T, 0, 0, "", 0, "red", 0 },
    { u"Red/R|red", kPulldown, "Red", T, 'R', Ctrl, "", 0, "red", 0 },
    // A "|" with nothing after it gives no tag.
    { u"Red/R|", kPulldown, "Red", 0, 'R', Ctrl, "", 0, "Red", 0 },
    { u"Quit/shift ctrl q", kPulldown, "Quit", 0, 'q', Shift | Ctrl, "", 0, "Quit", 0 },
    { u"Quit/@^q", kPulldown, "Quit", 0, 'q', Shift | Ctrl, "", 0, "Quit", 0 },
    { u"Help/f1", kPulldown, "Help", 0, 0xFFBE, 0, "f1", 0, "Help", 0 },
    { u"Help/F5", kPulldown, "Help", 0, 0xFFC2, 0, "F5", 0, "Help", 0 },
    { u"Keys/alt KP_Enter", kPulldown, "Keys", 0, 0xFF8D, Alt, "KP_Enter", 0, "Keys", 0 },
    // Shift goes on keys that are not letters; named keys never are.
    { u"x/shift 1", kPulldown, "x", 0, '1', 0, "", 0, "x", 0 },
    { u"x/shift home", kPulldown, "x", 0, 0xFF50, 0, "home", 0, "x", 0 },
    // An unknown name gives neither key nor modifiers.
    { u"x/ctrl nosuchkey", kPulldown, "x", 0, 0, 0, "", 0, "x", 0 },
    { u"\t\tDeep", kPulldown, "Deep", 0, 0, 0, "", 0, "Deep", 2 },
    { u"\tKept", kCombobox, "\tKept", 0, 0, 0, "", 0, "\tKept", 0 },
    { u"", kPulldown, "", 0, 0, 0, "", 0, "", 0 },
};

TEST(ButtonMenuGrammar, LinesParseIntoItems)
{
    for (const LineCase& c : kLineCases) {
        const std::u16string line(c.line);
        SCOPED_TRACE(Narrow(line) + " mode " + std::to_string(c.mode));
        // A new item for each row, so nothing set by the row before can hide a field the parser
        // missed.
        QVButtonMenuItem item;
        QVButtonMenuParseLine(line, c.mode, item);
        EXPECT_EQ(Narrow(item.label), c.label);
        EXPECT_EQ(item.flags, c.flags);
        EXPECT_EQ(item.accelerator_key, c.key);
        EXPECT_EQ(item.accelerator_modifiers, c.modifiers);
        EXPECT_EQ(Narrow(item.accelerator_text), c.accelerator_text);
        EXPECT_EQ(item.mnemonic, c.mnemonic);
        EXPECT_EQ(Narrow(item.tag), c.tag);
        EXPECT_EQ(item.depth, c.depth);
        EXPECT_EQ(item.mode, c.mode);
    }
}

TEST(ButtonMenuGrammar, KeyNamesRoundTripAndTheFirstNameShows)
{
    // Pins the size of the name table; adding or removing a name means changing this number.
    EXPECT_EQ(QVButtonMenuKeyNameCount(), 132u);
    // The f codes run in sequence from f1 at 0xFFBE, so f35 is 0xFFBE + 34 = 0xFFE0. Lookup
    // ignores case.
    EXPECT_EQ(QVButtonMenuKeyFromName(u"F35"), 0xFFE0u);
    // l1 and r1 share the codes of f11 and f21; the f names show.
    EXPECT_EQ(QVButtonMenuKeyFromName(u"l1"), 0xFFC8u);
    // r1 is f21, 0xFFD2, and 14 further on is 0xFFE0, the code of f35.
    EXPECT_EQ(QVButtonMenuKeyFromName(u"r15"), 0xFFE0u);
    EXPECT_STREQ(QVButtonMenuKeyName(0xFFC8), "f11");
    EXPECT_STREQ(QVButtonMenuKeyName(0xFF55), "page_up");
    EXPECT_STREQ(QVButtonMenuKeyName(0xFF8D), "kp_enter");
    EXPECT_EQ(QVButtonMenuKeyFromName(u"PgDown"), 0xFF56u);
    // This code needs more than 16 bits, so key codes must not be narrowed.
    EXPECT_EQ(QVButtonMenuKeyFromName(u"help"), 0x1004FF6Au);
    EXPECT_EQ(QVButtonMenuKeyFromName(u"f36"), 0u);
    // A code without a name gives null, not an empty string, so callers must test before using it
    // as text.
    EXPECT_EQ(QVButtonMenuKeyName(0x41), nullptr);
}

// Joins the labels with a ";" after each one, so an empty item still shows up, as ";;".
class Collect final : public QVButtonMenuCallback {
public:
    void Begin() override { began++; }
    bool Item(const QVButtonMenuItem& item) override
    {
        labels += Narrow(item.label) + ";";
        return true;
    }
    void End(bool tagged) override { any_tagged = tagged; }
    // A count rather than a flag, so that a second Begin would be noticed.
    int began { 0 };
    std::string labels;
    bool any_tagged { false };
};

TEST(ButtonMenuGrammar, TextSplitsAtLineFeedsAndReportsTags)
{
    Collect plain;
    // The blank line is an item with an empty label.
    QVButtonMenuStringParse(u"a\nb\n\nc", plain, kPulldown);
    EXPECT_EQ(plain.began, 1);
    EXPECT_EQ(plain.labels, "a;b;;c;");
    EXPECT_FALSE(plain.any_tagged);
    Collect tagged;
    // A final line feed ends the last line and opens no further item. One tagged line is enough
    // for End to report tags.
    QVButtonMenuStringParse(u"a\nb/|t\n", tagged, kPopup);
    EXPECT_EQ(tagged.labels, "a;b;");
    EXPECT_TRUE(tagged.any_tagged);
}

// Targets are one-based and count nested items too: Red is 3 and Navy 5. A path joins the names
// from the outermost item down and uses the tag where there is one, hence "Colors|r".
TEST(ButtonMenuHistory, WalksNestedItemsKeepingThePathOfNames)
{
    const std::u16string text = u"Open\nColors\n\tRed/|r\n\tBlue\n\t\tNavy\nQuit";
    struct Case {
        uint32_t target;
        uint32_t count;
        const char* path;
    } cases[] = {
        { 1, 1, "Open" },
        { 3, 3, "Colors|r" },
        { 5, 5, "Colors|Blue|Navy" },
        { 6, 6, "Quit" },
        // Past the last item the walk stops at it.
        { 40, 6, "Quit" },
    };
    for (const Case& c : cases) {
        // The finder holds its count and path, so each target gets its own.
        QVButtonMenuHistoryFinder finder(c.target);
        QVButtonMenuStringParse(text, finder, kPulldown);
        EXPECT_EQ(finder.GetCount(), c.count) << c.target;
        EXPECT_EQ(Narrow(finder.GetPath()), c.path) << c.target;
    }
    // An item two levels deeper than the one before opens one level.
    QVButtonMenuHistoryFinder jump(2);
    // The skipped levels add no empty names to the path.
    QVButtonMenuStringParse(u"A\n\t\t\tB", jump, kPulldown);
    EXPECT_EQ(Narrow(jump.GetPath()), "A|B");
}

TEST(ButtonMenuMarkup, ItemEditsChangeOnlyTheirMarks)
{
    struct Case {
        const char16_t* before;
        // Offset of the item's first character in the whole text, not a line number: "Open" in
        // "a\nOpen" starts at 2. An offset equal to the length is accepted, one beyond it is
        // refused.
        uint32_t at;
        // Hilite turns n into c and u into r, and Unhilite does the reverse, so the text keeps its
        // length. A leading "(" is stepped over first.
        QVMenuItemEdit edit;
        const char16_t* after;
        bool changed;
    } cases[] = {
        { u"a\nOpen", 2, QVMenuItemEdit::Disable, u"a\n(Open", true },
        { u"(Open", 0, QVMenuItemEdit::Disable, u"(Open", false },
        { u"((Open", 0, QVMenuItemEdit::Enable, u"(Open", true },
        { u"Open", 0, QVMenuItemEdit::Enable, u"Open", false },
        { u"!nBold", 0, QVMenuItemEdit::Hilite, u"!cBold", true },
        { u"(!uOne", 0, QVMenuItemEdit::Hilite, u"(!rOne", true },
        { u"!rOne", 0, QVMenuItemEdit::Unhilite, u"!uOne", true },
        { u"(!cBold", 0, QVMenuItemEdit::Unhilite, u"(!nBold", true },
        // Without a "!" before it the letter is the label's.
        { u"Snap", 0, QVMenuItemEdit::Hilite, u"Snap", false },
        { u"(Snap", 0, QVMenuItemEdit::Hilite, u"(Snap", false },
        { u"!xBold", 0, QVMenuItemEdit::Hilite, u"!xBold", false },
        { u"", 0, QVMenuItemEdit::Disable, u"(", true },
        { u"ab", 5, QVMenuItemEdit::Disable, u"ab", false },
    };
    for (const Case& c : cases) {
        std::u16string text(c.before);
        SCOPED_TRACE(Narrow(text));
        // Edits the text in place, so this must run before the comparison below. A false result
        // goes with unchanged text.
        EXPECT_EQ(QVButtonMenuEditItem(text, c.at, c.edit), c.changed);
        EXPECT_EQ(Narrow(text), Narrow(c.after));
    }
}

TEST(ButtonMenuMarkup, LineRangesAndCounts)
{
    struct Case {
        const char16_t* text;
        uint32_t line;
        uint32_t start;
        uint32_t length;
    } cases[] = {
        { u"Red\nGreen\nBlue", 1, 0, 3 },
        { u"Red\nGreen\nBlue", 3, 10, 4 },
        { u"Red\nGreen\nBlue", 4, 14, 0 },
        { u"Red\nGreen\nBlue", 0, 14, 0 },
        { u"a\n\nb", 2, 2, 0 },
        { u"a\n", 2, 2, 0 },
        { u"", 1, 0, 0 },
    };
    for (const Case& c : cases) {
        // No row expects 99, so an output left unwritten fails.
        uint32_t start = 99;
        uint32_t length = 99;
        QVButtonMenuLineRange(c.text, c.line, start, length);
        EXPECT_EQ(start, c.start) << Narrow(c.text) << " line " << c.line;
        EXPECT_EQ(length, c.length) << Narrow(c.text) << " line " << c.line;
    }
    EXPECT_EQ(QVButtonMenuCountLines(u""), 0u);
    EXPECT_EQ(QVButtonMenuCountLines(u"a"), 1u);
    // A final line feed ends a line without starting another, and empty text has no lines.
    EXPECT_EQ(QVButtonMenuCountLines(u"a\n"), 1u);
    EXPECT_EQ(QVButtonMenuCountLines(u"a\n\n"), 2u);
}

// Every row of the button's own table has a getter or a setter, and the
// ids the scripts use find the button's rows before the control's.
TEST(ButtonProperties, EveryRowReachesAnAccessor)
{
    QVButton button;
    const QVPropertyTable* table = button.GetPropertyTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, QVButtonPropertyRowCount());
    // The check above compares two answers from the code itself; the fixed number catches a row
    // lost from both.
    EXPECT_EQ(table->count, 45u);
    for (uint32_t index = 0; index < table->count; index++) {
        const QVPropertyEntry& entry = table->entries[index];
        EXPECT_TRUE(entry.getter || entry.setter) << "row " << index << " id " << entry.id;
        // Searches with the row's own id, effective mark and level. The result need not be this
        // same row, just some match.
        const QVPropertyEntry* found = QVPropertyTableFind(table, entry.id, entry.effective != 0,
            false, entry.chunkLevel);
        EXPECT_NE(found, nullptr) << "row " << index;
    }
    const QVPropertyEntry* label
        = QVPropertyTableFind(table, kQVPropertyLabel, true, false, kQVPropertyLevelObject);
    ASSERT_NE(label, nullptr);
    // The effective label can be read but not set.
    EXPECT_FALSE(label->setter);
    const QVPropertyEntry* items
        = QVPropertyTableFind(table, kQVPropertyDisabled, false, false, kQVPropertyLevelTextRun);
    ASSERT_NE(items, nullptr);
    // At the text run level the disabled property must be settable.
    EXPECT_TRUE(items->setter);
}

} // namespace
