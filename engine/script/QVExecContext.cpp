// Error recording and the string conversions of the execution context.

#include "QVExecContext.h"

#include "QVExpression.h"
#include "QVScriptErrorList.h"

#include "QVUtil.h"

#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

// Turns script failures into recorded errors plus a status, and turns values into strings. Both
// throwing methods add an entry at the current line and column, then set the error status that
// EvalExpr tests through HasError. ConvertExecValue picks a route by type tag and relies on
// ConvertToString for reference values, while reals from either route end in NumberToString, which
// applies this context's number format. Callers must set the position before anything throws, or
// the entry carries a stale one.
void QVExecContext::Throw(uint32_t code, QVValueRef hint)
{
    if (hint != nullptr)
        QVExecutionErrors().Add(code, m_line, m_column, hint);
    else
        QVExecutionErrors().AddAt(code, m_line, m_column);
    m_status = kQVExecStatusError;
}

void QVExecContext::ThrowWithNumber(uint32_t code, uint32_t number)
{
    QVExecutionErrors().AddAtWithNumber(code, m_line, m_column, number);
    m_status = kQVExecStatusError;
}

bool QVExecContext::NumberToString(double number, QVStringRef& r_string)
{
    return QVUtilRealToString(
        number, m_numberFormatWidth, m_numberFormatTrailing, m_numberFormatForce, &r_string);
}

// Each true return hands the caller a reference it must release, even for the shared constants; on
// an unsupported type r_string is left untouched.
bool QVExecContext::ConvertToString(QVValueRef value, QVStringRef& r_string)
{
    if (value == nullptr) {
        r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
    case kQVValueTypeCodeArray:
        r_string = QVValueRetain(kQVEmptyString);
        return true;
    case kQVValueTypeCodeBoolean:
        // Compares identity with kQVTrue, not content.
        r_string = QVValueRetain(value == kQVTrue ? kQVTrueString : kQVFalseString);
        return true;
    case kQVValueTypeCodeNumber: {
        auto number = static_cast<QVNumberRef>(value);
        if (QVNumberIsInteger(number)) {
            int32_t integer = QVNumberFetchAsInteger(number);
            if (!QVStringFormat(&r_string, "%d", integer)) return false;
            // Attaches the integer to its own text, so 42 yields "42" with the number 42 kept
            // alongside.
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
    default:
        // FIXME: data, lists and the other types convert once the full set of
        // conversions is here.
        return false;
    }
}

bool QVExecContext::ConvertExecValue(
    QVExecValue& x_source, QVExecValueType target, QVExecValue& r_target)
{
    // Same type is a move: the source becomes none, so a later release of it cannot drop the
    // reference r_target now holds.
    if (x_source.type == target) {
        r_target = x_source;
        x_source = QVExecValueMakeNone();
        return true;
    }
    QVStringRef string = nullptr;
    bool converted = false;
    // String is the only other target handled; asking for a double from the uint 7 releases the
    // source and fails.
    if (target == kQVExecValueTypeString) {
        switch (x_source.type) {
        case kQVExecValueTypeNone:
        case kQVExecValueTypeValue:
        case kQVExecValueTypeBoolean:
        case kQVExecValueTypeName:
        case kQVExecValueTypeArray:
        case kQVExecValueTypeNumber:
            converted = ConvertToString(x_source.valueRef, string);
            break;
        case kQVExecValueTypeUInt:
            converted = QVStringFormat(&string, "%u", x_source.uintValue);
            break;
        case kQVExecValueTypeInt:
            converted = QVStringFormat(&string, "%d", x_source.intValue);
            break;
        case kQVExecValueTypeBool:
            string = QVValueRetain(x_source.boolValue ? kQVTrueString : kQVFalseString);
            converted = true;
            break;
        case kQVExecValueTypeDouble:
            converted = NumberToString(x_source.doubleValue, string);
            break;
        default:
            break;
        }
    }
    // Must follow the conversion, which reads the source and may return the very string it holds,
    // kept alive by its own retain.
    QVExecValueRelease(x_source);
    if (!converted) {
        QVErrorReset();
        m_status = kQVExecStatusError;
        return false;
    }
    r_target.valueRef = string;
    r_target.type = kQVExecValueTypeString;
    return true;
}

bool QVExecContext::EvalExpr(QVExpression& expression, uint32_t code, QVExecValue& r_value)
{
    QVExecValue value = QVExecValueMakeNone();
    expression.Eval(*this, value);
    if (HasError()) {
        QVExecValueRelease(value);
        // Replaces a not-handled or handler-not-found status with plain error. An error status set
        // before the call also lands here, even if Eval succeeded, and r_value stays unchanged.
        Throw(code);
        return false;
    }
    r_value = value;
    return true;
}
