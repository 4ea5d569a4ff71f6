// The operand-range function base and the result stores.

#include "QVOperandsFunction.h"

#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVString.h"
#include "QVValue.h"

// Nodes read their arguments here into fixed operand slots or one parameter chain, and evaluations
// end by handing a value to the stores below. Both Parse methods call InitPoint before they read
// and fail with the node's own error number. The slots set the upper limit: a maximum of 8 passed
// to the constructor is kept as 6.
QVOperandsFunction::QVOperandsFunction(uint32_t function_id, const char* keyword,
    uint32_t minimum, uint32_t maximum, uint32_t parse_error, QVParseErrorPlace place)
    : QVBuiltinFunction(function_id, keyword)
    , m_minimum(minimum)
    , m_maximum(maximum < kMaximumOperandSlots ? maximum : kMaximumOperandSlots)
    , m_parseError(parse_error)
    , m_place(place)
{
}

QVParseResult QVOperandsFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    if (ParseOperands(point, the_form, m_minimum, m_maximum, m_operands.Slots()) == kQVParseNormal)
        return kQVParseNormal;
    return FailParse(point);
}

QVParseResult QVOperandsFunction::FailParse(QVScriptPoint& point) const
{
    // The Word place reports at m_line and m_column, however far the operand readers got.
    if (m_place == QVParseErrorPlace::Word) {
        QVParseErrors().AddAt(m_parseError, m_line, m_column);
        return kQVParseError;
    }
    return QVCommandParseFail(point, m_parseError);
}

void QVOperandsFunction::DumpArguments(std::string& r_out) const
{
    // Empty slots print nothing, so operands 0 and 2 without operand 1 come out side by side.
    for (const QVExpression* operand : m_operands) {
        if (operand == nullptr) continue;
        r_out += " ";
        QVExpressionDump(operand, r_out);
    }
}

namespace {

// Takes over the caller's reference without retaining it. The old content is released first, so
// value needs a count of its own, apart from the one r_value holds.
void Store(QVValueRef value, QVExecValueType type, QVExecValue& r_value)
{
    QVExecValueRelease(r_value);
    r_value.valueRef = value;
    r_value.type = type;
}

} // namespace

void QVFunctionStoreString(QVStringRef text, QVExecValue& r_value)
{
    // The constant is retained because the result owns a count that its later release drops.
    Store(text != nullptr ? text : QVValueRetain(kQVEmptyString), kQVExecValueTypeString,
        r_value);
}

void QVFunctionStoreName(QVNameRef name, QVExecValue& r_value)
{
    Store(name, kQVExecValueTypeName, r_value);
}

void QVFunctionStoreData(QVDataRef data, QVExecValue& r_value)
{
    Store(data, kQVExecValueTypeData, r_value);
}

void QVFunctionStoreArray(QVArrayRef array, QVExecValue& r_value)
{
    Store(array, kQVExecValueTypeArray, r_value);
}

void QVFunctionStoreBool(bool flag, QVExecValue& r_value)
{
    QVExecValueRelease(r_value);
    r_value.boolValue = flag;
    r_value.type = kQVExecValueTypeBool;
}

void QVFunctionStoreInt(int32_t number, QVExecValue& r_value)
{
    QVExecValueRelease(r_value);
    r_value.intValue = number;
    r_value.type = kQVExecValueTypeInt;
}

void QVFunctionFailWithoutNumber(QVExecContext& context)
{
    if (!context.HasError()) context.SetStatus(kQVExecStatusError);
}

QVParameterListFunction::~QVParameterListFunction()
{
    QVParameterChainDelete(m_parameters);
}

QVParseResult QVParameterListFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    QVParseResult result = kQVParseError;
    if (!the_form) {
        bool kept = m_escapes == QVParameterEscapes::Kept;
        // The switch sits on the shared point, so it is turned off again before the result is
        // judged; otherwise literals after a failed list would keep their escapes too.
        if (kept) point.SetEscapes(true);
        result = ParseParameterList(point, m_parameters);
        if (kept) point.SetEscapes(false);
    }
    // A well-formed list can still be too short: one parameter with a minimum of 2 fails.
    if (result == kQVParseNormal && QVParameterChainCount(m_parameters) >= m_minimum)
        return kQVParseNormal;
    QVParseErrors().AddAt(m_parseError, m_line, m_column);
    return kQVParseError;
}

void QVParameterListFunction::DumpArguments(std::string& r_out) const
{
    r_out += " ";
    QVParameterChainDump(m_parameters, r_out);
}
