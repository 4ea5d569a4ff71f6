// The debugger context: trace settings, breakpoints and watched variables,
// and the messages through which a debugger written as a script follows
// execution.

#include "QVDebugger.h"

#include "QVChunk.h"
#include "QVEngineExec.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"
#include "QVVariable.h"

#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObject.h"
#include "QVParentScript.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <vector>

namespace {

// The debugger's wait for "tracereturn": seconds per wait of the screen.
constexpr double kTraceWaitSeconds = 10.0;

struct Breakpoint {
    QVObjectHandle object;
    uint32_t line;
    QVStringRef info; // owned, may be null
};

struct WatchedVariable {
    QVObjectHandle object; // may be unset
    QVNameRef handler; // owned, may be null
    QVNameRef variable; // owned
    QVStringRef condition; // owned; empty means always
};

std::vector<Breakpoint> s_breakpoints;
std::vector<WatchedVariable> s_watches;

// Errors the debugger silenced after a "traceError", until the run ends.
int32_t s_silencedErrors = 0;

void ReleaseIfSet(QVValueRef value)
{
    if (value != nullptr) QVValueRelease(value);
}

void FreeBreakpoint(Breakpoint& breakpoint)
{
    ReleaseIfSet(breakpoint.info);
    breakpoint.info = nullptr;
    breakpoint.object.SetObject(nullptr);
}

void FreeWatch(WatchedVariable& watch)
{
    ReleaseIfSet(watch.handler);
    ReleaseIfSet(watch.variable);
    ReleaseIfSet(watch.condition);
    watch.object.SetObject(nullptr);
}

QVNameRef HandlerName(QVExecContext& context)
{
    return context.GetHandler() != nullptr ? context.GetHandler()->GetName() : kQVEmptyName;
}

// Appends a parameter holding the value (retained by the parameter).
QVParameter* AppendValue(QVParameter*& x_first, QVParameter* last, QVValueRef value)
{
    QVParameter* parameter = new QVParameter();
    parameter->SetValue(value);
    if (last == nullptr)
        x_first = parameter;
    else
        last->SetNext(parameter);
    return parameter;
}

QVParameter* AppendInteger(QVParameter*& x_first, QVParameter* last, uint32_t number)
{
    QVParameter* parameter = AppendValue(x_first, last, kQVEmptyString);
    parameter->SetReal(number);
    return parameter;
}

// The split of one property line at its first comma outside double quotes.
bool SplitAtComma(QVStringRef line, QVStringRef& r_first, QVStringRef& r_rest)
{
    uint32_t length = QVStringGetLength(line);
    bool quoted = false;
    uint32_t index = 0;
    for (; index < length; index++) {
        QVChar unit = QVStringGetCharAtIndex(line, index);
        if (unit == '"') quoted = !quoted;
        if (unit == ',' && !quoted) break;
    }
    r_first = nullptr;
    r_rest = nullptr;
    if (!QVStringCopySubstring(line, QVRange { 0, index }, &r_first)) return false;
    uint32_t rest = index < length ? index + 1 : length;
    if (!QVStringCopySubstring(line, QVRange { rest, length - rest }, &r_rest)) {
        QVValueRelease(r_first);
        r_first = nullptr;
        return false;
    }
    return true;
}

// Calls the callback with each line of the text (a new reference it must
// release).
template<typename Callback> void ForEachLine(QVStringRef text, Callback callback)
{
    uint32_t length = QVStringGetLength(text);
    uint32_t start = 0;
    for (uint32_t index = 0; index <= length; index++) {
        if (index < length && QVStringGetCharAtIndex(text, index) != '\n') continue;
        QVStringRef line = nullptr;
        if (index > start && QVStringCopySubstring(text, QVRange { start, index - start }, &line))
            callback(line);
        start = index + 1;
    }
}

// The object that an object reference ("me", "button 1 of card 2") names
// in the context; null when the text is not a reference or names nothing,
// leaving neither an error nor a changed status behind.
QVObject* ResolveObjectText(QVExecContext& context, QVStringRef text)
{
    auto* chunk = new (std::nothrow) QVChunk;
    if (chunk == nullptr) return nullptr;
    QVExecStatus status = context.GetStatus();
    QVObject* object = nullptr;
    {
        QVSpeculativeParse quiet;
        QVScriptPoint point(context, text);
        QVTokenType type;
        uint32_t part = 0;
        bool parsed = chunk->Parse(point, kQVParseFormPlain) == kQVParseNormal
            && point.NextToken(type) == kQVParseEndOfScript;
        if (!parsed || !chunk->ResolveObject(context, object, part)) object = nullptr;
    }
    context.SetStatus(status);
    QVExpressionDelete(chunk);
    return object;
}

bool AppendJoined(QVStringRef list, bool first_item, QVStringRef item)
{
    if (!first_item && !QVStringAppendChar(list, ',')) return false;
    return item == nullptr || QVStringAppend(list, item);
}

bool AppendLongId(QVStringRef list, QVObject* object)
{
    if (object == nullptr) return true;
    QVStringRef id = nullptr;
    if (!object->GetNameProperty(kQVNameFormLongId, 0, id)) return false;
    bool appended = QVStringAppend(list, id);
    QVValueRelease(id);
    return appended;
}

bool StartLine(QVStringRef list)
{
    return QVStringGetLength(list) == 0 || QVStringAppendChar(list, '\n');
}

// A new string with what the writer appends for each entry; false, and no
// string, when an append fails.
template<typename Entries, typename Writer>
bool BuildLines(const Entries& entries, QVStringRef& r_text, Writer write)
{
    QVStringRef text = nullptr;
    if (!QVStringCreateMutable(0, &text)) return false;
    for (const auto& entry : entries)
        if (!write(text, entry)) {
            QVValueRelease(text);
            return false;
        }
    r_text = text;
    return true;
}

} // namespace

uint8_t QVDebuggerTraceMode = 0;
uint32_t QVDebuggerTraceUntil = kQVDebuggerNoTraceUntil;
uint8_t QVDebuggerTraceReturn = 1;
uint8_t QVDebuggerTraceAbort = 0;
uint32_t QVDebuggerTraceDelay = 500;
QVObjectHandle QVDebuggerTraceStack;

void QVDebuggerSetTraceStack(QVObject* stack)
{
    QVDebuggerTraceStack.SetObject(stack);
    QVScriptHandlerList::NewGeneration();
}
uint16_t QVDebuggerDebugContext = kQVDebuggerNoContext;
uint8_t QVDebuggerInError = 0;

uint8_t QVDebuggerHasBreakpoints = 0;

void QVDebuggerCheckLine(QVExecContext& context, uint16_t line, uint16_t column)
{
    QVScriptHandler* handler = context.GetHandler();
    if (handler != nullptr && QVNameIsEqualToCaseless(handler->GetName(), QVNAME("message")))
        return;
    if (QVDebuggerTraceMode != 0
        && (QVDebuggerTraceUntil == kQVDebuggerNoTraceUntil
            || QVDebuggerTraceUntil == QVEngineContextDepth())) {
        QVDebuggerTraceUntil = kQVDebuggerNoTraceUntil;
        QVDebuggerSendTrace(context, kQVNameTrace, line, column, 0, nullptr);
        return;
    }
    // The breakpoint's object is the script's holder: the behaviour when the
    // context runs a parent script.
    QVObject* holder = context.GetObject();
    if (context.GetParentScript() != nullptr) {
        QVParentScriptUse* use = static_cast<QVParentScriptUse*>(context.GetParentScript());
        holder = use->GetParent() != nullptr ? use->GetParent()->GetObject() : nullptr;
    }
    // Sending may change the list: walk by index over a snapshot of lines.
    for (size_t index = 0; index < s_breakpoints.size(); index++) {
        Breakpoint& breakpoint = s_breakpoints[index];
        if (breakpoint.line != line || breakpoint.object.GetObject() != holder || holder == nullptr)
            continue;
        QVStringRef info = breakpoint.info != nullptr ? QVValueRetain(breakpoint.info) : nullptr;
        QVDebuggerSendTrace(context, kQVNameTraceBreak, line, column, 0, info);
        ReleaseIfSet(info);
    }
}

bool QVDebuggerBreakOnError(QVExecContext& context, uint16_t line, uint16_t column, uint32_t error)
{
    if (QVScreenGet() != nullptr) QVScreenGet()->RunQueuedCallbacks();
    if (QVDebuggerInError != 0) return false;
    QVDebuggerInError = 1;
    QVDebuggerSendTrace(context, kQVNameTraceError, line, column, error, nullptr);
    QVDebuggerInError = 0;
    // No further error of this run is recorded (QVDebuggerEndRun lifts it).
    QVSpeculativeParseCount += 1;
    s_silencedErrors += 1;
    return true;
}

void QVDebuggerEndRun()
{
    QVSpeculativeParseCount -= s_silencedErrors;
    s_silencedErrors = 0;
}

void QVDebuggerBreakpointStatement(QVExecContext& context, uint16_t line, uint16_t column)
{
    if (QVScreenGet() != nullptr) QVScreenGet()->RunQueuedCallbacks();
    QVDebuggerSendTrace(context, kQVNameTraceBreak, line, column, 0, nullptr);
}

void QVDebuggerTraceDone(QVExecContext& context)
{
    QVDebuggerSendMessage(context, kQVNameTraceDone, nullptr);
    // Traced execution is over: errors are recorded again.
    QVDebuggerEndRun();
}

void QVDebuggerSendTrace(QVExecContext& context, QVNameRef message, uint16_t line,
    uint16_t column, uint32_t error, QVStringRef text)
{
    context.SetPosition(line, column);
    QVEngineContextPush(context);

    QVParameter* parameters = nullptr;
    QVParameter* last = AppendValue(parameters, nullptr, QVNameGetString(HandlerName(context)));
    last = AppendInteger(parameters, last, line);
    last = AppendInteger(parameters, last, column);
    if (error != 0) {
        QVExecutionErrors().AddAt(error, line, column);
        QVStringRef long_id = nullptr;
        if (context.GetObject() != nullptr)
            context.GetObject()->GetNameProperty(kQVNameFormLongId, 0, long_id);
        QVExecutionErrors().AddAt(kQVExecErrorHandlerFailed, 0, 0, long_id);
        ReleaseIfSet(long_id);
        QVStringRef errors = nullptr;
        if (QVExecutionErrors().CopyText(&errors)) {
            AppendValue(parameters, last, errors);
            QVValueRelease(errors);
        }
    } else if (text != nullptr && QVStringGetLength(text) > 0) {
        AppendValue(parameters, last, text);
    }

    QVDebuggerSendMessage(context, message, parameters);
    if (error != 0) QVExecutionErrors().Clear();
    QVParameterChainDelete(parameters);
    QVEngineContextPop();
}

QVExecStatus QVDebuggerSendMessage(
    QVExecContext& context, QVNameRef message, QVParameter* parameters)
{
    QVObject* object = context.GetObject();
    if (object == nullptr) return kQVExecStatusNotHandled;

    // 1. The per-run state starts afresh for the debugger's handlers.
    QVExecStateSnapshot state;
    QVUtilExecStateSave(state);
    QVUtilExecStateReset(false);
    QVDebuggerTraceMode = 0;
    // FIXME: the window of the "tracestack" is noted as the debugged window
    // (whose objects then run no handlers) once stacks have windows.

    // 3. The debugger's handlers leave "the result" of the traced handler as
    // it was.
    QVVariable* result = QVExecResultVariable();
    QVValueRef saved_result = nullptr;
    if (result != nullptr && !result->IsUnset()) saved_result = QVValueRetain(result->GetValueRef());
    int32_t saved_kind = QVExecResultKindValue;

    // 4. The trace flags start clear, and the recursion check is off while
    // the debugger's handler runs.
    uint8_t recursion_check = g_recursionCheckEnabled;
    QVDebuggerTraceReturn = 0;
    QVDebuggerTraceAbort = 0;
    g_recursionCheckEnabled = 0;
    QVNativeStackNoteRecursionCheck();

    // 5. The message goes to the debugged object, held in case its handler
    // deletes it.
    QVObjectHandle held(object);
    QVExecStatus status = object->Message(message, parameters, QVMessageDefaults::Change,
        QVMessageOrigin::Sent, QVMessageDelivery::Normal);

    // 6. A handled message may keep execution waiting until the debugger
    // sets "tracereturn"; without a screen there is nothing to wait on.
    bool exit_to_top = false;
    if (status == kQVExecStatusNormal) {
        g_recursionCheckEnabled = recursion_check;
        QVNativeStackNoteRecursionCheck();
        while (QVDebuggerTraceReturn == 0 && QVScreenGet() != nullptr && g_quitFlag == 0) {
            QVUtilExecStateReset(false);
            QVScreenGet()->Wait(kTraceWaitSeconds, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
        }
        if (!g_tracedObject.IsValid() && held.IsValid()) g_tracedObject.SetObject(object);
        if (QVDebuggerTraceAbort != 0) {
            QVDebuggerTraceAbort = 0;
            exit_to_top = true;
        } else if (QVDebuggerTraceStack.IsValid()) {
            QVDebuggerTraceMode = 1;
        }
    }
    QVDebuggerTraceReturn = 1;

    // 7. The recursion check, the traced handler's result and the per-run
    // state are restored.
    g_recursionCheckEnabled = recursion_check;
    QVNativeStackNoteRecursionCheck();
    if (result != nullptr) {
        if (saved_result != nullptr)
            result->SetValue(saved_result);
        else
            result->Clear();
    }
    ReleaseIfSet(saved_result);
    QVUtilExecStateRestore(state);
    if (exit_to_top) QVExitToTopFlag = 1;
    QVExecResultKindValue = saved_kind;
    return status;
}

void QVDebuggerSetBreakpoints(QVExecContext& context, QVStringRef text)
{
    QVDebuggerClearBreakpoints(nullptr);
    ForEachLine(text, [&](QVStringRef line) {
        QVStringRef object_text = nullptr;
        QVStringRef rest = nullptr;
        if (SplitAtComma(line, object_text, rest)) {
            QVObject* object = ResolveObjectText(context, object_text);
            QVStringRef number_text = nullptr;
            QVStringRef info = nullptr;
            int32_t number = 0;
            if (object != nullptr && SplitAtComma(rest, number_text, info)
                && QVUtilStringToIntegerLoose(number_text, number) && number > 0) {
                bool has_info = QVStringGetLength(info) > 0;
                s_breakpoints.push_back(Breakpoint { QVObjectHandle(object),
                    static_cast<uint32_t>(number), has_info ? QVValueRetain(info) : nullptr });
                QVDebuggerHasBreakpoints = 1;
            }
            ReleaseIfSet(number_text);
            ReleaseIfSet(info);
        }
        ReleaseIfSet(object_text);
        ReleaseIfSet(rest);
        QVValueRelease(line);
    });
}

bool QVDebuggerGetBreakpoints(QVExecContext&, QVStringRef& r_text)
{
    return BuildLines(s_breakpoints, r_text, [](QVStringRef text, const Breakpoint& breakpoint) {
        QVObject* object = breakpoint.object.GetObject();
        if (object == nullptr) return true;
        return StartLine(text) && AppendLongId(text, object)
            && QVStringAppendFormat(text, ",%d", static_cast<int32_t>(breakpoint.line))
            && (breakpoint.info == nullptr || QVStringGetLength(breakpoint.info) == 0
                || AppendJoined(text, false, breakpoint.info));
    });
}

void QVDebuggerClearBreakpoints(QVObject* object)
{
    if (object == nullptr) {
        for (Breakpoint& breakpoint : s_breakpoints) FreeBreakpoint(breakpoint);
        s_breakpoints.clear();
        QVDebuggerHasBreakpoints = 0;
        return;
    }
    // The slots stay; a slot without an object matches nothing.
    for (Breakpoint& breakpoint : s_breakpoints) {
        QVObject* holder = breakpoint.object.GetObject();
        if (holder == object || holder == nullptr) FreeBreakpoint(breakpoint);
    }
}

void QVDebuggerSetWatchedVariables(QVExecContext& context, QVStringRef text)
{
    QVDebuggerClearWatchedVariables();
    ForEachLine(text, [&](QVStringRef line) {
        QVStringRef object_text = nullptr;
        QVStringRef after_object = nullptr;
        QVStringRef handler_text = nullptr;
        QVStringRef after_handler = nullptr;
        QVStringRef variable_text = nullptr;
        QVStringRef condition = nullptr;
        if (SplitAtComma(line, object_text, after_object)
            && SplitAtComma(after_object, handler_text, after_handler)
            && SplitAtComma(after_handler, variable_text, condition)) {
            QVObject* object = ResolveObjectText(context, object_text);
            bool global_watch
                = QVStringGetLength(object_text) == 0 && QVStringGetLength(handler_text) == 0;
            QVNameRef handler = nullptr;
            QVNameRef variable = nullptr;
            if ((object != nullptr || global_watch) && QVStringGetLength(variable_text) > 0
                && (QVStringGetLength(handler_text) == 0 || QVNameCreate(handler_text, &handler))
                && QVNameCreate(variable_text, &variable)) {
                s_watches.push_back(WatchedVariable { QVObjectHandle(object), handler, variable,
                    QVValueRetain(condition) });
                QVDebuggerWatchesSet = 1;
            } else {
                ReleaseIfSet(handler);
                ReleaseIfSet(variable);
            }
        }
        for (QVStringRef piece :
            { object_text, after_object, handler_text, after_handler, variable_text, condition })
            ReleaseIfSet(piece);
        QVValueRelease(line);
    });
}

bool QVDebuggerGetWatchedVariables(QVExecContext&, QVStringRef& r_text)
{
    return BuildLines(s_watches, r_text, [](QVStringRef text, const WatchedVariable& watch) {
        QVStringRef handler = watch.handler != nullptr ? QVNameGetString(watch.handler) : nullptr;
        return StartLine(text) && AppendLongId(text, watch.object.GetObject())
            && AppendJoined(text, false, handler)
            && AppendJoined(text, false, QVNameGetString(watch.variable))
            && AppendJoined(text, false, watch.condition);
    });
}

void QVDebuggerClearWatchedVariables()
{
    for (WatchedVariable& watch : s_watches) FreeWatch(watch);
    s_watches.clear();
    QVDebuggerWatchesSet = 0;
}

uint8_t QVDebuggerWatchesSet = 0;

void QVDebuggerCheckWatches(
    QVExecContext& context, QVNameRef variable_name, bool is_global, const QVExecValue& value)
{
    QVScriptHandler* handler = context.GetHandler();
    for (WatchedVariable& watch : s_watches) {
        QVObject* object = watch.object.GetObject();
        if (object != nullptr && object != context.GetObject()) continue;
        if (watch.handler != nullptr
            && (handler == nullptr || !QVNameIsEqualToCaseless(watch.handler, handler->GetName())))
            continue;
        if (!QVNameIsEqualToCaseless(watch.variable, variable_name)) continue;
        if (object == nullptr && watch.handler == nullptr && !is_global) continue;

        bool send = QVStringGetLength(watch.condition) == 0;
        if (!send) {
            // The condition may run handlers that replace the watches: it
            // keeps its own reference while it is evaluated.
            QVStringRef condition = QVValueRetain(watch.condition);
            QVValueRef outcome = nullptr;
            bool holds = false;
            bool evaluated = context.EvaluateExpressionText(condition, outcome)
                && context.ConvertToBool(outcome, holds);
            QVValueRelease(condition);
            ReleaseIfSet(outcome);
            if (!evaluated) {
                context.Throw(kQVExecErrorWatchCondition);
                return;
            }
            send = holds;
        }
        if (send) QVDebuggerUpdateVariable(context, value, variable_name);
        return;
    }
}

void QVDebuggerUpdateVariable(QVExecContext& context, const QVExecValue& value, QVNameRef name)
{
    QVParameter* parameters = nullptr;
    QVParameter* last = AppendInteger(parameters, nullptr, context.GetLine());
    last = AppendValue(parameters, last, QVNameGetString(name));
    QVParameter* copy = AppendValue(parameters, last, kQVEmptyString);
    copy->SetExecValueCopy(value);
    QVDebuggerSendMessage(context, kQVNameUpdateVariable, parameters);
    QVParameterChainDelete(parameters);
}

void QVDebuggerUpdateVariableValue(QVExecContext& context, QVValueRef value, QVNameRef name)
{
    QVParameter* parameters = nullptr;
    QVParameter* last = AppendInteger(parameters, nullptr, context.GetLine());
    last = AppendValue(parameters, last, QVNameGetString(name));
    AppendValue(parameters, last, value);
    QVDebuggerSendMessage(context, kQVNameUpdateVariable, parameters);
    QVParameterChainDelete(parameters);
}

namespace {

// Writes the text in UTF-8 a piece at a time, so that a long text needs no
// converted copy of its whole size; a surrogate pair stays in one piece.
// False, with the out-of-memory error pending, when a piece cannot be made;
// what came before it has been written. r_ends_line: the last byte written
// is a line feed.
bool WriteUtf8(QVStringRef text, FILE* stream, bool& r_ends_line)
{
    constexpr uint32_t kPieceUnits = 65536;
    uint32_t length = QVStringGetLength(text);
    for (uint32_t start = 0; start < length;) {
        uint32_t count = length - start < kPieceUnits ? length - start : kPieceUnits;
        QVChar last = QVStringGetCharAtIndex(text, start + count - 1);
        if (start + count < length && last >= 0xD800 && last <= 0xDBFF) count += 1;
        QVStringRef piece = nullptr;
        char* bytes = nullptr;
        uint32_t byte_count = 0;
        bool converted = count == length
            ? QVStringConvertToUTF8(text, &bytes, &byte_count)
            : QVStringCopySubstring(text, QVRangeMake(start, count), &piece)
                && QVStringConvertToUTF8(piece, &bytes, &byte_count);
        QVValueRelease(piece);
        if (!converted) return false;
        fwrite(bytes, 1, byte_count, stream);
        if (byte_count != 0) r_ends_line = bytes[byte_count - 1] == '\n';
        QVMemoryDeallocate(bytes);
        start += count;
    }
    return true;
}

} // namespace

bool QVDebuggerPutMessageBox(QVExecContext& context, QVStringRef text)
{
    // A "msgchanged" handler that puts into the message box itself has its
    // text written out, not sent to it again.
    static bool s_sending = false;
    QVObject* target = context.GetObject();
    if (target == nullptr) target = g_defaultStack.GetObject();
    if (target != nullptr && !s_sending) {
        uint8_t lock = g_messageLock;
        g_messageLock = 0;
        s_sending = true;
        bool pushed = context.GetObject() != nullptr;
        if (pushed) QVEngineContextPush(context);
        QVParameter* parameters = nullptr;
        QVParameter* last
            = AppendValue(parameters, nullptr, QVNameGetString(HandlerName(context)));
        AppendInteger(parameters, last, context.GetLine());
        QVExecStatus status = target->Message(kQVNameMsgchanged, parameters,
            QVMessageDefaults::Change, QVMessageOrigin::Sent, QVMessageDelivery::Normal);
        QVParameterChainDelete(parameters);
        if (pushed) QVEngineContextPop();
        s_sending = false;
        g_messageLock = lock;
        if (status != kQVExecStatusPass && status != kQVExecStatusNotHandled) return true;
    }
    // FIXME: with a user interface the text goes to the system's debug
    // output, which the headless build does not have.
    FILE* stream = QVEngineGetOutputStream();
    bool ends_line = false;
    bool written = WriteUtf8(text, stream, ends_line);
    if (!ends_line) fputc('\n', stream);
    fflush(stream);
    return written;
}

void QVDebuggerFinalize()
{
    QVDebuggerClearBreakpoints(nullptr);
    QVDebuggerClearWatchedVariables();
    QVDebuggerTraceMode = 0;
    QVDebuggerTraceUntil = kQVDebuggerNoTraceUntil;
    QVDebuggerTraceReturn = 1;
    QVDebuggerTraceAbort = 0;
    QVDebuggerTraceDelay = 500;
    QVDebuggerSetTraceStack(nullptr);
    QVDebuggerDebugContext = kQVDebuggerNoContext;
    QVDebuggerInError = 0;
    QVDebuggerEndRun();
}
