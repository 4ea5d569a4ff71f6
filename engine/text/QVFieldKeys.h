// The field's keyboard: the editing functions a key can stand for and the
// two key tables (the standard one and the one "emacsKeyBindings" selects)
// that turn a key and its Control and Alt modifiers into one of them.
#pragma once

#include <stdint.h>

class QVParagraph;

// What a key does in a field.
enum QVFieldKeyFunction : uint8_t {
    kQVFieldKeyNone = 0, // type the key's text
    kQVFieldKeyDeleteBack = 1,
    kQVFieldKeyDeleteWordBack = 3,
    kQVFieldKeyDeleteForward = 4,
    kQVFieldKeyDeleteWordForward = 5,
    kQVFieldKeyHelp = 10,
    kQVFieldKeyUndo = 11,
    kQVFieldKeyCut = 12,
    kQVFieldKeyCutLine = 13,
    kQVFieldKeyCopy = 14,
    kQVFieldKeyPaste = 15,
    kQVFieldKeyTab = 16,
    kQVFieldKeyFocusFirst = 17,
    kQVFieldKeyFocusLast = 18,
    kQVFieldKeyFocusNext = 19,
    kQVFieldKeyFocusPrevious = 20,
    kQVFieldKeyReturn = 21,
    kQVFieldKeyLeft = 23,
    kQVFieldKeyBack = 24,
    kQVFieldKeyWordLeft = 25,
    kQVFieldKeyWordBack = 26,
    kQVFieldKeyParagraphStart = 27,
    kQVFieldKeyRight = 28,
    kQVFieldKeyForward = 29,
    kQVFieldKeyWordRight = 30,
    kQVFieldKeyWordForward = 31,
    kQVFieldKeyParagraphEnd = 32,
    kQVFieldKeyLineUp = 33,
    kQVFieldKeyLineDown = 34,
    kQVFieldKeyPageUp = 35,
    kQVFieldKeyPageDown = 36,
    kQVFieldKeyLineStart = 37,
    kQVFieldKeyLineEnd = 38,
    kQVFieldKeyLineStartToo = 39,
    kQVFieldKeyStretchBack = 40,
    kQVFieldKeyTextStart = 42,
    kQVFieldKeyLineEndToo = 43,
    kQVFieldKeyStretchForward = 44,
    kQVFieldKeyTextEnd = 46,
    kQVFieldKeyCenter = 47,
    kQVFieldKeyWheelUp = 49,
    kQVFieldKeyWheelDown = 50,
    kQVFieldKeyWheelRight = 51,
    kQVFieldKeyWheelLeft = 52,
    kQVFieldKeySelectAll = 58,
};

// A key and its function in each modifier column: none, Control, Alt,
// Control and Alt. A table ends with a key of 0.
struct QVFieldKeyEntry {
    uint32_t key;
    uint8_t functions[4];
};

const QVFieldKeyEntry* QVFieldStandardKeyTable();
const QVFieldKeyEntry* QVFieldEmacsKeyTable();
// The table "emacsKeyBindings" selects now.
const QVFieldKeyEntry* QVFieldCurrentKeyTable();
// The function in the column of the modifier index ((modifier bits >> 1)
// & 3: Shift plays no part), 0 for a key the table lacks.
uint8_t QVFieldLookupKeyFunction(
    const QVFieldKeyEntry* table, uint32_t key, uint32_t modifier_index);
uint32_t QVFieldModifierIndex(uint32_t modifiers);

// The x that line-up and line-down moves keep, from the content's left.
int32_t QVFieldGoalX();
void QVFieldSetGoalX(int32_t x);
// Drops a paragraph's selection, whole-paragraph ends too; the insertion
// point stays.
void QVFieldDeselectParagraph(QVParagraph& paragraph);
