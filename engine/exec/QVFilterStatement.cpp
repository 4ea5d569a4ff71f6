// The "filter" command.

#include "QVFilterStatement.h"

#include "QVErrorNumbers.h"
#include "QVFilterMatchers.h"
#include "QVTextSearch.h"

#include "QVAutoValue.h"
#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVScriptPoint.h"

#include "QVArray.h"
#include "QVString.h"
#include "QVValue.h"

#include <memory>
#include <new>

namespace {

enum : uint32_t {
    kPrepositionInto = 7,
};

// The array's entries that match (or, dropping, that do not), in a new
// array.
bool FilterArray(QVExecContext& context, QVArrayRef array, QVStringRef pattern, bool regex,
    bool keep, bool keys, QVArrayRef& r_array)
{
    uint32_t options = context.GetStringOptions();
    std::unique_ptr<QVFilterMatcher> matcher;
    if (regex)
        matcher.reset(new (std::nothrow) QVRegexMatcher(pattern, nullptr, array, options));
    else
        matcher.reset(new (std::nothrow) QVWildcardMatcher(pattern, nullptr, array, options));
    if (matcher == nullptr) {
        context.ThrowOutOfMemory();
        return false;
    }
    QVAutoString error;
    if (!matcher->Compile(error.Out())) {
        context.Throw(kQVExecErrorMatchPattern, pattern);
        return false;
    }
    QVAutoArray result;
    if (!QVArrayCreateMutable(result.Out())) {
        context.ThrowOutOfMemory();
        return false;
    }
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef value = nullptr;
    while (QVArrayIterate(array, &iterator, &key, &value)) {
        if (matcher->MatchEntry(context, key, keys) != keep) continue;
        if (!QVArrayStoreValue(result, true, key, value)) {
            context.ThrowOutOfMemory();
            return false;
        }
    }
    r_array = result.Take();
    return true;
}

// Whether the next token starts the mode clause; the token stays unread.
bool TokenIsModeNext(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) return false;
    bool mode = type == kQVTokenTypeWord
        && (point.TokenIs("with") || point.TokenIs("without") || point.TokenIs("matching")
            || point.TokenIs("not"));
    point.Backup();
    return mode;
}

} // namespace

QVFilterStatement::~QVFilterStatement()
{
    QVExpressionDelete(m_container);
    QVExpressionDelete(m_destination);
}

QVParseResult QVFilterStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorFilterSource);
    // 1. the unit, with its "of".
    uint32_t unit = 0;
    if (point.TokenIs("lines"))
        unit = kUnitLines;
    else if (point.TokenIs("items"))
        unit = kUnitItems;
    else if (point.TokenIs("keys"))
        unit = kUnitKeys;
    else if (point.TokenIs("elements"))
        unit = kUnitElements;
    if (unit != 0) {
        m_unit = unit;
        if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("of"))
            return QVCommandParseFail(point, kQVParseErrorFilterSource);
    } else {
        point.Backup();
    }
    // 2. the source: a container when one reads, else an expression.
    {
        QVScriptPoint::Mark mark = point.SaveMark();
        auto* chunk = new (std::nothrow) QVChunk(kQVChunkDestination);
        if (chunk == nullptr) return QVCommandParseFail(point, kQVParseErrorFilterSource);
        QVParseResult result = kQVParseError;
        {
            QVSpeculativeParse quiet;
            result = chunk->Parse(point, kQVParseFormPlain);
        }
        // A container is the source only when the mode follows it: in
        // "tA & tB" the variable is the start of an expression.
        bool container = result == kQVParseNormal
            && (chunk->IsPlainVariable() || chunk->IsVariableTextChunk()) && TokenIsModeNext(point);
        if (container) {
            m_container = chunk;
        } else {
            QVExpressionDelete(chunk);
            point.RestoreMark(mark);
            if (point.ParseExpression(kQVExpressionWhole, m_source.Out()) != kQVParseNormal)
                return QVCommandParseFail(point, kQVParseErrorFilterSource);
        }
    }
    // 3. the mode.
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorFilterMode);
    if (point.TokenIs("without")) {
        m_without = 1;
    } else if (point.TokenIs("not")) {
        if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("matching"))
            return QVCommandParseFail(point, kQVParseErrorFilterMode);
        m_without = 1;
    } else if (!point.TokenIs("with") && !point.TokenIs("matching")) {
        return QVCommandParseFail(point, kQVParseErrorFilterMode);
    }
    // 4. the pattern's kind and the pattern.
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorFilterPattern);
    if (type == kQVTokenTypeWord && point.TokenIs("regex")) {
        m_patternKind = kPatternRegex;
    } else if (type == kQVTokenTypeWord && point.TokenIs("wildcard")) {
        m_patternKind = kPatternWildcardWord;
    } else {
        point.Backup();
    }
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorFilterPattern);
    if (type != kQVTokenTypeWord || !point.TokenIs("pattern")) point.Backup();
    if (point.ParseExpression(kQVExpressionWhole, m_pattern.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorFilterPattern);
    // 5. the destination.
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) return kQVParseNormal;
    if (!point.TokenIs("into")) return QVCommandParseFail(point, kQVParseErrorFilterSource);
    m_destination = new (std::nothrow) QVChunk(kQVChunkDestination);
    if (m_destination == nullptr
        || m_destination->Parse(point, kQVParseFormPlain) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorFilterSource);
    return kQVParseNormal;
}

void QVFilterStatement::Exec(QVExecContext& context)
{
    // 1. the source and the pattern.
    QVAutoValueRef source;
    QVExpression* source_node = m_container != nullptr ? m_container : m_source;
    QV_TRY_EXEC(context.EvalExprAsValue(source_node, kQVExecErrorEvaluateSource, source.Out()));
    QVAutoString pattern;
    QV_TRY_EXEC(context.EvalExprAsString(m_pattern, kQVExecErrorEvaluatePattern, pattern.Out()));
    context.SetPosition(GetLine(), GetColumn());
    // 2. the filtered value.
    bool regex = m_patternKind == kPatternRegex;
    bool keep = m_without == 0;
    QVAutoValueRef filtered;
    if (m_unit == kUnitLines || m_unit == kUnitItems) {
        QVAutoString text;
        if (!context.ConvertToString(source, text.Out())) {
            context.Throw(kQVExecErrorEvaluateSource);
            return;
        }
        QVStringRef result = nullptr;
        QVTextFilter(context, text, pattern,
            regex ? QVTextFilterKind::Regex : QVTextFilterKind::Wildcard,
            m_unit == kUnitLines ? QVTextFilterChunk::Lines : QVTextFilterChunk::Items,
            keep ? QVTextFilterMode::Keep : QVTextFilterMode::Drop, result);
        filtered.Reset(result);
    } else {
        QVAutoArray array;
        if (!context.ConvertToArray(source, false, array.Out())) {
            context.Throw(kQVExecErrorEvaluateSource);
            return;
        }
        QVArrayRef result = nullptr;
        if (FilterArray(context, array, pattern, regex, keep, m_unit == kUnitKeys, result))
            filtered.Reset(result);
    }
    if (context.HasError() || filtered.Get() == nullptr) {
        context.Throw(kQVExecErrorFilterStore);
        return;
    }
    // 3. into the destination, back into the container, or into "it".
    QVChunk* target = m_destination != nullptr ? m_destination : m_container;
    QVExecValue value = QVExecValueFromValue(filtered.Take());
    bool stored = target != nullptr ? target->SetValue(context, kPrepositionInto, value, false)
                                    : context.SetItToExecValue(value);
    if (!stored || context.HasError()) context.Throw(kQVExecErrorFilterStore);
}

void QVFilterStatement::Dump(std::string& r_out) const
{
    r_out += "(filter ";
    r_out += std::to_string(m_unit);
    r_out += " ";
    QVExpressionDump(m_container != nullptr ? m_container : m_source, r_out);
    r_out += m_without != 0 ? " without " : " with ";
    if (m_patternKind == kPatternRegex) r_out += "regex ";
    QVExpressionDump(m_pattern, r_out);
    if (m_destination != nullptr) {
        r_out += " into ";
        QVExpressionDump(m_destination, r_out);
    }
    r_out += ")";
}
