// What the extension machine's foreign handlers ask of the engine: whether
// the "external" security category allows native code before any C binding
// loads a library, and the engine's native stack floor, which calls into
// native code, callbacks out of it and every outermost call of an extension
// handler check before they go deeper.
#pragma once

// Installs both at start-up.
void QVExtensionInstallForeignHooks();
// Clears them and releases the libraries that bound functions came from.
void QVExtensionRemoveForeignHooks();
