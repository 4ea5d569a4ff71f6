// The compiled form of a numeric operator tree: the literals, plain
// variables, arithmetic, comparisons and logic of an expression turned once
// into a flat list of steps over doubles, which a loop runs without a call
// per node, a typed value per operand or a reference count.
//
// The compiled form only ever answers for the common case. A step that meets
// anything else (a variable that holds no number, an array, a division by
// zero, a result that is not finite) gives up before anything is stored, and
// the operator's own evaluation runs instead and makes whatever error or
// value it makes. Reading the operands has no side effects, so running them
// a second time changes nothing.
#pragma once

#include "QVScriptForward.h"

#include "QVBase.h"
#include "QVExecValue.h"

#include <stdint.h>

#include <limits>

class QVExpression;
class QVOperator;
class QVVarRef;

// While false, operator trees met for the first time stay uncompiled and
// are evaluated node by node (a tree compiled before stays so): tests run
// the same expressions both ways and compare.
extern bool QVCompiledExpressionsAllowed;

class QVCompiledExpression {
public:
    // At most this many steps: a larger tree is left to its operators, whose
    // own smaller subtrees compile.
    static constexpr uint32_t kMaximumSteps = 48;

    // The compiled form of the tree under the operator, or null when some
    // node of it has no compiled form (or memory ran out).
    static QVCompiledExpression* Compile(QVOperator& root);
    QVCompiledExpression() = default;
    QVCompiledExpression(const QVCompiledExpression&) = delete;
    QVCompiledExpression& operator=(const QVCompiledExpression&) = delete;
    ~QVCompiledExpression();

    // Stores the tree's value (a double, or a bool for a comparison or a
    // logical operator); when the compiled form gives up, the root
    // operator evaluates the tree node by node instead.
    void Eval(QVOperator& root, QVExecContext& context, QVExecValue& r_value) const
    {
        m_eval(root, context, r_value, *this);
    }
    // What a condition's compiled form tells: its value, or that the
    // operators must evaluate it.
    enum class Condition : uint8_t { False, True, Undecided };
    // The value of a tree that gives a bool (a comparison or a logical
    // operator), with no value made; Undecided for a tree that gives a
    // number, or when the operators must evaluate it (nothing is recorded
    // then).
    Condition Test(QVExecContext& context) const { return m_test(*this, context); }
    // The tree's value stored into a value that holds nothing, when the
    // steps read their operands and give their result at once (as Eval
    // does first); false, with nothing stored, when Eval must work it out.
    bool EvalQuicklyInto(QVExecValue& r_empty) const { return m_quick(*this, r_empty); }

    // Every operator below the root: the ones that are only ever evaluated
    // when the compiled form gave up, and so need none of their own.
    static void ForEachOperatorBelow(QVOperator& root, void (*visit)(QVOperator&));

    // What a step does: a load pushes its right operand, "not" pushes the
    // negation of it, the others push what their two operands give.
    enum class Op : uint8_t {
        Load,
        Add,
        Subtract,
        Multiply,
        Divide,
        Div,
        Mod,
        Less,
        LessOrEqual,
        GreaterOrEqual,
        Greater,
        Equal,
        NotEqual,
        // The left operand of "and" ("or") is on top: when it is false
        // (true) it is the value, and the steps of the right operand are
        // skipped; otherwise it is popped and the right operand's value is
        // the value.
        AndThen,
        OrElse,
        Not,
    };

private:
    // Where an operand comes from.
    enum class Source : uint8_t {
        // Popped off the stack.
        Stack,
        Constant,
        // A variable read as an operand of arithmetic: any value that
        // converts to a number.
        NumberVariable,
        // A variable read as an operand of a comparison: only a value that
        // is a number already (text compares by rules of its own).
        RealVariable,
    };
    // What a subtree gives: a number, or a bool.
    enum class Kind : uint8_t { None, Number, Bool };

    struct Operand {
        Source source;
        union {
            double constant;
            const QVVarRef* variable;
        };
        // The immutable text (or name, or number) an arithmetic variable
        // held when it was last read, with a reference, and its number:
        // while the variable holds the same value it need not be converted
        // again.
        mutable QVValueRef lastValue;
        mutable double lastNumber;
    };
    struct Step {
        Op op;
        // The steps an AndThen or OrElse skips.
        uint8_t skip;
        Operand left;
        Operand right;
    };

    // Works out the tree's value as a double (1 or 0 for a bool); false
    // when the operators must evaluate it.
    using Runner = bool (*)(const QVCompiledExpression& compiled, QVExecContext& context,
        double& r_value);
    // A tree of a single step, whose operands are constants or variables, is
    // run by a runner made for its operator and the sources of its operands:
    // nothing is decided again at each run. It reads the operands through
    // the whole read and tests the result fully; the evaluator and the test
    // made for the step read and test quickly first.
    template<Op op, bool left_constant, bool right_constant>
    static bool RunStepFully(const QVCompiledExpression& compiled, QVExecContext& context,
        double& r_value);
    // How a single step reads its variable operand quickly: as any plain
    // variable, or as the parameter beside a constant (m_parameterHandler's
    // slot m_parameterIndex), read through the slot's own variable.
    enum class VariableRead : uint8_t {
        kAny,
        kOwnParameter,
    };
    // An operand that is a constant, or a handler's parameter or local that
    // holds a double; false for anything else, with nothing read.
    template<bool constant, VariableRead read>
    static bool ReadOperandQuickly(
        const QVCompiledExpression& compiled, const Operand& operand, double& r_number);
    // A single step's quick read and test, its result a double (1 or 0 for
    // a comparison); false when the whole read and test must decide.
    template<Op op, bool left_constant, bool right_constant, VariableRead read>
    static bool RunStepQuickly(const QVCompiledExpression& compiled, double& r_result);
    template<bool constant>
    static bool RunLoad(const QVCompiledExpression& compiled, QVExecContext& context,
        double& r_value);
    // Eval's work: the tree's value stored, or the root's own evaluation.
    // (The compiled form comes last, so that the operator's own arguments
    // pass through in their registers.)
    using Evaluator = void (*)(QVOperator& root, QVExecContext& context, QVExecValue& r_value,
        const QVCompiledExpression& compiled);
    // A single step's quick read and test with the value stored in place,
    // which needs no call and no saved register; the rest goes through
    // EvalStepFully.
    template<Op op, bool left_constant, bool right_constant, VariableRead read>
    static void EvalStep(QVOperator& root, QVExecContext& context, QVExecValue& r_value,
        const QVCompiledExpression& compiled);
    template<Op op, bool left_constant, bool right_constant>
    static void EvalStepFully(QVOperator& root, QVExecContext& context, QVExecValue& r_value,
        const QVCompiledExpression& compiled);
    // EvalQuicklyInto's work: a single step's quick read and test, or
    // nothing for any other tree.
    using QuickEvaluator = bool (*)(const QVCompiledExpression& compiled, QVExecValue& r_empty);
    template<Op op, bool left_constant, bool right_constant, VariableRead read>
    static bool EvalStepQuickly(const QVCompiledExpression& compiled, QVExecValue& r_empty);
    static bool EvalNotQuickly(const QVCompiledExpression& compiled, QVExecValue& r_empty);
    // Sets the evaluators and the test of a single step of two operands.
    template<bool left_constant, bool right_constant, VariableRead read>
    void ChooseStepRunners(Op op);
    template<Op op, bool left_constant, bool right_constant, VariableRead read>
    void SetStepRunners();
    using Tester = Condition (*)(const QVCompiledExpression& compiled, QVExecContext& context);
    // A single comparison's quick read and test, with no value made.
    template<Op op, bool left_constant, bool right_constant, VariableRead read>
    static Condition TestStep(const QVCompiledExpression& compiled, QVExecContext& context);
    template<Op op, bool left_constant, bool right_constant>
    static Condition TestStepFully(const QVCompiledExpression& compiled, QVExecContext& context);
    // Any tree that gives a bool through its steps; a number is Undecided.
    static Condition TestRunner(const QVCompiledExpression& compiled, QVExecContext& context);
    static Condition TestNumber(const QVCompiledExpression& compiled, QVExecContext& context);
    // Any tree through the runner made for it.
    template<Runner run>
    static void EvalRunner(QVOperator& root, QVExecContext& context, QVExecValue& r_value,
        const QVCompiledExpression& compiled);
    template<bool constant>
    static bool ReadOperand(QVExecContext& context, const Operand& operand, double& r_number);
    // Sets m_eval, m_test and m_quick for the steps.
    void ChooseRunner();
    // The bounds beyond which a number compared with the constant of a
    // single step is ordered without the tolerance test.
    void SetConstantBounds(double constant);
    static bool RunSteps(const QVCompiledExpression& compiled, QVExecContext& context,
        double& r_value);
    // Stores the tree's value as its kind.
    void Store(double value, QVExecValue& r_value) const
    {
        QVExecValueRelease(r_value);
        if (m_result == Kind::Bool) {
            r_value.boolValue = value != 0;
            r_value.type = kQVExecValueTypeBool;
        } else {
            r_value.doubleValue = value;
            r_value.type = kQVExecValueTypeDouble;
        }
    }
    // A variable operand's value; false when the operators must evaluate
    // the tree.
    static bool FetchVariable(QVExecContext& context, const Operand& operand, double& r_number);
    static bool FetchOther(QVExecContext& context, const Operand& operand,
        const QVExecValue& value, double& r_number);
    // A variable's value as arithmetic reads it, through the operand's last
    // value.
    static bool ReadNumber(QVExecContext& context, const Operand& operand,
        const QVExecValue& value, double& r_number);

    Kind Add(QVExpression* node, bool comparison_operand, uint32_t depth);
    // The operand as a step reads it: a literal or a variable in place, or
    // anything else as the steps that leave it on the stack. What it gives.
    Kind AddOperand(QVExpression* node, bool comparison_operand, uint32_t depth, Operand& r_operand);
    // A literal or variable operand in place; false for others.
    static bool Leaf(QVExpression* node, bool comparison_operand, Operand& r_operand);
    bool Push(const Step& step);

    Evaluator m_eval { nullptr };
    Tester m_test { nullptr };
    QuickEvaluator m_quick { EvalNotQuickly };
    // The parameter a single step's runners read through its slot.
    const QVScriptHandler* m_parameterHandler { nullptr };
    uint16_t m_parameterIndex { 0 };
    // For a single comparison of a variable with a constant (no number is
    // beyond the bounds of any other step).
    double m_constantBelow { -std::numeric_limits<double>::infinity() };
    double m_constantAbove { std::numeric_limits<double>::infinity() };
    Step m_steps[kMaximumSteps];
    uint32_t m_count { 0 };
    Kind m_result { Kind::None };
};
