// The "set" statement: a property expression set to a value.

#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVProperty.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"

#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

} // namespace

QVSetStatement::~QVSetStatement()
{
    QVExpressionDelete(m_property);
}

// "set" ["the"] property ["of" object] "to" value
QVParseResult QVSetStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    QVScriptPoint::Mark start = point.SaveMark();
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorSetToken);
    QVParseForm the_seen = point.TokenIs("the") ? kQVParseFormThe : kQVParseFormPlain;
    if (!the_seen) point.RestoreMark(start);
    if (the_seen && point.PeekToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorSetToken);
    m_property = new (std::nothrow) QVProperty;
    if (m_property == nullptr || m_property->Parse(point, the_seen) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorSetProperty);
    if (point.NextToken(type) != kQVParseNormal || !QVCommandTokenIsTo(point))
        return QVCommandParseFail(point, kQVParseErrorSetTo);
    if (point.ParseExpression(kQVExpressionCommaList, m_value.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorSetValue);
    return kQVParseNormal;
}

// The result is emptied before the property is set, so a setter that fails
// leaves no stale result behind. A value the property's type refuses is
// reported here; the property's own failures (read-only, not built, a bad
// key) have their errors already: only a failure that added none is the
// refused value's.
void QVSetStatement::Exec(QVExecContext& context)
{
    QVValueRef value = nullptr;
    QV_TRY_EXEC(context.EvalExprAsValue(m_value, kQVExecErrorSetValue, value));
    context.ClearResult();
    QVExecValue incoming;
    incoming.valueRef = value;
    incoming.type = kQVExecValueTypeValue;
    uint32_t errors_before = QVExecutionErrors().GetAdditionCount();
    if (!m_property->Set(context, incoming)
        && QVExecutionErrors().GetAdditionCount() == errors_before) {
        QVErrorReset();
        context.Throw(kQVExecErrorSetFailed);
    }
}

void QVSetStatement::Dump(std::string& r_out) const
{
    r_out += "(set ";
    QVExpressionDump(m_property, r_out);
    r_out += " ";
    QVExpressionDump(m_value, r_out);
    r_out += ")";
}
