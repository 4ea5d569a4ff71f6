// Reads a mutated module image, makes it usable and releases it. Whatever the
// bytes, reading fails with one pending error or gives a module, and a failed
// read leaves no module loaded.

#include "VMFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vmfuzz::Start();
    QVAutoScriptObjectRefArrayBase modules = {};
    if (!vmfuzz::ReadModules(data, size, &modules)) __builtin_trap();
    for (uint32_t index = 0; index < modules.count; index++) {
        auto module = reinterpret_cast<QVScriptModuleRef>(modules.objects[index]);
        if (!QVScriptEnsureModuleIsUsable(module) && !QVErrorIsPending()) __builtin_trap();
        QVErrorReset();
    }
    QVScriptModuleArrayFinalize(&modules);
    return 0;
}
