// The binary format, Unicode coding and message digest function nodes.

#include "QVFilterFunctions.h"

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
    QVStringRef format = nullptr;
    if (!context.EvalOptionalExprAsString(
            Parameters()->GetExpression(), kQVEmptyString, kQVExecErrorEncodeFormat, format))
        return;
    std::vector<QVValueRef> values;
    for (QVParameter* parameter = Parameters()->GetNext(); parameter != nullptr;
         parameter = parameter->GetNext()) {
        QVValueRef value = nullptr;
        if (!EvalParameter(context, parameter, kQVExecErrorEncodeValue, value)) {
            ReleaseAll(values);
            QVValueRelease(format);
            return;
        }
        values.push_back(value);
    }
    context.SetPosition(GetLine(), GetColumn());
    QVDataRef data = nullptr;
    QVFiltersEvalBinaryEncode(context, format, values.data(),
        static_cast<uint32_t>(values.size()), data);
    ReleaseAll(values);
    QVValueRelease(format);
    if (context.HasError()) {
        if (data != nullptr) QVValueRelease(data);
        return;
    }
    QVFunctionStoreData(data, r_value);
}

// "binarydecode".

QVBinaryDecodeFunction::QVBinaryDecodeFunction()
    : QVParameterListFunction(kQVFunctionBinaryDecode, "binarydecode", 1, kQVParseErrorBinaryDecode)
{
}

void QVBinaryDecodeFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef format = nullptr;
    if (!context.EvalOptionalExprAsString(
            Parameters()->GetExpression(), kQVEmptyString, kQVExecErrorDecodeFormat, format))
        return;
    QVParameter* data_parameter = Parameters()->GetNext();
    QVDataRef data = nullptr;
    if (data_parameter != nullptr
        && !context.EvalOptionalExprAsDataOrNull(
            data_parameter->GetExpression(), kQVExecErrorDecodeData, data)) {
        QVValueRelease(format);
        return;
    }
    QVParameter* targets = data_parameter != nullptr ? data_parameter->GetNext() : nullptr;
    uint32_t target_count = 0;
    for (QVParameter* target = targets; target != nullptr; target = target->GetNext())
        target_count++;
    std::vector<QVValueRef> slots(target_count, nullptr);
    context.SetPosition(GetLine(), GetColumn());
    uint32_t decoded = 0;
    QVFiltersEvalBinaryDecode(context, format, data, slots.data(), target_count, decoded);
    QVValueRelease(format);
    if (data != nullptr) QVValueRelease(data);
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
    QVNameRef language = nullptr;
    if (Operand(1) != nullptr
        && !context.EvalExprAsName(Operand(1), kQVExecErrorUniEncodeLanguage, language))
        return;
    QVDataRef encoded = nullptr;
    if (language == nullptr) {
        QVStringRef text = nullptr;
        if (!context.EvalExprAsString(Operand(0), kQVExecErrorUniEncodeValue, text)) return;
        context.SetPosition(GetLine(), GetColumn());
        QVFiltersEvalUniEncode(context, text, encoded);
        QVValueRelease(text);
    } else {
        QVDataRef bytes = nullptr;
        if (!context.EvalExprAsData(Operand(0), kQVExecErrorUniEncodeValue, bytes)) {
            QVValueRelease(language);
            return;
        }
        context.SetPosition(GetLine(), GetColumn());
        QVFiltersEvalUniEncodeLanguage(context, bytes, language, encoded);
        QVValueRelease(bytes);
        QVValueRelease(language);
    }
    if (context.HasError()) {
        if (encoded != nullptr) QVValueRelease(encoded);
        return;
    }
    QVFunctionStoreData(encoded, r_value);
}

QVUniDecodeFunction::QVUniDecodeFunction()
    : QVOperandsFunction(kQVFunctionUniDecode, "unidecode", 1, 2, kQVParseErrorUniDecode,
          QVParseErrorPlace::Token)
{
}

void QVUniDecodeFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVNameRef language = nullptr;
    if (Operand(1) != nullptr
        && !context.EvalExprAsName(Operand(1), kQVExecErrorUniDecodeLanguage, language))
        return;
    QVDataRef units = nullptr;
    if (!context.EvalExprAsData(Operand(0), kQVExecErrorUniDecodeData, units)) {
        if (language != nullptr) QVValueRelease(language);
        return;
    }
    context.SetPosition(GetLine(), GetColumn());
    if (language == nullptr) {
        QVStringRef text = nullptr;
        QVFiltersEvalUniDecode(context, units, text);
        QVValueRelease(units);
        if (context.HasError()) {
            if (text != nullptr) QVValueRelease(text);
            return;
        }
        QVFunctionStoreString(text, r_value);
        return;
    }
    QVDataRef bytes = nullptr;
    QVFiltersEvalUniDecodeLanguage(context, units, language, bytes);
    QVValueRelease(units);
    QVValueRelease(language);
    if (context.HasError()) {
        if (bytes != nullptr) QVValueRelease(bytes);
        return;
    }
    QVFunctionStoreData(bytes, r_value);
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
    QVNameRef name = nullptr;
    if (!context.EvalExprAsName(Operand(1), kQVExecErrorDigestName, name)) return;
    QVDataRef data = nullptr;
    if (!context.EvalExprAsData(Operand(0), kQVExecErrorDigestData, data)) {
        QVValueRelease(name);
        return;
    }
    context.SetPosition(GetLine(), GetColumn());
    QVDataRef digest = nullptr;
    bool digested = QVSecurityMessageDigest(data, QVNameGetString(name), digest);
    QVValueRelease(data);
    QVValueRelease(name);
    if (!digested) {
        if (digest != nullptr) QVValueRelease(digest);
        context.SetStatus(kQVExecStatusError);
        return;
    }
    QVFunctionStoreData(digest, r_value);
}
