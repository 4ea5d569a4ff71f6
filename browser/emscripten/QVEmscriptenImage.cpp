// The JavaScript host module's image and descriptor, registered before the
// program's entry point runs, with its entries of the built-in foreign table
// filled first so that start-up binds its handlers.

#include "QVEmscripten.h"

#include "QVModulesTable.h"
#include "QVScript.h"

#include <iterator>

extern "C" const uint8_t kQVModuleImage_emscripten[];
extern "C" const uint32_t kQVModuleImage_emscripten_length;

namespace {

// clang-format off
const QVScriptForeignTableEntry kEntries[] = {
    QVForeignTypeEntry<&QVJSObjectTypeInfo>,
    QVForeignEntry<&QVEmscriptenPointerFromJSObject>,
    QVForeignEntry<&QVEmscriptenPointerToJSObject>,
    QVForeignEntry<&QVEmscriptenEvaluateJavaScriptWithArguments>,
    QVForeignEntry<&QVEmscriptenWrapJSEventHandler>,
};
// clang-format on
constexpr uint32_t kFirstEntry = 430;

QVScriptBuiltinModuleDescriptor s_descriptor = {};

struct Registration {
    Registration()
    {
        QVModulesInstallForeignEntries(kFirstEntry, kEntries, uint32_t(std::size(kEntries)));
        QVModulesRegisterLayerModule(&s_descriptor, kQVModuleImage_emscripten,
            kQVModuleImage_emscripten_length, QVEmscriptenModuleInitialize,
            QVEmscriptenModuleFinalize);
    }
} s_registration;

} // namespace
