// The generated tables behind the Unicode layer's compact lookups. The build
// writes their definitions from ICU's own data (tools/generate-unicode-tables.cpp);
// each table is sorted by its key for binary search.
#pragma once

#include <cstdint>

// Line break classes: (first << 16) | (count << 2) | class.
extern const uint32_t kQVUnicodeLineBreakRanges[];
extern const uint32_t kQVUnicodeLineBreakRangesCount;
// Word break classes: (first << 16) | (count << 3) | class.
extern const uint32_t kQVUnicodeWordBreakRanges[];
extern const uint32_t kQVUnicodeWordBreakRangesCount;
// Code point to byte: byte << 24 | code point.
extern const uint32_t kQVUnicodeCodepointToNativeMap[];
extern const uint32_t kQVUnicodeCodepointToNativeMapCount;
extern const uint32_t kQVUnicodeCodepointToMacRomanMap[];
extern const uint32_t kQVUnicodeCodepointToMacRomanMapCount;
extern const uint32_t kQVUnicodeCodepointToISO8859_15Map[];
extern const uint32_t kQVUnicodeCodepointToISO8859_15MapCount;
// Base and mark to byte: byte << 24 | (base << 16) | mark.
extern const uint32_t kQVUnicodeComposeToNativeMap[];
extern const uint32_t kQVUnicodeComposeToNativeMapCount;
extern const uint32_t kQVUnicodeComposeToMacRomanMap[];
extern const uint32_t kQVUnicodeComposeToMacRomanMapCount;
extern const uint32_t kQVUnicodeComposeToISO8859_15Map[];
extern const uint32_t kQVUnicodeComposeToISO8859_15MapCount;
// Mac Roman bytes 0x80-0xFF to code points.
extern const uint16_t kQVUnicodeMacRomanToCodepointMap[];
extern const uint32_t kQVUnicodeMacRomanToCodepointMapCount;
