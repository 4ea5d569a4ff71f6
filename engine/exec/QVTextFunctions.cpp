// The text function nodes: they read their forms, evaluate their operands
// and call the text library.

#include "QVTextFunctions.h"

#include "QVErrorNumbers.h"
#include "QVTextCharacters.h"
#include "QVTextFormat.h"
#include "QVTextSearch.h"

#include "QVAutoValue.h"
#include "QVCommandParsing.h"
#include "QVContainer.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVData.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>
#include <vector>

namespace {

// The slots of a parameter list's values, released together.
class ValueSlots {
public:
    // Slots start as null, so the destructor can tell filled ones from unfilled ones when
    // evaluation stops halfway.
    explicit ValueSlots(uint32_t count)
        : m_values(count, nullptr)
    {
    }
    ~ValueSlots()
    {
        for (QVValueRef value : m_values)
            if (value != nullptr) QVValueRelease(value);
    }
    // A copy would hold the same references and release them a second time.
    ValueSlots(const ValueSlots&) = delete;
    ValueSlots& operator=(const ValueSlots&) = delete;

    // The vector keeps its size after construction, so this pointer and the references from the
    // index operator stay valid for the object's lifetime.
    QVValueRef* Data() { return m_values.data(); }
    QVValueRef& operator[](uint32_t index) { return m_values[index]; }
    uint32_t Count() const { return static_cast<uint32_t>(m_values.size()); }

private:
    std::vector<QVValueRef> m_values;
};

// A parameter's value; an empty parameter gives the empty string.
bool EvalParameterValue(
    QVExecContext& context, const QVParameter& parameter, uint32_t error, QVValueRef& r_value)
{
    if (parameter.GetExpression() == nullptr) {
        // Retained so that the caller owns a reference on this path too and can release it like an
        // evaluated value.
        r_value = QVValueRetain(kQVEmptyString);
        return true;
    }
    return context.EvalExprAsValue(parameter.GetExpression(), error, r_value);
}

// Data is taken byte for byte as code units; other values convert.
bool EvalMatchSubject(QVExecContext& context, const QVParameter& parameter, QVStringRef& r_text)
{
    // One byte becomes one code unit, so byte 0xE9 turns into U+00E9 and positions in the text
    // equal positions in the data. An ordinary conversion to string would not promise that.
    QVAutoValueRef value;
    if (!EvalParameterValue(context, parameter, kQVExecErrorMatchText, value.Out())) return false;
    if (QVValueGetTypeCode(value) == kQVValueTypeCodeData) {
        if (QVStringCreateWithDataAsLatin1(static_cast<QVDataRef>(value.Get()), &r_text))
            return true;
        context.ThrowOutOfMemory();
        return false;
    }
    if (context.ConvertToString(value, r_text)) return true;
    context.Throw(kQVExecErrorMatchText);
    return false;
}

// A null string means the library call failed, so the result becomes none. The string is handed on
// without being released here.
void SetString(QVExecValue& r_value, QVStringRef string)
{
    r_value = string != nullptr ? QVExecValueFromValue(string) : QVExecValueMakeNone();
}

} // namespace

// The maximum must not exceed kMaximumOperands, since Parse passes it to ParseOperands together
// with that many slots.
QVTextOperandsFunction::QVTextOperandsFunction(uint32_t function_id, const char* keyword,
    uint32_t minimum, uint32_t maximum, uint32_t parse_error)
    : QVBuiltinFunction(function_id, keyword)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_parseError(parse_error)
{
}

QVParseResult QVTextOperandsFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    // Whatever made the operands fail, the point gets this function's own error number.
    if (ParseOperands(point, the_form, m_minimum, m_maximum, m_operands.Slots()) == kQVParseNormal)
        return kQVParseNormal;
    return QVCommandParseFail(point, m_parseError);
}

void QVTextOperandsFunction::DumpArguments(std::string& r_out) const
{
    for (const QVExpression* operand : m_operands) {
        // An optional operand that was left out is null and adds nothing to the dump.
        if (operand == nullptr) continue;
        r_out += " ";
        QVExpressionDump(operand, r_out);
    }
}

void QVReplaceTextFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    r_value = QVExecValueMakeNone();
    QVAutoString text;
    QVAutoString pattern;
    QVAutoString replacement;
    // The operands are evaluated from left to right and the first failure ends the call with the
    // result still none. The pattern has its own error number, while text and replacement share
    // one.
    if (!context.EvalExprAsString(Operand(0), kQVExecErrorReplaceText, text.Out())
        || !context.EvalExprAsString(Operand(1), kQVExecErrorReplacePattern, pattern.Out())
        || !context.EvalExprAsString(Operand(2), kQVExecErrorReplaceText, replacement.Out()))
        return;
    // Set after the operands, whose evaluation can move the position, so that an error from the
    // replacement itself is reported at this function.
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef result = nullptr;
    QVTextReplaceText(context, text, pattern, replacement, result);
    SetString(r_value, result);
}

void QVTextDecodeFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    r_value = QVExecValueMakeNone();
    QVAutoData data;
    QVAutoString encoding;
    if (!context.EvalExprAsData(Operand(0), kQVExecErrorTextDecodeData, data.Out())
        || !context.EvalOptionalExprAsString(
            Operand(1), QVSTR("native"), kQVExecErrorTextDecodeName, encoding.Out()))
        return;
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef result = nullptr;
    QVTextDecode(context, data, encoding, result);
    SetString(r_value, result);
}

void QVTextEncodeFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    r_value = QVExecValueMakeNone();
    QVAutoString string;
    QVAutoString encoding;
    if (!context.EvalExprAsString(Operand(0), kQVExecErrorTextEncodeString, string.Out())
        || !context.EvalOptionalExprAsString(
            Operand(1), QVSTR("native"), kQVExecErrorTextEncodeName, encoding.Out()))
        return;
    context.SetPosition(GetLine(), GetColumn());
    QVDataRef result = nullptr;
    QVTextEncode(context, string, encoding, result);
    // The result is filled in by hand because it is data, not a string as in the decoding
    // function. On failure it stays none.
    if (result != nullptr) {
        r_value.valueRef = result;
        r_value.type = kQVExecValueTypeData;
    }
}

void QVNormalizeTextFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    r_value = QVExecValueMakeNone();
    QVAutoString string;
    QVAutoString form;
    if (!context.EvalExprAsString(Operand(0), kQVExecErrorNormalizeString, string.Out())
        || !context.EvalExprAsString(Operand(1), kQVExecErrorNormalizeForm, form.Out()))
        return;
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef result = nullptr;
    QVTextNormalize(context, string, form, result);
    SetString(r_value, result);
}

void QVCodepointPropertyFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    r_value = QVExecValueMakeNone();
    QVAutoString character;
    QVAutoString property;
    if (!context.EvalExprAsString(Operand(0), kQVExecErrorPropertyCharacter, character.Out())
        || !context.EvalExprAsString(Operand(1), kQVExecErrorPropertyName, property.Out()))
        return;
    context.SetPosition(GetLine(), GetColumn());
    QVValueRef result = nullptr;
    QVTextCodepointProperty(context, character, property, result);
    // The property's value can be of more than one type, so it is wrapped as a general value; null
    // leaves the result none.
    if (result != nullptr) r_value = QVExecValueFromValue(result);
}

void QVFormatFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    r_value = QVExecValueMakeNone();
    QVAutoValueRef first;
    QVAutoString format;
    QV_TRY_EXEC(EvalParameterValue(context, *m_parameters, kQVExecErrorFormat, first.Out()));
    if (!context.ConvertToString(first, format.Out())) {
        context.Throw(kQVExecErrorFormat);
        return;
    }
    // Counts the parameters after the format. The list must hold at least one, or the subtraction
    // would wrap around to a huge unsigned count.
    ValueSlots values(QVParameterChainCount(m_parameters) - 1);
    uint32_t index = 0;
    for (QVParameter* parameter = m_parameters->GetNext(); parameter != nullptr;
         parameter = parameter->GetNext()) {
        // All values are evaluated before formatting starts, including those the format turns out
        // not to use. If one fails, the slots release those already evaluated.
        QV_TRY_EXEC(EvalParameterValue(context, *parameter, kQVExecErrorFormat, values[index++]));
    }
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef result = nullptr;
    QVTextFormat(context, format, values.Data(), values.Count(), result);
    SetString(r_value, result);
}

// Works in three stages: evaluate text and pattern, run the match into temporary slots, then store
// the slots in the variables. No variable is touched until the match has finished without error.
// The list must hold at least two parameters, since the second is used without a null check.
void QVMatchTextFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    r_value = QVExecValueMakeNone();
    QVAutoString text;
    QVAutoValueRef pattern_value;
    QVAutoString pattern;
    QV_TRY_EXEC(EvalMatchSubject(context, *m_parameters, text.Out()));
    QVParameter* pattern_parameter = m_parameters->GetNext();
    if (!EvalParameterValue(
            context, *pattern_parameter, kQVExecErrorMatchPattern, pattern_value.Out()))
        return;
    if (!context.ConvertToString(pattern_value, pattern.Out())) {
        context.Throw(kQVExecErrorMatchPattern);
        return;
    }
    QVParameter* targets = pattern_parameter->GetNext();
    // One slot for each variable named; with none named, the storing loop below does not run.
    ValueSlots slots(QVParameterChainCount(targets));
    context.SetPosition(GetLine(), GetColumn());
    bool matched = false;
    if (m_chunk)
        QVTextMatchChunk(context, text, pattern, slots.Data(), slots.Count(), matched);
    else
        QVTextMatchText(context, text, pattern, slots.Data(), slots.Count(), matched);
    // This has to come before the loop: a failed match also leaves matched false, and would
    // otherwise empty the variables as if nothing had been found.
    if (context.HasError()) return;
    // Without a match every variable named is emptied.
    uint32_t index = 0;
    for (QVParameter* target = targets; target != nullptr; target = target->GetNext()) {
        QVValueRef value = slots[index++];
        QVContainer* container = nullptr;
        // Targets are resolved and stored one at a time, so if a later one fails, the earlier ones
        // keep their new contents.
        if (!target->EvalContainer(context, container)) {
            context.SetPosition(target->GetLine(), target->GetColumn());
            context.Throw(kQVExecErrorMatchTarget);
            return;
        }
        // The slots keep their reference and release it at the end of the call. A null slot is
        // stored as the empty string even when the match succeeded.
        bool stored = container->Set(
            context, value != nullptr ? value : kQVEmptyString, kQVVariableModeInto);
        // Deleted before the outcome is checked, so the early return below does not leak it.
        delete container;
        if (!stored) {
            // An error already recorded while storing is kept; the general one is added only when
            // there is none.
            if (!context.HasError()) context.Throw(kQVExecErrorMatchTarget);
            return;
        }
    }
    // Set last, so a match whose results could not all be stored gives no value.
    r_value.boolValue = matched;
    r_value.type = kQVExecValueTypeBool;
}
