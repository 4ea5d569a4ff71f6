/* Errors: how foundation functions report failure.
 *
 * A function that fails returns false and leaves exactly one pending error.
 * A later throw releases and replaces an earlier pending error. Callers pass
 * the failure on (the error stays pending) or catch it. Allocation failure
 * makes a preallocated out-of-memory error pending, so reporting it never
 * needs memory. Every throw function returns false.
 *
 * Key and value lists are pairs of a C string key and a value, ended by a null
 * key; a pair whose value is null is skipped. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_API extern QVTypeInfoRef kQVOutOfMemoryErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVGenericErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVUnboundTypeErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVUnimplementedErrorTypeInfo;

QV_API bool QVErrorCreate(QVTypeInfoRef type, QVArrayRef info, QVErrorRef* r_error);
QV_API bool QVErrorCreateWithMessage(QVTypeInfoRef type, QVStringRef message_template,
                                     QVArrayRef info, QVErrorRef* r_error);
QV_API bool QVErrorCreateS(QVErrorRef* r_error, QVTypeInfoRef type, ...);
QV_API bool QVErrorCreateV(QVErrorRef* r_error, QVTypeInfoRef type, va_list args);
QV_API bool QVErrorCreateWithMessageS(QVErrorRef* r_error, QVTypeInfoRef type,
                                      QVStringRef message_template, ...);
QV_API bool QVErrorCreateWithMessageV(QVErrorRef* r_error, QVTypeInfoRef type,
                                      QVStringRef message_template, va_list args);

QV_API bool QVErrorThrow(QVErrorRef error);
QV_API bool QVErrorCreateAndThrow(QVTypeInfoRef type, ...);
QV_API bool QVErrorCreateAndThrowWithMessage(QVTypeInfoRef type, QVStringRef message_template, ...);
QV_API bool QVErrorThrowGeneric(QVStringRef reason);
QV_API bool QVErrorThrowGenericWithMessage(QVStringRef message_template, ...);
QV_API bool QVErrorThrowUnboundType(QVTypeInfoRef named_type);
QV_API bool QVErrorThrowUnimplemented(QVStringRef reason);
QV_API bool QVErrorThrowOutOfMemory(void);

/* Hands the pending error to the caller, who owns that reference; false when
 * nothing is pending. */
QV_API bool QVErrorCatch(QVErrorRef* r_error);
QV_API void QVErrorReset(void);
QV_API bool QVErrorIsPending(void);
QV_API QVErrorRef QVErrorPeek(void);

QV_API QVNameRef QVErrorGetDomain(QVErrorRef error);
QV_API QVStringRef QVErrorGetMessage(QVErrorRef error);
QV_API QVArrayRef QVErrorGetInfo(QVErrorRef error);
QV_API uint32_t QVErrorGetDepth(QVErrorRef error);
QV_API QVValueRef QVErrorGetTargetAtLevel(QVErrorRef error, uint32_t level);
QV_API uint32_t QVErrorGetRowAtLevel(QVErrorRef error, uint32_t level);
QV_API uint32_t QVErrorGetColumnAtLevel(QVErrorRef error, uint32_t level);

/* Appends a backtrace frame, retaining the target. */
QV_API bool QVErrorUnwind(QVErrorRef error, QVValueRef target, uint32_t row, uint32_t column);

/* Expands a message template, filling "%{key}" fields from the array. */
QV_API bool QVErrorFormatMessage(QVStringRef message_template, QVArrayRef info,
                                 QVStringRef* r_message);

/* The operating system's last error. */
QV_API void QVSErrorReset(void);
QV_API uint32_t QVSErrorGetCode(void);
QV_API bool QVSErrorGetDescription(void* ignored, QVStringRef* r_description);

QV_EXTERN_C_END
