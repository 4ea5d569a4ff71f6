/* Errors: how foundation functions report failure.
 *
 * A function that fails returns false and leaves exactly one pending error.
 * A later throw releases and replaces an earlier pending error. Callers pass
 * the failure on (the error stays pending) or catch it. Allocation failure
 * makes a preallocated out-of-memory error pending, so reporting it never
 * needs memory. Every throw function returns false.
 *
 * Key and value lists are pairs of a C string key and a value, ended by a null
 * key; a pair whose value is null is skipped. Each value is stored under the
 * name of its key in the error's information array, and a "%{key}" field of
 * the message template (keys compared caselessly) takes the value as "%@"
 * formats it. "%%" stands for one "%".
 *
 * Ownership follows QVValue.h: Create functions hand the caller a new
 * reference; Get and Peek functions lend one. QVErrorThrow adds its own
 * reference to the error, so the caller still releases the one it holds. */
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

/* Makes the error pending (with a reference of its own), releasing the error
 * pending before. */
QV_API bool QVErrorThrow(QVErrorRef error);
QV_API bool QVErrorCreateAndThrow(QVTypeInfoRef type, ...);
QV_API bool QVErrorCreateAndThrowWithMessage(QVTypeInfoRef type, QVStringRef message_template, ...);
QV_API bool QVErrorThrowGeneric(QVStringRef reason);
QV_API bool QVErrorThrowGenericWithMessage(QVStringRef message_template, ...);
QV_API bool QVErrorThrowUnboundType(QVTypeInfoRef named_type);
QV_API bool QVErrorThrowUnimplemented(QVStringRef reason);
/* Makes the preallocated out-of-memory error pending; needs no memory. */
QV_API bool QVErrorThrowOutOfMemory(void);

/* Hands the pending error to the caller, who owns that reference; false when
 * nothing is pending. */
QV_API bool QVErrorCatch(QVErrorRef* r_error);
QV_API void QVErrorReset(void);
QV_API bool QVErrorIsPending(void);
QV_API QVErrorRef QVErrorPeek(void);

/* Inspection lends its results. Levels count backtrace frames from the first
 * one added; beyond the last frame the target is null and row and column 0. */
QV_API QVNameRef QVErrorGetDomain(QVErrorRef error);
QV_API QVStringRef QVErrorGetMessage(QVErrorRef error);
QV_API QVArrayRef QVErrorGetInfo(QVErrorRef error);
QV_API uint32_t QVErrorGetDepth(QVErrorRef error);
QV_API QVValueRef QVErrorGetTargetAtLevel(QVErrorRef error, uint32_t level);
QV_API uint32_t QVErrorGetRowAtLevel(QVErrorRef error, uint32_t level);
QV_API uint32_t QVErrorGetColumnAtLevel(QVErrorRef error, uint32_t level);

/* Appends a backtrace frame, retaining the target. */
QV_API bool QVErrorUnwind(QVErrorRef error, QVValueRef target, uint32_t row, uint32_t column);

/* Expands a message template, filling "%{key}" fields from the array (which
 * may be null). */
QV_API bool QVErrorFormatMessage(QVStringRef message_template, QVArrayRef info,
                                 QVStringRef* r_message);

/* The operating system's last error of the calling thread. The description
 * is the empty string for code 0, else the system's message text for it. */
QV_API void QVSErrorReset(void);
QV_API uint32_t QVSErrorGetCode(void);
QV_API bool QVSErrorGetDescription(void* ignored, QVStringRef* r_description);

QV_EXTERN_C_END
