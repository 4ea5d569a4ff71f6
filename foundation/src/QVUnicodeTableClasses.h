// How the layout code's line break and word break classes fold ICU's
// Line_Break and Word_Break values. The table generator writes its tables
// through these functions, and the tests hold the tables against them.
#pragma once

#include <unicode/uchar.h>

#include <cstdint>

// The two bits of a line break class: 1 no break before the character (marks
// and controls, closing punctuation, "!" and "?", non-starters), 2 no break
// after it (opening punctuation and quotation marks), 3 both (glue).
inline uint32_t QVUnicodeTableLineBreakClass(UChar32 codepoint)
{
    switch (u_getIntPropertyValue(codepoint, UCHAR_LINE_BREAK)) {
    case U_LB_COMBINING_MARK:
    case U_LB_ZWJ: // a combining mark until Unicode 9
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
    case U_LB_EXCLAMATION:
    case U_LB_NONSTARTER:
        return 1;
    case U_LB_OPEN_PUNCTUATION:
    case U_LB_QUOTATION:
        return 2;
    case U_LB_GLUE:
    case U_LB_WORD_JOINER:
        return 3;
    default:
        return 0;
    }
}

// The word break classes: 1 Katakana, 2 ALetter (letters and the marks that
// extend them), 3 MidLetter, 4 MidNum, 5 MidNumLet, 6 Numeric, 7 ExtendNumLet.
// Later Unicode versions split Hebrew letters off ALetter and the apostrophe
// off MidNumLet; they keep their old class here.
inline uint32_t QVUnicodeTableWordBreakClass(UChar32 codepoint)
{
    switch (u_getIntPropertyValue(codepoint, UCHAR_WORD_BREAK)) {
    case U_WB_KATAKANA:
        return 1;
    case U_WB_ALETTER:
    case U_WB_HEBREW_LETTER:
    case U_WB_EXTEND:
    case U_WB_ZWJ:
        return 2;
    case U_WB_MIDLETTER:
        return 3;
    case U_WB_MIDNUM:
        return 4;
    case U_WB_MIDNUMLET:
    case U_WB_SINGLE_QUOTE:
        return 5;
    case U_WB_NUMERIC:
        return 6;
    case U_WB_EXTENDNUMLET:
        return 7;
    default:
        return 0;
    }
}
