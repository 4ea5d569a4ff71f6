// The operator factory: the node of each operator id of the factor keyword
// table, with its precedence. The checks below prove at compile time that
// every operator word has its precedence.

#include "QVNodeFactories.h"

#include "QVNodeKeywords.h"
#include "QVOperator.h"

#include <iterator>
#include <new>

namespace {

struct OperatorPrecedence {
    uint32_t operatorId;
    int32_t precedence;
};

// Binding strength by operator id; higher binds tighter. "+" and "-" are set
// here as binary operators; the expression parser raises a unary one to 13.
// One entry for each id from the first to the last, in order.
constexpr OperatorPrecedence kPrecedences[] = {
    { kQVOperatorGrouping, 1 },
    { kQVOperatorNot, 13 },
    { kQVOperatorBitNot, 13 },
    { kQVOperatorPower, 12 },
    { kQVOperatorThere, 13 },
    { kQVOperatorMultiply, 11 },
    { kQVOperatorDivide, 11 },
    { kQVOperatorDiv, 11 },
    { kQVOperatorMod, 11 },
    { kQVOperatorPlus, 10 },
    { kQVOperatorMinus, 10 },
    { kQVOperatorConcatenate, 9 },
    { kQVOperatorConcatenateWithSpace, 9 },
    { kQVOperatorLessThan, 8 },
    { kQVOperatorLessThanOrEqual, 8 },
    { kQVOperatorGreaterThanOrEqual, 8 },
    { kQVOperatorGreaterThan, 8 },
    { kQVOperatorContains, 8 },
    { kQVOperatorNotEqual, 7 },
    { kQVOperatorEqual, 7 },
    { kQVOperatorIs, 7 },
    { kQVOperatorBitAnd, 6 },
    { kQVOperatorBitXor, 5 },
    { kQVOperatorBitOr, 4 },
    { kQVOperatorAnd, 3 },
    { kQVOperatorOr, 2 },
    { kQVOperatorWrap, 11 },
    { kQVOperatorBegins, 8 },
    { kQVOperatorEnds, 8 },
};

constexpr bool IsIndexedById()
{
    if (std::size(kPrecedences) != kQVOperatorLast - kQVOperatorGrouping + 1) return false;
    for (size_t index = 0; index < std::size(kPrecedences); index++) {
        if (kPrecedences[index].operatorId != kQVOperatorGrouping + index) return false;
    }
    return true;
}
static_assert(IsIndexedById(), "one precedence for each operator id, in order");

// Every operator word of the factor table: unary and binary operators, "+"
// and "-", and "(".
constexpr bool EveryOperatorWordHasPrecedence()
{
    for (const QVKeywordEntry& word : QVFactorWords) {
        bool is_operator = word.type == kQVFactorTypeUnaryOperator
            || word.type == kQVFactorTypeBinaryOperator || word.type == kQVFactorTypePlusMinus
            || word.type == kQVFactorTypeOpenParenthesis;
        if (is_operator && (word.id < kQVOperatorGrouping || word.id > kQVOperatorLast))
            return false;
    }
    return true;
}
static_assert(EveryOperatorWordHasPrecedence(), "an operator word without a precedence");

} // namespace

QVExpression* QVOperatorCreate(uint32_t operator_id)
{
    if (operator_id < kQVOperatorGrouping || operator_id > kQVOperatorLast)
        return new (std::nothrow) QVExpression;
    auto* node = new (std::nothrow) QVOperator(operator_id);
    if (node != nullptr)
        node->SetPrecedence(kPrecedences[operator_id - kQVOperatorGrouping].precedence);
    return node;
}
