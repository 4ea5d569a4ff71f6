// Module instances: their variable slots, public properties, calls by name
// and the handler values made for their handlers.

#include "QVScriptInternal.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVRecord.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <string.h>

namespace {

// The context of a machine handler value; the instance is not counted.
struct MachineContext {
    QVScriptInstanceRef instance;
    QVScriptDefinition* definition;
};

void MachineRelease(void* context)
{
    QVScriptReleaseInstance(static_cast<MachineContext*>(context)->instance);
}

// Runs a bytecode handler by passing the stored instance and definition to
// QVScriptCallHandlerOfInstance. A foreign handler is refused here with an error, because an
// ordinary call of one works on the registers of a running frame and this path has no frame to
// give it.
bool MachineInvoke(void* context, QVValueRef* arguments, uint32_t count, QVValueRef* r_result)
{
    auto machine = static_cast<MachineContext*>(context);
    if (machine->definition->kind == kQVScriptDefinitionKindForeignHandler)
        return QVErrorThrowGeneric(
            QVSTR("out-of-frame indirect foreign handler calls not yet supported"));
    return QVScriptCallHandlerOfInstance(
        machine->instance, machine->definition, arguments, count, r_result);
}

// Builds the text "module.handler()" from the names held by the module.
bool MachineDescribe(void* context, QVStringRef* r_description)
{
    auto machine = static_cast<MachineContext*>(context);
    QVScriptModuleRef module = machine->instance->module;
    return QVStringFormat(r_description, "%@.%@()", module->name,
        QVScriptDefinitionName(module, machine->definition));
}

// Answers code 1 for foreign handlers and returns false for every other code or kind, leaving
// r_pointer unwritten.
bool MachineQuery(void* context, uint32_t code, void** r_pointer)
{
    auto machine = static_cast<MachineContext*>(context);
    if (code != 1 || machine->definition->kind != kQVScriptDefinitionKindForeignHandler)
        return false;
    auto foreign = reinterpret_cast<QVScriptForeignHandlerDefinition*>(machine->definition);
    // A held binding answers with its own pointer first. The other states go to the foreign
    // services, whose function pointer lookup succeeds for a native binding alone, so a built-in
    // or still unbound handler yields false.
    if (foreign->state == kQVScriptBindingStateHeld && foreign->held_pointer != nullptr) {
        *r_pointer = foreign->held_pointer;
        return true;
    }
    const QVScriptForeignServices* services = QVScriptGetForeignServices();
    return services != nullptr && services->get_function_ptr != nullptr
        && services->get_function_ptr(machine->definition, r_pointer);
}

// The address of this table doubles as the type tag of machine handler values, so there must be a
// single copy of it.
const QVHandlerCallbacks kMachineCallbacks = {
    sizeof(MachineContext),
    MachineRelease,
    MachineInvoke,
    MachineDescribe,
    reinterpret_cast<void*>(MachineQuery),
};

} // namespace

// Compares callback tables by address. This check must pass before a handler's context may be cast
// to MachineContext.
bool QVScriptIsMachineHandler(QVHandlerRef handler)
{
    return QVHandlerGetCallbacks(handler) == &kMachineCallbacks;
}

// Hands out the instance and definition without retaining either, so the caller must keep the
// handler or the instance alive while using them. Both results stay unwritten when the handler is
// not a machine handler.
bool QVScriptGetMachineHandlerInfo(
    QVHandlerRef handler, QVScriptInstanceRef* r_instance, QVScriptDefinition** r_definition)
{
    if (!QVScriptIsMachineHandler(handler)) return false;
    auto context = static_cast<MachineContext*>(QVHandlerGetContext(handler));
    *r_instance = context->instance;
    *r_definition = context->definition;
    return true;
}

bool QVScriptQueryMachineHandler(QVHandlerRef handler, uint32_t code, void** r_pointer)
{
    if (!QVScriptIsMachineHandler(handler)) return false;
    return MachineQuery(QVHandlerGetContext(handler), code, r_pointer);
}

// --- instances -----------------------------------------------------------------

bool QVScriptInstantiateModule(QVScriptModuleRef module, QVScriptInstanceRef* r_instance)
{
    // The type records get their resolved type infos when the module is made usable, and the
    // variable defaults below depend on those.
    if (!QVScriptIsModuleUsable(module)) return false;
    bool widget = module->module_kind == kQVScriptModuleKindWidget;
    // A module that is not a widget has one instance, and later calls get that same instance with
    // one more reference. A widget module gets a new instance with its own slots at each call.
    if (!widget && module->shared_instance != nullptr) {
        *r_instance = QVScriptRetainInstance(module->shared_instance);
        return true;
    }
    QVScriptObjectRef object;
    if (!QVScriptCreateObject(kQVScriptObjectKindInstance, sizeof(QVScriptInstance), &object))
        return false;
    auto instance = reinterpret_cast<QVScriptInstanceRef>(object);
    if (module->slot_count != 0
        && !QVMemoryNewArray(
            module->slot_count, sizeof(QVValueRef), reinterpret_cast<void**>(&instance->slots))) {
        // The module has not been retained yet at this point, so deleting the bare block undoes
        // everything done so far.
        QVMemoryDelete(instance);
        return false;
    }
    instance->module = QVScriptRetainModule(module);
    for (uint32_t index = 0; index < module->definition_count; index++) {
        QVScriptDefinition* definition = module->definitions[index];
        if (definition->kind != kQVScriptDefinitionKindVariable) continue;
        auto variable = reinterpret_cast<QVScriptVariableDefinition*>(definition);
        // Variables start with the default of their type. A type without a default gives its
        // variable no value here, and reading an empty slot through a property reports use before
        // assignment.
        QVTypeInfoRef type = QVScriptTypeOf(module, variable->type);
        QVValueRef fallback = type != nullptr ? QVTypeInfoGetDefault(type) : nullptr;
        if (fallback != nullptr) instance->slots[variable->slot_index] = QVValueRetain(fallback);
    }
    // The module's pointer to its shared instance is not counted. The instance retains the module,
    // so a counted pointer back would form a cycle that keeps both alive.
    if (!widget) module->shared_instance = instance;
    *r_instance = instance;
    return true;
}

void QVScriptDestroyInstance(QVScriptInstanceRef instance)
{
    // The module must outlive the loop over the slots, since the slot count is kept there and not
    // in the instance.
    QVScriptModuleRef module = instance->module;
    for (uint32_t index = 0; index < module->slot_count; index++)
        QVValueRelease(instance->slots[index]);
    QVMemoryDeleteArray(instance->slots);
    for (uint32_t index = 0; index < instance->handler_value_count; index++)
        QVValueRelease(instance->handler_values[index].handler);
    QVMemoryDeleteArray(instance->handler_values);
    // Clears the uncounted back pointer while the module is still held. The release that follows
    // may destroy the module, and a pointer left behind would let a later instantiation return a
    // freed instance.
    if (module->shared_instance == instance) module->shared_instance = nullptr;
    QVScriptReleaseModule(module);
    QVMemoryDelete(instance);
}

QVScriptInstanceRef QVScriptRetainInstance(QVScriptInstanceRef instance)
{
    QVScriptRetainObject(&instance->header);
    return instance;
}

// Accepts null, unlike QVScriptRetainInstance, which dereferences its argument.
void QVScriptReleaseInstance(QVScriptInstanceRef instance)
{
    if (instance != nullptr) QVScriptReleaseObject(&instance->header);
}

// The module is lent, not retained, so it is good for as long as the instance holds it.
QVScriptModuleRef QVScriptGetModuleOfInstance(QVScriptInstanceRef instance)
{
    return instance->module;
}

// The host pointer is stored as given. The instance neither owns nor frees it.
void QVScriptSetHostPtrOfInstance(QVScriptInstanceRef instance, void* host)
{
    instance->host = host;
}

void* QVScriptGetHostPtrOfInstance(QVScriptInstanceRef instance)
{
    return instance->host;
}

// --- properties ---------------------------------------------------------------------

namespace {

// The accessor definition of a property (definition index plus one), with
// the module and instance it belongs to.
bool Accessor(QVScriptInstanceRef instance, uint32_t accessor, QVScriptModuleRef* r_module,
    QVScriptDefinition** r_definition, QVScriptInstanceRef* r_instance)
{
    QVScriptModuleRef module = instance->module;
    // Zero means that the property has no such accessor, and other values are one too high. With 5
    // definitions, accessor 3 names definitions[2], while 0 and 6 are both refused.
    if (accessor == 0 || accessor > module->definition_count) return false;
    // An accessor may be an external definition, in which case the module found differs from the
    // instance's own. Its variables then live in that module's shared instance, which is null
    // before instantiation and for widget modules, so the lookup fails.
    QVScriptResolveDefinition(module, module->definitions[accessor - 1], r_module, r_definition);
    if (*r_definition == nullptr) return false;
    *r_instance = *r_module == module ? instance : (*r_module)->shared_instance;
    return *r_instance != nullptr;
}

} // namespace

bool QVScriptGetPropertyOfInstance(
    QVScriptInstanceRef instance, QVNameRef property, QVValueRef* r_value)
{
    QVScriptModuleRef module = instance->module;
    auto definition = reinterpret_cast<QVScriptPropertyDefinition*>(
        QVScriptLookupExport(module, property, kQVScriptDefinitionKindProperty));
    if (definition == nullptr) return QVScriptThrowPropertyNotFound(module->name, property);
    QVScriptModuleRef owner;
    QVScriptDefinition* getter;
    QVScriptInstanceRef target;
    // A property without a usable getter reads as a null pointer and still counts as success, so
    // callers must check the value as well as the return.
    if (!Accessor(instance, definition->getter, &owner, &getter, &target)) {
        *r_value = nullptr;
        return true;
    }
    if (getter->kind == kQVScriptDefinitionKindVariable) {
        QVValueRef value
            = target->slots[reinterpret_cast<QVScriptVariableDefinition*>(getter)->slot_index];
        // An empty slot means that the variable was never assigned and has no default. The error
        // names the module the property was asked of, even when the variable belongs to an
        // imported one.
        if (value == nullptr)
            return QVScriptThrowPropertyUsedBeforeAssigned(module->name, property);
        *r_value = QVValueRetain(value);
        // The caller receives its own reference and must release it.
        return true;
    }
    if (getter->kind == kQVScriptDefinitionKindHandler)
        return QVScriptCallHandlerOfInstance(target, getter, nullptr, 0, r_value);
    *r_value = nullptr;
    return true;
}

bool QVScriptSetPropertyOfInstance(
    QVScriptInstanceRef instance, QVNameRef property, QVValueRef value)
{
    QVScriptModuleRef module = instance->module;
    auto definition = reinterpret_cast<QVScriptPropertyDefinition*>(
        QVScriptLookupExport(module, property, kQVScriptDefinitionKindProperty));
    if (definition == nullptr) return QVScriptThrowPropertyNotFound(module->name, property);
    if (definition->setter == 0)
        return QVScriptThrowCannotSetReadOnlyProperty(module->name, property);
    QVScriptModuleRef owner;
    QVScriptDefinition* setter;
    QVScriptInstanceRef target;
    if (!Accessor(instance, definition->setter, &owner, &setter, &target)) return false;
    QVTypeInfoRef type;
    if (setter->kind == kQVScriptDefinitionKindVariable) {
        // Type indices are local to a module, so the index is looked up in the module that owns
        // the setter, not in the one that exports the property.
        type = QVScriptTypeOf(owner, reinterpret_cast<QVScriptVariableDefinition*>(setter)->type);
    } else if (setter->kind == kQVScriptDefinitionKindHandler) {
        // Registers hold the parameters first and then the locals, so register_types[0] is the
        // type of the value parameter only when there is at least one parameter. Without that
        // check it could be the type of a local.
        const QVScriptDecodedBody* body
            = reinterpret_cast<QVScriptHandlerDefinition*>(setter)->body;
        type = body != nullptr && body->parameter_count != 0 ? body->register_types[0] : nullptr;
        if (type == nullptr) return false;
    } else {
        return false;
    }
    if (type != nullptr && !QVTypeInfoConforms(QVValueGetTypeInfo(value), type)) {
        // The conformance test can also return false because it failed itself. An error already
        // pending is kept instead of being replaced by a type error.
        if (QVErrorIsPending()) return false;
        return QVScriptThrowPropertyValueTypeError(module->name, property, type, value);
    }
    if (setter->kind == kQVScriptDefinitionKindVariable) {
        QVValueRef& slot
            = target->slots[reinterpret_cast<QVScriptVariableDefinition*>(setter)->slot_index];
        // Storing the value a slot already holds must do nothing, because the release comes first
        // and could drop the last reference before the retain.
        if (slot != value) {
            QVValueRelease(slot);
            slot = QVValueRetain(value);
        }
        return true;
    }
    QVValueRef arguments[1] = { QVValueRetain(value) };
    bool done = QVScriptCallHandlerOfInstance(target, setter, arguments, 1, nullptr);
    // Releases what the array holds after the call, not the value parameter, whose reference stays
    // with the caller.
    QVValueRelease(arguments[0]);
    return done;
}

// --- calls by name ---------------------------------------------------------------------

bool QVScriptCallHandlerOfInstanceByName(QVScriptInstanceRef instance, QVNameRef handler,
    QVValueRef* arguments, uint32_t count, QVValueRef* r_result)
{
    // The export name is matched caselessly and by kind, so a property or variable of the same
    // name is not taken for a handler.
    QVScriptDefinition* definition
        = QVScriptLookupExport(instance->module, handler, kQVScriptDefinitionKindHandler);
    if (definition == nullptr) return QVScriptThrowHandlerNotFound(instance->module->name, handler);
    return QVScriptCallHandlerOfInstance(instance, definition, arguments, count, r_result);
}

bool QVScriptCallHandlerOfInstanceIfFound(QVScriptInstanceRef instance, QVNameRef handler,
    QVValueRef* arguments, uint32_t count, QVValueRef* r_result)
{
    QVScriptDefinition* definition
        = QVScriptLookupExport(instance->module, handler, kQVScriptDefinitionKindHandler);
    if (definition == nullptr) {
        // A missing handler counts as success with a null value as its result. That value is
        // retained so that the caller can release the result the same way in both cases.
        if (r_result != nullptr) *r_result = QVValueRetain(kQVNull);
        return true;
    }
    return QVScriptCallHandlerOfInstance(instance, definition, arguments, count, r_result);
}

// --- handler values ---------------------------------------------------------------------

bool QVScriptEvaluateHandlerOfInstance(
    QVScriptInstanceRef instance, QVScriptDefinition* definition, QVHandlerRef* r_handler)
{
    // Entries are sorted by definition address, one for each definition, so repeated requests
    // return the same handler value. The handler is lent from this table, not retained for the
    // caller. With keys 0x10, 0x30 and 0x50, a search for 0x40 ends with low at 2, which is where
    // the new entry belongs.
    uint32_t low = 0, high = instance->handler_value_count;
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        QVScriptDefinition* key = instance->handler_values[middle].definition;
        if (key == definition) {
            *r_handler = instance->handler_values[middle].handler;
            return true;
        }
        if (key < definition)
            low = middle + 1;
        else
            high = middle;
    }
    QVScriptModuleRef module = instance->module;
    // Any kind other than a bytecode handler is read as a foreign handler record, so callers must
    // pass one of these two kinds. The definition must also belong to this instance's module,
    // whose type table the index refers to.
    uint32_t type_index = definition->kind == kQVScriptDefinitionKindHandler
        ? reinterpret_cast<QVScriptHandlerDefinition*>(definition)->type
        : reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition)->type;
    MachineContext context = { instance, definition };
    QVHandlerRef handler;
    if (!QVHandlerCreate(
            QVScriptTypeOf(module, type_index), &kMachineCallbacks, &context, &handler))
        return false;
    size_t count = instance->handler_value_count;
    void* block = instance->handler_values;
    if (!QVMemoryResizeArray(count + 1, sizeof(QVScriptHandlerValueEntry), &block, &count)) {
        QVValueRelease(handler);
        return false;
    }
    // The resized block may have moved, so the new pointer is stored before the entries are
    // touched.
    instance->handler_values = static_cast<QVScriptHandlerValueEntry*>(block);
    // Opens a gap at low to keep the order that the search needs. With 3 entries and low at 2, one
    // entry moves from 2 to 3; with low at 3 nothing moves. The ranges overlap, hence memmove.
    memmove(&instance->handler_values[low + 1], &instance->handler_values[low],
        (instance->handler_value_count - low) * sizeof(QVScriptHandlerValueEntry));
    instance->handler_values[low] = { definition, handler };
    instance->handler_value_count++;
    *r_handler = handler;
    return true;
}
