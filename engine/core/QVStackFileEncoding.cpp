// Stack-file encodings: fixed-width numbers, compact lengths, character
// blocks, version-dependent strings and names, tagged values, and the
// Mac OS Roman translation tables.

#include "QVStackFileEncoding.h"

#include "QVRecordReader.h"

#include "QVAutoValue.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"
#include "QVValueUtil.h"

#include "QVByteOrder.h"

#include <bit>
#include <string.h>

// The host is little-endian and stack files are big-endian.
uint8_t QVByteOrderSwapFlag = 1;
uint8_t QVCharsetTranslateFlag = 0;

// Mac OS Roman to Windows-1252 and back. Characters one side lacks are parked
// on control codes the other side does not use, so a round trip keeps them.
// clang-format off
const uint8_t QVMacRomanToNativeTable[256] = {
    0x00, 0x8A, 0x9A, 0xA6, 0xAD, 0xB2, 0xB3, 0xB9, 0x08, 0x09, 0x0A, 0xBC, 0xBD, 0x0D, 0xBE, 0xD0,
    0xD7, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x0E, 0xC6, 0xD8,
    0x0F, 0xB1, 0x10, 0x11, 0xA5, 0xB5, 0x12, 0x13, 0x14, 0x15, 0x16, 0xAA, 0xBA, 0x17, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0x18, 0x83, 0x19, 0x1B, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0x1C, 0xFF, 0x9F, 0x1D, 0xA4, 0x8B, 0x9B, 0x1E, 0x1F,
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0x80, 0xD2, 0xDA, 0xDB, 0xD9, 0x81, 0x88, 0x98, 0xAF, 0x8D, 0x8E, 0x8F, 0xB8, 0x90, 0x9D, 0x9E,
};
const uint8_t QVNativeToMacRomanTable[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0xAD, 0xB0,
    0xB2, 0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD, 0xC3, 0xC5, 0x1A, 0xC6, 0xD7, 0xDA, 0xDE, 0xDF,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xF0, 0xF5, 0xE2, 0xC4, 0xE3, 0xC9, 0xA0, 0xE0, 0xF6, 0xE4, 0x01, 0xDC, 0xCE, 0xF9, 0xFA, 0xFB,
    0xFD, 0xD4, 0xD5, 0xD2, 0xD3, 0xA5, 0xD0, 0xD1, 0xF7, 0xAA, 0x02, 0xDD, 0xCF, 0xFE, 0xFF, 0xD9,
    0xCA, 0xC1, 0xA2, 0xA3, 0xDB, 0xB4, 0x03, 0xA4, 0xAC, 0xA9, 0xBB, 0xC7, 0xC2, 0x04, 0xA8, 0xF8,
    0xA1, 0xB1, 0x05, 0x06, 0xAB, 0xB5, 0xA6, 0xE1, 0xFC, 0x07, 0xBC, 0xC8, 0x0B, 0x0C, 0x0E, 0xC0,
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,
    0x0F, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0x10, 0xAF, 0xF4, 0xF2, 0xF3, 0x86, 0x11, 0x12, 0xA7,
    0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,
    0x13, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0xD6, 0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 0x14, 0x15, 0xD8,
};
// clang-format on

namespace {

template<typename T> T ToFileOrder(T value)
{
    if (QVByteOrderSwapFlag != 0) return QVByteSwap(value);
    return value;
}

template<typename T> QVStreamStatus WriteSwapped(T value, QVByteStream* stream)
{
    T stored = ToFileOrder(value);
    return QVByteStreamWrite(&stored, sizeof stored, 1, stream);
}

// Floating-point values keep the host's order (least significant byte first).
template<typename T> QVStreamStatus ReadAsIs(T& r_value, QVByteStream* stream)
{
    T value;
    QVStreamStatus status = QVByteStreamRead(&value, sizeof value, stream);
    if (status != kQVStreamStatusError) r_value = value;
    return status;
}

template<typename T> QVStreamStatus WriteAsIs(T value, QVByteStream* stream)
{
    return QVByteStreamWrite(&value, sizeof value, 1, stream);
}

} // namespace

QVStreamStatus QVByteStreamReadFloat(float& r_value, QVByteStream* stream)
{
    return ReadAsIs(r_value, stream);
}

QVStreamStatus QVByteStreamReadDouble(double& r_value, QVByteStream* stream)
{
    return ReadAsIs(r_value, stream);
}

QVStreamStatus QVByteStreamWriteUInt8(uint8_t value, QVByteStream* stream)
{
    return WriteAsIs(value, stream);
}

QVStreamStatus QVByteStreamWriteInt8(int8_t value, QVByteStream* stream)
{
    return WriteAsIs(value, stream);
}

QVStreamStatus QVByteStreamWriteUInt16(uint16_t value, QVByteStream* stream)
{
    return WriteSwapped(value, stream);
}

QVStreamStatus QVByteStreamWriteInt16(int16_t value, QVByteStream* stream)
{
    return WriteSwapped(value, stream);
}

QVStreamStatus QVByteStreamWriteUInt32(uint32_t value, QVByteStream* stream)
{
    return WriteSwapped(value, stream);
}

QVStreamStatus QVByteStreamWriteInt32(int32_t value, QVByteStream* stream)
{
    return WriteSwapped(value, stream);
}

QVStreamStatus QVByteStreamWriteFloat(float value, QVByteStream* stream)
{
    return WriteAsIs(value, stream);
}

QVStreamStatus QVByteStreamWriteDouble(double value, QVByteStream* stream)
{
    return WriteAsIs(value, stream);
}

QVStreamStatus QVByteStreamReadColor(QVColor& r_color, QVByteStream* stream)
{
    QVStreamStatus status = QVByteStreamReadUInt16(r_color.red, stream);
    if (status == kQVStreamStatusNormal) status = QVByteStreamReadUInt16(r_color.green, stream);
    if (status == kQVStreamStatusNormal) status = QVByteStreamReadUInt16(r_color.blue, stream);
    return status;
}

QVStreamStatus QVByteStreamWriteColor(const QVColor& color, QVByteStream* stream)
{
    QVStreamStatus status = QVByteStreamWriteUInt16(color.red, stream);
    if (status == kQVStreamStatusNormal) status = QVByteStreamWriteUInt16(color.green, stream);
    if (status == kQVStreamStatusNormal) status = QVByteStreamWriteUInt16(color.blue, stream);
    return status;
}

QVStreamStatus QVByteStreamReadCompactLength(uint32_t& r_length, QVByteStream* stream)
{
    uint16_t first = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt16(first, stream));
    if ((first & 0x8000) == 0) {
        r_length = first;
        return kQVStreamStatusNormal;
    }
    uint16_t second = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt16(second, stream));
    r_length = (uint32_t(second) << 15) | (first & 0x7FFFu);
    return kQVStreamStatusNormal;
}

QVStreamStatus QVByteStreamWriteCompactLength(uint32_t length, QVByteStream* stream)
{
    if (length < 0x4000) return QVByteStreamWriteUInt16(static_cast<uint16_t>(length), stream);
    uint16_t words[2] = { ToFileOrder(static_cast<uint16_t>((length & 0x7FFF) | 0x8000)),
        ToFileOrder(static_cast<uint16_t>(length >> 15)) };
    return QVByteStreamWrite(words, sizeof words, 1, stream);
}

namespace {

QVStreamStatus ReadPrefix(uint32_t& r_length, QVByteStream* stream, uint32_t width)
{
    QVStreamStatus status = kQVStreamStatusError;
    switch (width) {
    case 1: {
        uint8_t length = 0;
        status = QVByteStreamReadUInt8(length, stream);
        r_length = length;
        break;
    }
    case 2: {
        uint16_t length = 0;
        status = QVByteStreamReadUInt16(length, stream);
        r_length = length;
        break;
    }
    case 4:
        status = QVByteStreamReadUInt32(r_length, stream);
        break;
    }
    return status;
}

void TranslateMacToNative(char* chars, uint32_t length)
{
    for (uint32_t index = 0; index < length; index++)
        chars[index]
            = static_cast<char>(QVMacRomanToNativeTable[static_cast<uint8_t>(chars[index])]);
}

} // namespace

QVStreamStatus QVByteStreamReadChars(char*& r_chars, uint32_t& r_length, QVByteStream* stream,
    uint32_t prefix_width, bool terminated, bool translate)
{
    r_chars = nullptr;
    r_length = 0;
    uint32_t stored = 0;
    QVStreamStatus status = ReadPrefix(stored, stream, prefix_width);
    if (status != kQVStreamStatusNormal || stored == 0) return status;
    uint8_t* block = nullptr;
    QV_TRY_STREAM(QVByteStreamReadBlock(stored, 0, stream, block));
    char* chars = reinterpret_cast<char*>(block);
    uint32_t length = terminated ? stored - 1 : stored;
    // The stored terminator is whatever byte the file holds there; callers
    // take the block as a C string, so it ends here whatever that byte was.
    if (terminated) chars[length] = '\0';
    if (translate && QVCharsetTranslateFlag != 0) TranslateMacToNative(chars, length);
    r_chars = chars;
    r_length = length;
    return status;
}

QVStreamStatus QVByteStreamWriteChars(const char* chars, uint32_t length, QVByteStream* stream,
    uint32_t prefix_width, bool terminated)
{
    uint32_t maximum = prefix_width == 1 ? 0xFF : prefix_width == 2 ? 0xFFFF : UINT32_MAX;
    if (prefix_width != 1 && prefix_width != 2 && prefix_width != 4) return kQVStreamStatusNormal;
    uint64_t stored = chars == nullptr || length == 0 ? 0 : uint64_t(length) + (terminated ? 1 : 0);
    if (stored > maximum) stored = maximum;
    QVStreamStatus status;
    if (prefix_width == 1)
        status = QVByteStreamWriteUInt8(static_cast<uint8_t>(stored), stream);
    else if (prefix_width == 2)
        status = QVByteStreamWriteUInt16(static_cast<uint16_t>(stored), stream);
    else
        status = QVByteStreamWriteUInt32(static_cast<uint32_t>(stored), stream);
    if (status != kQVStreamStatusNormal || stored == 0) return status;
    uint32_t written = static_cast<uint32_t>(stored) - (terminated ? 1 : 0);
    status = QVByteStreamWrite(chars, 1, written, stream);
    if (status == kQVStreamStatusNormal && terminated) status = QVByteStreamWriteUInt8(0, stream);
    return status;
}

QVStreamStatus QVByteStreamReadCString(char*& r_string, QVByteStream* stream, uint32_t width)
{
    uint32_t length = 0;
    return QVByteStreamReadChars(r_string, length, stream, width, true, true);
}

QVStreamStatus QVByteStreamReadCStringUntranslated(
    char*& r_string, QVByteStream* stream, uint32_t width)
{
    uint32_t length = 0;
    return QVByteStreamReadChars(r_string, length, stream, width, true, false);
}

QVStreamStatus QVByteStreamSkipCString(QVByteStream* stream, uint32_t width)
{
    char* string = nullptr;
    QVStreamStatus status = QVByteStreamReadCStringUntranslated(string, stream, width);
    QVMemoryDeallocate(string);
    return status;
}

QVStreamStatus QVByteStreamWriteCString(const char* string, QVByteStream* stream, uint32_t width)
{
    uint32_t length = string == nullptr ? 0 : static_cast<uint32_t>(strlen(string));
    return QVByteStreamWriteChars(string, length, stream, width, true);
}

QVStreamStatus QVByteStreamReadUTF8CString(
    QVStringRef& r_string, QVByteStream* stream, uint32_t width)
{
    char* chars = nullptr;
    uint32_t length = 0;
    QV_TRY_STREAM(QVByteStreamReadChars(chars, length, stream, width, true, false));
    uint32_t text_length = chars == nullptr ? 0 : static_cast<uint32_t>(strnlen(chars, length));
    bool made = QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(chars), text_length,
        kQVStringEncodingUTF8, false, &r_string);
    QVMemoryDeallocate(chars);
    return made ? kQVStreamStatusNormal : kQVStreamStatusError;
}

namespace {

// The string's bytes in an encoding; the buffer is freed with QVMemoryDeallocate.
struct EncodedBytes {
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    ~EncodedBytes() { QVMemoryDeallocate(bytes); }
    bool Encode(QVStringRef string, QVStringEncoding encoding)
    {
        return QVStringConvertToBytes(string, encoding, false, &bytes, &count);
    }
    const char* Chars() const { return reinterpret_cast<const char*>(bytes); }
};

} // namespace

QVStreamStatus QVByteStreamWriteUTF8CString(
    QVStringRef string, QVByteStream* stream, uint32_t width)
{
    EncodedBytes utf8;
    if (!utf8.Encode(string, kQVStringEncodingUTF8)) return kQVStreamStatusError;
    return QVByteStreamWriteChars(utf8.Chars(), utf8.count, stream, width, true);
}

namespace {

// Eight bytes a step: a name or a string of a stack file is mostly ASCII.
bool IsAscii(const char* bytes, uint32_t count)
{
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    uint64_t seen = 0;
    uint32_t index = 0;
    for (; index + 8 <= count; index += 8) {
        uint64_t word;
        memcpy(&word, bytes + index, sizeof word);
        seen |= word;
    }
    for (; index < count; index++)
        seen |= static_cast<uint8_t>(bytes[index]);
    return (seen & kHighBits) == 0;
}

QVStreamStatus WriteCompactUTF8(QVStringRef string, QVByteStream* stream)
{
    // Native ASCII text is its own UTF-8: it is written as it is stored, and
    // the string is not widened to UTF-16 to be encoded.
    const char* native = reinterpret_cast<const char*>(QVStringGetNativeCharPtr(string));
    uint32_t native_length = native != nullptr ? QVStringGetLength(string) : 0;
    if (native != nullptr && IsAscii(native, native_length)) {
        QVStreamStatus status = QVByteStreamWriteCompactLength(native_length, stream);
        if (status == kQVStreamStatusNormal && native_length != 0)
            status = QVByteStreamWrite(native, 1, native_length, stream);
        return status;
    }
    EncodedBytes utf8;
    if (!utf8.Encode(string, kQVStringEncodingUTF8)) return kQVStreamStatusError;
    QVStreamStatus status = QVByteStreamWriteCompactLength(utf8.count, stream);
    if (status == kQVStreamStatusNormal && utf8.count != 0)
        status = QVByteStreamWrite(utf8.bytes, 1, utf8.count, stream);
    return status;
}

// ASCII is the same in UTF-8 and the native code page, and a string decoded
// from it is stored natively: the native copy is the same string, made
// without decoding.
QVStreamStatus StringFromUTF8(QVStringRef& r_string, const char* bytes, uint32_t count)
{
    bool made = IsAscii(bytes, count)
        ? QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(bytes), count, &r_string)
        : QVStringCreateWithBytes(
              reinterpret_cast<const uint8_t*>(bytes), count, kQVStringEncodingUTF8, false, &r_string);
    return made ? kQVStreamStatusNormal : kQVStreamStatusError;
}

QVStreamStatus ReadCompactUTF8(QVStringRef& r_string, QVByteStream* stream)
{
    uint32_t length = 0;
    QV_TRY_STREAM(QVByteStreamReadCompactLength(length, stream));
    if (length == 0) {
        r_string = QVValueRetain(kQVEmptyString);
        return kQVStreamStatusNormal;
    }
    if (stream->IsMemoryStream()) {
        const char* in_place = static_cast<QVMemoryByteStream*>(stream)->TakeInPlace(length);
        if (in_place != nullptr) return StringFromUTF8(r_string, in_place, length);
    }
    uint8_t* bytes = nullptr;
    QVStreamStatus status = QVByteStreamReadBlock(length, 0, stream, bytes);
    if (status == kQVStreamStatusNormal
        && !QVStringCreateWithBytes(bytes, length, kQVStringEncodingUTF8, false, &r_string))
        status = kQVStreamStatusError;
    QVMemoryDeallocate(bytes);
    return status;
}

QVStreamStatus WriteEncodedBlock(
    QVStringRef string, QVStringEncoding encoding, QVByteStream* stream, uint32_t width)
{
    EncodedBytes encoded;
    if (!encoded.Encode(string, encoding)) return kQVStreamStatusError;
    return QVByteStreamWriteChars(encoded.Chars(), encoded.count, stream, width, true);
}

QVStreamStatus ReadEncodedBlock(QVStringRef& r_string, QVStringEncoding encoding, bool translate,
    QVByteStream* stream, uint32_t width)
{
    char* chars = nullptr;
    uint32_t length = 0;
    QV_TRY_STREAM(QVByteStreamReadChars(chars, length, stream, width, true, translate));
    bool made = QVStringCreateWithBytes(
        reinterpret_cast<const uint8_t*>(chars), length, encoding, false, &r_string);
    QVMemoryDeallocate(chars);
    return made ? kQVStreamStatusNormal : kQVStreamStatusError;
}

QVStreamStatus NameFromString(QVStreamStatus status, QVStringRef string, QVNameRef& r_name)
{
    if (status != kQVStreamStatusNormal) return status;
    bool made = QVNameCreate(string, &r_name);
    QVValueRelease(string);
    return made ? kQVStreamStatusNormal : kQVStreamStatusError;
}

// The longest name read through a buffer on the stack.
constexpr uint32_t kShortNameLength = 256;

// A name from UTF-8 bytes: ASCII text is its own native text, so the name is
// found (or made) from the bytes without a string made first.
QVStreamStatus NameFromUTF8(QVNameRef& r_name, const char* bytes, uint32_t count)
{
    if (IsAscii(bytes, count))
        return QVNameCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(bytes), count, &r_name)
            ? kQVStreamStatusNormal
            : kQVStreamStatusError;
    QVStringRef string = nullptr;
    QVStreamStatus status = StringFromUTF8(string, bytes, count);
    return NameFromString(status, string, r_name);
}

// Reads a name as ReadCompactUTF8 reads a string. A stack file holds names by
// the thousand (objects', properties'), most of them short, so a short one is
// read into a buffer on the stack rather than a block of its own.
QVStreamStatus ReadCompactUTF8Name(QVNameRef& r_name, QVByteStream* stream)
{
    uint32_t length = 0;
    QV_TRY_STREAM(QVByteStreamReadCompactLength(length, stream));
    if (length == 0) {
        r_name = QVValueRetain(kQVEmptyName);
        return kQVStreamStatusNormal;
    }
    if (stream->IsMemoryStream()) {
        const char* in_place = static_cast<QVMemoryByteStream*>(stream)->TakeInPlace(length);
        if (in_place != nullptr) return NameFromUTF8(r_name, in_place, length);
    }
    if (length <= kShortNameLength) {
        // The checks and the one read that QVByteStreamReadBlock makes for a
        // block of this size.
        if (!QVByteStreamCanHold(stream, length)) return kQVStreamStatusError;
        char bytes[kShortNameLength];
        QV_TRY_STREAM(QVByteStreamRead(bytes, length, stream));
        return NameFromUTF8(r_name, bytes, length);
    }
    uint8_t* bytes = nullptr;
    QVStreamStatus status = QVByteStreamReadBlock(length, 0, stream, bytes);
    QVStringRef string = nullptr;
    if (status == kQVStreamStatusNormal
        && !QVStringCreateWithBytes(bytes, length, kQVStringEncodingUTF8, false, &string))
        status = kQVStreamStatusError;
    QVMemoryDeallocate(bytes);
    return NameFromString(status, string, r_name);
}

} // namespace

QVStreamStatus QVStackFileNameFromUTF8(QVNameRef& r_name, const char* bytes, uint32_t count)
{
    return NameFromUTF8(r_name, bytes, count);
}

QVStreamStatus QVStackFileStringFromUTF8(QVStringRef& r_string, const char* bytes, uint32_t count)
{
    return StringFromUTF8(r_string, bytes, count);
}

QVStreamStatus QVByteStreamWriteString(
    QVStringRef string, QVByteStream* stream, bool is_7000_or_later, uint32_t legacy_width)
{
    if (is_7000_or_later) return WriteCompactUTF8(string, stream);
    return WriteEncodedBlock(string, kQVStringEncodingNative, stream, legacy_width);
}

QVStreamStatus QVByteStreamReadString(
    QVStringRef& r_string, QVByteStream* stream, bool is_7000_or_later, uint32_t legacy_width)
{
    if (is_7000_or_later) return ReadCompactUTF8(r_string, stream);
    return ReadEncodedBlock(r_string, kQVStringEncodingNative, true, stream, legacy_width);
}

QVStreamStatus QVByteStreamWriteName(
    QVNameRef name, QVByteStream* stream, bool is_7000_or_later, uint32_t legacy_width)
{
    return QVByteStreamWriteString(QVNameGetString(name), stream, is_7000_or_later, legacy_width);
}

QVStreamStatus QVByteStreamReadName(
    QVNameRef& r_name, QVByteStream* stream, bool is_7000_or_later, uint32_t legacy_width)
{
    if (is_7000_or_later) return ReadCompactUTF8Name(r_name, stream);
    QVStringRef string = nullptr;
    QVStreamStatus status = QVByteStreamReadString(string, stream, is_7000_or_later, legacy_width);
    return NameFromString(status, string, r_name);
}

QVStreamStatus QVByteStreamWriteStringLegacy(
    QVStringRef string, QVByteStream* stream, bool is_unicode, uint32_t width)
{
    return WriteEncodedBlock(
        string, is_unicode ? kQVStringEncodingUTF16BE : kQVStringEncodingNative, stream, width);
}

QVStreamStatus QVByteStreamReadStringLegacy(
    QVStringRef& r_string, QVByteStream* stream, bool is_unicode, uint32_t width)
{
    return ReadEncodedBlock(r_string,
        is_unicode ? kQVStringEncodingUTF16BE : kQVStringEncodingNative, !is_unicode, stream,
        width);
}

QVStreamStatus QVByteStreamWriteNameLegacy(
    QVNameRef name, QVByteStream* stream, bool is_unicode, uint32_t width)
{
    return QVByteStreamWriteStringLegacy(QVNameGetString(name), stream, is_unicode, width);
}

QVStreamStatus QVByteStreamReadNameLegacy(
    QVNameRef& r_name, QVByteStream* stream, bool is_unicode, uint32_t width)
{
    QVStringRef string = nullptr;
    QVStreamStatus status = QVByteStreamReadStringLegacy(string, stream, is_unicode, width);
    return NameFromString(status, string, r_name);
}

namespace {

enum : uint8_t {
    kTagNull = 0,
    kTagFalse,
    kTagTrue,
    kTagInteger,
    kTagReal,
    kTagEmptyName,
    kTagName,
    kTagEmptyString,
    kTagString,
    kTagEmptyData,
    kTagData,
    kTagEmptyArray,
    kTagSequence,
    kTagMap,
    kTagEmptyProperList,
    kTagProperList,
};

// Whether the value and everything inside it has a tagged form, so that an
// unwritable value deep inside a container writes nothing at all.
// How deeply arrays and lists may nest in a stored value: the reader and
// the writer recurse once a level, so a deeper value (from a corrupted file,
// or built by a script) fails at once instead of overflowing the stack, and
// nothing is written that could not be read back.
constexpr uint32_t kMaxValueNesting = 512;

bool IsWritable(QVValueRef value, uint32_t depth = 0)
{
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
    case kQVValueTypeCodeBoolean:
    case kQVValueTypeCodeNumber:
    case kQVValueTypeCodeName:
    case kQVValueTypeCodeString:
    case kQVValueTypeCodeData:
        return true;
    case kQVValueTypeCodeArray: {
        uintptr_t iterator = 0;
        QVNameRef key;
        QVValueRef element;
        if (depth >= kMaxValueNesting) return false;
        while (QVArrayIterate(static_cast<QVArrayRef>(value), &iterator, &key, &element))
            if (!IsWritable(element, depth + 1)) return false;
        return true;
    }
    case kQVValueTypeCodeProperList: {
        uintptr_t iterator = 0;
        QVValueRef element;
        if (depth >= kMaxValueNesting) return false;
        while (QVProperListIterate(static_cast<QVProperListRef>(value), &iterator, &element))
            if (!IsWritable(element, depth + 1)) return false;
        return true;
    }
    default:
        return false;
    }
}

QVStreamStatus WriteTag(uint8_t tag, QVByteStream* stream)
{
    return QVByteStreamWriteUInt8(tag, stream);
}

QVStreamStatus WriteTagged(QVValueRef value, QVByteStream* stream);

QVStreamStatus WriteArray(QVArrayRef array, QVByteStream* stream)
{
    uint32_t count = QVArrayGetCount(array);
    if (count == 0) return WriteTag(kTagEmptyArray, stream);
    bool sequence = QVUtilArrayIsSequence(array);
    QVStreamStatus status = WriteTag(sequence ? kTagSequence : kTagMap, stream);
    if (status == kQVStreamStatusNormal) status = QVByteStreamWriteUInt32(count, stream);
    if (sequence) {
        for (uint32_t index = 1; index <= count && status == kQVStreamStatusNormal; index++) {
            QVValueRef element = nullptr;
            if (!QVArrayFetchValueAtIndex(array, index, &element)) return kQVStreamStatusError;
            status = WriteTagged(element, stream);
        }
        return status;
    }
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef element;
    while (status == kQVStreamStatusNormal && QVArrayIterate(array, &iterator, &key, &element)) {
        status = WriteCompactUTF8(QVNameGetString(key), stream);
        if (status == kQVStreamStatusNormal) status = WriteTagged(element, stream);
    }
    return status;
}

QVStreamStatus WriteTagged(QVValueRef value, QVByteStream* stream)
{
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
        return WriteTag(kTagNull, stream);
    case kQVValueTypeCodeBoolean:
        return WriteTag(value == kQVTrue ? kTagTrue : kTagFalse, stream);
    case kQVValueTypeCodeNumber: {
        auto number = static_cast<QVNumberRef>(value);
        QV_TRY_STREAM(WriteTag(QVNumberIsInteger(number) ? kTagInteger : kTagReal, stream));
        if (QVNumberIsInteger(number))
            return QVByteStreamWriteInt32(QVNumberFetchAsInteger(number), stream);
        return QVByteStreamWriteDouble(QVNumberFetchAsReal(number), stream);
    }
    case kQVValueTypeCodeName:
    case kQVValueTypeCodeString: {
        bool is_name = QVValueGetTypeCode(value) == kQVValueTypeCodeName;
        QVStringRef string = is_name ? QVNameGetString(static_cast<QVNameRef>(value))
                                     : static_cast<QVStringRef>(value);
        if (QVStringIsEmpty(string))
            return WriteTag(is_name ? kTagEmptyName : kTagEmptyString, stream);
        QVStreamStatus status = WriteTag(is_name ? kTagName : kTagString, stream);
        if (status == kQVStreamStatusNormal) status = WriteCompactUTF8(string, stream);
        return status;
    }
    case kQVValueTypeCodeData: {
        auto data = static_cast<QVDataRef>(value);
        uint32_t length = QVDataGetLength(data);
        if (length == 0) return WriteTag(kTagEmptyData, stream);
        QVStreamStatus status = WriteTag(kTagData, stream);
        if (status == kQVStreamStatusNormal) status = QVByteStreamWriteUInt32(length, stream);
        if (status == kQVStreamStatusNormal)
            status = QVByteStreamWrite(QVDataGetBytePtr(data), 1, length, stream);
        return status;
    }
    case kQVValueTypeCodeArray:
        return WriteArray(static_cast<QVArrayRef>(value), stream);
    case kQVValueTypeCodeProperList: {
        auto list = static_cast<QVProperListRef>(value);
        uint32_t length = QVProperListGetLength(list);
        if (length == 0) return WriteTag(kTagEmptyProperList, stream);
        QVStreamStatus status = WriteTag(kTagProperList, stream);
        if (status == kQVStreamStatusNormal) status = QVByteStreamWriteUInt32(length, stream);
        uintptr_t iterator = 0;
        QVValueRef element;
        while (status == kQVStreamStatusNormal && QVProperListIterate(list, &iterator, &element))
            status = WriteTagged(element, stream);
        return status;
    }
    default:
        return kQVStreamStatusError;
    }
}

QVStreamStatus ReadTagged(QVValueRef& r_value, QVByteStream* stream, uint32_t depth);

// Stores into a mutable container, answering 2 when the store fails.
QVStreamStatus ReadArray(bool sequence, QVValueRef& r_value, QVByteStream* stream, uint32_t depth)
{
    uint32_t count = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt32(count, stream));
    // Each element takes at least its tag byte.
    if (!QVByteStreamCanHold(stream, count)) return kQVStreamStatusError;
    QVAutoArray array;
    if (!QVArrayCreateMutable(array.Out())) return kQVStreamStatusError;
    for (uint32_t index = 1; index <= count; index++) {
        QVAutoName key;
        if (!sequence) {
            QVStringRef key_string = nullptr;
            QVStreamStatus status = ReadCompactUTF8(key_string, stream);
            QV_TRY_STREAM(NameFromString(status, key_string, key.Out()));
        }
        QVAutoValueRef element;
        QV_TRY_STREAM(ReadTagged(element.Out(), stream, depth + 1));
        bool stored = sequence ? QVArrayStoreValueAtIndex(array, index, element)
                               : QVArrayStoreValue(array, true, key, element);
        if (!stored) return kQVStreamStatusError;
    }
    QVArrayRef immutable = nullptr;
    if (!QVArrayCopyAndRelease(array.Take(), &immutable)) return kQVStreamStatusError;
    r_value = immutable;
    return kQVStreamStatusNormal;
}

QVStreamStatus ReadProperList(QVValueRef& r_value, QVByteStream* stream, uint32_t depth)
{
    uint32_t count = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt32(count, stream));
    if (!QVByteStreamCanHold(stream, count)) return kQVStreamStatusError;
    QVAutoProperList list;
    if (!QVProperListCreateMutable(list.Out())) return kQVStreamStatusError;
    for (uint32_t index = 0; index < count; index++) {
        QVAutoValueRef element;
        QV_TRY_STREAM(ReadTagged(element.Out(), stream, depth + 1));
        if (!QVProperListPushElementOntoBack(list, element)) return kQVStreamStatusError;
    }
    QVProperListRef immutable = nullptr;
    if (!QVProperListCopyAndRelease(list.Take(), &immutable)) return kQVStreamStatusError;
    r_value = immutable;
    return kQVStreamStatusNormal;
}

QVStreamStatus Constant(QVValueRef constant, QVValueRef& r_value)
{
    r_value = QVValueRetain(constant);
    return kQVStreamStatusNormal;
}

QVStreamStatus ReadTagged(QVValueRef& r_value, QVByteStream* stream, uint32_t depth)
{
    uint8_t tag = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt8(tag, stream));
    QVStreamStatus status = kQVStreamStatusNormal;
    switch (tag) {
    case kTagNull:
        return Constant(kQVNull, r_value);
    case kTagFalse:
        return Constant(kQVFalse, r_value);
    case kTagTrue:
        return Constant(kQVTrue, r_value);
    case kTagInteger: {
        int32_t integer = 0;
        status = QVByteStreamReadInt32(integer, stream);
        QVNumberRef number = nullptr;
        if (status == kQVStreamStatusNormal && !QVNumberCreateWithInteger(integer, &number))
            status = kQVStreamStatusError;
        r_value = number;
        return status;
    }
    case kTagReal: {
        double real = 0;
        status = QVByteStreamReadDouble(real, stream);
        QVNumberRef number = nullptr;
        if (status == kQVStreamStatusNormal && !QVNumberCreateWithReal(real, &number))
            status = kQVStreamStatusError;
        r_value = number;
        return status;
    }
    case kTagEmptyName:
        return Constant(kQVEmptyName, r_value);
    case kTagName: {
        QVStringRef string = nullptr;
        QVNameRef name = nullptr;
        status = ReadCompactUTF8(string, stream);
        status = NameFromString(status, string, name);
        r_value = name;
        return status;
    }
    case kTagEmptyString:
        return Constant(kQVEmptyString, r_value);
    case kTagString: {
        QVStringRef string = nullptr;
        status = ReadCompactUTF8(string, stream);
        r_value = string;
        return status;
    }
    case kTagEmptyData:
        return Constant(kQVEmptyData, r_value);
    case kTagData: {
        uint32_t length = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt32(length, stream));
        uint8_t* bytes = nullptr;
        status = QVByteStreamReadBlock(length, 0, stream, bytes);
        QVDataRef data = nullptr;
        if (status == kQVStreamStatusNormal && !QVDataCreateWithBytes(bytes, length, &data))
            status = kQVStreamStatusError;
        QVMemoryDeallocate(bytes);
        r_value = data;
        return status;
    }
    case kTagEmptyArray:
        return Constant(kQVEmptyArray, r_value);
    case kTagSequence:
    case kTagMap:
        if (depth >= kMaxValueNesting) return kQVStreamStatusError;
        return ReadArray(tag == kTagSequence, r_value, stream, depth);
    case kTagEmptyProperList:
        return Constant(kQVEmptyProperList, r_value);
    case kTagProperList:
        if (depth >= kMaxValueNesting) return kQVStreamStatusError;
        return ReadProperList(r_value, stream, depth);
    default:
        return kQVStreamStatusError;
    }
}

} // namespace

QVStreamStatus QVByteStreamWriteValue(QVValueRef value, QVByteStream* stream)
{
    if (!IsWritable(value)) return kQVStreamStatusError;
    return WriteTagged(value, stream);
}

QVStreamStatus QVByteStreamReadValue(QVValueRef& r_value, QVByteStream* stream)
{
    return ReadTagged(r_value, stream, 0);
}
