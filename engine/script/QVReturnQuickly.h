// The commonest "return", made in place by the statement and by the "if"
// whose branch it is alone: a plain parameter or local that holds a
// foundation value or a number, returned into "the result" holding nothing
// (as every call starts it, but the direct call of a handler that opens
// with the return).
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
    if (variable == nullptr || result == nullptr) return false;
    const QVExecValue& source = variable->GetExecValue();
    if (!result->HoldsNothing()) [[unlikely]] {
        // Only a handler's opening return meets a result here, the one a
        // direct call left from the call before (QVScriptHandler::RunFrame):
        // it stays when it is the value returned now. Any other goes first
        // (QVReturnStatement::Exec), as the call's start would have cleared
        // it.
        if (!m_opensHandler || !result->HoldsShareOf(source)) return false;
        QVExecResultKindValue = static_cast<QVExecResultKind>(m_mode);
        context.SetStatus(kQVExecStatusReturn);
        return true;
    }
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
