// Built-in constants.

#include "QVConstantLiteral.h"

#include "QVValue.h"

#include <float.h>
#include <stdio.h>

// Evaluates to its number when it has one and otherwise to its text; IsNumber makes that choice
// for both Eval and Dump, while the constructor and destructor hold one reference to the text.
QVConstantLiteral::QVConstantLiteral(QVStringRef value, double number)
    : m_value(QVValueRetain(value))
    , m_number(number)
{
}

QVConstantLiteral::~QVConstantLiteral()
{
    QVValueRelease(m_value);
}

bool QVConstantLiteral::IsNumber() const
{
    // DBL_MAX stands for "no number", so a constant of exactly that value would evaluate as text.
    return m_number != DBL_MAX;
}

void QVConstantLiteral::Eval(QVExecContext& context, QVExecValue& r_value)
{
    (void)context;
    if (IsNumber()) {
        r_value.doubleValue = m_number;
        r_value.type = kQVExecValueTypeDouble;
    } else {
        r_value.valueRef = QVValueRetain(m_value);
        r_value.type = kQVExecValueTypeValue;
    }
}

void QVConstantLiteral::Dump(std::string& r_out) const
{
    r_out += "(constant ";
    if (IsNumber()) {
        char text[32];
        snprintf(text, sizeof text, "%.15g", m_number);
        r_out += text;
    } else {
        QVDumpValue(m_value, r_out);
    }
    r_out += ")";
}
