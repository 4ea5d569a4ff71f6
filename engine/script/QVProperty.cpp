// Property expressions, as far as the parser needs them so far.

#include "QVProperty.h"

#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

QVParseResult QVProperty::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    return QVParseNotImplementedAtNextToken(point);
}

void QVProperty::Dump(std::string& r_out) const
{
    r_out += "(property)";
}
