// A scope of declared names: what a handler and a handler list both keep
// (globals, constants) and the parse-time lookups over them. A handler's
// scope encloses in its handler list's scope, so one lookup walks the
// handler's names, then the script's; the parser asks the current scope
// instead of telling handlers and lists apart.
#pragma once

#include "QVKeywordEntry.h"
#include "QVNameIndex.h"
#include "QVNamedValueList.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

#include <vector>

// Where a lookup starts: in the scope itself, or in a scope inside it (a
// handler looking on into its script), which passes over the script locals
// that still hold their own names.
enum class QVScopeView : uint8_t {
    kOwn,
    kFromInner,
};

// How a variable comes into being: declared by a "local" statement, or
// made for a name that is used without a declaration.
enum class QVVariableOrigin : uint8_t {
    kDeclared,
    kImplicit,
};

class QVScriptScope {
public:
    QVScriptScope() = default;
    QVScriptScope(const QVScriptScope&) = delete;
    QVScriptScope& operator=(const QVScriptScope&) = delete;
    virtual ~QVScriptScope() = default;

    // The scope that encloses this one (borrowed), or null.
    QVScriptScope* GetOuterScope() const { return m_outer; }

    // Parse-time lookups: Normal with a new reference or node, else
    // NotFound. Both look in this scope first, then in the enclosing ones.
    QVParseResult FindVariable(QVNameRef name, QVVarRef*& r_reference);
    // A literal of the constant of that name.
    QVParseResult FindConstant(QVNameRef name, QVExpression*& r_node);

    // Declares a variable of this scope with an initial value (none: it
    // depends on the scope and the origin) and gives a reference to it.
    virtual QVParseResult DeclareVariable(
        QVNameRef name, QVValueRef initial_value, QVVariableOrigin origin, QVVarRef*& r_reference)
        = 0;
    bool AddConstant(QVNameRef name, QVValueRef value);
    // Nothing when the scope already declares the name; otherwise finds or
    // creates the global and declares it here.
    bool AddGlobal(QVNameRef name);

    uint16_t GetGlobalCount() const { return static_cast<uint16_t>(m_globals.size()); }
    QVVariable* GetGlobal(uint16_t index) const { return m_globals[index]; }

protected:
    void SetOuterScope(QVScriptScope* outer) { m_outer = outer; }
    // Told before the scope declares a constant (a handler notes it when
    // one of its executions runs).
    virtual void WillDeclare() {}
    // The variables of this scope alone, seen as the view says.
    virtual QVParseResult FindOwnVariable(QVNameRef name, QVScopeView view, QVVarRef*& r_reference)
        = 0;
    // A reference to the declared global of that name, or null.
    QVVarRef* FindDeclaredGlobal(QVNameRef name) const;
    // A reference to the environment global a name beginning with "$"
    // stands for, found or created; null for any other name.
    static QVVarRef* FindEnvironmentGlobal(QVNameRef name);
    // The names of the globals: this scope's, then those of the enclosing
    // scopes that are not listed yet.
    std::vector<QVNameRef> CollectGlobalNames() const;
    std::vector<QVNameRef> CollectConstantNames() const;
    // Releases the constants and forgets the globals (which live on).
    void ClearDeclarations();

    std::vector<QVVariable*> m_globals;
    QVNamedValueList m_constants;

private:
    // The index in m_globals of the global of that name, or kNotFound.
    uint32_t FindGlobalIndex(QVNameRef name) const;

    // The declared global of each name (a scope declares a name once).
    QVNameIndex m_globalIndex;
    QVScriptScope* m_outer { nullptr };
};
