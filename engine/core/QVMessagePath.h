// The message path's shared state: the engine's command name, which the
// unhandled-error line starts with, and the native stack marker from which
// the recursion check measures.
#pragma once

#include "QVExecContext.h"

#include <stdint.h>

class QVObject;
class QVScriptHandlerList;

extern const char* g_commandName;
const char* QVMessagePathGetCommandName();

// Records the native stack position of the running start-up or run-loop
// iteration frame; null forgets it, and the outermost message then marks
// its own position.
void QVEngineSetNativeStackMarker(const void* marker);
// Bytes of native stack used since the marker (0 without one).
uint64_t QVEngineNativeStackDepth();

// The statuses that let a message go on along its path: passed (8) and not
// handled (10).
inline bool QVMessageStatusGoesOn(QVExecStatus status)
{
    return status == kQVExecStatusPass || status == kQVExecStatusNotHandled;
}
// A later step's status, except that "not handled" after a pass stays a
// pass.
inline QVExecStatus QVMessageStatusKeepPass(QVExecStatus earlier, QVExecStatus later)
{
    bool keeps_pass = earlier == kQVExecStatusPass && later == kQVExecStatusNotHandled;
    return keeps_pass ? kQVExecStatusPass : later;
}

// A handler list whose script was replaced while one of its handlers ran:
// the running handler still reads it, so it is kept until no handler of the
// object runs, then deleted. Freeing with null deletes every kept list
// (shutdown).
void QVObjectRetireHandlerList(QVObject* object, QVScriptHandlerList* list);
void QVObjectFreeRetiredHandlerLists(QVObject* object);
// The object's script was replaced while its handler list stays: the next
// parse compiles the new script into that list, even unforced.
void QVObjectMarkScriptChanged(QVObject* object);
