// Scopes of declared names: the lookups that walk a handler's names and then
// its script's, and the globals and constants both kinds of scope keep.

#include "QVScriptScope.h"

#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVName.h"
#include "QVString.h"

#include <new>
#include <unordered_set>

// Walks outward through m_outer, so a name found in an inner scope hides the same name further
// out. r_reference is meaningful only when the answer is Normal.
QVParseResult QVScriptScope::FindVariable(QVNameRef name, QVVarRef*& r_reference)
{
    QVScopeView view = QVScopeView::kOwn;
    for (QVScriptScope* scope = this; scope != nullptr; scope = scope->m_outer) {
        if (scope->FindOwnVariable(name, view, r_reference) == kQVParseNormal)
            return kQVParseNormal;
        // From the second scope on, the search comes from inside, so each enclosing scope must be
        // asked with the other view.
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
    // Must come before the list changes; it is called even if the add then fails.
    WillDeclare();
    return m_constants.Add(name, value) != QVNamedValueList::kNotFound;
}

uint32_t QVScriptScope::FindGlobalIndex(QVNameRef name) const
{
    // The callback reads names back by position, so m_globals and m_globalIndex have to stay in
    // step.
    return m_globalIndex.Find(name, static_cast<uint32_t>(m_globals.size()),
        [this](uint32_t index) { return m_globals[index]->GetName(); });
}

bool QVScriptScope::AddGlobal(QVNameRef name)
{
    // A repeated declaration succeeds without a second entry, which keeps each global listed once
    // per scope.
    if (FindGlobalIndex(name) != QVNameIndex::kNotFound) return true;
    QVVariable* global = QVGlobalVariableFind(name);
    if (global == nullptr) return false;
    m_globals.push_back(global);
    return true;
}

QVVarRef* QVScriptScope::FindDeclaredGlobal(QVNameRef name) const
{
    uint32_t index = FindGlobalIndex(name);
    return index != QVNameIndex::kNotFound ? m_globals[index]->CreateVarRef() : nullptr;
}

QVVarRef* QVScriptScope::FindEnvironmentGlobal(QVNameRef name)
{
    QVStringRef text = QVNameGetString(name);
    // The length test comes first so that character 0 exists; it also turns away a lone "$", while
    // "$HOME" (length 5) passes.
    if (QVStringGetLength(text) <= 1 || QVStringGetCharAtIndex(text, 0) != '$') return nullptr;
    QVVariable* global = QVGlobalVariableFind(name);
    return global != nullptr ? global->CreateVarRef() : nullptr;
}

std::vector<QVNameRef> QVScriptScope::CollectGlobalNames() const
{
    std::vector<QVNameRef> names;
    std::unordered_set<QVNameRef> listed;
    for (const QVScriptScope* scope = this; scope != nullptr; scope = scope->m_outer) {
        for (QVVariable* global : scope->m_globals) {
            QVNameRef name = global->GetName();
            // insert reports false for a key already seen, so the innermost spelling is kept and
            // the order runs from inner to outer.
            if (listed.insert(QVNameGetCaselessSearchKey(name)).second) names.push_back(name);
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
    // The index refers to positions in the vector just emptied, so both are cleared together.
    m_globalIndex.Clear();
    m_constants.~QVNamedValueList();
    // Rebuilds the list in the same storage, because the member's destructor will run again with
    // the scope.
    new (&m_constants) QVNamedValueList;
}
