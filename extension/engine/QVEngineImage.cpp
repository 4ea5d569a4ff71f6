// The engine module's image and descriptor, registered before the program's
// entry point runs: the engine entries of the built-in foreign table are
// filled first, so that start-up binds the module's handlers to them.

#include "QVEngineModule.h"

#include "QVModulesTable.h"
#include "QVScript.h"

extern "C" const uint8_t kQVModuleImage_engine[];
extern "C" const uint32_t kQVModuleImage_engine_length;

namespace {

QVScriptBuiltinModuleDescriptor s_descriptor = {};

struct Registration {
    Registration()
    {
        QVEngineModuleInstall();
        QVModulesRegisterLayerModule(&s_descriptor, kQVModuleImage_engine,
            kQVModuleImage_engine_length, QVEngineModuleInitialize, QVEngineModuleFinalize);
    }
} s_registration;

} // namespace
