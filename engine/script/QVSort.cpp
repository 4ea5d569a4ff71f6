// The key rules and merge sorts of "sort".

#include "QVSort.h"

#include "QVAutoValue.h"
#include "QVDateTime.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVVariable.h"

#include "QVEngineGlobals.h"

#include "QVData.h"
#include "QVError.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The stable top-down merge: the left half and the right half are sorted,
// then merged through the scratch array. goes_first(left, right) says whether
// the left head is taken; equal keys take it, so input order survives. When
// the left run ends, the rest of the right run is already in place.
template<typename T, typename GoesFirst>
void MergeSort(T* elements, uint32_t count, T* scratch, const GoesFirst& goes_first)
{
    if (count < 2) return;
    uint32_t half = count / 2;
    MergeSort(elements, half, scratch, goes_first);
    MergeSort(elements + half, count - half, scratch, goes_first);
    uint32_t left = 0;
    uint32_t right = half;
    uint32_t merged = 0;
    while (left < half && right < count) {
        if (goes_first(elements[left], elements[right]))
            scratch[merged++] = elements[left++];
        else
            scratch[merged++] = elements[right++];
    }
    while (left < half)
        scratch[merged++] = elements[left++];
    std::copy(scratch, scratch + merged, elements);
}

// A number key beside the index of its value.
struct NumberEntry {
    double key;
    uint32_t index;
};

// Sorts number entries stably and hands back their indices in order. Without
// a NaN key the order is total, so the library's stable sort gives the one
// stable order the merge gives; a NaN key keeps the merge, whose placement of
// it is what scripts have always seen.
void SortNumberEntries(std::vector<NumberEntry>& x_entries, bool descending,
    std::vector<uint32_t>& r_order)
{
    uint32_t count = static_cast<uint32_t>(x_entries.size());
    bool has_nan = std::any_of(x_entries.begin(), x_entries.end(),
        [](const NumberEntry& entry) { return std::isnan(entry.key); });
    auto before = [](const NumberEntry& a, const NumberEntry& b) { return a.key < b.key; };
    auto after = [](const NumberEntry& a, const NumberEntry& b) { return a.key > b.key; };
    if (!has_nan) {
        if (descending)
            std::stable_sort(x_entries.begin(), x_entries.end(), after);
        else
            std::stable_sort(x_entries.begin(), x_entries.end(), before);
    } else {
        std::vector<NumberEntry> spare(count);
        if (descending)
            MergeSort(x_entries.data(), count, spare.data(),
                [](const NumberEntry& a, const NumberEntry& b) { return !(a.key < b.key); });
        else
            MergeSort(x_entries.data(), count, spare.data(),
                [](const NumberEntry& a, const NumberEntry& b) { return !(a.key > b.key); });
    }
    r_order.resize(count);
    for (uint32_t index = 0; index < count; index++)
        r_order[index] = x_entries[index].index;
}

// A text key of ASCII bytes beside the index of its span: the first eight
// bytes big-endian and zero-padded, then the bytes themselves.
struct TextEntry {
    uint64_t prefix;
    const unsigned char* bytes;
    uint32_t length;
    uint32_t index;
};

uint64_t PrefixOf(const unsigned char* bytes, uint32_t length)
{
    uint64_t prefix = 0;
    for (uint32_t index = 0; index < 8; index++)
        prefix = (prefix << 8) | (index < length ? bytes[index] : 0);
    return prefix;
}

// -1, 0 or 1 as the first key's bytes order before, with or after the
// second's: code unit by code unit, a prefix first.
int CompareTextEntries(const TextEntry& left, const TextEntry& right)
{
    if (left.prefix != right.prefix) return left.prefix < right.prefix ? -1 : 1;
    // Equal prefixes: the first eight bytes (or all of the shorter) agree.
    uint32_t common = std::min(left.length, right.length);
    if (common > 8) {
        int order = std::memcmp(left.bytes + 8, right.bytes + 8, common - 8);
        if (order != 0) return order < 0 ? -1 : 1;
    }
    if (left.length == right.length) return 0;
    return left.length < right.length ? -1 : 1;
}

// One key of a container sort: a string or data value, or a double. A text
// key that is all ASCII in native storage also keeps its bytes, which
// compare as its code units do without a call per comparison.
struct ContainerKey {
    QVValueRef value { nullptr };
    double number { 0 };
    const char* ascii { nullptr };
    uint32_t length { 0 };
    // The first eight ASCII bytes, big-endian and zero-padded: two keys whose
    // prefixes differ order as their prefixes do.
    uint64_t prefix { 0 };
};

// -1, 0 or 1 as the bytes of the first data order before, with or after the
// second's (a prefix first).
int CompareData(QVDataRef left, QVDataRef right)
{
    uint32_t left_length = QVDataGetLength(left);
    uint32_t right_length = QVDataGetLength(right);
    uint32_t common = std::min(left_length, right_length);
    int order
        = common == 0 ? 0 : std::memcmp(QVDataGetBytePtr(left), QVDataGetBytePtr(right), common);
    if (order != 0) return order < 0 ? -1 : 1;
    if (left_length == right_length) return 0;
    return left_length < right_length ? -1 : 1;
}

int CompareText(QVValueRef left, QVValueRef right)
{
    return QVStringCompareTo(
        static_cast<QVStringRef>(left), static_cast<QVStringRef>(right), kQVStringCompareExact);
}

int CompareNumbers(double left, double right)
{
    if (left < right) return -1;
    return left > right ? 1 : 0;
}

// The ascending merge takes the left key when it is at most the right one,
// the descending one when it is at least the right one.
bool TakesLeft(int order, bool descending)
{
    return descending ? order >= 0 : order <= 0;
}

enum class KeyClass : uint8_t { Text, Data, Number };

KeyClass ClassOf(uint32_t sort_type)
{
    switch (sort_type) {
    case kQVSortTypeNumeric:
    case kQVSortTypeDateTime:
        return KeyClass::Number;
    case kQVSortTypeBinary:
    case kQVSortTypeInternational:
        return KeyClass::Data;
    default:
        return KeyClass::Text;
    }
}

int CompareTextKeys(const ContainerKey& left, const ContainerKey& right)
{
    if (left.ascii == nullptr || right.ascii == nullptr)
        return CompareText(left.value, right.value);
    if (left.prefix != right.prefix) return left.prefix < right.prefix ? -1 : 1;
    uint32_t common = std::min(left.length, right.length);
    int order = common == 0 ? 0 : std::memcmp(left.ascii, right.ascii, common);
    if (order != 0) return order < 0 ? -1 : 1;
    if (left.length == right.length) return 0;
    return left.length < right.length ? -1 : 1;
}

template<KeyClass kClass, bool kDescending>
bool ContainerGoesFirst(const void* keys, uint32_t left, uint32_t right)
{
    const auto* all = static_cast<const ContainerKey*>(keys);
    int order = 0;
    if constexpr (kClass == KeyClass::Number)
        order = CompareNumbers(all[left].number, all[right].number);
    else if constexpr (kClass == KeyClass::Data)
        order = CompareData(
            static_cast<QVDataRef>(all[left].value), static_cast<QVDataRef>(all[right].value));
    else
        order = CompareTextKeys(all[left], all[right]);
    return TakesLeft(order, kDescending);
}

// The key's bytes when it is native text of ASCII characters only.
void NoteAscii(ContainerKey& x_key)
{
    auto text = static_cast<QVStringRef>(x_key.value);
    const QVNativeChar* chars = QVStringGetNativeCharPtr(text);
    if (chars == nullptr) return;
    uint32_t length = QVStringGetLength(text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(chars);
    for (uint32_t index = 0; index < length; index++) {
        if (bytes[index] >= 0x80) return;
    }
    x_key.ascii = reinterpret_cast<const char*>(chars);
    x_key.length = length;
    uint64_t prefix = 0;
    for (uint32_t index = 0; index < 8; index++)
        prefix = (prefix << 8) | (index < length ? bytes[index] : 0);
    x_key.prefix = prefix;
}

QVSortIndexComparison ContainerComparison(uint32_t sort_type, bool descending)
{
    switch (ClassOf(sort_type)) {
    case KeyClass::Number:
        return descending ? ContainerGoesFirst<KeyClass::Number, true>
                          : ContainerGoesFirst<KeyClass::Number, false>;
    case KeyClass::Data:
        return descending ? ContainerGoesFirst<KeyClass::Data, true>
                          : ContainerGoesFirst<KeyClass::Data, false>;
    case KeyClass::Text:
        break;
    }
    return descending ? ContainerGoesFirst<KeyClass::Text, true>
                      : ContainerGoesFirst<KeyClass::Text, false>;
}

// A numeric key: the value as a number, else the longest run of digits,
// "+", "-" and "." after leading white space; the most negative number when
// neither gives one. An empty key has no number.
double NumericKey(QVExecContext& context, QVValueRef key)
{
    QVAutoString text;
    if (!context.ConvertToString(key, text.Out())) return kQVSortNoNumber;
    uint32_t length = QVStringGetLength(text);
    if (length == 0) return kQVSortNoNumber;
    double number = 0;
    bool converted = false;
    context.TryConvertToReal(text, number, converted);
    if (converted) return number;
    uint32_t start = 0;
    while (start < length && QVUnicodeIsWhitespace(QVStringGetCharAtIndex(text, start)))
        start++;
    uint32_t end = start;
    while (end < length) {
        QVChar unit = QVStringGetCharAtIndex(text, end);
        if (!((unit >= u'0' && unit <= u'9') || unit == u'+' || unit == u'-' || unit == u'.'))
            break;
        end++;
    }
    QVAutoString run;
    if (end == start || !QVStringCopySubstring(text, QVRange { start, end - start }, run.Out()))
        return kQVSortNoNumber;
    context.TryConvertToReal(run, number, converted);
    return converted ? number : kQVSortNoNumber;
}

double DateKey(QVExecContext& context, QVValueRef key)
{
    QVDateTime record {};
    double seconds = 0;
    if (!QVDateTimeParse(context, key, 0, 0, record) || !QVDateTimeToSeconds(record, seconds))
        return kQVSortNoNumber;
    return seconds;
}

QVDataRef EmptyData()
{
    return static_cast<QVDataRef>(QVValueRetain(kQVEmptyData));
}

QVStringRef EmptyString()
{
    return static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

QVDataRef BinaryKey(QVExecContext& context, QVValueRef key)
{
    QVDataRef data = nullptr;
    return context.ConvertToData(key, data) ? data : EmptyData();
}

QVDataRef CollationKey(QVExecContext& context, QVValueRef key)
{
    QVAutoString text;
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    QVDataRef data = nullptr;
    if (context.ConvertToString(key, text.Out())
        && QVUnicodeCreateSortKey(nullptr,
            QVUnicodeCollationFlagsForOptions(context.GetStringOptions()),
            QVStringGetCharPtr(text), QVStringGetLength(text), &bytes, &length)
        && QVDataCreateWithBytesAndRelease(bytes, length, &data))
        return data;
    return EmptyData();
}

// A text key of the container sort: folded by non-exact options.
QVStringRef TextKey(QVExecContext& context, QVValueRef key)
{
    QVStringRef text = nullptr;
    uint32_t options = context.GetStringOptions();
    bool made = options == kQVStringCompareExact
        ? context.ConvertToString(key, text)
        : context.ConvertToMutableString(key, text) && QVStringFold(text, options);
    if (made) return text;
    if (text != nullptr) QVValueRelease(text);
    return EmptyString();
}

ContainerKey MakeContainerKey(QVExecContext& context, uint32_t sort_type, QVValueRef key)
{
    ContainerKey result;
    switch (sort_type) {
    case kQVSortTypeNumeric:
        result.number = NumericKey(context, key);
        break;
    case kQVSortTypeDateTime:
        result.number = DateKey(context, key);
        break;
    case kQVSortTypeBinary:
        result.value = BinaryKey(context, key);
        break;
    case kQVSortTypeInternational:
        result.value = CollationKey(context, key);
        break;
    default:
        result.value = TextKey(context, key);
        NoteAscii(result);
        break;
    }
    QVErrorReset();
    return result;
}

// The key expression over the value, with "each" holding the value and the
// errors kept out of the lists; null when it fails.
QVValueRef EvaluateKey(QVExecContext& context, QVVariable* each, QVValueRef value,
    QVExpression* key_expression)
{
    if (each == nullptr || !each->SetValue(value)) return nullptr;
    QVSpeculativeParse quiet;
    QVExecStatus status = context.GetStatus();
    // A "throw" that leaves the key puts its text in the list and holds it
    // there; it is dropped with the key's other errors, so that a later
    // catch gets its own error.
    bool frozen = QVExecutionErrors().IsFrozen();
    QVValueRef computed = nullptr;
    if (!context.EvalExprAsValue(key_expression, 0, computed)) computed = nullptr;
    if (!frozen && QVExecutionErrors().IsFrozen()) QVExecutionErrors().Clear();
    context.SetStatus(status);
    return computed;
}

// The number of bytes that read as an optional "-", digits and optionally
// "." and more digits, with no leading zero before another digit: the form
// every number conversion reads the same way (the integer scan, the real
// conversion, and octal reading alike). False for anything else.
bool ReadPlainNumber(const char* bytes, uint32_t length, double& r_number)
{
    uint32_t at = bytes[0] == '-' ? 1 : 0;
    uint32_t digits = at;
    while (at < length && bytes[at] >= '0' && bytes[at] <= '9')
        at++;
    if (at == digits || (bytes[digits] == '0' && at - digits > 1)) return false;
    if (at < length && bytes[at] == '.') {
        uint32_t fraction = ++at;
        while (at < length && bytes[at] >= '0' && bytes[at] <= '9')
            at++;
        if (at == fraction) return false;
    }
    if (at != length) return false;
    auto [end, error] = std::from_chars(bytes, bytes + length, r_number);
    return error == std::errc() && end == bytes + length;
}

// The numeric key of a span: read from its bytes when they are a plain
// number, else through the text it makes, as any value's key.
double SpanNumericKey(QVExecContext& context, const QVNativeChar* bytes, uint32_t length)
{
    if (length == 0) return kQVSortNoNumber;
    double number = 0;
    if (ReadPlainNumber(bytes, length, number)) return number;
    QVAutoString text;
    if (!QVStringCreateWithNativeChars(bytes, length, text.Out())) {
        QVErrorReset();
        return kQVSortNoNumber;
    }
    number = NumericKey(context, text);
    QVErrorReset();
    return number;
}

QVValueRef MakeNumberKey(double number)
{
    QVNumberRef value = nullptr;
    if (!QVNumberCreateWithReal(number, &value)) return nullptr;
    return value;
}

} // namespace

void QVSortMergeIndices(uint32_t* indices, uint32_t count, uint32_t* scratch,
    QVSortIndexComparison goes_first, const void* keys)
{
    MergeSort(indices, count, scratch,
        [goes_first, keys](uint32_t left, uint32_t right) { return goes_first(keys, left, right); });
}

bool QVSortContainer(QVExecContext& context, uint32_t direction, uint32_t sort_type,
    const QVValueRef* values, uint32_t count, QVExpression* key_expression,
    std::vector<uint32_t>& r_order)
{
    std::vector<ContainerKey> keys;
    keys.reserve(count);
    QVVariable* each = key_expression != nullptr ? QVExecEachVariable() : nullptr;
    for (uint32_t index = 0; index < count; index++) {
        QVValueRef computed = key_expression != nullptr
            ? EvaluateKey(context, each, values[index], key_expression)
            : nullptr;
        keys.push_back(
            MakeContainerKey(context, sort_type, computed != nullptr ? computed : values[index]));
        if (computed != nullptr) QVValueRelease(computed);
    }
    bool descending = direction == kQVSortDescending;
    if (ClassOf(sort_type) == KeyClass::Number) {
        // Numbers sort as (key, index) pairs side by side, compared inline:
        // the same stable order as the index merge, without its indirection.
        std::vector<NumberEntry> entries(count);
        for (uint32_t index = 0; index < count; index++)
            entries[index] = { keys[index].number, index };
        SortNumberEntries(entries, descending, r_order);
    } else {
        r_order.resize(count);
        std::vector<uint32_t> scratch(count);
        for (uint32_t index = 0; index < count; index++)
            r_order[index] = index;
        QVSortMergeIndices(r_order.data(), count, scratch.data(),
            ContainerComparison(sort_type, descending), keys.data());
    }
    for (ContainerKey& key : keys) {
        if (key.value != nullptr) QVValueRelease(key.value);
    }
    return true;
}

bool QVSortNativeSpans(QVExecContext& context, uint32_t direction, uint32_t sort_type,
    const QVNativeChar* text, const QVSortSpan* spans, uint32_t count,
    std::vector<uint32_t>& r_order)
{
    bool descending = direction == kQVSortDescending;
    if (sort_type == kQVSortTypeNumeric) {
        std::vector<NumberEntry> entries(count);
        for (uint32_t index = 0; index < count; index++)
            entries[index]
                = { SpanNumericKey(context, text + spans[index].offset, spans[index].length),
                      index };
        SortNumberEntries(entries, descending, r_order);
        return true;
    }
    if (sort_type != kQVSortTypeText) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (uint32_t index = 0; index < count; index++) {
        const unsigned char* span = bytes + spans[index].offset;
        if (std::any_of(span, span + spans[index].length, [](unsigned char c) { return c >= 0x80; }))
            return false;
    }
    // Caseless options fold the keys as the value sort's folding does; the
    // folded bytes of every span share one buffer, at the spans' offsets.
    uint32_t options = context.GetStringOptions();
    bool folds = options == kQVStringCompareCaseless || options == kQVStringCompareCaselessNormalized;
    std::vector<unsigned char> folded;
    if (folds) {
        unsigned char lower[128];
        for (unsigned int unit = 0; unit < 128; unit++)
            lower[unit] = static_cast<unsigned char>(QVNativeCharLowercase(static_cast<QVNativeChar>(unit)));
        uint32_t end = count == 0 ? 0 : spans[count - 1].offset + spans[count - 1].length;
        folded.resize(end);
        for (uint32_t index = 0; index < count; index++) {
            const QVSortSpan& span = spans[index];
            for (uint32_t at = span.offset; at < span.offset + span.length; at++)
                folded[at] = lower[bytes[at]];
        }
        bytes = folded.data();
    }
    std::vector<TextEntry> entries(count);
    for (uint32_t index = 0; index < count; index++) {
        const unsigned char* key = bytes + spans[index].offset;
        uint32_t length = spans[index].length;
        entries[index] = { PrefixOf(key, length), key, length, index };
    }
    if (descending)
        std::stable_sort(entries.begin(), entries.end(), [](const TextEntry& a, const TextEntry& b) {
            return CompareTextEntries(a, b) > 0;
        });
    else
        std::stable_sort(entries.begin(), entries.end(), [](const TextEntry& a, const TextEntry& b) {
            return CompareTextEntries(a, b) < 0;
        });
    r_order.resize(count);
    for (uint32_t index = 0; index < count; index++)
        r_order[index] = entries[index].index;
    return true;
}

bool QVSortComputeKey(QVExecContext& context, std::vector<QVSortItem>& x_items,
    uint32_t sort_type, QVValueRef value, QVExpression* key_expression)
{
    QVValueRef source = value;
    QVValueRef computed = nullptr;
    if (key_expression != nullptr) {
        computed = EvaluateKey(context, QVExecEachVariable(), value, key_expression);
        source = computed;
    }
    QVValueRef key = nullptr;
    switch (sort_type) {
    case kQVSortTypeBinary:
        key = source != nullptr ? BinaryKey(context, source) : EmptyData();
        break;
    case kQVSortTypeNumeric:
        key = MakeNumberKey(source != nullptr ? NumericKey(context, source) : kQVSortNoNumber);
        break;
    case kQVSortTypeDateTime:
        key = MakeNumberKey(source != nullptr ? DateKey(context, source) : kQVSortNoNumber);
        break;
    default: {
        QVStringRef text = nullptr;
        bool caseless = !context.IsCaseSensitive();
        bool made = source != nullptr
            && (caseless ? context.ConvertToMutableString(source, text)
                        && QVStringLowercase(text, nullptr)
                         : context.ConvertToString(source, text));
        if (!made && text != nullptr) QVValueRelease(text);
        key = made ? text : EmptyString();
        break;
    }
    }
    QVErrorReset();
    if (computed != nullptr) QVValueRelease(computed);
    if (key == nullptr) {
        context.ThrowOutOfMemory();
        return false;
    }
    x_items.push_back({ key, nullptr });
    return true;
}

void QVSortMergeItems(QVSortItem* items, uint32_t count, QVSortItem* scratch, uint32_t sort_type,
    bool descending, uint32_t string_options)
{
    switch (sort_type) {
    case kQVSortTypeNumeric:
    case kQVSortTypeDateTime:
        MergeSort(items, count, scratch, [descending](const QVSortItem& a, const QVSortItem& b) {
            return TakesLeft(CompareNumbers(QVNumberFetchAsReal(static_cast<QVNumberRef>(a.key)),
                                 QVNumberFetchAsReal(static_cast<QVNumberRef>(b.key))),
                descending);
        });
        return;
    case kQVSortTypeBinary:
        MergeSort(items, count, scratch, [descending](const QVSortItem& a, const QVSortItem& b) {
            return TakesLeft(CompareData(static_cast<QVDataRef>(a.key), static_cast<QVDataRef>(b.key)),
                descending);
        });
        return;
    case kQVSortTypeInternational: {
        QVUnicodeCollatorRef collator = nullptr;
        if (QVUnicodeCreateCollator(
                nullptr, QVUnicodeCollationFlagsForOptions(string_options), &collator)) {
            MergeSort(items, count, scratch,
                [descending, collator](const QVSortItem& a, const QVSortItem& b) {
                    auto left = static_cast<QVStringRef>(a.key);
                    auto right = static_cast<QVStringRef>(b.key);
                    int32_t order = QVUnicodeCollatorCompare(collator, QVStringGetCharPtr(left),
                        QVStringGetLength(left), QVStringGetCharPtr(right),
                        QVStringGetLength(right));
                    return TakesLeft(order < 0 ? -1 : (order > 0 ? 1 : 0), descending);
                });
            QVUnicodeCollatorRelease(collator);
            return;
        }
        break;
    }
    default:
        break;
    }
    MergeSort(items, count, scratch, [descending](const QVSortItem& a, const QVSortItem& b) {
        return TakesLeft(CompareText(a.key, b.key), descending);
    });
}

void QVSortItems(QVSortItem* items, uint32_t count, uint32_t direction, uint32_t sort_type,
    uint32_t string_options)
{
    if (count >= 2) {
        std::vector<QVSortItem> scratch(count);
        QVSortMergeItems(items, count, scratch.data(), sort_type, direction == kQVSortDescending,
            string_options);
    }
    for (uint32_t index = 0; index < count; index++) {
        if (items[index].key != nullptr) QVValueRelease(items[index].key);
        items[index].key = nullptr;
    }
}
