// Filters of the built-in library: base64, gzip-framed compression, the
// isoToMac and macToIso byte tables, URL coding, Unicode coding and the
// binary format language of "binaryencode" and "binarydecode". Each takes
// the running context first and leaves a new result in its out argument; a
// failure either records an execution error number in the context or sets
// its status to error without a number, and leaves no result.
#pragma once

#include "QVErrorNumbers.h"
#include "QVStackFileEncoding.h"

#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

// The byte tables, indexed by the input byte.
// ISO-8859-1 to Mac Roman is the stack files' table.
inline constexpr const uint8_t (&kQVFiltersIsoToMac)[256] = QVNativeToMacRomanTable;
extern const uint8_t kQVFiltersMacToIso[256];

void QVFiltersEvalBase64Encode(QVExecContext& context, QVDataRef data, QVStringRef& r_string);
void QVFiltersEvalBase64Decode(QVExecContext& context, QVStringRef string, QVDataRef& r_data);
void QVFiltersEvalCompress(QVExecContext& context, QVDataRef data, QVDataRef& r_data);
void QVFiltersEvalDecompress(QVExecContext& context, QVDataRef data, QVDataRef& r_data);
void QVFiltersEvalIsoToMac(QVExecContext& context, QVDataRef data, QVDataRef& r_data);
void QVFiltersEvalMacToIso(QVExecContext& context, QVDataRef data, QVDataRef& r_data);

// URL coding over the string's native bytes: letters, digits and "*-._"
// kept, a space as "+", a line feed as "%0D%0A", every other byte "%XX".
// Decoding takes "%XX" in either case (a missing or non-hexadecimal digit
// counts 0) but drops a decoded carriage return, turns "+" into a space and
// a raw carriage return (with a line feed after it) into a line feed.
void QVFiltersEvalUrlEncode(QVExecContext& context, QVStringRef string, QVStringRef& r_string);
void QVFiltersEvalUrlDecode(QVExecContext& context, QVStringRef string, QVStringRef& r_string);

// The string as UTF-16 data in host byte order, and back.
void QVFiltersEvalUniEncode(QVExecContext& context, QVStringRef string, QVDataRef& r_data);
void QVFiltersEvalUniDecode(QVExecContext& context, QVDataRef data, QVStringRef& r_string);

// With a language: the data as bytes of the language's character set to
// UTF-16 data in host order, and such data back to the character set's
// bytes ("utf8" codes UTF-8; a name the table lacks is character set 0).
void QVFiltersEvalUniEncodeLanguage(
    QVExecContext& context, QVDataRef data, QVNameRef language, QVDataRef& r_data);
void QVFiltersEvalUniDecodeLanguage(
    QVExecContext& context, QVDataRef data, QVNameRef language, QVDataRef& r_data);

// One directive of a binary format at the position: its letter, the text
// encoding named in braces (native when none) and its count (-1 for "*", 1
// when none is given). False for an unclosed brace or an unknown encoding.
struct QVBinaryDirective {
    char letter;
    uint32_t encoding;
    int32_t count;
};
constexpr int32_t kQVBinaryCountAll = -1;
bool QVFiltersParseBinaryDirective(
    const char* format, uint32_t length, uint32_t& x_position, QVBinaryDirective& r_directive);

// The values packed by the format into new data.
void QVFiltersEvalBinaryEncode(QVExecContext& context, QVStringRef format, QVValueRef* values,
    uint32_t value_count, QVDataRef& r_data);
// The data unpacked by the format into the slots (each left null or given a
// new value); the count is that of the slots that received a value plus the
// "x" directives that used one.
void QVFiltersEvalBinaryDecode(QVExecContext& context, QVStringRef format, QVDataRef data,
    QVValueRef* r_slots, uint32_t slot_count, uint32_t& r_count);
