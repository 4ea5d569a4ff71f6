// The machine's foreign handler services over the foreign handler binder: a
// foreign handler definition binds once into a bound handler, which its
// definition keeps (call_interface) until the module is destroyed, and an
// invoke instruction calls it with the values of its registers.

#include "QVScriptInternal.h"

#include "QVForeignHandler.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <string.h>

namespace {

QVScriptForeignHandlerDefinition* ForeignOf(QVScriptDefinition* definition)
{
    return reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition);
}

QVForeignHandlerRef HandlerOf(const QVScriptForeignHandlerDefinition* foreign)
{
    return static_cast<QVForeignHandlerRef>(foreign->call_interface);
}

// The parameter names of the definition's type, when it names every
// parameter; null otherwise (the binder then uses the empty name).
const QVNameRef* ParameterNamesOf(QVScriptModuleRef module, uint32_t type_index)
{
    const QVScriptType* type = module->types[type_index];
    if (type->kind != kQVScriptTypeKindForeignHandler && type->kind != kQVScriptTypeKindHandler)
        return nullptr;
    auto signature = reinterpret_cast<const QVScriptHandlerType*>(type);
    return signature->parameter_name_count >= signature->parameter_count
        ? signature->parameter_names
        : nullptr;
}

bool Bind(QVScriptInstanceRef instance, QVScriptDefinition* definition, bool* r_bound)
{
    QVScriptForeignHandlerDefinition* foreign = ForeignOf(definition);
    if (foreign->state != kQVScriptBindingStateUnbound) {
        if (r_bound != nullptr) *r_bound = true;
        return true;
    }
    QVScriptModuleRef module = instance->module;
    QVResolvedTypeInfo resolved;
    if (!QVTypeInfoResolve(QVScriptTypeOf(module, foreign->type), &resolved)) return false;
    QVForeignHandlerSite site = {};
    site.module = module;
    site.module_name = module->name;
    site.handler_name = QVScriptDefinitionName(module, definition);
    site.builtin_table = module->builtin_foreign_table;
    site.parameter_names = ParameterNamesOf(module, foreign->type);
    QVForeignHandlerRef handler = nullptr;
    bool bound = true;
    if (!QVForeignHandlerBind(&site, resolved.type, foreign->binding,
            r_bound != nullptr ? &bound : nullptr, &handler))
        return false;
    if (r_bound != nullptr) *r_bound = bound;
    if (handler == nullptr) return true;
    foreign->state = QVForeignHandlerGetState(handler);
    foreign->thread_affinity = QVForeignHandlerGetThreadAffinity(handler);
    foreign->function = QVForeignHandlerGetFunctionPtr(handler);
    foreign->call_interface = handler;
    foreign->number_entry = foreign->state == kQVScriptBindingStateBuiltin
        ? QVScriptFindNumberEntry(foreign->function)
        : nullptr;
    return true;
}

// Argument arrays of calls with few arguments stay on the native stack.
constexpr uint32_t kInlineArguments = 16;

// A handler that takes scalars reads and writes them in the registers
// themselves, when every register it writes takes its value as it is and none
// is written twice. False in *r_taken when the call must go the general way.
bool CallScalars(QVScriptExecution* execution, QVForeignHandlerRef handler,
    const QVForeignScalarPlan& plan, uint32_t result_register, const uint32_t* argument_registers,
    uint32_t count, bool* r_taken)
{
    *r_taken = false;
    if (count != plan.parameter_count) return true;
    QVValueRef* places[kQVForeignScalarLimit];
    for (uint32_t index = 0; index < count; index++) {
        uint32_t reg = argument_registers[index];
        bool written = plan.written[index];
        places[index] = QVScriptExecutionGetRegisterSlot(execution, reg, plan.value_types[index]);
        if (places[index] == nullptr) return true;
        if (!written) continue;
        if (reg == result_register) return true;
        for (uint32_t other = 0; other < index; other++)
            if (argument_registers[other] == reg && plan.written[other]) return true;
    }
    QVValueRef* result_place
        = QVScriptExecutionGetRegisterSlot(execution, result_register, plan.value_types[count]);
    if (result_place == nullptr) return true;
    return QVForeignHandlerCallScalars(handler, places, count, result_place, r_taken);
}

bool Call(QVScriptExecution* execution, QVScriptInstanceRef instance,
    QVScriptDefinition* definition, uint32_t result_register, const uint32_t* argument_registers,
    uint32_t count)
{
    if (ForeignOf(definition)->state == kQVScriptBindingStateUnbound
        && !Bind(instance, definition, nullptr))
        return false;
    QVForeignHandlerRef handler = HandlerOf(ForeignOf(definition));
    if (const QVForeignScalarPlan* plan = QVForeignHandlerGetScalarPlan(handler)) {
        bool taken = false;
        bool done = CallScalars(
            execution, handler, *plan, result_register, argument_registers, count, &taken);
        if (taken || !done) return done;
    }
    QVTypeInfoRef type = QVForeignHandlerGetType(handler);
    uint32_t parameters = QVHandlerTypeInfoGetParameterCount(type);

    QVValueRef inline_values[2 * kInlineArguments];
    QVValueRef* values = inline_values;
    if (count > kInlineArguments
        && !QVMemoryNewArray(2 * count, sizeof(QVValueRef), reinterpret_cast<void**>(&values)))
        return false;
    memset(values, 0, 2 * count * sizeof(QVValueRef));
    QVValueRef* outputs = values + count;

    // Out parameters are not read: their registers may still be empty.
    bool done = true;
    for (uint32_t index = 0; done && index < count; index++) {
        if (index < parameters
            && QVHandlerTypeInfoGetParameterMode(type, index) == kQVHandlerTypeFieldModeOut)
            continue;
        done = QVScriptExecutionFetchRegister(execution, argument_registers[index], &values[index]);
    }
    QVValueRef result = nullptr;
    if (done) done = QVForeignHandlerCall(handler, values, count, &result, outputs);
    for (uint32_t index = 0; done && index < count; index++)
        if (outputs[index] != nullptr)
            done = QVScriptExecutionStoreRegister(
                execution, argument_registers[index], outputs[index]);
    if (done) done = QVScriptExecutionStoreRegister(execution, result_register, result);

    QVValueRelease(result);
    for (uint32_t index = 0; index < 2 * count; index++)
        QVValueRelease(values[index]);
    if (values != inline_values) QVMemoryDeleteArray(values);
    return done;
}

void Release(QVScriptModuleRef, QVScriptDefinition* definition)
{
    QVScriptForeignHandlerDefinition* foreign = ForeignOf(definition);
    QVForeignHandlerRelease(HandlerOf(foreign));
    foreign->call_interface = nullptr;
    foreign->function = nullptr;
    foreign->number_entry = nullptr;
    foreign->state = kQVScriptBindingStateUnbound;
}

// Only a native function follows the C convention of its handler type; a
// built-in table entry takes storage pointers and is no such function.
bool GetFunctionPtr(QVScriptDefinition* definition, void** r_function)
{
    QVScriptForeignHandlerDefinition* foreign = ForeignOf(definition);
    if (foreign->state != kQVScriptBindingStateNative || foreign->function == nullptr) return false;
    *r_function = foreign->function;
    return true;
}

const QVScriptForeignServices kForeignServices = { Bind, Call, Release, GetFunctionPtr };

} // namespace

void QVScriptInstallForeignHandlers(void)
{
    QVScriptSetForeignServices(&kForeignServices);
}
