// Statistics functions.

#include "QVStatisticsFunction.h"

#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

QVStatisticsFunction::~QVStatisticsFunction()
{
    QVParameterChainDelete(m_parameters);
}

QVParseResult QVStatisticsFunction::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    if (ParseParameterList(point, m_parameters) != kQVParseNormal) {
        QVParseErrors().AddAt(m_info.parseError, m_line, m_column);
        return kQVParseError;
    }
    return kQVParseNormal;
}

void QVStatisticsFunction::DumpArguments(std::string& r_out) const
{
    if (m_parameters != nullptr) {
        r_out += " ";
        QVParameterChainDump(m_parameters, r_out);
    }
}
