// The sorting core behind "sort": the key rules of every sort type and the
// two stable top-down merge sorts. QVSortContainer sorts values split out of
// a container; QVSortComputeKey and QVSortItems sort records whose keys are
// computed one by one (the cards of a stack, the paragraphs of a field).
// Equal keys keep their input order, ascending and descending alike.
#pragma once

#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>
#include <vector>

class QVExpression;

// The kinds of key, as the sort keyword table numbers them.
enum QVSortType : uint32_t {
    kQVSortTypeText = 7,
    kQVSortTypeBinary = 8,
    kQVSortTypeNumeric = 9,
    kQVSortTypeInternational = 10,
    kQVSortTypeDateTime = 11,
};

enum QVSortDirection : uint32_t {
    kQVSortAscending = 12,
    kQVSortDescending = 13,
};

// The key of a number or date that cannot be computed: the most negative
// finite double, so such items come first ascending and last descending.
constexpr double kQVSortNoNumber = -1.7976931348623157e308;

// The order of the values: r_order[n] is the index of the value that goes
// n-th. The values are only read, so the caller builds the sorted text from
// them without a reference per value. With a key expression "each" holds the
// value while the key is evaluated, errors stay out of the error lists, and
// a failing evaluation keys the value by itself.
bool QVSortContainer(QVExecContext& context, uint32_t direction, uint32_t sort_type,
    const QVValueRef* values, uint32_t count, QVExpression* key_expression,
    std::vector<uint32_t>& r_order);

// One line or item of a native text: where its bytes start and how many.
struct QVSortSpan {
    uint32_t offset;
    uint32_t length;
};

// The text and numeric sorts of QVSortContainer over the spans of a native
// text, keyed straight from the bytes, with no value made for a span whose
// key the bytes give. False, with r_order untouched, when these keys cannot
// be read from the bytes (another sort type, a text key outside ASCII): the
// caller then sorts the values.
bool QVSortNativeSpans(QVExecContext& context, uint32_t direction, uint32_t sort_type,
    const QVNativeChar* text, const QVSortSpan* spans, uint32_t count,
    std::vector<uint32_t>& r_order);

// One record of QVSortItems: its key (a string, data or number value, owned
// by the sort) and the caller's reference, which comes back in order.
struct QVSortItem {
    QVValueRef key;
    void* item;
};

// Appends an item keyed by the value (or by the key expression over it) with
// a null reference; the caller then fills the reference. A failed evaluation
// keys as the empty string, empty data or the most negative number.
bool QVSortComputeKey(QVExecContext& context, std::vector<QVSortItem>& x_items,
    uint32_t sort_type, QVValueRef value, QVExpression* key_expression);

// Sorts the items in place and releases every key.
void QVSortItems(QVSortItem* items, uint32_t count, uint32_t direction, uint32_t sort_type,
    uint32_t string_options);

// Whether the key at the left index goes before (or with) the key at the
// right one: the order of the merge.
using QVSortIndexComparison = bool (*)(const void* keys, uint32_t left, uint32_t right);

// The stable top-down merge sort of an index array by the comparison, with a
// scratch array of the same count.
void QVSortMergeIndices(uint32_t* indices, uint32_t count, uint32_t* scratch,
    QVSortIndexComparison goes_first, const void* keys);
// The same merge over item pairs, comparing the keys by the sort type.
void QVSortMergeItems(QVSortItem* items, uint32_t count, QVSortItem* scratch, uint32_t sort_type,
    bool descending, uint32_t string_options);
