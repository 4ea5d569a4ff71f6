// Handler call arguments as the parser builds them.

#include "QVParameter.h"

#include "QVConstantLiteral.h"
#include "QVContainer.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVLiteral.h"
#include "QVOperator.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"
#include "QVVarRef.h"

#include "QVString.h"
#include "QVValue.h"

#include <typeinfo>

QVParameter::~QVParameter()
{
    delete m_container;
    QVExecValueRelease(m_value);
}

QVParseResult QVParameter::Parse(QVScriptPoint& point)
{
    point.GetErrorPosition(&m_line, &m_column);
    if (point.ParseExpression(kQVExpressionWhole, m_expression.Out()) != kQVParseNormal) {
        m_expression.Reset();
        QVParseErrors().AddAt(kQVParseErrorParameter, m_line, m_column);
        return kQVParseError;
    }
    QVExpression* expression = m_expression;
    m_plainLiteralValue = typeid(*expression) == typeid(QVLiteral)
        ? static_cast<const QVLiteral*>(expression)->GetValue()
        : nullptr;
    m_isLiteral = dynamic_cast<QVLiteral*>(expression) != nullptr
        || dynamic_cast<QVConstantLiteral*>(expression) != nullptr;
    m_namesVariable = expression->GetVariableRef() != nullptr;
    // Only a read of a parameter or local of the handler itself, which
    // stays one once parsed: a call then takes its value with no more
    // tests.
    if (typeid(*expression) == typeid(QVVarRef)
        && static_cast<const QVVarRef*>(expression)->ReadsFrameVariable())
        m_variableRead = static_cast<const QVVarRef*>(expression);
    if (typeid(*expression) == typeid(QVOperator))
        m_awaitedOperator = static_cast<QVOperator*>(expression);
    return kQVParseNormal;
}

void QVParameter::NoteCompiledForm()
{
    if (!m_awaitedOperator->HasTriedCompiling()) return;
    m_compiledForm = m_awaitedOperator->GetCompiledForm();
    m_awaitedOperator = nullptr;
}

void QVParameter::SetValue(QVValueRef value)
{
    QVExecValue typed = QVExecValueFromValue(QVValueRetain(value));
    QVExecValueMove(typed, m_value);
}

void QVParameter::SetValueInContext(QVExecContext& context, QVValueRef value)
{
    (void)context;
    SetValue(value);
}

void QVParameter::SetExecValueCopy(const QVExecValue& value)
{
    QVExecValue copy;
    QVExecValueCopy(value, copy);
    QVExecValueMove(copy, m_value);
}

void QVParameter::SetReal(double number)
{
    QVExecValueRelease(m_value);
    m_value.doubleValue = number;
    m_value.type = kQVExecValueTypeDouble;
}

void QVParameter::SetRectangle(const QVExecRectangle& rectangle)
{
    QVExecValueRelease(m_value);
    m_value.rectangleValue = rectangle;
    m_value.type = kQVExecValueTypeRectangle;
}

void QVParameter::SetContainer(QVContainer* container)
{
    if (container == m_container) return;
    delete m_container;
    m_container = container;
}

void QVParameter::ClearContainer()
{
    delete m_container;
    m_container = nullptr;
}

bool QVParameter::GetContainerValue(QVExecContext& context, QVExecValue& r_value)
{
    m_container->EvalExecValue(context, r_value);
    return true;
}

bool QVParameter::GetValue(QVExecContext& context, QVValueRef& r_value)
{
    if (m_container != nullptr) {
        r_value = QVValueRetain(m_container->GetValueRef(context));
        return true;
    }
    if (m_value.type == kQVExecValueTypeNone) {
        r_value = QVValueRetain(kQVEmptyString);
        return true;
    }
    QVExecValue copy;
    QVExecValueCopy(m_value, copy);
    return context.ExecValueToValue(copy, r_value);
}

QVValueRef QVParameter::GetValueRef()
{
    if (m_value.type == kQVExecValueTypeNone) return kQVEmptyString;
    return QVExecValueBoxInPlace(m_value);
}

bool QVParameter::Eval(QVExecContext& context, QVExecValue& r_value)
{
    if (m_value.type != kQVExecValueTypeNone) {
        QVExecValueCopy(m_value, r_value);
        return true;
    }
    if (m_expression != nullptr)
        return context.EvalExpr(*m_expression, kQVExecErrorParameterValue, r_value);
    r_value.valueRef = QVValueRetain(kQVEmptyString);
    r_value.type = kQVExecValueTypeString;
    return true;
}

bool QVParameter::EvalValue(QVExecContext& context, QVValueRef& r_value)
{
    if (m_value.type != kQVExecValueTypeNone) {
        QVExecValue copy;
        QVExecValueCopy(m_value, copy);
        return context.ExecValueToValue(copy, r_value);
    }
    if (m_expression == nullptr) {
        r_value = QVValueRetain(kQVEmptyString);
        return true;
    }
    return context.EvalExprAsValue(m_expression, kQVExecErrorParameterValue, r_value);
}

bool QVParameter::EvalContainer(QVExecContext& context, QVContainer*& r_container)
{
    return m_expression != nullptr && m_expression->EvalContainer(context, r_container);
}

void QVParameter::Dump(std::string& r_out) const
{
    QVExpressionDump(m_expression, r_out);
}

void QVParameterChainDelete(QVParameter* first)
{
    while (first != nullptr) {
        QVParameter* next = first->GetNext();
        delete first;
        first = next;
    }
}

void QVParameterChainDump(const QVParameter* first, std::string& r_out)
{
    for (const QVParameter* parameter = first; parameter != nullptr;
         parameter = parameter->GetNext()) {
        if (parameter != first) r_out += ", ";
        parameter->Dump(r_out);
    }
}

void QVParameterChainClear(QVParameter* first)
{
    for (QVParameter* parameter = first; parameter != nullptr; parameter = parameter->GetNext())
        parameter->Clear();
}

uint32_t QVParameterChainCount(const QVParameter* first)
{
    uint32_t count = 0;
    for (; first != nullptr; first = first->GetNext())
        count++;
    return count;
}
