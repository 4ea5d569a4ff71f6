/* The Unicode layer's compact tables beside ICU: 8-bit code pages
 * (Windows-1252, Mac Roman, ISO-8859-15) with their compositions of a base
 * character and a combining mark, and the character classes that field
 * layout uses for cursor movement and line breaking.
 *
 * All functions are pure lookups: they allocate nothing and raise no error.
 * The mapping functions return false, leaving the out value untouched, for a
 * key that is not in their table. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* Code point to byte. The native table holds only the 27 characters that
 * Windows-1252 defines at 0x80-0x9F (callers handle 0x00-0x7F and 0xA0-0xFF
 * themselves); Mac Roman's covers its upper half, ISO-8859-15's the bytes
 * 0xA4-0xBE. */
QV_API bool QVUnicodeMapCodepointToNative(QVCodepoint codepoint, uint8_t* r_byte);
QV_API bool QVUnicodeMapCodepointToMacRoman(QVCodepoint codepoint, uint8_t* r_byte);
QV_API bool QVUnicodeMapCodepointToISO8859_15(QVCodepoint codepoint, uint8_t* r_byte);

/* The byte of the upper-half character whose canonical decomposition is the
 * base followed by the combining mark. */
QV_API bool QVUnicodeComposeToNative(QVCodepoint base, QVCodepoint mark, uint8_t* r_byte);
QV_API bool QVUnicodeComposeToMacRoman(QVCodepoint base, QVCodepoint mark, uint8_t* r_byte);
QV_API bool QVUnicodeComposeToISO8859_15(QVCodepoint base, QVCodepoint mark, uint8_t* r_byte);

/* Byte to code point: the native form for bytes 0x80-0x9F, Mac Roman for
 * 0x80-0xFF (each called only with bytes of its range), ISO-8859-15 for any
 * byte. */
QV_API QVChar QVUnicodeMapNativeToCodepoint(uint8_t byte);
QV_API QVChar QVUnicodeMapMacRomanToCodepoint(uint8_t byte);
QV_API QVChar QVUnicodeMapISO8859_15ToCodepoint(uint8_t byte);

/* Character classes. */
QV_API bool QVUnicodeIsCombiningMark(QVCodepoint codepoint);
/* Scripts between whose characters a line may break without a space. */
QV_API bool QVUnicodeIsBreakAnywhere(QVCodepoint codepoint);
/* Two bits: 1 no break before the character, 2 no break after it. */
QV_API uint32_t QVUnicodeGetLineBreakClass(QVCodepoint codepoint);
/* 0 other, 1 Katakana, 2 ALetter, 3 MidLetter, 4 MidNum, 5 MidNumLet,
 * 6 Numeric, 7 ExtendNumLet. */
QV_API uint32_t QVUnicodeGetWordBreakClass(QVCodepoint codepoint);
/* Whether a word boundary lies between b and c, given a before b and d after
 * c. */
QV_API bool QVUnicodeIsWordBreak(QVCodepoint a, QVCodepoint b, QVCodepoint c, QVCodepoint d);

QV_EXTERN_C_END
