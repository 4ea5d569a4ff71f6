// The engine's start-up and main loop on fibers: start-up runs on a fiber
// of the effective stack limit, and each main-loop fiber is made with the
// reserve "stacklimit" asks for (at least 65,536 bytes, lowered a mebibyte
// at a time while it cannot be had), plus a mebibyte for the engine's own
// frames. A script that changes "stacklimit" lets the running iteration
// finish; the next fiber has the new size.
#pragma once

#include <stdint.h>

constexpr uint32_t kQVWin32MinimumStackLimit = 65536;
constexpr uint32_t kQVWin32StackStep = 1048576;
// Added to each reserve for the frames below the deepest handler.
constexpr uint32_t kQVWin32EngineFrames = 1048576;

// Makes the calling thread a fiber (once) and runs the body on a new fiber
// of the effective stack limit, coming back when it is done; false when no
// fiber could be made.
bool QVWin32RunOnStartupFiber(void (*body)(void* context), void* context);
// Runs iterations until the quit flag is set or one answers false; false
// when no main-loop fiber can be made even at the smallest request.
bool QVWin32RunMainLoop(bool (*iteration)());
// Shows a failed start-up to the user: a message box with no owner, the
// message as its text, the title as its caption and an OK button alone
// (texts in the native code page).
void QVWin32ShowStartupError(const char* title, const char* message);
