// Comparisons and type tests.

#include "QVValueComparisons.h"

#include "QVDateTime.h"
#include "QVExecContext.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <cmath>

namespace {

// Ten times the double-precision machine epsilon.
constexpr double kTolerance = kQVEngineRealTolerance;

// Null, a string of length 0 and a name of length 0 count as empty; any other type does not,
// whatever it holds.
bool IsEmptyText(QVValueRef value)
{
    uint32_t code = QVValueGetTypeCode(value);
    if (code == kQVValueTypeCodeNull) return true;
    if (code == kQVValueTypeCodeString)
        return QVStringGetLength(static_cast<QVStringRef>(value)) == 0;
    if (code == kQVValueTypeCodeName)
        return QVStringGetLength(QVNameGetString(static_cast<QVNameRef>(value))) == 0;
    return false;
}

// Arrays and booleans are refused before any conversion. Empty text depends on the caller: for
// ordering it reads as 0, so "" sorts below 1, while for equality it is no number, so "" and 0 are
// compared as the texts "" and "0" and differ.
bool AsNumber(QVExecContext& context, QVValueRef value, bool equality, double& r_real)
{
    uint32_t code = QVValueGetTypeCode(value);
    if (code == kQVValueTypeCodeArray || code == kQVValueTypeCodeBoolean) return false;
    if (IsEmptyText(value)) {
        if (equality) return false;
        r_real = 0;
        return true;
    }
    bool converted = false;
    context.TryConvertToReal(value, r_real, converted);
    return converted;
}

// Equal counts are tested first, which is why walking only the left array is enough. Each element
// pair goes back through QVEngineEvalIsEqualTo, so nested arrays recurse and numbers inside get
// the usual tolerance. A key that is absent on the right, or a pair that cannot be compared, makes
// the arrays unequal.
bool ArraysAreEqual(QVExecContext& context, QVArrayRef left, QVArrayRef right)
{
    if (QVArrayGetCount(left) != QVArrayGetCount(right)) return false;
    bool case_sensitive = context.IsCaseSensitive();
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef element = nullptr;
    while (QVArrayIterate(left, &iterator, &key, &element)) {
        QVValueRef other = nullptr;
        if (!QVArrayFetchValue(right, case_sensitive, key, &other) || other == nullptr)
            return false;
        bool equal = false;
        if (!QVEngineEvalIsEqualTo(context, element, other, equal) || !equal) return false;
    }
    return true;
}

// The finite test is needed because truncating an infinity gives the same infinity, which would
// otherwise pass as an integer.
bool IsInteger(double real)
{
    return std::isfinite(real) && std::trunc(real) == real;
}

// Comma-separated integers, exactly the count.
bool IsIntegerList(QVExecContext& context, QVValueRef value, uint32_t count)
{
    QVStringRef text = nullptr;
    // A value with no text form just fails the type test, so the conversion's error is dropped
    // rather than left pending.
    if (!context.ConvertToString(value, text)) {
        QVErrorReset();
        return false;
    }
    uint32_t length = QVStringGetLength(text);
    uint32_t start = 0;
    uint32_t found = 0;
    bool good = true;
    // The index runs up to and including the length, so the end of the text closes the last part
    // as a comma would. For "10,20" parts close at index 2 and at index 5, giving found = 2. The
    // loop stops at the first part that is not an integer.
    for (uint32_t index = 0; index <= length && good; index++) {
        if (index < length && QVStringGetCharAtIndex(text, index) != u',') continue;
        QVStringRef part = nullptr;
        double real = 0;
        bool converted = false;
        // If the substring cannot be made, converted stays false and the whole list is rejected.
        if (QVStringCopySubstring(text, QVRange { start, index - start }, &part)) {
            context.TryConvertToReal(part, real, converted);
            QVValueRelease(part);
        }
        good = converted && IsInteger(real);
        found++;
        start = index + 1;
    }
    QVValueRelease(text);
    return good && found == count;
}

} // namespace

// The allowance scales with the smaller magnitude, about 2.2e-15 of it: 0.1 + 0.2 and 0.3 differ
// by about 5.6e-17 where about 6.7e-16 is allowed, so they are equal. Below the tolerance itself
// the allowance becomes absolute, since a relative one would shrink to nothing next to 0. The a ==
// b test also settles equal infinities, whose difference is NaN; NaN equals nothing, itself
// included.
bool QVEngineRealsAreEqual(double a, double b)
{
    double smaller = std::fmin(std::fabs(a), std::fabs(b));
    double difference = std::fabs(a - b);
    if (a == b) return true;
    if (smaller < kTolerance) return difference <= kTolerance;
    return difference <= kTolerance * smaller;
}

namespace {

// A typed operand as AsNumber reads its boxed value. Data is left to the
// full comparison, which compares two data values bytewise for equality.
bool ExecValueAsNumber(
    QVExecContext& context, const QVExecValue& value, bool equality, double& r_real)
{
    switch (value.type) {
    case kQVExecValueTypeUInt:
        r_real = value.uintValue;
        return true;
    case kQVExecValueTypeInt:
        r_real = value.intValue;
        return true;
    case kQVExecValueTypeDouble:
        r_real = value.doubleValue;
        return true;
    case kQVExecValueTypeFloat:
        r_real = value.floatValue;
        return true;
    case kQVExecValueTypeValue:
    case kQVExecValueTypeString:
    case kQVExecValueTypeName:
    case kQVExecValueTypeNumber:
        // A null reference is no number here even for ordering; QVEngineCompareValues is where
        // null turns into the empty string.
        return value.valueRef != nullptr
            && QVValueGetTypeCode(value.valueRef) != kQVValueTypeCodeData
            && AsNumber(context, value.valueRef, equality, r_real);
    default:
        return false;
    }
}

} // namespace

bool QVEngineCompareAsNumbers(QVExecContext& context, const QVExecValue& left,
    const QVExecValue& right, bool equality, int32_t& r_order)
{
    double a = 0;
    double b = 0;
    // The right operand is not converted when the left is no number, and r_order is written only
    // after both have been read.
    if (!ExecValueAsNumber(context, left, equality, a)
        || !ExecValueAsNumber(context, right, equality, b))
        return false;
    r_order = QVEngineOrderReals(a, b);
    return true;
}

bool QVEngineCompareValues(
    QVExecContext& context, QVValueRef left, QVValueRef right, bool equality, int32_t& r_order)
{
    // Null stands for the empty string from here on, so it equals "" and orders as 0 against a
    // number.
    if (left == nullptr) left = kQVEmptyString;
    if (right == nullptr) right = kQVEmptyString;
    uint32_t left_code = QVValueGetTypeCode(left);
    uint32_t right_code = QVValueGetTypeCode(right);
    // These shortcuts serve equality only, and their 1 means "different", not "greater". An array
    // against a non-array, or data against another type, goes on to the general steps below.
    if (equality) {
        if (left_code == kQVValueTypeCodeArray && right_code == kQVValueTypeCodeArray) {
            r_order = ArraysAreEqual(
                          context, static_cast<QVArrayRef>(left), static_cast<QVArrayRef>(right))
                ? 0
                : 1;
            return true;
        }
        if (left_code == kQVValueTypeCodeData && right_code == kQVValueTypeCodeData) {
            r_order = QVDataIsEqualTo(static_cast<QVDataRef>(left), static_cast<QVDataRef>(right))
                ? 0
                : 1;
            return true;
        }
    }
    double a = 0;
    double b = 0;
    // Numbers take precedence over text, so "10" orders after 9 although its first character sorts
    // lower. With a NaN on either side neither test holds and the order is 1.
    if (AsNumber(context, left, equality, a) && AsNumber(context, right, equality, b)) {
        r_order = QVEngineRealsAreEqual(a, b) ? 0 : (a < b ? -1 : 1);
        return true;
    }
    // One operand that is no number sends both to text, so 5 against "abc" compares "5" with
    // "abc".
    QVStringRef left_text = nullptr;
    QVStringRef right_text = nullptr;
    if (!context.ConvertToString(left, left_text)) {
        QVErrorReset();
        return false;
    }
    // The left text is already owned at this point and has to be released on this exit too.
    if (!context.ConvertToString(right, right_text)) {
        QVErrorReset();
        QVValueRelease(left_text);
        return false;
    }
    QVStringCompareOption options = context.GetStringOptions();
    if (equality)
        r_order = QVStringIsEqualTo(left_text, right_text, options) ? 0 : 1;
    else
        r_order = QVStringCompareTo(left_text, right_text, options);
    QVValueRelease(left_text);
    QVValueRelease(right_text);
    return true;
}

// r_result is left untouched when the comparison itself fails, so a caller must check the return
// value first.
bool QVEngineEvalIsEqualTo(
    QVExecContext& context, QVValueRef left, QVValueRef right, bool& r_result)
{
    int32_t order = 0;
    if (!QVEngineCompareValues(context, left, right, true, order)) return false;
    r_result = order == 0;
    return true;
}

// The return value says whether the test could be made and r_result holds the answer. A value that
// does not convert normally answers false instead of raising an error.
bool QVEngineEvalIsA(QVExecContext& context, uint32_t type_word, QVValueRef value, bool& r_result)
{
    uint32_t code = QVValueGetTypeCode(value);
    double real = 0;
    switch (type_word) {
    case kQVTypeWordNumber:
        // Passing equality as true keeps empty text from counting as the number 0.
        r_result = code != kQVValueTypeCodeArray && AsNumber(context, value, true, real);
        return true;
    case kQVTypeWordInteger:
        // The value is judged, not its storage: a double 3.0 is an integer here, 3.5 is not.
        r_result = code != kQVValueTypeCodeArray && AsNumber(context, value, true, real)
            && IsInteger(real);
        return true;
    case kQVTypeWordBoolean: {
        QVStringRef text = nullptr;
        r_result = false;
        if (code == kQVValueTypeCodeBoolean) {
            r_result = true;
        } else if (code != kQVValueTypeCodeArray && context.ConvertToString(value, text)) {
            r_result = QVStringIsEqualToCString(text, "true", kQVStringCompareCaseless)
                || QVStringIsEqualToCString(text, "false", kQVStringCompareCaseless);
            QVValueRelease(text);
        }
        // The reset runs on every route because the text conversion above may have failed and left
        // an error behind.
        QVErrorReset();
        return true;
    }
    case kQVTypeWordArray:
        // An empty array answers false here, while QVEngineEvalIsStrictly accepts it.
        r_result
            = code == kQVValueTypeCodeArray && QVArrayGetCount(static_cast<QVArrayRef>(value)) != 0;
        return true;
    case kQVTypeWordPoint:
        r_result = code != kQVValueTypeCodeArray && IsIntegerList(context, value, 2);
        return true;
    case kQVTypeWordRectangle:
        r_result = code != kQVValueTypeCodeArray && IsIntegerList(context, value, 4);
        return true;
    case kQVTypeWordAscii: {
        QVStringRef text = nullptr;
        r_result = false;
        if (code != kQVValueTypeCodeArray && context.ConvertToString(value, text)) {
            // Empty text passes, as the loop finds no character to reject; otherwise the first
            // code of 128 or above ends the scan.
            r_result = true;
            uint32_t length = QVStringGetLength(text);
            for (uint32_t index = 0; index < length && r_result; index++)
                r_result = QVStringGetCharAtIndex(text, index) < 128;
            QVValueRelease(text);
        }
        QVErrorReset();
        return true;
    }
    case kQVTypeWordColor: {
        QVExecColor color {};
        bool converted = false;
        r_result = code != kQVValueTypeCodeArray
            && context.TryConvertToColor(value, color, converted) && converted;
        return true;
    }
    case kQVTypeWordDate:
        r_result = false;
        // An array is answered false without consulting the date code. For other values that
        // code's own success or failure is returned.
        return code == kQVValueTypeCodeArray || QVDatesEvalIsADate(context, value, r_result);
    default:
        return false;
    }
}

// Nothing is converted, so the string "5" is strictly a string and not an integer. A null pointer
// is treated like the null value, and an unlisted type word answers false.
bool QVEngineEvalIsStrictly(uint32_t type_word, QVValueRef value)
{
    uint32_t code = value == nullptr ? uint32_t(kQVValueTypeCodeNull) : QVValueGetTypeCode(value);
    switch (type_word) {
    case kQVTypeWordNothing:
        return code == kQVValueTypeCodeNull;
    case kQVTypeWordBoolean:
        return code == kQVValueTypeCodeBoolean;
    case kQVTypeWordInteger:
        return code == kQVValueTypeCodeNumber && QVNumberIsInteger(static_cast<QVNumberRef>(value));
    case kQVTypeWordReal:
        return code == kQVValueTypeCodeNumber
            && !QVNumberIsInteger(static_cast<QVNumberRef>(value));
    case kQVTypeWordString:
        return code == kQVValueTypeCodeString || code == kQVValueTypeCodeName;
    case kQVTypeWordBinaryString:
        return code == kQVValueTypeCodeData;
    case kQVTypeWordArray:
        return code == kQVValueTypeCodeArray;
    default:
        return false;
    }
}

bool QVEngineEvalIsWithin(const QVExecPoint& point, const QVExecRectangle& rectangle)
{
    // The far edges are computed in int32_t and excluded: left 10 with width 5 contains x from 10
    // to 14 but not 15. A width or height of 0 contains no point.
    int32_t right = int32_t(rectangle.left) + rectangle.width;
    int32_t bottom = int32_t(rectangle.top) + rectangle.height;
    return point.x >= rectangle.left && point.x < right && point.y >= rectangle.top
        && point.y < bottom;
}
