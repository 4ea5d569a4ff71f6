// Handler values: callables with a handler type, a callback table and their
// own context bytes, invoked directly, with a proper list of arguments, or by
// native code through a libffi closure.

#include "QVTypeInfoInternal.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVProperList.h"
#include "QVRecord.h"
#include "QVString.h"

#include <algorithm>
#include <cassert>
#include <cstring>

struct QVHandler {
    QVValue header;
    QVTypeInfoRef type;
    const QVHandlerCallbacks* callbacks;
    ffi_closure* closure;
    void* function;
    alignas(max_align_t) unsigned char context[];
};

namespace {

constexpr uint32_t kClosureParameterLimit = 16;

QVHandler* HandlerBlock(QVHandlerRef handler)
{
    return reinterpret_cast<QVHandler*>(handler);
}

void HandlerDestroy(QVValueRef value)
{
    QVHandler* handler = static_cast<QVHandler*>(value);
    if (handler->closure != nullptr) ffi_closure_free(handler->closure);
    QVValueRelease(handler->type);
}

bool HandlerDescribe(QVValueRef value, QVStringRef* r_description)
{
    QVHandler* handler = static_cast<QVHandler*>(value);
    if (handler->callbacks->describe != nullptr)
        return handler->callbacks->describe(handler->context, r_description);
    return QVStringCreateWithCString("<handler>", r_description);
}

const QVValueTypeOperations kHandlerOperations = {
    HandlerDestroy,
    nullptr,
    nullptr, // identity
    nullptr, // the pointer hash
    HandlerDescribe,
};

bool ThrowUnimplemented(const char* reason)
{
    return QVTypeInfoThrowReason(QVErrorThrowUnimplemented, reason);
}

bool ResolveOrThrowUnbound(QVTypeInfoRef type, QVResolvedTypeInfo* r_resolved)
{
    return QVTypeInfoResolve(type, r_resolved) || QVTypeInfoThrowUnresolved(type);
}

// Turns one native argument into a value the invoke callback takes.
bool ConvertClosureArgument(QVTypeInfoRef parameter_type, void* storage, QVValueRef* r_value)
{
    QVResolvedTypeInfo resolved;
    if (!ResolveOrThrowUnbound(parameter_type, &resolved)) return false;
    if (QVTypeInfoKindOf(resolved.type) != kQVTypeInfoKindForeign) {
        *r_value = QVValueRetain(*static_cast<QVValueRef*>(storage));
        return true;
    }
    const QVForeignTypeDescriptor* descriptor = &QVTypeInfoBlock(resolved.type)->foreign.descriptor;
    if (descriptor->defined != nullptr && !descriptor->defined(storage)) {
        *r_value = QVValueRetain(kQVNull);
        return true;
    }
    if (descriptor->bridge == kQVNullTypeInfo) {
        QVTypeInfoRef value_type
            = resolved.named_type != nullptr ? resolved.named_type : resolved.type;
        return QVForeignValueCreate(
            value_type, storage, reinterpret_cast<QVForeignValueRef*>(r_value));
    }
    return descriptor->import_value(descriptor, storage, false, r_value);
}

// The contents of a foreign value of the foreign type, else null.
void* ForeignContentsOf(QVValueRef value, QVTypeInfoRef type)
{
    if (value == nullptr || QVValueGetTypeCode(value) != kQVValueTypeCodeForeignValue)
        return nullptr;
    QVResolvedTypeInfo resolved;
    if (!QVTypeInfoResolve(QVValueGetTypeInfo(value), &resolved)) {
        QVErrorReset();
        return nullptr;
    }
    if (resolved.type != type) return nullptr;
    return QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(value));
}

void ReleaseValues(QVValueRef* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        QVValueRelease(values[i]);
}

// The entry with the exact signature libffi calls.
void ClosureTrampoline(ffi_cif* cif, void* result, void** arguments, void* handler)
{
    QVHandlerClosureCallback(cif, result, arguments, handler);
}

QVErrorRef InvokeWithList(QVHandlerRef handler, QVProperListRef* x_arguments, QVValueRef* r_result)
{
    QVProperListRef list = *x_arguments;
    uint32_t count = QVProperListGetLength(list);
    QVValueRef* values = nullptr;
    bool ready = count == 0 || QVMemoryNewPointerArray(count, reinterpret_cast<void**>(&values));
    for (uint32_t i = 0; ready && i < count; ++i)
        values[i] = QVValueRetain(QVProperListFetchElementAtIndex(list, i));

    QVProperListRef updated = nullptr;
    if (ready && QVHandlerInvoke(handler, values, count, r_result)) {
        // The callback may have replaced elements for out and in-out
        // parameters; the caller's list becomes the arguments as left.
        if (QVProperListCreate(values, count, &updated)) {
            ReleaseValues(values, count);
            QVMemoryDeleteArray(values);
            QVValueRelease(list);
            *x_arguments = updated;
            return nullptr;
        }
        QVValueRelease(*r_result);
    }
    *r_result = nullptr;
    if (values != nullptr) {
        ReleaseValues(values, count);
        QVMemoryDeleteArray(values);
    }
    QVErrorRef error = nullptr;
    if (!QVErrorCatch(&error)) return nullptr;
    return error;
}

} // namespace

void QVHandlerRegisterOperations()
{
    QVValueSetTypeOperations(kQVValueTypeCodeHandler, &kHandlerOperations);
}

bool QVHandlerCreate(QVTypeInfoRef type, const QVHandlerCallbacks* callbacks, const void* context,
    QVHandlerRef* r_handler)
{
    size_t context_size = std::max<size_t>(callbacks->context_size, 1);
    QVValueRef value;
    if (!QVValueAllocate(kQVValueTypeCodeHandler, sizeof(QVHandler) + context_size, &value))
        return false;
    QVHandler* handler = static_cast<QVHandler*>(value);
    handler->type = QVValueRetain(type);
    handler->callbacks = callbacks;
    if (callbacks->context_size > 0)
        std::memcpy(handler->context, context, callbacks->context_size);
    *r_handler = reinterpret_cast<QVHandlerRef>(handler);
    return true;
}

void* QVHandlerGetContext(QVHandlerRef handler)
{
    return HandlerBlock(handler)->context;
}

const QVHandlerCallbacks* QVHandlerGetCallbacks(QVHandlerRef handler)
{
    return HandlerBlock(handler)->callbacks;
}

bool QVHandlerInvoke(
    QVHandlerRef handler, QVValueRef* arguments, uint32_t count, QVValueRef* r_result)
{
    QVHandler* block = HandlerBlock(handler);
    return block->callbacks->invoke(block->context, arguments, count, r_result);
}

bool QVHandlerExternalInvoke(
    QVHandlerRef handler, QVValueRef* arguments, uint32_t count, QVValueRef* r_result)
{
    return QVHandlerInvoke(handler, arguments, count, r_result);
}

QVErrorRef QVHandlerTryToInvokeWithList(
    QVHandlerRef handler, QVProperListRef* x_arguments, QVValueRef* r_result)
{
    return InvokeWithList(handler, x_arguments, r_result);
}

QVErrorRef QVHandlerTryToExternalInvokeWithList(
    QVHandlerRef handler, QVProperListRef* x_arguments, QVValueRef* r_result)
{
    return InvokeWithList(handler, x_arguments, r_result);
}

bool QVHandlerGetFunctionPtr(QVHandlerRef handler, void** r_function)
{
    QVHandler* block = HandlerBlock(handler);
    if (block->function != nullptr) {
        *r_function = block->function;
        return true;
    }
    void* call_interface;
    if (!QVHandlerTypeInfoGetLayoutType(block->type, kQVCallingConventionMSCdecl, &call_interface))
        return false;
    void* entry = nullptr;
    ffi_closure* closure
        = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &entry));
    if (closure == nullptr) return QVErrorThrowOutOfMemory();
    if (ffi_prep_closure_loc(
            closure, static_cast<ffi_cif*>(call_interface), ClosureTrampoline, handler, entry)
        != FFI_OK) {
        ffi_closure_free(closure);
        return QVTypeInfoThrowGeneric("unexpected libffi failure");
    }
    block->closure = closure;
    block->function = entry;
    *r_function = entry;
    return true;
}

void QVHandlerClosureCallback(
    void* call_interface, void* result, void** arguments, void* handler_ref)
{
    QVHandler* handler = static_cast<QVHandler*>(handler_ref);
    ffi_cif* cif = static_cast<ffi_cif*>(call_interface);
    // The native caller reads the result even when the call fails, so it
    // starts out zero (a null reference, a zero number) rather than garbage.
    if (cif->rtype->type != FFI_TYPE_VOID)
        std::memset(result, 0, std::max(cif->rtype->size, sizeof(ffi_arg)));

    QVTypeInfoRef type = QVTypeInfoFollowNamed(handler->type);
    const QVTypeInfo* handler_type = QVTypeInfoBlock(type);
    uint32_t count = handler_type->handler.count;
    if (count > kClosureParameterLimit) {
        ThrowUnimplemented("closures only supported for handlers with at most 16 parameters");
        return;
    }
    QVResolvedTypeInfo return_type;
    if (!ResolveOrThrowUnbound(handler_type->handler.return_type, &return_type)) return;

    QVValueRef values[kClosureParameterLimit];
    for (uint32_t i = 0; i < count; ++i) {
        const QVHandlerTypeInfoParameter& parameter = handler_type->handler.parameters[i];
        bool converted = parameter.mode == kQVHandlerTypeFieldModeIn
            ? ConvertClosureArgument(parameter.type, arguments[i], &values[i])
            : ThrowUnimplemented("closures only support in arguments");
        if (!converted) {
            ReleaseValues(values, i);
            return;
        }
    }

    QVValueRef value = nullptr;
    if (handler->callbacks->invoke(handler->context, values, count, &value)
        && return_type.named_type != kQVNullTypeInfo) {
        if (QVTypeInfoKindOf(return_type.type) == kQVTypeInfoKindForeign) {
            const QVForeignTypeDescriptor* descriptor
                = &QVTypeInfoBlock(return_type.type)->foreign.descriptor;
            // A handler of a typed language returns a foreign value of the
            // result type itself: its contents are copied, not exported.
            if (void* contents = ForeignContentsOf(value, return_type.type))
                descriptor->copy(descriptor, contents, result);
            else if (descriptor->export_value != nullptr)
                descriptor->export_value(descriptor, value, false, result);
        } else {
            // The reference passes to the native caller.
            *static_cast<QVValueRef*>(result) = value;
            value = nullptr;
        }
    }
    QVValueRelease(value);
    ReleaseValues(values, count);
}
