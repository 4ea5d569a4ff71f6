// The language names of text encodings, their Windows font charsets, and a
// few small shared services: statistics steps, integer range lists, white
// space skipping and colour text.
#pragma once

#include "QVBase.h"

#include <stdint.h>

uint32_t QVCharsetFromName(QVNameRef name);
uint32_t QVCharsetFromString(QVStringRef string);
// The empty name when no row has the charset; lent.
QVNameRef QVCharsetToName(uint32_t charset);
uint32_t QVCharsetFromWindowsCharset(uint32_t code);
uint32_t QVCharsetToWindowsCharset(uint32_t charset);
uint32_t QVCharsetOfCodeUnit(QVChar unit);

// Bytes in the charset to UTF-16 in host order (Decode) and back (Encode):
// charset 18 is UTF-8 and 17 UTF-16 itself (copied); the others go through
// the system services' code-page conversion. False when memory runs out.
bool QVCharsetDecodeData(QVDataRef data, uint32_t charset, QVDataRef& r_data);
bool QVCharsetEncodeData(QVDataRef data, uint32_t charset, QVDataRef& r_data);

// One step of a statistics function over the element at index.
void QVUtilStatisticsAccumulate(uint32_t function_id, uint32_t index, double& x_accumulator,
    double value, double second_value, QVArrayRef output_array);

struct QVRangeListEntry {
    int32_t start;
    int32_t end; // inclusive
};
// Sorted, neither overlapping nor touching; the array is freed with QVMemoryDeallocate.
bool QVUtilRangeListInsert(
    QVRangeListEntry*& x_array, uint32_t& x_count, int32_t start, int32_t end);
bool QVUtilRangeListContains(const QVRangeListEntry* array, uint32_t count, int32_t value);

void QVUtilSkipSpaces(const char*& x_pointer, uint32_t& x_count);
// "%d,%d,%d" of the high bytes of the 16-bit red, green and blue; red in the
// high half of red_green.
bool QVUtilColorToString(uint32_t red_green, uint32_t blue, QVStringRef& r_string);
