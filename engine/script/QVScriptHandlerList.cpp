// Handler lists, as far as the parser asks of them.

#include "QVScriptHandlerList.h"

#include "QVVarRef.h"

#include <new>

QVScriptHandlerList::~QVScriptHandlerList() = default;

QVParseResult QVScriptHandlerList::FindVariable(QVNameRef name, QVVarRef*& r_reference)
{
    int32_t index = m_variables.Find(name);
    if (index == QVNamedValueList::kNotFound) return kQVParseNotFound;
    auto slot = static_cast<uint16_t>(index);
    auto* reference = new (std::nothrow) QVVarRef(slot, m_variables.GetName(slot));
    if (reference == nullptr) return kQVParseNotFound;
    r_reference = reference;
    return kQVParseNormal;
}

QVParseResult QVScriptHandlerList::AddVariable(
    QVNameRef name, QVValueRef initial_value, QVVarRef*& r_reference)
{
    int32_t index = m_variables.Add(name, initial_value);
    if (index == QVNamedValueList::kNotFound) return kQVParseNotFound;
    auto* reference = new (std::nothrow) QVVarRef(static_cast<uint16_t>(index), name);
    if (reference == nullptr) return kQVParseNotFound;
    r_reference = reference;
    return kQVParseNormal;
}

QVParseResult QVScriptHandlerList::FindConstant(QVNameRef name, QVExpression*& r_node)
{
    return m_constants.FindLiteral(name, r_node);
}

bool QVScriptHandlerList::AddConstant(QVNameRef name, QVValueRef value)
{
    return m_constants.Add(name, value) != QVNamedValueList::kNotFound;
}
