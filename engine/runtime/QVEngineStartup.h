// The engine's life cycle: start-up from the command line (options, the
// "$N" globals, the engine objects, the screen, the standalone step), one
// run-loop iteration, and the ordered shutdown.
#pragma once

#include "QVBase.h"

#include <stdint.h>

class QVDispatcher;

// What the process entry hands to start-up.
struct QVEngineParameters {
    int32_t argumentCount;
    // argumentCount entries; element 0 is the program path.
    char** arguments;
    // NAME=value entries ended by a null entry; null for none.
    char** environment;
    // The application folder, or null to take the folder of the engine path.
    QVStringRef applicationFolder { nullptr };
    // Stored for the screen: the native window that engine windows belong
    // to, or null.
    void* (*parentWindowCallback)() { nullptr };
};

// Start-up, in order: the engine globals and names, the command-line
// options and arguments, then QVGlobalsInitialize. False when start-up
// failed (a bad option has been reported on the standard error stream); the
// process then ends without QVGlobalsFinalize.
bool QVEngineInitialize(const QVEngineParameters& parameters);
// The engine objects: error lists, result variables, environment, the
// deletion pools, the dispatcher, the screen, the extension step and then
// the standalone start-up.
bool QVGlobalsInitialize(int32_t argument_count, char** arguments, char** environment);
// Makes the global "$N" for the next argument counter and keeps the string
// among the stacks to open.
bool QVEngineAddArgument(QVStringRef argument);
// Stores the path of the module that holds the engine's code.
void QVEngineLocateSelf();
// Gives the engine module the screen's run-loop actions and the
// notification queue (start-up does; QVGlobalsFinalize takes them back).
void QVEngineInstallRunloopServices();
// One iteration of the main loop. False when the engine shut itself down
// because nothing is left open; the quit flag is then set.
bool QVEngineRunLoopIteration();
// Deletes the objects waiting in the current deletion pool (bit 2) and does
// the pending redraw (bit 0) for the bits of the mask; the pending-work word.
uint32_t QVEngineFlushPending(uint32_t mask);
// Frees what start-up made, in reverse order; the exit code.
int32_t QVGlobalsFinalize();

// The engine's path and folder (lent; null before start-up).
QVStringRef QVEngineGetPath();
QVStringRef QVEngineGetFolder();
// The command name and the array of the arguments after it (keyed 1, 2,
// ...) as the scripts see them; lent, null outside a run.
QVStringRef QVEngineGetScriptCommandName();
QVArrayRef QVEngineGetScriptArguments();
// The display name and visual id the options stored.
const char* QVEngineGetDisplayName();
uint32_t QVEngineGetVisualId();
void* (*QVEngineGetParentWindowCallback())();

// The standalone start-up: the last step of QVGlobalsInitialize, run on the
// dispatcher after the extension step. It answers 0 when it succeeded; any
// other status makes start-up fail. Without one set, the step succeeds and
// opens nothing. The project capsule's reader sets it before start-up.
typedef uint32_t (*QVStandaloneStartupFunction)(QVDispatcher& dispatcher);
void QVEngineSetStandaloneStartup(QVStandaloneStartupFunction startup);
