// Engine start-up from the command line, one run-loop iteration, and
// shutdown.
#pragma once

#include "QVBase.h"

#include <stdint.h>

struct QVEngineParameters {
    int32_t argumentCount;
    char** arguments;
    char** environment;
};

// False when start-up failed (a bad option has been reported on the
// standard error stream).
bool QVEngineInitialize(const QVEngineParameters& parameters);
// Makes the global "$N" for the next argument counter and keeps the string
// among the stacks to open.
bool QVEngineAddArgument(QVStringRef argument);
// False when the engine shut itself down because nothing is left open; the
// quit flag is then set.
bool QVEngineRunLoopIteration();
// Frees what start-up made; the exit code.
int32_t QVEngineFinalize();
