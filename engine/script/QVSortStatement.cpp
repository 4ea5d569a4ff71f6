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
#include "QVSortKeys.h"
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

// The key of a number or date that cannot be computed.
constexpr double kNoNumber = -DBL_MAX;

using SortKey = QVSortKey;

// The longest run of digits, "+", "-" and "." after leading white space.
double NumericKey(QVExecContext& context, QVValueRef key)
{
    QVAutoString text;
    if (!context.ConvertToString(key, text.Out())) return kNoNumber;
    if (QVStringGetLength(text) == 0) return kNoNumber;
    double number = 0;
    bool converted = false;
    context.TryConvertToReal(text, number, converted);
    if (!converted) {
        uint32_t length = QVStringGetLength(text);
        uint32_t start = 0;
        while (start < length && QVUnicodeIsWhitespace(QVStringGetCharAtIndex(text, start)))
            start++;
        uint32_t end = start;
        while (end < length) {
            QVChar c = QVStringGetCharAtIndex(text, end);
            if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')) break;
            end++;
        }
        QVAutoString run;
        number = kNoNumber;
        if (end > start && QVStringCopySubstring(text, QVRange { start, end - start }, run.Out())) {
            context.TryConvertToReal(run, number, converted);
            if (!converted) number = kNoNumber;
        }
    }
    return number;
}

bool IsNumericType(uint32_t type)
{
    return type == QVSortStatement::kNumeric || type == QVSortStatement::kDateTime;
}

SortKey MakeKey(QVExecContext& context, uint32_t type, QVValueRef key)
{
    SortKey result;
    switch (type) {
    case QVSortStatement::kNumeric:
        result.number = NumericKey(context, key);
        break;
    case QVSortStatement::kDateTime: {
        QVDateTime record {};
        if (!QVDateTimeParse(context, key, 0, 0, record)
            || !QVDateTimeToSeconds(record, result.number))
            result.number = kNoNumber;
        break;
    }
    case QVSortStatement::kBinary: {
        QVDataRef data = nullptr;
        if (!context.ConvertToData(key, data))
            data = static_cast<QVDataRef>(QVValueRetain(kQVEmptyData));
        result.value = data;
        break;
    }
    case QVSortStatement::kInternational: {
        QVStringRef text = nullptr;
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        QVDataRef data = nullptr;
        if (context.ConvertToString(key, text)
            && QVUnicodeCreateSortKey(nullptr,
                QVUnicodeCollationFlagsForOptions(context.GetStringOptions()),
                QVStringGetCharPtr(text), QVStringGetLength(text), &bytes, &length)
            && QVDataCreateWithBytesAndRelease(bytes, length, &data)) {
            result.value = data;
        } else {
            result.value = QVValueRetain(kQVEmptyData);
        }
        QVValueRelease(text);
        break;
    }
    default: {
        QVStringRef text = nullptr;
        uint32_t options = context.GetStringOptions();
        if (!(options == 0
                    ? context.ConvertToString(key, text)
                    : context.ConvertToMutableString(key, text) && QVStringFold(text, options))) {
            QVValueRelease(text);
            text = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        }
        result.value = text;
        break;
    }
    }
    QVErrorReset();
    return result;
}

// Whether the key a orders before the key b.
bool KeyLess(uint32_t type, const SortKey& a, const SortKey& b)
{
    if (IsNumericType(type)) return a.number < b.number;
    if (type == QVSortStatement::kText)
        return QVStringCompareTo(static_cast<QVStringRef>(a.value),
                   static_cast<QVStringRef>(b.value), kQVStringCompareExact)
            < 0;
    QVDataRef left = static_cast<QVDataRef>(a.value);
    QVDataRef right = static_cast<QVDataRef>(b.value);
    uint32_t left_length = QVDataGetLength(left);
    uint32_t right_length = QVDataGetLength(right);
    uint32_t common = std::min(left_length, right_length);
    int order
        = common == 0 ? 0 : std::memcmp(QVDataGetBytePtr(left), QVDataGetBytePtr(right), common);
    return order < 0 || (order == 0 && left_length < right_length);
}

// The values in sorted order; equal keys keep their input order in both
// directions. The key expression sees each value in "each"; a failing key
// is the value itself, and its errors stay out of the error lists.
bool SortValues(QVExecContext& context, uint32_t direction, uint32_t type,
    std::vector<QVValueRef>& x_values, QVExpression* key_expression)
{
    std::vector<SortKey> keys;
    keys.reserve(x_values.size());
    QVVariable* each = key_expression != nullptr ? QVExecEachVariable() : nullptr;
    for (QVValueRef value : x_values) {
        QVValueRef key = QVValueRetain(value);
        if (each != nullptr && each->SetValue(value)) {
            QVSpeculativeParse quiet;
            QVExecStatus status = context.GetStatus();
            QVValueRef computed = nullptr;
            if (context.EvalExprAsValue(key_expression, 0, computed)) {
                QVValueRelease(key);
                key = computed;
            }
            context.SetStatus(status);
        }
        keys.push_back(MakeKey(context, type, key));
        QVValueRelease(key);
    }
    std::vector<uint32_t> order(x_values.size());
    for (uint32_t index = 0; index < order.size(); index++)
        order[index] = index;
    bool descending = direction == QVSortStatement::kDescending;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return descending ? KeyLess(type, keys[b], keys[a]) : KeyLess(type, keys[a], keys[b]);
    });
    std::vector<QVValueRef> sorted;
    sorted.reserve(order.size());
    for (uint32_t index : order)
        sorted.push_back(x_values[index]);
    x_values.swap(sorted);
    for (SortKey& key : keys)
        QVValueRelease(key.value);
    return true;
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
    bool ok = SortValues(context, direction, type, values, key_expression);
    QVAutoString result;
    ok = ok && QVStringCreateMutable(0, result.Out());
    for (size_t index = 0; index < values.size() && ok; index++) {
        if (index > 0) ok = QVStringAppend(result, delimiter);
        ok = ok && QVStringAppend(result, static_cast<QVStringRef>(values[index]));
    }
    if (ok && trailing_empty) ok = QVStringAppend(result, delimiter);
    if (!ok) return false;
    r_sorted = result.Take();
    return true;
}

} // namespace

QVSortKey QVSortKeyMake(QVExecContext& context, uint32_t sort_type, QVValueRef value)
{
    return MakeKey(context, sort_type, value);
}

QVSortKey QVSortKeyMakeLast(uint32_t sort_type)
{
    QVSortKey key;
    if (IsNumericType(sort_type))
        key.number = DBL_MAX;
    else if (sort_type == QVSortStatement::kText)
        key.value = QVValueRetain(kQVEmptyString);
    else
        key.value = QVValueRetain(kQVEmptyData);
    return key;
}

bool QVSortKeyLess(uint32_t sort_type, const QVSortKey& a, const QVSortKey& b)
{
    return KeyLess(sort_type, a, b);
}

void QVSortKeyRelease(QVSortKey& x_key)
{
    if (x_key.value != nullptr) QVValueRelease(x_key.value);
    x_key.value = nullptr;
}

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
