// The "set" statement on the global properties, through the rows of the
// global property table.

#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVGlobalProperties.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"

#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

enum : uint32_t {
    kErrorValue = 372,
    kErrorProperty = 373,
    kErrorToken = 374,
    kErrorTo = 375,
    kExecValue = 534,
    kExecSet = 535,
};

} // namespace

QVSetStatement::~QVSetStatement()
{
    QVExpressionDelete(m_value);
}

// "set" ["the"] property ["of" object] "to" value
QVParseResult QVSetStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseNormal && point.TokenIs("the")) result = point.NextToken(type);
    if (result != kQVParseNormal) return QVCommandParseFail(point, kErrorToken);
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal
        || entry->type != kQVFactorTypeProperty)
        return QVCommandParseFail(point, kErrorProperty);
    // FIXME: properties of objects and custom properties come with the
    // object tree; until then only global properties can be set.
    if (QVGlobalPropertyFormOf(entry->id) == QVGlobalPropertyForm::NotGlobal) {
        QVParseNotImplemented(point);
        return QVCommandParseFail(point, kErrorProperty);
    }
    m_property = entry->id;
    if (point.NextToken(type) != kQVParseNormal || !QVCommandTokenIsTo(point))
        return QVCommandParseFail(point, kErrorTo);
    if (point.ParseExpression(kQVExpressionWhole, m_value) != kQVParseNormal)
        return QVCommandParseFail(point, kErrorValue);
    return kQVParseNormal;
}

void QVSetStatement::Exec(QVExecContext& context)
{
    QVValueRef value = nullptr;
    if (!context.EvalExprAsValue(m_value, kExecValue, value)) return;
    context.ClearResult();
    QVExecValue incoming;
    incoming.valueRef = value;
    incoming.type = kQVExecValueTypeValue;
    if (QVGlobalPropertySet(context, m_property, false, nullptr, incoming)
        == QVPropertySetOutcome::NotConverted) {
        QVErrorReset();
        context.Throw(kExecSet);
    }
}

void QVSetStatement::Dump(std::string& r_out) const
{
    r_out += "(set property ";
    r_out += std::to_string(m_property);
    r_out += " ";
    QVExpressionDump(m_value, r_out);
    r_out += ")";
}
