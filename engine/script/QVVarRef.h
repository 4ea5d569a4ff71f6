// A variable reference: the expression node placed wherever a script names a
// variable, with the bracketed keys written after the name.
#pragma once

#include "QVAutoExpression.h"
#include "QVContainer.h"
#include "QVParentScript.h"
#include "QVExpression.h"
#include "QVScriptHandler.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVAutoValue.h"
#include "QVBase.h"

class QVVarRef : public QVExpression {
public:
    // At most this many keys follow one name.
    static constexpr uint32_t kMaximumKeys = 255;

    // A local of the handler at its index, or with the parameter flag the
    // handler's parameter slot at the index (itself a container).
    QVVarRef(QVScriptHandler* handler, uint16_t index, QVNameRef name, bool is_parameter = false);
    // A script-local variable of the handler list, at its index.
    QVVarRef(QVVariable* variable, uint16_t index, QVNameRef name);
    // A given variable: a global or one of the engine's own.
    QVVarRef(QVVariable* variable, QVNameRef name);
    ~QVVarRef() override;

    // "[" expression "]" ...: the keys after the name; errors 442 and 443.
    QVParseResult ParseKeys(QVScriptPoint& point);

    // The variable's value, or the element at the keys (code 1, or the empty
    // string when absent).
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
    // A new container: the variable and the key path; error 620 for a key
    // that has no name form.
    bool EvalContainer(QVExecContext& context, QVContainer*& r_container) override;
    QVVarRef* GetVariableRef() override { return this; }

    // Writes through the container with the mode, consuming the value.
    bool SetExecValue(QVExecContext& context, QVExecValue& x_value, uint32_t mode);
    bool Remove(QVExecContext& context);
    // The element a reference with one key names (for no parameter), its
    // key evaluated once so that a read and a write of the same element
    // run the key's expression once and turn it into a key once.
    struct Element {
        QVVariable* variable { nullptr };
        QVArrayKey key {}; // a new reference, when there is no path
        QVContainer* path { nullptr }; // owned: a key that is a sequence of keys
    };
    bool NamesOneElement() const { return m_keyCount == 1 && !m_isParameter; }
    // False, having thrown or set the error status, when the variable or
    // the key could not be had.
    bool EvalElement(QVExecContext& context, Element& r_element);
    static void ReadElement(QVExecContext& context, const Element& element, QVExecValue& r_value);
    // Consumes the value.
    static bool WriteElement(
        QVExecContext& context, const Element& element, QVExecValue& x_value, uint32_t mode);
    static void ReleaseElement(Element& x_element);
    bool ReplaceRange(QVExecContext& context, QVValueRef value, QVRange range);
    bool DeleteRange(QVExecContext& context, QVRange range);
    void ClearLiteral(QVExecContext& context);
    // The variable a plain read reads (a parameter or local of the running
    // execution, with no keys and no pending initialiser), without a call;
    // null for every other read, which goes through Eval.
    const QVVariable* GetPlainReadVariable() const
    {
        return ReadsFrameVariable() ? GetFrameVariable() : nullptr;
    }
    // True when the reference names a parameter or local of its handler with
    // no keys and no pending initialiser, which holds from the end of its
    // parse on.
    bool ReadsFrameVariable() const
    {
        return (m_keyCount | m_deferred) == 0 && m_variable == nullptr;
    }
    // For a reference that reads a frame's variable: the running execution's
    // variable, or null when a read must go through Eval.
    const QVVariable* GetFrameVariable() const
    {
        if (!m_isParameter) return m_handler->GetLocalVariable(m_index);
        if (const QVVariable* own = m_handler->GetOwnParameterVariable(m_index)) return own;
        QVContainer* slot = m_handler->GetParameterContainer(m_index);
        return slot != nullptr && slot->GetKeyCount() == 0 ? slot->GetVariable() : nullptr;
    }
    // True when a read gives the variable's whole value with nothing run
    // on the way: no keys and no pending initialiser.
    bool IsPlainRead() const { return (m_keyCount | m_deferred) == 0; }
    // The variable itself (for a parameter slot, the slot's variable).
    QVVariable* ResolveVariable(QVExecContext& context) const;
    // The variable when the reference is plain enough to be read and written
    // directly (no keys, no parameter slot, no pending initialiser); else
    // null.
    QVVariable* ResolvePlainVariable(QVExecContext& context) const;
    void Dump(std::string& r_out) const override;

    QVScriptHandler* GetHandler() const { return m_handler; }
    uint16_t GetIndex() const { return m_index; }
    uint32_t GetKeyCount() const { return m_keyCount; }
    QVExpression* GetKey(uint32_t index) const;
    bool IsScriptLocal() const { return m_behaviourLocal; }
    bool IsParameter() const { return m_isParameter; }
    bool IsPlain() const { return m_plain; }
    QVVariable* GetVariable() const { return m_variable; }
    // The name the script wrote (kept for dumps and messages).
    QVNameRef GetName() const { return m_name; }

private:
    // Eval for everything but a plain read of a parameter or local of the
    // running handler.
    void EvalOther(QVExecContext& context, QVExecValue& r_value);
    // Takes the key on success; on failure the caller keeps it.
    bool AddKey(QVAutoExpression& x_key);
    bool RunDeferredInitializer(QVExecContext& context);
    // The single key of a reference with one key, evaluated to a key (a new
    // reference) with no container made; a key that is a sequence of keys
    // gives a container of the variable and the whole path instead.
    bool EvalSingleKey(QVExecContext& context, QVVariable* variable, QVArrayKey& r_key,
        QVContainer*& r_container);

    QVVariable* m_variable { nullptr };
    QVScriptHandler* m_handler { nullptr };
    QVAutoExpression m_key; // the first key
    QVExpression** m_moreKeys { nullptr }; // keys after the first
    uint16_t m_index { 0 };
    uint8_t m_keyCount { 0 };
    bool m_isParameter { false };
    bool m_behaviourLocal { false };
    bool m_plain { true };
    // The variable had a pending initialiser when the reference was made.
    bool m_deferred { false };
    QVAutoName m_name;
};

// Inline: every plain read and every in-place "add" resolves its variables.
inline QVVariable* QVVarRef::ResolveVariable(QVExecContext& context) const
{
    // While a behaviour's handler runs for an object, the script locals are
    // that object's own copies, kept by its use of the behaviour.
    if (m_behaviourLocal && context.GetParentScript() != nullptr)
        return static_cast<QVParentScriptUse*>(context.GetParentScript())->GetVariable(m_index);
    if (m_variable != nullptr) return m_variable;
    if (m_isParameter) {
        QVContainer* slot = m_handler->GetParameterContainer(m_index);
        return slot != nullptr ? slot->GetVariable() : nullptr;
    }
    return m_handler->GetLocalVariable(m_index);
}

inline QVVariable* QVVarRef::ResolvePlainVariable(QVExecContext& context) const
{
    if (m_keyCount != 0 || m_isParameter) return nullptr;
    QVVariable* variable = ResolveVariable(context);
    if (variable == nullptr || variable->IsDeferred()) return nullptr;
    return variable;
}
