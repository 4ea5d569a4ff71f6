// The binary format, Unicode coding and message digest function nodes.

#include "QVFilterFunctions.h"

#include "QVAutoValue.h"
#include "QVFilters.h"
#include "QVMessageDigest.h"

#include "QVContainer.h"
#include "QVExecContext.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVData.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <vector>

namespace {

// A parameter's value: its expression's, or the empty string for an empty
// parameter.
bool EvalParameter(QVExecContext& context, QVParameter* parameter, uint32_t error,
    QVValueRef& r_value)
{
    return context.EvalOptionalExprAsValue(
        parameter->GetExpression(), kQVEmptyString, error, r_value);
}

void ReleaseAll(std::vector<QVValueRef>& values)
{
    for (QVValueRef value : values)
        if (value != nullptr) QVValueRelease(value);
    values.clear();
}

} // namespace

// "binaryencode".

QVBinaryEncodeFunction::QVBinaryEncodeFunction()
    : QVParameterListFunction(kQVFunctionBinaryEncode, "binaryencode", 1, kQVParseErrorBinaryEncode)
{
}

void QVBinaryEncodeFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVAutoString format;
    if (!context.EvalOptionalExprAsString(
            Parameters()->GetExpression(), kQVEmptyString, kQVExecErrorEncodeFormat, format.Out()))
        return;
    std::vector<QVValueRef> values;
    for (QVParameter* parameter = Parameters()->GetNext(); parameter != nullptr;
         parameter = parameter->GetNext()) {
        QVValueRef value = nullptr;
        if (!EvalParameter(context, parameter, kQVExecErrorEncodeValue, value)) {
            ReleaseAll(values);
            return;
        }
        values.push_back(value);
    }
    context.SetPosition(GetLine(), GetColumn());
    QVAutoData data;
    QVFiltersEvalBinaryEncode(
        context, format, values.data(), static_cast<uint32_t>(values.size()), data.Out());
    ReleaseAll(values);
    if (context.HasError()) return;
    QVFunctionStoreData(data.Take(), r_value);
}

// "binarydecode".

QVBinaryDecodeFunction::QVBinaryDecodeFunction()
    : QVParameterListFunction(kQVFunctionBinaryDecode, "binarydecode", 1, kQVParseErrorBinaryDecode)
{
}

void QVBinaryDecodeFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVAutoString format;
    if (!context.EvalOptionalExprAsString(
            Parameters()->GetExpression(), kQVEmptyString, kQVExecErrorDecodeFormat, format.Out()))
        return;
    QVParameter* data_parameter = Parameters()->GetNext();
    QVAutoData data;
    if (data_parameter != nullptr
        && !context.EvalOptionalExprAsDataOrNull(
            data_parameter->GetExpression(), kQVExecErrorDecodeData, data.Out()))
        return;
    QVParameter* targets = data_parameter != nullptr ? data_parameter->GetNext() : nullptr;
    uint32_t target_count = 0;
    for (QVParameter* target = targets; target != nullptr; target = target->GetNext())
        target_count++;
    std::vector<QVValueRef> slots(target_count, nullptr);
    context.SetPosition(GetLine(), GetColumn());
    uint32_t decoded = 0;
    QVFiltersEvalBinaryDecode(context, format, data, slots.data(), target_count, decoded);
    if (context.HasError()) {
        ReleaseAll(slots);
        return;
    }
    // The slots the library left empty ("x" directives, too-short data)
    // leave their variables as they were and do not count; decoding goes on
    // past them, so every slot is looked at.
    uint32_t stored_count = 0;
    uint32_t index = 0;
    for (QVParameter* target = targets; target != nullptr && index < target_count;
         target = target->GetNext(), index++) {
        if (slots[index] == nullptr) continue;
        QVContainer* container = nullptr;
        if (target->GetExpression() == nullptr
            || !target->GetExpression()->EvalContainer(context, container)) {
            context.SetPosition(GetLine(), GetColumn());
            context.Throw(kQVExecErrorDecodeTarget);
            break;
        }
        bool stored = container->Set(context, slots[index], kQVVariableModeInto);
        delete container;
        if (!stored) break;
        stored_count++;
    }
    ReleaseAll(slots);
    if (context.HasError()) return;
    QVFunctionStoreInt(int32_t(stored_count), r_value);
}

// "uniencode" and "unidecode".

QVUniEncodeFunction::QVUniEncodeFunction()
    : QVOperandsFunction(kQVFunctionUniEncode, "uniencode", 1, 2, kQVParseErrorUniDecode,
          QVParseErrorPlace::Token)
{
}

void QVUniEncodeFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVAutoName language;
    if (Operand(1) != nullptr
        && !context.EvalExprAsName(Operand(1), kQVExecErrorUniEncodeLanguage, language.Out()))
        return;
    QVAutoData encoded;
    if (language == nullptr) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(Operand(0), kQVExecErrorUniEncodeValue, text.Out()));
        context.SetPosition(GetLine(), GetColumn());
        QVFiltersEvalUniEncode(context, text, encoded.Out());
    } else {
        QVAutoData bytes;
        QV_TRY_EXEC(context.EvalExprAsData(Operand(0), kQVExecErrorUniEncodeValue, bytes.Out()));
        context.SetPosition(GetLine(), GetColumn());
        QVFiltersEvalUniEncodeLanguage(context, bytes, language, encoded.Out());
    }
    if (context.HasError()) return;
    QVFunctionStoreData(encoded.Take(), r_value);
}

QVUniDecodeFunction::QVUniDecodeFunction()
    : QVOperandsFunction(kQVFunctionUniDecode, "unidecode", 1, 2, kQVParseErrorUniDecode,
          QVParseErrorPlace::Token)
{
}

void QVUniDecodeFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVAutoName language;
    if (Operand(1) != nullptr
        && !context.EvalExprAsName(Operand(1), kQVExecErrorUniDecodeLanguage, language.Out()))
        return;
    QVAutoData units;
    QV_TRY_EXEC(context.EvalExprAsData(Operand(0), kQVExecErrorUniDecodeData, units.Out()));
    context.SetPosition(GetLine(), GetColumn());
    if (language == nullptr) {
        QVAutoString text;
        QVFiltersEvalUniDecode(context, units, text.Out());
        if (context.HasError()) return;
        QVFunctionStoreString(text.Take(), r_value);
        return;
    }
    QVAutoData bytes;
    QVFiltersEvalUniDecodeLanguage(context, units, language, bytes.Out());
    if (context.HasError()) return;
    QVFunctionStoreData(bytes.Take(), r_value);
}

// "messagedigest".

QVMessageDigestFunction::QVMessageDigestFunction()
    : QVOperandsFunction(kQVFunctionMessageDigest, "messagedigest", 2, 2,
          kQVParseErrorMessageDigest, QVParseErrorPlace::Token)
{
}

void QVMessageDigestFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVAutoName name;
    QV_TRY_EXEC(context.EvalExprAsName(Operand(1), kQVExecErrorDigestName, name.Out()));
    QVAutoData data;
    QV_TRY_EXEC(context.EvalExprAsData(Operand(0), kQVExecErrorDigestData, data.Out()));
    context.SetPosition(GetLine(), GetColumn());
    QVAutoData digest;
    if (!QVSecurityMessageDigest(data, QVNameGetString(name), digest.Out())) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    QVFunctionStoreData(digest.Take(), r_value);
}
