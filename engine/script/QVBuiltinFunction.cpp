// The shared operations of built-in function nodes.

#include "QVBuiltinFunction.h"

#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

void QVBuiltinFunction::Dump(std::string& r_out) const
{
    r_out += "(function ";
    r_out += m_keyword;
    DumpArguments(r_out);
    r_out += ")";
}

void QVBuiltinFunction::DumpArguments(std::string& r_out) const
{
    (void)r_out;
}

QVParseResult QVPendingFunction::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    return QVParseNotImplemented(point);
}
