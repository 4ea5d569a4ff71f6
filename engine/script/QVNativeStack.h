// The script engine's guards against exhausting the native stack. Parsing
// nested statements and expressions, evaluating expression trees and running
// nested blocks all recurse; a hostile script can nest them deeper than the
// stack holds, so each recursion asks here first and fails with a numbered
// error instead of overflowing.
#pragma once

#include "QVLayerServices.h"

#include <stdint.h>

// Bytes of native stack a parse, an evaluation or a run of nested statements
// may use, measured from where the outermost message (or the running
// start-up or run-loop step) marked the stack's base.
constexpr uint64_t kQVScriptNativeStackBudget = kQVNativeStackBudget;

// True when the native stack has grown past the budget: the caller fails
// with the parser's or the evaluator's depth error. The stack grows down, so
// a frame below the floor is past it (no frame is below a floor of 0).
inline bool QVScriptNativeStackExhausted()
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < g_nativeStackFloor;
}

// True when the recursion check is on and the native stack has grown past the
// recursion limit: the caller fails with the recursion limit's error (2), as
// a handler call there would.
bool QVScriptRecursionLimitReached();

// The recursion limit's error number in the execution error list.
constexpr uint32_t kQVExecErrorRecursionLimit = 2;
