// The "set" statement on the global properties, through the rows of the
// global property table, and on the properties of objects.

#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVEngineGlobals.h"
#include "QVExpression.h"
#include "QVGlobalProperties.h"
#include "QVProperty.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"

#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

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
    QVExpressionDelete(m_objectProperty);
}

namespace {

// The property of an object from the word just read on: a property node with
// a target, or null with the point where it was.
QVProperty* ParseObjectProperty(QVScriptPoint& point, bool the_form)
{
    QVScriptPoint::Mark after_word = point.SaveMark();
    point.Backup();
    auto* property = new (std::nothrow) QVProperty;
    bool parsed = false;
    if (property != nullptr) {
        QVSpeculativeParse quiet;
        parsed = property->Parse(point, the_form) == kQVParseNormal && property->HasObjectTarget();
    }
    if (parsed) return property;
    QVExpressionDelete(property);
    point.RestoreMark(after_word);
    return nullptr;
}

} // namespace

// "set" ["the"] property ["of" object] "to" value
QVParseResult QVSetStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    bool the_form = result == kQVParseNormal && point.TokenIs("the");
    if (the_form) result = point.NextToken(type);
    if (result != kQVParseNormal) return QVCommandParseFail(point, kErrorToken);
    m_objectProperty = ParseObjectProperty(point, the_form);
    if (m_objectProperty != nullptr) {
        if (point.NextToken(type) != kQVParseNormal || !QVCommandTokenIsTo(point))
            return QVCommandParseFail(point, kErrorTo);
        if (point.ParseExpression(kQVExpressionWhole, m_value) != kQVParseNormal)
            return QVCommandParseFail(point, kErrorValue);
        return kQVParseNormal;
    }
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
    if (m_objectProperty != nullptr) {
        m_objectProperty->Set(context, incoming);
        return;
    }
    if (QVGlobalPropertySet(context, m_property, false, nullptr, incoming)
        == QVPropertySetOutcome::NotConverted) {
        QVErrorReset();
        context.Throw(kExecSet);
    }
}

void QVSetStatement::Dump(std::string& r_out) const
{
    r_out += "(set property ";
    if (m_objectProperty != nullptr)
        m_objectProperty->Dump(r_out);
    else
        r_out += std::to_string(m_property);
    r_out += " ";
    QVExpressionDump(m_value, r_out);
    r_out += ")";
}
