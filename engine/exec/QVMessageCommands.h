// The built-in library's message commands: send, call, dispatch, send in a
// time and cancel, the front-script and back-script lists, the stacks in
// use, quit, and the message and error-dialog locks. Each operation takes the
// execution context first and reports failure through it.
#pragma once

#include "QVDirectGlobal.h"
#include "QVExecContext.h"
#include "QVScriptForward.h"

#include "QVObject.h"
#include "QVObjectHandle.h"

#include "QVBase.h"

#include <stdint.h>

// The delay units of "send ... in": the function ids of their words.
enum : uint32_t {
    kQVDelayUnitMilliseconds = 129,
    kQVDelayUnitSeconds = 192,
    kQVDelayUnitTicks = 237,
};

// Splits message text into its name (up to the first white space) and a
// chain of parameters, each evaluated in the context or kept as its literal
// text. The name and the chain are the caller's (QVParameterChainDelete).
bool QVEngineParseMessageText(
    QVExecContext& context, QVStringRef text, QVNameRef& r_name, QVParameter*& r_parameters);

// "send" and "call": the message goes along the receiver's message path
// (the given object, else the context's object); "send" makes the receiver's
// stack the default stack while it runs. A message nobody handles runs as a
// statement in the receiver. Error 529.
void QVEngineSendMessage(QVExecContext& context, QVStringRef message, QVObject* target);
void QVEngineCallMessage(QVExecContext& context, QVStringRef message, QVObject* target);
// "send script": the text runs as a handler body in the receiver.
void QVEngineSendScript(QVExecContext& context, QVStringRef script, QVObject* target);
// "dispatch": handler kind 1 (command) or 2 (function); "it" becomes
// "handled", "passed", "unhandled" or empty. Errors 240 and 675.
void QVEngineDispatchMessage(QVExecContext& context, uint32_t kind, QVNameRef name,
    QVObject* target, QVParameter* parameters);
// "send ... in": queues the message for now plus the delay in the unit; its
// id goes into the result. Error 807.
void QVEngineSendInTime(
    QVExecContext& context, QVStringRef message, QVObject* target, double delay, uint32_t unit);
// "cancel": 0 does nothing.
void QVEngineCancelMessage(QVExecContext& context, uint32_t id);
// "pendingmessages": one line per queued message.
bool QVEngineGetPendingMessages(QVExecContext& context, QVStringRef& r_text);

// "do" ... "as" language: the platform's script host runs the text, when the
// "doalternate" category allows it (error 697 at line 0, column 0).
void QVEngineRunAlternateScript(QVExecContext& context, QVStringRef script, QVStringRef language);
// "alternatelanguages": newline-separated, empty when the category is
// restricted. A new reference.
bool QVEngineGetAlternateLanguages(QVExecContext& context, QVStringRef& r_languages);

// Program messages: not supported on this platform; each puts "not
// supported" into the result ("request" leaves "it" empty). Errors 529 and
// 681 come first.
void QVEngineSendToProgram(QVExecContext& context, QVStringRef message, QVStringRef program,
    QVStringRef event, bool reply);
void QVEngineReplyToMessage(
    QVExecContext& context, QVStringRef value, QVStringRef keyword, bool is_error);
void QVEngineRequestFromMessage(QVExecContext& context, uint32_t kind);
void QVEngineRequestFromProgram(QVExecContext& context, QVStringRef what, QVStringRef program);

// Front and back scripts. Insert parses the object's script first (error
// 265) and puts one entry for it at the head of the list.
void QVEngineInsertScript(QVExecContext& context, QVObject* object, bool front);
void QVEngineRemoveScript(QVExecContext& context, QVObject* object, bool front);
void QVEngineRemoveAllScripts(QVExecContext& context, bool front);
// Newline-separated long ids of the live entries, in list order.
bool QVEngineGetFrontScripts(QVExecContext& context, QVStringRef& r_text);
bool QVEngineGetBackScripts(QVExecContext& context, QVStringRef& r_text);

// The message path's passes through the lists: each live entry's Handle in
// order; the first status other than 8 and 10 ends the walk, and 8 wins over
// a later 10. 10 when no entry handles it.
// Gives the listing of available handlers the script lists and the
// library stacks.
void QVMessageListsInstallPathLists();
// Set while the front-script list holds an entry, live or marked removed:
// every message asks before it walks the list.
extern QV_DIRECT_GLOBAL uint8_t g_frontScriptsListed;
QVExecStatus QVUtilWalkFrontScripts(QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
inline QVExecStatus QVUtilSendToFrontScripts(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    if (g_frontScriptsListed == 0) return kQVExecStatusNotHandled;
    return QVUtilWalkFrontScripts(kind, name, parameters);
}
QVExecStatus QVUtilSendToBackScripts(QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
// The same over the stacks in use, the newest first (the dispatcher's step).
QVExecStatus QVUtilSendToLibraryStacks(QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
// Takes an object out of both lists and the stacks in use (before it is
// deleted).
void QVMessageListsForgetObject(QVObject* object);
// Unlinks the entries marked removed (between iterations, never while a
// message walks the lists).
void QVFrontScriptsPurge();
// Empties the lists and the stacks in use (shutdown).
void QVMessageListsFinalize();

// "start using" and "stop using": the stacks in use, newest last. Start
// sends "libraryStack", stop "releaseStack". Errors 568 and 845.
void QVEngineStartUsingStack(QVExecContext& context, QVObject* stack);
void QVEngineStartUsingStackByName(QVExecContext& context, QVStringRef name);
void QVEngineStopUsingStack(QVExecContext& context, QVObject* stack);
void QVEngineStopUsingStackByName(QVExecContext& context, QVStringRef name);
// Newline-separated short names, the newest first.
bool QVEngineGetStacksInUse(QVExecContext& context, QVStringRef& r_text);
uint32_t QVEngineGetStacksInUseCount();
QVObject* QVEngineGetStackInUse(uint32_t index);

// "quit": "shutDownRequest" then "shutDown" to the default stack's current
// card; a handler of the first that does not pass stops the quit.
void QVEngineQuit(QVExecContext& context, int32_t exit_code);

// The locks. They are flags, not counters.
void QVEngineLockMessages(QVExecContext& context);
void QVEngineUnlockMessages(QVExecContext& context);
void QVEngineLockErrorDialogs(QVExecContext& context);
void QVEngineUnlockErrorDialogs(QVExecContext& context);
// The object whose script locked error dialogs, to which a pending error is
// reported instead; none while the lock is off.
QVObject* QVEngineGetErrorDialogObject();

// "breakpoint": the screen's queued callbacks, then "traceBreak".
void QVEngineBreakpoint(QVExecContext& context, uint16_t line, uint16_t column);
// Whether the handler that called this one ("debugdo" runs there) is in a
// stack whose scripts may be inspected; true when there is none.
bool QVEngineCallerScriptsAccessible(QVExecContext& context);
