// Statistics functions.

#include "QVStatisticsFunction.h"

#include "QVExecContext.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVArray.h"
#include "QVAutoValue.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

QVStatisticsFunction::~QVStatisticsFunction()
{
    QVParameterChainDelete(m_parameters);
}

QVParseResult QVStatisticsFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    (void)the_form;
    InitPoint(point);
    if (ParseParameterList(point, m_parameters) != kQVParseNormal) {
        QVParseErrors().AddAt(m_info.parseError, m_line, m_column);
        return kQVParseError;
    }
    return kQVParseNormal;
}

namespace {

// The parameter's value; an empty parameter ("sum(1,)") is empty text.
bool EvalParameter(QVExecContext& context, QVParameter& parameter, QVValueRef& r_value)
{
    if (parameter.GetExpression() == nullptr) {
        r_value = QVValueRetain(kQVEmptyString);
        return true;
    }
    return context.EvalExprAsValue(
        parameter.GetExpression(), kQVExecErrorFunctionArgument, r_value);
}

bool AppendNumber(QVExecContext& context, QVValueRef value, std::vector<double>& r_numbers)
{
    double number = 0;
    if (!context.ConvertToReal(value, number)) {
        context.Throw(kQVExecErrorFunctionArgument);
        return false;
    }
    r_numbers.push_back(number);
    return true;
}

// Each comma-separated item of the text as a number, an empty item as 0.
bool AppendItems(QVExecContext& context, QVStringRef text, std::vector<double>& r_numbers)
{
    uint32_t length = QVStringGetLength(text);
    uint32_t start = 0;
    for (uint32_t index = 0; index <= length; index++) {
        if (index < length && QVStringGetCharAtIndex(text, index) != ',') continue;
        if (index == start) {
            r_numbers.push_back(0);
        } else {
            QVStringRef item = nullptr;
            if (!QVStringCopySubstring(text, QVRangeMake(start, index - start), &item)) {
                context.ThrowOutOfMemory();
                return false;
            }
            bool appended = AppendNumber(context, item, r_numbers);
            QVValueRelease(item);
            if (!appended) return false;
        }
        start = index + 1;
    }
    return true;
}

bool AppendElements(QVExecContext& context, QVArrayRef array, std::vector<double>& r_numbers)
{
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef element = nullptr;
    while (QVArrayIterate(array, &iterator, &key, &element)) {
        if (!AppendNumber(context, element, r_numbers)) return false;
    }
    return true;
}

} // namespace

bool QVStatisticsFunction::GatherNumbers(QVExecContext& context, std::vector<double>& r_numbers)
{
    if (m_parameters == nullptr) return true;
    if (m_parameters->GetNext() == nullptr) {
        QVAutoValueRef value;
        if (!EvalParameter(context, *m_parameters, value.Out())) return false;
        if (QVValueGetTypeCode(value) == kQVValueTypeCodeArray)
            return AppendElements(context, static_cast<QVArrayRef>(value.Get()), r_numbers);
        QVAutoString text;
        if (!context.ConvertToString(value, text.Out())) {
            context.Throw(kQVExecErrorFunctionArgument);
            return false;
        }
        return AppendItems(context, text, r_numbers);
    }
    for (QVParameter* parameter = m_parameters; parameter != nullptr;
        parameter = parameter->GetNext()) {
        QVAutoValueRef value;
        if (!EvalParameter(context, *parameter, value.Out())
            || !AppendNumber(context, value, r_numbers))
            return false;
    }
    return true;
}

void QVStatisticsFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    std::vector<double> numbers;
    if (!GatherNumbers(context, numbers)) {
        context.SetPosition(GetLine(), GetColumn());
        context.Throw(m_info.evalError);
        return;
    }
    context.SetPosition(GetLine(), GetColumn());
    if (m_operation == nullptr) {
        ThrowNotImplemented(context);
        return;
    }
    double result = 0;
    m_operation(context, numbers.data(), static_cast<uint32_t>(numbers.size()), result);
    if (context.HasError()) return;
    QVExecValueRelease(r_value);
    r_value.doubleValue = result;
    r_value.type = kQVExecValueTypeDouble;
}

void QVStatisticsFunction::DumpArguments(std::string& r_out) const
{
    if (m_parameters != nullptr) {
        r_out += " ";
        QVParameterChainDump(m_parameters, r_out);
    }
}
