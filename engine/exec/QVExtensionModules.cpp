// The loads and unloads of extension modules that scripts ask for, handed
// to the registry the extension layer installs.

#include "QVExtensionModules.h"

#include "QVAutoValue.h"
#include "QVExecContext.h"
#include "QVSystemServices.h"

namespace {

// Passes requests to load and unload modules on to a table of functions installed from outside.
// Loading from a file reads the bytes and then takes the same path as loading from data. A request
// that cannot be passed on leaves its message in the context's result.
const QVExtensionRegistryServices* s_services = nullptr;

} // namespace

void QVExtensionSetRegistryServices(const QVExtensionRegistryServices* services)
{
    // Only the pointer is kept, so the table must stay alive for as long as it is installed.
    s_services = services;
}

void QVExtensionLoadFromData(QVExecContext& context, QVDataRef data, QVStringRef resource_path)
{
    if (s_services == nullptr || data == nullptr) {
        context.SetResultToCString("failed to load module");
        return;
    }
    s_services->load_from_data(context, data, resource_path);
}

void QVExtensionLoadFromFile(QVExecContext& context, QVStringRef path, QVStringRef resource_path)
{
    context.ClearResult();
    QVAutoData bytes;
    // Clearing first means that a failure hands over the words of this read and not of an earlier
    // one.
    QVServicesClearResult();
    if (path == nullptr || !QVServicesLoadBinaryFile(path, bytes.Out())) {
        context.TakeServicesResult();
        return;
    }
    QVServicesClearResult();
    QVExtensionLoadFromData(context, bytes, resource_path);
}

void QVExtensionUnload(QVExecContext& context, QVStringRef name)
{
    if (s_services == nullptr || name == nullptr) {
        context.SetResultToCString("module not loaded");
        return;
    }
    s_services->unload(context, name);
}
