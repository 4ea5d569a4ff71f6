// Value emptiness and array shape tests, key and string parsing, and the
// flat and nested legacy array encodings.

#include "QVValueUtil.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNativeText.h"
#include "QVNumber.h"
#include "QVObjectStream.h"
#include "QVProperList.h"
#include "QVStackFileEncoding.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVUtil.h"
#include "QVValue.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// Emptiness is judged by type: null is empty, and names, arrays, strings, data and lists ask their
// own emptiness test. Types that reach the default, such as numbers and booleans, have no empty
// form, so the number 0 and the value false are not empty.
bool QVValueIsEmpty(QVValueRef value)
{
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
        return true;
    case kQVValueTypeCodeName:
        return QVNameIsEmpty(static_cast<QVNameRef>(value));
    case kQVValueTypeCodeArray:
        return QVArrayIsEmpty(static_cast<QVArrayRef>(value));
    case kQVValueTypeCodeString:
        return QVStringIsEmpty(static_cast<QVStringRef>(value));
    case kQVValueTypeCodeData:
        return QVDataIsEmpty(static_cast<QVDataRef>(value));
    case kQVValueTypeCodeList:
        return QVListIsEmpty(static_cast<QVListRef>(value));
    default:
        return false;
    }
}

bool QVValueIsArray(QVValueRef value)
{
    return QVValueGetTypeCode(value) == kQVValueTypeCodeArray;
}

namespace {

// Parses native text as a whole base-10 integer: leading white space and a
// sign are accepted, the empty text is 0, anything left over fails.
bool ParseWholeInteger(const char* text, uint32_t length, int32_t& r_integer)
{
    char buffer[32];
    // The text must leave room for the terminator added below, so 31 characters is the longest
    // that can pass; longer text fails even if it is only a small number padded with zeros.
    if (length >= sizeof buffer) return false;
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would otherwise look like a failure here.
    errno = 0;
    long value = strtol(buffer, &end, 10);
    // The end test compares against the given length rather than looking for a terminator, so
    // "12x", "12 " and text with a zero byte inside all fail. For empty text strtol leaves end at
    // the buffer's start, which matches length 0 and gives 0. The range tests matter where long is
    // 64 bits: 3000000000 parses without an error but does not fit the result.
    if (errno != 0 || end != buffer + length || value < INT32_MIN || value > INT32_MAX)
        return false;
    r_integer = static_cast<int32_t>(value);
    return true;
}

} // namespace

// Reads the key's text as a 32-bit integer, first from the number cached on the string and
// otherwise by parsing it. The result may be written even when the answer is false, so callers use
// it only after true.
bool QVUtilKeyToInteger(QVNameRef key, int32_t& r_integer)
{
    QVStringRef string = QVNameGetString(key);
    uint32_t length = QVStringGetLength(string);
    // A key of several characters starting with zero stays a name: "007" is refused so that it is
    // not taken for "7", while "0" alone passes.
    if (length > 1 && QVStringGetCharAtIndex(string, 0) == u'0') return false;
    double cached = 0;
    if (QVStringGetNumericValue(string, &cached)) {
        // The cast drops any fraction and the comparison then detects the loss: a cached 3.0 gives
        // 3 and passes, a cached 3.5 also gives 3 but differs from 3.5 and fails.
        r_integer = static_cast<int32_t>(cached);
        return static_cast<double>(r_integer) == cached;
    }
    uint32_t native_length = 0;
    const QVNativeChar* chars = QVStringGetNativeCharPtrAndLength(string, &native_length);
    if (chars == nullptr && length != 0) return false;
    if (!ParseWholeInteger(chars, native_length, r_integer)) return false;
    // Caching the parsed number on the key's string lets the next query of the same key skip the
    // parsing.
    QVStringSetNumericValue(string, r_integer);
    return true;
}

// Decides in one pass, without sorting, whether the keys are consecutive integers in whatever
// order they come. It tracks the smallest and largest key and compares the span with the count. An
// empty array is not a range, and the first key that is no integer ends the test.
bool QVUtilArrayIsIntegerRange(QVArrayRef array, int32_t& r_first)
{
    uint32_t count = QVArrayGetCount(array);
    if (count == 0) return false;
    int64_t smallest = INT64_MAX;
    int64_t largest = INT64_MIN;
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef value;
    while (QVArrayIterate(array, &iterator, &key, &value)) {
        int32_t integer = 0;
        if (!QVUtilKeyToInteger(key, integer)) return false;
        smallest = integer < smallest ? integer : smallest;
        largest = integer > largest ? integer : largest;
    }
    // Keys 3, 1, 2 span 3 - 1 + 1 = 3, equal to the count, and pass with first key 1; keys 1, 2, 4
    // span 4 against a count of 3 and fail. The 64-bit variables keep the span from overflowing
    // when the keys lie at both ends of the 32-bit range.
    if (largest - smallest + 1 != int64_t(count)) return false;
    r_first = static_cast<int32_t>(smallest);
    return true;
}

// A sequence is an integer range that starts at 1, so keys 0 to 4 are a range but not a sequence,
// and an empty array is neither.
bool QVUtilArrayIsSequence(QVArrayRef array)
{
    int32_t first = 0;
    return QVUtilArrayIsIntegerRange(array, first) && first == 1;
}

// Collects the values in iteration order into a temporary list and turns that into the string; the
// keys play no part. The list is released on both ways out: by hand when an append fails,
// otherwise by the closing call, so it must not be touched after that.
bool QVUtilArrayJoinValues(QVArrayRef array, char delimiter, QVStringRef& r_string)
{
    QVListRef list = nullptr;
    if (!QVListCreateMutable(delimiter, &list)) return false;
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef value;
    while (QVArrayIterate(array, &iterator, &key, &value)) {
        if (!QVListAppend(list, value)) {
            QVValueRelease(list);
            return false;
        }
    }
    return QVListCopyAsStringAndRelease(list, &r_string);
}

// Looks only at the array's direct elements and stops at the first array found; an empty array as
// a value counts too.
bool QVUtilArrayHasNestedArray(QVArrayRef array)
{
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef value;
    while (QVArrayIterate(array, &iterator, &key, &value))
        if (QVValueIsArray(value)) return true;
    return false;
}

// Unlike QVUtilKeyToInteger, this accepts leading zeros, so "007" gives 7, and it neither reads
// nor sets the string's cached number. Empty text gives 0.
bool QVUtilStringParseInteger(QVStringRef string, int32_t& r_integer)
{
    const char* text = QVStringGetCString(string);
    if (text == nullptr) return false;
    return ParseWholeInteger(text, static_cast<uint32_t>(strlen(text)), r_integer);
}

bool QVUtilStringParseDouble(QVStringRef string, double& r_double)
{
    const char* text = QVStringGetCString(string);
    if (text == nullptr) return false;
    char* end = nullptr;
    double value = strtod(text, &end);
    // The first test refuses text in which strtod found no number, including empty text, which the
    // integer parser accepts as 0. The second refuses anything left over, even a trailing space.
    if (end == text || *end != '\0') return false;
    r_double = value;
    return true;
}

// A null pointer is appended as an empty element rather than skipped, so the positions of later
// elements stay the same.
bool QVUtilListAppendCString(QVListRef list, const char* string)
{
    const char* text = string == nullptr ? "" : string;
    return QVListAppendNativeChars(list, text, static_cast<uint32_t>(strlen(text)));
}

// Gives the caller a zero-filled block that it then owns; the result is left untouched when the
// allocation fails. The count is in characters, not bytes, and includes a terminator only if the
// caller counted one.
bool QVUtilAllocateWideChars(uint32_t count, QVChar*& r_chars)
{
    size_t size = size_t(count) * sizeof(QVChar);
    void* block = nullptr;
    if (!QVMemoryAllocate(size, &block)) return false;
    memset(block, 0, size);
    r_chars = static_cast<QVChar*>(block);
    return true;
}

namespace {

// The native text of a value as the legacy forms store it.
bool ValueNativeText(QVValueRef value, std::string& r_text)
{
    QVStringRef string = nullptr;
    if (!QVUtilValueToString(value, &string)) return false;
    bool converted = QVUtilNativeText(string, r_text);
    QVValueRelease(string);
    return converted;
}

// Tells whether a string or data value is longer than 65535, the most a 2-byte length can hold.
// Other types answer false.
bool NeedsWideLength(QVValueRef value)
{
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeString:
        return QVStringGetLength(static_cast<QVStringRef>(value)) > 0xFFFF;
    case kQVValueTypeCodeData:
        return QVDataGetLength(static_cast<QVDataRef>(value)) > 0xFFFF;
    default:
        return false;
    }
}

} // namespace

// Writes a header, then a key and a value text for each element that is not an array; nested
// arrays are left out. Types are not recorded, so numbers and booleans become their text. It takes
// two passes because the header, written first, needs the count and the length width of the whole
// array.
QVStreamStatus QVUtilArrayWriteLegacy(QVArrayRef array, QVByteStream* stream)
{
    uint32_t count = 0;
    bool wide = false;
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef value;
    while (QVArrayIterate(array, &iterator, &key, &value)) {
        if (QVValueIsArray(value)) continue;
        count += 1;
        // A single long value widens the length field of every value, since the reader takes one
        // width for the whole array.
        wide = wide || NeedsWideLength(value);
    }
    // The low 30 bits hold the count and bit 30 the wide flag: three elements with one long string
    // give 0x40000003, and without it 0x00000003.
    uint32_t header = (count & 0x3FFFFFFF) | (wide ? 0x40000000u : 0);
    QVStreamStatus status = QVByteStreamWriteUInt32(header, stream);
    iterator = 0;
    while (status == kQVStreamStatusNormal && QVArrayIterate(array, &iterator, &key, &value)) {
        // This pass must skip exactly what the counting pass skipped, or the count in the header
        // would not match the records that follow.
        if (QVValueIsArray(value)) continue;
        std::string key_text;
        std::string value_text;
        if (!ValueNativeText(key, key_text) || !ValueNativeText(value, value_text))
            return kQVStreamStatusError;
        auto key_length = static_cast<uint32_t>(key_text.size());
        auto value_length = static_cast<uint32_t>(value_text.size());
        // An empty key is still stored, as a block holding only its terminator.
        if (key_length == 0)
            status = QVByteStreamWrite("\x01\x00", 1, 2, stream);
        else
            status = QVByteStreamWriteChars(key_text.data(), key_length, stream, 1, true);
        if (status == kQVStreamStatusNormal)
            status = QVByteStreamWriteChars(
                value_text.data(), value_length, stream, wide ? 4 : 2, false);
        if (status != kQVStreamStatusNormal) return kQVStreamStatusError;
    }
    return status;
}

// Stores the records into the given array beside whatever it already holds, each value as a
// string. Elements stored before a failure stay in the array, so on an error status the caller has
// a partly filled one.
QVStreamStatus QVUtilArrayReadLegacy(QVArrayRef array, QVByteStream* stream)
{
    uint32_t header = 0;
    QVStreamStatus status = QVByteStreamReadUInt32(header, stream);
    uint32_t count = header & 0x3FFFFFFF;
    uint32_t width = (header & 0x40000000) != 0 ? 4 : 2;
    for (uint32_t index = 0; index < count && status == kQVStreamStatusNormal; index++) {
        char* key_chars = nullptr;
        uint32_t key_length = 0;
        status = QVByteStreamReadChars(key_chars, key_length, stream, 1, true, true);
        if (status != kQVStreamStatusNormal) break;
        char* value_chars = nullptr;
        uint32_t value_length = 0;
        status = QVByteStreamReadChars(value_chars, value_length, stream, width, false, false);
        QVNameRef key = nullptr;
        QVStringRef value = nullptr;
        // The chain stops at the first failure, which leaves the later references null; the checks
        // below therefore release only what was made, while both character blocks are freed on
        // every pass.
        if (status == kQVStreamStatusNormal
            && (!QVNameCreateWithNativeChars(key_chars, key_length, &key)
                || !QVStringCreateWithNativeChars(value_chars, value_length, &value)
                || !QVArrayStoreValue(array, true, key, value)))
            status = kQVStreamStatusError;
        if (key != nullptr) QVValueRelease(key);
        if (value != nullptr) QVValueRelease(value);
        QVMemoryDeallocate(key_chars);
        QVMemoryDeallocate(value_chars);
    }
    return status;
}

namespace {

// The kind byte that opens each element record of the nested form. The end value takes the place
// of a kind after the last element, and the reader refuses values above the array kind. The
// alternate number is read just like the other number but is not written here.
enum : uint8_t {
    kNestedEnd = 0,
    kNestedEmpty = 1,
    kNestedText = 2,
    kNestedNumber = 3,
    kNestedNumberAlternate = 4,
    kNestedArray = 5,
};

// Takes the string's character count as its size in native bytes, without converting the text.
uint32_t NativeLength(QVStringRef string)
{
    return QVStringGetLength(string);
}

// The length of a key's text: an integer key's digits, or its name's text.
uint32_t KeyLength(QVArrayKey key)
{
    if (!QVArrayKeyIsInteger(key)) return NativeLength(QVNameGetString(QVArrayKeyGetName(key)));
    QVNativeChar digits[kQVArrayKeyIntegerTextLimit];
    return QVArrayKeyFormatInteger(QVArrayKeyGetInteger(key), digits);
}

// The key of a text: an integer key for an integer's canonical text, else a
// new reference to the name.
bool KeyOfText(QVStringRef text, QVArrayKey& r_key)
{
    uint32_t length = QVStringGetLength(text);
    const QVNativeChar* native = QVStringGetNativeCharPtr(text);
    int64_t integer = 0;
    // Only an integer's canonical text becomes an integer key, which holds no reference; other
    // text becomes a name whose reference the caller gives up with QVArrayKeyRelease.
    if (native != nullptr && QVArrayKeyParseNativeChars(native, length, &integer)) {
        r_key = QVArrayKeyFromInteger(integer);
        return true;
    }
    QVNameRef name = nullptr;
    if (!QVNameCreate(text, &name)) return false;
    r_key = QVArrayKeyFromName(name);
    return true;
}

// The size of one element record: kind, size field, key, payload.
uint32_t MeasureElement(QVArrayKey key, QVValueRef value)
{
    uint32_t key_length = KeyLength(key);
    // The shared part is 1 byte for the kind, 4 for the size field and the key's text plus 1,
    // hence key length + 6. A number adds an 8-byte double, making 14. Text adds a 4-byte length
    // and its characters, so "true" gives 14 and "false" 15. An empty array is measured as empty
    // text, 10.
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
        return key_length + 6;
    case kQVValueTypeCodeBoolean:
        return key_length + (value == kQVTrue ? 14 : 15);
    case kQVValueTypeCodeNumber:
        return key_length + 14;
    case kQVValueTypeCodeName:
        return key_length + NativeLength(QVNameGetString(static_cast<QVNameRef>(value))) + 10;
    case kQVValueTypeCodeString:
        return key_length + NativeLength(static_cast<QVStringRef>(value)) + 10;
    case kQVValueTypeCodeData:
        return key_length + QVDataGetLength(static_cast<QVDataRef>(value)) + 10;
    case kQVValueTypeCodeArray: {
        auto array = static_cast<QVArrayRef>(value);
        if (QVArrayIsEmpty(array)) return key_length + 10;
        return key_length + 6 + QVUtilArrayMeasureNested(array, false);
    }
    // Types without a nested form measure 0; QVUtilArrayWriteNested ends with an error when it
    // meets one.
    default:
        return 0;
    }
}

} // namespace

// Adds up the bytes QVUtilArrayWriteNested writes, so the two must change together. An array
// holding only key "a" with the string "xy" measures 4 for the count, 1 + 2 + 10 = 13 for the
// element and 1 for the end byte, 18 in all.
uint32_t QVUtilArrayMeasureNested(QVArrayRef array, bool arrays_only)
{
    uint32_t total = 0;
    bool any = false;
    uintptr_t iterator = 0;
    QVArrayKey key;
    QVValueRef value;
    while (QVArrayIterateKeys(array, &iterator, &key, &value)) {
        if (arrays_only && !QVValueIsArray(value)) continue;
        any = true;
        total += MeasureElement(key, value);
    }
    // Zero tells the caller that there are no arrays to write, as distinct from an empty array
    // measured in full, which still takes 5 bytes for its count and end byte.
    if (arrays_only && !any) return 0;
    return 4 + total + 1;
}

QVStreamStatus QVUtilArrayWriteNested(
    QVArrayRef array, bool arrays_only, QVObjectOutputStream& stream)
{
    // The count covers all elements, even those skipped when only arrays are wanted. The reader
    // discards it and relies on the end byte instead.
    QVStreamStatus status = stream.WriteUInt32(QVArrayGetCount(array));
    uintptr_t iterator = 0;
    QVArrayKey key;
    QVValueRef value;
    while (status == kQVStreamStatusNormal && QVArrayIterateKeys(array, &iterator, &key, &value)) {
        QVValueTypeCode code = QVValueGetTypeCode(value);
        if (arrays_only && code != kQVValueTypeCodeArray) continue;
        bool nested
            = code == kQVValueTypeCodeArray && !QVArrayIsEmpty(static_cast<QVArrayRef>(value));
        uint8_t kind;
        switch (code) {
        case kQVValueTypeCodeNull:
            kind = kNestedEmpty;
            break;
        case kQVValueTypeCodeNumber:
            kind = kNestedNumber;
            break;
        case kQVValueTypeCodeBoolean:
        case kQVValueTypeCodeName:
        case kQVValueTypeCodeString:
        case kQVValueTypeCodeData:
            kind = kNestedText;
            break;
        case kQVValueTypeCodeArray:
            // An empty array is written as text of length zero, so it reads back as an empty
            // string, not as an array.
            kind = nested ? kNestedArray : kNestedText;
            break;
        default:
            return kQVStreamStatusError;
        }
        status = stream.WriteUInt8(kind);
        // The size field leaves out the kind byte before it but includes its own 4 bytes: the "a"
        // and "xy" element measures 13 and stores 12.
        if (status == kQVStreamStatusNormal)
            status = stream.WriteUInt32(MeasureElement(key, value) - 1);
        if (status == kQVStreamStatusNormal && QVArrayKeyIsInteger(key)) {
            QVStringRef text = nullptr;
            if (!QVArrayKeyCopyString(key, &text)) return kQVStreamStatusError;
            status = stream.WriteStringRef(text, false);
            QVValueRelease(text);
        } else if (status == kQVStreamStatusNormal) {
            status = stream.WriteStringRef(QVNameGetString(QVArrayKeyGetName(key)), false);
        }
        if (status != kQVStreamStatusNormal) break;
        if (kind == kNestedNumber) {
            status = stream.WriteDouble(QVNumberFetchAsReal(static_cast<QVNumberRef>(value)));
        } else if (kind == kNestedArray) {
            // The restriction to arrays holds for the outermost level only; inside a nested array
            // every element is written.
            status = QVUtilArrayWriteNested(static_cast<QVArrayRef>(value), false, stream);
        } else if (kind == kNestedText) {
            std::string text;
            if (!ValueNativeText(value, text)) return kQVStreamStatusError;
            auto length = static_cast<uint32_t>(text.size());
            status = stream.WriteUInt32(length);
            if (status == kQVStreamStatusNormal) status = stream.Write(text.data(), length);
        }
    }
    if (status == kQVStreamStatusNormal) status = stream.WriteUInt8(kNestedEnd);
    return status;
}

// Reads element records until the end byte, calling itself for nested arrays, and adds them to the
// given array. Not every type survives the trip: null comes back as an empty string, and booleans,
// names and data as strings. Elements stored before a failure remain.
QVStreamStatus QVUtilArrayReadNested(QVArrayRef array, QVObjectInputStream& stream)
{
    uint32_t ignored_count = 0;
    QVStreamStatus status = stream.ReadUInt32(ignored_count);
    while (status == kQVStreamStatusNormal) {
        uint8_t kind = 0;
        status = stream.ReadUInt8(kind);
        if (status != kQVStreamStatusNormal || kind == kNestedEnd) break;
        // An unknown kind has no known payload layout, so reading cannot go on past it.
        if (kind > kNestedArray) return kQVStreamStatusError;
        // The size is read only to move past it; the kind and the payload's own length tell how
        // much follows.
        uint32_t ignored_size = 0;
        status = stream.ReadUInt32(ignored_size);
        QVStringRef key_text = nullptr;
        if (status == kQVStreamStatusNormal) status = stream.ReadStringRef(key_text, false);
        if (status != kQVStreamStatusNormal) break;
        QVArrayKey key {};
        bool keyed = KeyOfText(key_text, key);
        QVValueRelease(key_text);
        if (!keyed) return kQVStreamStatusError;
        QVValueRef value = nullptr;
        switch (kind) {
        case kNestedEmpty:
            value = QVValueRetain(kQVEmptyString);
            break;
        case kNestedText: {
            uint32_t length = 0;
            status = stream.ReadUInt32(length);
            uint8_t* block = nullptr;
            if (status == kQVStreamStatusNormal) status = stream.ReadBlock(length, 0, block);
            char* chars = reinterpret_cast<char*>(block);
            QVStringRef string = nullptr;
            if (status == kQVStreamStatusNormal
                && !QVStringCreateWithNativeChars(chars, length, &string))
                status = kQVStreamStatusError;
            // The block is released whether or not the string was made, and the string, null on
            // failure, becomes the value so that one release below serves every kind.
            QVMemoryDeallocate(chars);
            value = string;
            break;
        }
        case kNestedNumber:
        case kNestedNumberAlternate: {
            double real = 0;
            status = stream.ReadDouble(real);
            QVNumberRef number = nullptr;
            if (status == kQVStreamStatusNormal && !QVNumberCreateWithReal(real, &number))
                status = kQVStreamStatusError;
            value = number;
            break;
        }
        case kNestedArray: {
            QVArrayRef nested = nullptr;
            if (!QVArrayCreateMutable(&nested)) {
                status = kQVStreamStatusError;
                break;
            }
            status = QVUtilArrayReadNested(nested, stream);
            // The nested array is handed over even when its reading failed; the status then keeps
            // it from being stored, and the common release below still frees it.
            value = nested;
            break;
        }
        }
        if (status == kQVStreamStatusNormal && !QVArrayStoreValueOnKeyPath(array, true, &key, 1, value))
            status = kQVStreamStatusError;
        // Reached on success and failure alike once the key exists, so this pass's references to
        // value and key are given up before the loop tests the status.
        if (value != nullptr) QVValueRelease(value);
        QVArrayKeyRelease(key);
    }
    return status;
}
