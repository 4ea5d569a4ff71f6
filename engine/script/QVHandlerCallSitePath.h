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
    // The trace stack is tested before "traceReturn": that is on unless a
    // script turns it off, while the trace stack is mostly not set.
    // The two counts are tested together, with one compare.
    return context.GetObject()->GetBehavior() == nullptr
        && (g_changedScriptCount | g_dynamicPath) == 0 && !QVNativeStackPastRecursionLimit()
        && (QVDebuggerTraceStack.GetObject() == nullptr || QVDebuggerTraceReturn == 0);
}
