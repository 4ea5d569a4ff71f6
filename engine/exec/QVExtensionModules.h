// The extension modules that scripts load and unload: the registry of the
// loaded modules by name, and the loads from a file or from data. Reading a
// module's bytes is the module reader's work; until a reader is installed
// no bytes are a module, so every load fails with "failed to load module"
// after the file or the data has been read.
#pragma once

#include "QVAutoValue.h"

#include "QVValue.h"

#include <vector>

class QVExecContext;

// Reads the modules that the bytes hold: their names into r_modules, true
// when the bytes are modules and every one was read. The resource path is
// the folder a module's resources are found in (or null).
using QVExtensionModuleReader
    = bool (*)(QVDataRef bytes, QVStringRef resource_path, std::vector<QVAutoName>& r_modules);

// Installs the reader of module bytes (null: none, every load fails).
void QVExtensionSetModuleReader(QVExtensionModuleReader reader);

// Reads the modules in the data and registers them; "failed to load
// module" in "the result" when the data are not modules or one of them is
// loaded already. False on failure.
bool QVExtensionLoadFromData(QVExecContext& context, QVDataRef data, QVStringRef resource_path);

// Reads the file (a relative path is found from the default folder) and
// loads its bytes as QVExtensionLoadFromData does; a file that cannot be
// read fails the same way.
bool QVExtensionLoadFromFile(QVExecContext& context, QVStringRef path, QVStringRef resource_path);

// Unloads the module of that name (compared caselessly); "module not
// loaded" in "the result" when no loaded module has it.
bool QVExtensionUnload(QVExecContext& context, QVStringRef name);

// Whether a module of that name is loaded.
bool QVExtensionIsLoaded(QVStringRef name);

// Start-up: the registry starts empty (true). Shutdown: every loaded module
// is released.
bool QVExtensionInitialize();
void QVExtensionFinalize();

// Forgets every loaded module.
void QVExtensionUnloadAll();
