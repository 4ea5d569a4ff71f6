// Language charsets and their Windows pairs, statistics steps, range lists
// and small text helpers.

#include "QVCharset.h"

#include "QVSystemServices.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVStringEncoding.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>

#include <vector>

namespace {

// Translates between language names, small charset numbers and Windows font charset codes by
// scanning two fixed tables from the top, so row order decides which match wins, and an unknown
// name or code falls back to 0. The same numbers choose how bytes are decoded to UTF-16 and
// encoded back, either through a temporary string or through the system services. The remaining
// functions are independent helpers whose state lives with the caller: a running accumulator, a
// range list kept sorted by its insert function, or a text pointer with its count.
struct CharsetRow {
    const char* name;
    uint32_t charset;
};

// Numbers repeat here: 0 belongs to "ansi", "english" and "*", and 17 to "unicode" and "w". The
// reverse lookup takes the topmost row, so 0 is named "ansi" and 17 "unicode"; moving rows changes
// the names given out.
constexpr CharsetRow kCharsetTable[] = {
    { "ansi", 0 },
    { "arabic", 5 },
    { "bulgarian", 9 },
    { "chinese", 3 },
    { "english", 0 },
    { "greek", 12 },
    { "hebrew", 6 },
    { "japanese", 2 },
    { "korean", 4 },
    { "lithuanian", 16 },
    { "polish", 11 },
    { "roman", 1 },
    { "russian", 7 },
    { "simpleChinese", 13 },
    { "thai", 14 },
    { "turkish", 8 },
    { "ukrainian", 10 },
    { "unicode", 17 },
    { "utf8", 18 },
    { "vietnamese", 15 },
    { "w", 17 },
    { "*", 0 },
};

struct WindowsPair {
    uint32_t charset;
    uint32_t windows;
};

// Both lookups take the first match, so a round trip can change the code: 180 gives charset 5, but
// 5 gives 178 back. Likewise 1 gives charset 0, which goes back to 0.
constexpr WindowsPair kWindowsPairs[] = {
    { 0, 0 },
    { 0, 1 },
    { 2, 128 },
    { 3, 136 },
    { 5, 178 },
    { 5, 179 },
    { 5, 180 },
    { 6, 177 },
    { 6, 181 },
    { 12, 161 },
    { 4, 129 },
    { 14, 222 },
    { 7, 204 },
    { 13, 134 },
};

} // namespace

uint32_t QVCharsetFromName(QVNameRef name)
{
    for (const CharsetRow& row : kCharsetTable)
        if (QVNameIsEqualToCaseless(name, QVNAME(row.name))) return row.charset;
    // An unknown name can't be told apart from "ansi" by the result.
    return 0;
}

uint32_t QVCharsetFromString(QVStringRef string)
{
    QVNameRef name = nullptr;
    // The name is made just for the lookup and released after it; a string that can't become a
    // name counts as charset 0.
    if (!QVNameCreate(string, &name)) return 0;
    uint32_t charset = QVCharsetFromName(name);
    QVValueRelease(name);
    return charset;
}

QVNameRef QVCharsetToName(uint32_t charset)
{
    for (const CharsetRow& row : kCharsetTable)
        if (row.charset == charset) return QVNAME(row.name);
    return kQVEmptyName;
}

uint32_t QVCharsetFromWindowsCharset(uint32_t code)
{
    for (const WindowsPair& pair : kWindowsPairs)
        if (pair.windows == code) return pair.charset;
    return 0;
}

uint32_t QVCharsetToWindowsCharset(uint32_t charset)
{
    for (const WindowsPair& pair : kWindowsPairs)
        if (pair.charset == charset) return pair.windows;
    // Charsets without a pair, such as 8 or 17, end here with the same 0 that charset 0 gets.
    return 0;
}

// Judges one code unit by itself, without its neighbours. A unit outside the listed blocks falls
// through to 2, which covers 0x4E00 and also half of a surrogate pair such as 0xD83D.
uint32_t QVCharsetOfCodeUnit(QVChar unit)
{
    if (unit <= 0xFF) return 0;
    if (unit <= 0x24F) return 12;
    if (unit >= 0x600 && unit <= 0x6FF) return 5;
    if (unit >= 0x400 && unit <= 0x4FF) return 7;
    if (unit >= 0x370 && unit <= 0x3FF) return 12;
    if (unit >= 0x590 && unit <= 0x5FF) return 6;
    if (unit >= 0xE00 && unit <= 0xE7F) return 14;
    if (unit >= 0x1F00 && unit <= 0x1FFF) return 12;
    if (unit >= 0xAC00 && unit <= 0xD7A3) return 4;
    return 2;
}

namespace {

constexpr uint32_t kCharsetUnicode = 17;
constexpr uint32_t kCharsetUTF8 = 18;

// UTF-8 and UTF-16 bytes through a temporary string.
bool Recode(QVDataRef data, QVStringEncoding from, QVStringEncoding to, QVDataRef& r_data)
{
    QVStringRef string = nullptr;
    if (!QVStringCreateWithBytes(QVDataGetBytePtr(data), QVDataGetLength(data), from, false, &string))
        return false;
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    bool converted = QVStringConvertToBytes(string, to, false, &bytes, &count);
    // The converted bytes are in a buffer of their own, so the string can go before the result is
    // checked and no path leaks it.
    QVValueRelease(string);
    if (!converted) return false;
    bool made = QVDataCreateWithBytes(bytes, count, &r_data);
    QVMemoryDeallocate(bytes);
    return made;
}

// The services' conversion between two charsets, measured first.
bool ConvertThroughServices(QVDataRef data, uint32_t from, uint32_t to, QVDataRef& r_data)
{
    const uint8_t* input = QVDataGetBytePtr(data);
    uint32_t length = QVDataGetLength(data);
    // A null output with no room asks only for the size. When that is 0, for instance with empty
    // input, the second call is skipped and the result is empty data, not a failure.
    uint32_t needed = QVServicesTextConvert(input, length, nullptr, 0, from, to);
    std::vector<uint8_t> output(needed);
    uint32_t written
        = needed == 0 ? 0 : QVServicesTextConvert(input, length, output.data(), needed, from, to);
    // The length comes from the second call, so a shorter result than measured carries no trailing
    // zero bytes.
    return QVDataCreateWithBytes(output.data(), written, &r_data);
}

} // namespace

bool QVCharsetDecodeData(QVDataRef data, uint32_t charset, QVDataRef& r_data)
{
    if (charset == kCharsetUTF8)
        return Recode(data, kQVStringEncodingUTF8, kQVStringEncodingUTF16, r_data);
    if (charset == kCharsetUnicode) return QVDataCopy(data, &r_data);
    return ConvertThroughServices(data, charset, kCharsetUnicode, r_data);
}

bool QVCharsetEncodeData(QVDataRef data, uint32_t charset, QVDataRef& r_data)
{
    if (charset == kCharsetUTF8)
        return Recode(data, kQVStringEncodingUTF16, kQVStringEncodingUTF8, r_data);
    if (charset == kCharsetUnicode) return QVDataCopy(data, &r_data);
    return ConvertThroughServices(data, kCharsetUnicode, charset, r_data);
}

// The caller runs this over the elements in index order, passing the same accumulator each time.
// Only cases 88, 121 and 130 set it at index 0; the summing cases add to whatever it holds, so it
// must start at zero. Final steps such as dividing by a count are not done here.
void QVUtilStatisticsAccumulate(uint32_t function_id, uint32_t index, double& x_accumulator,
    double value, double second_value, QVArrayRef output_array)
{
    switch (function_id) {
    case 6:
    case 216:
        x_accumulator += value;
        break;
    case 10:
        x_accumulator += fabs(value - second_value);
        break;
    case 88:
        if (index == 0) x_accumulator = 1;
        // Taking the root of each factor keeps the product small. With values 2 and 8 and a second
        // value of 2, the accumulator goes from 1 to about 1.414 and then to 4.
        x_accumulator *= pow(value, 1 / second_value);
        break;
    case 91:
        x_accumulator += 1 / value;
        break;
    case 121:
        // The index test makes the first value the starting maximum, so lists of negative numbers
        // work whatever the accumulator held before.
        if (index == 0 || value > x_accumulator) x_accumulator = value;
        break;
    case 130:
        if (index == 0 || value < x_accumulator) x_accumulator = value;
        break;
    // This case gives one output per element: the number goes into the array at the same index and
    // the accumulator is left alone.
    case 125: {
        QVNumberRef number = nullptr;
        if (QVNumberCreateWithReal(value, &number)) {
            QVArrayStoreValueAtIndex(output_array, index, number);
            QVValueRelease(number);
        }
        break;
    }
    case 167:
    case 168:
    case 208:
    case 209:
        // Sums squared distances from the second value: 1 and 5 around 3 add 4 and 4, giving 8.
        x_accumulator += (value - second_value) * (value - second_value);
        break;
    default:
        break;
    }
}

// Builds a new array and swaps it in, joining the new range with those it overlaps or touches.
// Inserting 4 to 4 into 1-3, 5-6, 10-12 gives 1-6, 10-12. The start must not exceed the end. When
// allocation fails the old list stays as it was.
bool QVUtilRangeListInsert(
    QVRangeListEntry*& x_array, uint32_t& x_count, int32_t start, int32_t end)
{
    QVRangeListEntry* merged = nullptr;
    if (!QVMemoryAllocate(
            sizeof(QVRangeListEntry) * (size_t(x_count) + 1), reinterpret_cast<void**>(&merged)))
        return false;
    uint32_t count = 0;
    uint32_t index = 0;
    // Pairs ending more than one before the new start stay as they are.
    while (index < x_count && int64_t(x_array[index].end) < int64_t(start) - 1)
        merged[count++] = x_array[index++];
    QVRangeListEntry added { start, end };
    // Testing against the given end, not the grown one, is enough: stored ranges never touch, so
    // one reaching past the end can't meet its successor. The 64-bit sums keep the largest and
    // smallest int32_t values from overflowing.
    while (index < x_count && int64_t(x_array[index].start) <= int64_t(end) + 1) {
        if (x_array[index].start < added.start) added.start = x_array[index].start;
        if (x_array[index].end > added.end) added.end = x_array[index].end;
        index++;
    }
    merged[count++] = added;
    while (index < x_count)
        merged[count++] = x_array[index++];
    QVMemoryDeallocate(x_array);
    x_array = merged;
    x_count = count;
    return true;
}

// A binary search over the half-open span from low to high, correct only for a sorted list without
// overlaps. A count of 0 returns false without reading the array.
bool QVUtilRangeListContains(const QVRangeListEntry* array, uint32_t count, int32_t value)
{
    uint32_t low = 0;
    uint32_t high = count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (value < array[middle].start)
            high = middle;
        else if (value > array[middle].end)
            low = middle + 1;
        else
            return true;
    }
    return false;
}

void QVUtilSkipSpaces(const char*& x_pointer, uint32_t& x_count)
{
    // The count is tested first so that nothing past the end is read, and the cast matters because
    // isspace is undefined for negative char values.
    while (x_count != 0 && isspace(static_cast<unsigned char>(*x_pointer))) {
        x_pointer++;
        x_count--;
    }
}

bool QVUtilColorToString(uint32_t red_green, uint32_t blue, QVStringRef& r_string)
{
    // The longest text, "255,255,255", takes 12 bytes with its terminator.
    char text[16];
    // For example, red_green 0xFFFF8000 and blue 0x4000 give "255,128,64".
    int length = snprintf(text, sizeof text, "%d,%d,%d", int((red_green >> 24) & 0xFF),
        int((red_green >> 8) & 0xFF), int((blue >> 8) & 0xFF));
    return QVStringCreateWithNativeChars(text, static_cast<uint32_t>(length), &r_string);
}
