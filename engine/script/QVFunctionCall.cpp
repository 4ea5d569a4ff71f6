// Handler function calls.

#include "QVFunctionCall.h"

#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

QVParseResult QVFunctionCall::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    if (ParseParameterList(point, m_parameters) != kQVParseNormal) {
        QVParseErrors().AddAtPoint(kQVParseErrorFunctionCallParameters, point);
        return kQVParseError;
    }
    NoteHooks();
    return kQVParseNormal;
}

void QVFunctionCall::Dump(std::string& r_out) const
{
    DumpCall("call", r_out);
}
