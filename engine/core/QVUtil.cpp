// Caseless native comparison and the engine's text forms of numbers and values.

#include "QVUtil.h"

#include "QVEngineGlobals.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>
#include <string.h>

int QVUtilCharsCompareCaseless(const char* a, const char* b, size_t n)
{
    const uint8_t* lowered = QVUtilNativeLowercaseTable();
    for (size_t index = 0; index < n; index++) {
        int lowered_a = lowered[static_cast<unsigned char>(a[index])];
        int lowered_b = lowered[static_cast<unsigned char>(b[index])];
        if (lowered_a != lowered_b) return lowered_a - lowered_b;
    }
    return 0;
}

namespace {

// Trims the formatted text in place and answers its new length.
size_t TrimRealText(char* text, size_t length, uint16_t minimum_decimals)
{
    char* point = static_cast<char*>(memchr(text, '.', length));
    if (point != nullptr) {
        size_t decimals = length - static_cast<size_t>(point + 1 - text);
        while (decimals > minimum_decimals && text[length - 1] == '0') {
            length -= 1;
            decimals -= 1;
        }
        if (decimals == 0) length -= 1; // the point itself
    }
    if (length > 1 && text[0] == '-') {
        bool only_zeros = true;
        for (size_t index = 1; index < length && only_zeros; index++)
            only_zeros = text[index] == '0' || text[index] == '.';
        if (only_zeros) {
            memmove(text, text + 1, length - 1);
            length -= 1;
        }
    }
    return length;
}

// Whole numbers below this magnitude convert to an integer exactly, so their
// digits can be written without the C library's formatter.
constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53
// The widest field and the most decimals that the integer form writes in its
// buffer; anything wider goes through the formatter.
constexpr uint16_t kIntegerFormMaximumField = 64;
constexpr size_t kIntegerFormBufferSize = 3 * kIntegerFormMaximumField;

// Writes what "%0*.*f" and the trimming give for a whole number, without the
// formatter: the sign, zeros up to the field width, the digits, then the point
// and as many zero decimals as the minimum asks for. Answers the length, or 0
// when the number or the format is outside the form it handles.
size_t FormatWholeNumber(char* text, double number, uint16_t width, uint16_t maximum_decimals,
    uint16_t minimum_decimals)
{
    if (!(number > -kExactIntegerLimit && number < kExactIntegerLimit)
        || number != static_cast<double>(static_cast<int64_t>(number))
        || width > kIntegerFormMaximumField || maximum_decimals > kIntegerFormMaximumField)
        return 0;
    bool negative = number < 0;
    uint64_t magnitude = negative ? static_cast<uint64_t>(-static_cast<int64_t>(number))
                                  : static_cast<uint64_t>(number);
    // The digits, last first, two at a time while there are two.
    static constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324"
                                          "25262728293031323334353637383940414243444546474849"
                                          "50515253545556575859606162636465666768697071727374"
                                          "75767778798081828384858687888990919293949596979899";
    char digits[24];
    size_t digit_count = 0;
    while (magnitude >= 100) {
        uint64_t pair = magnitude % 100;
        magnitude /= 100;
        digits[digit_count++] = kDigitPairs[2 * pair + 1];
        digits[digit_count++] = kDigitPairs[2 * pair];
    }
    if (magnitude >= 10) {
        digits[digit_count++] = kDigitPairs[2 * magnitude + 1];
        digits[digit_count++] = kDigitPairs[2 * magnitude];
    } else {
        digits[digit_count++] = static_cast<char>('0' + magnitude);
    }
    // The field's length as printed, before trimming, decides the padding.
    size_t printed = (negative ? 1 : 0) + digit_count + (maximum_decimals > 0 ? 1 + maximum_decimals : 0);
    size_t padding = width > printed ? width - printed : 0;
    size_t length = 0;
    if (negative) text[length++] = '-';
    for (size_t index = 0; index < padding; index++)
        text[length++] = '0';
    while (digit_count > 0)
        text[length++] = digits[--digit_count];
    uint16_t decimals = minimum_decimals < maximum_decimals ? minimum_decimals : maximum_decimals;
    if (decimals > 0) {
        text[length++] = '.';
        for (uint16_t index = 0; index < decimals; index++)
            text[length++] = '0';
    }
    return length;
}

} // namespace

namespace {

// Values this close below zero print as zero (never as "-0").
double PrintedValue(double number)
{
    return number >= -2.220446049250313e-15 && number <= 0.0 ? 0.0 : number;
}

} // namespace

size_t QVUtilRealToWholeNumberText(double number, uint16_t width, uint16_t maximum_decimals,
    uint16_t minimum_decimals, char (&r_text)[kQVUtilWholeNumberTextSize])
{
    static_assert(kQVUtilWholeNumberTextSize >= kIntegerFormBufferSize);
    return FormatWholeNumber(r_text, PrintedValue(number), width, maximum_decimals, minimum_decimals);
}

bool QVUtilRealIsPlainWholeNumber(double number, uint16_t width, uint16_t maximum_decimals,
    uint16_t minimum_decimals, int64_t& r_integer)
{
    // As FormatWholeNumber: no decimals, and a field no wider than the
    // shortest text it prints (one digit, then the point and the decimals
    // it counts), so no padding.
    double printed = PrintedValue(number);
    uint32_t shortest = 1u + (maximum_decimals > 0 ? 1u + maximum_decimals : 0u);
    if (!(printed > -kExactIntegerLimit && printed < kExactIntegerLimit)
        || printed != static_cast<double>(static_cast<int64_t>(printed))
        || maximum_decimals > kIntegerFormMaximumField || width > shortest
        || (minimum_decimals > 0 && maximum_decimals > 0))
        return false;
    r_integer = static_cast<int64_t>(printed);
    return true;
}

bool QVUtilRealToString(double number, uint16_t width, uint16_t maximum_decimals,
    uint16_t minimum_decimals, QVStringRef* r_string)
{
    double printed = PrintedValue(number);
    char whole[kQVUtilWholeNumberTextSize];
    size_t whole_length = FormatWholeNumber(whole, printed, width, maximum_decimals, minimum_decimals);
    if (whole_length != 0) {
        QVStringRef string = nullptr;
        if (!QVStringCreateWithNativeChars(whole, static_cast<uint32_t>(whole_length), &string))
            return false;
        QVStringSetNumericValue(string, number);
        *r_string = string;
        return true;
    }
    int needed = snprintf(
        nullptr, 0, "%0*.*f", static_cast<int>(width), static_cast<int>(maximum_decimals), printed);
    if (needed < 0) return false;
    char* text = nullptr;
    if (!QVMemoryNewArray(static_cast<size_t>(needed) + 1, 1, reinterpret_cast<void**>(&text)))
        return false;
    snprintf(text, static_cast<size_t>(needed) + 1, "%0*.*f", static_cast<int>(width),
        static_cast<int>(maximum_decimals), printed);
    size_t length = TrimRealText(text, static_cast<size_t>(needed), minimum_decimals);
    QVStringRef string = nullptr;
    bool created = QVStringCreateWithNativeChars(text, static_cast<uint32_t>(length), &string);
    QVMemoryDeleteArray(text);
    if (!created) return false;
    QVStringSetNumericValue(string, number);
    *r_string = string;
    return true;
}

bool QVUtilValueToString(QVValueRef value, QVStringRef* r_string)
{
    if (value == nullptr) {
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeBoolean:
        *r_string = QVValueRetain(value == kQVTrue ? kQVTrueString : kQVFalseString);
        return true;
    case kQVValueTypeCodeNumber:
        return QVUtilRealToString(
            QVNumberFetchAsReal(static_cast<QVNumberRef>(value)), 8, 6, 0, r_string);
    case kQVValueTypeCodeName:
        *r_string = QVValueRetain(QVNameGetString(static_cast<QVNameRef>(value)));
        return true;
    case kQVValueTypeCodeString:
        return QVStringCopy(static_cast<QVStringRef>(value), r_string);
    case kQVValueTypeCodeData: {
        auto data = static_cast<QVDataRef>(value);
        return QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(QVDataGetBytePtr(data)), QVDataGetLength(data),
            r_string);
    }
    default:
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
}

QVRectangle QVUtilRectangleTransform(const QVRectangle& rect, const QVGAffineTransform& transform)
{
    return QVUtilFloatRectToRectangleOuter(
        QVGAffineTransformMapRect(transform, QVUtilRectangleToFloatRect(rect)));
}
