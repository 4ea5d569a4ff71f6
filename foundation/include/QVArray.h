/* Arrays: hash tables from names to values, the type behind the scripting
 * language's arrays and the information dictionaries of errors.
 *
 * Every lookup chooses its key comparison: case_sensitive true compares names
 * exactly, false compares them caselessly (through the names' shared keys).
 * Both comparisons probe the same slots because names hash caselessly.
 *
 * Ownership follows QVValue.h. Fetches lend the value (no new reference);
 * stores retain the key and the value. Mutable arrays are copied on write: a
 * mutable copy shares the table of its source until its first change, and an
 * immutable copy of a mutable array takes the table over instead of copying.
 *
 * Failure: a false result from a creation, copy, store or removal leaves the
 * out-of-memory error pending. A fetch of a missing key returns false without
 * a pending error. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_API extern QVArrayRef kQVEmptyArray;

/* Called for each entry by QVArrayApply; returning false stops the walk. */
typedef bool (*QVArrayApplyCallback)(
    void* context, QVArrayRef array, QVNameRef key, QVValueRef value);

/* An immutable array of the pairs; a later pair replaces an earlier one with an
 * equal key. A count of 0 gives kQVEmptyArray. */
QV_API bool QVArrayCreate(bool case_sensitive, const QVNameRef* keys, const QVValueRef* values,
    uint32_t count, QVArrayRef* r_array);
QV_API bool QVArrayCreateMutable(QVArrayRef* r_array);

/* An immutable copy; nested mutable arrays and other values become immutable
 * copies too. */
QV_API bool QVArrayCopy(QVArrayRef array, QVArrayRef* r_copy);
QV_API bool QVArrayCopyAndRelease(QVArrayRef array, QVArrayRef* r_copy);
QV_API bool QVArrayMutableCopy(QVArrayRef array, QVArrayRef* r_copy);
QV_API bool QVArrayMutableCopyAndRelease(QVArrayRef array, QVArrayRef* r_copy);

QV_API bool QVArrayIsMutable(QVArrayRef array);
QV_API uint32_t QVArrayGetCount(QVArrayRef array);
QV_API bool QVArrayIsEmpty(QVArrayRef array);

/* The changing functions take a mutable array. */
QV_API bool QVArrayFetchValue(
    QVArrayRef array, bool case_sensitive, QVNameRef key, QVValueRef* r_value);
QV_API bool QVArrayStoreValue(
    QVArrayRef array, bool case_sensitive, QVNameRef key, QVValueRef value);
/* Removing a missing key succeeds. */
QV_API bool QVArrayRemoveValue(QVArrayRef array, bool case_sensitive, QVNameRef key);

/* Paths of keys through nested arrays. A store creates (or replaces non-array
 * values by) nested mutable arrays as it needs them and makes a mutable copy of
 * every nested immutable array it passes, so other holders of those arrays see
 * no change. A removal whose path ends early succeeds without a change. */
QV_API bool QVArrayFetchValueOnPath(QVArrayRef array, bool case_sensitive, const QVNameRef* keys,
    uint32_t key_count, QVValueRef* r_value);
QV_API bool QVArrayStoreValueOnPath(QVArrayRef array, bool case_sensitive, const QVNameRef* keys,
    uint32_t key_count, QVValueRef value);
QV_API bool QVArrayRemoveValueOnPath(
    QVArrayRef array, bool case_sensitive, const QVNameRef* keys, uint32_t key_count);

/* The key is the name of the index's decimal text, compared exactly. */
QV_API bool QVArrayFetchValueAtIndex(QVArrayRef array, uint32_t index, QVValueRef* r_value);
QV_API bool QVArrayStoreValueAtIndex(QVArrayRef array, uint32_t index, QVValueRef value);
QV_API bool QVArrayRemoveValueAtIndex(QVArrayRef array, uint32_t index);

/* Walks the entries in the order their keys were first stored: storing under a
 * key already present keeps its place, and a key removed and stored again goes
 * last. Changing the array during a walk leaves the walk undefined. Apply returns false when the
 * callback stopped it. Iterate starts with *x_iterator at 0 and returns false
 * after the last entry; the key and value are lent. */
QV_API bool QVArrayApply(QVArrayRef array, QVArrayApplyCallback callback, void* context);
QV_API bool QVArrayIterate(
    QVArrayRef array, uintptr_t* x_iterator, QVNameRef* r_key, QVValueRef* r_value);

/* The values under the keys "1" to the count, as an immutable proper list.
 * When any of those keys is missing the array is not a sequence: the call
 * succeeds and *r_list is set to null. */
QV_API bool QVArrayConvertToProperList(QVArrayRef array, QVProperListRef* r_list);

QV_EXTERN_C_END

#ifdef __cplusplus
inline bool QVArrayFetchValueOnPath(
    QVArrayRef array, bool case_sensitive, QVSpan<const QVNameRef> keys, QVValueRef* r_value)
{
    return QVArrayFetchValueOnPath(array, case_sensitive, keys.data, uint32_t(keys.count), r_value);
}
inline bool QVArrayStoreValueOnPath(
    QVArrayRef array, bool case_sensitive, QVSpan<const QVNameRef> keys, QVValueRef value)
{
    return QVArrayStoreValueOnPath(array, case_sensitive, keys.data, uint32_t(keys.count), value);
}
inline bool QVArrayRemoveValueOnPath(
    QVArrayRef array, bool case_sensitive, QVSpan<const QVNameRef> keys)
{
    return QVArrayRemoveValueOnPath(array, case_sensitive, keys.data, uint32_t(keys.count));
}
#endif
