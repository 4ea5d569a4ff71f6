// The shared operations of the statement classes that are still to be built.

#include "QVStatementClasses.h"

#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

// Holds small shared pieces of the statement classes: a parse that reports not implemented, dumps,
// and the keyword for an array set operation.
QVParseResult QVPendingStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    return QVParseNotImplemented(point);
}

void QVKeywordStatement::Dump(std::string& r_out) const
{
    r_out += "(statement ";
    r_out += m_keyword;
    r_out += ")";
}

const char* QVArraySetStatement::KeywordForOperation(uint32_t operation)
{
    switch (operation) {
    case kUnion:
        return "union";
    case kIntersect:
        return "intersect";
    case kDifference:
        return "difference";
    case kSymmetric:
        return "symmetric";
    // Any other number lands here, including 2 and 4, the recursive union and intersect.
    default:
        return "?";
    }
}

QVParseResult QVHandlerWordStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // Fails without recording an error itself; only the position is kept.
    return kQVParseError;
}

void QVHandlerWordStatement::Dump(std::string& r_out) const
{
    r_out += "(statement handler word)";
}
