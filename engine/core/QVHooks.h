// The hook registry through which an embedding may offer handlers to the
// engine. Nothing registers a hook in this program, so every query answers
// false; the parser still asks, so that a registered hook would be honoured.
#pragma once

#include "QVBase.h"

// True when a registered hook of kind 0 provides a handler of that name.
bool QVHookRecognizesHandler(QVNameRef name);
