// The commonest "return", made in place by the statement and by the "if"
// whose branch it is alone: a plain parameter or local that holds a
// foundation value or a number, returned into "the result" holding nothing
// (as every call starts it).
#pragma once

#include "QVExecContext.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

__attribute__((always_inline)) inline bool QVReturnStatement::ReturnQuickly(
    QVExecContext& context) const
{
    const QVVariable* variable
        = m_variableValue != nullptr ? m_variableValue->GetFrameVariable() : nullptr;
    QVVariable* result = g_execResultVariable;
    if (variable == nullptr || result == nullptr || !result->HoldsNothing()) return false;
    const QVExecValue& source = variable->GetExecValue();
    // A value (what a literal argument gives) is tested first, then a
    // double (what arithmetic gives), each with one compare.
    if (QVExecValueTypeIsValueRef(source.type)) {
        QVValueRef value = source.valueRef;
        result->UnsetValue()
            = QVExecValueFromValue(value != nullptr ? QVValueRetainInline(value) : nullptr);
    } else if (source.type == kQVExecValueTypeDouble || QVExecValueTypeIsNumeric(source.type)) {
        QVExecValueAssign(source, result->UnsetValue());
    } else {
        return false;
    }
    QVExecResultKindValue = static_cast<QVExecResultKind>(m_mode);
    context.SetStatus(kQVExecStatusReturn);
    return true;
}

__attribute__((always_inline)) inline bool QVReturnStatement::ReturnOpeningQuickly(
    QVExecContext& context) const
{
    QVVariable* result = g_execResultVariable;
    if (result == nullptr || result->HoldsNothing()) return ReturnQuickly(context);
    // The result of the call before, which stays when it is the value
    // returned now.
    const QVVariable* variable
        = m_variableValue != nullptr ? m_variableValue->GetFrameVariable() : nullptr;
    if (variable == nullptr || !result->HoldsShareOf(variable->GetExecValue())) return false;
    QVExecResultKindValue = static_cast<QVExecResultKind>(m_mode);
    context.SetStatus(kQVExecStatusReturn);
    return true;
}
