// The "sort" statement: the lines or items of a container by a key, stably,
// as text, bytes, numbers, collated text or dates; and the cards of a stack.

#include "QVAutoValue.h"
#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVDateTime.h"
#include "QVErrorNumbers.h"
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

// Words of the sort table.
enum : uint32_t {
    kWordOf = 1,
    kWordBy = 2,
    kWordLines = 3,
    kWordItems = 4,
    kWordMarked = 5,
    kWordCards = 6,
};

// The segments in their sorted order joined by the delimiter, then the
// delimiter once more when the text ended with one: one string of the
// length they add up to.
bool JoinInOrder(const std::vector<QVValueRef>& segments, const std::vector<uint32_t>& order,
    QVStringRef delimiter, bool trailing_delimiter, QVStringRef& r_joined)
{
    uint64_t length = trailing_delimiter ? QVStringGetLength(delimiter) : 0;
    for (QVValueRef segment : segments)
        length += QVStringGetLength(static_cast<QVStringRef>(segment));
    if (!order.empty()) length += uint64_t(order.size() - 1) * QVStringGetLength(delimiter);
    if (length > UINT32_MAX) return QVErrorThrowOutOfMemory();
    QVAutoString result;
    bool ok = QVStringCreateMutable(static_cast<uint32_t>(length), result.Out());
    for (size_t index = 0; index < order.size() && ok; index++) {
        if (index > 0) ok = QVStringAppend(result, delimiter);
        ok = ok && QVStringAppend(result, static_cast<QVStringRef>(segments[order[index]]));
    }
    if (ok && trailing_delimiter) ok = QVStringAppend(result, delimiter);
    if (!ok) return false;
    r_joined = result.Take();
    return true;
}

// The spans of a native text between the occurrences of one byte, as the
// split gives its segments: none after a delimiter that ends the text.
std::vector<QVSortSpan> SpansOf(const QVNativeChar* chars, uint32_t length, QVNativeChar delimiter)
{
    std::vector<QVSortSpan> spans;
    uint32_t position = 0;
    while (position < length) {
        const void* found = std::memchr(chars + position, delimiter, length - position);
        uint32_t end = found != nullptr
            ? static_cast<uint32_t>(static_cast<const QVNativeChar*>(found) - chars)
            : length;
        spans.push_back({ position, end - position });
        if (end + 1 >= length) break;
        position = end + 1;
    }
    return spans;
}

// The text and numeric sorts of an ASCII text split at one byte that no
// folding changes, straight over its bytes: no value per segment, and the
// result written once. False (with nothing pending) when the text, the
// delimiter or the sort needs the general path; r_handled says which.
bool SortNativeText(QVExecContext& context, QVStringRef text, QVStringRef delimiter,
    uint32_t direction, uint32_t type, QVExpression* key_expression, bool& r_handled,
    QVStringRef& r_sorted)
{
    r_handled = false;
    const QVNativeChar* chars = QVStringGetNativeCharPtr(text);
    const QVNativeChar* mark = QVStringGetNativeCharPtr(delimiter);
    if (key_expression != nullptr || chars == nullptr || mark == nullptr
        || QVStringGetLength(delimiter) != 1)
        return true;
    auto byte = static_cast<unsigned char>(mark[0]);
    if (byte >= 0x80 || QVNativeCharLowercase(mark[0]) != mark[0]
        || QVNativeCharUppercase(mark[0]) != mark[0])
        return true;
    uint32_t length = QVStringGetLength(text);
    if (std::any_of(chars, chars + length, [](QVNativeChar c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return true;
    std::vector<QVSortSpan> spans = SpansOf(chars, length, mark[0]);
    bool trailing_delimiter = chars[length - 1] == mark[0];
    if (trailing_delimiter && !spans.empty() && spans.back().length == 0) spans.pop_back();
    std::vector<uint32_t> order;
    if (!QVSortNativeSpans(context, direction, type, chars, spans.data(),
            static_cast<uint32_t>(spans.size()), order))
        return true;
    r_handled = true;
    size_t total = trailing_delimiter ? 1 : 0;
    for (const QVSortSpan& span : spans)
        total += span.length;
    if (!spans.empty()) total += spans.size() - 1;
    void* block = nullptr;
    if (!QVMemoryAllocate(total + 1, &block)) return false;
    auto* out = static_cast<QVNativeChar*>(block);
    size_t at = 0;
    for (size_t index = 0; index < order.size(); index++) {
        if (index > 0) out[at++] = mark[0];
        const QVSortSpan& span = spans[order[index]];
        std::memcpy(out + at, chars + span.offset, span.length);
        at += span.length;
    }
    if (trailing_delimiter) out[at++] = mark[0];
    out[at] = 0;
    if (QVStringCreateWithNativeCharBufferAndRelease(
            out, static_cast<uint32_t>(at), static_cast<uint32_t>(total + 1), &r_sorted))
        return true;
    QVMemoryDeallocate(out);
    return false;
}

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
    bool handled = false;
    bool sorted_natively
        = SortNativeText(context, text, delimiter, direction, type, key_expression, handled, r_sorted);
    if (handled) return sorted_natively;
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
    std::vector<uint32_t> order;
    return QVSortContainer(context, direction, type, values.data(),
               static_cast<uint32_t>(values.size()), key_expression, order)
        && JoinInOrder(values, order, delimiter, trailing_empty, r_sorted);
}

} // namespace

QVSortStatement::~QVSortStatement()
{
    QVExpressionDelete(m_container);
    delete m_object;
}

// The container: a variable (or an element of one), or a chunk that names
// an object (the text of a field, or a chunk of it).
static QVParseResult ParseSortContainer(
    QVScriptPoint& point, QVVarRef*& r_container, QVChunk*& r_object)
{
    if (QVCommandTryVisibleVariable(point, r_container) == kQVParseNormal) return kQVParseNormal;
    auto* chunk = new (std::nothrow) QVChunk;
    if (chunk == nullptr) return QVCommandParseFail(point, kQVParseErrorSortContainer);
    if (chunk->Parse(point, kQVParseFormPlain) == kQVParseNormal && !chunk->HasNoObjectParts()) {
        r_object = chunk;
        return kQVParseNormal;
    }
    delete chunk;
    return QVCommandParseFail(point, kQVParseErrorSortContainer);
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
            if (m_container != nullptr || m_object != nullptr) break;
            QV_TRY_PARSE(ParseSortContainer(point, m_container, m_object));
            continue;
        }
        switch (entry->id) {
        case kWordOf:
            if (m_container != nullptr || m_object != nullptr)
                return QVCommandParseFail(point, kQVParseErrorSortContainer);
            QV_TRY_PARSE(ParseSortContainer(point, m_container, m_object));
            break;
        case kWordBy:
            if (point.ParseExpression(kQVExpressionWhole, m_key.Out()) != kQVParseNormal)
                return QVCommandParseFail(point, kQVParseErrorSortKey);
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
                return QVCommandParseFail(point, kQVParseErrorSortNothing);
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
    if (m_container == nullptr && m_object == nullptr && m_unit == kUnitNone) {
        if (m_key == nullptr) return QVCommandParseFail(point, kQVParseErrorSortNothing);
        m_unit = kUnitCards;
    }
    return kQVParseNormal;
}

void QVSortStatement::Exec(QVExecContext& context)
{
    if (m_object != nullptr && m_unit != kUnitCards && m_unit != kUnitMarkedCards)
        return ExecObject(context);
    // The cards of the default stack.
    if (m_container == nullptr || m_unit == kUnitCards || m_unit == kUnitMarkedCards) {
        QVObject* stack = g_defaultStack.GetObject();
        auto sort_cards = QVObjectTreeServicesGet().sort_cards;
        if (stack == nullptr || sort_cards == nullptr) {
            context.Throw(kQVExecErrorSortFailed);
            return;
        }
        if (!sort_cards(*stack, context, m_direction == kDescending, m_type, m_key,
                m_unit == kUnitMarkedCards)
            && !context.HasError())
            context.Throw(kQVExecErrorSortFailed);
        return;
    }
    QVStringRef text = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_container, kQVExecErrorSortContainer, text));
    QVStringRef sorted = nullptr;
    uint32_t unit = m_unit == kUnitItems ? kUnitItems : kUnitLines;
    bool ok = SortText(context, text, unit, m_direction, m_type, m_key, sorted);
    QVValueRelease(text);
    if (!ok) {
        QVErrorReset();
        context.Throw(kQVExecErrorSortFailed);
        return;
    }
    QVExecValue value = QVExecValueFromValue(sorted);
    if (!m_container->SetExecValue(context, value, kQVVariableModeInto))
        context.SetStatus(kQVExecStatusError);
    QVExecValueRelease(value);
}

// A field's lines are relinked in their order, each keeping its styles;
// any other unit, or a chunk of the text, is sorted as text and put back.
void QVSortStatement::ExecObject(QVExecContext& context)
{
    const bool lines = m_unit != kUnitItems;
    if (lines && m_object->HasNoTextParts()) {
        QVObject* object = nullptr;
        uint32_t part_id = 0;
        if (!m_object->ResolveObject(context, object, part_id)) return;
        auto sort_lines = QVObjectTreeServicesGet().sort_object_lines;
        bool handled = false;
        if (sort_lines != nullptr
            && !sort_lines(*object, part_id, context, m_direction, m_type, m_key, handled)) {
            if (!context.HasError()) context.Throw(kQVExecErrorSortFailed);
            return;
        }
        if (handled) return;
    }
    QVStringRef text = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_object, kQVExecErrorSortContainer, text));
    QVStringRef sorted = nullptr;
    bool ok = SortText(context, text, lines ? kUnitLines : kUnitItems, m_direction, m_type, m_key, sorted);
    QVValueRelease(text);
    if (!ok) {
        QVErrorReset();
        context.Throw(kQVExecErrorSortFailed);
        return;
    }
    constexpr uint32_t kInto = 7;
    QVExecValue value = QVExecValueFromValue(sorted);
    if (!m_object->SetValue(context, kInto, value, false) && !context.HasError())
        context.SetStatus(kQVExecStatusError);
}

void QVSortStatement::Dump(std::string& r_out) const
{
    r_out += "(sort " + std::to_string(m_unit) + " " + std::to_string(m_direction) + " "
        + std::to_string(m_type) + " ";
    if (m_object != nullptr)
        QVExpressionDump(m_object, r_out);
    else
        QVExpressionDump(m_container, r_out);
    r_out += " ";
    QVExpressionDump(m_key, r_out);
    r_out += ")";
}
