// The compiled script of one object: its handlers and script-level
// variables and constants.
//
// FIXME: only what the parser asks of a script is here: script-local
// variables and constants and their lookups. The handlers themselves, the
// compiler and the globals come with the handler lists.
#pragma once

#include "QVKeywordEntry.h"
#include "QVNamedValueList.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

class QVScriptHandlerList {
public:
    QVScriptHandlerList() = default;
    QVScriptHandlerList(const QVScriptHandlerList&) = delete;
    QVScriptHandlerList& operator=(const QVScriptHandlerList&) = delete;
    ~QVScriptHandlerList();

    // The script's variables: Normal with a new reference, else NotFound.
    QVParseResult FindVariable(QVNameRef name, QVVarRef*& r_reference);
    // Declares a script-local variable with immediate effect.
    QVParseResult AddVariable(QVNameRef name, QVValueRef initial_value, QVVarRef*& r_reference);
    // A literal of the script's constant of that name.
    QVParseResult FindConstant(QVNameRef name, QVExpression*& r_node);
    bool AddConstant(QVNameRef name, QVValueRef value);

    uint16_t GetVariableCount() const { return m_variables.GetCount(); }
    QVNameRef GetVariableName(uint16_t index) const { return m_variables.GetName(index); }

private:
    QVNamedValueList m_variables;
    QVNamedValueList m_constants;
};
