// The loads and unloads of extension modules that scripts ask for. The
// registry of loaded modules is the extension layer's; it installs its
// operations here at start-up. Until it does, every load answers "failed to
// load module" and every unload "module not loaded".
#pragma once

#include "QVValue.h"

class QVExecContext;

// What the extension layer does for the statements. Each reports through
// "the result" (empty on success, a message on failure).
struct QVExtensionRegistryServices {
    void (*load_from_data)(QVExecContext& context, QVDataRef data, QVStringRef resource_path);
    void (*unload)(QVExecContext& context, QVStringRef name);
};

// Installs the registry's operations (null: none).
void QVExtensionSetRegistryServices(const QVExtensionRegistryServices* services);

// Loads the modules in the data; the resource path (or null) is the folder
// of the main module's resources.
void QVExtensionLoadFromData(QVExecContext& context, QVDataRef data, QVStringRef resource_path);

// Reads the file (a relative path is found from the default folder) and
// loads its bytes; a file that cannot be read leaves the file services'
// words ("can't open file", "error reading file") in "the result".
void QVExtensionLoadFromFile(QVExecContext& context, QVStringRef path, QVStringRef resource_path);

// Unloads the module of that name (compared caselessly).
void QVExtensionUnload(QVExecContext& context, QVStringRef name);
