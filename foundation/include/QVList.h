/* Lists and sets.
 *
 * A list is a string builder that joins the texts of the values appended to it
 * with a delimiter, which goes between elements and never before the first.
 * A set is a set of small non-negative integers held as a bit vector.
 *
 * Ownership follows QVValue.h. A false result leaves the out-of-memory error
 * pending, except that changing an immutable set returns false without one. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* An empty list with a line-feed delimiter, and the empty set. */
QV_API extern QVListRef kQVEmptyList;
QV_API extern QVSetRef kQVEmptySet;

/* A new mutable list whose delimiter is one native character. */
QV_API bool QVListCreateMutable(QVNativeChar delimiter, QVListRef* r_list);
QV_API bool QVListCreateMutableWithDelimiter(QVStringRef delimiter, QVListRef* r_list);

/* Each call appends one element to a mutable list: a boolean as "true" or
 * "false", a string as its text, a name as its string, a list as its text,
 * anything else as its description. */
QV_API bool QVListAppend(QVListRef list, QVValueRef value);
QV_API bool QVListAppendSubstring(QVListRef list, QVStringRef string, QVRange range);
QV_API bool QVListAppendNativeChars(QVListRef list, const QVNativeChar* chars, uint32_t count);
QV_API bool QVListAppendFormat(QVListRef list, const char* format, ...);

QV_API bool QVListCopy(QVListRef list, QVListRef* r_copy);
QV_API bool QVListCopyAndRelease(QVListRef list, QVListRef* r_copy);
/* The text as an immutable string; kQVEmptyString when nothing was appended. */
QV_API bool QVListCopyAsString(QVListRef list, QVStringRef* r_string);
QV_API bool QVListCopyAsStringAndRelease(QVListRef list, QVStringRef* r_string);
/* True while nothing has been appended (an empty element counts). */
QV_API bool QVListIsEmpty(QVListRef list);

QV_API bool QVSetCreateSingleton(uint32_t index, QVSetRef* r_set);
/* A count of 0 gives kQVEmptySet. */
QV_API bool QVSetCreateWithIndices(const uint32_t* indices, uint32_t count, QVSetRef* r_set);
/* Takes over a limb array from QVMemoryNewArray: member i is bit (i % 32) of
 * limb (i / 32). */
QV_API bool QVSetCreateWithLimbsAndRelease(uint32_t* limbs, uint32_t count, QVSetRef* r_set);
QV_API bool QVSetCreateMutable(QVSetRef* r_set);

QV_API bool QVSetCopy(QVSetRef set, QVSetRef* r_copy);
QV_API bool QVSetCopyAndRelease(QVSetRef set, QVSetRef* r_copy);
QV_API bool QVSetMutableCopy(QVSetRef set, QVSetRef* r_copy);
QV_API bool QVSetMutableCopyAndRelease(QVSetRef set, QVSetRef* r_copy);
QV_API bool QVSetIsMutable(QVSetRef set);

QV_API bool QVSetIsEmpty(QVSetRef set);
QV_API bool QVSetIsEqualTo(QVSetRef set, QVSetRef other);
/* Every member of other is a member of set. */
QV_API bool QVSetContains(QVSetRef set, QVSetRef other);
QV_API bool QVSetIntersects(QVSetRef set, QVSetRef other);
QV_API bool QVSetContainsIndex(QVSetRef set, uint32_t index);

/* Changes of a mutable set; an immutable set gives false and no error. */
QV_API bool QVSetIncludeIndex(QVSetRef set, uint32_t index);
QV_API bool QVSetExcludeIndex(QVSetRef set, uint32_t index);
QV_API bool QVSetUnion(QVSetRef set, QVSetRef other);
QV_API bool QVSetDifference(QVSetRef set, QVSetRef other);
QV_API bool QVSetIntersect(QVSetRef set, QVSetRef other);

/* Starts with *x_iterator at 0 and yields the members in ascending order;
 * false when none is left. */
QV_API bool QVSetIterate(QVSetRef set, uintptr_t* x_iterator, uint32_t* r_index);

QV_EXTERN_C_END
