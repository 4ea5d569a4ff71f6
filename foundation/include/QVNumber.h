/* Number values: a signed 32-bit integer or a double in one value type, and
 * the conversions that read numbers and booleans out of text and data.
 *
 * Ownership follows QVValue.h: Create and Parse functions hand the caller a
 * new reference. Numbers are immutable, so their copies are shared. Two
 * numbers are equal when they compare equal, whatever their kinds, and equal
 * numbers hash equally.
 *
 * Parse and conversion failures return false without a pending error and
 * leave their out-parameters untouched; only allocation failures raise the
 * out-of-memory error. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* The integers 0, 1 and -1. */
QV_API extern QVNumberRef kQVZero;
QV_API extern QVNumberRef kQVOne;
QV_API extern QVNumberRef kQVMinusOne;

QV_API bool QVNumberCreateWithInteger(int32_t value, QVNumberRef* r_number);
QV_API bool QVNumberCreateWithReal(double value, QVNumberRef* r_number);
/* Makes *x_number a number of the double value: the number itself changes
 * when the caller holds its only reference and it is not interned (no one
 * else can see it), else a new number replaces the reference, which is
 * released. False when out of memory, *x_number unchanged. */
QV_API bool QVNumberAssignReal(QVNumberRef* x_number, double value);
/* An integer below 2^31, a double holding the value otherwise. */
QV_API bool QVNumberCreateWithUnsignedInteger(uint32_t value, QVNumberRef* r_number);

QV_API bool QVNumberIsInteger(QVNumberRef number);
QV_API bool QVNumberIsReal(QVNumberRef number);
/* A double is rounded half away from zero. */
QV_API int32_t QVNumberFetchAsInteger(QVNumberRef number);
/* Negative values give 0; a double is rounded half up. */
QV_API uint32_t QVNumberFetchAsUnsignedInteger(QVNumberRef number);
QV_API double QVNumberFetchAsReal(QVNumberRef number);
/* Negative, zero or positive as the first number is below, equal to or above
 * the second. A comparison with a NaN counts as equal. */
QV_API int32_t QVNumberCompareTo(QVNumberRef number, QVNumberRef other);

/* The whole string must be a number: a decimal or "0x" hexadecimal integer in
 * the 32-bit range gives an integer, any other decimal number a double. */
QV_API bool QVNumberParse(QVStringRef string, QVNumberRef* r_number);
/* The whole string must be a decimal integer in the 32-bit range. */
QV_API bool QVNumberParseInteger(QVStringRef string, QVNumberRef* r_number);
/* The range (clamped to the string) must be a number. */
QV_API bool QVNumberParseOffset(QVStringRef string, uint32_t start, uint32_t count,
                                QVNumberRef* r_number);
/* The longest number that starts at the offset (clamped); r_chars_used
 * receives its length in code units, leading white space included. */
QV_API bool QVNumberParseOffsetPartial(QVStringRef string, uint32_t offset,
                                       uint32_t* r_chars_used, QVNumberRef* r_number);
/* The UTF-16 characters must be a number. */
QV_API bool QVNumberParseUnicodeChars(const QVChar* chars, uint32_t count, QVNumberRef* r_number);

/* Text conversions. The text must be representable in the native code page;
 * white space around the number is allowed. */
QV_API bool QVTypeConvertStringToLongInteger(QVStringRef string, int32_t* r_integer);
QV_API bool QVTypeConvertStringToReal(QVStringRef string, double* r_real, bool convert_octals);
QV_API bool QVTypeConvertDataToReal(QVDataRef data, double* r_real, bool convert_octals);
/* "true" or "false" in any case. */
QV_API bool QVTypeConvertStringToBool(QVStringRef string, bool* r_bool);

QV_EXTERN_C_END
