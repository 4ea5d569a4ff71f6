// The language's fixed vocabulary: the 34 keyword tables, the built-in
// constants and the character classes, with the one lookup each is read by.
#pragma once

#include "QVKeywordEntry.h"

#include "QVBase.h"

// No keyword is longer than this, so a longer token is never looked up.
constexpr uint32_t kQVKeywordMaximumLength = 63;

// The 34 tables by number and their entry counts. Every table is sorted by
// name under the caseless comparison of QVKeywordTableLookup.
extern const QVKeywordEntry* const QVKeywordTables[kQVKeywordTableCount];
extern const uint16_t QVKeywordTableCounts[kQVKeywordTableCount];

// Binary search of a table for native text of the given length, compared
// caselessly (QVUtilCharsCompareCaseless); an entry whose name only begins
// with the text sorts after it. Null when the text is not an entry.
const QVKeywordEntry* QVKeywordTableLookup(uint32_t table, const char* text, uint32_t length);
// The same for text already lowered byte by byte (QVUtilNativeLowercaseTable),
// for callers that look one token up in several tables.
const QVKeywordEntry* QVKeywordTableLookupLowered(
    uint32_t table, const uint8_t* lowered_text, uint32_t length);

// A built-in constant: its name, its text (which may hold a zero byte, hence
// the explicit length) and its number, the largest finite double when the
// constant is no number.
struct QVBuiltinConstant {
    const char* name;
    const char* string;
    uint32_t length;
    double number;
};

extern const QVBuiltinConstant QVBuiltinConstants[];
extern const uint16_t QVBuiltinConstantCount;

// The constant of that name, found by the same caseless search, or null.
const QVBuiltinConstant* QVBuiltinConstantLookup(const char* text, uint32_t length);
const QVBuiltinConstant* QVBuiltinConstantLookupLowered(
    const uint8_t* lowered_text, uint32_t length);

// True when the constant carries a number rather than only a text.
bool QVBuiltinConstantIsNumber(const QVBuiltinConstant& constant);

// The character class (a QVTokenType value) of a code point: a table for 0 to
// 255, then a short table of Mac OS Roman characters beyond Latin-1; every
// other code point has class 0.
uint32_t QVCharClassify(QVCodepoint codepoint);
