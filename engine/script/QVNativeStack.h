// The script engine's guards against exhausting the native stack. Parsing
// nested statements and expressions, evaluating expression trees and running
// nested blocks all recurse; a hostile script can nest them deeper than the
// stack holds, so each recursion asks here first and fails with a numbered
// error instead of overflowing.
#pragma once

#include <stdint.h>

// Bytes of native stack a parse, an evaluation or a run of nested statements
// may use, measured as the message path's recursion check measures. The
// engine runs on an 8 MB stack; what is left above the budget holds the
// deepest single step below a guard (a leaf operation and its callees, with
// the larger frames of a sanitizer build).
constexpr uint64_t kQVScriptNativeStackBudget = 6u * 1024u * 1024u;

// True when the native stack has grown past the budget: the caller fails
// with the parser's or the evaluator's depth error.
bool QVScriptNativeStackExhausted();

// True when the recursion check is on and the native stack has grown past the
// recursion limit: the caller fails with the recursion limit's error (2), as
// a handler call there would.
bool QVScriptRecursionLimitReached();

// The recursion limit's error number in the execution error list.
constexpr uint32_t kQVExecErrorRecursionLimit = 2;
