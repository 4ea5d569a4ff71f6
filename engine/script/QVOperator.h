// An operator node made by the operator factory: its id fixes its keyword
// and, through the factory, its precedence. A unary operator has only a
// right operand; "(" groups what follows until its ")".
#pragma once

#include "QVCompiledExpression.h"
#include "QVExpression.h"
#include "QVOperatorIds.h"

// The sources of "is among the keys of the ...": the drag data, the
// clipboard data, the raw clipboard data, the raw drag data, the full
// clipboard data and the full drag data, in the order the parser reads them.
enum class QVPasteboardKeySource : uint8_t {
    DragData = 0,
    ClipboardData = 1,
    RawClipboardData = 2,
    RawDragData = 3,
    FullClipboardData = 4,
    FullDragData = 5,
};
// The library's test of such a key; false after recording an error. Until
// the library installs it, the forms are not implemented.
using QVPasteboardKeyTest = bool (*)(
    QVExecContext& context, QVPasteboardKeySource source, QVNameRef key, bool& r_found);
void QVOperatorInstallPasteboardKeyTest(QVPasteboardKeyTest test);

class QVOperator : public QVExpression {
public:
    explicit QVOperator(uint32_t id)
        : m_id(id)
    {
    }
    ~QVOperator() override;

    // "is", "there", "begins" and "ends" read words of their own after the
    // operator; every other operator reads nothing and records its position.
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
    void Dump(std::string& r_out) const override;

    uint32_t GetId() const { return m_id; }
    // The value of the node's compiled form when it gives a bool (a
    // comparison or logic), with no value made; Undecided when the node
    // must be evaluated as an expression (nothing is recorded then).
    QVCompiledExpression::Condition TestCompiledCondition(QVExecContext& context) const
    {
        if (m_compiledState != CompiledState::Ready) return QVCompiledExpression::Condition::Undecided;
        return m_compiled->Test(context);
    }
    // Whether the node's first evaluation has decided on its compiled form,
    // and the form it made (null when it has none). Both hold from then on.
    bool HasTriedCompiling() const { return m_compiledState != CompiledState::Untried; }
    const QVCompiledExpression* GetCompiledForm() const
    {
        return m_compiledState == CompiledState::Ready ? m_compiled : nullptr;
    }
    // The evaluation node by node, for a node with no compiled form or
    // whose compiled form gave up.
    void EvalUncompiled(QVExecContext& context, QVExecValue& r_value)
    {
        // A sum, difference or product that has no compiled form (its
        // operands are calls, say) goes to the arithmetic at once.
        if (m_left != nullptr && m_right != nullptr) {
            switch (m_id) {
            case kQVOperatorPlus:
                EvalTwoOperandArithmetic<kQVOperatorPlus>(context, r_value);
                return;
            case kQVOperatorMinus:
                EvalTwoOperandArithmetic<kQVOperatorMinus>(context, r_value);
                return;
            case kQVOperatorMultiply:
                EvalTwoOperandArithmetic<kQVOperatorMultiply>(context, r_value);
                return;
            default:
                break;
            }
        }
        EvalNode(context, r_value);
    }
    // The keyword the operator is written with.
    static const char* GetKeyword(uint32_t id);

    // The form of an "is" node: its kind (1 to 22), the type word after "is
    // a" or "is strictly", and the plural after "is among the".
    uint32_t GetKind() const { return m_kind; }
    uint32_t GetTypeWord() const { return m_typeWord; }
    uint32_t GetChunkType() const { return m_chunkType; }
    // The resource word of a "there" node (0 for an object).
    uint32_t GetResource() const { return m_resource; }

private:
    QVParseResult ParseIs(QVScriptPoint& point);
    QVParseResult ParseIsStrictly(QVScriptPoint& point);
    QVParseResult ParseAmongPasteboardKeys(QVScriptPoint& point, bool negated);
    QVParseResult ParseThere(QVScriptPoint& point);
    void EvalThere(QVExecContext& context, QVExecValue& r_value);
    void EvalIsAmong(QVExecContext& context, bool negated, QVExecValue& r_value);
    void EvalArithmetic(QVExecContext& context, QVExecValue& r_value);
    // A sum, difference or product of two operands: two numbers are added,
    // subtracted or multiplied at once, with no error codes or array cases
    // looked at; anything else goes on through the finish with the
    // operands as read, in the same order and with the same errors as the
    // generic evaluation.
    template<uint32_t id>
    void EvalTwoOperandArithmetic(QVExecContext& context, QVExecValue& r_value);
    void FinishTwoOperandArithmetic(QVExecContext& context, QVExecValue& x_left,
        QVExecValue& x_right, bool right_read, QVExecValue& r_value);
    // The operator applied to two operands read as numbers or arrays; both
    // are released.
    void CombineArithmetic(
        QVExecContext& context, QVExecValue& left, QVExecValue& right, QVExecValue& r_value);
    void EvalComparison(QVExecContext& context, uint32_t left_error, uint32_t right_error,
        uint32_t comparison, QVExecValue& r_value);
    void EvalIs(QVExecContext& context, QVExecValue& r_value);
    // Compiles the tree under the node (on its first evaluation) and runs
    // the compiled form, or evaluates the node itself when it has none.
    void EvalCompiled(QVExecContext& context, QVExecValue& r_value);
    // The evaluation node by node, kept out of Eval so that the compiled
    // path needs none of the set-up of its many cases.
    void EvalNode(QVExecContext& context, QVExecValue& r_value);

    // Whether the node has a compiled form: not tried yet, none (it is
    // not numeric, or only ever evaluated below a compiled node), or one.
    enum class CompiledState : uint8_t { Untried, None, Ready };

    uint32_t m_id;
    uint32_t m_kind { 3 };
    uint32_t m_typeWord { 0 };
    uint32_t m_chunkType { 0 };
    uint32_t m_resource { 0 };
    // The object a "there" node tests for.
    QVChunk* m_object { nullptr };
    QVCompiledExpression* m_compiled { nullptr };
    CompiledState m_compiledState { CompiledState::Untried };
};
