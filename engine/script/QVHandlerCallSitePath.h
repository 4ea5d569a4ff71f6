// The test a call of a handler on the caller object's path makes before it
// calls the handler directly, inline where the calls are made.
#pragma once

#include "QVHandlerCallSite.h"

#include "QVDebugger.h"

#include "QVEngineUtil.h"
#include "QVLayerServices.h"
#include "QVObject.h"

inline bool QVHandlerCallSite::PathStaysQuiet(const QVExecContext& context)
{
    // The two counts are tested together, with one compare. A trace stack
    // is not tested here: setting one makes a new generation, and the
    // lookup finds no handler on the path while one is set.
    return context.GetObject()->GetBehavior() == nullptr
        && (g_changedScriptCount | g_dynamicPath) == 0 && !QVNativeStackPastRecursionLimit();
}
