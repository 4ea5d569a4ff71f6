// Compiling numeric operator trees into steps, and running the steps.

#include "QVCompiledExpression.h"

#include "QVNativeStack.h"

#include "QVConstantLiteral.h"
#include "QVContainer.h"
#include "QVExecContext.h"
#include "QVLiteral.h"
#include "QVOperator.h"
#include "QVScriptHandler.h"
#include "QVValueTests.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVError.h"

#include <cmath>
#include <new>
#include <typeinfo>

bool QVCompiledExpressionsAllowed = true;

namespace {

// Largest magnitude below which every integer is a double exactly.
constexpr double kExactIntegerLimit = 9007199254740992.0;

// The value a plain variable reference reads (no keys, no pending
// initialiser), without a reference taken; null when it has none such.
inline const QVExecValue* PeekValue(const QVVarRef& reference, QVExecContext& context)
{
    QVVariable* variable = nullptr;
    if (reference.IsParameter()) {
        QVContainer* slot = reference.GetHandler()->GetParameterContainer(reference.GetIndex());
        if (slot == nullptr || slot->GetKeyCount() != 0) return nullptr;
        variable = slot->GetVariable();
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

bool QVCompiledExpression::Leaf(QVExpression* node, bool comparison_operand, Step& r_step)
{
    r_step.op = Op::Load;
    if (node->IsNumberLiteral()) {
        r_step.source = Source::Constant;
        r_step.constant = static_cast<QVLiteral*>(node)->GetNumber();
        return true;
    }
    if (IsExactly(node, typeid(QVConstantLiteral))) {
        auto* constant = static_cast<QVConstantLiteral*>(node);
        if (!constant->IsNumber()) return false;
        r_step.source = Source::Constant;
        r_step.constant = constant->GetNumber();
        return true;
    }
    if (IsExactly(node, typeid(QVVarRef))) {
        auto* reference = static_cast<QVVarRef*>(node);
        if (reference->GetKeyCount() != 0 || !reference->IsPlain()) return false;
        r_step.source = comparison_operand ? Source::RealVariable : Source::NumberVariable;
        r_step.variable = reference;
        return true;
    }
    return false;
}

// Appends the steps of the subtree, which leave its value on the stack;
// what it gives, or None when it has no compiled form. A comparison's
// operand reads a variable only when it holds a number already.
QVCompiledExpression::Kind QVCompiledExpression::Add(
    QVExpression* node, bool comparison_operand, uint32_t depth)
{
    if (node == nullptr || depth >= kMaximumSteps || m_count >= kMaximumSteps) return Kind::None;
    Step step {};
    if (Leaf(node, comparison_operand, step)) return Push(step) ? Kind::Number : Kind::None;
    if (!IsExactly(node, typeid(QVOperator))) return Kind::None;
    auto& op = static_cast<QVOperator&>(*node);
    QVExpression* left = op.GetLeft();
    QVExpression* right = op.GetRight();
    constexpr Kind operands = Kind::Number;
    Kind kind = Kind::Number;
    bool comparison = false;
    switch (op.GetId()) {
    case kQVOperatorGrouping:
        // A literal in parentheses is text again, which a comparison and
        // the octal setting read by rules of their own.
        if (right != nullptr && right->IsNumberLiteral()) return Kind::None;
        return Add(right, comparison_operand, depth + 1);
    case kQVOperatorNot:
        if (Add(right, false, depth + 1) != Kind::Bool) return Kind::None;
        step.op = Op::Not;
        step.source = Source::Stack;
        return Push(step) ? Kind::Bool : Kind::None;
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
    case kQVOperatorAnd:
    case kQVOperatorOr: {
        // The right operand is evaluated only when the left one does not
        // decide, as the operator itself does.
        if (left == nullptr || Add(left, false, depth + 1) != Kind::Bool) return Kind::None;
        step.op = op.GetId() == kQVOperatorAnd ? Op::AndThen : Op::OrElse;
        step.source = Source::Stack;
        uint32_t branch = m_count;
        if (!Push(step) || Add(right, false, depth + 1) != Kind::Bool) return Kind::None;
        m_steps[branch].skip = static_cast<uint8_t>(m_count - branch - 1);
        return Kind::Bool;
    }
    default:
        return Kind::None;
    }
    if (step.op >= Op::Less && step.op <= Op::NotEqual) {
        comparison = true;
        kind = Kind::Bool;
    }
    if (right == nullptr) return Kind::None;
    // An absent left operand of arithmetic counts as 0 (unary "+" and "-").
    if (left == nullptr) {
        if (comparison) return Kind::None;
        Step zero {};
        zero.op = Op::Load;
        zero.source = Source::Constant;
        zero.constant = 0;
        if (!Push(zero)) return Kind::None;
    } else if (Add(left, comparison, depth + 1) != operands) {
        return Kind::None;
    }
    Step operand {};
    if (Leaf(right, comparison, operand)) {
        step.source = operand.source;
        if (operand.source == Source::Constant)
            step.constant = operand.constant;
        else
            step.variable = operand.variable;
    } else if (Add(right, comparison, depth + 1) == operands) {
        step.source = Source::Stack;
    } else {
        return Kind::None;
    }
    return Push(step) ? kind : Kind::None;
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
    return compiled;
}

void QVCompiledExpression::ForEachOperatorBelow(QVOperator& root, void (*visit)(QVOperator&))
{
    ForEachBelow(root.GetLeft(), visit, 1);
    ForEachBelow(root.GetRight(), visit, 1);
}

bool QVCompiledExpression::Run(QVExecContext& context, QVExecValue& r_value) const
{
    double stack[kMaximumSteps];
    uint32_t top = 0;
    for (uint32_t index = 0; index < m_count; index++) {
        const Step& step = m_steps[index];
        if (step.op == Op::AndThen || step.op == Op::OrElse) {
            if ((stack[top - 1] != 0) == (step.op == Op::OrElse))
                index += step.skip;
            else
                top--;
            continue;
        }
        double b = 0;
        switch (step.source) {
        case Source::Stack:
            b = stack[--top];
            break;
        case Source::Constant:
            b = step.constant;
            break;
        case Source::NumberVariable:
        case Source::RealVariable: {
            const QVExecValue* value = PeekValue(*step.variable, context);
            if (value == nullptr
                || (step.source == Source::RealVariable ? !ScalarNumber(*value, b)
                                                        : !ArithmeticNumber(context, *value, b)))
                return false;
            break;
        }
        }
        if (step.op == Op::Load) {
            stack[top++] = b;
            continue;
        }
        if (step.op == Op::Not) {
            stack[top++] = b != 0 ? 0 : 1;
            continue;
        }
        double a = stack[top - 1];
        double result = 0;
        switch (step.op) {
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
            result = QVEngineOrderReals(a, b) < 0;
            break;
        case Op::LessOrEqual:
            result = QVEngineOrderReals(a, b) <= 0;
            break;
        case Op::GreaterOrEqual:
            result = QVEngineOrderReals(a, b) >= 0;
            break;
        case Op::Greater:
            result = QVEngineOrderReals(a, b) > 0;
            break;
        case Op::Equal:
            result = QVEngineOrderReals(a, b) == 0;
            break;
        case Op::NotEqual:
            result = QVEngineOrderReals(a, b) != 0;
            break;
        default:
            return false;
        }
        // A result that is not finite (an overflow, or an operand that was
        // not) is left to the operators, which know when it is an error.
        if (!std::isfinite(result)) return false;
        stack[top - 1] = result;
    }
    QVExecValueRelease(r_value);
    if (m_result == Kind::Bool) {
        r_value.boolValue = stack[0] != 0;
        r_value.type = kQVExecValueTypeBool;
    } else {
        r_value.doubleValue = stack[0];
        r_value.type = kQVExecValueTypeDouble;
    }
    return true;
}
