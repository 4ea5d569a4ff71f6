// The canvas module's image and descriptor, registered before the program's
// entry point runs: the canvas's entries of the built-in foreign table are
// filled first, so that start-up binds the module's handlers to them.

#include "QVCanvas.h"
#include "QVCanvasInstall.h"

#include "QVModulesTable.h"
#include "QVScript.h"

extern "C" const uint8_t kQVModuleImage_canvas[];
extern "C" const uint32_t kQVModuleImage_canvas_length;

namespace {

QVScriptBuiltinModuleDescriptor s_descriptor = {};

struct Registration {
    Registration()
    {
        QVCanvasInstall();
        QVModulesRegisterLayerModule(&s_descriptor, kQVModuleImage_canvas,
            kQVModuleImage_canvas_length, QVCanvasModuleInitialize, QVCanvasModuleFinalize);
    }
} s_registration;

} // namespace
