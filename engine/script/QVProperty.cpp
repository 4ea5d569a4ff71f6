// Property expressions, as far as the parser needs them so far, and the
// count form.

#include "QVProperty.h"

#include "QVChunk.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include <new>

namespace {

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
    QVExpressionDelete(m_target);
}

QVParseResult QVProperty::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    QVScriptPoint::Mark start = point.SaveMark();
    QVTokenType type;
    if (point.NextToken(type) == kQVParseNormal) {
        const QVKeywordEntry* entry = CurrentFactorEntry(point);
        if (entry != nullptr && entry->type == kQVFactorTypeProperty && entry->id == kPropertyNumber) {
            QVScriptPoint::Mark after_word = point.SaveMark();
            QVParseResult counted = ParseCount(point);
            if (counted != kQVParseNotFound) return counted;
            point.RestoreMark(after_word);
        }
    }
    point.RestoreMark(start);
    return QVParseNotImplementedAtNextToken(point);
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
    if (m_countUnit == 0 || m_target == nullptr) {
        QVExpression::Eval(context, r_value);
        return;
    }
    context.SetPosition(m_line, m_column);
    uint32_t count = 0;
    if (!m_target->EvalCount(context, m_countUnit, m_countQualifier, count)) return;
    QVExecValueRelease(r_value);
    r_value.uintValue = count;
    r_value.type = kQVExecValueTypeUInt;
}

void QVProperty::Dump(std::string& r_out) const
{
    if (m_countUnit == 0) {
        r_out += "(property)";
        return;
    }
    r_out += "(number " + std::to_string(m_countUnit) + " ";
    QVExpressionDump(m_target, r_out);
    r_out += ")";
}
