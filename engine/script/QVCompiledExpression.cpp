// Compiling numeric operator trees into steps, and running the steps.

#include "QVCompiledExpression.h"

#include "QVNativeStack.h"

#include "QVConstantLiteral.h"
#include "QVContainer.h"
#include "QVExecContext.h"
#include "QVLiteral.h"
#include "QVOperator.h"
#include "QVScriptHandler.h"
#include "QVValueComparisons.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

#include <assert.h>

#include <cmath>
#include <new>
#include <typeinfo>

bool QVCompiledExpressionsAllowed = true;

namespace {

// Largest magnitude below which every integer is a double exactly.
constexpr double kExactIntegerLimit = 9007199254740992.0;

// A parameter's own variable, or its slot's when the slot holds no keys;
// null when it has neither.
inline QVVariable* PlainParameterVariable(const QVVarRef& reference)
{
    QVVariable* variable = reference.GetHandler()->GetOwnParameterVariable(reference.GetIndex());
    if (variable != nullptr) return variable;
    QVContainer* slot = reference.GetHandler()->GetParameterContainer(reference.GetIndex());
    if (slot == nullptr || slot->GetKeyCount() != 0) return nullptr;
    return slot->GetVariable();
}

// The value a plain variable reference reads (no keys, no pending
// initialiser), without a reference taken; null when it has none such.
__attribute__((always_inline)) inline const QVExecValue* PeekValue(
    const QVVarRef& reference, QVExecContext& context)
{
    QVVariable* variable = nullptr;
    if (reference.IsParameter()) {
        variable = PlainParameterVariable(reference);
    } else if (reference.IsScriptLocal() && context.GetParentScript() != nullptr) {
        variable = reference.ResolveVariable(context);
    } else if (reference.GetVariable() != nullptr) {
        variable = reference.GetVariable();
    } else {
        variable = reference.GetHandler()->GetLocalVariable(reference.GetIndex());
    }
    if (variable == nullptr || variable->IsDeferred()) return nullptr;
    return &variable->GetExecValue();
}

// A value that is a number already, as a double.
inline bool ScalarNumber(const QVExecValue& value, double& r_number)
{
    switch (value.type) {
    case kQVExecValueTypeDouble:
        r_number = value.doubleValue;
        return true;
    case kQVExecValueTypeUInt:
        r_number = value.uintValue;
        return true;
    case kQVExecValueTypeInt:
        r_number = value.intValue;
        return true;
    case kQVExecValueTypeFloat:
        r_number = value.floatValue;
        return true;
    default:
        return false;
    }
}

// A value as arithmetic reads it: empty is 0, text and numbers convert; an
// array, a bool or text that is no number is left to the operators.
inline bool ArithmeticNumber(QVExecContext& context, const QVExecValue& value, double& r_number)
{
    if (ScalarNumber(value, r_number)) return true;
    if (value.type == kQVExecValueTypeNone) {
        r_number = 0;
        return true;
    }
    if (!QVExecValueTypeIsValueRef(value.type) || value.type == kQVExecValueTypeArray) return false;
    if (context.ConvertToReal(value.valueRef, r_number)) return true;
    QVErrorReset();
    return false;
}

// The remainder of a truncating division, the sign of a; whole numbers that
// doubles hold exactly are worked out in integers.
inline double Remainder(double a, double b)
{
    if (std::fabs(a) < kExactIntegerLimit && std::fabs(b) < kExactIntegerLimit) {
        auto whole_a = static_cast<int64_t>(a);
        auto whole_b = static_cast<int64_t>(b);
        if (static_cast<double>(whole_a) == a && static_cast<double>(whole_b) == b) {
            int64_t remainder = whole_a % whole_b;
            return remainder != 0 ? static_cast<double>(remainder) : std::copysign(0.0, a);
        }
    }
    return std::fmod(a, b);
}

bool IsExactly(const QVExpression* node, const std::type_info& type)
{
    return typeid(*node) == type;
}

void ForEachBelow(QVExpression* node, void (*visit)(QVOperator&), uint32_t depth)
{
    if (node == nullptr || depth > QVCompiledExpression::kMaximumSteps
        || !IsExactly(node, typeid(QVOperator)))
        return;
    auto& op = static_cast<QVOperator&>(*node);
    visit(op);
    ForEachBelow(op.GetLeft(), visit, depth + 1);
    ForEachBelow(op.GetRight(), visit, depth + 1);
}

} // namespace

bool QVCompiledExpression::Push(const Step& step)
{
    if (m_count >= kMaximumSteps) return false;
    m_steps[m_count++] = step;
    return true;
}

bool QVCompiledExpression::Leaf(QVExpression* node, bool comparison_operand, Operand& r_operand)
{
    if (node->IsNumberLiteral()) {
        r_operand.source = Source::Constant;
        r_operand.constant = static_cast<QVLiteral*>(node)->GetNumber();
        return true;
    }
    if (IsExactly(node, typeid(QVConstantLiteral))) {
        auto* constant = static_cast<QVConstantLiteral*>(node);
        if (!constant->IsNumber()) return false;
        r_operand.source = Source::Constant;
        r_operand.constant = constant->GetNumber();
        return true;
    }
    if (IsExactly(node, typeid(QVVarRef))) {
        auto* reference = static_cast<QVVarRef*>(node);
        if (reference->GetKeyCount() != 0 || !reference->IsPlain()) return false;
        r_operand.source = comparison_operand ? Source::RealVariable : Source::NumberVariable;
        r_operand.variable = reference;
        return true;
    }
    return false;
}

QVCompiledExpression::Kind QVCompiledExpression::AddOperand(
    QVExpression* node, bool comparison_operand, uint32_t depth, Operand& r_operand)
{
    if (node == nullptr) return Kind::None;
    if (Leaf(node, comparison_operand, r_operand)) return Kind::Number;
    r_operand.source = Source::Stack;
    return Add(node, comparison_operand, depth);
}

// Appends the steps of the subtree, which leave its value on the stack;
// what it gives, or None when it has no compiled form. A comparison's
// operand reads a variable only when it holds a number already.
QVCompiledExpression::Kind QVCompiledExpression::Add(
    QVExpression* node, bool comparison_operand, uint32_t depth)
{
    if (node == nullptr || depth >= kMaximumSteps || m_count >= kMaximumSteps) return Kind::None;
    Step step {};
    if (Leaf(node, comparison_operand, step.right)) {
        step.op = Op::Load;
        return Push(step) ? Kind::Number : Kind::None;
    }
    if (!IsExactly(node, typeid(QVOperator))) return Kind::None;
    auto& op = static_cast<QVOperator&>(*node);
    QVExpression* left = op.GetLeft();
    QVExpression* right = op.GetRight();
    switch (op.GetId()) {
    case kQVOperatorGrouping:
        // A literal in parentheses is text again, which a comparison and
        // the octal setting read by rules of their own.
        if (right != nullptr && right->IsNumberLiteral()) return Kind::None;
        return Add(right, comparison_operand, depth + 1);
    case kQVOperatorNot:
        if (Add(right, false, depth + 1) != Kind::Bool) return Kind::None;
        step.op = Op::Not;
        step.right.source = Source::Stack;
        return Push(step) ? Kind::Bool : Kind::None;
    case kQVOperatorAnd:
    case kQVOperatorOr: {
        // The right operand is evaluated only when the left one does not
        // decide, as the operator itself does.
        if (left == nullptr || Add(left, false, depth + 1) != Kind::Bool) return Kind::None;
        step.op = op.GetId() == kQVOperatorAnd ? Op::AndThen : Op::OrElse;
        uint32_t branch = m_count;
        if (!Push(step) || Add(right, false, depth + 1) != Kind::Bool) return Kind::None;
        m_steps[branch].skip = static_cast<uint8_t>(m_count - branch - 1);
        return Kind::Bool;
    }
    case kQVOperatorMultiply:
        step.op = Op::Multiply;
        break;
    case kQVOperatorDivide:
        step.op = Op::Divide;
        break;
    case kQVOperatorDiv:
        step.op = Op::Div;
        break;
    case kQVOperatorMod:
        step.op = Op::Mod;
        break;
    case kQVOperatorPlus:
        step.op = Op::Add;
        break;
    case kQVOperatorMinus:
        step.op = Op::Subtract;
        break;
    case kQVOperatorLessThan:
        step.op = Op::Less;
        break;
    case kQVOperatorLessThanOrEqual:
        step.op = Op::LessOrEqual;
        break;
    case kQVOperatorGreaterThanOrEqual:
        step.op = Op::GreaterOrEqual;
        break;
    case kQVOperatorGreaterThan:
        step.op = Op::Greater;
        break;
    case kQVOperatorEqual:
        step.op = Op::Equal;
        break;
    case kQVOperatorNotEqual:
        step.op = Op::NotEqual;
        break;
    default:
        return Kind::None;
    }
    bool comparison = step.op >= Op::Less && step.op <= Op::NotEqual;
    if (right == nullptr) return Kind::None;
    if (left == nullptr) {
        // An absent left operand of arithmetic counts as 0 (unary "+" and
        // "-"); a comparison reports it.
        if (comparison) return Kind::None;
        step.left.source = Source::Constant;
        step.left.constant = 0;
    } else if (AddOperand(left, comparison, depth + 1, step.left) != Kind::Number) {
        return Kind::None;
    }
    if (AddOperand(right, comparison, depth + 1, step.right) != Kind::Number) return Kind::None;
    return Push(step) ? (comparison ? Kind::Bool : Kind::Number) : Kind::None;
}

QVCompiledExpression::~QVCompiledExpression()
{
    for (uint32_t index = 0; index < m_count; index++) {
        if (m_steps[index].left.lastValue != nullptr) QVValueRelease(m_steps[index].left.lastValue);
        if (m_steps[index].right.lastValue != nullptr)
            QVValueRelease(m_steps[index].right.lastValue);
    }
}

bool QVCompiledExpression::ReadNumber(
    QVExecContext& context, const Operand& step, const QVExecValue& value, double& r_number)
{
    bool boxed = QVExecValueTypeIsValueRef(value.type) && value.valueRef != nullptr;
    // A conversion under the octal setting is not the value's own number.
    bool octals = context.GetConvertOctals();
    if (!ArithmeticNumber(context, value, r_number)) return false;
    if (!boxed || octals) return true;
    QVValueTypeCode code = QVValueGetTypeCode(value.valueRef);
    bool immutable = code == kQVValueTypeCodeName || code == kQVValueTypeCodeNumber
        || (code == kQVValueTypeCodeString
            && !QVStringIsMutable(static_cast<QVStringRef>(value.valueRef)));
    if (!immutable) return true;
    if (step.lastValue != nullptr) QVValueRelease(step.lastValue);
    step.lastValue = QVValueRetain(value.valueRef);
    step.lastNumber = r_number;
    return true;
}

QVCompiledExpression* QVCompiledExpression::Compile(QVOperator& root)
{
    // The compiler recurses once a level, at most kMaximumSteps levels.
    if (!QVCompiledExpressionsAllowed || QVScriptNativeStackExhausted()) return nullptr;
    auto* compiled = new (std::nothrow) QVCompiledExpression;
    if (compiled == nullptr) return nullptr;
    compiled->m_result = compiled->Add(&root, false, 0);
    if (compiled->m_result == Kind::None) {
        delete compiled;
        return nullptr;
    }
    compiled->ChooseRunner();
    return compiled;
}

void QVCompiledExpression::ForEachOperatorBelow(QVOperator& root, void (*visit)(QVOperator&))
{
    ForEachBelow(root.GetLeft(), visit, 1);
    ForEachBelow(root.GetRight(), visit, 1);
}

// A double is read in place; anything else through the slower read.
__attribute__((always_inline)) inline bool QVCompiledExpression::FetchVariable(
    QVExecContext& context, const Operand& operand, double& r_number)
{
    const QVExecValue* value = PeekValue(*operand.variable, context);
    if (value == nullptr) return false;
    if (value->type == kQVExecValueTypeDouble) {
        r_number = value->doubleValue;
        return true;
    }
    return FetchOther(context, operand, *value, r_number);
}

bool QVCompiledExpression::FetchOther(
    QVExecContext& context, const Operand& operand, const QVExecValue& value, double& r_number)
{
    if (ScalarNumber(value, r_number)) return true;
    if (operand.source == Source::RealVariable) return false;
    // The same immutable value as last time, read without the octal
    // setting: the same number.
    if (QVExecValueTypeIsValueRef(value.type) && value.valueRef == operand.lastValue
        && value.valueRef != nullptr && !context.GetConvertOctals()) {
        r_number = operand.lastNumber;
        return true;
    }
    return ReadNumber(context, operand, value, r_number);
}

namespace {

// What a binary step gives for its two operands (a comparison 0 or 1);
// false when the operators must evaluate the tree.
__attribute__((always_inline)) inline bool Apply(
    QVCompiledExpression::Op op, double a, double b, double& r_result)
{
    using Op = QVCompiledExpression::Op;
    double result = 0;
    switch (op) {
    case Op::Add:
        result = a + b;
        break;
    case Op::Subtract:
        result = a - b;
        break;
    case Op::Multiply:
        result = a * b;
        break;
    case Op::Divide:
        if (b == 0) return false;
        result = a / b;
        break;
    case Op::Div:
        if (b == 0) return false;
        result = std::trunc(a / b);
        break;
    case Op::Mod:
        if (b == 0) return false;
        result = Remainder(a, b);
        break;
    case Op::Less:
        r_result = QVEngineOrderReals(a, b) < 0;
        return true;
    case Op::LessOrEqual:
        r_result = QVEngineOrderReals(a, b) <= 0;
        return true;
    case Op::GreaterOrEqual:
        r_result = QVEngineOrderReals(a, b) >= 0;
        return true;
    case Op::Greater:
        r_result = QVEngineOrderReals(a, b) > 0;
        return true;
    case Op::Equal:
        r_result = QVEngineOrderReals(a, b) == 0;
        return true;
    case Op::NotEqual:
        r_result = QVEngineOrderReals(a, b) != 0;
        return true;
    default:
        return false;
    }
    // A result that is not finite (an overflow, or an operand that was not)
    // is left to the operators, which know when it is an error.
    if (!std::isfinite(result)) return false;
    r_result = result;
    return true;
}

} // namespace

template<bool constant>
__attribute__((always_inline)) inline bool QVCompiledExpression::ReadOperand(
    QVExecContext& context, const Operand& operand, double& r_number)
{
    if constexpr (constant) {
        r_number = operand.constant;
        return true;
    } else {
        return FetchVariable(context, operand, r_number);
    }
}

template<bool constant, QVCompiledExpression::VariableRead read>
__attribute__((always_inline)) inline bool QVCompiledExpression::ReadOperandQuickly(
    const QVCompiledExpression& compiled, const Operand& operand, double& r_number)
{
    if constexpr (constant) {
        r_number = operand.constant;
        return true;
    } else if constexpr (read == VariableRead::kOwnParameter) {
        // The slot's own variable, made by the frame (never deferred); a slot
        // passed by reference has none.
        const QVVariable* variable
            = compiled.m_parameterHandler->GetOwnParameterVariable(compiled.m_parameterIndex);
        if (variable == nullptr || variable->GetExecValue().type != kQVExecValueTypeDouble)
            return false;
        assert(!variable->IsDeferred());
        r_number = variable->GetExecValue().doubleValue;
        return true;
    } else {
        // As PeekValue reads it, but for a script local, which may need
        // resolving.
        const QVVarRef& reference = *operand.variable;
        const QVVariable* variable;
        if (reference.IsParameter()) {
            variable = PlainParameterVariable(reference);
        } else if (reference.IsScriptLocal()) {
            return false;
        } else if (reference.GetVariable() != nullptr) {
            variable = reference.GetVariable();
        } else {
            variable = reference.GetHandler()->GetLocalVariable(reference.GetIndex());
        }
        if (variable == nullptr || variable->IsDeferred()
            || variable->GetExecValue().type != kQVExecValueTypeDouble)
            return false;
        r_number = variable->GetExecValue().doubleValue;
        return true;
    }
}

namespace {

// Whether the order of two operands (-1, 0 or 1) meets the comparison.
__attribute__((always_inline)) inline bool OrderMeets(QVCompiledExpression::Op op, int32_t order)
{
    using Op = QVCompiledExpression::Op;
    switch (op) {
    case Op::Less:
        return order < 0;
    case Op::LessOrEqual:
        return order <= 0;
    case Op::GreaterOrEqual:
        return order >= 0;
    case Op::Greater:
        return order > 0;
    case Op::Equal:
        return order == 0;
    default:
        return order != 0;
    }
}

// What Apply gives for two numbers when that is quickly known: an arithmetic
// result that is finite, or the order of two numbers equal or far enough
// apart. False leaves it to Apply.
__attribute__((always_inline)) inline bool ApplyQuickly(
    QVCompiledExpression::Op op, double a, double b, double& r_result)
{
    using Op = QVCompiledExpression::Op;
    double result;
    switch (op) {
    case Op::Add:
        result = a + b;
        break;
    case Op::Subtract:
        result = a - b;
        break;
    case Op::Multiply:
        result = a * b;
        break;
    case Op::Divide:
        if (b == 0) return false;
        result = a / b;
        break;
    case Op::Less:
    case Op::LessOrEqual:
    case Op::GreaterOrEqual:
    case Op::Greater:
    case Op::Equal:
    case Op::NotEqual: {
        int32_t order;
        if (a == b)
            order = 0;
        else if (std::fabs(a - b) > kQVEngineRealTolerance * (std::fabs(a) + std::fabs(b) + 1))
            order = a < b ? -1 : 1;
        else
            return false;
        r_result = OrderMeets(op, order);
        return true;
    }
    default:
        return false;
    }
    if (!std::isfinite(result)) return false;
    r_result = result;
    return true;
}

} // namespace

template<QVCompiledExpression::Op op, bool left_constant, bool right_constant>
__attribute__((noinline)) bool QVCompiledExpression::RunStepFully(
    const QVCompiledExpression& compiled, QVExecContext& context, double& r_value)
{
    const Step& step = compiled.m_steps[0];
    double a;
    double b;
    if (!ReadOperand<right_constant>(context, step.right, b)) return false;
    if (!ReadOperand<left_constant>(context, step.left, a)) return false;
    return Apply(op, a, b, r_value);
}

namespace {

constexpr bool IsComparison(QVCompiledExpression::Op op)
{
    using Op = QVCompiledExpression::Op;
    return op >= Op::Less && op <= Op::NotEqual;
}

} // namespace

namespace {

// ApplyQuickly for a single step. A comparison of a variable with a
// constant orders a number outside the constant's bounds with two compares.
template<QVCompiledExpression::Op op, bool left_constant, bool right_constant>
__attribute__((always_inline)) inline bool ApplyStepQuickly(
    double below, double above, double a, double b, double& r_result)
{
    if constexpr (IsComparison(op) && left_constant != right_constant) {
        double variable = right_constant ? a : b;
        int32_t order = right_constant ? 1 : -1;
        if (variable < below) {
            r_result = OrderMeets(op, -order);
            return true;
        }
        if (variable > above) {
            r_result = OrderMeets(op, order);
            return true;
        }
    }
    return ApplyQuickly(op, a, b, r_result);
}

} // namespace

template<QVCompiledExpression::Op op, bool left_constant, bool right_constant,
    QVCompiledExpression::VariableRead read>
__attribute__((always_inline)) inline bool QVCompiledExpression::RunStepQuickly(
    const QVCompiledExpression& compiled, double& r_result)
{
    const Step& step = compiled.m_steps[0];
    double a;
    double b;
    return ReadOperandQuickly<right_constant, read>(compiled, step.right, b)
        && ReadOperandQuickly<left_constant, read>(compiled, step.left, a)
        && ApplyStepQuickly<op, left_constant, right_constant>(
            compiled.m_constantBelow, compiled.m_constantAbove, a, b, r_result);
}

template<QVCompiledExpression::Op op, bool left_constant, bool right_constant,
    QVCompiledExpression::VariableRead read>
__attribute__((always_inline)) inline bool QVCompiledExpression::EvalStepQuickly(
    const QVCompiledExpression& compiled, QVExecValue& r_empty)
{
    double result;
    if (!RunStepQuickly<op, left_constant, right_constant, read>(compiled, result)) return false;
    if constexpr (IsComparison(op)) {
        r_empty.valueRef = nullptr;
        r_empty.boolValue = result != 0;
        r_empty.type = kQVExecValueTypeBool;
    } else {
        r_empty.doubleValue = result;
        r_empty.type = kQVExecValueTypeDouble;
    }
    return true;
}

bool QVCompiledExpression::EvalNotQuickly(
    const QVCompiledExpression& compiled, QVExecValue& r_empty)
{
    (void)compiled;
    (void)r_empty;
    return false;
}

template<QVCompiledExpression::Op op, bool left_constant, bool right_constant,
    QVCompiledExpression::VariableRead read>
void QVCompiledExpression::EvalStep(QVOperator& root, QVExecContext& context, QVExecValue& r_value,
        const QVCompiledExpression& compiled)
{
    // A value that holds a reference is released on the whole path, so
    // that this one makes no call.
    bool holds_reference
        = QVExecValueTypeIsValueRef(r_value.type) && r_value.valueRef != nullptr;
    if (!holds_reference
        && EvalStepQuickly<op, left_constant, right_constant, read>(compiled, r_value))
        return;
    EvalStepFully<op, left_constant, right_constant>(root, context, r_value, compiled);
}

template<QVCompiledExpression::Op op, bool left_constant, bool right_constant>
__attribute__((noinline)) void QVCompiledExpression::EvalStepFully(
    QVOperator& root, QVExecContext& context, QVExecValue& r_value,
    const QVCompiledExpression& compiled)
{
    double value;
    if (RunStepFully<op, left_constant, right_constant>(compiled, context, value)) {
        compiled.Store(value, r_value);
        return;
    }
    root.EvalUncompiled(context, r_value);
}

template<QVCompiledExpression::Runner run>
void QVCompiledExpression::EvalRunner(QVOperator& root, QVExecContext& context,
    QVExecValue& r_value, const QVCompiledExpression& compiled)
{
    double value;
    if (run(compiled, context, value)) {
        compiled.Store(value, r_value);
        return;
    }
    root.EvalUncompiled(context, r_value);
}

template<QVCompiledExpression::Op op, bool left_constant, bool right_constant,
    QVCompiledExpression::VariableRead read>
void QVCompiledExpression::SetStepRunners()
{
    if constexpr (op == Op::Div || op == Op::Mod) {
        m_eval = EvalRunner<RunStepFully<op, left_constant, right_constant>>;
    } else {
        m_eval = EvalStep<op, left_constant, right_constant, read>;
        m_quick = EvalStepQuickly<op, left_constant, right_constant, read>;
    }
    if constexpr (IsComparison(op)) m_test = TestStep<op, left_constant, right_constant, read>;
}

template<bool left_constant, bool right_constant, QVCompiledExpression::VariableRead read>
void QVCompiledExpression::ChooseStepRunners(Op op)
{
    switch (op) {
    case Op::Add:
        return SetStepRunners<Op::Add, left_constant, right_constant, read>();
    case Op::Subtract:
        return SetStepRunners<Op::Subtract, left_constant, right_constant, read>();
    case Op::Multiply:
        return SetStepRunners<Op::Multiply, left_constant, right_constant, read>();
    case Op::Divide:
        return SetStepRunners<Op::Divide, left_constant, right_constant, read>();
    case Op::Div:
        return SetStepRunners<Op::Div, left_constant, right_constant, read>();
    case Op::Mod:
        return SetStepRunners<Op::Mod, left_constant, right_constant, read>();
    case Op::Less:
        return SetStepRunners<Op::Less, left_constant, right_constant, read>();
    case Op::LessOrEqual:
        return SetStepRunners<Op::LessOrEqual, left_constant, right_constant, read>();
    case Op::GreaterOrEqual:
        return SetStepRunners<Op::GreaterOrEqual, left_constant, right_constant, read>();
    case Op::Greater:
        return SetStepRunners<Op::Greater, left_constant, right_constant, read>();
    case Op::Equal:
        return SetStepRunners<Op::Equal, left_constant, right_constant, read>();
    case Op::NotEqual:
        return SetStepRunners<Op::NotEqual, left_constant, right_constant, read>();
    default:
        return;
    }
}

template<QVCompiledExpression::Op op, bool left_constant, bool right_constant,
    QVCompiledExpression::VariableRead read>
QVCompiledExpression::Condition QVCompiledExpression::TestStep(
    const QVCompiledExpression& compiled, QVExecContext& context)
{
    double result;
    if (RunStepQuickly<op, left_constant, right_constant, read>(compiled, result))
        return result != 0 ? Condition::True : Condition::False;
    return TestStepFully<op, left_constant, right_constant>(compiled, context);
}

template<QVCompiledExpression::Op op, bool left_constant, bool right_constant>
__attribute__((noinline)) QVCompiledExpression::Condition QVCompiledExpression::TestStepFully(
    const QVCompiledExpression& compiled, QVExecContext& context)
{
    double value;
    if (!RunStepFully<op, left_constant, right_constant>(compiled, context, value))
        return Condition::Undecided;
    return value != 0 ? Condition::True : Condition::False;
}

QVCompiledExpression::Condition QVCompiledExpression::TestRunner(
    const QVCompiledExpression& compiled, QVExecContext& context)
{
    double value;
    if (!RunSteps(compiled, context, value)) return Condition::Undecided;
    return value != 0 ? Condition::True : Condition::False;
}

QVCompiledExpression::Condition QVCompiledExpression::TestNumber(
    const QVCompiledExpression& compiled, QVExecContext& context)
{
    (void)compiled;
    (void)context;
    return Condition::Undecided;
}

template<bool constant>
bool QVCompiledExpression::RunLoad(
    const QVCompiledExpression& compiled, QVExecContext& context, double& r_value)
{
    return ReadOperand<constant>(context, compiled.m_steps[0].right, r_value);
}

__attribute__((noinline)) bool QVCompiledExpression::RunSteps(
    const QVCompiledExpression& compiled, QVExecContext& context, double& r_value)
{
    double stack[kMaximumSteps];
    double* top = stack;
    const Step* end = compiled.m_steps + compiled.m_count;
    for (const Step* step = compiled.m_steps; step != end; step++) {
        if (step->op == Op::AndThen || step->op == Op::OrElse) {
            if ((top[-1] != 0) == (step->op == Op::OrElse))
                step += step->skip;
            else
                top--;
            continue;
        }
        // The operands: a constant or the stack's top in place, a variable
        // through its read.
        double b = 0;
        if (step->right.source == Source::Constant)
            b = step->right.constant;
        else if (step->right.source == Source::Stack)
            b = *--top;
        else if (!FetchVariable(context, step->right, b))
            return false;
        if (step->op == Op::Load) {
            *top++ = b;
            continue;
        }
        if (step->op == Op::Not) {
            *top++ = b != 0 ? 0 : 1;
            continue;
        }
        double a = 0;
        if (step->left.source == Source::Constant)
            a = step->left.constant;
        else if (step->left.source == Source::Stack)
            a = *--top;
        else if (!FetchVariable(context, step->left, a))
            return false;
        if (!Apply(step->op, a, b, *top)) return false;
        top++;
    }
    r_value = stack[0];
    return true;
}

void QVCompiledExpression::SetConstantBounds(double constant)
{
    // The tolerance test orders two numbers further apart than
    // kQVEngineRealTolerance * (|a| + |b| + 1). Within twice the
    // constant's magnitude (plus 2) that bound is below 6 * 2.2e-15 *
    // max(1, |constant|), far under the margin; further out the difference
    // is more than half the larger magnitude. So a number beyond the margin
    // on either side is ordered at once, as the test (and the whole test,
    // when a sum overflows) orders it.
    constexpr double kMargin = 1e-9;
    if (!std::isfinite(constant)) return;
    double margin = std::fmax(1.0, std::fabs(constant)) * kMargin;
    m_constantBelow = constant - margin;
    m_constantAbove = constant + margin;
}

void QVCompiledExpression::ChooseRunner()
{
    m_eval = EvalRunner<RunSteps>;
    m_test = m_result == Kind::Bool ? TestRunner : TestNumber;
    if (m_count != 1) return;
    const Step& step = m_steps[0];
    bool right_constant = step.right.source == Source::Constant;
    if (step.op == Op::Load) {
        m_eval = right_constant ? EvalRunner<RunLoad<true>> : EvalRunner<RunLoad<false>>;
        return;
    }
    // Two constants (which a script seldom compares or adds) go through the
    // steps.
    if (step.left.source == Source::Stack || step.right.source == Source::Stack) return;
    bool left_constant = step.left.source == Source::Constant;
    if (left_constant && right_constant) return;
    SetConstantBounds(left_constant ? step.left.constant
            : right_constant        ? step.right.constant
                                    : 0);
    // The variable beside a constant, when it is a parameter, is read
    // through its slot at once.
    const Operand& variable = left_constant ? step.right : step.left;
    bool parameter = (left_constant || right_constant) && variable.variable->IsParameter();
    if (parameter) {
        m_parameterHandler = variable.variable->GetHandler();
        m_parameterIndex = variable.variable->GetIndex();
    }
    constexpr VariableRead kAny = VariableRead::kAny;
    constexpr VariableRead kParameter = VariableRead::kOwnParameter;
    if (left_constant && parameter)
        ChooseStepRunners<true, false, kParameter>(step.op);
    else if (left_constant)
        ChooseStepRunners<true, false, kAny>(step.op);
    else if (right_constant && parameter)
        ChooseStepRunners<false, true, kParameter>(step.op);
    else if (right_constant)
        ChooseStepRunners<false, true, kAny>(step.op);
    else
        ChooseStepRunners<false, false, kAny>(step.op);
}
