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

// Writes the report of an execution error nobody handled in the place named
// (a script run outside any handler, such as the start-up script): its
// first position, less the lines the text was given before its own, then
// its number.
void QVMessagePathReportUnhandledError(const char* place, uint16_t lines_before);
// How many errors nobody handled were reported (or sent as "errorDialog")
// so far: a step compares it before and after to learn whether one failed.
uint32_t QVMessagePathUnhandledErrorCount();

// Records the native stack position of the running start-up or run-loop
// iteration frame; null forgets it, and the outermost message then marks
// its own position.
void QVEngineSetNativeStackMarker(const void* marker);
// Bytes of native stack used since the marker (0 without one).
uint64_t QVEngineNativeStackDepth();


