// Readers shared by the container and value commands.

#include "QVCommandParsing.h"

#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVVarRef.h"

#include "QVEngineGlobals.h"

// Reads a variable name with its keys from a script point, in two ways: one records an error when
// the tokens do not fit, the other wraps it, stays silent and puts the point back.
QVParseResult QVCommandParseFail(QVScriptPoint& point, uint32_t error)
{
    QVParseErrors().AddAtPoint(error, point);
    return kQVParseError;
}

QVParseResult QVCommandParseVisibleVariable(
    QVScriptPoint& point, uint32_t error, QVVarRef*& r_reference)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord)
        return QVCommandParseFail(point, error);
    QVVarRef* reference = nullptr;
    if (point.FindVariable(point.GetTokenName(), reference) != kQVParseNormal
        || reference == nullptr)
        return QVCommandParseFail(point, error);
    if (reference->ParseKeys(point) != kQVParseNormal) {
        // The reference is new and not handed out yet, so it is deleted here when its keys fail.
        QVExpressionDelete(reference);
        return QVCommandParseFail(point, error);
    }
    r_reference = reference;
    return kQVParseNormal;
}

QVParseResult QVCommandTryVisibleVariable(QVScriptPoint& point, QVVarRef*& r_reference)
{
    QVScriptPoint::Mark mark = point.SaveMark();
    QVParseResult result = kQVParseError;
    {
        QVSpeculativeParse quiet;
        // Error 0 is only a filler, as nothing is recorded while quiet exists.
        result = QVCommandParseVisibleVariable(point, 0, r_reference);
    }
    if (result == kQVParseNormal) return kQVParseNormal;
    // Name and keys may have been read by now; the mark undoes both.
    point.RestoreMark(mark);
    return kQVParseNotFound;
}

bool QVCommandTokenIsTo(QVScriptPoint& point)
{
    return point.TokenIs("to") || point.TokenIs("rel") || point.TokenIs("relative");
}
