// The message path's shared state: the engine's command name, which the
// unhandled-error line starts with, and the native stack marker from which
// the recursion check measures.
#pragma once

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVMessageStatus.h"

#include <stdint.h>

class QVObject;
class QVScriptHandlerList;


// Records the native stack position of the running start-up or run-loop
// iteration frame; null forgets it, and the outermost message then marks
// its own position.
void QVEngineSetNativeStackMarker(const void* marker);
// Bytes of native stack used since the marker (0 without one).
uint64_t QVEngineNativeStackDepth();


