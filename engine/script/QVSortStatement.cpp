// The "sort" statement: the lines or items of a container by a key, stably,
// as text, bytes, numbers, collated text or dates; and the cards of a stack.

#include "QVAutoValue.h"
#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVDateTime.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVSort.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"

#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringSplit.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>
#include <vector>

namespace {

enum : uint32_t {
    kErrorKey = 383,
    kErrorContainer = 384,
    kErrorNothing = 385,
    kExecContainer = 550,
    kExecSort = 551,
};

// Words of the sort table.
enum : uint32_t {
    kWordOf = 1,
    kWordBy = 2,
    kWordLines = 3,
    kWordItems = 4,
    kWordMarked = 5,
    kWordCards = 6,
};

// The lines or items of the text, sorted and joined again; a trailing empty
// segment stays last.
bool SortText(QVExecContext& context, QVStringRef text, uint32_t unit, uint32_t direction,
    uint32_t type, QVExpression* key_expression, QVStringRef& r_sorted)
{
    if (QVStringGetLength(text) == 0) {
        r_sorted = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return true;
    }
    QVStringRef delimiter = unit == QVSortStatement::kUnitItems ? context.GetItemDelimiter()
                                                                : context.GetLineDelimiter();
    if (QVStringGetLength(delimiter) == 0) return false;
    QVAutoProperList segments;
    if (!QVStringSplitByDelimiter(text, delimiter, context.GetStringOptions(), segments.Out()))
        return false;
    std::vector<QVValueRef> values;
    uint32_t count = QVProperListGetLength(segments);
    for (uint32_t index = 0; index < count; index++)
        values.push_back(QVProperListFetchElementAtIndex(segments, index));
    // The split may or may not give the empty segment after a final delimiter.
    bool trailing_empty = QVStringEndsWith(text, delimiter, context.GetStringOptions(), nullptr);
    if (trailing_empty && !values.empty()
        && QVStringGetLength(static_cast<QVStringRef>(values.back())) == 0)
        values.pop_back();
    std::vector<QVValueRef> sorted;
    bool ok = QVSortContainer(context, direction, type, values.data(),
        static_cast<uint32_t>(values.size()), key_expression, sorted);
    QVAutoString result;
    ok = ok && QVStringCreateMutable(0, result.Out());
    for (size_t index = 0; index < sorted.size() && ok; index++) {
        if (index > 0) ok = QVStringAppend(result, delimiter);
        ok = ok && QVStringAppend(result, static_cast<QVStringRef>(sorted[index]));
    }
    for (QVValueRef value : sorted)
        QVValueRelease(value);
    if (ok && trailing_empty) ok = QVStringAppend(result, delimiter);
    if (!ok) return false;
    r_sorted = result.Take();
    return true;
}

} // namespace

QVSortStatement::~QVSortStatement()
{
    QVExpressionDelete(m_container);
    QVExpressionDelete(m_key);
}

// The container: a variable (or an element of one). Chunks of fields come
// with the object tree; until then they fail to parse.
static QVParseResult ParseSortContainer(QVScriptPoint& point, QVVarRef*& r_container)
{
    if (QVCommandTryVisibleVariable(point, r_container) == kQVParseNormal) return kQVParseNormal;
    QVChunk chunk;
    chunk.Parse(point, false);
    return QVCommandParseFail(point, kErrorContainer);
}

// "sort" followed, in any order, by a unit, a direction, a sort type, ("of"
// | "in") container and "by" key, which ends the statement.
QVParseResult QVSortStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    for (;;) {
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        if (result != kQVParseNormal) break;
        const QVKeywordEntry* entry = nullptr;
        if (point.LookupKeyword(kQVKeywordTableSort, entry) != kQVParseNormal) {
            point.Backup();
            if (m_container != nullptr) break;
            if (ParseSortContainer(point, m_container) != kQVParseNormal) return kQVParseError;
            continue;
        }
        switch (entry->id) {
        case kWordOf:
            if (m_container != nullptr) return QVCommandParseFail(point, kErrorContainer);
            if (ParseSortContainer(point, m_container) != kQVParseNormal) return kQVParseError;
            break;
        case kWordBy:
            if (point.ParseExpression(kQVExpressionWhole, m_key) != kQVParseNormal)
                return QVCommandParseFail(point, kErrorKey);
            result = kQVParseEndOfLine;
            break;
        case kWordLines:
            m_unit = kUnitLines;
            break;
        case kWordItems:
            m_unit = kUnitItems;
            break;
        case kWordMarked:
            if (point.NextToken(type) != kQVParseNormal
                || point.LookupKeyword(kQVKeywordTableSort, entry) != kQVParseNormal
                || entry->id != kWordCards)
                return QVCommandParseFail(point, kErrorNothing);
            m_unit = kUnitMarkedCards;
            break;
        case kWordCards:
            m_unit = kUnitCards;
            break;
        case kAscending:
        case kDescending:
            m_direction = entry->id;
            break;
        default:
            m_type = entry->id;
            break;
        }
        if (result == kQVParseEndOfLine) break;
    }
    if (m_container == nullptr && m_unit == kUnitNone) {
        if (m_key == nullptr) return QVCommandParseFail(point, kErrorNothing);
        m_unit = kUnitCards;
    }
    return kQVParseNormal;
}

void QVSortStatement::Exec(QVExecContext& context)
{
    // The cards of the default stack.
    if (m_container == nullptr || m_unit == kUnitCards || m_unit == kUnitMarkedCards) {
        QVObject* stack = g_defaultStack.GetObject();
        auto sort_cards = QVObjectTreeServicesGet().sort_cards;
        if (stack == nullptr || sort_cards == nullptr) {
            context.Throw(kExecSort);
            return;
        }
        if (!sort_cards(*stack, context, m_direction == kDescending, m_type, m_key,
                m_unit == kUnitMarkedCards)
            && !context.HasError())
            context.Throw(kExecSort);
        return;
    }
    QVStringRef text = nullptr;
    if (!context.EvalExprAsString(m_container, kExecContainer, text)) return;
    QVStringRef sorted = nullptr;
    uint32_t unit = m_unit == kUnitItems ? kUnitItems : kUnitLines;
    bool ok = SortText(context, text, unit, m_direction, m_type, m_key, sorted);
    QVValueRelease(text);
    if (!ok) {
        QVErrorReset();
        context.Throw(kExecSort);
        return;
    }
    QVExecValue value = QVExecValueFromValue(sorted);
    if (!m_container->SetExecValue(context, value, kQVVariableModeInto))
        context.SetStatus(kQVExecStatusError);
    QVExecValueRelease(value);
}

void QVSortStatement::Dump(std::string& r_out) const
{
    r_out += "(sort " + std::to_string(m_unit) + " " + std::to_string(m_direction) + " "
        + std::to_string(m_type) + " ";
    QVExpressionDump(m_container, r_out);
    r_out += " ";
    QVExpressionDump(m_key, r_out);
    r_out += ")";
}
