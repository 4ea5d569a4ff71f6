/* The value core: what every foundation value shares.
 *
 * Ownership: functions named Create or Copy hand the caller a new reference,
 * which the caller releases with QVValueRelease. Get and Peek functions lend a
 * reference. AndRelease functions consume the caller's input reference
 * whether they succeed by sharing or by copying. Out-parameters (r_...) receive
 * new references; a false result leaves them untouched.
 *
 * Failure: a false result normally leaves exactly one pending error (see
 * QVError.h). The few operations that fail without one say so below. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* The three singletons. A boolean is true exactly when it is kQVTrue. */
QV_API extern QVValueRef kQVNull;
QV_API extern QVBooleanRef kQVTrue;
QV_API extern QVBooleanRef kQVFalse;

/* The callback record of a custom type. Any member may be null. */
typedef struct QVCustomValueCallbacks {
    uint32_t flags; /* bit 0: every value of the type is unique by identity */
    void (*destroy)(QVValueRef value);
    bool (*copy)(QVValueRef value, bool release, QVValueRef* r_value);
    bool (*equal)(QVValueRef value, QVValueRef other);
    uint32_t (*hash)(QVValueRef value);
    bool (*describe)(QVValueRef value, QVStringRef* r_description);
    bool (*is_mutable)(QVValueRef value);
    bool (*mutable_copy)(QVValueRef value, bool release, QVValueRef* r_value);
} QVCustomValueCallbacks;

enum {
    kQVCustomValueFlagUnique = 1u << 0,
};

/* Adds one reference and returns the value, which must not be null. */
QV_API QVValueRef QVValueRetain(QVValueRef value);
/* Drops one reference; null is allowed. The last release destroys the value. */
QV_API void QVValueRelease(QVValueRef value);
QV_API uint32_t QVValueGetRetainCount(QVValueRef value);
QV_API QVValueTypeCode QVValueGetTypeCode(QVValueRef value);
/* The value's type information, without a new reference. */
QV_API QVTypeInfoRef QVValueGetTypeInfo(QVValueRef value);

QV_API bool QVValueCopy(QVValueRef value, QVValueRef* r_copy);
QV_API bool QVValueCopyAndRelease(QVValueRef value, QVValueRef* r_copy);
/* Only custom values whose type has the callback make mutable copies; every
 * other value gives false without a pending error. */
QV_API bool QVValueMutableCopy(QVValueRef value, QVValueRef* r_copy);
QV_API bool QVValueMutableCopyAndRelease(QVValueRef value, QVValueRef* r_copy);
QV_API bool QVValueIsMutable(QVValueRef value);

QV_API bool QVValueIsEqualTo(QVValueRef value, QVValueRef other);
QV_API uint32_t QVValueHash(QVValueRef value);
/* A record has no description: false without a pending error. */
QV_API bool QVValueCopyDescription(QVValueRef value, QVStringRef* r_description);
QV_API bool QVValueIsUnique(QVValueRef value);

/* The one interned instance equal to the value. The AndRelease form consumes
 * the input even when it fails. */
QV_API bool QVValueInter(QVValueRef value, QVValueRef* r_unique);
QV_API bool QVValueInterAndRelease(QVValueRef value, QVValueRef* r_unique);

QV_API bool QVBooleanCreateWithBool(bool flag, QVBooleanRef* r_boolean);

/* A custom value with a zero-filled payload of the given size. */
QV_API bool QVValueCreateCustom(QVTypeInfoRef type, size_t payload_size, QVValueRef* r_value);
/* The payload of a custom value. */
QV_API void* QVCustomValueGetPayload(QVValueRef value);

/* Makes the value's description and discards it; writes nothing. */
QV_API void QVValueLog(QVValueRef value);

/* Initialise and finalise the whole foundation library. Initialisation stops
 * at the first step that fails and returns false without undoing the earlier
 * steps. */
QV_API bool QVFoundationInitialize(void);
QV_API void QVFoundationFinalize(void);

QV_EXTERN_C_END

#ifdef __cplusplus
/* Typed forms of retain for C++ callers, so that handles keep their type. */
template<typename T> inline T QVValueRetain(T value)
{
    return static_cast<T>(QVValueRetain(static_cast<QVValueRef>(value)));
}
#endif
