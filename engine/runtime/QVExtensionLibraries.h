// The libraries extension modules bind C functions from, as the engine finds
// them: a name the library mapping ("keslibrarymapping") holds is taken from
// the engine's folder through the mapping, any other name as it is given.
#pragma once

#include "QVString.h"

struct QVScriptModule;

// The extension machine's library loader hook: true with a new reference to
// the library, false when it cannot be loaded.
bool QVExtensionLoadLibrary(QVScriptModule* module, QVStringRef name, QVValueRef* r_library);

// Installs the hook at start-up, and clears it at shut-down.
void QVExtensionLibrariesInstallHook();
void QVExtensionLibrariesRemoveHook();

// Binds the keyed global property "keslibrarymapping" to the dispatcher's
// library mapping.
void QVExtensionLibrariesBindProperties();
