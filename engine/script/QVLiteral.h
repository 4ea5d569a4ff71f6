// A literal operand: quoted text, a number (kept as the script wrote it, with
// the converted number cached on its string), an unquoted word that names no
// variable, an empty operand before a comma, or a constant a script defined.
#pragma once

#include "QVExpression.h"

#include "QVBase.h"

class QVLiteral : public QVExpression {
public:
    // Holds a new reference to the value.
    explicit QVLiteral(QVValueRef value);
    ~QVLiteral() override;

    // A new reference to the value, as typed value 1.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
    void Dump(std::string& r_out) const override;

    QVValueRef GetValue() const { return m_value; }

    // Marks the literal as the number its text converts to.
    void SetNumber(double number)
    {
        m_number = number;
        m_isNumberLiteral = true;
    }
    double GetNumber() const { return m_number; }

private:
    QVValueRef m_value;
    double m_number { 0 };
};
