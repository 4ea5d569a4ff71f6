/* Names: uniqued strings that compare caselessly through a shared key.
 *
 * There is one name for each exact string, so exact equality of names is
 * identity. Names whose strings are caselessly equal (caseless and
 * normalised comparison) form a class; the first of them to be created is
 * the class's key, shared by every member, so caseless equality is identity
 * of keys.
 *
 * Ownership follows QVValue.h: Create functions hand the caller a new
 * reference; Get and Lookup functions lend one. QVNAME results are kept
 * alive for the rest of the process and are not released by the caller. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_API extern QVNameRef kQVEmptyName;
QV_API extern QVNameRef kQVTrueName;
QV_API extern QVNameRef kQVFalseName;

/* The name whose string is exactly the given one, created if needed. */
QV_API bool QVNameCreate(QVStringRef string, QVNameRef* r_name);
QV_API bool QVNameCreateWithChars(const QVChar* chars, uint32_t count, QVNameRef* r_name);
QV_API bool QVNameCreateWithNativeChars(const QVNativeChar* chars, uint32_t count,
                                        QVNameRef* r_name);
/* As QVNameCreate; the string is released when the call succeeds. */
QV_API bool QVNameCreateAndRelease(QVStringRef string, QVNameRef* r_name);

/* The name of a C string literal, uniqued and kept for the process's life. */
QV_API QVNameRef QVNAME(const char* cstring);

/* The key of the caseless class the string belongs to, or null. Creates
 * nothing and adds no reference. */
QV_API QVNameRef QVNameLookupCaseless(QVStringRef string);
QV_API QVNameRef QVNameGetCaselessSearchKey(QVNameRef name);
/* The same without a call, for lookups made once per object a message
 * passes: every name keeps its class's key at this byte offset. */
enum { kQVNameCaselessKeyOffset = 16 };
static inline QVNameRef QVNameGetCaselessSearchKeyInline(QVNameRef name)
{
    return *(QVNameRef const*)((const char*)name + kQVNameCaselessKeyOffset);
}
/* True when no other live name is caselessly equal to this one, so that a
 * caseless search for it matches by identity alone. */
QV_API bool QVNameIsAloneInCaselessClass(QVNameRef name);
/* The name's string, without a new reference. */
QV_API QVStringRef QVNameGetString(QVNameRef name);
QV_API bool QVNameIsEmpty(QVNameRef name);
/* Whether the name's text is an integer's canonical decimal form (the form
 * QVArrayKeyParseNativeChars accepts), and the integer. */
QV_API bool QVNameGetInteger(QVNameRef name, int64_t* r_value);
/* Identical names are equal; otherwise exact comparison says no, caseless
 * and normalised comparison compares keys, and any other option compares the
 * strings with that option. */
QV_API bool QVNameIsEqualTo(QVNameRef name, QVNameRef other, QVStringCompareOption options);
QV_API bool QVNameIsEqualToCaseless(QVNameRef name, QVNameRef other);

QV_EXTERN_C_END
