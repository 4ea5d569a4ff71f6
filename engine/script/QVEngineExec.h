// The built-in library's operations for calling handlers by name, running
// script text, "return", and the output hook. Each takes the execution
// context first and reports failure through it.
#pragma once

#include "QVDirectGlobal.h"
#include "QVExecContext.h"
#include "QVScriptForward.h"

#include "QVObjectHandle.h"

#include "QVBase.h"

#include <stdint.h>
#include <stdio.h>

// The contexts of the calls in progress, innermost last; at most this many
// are recorded.
constexpr uint16_t kQVEngineContextStackLimit = 100;

// The stack itself; every handler call pushes and pops, so these stay inline.
// The count is of the contexts pushed, recorded or not: the slot past the
// limit takes those past it, which are not recorded, so that neither a push
// nor a pop tests anything; no reader looks past the limit.
extern QV_DIRECT_GLOBAL QVExecContext* g_engineContexts[kQVEngineContextStackLimit + 1];
extern QV_DIRECT_GLOBAL uint32_t g_engineContextCount;

// Records the context when fewer than the limit are stored. Only these two
// change the count, so a push's pop always finds it above zero.
inline void QVEngineContextPush(QVExecContext& context)
{
    uint32_t count = g_engineContextCount;
    g_engineContexts[count < kQVEngineContextStackLimit ? count : kQVEngineContextStackLimit]
        = &context;
    g_engineContextCount = count + 1;
}
inline void QVEngineContextPop()
{
    g_engineContextCount -= 1;
}
// The recorded contexts: at most the limit.
uint16_t QVEngineContextDepth();
// The recorded context at the index (0 the outermost), or null past the end.
QVExecContext* QVEngineContextAt(uint16_t index);

// A weak handle to the object of the handler call in progress, or none.
QVObjectHandle QVExecGetCurrentCallObject();

// Whether the call site already looked up the running script's own handler
// (the handler it passes, or none), or the call looks it up itself.
enum class QVHandlerBinding : uint8_t { Unbound, Bound };
// Whether a call that nobody handles is left, without an error, for the
// engine's message hooks to take.
enum class QVOfferToHooks : uint8_t { No, Yes };

// Calls the handler of that name: with the handler bound at parse time, or
// else the running script's handler, or the object's message path. The
// status goes into the context (1, 4 and 8 become 1); a function's value
// travels through the result. Errors 240, 572/573 (command) and 220/219
// (function); an unhandled call offered to the hooks leaves status 10
// instead.
void QVEngineCallHandler(QVExecContext& context, QVHandlerBinding binding, QVScriptHandler* handler,
    QVParameter* parameters, QVNameRef name, uint16_t line, uint16_t column, QVOfferToHooks hooks,
    bool is_function);
// What a call's path does with its arguments before the handler runs: each
// that names a variable is bound to the caller's variable, every other
// evaluated. False, with the error recorded, when one fails.
bool QVEnginePrepareParameters(QVExecContext& context, QVParameter* parameters, uint32_t error);
// Adds the entry that names a failed handler's object (error 353 with the
// object's long id) to the execution errors.
void QVEngineNoteHandlerFailed(QVObject& holder);

// "do": the text runs as statements in the context. "debugdo": in the
// context below the current one (error 778 when there is none).
void QVEngineRunScriptText(
    QVExecContext& context, QVStringRef text, uint16_t line, uint16_t column);
void QVEngineRunScriptInCaller(
    QVExecContext& context, QVStringRef text, uint16_t line, uint16_t column);

// The three forms of "return": "the result" becomes the value with kind 0, 1
// (for value) or 2 (for error).
void QVEngineReturn(QVExecContext& context, QVValueRef value);
void QVEngineReturnForValue(QVExecContext& context, QVValueRef value);
void QVEngineReturnForError(QVExecContext& context, QVValueRef value);

// Output kinds of the output hook.
enum QVOutputKind : uint32_t {
    kQVOutputMessageBoxInto = 1,
    kQVOutputMessageBoxAfter = 2,
    kQVOutputMessageBoxBefore = 3,
    kQVOutputDefault = 4,
    kQVOutputBinary = 5,
    kQVOutputHeader = 6,
    kQVOutputNewHeader = 7,
    kQVOutputContent = 8,
    kQVOutputMarkup = 9,
};

// Writes the value to the message box (kinds 1 to 4); the server kinds are
// refused (false), which callers report as error 467.
// The message box's change hook writes its whole text as a line to the
// output stream when no "msgchanged" handler takes it: the standard output,
// or the stream set here (null: the standard output again).
bool QVEngineWriteOutput(QVExecContext& context, QVOutputKind kind, QVValueRef value);
void QVEngineSetOutputStream(FILE* stream);
FILE* QVEngineGetOutputStream();
