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

} // namespace

bool QVUtilRealToString(double number, uint16_t width, uint16_t maximum_decimals,
    uint16_t minimum_decimals, QVStringRef* r_string)
{
    double printed = number;
    if (printed >= -2.220446049250313e-15 && printed <= 0.0) printed = 0.0;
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
