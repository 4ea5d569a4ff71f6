// Characters, case and encodings: conversions between characters and
// numbers, case mapping, text encodings by name, normal forms, code-point
// properties and measuring text. Each takes the running context first and
// leaves a new result in its out argument; on failure it records the error
// number given (or sets the status to error without one) and leaves none.
#pragma once

#include "QVErrorNumbers.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>
#include <string>

// The encoding name with everything but letters and digits dropped (a 0
// kept only after another digit), lower-cased.
std::string QVTextNormalizeEncodingName(QVStringRef name);
// The encoding id of a name, or false.
bool QVTextLookupEncoding(QVStringRef name, uint32_t& r_encoding);

void QVTextLower(QVExecContext& context, QVStringRef string, QVStringRef& r_string);
void QVTextUpper(QVExecContext& context, QVStringRef string, QVStringRef& r_string);
// With the unicode flag: two bytes of the low 16 bits, least significant
// first (data); otherwise the native character of the low 8 bits (string).
void QVTextNumToChar(QVExecContext& context, uint32_t number, QVValueRef& r_value);
void QVTextNumToNativeChar(QVExecContext& context, uint32_t number, QVStringRef& r_string);
void QVTextNumToCodepoint(QVExecContext& context, uint32_t number, QVStringRef& r_string);
// Empty data gives the empty string (the value is null and the result is
// false only on failure); otherwise r_number is set and r_value is null.
bool QVTextCharToNum(
    QVExecContext& context, QVDataRef data, uint32_t& r_number, QVValueRef& r_value);
bool QVTextNativeCharToNum(QVExecContext& context, QVStringRef string, uint32_t& r_number);
bool QVTextCodepointToNum(QVExecContext& context, QVStringRef string, uint32_t& r_number);
void QVTextNumToByte(QVExecContext& context, int32_t number, QVDataRef& r_data);
bool QVTextByteToNum(QVExecContext& context, QVStringRef string, int32_t& r_number);
void QVTextEncode(
    QVExecContext& context, QVStringRef string, QVStringRef encoding, QVDataRef& r_data);
void QVTextDecode(
    QVExecContext& context, QVDataRef data, QVStringRef encoding, QVStringRef& r_string);
void QVTextNormalize(
    QVExecContext& context, QVStringRef string, QVStringRef form, QVStringRef& r_string);
void QVTextCodepointProperty(
    QVExecContext& context, QVStringRef character, QVStringRef property, QVValueRef& r_value);
// The number of characters (grapheme clusters).
uint32_t QVTextLength(QVStringRef string);
void QVTextBidiDirection(QVExecContext& context, QVStringRef string, QVStringRef& r_string);
