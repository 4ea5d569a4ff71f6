// Scopes of declared names: the lookups that walk a handler's names and then
// its script's, and the globals and constants both kinds of scope keep.

#include "QVScriptScope.h"

#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVName.h"
#include "QVString.h"

#include <new>

QVParseResult QVScriptScope::FindVariable(QVNameRef name, QVVarRef*& r_reference)
{
    QVScopeView view = QVScopeView::kOwn;
    for (QVScriptScope* scope = this; scope != nullptr; scope = scope->m_outer) {
        if (scope->FindOwnVariable(name, view, r_reference) == kQVParseNormal)
            return kQVParseNormal;
        view = QVScopeView::kFromInner;
    }
    return kQVParseNotFound;
}

QVParseResult QVScriptScope::FindConstant(QVNameRef name, QVExpression*& r_node)
{
    for (QVScriptScope* scope = this; scope != nullptr; scope = scope->m_outer)
        if (scope->m_constants.FindLiteral(name, r_node) == kQVParseNormal) return kQVParseNormal;
    return kQVParseNotFound;
}

bool QVScriptScope::AddConstant(QVNameRef name, QVValueRef value)
{
    return m_constants.Add(name, value) != QVNamedValueList::kNotFound;
}

bool QVScriptScope::AddGlobal(QVNameRef name)
{
    for (QVVariable* global : m_globals)
        if (QVNameIsEqualToCaseless(global->GetName(), name)) return true;
    QVVariable* global = QVGlobalVariableFind(name);
    if (global == nullptr) return false;
    m_globals.push_back(global);
    return true;
}

QVVarRef* QVScriptScope::FindDeclaredGlobal(QVNameRef name) const
{
    for (QVVariable* global : m_globals)
        if (QVNameIsEqualToCaseless(global->GetName(), name)) return global->CreateVarRef();
    return nullptr;
}

QVVarRef* QVScriptScope::FindEnvironmentGlobal(QVNameRef name)
{
    QVStringRef text = QVNameGetString(name);
    if (QVStringGetLength(text) <= 1 || QVStringGetCharAtIndex(text, 0) != '$') return nullptr;
    QVVariable* global = QVGlobalVariableFind(name);
    return global != nullptr ? global->CreateVarRef() : nullptr;
}

std::vector<QVNameRef> QVScriptScope::CollectGlobalNames() const
{
    std::vector<QVNameRef> names;
    for (const QVScriptScope* scope = this; scope != nullptr; scope = scope->m_outer) {
        for (QVVariable* global : scope->m_globals) {
            QVNameRef name = global->GetName();
            bool listed = false;
            for (QVNameRef other : names)
                listed = listed || QVNameIsEqualToCaseless(other, name);
            if (!listed) names.push_back(name);
        }
    }
    return names;
}

std::vector<QVNameRef> QVScriptScope::CollectConstantNames() const
{
    std::vector<QVNameRef> names;
    for (uint16_t index = 0; index < m_constants.GetCount(); index++)
        names.push_back(m_constants.GetName(index));
    return names;
}

void QVScriptScope::ClearDeclarations()
{
    m_globals.clear();
    m_constants.~QVNamedValueList();
    new (&m_constants) QVNamedValueList;
}
