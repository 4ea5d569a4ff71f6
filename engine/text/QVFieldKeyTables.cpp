// The field's two key tables, and the lookup of a key's function.

#include "QVFieldKeys.h"

#include "QVGlobals.h"

namespace {

// Key codes the rows of the two tables below start with. QVFieldLookupKeyFunction scans the table
// that QVFieldCurrentKeyTable picks for one of these codes and takes a function number from the
// column that QVFieldModifierIndex works out, so a code with no row has no function.
enum : uint32_t {
    kHome = 0xFF50,
    kLeft = 0xFF51,
    kUp = 0xFF52,
    kRight = 0xFF53,
    kDown = 0xFF54,
    kPageUp = 0xFF55,
    kPageDown = 0xFF56,
    kEnd = 0xFF57,
    kSelect = 0xFF60,
    kBackspace = 0xFF08,
    kDelete = 0xFFFF,
    kInsert = 0xFF63,
    kTab = 0xFF09,
    kKeypadTab = 0xFF89,
    kReturn = 0xFF0D,
    kEnter = 0xFF8D,
    kHelpKey = 0x1004FF6A,
    kCutKey = 0x1004FF03,
    kCopyKey = 0x1004FF02,
    kPasteKey = 0x1004FF04,
    kUndoKey = 0x1004FF65,
    kWheelDown = 0xFF1C,
    kWheelUp = 0xFF1D,
    kWheelRight = 0xFF1E,
    kWheelLeft = 0xFF1F,
};

// A letter's row, under both of its cases.
#define QV_LETTER(upper, none, control, alt, both)                                                 \
    { uint32_t(upper), { none, control, alt, both } },                                             \
        { uint32_t(upper) + 0x20, { none, control, alt, both } }

// The four columns are no modifier, control, alt and both, in QV_LETTER's order; 0 means no
// function. The row with key 0 ends the scan and must stay last. QV_LETTER makes two rows per
// letter, 0x41 and 0x61 for 'A', so the case of the key does not matter.
const QVFieldKeyEntry kStandard[] = {
    { kHome, { 39, 42, 42, 17 } },
    { kLeft, { 23, 25, 23, 20 } },
    { kUp, { 33, 42, 33, 20 } },
    { kRight, { 28, 30, 28, 19 } },
    { kDown, { 34, 46, 34, 19 } },
    { kPageUp, { 35, 35, 35, 35 } },
    { kPageDown, { 36, 36, 36, 36 } },
    { kSelect, { 38, 18, 38, 18 } },
    { kEnd, { 43, 46, 46, 18 } },
    { kBackspace, { 1, 3, 11, 0 } },
    { kDelete, { 4, 5, 11, 0 } },
    { kInsert, { 0, 14, 0, 0 } },
    { kTab, { 16, 16, 16, 16 } },
    { kReturn, { 21, 19, 21, 19 } },
    { kEnter, { 21, 19, 21, 19 } },
    QV_LETTER('A', 0, 58, 0, 0),
    QV_LETTER('C', 0, 14, 0, 0),
    QV_LETTER('V', 0, 15, 0, 0),
    QV_LETTER('X', 0, 12, 0, 0),
    QV_LETTER('Z', 0, 11, 0, 0),
    { kHelpKey, { 10, 10, 10, 10 } },
    { kCutKey, { 12, 12, 12, 12 } },
    { kCopyKey, { 14, 14, 14, 14 } },
    { kPasteKey, { 15, 15, 15, 15 } },
    { kUndoKey, { 11, 11, 11, 11 } },
    { kWheelUp, { 49, 0, 0, 0 } },
    { kWheelDown, { 50, 0, 0, 0 } },
    { kWheelRight, { 51, 0, 0, 0 } },
    { kWheelLeft, { 52, 0, 0, 0 } },
    { 0, { 0, 0, 0, 0 } },
};

// The function numbers are the ones kStandard uses: control with A gives 39 here, as the plain
// Home key does there. Delete has the same row as Backspace in this table.
const QVFieldKeyEntry kEmacs[] = {
    { kHome, { 37, 17, 37, 17 } },
    { kLeft, { 23, 25, 23, 20 } },
    { kUp, { 33, 20, 33, 20 } },
    { kRight, { 28, 30, 28, 19 } },
    { kDown, { 34, 19, 34, 19 } },
    { kPageUp, { 35, 35, 35, 35 } },
    { kPageDown, { 36, 36, 36, 36 } },
    { kSelect, { 38, 18, 38, 18 } },
    { kEnd, { 38, 18, 38, 18 } },
    { kBackspace, { 1, 3, 11, 0 } },
    { kDelete, { 1, 3, 11, 0 } },
    { kInsert, { 0, 14, 0, 0 } },
    { kTab, { 16, 16, 16, 16 } },
    { kKeypadTab, { 16, 16, 16, 16 } },
    { kReturn, { 21, 19, 21, 19 } },
    { kEnter, { 21, 19, 21, 19 } },
    QV_LETTER('A', 0, 39, 40, 27),
    QV_LETTER('B', 0, 23, 0, 25),
    QV_LETTER('D', 0, 4, 5, 0),
    QV_LETTER('E', 0, 43, 44, 32),
    QV_LETTER('F', 0, 28, 0, 30),
    QV_LETTER('H', 0, 1, 0, 3),
    QV_LETTER('K', 0, 13, 0, 0),
    QV_LETTER('L', 0, 47, 0, 0),
    QV_LETTER('N', 0, 34, 0, 34),
    QV_LETTER('P', 0, 33, 0, 33),
    QV_LETTER('V', 0, 36, 35, 42),
    QV_LETTER('Y', 0, 15, 0, 0),
    { '[', { 0, 39, 27, 42 } },
    { ']', { 0, 43, 32, 46 } },
    { kHelpKey, { 10, 10, 10, 10 } },
    { kCutKey, { 12, 12, 12, 12 } },
    { kCopyKey, { 14, 14, 14, 14 } },
    { kPasteKey, { 15, 15, 15, 15 } },
    { kUndoKey, { 11, 11, 11, 11 } },
    { kWheelUp, { 49, 0, 0, 0 } },
    { kWheelDown, { 50, 0, 0, 0 } },
    { kWheelRight, { 51, 0, 0, 0 } },
    { kWheelLeft, { 52, 0, 0, 0 } },
    { 0, { 0, 0, 0, 0 } },
};

#undef QV_LETTER

} // namespace

const QVFieldKeyEntry* QVFieldStandardKeyTable()
{
    return kStandard;
}

const QVFieldKeyEntry* QVFieldEmacsKeyTable()
{
    return kEmacs;
}

// Reads the property on each call, so a change of it takes effect with the next key.
const QVFieldKeyEntry* QVFieldCurrentKeyTable()
{
    return g_properties.emacs_key_bindings ? kEmacs : kStandard;
}

// Drops the lowest bit and keeps the next two, which gives the column: 2 becomes 1 (control), 4
// becomes 2 (alt), 6 becomes 3 (both), and 7 also becomes 3.
uint32_t QVFieldModifierIndex(uint32_t modifiers)
{
    return (modifiers >> 1) & 3;
}

uint8_t QVFieldLookupKeyFunction(const QVFieldKeyEntry* table, uint32_t key, uint32_t modifier_index)
{
    // The first matching row wins, so a second row for the same key would never be reached.
    for (const QVFieldKeyEntry* entry = table; entry->key != 0; entry++)
        if (entry->key == key) return entry->functions[modifier_index & 3];
    // A key without a row answers the same 0 as an empty column; callers cannot tell the two
    // apart.
    return 0;
}
