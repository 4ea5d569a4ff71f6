// Validates a mutated module image and, when it validates, runs each of its
// handlers with null arguments under a step budget, so that whatever passes
// validation runs without reading outside what it was given.

#include "VMFuzzInput.h"

#include "QVScriptInternal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vmfuzz::Start();
    QVAutoScriptObjectRefArrayBase modules = {};
    vmfuzz::ReadModules(data, size, &modules);
    for (uint32_t index = 0; index < modules.count; index++) {
        auto module = reinterpret_cast<QVScriptModuleRef>(modules.objects[index]);
        QVScriptInstanceRef instance;
        if (!QVScriptEnsureModuleIsUsable(module)
            || !QVScriptInstantiateModule(module, &instance)) {
            QVErrorReset();
            continue;
        }
        for (uint32_t definition = 0; definition < module->definition_count; definition++) {
            QVScriptDefinition* handler = module->definitions[definition];
            if (handler->kind != kQVScriptDefinitionKindHandler) continue;
            uint32_t count
                = reinterpret_cast<QVScriptHandlerDefinition*>(handler)->body->parameter_count;
            std::vector<QVValueRef> arguments(count);
            for (auto& argument : arguments)
                argument = QVValueRetain(kQVNull);
            QVValueRef result = nullptr;
            g_qvScriptStepBudget = 10000;
            if (!QVScriptCallHandlerOfInstance(instance, handler, arguments.data(), count, &result)
                && !QVErrorIsPending())
                __builtin_trap();
            g_qvScriptStepBudget = 0;
            QVErrorReset();
            QVValueRelease(result);
            for (auto argument : arguments)
                QVValueRelease(argument);
        }
        QVScriptReleaseInstance(instance);
    }
    QVScriptModuleArrayFinalize(&modules);
    return 0;
}
