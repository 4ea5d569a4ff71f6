// The comma where commas join operands (inside parentheses, and where a
// statement asks for it): both sides as text, joined with one ",".
#pragma once

#include "QVExpression.h"

class QVCommaOperator : public QVExpression {
public:
    static constexpr int32_t kPrecedence = 9;

    QVCommaOperator() { m_precedence = kPrecedence; }

    // The joined text as typed value 3; errors 118 and 119 for a side that
    // does not evaluate as text.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
    void Dump(std::string& r_out) const override;
};
