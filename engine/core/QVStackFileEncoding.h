// The stack-file encodings over byte streams: big-endian integers, colours,
// compact lengths, length-prefixed character blocks, version-dependent strings
// and names, and self-describing tagged values.
#pragma once

#include "QVBase.h"
#include "QVByteOrder.h"
#include "QVByteStream.h"
#include "QVColor.h"

#include <stdint.h>
#include <string.h>

// Set while the file being read was written on a Mac OS Roman host.
extern uint8_t QVCharsetTranslateFlag;
extern const uint8_t QVMacRomanToNativeTable[256];
extern const uint8_t QVNativeToMacRomanTable[256];

// Set when 16- and 32-bit integers are swapped between host and file order.
extern uint8_t QVByteOrderSwapFlag;

// A fixed-width field, swapped to host order when asked. The record readers
// take many small fields, so this runs inline: a memory stream that holds the
// field gives it in place, anything else (another stream, a field past the
// end) goes through QVByteStreamRead. The value is kept on a failed read.
template<typename T>
inline QVStreamStatus QVByteStreamReadField(T& r_value, QVByteStream* stream, bool swapped)
{
    T value;
    QVStreamStatus status = kQVStreamStatusNormal;
    const char* bytes = QVIOAbortFlag == 0 && stream != nullptr && stream->IsMemoryStream()
        ? static_cast<QVMemoryByteStream*>(stream)->TakeInPlace(sizeof value)
        : nullptr;
    if (bytes != nullptr)
        memcpy(&value, bytes, sizeof value);
    else
        status = QVByteStreamRead(&value, sizeof value, stream);
    if (status != kQVStreamStatusError)
        r_value = swapped && QVByteOrderSwapFlag != 0 ? QVByteSwap(value) : value;
    return status;
}

inline QVStreamStatus QVByteStreamReadUInt8(uint8_t& r_value, QVByteStream* stream)
{
    return QVByteStreamReadField(r_value, stream, false);
}
inline QVStreamStatus QVByteStreamReadInt8(int8_t& r_value, QVByteStream* stream)
{
    return QVByteStreamReadField(r_value, stream, false);
}
inline QVStreamStatus QVByteStreamReadUInt16(uint16_t& r_value, QVByteStream* stream)
{
    return QVByteStreamReadField(r_value, stream, true);
}
inline QVStreamStatus QVByteStreamReadInt16(int16_t& r_value, QVByteStream* stream)
{
    return QVByteStreamReadField(r_value, stream, true);
}
inline QVStreamStatus QVByteStreamReadUInt32(uint32_t& r_value, QVByteStream* stream)
{
    return QVByteStreamReadField(r_value, stream, true);
}
inline QVStreamStatus QVByteStreamReadInt32(int32_t& r_value, QVByteStream* stream)
{
    return QVByteStreamReadField(r_value, stream, true);
}
QVStreamStatus QVByteStreamReadFloat(float& r_value, QVByteStream* stream);
QVStreamStatus QVByteStreamReadDouble(double& r_value, QVByteStream* stream);
QVStreamStatus QVByteStreamReadColor(QVColor& r_color, QVByteStream* stream);
QVStreamStatus QVByteStreamReadCompactLength(uint32_t& r_length, QVByteStream* stream);

QVStreamStatus QVByteStreamWriteUInt8(uint8_t value, QVByteStream* stream);
QVStreamStatus QVByteStreamWriteInt8(int8_t value, QVByteStream* stream);
QVStreamStatus QVByteStreamWriteUInt16(uint16_t value, QVByteStream* stream);
QVStreamStatus QVByteStreamWriteInt16(int16_t value, QVByteStream* stream);
QVStreamStatus QVByteStreamWriteUInt32(uint32_t value, QVByteStream* stream);
QVStreamStatus QVByteStreamWriteInt32(int32_t value, QVByteStream* stream);
QVStreamStatus QVByteStreamWriteFloat(float value, QVByteStream* stream);
QVStreamStatus QVByteStreamWriteDouble(double value, QVByteStream* stream);
QVStreamStatus QVByteStreamWriteColor(const QVColor& color, QVByteStream* stream);
QVStreamStatus QVByteStreamWriteCompactLength(uint32_t length, QVByteStream* stream);

// Character blocks behind a length prefix of 1, 2 or 4 bytes. A terminated
// block counts and stores a trailing NUL. The buffer read is the caller's, to
// free with QVMemoryDeallocate; r_length counts the characters only.
QVStreamStatus QVByteStreamReadChars(char*& r_chars, uint32_t& r_length, QVByteStream* stream,
    uint32_t prefix_width, bool terminated, bool translate);
QVStreamStatus QVByteStreamWriteChars(const char* chars, uint32_t length, QVByteStream* stream,
    uint32_t prefix_width, bool terminated);

// C strings: terminated blocks; null for L = 0.
QVStreamStatus QVByteStreamReadCString(char*& r_string, QVByteStream* stream, uint32_t width);
QVStreamStatus QVByteStreamReadCStringUntranslated(
    char*& r_string, QVByteStream* stream, uint32_t width);
QVStreamStatus QVByteStreamSkipCString(QVByteStream* stream, uint32_t width);
QVStreamStatus QVByteStreamWriteCString(const char* string, QVByteStream* stream, uint32_t width);
QVStreamStatus QVByteStreamReadUTF8CString(
    QVStringRef& r_string, QVByteStream* stream, uint32_t width);
QVStreamStatus QVByteStreamWriteUTF8CString(
    QVStringRef string, QVByteStream* stream, uint32_t width);

// Strings and names in the form of the file's version: UTF-8 behind a compact
// length from 7000 on, else a terminated native block of the legacy width.
QVStreamStatus QVByteStreamWriteString(
    QVStringRef string, QVByteStream* stream, bool is_7000_or_later, uint32_t legacy_width = 2);
QVStreamStatus QVByteStreamReadString(
    QVStringRef& r_string, QVByteStream* stream, bool is_7000_or_later, uint32_t legacy_width = 2);
QVStreamStatus QVByteStreamWriteName(
    QVNameRef name, QVByteStream* stream, bool is_7000_or_later, uint32_t legacy_width = 2);
QVStreamStatus QVByteStreamReadName(
    QVNameRef& r_name, QVByteStream* stream, bool is_7000_or_later, uint32_t legacy_width = 2);

// Older files: UTF-16 big-endian when is_unicode is set, else native text.
QVStreamStatus QVByteStreamWriteStringLegacy(
    QVStringRef string, QVByteStream* stream, bool is_unicode, uint32_t width);
QVStreamStatus QVByteStreamReadStringLegacy(
    QVStringRef& r_string, QVByteStream* stream, bool is_unicode, uint32_t width);
QVStreamStatus QVByteStreamWriteNameLegacy(
    QVNameRef name, QVByteStream* stream, bool is_unicode, uint32_t width);
QVStreamStatus QVByteStreamReadNameLegacy(
    QVNameRef& r_name, QVByteStream* stream, bool is_unicode, uint32_t width);

// Tagged values: null, booleans, numbers, names, strings, data, arrays and
// proper lists, nested to any depth. Other types answer 2 and write nothing.
QVStreamStatus QVByteStreamWriteValue(QVValueRef value, QVByteStream* stream);
// A new reference on success.
QVStreamStatus QVByteStreamReadValue(QVValueRef& r_value, QVByteStream* stream);
