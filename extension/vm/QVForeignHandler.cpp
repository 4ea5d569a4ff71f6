// Foreign handlers: binding a foreign handler type to native code, keeping
// the call plan, and calls that marshal values into native storage and back.

#include "QVForeignHandler.h"

#include "QVBridges.h"
#include "QVError.h"
#include "QVForeign.h"
#include "QVForeignErrors.h"
#include "QVForeignLibraries.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVRecord.h"
#include "QVScriptInternal.h"
#include "QVString.h"
#include "QVValue.h"

#include <ffi.h>

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

constexpr uint32_t kArgumentLimit = 32;
constexpr size_t kStorageAreaSize = 4096;
// The storage of a value reference or a native pointer.
constexpr size_t kReferenceSize = sizeof(void*);

// How a slot's storage holds its value.
enum class SlotKind : uint8_t {
    // Nothing: a result of the null type.
    None,
    // The contents of a foreign type.
    Foreign,
    // The native function pointer of a handler value.
    ForeignHandler,
    // A value reference.
    Reference,
};

// The plan of one declared parameter or of the result, made when the
// handler is bound.
struct SlotPlan {
    // The declared type, lent by the handler type, and the parameter's name
    // (retained; the empty name when none is known).
    QVTypeInfoRef type;
    QVNameRef name;
    // The concrete type and the type that imported foreign values take (the
    // named type it was reached through, else the concrete one); retained.
    QVTypeInfoRef resolved;
    QVTypeInfoRef value_type;
    const QVForeignTypeDescriptor* descriptor;
    SlotKind kind;
    QVHandlerTypeFieldMode mode;
    size_t size;
    // The layout the slot is passed with: the foreign layout of an in
    // argument passed by value, else a pointer (a reference, or the address
    // of an out or inout argument's storage).
    ffi_type* layout;
};

} // namespace

struct QVForeignHandler {
    QVForeignHandlerState state;
    QVForeignThreadAffinity affinity;
    bool variadic;
    QVCallingConvention convention;
    QVTypeInfoRef type;
    QVNameRef module_name;
    QVNameRef handler_name;
    void* function;
    // The type's own call interface of the convention (kept by the type);
    // null for variadic types, which prepare one per call.
    ffi_cif* call_interface;
    uint32_t parameter_count;
    SlotPlan* parameters;
    SlotPlan result;
    // Java: the class name and the call kind.
    QVStringRef java_class;
    QVJavaCallType java_call_type;
    // Whether calls may take QVForeignHandlerCallScalars, and what such a
    // call asks of its places.
    bool scalar;
    QVForeignScalarPlan scalar_plan;
};

namespace {

bool ThrowReason(const char* reason)
{
    return QVErrorThrowGeneric(QVSTR(reason));
}

// Resolves the type; one that reaches an unbound named type raises the
// foundation's unbound-type error naming it.
bool ResolveType(QVTypeInfoRef type, QVResolvedTypeInfo* r_resolved)
{
    if (QVTypeInfoResolve(type, r_resolved)) return true;
    while (QVTypeInfoIsAlias(type) || QVTypeInfoIsOptional(type))
        type = QVTypeInfoIsAlias(type) ? QVAliasTypeInfoGetTarget(type)
                                       : QVOptionalTypeInfoGetBaseTypeInfo(type);
    return QVTypeInfoIsNamed(type) ? QVErrorThrowUnboundType(type) : false;
}

// The concrete type of the built-in null type, against which a resolved
// result type is compared.
bool IsNullType(const QVResolvedTypeInfo& resolved)
{
    return resolved.named_type == kQVNullTypeInfo
        || resolved.type == QVNamedTypeInfoGetBoundTypeInfo(kQVNullTypeInfo);
}

bool BuildSlot(QVTypeInfoRef type, QVHandlerTypeFieldMode mode, bool is_result, SlotPlan* r_slot)
{
    QVResolvedTypeInfo resolved;
    if (!ResolveType(type, &resolved)) return false;
    SlotPlan slot {};
    slot.type = type;
    slot.mode = mode;
    slot.resolved = QVValueRetain(resolved.type);
    slot.value_type
        = QVValueRetain(resolved.named_type != nullptr ? resolved.named_type : resolved.type);
    if (is_result && IsNullType(resolved)) {
        slot.kind = SlotKind::None;
        slot.layout = &ffi_type_void;
    } else if (QVTypeInfoIsForeign(resolved.type)) {
        slot.kind = SlotKind::Foreign;
        slot.descriptor = QVForeignTypeInfoGetDescriptor(resolved.type);
        slot.size = slot.descriptor->size;
        slot.layout = mode == kQVHandlerTypeFieldModeIn
            ? static_cast<ffi_type*>(QVForeignTypeInfoGetLayoutType(resolved.type))
            : &ffi_type_pointer;
    } else {
        bool is_foreign_handler
            = QVTypeInfoIsHandler(resolved.type) && QVHandlerTypeInfoIsForeign(resolved.type);
        slot.kind = is_foreign_handler ? SlotKind::ForeignHandler : SlotKind::Reference;
        slot.size = kReferenceSize;
        slot.layout = &ffi_type_pointer;
    }
    slot.name = static_cast<QVNameRef>(QVValueRetain(kQVEmptyName));
    *r_slot = slot;
    return true;
}

void ReleaseSlot(SlotPlan& slot)
{
    QVValueRelease(slot.name);
    QVValueRelease(slot.resolved);
    QVValueRelease(slot.value_type);
    slot = SlotPlan {};
}

void DestroyHandler(QVForeignHandler* handler)
{
    for (uint32_t i = 0; handler->parameters != nullptr && i < handler->parameter_count; ++i)
        ReleaseSlot(handler->parameters[i]);
    QVMemoryDeleteArray(handler->parameters);
    ReleaseSlot(handler->result);
    QVValueRelease(handler->type);
    QVValueRelease(handler->module_name);
    QVValueRelease(handler->handler_name);
    QVValueRelease(handler->java_class);
    QVMemoryDelete(handler);
}

// A new handler of the type, bound to nothing and without its call plan.
bool CreateHandler(
    const QVForeignHandlerSite* site, QVTypeInfoRef type, QVForeignHandler** r_handler)
{
    QVForeignHandler* handler = nullptr;
    if (!QVMemoryNew(sizeof(QVForeignHandler), reinterpret_cast<void**>(&handler))) return false;
    *handler = QVForeignHandler {};
    handler->type = QVValueRetain(type);
    handler->module_name = static_cast<QVNameRef>(
        QVValueRetain(site->module_name != nullptr ? site->module_name : kQVEmptyName));
    handler->handler_name = static_cast<QVNameRef>(
        QVValueRetain(site->handler_name != nullptr ? site->handler_name : kQVEmptyName));
    handler->variadic = QVHandlerTypeInfoIsVariadic(type);
    handler->parameter_count = QVHandlerTypeInfoGetParameterCount(type);
    *r_handler = handler;
    return true;
}

// The foundation's built-in number and boolean types: their contents are
// plain bytes, so they are copied, compared and overwritten as they are.
bool IsScalarType(QVTypeInfoRef type)
{
    static const QVTypeInfoRef* const kTypes[] = { &kQVBoolTypeInfo, &kQVUInt8TypeInfo,
        &kQVSInt8TypeInfo, &kQVUInt16TypeInfo, &kQVSInt16TypeInfo, &kQVUInt32TypeInfo,
        &kQVSInt32TypeInfo, &kQVUInt64TypeInfo, &kQVSInt64TypeInfo, &kQVFloatTypeInfo,
        &kQVDoubleTypeInfo, &kQVUIntSizeTypeInfo, &kQVSIntSizeTypeInfo, &kQVNaturalUIntTypeInfo,
        &kQVNaturalSIntTypeInfo, &kQVNaturalFloatTypeInfo, &kQVCBoolTypeInfo, &kQVCCharTypeInfo,
        &kQVCUCharTypeInfo, &kQVCSCharTypeInfo, &kQVCUShortTypeInfo, &kQVCSShortTypeInfo,
        &kQVCUIntTypeInfo, &kQVCSIntTypeInfo, &kQVCULongTypeInfo, &kQVCSLongTypeInfo,
        &kQVCULongLongTypeInfo, &kQVCSLongLongTypeInfo, &kQVUIntTypeInfo, &kQVSIntTypeInfo };
    for (const QVTypeInfoRef* known : kTypes)
        if (*known != nullptr && *known == type) return true;
    return false;
}

// A slot of such a type, or a reference slot of the script's number or
// boolean type (values that never change), which the values it takes and
// gives (of that type) conform to as they are.
bool IsScalarSlot(const SlotPlan& slot)
{
    if (slot.kind == SlotKind::Reference) {
        if (slot.value_type != kQVNumberTypeInfo && slot.value_type != kQVBooleanTypeInfo)
            return false;
    } else if (slot.kind != SlotKind::Foreign || !IsScalarType(slot.value_type)
        || slot.descriptor->defined != nullptr || slot.size > sizeof(uint64_t)) {
        return false;
    }
    bool was_pending = QVErrorIsPending();
    bool conforms = QVTypeInfoConforms(slot.value_type, slot.type);
    if (!was_pending && QVErrorIsPending()) QVErrorReset();
    return conforms;
}

bool TakesScalars(const QVForeignHandler* handler)
{
    if (handler->state != kQVForeignHandlerStateBuiltin || handler->variadic
        || handler->parameter_count > kQVForeignScalarLimit)
        return false;
    for (uint32_t i = 0; i < handler->parameter_count; ++i)
        if (!IsScalarSlot(handler->parameters[i])) return false;
    return handler->result.kind == SlotKind::None || IsScalarSlot(handler->result);
}

// The call plan of a handler that found its function: every slot's type
// resolved, and a native function's call interface prepared. An unbound
// named type raises the foundation's error.
bool BuildPlan(const QVForeignHandlerSite* site, QVForeignHandler* handler)
{
    QVTypeInfoRef type = handler->type;
    bool built = handler->parameter_count == 0
        || QVMemoryNewArray(handler->parameter_count, sizeof(SlotPlan),
            reinterpret_cast<void**>(&handler->parameters));
    for (uint32_t i = 0; built && i < handler->parameter_count; ++i) {
        SlotPlan& slot = handler->parameters[i];
        built = BuildSlot(QVHandlerTypeInfoGetParameterType(type, i),
            QVHandlerTypeInfoGetParameterMode(type, i), false, &slot);
        QVNameRef name = site->parameter_names != nullptr ? site->parameter_names[i] : nullptr;
        if (built && name != nullptr) {
            QVValueRelease(slot.name);
            slot.name = static_cast<QVNameRef>(QVValueRetain(name));
        }
    }
    built = built
        && BuildSlot(QVHandlerTypeInfoGetReturnType(type), kQVHandlerTypeFieldModeIn, true,
            &handler->result);
    if (built) handler->scalar = TakesScalars(handler);
    if (handler->scalar) {
        QVForeignScalarPlan& plan = handler->scalar_plan;
        plan.parameter_count = handler->parameter_count;
        for (uint32_t i = 0; i < handler->parameter_count; ++i) {
            plan.written[i] = handler->parameters[i].mode != kQVHandlerTypeFieldModeIn;
            plan.value_types[i] = plan.written[i] ? QVForeignHandlerGetValueType(handler, i) : nullptr;
        }
        plan.value_types[handler->parameter_count]
            = QVForeignHandlerGetValueType(handler, handler->parameter_count);
    }
    if (!built || handler->state != kQVForeignHandlerStateNative || handler->variadic) return built;
    void* call_interface = nullptr;
    if (!QVHandlerTypeInfoGetLayoutType(type, handler->convention, &call_interface)) return false;
    handler->call_interface = static_cast<ffi_cif*>(call_interface);
    return true;
}

// A failure that leaves the handler unbound: reported through the out flag
// when there is one, else raised.
template<typename Raise> bool LeaveUnbound(bool* r_bound, Raise raise)
{
    if (r_bound == nullptr) return raise();
    QVErrorReset();
    *r_bound = false;
    return true;
}

bool BindBuiltin(const QVForeignHandlerSite* site, int32_t index, QVForeignHandler* handler)
{
    // The table ends with a null entry; an index at or past it names nothing.
    if (index < 0) return false;
    for (int32_t i = 0; i <= index; ++i)
        if (site->builtin_table[i] == nullptr) return false;
    handler->state = kQVForeignHandlerStateBuiltin;
    handler->function = reinterpret_cast<void*>(site->builtin_table[index]);
    return true;
}

bool BindC(const QVForeignHandlerSite* site, const QVForeignBinding& binding,
    QVForeignHandler* handler, bool* r_bound, bool* r_found)
{
    *r_found = false;
    // Native code is reached only where external code is allowed.
    if (!QVForeignCanAccessExternal())
        return LeaveUnbound(r_bound, [] { return ThrowReason("unable to load foreign library"); });
    QVSLibraryRef library = nullptr;
    if (!QVForeignLoadLibrary(site->module, binding.library, &library))
        return LeaveUnbound(r_bound, [] { return ThrowReason("unable to load foreign library"); });
    void* function = QVForeignLookupSymbol(library, binding.function);
    // A library whose function is bound stays loaded for the rest of the
    // process, so the function stays valid.
    if (function != nullptr) QVForeignKeepLibrary(library);
    QVValueRelease(library);
    if (function == nullptr) {
        return LeaveUnbound(r_bound, [handler] {
            return QVForeignThrowHandlerBinding(handler->module_name, handler->handler_name);
        });
    }
    handler->state = kQVForeignHandlerStateNative;
    handler->function = function;
    handler->convention = binding.convention;
    handler->affinity = binding.affinity;
    *r_found = true;
    return true;
}

bool BindJava(
    const QVForeignBinding& binding, QVForeignHandler* handler, bool* r_bound, bool* r_found)
{
    *r_found = false;
    bool checked = QVJavaCheckSignature(
        handler->type, binding.arguments, binding.return_signature, binding.call_type);
    if (checked) checked = QVJavaVMInitialize();
    if (!checked) {
        if (r_bound == nullptr) return false;
        QVErrorReset();
        *r_bound = false;
        return true;
    }
    void* method = QVJavaGetMethodId(binding.library, binding.function, binding.arguments,
        binding.return_signature, binding.call_type);
    if (method == nullptr) {
        return LeaveUnbound(r_bound, [handler] {
            return QVForeignThrowHandlerBinding(handler->module_name, handler->handler_name);
        });
    }
    handler->state = kQVForeignHandlerStateJava;
    handler->function = method;
    handler->java_class = static_cast<QVStringRef>(QVValueRetain(binding.library));
    handler->java_call_type = binding.call_type;
    handler->affinity = binding.affinity;
    *r_found = true;
    return true;
}

// The storage of one call: the argument records and the area their storage
// comes from, all on the native stack.
struct CallFrame {
    enum class Finaliser : uint8_t { None, Release, Foreign };
    // Left uninitialised until an argument is prepared (Start), so that a
    // call clears only the records it uses.
    struct Argument {
        void* storage;
        Finaliser finaliser;
        const QVForeignTypeDescriptor* descriptor;
    };

    alignas(16) unsigned char area[kStorageAreaSize];
    size_t used = 0;
    uint32_t count = 0;
    Argument arguments[kArgumentLimit];
    void* values[kArgumentLimit];
    ffi_type* layouts[kArgumentLimit];

    Argument& Start(uint32_t index)
    {
        arguments[index] = Argument { nullptr, Finaliser::None, nullptr };
        return arguments[index];
    }

    // Storage aligned to its size (to 16 bytes at most); null with the
    // out-of-memory error when the area is full.
    void* Allocate(size_t size)
    {
        size_t alignment = 1;
        while (alignment < size && alignment < 16)
            alignment *= 2;
        size_t start = (used + alignment - 1) & ~(alignment - 1);
        if (start + size > kStorageAreaSize) {
            QVErrorThrowOutOfMemory();
            return nullptr;
        }
        used = start + size;
        std::memset(area + start, 0, size);
        return area + start;
    }

    static void Finalise(Argument& argument)
    {
        if (argument.finaliser == Finaliser::Release)
            QVValueRelease(*static_cast<QVValueRef*>(argument.storage));
        else if (argument.finaliser == Finaliser::Foreign)
            argument.descriptor->finalize(argument.storage);
        argument.finaliser = Finaliser::None;
    }

    ~CallFrame()
    {
        for (uint32_t i = 0; i < count; ++i)
            Finalise(arguments[i]);
    }
};

bool ResolvedDescriptorOf(
    QVValueRef value, const QVForeignTypeDescriptor** r_descriptor, QVResolvedTypeInfo* r_resolved)
{
    if (!ResolveType(QVValueGetTypeInfo(value), r_resolved)) return false;
    *r_descriptor = QVForeignTypeInfoGetDescriptor(r_resolved->type);
    return true;
}

// Writes a script value into foreign storage by the descriptor's export
// operation; false with nothing pending when the type has none.
bool ExportScriptValue(const QVForeignTypeDescriptor* descriptor, QVValueRef value, void* storage)
{
    if (descriptor->export_value == nullptr) return false;
    return descriptor->export_value(descriptor, value, false, storage);
}

// Fills the storage of a declared in or inout argument from its value and
// sets its finaliser. False with an error pending (a value of the wrong type
// raises ArgumentValueType).
bool ExportArgument(const QVForeignHandler* handler, const SlotPlan& slot, QVValueRef value,
    CallFrame::Argument& argument)
{
    auto type_error = [&] {
        return QVForeignThrowArgumentValueType(
            handler->module_name, handler->handler_name, slot.name, slot.type, value);
    };
    if (!QVTypeInfoConforms(QVValueGetTypeInfo(value), slot.type))
        return QVErrorIsPending() ? false : type_error();

    QVValueTypeCode code = QVValueGetTypeCode(value);
    void* storage = argument.storage;
    switch (slot.kind) {
    case SlotKind::ForeignHandler: {
        void* function = nullptr;
        // A bound foreign handler of a module passes its own native function;
        // any other handler value is called back through a closure.
        if (code == kQVValueTypeCodeHandler
            && !QVScriptQueryMachineHandler(reinterpret_cast<QVHandlerRef>(value), 1, &function)
            && !QVHandlerGetFunctionPtr(reinterpret_cast<QVHandlerRef>(value), &function))
            return false;
        if (code != kQVValueTypeCodeHandler && code != kQVValueTypeCodeNull) return type_error();
        *static_cast<void**>(storage) = function;
        return true;
    }
    case SlotKind::Foreign: {
        const QVForeignTypeDescriptor* descriptor = slot.descriptor;
        bool exported;
        if (code == kQVValueTypeCodeForeignValue) {
            const QVForeignTypeDescriptor* own = nullptr;
            QVResolvedTypeInfo own_type;
            if (!ResolvedDescriptorOf(value, &own, &own_type)) return false;
            void* contents = QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(value));
            if (own == descriptor) {
                exported = descriptor->copy(descriptor, contents, storage);
            } else {
                QVValueRef imported = nullptr;
                if (own->import_value == nullptr) return type_error();
                if (!own->import_value(own, contents, false, &imported)) return false;
                exported = ExportScriptValue(descriptor, imported, storage);
                QVValueRelease(imported);
            }
        } else if (code == kQVValueTypeCodeNull) {
            exported = descriptor->initialize == nullptr || descriptor->initialize(storage);
        } else {
            exported = ExportScriptValue(descriptor, value, storage);
        }
        if (!exported) return QVErrorIsPending() ? false : type_error();
        argument.finaliser = CallFrame::Finaliser::Foreign;
        argument.descriptor = descriptor;
        return true;
    }
    case SlotKind::Reference:
    case SlotKind::None: {
        QVValueRef stored = nullptr;
        if (code == kQVValueTypeCodeForeignValue) {
            const QVForeignTypeDescriptor* own = nullptr;
            QVResolvedTypeInfo own_type;
            if (!ResolvedDescriptorOf(value, &own, &own_type)) return false;
            if (own->bridge == kQVNullTypeInfo || QVValueGetTypeInfo(value) == slot.type
                || own->import_value == nullptr) {
                stored = QVValueRetain(value);
            } else if (!own->import_value(own,
                           QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(value)),
                           false, &stored)) {
                return false;
            }
        } else if (code != kQVValueTypeCodeNull) {
            stored = QVValueRetain(value);
        }
        *static_cast<QVValueRef*>(storage) = stored;
        argument.finaliser = CallFrame::Finaliser::Release;
        return true;
    }
    }
    return false;
}

// Sets up the storage of an out argument as its type starts one.
bool InitializeOutArgument(const SlotPlan& slot, CallFrame::Argument& argument)
{
    if (slot.kind == SlotKind::Foreign) {
        if (slot.descriptor->initialize != nullptr
            && !slot.descriptor->initialize(argument.storage))
            return false;
        argument.finaliser = CallFrame::Finaliser::Foreign;
        argument.descriptor = slot.descriptor;
    } else if (slot.kind == SlotKind::Reference) {
        argument.finaliser = CallFrame::Finaliser::Release;
    }
    return true;
}

bool PrepareDeclared(
    const QVForeignHandler* handler, uint32_t index, QVValueRef value, CallFrame& frame)
{
    const SlotPlan& slot = handler->parameters[index];
    CallFrame::Argument& argument = frame.Start(index);
    argument.storage = frame.Allocate(slot.size);
    if (argument.storage == nullptr) return false;
    ++frame.count;
    if (slot.mode == kQVHandlerTypeFieldModeOut) {
        if (!InitializeOutArgument(slot, argument)) return false;
    } else {
        if (value == nullptr)
            return QVForeignThrowVariableUsedBeforeAssigned(
                handler->module_name, handler->handler_name, kQVEmptyName);
        if (!ExportArgument(handler, slot, value, argument)) return false;
    }
    if (slot.mode == kQVHandlerTypeFieldModeIn) {
        frame.values[index] = argument.storage;
        frame.layouts[index] = slot.layout;
        return true;
    }
    // Out and inout arguments pass the address of their storage.
    void** address = static_cast<void**>(frame.Allocate(kReferenceSize));
    if (address == nullptr) return false;
    *address = argument.storage;
    frame.values[index] = address;
    frame.layouts[index] = &ffi_type_pointer;
    return true;
}

// An extra argument of a variadic call, passed by its own type: a foreign
// value widened to its promoted type, any other value as a reference.
bool PrepareExtra(
    const QVForeignHandler* handler, uint32_t index, QVValueRef value, CallFrame& frame)
{
    if (value == nullptr)
        return QVForeignThrowVariableUsedBeforeAssigned(
            handler->module_name, handler->handler_name, kQVEmptyName);
    CallFrame::Argument& argument = frame.Start(index);
    if (QVValueGetTypeCode(value) != kQVValueTypeCodeForeignValue) {
        argument.storage = frame.Allocate(kReferenceSize);
        if (argument.storage == nullptr) return false;
        ++frame.count;
        *static_cast<QVValueRef*>(argument.storage)
            = QVValueGetTypeCode(value) == kQVValueTypeCodeNull ? nullptr : QVValueRetain(value);
        argument.finaliser = CallFrame::Finaliser::Release;
        frame.values[index] = argument.storage;
        frame.layouts[index] = &ffi_type_pointer;
        return true;
    }

    const QVForeignTypeDescriptor* own = nullptr;
    QVResolvedTypeInfo own_type;
    if (!ResolvedDescriptorOf(value, &own, &own_type)) return false;
    const QVForeignTypeDescriptor* passed = own;
    ffi_type* layout = static_cast<ffi_type*>(QVForeignTypeInfoGetLayoutType(own_type.type));
    bool promoted = own->promote != nullptr && own->promoted_to != nullptr
        && own->promoted_to != kQVNullTypeInfo;
    if (promoted) {
        QVResolvedTypeInfo promoted_type;
        if (!ResolveType(own->promoted_to, &promoted_type)) return false;
        passed = QVForeignTypeInfoGetDescriptor(promoted_type.type);
        layout = static_cast<ffi_type*>(QVForeignTypeInfoGetLayoutType(promoted_type.type));
    }
    argument.storage = frame.Allocate(std::max(own->size, passed->size));
    if (argument.storage == nullptr) return false;
    ++frame.count;
    if (!own->copy(own, QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(value)),
            argument.storage))
        return false;
    if (promoted) own->promote(argument.storage);
    argument.finaliser = CallFrame::Finaliser::Foreign;
    argument.descriptor = passed;
    frame.values[index] = argument.storage;
    frame.layouts[index] = layout;
    return true;
}

// Makes a value of a slot's storage, taking its contents over: null for
// undefined foreign contents and for a null reference.
// The two values of the foundation's bool type, made once: a result of
// that type, which every loop condition is, then allocates nothing.
QVValueRef s_bools[2] = { nullptr, nullptr };

bool ImportBool(const SlotPlan& slot, void* storage, QVValueRef* r_value)
{
    bool truth = *static_cast<bool*>(storage);
    QVValueRef& cached = s_bools[truth ? 1 : 0];
    if (cached == nullptr
        && !QVForeignValueCreate(
            slot.value_type, storage, reinterpret_cast<QVForeignValueRef*>(&cached)))
        return false;
    *r_value = QVValueRetain(cached);
    return true;
}

bool ImportSlot(const SlotPlan& slot, void* storage, QVValueRef* r_value)
{
    switch (slot.kind) {
    case SlotKind::None:
        *r_value = QVValueRetain(kQVNull);
        return true;
    case SlotKind::Foreign:
        if (slot.value_type == kQVBoolTypeInfo) return ImportBool(slot, storage, r_value);
        if (slot.descriptor->defined != nullptr && !slot.descriptor->defined(storage)) {
            slot.descriptor->finalize(storage);
            *r_value = QVValueRetain(kQVNull);
            return true;
        }
        if (!QVForeignValueCreateAndRelease(
                slot.value_type, storage, reinterpret_cast<QVForeignValueRef*>(r_value))) {
            slot.descriptor->finalize(storage);
            return false;
        }
        return true;
    case SlotKind::ForeignHandler: {
        // A native function pointer is no value reference: it comes back as
        // a foreign pointer.
        void* function = *static_cast<void**>(storage);
        if (function == nullptr) {
            *r_value = QVValueRetain(kQVNull);
            return true;
        }
        return QVForeignValueCreate(
            kQVPointerTypeInfo, &function, reinterpret_cast<QVForeignValueRef*>(r_value));
    }
    case SlotKind::Reference: {
        QVValueRef value = *static_cast<QVValueRef*>(storage);
        *r_value = value != nullptr ? value : QVValueRetain(kQVNull);
        return true;
    }
    }
    return false;
}

// Releases what a failed call left in the result's storage.
void DropResult(const SlotPlan& slot, void* storage)
{
    if (slot.kind == SlotKind::Reference)
        QVValueRelease(*static_cast<QVValueRef*>(storage));
    else if (slot.kind == SlotKind::Foreign)
        slot.descriptor->finalize(storage);
}

// Runs the bound function on the prepared arguments.
bool Invoke(const QVForeignHandler* handler, CallFrame& frame, uint32_t count, void* result)
{
    switch (handler->state) {
    case kQVForeignHandlerStateNative: {
        ffi_cif* call_interface = handler->call_interface;
        ffi_cif variadic;
        if (handler->variadic) {
            if (ffi_prep_cif_var(&variadic, FFI_DEFAULT_ABI, handler->parameter_count, count,
                    handler->result.layout, frame.layouts)
                != FFI_OK)
                return ThrowReason("unexpected libffi failure");
            call_interface = &variadic;
        }
        ffi_call(call_interface, FFI_FN(handler->function), result, frame.values);
        return true;
    }
    case kQVForeignHandlerStateBuiltin:
        reinterpret_cast<QVForeignTableEntry>(handler->function)(result, frame.values);
        return true;
    case kQVForeignHandlerStateJava:
        return QVJavaCallJNIMethod(handler->java_class, handler->function, handler->java_call_type,
            result, frame.values, count);
    default:
        return true;
    }
}

} // namespace

bool QVForeignHandlerBind(const QVForeignHandlerSite* site, QVTypeInfoRef type, QVStringRef binding,
    bool* r_bound, QVForeignHandlerRef* r_handler)
{
    *r_handler = nullptr;
    if (r_bound != nullptr) *r_bound = false;

    QVForeignBinding parsed;
    if (!QVForeignBindingParse(binding, site->builtin_table != nullptr, &parsed)) return false;
    if (parsed.language == kQVForeignBindingLanguageObjc) {
        QVForeignBindingClear(&parsed);
        return LeaveUnbound(
            r_bound, [] { return ThrowReason("objc binding not supported on this platform"); });
    }

    QVForeignHandler* handler = nullptr;
    if (!CreateHandler(site, type, &handler)) {
        QVForeignBindingClear(&parsed);
        return false;
    }
    bool succeeded;
    bool found = false;
    switch (parsed.language) {
    case kQVForeignBindingLanguageBuiltin:
        found = BindBuiltin(site, parsed.index, handler);
        succeeded = found || LeaveUnbound(r_bound, [handler] {
            return QVForeignThrowHandlerBinding(handler->module_name, handler->handler_name);
        });
        break;
    case kQVForeignBindingLanguageJava:
        succeeded = BindJava(parsed, handler, r_bound, &found);
        break;
    default:
        succeeded = BindC(site, parsed, handler, r_bound, &found);
        break;
    }
    QVForeignBindingClear(&parsed);
    if (succeeded && found && !BuildPlan(site, handler)) succeeded = false;
    if (!succeeded || !found) {
        DestroyHandler(handler);
        return succeeded;
    }
    if (r_bound != nullptr) *r_bound = true;
    *r_handler = handler;
    return true;
}

void QVForeignHandlerReleaseCachedValues()
{
    for (QVValueRef& cached : s_bools) {
        QVValueRelease(cached);
        cached = nullptr;
    }
}

const QVValueRef* QVForeignHandlerSharedBools()
{
    return s_bools;
}

void QVForeignHandlerRelease(QVForeignHandlerRef handler)
{
    if (handler != nullptr) DestroyHandler(handler);
}

QVForeignHandlerState QVForeignHandlerGetState(QVForeignHandlerRef handler)
{
    return handler->state;
}

QVForeignThreadAffinity QVForeignHandlerGetThreadAffinity(QVForeignHandlerRef handler)
{
    return handler->affinity;
}

QVTypeInfoRef QVForeignHandlerGetType(QVForeignHandlerRef handler)
{
    return handler->type;
}

void* QVForeignHandlerGetFunctionPtr(QVForeignHandlerRef handler)
{
    return handler->function;
}

bool QVForeignHandlerCall(QVForeignHandlerRef handler, const QVValueRef* arguments, uint32_t count,
    QVValueRef* r_result, QVValueRef* r_outputs)
{
    *r_result = nullptr;
    if (r_outputs != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            r_outputs[i] = nullptr;

    // Native code that calls back into the machine recurses through here.
    if (QVForeignNativeStackIsExhausted()) return ThrowReason("native stack exhausted");

    uint32_t parameters = handler->parameter_count;
    if (handler->variadic ? count < parameters : count != parameters)
        return QVForeignThrowWrongNumberOfArguments(handler->module_name, handler->handler_name);
    if (count > kArgumentLimit) return QVErrorThrowOutOfMemory();

    CallFrame frame;
    for (uint32_t i = 0; i < count; ++i) {
        bool prepared = i < parameters ? PrepareDeclared(handler, i, arguments[i], frame)
                                       : PrepareExtra(handler, i, arguments[i], frame);
        if (!prepared) return false;
    }

    // Room for the whole return register, which native code fills even for
    // narrower results.
    void* result = nullptr;
    if (handler->result.kind != SlotKind::None) {
        result = frame.Allocate(std::max(handler->result.size, sizeof(ffi_arg)));
        if (result == nullptr) return false;
    }
    ffi_arg ignored = 0;

    // Native code reports a failure by leaving an error pending.
    bool was_pending = QVErrorIsPending();
    if (!Invoke(handler, frame, count, result != nullptr ? result : &ignored)) return false;
    if (!was_pending && QVErrorIsPending()) {
        DropResult(handler->result, result);
        return false;
    }
    QVValueRef value = nullptr;
    if (!ImportSlot(handler->result, result, &value)) return false;

    for (uint32_t i = 0; i < parameters; ++i) {
        const SlotPlan& slot = handler->parameters[i];
        if (slot.mode == kQVHandlerTypeFieldModeIn) continue;
        CallFrame::Argument& argument = frame.arguments[i];
        // The storage's contents pass to the new value.
        argument.finaliser = CallFrame::Finaliser::None;
        QVValueRef output = nullptr;
        if (!ImportSlot(slot, argument.storage, &output)) {
            QVValueRelease(value);
            for (uint32_t j = 0; r_outputs != nullptr && j < i; ++j) {
                QVValueRelease(r_outputs[j]);
                r_outputs[j] = nullptr;
            }
            return false;
        }
        if (r_outputs != nullptr)
            r_outputs[i] = output;
        else
            QVValueRelease(output);
    }
    *r_result = value;
    return true;
}

bool QVForeignHandlerTakesScalars(QVForeignHandlerRef handler)
{
    return handler->scalar;
}

const QVForeignScalarPlan* QVForeignHandlerGetScalarPlan(QVForeignHandlerRef handler)
{
    return handler->scalar ? &handler->scalar_plan : nullptr;
}

QVTypeInfoRef QVForeignHandlerGetValueType(QVForeignHandlerRef handler, uint32_t index)
{
    const SlotPlan& slot
        = index < handler->parameter_count ? handler->parameters[index] : handler->result;
    if (slot.kind == SlotKind::None) return QVValueGetTypeInfo(kQVNull);
    // A reference slot may give the null value as well as its own type's.
    return slot.kind == SlotKind::Reference ? kQVAnyTypeInfo : slot.value_type;
}

namespace {

// Copies the contents of a number or boolean, by its width.
void CopyScalar(void* target, const void* source, size_t size)
{
    switch (size) {
    case 1:
        std::memcpy(target, source, 1);
        break;
    case 2:
        std::memcpy(target, source, 2);
        break;
    case 4:
        std::memcpy(target, source, 4);
        break;
    case 8:
        std::memcpy(target, source, 8);
        break;
    default:
        std::memcpy(target, source, size);
        break;
    }
}

// Puts an output's final contents in its place: into the value there when
// that is of the slot's type and held by the place alone (nothing else can
// see it change), else as a new value. Booleans come back as the two shared
// values.
bool PutScalar(const SlotPlan& slot, void* storage, QVValueRef* place)
{
    QVValueRef held = *place;
    QVValueRef made = nullptr;
    if (slot.kind == SlotKind::Reference) {
        // The storage's reference passes to the place.
        made = *static_cast<QVValueRef*>(storage);
        *static_cast<QVValueRef*>(storage) = nullptr;
        if (made == nullptr) made = QVValueRetain(kQVNull);
    } else if (slot.value_type == kQVBoolTypeInfo) {
        // A place that already holds the shared value stays as it is.
        if (held != nullptr && held == s_bools[*static_cast<bool*>(storage) ? 1 : 0]) return true;
        if (!ImportBool(slot, storage, &made)) return false;
    } else if (held != nullptr && QVValueGetTypeInfo(held) == slot.value_type
        && QVValueGetRetainCount(held) == 1) {
        CopyScalar(
            QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(held)), storage, slot.size);
        return true;
    } else if (!QVForeignValueCreate(
                   slot.value_type, storage, reinterpret_cast<QVForeignValueRef*>(&made))) {
        return false;
    }
    QVValueRelease(held);
    *place = made;
    return true;
}

// Releases the references that out and inout storage from index first on,
// and the result's storage, still hold after a failure.
void DropScalars(const QVForeignHandler* handler, unsigned char (*storage)[sizeof(uint64_t)],
    uint32_t first, void* result)
{
    for (uint32_t i = first; i < handler->parameter_count; ++i) {
        const SlotPlan& slot = handler->parameters[i];
        if (slot.kind == SlotKind::Reference && slot.mode != kQVHandlerTypeFieldModeIn)
            QVValueRelease(*reinterpret_cast<QVValueRef*>(storage[i]));
    }
    if (result != nullptr && handler->result.kind == SlotKind::Reference)
        QVValueRelease(*static_cast<QVValueRef*>(result));
}

} // namespace

bool QVForeignHandlerCallScalars(QVForeignHandlerRef handler, QVValueRef* const* places,
    uint32_t count, QVValueRef* result_place, bool* r_taken)
{
    *r_taken = false;
    uint32_t parameters = handler->parameter_count;
    if (!handler->scalar || count != parameters) return true;
    for (uint32_t i = 0; i < parameters; ++i) {
        if (handler->parameters[i].mode == kQVHandlerTypeFieldModeOut) continue;
        QVValueRef value = *places[i];
        if (value == nullptr || QVValueGetTypeInfo(value) != handler->parameters[i].value_type)
            return true;
    }
    *r_taken = true;
    if (QVForeignNativeStackIsExhausted()) return ThrowReason("native stack exhausted");

    // Every argument's storage is a copy of its value's contents (or, for an
    // out argument, what its type starts with); out and inout arguments pass
    // the address of theirs. A reference slot's storage lends an in value
    // and holds its own reference to an inout one.
    alignas(16) unsigned char storage[kQVForeignScalarLimit][sizeof(uint64_t)];
    std::memset(storage, 0, parameters * sizeof storage[0]);
    void* addresses[kQVForeignScalarLimit];
    void* values[kQVForeignScalarLimit];
    for (uint32_t i = 0; i < parameters; ++i) {
        const SlotPlan& slot = handler->parameters[i];
        if (slot.kind == SlotKind::Reference) {
            if (slot.mode != kQVHandlerTypeFieldModeOut)
                *reinterpret_cast<QVValueRef*>(storage[i]) = slot.mode == kQVHandlerTypeFieldModeIn
                    ? *places[i]
                    : QVValueRetain(*places[i]);
        } else if (slot.mode != kQVHandlerTypeFieldModeOut) {
            CopyScalar(storage[i],
                QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(*places[i])),
                slot.size);
        } else if (slot.descriptor->initialize != nullptr
            && !slot.descriptor->initialize(storage[i])) {
            DropScalars(handler, storage, 0, nullptr);
            return false;
        }
        if (slot.mode == kQVHandlerTypeFieldModeIn) {
            values[i] = storage[i];
        } else {
            addresses[i] = storage[i];
            values[i] = &addresses[i];
        }
    }
    // Room for the whole return register, as QVForeignHandlerCall gives.
    alignas(16) unsigned char result[std::max(sizeof(uint64_t), sizeof(ffi_arg))] = {};

    bool was_pending = QVErrorIsPending();
    reinterpret_cast<QVForeignTableEntry>(handler->function)(result, values);
    if (!was_pending && QVErrorIsPending()) {
        DropScalars(handler, storage, 0, result);
        return false;
    }

    for (uint32_t i = 0; i < parameters; ++i)
        if (handler->parameters[i].mode != kQVHandlerTypeFieldModeIn
            && !PutScalar(handler->parameters[i], storage[i], places[i])) {
            DropScalars(handler, storage, i + 1, result);
            return false;
        }
    if (handler->result.kind != SlotKind::None)
        return PutScalar(handler->result, result, result_place);
    QVValueRelease(*result_place);
    *result_place = QVValueRetain(kQVNull);
    return true;
}
