// The script engine's guards against exhausting the native stack. Parsing
// nested statements and expressions, evaluating expression trees and running
// nested blocks all recurse; a hostile script can nest them deeper than the
// stack holds, so each recursion asks here first and fails with a numbered
// error instead of overflowing.
#pragma once

#include "QVLayerServices.h"

#include <stdint.h>

// True when the native stack has grown past the budget (kQVNativeStackBudget
// below where the outermost message, or the running start-up or run-loop
// step, marked its base): the caller fails
// with the parser's or the evaluator's depth error. The stack grows down, so
// a frame below the floor is past it (no frame is below a floor of 0).
// The stack pointer is read as it is: the frame's address would make every
// function that asks keep a frame pointer.
inline bool QVScriptNativeStackExhausted()
{
#if defined(__x86_64__)
    // One compare of the pointer with the floor, its carry the answer.
    bool below;
    asm("cmp %1, %%rsp" : "=@ccb"(below) : "m"(g_nativeStackFloor));
    return below;
#else
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < g_nativeStackFloor;
#endif
}
