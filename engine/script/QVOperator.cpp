// Operator nodes.

#include "QVOperator.h"

#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

const char* QVOperator::GetKeyword(uint32_t id)
{
    static const char* const kKeywords[kQVOperatorLast + 1] = {
        "?",
        "(",
        "not",
        "bitnot",
        "^",
        "there",
        "*",
        "/",
        "div",
        "mod",
        "+",
        "-",
        "&",
        "&&",
        "<",
        "<=",
        ">=",
        ">",
        "contains",
        "<>",
        "=",
        "is",
        "bitand",
        "bitxor",
        "bitor",
        "and",
        "or",
        "wrap",
        "begins",
        "ends",
    };
    return id <= kQVOperatorLast ? kKeywords[id] : "?";
}

QVParseResult QVOperator::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    switch (m_id) {
    case kQVOperatorThere:
    case kQVOperatorIs:
    case kQVOperatorBegins:
    case kQVOperatorEnds:
        return QVParseNotImplemented(point);
    default:
        return kQVParseNormal;
    }
}

void QVOperator::Dump(std::string& r_out) const
{
    r_out += "(";
    r_out += m_id == kQVOperatorGrouping ? "group" : GetKeyword(m_id);
    DumpOperands(r_out);
    r_out += ")";
}
