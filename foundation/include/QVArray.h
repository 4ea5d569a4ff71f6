/* Arrays: hash tables from keys to values, the type behind the scripting
 * language's arrays and the information dictionaries of errors.
 *
 * A key is a name or an integer. An integer key is held in the array itself,
 * with no name made for it: a key whose text is an integer's canonical
 * decimal form (an optional "-", then 1 to 18 digits with no leading zero,
 * "0" itself but not "-0") is that integer, however it is given, so that the
 * name "12" and the integer 12 are one key while "012", "+12" and " 12" are
 * names of their own. Integer keys have no case.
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

/* A key: a name (lent or retained, as the function says) or an integer held
 * in the key. The null key is neither. */
typedef struct QVArrayKey {
    uint64_t bits;
} QVArrayKey;

/* The longest canonical integer text ("-" and 18 digits), and the integers
 * an integer key holds. */
#define kQVArrayKeyIntegerTextLimit 19
#define kQVArrayKeyIntegerMaximum INT64_C(999999999999999999)

/* Whether the characters are an integer's canonical decimal form, and the
 * integer. */
QV_API bool QVArrayKeyParseNativeChars(const QVNativeChar* chars, uint32_t count, int64_t* r_value);
QV_API bool QVArrayKeyParseChars(const QVChar* chars, uint32_t count, int64_t* r_value);

static inline QVArrayKey QVArrayKeyFromName(QVNameRef name)
{
    QVArrayKey key;
    key.bits = (uint64_t)(uintptr_t)name;
    return key;
}
/* The integer must lie within kQVArrayKeyIntegerMaximum of 0. */
static inline QVArrayKey QVArrayKeyFromInteger(int64_t value)
{
    QVArrayKey key;
    key.bits = ((uint64_t)value << 1) | 1u;
    return key;
}
static inline bool QVArrayKeyIsInteger(QVArrayKey key)
{
    return (key.bits & 1u) != 0;
}
static inline int64_t QVArrayKeyGetInteger(QVArrayKey key)
{
    return (int64_t)key.bits >> 1;
}
/* The name of a key that is no integer key; null for an integer key. */
static inline QVNameRef QVArrayKeyGetName(QVArrayKey key)
{
    return QVArrayKeyIsInteger(key) ? (QVNameRef)0 : (QVNameRef)(uintptr_t)key.bits;
}
/* The key an integer stands for: an integer key in range, else a new
 * reference to the name of its decimal text. */
QV_API bool QVArrayKeyCreateWithInteger(int64_t value, QVArrayKey* r_key);
/* The key's name (a name key's own, or the name of an integer key's text),
 * and its text; new references. */
QV_API bool QVArrayKeyCopyName(QVArrayKey key, QVNameRef* r_name);
QV_API bool QVArrayKeyCopyString(QVArrayKey key, QVStringRef* r_string);
/* The text of an integer key into a buffer of kQVArrayKeyIntegerTextLimit
 * bytes; the length. */
QV_API uint32_t QVArrayKeyFormatInteger(int64_t value, QVNativeChar* r_text);
/* Makes a string the text of an integer key in place, with that integer as
 * its numeric value, when the caller holds the only reference to it and its
 * text is as long as the key's: a loop that gives a variable each key in turn
 * need not make a string per key. False, with nothing changed and no error,
 * when it cannot (a name key, a shared or interned string, another length). */
QV_API bool QVArrayKeyRewriteString(QVArrayKey key, QVStringRef string);
/* A new reference to the key (nothing for an integer key); the release. */
QV_API QVArrayKey QVArrayKeyRetain(QVArrayKey key);
QV_API void QVArrayKeyRelease(QVArrayKey key);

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

/* The same with keys that may be integers. */
QV_API bool QVArrayFetchValueOnKeyPath(QVArrayRef array, bool case_sensitive,
    const QVArrayKey* keys, uint32_t key_count, QVValueRef* r_value);
QV_API bool QVArrayStoreValueOnKeyPath(QVArrayRef array, bool case_sensitive,
    const QVArrayKey* keys, uint32_t key_count, QVValueRef value);
QV_API bool QVArrayRemoveValueOnKeyPath(
    QVArrayRef array, bool case_sensitive, const QVArrayKey* keys, uint32_t key_count);

/* Numbers in elements. The store holds the number in the array's own entry
 * where it can, with no number value made for it until a caller asks for the
 * element as a value (a fetch or a walk then makes it, in the entry: the same
 * number value QVNumberCreateWithReal makes). The fetch gives such a number
 * in *r_real with *r_value null, making nothing; any other element in
 * *r_value (lent). */
QV_API bool QVArrayStoreRealOnKeyPath(QVArrayRef array, bool case_sensitive,
    const QVArrayKey* keys, uint32_t key_count, double real);
QV_API bool QVArrayFetchElementOnKeyPath(QVArrayRef array, bool case_sensitive,
    const QVArrayKey* keys, uint32_t key_count, QVValueRef* r_value, double* r_real);

/* Adds the real to the number an element holds in its entry, with one search:
 * an absent element counts as 0 and is added holding the sum. *r_done is false,
 * and nothing changes, when the element is any other value or the sum of
 * finite numbers overflows. False when memory ran out. */
QV_API bool QVArrayAddRealWithKey(
    QVArrayRef array, bool case_sensitive, QVArrayKey key, double real, bool* r_done);

/* The key is the integer key of the index. */
QV_API bool QVArrayFetchValueAtIndex(QVArrayRef array, uint32_t index, QVValueRef* r_value);
QV_API bool QVArrayStoreValueAtIndex(QVArrayRef array, uint32_t index, QVValueRef value);
QV_API bool QVArrayRemoveValueAtIndex(QVArrayRef array, uint32_t index);

/* Walks the entries in the order their keys were first stored: storing under a
 * key already present keeps its place, and a key removed and stored again goes
 * last. Changing the array during a walk leaves the walk undefined. Apply returns false when the
 * callback stopped it, or when memory for an integer key's name ran out (Iterate then ends
 * the walk), the error pending. Iterate starts with *x_iterator at 0 and returns false
 * after the last entry; the key and value are lent. */
QV_API bool QVArrayApply(QVArrayRef array, QVArrayApplyCallback callback, void* context);
QV_API bool QVArrayIterate(
    QVArrayRef array, uintptr_t* x_iterator, QVNameRef* r_key, QVValueRef* r_value);
/* As QVArrayIterate, with the key as the array holds it (lent): an integer
 * key makes no name. QVArrayIterate makes the names of integer keys as it
 * meets them and keeps them with the array's table while the array is
 * unchanged. */
QV_API bool QVArrayIterateKeys(
    QVArrayRef array, uintptr_t* x_iterator, QVArrayKey* r_key, QVValueRef* r_value);
/* As QVArrayIterateKeys, with a number the array holds in its entry given in
 * *r_real and *r_value null, making no number value for it (nor keeping one in
 * the entry); any other element in *r_value (lent). */
QV_API bool QVArrayIterateElements(QVArrayRef array, uintptr_t* x_iterator, QVArrayKey* r_key,
    QVValueRef* r_value, double* r_real);
/* As QVArrayIterateKeys, for the keys alone: no element is read. */
QV_API bool QVArrayNextKey(QVArrayRef array, uintptr_t* x_iterator, QVArrayKey* r_key);

/* The values under the keys "1" to the count, as an immutable proper list.
 * When any of those keys is missing the array is not a sequence: the call
 * succeeds and *r_list is set to null. */
QV_API bool QVArrayConvertToProperList(QVArrayRef array, QVProperListRef* r_list);

QV_EXTERN_C_END

#ifdef __cplusplus
inline bool QVArrayFetchValueWithKey(
    QVArrayRef array, bool case_sensitive, QVArrayKey key, QVValueRef* r_value)
{
    return QVArrayFetchValueOnKeyPath(array, case_sensitive, &key, 1, r_value);
}
inline bool QVArrayStoreValueWithKey(
    QVArrayRef array, bool case_sensitive, QVArrayKey key, QVValueRef value)
{
    return QVArrayStoreValueOnKeyPath(array, case_sensitive, &key, 1, value);
}
inline bool QVArrayRemoveValueWithKey(QVArrayRef array, bool case_sensitive, QVArrayKey key)
{
    return QVArrayRemoveValueOnKeyPath(array, case_sensitive, &key, 1);
}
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
