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
        s_descriptor.image = kQVModuleImage_canvas;
        s_descriptor.image_length = kQVModuleImage_canvas_length;
        s_descriptor.initialize = QVCanvasModuleInitialize;
        s_descriptor.finalize = QVCanvasModuleFinalize;
        s_descriptor.foreign_table = QVModulesGetForeignTable();
        QVScriptRegisterBuiltinModule(&s_descriptor);
    }
} s_registration;

} // namespace
