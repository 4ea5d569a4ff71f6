// Property expressions, as far as the parser needs them so far.

#include "QVProperty.h"

#include "QVExecContext.h"
#include "QVGlobalProperties.h"
#include "QVKeywordEntry.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVValue.h"

#include <string>

namespace {

// The folder properties need the word "folder" after them, which this
// parse does not read yet.
constexpr uint32_t kFirstFolderProperty = 624;
constexpr uint32_t kLastFolderProperty = 628;
// The adjective "effective" before a property word.
constexpr uint32_t kEffectiveWord = 5;
constexpr uint32_t kErrorArrayKey = 422;
constexpr uint32_t kErrorToolParentheses = 125;

// From this id on, a property that may be global is an object's as soon as
// anything follows it.
constexpr uint32_t kFirstObjectFirstId = 650;

} // namespace

QVProperty::~QVProperty()
{
    QVExpressionDelete(m_arrayKey);
}

QVParseResult QVProperty::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    QVScriptPoint::Mark start = point.SaveMark();
    QVTokenType type;
    const QVKeywordEntry* entry = nullptr;
    bool found = point.NextToken(type) == kQVParseNormal
        && point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
        && entry->type == kQVFactorTypeProperty;
    // ["effective"] property-word
    if (found && entry->id == kEffectiveWord) {
        m_effective = true;
        found = point.NextToken(type) == kQVParseNormal
            && point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
            && entry->type == kQVFactorTypeProperty;
    }
    if (found && ParseGlobal(point, entry->id)) return kQVParseNormal;
    m_effective = false;
    point.RestoreMark(start);
    return QVParseNotImplementedAtNextToken(point);
}

// property-word [not followed by "of" and an object]
bool QVProperty::ParseGlobal(QVScriptPoint& point, uint32_t id)
{
    if (id >= kFirstFolderProperty && id <= kLastFolderProperty) return false;
    m_propertyId = id;
    switch (QVGlobalPropertyFormOf(id)) {
    case QVGlobalPropertyForm::NotGlobal:
        return false;
    case QVGlobalPropertyForm::GlobalOnly:
        return id != kQVGlobalPropertyTool || ParseToolParentheses(point);
    case QVGlobalPropertyForm::GlobalWithKey:
        return ParseArrayKey(point);
    case QVGlobalPropertyForm::GlobalUnlessObject: {
        QVTokenType type;
        if (point.PeekToken(type) != kQVParseNormal) break;
        if (id >= kFirstObjectFirstId) return false;
        point.NextToken(type);
        const QVKeywordEntry* entry = nullptr;
        bool object_follows = point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
            && entry->type == kQVFactorTypeOf;
        point.Backup();
        if (object_follows) return false;
        break;
    }
    }
    return true;
}

// "tool" ["(" ")"]
bool QVProperty::ParseToolParentheses(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.PeekToken(type) != kQVParseNormal || type != kQVTokenTypeOpenParenthesis) return true;
    point.NextToken(type);
    if (point.NextToken(type) == kQVParseNormal && type == kQVTokenTypeCloseParenthesis) return true;
    QVParseErrors().AddAtPoint(kErrorToolParentheses, point);
    return false;
}

// ["[" expression "]"]
bool QVProperty::ParseArrayKey(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.PeekToken(type) != kQVParseNormal || type != kQVTokenTypeOpenBracket) return true;
    point.NextToken(type);
    if (point.ParseExpression(kQVExpressionCommaList, m_arrayKey) != kQVParseNormal) {
        QVParseErrors().AddAtPoint(kQVParseErrorBadKey, point);
        return false;
    }
    if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeCloseBracket) {
        QVParseErrors().AddAtPoint(kQVParseErrorMissingKeyBracket, point);
        return false;
    }
    return true;
}

bool QVProperty::EvalArrayKey(QVExecContext& context, QVNameRef& r_key)
{
    r_key = nullptr;
    return m_arrayKey == nullptr || context.EvalExprAsName(m_arrayKey, kErrorArrayKey, r_key);
}

void QVProperty::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVNameRef key = nullptr;
    if (!EvalArrayKey(context, key)) return;
    QVGlobalPropertyGet(context, m_propertyId, m_effective, key, r_value);
    if (key != nullptr) QVValueRelease(key);
}

bool QVProperty::Set(QVExecContext& context, QVExecValue& x_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVNameRef key = nullptr;
    if (!EvalArrayKey(context, key)) {
        QVExecValueRelease(x_value);
        return false;
    }
    bool set = QVGlobalPropertySet(context, m_propertyId, m_effective, key, x_value)
        == QVPropertySetOutcome::Done;
    if (key != nullptr) QVValueRelease(key);
    return set;
}

void QVProperty::Dump(std::string& r_out) const
{
    r_out += m_effective ? "(property effective " : "(property ";
    r_out += std::to_string(m_propertyId);
    if (m_arrayKey != nullptr) {
        r_out += " [";
        m_arrayKey->Dump(r_out);
        r_out += "]";
    }
    r_out += ")";
}
