/* Proper lists: ordered sequences of values of any type, indexed from 0; the
 * extension language's list type and the argument lists of handler calls.
 *
 * Ownership follows QVValue.h. Fetches lend the element (no new reference);
 * insertions retain what they insert. Mutable lists are copied on write like
 * arrays and data.
 *
 * Ranges (start, count) are clamped to the list; insertion indexes are not
 * clamped and must not exceed the length. The changing functions take a
 * mutable list. A false result from a creation, copy or change leaves the
 * out-of-memory error pending (or the error of a failing callback) and the
 * list keeps its contents. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_API extern QVProperListRef kQVEmptyProperList;

/* Called for each element by QVProperListApply; returning false stops it. */
typedef bool (*QVProperListApplyCallback)(void* context, QVValueRef element);
/* Gives a new reference to the mapped value of an element. */
typedef bool (*QVProperListMapCallback)(void* context, QVValueRef element, QVValueRef* r_value);
/* The comparison of QVProperListSort, as qsort calls it: pointers to two
 * elements (QVValueRef*). */
typedef int (*QVProperListCompareCallback)(const void* left, const void* right);
/* The comparison of QVProperListStableSort. */
typedef int (*QVProperListStableCompareCallback)(void* context, QVValueRef left, QVValueRef right);

/* A new immutable list holding new references to the values. */
QV_API bool QVProperListCreate(const QVValueRef* values, uint32_t count, QVProperListRef* r_list);
/* Takes over an element array from QVMemoryNewArray and the references in it. */
QV_API bool QVProperListCreateWithBuffer(
    QVValueRef* values, uint32_t count, QVProperListRef* r_list);
QV_API bool QVProperListCreateMutable(QVProperListRef* r_list);
/* Elements of a C array of the foreign type, each made a value through the
 * type's import callback or as a foreign value. */
QV_API bool QVProperListCreateWithForeignValues(
    QVTypeInfoRef type, const void* elements, uint32_t count, QVProperListRef* r_list);
/* A new zero-filled C array (free it with QVMemoryDeleteArray) of the foreign
 * type holding the elements, which must be foreign values of the type or
 * values of its bridge type. Any other element fails the conversion without a
 * pending error; a failing export leaves the export's error pending. */
QV_API bool QVProperListConvertToForeignValues(
    QVProperListRef list, QVTypeInfoRef type, void** r_elements, uint32_t* r_count);

QV_API bool QVProperListCopy(QVProperListRef list, QVProperListRef* r_copy);
QV_API bool QVProperListCopyAndRelease(QVProperListRef list, QVProperListRef* r_copy);
QV_API bool QVProperListMutableCopy(QVProperListRef list, QVProperListRef* r_copy);
QV_API bool QVProperListMutableCopyAndRelease(QVProperListRef list, QVProperListRef* r_copy);
QV_API bool QVProperListIsMutable(QVProperListRef list);
QV_API bool QVProperListCopySublist(
    QVProperListRef list, uint32_t start, uint32_t count, QVProperListRef* r_sublist);
/* An immutable array whose keys are the decimal texts of 1 to the length. */
QV_API bool QVProperListConvertToArray(QVProperListRef list, QVArrayRef* r_array);

QV_API uint32_t QVProperListGetLength(QVProperListRef list);
QV_API bool QVProperListIsEmpty(QVProperListRef list);
/* The list must not be empty. */
QV_API QVValueRef QVProperListFetchHead(QVProperListRef list);
QV_API QVValueRef QVProperListFetchTail(QVProperListRef list);
/* kQVNull beyond the end. */
QV_API QVValueRef QVProperListFetchElementAtIndex(QVProperListRef list, uint32_t index);
/* Starts with *x_iterator at 0; false after the last element. */
QV_API bool QVProperListIterate(QVProperListRef list, uintptr_t* x_iterator, QVValueRef* r_element);
QV_API bool QVProperListApply(
    QVProperListRef list, QVProperListApplyCallback callback, void* context);

/* Element comparisons use QVValueIsEqualTo. An empty needle list begins and
 * ends every list but is never found by the offset searches. Offsets are
 * relative to the start of the (clamped) range. */
QV_API bool QVProperListIsEqualTo(QVProperListRef list, QVProperListRef other);
QV_API bool QVProperListBeginsWithList(QVProperListRef list, QVProperListRef needle);
QV_API bool QVProperListEndsWithList(QVProperListRef list, QVProperListRef needle);
/* Every element has the type code (true for an empty list). */
QV_API bool QVProperListIsListOfType(QVProperListRef list, QVValueTypeCode code);
/* True, with the common type code, when every element has the same one; an
 * empty list gives true and code 0. */
QV_API bool QVProperListIsHomogeneous(QVProperListRef list, QVValueTypeCode* r_code);
QV_API bool QVProperListFirstIndexOfElement(
    QVProperListRef list, QVValueRef value, uint32_t start, uint32_t* r_offset);
QV_API bool QVProperListFirstIndexOfElementInRange(
    QVProperListRef list, QVValueRef value, uint32_t start, uint32_t count, uint32_t* r_offset);
QV_API bool QVProperListLastIndexOfElementInRange(
    QVProperListRef list, QVValueRef value, uint32_t start, uint32_t count, uint32_t* r_offset);
QV_API bool QVProperListFirstOffsetOfList(
    QVProperListRef list, QVProperListRef needle, uint32_t start, uint32_t* r_offset);
QV_API bool QVProperListFirstOffsetOfListInRange(QVProperListRef list, QVProperListRef needle,
    uint32_t start, uint32_t count, uint32_t* r_offset);
QV_API bool QVProperListLastOffsetOfListInRange(QVProperListRef list, QVProperListRef needle,
    uint32_t start, uint32_t count, uint32_t* r_offset);

QV_API bool QVProperListPushElementOntoFront(QVProperListRef list, QVValueRef value);
QV_API bool QVProperListPushElementOntoBack(QVProperListRef list, QVValueRef value);
QV_API bool QVProperListPushElementsOntoFront(
    QVProperListRef list, const QVValueRef* values, uint32_t count);
QV_API bool QVProperListPushElementsOntoBack(
    QVProperListRef list, const QVValueRef* values, uint32_t count);
QV_API bool QVProperListInsertElement(QVProperListRef list, QVValueRef value, uint32_t index);
QV_API bool QVProperListInsertElements(
    QVProperListRef list, const QVValueRef* values, uint32_t count, uint32_t index);
/* Inserting or appending a list into itself inserts a copy of it. */
QV_API bool QVProperListInsertList(QVProperListRef list, QVProperListRef other, uint32_t index);
QV_API bool QVProperListAppendList(QVProperListRef list, QVProperListRef other);
/* The list must not be empty; the caller receives the list's reference. */
QV_API bool QVProperListPopFront(QVProperListRef list, QVValueRef* r_element);
QV_API bool QVProperListPopBack(QVProperListRef list, QVValueRef* r_element);
QV_API bool QVProperListRemoveElement(QVProperListRef list, uint32_t index);
/* The range must lie inside the list. */
QV_API bool QVProperListRemoveElements(QVProperListRef list, uint32_t start, uint32_t count);
QV_API bool QVProperListReverse(QVProperListRef list);
/* An unstable sort (qsort); the flag is ignored (callers pass false). */
QV_API bool QVProperListSort(QVProperListRef list, bool flag, QVProperListCompareCallback compare);
/* A merge sort that keeps equal elements in their order in both directions. */
QV_API bool QVProperListStableSort(QVProperListRef list, bool descending,
    QVProperListStableCompareCallback compare, void* context);
/* A new immutable list of the callback's results, in order; the first failing
 * call fails the whole map. */
QV_API bool QVProperListMap(
    QVProperListRef list, QVProperListMapCallback callback, QVProperListRef* r_list, void* context);

QV_EXTERN_C_END
