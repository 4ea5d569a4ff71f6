// The debugger context: the hooks through which a debugger written as a
// script follows execution. The engine keeps the trace settings, the
// breakpoints and the watched variables, and sends "trace", "traceBreak",
// "traceError", "updateVariable", "traceDone" and "msgchanged" to the object
// whose script is running. Everything here runs on the main thread.
#pragma once

#include "QVDirectGlobal.h"
#include "QVExecValue.h"
#include "QVScriptForward.h"

#include "QVObjectHandle.h"

#include "QVBase.h"

#include <stdint.h>

// "traceuntil" and "debugcontext" when they are not set.
constexpr uint32_t kQVDebuggerNoTraceUntil = 65535;
constexpr uint16_t kQVDebuggerNoContext = 65535;

// The trace settings (the global properties of the same names).
extern QV_DIRECT_GLOBAL uint8_t QVDebuggerTraceMode; // send "trace" before statements
extern uint32_t QVDebuggerTraceUntil; // "traceuntil"
extern uint8_t QVDebuggerTraceReturn; // "tracereturn": 0 keeps execution waiting
extern uint8_t QVDebuggerTraceAbort; // "traceabort": unwind after the message
extern uint32_t QVDebuggerTraceDelay; // "tracedelay": stored for the scripts
extern QVObjectHandle QVDebuggerTraceStack; // "tracestack"
// Sets "tracestack" (null clears it). Every call site looks its handler up
// again: one on the caller's path is called directly only while no trace
// stack is set.
void QVDebuggerSetTraceStack(QVObject* stack);
extern uint16_t QVDebuggerDebugContext; // "debugcontext"
// Set while "traceError" is being sent.
extern uint8_t QVDebuggerInError;

// Set while the breakpoint list holds at least one entry; the debugger keeps
// it in step with the list.
extern QV_DIRECT_GLOBAL uint8_t QVDebuggerHasBreakpoints;

// True while trace mode is on or at least one breakpoint exists. The
// statement loops ask before every statement, so it stays inline: two flag
// loads and no call when no debugger is at work.
inline bool QVDebuggerIsActive()
{
    return (QVDebuggerTraceMode | QVDebuggerHasBreakpoints) != 0;
}

// Hooks of the statement loops and the retried evaluations.

// Before each statement while the debugger is active, and at the first and
// last line of each handler: sends "trace" in trace mode, otherwise
// "traceBreak" for each breakpoint on the line in this object.
void QVDebuggerCheckLine(QVExecContext& context, uint16_t line, uint16_t column);
// A failed statement or evaluation: sends "traceError" unless one is already
// being sent. True asks the caller to retry.
bool QVDebuggerBreakOnError(
    QVExecContext& context, uint16_t line, uint16_t column, uint32_t error);
// Lets errors be recorded again after a "traceError" silenced them; the end
// of each top-level run calls it.
void QVDebuggerEndRun();
// The "breakpoint" statement.
void QVDebuggerBreakpointStatement(QVExecContext& context, uint16_t line, uint16_t column);
// Sends "traceDone"; the message path calls it when a handler of the
// "tracestack" that switched trace mode on ends.
void QVDebuggerTraceDone(QVExecContext& context);

// Watched variables: the variable change hook calls this after a change
// when watch checking is on. The first watch that matches the variable (its
// name, whether it is a global, the context's object and handler) sends
// "updateVariable" when its condition holds; a condition that fails leaves
// status 0 with error 831. Every change of a variable asks whether any
// watch exists, so the answer is a flag kept in step with the list.
extern QV_DIRECT_GLOBAL uint8_t QVDebuggerWatchesSet;
inline bool QVDebuggerHasWatches()
{
    return QVDebuggerWatchesSet != 0;
}
void QVDebuggerCheckWatches(
    QVExecContext& context, QVNameRef variable_name, bool is_global, const QVExecValue& value);
// Send "updateVariable" with the context's line, the name and a copy of the
// value.
void QVDebuggerUpdateVariable(QVExecContext& context, const QVExecValue& value, QVNameRef name);
void QVDebuggerUpdateVariableValue(QVExecContext& context, QVValueRef value, QVNameRef name);

// The message box variable's change hook: "msgchanged" to the context's
// object (or the default stack); when nobody handles it the text goes, as
// a line, to the engine's output stream (QVEngineSetOutputStream), which
// stands in for the debug output too. A change made while "msgchanged" is
// being sent is written out without a second message. A long text is
// written a piece at a time; false, with the out-of-memory error pending,
// when memory ran out before all of it was written.
bool QVDebuggerPutMessageBox(QVExecContext& context, QVStringRef text);

// Sends a debugger message with the handler's name, the line, the column
// and, for an error (error above 0), the error list's text, else the text
// when it is not empty.
void QVDebuggerSendTrace(QVExecContext& context, QVNameRef message, uint16_t line,
    uint16_t column, uint32_t error, QVStringRef text);
// Sends the message to the context's object with the debugger's state
// around it, then waits while "tracereturn" is 0. Answers the status.
QVExecStatus QVDebuggerSendMessage(
    QVExecContext& context, QVNameRef message, QVParameter* parameters);

// The "breakpoints" and "watchedvariables" properties. The setters replace
// every entry; the getters give new strings.
void QVDebuggerSetBreakpoints(QVExecContext& context, QVStringRef text);
bool QVDebuggerGetBreakpoints(QVExecContext& context, QVStringRef& r_text);
// With an object: drops its breakpoints and those of dead objects; with
// null: all of them.
void QVDebuggerClearBreakpoints(QVObject* object);
void QVDebuggerSetWatchedVariables(QVExecContext& context, QVStringRef text);
bool QVDebuggerGetWatchedVariables(QVExecContext& context, QVStringRef& r_text);
void QVDebuggerClearWatchedVariables();

// Forgets every breakpoint and watch and resets the settings (shutdown).
void QVDebuggerFinalize();
