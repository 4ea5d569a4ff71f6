/* Records and handlers: two typed values of the foreign-function world.
 *
 * A record holds one value per field of its record type, checked against the
 * field types and convertible to and from a name-keyed array. Field names
 * compare caselessly.
 *
 * A handler makes something callable a first-class value: a handler type, a
 * callback table and a block of context bytes. It hands out a native function
 * pointer (a libffi closure) through which native code calls it.
 *
 * Ownership: Create and Copy functions hand the caller a new reference;
 * Fetch and Get functions lend theirs; AndRelease functions consume their
 * input. A false result leaves one pending error unless stated otherwise. */
#pragma once

#include "QVBase.h"
#include "QVTypeInfo.h"

QV_EXTERN_C_BEGIN

/* Records. */

/* An immutable record of the values, of which there must be at least as
 * many as the type has fields. */
QV_API bool QVRecordCreate(
    QVTypeInfoRef type, const QVValueRef* values, uint32_t count, QVRecordRef* r_record);
/* A mutable record whose fields all hold kQVNull. */
QV_API bool QVRecordCreateMutable(QVTypeInfoRef type, QVRecordRef* r_record);
QV_API bool QVRecordCopy(QVRecordRef record, QVRecordRef* r_copy);
QV_API bool QVRecordCopyAndRelease(QVRecordRef record, QVRecordRef* r_copy);
QV_API bool QVRecordMutableCopy(QVRecordRef record, QVRecordRef* r_copy);
QV_API bool QVRecordMutableCopyAndRelease(QVRecordRef record, QVRecordRef* r_copy);
QV_API bool QVRecordIsMutable(QVRecordRef record);
/* Lends the field's value; false without an error when there is no such field. */
QV_API bool QVRecordFetchValue(QVRecordRef record, QVNameRef field, QVValueRef* r_value);
/* The record must be mutable. False without an error when there is no such
 * field; false with an error (empty message) when the value does not conform. */
QV_API bool QVRecordStoreValue(QVRecordRef record, QVNameRef field, QVValueRef value);
QV_API bool QVRecordEncodeAsArray(QVRecordRef record, QVArrayRef* r_array);
/* False without an error when the array lacks a field. */
QV_API bool QVRecordDecodeFromArray(QVArrayRef array, QVTypeInfoRef type, QVRecordRef* r_record);
/* The iterator starts at 0; false after the last field. Both results are lent. */
QV_API bool QVRecordIterate(
    QVRecordRef record, uintptr_t* x_iterator, QVNameRef* r_field, QVValueRef* r_value);

/* Handlers. */

/* The callback table of handler values; it must live as long as the program. */
typedef struct QVHandlerCallbacks {
    uint32_t context_size;
    /* For the creator: releases what a context holds. Never called by the
     * handler value itself. */
    void (*release)(void* context);
    bool (*invoke)(
        void* context, QVValueRef* arguments, uint32_t argument_count, QVValueRef* r_result);
    /* May be null. */
    bool (*describe)(void* context, QVStringRef* r_description);
    /* Not used by the foundation. */
    void* reserved;
} QVHandlerCallbacks;

/* Copies context_size bytes from the context into the handler. */
QV_API bool QVHandlerCreate(QVTypeInfoRef type, const QVHandlerCallbacks* callbacks,
    const void* context, QVHandlerRef* r_handler);
/* The handler's own copy of the context bytes. */
QV_API void* QVHandlerGetContext(QVHandlerRef handler);
QV_API const QVHandlerCallbacks* QVHandlerGetCallbacks(QVHandlerRef handler);
/* Both call the invoke callback with the handler's context. */
QV_API bool QVHandlerInvoke(
    QVHandlerRef handler, QVValueRef* arguments, uint32_t count, QVValueRef* r_result);
QV_API bool QVHandlerExternalInvoke(
    QVHandlerRef handler, QVValueRef* arguments, uint32_t count, QVValueRef* r_result);
/* Invoke with the elements of the list. On success the list is replaced by a
 * new one holding the arguments as the invocation left them (out and in-out
 * parameters) and null is returned; on failure the raised error is caught and
 * returned (the caller owns it), or null when none was pending. */
QV_API QVErrorRef QVHandlerTryToInvokeWithList(
    QVHandlerRef handler, QVProperListRef* x_arguments, QVValueRef* r_result);
QV_API QVErrorRef QVHandlerTryToExternalInvokeWithList(
    QVHandlerRef handler, QVProperListRef* x_arguments, QVValueRef* r_result);
/* A native entry point that calls the handler, made on first request and
 * valid as long as the handler lives. */
QV_API bool QVHandlerGetFunctionPtr(QVHandlerRef handler, void** r_function);
/* The libffi closure entry: call interface (ffi_cif*), result storage,
 * argument storage array and the handler. Errors stay pending for the native
 * caller. */
QV_API void QVHandlerClosureCallback(
    void* call_interface, void* result, void** arguments, void* handler);

QV_EXTERN_C_END
