// The message path's shared state: the engine's command name, which the
// unhandled-error line starts with, and the native stack marker from which
// the recursion check measures.
#pragma once

#include "QVExecContext.h"

#include <stdint.h>

#include <optional>

class QVObject;
class QVParameter;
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
inline bool QVMessageStatusGoesOn(uint32_t status)
{
    return status == kQVExecStatusPass || status == kQVExecStatusNotHandled;
}
// A later step's status, except that "not handled" after a pass stays a
// pass.
inline uint32_t QVMessageStatusKeepPass(uint32_t earlier, uint32_t later)
{
    return earlier == kQVExecStatusPass && later == kQVExecStatusNotHandled
        ? static_cast<uint32_t>(kQVExecStatusPass)
        : later;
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

// What a wrapped script's run does besides running its handler.
enum QVWrappedRunFlags : uint8_t {
    kQVWrappedRunPlain = 0,
    // Error dialogs stay locked while the handler runs, so that its errors
    // reach only the caller.
    kQVWrappedRunLockErrorDialogs = 1 << 0,
    // The run counts as a use of the object's script: handler lists its
    // script leaves behind meanwhile are kept until it ends.
    kQVWrappedRunUsesScript = 1 << 1,
};

// Text run as the one handler of a script of its own:
// "on <name> <parameter names>\n<body>\nend <name>\n".
struct QVWrappedScript {
    const char* handler_name = "message";
    const char* parameter_names = ""; // comma-separated, or none
    QVStringRef body = nullptr;
    QVParameter* arguments = nullptr;
    uint8_t flags = kQVWrappedRunPlain; // QVWrappedRunFlags
};

// Compiles the wrapped script quietly into a handler list of the object's
// own, runs its handler with the arguments and deletes the list. The
// handler's status, or none when the script does not compile; the parse
// errors are cleared either way.
std::optional<uint32_t> QVObjectRunWrappedScript(QVObject& object, const QVWrappedScript& script);
