// The widget module's image and descriptor, registered before the program's
// entry point runs: the widget entries of the built-in foreign table are
// filled and the control's services installed first, so that start-up
// binds the module's handlers and every widget control can be bound.

#include "QVWidgetModule.h"

#include "QVModulesTable.h"
#include "QVScript.h"

extern "C" const uint8_t kQVModuleImage_widget[];
extern "C" const uint32_t kQVModuleImage_widget_length;

namespace {

QVScriptBuiltinModuleDescriptor s_descriptor = {};

struct Registration {
    Registration()
    {
        QVWidgetModuleInstall();
        QVModulesRegisterLayerModule(&s_descriptor, kQVModuleImage_widget,
            kQVModuleImage_widget_length, QVWidgetModuleInitialize, QVWidgetModuleFinalize);
    }
} s_registration;

} // namespace
