// The operator factory: the node of each operator id of the factor keyword
// table, with its precedence.

#include "QVNodeFactories.h"

#include "QVOperator.h"

#include <new>

namespace {

// Binding strength by operator id; higher binds tighter. "+" and "-" are set
// here as binary operators; the expression parser raises a unary one to 13.
constexpr int32_t kPrecedences[kQVOperatorLast + 1] = {
    0, // no operator
    1, // (
    13, 13, // not, bitnot
    12, // ^
    13, // there
    11, 11, 11, 11, // *, /, div, mod
    10, 10, // +, -
    9, 9, // &, &&
    8, 8, 8, 8, 8, // <, <=, >=, >, contains
    7, 7, 7, // <>, =, is
    6, // bitand
    5, // bitxor
    4, // bitor
    3, // and
    2, // or
    11, // wrap
    8, 8, // begins, ends
};

} // namespace

QVExpression* QVOperatorCreate(uint32_t operator_id)
{
    if (operator_id < kQVOperatorGrouping || operator_id > kQVOperatorLast)
        return new (std::nothrow) QVExpression;
    auto* node = new (std::nothrow) QVOperator(operator_id);
    if (node != nullptr) node->SetPrecedence(kPrecedences[operator_id]);
    return node;
}
