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
const QVModulesForeignEntryRow kEntries[] = {
    QVForeignTypeRow<&QVJSObjectTypeInfo>,
    QVForeignEntryRow<&QVEmscriptenPointerFromJSObject>,
    QVForeignEntryRow<&QVEmscriptenPointerToJSObject>,
    QVForeignEntryRow<&QVEmscriptenEvaluateJavaScriptWithArguments>,
    QVForeignEntryRow<&QVEmscriptenWrapJSEventHandler>,
};
// clang-format on
constexpr uint32_t kFirstEntry = 430;

QVScriptBuiltinModuleDescriptor s_descriptor = {};

struct Registration {
    Registration()
    {
        QVModulesInstallForeignRows(kFirstEntry, kEntries, uint32_t(std::size(kEntries)));
        QVModulesRegisterLayerModule(&s_descriptor, kQVModuleImage_emscripten,
            kQVModuleImage_emscripten_length, QVEmscriptenModuleInitialize,
            QVEmscriptenModuleFinalize);
    }
} s_registration;

} // namespace
