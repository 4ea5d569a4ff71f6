// The conversions of the execution context between typed values and
// foundation values, and the typed evaluations built on them.

#include "QVExecContext.h"

#include "QVDebugger.h"
#include "QVExpression.h"
#include "QVNativeStack.h"
#include "QVParameter.h"
#include "QVScriptErrorNumbers.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVAutoValue.h"
#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVSystemServices.h"
#include "QVUtil.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVList.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringSplit.h"
#include "QVValue.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <charconv>
#include <string>

namespace {

// Numbers beyond the integer's range saturate at its ends, so that a range
// check after the conversion refuses them instead of seeing whatever bits a
// wrapped conversion would leave. Not-a-number is 0.
int32_t RoundToInteger(double number)
{
    // NaN is the one double unequal to itself. It has to be caught first, because both range
    // comparisons below are false for it and it would reach lround.
    if (number != number) return 0;
    // The limits lie half a unit outside the range because lround takes halves away from zero:
    // -2147483648.5 would round to -2147483649, which no longer fits, while 2147483647.4 still
    // passes both checks and rounds to 2147483647.
    if (number <= static_cast<double>(INT32_MIN) - 0.5) return INT32_MIN;
    if (number >= static_cast<double>(INT32_MAX) + 0.5) return INT32_MAX;
    // Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<int32_t>(lround(number));
}

// The unsigned counterpart of RoundToInteger: negative numbers become 0 and large ones stop at
// UINT32_MAX, so the cast at the end only sees values that fit.
uint32_t RoundToUnsigned(double number)
{
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // takes this branch and gives 0.
    if (!(number >= 0)) return 0;
    // From 4294967294.5 upwards the rounded result is UINT32_MAX or more, so the limit is returned
    // before adding 0.5 can push the cast out of range.
    if (number >= static_cast<double>(UINT32_MAX) - 0.5) return UINT32_MAX;
    return static_cast<uint32_t>(number + 0.5);
}

// Reads the member that the type names. Any type other than the two integers and float is read as
// a double, so callers must pass a numeric value. Every 32-bit integer and every float is exact in
// a double, so nothing is lost here.
double NumericToDouble(const QVExecValue& value)
{
    switch (value.type) {
    case kQVExecValueTypeUInt:
        return value.uintValue;
    case kQVExecValueTypeInt:
        return value.intValue;
    case kQVExecValueTypeFloat:
        return value.floatValue;
    default:
        return value.doubleValue;
    }
}

// Writes a number as the target type, rounding and saturating for the integer types. The old
// contents of r_target are overwritten without a release, so a caller whose target still holds a
// reference must release it first, as ConvertToNumberOrArray does.
void StoreDouble(double number, QVExecValueType target, QVExecValue& r_target)
{
    // Cleared before the number is written, not after, so that the number is the last payload
    // stored and no old pointer is left beside it.
    r_target.valueRef = nullptr;
    switch (target) {
    case kQVExecValueTypeUInt:
        r_target.uintValue = RoundToUnsigned(number);
        break;
    case kQVExecValueTypeInt:
        r_target.intValue = RoundToInteger(number);
        break;
    case kQVExecValueTypeFloat:
        r_target.floatValue = static_cast<float>(number);
        break;
    // Any other target is stored as a double but still labelled with the target passed in, so the
    // target must be a numeric type.
    default:
        r_target.doubleValue = number;
        break;
    }
    r_target.type = target;
}

// The string form of a name or string value, borrowed; null for others.
QVStringRef TextOf(QVValueRef value)
{
    // Null gives null, so a caller that may hold null, or a value that is neither string nor name,
    // has to test the result before using it as a string.
    if (value == nullptr) return nullptr;
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeString:
        return static_cast<QVStringRef>(value);
    case kQVValueTypeCodeName:
        return QVNameGetString(static_cast<QVNameRef>(value));
    default:
        return nullptr;
    }
}

// Integers separated by commas, with optional spaces around each.
bool ParseIntegers(QVStringRef string, uint32_t count, int32_t* r_values)
{
    // The characters are copied to a plain char buffer because strtod needs terminated text. A
    // character of 128 or more cannot belong to a number list, so it refuses the whole string at
    // once.
    uint32_t length = QVStringGetLength(string);
    std::string text;
    text.reserve(length);
    for (uint32_t index = 0; index < length; index++) {
        QVChar c = QVStringGetCharAtIndex(string, index);
        if (c >= 128) return false;
        text += static_cast<char>(c);
    }
    const char* cursor = text.c_str();
    for (uint32_t index = 0; index < count; index++) {
        while (*cursor == ' ' || *cursor == '\t')
            cursor++;
        char* end = nullptr;
        // Each item is read as a real and rounded afterwards, so "1.5, 20" with a count of 2 gives
        // 2 and 20. An item beyond the integer range saturates in RoundToInteger.
        double number = strtod(cursor, &end);
        // strtod leaves end at the start when it finds no number, which is how an empty string or
        // the gap in "1,,2" is refused.
        if (end == cursor) return false;
        cursor = end;
        while (*cursor == ' ' || *cursor == '\t')
            cursor++;
        // A comma is required between items but not taken after the last one, so the trailing
        // comma of "10,20," is left over and fails the final test.
        if (index + 1 < count) {
            if (*cursor != ',') return false;
            cursor++;
        }
        // Items are stored as they are read. When a later item fails, the earlier ones have
        // already been written, so callers use r_values only after a true result.
        r_values[index] = RoundToInteger(number);
    }
    // All of the text must be used up: "1,2,3" read with a count of 2 fails here instead of
    // dropping the 3.
    return *cursor == '\0';
}

// Tells a value with no content from one that has some. Numbers and booleans take the default
// branch, so 0 and false count as content. ConvertToArray and ExecValueIsEmpty both build on this.
bool IsEmptyValue(QVValueRef value)
{
    if (value == nullptr) return true;
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
        return true;
    case kQVValueTypeCodeString:
        return QVStringGetLength(static_cast<QVStringRef>(value)) == 0;
    case kQVValueTypeCodeName:
        return QVNameIsEmpty(static_cast<QVNameRef>(value));
    case kQVValueTypeCodeData:
        return QVDataIsEmpty(static_cast<QVDataRef>(value));
    case kQVValueTypeCodeArray:
        return QVArrayIsEmpty(static_cast<QVArrayRef>(value));
    default:
        return false;
    }
}

} // namespace

// Converts between numeric types and leaves the source empty. Between the two integer types the
// bits are kept; every other pair goes through a double, with the rounding and saturation of
// StoreDouble.
void QVExecConvertNumeric(QVExecValue& x_source, QVExecValueType target, QVExecValue& r_target)
{
    // The source is copied and cleared before the target is written, so x_source and r_target may
    // be the same object.
    QVExecValue source = x_source;
    x_source = QVExecValueMakeNone();
    // Taking this pair through a double would saturate. The cast keeps the bit pattern instead, so
    // 4294967295 becomes -1 and not 2147483647.
    if (source.type == kQVExecValueTypeUInt && target == kQVExecValueTypeInt) {
        r_target.valueRef = nullptr;
        r_target.intValue = static_cast<int32_t>(source.uintValue);
        r_target.type = target;
        return;
    }
    // The reverse of the case above: -1 becomes 4294967295, where RoundToUnsigned would have given
    // 0.
    if (source.type == kQVExecValueTypeInt && target == kQVExecValueTypeUInt) {
        r_target.valueRef = nullptr;
        r_target.uintValue = static_cast<uint32_t>(source.intValue);
        r_target.type = target;
        return;
    }
    StoreDouble(NumericToDouble(source), target, r_target);
}

bool QVExecContext::NumberToString(double number, QVStringRef& r_string)
{
    // These three format members are also what ConvertToName and EvalExprAsKey pass when they
    // write a real as a key. They must stay the same in all three places, or a number's text and
    // the key made from it would differ.
    return QVUtilRealToString(
        number, m_numberFormatWidth, m_numberFormatTrailing, m_numberFormatForce, &r_string);
}

bool QVExecContext::FormatReal(double number, QVStringRef& r_string)
{
    return NumberToString(number, r_string);
}

bool QVExecFormatUnsigned(uint32_t number, QVStringRef& r_string)
{
    return QVStringFormat(&r_string, "%u", number);
}

bool QVExecFormatInteger(int32_t number, QVStringRef& r_string)
{
    return QVStringFormat(&r_string, "%d", number);
}

// Writes the high byte of each channel, which undoes the multiplication by 257 in
// TryConvertToColor: 128 is stored as 32896, and 32896 >> 8 is 128 again.
bool QVExecFormatColor(const QVExecColor& color, QVStringRef& r_string)
{
    return QVStringFormat(&r_string, "%d,%d,%d", color.red >> 8, color.green >> 8, color.blue >> 8);
}

// Foundation values to foundation values.

bool QVExecContext::ConvertToString(QVValueRef value, QVStringRef& r_string)
{
    // On success the caller owns one reference to r_string, whether the string is new, a shared
    // constant or the value itself. That is why even the constants are retained.
    if (value == nullptr) {
        r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    switch (QVValueGetTypeCode(value)) {
    // An array has no text of its own but does not fail: it reads as the empty string, just as
    // null does.
    case kQVValueTypeCodeNull:
    case kQVValueTypeCodeArray:
        r_string = QVValueRetain(kQVEmptyString);
        return true;
    case kQVValueTypeCodeBoolean:
        // Booleans are compared by identity, so any reference other than kQVTrue reads as false.
        r_string = QVValueRetain(value == kQVTrue ? kQVTrueString : kQVFalseString);
        return true;
    case kQVValueTypeCodeNumber: {
        auto number = static_cast<QVNumberRef>(value);
        // Integers are written with plain "%d" and do not follow the number format, which applies
        // to reals only.
        if (QVNumberIsInteger(number)) {
            int32_t integer = QVNumberFetchAsInteger(number);
            if (!QVExecFormatInteger(integer, r_string)) return false;
            // Remembers the number on its text, so that a later ConvertToReal or StringToNumeric
            // finds it there and need not parse the digits again.
            QVStringSetNumericValue(r_string, integer);
            return true;
        }
        return NumberToString(QVNumberFetchAsReal(number), r_string);
    }
    case kQVValueTypeCodeName:
        r_string = QVValueRetain(QVNameGetString(static_cast<QVNameRef>(value)));
        return true;
    case kQVValueTypeCodeString:
        r_string = QVValueRetain(static_cast<QVStringRef>(value));
        return true;
    case kQVValueTypeCodeData: {
        auto data = static_cast<QVDataRef>(value);
        // The bytes are taken one for one as native characters; the length is passed along, so the
        // data needs no terminator.
        return QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(QVDataGetBytePtr(data)), QVDataGetLength(data),
            &r_string);
    }
    case kQVValueTypeCodeList:
        return QVListCopyAsString(static_cast<QVListRef>(value), &r_string);
    default:
        return false;
    }
}

// ConvertToString may hand back the value itself or the shared empty string. Editing those in
// place would change them for every other holder, so a mutable copy is made.
bool QVExecContext::ConvertToMutableString(QVValueRef value, QVStringRef& r_string)
{
    QVStringRef string = nullptr;
    if (!ConvertToString(value, string)) return false;
    return QVStringMutableCopyAndRelease(string, &r_string);
}

// A number is returned as it is, so an integer stays an integer. Anything else goes through
// ConvertToReal and comes back as a real number value, even when the text was "5".
bool QVExecContext::ConvertToNumber(QVValueRef value, QVNumberRef& r_number)
{
    double real = 0;
    if (value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeNumber) {
        r_number = QVValueRetain(static_cast<QVNumberRef>(value));
        return true;
    }
    if (!ConvertToReal(value, real)) return false;
    return QVNumberCreateWithReal(real, &r_number);
}

// Null and empty text read as 0, not as an error. Booleans, arrays and lists fail. Code that must
// tell "nothing given" from 0 has to test before converting, as EvalExprAsNonEmpty does.
bool QVExecContext::ConvertToReal(QVValueRef value, double& r_real)
{
    if (value == nullptr) {
        r_real = 0;
        return true;
    }
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
        r_real = 0;
        return true;
    case kQVValueTypeCodeNumber:
        r_real = QVNumberFetchAsReal(static_cast<QVNumberRef>(value));
        return true;
    case kQVValueTypeCodeString:
    case kQVValueTypeCodeName: {
        QVStringRef string = TextOf(value);
        if (QVStringGetLength(string) == 0) {
            r_real = 0;
            return true;
        }
        // A number already remembered on the string is returned without looking at the octal
        // setting, which restricts what may be remembered below.
        if (QVStringGetNumericValue(string, &r_real)) return true;
        bool octals = GetConvertOctals();
        if (!QVTypeConvertStringToReal(string, &r_real, octals)) return false;
        // Remembered only when octal reading is off. The setting can change how a text is read,
        // and a number kept from an octal reading would later be returned even with the setting
        // off.
        if (!octals) QVStringSetNumericValue(string, r_real);
        return true;
    }
    case kQVValueTypeCodeData:
        return QVTypeConvertDataToReal(static_cast<QVDataRef>(value), &r_real, GetConvertOctals());
    default:
        return false;
    }
}

bool QVExecContext::ConvertToInteger(QVValueRef value, int32_t& r_integer)
{
    if (value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeNumber
        && QVNumberIsInteger(static_cast<QVNumberRef>(value))) {
        r_integer = QVNumberFetchAsInteger(static_cast<QVNumberRef>(value));
        return true;
    }
    double real = 0;
    if (!ConvertToReal(value, real)) return false;
    r_integer = RoundToInteger(real);
    return true;
}

// Always goes through a real, so a value of -5 gives 0. This differs from QVExecConvertNumeric,
// where a typed integer of -5 keeps its bits and becomes a large unsigned number.
bool QVExecContext::ConvertToUnsignedInteger(QVValueRef value, uint32_t& r_integer)
{
    double real = 0;
    if (!ConvertToReal(value, real)) return false;
    r_integer = RoundToUnsigned(real);
    return true;
}

bool QVExecContext::ConvertToBoolean(QVValueRef value, QVBooleanRef& r_boolean)
{
    bool flag = false;
    if (!ConvertToBool(value, flag)) return false;
    r_boolean = QVValueRetain(flag ? kQVTrue : kQVFalse);
    return true;
}

// Accepts a boolean, or the words "true" and "false" in any letter case. Null, numbers, empty text
// and any other word fail, so neither 1 nor 0 is read as a truth value here.
bool QVExecContext::ConvertToBool(QVValueRef value, bool& r_bool)
{
    if (value == nullptr) return false;
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeBoolean:
        r_bool = value == kQVTrue;
        return true;
    case kQVValueTypeCodeString:
    case kQVValueTypeCodeName: {
        QVStringRef string = TextOf(value);
        if (QVStringIsEqualToCString(string, "true", kQVStringCompareCaseless)) {
            r_bool = true;
            return true;
        }
        if (QVStringIsEqualToCString(string, "false", kQVStringCompareCaseless)) {
            r_bool = false;
            return true;
        }
        return false;
    }
    case kQVValueTypeCodeData: {
        QVAutoString string;
        if (!ConvertToString(value, string.Out())) return false;
        // Data is turned into a string and tested again. The second call sees a string, so the
        // recursion goes one level deep at most.
        return ConvertToBool(string, r_bool);
    }
    default:
        return false;
    }
}

// The returned name is owned by the caller. The text that a number gives here decides which array
// element it reaches, so EvalExprAsKey has to follow the same rules.
bool QVExecContext::ConvertToName(QVValueRef value, QVNameRef& r_name)
{
    if (value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeName) {
        r_name = QVValueRetain(static_cast<QVNameRef>(value));
        return true;
    }
    // Numbers are the common keys: their text is written in place, exactly as
    // ConvertToString writes it, and the name is looked up from it, so a key
    // that exists costs no string.
    if (value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeNumber) {
        auto number = static_cast<QVNumberRef>(value);
        char text[kQVUtilWholeNumberTextSize];
        size_t length = 0;
        if (QVNumberIsInteger(number)) {
            // to_chars writes no terminator; the length is the distance from the start of the
            // buffer to the returned end, which is 3 for -42.
            length = size_t(std::to_chars(text, text + sizeof text, QVNumberFetchAsInteger(number)).ptr - text);
        } else {
            length = QVUtilRealToWholeNumberText(QVNumberFetchAsReal(number), m_numberFormatWidth,
                m_numberFormatTrailing, m_numberFormatForce, text);
        }
        // A length of 0 means that the real has no whole-number text under the current format. It
        // then falls through to the general path, which makes a string first.
        if (length != 0) return QVNameCreateWithNativeChars(text, uint32_t(length), &r_name);
    }
    QVStringRef string = nullptr;
    if (!ConvertToString(value, string)) return false;
    return QVNameCreateAndRelease(string, &r_name);
}

// Data is shared by reference; any other value is taken through its text, so null and arrays give
// the data made from an empty string.
bool QVExecContext::ConvertToData(QVValueRef value, QVDataRef& r_data)
{
    if (value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeData) {
        r_data = QVValueRetain(static_cast<QVDataRef>(value));
        return true;
    }
    QVAutoString string;
    if (!ConvertToString(value, string.Out())) return false;
    return QVDataConvertStringToData(string, &r_data);
}

// Empty values become the empty array in both modes. For a value that has content but is not an
// array, strict makes the difference: it fails when strict, and otherwise gives the empty array.
bool QVExecContext::ConvertToArray(QVValueRef value, bool strict, QVArrayRef& r_array)
{
    if (value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeArray) {
        r_array = QVValueRetain(static_cast<QVArrayRef>(value));
        return true;
    }
    // This test also takes care of null, so the type code below is asked of a real value only.
    if (IsEmptyValue(value)) {
        r_array = QVValueRetain(kQVEmptyArray);
        return true;
    }
    if (strict) return false;
    // Any other value stands for the empty array; the text of a number or a
    // name (an array's key, say) need not be made only to be dropped.
    QVValueTypeCode code = QVValueGetTypeCode(value);
    // The remaining kinds are still converted and the text thrown away, so that a value with no
    // string form fails instead of quietly becoming an empty array.
    if (code != kQVValueTypeCodeNumber && code != kQVValueTypeCodeName) {
        QVAutoString string;
        if (!ConvertToString(value, string.Out())) return false;
    }
    r_array = QVValueRetain(kQVEmptyArray);
    return true;
}

// Takes the text of the value: "A" gives 65 and empty text gives the zero character. More than one
// character, or a character above 255, fails.
bool QVExecContext::ConvertToChar(QVValueRef value, char& r_char)
{
    QVAutoString string;
    if (!ConvertToString(value, string.Out())) return false;
    uint32_t length = QVStringGetLength(string);
    // The character is read only when there is exactly one, so empty text never indexes into the
    // string.
    QVChar c = length == 1 ? QVStringGetCharAtIndex(string, 0) : 0;
    if (length > 1 || c > 255) return false;
    r_char = static_cast<char>(c);
    return true;
}

// Always returns true; the outcome is in r_converted alone. Whatever error the attempt raised is
// reset, and r_point is written only on success, so a caller can try a point and go on with
// something else.
bool QVExecContext::TryConvertToPoint(QVValueRef value, QVExecPoint& r_point, bool& r_converted)
{
    QVAutoString string;
    int32_t values[2];
    r_converted = ConvertToString(value, string.Out()) && ParseIntegers(string, 2, values);
    QVErrorReset();
    if (r_converted) {
        r_point.x = static_cast<int16_t>(values[0]);
        r_point.y = static_cast<int16_t>(values[1]);
    }
    return true;
}

// Turns the outcome flag into the return value. The return value of TryConvertToPoint is ignored
// because it is true even when nothing was converted.
bool QVExecContext::ConvertToPoint(QVValueRef value, QVExecPoint& r_point)
{
    bool converted = false;
    TryConvertToPoint(value, r_point, converted);
    return converted;
}

// The text holds left, top, right and bottom, while the structure holds a width and a height:
// "10,20,110,70" gives left 10, top 20, width 100 and height 50. As with points, the result is
// always true and r_converted tells the outcome.
bool QVExecContext::TryConvertToRectangle(
    QVValueRef value, QVExecRectangle& r_rectangle, bool& r_converted)
{
    QVAutoString string;
    int32_t values[4];
    r_converted = ConvertToString(value, string.Out()) && ParseIntegers(string, 4, values);
    QVErrorReset();
    if (r_converted) {
        r_rectangle.left = static_cast<int16_t>(values[0]);
        r_rectangle.top = static_cast<int16_t>(values[1]);
        r_rectangle.width = static_cast<uint16_t>(values[2] - values[0]);
        r_rectangle.height = static_cast<uint16_t>(values[3] - values[1]);
    }
    return true;
}

bool QVExecContext::ConvertToRectangle(QVValueRef value, QVExecRectangle& r_rectangle)
{
    bool converted = false;
    TryConvertToRectangle(value, r_rectangle, converted);
    if (!converted) return false;
    // The sizes are stored unsigned, so they are read back as signed to find an inverted
    // rectangle. For "10,10,5,20" the width is 5 - 10 = -5, stored as 65531, and becomes 1.
    // TryConvertToRectangle leaves such sizes as they are.
    if (static_cast<int16_t>(r_rectangle.width) <= 0) r_rectangle.width = 1;
    if (static_cast<int16_t>(r_rectangle.height) <= 0) r_rectangle.height = 1;
    return true;
}

// A colour: with a screen, any form its colour parser reads ("r,g,b", a
// palette index, "#" hexadecimal or a colour name); without one, three
// channel values from 0 to 255.
bool QVExecContext::TryConvertToColor(QVValueRef value, QVExecColor& r_color, bool& r_converted)
{
    // Set first, because the early return for a value without a string form relies on it.
    r_converted = false;
    QVAutoString string;
    if (!ConvertToString(value, string.Out())) {
        QVErrorReset();
        return true;
    }
    if (QVScreen* screen = QVScreenGet()) {
        // The parser fills a local colour, so r_color keeps its old contents when the text is not
        // a colour.
        QVColor color {};
        r_converted = screen->ParseColorNoName(string, color);
        if (r_converted) {
            r_color.red = color.red;
            r_color.green = color.green;
            r_color.blue = color.blue;
        }
    } else {
        int32_t values[3] = { 0, 0, 0 };
        r_converted = ParseIntegers(string, 3, values);
        // The flag is carried through each test, so a failed parse stays failed whatever the array
        // holds. A channel of 300 is refused, not clamped, and a huge one arrives saturated at
        // 2147483647 and is refused as well.
        for (int32_t channel : values)
            r_converted = r_converted && channel >= 0 && channel <= 255;
        if (r_converted) {
            // Multiplying by 257 spreads 0 to 255 evenly over 0 to 65535: 255 * 257 = 65535.
            // QVExecFormatColor takes the high byte to get the original value back.
            r_color.red = static_cast<uint16_t>(values[0] * 257);
            r_color.green = static_cast<uint16_t>(values[1] * 257);
            r_color.blue = static_cast<uint16_t>(values[2] * 257);
        }
    }
    QVErrorReset();
    return true;
}

bool QVExecContext::ConvertToColor(QVValueRef value, QVExecColor& r_color)
{
    bool converted = false;
    TryConvertToColor(value, r_color, converted);
    return converted;
}

// Lets a caller test a value without leaving an error behind: it always returns true, and only
// r_converted tells whether r_integer was set. TryConvertToReal works the same way.
bool QVExecContext::TryConvertToUnsignedInteger(
    QVValueRef value, uint32_t& r_integer, bool& r_converted)
{
    r_converted = ConvertToUnsignedInteger(value, r_integer);
    QVErrorReset();
    return true;
}

bool QVExecContext::TryConvertToReal(QVValueRef value, double& r_real, bool& r_converted)
{
    r_converted = ConvertToReal(value, r_real);
    QVErrorReset();
    return true;
}

// Typed values.

QVValueRef QVExecValueBoxScalarInPlace(QVExecValue& x_value)
{
    QVExecContext context;
    QVValueRef boxed = nullptr;
    if (!context.ExecValueToValue(x_value, boxed)) return kQVEmptyString;
    x_value.valueRef = boxed;
    x_value.type = kQVExecValueTypeValue;
    return boxed;
}

// Takes over the source: it is emptied at once and stays empty on success and on failure. On
// success the caller owns r_value. Scalars become number, boolean or string values, in the text
// forms that the ConvertTo methods read back.
bool QVExecContext::ExecValueToValue(QVExecValue& x_source, QVValueRef& r_value)
{
    QVExecValue source = x_source;
    x_source = QVExecValueMakeNone();
    bool made = true;
    switch (source.type) {
    case kQVExecValueTypeNone:
        QVValueRelease(source.valueRef);
        // A value of no type becomes the null value, so the caller receives a real reference and
        // not a null pointer.
        r_value = QVValueRetain(kQVNull);
        return true;
    case kQVExecValueTypeValue:
    case kQVExecValueTypeBoolean:
    case kQVExecValueTypeString:
    case kQVExecValueTypeName:
    case kQVExecValueTypeData:
    case kQVExecValueTypeArray:
    case kQVExecValueTypeNumber:
        // The reference moves from the source to the result. There is no retain, because the
        // source was emptied above and will not release it.
        r_value = source.valueRef;
        return true;
    case kQVExecValueTypeUInt:
        made = QVNumberCreateWithUnsignedInteger(
            source.uintValue, reinterpret_cast<QVNumberRef*>(&r_value));
        break;
    case kQVExecValueTypeInt:
        made = QVNumberCreateWithInteger(source.intValue, reinterpret_cast<QVNumberRef*>(&r_value));
        break;
    case kQVExecValueTypeDouble:
    case kQVExecValueTypeFloat:
        // Float and double share this branch; NumericToDouble reads whichever member the type
        // names.
        made = QVNumberCreateWithReal(
            NumericToDouble(source), reinterpret_cast<QVNumberRef*>(&r_value));
        break;
    case kQVExecValueTypeBool:
        r_value = QVValueRetain(source.boolValue ? kQVTrue : kQVFalse);
        return true;
    case kQVExecValueTypeChar: {
        auto c = static_cast<QVNativeChar>(source.charValue);
        made = QVStringCreateWithNativeChars(&c, 1, reinterpret_cast<QVStringRef*>(&r_value));
        break;
    }
    case kQVExecValueTypePoint:
        made = QVStringFormat(reinterpret_cast<QVStringRef*>(&r_value), "%d,%d",
            source.pointValue.x, source.pointValue.y);
        break;
    case kQVExecValueTypeColor:
        made = QVExecFormatColor(source.colorValue, reinterpret_cast<QVStringRef&>(r_value));
        break;
    case kQVExecValueTypeRectangle: {
        const QVExecRectangle& rect = source.rectangleValue;
        // Right and bottom are written instead of width and height, to match what
        // TryConvertToRectangle reads: left 10 with width 100 gives a third number of 110.
        made = QVStringFormat(reinterpret_cast<QVStringRef*>(&r_value), "%d,%d,%d,%d", rect.left,
            rect.top, rect.left + rect.width, rect.top + rect.height);
        break;
    }
    default:
        made = false;
        break;
    }
    // The low-level error is dropped and only the status is set. No error number is recorded here;
    // callers such as EvalTyped add the one that fits what they were doing.
    if (!made) {
        QVErrorReset();
        m_status = kQVExecStatusError;
    }
    return made;
}

// Takes over x_value, which is released whether or not the conversion works. r_target is written
// only on success, and then owns its own reference if the target is a reference type.
bool QVExecContext::ValueToExecValue(
    QVValueRef x_value, QVExecValueType target, QVExecValue& r_target)
{
    QVExecValue result = QVExecValueMakeNone();
    result.type = target;
    bool converted = false;
    switch (target) {
    case kQVExecValueTypeValue:
        // Retained because the shared release after the switch drops the reference that was passed
        // in; without this the result would be left holding a reference it does not own.
        result.valueRef = QVValueRetain(x_value);
        converted = true;
        break;
    case kQVExecValueTypeBoolean:
        converted = ConvertToBoolean(x_value, reinterpret_cast<QVBooleanRef&>(result.valueRef));
        break;
    case kQVExecValueTypeString:
        converted = ConvertToString(x_value, reinterpret_cast<QVStringRef&>(result.valueRef));
        break;
    case kQVExecValueTypeName:
        converted = ConvertToName(x_value, reinterpret_cast<QVNameRef&>(result.valueRef));
        break;
    case kQVExecValueTypeData:
        converted = ConvertToData(x_value, reinterpret_cast<QVDataRef&>(result.valueRef));
        break;
    case kQVExecValueTypeArray:
        // Not strict, so a non-empty string asked for as an array gives the empty array and no
        // error. ConvertToNumberOrArray uses the strict form instead.
        converted = ConvertToArray(x_value, false, reinterpret_cast<QVArrayRef&>(result.valueRef));
        break;
    case kQVExecValueTypeNumber:
        converted = ConvertToNumber(x_value, reinterpret_cast<QVNumberRef&>(result.valueRef));
        break;
    case kQVExecValueTypeUInt:
        converted = ConvertToUnsignedInteger(x_value, result.uintValue);
        break;
    case kQVExecValueTypeInt:
        converted = ConvertToInteger(x_value, result.intValue);
        break;
    case kQVExecValueTypeBool:
        converted = ConvertToBool(x_value, result.boolValue);
        break;
    case kQVExecValueTypeDouble:
        converted = ConvertToReal(x_value, result.doubleValue);
        break;
    case kQVExecValueTypeFloat: {
        double real = 0;
        converted = ConvertToReal(x_value, real);
        result.floatValue = static_cast<float>(real);
        break;
    }
    case kQVExecValueTypeChar:
        converted = ConvertToChar(x_value, result.charValue);
        break;
    case kQVExecValueTypePoint:
        converted = ConvertToPoint(x_value, result.pointValue);
        break;
    case kQVExecValueTypeColor:
        converted = ConvertToColor(x_value, result.colorValue);
        break;
    case kQVExecValueTypeRectangle:
        converted = ConvertToRectangle(x_value, result.rectangleValue);
        break;
    default:
        break;
    }
    // Released only after the converters have run, as they borrow the value and retain or create
    // what they return.
    QVValueRelease(x_value);
    if (!converted) {
        QVErrorReset();
        m_status = kQVExecStatusError;
        return false;
    }
    r_target = result;
    return true;
}

// Borrows the string. The number goes through StoreDouble, so the text "-1" asked for as unsigned
// gives 0, although a typed integer of -1 converts by its bits.
bool QVExecContext::StringToNumeric(
    QVStringRef string, QVExecValueType target, QVExecValue& r_target)
{
    double real = 0;
    // The remembered number is tried first, which spares the type checks of ConvertToReal for text
    // that has been read before.
    if (!QVStringGetNumericValue(string, &real) && !ConvertToReal(string, real)) {
        QVErrorReset();
        m_status = kQVExecStatusError;
        return false;
    }
    StoreDouble(real, target, r_target);
    return true;
}

// Takes over x_source on every path, success or failure, so the caller must not release it
// afterwards. The cheap cases come first and the general one last. x_source and r_target must be
// different objects, because the source is cleared or released after the target is written.
bool QVExecContext::ConvertExecValue(
    QVExecValue& x_source, QVExecValueType target, QVExecValue& r_target)
{
    if (x_source.type == target) {
        r_target = x_source;
        x_source = QVExecValueMakeNone();
        return true;
    }
    // Any foundation value is already a value of code 1.
    if (target == kQVExecValueTypeValue && QVExecValueTypeIsValueRef(x_source.type)) {
        r_target = x_source;
        r_target.type = kQVExecValueTypeValue;
        x_source = QVExecValueMakeNone();
        return true;
    }
    // Numbers are converted directly, without creating a number value only to read it back.
    if (QVExecValueTypeIsNumeric(x_source.type) && QVExecValueTypeIsNumeric(target)) {
        QVExecConvertNumeric(x_source, target, r_target);
        return true;
    }
    if ((x_source.type == kQVExecValueTypeString || x_source.type == kQVExecValueTypeName)
        && QVExecValueTypeIsNumeric(target)) {
        // The text is borrowed from the source, so the source may be released only after the
        // number has been read.
        bool converted = StringToNumeric(TextOf(x_source.valueRef), target, r_target);
        QVExecValueRelease(x_source);
        return converted;
    }
    // The general path makes a foundation value and converts that. A point of 10 and 20 asked for
    // as a string becomes "10,20" in the first step and is handed on unchanged in the second.
    QVValueRef value = nullptr;
    if (!ExecValueToValue(x_source, value)) return false;
    return ValueToExecValue(value, target, r_target);
}

// Converts in place to either a double or an array, the two forms it leaves behind. When it fails,
// x_value still holds what it held before and remains the caller's to release.
bool QVExecContext::ConvertToNumberOrArray(QVExecValue& x_value)
{
    switch (x_value.type) {
    case kQVExecValueTypeNone:
        QVExecValueRelease(x_value);
        x_value.doubleValue = 0;
        x_value.type = kQVExecValueTypeDouble;
        return true;
    case kQVExecValueTypeArray:
    case kQVExecValueTypeDouble:
        return true;
    case kQVExecValueTypeUInt:
    case kQVExecValueTypeInt:
    case kQVExecValueTypeFloat:
        // The number is read as an argument before StoreDouble starts to overwrite the same
        // object.
        StoreDouble(NumericToDouble(x_value), kQVExecValueTypeDouble, x_value);
        return true;
    case kQVExecValueTypeBool:
    case kQVExecValueTypeChar:
    case kQVExecValueTypePoint:
    case kQVExecValueTypeColor:
    case kQVExecValueTypeRectangle:
        m_status = kQVExecStatusError;
        return false;
    default:
        break;
    }
    double real = 0;
    // A number is tried before an array, so an empty string becomes 0 and not an empty array. Only
    // a value that does not read as a number goes on to the array test.
    if (ConvertToReal(x_value.valueRef, real)) {
        QVExecValueRelease(x_value);
        StoreDouble(real, kQVExecValueTypeDouble, x_value);
        return true;
    }
    QVErrorReset();
    QVArrayRef array = nullptr;
    // Strict, so that text such as "abc" is an error here. With the lenient form every unreadable
    // text would silently become an empty array.
    if (ConvertToArray(x_value.valueRef, true, array)) {
        // The new array holds its own reference by now, so the old value can be released even when
        // both are the same array.
        QVExecValueRelease(x_value);
        x_value.valueRef = array;
        x_value.type = kQVExecValueTypeArray;
        return true;
    }
    QVErrorReset();
    m_status = kQVExecStatusError;
    return false;
}

// Typed evaluation.

bool QVExecContext::Fail(uint32_t error)
{
    // Returns false so that callers can record an error and leave in one statement.
    Throw(error);
    return false;
}

// Inline in each typed form: "return" and the arguments of every statement
// come through here.
inline bool QVExecContext::EvalTyped(
    QVExpression* expression, QVExecValueType type, uint32_t error, QVExecValue& r_value)
{
    // Emptied first, so the result holds nothing to release on any failing path that returns
    // before a conversion.
    r_value = QVExecValueMakeNone();
    if (expression == nullptr) return Fail(error);
    // Checked before evaluating, since nested expressions come back through here and each level
    // uses native stack. The caller's own error number is replaced by the one for depth.
    if (QVScriptNativeStackExhausted()) return Fail(kQVExecErrorTooDeep);
    // As QVExpression::EvalAs, with the common cases (the node already gives
    // the code, or any foundation value where a value is asked for) taken
    // without a conversion.
    QVExecValue value = QVExecValueMakeNone();
    expression->Eval(*this, value);
    // Eval reports failure through the status, not through a return value. The value may already
    // hold something by then, so it is released before the caller's error is recorded.
    if (HasError()) {
        QVExecValueRelease(value);
        return Fail(error);
    }
    if (value.type == type
        || (type == kQVExecValueTypeValue && QVExecValueTypeIsValueRef(value.type))) {
        QVExecValueAssign(value, r_value);
        // A string or an array accepted where any value is wanted is relabelled as a plain value,
        // so the result always carries the type that was asked for.
        r_value.type = type;
        return true;
    }
    if (!ConvertExecValue(value, type, r_value)) return Fail(error);
    return true;
}

// Each generated method evaluates into a local value and copies one member out after success, so
// r_value keeps its old contents on failure. Callers with a fallback rely on this: they store it
// first and evaluate afterwards.
#define QV_EVAL_TYPED(Member, Type, Code, Read)                                                    \
    bool QVExecContext::Member(QVExpression* expression, uint32_t error, Type& r_value)            \
    {                                                                                              \
        QVExecValue value;                                                                         \
        if (!EvalTyped(expression, Code, error, value)) return false;                              \
        r_value = Read;                                                                            \
        return true;                                                                               \
    }

QV_EVAL_TYPED(EvalExprAsValue, QVValueRef, kQVExecValueTypeValue, value.valueRef)

namespace {

// Whether a value's text is an integer's canonical form, and the integer:
// names know it from when they were made, short texts are read.
bool ValueIsIntegerKey(QVValueRef value, int64_t& r_integer)
{
    // The value must not be null; EvalExprAsKey tests for that before calling.
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeName:
        return QVNameGetInteger(static_cast<QVNameRef>(value), &r_integer);
    case kQVValueTypeCodeString: {
        auto string = static_cast<QVStringRef>(value);
        uint32_t length = QVStringGetLength(string);
        // The limit also guards the fixed buffer below, which has room for exactly that many
        // characters.
        if (length == 0 || length > kQVArrayKeyIntegerTextLimit) return false;
        // Native text is parsed where it lies; only other text is copied out into the buffer.
        if (const QVNativeChar* native = QVStringGetNativeCharPtr(string))
            return QVArrayKeyParseNativeChars(native, length, &r_integer);
        QVChar chars[kQVArrayKeyIntegerTextLimit];
        QVStringGetChars(string, 0, length, chars);
        return QVArrayKeyParseChars(chars, length, &r_integer);
    }
    default:
        return false;
    }
}

} // namespace

// Gives the key in one of two forms. If the key could be worked out here, r_key holds it and
// r_value stays null. Otherwise r_value holds a reference that the caller owns and still has to
// turn into a key. The opening checks repeat those of EvalTyped, because this method needs the
// value in its original type.
bool QVExecContext::EvalExprAsKey(
    QVExpression* expression, uint32_t error, QVValueRef& r_value, QVArrayKey& r_key)
{
    r_value = nullptr;
    r_key.bits = 0;
    QVExecValue value = QVExecValueMakeNone();
    if (expression == nullptr) return Fail(error);
    if (QVScriptNativeStackExhausted()) return Fail(kQVExecErrorTooDeep);
    expression->Eval(*this, value);
    if (HasError()) {
        QVExecValueRelease(value);
        return Fail(error);
    }
    if (value.type == kQVExecValueTypeInt) {
        r_key = QVArrayKeyFromInteger(value.intValue);
        return true;
    }
    // The text is the one ConvertToName gives the number value that
    // ExecValueToValue would make: the number format's whole-number form for
    // a real. When that form is a whole number's plain decimal text, the key
    // is the integer itself.
    if (value.type == kQVExecValueTypeDouble || value.type == kQVExecValueTypeFloat) {
        double number = NumericToDouble(value);
        int64_t integer = 0;
        // This shortcut makes no text at all: a real 3 whose text would be "3" gives the integer
        // key 3, the same key as the integer 3.
        if (QVUtilRealIsPlainWholeNumber(number, m_numberFormatWidth, m_numberFormatTrailing,
                m_numberFormatForce, integer)) {
            r_key = QVArrayKeyFromInteger(integer);
            return true;
        }
        char text[kQVUtilWholeNumberTextSize];
        size_t length = QVUtilRealToWholeNumberText(number, m_numberFormatWidth,
            m_numberFormatTrailing, m_numberFormatForce, text);
        // The real has a whole-number text that the shortcut did not accept. It is parsed once
        // more as an integer and otherwise becomes a name. With a length of 0 the number falls
        // through to the end, is made into a number value and is returned in r_value.
        if (length != 0) {
            int64_t integer = 0;
            if (QVArrayKeyParseNativeChars(text, uint32_t(length), &integer)) {
                r_key = QVArrayKeyFromInteger(integer);
                return true;
            }
            QVNameRef name = nullptr;
            if (QVNameCreateWithNativeChars(text, uint32_t(length), &name)) {
                r_key = QVArrayKeyFromName(name);
                return true;
            }
            // As a key that cannot be converted: the error the script sees is the key's.
            QVErrorReset();
            return Fail(error);
        }
    }
    if (QVExecValueTypeIsValueRef(value.type)) {
        int64_t integer = 0;
        // A number value's text is the one ConvertToName writes for it.
        bool number_key = false;
        if (value.valueRef != nullptr && QVValueGetTypeCode(value.valueRef) == kQVValueTypeCodeNumber) {
            auto number = static_cast<QVNumberRef>(value.valueRef);
            // A number held as a value follows the same rules as the typed numbers above, so 5
            // reaches the same element in either form.
            if (QVNumberIsInteger(number)) {
                integer = QVNumberFetchAsInteger(number);
                number_key = true;
            } else {
                number_key = QVUtilRealIsPlainWholeNumber(QVNumberFetchAsReal(number),
                    m_numberFormatWidth, m_numberFormatTrailing, m_numberFormatForce, integer);
            }
        }
        // Names and strings with integer text join the numbers here, so the text "12" and the
        // number 12 give the same key. The null test must come first, since ValueIsIntegerKey
        // reads the type code.
        if (value.valueRef != nullptr && (number_key || ValueIsIntegerKey(value.valueRef, integer))) {
            // An integer key needs no reference, so the value is released before returning.
            QVExecValueRelease(value);
            r_key = QVArrayKeyFromInteger(integer);
            return true;
        }
        // The reference moves to the caller and is therefore not released here.
        r_value = value.valueRef;
        return true;
    }
    QVExecValue converted;
    // Types that are neither handled above nor references, such as bool or point, are made into a
    // value for the caller to look up. The conversion takes over the evaluated value even when it
    // fails.
    if (!ConvertExecValue(value, kQVExecValueTypeValue, converted)) return Fail(error);
    r_value = converted.valueRef;
    return true;
}
// In the forms that give a reference, the caller receives the evaluated value's own reference and
// has to release it. The scalar forms copy a member and leave nothing to release.
QV_EVAL_TYPED(EvalExprAsBooleanValue, QVBooleanRef, kQVExecValueTypeBoolean,
    static_cast<QVBooleanRef>(value.valueRef))
QV_EVAL_TYPED(
    EvalExprAsString, QVStringRef, kQVExecValueTypeString, static_cast<QVStringRef>(value.valueRef))
QV_EVAL_TYPED(
    EvalExprAsName, QVNameRef, kQVExecValueTypeName, static_cast<QVNameRef>(value.valueRef))
QV_EVAL_TYPED(
    EvalExprAsData, QVDataRef, kQVExecValueTypeData, static_cast<QVDataRef>(value.valueRef))
QV_EVAL_TYPED(
    EvalExprAsArray, QVArrayRef, kQVExecValueTypeArray, static_cast<QVArrayRef>(value.valueRef))
QV_EVAL_TYPED(
    EvalExprAsNumber, QVNumberRef, kQVExecValueTypeNumber, static_cast<QVNumberRef>(value.valueRef))
QV_EVAL_TYPED(EvalExprAsUnsignedInteger, uint32_t, kQVExecValueTypeUInt, value.uintValue)
QV_EVAL_TYPED(EvalExprAsInteger, int32_t, kQVExecValueTypeInt, value.intValue)
QV_EVAL_TYPED(EvalExprAsBool, bool, kQVExecValueTypeBool, value.boolValue)
QV_EVAL_TYPED(EvalExprAsReal, double, kQVExecValueTypeDouble, value.doubleValue)
QV_EVAL_TYPED(EvalExprAsChar, char, kQVExecValueTypeChar, value.charValue)
QV_EVAL_TYPED(EvalExprAsPoint, QVExecPoint, kQVExecValueTypePoint, value.pointValue)
QV_EVAL_TYPED(EvalExprAsColor, QVExecColor, kQVExecValueTypeColor, value.colorValue)
QV_EVAL_TYPED(EvalExprAsRectangle, QVExecRectangle, kQVExecValueTypeRectangle, value.rectangleValue)

#undef QV_EVAL_TYPED

bool QVExecContext::EvalOptionalExprAsValue(
    QVExpression* expression, QVValueRef fallback, uint32_t error, QVValueRef& r_value)
{
    if (expression != nullptr) return EvalExprAsValue(expression, error, r_value);
    // The fallback is retained so that the caller releases r_value in the same way whether it came
    // from the script or from the fallback.
    r_value = QVValueRetain(fallback);
    return true;
}

bool QVExecContext::EvalOptionalExprAsString(
    QVExpression* expression, QVStringRef fallback, uint32_t error, QVStringRef& r_value)
{
    if (expression != nullptr) return EvalExprAsString(expression, error, r_value);
    r_value = QVValueRetain(fallback);
    return true;
}

bool QVExecContext::EvalOptionalExprAsStringOrNull(
    QVExpression* expression, uint32_t error, QVStringRef& r_value)
{
    // Set to null before evaluating, so r_value is null both when the expression is missing and
    // when its evaluation fails; only the return value tells the two apart.
    r_value = nullptr;
    return expression == nullptr || EvalExprAsString(expression, error, r_value);
}

bool QVExecContext::EvalOptionalExprAsNameOrNull(
    QVExpression* expression, uint32_t error, QVNameRef& r_value)
{
    r_value = nullptr;
    return expression == nullptr || EvalExprAsName(expression, error, r_value);
}

bool QVExecContext::EvalExprAsMutableString(
    QVExpression* expression, uint32_t error, QVStringRef& r_value)
{
    QVStringRef string = nullptr;
    if (!EvalExprAsString(expression, error, string)) return false;
    // The evaluated string may be shared with a variable or a constant, so the caller gets a copy
    // it can edit. If the copy fails, its low-level error is replaced by the caller's error
    // number.
    if (!QVStringMutableCopyAndRelease(string, &r_value)) {
        QVErrorReset();
        return Fail(error);
    }
    return true;
}

// Always succeeds: a missing expression, a failed evaluation and a failed conversion all give the
// empty array. It calls EvalAs directly and not EvalTyped, which would record an error through
// Fail.
bool QVExecContext::EvalExprAsArrayOrEmpty(QVExpression* expression, QVArrayRef& r_value)
{
    QVExecValue value = QVExecValueMakeNone();
    if (expression != nullptr && expression->EvalAs(*this, kQVExecValueTypeArray, value)) {
        r_value = static_cast<QVArrayRef>(value.valueRef);
        return true;
    }
    // Clears the status left by a failed evaluation; otherwise the next HasError test would stop a
    // statement that is meant to go on.
    m_status = kQVExecStatusNormal;
    r_value = QVValueRetain(kQVEmptyArray);
    return true;
}

// The optional forms of the reference codes: the fallback (retained, or
// null) when there is no expression.
#define QV_EVAL_OPTIONAL(Member, Required, Type)                                                   \
    bool QVExecContext::Member(                                                                    \
        QVExpression* expression, Type fallback, uint32_t error, Type& r_value)                    \
    {                                                                                              \
        if (expression != nullptr) return Required(expression, error, r_value);                    \
        r_value = fallback != nullptr ? static_cast<Type>(QVValueRetain(fallback)) : nullptr;      \
        return true;                                                                               \
    }
// The variant without a fallback argument. The result is set to null first, so a failed evaluation
// also leaves null behind.
#define QV_EVAL_OPTIONAL_OR_NULL(Member, Required, Type)                                           \
    bool QVExecContext::Member(QVExpression* expression, uint32_t error, Type& r_value)            \
    {                                                                                              \
        r_value = nullptr;                                                                         \
        return expression == nullptr || Required(expression, error, r_value);                      \
    }

QV_EVAL_OPTIONAL(EvalOptionalExprAsBooleanValue, EvalExprAsBooleanValue, QVBooleanRef)
QV_EVAL_OPTIONAL(EvalOptionalExprAsName, EvalExprAsName, QVNameRef)
QV_EVAL_OPTIONAL(EvalOptionalExprAsData, EvalExprAsData, QVDataRef)
QV_EVAL_OPTIONAL_OR_NULL(EvalOptionalExprAsDataOrNull, EvalExprAsData, QVDataRef)
QV_EVAL_OPTIONAL(EvalOptionalExprAsArray, EvalExprAsArray, QVArrayRef)
QV_EVAL_OPTIONAL_OR_NULL(EvalOptionalExprAsArrayOrNull, EvalExprAsArray, QVArrayRef)
QV_EVAL_OPTIONAL(EvalOptionalExprAsNumber, EvalExprAsNumber, QVNumberRef)

#undef QV_EVAL_OPTIONAL
#undef QV_EVAL_OPTIONAL_OR_NULL

bool QVExecContext::EvalOptionalExprAsChar(
    QVExpression* expression, char fallback, uint32_t error, char& r_value)
{
    // The fallback is stored first and replaced only by a successful evaluation, so it is still
    // there after a failure. The unsigned, integer, bool and real forms further down do the same.
    r_value = fallback;
    return expression == nullptr || EvalExprAsChar(expression, error, r_value);
}

// The scalar forms that point at the script's value, or at the fallback
// (usually null: the script gave none).
#define QV_EVAL_OPTIONAL_POINTER(Member, Required, Type)                                           \
    bool QVExecContext::Member(QVExpression* expression, Type* fallback, uint32_t error,           \
        Type& r_storage, Type*& r_value)                                                           \
    {                                                                                              \
        r_value = fallback;                                                                        \
        if (expression == nullptr) return true;                                                    \
        if (!Required(expression, error, r_storage)) return false;                                 \
        r_value = &r_storage;                                                                      \
        return true;                                                                               \
    }

// On success r_value points into r_storage, so the caller must keep that storage alive for as long
// as it uses the pointer. With no expression r_storage is not written at all, and only r_value may
// be read.
QV_EVAL_OPTIONAL_POINTER(EvalOptionalExprAsPoint, EvalExprAsPoint, QVExecPoint)
QV_EVAL_OPTIONAL_POINTER(EvalOptionalExprAsColor, EvalExprAsColor, QVExecColor)
QV_EVAL_OPTIONAL_POINTER(EvalOptionalExprAsRectangle, EvalExprAsRectangle, QVExecRectangle)

#undef QV_EVAL_OPTIONAL_POINTER

bool QVExecContext::EvalOptionalExprAsColorLenient(QVExpression* expression,
    QVExecColor* fallback, uint32_t error, QVExecColor& r_storage, QVExecColor*& r_value)
{
    if (EvalOptionalExprAsColor(expression, fallback, error, r_storage, r_value)) return true;
    // The error line stays; the statement goes on without a colour.
    m_status = kQVExecStatusNormal;
    // Null even when a fallback was given: the fallback stands for a missing expression, not for
    // one that failed.
    r_value = nullptr;
    return true;
}

bool QVExecContext::EvalOptionalExprAsUnsignedInteger(
    QVExpression* expression, uint32_t fallback, uint32_t error, uint32_t& r_value)
{
    r_value = fallback;
    return expression == nullptr || EvalExprAsUnsignedInteger(expression, error, r_value);
}

bool QVExecContext::EvalOptionalExprAsInteger(
    QVExpression* expression, int32_t fallback, uint32_t error, int32_t& r_value)
{
    r_value = fallback;
    return expression == nullptr || EvalExprAsInteger(expression, error, r_value);
}

bool QVExecContext::EvalOptionalExprAsBool(
    QVExpression* expression, bool fallback, uint32_t error, bool& r_value)
{
    r_value = fallback;
    return expression == nullptr || EvalExprAsBool(expression, error, r_value);
}

bool QVExecContext::EvalOptionalExprAsReal(
    QVExpression* expression, double fallback, uint32_t error, double& r_value)
{
    r_value = fallback;
    return expression == nullptr || EvalExprAsReal(expression, error, r_value);
}

namespace {

// True for a missing value, or an empty one of the value codes.
bool ExecValueIsEmpty(const QVExecValue& value)
{
    // Typed scalars are never empty, so a number 0 or a bool false counts as a value that was
    // given.
    if (value.type == kQVExecValueTypeNone) return true;
    return QVExecValueTypeIsValueRef(value.type) && IsEmptyValue(value.valueRef);
}

} // namespace

bool QVExecContext::EvalExprAsNonEmpty(
    QVExpression* expression, uint32_t error, QVExecValueType type, QVExecValue& r_converted)
{
    QVExecValue value = QVExecValueMakeNone();
    if (expression == nullptr || !EvalExpr(*expression, error, value)) return false;
    // Tested before the conversion, because ConvertToReal turns empty text into 0 and the two
    // could not be told apart afterwards. Empty text thus gives the error, while "0" passes and
    // converts to 0.
    if (ExecValueIsEmpty(value)) {
        QVExecValueRelease(value);
        return Fail(error);
    }
    if (!ConvertExecValue(value, type, r_converted)) return Fail(error);
    return true;
}

bool QVExecContext::EvalExprAsNonEmptyUnsignedInteger(
    QVExpression* expression, uint32_t error, uint32_t& r_value)
{
    // Filled only on success, and then with a plain number, so there is no reference to release.
    // The integer form below relies on the same.
    QVExecValue converted;
    if (!EvalExprAsNonEmpty(expression, error, kQVExecValueTypeUInt, converted)) return false;
    r_value = converted.uintValue;
    return true;
}

bool QVExecContext::EvalExprAsNonEmptyInteger(
    QVExpression* expression, uint32_t error, int32_t& r_value)
{
    QVExecValue converted;
    if (!EvalExprAsNonEmpty(expression, error, kQVExecValueTypeInt, converted)) return false;
    r_value = converted.intValue;
    return true;
}

// Only text equal to "true" in any letter case gives true. Other text, such as "yes" or "1", gives
// false and no error, unlike ConvertToBool, which fails on it. An error arises only when
// evaluation or the conversion to text fails.
bool QVExecContext::EvalExprAsTrueString(QVExpression* expression, uint32_t error, bool& r_value)
{
    if (expression == nullptr) return Fail(error);
    // A chain of "not" recurses here, as EvalExpr would.
    if (QVScriptNativeStackExhausted()) return Fail(kQVExecErrorTooDeep);
    QVExecValue value = QVExecValueMakeNone();
    expression->Eval(*this, value);
    if (HasError()) {
        QVExecValueRelease(value);
        return Fail(error);
    }
    // A condition is most often a comparison, whose bool reads as "true" or
    // "false": its text need not be made.
    if (value.type == kQVExecValueTypeBool) {
        r_value = value.boolValue;
        return true;
    }
    // A string is used as it is. For other types the conversion takes over the evaluated value and
    // fills text, so one reference is held in either case.
    QVExecValue text = value;
    if (value.type != kQVExecValueTypeString
        && !ConvertExecValue(value, kQVExecValueTypeString, text))
        return Fail(error);
    // Takes over that reference and releases it when the method returns, after the comparison.
    QVAutoString string(static_cast<QVStringRef>(text.valueRef));
    r_value = QVStringIsEqualToCString(string, "true", kQVStringCompareCaseless);
    return true;
}

// All five conditions must hold. EvaluateWithRetry asks again after every failed attempt, so a
// change made while the debugger was open, such as the exit flag being set, ends the retries.
bool QVExecDebuggerTakesErrors(const QVExecContext& context)
{
    // Without an object nobody receives "traceError", so nothing could
    // change before a retry; once the debugger asked to stop everything
    // (exit to top), retrying would only repeat the failure.
    return QVDebuggerIsActive() && QVEngineTryDepth < 1 && !g_properties.lock_error_dialogs
        && context.GetObject() != nullptr && !QVExitToTopFlag;
}

namespace {

// Runs the attempt (which records no error) until it succeeds or the
// debugger, when it takes errors, stops asking for another try; then the
// error number is recorded.
template<typename Attempt>
bool EvaluateWithRetry(
    QVExecContext& context, uint16_t line, uint16_t column, uint32_t error, Attempt attempt)
{
    // The attempt may run any number of times, so it must start afresh on each run and write its
    // result only when it succeeds. The error is recorded once, after the last attempt, however
    // many came before.
    for (;;) {
        if (attempt()) return true;
        if (!QVExecDebuggerTakesErrors(context)) break;
        bool again = QVDebuggerBreakOnError(context, line, column, error);
        // Reset before another attempt, since a status left over from the failed one would make
        // HasError report a failure that did not happen this time.
        context.SetStatus(kQVExecStatusNormal);
        if (!again) break;
    }
    context.Throw(error);
    return false;
}

// One evaluation of the expression as the code; it records nothing.
bool AttemptAs(
    QVExecContext& context, QVExpression* expression, QVExecValueType type, QVExecValue& r_value)
{
    // Emptied for each attempt, so nothing from an earlier failed one is taken for a result.
    r_value = QVExecValueMakeNone();
    return expression != nullptr && expression->EvalAs(context, type, r_value);
}

} // namespace

bool QVExecContext::EvalExprAsValueWithRetry(
    QVExpression* expression, uint16_t line, uint16_t column, uint32_t error, QVValueRef& r_value)
{
    // The lambda captures by reference, which works because EvaluateWithRetry runs it before
    // returning and does not keep it. r_value is set only by an attempt that succeeds and then
    // holds a reference owned by the caller.
    return EvaluateWithRetry(*this, line, column, error, [&] {
        QVExecValue value;
        if (!AttemptAs(*this, expression, kQVExecValueTypeValue, value)) return false;
        r_value = value.valueRef;
        return true;
    });
}

bool QVExecContext::EvalExprAsRealWithRetry(
    QVExpression* expression, uint16_t line, uint16_t column, uint32_t error, double& r_value)
{
    return EvaluateWithRetry(*this, line, column, error, [&] {
        QVExecValue value;
        if (!AttemptAs(*this, expression, kQVExecValueTypeDouble, value)) return false;
        r_value = value.doubleValue;
        return true;
    });
}

bool QVExecContext::EvalExprAsTrueStringWithRetry(
    QVExpression* expression, uint16_t line, uint16_t column, uint32_t error, bool& r_value)
{
    return EvaluateWithRetry(*this, line, column, error, [&] {
        QVExecValue value;
        // Asks for text, so a comparison's bool arrives as "true" or "false". As in
        // EvalExprAsTrueString, any other text means false and is not a failure that would be
        // retried.
        if (!AttemptAs(*this, expression, kQVExecValueTypeString, value)) return false;
        r_value = QVStringIsEqualToCString(
            static_cast<QVStringRef>(value.valueRef), "true", kQVStringCompareCaseless);
        // Released here because the comparison result is all that leaves the lambda; each attempt
        // holds its own string.
        QVValueRelease(value.valueRef);
        return true;
    });
}

bool QVExecContext::EvalParameterWithRetry(
    QVParameter& parameter, uint16_t line, uint16_t column, uint32_t error, QVExecValue& r_value)
{
    return EvaluateWithRetry(
        *this, line, column, error, [&] { return parameter.Eval(*this, r_value); });
}

// For a caller whose own evaluation of the parameter has already failed. The first pass reports
// that failure without evaluating again, so the debugger is asked first and the parameter is
// evaluated only if it wants another try. When the debugger takes no errors, the error is simply
// recorded.
bool QVExecContext::RetryParameterAfterFailure(
    QVParameter& parameter, uint16_t line, uint16_t column, uint32_t error, QVExecValue& r_value)
{
    bool first = true;
    return EvaluateWithRetry(*this, line, column, error, [&] {
        if (first) {
            first = false;
            return false;
        }
        return parameter.Eval(*this, r_value);
    });
}

bool QVExecContext::SetVarRefWithRetry(QVVarRef& reference, const QVExecValue& value,
    uint16_t line, uint16_t column, uint32_t error)
{
    return EvaluateWithRetry(*this, line, column, error, [&] {
        QVExecValue copy = QVExecValueMakeNone();
        // Each attempt passes its own copy to the variable, so the caller's value stays intact for
        // a further try.
        QVExecValueCopy(value, copy);
        // Assigning can leave an error status behind even when the call returns true, so both are
        // checked.
        return reference.SetExecValue(*this, copy, kQVVariableModeInto) && !HasError();
    });
}

// Array elements.

namespace {

// The element under the key (borrowed), or null when absent.
QVValueRef FetchElement(QVArrayRef array, QVNameRef key, bool case_sensitive)
{
    QVValueRef element = nullptr;
    // A null array is treated like one without the key. The element is borrowed from the array, so
    // a caller that keeps it needs a reference of its own.
    if (array == nullptr || !QVArrayFetchValue(array, case_sensitive, key, &element))
        return nullptr;
    return element;
}

} // namespace

// A missing key fails in the same way as an element that does not convert: the status is set and
// no error number is recorded. Callers for whom absence is acceptable use the optional readers
// further down.
#define QV_FETCH_ELEMENT(Member, Type, Convert)                                                    \
    bool QVExecContext::Member(                                                                    \
        QVArrayRef array, QVNameRef key, bool case_sensitive, Type& r_value)                       \
    {                                                                                              \
        QVValueRef element = FetchElement(array, key, case_sensitive);                             \
        if (element == nullptr || !Convert(element, r_value)) {                                    \
            QVErrorReset();                                                                        \
            m_status = kQVExecStatusError;                                                         \
            return false;                                                                          \
        }                                                                                          \
        return true;                                                                               \
    }

QV_FETCH_ELEMENT(FetchElementAsBoolean, bool, ConvertToBool)
QV_FETCH_ELEMENT(FetchElementAsString, QVStringRef, ConvertToString)
QV_FETCH_ELEMENT(FetchElementAsNumber, QVNumberRef, ConvertToNumber)
QV_FETCH_ELEMENT(FetchElementAsInteger, int32_t, ConvertToInteger)
QV_FETCH_ELEMENT(FetchElementAsUnsignedInteger, uint32_t, ConvertToUnsignedInteger)
QV_FETCH_ELEMENT(FetchElementAsReal, double, ConvertToReal)

#undef QV_FETCH_ELEMENT

bool QVExecContext::FetchElementAsArray(
    QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value)
{
    QVValueRef element = FetchElement(array, key, case_sensitive);
    // Not strict, so an element that holds ordinary text reads as the empty array; only a missing
    // key or a value without a string form fails. It is written out because of the extra argument,
    // for which the macro's call has no place.
    if (element == nullptr || !ConvertToArray(element, false, r_value)) {
        QVErrorReset();
        m_status = kQVExecStatusError;
        return false;
    }
    return true;
}

bool QVExecContext::FetchElementAsLines(
    QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value)
{
    QVAutoString text;
    if (!FetchElementAsString(array, key, case_sensitive, text.Out())) return false;
    QVAutoString line_feed;
    // The text is cut at line feeds, so "a\nb" gives two elements. The element may be of any kind
    // that has a string form, since it is read through FetchElementAsString.
    bool split = QVStringCreateWithCString("\n", line_feed.Out())
        && QVStringSplit(text, line_feed, nullptr, kQVStringCompareExact, &r_value);
    if (!split) {
        QVErrorReset();
        m_status = kQVExecStatusError;
    }
    return split;
}

bool QVExecContext::FetchOptionalElementAsBoolean(
    QVArrayRef array, QVNameRef key, bool case_sensitive, bool& r_value)
{
    // An absent key gives false and success. A key that is present but does not read as a boolean
    // still fails, with r_value left at false.
    r_value = false;
    return FetchElement(array, key, case_sensitive) == nullptr
        || FetchElementAsBoolean(array, key, case_sensitive, r_value);
}

namespace {

// The optional readers: the default when the key is absent, else the plain
// reader.
template<typename Ref>
bool FetchOptional(QVExecContext& context, QVArrayRef array, QVNameRef key, bool case_sensitive,
    Ref fallback, Ref& r_value, bool (QVExecContext::*fetch)(QVArrayRef, QVNameRef, bool, Ref&))
{
    // Only absence selects the fallback. An element that exists but cannot be read is an error, so
    // a wrong setting is not hidden behind the default.
    if (FetchElement(array, key, case_sensitive) != nullptr)
        return (context.*fetch)(array, key, case_sensitive, r_value);
    // Retained so that the caller releases the result in the same way on both paths.
    r_value = QVValueRetain(fallback);
    return true;
}

} // namespace

bool QVExecContext::FetchOptionalElementAsString(
    QVArrayRef array, QVNameRef key, bool case_sensitive, QVStringRef& r_value)
{
    return FetchOptional(*this, array, key, case_sensitive, kQVEmptyString, r_value,
        &QVExecContext::FetchElementAsString);
}

bool QVExecContext::FetchOptionalElementAsArray(
    QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value)
{
    return FetchOptional(*this, array, key, case_sensitive, kQVEmptyArray, r_value,
        &QVExecContext::FetchElementAsArray);
}

bool QVExecContext::FetchOptionalElementAsLines(
    QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value)
{
    return FetchOptional(*this, array, key, case_sensitive, kQVEmptyArray, r_value,
        &QVExecContext::FetchElementAsLines);
}

bool QVExecContext::FetchElementAsPath(
    QVArrayRef array, QVNameRef key, bool case_sensitive, QVStringRef& r_value)
{
    QVAutoString text;
    if (!FetchElementAsString(array, key, case_sensitive, text.Out())) return false;
    // The raw text is only needed until the path is resolved; the caller receives the resolved
    // string alone.
    bool resolved = QVServicesResolvePath(text, r_value);
    if (!resolved) {
        QVErrorReset();
        m_status = kQVExecStatusError;
    }
    return resolved;
}

bool QVExecContext::FetchOptionalElementAsPath(
    QVArrayRef array, QVNameRef key, bool case_sensitive, QVStringRef& r_value)
{
    // The empty default is returned as it is and never resolved as a path, so a caller can still
    // recognise that no path was given.
    return FetchOptional(*this, array, key, case_sensitive, kQVEmptyString, r_value,
        &QVExecContext::FetchElementAsPath);
}

bool QVExecContext::FetchElementAsPathLines(
    QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value)
{
    QVAutoArray lines;
    if (!FetchElementAsLines(array, key, case_sensitive, lines.Out())) return false;
    QVAutoArray paths;
    bool done = QVArrayCreateMutable(paths.Out());
    uintptr_t iterator = 0;
    QVNameRef line_key = nullptr;
    QVValueRef line = nullptr;
    // The flag is tested before the next line is fetched, so the loop ends at the first path that
    // cannot be resolved or stored.
    while (done && QVArrayIterate(lines, &iterator, &line_key, &line)) {
        QVAutoString path;
        // Each path is stored under the key of its line, so the results match the lines one for
        // one. The cast relies on the elements being the strings that the split made.
        done = QVServicesResolvePath(static_cast<QVStringRef>(line), path.Out())
            && QVArrayStoreValue(paths, true, line_key, path);
    }
    if (!done) {
        QVErrorReset();
        m_status = kQVExecStatusError;
        return false;
    }
    // Hands the finished array to the caller. On the failing path it is not taken, so the partly
    // filled array is released and r_value stays untouched.
    r_value = paths.Take();
    return true;
}

bool QVExecContext::FetchOptionalElementAsPathLines(
    QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value)
{
    return FetchOptional(*this, array, key, case_sensitive, kQVEmptyArray, r_value,
        &QVExecContext::FetchElementAsPathLines);
}

// Matches the element's text against the table in order, ignoring letter case, and returns the
// value of the first entry that fits.
bool QVExecContext::FetchElementAsEnum(QVArrayRef array, QVNameRef key, bool case_sensitive,
    const QVExecEnumEntry* entries, uint32_t count, int32_t& r_value)
{
    QVAutoString text;
    if (!FetchElementAsString(array, key, case_sensitive, text.Out())) return false;
    for (uint32_t index = 0; index < count; index++) {
        if (QVStringIsEqualToCString(text, entries[index].name, kQVStringCompareCaseless)) {
            r_value = entries[index].value;
            return true;
        }
    }
    // Text that matches no entry records an error number of its own, while a missing key above
    // only sets the status. r_value is not written in either case, and a count of 0 always ends
    // here.
    return Fail(kQVExecErrorBadEnum);
}
