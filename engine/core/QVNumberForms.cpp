// Reading integers and reals out of script text, the whole-string converters,
// formatting reals, and the small text utilities kept with them.

#include "QVNumberForms.h"

#include "QVExecValue.h"
#include "QVMemory.h"
#include "QVNativeText.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVUtil.h"
#include "QVValue.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

uint8_t QVGridFlag = 0;
int16_t QVGridSize = 4;

namespace {

bool IsSpace(char character)
{
    return isspace(static_cast<unsigned char>(character)) != 0;
}

void Advance(QVCharRange& cursor, uint32_t count = 1)
{
    cursor.chars += count;
    cursor.length -= count;
}

void SkipSpaces(QVCharRange& cursor)
{
    while (cursor.length != 0 && IsSpace(*cursor.chars))
        Advance(cursor);
}

} // namespace

int32_t QVUtilParseInteger(QVCharRange& x_cursor, char delimiter, bool& r_done,
    QVIntegerFraction fraction, QVLeadingZero leading_zero)
{
    bool round = fraction == QVIntegerFraction::Round;
    bool octal = leading_zero == QVLeadingZero::Octal;
    r_done = false;
    QVCharRange& cursor = x_cursor;
    if (cursor.length == 0) return 0;
    SkipSpaces(cursor);
    if (cursor.length == 0) return 0;
    bool negative = false;
    if (*cursor.chars == '-' || *cursor.chars == '+') {
        negative = *cursor.chars == '-';
        Advance(cursor);
        if (cursor.length == 0) return 0;
    }
    uint32_t after_sign = cursor.length;
    uint32_t base = 10;
    if (*cursor.chars == '0' && cursor.length > 2
        && (cursor.chars[1] == 'x' || cursor.chars[1] == 'X')) {
        Advance(cursor, 2);
        base = 16;
    } else if (*cursor.chars == '0' && octal) {
        Advance(cursor);
        base = 8;
    }
    uint32_t value = 0;
    while (cursor.length != 0) {
        char character = *cursor.chars;
        if (isdigit(static_cast<unsigned char>(character))) {
            uint32_t digit = static_cast<uint32_t>(character - '0');
            if (base < 16) {
                if (uint64_t(value) * base + digit > 2147483647u) return 0;
                value = value * base + digit;
            } else {
                value = value * 16 + digit;
            }
            Advance(cursor);
            continue;
        }
        if (IsSpace(character)) {
            SkipSpaces(cursor);
            if (cursor.length != 0 && delimiter != 0 && *cursor.chars == delimiter) Advance(cursor);
            break;
        }
        if (delimiter != 0 && character == delimiter) {
            Advance(cursor);
            break;
        }
        if (character == '.') {
            if (after_sign < 2) return 0;
            if (round) {
                if (cursor.length > 1 && static_cast<signed char>(cursor.chars[1]) > '4')
                    value += 1;
                Advance(cursor);
                while (cursor.length != 0 && isdigit(static_cast<unsigned char>(*cursor.chars)))
                    Advance(cursor);
            } else {
                Advance(cursor);
                while (cursor.length != 0 && *cursor.chars == '0')
                    Advance(cursor);
            }
            if (cursor.length != 0) {
                if (!(delimiter != 0 && *cursor.chars == delimiter) && !IsSpace(*cursor.chars))
                    return 0;
                Advance(cursor);
            }
            break;
        }
        char lowered = static_cast<char>(tolower(static_cast<unsigned char>(character)));
        if (base == 16 && lowered >= 'a' && lowered <= 'f') {
            value = value * 16 + static_cast<uint32_t>(lowered - 'a' + 10);
            Advance(cursor);
            continue;
        }
        return 0;
    }
    SkipSpaces(cursor);
    r_done = true;
    int32_t result = static_cast<int32_t>(value);
    return negative ? static_cast<int32_t>(0u - value) : result;
}

double QVUtilParseReal(
    QVCharRange& x_cursor, char delimiter, bool& r_done, QVLeadingZero leading_zero)
{
    QVCharRange start = x_cursor;
    int32_t integer = QVUtilParseInteger(
        x_cursor, delimiter, r_done, QVIntegerFraction::ZerosOnly, leading_zero);
    if (r_done) return integer;
    x_cursor = start;
    QVCharRange& cursor = x_cursor;
    SkipSpaces(cursor);
    if (cursor.length == 0) return integer;
    if (cursor.length > 1) {
        char second = cursor.chars[1];
        if ((second == 'x' || second == 'X')
            && (cursor.length == 2 || !isxdigit(static_cast<unsigned char>(cursor.chars[2]))))
            return integer;
        if (second == '+' || second == '-') return integer;
    }
    char buffer[384];
    uint32_t count = cursor.length < 383 ? cursor.length : 383;
    memcpy(buffer, cursor.chars, count);
    buffer[count] = '\0';
    char* end = nullptr;
    double value = strtod(buffer, &end);
    if (end == buffer) return integer;
    Advance(cursor, static_cast<uint32_t>(end - buffer));
    SkipSpaces(cursor);
    if (cursor.length != 0 && delimiter != 0 && *cursor.chars == delimiter) Advance(cursor);
    r_done = true;
    return value;
}

namespace {

// The bytes of native text as a range to parse.
QVCharRange RangeOf(const std::string& text)
{
    return QVCharRange(text.data(), static_cast<uint32_t>(text.size()));
}

// Reads count integers separated by commas; every number but the last must
// leave text behind, and the last must leave none.
bool ReadIntegerList(
    QVCharRange cursor, int32_t* r_values, uint32_t count, QVIntegerFraction fraction)
{
    for (uint32_t index = 0; index < count; index++) {
        bool last = index + 1 == count;
        bool done = false;
        r_values[index]
            = QVUtilParseInteger(cursor, last ? 0 : ',', done, fraction, QVLeadingZero::Decimal);
        if (!done || (last ? cursor.length != 0 : cursor.length == 0)) return false;
    }
    return true;
}

bool StringToIntegers(
    QVStringRef string, int32_t* r_values, uint32_t count, QVIntegerFraction fraction)
{
    std::string text;
    return QVUtilNativeText(string, text) && ReadIntegerList(RangeOf(text), r_values, count, fraction);
}

} // namespace

bool QVUtilStringToInt16(QVStringRef string, int16_t& r_value)
{
    int32_t value = 0;
    if (!StringToIntegers(string, &value, 1, QVIntegerFraction::Round)) return false;
    r_value = static_cast<int16_t>(value);
    return true;
}

bool QVUtilStringToUInt16(QVStringRef string, uint16_t& r_value)
{
    int32_t value = 0;
    if (!StringToIntegers(string, &value, 1, QVIntegerFraction::Round)) return false;
    r_value = static_cast<uint16_t>(value);
    return true;
}

bool QVUtilStringToInt32(QVStringRef string, int32_t& r_value)
{
    return StringToIntegers(string, &r_value, 1, QVIntegerFraction::ZerosOnly);
}

bool QVUtilStringToUInt32(QVStringRef string, uint32_t& r_value)
{
    int32_t value = 0;
    if (!StringToIntegers(string, &value, 1, QVIntegerFraction::ZerosOnly)) return false;
    r_value = static_cast<uint32_t>(value);
    return true;
}

bool QVUtilStringToPoint(QVStringRef string, int16_t& r_x, int16_t& r_y)
{
    int32_t values[2];
    if (!StringToIntegers(string, values, 2, QVIntegerFraction::Round)) return false;
    r_x = static_cast<int16_t>(values[0]);
    r_y = static_cast<int16_t>(values[1]);
    return true;
}

bool QVUtilStringToRectangle(
    QVStringRef string, int16_t& r_left, int16_t& r_top, int16_t& r_right, int16_t& r_bottom)
{
    std::string text;
    return QVUtilNativeText(string, text)
        && QVCharRangeToRectangle(RangeOf(text), r_left, r_top, r_right, r_bottom);
}

bool QVUtilStringToRectangle32(
    QVStringRef string, int32_t& r_left, int32_t& r_top, int32_t& r_right, int32_t& r_bottom)
{
    int32_t values[4];
    if (!StringToIntegers(string, values, 4, QVIntegerFraction::Round)) return false;
    r_left = values[0];
    r_top = values[1];
    r_right = values[2];
    r_bottom = values[3];
    return true;
}

bool QVUtilStringToTwoIntegers(QVStringRef string, int32_t& r_first, int32_t& r_second)
{
    int32_t values[2];
    if (!StringToIntegers(string, values, 2, QVIntegerFraction::Round)) return false;
    r_first = values[0];
    r_second = values[1];
    return true;
}

bool QVUtilStringToInt16Quad(QVStringRef string, int16_t (&r_values)[4])
{
    int32_t values[4];
    if (!StringToIntegers(string, values, 4, QVIntegerFraction::Round)) return false;
    for (uint32_t index = 0; index < 4; index++)
        r_values[index] = static_cast<int16_t>(values[index]);
    return true;
}

bool QVUtilStringToPointList(QVStringRef string, QVExecPoint*& r_points, uint32_t& r_count)
{
    r_points = nullptr;
    r_count = 0;
    std::string text;
    if (!QVUtilNativeText(string, text)) return false;
    if (text.empty()) return true;
    size_t lines = 1;
    for (size_t offset = 0; offset + 1 < text.size(); offset++)
        lines += text[offset] == '\n' ? 1 : 0;
    void* block = nullptr;
    if (!QVMemoryNewArray(lines, sizeof(QVExecPoint), &block)) return false;
    auto* points = static_cast<QVExecPoint*>(block);
    size_t start = 0;
    for (size_t index = 0; index < lines; index++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        int32_t values[2];
        QVCharRange line(text.data() + start, static_cast<uint32_t>(end - start));
        bool read = ReadIntegerList(line, values, 2, QVIntegerFraction::Round);
        points[index].x = read ? static_cast<int16_t>(values[0]) : INT16_MIN;
        points[index].y = read ? static_cast<int16_t>(values[1]) : INT16_MIN;
        start = end + 1;
    }
    r_points = points;
    r_count = static_cast<uint32_t>(lines);
    return true;
}

bool QVCharRangeToInteger(const QVCharRange& range, int32_t& r_value)
{
    return ReadIntegerList(range, &r_value, 1, QVIntegerFraction::ZerosOnly);
}

bool QVCharRangeToInt16(const QVCharRange& range, int16_t& r_value)
{
    int32_t value = 0;
    if (!ReadIntegerList(range, &value, 1, QVIntegerFraction::Round)) return false;
    r_value = static_cast<int16_t>(value);
    return true;
}

bool QVCharRangeToRectangle(
    const QVCharRange& range, int16_t& r_left, int16_t& r_top, int16_t& r_right, int16_t& r_bottom)
{
    int32_t values[4];
    if (!ReadIntegerList(range, values, 4, QVIntegerFraction::Round)) return false;
    r_left = static_cast<int16_t>(values[0]);
    r_top = static_cast<int16_t>(values[1]);
    r_right = static_cast<int16_t>(values[2]);
    r_bottom = static_cast<int16_t>(values[3]);
    return true;
}

void QVUtilTrimTrailingZeros(char* text, uint16_t maximum_decimals, uint16_t minimum_decimals)
{
    if (maximum_decimals == 0) return;
    char* point = strchr(text, '.');
    if (point == nullptr) return;
    size_t length = strlen(text);
    size_t decimals = length - static_cast<size_t>(point + 1 - text);
    while (decimals > minimum_decimals && text[length - 1] == '0') {
        text[--length] = '\0';
        decimals -= 1;
    }
    if (decimals == 0) *point = '\0';
}

uint32_t QVUtilFormatReal(char* buffer, double number, uint16_t width, uint16_t maximum_decimals,
    uint16_t minimum_decimals)
{
    if (number < 0 && number >= -2.220446049250313e-15) number = 0;
    int printed = snprintf(buffer, kQVFormatRealBufferSize, "%0*.*f", static_cast<int>(width),
        static_cast<int>(maximum_decimals), number);
    if (printed < 0) {
        buffer[0] = '\0';
        return 0;
    }
    QVUtilTrimTrailingZeros(buffer, maximum_decimals, minimum_decimals);
    // A minus sign in front of nothing but zeros is dropped.
    if (buffer[0] == '-') {
        const char* rest = buffer + 1;
        while (*rest == '0' || *rest == '.')
            rest++;
        if (*rest == '\0' || *rest == 'e') memmove(buffer, buffer + 1, strlen(buffer));
    }
    return static_cast<uint32_t>(strlen(buffer));
}

bool QVCharRangeFirstIndexOf(
    const QVCharRange& needle, const QVCharRange& haystack, uint32_t& r_offset, bool case_sensitive)
{
    if (needle.length == 0 || haystack.length == 0 || needle.length > haystack.length) return false;
    char first = QVNativeCharLowercase(needle.chars[0]);
    for (uint32_t offset = 0; offset + needle.length <= haystack.length; offset++) {
        const char* at = haystack.chars + offset;
        bool matches = case_sensitive ? memcmp(at, needle.chars, needle.length) == 0
                                      : QVNativeCharLowercase(*at) == first
                && QVUtilCharsCompareCaseless(at, needle.chars, needle.length) == 0;
        if (matches) {
            r_offset = offset;
            return true;
        }
    }
    return false;
}

void QVCharRangeCopyLowered(char* buffer, const QVCharRange& range)
{
    for (uint32_t index = 0; index < range.length; index++)
        buffer[index] = QVNativeCharLowercase(range.chars[index]);
}

bool QVCharRangeSplitLines(
    const QVCharRange& range, QVCharRangeLine*& r_lines, uint16_t& r_count, bool utf16)
{
    uint32_t unit = utf16 ? 2 : 1;
    uint32_t length = utf16 ? range.length & ~1u : range.length;
    auto IsLineFeed = [&](uint32_t at) {
        if (!utf16) return range.chars[at] == '\n';
        uint16_t code;
        memcpy(&code, range.chars + at, 2);
        return code == 10;
    };
    uint32_t count = 1;
    for (uint32_t at = 0; at + unit < length; at += unit)
        if (IsLineFeed(at)) count += 1;
    if (count > UINT16_MAX) return false;
    QVCharRangeLine* lines = nullptr;
    if (!QVMemoryAllocate(sizeof(QVCharRangeLine) * count, reinterpret_cast<void**>(&lines)))
        return false;
    uint32_t line = 0;
    uint32_t start = 0;
    for (uint32_t at = 0; at + unit < length; at += unit) {
        if (IsLineFeed(at)) {
            lines[line++] = { range.chars + start, at - start };
            start = at + unit;
        }
    }
    uint32_t end = length;
    if (end >= unit && end - unit >= start && IsLineFeed(end - unit)) end -= unit;
    lines[line] = { range.chars + start, end - start };
    r_lines = lines;
    r_count = static_cast<uint16_t>(count);
    return true;
}

bool QVUtilArrayResize(void** x_array, uint32_t old_count, uint32_t new_count, size_t element_size)
{
    void* grown = nullptr;
    if (!QVMemoryAllocate(size_t(new_count) * element_size, &grown)) return false;
    size_t kept = (old_count < new_count ? old_count : new_count) * element_size;
    if (kept != 0 && *x_array != nullptr)
        memcpy(grown, *x_array, kept);
    else
        kept = 0;
    memset(static_cast<char*>(grown) + kept, 0, size_t(new_count) * element_size - kept);
    QVMemoryDeallocate(*x_array);
    *x_array = grown;
    return true;
}

namespace {

const char* TypeWord(uint32_t type_code)
{
    switch (type_code) {
    case 41:
        return "stack";
    case 43:
        return "audioclip";
    case 44:
        return "videoclip";
    case 45:
        return "background";
    case 46:
        return "card";
    case 48:
        return "group";
    case 50:
        return "button";
    case 53:
        return "scrollbar";
    case 54:
        return "image";
    case 55:
        return "graphic";
    case 56:
        return "EPS";
    case 57:
        return "magnifier";
    case 58:
        return "colorPalette";
    case 59:
        return "widget";
    case 60:
        return "field";
    default:
        return "";
    }
}

} // namespace

bool QVUtilMatchObjectName(QVNameRef candidate, uint32_t type_code, QVNameRef object_name)
{
    if (QVNameIsEmpty(candidate) || QVNameIsEmpty(object_name)) return false;
    if (QVNameIsEqualToCaseless(candidate, object_name)) return true;
    std::string text;
    std::string name;
    if (!QVUtilNativeText(QVNameGetString(candidate), text)
        || !QVUtilNativeText(QVNameGetString(object_name), name))
        return false;
    auto text_length = static_cast<uint32_t>(text.size());
    auto name_length = static_cast<uint32_t>(name.size());
    const char* quote = static_cast<const char*>(memchr(text.data(), '"', text_length));
    if (quote == nullptr) return false;
    uint32_t q = static_cast<uint32_t>(quote - text.data());
    if (text_length - q - 1 < name_length + 1) return false;
    if (QVUtilCharsCompareCaseless(quote + 1, name.data(), name_length) != 0
        || quote[1 + name_length] != '"')
        return false;
    const char* word = TypeWord(type_code);
    uint32_t word_length = static_cast<uint32_t>(strlen(word));
    return word_length <= q && QVUtilCharsCompareCaseless(text.data(), word, word_length) == 0;
}

void QVUtilSnapToGrid(int16_t* x_coordinate)
{
    if (QVGridFlag == 0 || QVGridSize == 0) return;
    int32_t value = *x_coordinate;
    *x_coordinate = static_cast<int16_t>(((value + QVGridSize / 2) / QVGridSize) * QVGridSize);
}

float QVUtilRoundFloat(float value)
{
    return value >= 0 ? floorf(value + 0.5f) : ceilf(value - 0.5f);
}
