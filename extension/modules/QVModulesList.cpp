// The list, array and sort modules. Element positions resolve as character
// positions do; a change edits a mutable copy of the target and replaces it
// with an immutable copy. Sorts are the foundation's stable merge sort.

#include "QVModules.h"
#include "QVModulesSupport.h"

#include "QVArray.h"
#include "QVChunkIndex.h"
#include "QVData.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVRecord.h"
#include "QVScript.h"

namespace {

// Turns a null pointer into kQVNull, so that what is stored, searched for or compared is a proper
// value even when the caller passes nothing.
QVValueRef OrNull(QVValueRef value)
{
    return value != nullptr ? value : kQVNull;
}

// Lets an unset target act as an empty list: pushing one element onto a null target gives a list
// of one element.
QVProperListRef ListOrEmpty(QVProperListRef list)
{
    return list != nullptr ? list : kQVEmptyProperList;
}

// Edits a mutable copy of the target and replaces the target with an
// immutable copy; the target stays as it was when the edit fails.
template<typename Edit> void EditList(QVProperListRef* x_target, Edit edit)
{
    QVProperListRef copy, result;
    if (!QVProperListMutableCopy(ListOrEmpty(*x_target), &copy)) return;
    // If the edit fails, the second call is skipped; if either fails, the mutable copy is still
    // ours and is released here. After success QVProperListCopyAndRelease has already consumed it.
    if (!edit(copy) || !QVProperListCopyAndRelease(copy, &result)) {
        QVValueRelease(copy);
        return;
    }
    QVModulesAssign(x_target, result);
}

// Turns 1-based positions, with -1 for the last element, into a 0-based start and a count: 2 to 3
// of a five-element list gives start 1 and count 2. On false the callers leave their output or
// target as it was.
bool Range(QVProperListRef list, int32_t first, int32_t last, uint32_t* r_start, uint32_t* r_count)
{
    return QVModulesResolveRange(first, last, QVProperListGetLength(list), r_start, r_count);
}

// For elements borrowed from a list or array: the retain makes the reference that is handed to the
// output, while the container keeps its own.
void PutValue(QVValueRef value, QVValueRef* r_output)
{
    QVModulesPut(r_output, QVValueRetain(value));
}

// Replaces elements start to start + count by the value, or by the elements
// of the list when splicing.
bool ReplaceRange(
    QVProperListRef list, uint32_t start, uint32_t count, QVValueRef value, bool splice)
{
    // Removing first lets the insertion use the same start. With a, b, c, d, start 1 and count 2,
    // the list x, y gives a, x, y, d when spliced, but a, the list x, y, d when not. If the
    // insertion fails after the removal, EditList drops the half-edited copy.
    if (!QVProperListRemoveElements(list, start, count)) return false;
    // The cast holds because the callers that ask for splicing pass a list. A null list is spliced
    // as an empty one, which leaves just the removal.
    if (splice)
        return QVProperListInsertList(
            list, ListOrEmpty(static_cast<QVProperListRef>(value)), start);
    return QVProperListInsertElement(list, OrNull(value), start);
}

void StoreRange(
    QVValueRef value, int32_t first, int32_t last, QVProperListRef* x_target, bool splice)
{
    // Positions are resolved against the target before it is copied. The copy starts with the same
    // elements, so start and count still fit it inside the edit.
    uint32_t start, count;
    if (!Range(ListOrEmpty(*x_target), first, last, &start, &count)) return;
    EditList(x_target,
        [&](QVProperListRef list) { return ReplaceRange(list, start, count, value, splice); });
}

// Inserts before the element (count + 1 appends) or after it (0 inserts at
// the front).
void Insert(QVValueRef value, int32_t index, bool after, QVProperListRef* x_target, bool splice)
{
    uint32_t start, count;
    uint32_t total = QVProperListGetLength(ListOrEmpty(*x_target));
    if (!QVModulesResolveIndex(index, total,
            after ? kQVChunkResolveAllowBeforeFirst : kQVChunkResolveAllowAfterLast, &start,
            &count))
        return;
    // With three elements, after 2 resolves to start 1 and count 1, so the value goes in at offset
    // 2 and becomes the third element; before 2 goes in at offset 1. The count of 0 passed below
    // makes the replacement a pure insertion.
    uint32_t at = after ? start + count : start;
    EditList(
        x_target, [&](QVProperListRef list) { return ReplaceRange(list, at, 0, value, splice); });
}

// Reads the single element at a position by resolving it as a range of one. If the position does
// not resolve, the output is not written.
void Fetch(QVProperListRef list, int32_t index, QVValueRef* r_output)
{
    uint32_t start, count;
    if (Range(list, index, index, &start, &count))
        PutValue(QVProperListFetchElementAtIndex(list, start), r_output);
}

// Index searches: the 1-based index in the whole list, 0 when absent. The
// finder answers the offset inside the range it searched.
template<typename Finder>
uint32_t Search(QVProperListRef list, bool is_last, uint32_t start, uint32_t count, Finder find)
{
    // An empty range answers 0, meaning absent, without asking the finder.
    if (count == 0 || QVProperListGetLength(list) == 0) return 0;
    uint32_t offset;
    if (!find(is_last, start, count, &offset)) return 0;
    // Goes from an offset within the range to an index in the whole list: a match at offset 1 of a
    // range that starts at 3 gives 3 + 1 + 1 = 5.
    return start + offset + 1;
}

template<typename Finder>
void SearchAfter(QVProperListRef list, bool is_last, int32_t after, Finder find, uint32_t* r_output)
{
    uint32_t total = QVProperListGetLength(list);
    uint32_t start = 0, count = 0;
    // Position 0 skips the resolution and leaves start and count at 0, so the whole list is
    // searched. A position that does not resolve ends the call without writing the output.
    if (after != 0
        && !QVModulesResolveIndex(after, total, kQVChunkResolveAllowBeforeFirst, &start, &count))
        return;
    // The search begins behind the named element: after 2 of five elements gives start 1 and count
    // 1, so from is 2 and the remaining three elements are searched.
    uint32_t from = start + count;
    *r_output = Search(list, is_last, from, total - from, find);
}

template<typename Finder>
void SearchBefore(
    QVProperListRef list, bool is_last, int32_t before, Finder find, uint32_t* r_output)
{
    uint32_t total = QVProperListGetLength(list);
    // Here 0 stands for no limit, not for a position before the first element, so it is handled
    // before any position is resolved.
    if (before == 0) {
        *r_output = Search(list, is_last, 0, total, find);
        return;
    }
    // The resolved start is also the number of elements in front of the position: before 4 gives
    // start 3, so the first three elements are searched and the fourth is left out.
    uint32_t start, count;
    if (!QVModulesResolveIndex(before, total, kQVChunkResolveAllowAfterLast, &start, &count))
        return;
    *r_output = Search(list, !is_last, 0, start, find);
}

// The lambda captures the pointers without retaining them, so it may be used only while the
// caller's list and value are alive. A null value is searched for as kQVNull.
auto ElementFinder(QVProperListRef list, QVValueRef value)
{
    return [list, value](bool is_last, uint32_t start, uint32_t count, uint32_t* r_offset) {
        return is_last
            ? QVProperListLastIndexOfElementInRange(list, OrNull(value), start, count, r_offset)
            : QVProperListFirstIndexOfElementInRange(list, OrNull(value), start, count, r_offset);
    };
}

auto ListFinder(QVProperListRef list, QVProperListRef needle)
{
    return [list, needle](bool is_last, uint32_t start, uint32_t count, uint32_t* r_offset) {
        // An empty needle counts as not found, so the offset functions answer 0 for it, whereas
        // QVListEvalContainsElements holds an empty sublist to be contained.
        if (QVProperListIsEmpty(needle)) return false;
        return is_last ? QVProperListLastOffsetOfListInRange(list, needle, start, count, r_offset)
                       : QVProperListFirstOffsetOfListInRange(list, needle, start, count, r_offset);
    };
}

} // namespace

// --- lists ----------------------------------------------------------------------------

void QVListEvalHeadOf(QVProperListRef list, QVValueRef* r_output)
{
    Fetch(list, 1, r_output);
}

void QVListEvalTailOf(QVProperListRef list, QVValueRef* r_output)
{
    Fetch(list, -1, r_output);
}

void QVListExecPushSingleElementOnto(QVValueRef value, bool is_front, QVProperListRef* x_target)
{
    // The value goes in as one element even when it is a list itself; the splice functions are the
    // ones that insert the elements of a list.
    EditList(x_target, [&](QVProperListRef list) {
        return is_front ? QVProperListPushElementOntoFront(list, OrNull(value))
                        : QVProperListPushElementOntoBack(list, OrNull(value));
    });
}

void QVListExecPopElement(bool is_front, QVProperListRef* x_target, QVValueRef* r_output)
{
    // Tested before the edit, so that an empty or unset target gets this error and no copy is
    // made.
    if (QVProperListIsEmpty(ListOrEmpty(*x_target))) {
        QVModulesFail("pop from empty list");
        return;
    }
    // Set by the pop inside the edit. A popped element is passed to the output without a retain,
    // unlike a fetched one, because the list no longer holds it. If it is still null, nothing was
    // popped and the output is not written.
    QVValueRef element = nullptr;
    EditList(x_target, [&](QVProperListRef list) {
        return is_front ? QVProperListPopFront(list, &element)
                        : QVProperListPopBack(list, &element);
    });
    if (element != nullptr) QVModulesPut(r_output, element);
}

void QVListEvalNumberOfElementsIn(QVProperListRef list, uint32_t* r_output)
{
    *r_output = QVProperListGetLength(list);
}

void QVListEvalIsAmongTheElementsOf(QVValueRef value, QVProperListRef list, bool* r_output)
{
    // The search needs somewhere to put the offset; only whether it found anything counts here.
    uint32_t offset;
    *r_output = QVProperListFirstIndexOfElement(list, OrNull(value), 0, &offset);
}

void QVListEvalContainsElements(QVProperListRef list, QVProperListRef sublist, bool* r_output)
{
    // The empty sublist is decided first, as contained in any list, so the search runs just for
    // sublists that have elements.
    uint32_t offset;
    *r_output
        = QVProperListIsEmpty(sublist) || QVProperListFirstOffsetOfList(list, sublist, 0, &offset);
}

void QVListEvalBeginsWith(QVProperListRef list, QVProperListRef sublist, bool* r_output)
{
    *r_output = QVProperListBeginsWithList(list, sublist);
}

void QVListEvalEndsWith(QVProperListRef list, QVProperListRef sublist, bool* r_output)
{
    *r_output = QVProperListEndsWithList(list, sublist);
}

void QVListEvalIsEqualTo(QVProperListRef left, QVProperListRef right, bool* r_output)
{
    *r_output = QVProperListIsEqualTo(left, right);
}

void QVListEvalIsNotEqualTo(QVProperListRef left, QVProperListRef right, bool* r_output)
{
    *r_output = !QVProperListIsEqualTo(left, right);
}

void QVListFetchElementOf(int32_t index, QVProperListRef list, QVValueRef* r_output)
{
    Fetch(list, index, r_output);
}

void QVListFetchIndexOf(QVProperListRef list, int32_t index, QVValueRef* r_output)
{
    Fetch(list, index, r_output);
}

void QVListStoreElementOf(QVValueRef value, int32_t index, QVProperListRef* x_target)
{
    StoreRange(value, index, index, x_target, false);
}

void QVListStoreIndexOf(QVValueRef value, QVProperListRef* x_target, int32_t index)
{
    StoreRange(value, index, index, x_target, false);
}

void QVListFetchElementRangeOf(
    int32_t first, int32_t last, QVProperListRef list, QVProperListRef* r_output)
{
    // The sublist is a new object whose reference goes straight to the output, so no retain is
    // needed. If the range or the copy fails, the output is not written.
    uint32_t start, count;
    QVProperListRef sublist;
    if (Range(list, first, last, &start, &count)
        && QVProperListCopySublist(list, start, count, &sublist))
        QVModulesPut(r_output, sublist);
}

// The whole range gives way to one element: storing x into 2 to 3 of a, b, c, d gives a, x, d. A
// list stored this way becomes a nested list; QVListSpliceIntoElementRangeOf inserts its elements
// instead.
void QVListStoreElementRangeOf(
    QVValueRef value, int32_t first, int32_t last, QVProperListRef* x_target)
{
    StoreRange(value, first, last, x_target, false);
}

void QVListStoreBeforeElementOf(QVValueRef value, int32_t index, QVProperListRef* x_target)
{
    Insert(value, index, false, x_target, false);
}

void QVListStoreAfterElementOf(QVValueRef value, int32_t index, QVProperListRef* x_target)
{
    Insert(value, index, true, x_target, false);
}

void QVListFetchFirstElementOf(QVProperListRef list, QVValueRef* r_output)
{
    Fetch(list, 1, r_output);
}

void QVListFetchLastElementOf(QVProperListRef list, QVValueRef* r_output)
{
    Fetch(list, -1, r_output);
}

void QVListStoreFirstElementOf(QVValueRef value, QVProperListRef* x_target)
{
    StoreRange(value, 1, 1, x_target, false);
}

void QVListStoreLastElementOf(QVValueRef value, QVProperListRef* x_target)
{
    StoreRange(value, -1, -1, x_target, false);
}

void QVListSpliceIntoElementRangeOf(
    QVProperListRef source, int32_t first, int32_t last, QVProperListRef* x_target)
{
    StoreRange(source, first, last, x_target, true);
}

// The element is replaced by all elements of the source, so the list grows by the source's length
// less one; an empty source removes the element.
void QVListSpliceIntoElementOf(QVProperListRef source, int32_t index, QVProperListRef* x_target)
{
    StoreRange(source, index, index, x_target, true);
}

void QVListSpliceIntoFirstElementOf(QVProperListRef source, QVProperListRef* x_target)
{
    StoreRange(source, 1, 1, x_target, true);
}

void QVListSpliceIntoLastElementOf(QVProperListRef source, QVProperListRef* x_target)
{
    StoreRange(source, -1, -1, x_target, true);
}

void QVListSpliceBeforeElementOf(QVProperListRef source, int32_t index, QVProperListRef* x_target)
{
    Insert(source, index, false, x_target, true);
}

void QVListSpliceAfterElementOf(QVProperListRef source, int32_t index, QVProperListRef* x_target)
{
    Insert(source, index, true, x_target, true);
}

// Offset 0 needs no resolution, so this also works on an empty or unset target.
void QVListSpliceBefore(QVProperListRef source, QVProperListRef* x_target)
{
    EditList(
        x_target, [&](QVProperListRef list) { return ReplaceRange(list, 0, 0, source, true); });
}

void QVListSpliceAfter(QVProperListRef source, QVProperListRef* x_target)
{
    EditList(x_target, [&](QVProperListRef list) {
        // The length is taken from the copy being edited, so the insertion point is its end.
        return ReplaceRange(list, QVProperListGetLength(list), 0, source, true);
    });
}

// The delete functions splice an empty list over the range. Splicing has to be on: without it the
// empty list itself would be stored as an element in place of what was removed.
void QVListExecDeleteElementOf(int32_t index, QVProperListRef* x_target)
{
    StoreRange(kQVEmptyProperList, index, index, x_target, true);
}

void QVListExecDeleteElementRangeOf(int32_t first, int32_t last, QVProperListRef* x_target)
{
    StoreRange(kQVEmptyProperList, first, last, x_target, true);
}

void QVListExecDeleteFirstElementOf(QVProperListRef* x_target)
{
    StoreRange(kQVEmptyProperList, 1, 1, x_target, true);
}

void QVListExecDeleteLastElementOf(QVProperListRef* x_target)
{
    StoreRange(kQVEmptyProperList, -1, -1, x_target, true);
}

// In the list a, b, a the first a is found at offset 0 and answers 1, the last at offset 2 and
// answers 3. An absent value answers 0, which is never a valid index.
void QVListEvalIndexOfElement(
    bool is_last, QVValueRef value, QVProperListRef list, uint32_t* r_output)
{
    *r_output = Search(list, is_last, 0, QVProperListGetLength(list), ElementFinder(list, value));
}

void QVListEvalIndexOfElementAfter(
    bool is_last, QVValueRef value, int32_t after, QVProperListRef list, uint32_t* r_output)
{
    SearchAfter(list, is_last, after, ElementFinder(list, value), r_output);
}

void QVListEvalIndexOfElementBefore(
    bool is_last, QVValueRef value, int32_t before, QVProperListRef list, uint32_t* r_output)
{
    SearchBefore(list, is_last, before, ElementFinder(list, value), r_output);
}

// Answers the index at which the needle starts: b, c within a, b, c is found at offset 1 and gives
// 2.
void QVListEvalOffsetOfList(
    bool is_last, QVProperListRef needle, QVProperListRef list, uint32_t* r_output)
{
    *r_output = Search(list, is_last, 0, QVProperListGetLength(list), ListFinder(list, needle));
}

void QVListEvalOffsetOfListAfter(
    bool is_last, QVProperListRef needle, int32_t after, QVProperListRef list, uint32_t* r_output)
{
    SearchAfter(list, is_last, after, ListFinder(list, needle), r_output);
}

void QVListEvalOffsetOfListBefore(
    bool is_last, QVProperListRef needle, int32_t before, QVProperListRef list, uint32_t* r_output)
{
    SearchBefore(list, is_last, before, ListFinder(list, needle), r_output);
}

void QVListEvalConcatenate(QVProperListRef left, QVProperListRef right, QVProperListRef* r_output)
{
    // The retain gives EditList a reference of its own to replace, so the caller's left list keeps
    // its reference and its contents.
    QVProperListRef result = static_cast<QVProperListRef>(QVValueRetain(left));
    EditList(&result, [&](QVProperListRef list) { return QVProperListAppendList(list, right); });
    if (result != left)
        QVModulesPut(r_output, result);
    else
        QVValueRelease(result);
}

void QVListExecReverseElementsOf(QVProperListRef* x_target)
{
    EditList(x_target, [](QVProperListRef list) { return QVProperListReverse(list); });
}

void QVListEvalEmpty(QVProperListRef* r_output)
{
    // The shared empty list is retained first, because the output takes over a reference.
    QVModulesPut(r_output, static_cast<QVProperListRef>(QVValueRetain(kQVEmptyProperList)));
}

bool QVListRepeatForEachElement(uintptr_t* x_index, QVValueRef* r_element, QVProperListRef list)
{
    // The index holds the 0-based position of the next element and moves on once the element has
    // been put out. At the end the function answers false and changes neither index nor element.
    // The length is read again at each step.
    uintptr_t index = *x_index;
    if (index >= QVProperListGetLength(list)) return false;
    PutValue(QVProperListFetchElementAtIndex(list, static_cast<uint32_t>(index)), r_element);
    *x_index = index + 1;
    return true;
}

// --- sorts ------------------------------------------------------------------------------

namespace {

// The comparison functions cast without testing, so the type check in SortDefault or SortOf must
// come first. The result is not computed by subtraction: 1.5 less 1.2 would become 0 as an int and
// make the two numbers equal. A NaN counts as equal to every number, as both tests are false.
int CompareNumbers(void*, QVValueRef left, QVValueRef right)
{
    double a = QVNumberFetchAsReal(static_cast<QVNumberRef>(left));
    double b = QVNumberFetchAsReal(static_cast<QVNumberRef>(right));
    return a < b ? -1 : (a > b ? 1 : 0);
}

int CompareStrings(void*, QVValueRef left, QVValueRef right)
{
    return QVStringCompareTo(
        static_cast<QVStringRef>(left), static_cast<QVStringRef>(right), kQVStringCompareExact);
}

int CompareData(void*, QVValueRef left, QVValueRef right)
{
    return QVDataCompareTo(static_cast<QVDataRef>(left), static_cast<QVDataRef>(right));
}

int CompareNothing(void*, QVValueRef, QVValueRef)
{
    return 0;
}

// Sorts inside EditList, so a failed sort leaves the target as it was. The context is passed
// through for CompareByHandler; the other comparisons ignore it.
void Sort(QVProperListRef* x_target, bool descending, QVProperListStableCompareCallback compare,
    void* context = nullptr)
{
    EditList(x_target, [&](QVProperListRef list) {
        return QVProperListStableSort(list, descending, compare, context);
    });
}

// Every element of the one type, or the error of the kind of sort.
bool AllOfType(QVProperListRef list, QVValueTypeCode code, const char* reason)
{
    uint32_t count = QVProperListGetLength(list);
    // Every element is checked before the sort starts, so no comparison meets a value of the wrong
    // type. An empty list passes.
    for (uint32_t index = 0; index < count; index++)
        if (QVValueGetTypeCode(QVProperListFetchElementAtIndex(list, index)) != code)
            return QVModulesFail(reason);
    return true;
}

void SortDefault(QVProperListRef* x_target, bool descending)
{
    QVProperListRef list = ListOrEmpty(*x_target);
    // An empty list has no element type to choose a comparison by, so it is left as it is without
    // an error.
    if (QVProperListIsEmpty(list)) return;
    QVValueTypeCode code;
    if (!QVProperListIsHomogeneous(list, &code)) {
        QVModulesFail("list elements are not all of the same type");
        return;
    }
    // The shared type of the elements picks the comparison. Lists of any other type, such as lists
    // of arrays, raise an error and keep their order.
    switch (code) {
    case kQVValueTypeCodeNumber:
        return Sort(x_target, descending, CompareNumbers);
    case kQVValueTypeCodeString:
        return Sort(x_target, descending, CompareStrings);
    case kQVValueTypeCodeData:
        return Sort(x_target, descending, CompareData);
    default:
        QVModulesFail("list type does not have default comparison operator");
    }
}

// Unlike SortDefault, the caller names the type it expects, so a list of one uniform but different
// type fails too, with the reason given for that kind of sort.
void SortOf(QVProperListRef* x_target, bool descending, QVValueTypeCode code, const char* reason,
    QVProperListStableCompareCallback compare)
{
    if (AllOfType(ListOrEmpty(*x_target), code, reason)) Sort(x_target, descending, compare);
}

// Shared by all comparisons of one sort. The compare callback can return just an int, so a failure
// is recorded here for QVSortExecSortListUsingHandler to find afterwards.
struct HandlerComparison {
    QVHandlerRef handler;
    bool failed;
};

// The handler's answer: a number's integer value, anything else 0. After a
// failure every pair counts as equal and the error stays pending.
int CompareByHandler(void* context, QVValueRef left, QVValueRef right)
{
    auto* comparison = static_cast<HandlerComparison*>(context);
    // The sort goes on after a failure, so the handler is not called again; further calls would
    // run script code while an error is pending.
    if (comparison->failed) return 0;
    QVValueRef arguments[2] = { left, right };
    QVValueRef answer = nullptr;
    if (!QVHandlerInvoke(comparison->handler, arguments, 2, &answer)) {
        comparison->failed = true;
        return 0;
    }
    // The answer is read before it is released. An answer that is not a number makes the pair
    // equal, and the stable sort then keeps the two in their order.
    int result = QVValueGetTypeCode(answer) == kQVValueTypeCodeNumber
        ? QVNumberFetchAsInteger(static_cast<QVNumberRef>(answer))
        : 0;
    QVValueRelease(answer);
    return result;
}

} // namespace

void QVSortExecSortList(QVProperListRef* x_target, bool descending)
{
    SortDefault(x_target, descending);
}

void QVSortExecSortListAscending(QVProperListRef* x_target)
{
    SortDefault(x_target, false);
}

void QVSortExecSortListDescending(QVProperListRef* x_target)
{
    SortDefault(x_target, true);
}

// Defines three functions for each kind: Text gives QVSortExecSortListText,
// QVSortExecSortListAscendingText and QVSortExecSortListDescendingText. They differ in where the
// direction comes from.
#define QV_TYPED_SORTS(KIND, CODE, REASON, COMPARE)                                                \
    void QVSortExecSortList##KIND(QVProperListRef* x_target, bool descending)                      \
    {                                                                                              \
        SortOf(x_target, descending, CODE, REASON, COMPARE);                                       \
    }                                                                                              \
    void QVSortExecSortListAscending##KIND(QVProperListRef* x_target)                              \
    {                                                                                              \
        SortOf(x_target, false, CODE, REASON, COMPARE);                                            \
    }                                                                                              \
    void QVSortExecSortListDescending##KIND(QVProperListRef* x_target)                             \
    {                                                                                              \
        SortOf(x_target, true, CODE, REASON, COMPARE);                                             \
    }

QV_TYPED_SORTS(Text, kQVValueTypeCodeString, "list contains non-string element", CompareStrings)
QV_TYPED_SORTS(Binary, kQVValueTypeCodeData, "list contains non-data element", CompareData)
QV_TYPED_SORTS(Numeric, kQVValueTypeCodeNumber, "list contains non-numeric element", CompareNumbers)
#undef QV_TYPED_SORTS

// Date-time values have no comparison here: the list keeps its order.
void QVSortExecSortListAscendingDateTime(QVProperListRef* x_target)
{
    Sort(x_target, false, CompareNothing);
}

void QVSortExecSortListDescendingDateTime(QVProperListRef* x_target)
{
    Sort(x_target, true, CompareNothing);
}

void QVSortExecSortListUsingHandler(QVProperListRef* x_target, QVHandlerRef handler)
{
    // The parameter takes any value, and only a handler can be asked to
    // compare: anything else fails and leaves the list as it is.
    if (handler == nullptr || QVValueGetTypeCode(handler) != kQVValueTypeCodeHandler) {
        QVScriptThrowNotAHandlerValue(handler != nullptr ? QVValueRef(handler) : kQVNull);
        return;
    }
    HandlerComparison comparison = { handler, false };
    // Sorts through a second reference and not through the target. After a handler failure the
    // comparisons return 0 and the sort can still succeed, so sorting the target directly would
    // replace it with a partly ordered list.
    QVProperListRef sorted = static_cast<QVProperListRef>(QVValueRetain(ListOrEmpty(*x_target)));
    // The direction is fixed as ascending; a handler that wants the reverse order gives answers of
    // the opposite sign.
    Sort(&sorted, false, CompareByHandler, &comparison);
    if (comparison.failed)
        QVValueRelease(sorted);
    else
        QVModulesAssign(x_target, sorted);
}

// --- arrays ------------------------------------------------------------------------------

namespace {

QVArrayRef ArrayOrEmpty(QVArrayRef array)
{
    return array != nullptr ? array : kQVEmptyArray;
}

// Works as EditList does, on arrays: a null target is edited as an empty array, and a failed edit
// leaves the target alone.
template<typename Edit> void EditArray(QVArrayRef* x_target, Edit edit)
{
    QVArrayRef copy, result;
    if (!QVArrayMutableCopy(ArrayOrEmpty(*x_target), &copy)) return;
    if (!edit(copy) || !QVArrayCopyAndRelease(copy, &result)) {
        QVValueRelease(copy);
        return;
    }
    QVModulesAssign(x_target, result);
}

// The keys (as strings) or the values, in iteration order.
void ListOfArray(QVArrayRef array, bool keys, QVProperListRef* r_output)
{
    QVProperListRef list, result;
    if (!QVProperListCreateMutable(&list)) return;
    // Iteration starts from 0, and QVArrayIterate updates the iterator. The key and value it
    // yields are borrowed, so they are not released here.
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef value;
    while (QVArrayIterate(array, &iterator, &key, &value)) {
        if (!QVProperListPushElementOntoBack(list, keys ? QVNameGetString(key) : OrNull(value))) {
            QVValueRelease(list);
            return;
        }
    }
    // The loop ends in the same way at the end of the array and on an error. A pending error tells
    // the two apart, so that a partial list is not put out.
    if (QVErrorIsPending() || !QVProperListCopyAndRelease(list, &result)) {
        QVValueRelease(list);
        return;
    }
    QVModulesPut(r_output, result);
}

// The caller owns the name and releases it once the lookup or edit is done, whether or not that
// succeeded.
bool WithName(QVStringRef key, QVNameRef* r_name)
{
    return QVNameCreate(key, r_name);
}

bool RepeatArray(uintptr_t* x_iterator, QVValueRef* r_output, QVArrayRef array, bool keys)
{
    // Iterates on a local copy and writes it back only after an element was put out, so at the end
    // the caller's iterator and output stay unchanged.
    uintptr_t iterator = *x_iterator;
    QVNameRef key;
    QVValueRef value;
    if (!QVArrayIterate(array, &iterator, &key, &value)) return false;
    QVModulesPut(r_output, QVValueRetain(keys ? QVNameGetString(key) : OrNull(value)));
    *x_iterator = iterator;
    return true;
}

} // namespace

void QVArrayEvalKeysOf(QVArrayRef array, QVProperListRef* r_output)
{
    ListOfArray(array, true, r_output);
}

void QVArrayEvalElementsOf(QVArrayRef array, QVProperListRef* r_output)
{
    ListOfArray(array, false, r_output);
}

void QVArrayEvalNumberOfElementsIn(QVArrayRef array, uint32_t* r_output)
{
    *r_output = QVArrayGetCount(array);
}

void QVArrayEvalIsAmongTheKeysOfCaseless(
    QVStringRef key, bool is_not, QVArrayRef array, bool* r_output)
{
    QVNameRef name;
    if (!WithName(key, &name)) return;
    QVValueRef value;
    // The four Caseless functions all pass false here, and they must agree, or a key stored by one
    // might not be found by another.
    bool present = QVArrayFetchValue(array, false, name, &value);
    QVValueRelease(name);
    *r_output = present != is_not;
}

void QVArrayEvalIsAmongTheElementsOf(
    QVValueRef value, bool is_not, QVArrayRef array, bool* r_output)
{
    bool found = false;
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef element;
    // The found flag is tested first, so the iteration stops at the first match. Null counts as
    // kQVNull on both sides. The final comparison flips the answer when is_not is set: not found
    // with is_not gives true.
    while (!found && QVArrayIterate(array, &iterator, &key, &element))
        found = QVValueIsEqualTo(OrNull(element), OrNull(value));
    *r_output = found != is_not;
}

void QVArrayFetchElementOfCaseless(QVArrayRef array, QVStringRef key, QVValueRef* r_output)
{
    QVNameRef name;
    if (!WithName(key, &name)) return;
    QVValueRef value;
    bool present = QVArrayFetchValue(array, false, name, &value);
    // Released before the branch, so that the failing path does not leak the name. The value
    // belongs to the array and is still valid.
    QVValueRelease(name);
    if (!present) {
        QVModulesFail("array key does not exist");
        return;
    }
    PutValue(value, r_output);
}

void QVArrayStoreElementOfCaseless(QVValueRef value, QVArrayRef* x_target, QVStringRef key)
{
    QVNameRef name;
    if (!WithName(key, &name)) return;
    // The edit captures the name by reference, so the name is released after EditArray returns,
    // which also covers a failed edit.
    EditArray(x_target,
        [&](QVArrayRef array) { return QVArrayStoreValue(array, false, name, OrNull(value)); });
    QVValueRelease(name);
}

void QVArrayDeleteElementOfCaseless(QVArrayRef* x_target, QVStringRef key)
{
    QVNameRef name;
    if (!WithName(key, &name)) return;
    EditArray(x_target, [&](QVArrayRef array) { return QVArrayRemoveValue(array, false, name); });
    QVValueRelease(name);
}

void QVArrayEvalEmpty(QVArrayRef* r_output)
{
    QVModulesPut(r_output, static_cast<QVArrayRef>(QVValueRetain(kQVEmptyArray)));
}

bool QVArrayRepeatForEachElement(uintptr_t* x_iterator, QVValueRef* r_element, QVArrayRef array)
{
    return RepeatArray(x_iterator, r_element, array, false);
}

bool QVArrayRepeatForEachKey(uintptr_t* x_iterator, QVStringRef* r_key, QVArrayRef array)
{
    // RepeatArray writes a general value, so the key passes through a local before the cast to a
    // string. It arrives already retained, so it is handed on without another retain.
    QVValueRef key = nullptr;
    if (!RepeatArray(x_iterator, &key, array, true)) return false;
    QVModulesPut(r_key, static_cast<QVStringRef>(key));
    return true;
}
