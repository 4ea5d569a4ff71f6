// One argument of a handler call: in the syntax tree the argument's
// expression, at run time what is passed (a value, or a container through
// which the called handler can change the caller's variable). Parameters form
// a chain in argument order that its owner deletes.
#pragma once

#include "QVAutoExpression.h"
#include "QVBase.h"
#include "QVExecValue.h"
#include "QVKeywordEntry.h"
#include "QVScriptForward.h"

#include <stdint.h>

#include <string>

class QVCompiledExpression;
class QVLiteral;
class QVOperator;
class QVVarRef;

class QVParameter {
public:
    QVParameter() = default;
    QVParameter(const QVParameter&) = delete;
    QVParameter& operator=(const QVParameter&) = delete;
    // Deletes the expression and the container and releases the value, not
    // the rest of the chain.
    ~QVParameter();

    // One expression, ended by a comma that it leaves unread. Error 265 at
    // the recorded position when it does not parse.
    QVParseResult Parse(QVScriptPoint& point);

    QVExpression* GetExpression() const { return m_expression; }
    // True when the expression is a literal, which never names a container.
    bool IsLiteral() const { return m_isLiteral; }
    // True when the expression names a variable, so that the argument may be
    // passed as a container.
    bool NamesVariable() const { return m_namesVariable; }
    // The value of the expression when it is a plain literal (not a
    // constant's) with a value, which a call copies with no evaluation
    // (borrowed from the literal); else null.
    QVValueRef GetPlainLiteralValue() const { return m_plainLiteralValue; }
    // The expression when it is a variable reference and nothing else that
    // reads a parameter or local of its handler (QVVarRef::ReadsFrameVariable),
    // whose read a call makes inline (QVVarRef::GetFrameVariable); else null.
    const QVVarRef* GetVariableRead() const { return m_variableRead; }
    QVParameter* GetNext() const { return m_next; }
    // The compiled form of the expression, an operator tree, once its first
    // evaluation made one (null before, or when it has none): a call
    // evaluates the argument through it quickly.
    const QVCompiledExpression* GetCompiledForm() const { return m_compiledForm; }
    // True while the expression is an operator whose first evaluation has
    // not yet decided on its compiled form; NoteCompiledForm, after an
    // evaluation, keeps what it decided.
    bool AwaitsCompiledForm() const { return m_awaitedOperator != nullptr; }
    void NoteCompiledForm();
    void SetNext(QVParameter* next) { m_next = next; }
    uint16_t GetLine() const { return m_line; }
    uint16_t GetColumn() const { return m_column; }

    // Setting what is passed; each releases the previous value first.
    void SetValue(QVValueRef value);
    void SetValueInContext(QVExecContext& context, QVValueRef value);
    // Takes the typed value over.
    void SetExecValue(QVExecValue& x_value) { QVExecValueMove(x_value, m_value); }
    void SetExecValueCopy(const QVExecValue& value);
    void SetReal(double number);
    void SetRectangle(const QVExecRectangle& rectangle);
    // Takes the container over.
    void SetContainer(QVContainer* container);
    // Deletes the container and releases the value; the expression stays.
    void Clear()
    {
        if (m_container != nullptr) ClearContainer();
        QVExecValueRelease(m_value);
    }

    // Reading what is passed: the container's current value, else the value.
    QVContainer* GetContainer() const { return m_container; }
    bool GetExecValue(QVExecContext& context, QVExecValue& r_value)
    {
        if (m_container != nullptr) return GetContainerValue(context, r_value);
        QVExecValueCopy(m_value, r_value);
        return true;
    }
    // Moves the passed value out, leaving none (a container stays).
    void TakeExecValue(QVExecValue& r_value)
    {
        r_value = m_value;
        m_value = QVExecValueMakeNone();
    }
    // A new reference; the empty string when nothing is passed.
    bool GetValue(QVExecContext& context, QVValueRef& r_value);
    // The value boxed in place, borrowed.
    QVValueRef GetValueRef();

    // Evaluating the expression: the held value when there is one, else the
    // expression (error 380), else the empty string.
    bool Eval(QVExecContext& context, QVExecValue& r_value);
    bool EvalValue(QVExecContext& context, QVValueRef& r_value);
    bool EvalContainer(QVExecContext& context, QVContainer*& r_container);

    void Dump(std::string& r_out) const;

private:
    void ClearContainer();
    bool GetContainerValue(QVExecContext& context, QVExecValue& r_value);

    uint16_t m_line { 0 };
    uint16_t m_column { 0 };
    bool m_isLiteral { false };
    bool m_namesVariable { false };
    QVAutoExpression m_expression;
    QVValueRef m_plainLiteralValue { nullptr };
    const QVVarRef* m_variableRead { nullptr };
    const QVCompiledExpression* m_compiledForm { nullptr };
    QVOperator* m_awaitedOperator { nullptr };
    QVParameter* m_next { nullptr };
    QVContainer* m_container { nullptr };
    QVExecValue m_value { QVExecValueMakeNone() };
};

// Deletes every parameter of a chain, reading each next link first.
void QVParameterChainDelete(QVParameter* first);

// Appends the dumps of a chain's parameters separated by ", ".
void QVParameterChainDump(const QVParameter* first, std::string& r_out);
// The number of parameters in the chain.
uint32_t QVParameterChainCount(const QVParameter* first);
// Clears every parameter of the chain, ready for the next call.
void QVParameterChainClear(QVParameter* first);

// Appends the dump of a handler call: "(kind name parameters)".
void QVDumpHandlerCall(
    const char* kind, QVNameRef name, const QVParameter* parameters, std::string& r_out);
