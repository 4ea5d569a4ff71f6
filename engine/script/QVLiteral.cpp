// Literal operands.

#include "QVLiteral.h"

#include "QVExecValue.h"

#include "QVName.h"
#include "QVValue.h"

QVLiteral::QVLiteral(QVValueRef value)
    : m_value(value != nullptr ? QVValueRetain(value) : nullptr)
{
}

QVLiteral::~QVLiteral()
{
    QVValueRelease(m_value);
}

void QVLiteral::Eval(QVExecContext& context, QVExecValue& r_value)
{
    (void)context;
    r_value.valueRef = m_value != nullptr ? QVValueRetainInline(m_value) : nullptr;
    r_value.type = kQVExecValueTypeValue;
}

void QVLiteral::Dump(std::string& r_out) const
{
    // Numbers and unquoted words are names and show as written; quoted text
    // is a string and shows in quotes.
    if (m_value != nullptr && QVValueGetTypeCode(m_value) == kQVValueTypeCodeName
        && !QVNameIsEmpty(static_cast<QVNameRef>(m_value)))
        QVDumpText(QVNameGetString(static_cast<QVNameRef>(m_value)), r_out);
    else
        QVDumpValue(m_value, r_out);
}
