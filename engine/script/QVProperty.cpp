// Property expressions: the global form, as far as the parser needs it so
// far, and the count form.

#include "QVProperty.h"

#include "QVChunk.h"
#include "QVExecContext.h"
#include "QVGlobalProperties.h"
#include "QVKeywordEntry.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVValue.h"

#include <new>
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

enum : uint32_t {
    kPropertyNumber = 225,
    kErrorCountTarget = 290,
    kErrorTextCountAlone = 293,
    kErrorCountEnd = 294,
    kErrorTextCountWord = 298,
};

const QVKeywordEntry* CurrentFactorEntry(QVScriptPoint& point)
{
    const QVKeywordEntry* entry = nullptr;
    if (point.GetTokenType() != kQVTokenTypeWord) return nullptr;
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal) return nullptr;
    return entry;
}

QVParseResult Fail(QVScriptPoint& point, uint32_t error)
{
    QVParseErrors().AddAtPoint(error, point);
    return kQVParseError;
}

} // namespace

QVProperty::~QVProperty()
{
    QVExpressionDelete(m_arrayKey);
    QVExpressionDelete(m_target);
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
    if (found && entry->id == kPropertyNumber) {
        QVScriptPoint::Mark after_word = point.SaveMark();
        QVParseResult counted = ParseCount(point);
        if (counted != kQVParseNotFound) return counted;
        point.RestoreMark(after_word);
    }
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

// After "number": "of" or "on", an optional "card" or "background", the
// plural, then the chunk whose units are counted. Not found when no plural
// follows (the number property of an object).
QVParseResult QVProperty::ParseCount(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) return kQVParseNotFound;
    const QVKeywordEntry* entry = CurrentFactorEntry(point);
    if (entry == nullptr || entry->type != kQVFactorTypeOf) return kQVParseNotFound;
    if (point.NextToken(type) != kQVParseNormal) return Fail(point, kErrorCountEnd);
    entry = CurrentFactorEntry(point);
    if (entry != nullptr && entry->type == kQVFactorTypeChunk
        && (entry->id == kQVEngineChunkBackground || entry->id == kQVEngineChunkCard)) {
        uint32_t qualifier = entry->id;
        if (point.NextToken(type) != kQVParseNormal) return Fail(point, kErrorCountEnd);
        entry = CurrentFactorEntry(point);
        if (entry == nullptr || entry->type != kQVFactorTypePlural || entry->id <= kQVEngineChunkGroup)
            return kQVParseNotFound;
        m_countQualifier = qualifier;
    }
    if (entry == nullptr || entry->type != kQVFactorTypePlural) return kQVParseNotFound;
    m_countUnit = entry->id;
    bool text_unit = m_countUnit >= kQVEngineChunkLine;
    if (m_countUnit == kQVEngineChunkMarked) {
        QVScriptPoint::Mark after = point.SaveMark();
        if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("cards"))
            point.RestoreMark(after);
    }
    m_target = new (std::nothrow) QVChunk;
    if (m_target == nullptr) return Fail(point, kErrorCountTarget);
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) {
        if (text_unit) return Fail(point, kErrorTextCountAlone);
        return kQVParseNormal;
    }
    entry = CurrentFactorEntry(point);
    if (entry == nullptr || (entry->type != kQVFactorTypeOf && entry->type != kQVFactorTypeIn)) {
        if (text_unit) return Fail(point, kErrorTextCountWord);
        point.Backup();
        return kQVParseNormal;
    }
    bool the_seen = false;
    QVScriptPoint::Mark after_of = point.SaveMark();
    if (point.NextToken(type) == kQVParseNormal && point.TokenIs("the"))
        the_seen = true;
    else
        point.RestoreMark(after_of);
    if (m_target->Parse(point, the_seen) != kQVParseNormal) return Fail(point, kErrorCountTarget);
    return kQVParseNormal;
}

void QVProperty::Eval(QVExecContext& context, QVExecValue& r_value)
{
    if (m_countUnit != 0 && m_target != nullptr) {
        context.SetPosition(m_line, m_column);
        uint32_t count = 0;
        if (!m_target->EvalCount(context, m_countUnit, m_countQualifier, count)) return;
        QVExecValueRelease(r_value);
        r_value.uintValue = count;
        r_value.type = kQVExecValueTypeUInt;
        return;
    }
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
    if (m_countUnit != 0) {
        r_out += "(number " + std::to_string(m_countUnit) + " ";
        QVExpressionDump(m_target, r_out);
        r_out += ")";
        return;
    }
    r_out += m_effective ? "(property effective " : "(property ";
    r_out += std::to_string(m_propertyId);
    if (m_arrayKey != nullptr) {
        r_out += " [";
        m_arrayKey->Dump(r_out);
        r_out += "]";
    }
    r_out += ")";
}
