// The engine's one integer reader and one real reader of script text, the
// whole-string converters built on them, the real formatter, and small text
// utilities kept with them.
#pragma once

#include "QVBase.h"
#include "QVCharRange.h"

#include <stddef.h>
#include <stdint.h>

struct QVExecPoint;

// What the integer reader does with digits after a decimal point: accept
// only zeros, or round the number to the nearest integer (halves away from
// zero).
enum class QVIntegerFraction : uint8_t { ZerosOnly, Round };
// Whether a leading zero makes a number octal.
enum class QVLeadingZero : uint8_t { Decimal, Octal };

// Both readers advance the cursor (a character range) past what they read.
int32_t QVUtilParseInteger(QVCharRange& x_cursor, char delimiter, bool& r_done,
    QVIntegerFraction fraction, QVLeadingZero leading_zero);
double QVUtilParseReal(
    QVCharRange& x_cursor, char delimiter, bool& r_done, QVLeadingZero leading_zero);

bool QVUtilStringToInt16(QVStringRef string, int16_t& r_value);
bool QVUtilStringToUInt16(QVStringRef string, uint16_t& r_value);
bool QVUtilStringToInt32(QVStringRef string, int32_t& r_value);
bool QVUtilStringToUInt32(QVStringRef string, uint32_t& r_value);
bool QVUtilStringToPoint(QVStringRef string, int16_t& r_x, int16_t& r_y);
bool QVUtilStringToRectangle(
    QVStringRef string, int16_t& r_left, int16_t& r_top, int16_t& r_right, int16_t& r_bottom);
bool QVUtilStringToRectangle32(
    QVStringRef string, int32_t& r_left, int32_t& r_top, int32_t& r_right, int32_t& r_bottom);
bool QVUtilStringToTwoIntegers(QVStringRef string, int32_t& r_first, int32_t& r_second);
// Four comma-separated integers, each rounded and kept in 16 bits.
bool QVUtilStringToInt16Quad(QVStringRef string, int16_t (&r_values)[4]);
// One point per line; a line that does not read as a point gives the point
// (-32768, -32768), and a final line feed adds no point. The array is made
// with QVMemoryNewArray (null for no lines); false only when memory runs out.
bool QVUtilStringToPointList(QVStringRef string, QVExecPoint*& r_points, uint32_t& r_count);
bool QVCharRangeToInteger(const QVCharRange& range, int32_t& r_value);
bool QVCharRangeToInt16(const QVCharRange& range, int16_t& r_value);
bool QVCharRangeToRectangle(
    const QVCharRange& range, int16_t& r_left, int16_t& r_top, int16_t& r_right, int16_t& r_bottom);

// The buffer holds at least kQVFormatRealBufferSize bytes; answers the length.
constexpr size_t kQVFormatRealBufferSize = 384;
uint32_t QVUtilFormatReal(char* buffer, double number, uint16_t width, uint16_t maximum_decimals,
    uint16_t minimum_decimals);
// Trims the zero-terminated text in place.
void QVUtilTrimTrailingZeros(char* text, uint16_t maximum_decimals, uint16_t minimum_decimals);

bool QVCharRangeFirstIndexOf(const QVCharRange& needle, const QVCharRange& haystack,
    uint32_t& r_offset, bool case_sensitive);
void QVCharRangeCopyLowered(char* buffer, const QVCharRange& range);
struct QVCharRangeLine {
    const char* start;
    uint32_t length;
};
// One entry per line (line feeds excluded), freed with QVMemoryDeallocate.
bool QVCharRangeSplitLines(
    const QVCharRange& range, QVCharRangeLine*& r_lines, uint16_t& r_count, bool utf16);
bool QVUtilArrayResize(void** x_array, uint32_t old_count, uint32_t new_count, size_t element_size);
bool QVUtilMatchObjectName(QVNameRef candidate, uint32_t type_code, QVNameRef object_name);

// The engine's grid: snapping is on while the flag is set.
extern uint8_t QVGridFlag;
extern int16_t QVGridSize;
void QVUtilSnapToGrid(int16_t* x_coordinate);
float QVUtilRoundFloat(float value);
