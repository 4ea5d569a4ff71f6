// The message path: how a message sent to an object reaches its handler, its
// owners and finally the dispatcher, and how an object's script is compiled
// and one of its handlers run.

#include "QVObject.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVMessagePath.h"
#include "QVNativeText.h"
#include "QVParentScript.h"
#include "QVScreen.h"
#include "QVStack.h"
#include "QVStackFile.h"
#include "QVWrappedScript.h"

#include "QVMessageCommands.h"

#include "QVDebugger.h"
#include "QVEngineExec.h"

#include "QVExecContext.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVVariable.h"

#include "QVAutoValue.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The native stack position from which the recursion check measures: the
// running start-up or iteration frame's marker, else the outermost message.
const char* s_stackMarker = nullptr;
const char* s_stackBase = nullptr;
uint32_t s_messageDepth = 0;
// Errors nobody handled, reported or sent as "errorDialog", so far.
uint32_t s_unhandledErrors = 0;

// Called when a handler of the object has ended: once none runs any more,
// the lists its script left behind can go.
void ScriptUseEnded(const QVObject& object)
{
    if (QVObjectHasRetiredHandlerLists() && object.GetScriptDepth() == 0)
        QVObjectFreeRetiredHandlerLists(const_cast<QVObject*>(&object));
}

// Writes the report of an error nobody handled without a user interface:
// the line that gives the first error's position and the object the message
// went to, then a line with what failed: the error's number, the handler in
// which it began and the long name of the object whose script holds it
// (without the file name, which the error output already shows).
void ReportUnhandledError(const QVObject& object)
{
    uint16_t line = 0;
    uint16_t column = 0;
    QVExecutionErrors().GetFirstPosition(&line, &column);
    const char* command = QVMessagePathGetCommandName();
    fprintf(stderr, "%s: Script execution error at line %d, column %d in %s\n", command, line,
        column, QVUtilObjectNameText(object, kQVNameFormName).c_str());

    uint32_t code = QVExecutionErrors().GetFirstCode();
    std::string what = code != 0 ? "error " + std::to_string(code) : std::string("thrown error");
    QVObject* holder = QVExecutionErrorsGetFailingObject();
    if (holder == nullptr) holder = QVErrorObject.GetObject();
    if (holder == nullptr) holder = const_cast<QVObject*>(&object);
    std::string where = QVUtilObjectNameText(*holder, kQVNameFormLongNameWithoutFile);
    QVNameRef handler = QVExecutionErrorsGetFailingHandler();
    std::string handler_text;
    if (handler != nullptr && QVUtilNativeText(QVNameGetString(handler), handler_text))
        fprintf(stderr, "%s:   %s in handler \"%s\" of %s\n", command, what.c_str(),
            handler_text.c_str(), where.c_str());
    else
        fprintf(stderr, "%s:   %s in %s\n", command, what.c_str(), where.c_str());
}

} // namespace

uint32_t QVMessagePathUnhandledErrorCount()
{
    return s_unhandledErrors;
}

void QVMessagePathReportUnhandledError(const char* place, uint16_t lines_before)
{
    uint16_t line = 0;
    uint16_t column = 0;
    QVExecutionErrors().GetFirstPosition(&line, &column);
    if (line > lines_before) line = uint16_t(line - lines_before);
    const char* command = QVMessagePathGetCommandName();
    fprintf(stderr, "%s: Script execution error at line %d, column %d in %s\n", command, line,
        column, place);
    uint32_t code = QVExecutionErrors().GetFirstCode();
    std::string what = code != 0 ? "error " + std::to_string(code) : std::string("thrown error");
    fprintf(stderr, "%s:   %s in %s\n", command, what.c_str(), place);
}

namespace {

// An error nobody handled, once the message that failed has ended: written
// to the error output without a user interface, else sent as "errorDialog".
void ReportOrSendErrorDialog(QVObject& object)
{
    s_unhandledErrors++;
    if (g_noUserInterface != 0) {
        ReportUnhandledError(object);
        QVExecutionErrors().Clear();
        return;
    }
    // Windows that no one watches: the error output says it too, since no
    // one sees the dialog.
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr && !screen->UserCanAnswer()) ReportUnhandledError(object);
    object.SendErrorDialog();
}

} // namespace

void QVEngineSetNativeStackMarker(const void* marker)
{
    s_stackMarker = static_cast<const char*>(marker);
    QVNativeStackSetBase(s_stackMarker != nullptr ? s_stackMarker : s_stackBase);
}

uint64_t QVEngineNativeStackDepth()
{
    return QVNativeStackDepth();
}

namespace {

// Whether the default stack is the cell's object (none for no cell).
inline bool IsDefaultStack(const QVObjectProxy* cell)
{
    return g_defaultStack.GetObject() == (cell != nullptr ? cell->GetObject() : nullptr);
}

} // namespace

// What a message sets while it is handled (the target, the default stack,
// the error lists of the outermost message) and what it puts back when it
// ends. Only a script, an engine default or a front script can see them, so
// they are set when the first of these is about to run: most engine events
// are answered by an empty handler or by nobody, and set nothing at all.
struct QVMessageSetup {
    QVObject* object;
    bool change_defaults;
    bool sent;
    bool outermost;
    bool ready;
    // Set, and read, only once the message is set up.
    QVObjectProxy* saved_default;
    QVObjectProxy* self_cell;
    QVObjectProxy* saved_target;
    QVObjectProxy* sent_stack;
};

namespace {

// Sets what the waiting message sets, as its start would have.
void SetUpWaitingMessage()
{
    QVMessageSetup& state = *g_waitingMessageSetup;
    g_waitingMessageSetup = nullptr;
    state.ready = true;
    state.sent_stack = nullptr;
    state.saved_target = nullptr;
    // The outermost message reports its own errors: none of an earlier run
    // (a start-up script that failed, a caught error) is left to give the
    // report its position.
    if (state.outermost) QVExecutionErrors().Clear();
    // The default stack to put back, held: the message's scripts may set
    // another one and let this one go.
    state.saved_default = g_defaultStack.GetProxy();
    if (state.saved_default != nullptr) state.saved_default->Retain();
    // One hold on the object's cell for the whole message, which the target
    // keeps while it is this object.
    state.self_cell = state.object->GetProxy();
    if (state.self_cell != nullptr) state.self_cell->Retain();
    if (!state.change_defaults) return;
    // A sent message puts the default back only while its own stack is
    // still the default (an object outside any stack counts the default as
    // its own), so that stack is held to be compared at the end.
    const QVObject* own_stack = state.object->FindOwnStack();
    QVObjectProxy* stack = own_stack != nullptr ? own_stack->GetProxy() : state.saved_default;
    if (stack != nullptr && stack->IsValid()) g_defaultStack.SetProxy(stack);
    if (state.sent && stack != nullptr) {
        state.sent_stack = stack;
        state.sent_stack->Retain();
    }
    state.saved_target = g_currentTarget.Exchange(state.self_cell);
}

// Puts back what the message set, once it was set; answers the status,
// which is normal when the message's own object went away on the way.
QVExecStatus EndMessage(QVMessageSetup& state, QVExecStatus status)
{
    if (!state.ready) {
        if (g_waitingMessageSetup == &state) g_waitingMessageSetup = nullptr;
        return status;
    }
    QVObjectProxy* self_cell = state.self_cell;
    if ((self_cell == nullptr || !self_cell->IsValid()) && status != kQVExecStatusError)
        status = kQVExecStatusNormal;
    // Most messages leave the default stack as they found it.
    QVObjectProxy* saved_default = state.saved_default;
    if (g_defaultStack.GetProxy() != saved_default && saved_default != nullptr
        && saved_default->IsValid()
        && (!(state.sent && state.change_defaults) || IsDefaultStack(state.sent_stack)))
        g_defaultStack.SetProxy(saved_default);
    if (saved_default != nullptr) saved_default->Release();
    if (state.sent_stack != nullptr) state.sent_stack->Release();
    // The target goes back, and the hold it took over with this object's
    // cell is dropped with whatever cell it holds now.
    QVObjectProxy* released
        = state.change_defaults ? g_currentTarget.Exchange(state.saved_target) : self_cell;
    if (released != nullptr) released->Release();
    return status;
}

} // namespace

namespace {

// A handler with no statements, for a message without parameters and with
// no debugger or trace to see it, changes nothing but "the result": no
// frame, context or hold on its object is needed, as nothing can run that
// would delete it.
inline bool RunsWithoutContext(const QVScriptHandler& handler, const QVParameter* parameters)
{
    return parameters == nullptr && handler.RunsWithoutFrame() && !QVDebuggerIsActive()
        && (QVDebuggerTraceReturn == 0 || QVDebuggerTraceStack.GetObject() == nullptr);
}

// The empty handler's run where "the result" has a variable to empty or
// retired lists wait for the script's use to end: out of line, so that the
// common run calls nothing and needs no frame.
__attribute__((noinline)) QVExecStatus RunWithoutContextAndEndUse(const QVObject& holder)
{
    QVExecStatus status = QVScriptHandler::RunWithoutStatements();
    if (QVExitToTopFlag != 0) status = kQVExecStatusExitToTop;
    ScriptUseEnded(holder);
    return status;
}

inline QVExecStatus RunWithoutContext(const QVObject& holder)
{
    if (g_execResultVariable != nullptr || QVObjectHasRetiredHandlerLists())
        return RunWithoutContextAndEndUse(holder);
    QVScriptHandler::StartResult();
    return QVExitToTopFlag != 0 ? kQVExecStatusExitToTop : kQVExecStatusNormal;
}

// The handler an object's own compiled list gives for the message, when
// that list alone decides: no behaviour, and no script waiting for a
// recompile. Unknown otherwise.
inline QVScriptHandlerList::Quick FindOwnHandler(const QVParentScriptUse* behavior,
    QVScriptHandlerList* list, QVHandlerKind kind, QVNameRef name, QVScriptHandler*& r_handler)
{
    if (behavior != nullptr || list == nullptr || g_changedScriptCount != 0)
        return QVScriptHandlerList::Quick::Unknown;
    return list->QuickFindHandler(kind, name, r_handler);
}

// Whether a handler found runs here without a frame: empty, and with room
// left below the recursion limit.
inline bool AnswersWithoutContext(const QVScriptHandler& handler, const QVParameter* parameters)
{
    return RunsWithoutContext(handler, parameters) && !QVNativeStackPastRecursionLimit();
}

} // namespace

// The object whose own compiled list answers the message at once with a
// handler that needs no context, on a way that sets up nothing: the
// object itself when its class hands the message straight to its path, or
// the owner an object with nothing to run hands it to. Null when the
// message must take its whole way; the tests are the path's own, in the
// order the way meets them.
inline __attribute__((always_inline)) QVObject* QVObject::EmptyAnswerer(QVNameRef name)
{
    QVObject* answerer = this;
    if ((m_classFlags & kQVClassFlagCard) != 0) {
        if (!HasNothingToRun()) return nullptr;
        answerer = static_cast<QVCard*>(this)->IdleMessageOwner();
        if (answerer == nullptr) return nullptr;
    }
    QVScriptHandler* handler = nullptr;
    if ((answerer->m_classFlags & kQVClassFlagHandlesOnPath) == 0
        || FindOwnHandler(answerer->m_behavior, answerer->m_handlerList, kQVHandlerKindMessage,
               name, handler)
            != QVScriptHandlerList::Quick::Found
        || handler->IsPrivate() || !AnswersWithoutContext(*handler, nullptr))
        return nullptr;
    // The passing object forgets its handler bits, as it does on the way.
    if (answerer != this) m_handlerBits = 0;
    return answerer;
}

QVExecStatus QVObject::PathMessage(QVNameRef name, QVParameter* parameters,
    QVMessageDefaults defaults, QVMessageOrigin origin, QVMessageDelivery delivery)
{
    bool sent = origin == QVMessageOrigin::Sent;
    bool forced = delivery == QVMessageDelivery::Forced;
    if (g_messageLock != 0 || QVExitToTopFlag != 0
        || (m_stateFlags & kQVObjectStateMessagesBlocked) != 0 || !m_parent.IsValid())
        return kQVExecStatusNotHandled;
    // The browse tool does not deliver engine events to a disabled object.
    if ((m_flags & kQVObjectFlagDisabled) != 0 && !sent && !forced) return kQVExecStatusNotHandled;
    // A message that waits to be set up is set up before another begins.
    ReadyMessage();

    char marker = 0;
    bool outermost = s_messageDepth++ == 0;
    if (outermost) {
        s_stackBase = &marker;
        if (s_stackMarker == nullptr) QVNativeStackSetBase(s_stackBase);
    }
    QVScreen* screen = QVScreenGet();
    bool aborted = screen != nullptr && screen->CheckAbortKey();
    // Most engine events reach an empty handler of the object or of its
    // card's stack, or nobody: an empty one answers here, with nothing set
    // up, as it would at the end of the whole way.
    if (!aborted && parameters == nullptr && g_frontScriptsListed == 0
        && (m_miscFlags & kQVMiscFlagReferencesRemoved) == 0) {
        if (QVObject* answerer = EmptyAnswerer(name)) {
            QVExecStatus answer = RunWithoutContext(*answerer);
            s_messageDepth--;
            return answer;
        }
    }
    QVMessageSetup state;
    state.object = this;
    state.change_defaults = defaults == QVMessageDefaults::Change;
    state.sent = sent;
    state.outermost = outermost;
    state.ready = false;
    g_waitingMessageSetup = &state;
    // An object whose references were removed is going away: set up at
    // once, it finds its cell gone and runs nothing.
    if ((m_miscFlags & kQVMiscFlagReferencesRemoved) != 0) SetUpWaitingMessage();

    // The message starts off the dynamic path; front scripts open it.
    uint8_t saved_dynamic = g_dynamicPath;
    g_dynamicPath = 0;

    QVExecStatus status;
    if (aborted) {
        // The abort key turns the message into an error here.
        ReadyMessage();
        QVErrorObject.SetObject(this);
        status = kQVExecStatusError;
    } else {
        // The front scripts see every message before its target.
        if (g_frontScriptsListed != 0) ReadyMessage();
        status = QVUtilSendToFrontScripts(kQVHandlerKindMessage, name, parameters);
        bool alive
            = !state.ready || (state.self_cell != nullptr && state.self_cell->IsValid());
        if (QVMessageStatusGoesOn(status) && alive) {
            ReadyMessageBefore(*this);
            status = QVMessageStatusKeepPass(
                status, Handle(kQVHandlerKindMessage, name, parameters, this));
        }
    }
    status = EndMessage(state, status);
    g_dynamicPath = saved_dynamic;

    // Only the outermost message reports, so that an error is reported once
    // however many messages it unwound; a sent message leaves it to its
    // sender (the pending messages report their own, below).
    s_messageDepth--;
    if (status == kQVExecStatusError && s_messageDepth == 0 && !sent)
        ReportOrSendErrorDialog(*this);
    return status;
}

QVExecStatus QVObject::PathMessageWithValue(QVNameRef name, QVValueRef value)
{
    QVParameter parameter;
    parameter.SetValue(value);
    return PathMessage(name, &parameter, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
}

QVExecStatus QVObject::PathMessageWithInteger(QVNameRef name, int32_t value)
{
    QVNumberRef number = nullptr;
    if (!QVNumberCreateWithInteger(value, &number)) return kQVExecStatusError;
    QVExecStatus status = PathMessageWithValue(name, number);
    QVValueRelease(number);
    return status;
}

QVExecStatus QVObject::PathCallHandler(QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    QVObjectHandle self = QVObjectHandle::FromProxy(GetProxy());
    QVExecStatus status = QVUtilSendToFrontScripts(kind, name, parameters);
    if (QVMessageStatusGoesOn(status) && self.IsValid())
        status = QVMessageStatusKeepPass(status, Handle(kind, name, parameters, this));
    return status;
}

// Inline into the message path's handling, which runs it for every object
// a message passes; the table's entry is its own copy.
inline __attribute__((always_inline)) QVExecStatus QVObject::PathHandleSelf(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    // Without a script or a behaviour nothing can run here.
    if (HasNothingToRun()) {
        m_handlerBits = 0;
        return kQVExecStatusNotHandled;
    }
    // Without behaviours, a compiled script that is not waiting for a
    // recompile answers from its own list alone: most messages find no
    // handler in most of the objects they pass.
    if (m_behavior == nullptr && m_handlerList != nullptr && g_changedScriptCount == 0) {
        QVScriptHandler* handler = nullptr;
        if (m_handlerList->FindHandler(kind, name, handler) != kQVExecStatusNormal
            || handler->IsPrivate()) {
            ScriptUseEnded(*this);
            return kQVExecStatusNotHandled;
        }
        // The commonest run, an empty handler, with no call.
        if (RunsWithoutContext(*handler, parameters) && !QVNativeStackPastRecursionLimit())
            return RunWithoutContext(*this);
        return RunHandlerOf(*this, handler, parameters, nullptr);
    }
    return HandleOwnAndBehaviours(kind, name, parameters);
}

// A message at one object of its path: an empty handler of the object's own
// compiled script answers it without a frame (its status ends the path), a
// script without the handler passes it on after one lookup, and anything
// else is handled out of line.
QVExecStatus QVObject::PathHandle(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters, QVObject* passing_object)
{
    using Quick = QVScriptHandlerList::Quick;
    // Without a script or a behaviour nothing can run here.
    if (HasNothingToRun()) {
        m_handlerBits = 0;
        return PassOn(kind, name, parameters, passing_object, kQVExecStatusNotHandled);
    }
    QVScriptHandler* handler = nullptr;
    Quick quick = FindOwnHandler(m_behavior, m_handlerList, kind, name, handler);
    bool found = quick == Quick::Found && !handler->IsPrivate();
    if (found && AnswersWithoutContext(*handler, parameters)) return RunWithoutContext(*this);
    if (found) return RunOwnAndPassOn(handler, kind, name, parameters, passing_object);
    // A script without the handler passes the message on; retired lists
    // waiting for the script's use to end are freed out of line.
    if (quick != Quick::Unknown && !QVObjectHasRetiredHandlerLists())
        return PassOn(kind, name, parameters, passing_object, kQVExecStatusNotHandled);
    return HandleAndPassOn(kind, name, parameters, passing_object);
}

namespace {

// Whether the status after an object's own handling has anything left to
// do there: a message that goes on, or an error to name the object in.
inline bool PassesOn(QVExecStatus status)
{
    return QVMessageStatusGoesOn(status) || status == kQVExecStatusError;
}

} // namespace

__attribute__((noinline)) QVExecStatus QVObject::RunOwnAndPassOn(QVScriptHandler* handler,
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters, QVObject* passing_object)
{
    ReadyMessage();
    QVExecStatus status = RunHandlerOf(*this, handler, parameters, nullptr);
    if (!PassesOn(status)) return status;
    return PassOn(kind, name, parameters, passing_object, status);
}

__attribute__((noinline)) QVExecStatus QVObject::HandleAndPassOn(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters, QVObject* passing_object)
{
    ReadyMessage();
    QVExecStatus status = PathHandleSelf(kind, name, parameters);
    if (!PassesOn(status)) return status;
    return PassOn(kind, name, parameters, passing_object, status);
}

// After the object's own handling: a message that goes on passes to the
// owner, or from the top of the tree to the dispatcher; an error names the
// object where nothing below named one.
QVExecStatus QVObject::PassOn(QVHandlerKind kind, QVNameRef name, QVParameter* parameters,
    QVObject* passing_object, QVExecStatus status)
{
    QVObject* parent = m_parent.GetObject();
    if (passing_object != nullptr && parent != nullptr && QVMessageStatusGoesOn(status)) {
        ReadyMessageBefore(*parent);
        status = QVMessageStatusKeepPass(status, parent->Handle(kind, name, parameters, this));
    } else if (passing_object != nullptr && parent == nullptr && QVMessageStatusGoesOn(status)
        && g_dispatcher != nullptr && g_dispatcher != this) {
        ReadyMessageBefore(*g_dispatcher);
        status = QVMessageStatusKeepPass(
            status, g_dispatcher->Handle(kind, name, parameters, nullptr));
    }
    if (status == kQVExecStatusError && QVErrorObject.GetObject() == nullptr)
        QVErrorObject.SetObject(this);
    return status;
}

// The script's handler and the behaviours' around it, after compiling the
// script when it needs it, with the object's script counted as in use.
__attribute__((noinline)) QVExecStatus QVObject::HandleOwnAndBehaviours(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    QVObjectHandle self = QVObjectHandle::FromProxy(GetProxy());
    m_scriptDepth++;
    QVExecStatus status = HandleOwnAndBehavioursInUse(kind, name, parameters);
    if (self.IsValid()) {
        m_scriptDepth--;
        ScriptUseEnded(*this);
    }
    return status;
}

QVExecStatus QVObject::HandleOwnAndBehavioursInUse(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    PathParseScript(QVScriptErrorReport::Report, QVScriptRecompile::IfNeeded);
    bool surround = kind == kQVHandlerKindMessage && m_behavior != nullptr;
    if (surround) {
        QVExecStatus before = PathRunBehaviourHandlers(kQVHandlerKindBefore, name, parameters);
        if (before == kQVExecStatusError || before == kQVExecStatusExitToTop) return before;
    }
    QVExecStatus status = kQVExecStatusNotHandled;
    QVScriptHandler* handler = nullptr;
    if (m_handlerList != nullptr
        && m_handlerList->FindHandler(kind, name, handler) == kQVExecStatusNormal
        && !handler->IsPrivate()) {
        status = PathExecuteHandler(handler, parameters);
        if (status == kQVExecStatusError) return status;
    }
    if (m_behavior != nullptr && QVMessageStatusGoesOn(status)) {
        status = PathRunBehaviourHandlers(kind, name, parameters);
        if (status == kQVExecStatusError) return status;
    }
    if (surround) {
        QVExecStatus after = PathRunBehaviourHandlers(kQVHandlerKindAfter, name, parameters);
        if (after == kQVExecStatusError || after == kQVExecStatusExitToTop) return after;
    }
    return status;
}

QVExecStatus QVObject::PathRunBehaviourHandlers(QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    QVExecStatus status = kQVExecStatusNotHandled;
    for (QVParentScriptUse* use = m_behavior; use != nullptr; use = use->GetChain()) {
        QVObject* behaviour = use->GetParent() != nullptr ? use->GetParent()->GetObject() : nullptr;
        if (behaviour == nullptr) break;
        behaviour->ParseScript(QVScriptErrorReport::Report, QVScriptRecompile::IfNeeded);
        QVScriptHandler* handler = nullptr;
        QVScriptHandlerList* list = behaviour->GetHandlerList();
        if (list == nullptr || list->FindHandler(kind, name, handler) != kQVExecStatusNormal
            || handler->IsPrivate())
            continue;
        status = PathExecuteBehaviourHandler(handler, parameters, use);
        if (!QVMessageStatusGoesOn(status)) break;
    }
    return status;
}

namespace {

// The answer after compiling the script when it needs it; out of line, so
// that the common answer from a compiled list sets up for no call.
__attribute__((noinline)) bool HasHandlerAfterParse(
    QVObject& object, QVHandlerKind kind, QVNameRef name)
{
    return object.ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::IfNeeded)
        && object.GetHandlerList() != nullptr && object.GetHandlerList()->HasHandler(kind, name);
}

} // namespace

bool QVObject::PathHasHandler(QVHandlerKind kind, QVNameRef name)
{
    // A compiled script not waiting for a recompile needs no parse.
    if (m_handlerList != nullptr && g_changedScriptCount == 0)
        return m_handlerList->HasHandler(kind, name);
    return HasHandlerAfterParse(*this, kind, name);
}

namespace {

// True when the list has a public handler of the message, or a "before" or
// "after" handler, of that name.
bool RespondsTo(const QVScriptHandlerList& list, const char* name)
{
    QVNameRef message = QVNAME(name);
    QVScriptHandler* handler = nullptr;
    if (list.FindHandler(kQVHandlerKindMessage, message, handler) == kQVExecStatusNormal
        && !handler->IsPrivate())
        return true;
    return list.HasHandler(kQVHandlerKindBefore, message)
        || list.HasHandler(kQVHandlerKindAfter, message);
}

// Adds an entry naming the object to the parse errors, reports them to the
// object as "scriptParsingError" and clears them.
void ReportParseError(QVObject& object)
{
    QVStringRef long_id = nullptr;
    object.GetNameProperty(kQVNameFormLongId, 0, long_id);
    QVParseErrors().AddAt(1, 0, 0, long_id);
    if (long_id != nullptr) QVValueRelease(long_id);
    QVStringRef text = nullptr;
    if (QVParseErrors().CopyText(&text)) {
        object.MessageWithValue(QVNAME("scriptParsingError"), text);
        QVValueRelease(text);
    }
    QVParseErrors().Clear();
}

} // namespace

bool QVObject::PathParseScript(QVScriptErrorReport report, QVScriptRecompile recompile)
{
    bool force = recompile == QVScriptRecompile::Always;
    // A list compiled from a replaced script is compiled again.
    bool changed = QVObjectTakeScriptChanged(this);
    if (changed) force = true;
    // The common case first: the script was compiled already. A failed
    // parse leaves no list, so the mark is never set while one exists.
    if (!force) {
        if (m_handlerList != nullptr) return true;
        if ((m_handlerBits & kQVHandlerBitParseFailed) != 0) return false;
    }
    // Most objects have no script: the shared empty string says so without
    // a call.
    if (m_script == kQVEmptyString || m_script == nullptr || QVStringGetLength(m_script) == 0
        || !m_parent.IsValid()) {
        // Still to be compiled once the object has an owner.
        if (changed && m_handlerList != nullptr) QVObjectMarkScriptChanged(this);
        m_handlerBits = 0;
        return true;
    }

    QVScreen* screen = QVScreenGet();
    if (screen != nullptr) screen->CancelMessageObject(this, QVNAME("idle"), nullptr);
    m_handlerBits = 0;
    if (m_handlerList == nullptr) m_handlerList = new QVScriptHandlerList();
    if (!m_handlerList->Parse(this, m_script)) {
        // A script-only stack's script follows its header line in the file.
        const auto* stack
            = GetType() == kQVObjectTypeStack ? dynamic_cast<const QVStack*>(this) : nullptr;
        QVParseErrorsReportFailedCompile(this, QVCompiledText::ObjectScript, 0,
            stack != nullptr && stack->IsScriptOnly() ? kQVScriptOnlyHeaderLines : 0);
        m_handlerBits |= kQVHandlerBitParseFailed;
        delete m_handlerList;
        m_handlerList = nullptr;
        if (report == QVScriptErrorReport::Report && m_parent.IsValid())
            ReportParseError(*this);
        else
            QVParseErrors().Clear();
        return false;
    }
    static const struct {
        const char* message;
        uint8_t bit;
    } kHandlerBits[] = {
        { "idle", kQVHandlerBitIdle },
        { "mouseWithin", kQVHandlerBitMouseWithin },
        { "mouseStillDown", kQVHandlerBitMouseStillDown },
        { "preOpenControl", kQVHandlerBitPreOpenControl },
        { "openControl", kQVHandlerBitOpenControl },
        { "closeControl", kQVHandlerBitCloseControl },
        { "resizeControl", kQVHandlerBitResizeControl },
    };
    for (const auto& entry : kHandlerBits)
        if (RespondsTo(*m_handlerList, entry.message)) m_handlerBits |= entry.bit;
    if ((m_handlerBits & kQVHandlerBitIdle) != 0 && IsOpen() && screen != nullptr)
        screen->AddTimer(this, QVNAME("idle"), g_properties.idle_rate);
    return true;
}

namespace {

// The error line of a handler that failed: an own handler that carries a
// line mark is reported by the mark; a behaviour's handler, or one without a
// mark, by its script's object.
__attribute__((noinline)) void NoteHandlerFailed(
    QVObject& holder, const QVScriptHandler& handler, const QVParentScriptUse* use)
{
    if (use == nullptr && handler.GetLineMark() != 0) {
        QVExecutionErrors().AddAtWithNumber(
            kQVExecErrorMarkedHandlerFailed, 0, 0, handler.GetLineMark());
        return;
    }
    QVEngineNoteHandlerFailed(holder);
}

// While a "tracestack" is set and the debugger lets execution go on, the
// handlers of objects in that stack run in trace mode; the handler that
// switched it on sends "traceDone" when it ends and switches it off again.
QVExecStatus RunTraced(
    QVObject& object, QVExecContext& context, QVScriptHandler& handler, QVParameter* parameters)
{
    QVObject* trace_stack = QVDebuggerTraceStack.GetObject();
    if (trace_stack == nullptr || QVDebuggerTraceReturn == 0)
        return handler.Exec(context, parameters);
    uint8_t was_tracing = QVDebuggerTraceMode;
    if (object.GetStack().GetObject() == trace_stack) QVDebuggerTraceMode = 1;
    QVExecStatus status = handler.Exec(context, parameters);
    if (QVDebuggerTraceMode != 0 && was_tracing == 0) {
        QVDebuggerTraceDone(context);
        QVDebuggerTraceMode = 0;
    }
    return status;
}

// A handler that would run past the native stack's limit fails instead.
__attribute__((noinline)) QVExecStatus FailPastRecursionLimit(
    QVObject& object, QVObject& holder, const QVScriptHandler& handler)
{
    QVExecutionErrors().AddAt(kQVExecErrorRecursionLimit, 0, 0);
    QVExecutionErrorsNoteFailingHandler(handler.GetName(), &holder);
    QVErrorObject.SetObject(&object);
    return kQVExecStatusError;
}

// A handler's run in a context of its own, with its script's object held
// and counted as in use for as long as it runs; out of line, so that the
// handlers that need no context set up for none of it.
__attribute__((noinline)) QVExecStatus RunHandlerInContext(QVObject& object, QVObject& holder,
    QVScriptHandler& handler, QVParameter* parameters, QVParentScriptUse* use)
{
    QVObjectHandle held = QVObjectHandle::FromProxy(holder.GetProxy());
    holder.SetScriptDepth(holder.GetScriptDepth() + 1);
    QVExecStatus status;
    {
        QVExecContext context(&object, holder.GetHandlerList(), &handler);
        context.SetParentScript(use);
        status = RunTraced(object, context, handler, parameters);
    }
    // "exit to top" ends the handler normally and leaves the flag for the
    // callers; along the message path it is status 6.
    if (status == kQVExecStatusNormal && QVExitToTopFlag != 0) status = kQVExecStatusExitToTop;
    if (status == kQVExecStatusError) NoteHandlerFailed(holder, handler, use);
    if (held.IsValid()) {
        holder.SetScriptDepth(holder.GetScriptDepth() - 1);
        ScriptUseEnded(holder);
    }
    return status;
}

} // namespace

QVExecStatus QVObject::PathExecuteHandler(QVScriptHandler* handler, QVParameter* parameters)
{
    return RunHandlerOf(*this, handler, parameters, nullptr);
}

QVExecStatus QVObject::PathExecuteBehaviourHandler(
    QVScriptHandler* handler, QVParameter* parameters, QVParentScriptUse* use)
{
    return RunHandlerOf(*use->GetParent()->GetObject(), handler, parameters, use);
}

// Runs a handler of the script holder's list with this object as "me"; the
// holder is the object itself or one of its behaviours.
QVExecStatus QVObject::RunHandlerOf(
    QVObject& holder, QVScriptHandler* handler, QVParameter* parameters, QVParentScriptUse* use)
{
    if (QVNativeStackPastRecursionLimit()) return FailPastRecursionLimit(*this, holder, *handler);
    if (RunsWithoutContext(*handler, parameters)) return RunWithoutContext(holder);
    return RunHandlerInContext(*this, holder, *handler, parameters, use);
}

namespace {

// A message name that can stand as a command word by itself: letters,
// digits and underscores only, so that nothing else of it is read as script.
std::string CommandWord(QVNameRef name)
{
    const char* text = QVStringGetCString(QVNameGetString(name));
    if (text == nullptr || *text == '\0') return "";
    for (const char* character = text; *character != '\0'; character++)
        if (!isalnum(static_cast<unsigned char>(*character)) && *character != '_') return "";
    return text;
}

} // namespace

// A pending message, or "idle". A message that no handler takes runs as a
// command of that name; its parameter reaches the command as an evaluated
// value through a handler parameter, never as script text, because it may
// come from outside (socket data, file names).
QVExecStatus QVObject::PathTimer(QVNameRef message, QVParameter* parameters)
{
    if (QVNameIsEqualToCaseless(message, QVNAME("idle"))) {
        // FIXME: the stack's tool for the object must be the browse tool once
        // stacks keep their own tool; the global tool stands in for it.
        if (!IsOpen() || (m_handlerBits & kQVHandlerBitIdle) == 0 || g_properties.tool != 1)
            return kQVExecStatusNotHandled;
        QVExecStatus status = PathMessage(message, parameters, QVMessageDefaults::Change,
        QVMessageOrigin::Sent, QVMessageDelivery::Normal);
        if (status == kQVExecStatusError) {
            ReportOrSendErrorDialog(*this);
            return status;
        }
        QVScreen* screen = QVScreenGet();
        if (screen != nullptr) screen->AddTimer(this, message, g_properties.idle_rate);
        return status;
    }

    // A failing "errorDialog" is not reported again.
    bool reports_errors = !QVNameIsEqualToCaseless(message, QVNAME("errorDialog"));
    QVExecStatus status = PathMessage(message, parameters, QVMessageDefaults::Change,
        QVMessageOrigin::Sent, QVMessageDelivery::Normal);
    if (status == kQVExecStatusError) {
        if (reports_errors)
            ReportOrSendErrorDialog(*this);
        else
            QVExecutionErrors().Clear();
        return status;
    }
    if (status != kQVExecStatusNotHandled) return status;
    QVScriptHandler* own = nullptr;
    if (m_handlerList != nullptr
        && m_handlerList->FindHandler(kQVHandlerKindMessage, message, own) == kQVExecStatusNormal
        && own->IsPrivate()) {
        status = PathExecuteHandler(own, parameters);
        if (status == kQVExecStatusError) {
            if (reports_errors)
                ReportOrSendErrorDialog(*this);
            else
                QVExecutionErrors().Clear();
        }
        return status;
    }

    std::string word = CommandWord(message);
    if (word.empty()) return status;
    std::string command = word + (parameters != nullptr ? " pValue" : "");
    QVWrappedScript script;
    script.parameter_names = "pValue";
    script.arguments = parameters;
    script.flags = kQVWrappedRunUsesScript;
    if (!QVStringCreateWithCString(command.c_str(), &script.body)) return kQVExecStatusError;
    QVObjectHandle self(this);
    std::optional<QVExecStatus> ran = QVObjectRunWrappedScript(*this, script);
    QVValueRelease(script.body);
    if (!ran) return status;
    status = *ran;
    if (status == kQVExecStatusError && self.IsValid()) {
        if (reports_errors)
            ReportOrSendErrorDialog(*this);
        else
            QVExecutionErrors().Clear();
    }
    return status;
}

void QVObject::PathSendErrorDialog()
{
    QVAutoString parse_errors;
    if (QVParseErrors().GetCount() != 0) {
        QVObject* named = QVErrorObject.GetObject() != nullptr ? QVErrorObject.GetObject() : this;
        QVAutoString long_id;
        named->GetNameProperty(kQVNameFormLongId, 0, long_id.Out());
        QVParseErrors().AddAt(1, 0, 0, long_id);
        long_id.Reset();
        QVParseErrors().CopyText(parse_errors.Out());
        QVParseErrors().Clear();
    }
    if (QVErrorObject.GetObject() == nullptr) QVErrorObject.SetObject(this);
    QVAutoString execution_errors;
    QVExecutionErrors().CopyText(execution_errors.Out());
    QVObject* alternate = QVEngineGetErrorDialogObject();
    QVObject* receiver = alternate != nullptr ? alternate : QVErrorObject.GetObject();
    // Queued for now, so that it runs once the failed handlers have unwound.
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr && receiver != nullptr)
        screen->DelayMessage(receiver, QVNAME("errorDialog"),
            execution_errors != nullptr ? execution_errors.Get() : kQVEmptyString,
            parse_errors != nullptr ? parse_errors.Get() : kQVEmptyString);
    QVExecutionErrors().Clear();
    QVErrorObject.SetObject(nullptr);
}

bool QVObject::PathExecuteScriptText(QVStringRef text, QVParameter* parameters, bool clear_errors)
{
    QVWrappedScript script;
    script.body = text;
    script.arguments = parameters;
    script.flags
        = kQVWrappedRunLockErrorDialogs | kQVWrappedRunUsesScript | kQVWrappedRunReportsParseErrors;
    std::optional<QVExecStatus> status = QVObjectRunWrappedScript(*this, script);
    if (!status) return false;
    if (*status == kQVExecStatusNormal) return true;
    if (clear_errors) QVExecutionErrors().Clear();
    return false;
}

void QVObject::PathEvaluateExpression(QVExecContext& context, QVStringRef text, QVValueRef& r_value)
{
    r_value = nullptr;
    QVWrappedScript script;
    script.handler_name = "eval";
    script.flags = kQVWrappedRunLockErrorDialogs | kQVWrappedRunUsesScript;
    QVExecStatus status = kQVExecStatusError;
    if (QVStringFormat(&script.body, "return %@", text)) {
        status = QVObjectRunWrappedScript(*this, script).value_or(kQVExecStatusError);
        QVValueRelease(script.body);
    }
    QVVariable* result = QVExecResultVariable();
    QVValueRef value = result != nullptr ? result->GetValueRef() : nullptr;
    if (status == kQVExecStatusNormal) {
        r_value = QVValueRetain(value != nullptr ? value : kQVEmptyString);
        return;
    }
    QVStringCreateWithCString(
        "Error parsing expression\n", reinterpret_cast<QVStringRef*>(&r_value));
    context.SetStatus(kQVExecStatusError);
}

void QVObject::InstallMessagePath()
{
    s_messagePath = {
        [](QVObject& object, QVNameRef name, QVParameter* parameters, QVMessageDefaults defaults,
            QVMessageOrigin origin, QVMessageDelivery delivery) {
            return object.PathMessage(name, parameters, defaults, origin, delivery);
        },
        &QVObject::PathMessageWithValue,
        &QVObject::PathMessageWithInteger,
        [](QVObject& object, QVHandlerKind kind, QVNameRef message, QVParameter* parameters,
            QVObject* passing_object) {
            return object.PathHandle(kind, message, parameters, passing_object);
        },
        &QVObject::PathHandleSelf,
        &QVObject::PathHasHandler,
        &QVObject::PathParseScript,
        &QVObject::PathExecuteHandler,
        &QVObject::PathExecuteBehaviourHandler,
        &QVObject::PathRunBehaviourHandlers,
        &QVObject::PathSendErrorDialog,
        &QVObject::PathExecuteScriptText,
        &QVObject::PathEvaluateExpression,
        &QVObject::PathTimer,
        &QVObject::PathKeyDown,
        &QVObject::PathKeyUp,
        &QVObject::PathGetCustomProp,
        &QVObject::PathSetCustomProp,
        &QVObject::PathCallHandler,
        &SetUpWaitingMessage,
        &QVObject::PassOn,
    };
}
