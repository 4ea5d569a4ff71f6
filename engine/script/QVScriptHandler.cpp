// Handlers, as far as the parser asks of them.

#include "QVScriptHandler.h"

#include "QVScriptHandlerList.h"
#include "QVVarRef.h"

#include "QVName.h"
#include "QVValue.h"

#include <new>

QVScriptHandler::QVScriptHandler(Kind kind, bool is_private)
    : m_kind(kind)
    , m_isPrivate(is_private)
{
}

QVScriptHandler::~QVScriptHandler()
{
    QVValueRelease(m_name);
}

void QVScriptHandler::SetName(QVNameRef name)
{
    QVValueRetain(name);
    QVValueRelease(m_name);
    m_name = name;
}

QVParseResult QVScriptHandler::FindVariable(QVNameRef name, QVVarRef*& r_reference)
{
    int32_t index = m_locals.Find(name);
    if (index != QVNamedValueList::kNotFound) {
        auto* reference = new (std::nothrow) QVVarRef(
            this, static_cast<uint16_t>(index), m_locals.GetName(static_cast<uint16_t>(index)));
        if (reference == nullptr) return kQVParseNotFound;
        r_reference = reference;
        return kQVParseNormal;
    }
    if (m_handlerList != nullptr) return m_handlerList->FindVariable(name, r_reference);
    return kQVParseNotFound;
}

QVParseResult QVScriptHandler::AddLocal(
    QVNameRef name, QVValueRef initial_value, QVVarRef*& r_reference)
{
    int32_t index = m_locals.Add(name, initial_value);
    if (index == QVNamedValueList::kNotFound) return kQVParseNotFound;
    auto* reference = new (std::nothrow) QVVarRef(this, static_cast<uint16_t>(index), name);
    if (reference == nullptr) return kQVParseNotFound;
    r_reference = reference;
    return kQVParseNormal;
}

QVParseResult QVScriptHandler::FindConstant(QVNameRef name, QVExpression*& r_node)
{
    if (m_constants.FindLiteral(name, r_node) == kQVParseNormal) return kQVParseNormal;
    if (m_handlerList != nullptr) return m_handlerList->FindConstant(name, r_node);
    return kQVParseNotFound;
}

bool QVScriptHandler::AddConstant(QVNameRef name, QVValueRef value)
{
    return m_constants.Add(name, value) != QVNamedValueList::kNotFound;
}
