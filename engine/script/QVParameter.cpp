// Handler call arguments as the parser builds them.

#include "QVParameter.h"

#include "QVContainer.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

QVParameter::~QVParameter()
{
    QVExpressionDelete(m_expression);
    delete m_container;
    QVExecValueRelease(m_value);
}

QVParseResult QVParameter::Parse(QVScriptPoint& point)
{
    point.GetErrorPosition(&m_line, &m_column);
    QVExpression* expression = nullptr;
    if (point.ParseExpression(false, false, expression) != kQVParseNormal) {
        QVExpressionDelete(expression);
        QVParseErrors().AddAt(kQVParseErrorParameter, m_line, m_column);
        return kQVParseError;
    }
    m_expression = expression;
    return kQVParseNormal;
}

void QVParameter::Dump(std::string& r_out) const
{
    QVExpressionDump(m_expression, r_out);
}

void QVParameterChainDelete(QVParameter* first)
{
    while (first != nullptr) {
        QVParameter* next = first->GetNext();
        delete first;
        first = next;
    }
}

void QVParameterChainDump(const QVParameter* first, std::string& r_out)
{
    for (const QVParameter* parameter = first; parameter != nullptr;
         parameter = parameter->GetNext()) {
        if (parameter != first) r_out += ", ";
        parameter->Dump(r_out);
    }
}
