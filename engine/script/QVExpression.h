// The base of every expression node: its position, its binding strength and
// the operand links that the expression parser builds trees with; the typed
// evaluation built on Eval; and the operand readers that function nodes and
// some statements share.
#pragma once

#include "QVExecValue.h"
#include "QVKeywordEntry.h"
#include "QVScriptForward.h"

#include <stdint.h>

#include <string>

// How a node's text began: plainly, or after a "the" the caller has read
// ("the length of x", "the number of cards"). Function nodes read their
// operands by it; most other nodes ignore it.
enum QVParseForm : bool {
    kQVParseFormPlain = false,
    kQVParseFormThe = true,
};

class QVExpression {
public:
    // The binding strength of every operand, and of a closed parenthesis.
    static constexpr int32_t kFactorPrecedence = 14;
    // An operand list holds at most this many operands.
    static constexpr uint32_t kMaximumOperands = 7;

    QVExpression() = default;
    QVExpression(const QVExpression&) = delete;
    QVExpression& operator=(const QVExpression&) = delete;
    // Deletes the left and right operands (derived classes delete what else
    // they own). Deep trees are freed without deep recursion.
    virtual ~QVExpression();

    // Records the position and succeeds without reading anything.
    virtual QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form);
    // A node that cannot evaluate records an execution error and leaves the
    // status error, so a script fails visibly.
    virtual void Eval(QVExecContext& context, QVExecValue& r_value);
    // A container for nodes that name a variable or a part of one; false here.
    virtual bool EvalContainer(QVExecContext& context, QVContainer*& r_container);
    // The variable reference the node stands for; none here.
    virtual QVVarRef* GetVariableRef();
    // A one-line description of the subtree, for tests and debugging.
    virtual void Dump(std::string& r_out) const;

    // Eval into a cleared value, then (unless the status is a failure) the
    // conversion to the type code. False on failure.
    bool EvalAs(QVExecContext& context, QVExecValueType type, QVExecValue& r_value);

    // The position rule shared with parse errors: the point's line, and the
    // column where the token before the current one began (at least 1).
    void InitPoint(QVScriptPoint& point);

    uint16_t GetLine() const { return m_line; }
    uint16_t GetColumn() const { return m_column; }
    int32_t GetPrecedence() const { return m_precedence; }
    void SetPrecedence(int32_t precedence) { m_precedence = precedence; }
    QVExpression* GetParent() const { return m_parent; }
    void SetParent(QVExpression* parent) { m_parent = parent; }
    QVExpression* GetLeft() const { return m_left; }
    void SetLeft(QVExpression* left) { m_left = left; }
    QVExpression* GetRight() const { return m_right; }
    void SetRight(QVExpression* right) { m_right = right; }
    // True for a literal number (a QVLiteral whose GetNumber is what its text
    // converts to): operators take the number without converting the text.
    bool IsNumberLiteral() const { return m_isNumberLiteral; }

    // Operand readers. Each records its own errors and, on failure, deletes
    // everything it read.
    //
    // "(" expression "," ... ")": at most seven operands into r_operands.
    static QVParseResult ParseOperandList(
        QVScriptPoint& point, QVExpression** r_operands, uint32_t& r_count);
    // ["of" | "on"] factor: one operand that stops after its first complete
    // factor; the word is optional unless required.
    static QVParseResult ParseOfFactor(
        QVScriptPoint& point, bool of_required, QVExpression*& r_operand);
    // "(" parameter "," ... ")": a chain of parameters of any length; a comma
    // just before ")" adds one empty parameter.
    static QVParseResult ParseParameterList(QVScriptPoint& point, QVParameter*& r_head);
    // The count-checking readers: between minimum and maximum operands into
    // maximum slots (the slots beyond the operands read are null). With the
    // "the" form, a reader of at most one operand (or of 0 to 2) takes
    // nothing or "of" and a full expression, one of 1 or 1 to 2 takes the
    // of-form, and the others ignore the flag. A wrong count deletes every
    // operand read and fails without recording; the caller reports it.
    static QVParseResult ParseOperands(QVScriptPoint& point, bool the_form, uint32_t minimum,
        uint32_t maximum, QVExpression** r_operands);

protected:
    // Appends " " and the dump of each operand that is present.
    void DumpOperands(std::string& r_out) const;

    uint16_t m_line { 0 };
    uint16_t m_column { 0 };
    int32_t m_precedence { kFactorPrecedence };
    bool m_isNumberLiteral { false };
    // The node above while the parser builds the tree; the link of the list
    // of nodes waiting to be freed while a tree is deleted.
    QVExpression* m_parent { nullptr };
    QVExpression* m_left { nullptr };
    QVExpression* m_right { nullptr };

private:
    friend void QVExpressionDelete(QVExpression* expression);
};

// Deletes an expression (null allowed). Nested deletions are queued rather
// than recursed into, so a tree of any depth is freed in constant stack.
void QVExpressionDelete(QVExpression* expression);

// Appends the dump of an expression, or "-" for none.
void QVExpressionDump(const QVExpression* expression, std::string& r_out);

// Appends a string's text for a dump, with non-printing characters, quotes
// and backslashes escaped as \xNN.
void QVDumpText(QVStringRef string, std::string& r_out);

// Appends a value's text for a dump: strings and names quoted with
// non-printing characters escaped, numbers as they print.
void QVDumpValue(QVValueRef value, std::string& r_out);
