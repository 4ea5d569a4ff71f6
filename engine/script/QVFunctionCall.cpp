// Handler function calls.

#include "QVFunctionCall.h"

#include "QVCommandCall.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVName.h"
#include "QVValue.h"

QVFunctionCall::QVFunctionCall(QVNameRef name)
    : m_name(QVValueRetain(name))
{
}

QVFunctionCall::~QVFunctionCall()
{
    QVParameterChainDelete(m_parameters);
    QVValueRelease(m_name);
}

QVParseResult QVFunctionCall::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    if (ParseParameterList(point, m_parameters) != kQVParseNormal) {
        QVParseErrors().AddAtPoint(kQVParseErrorFunctionCallParameters, point);
        return kQVParseError;
    }
    m_flags = QVCallFlagsForName(m_name);
    return kQVParseNormal;
}

void QVFunctionCall::Dump(std::string& r_out) const
{
    r_out += "(call ";
    QVDumpText(QVNameGetString(m_name), r_out);
    if (m_parameters != nullptr) {
        r_out += " ";
        QVParameterChainDump(m_parameters, r_out);
    }
    r_out += ")";
}
