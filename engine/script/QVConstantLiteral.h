// A built-in constant ("pi", "comma", "empty", ...): its text and, when it is
// a number, the number it evaluates to.
#pragma once

#include "QVExpression.h"

#include "QVBase.h"

class QVConstantLiteral : public QVExpression {
public:
    // Holds a new reference to the string; number is the largest finite
    // double when the constant is no number.
    QVConstantLiteral(QVStringRef value, double number);
    ~QVConstantLiteral() override;

    // The number as typed value 11 when there is one, else the string as
    // typed value 1.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
    void Dump(std::string& r_out) const override;

    bool IsNumber() const;
    QVStringRef GetString() const { return m_value; }
    double GetNumber() const { return m_number; }

private:
    QVStringRef m_value;
    double m_number;
};
