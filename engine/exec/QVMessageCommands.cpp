// The message commands: sending, calling and dispatching messages, sending
// in a time and cancelling, the front-script, back-script and stacks-in-use
// lists with the message path's passes through them, quit, and the locks.

#include "QVMessageCommands.h"

#include "QVDebugger.h"
#include "QVEngineExec.h"
#include "QVErrorNumbers.h"
#include "QVHandlerCallSite.h"
#include "QVParameter.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVSecurity.h"
#include "QVWrappedScript.h"

#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVMessageStatus.h"
#include "QVObject.h"
#include "QVPredefinedNames.h"
#include "QVCard.h"
#include "QVMessagePathList.h"
#include "QVLayerServices.h"
#include "QVScreen.h"
#include "QVStack.h"
#include "QVSystemServices.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <ctype.h>

#include <list>
#include <optional>
#include <string>
#include <vector>

// Carries messages from script commands to objects and keeps the lists that lengthen a message's
// path. Send and call parse text into a name and a parameter chain, deliver them and fall back to
// running them as a command; dispatch takes a ready name and chain, tries the front scripts first
// and reports the outcome in "it". Insertion, removal and the walks share the two script lists,
// and a depth counter delays erasing while a walk runs. The stacks in use are walked on a copy
// instead. Quit and the locks work by setting engine globals.
uint8_t g_frontScriptsListed = 0;

namespace {

// One entry of the front-script or back-script list. Removed entries stay
// until no walk is in progress, so a handler may change a list while the
// message path walks it.
struct ScriptListEntry {
    // Held as a handle because the object can go away while it is listed; WalkList skips an entry
    // whose handle gives null and PurgeList drops it.
    QVObjectHandle object;
    bool removed;
};

// A std::list keeps iterators valid when an entry is pushed to the front, which the walks rely on
// when a handler inserts a script.
std::list<ScriptListEntry> s_frontScripts;
std::list<ScriptListEntry> s_backScripts;
// Walks of either list in progress.
uint32_t s_walkDepth = 0;

// The stacks in use, the newest last.
std::vector<QVObjectHandle> s_libraryStacks;

// The object whose script locked error dialogs.
QVObjectHandle s_errorDialogObject;

std::list<ScriptListEntry>& ListFor(bool front)
{
    return front ? s_frontScripts : s_backScripts;
}

// One step of a walk: a status other than 8 and 10 ends it, and a pass is
// not undone by a later "not handled".
bool CombineWalkStatus(QVExecStatus& x_result, QVExecStatus status)
{
    if (!QVMessageStatusGoesOn(status)) {
        x_result = status;
        return true;
    }
    // A pass followed by "not handled" leaves pass as the result; an error after that would
    // replace it and end the walk.
    if (status == kQVExecStatusPass) x_result = kQVExecStatusPass;
    return false;
}

// Keeps the flag the message path reads in step with the front-script list.
void NoteFrontScriptsListed()
{
    // Derived from the list itself, so an entry that is marked removed but not purged yet still
    // keeps the flag set.
    g_frontScriptsListed = s_frontScripts.empty() ? 0 : 1;
    QVHandlerCallSite::NoteFrontScripts(g_frontScriptsListed != 0);
}

// Must run only while no walk is in progress, since erasing the entry a walk stands on would
// invalidate its iterator; the callers test s_walkDepth first.
void PurgeList(std::list<ScriptListEntry>& list)
{
    list.remove_if([](const ScriptListEntry& entry) {
        return entry.removed || !entry.object.IsValid();
    });
    NoteFrontScriptsListed();
}

// Which message paths a walk over a script list opens: front scripts see a
// message on its dynamic path, back scripts do not.
enum class WalkPath { Plain, Dynamic };

// Offers the message to the entries in list order, which is newest first because insertion pushes
// to the front. A status that does not go on becomes the result at once; otherwise the result is
// pass if some entry passed, else "not handled".
QVExecStatus WalkList(std::list<ScriptListEntry>& list, QVHandlerKind kind, QVNameRef name,
    QVParameter* parameters, WalkPath path)
{
    QVExecStatus result = kQVExecStatusNotHandled;
    // A count and not a flag, because a handler may send a message that starts another walk;
    // purging has to wait for the outermost one.
    s_walkDepth++;
    for (ScriptListEntry& entry : list) {
        // The mark is tested as the walk arrives, so a script removed by an earlier handler of the
        // same walk is no longer called. One inserted meanwhile goes to the front, behind the
        // walk, and misses this message.
        QVObject* object = entry.removed ? nullptr : entry.object.GetObject();
        if (object == nullptr) continue;
        // Each entry starts with the flag set while a dynamic-path card
        // lives; a stack that hands the message on clears it.
        uint8_t saved_dynamic = g_dynamicPath;
        if (path == WalkPath::Dynamic) g_dynamicPath = QVUtilDynamicPathCard() != nullptr ? 1 : 0;
        QVExecStatus status = object->Handle(kind, name, parameters, nullptr);
        // Restored after each entry, so a change a handler makes to the flag reaches neither the
        // next entry nor the caller.
        g_dynamicPath = saved_dynamic;
        if (CombineWalkStatus(result, status)) break;
    }
    // Marked entries are not erased here; they stay in the list, skipped, until a later purge
    // finds the depth at zero.
    s_walkDepth--;
    return result;
}

// Appends one line to a newline-separated list.
bool AppendLine(QVStringRef list, QVStringRef line)
{
    // The line feed goes in before a line and only when the list has text, so two names get one
    // separator and the list does not end in one.
    if (QVStringGetLength(list) > 0 && !QVStringAppendChar(list, '\n')) return false;
    return QVStringAppend(list, line);
}

bool AppendNameForm(QVStringRef list, QVObject& object, uint32_t form)
{
    QVStringRef text = nullptr;
    if (!object.GetNameProperty(form, 0, text)) return false;
    bool appended = AppendLine(list, text);
    QVValueRelease(text);
    return appended;
}

// One name form a line of the objects that the walker hands to its
// callback (null ones are left out); an error while naming one fails.
template<typename Walker>
bool ListObjects(QVExecContext& context, uint32_t form, QVStringRef& r_text, Walker walk)
{
    QVStringRef text = nullptr;
    if (!QVStringCreateMutable(0, &text)) return false;
    bool named = true;
    // After the first failure named is false and the remaining objects are ignored, although the
    // walker still runs to its end.
    walk([&](QVObject* object) {
        if (named && object != nullptr) named = AppendNameForm(text, *object, form);
    });
    if (!named) {
        QVValueRelease(text);
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    // Ownership of the text passes to the caller; the failing paths leave r_text untouched.
    r_text = text;
    return true;
}

// Gives one long id a line in walk order, leaving out entries that are marked removed but still
// stored.
bool ListScripts(QVExecContext& context, bool front, QVStringRef& r_text)
{
    return ListObjects(context, kQVNameFormLongId, r_text, [front](auto add) {
        for (ScriptListEntry& entry : ListFor(front))
            if (!entry.removed) add(entry.object.GetObject());
    });
}

bool IsWhiteSpace(QVChar unit)
{
    return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\v' || unit == '\f'
        || unit == '\r';
}

// Evaluates one piece of message text in the sender's context; a piece that
// is no expression is passed as its literal text.
bool MakeParameter(QVExecContext& context, QVStringRef text, QVRange range, QVParameter*& r_parameter)
{
    QVStringRef piece = nullptr;
    if (!QVStringCopySubstring(text, range, &piece)) return false;
    QVParameter* parameter = new QVParameter();
    QVValueRef value = nullptr;
    bool evaluated;
    {
        QVSpeculativeParse quiet;
        evaluated = context.EvaluateExpressionText(piece, value);
    }
    // Drops whatever status the trial evaluation left, since a piece that does not evaluate is
    // still a valid parameter.
    context.SetStatus(kQVExecStatusNormal);
    if (evaluated) {
        parameter->SetValue(value);
        QVValueRelease(value);
    } else {
        parameter->SetValue(piece);
    }
    QVValueRelease(piece);
    r_parameter = parameter;
    return true;
}

// The receiver's own private command handler of that name: messages cannot
// reach it.
bool HasPrivateHandler(QVObject& receiver, QVNameRef name)
{
    // Parsing comes first so that the handler list matches the script when it is searched. A
    // receiver without a handler list counts as having no private handler.
    receiver.ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::IfNeeded);
    QVScriptHandlerList* list = receiver.GetHandlerList();
    QVScriptHandler* handler = nullptr;
    // The order of the tests matters: handler is followed only after the lookup has returned
    // normal, and the list only when it is not null.
    return list != nullptr
        && list->FindHandler(kQVHandlerKindMessage, name, handler) == kQVExecStatusNormal
        && handler->IsPrivate();
}

// A message name that can stand as a command word: letters, digits and
// underscores only, so that nothing else of it is read as script.
bool IsCommandWord(QVNameRef name, std::string& r_word)
{
    const char* text = QVStringGetCString(QVNameGetString(name));
    if (text == nullptr || *text == '\0') return false;
    // isalnum is defined for the values of unsigned char and EOF, so a character above 127 needs
    // the cast where char is signed.
    for (const char* character = text; *character != '\0'; character++)
        if (!isalnum(static_cast<unsigned char>(*character)) && *character != '_') return false;
    r_word = text;
    return true;
}

// Runs a message that nobody handled as a command of that name in the
// receiver. The parameters reach the command as the values they already
// have, bound to the parameters of a wrapper handler, never as script text:
// a value may hold line ends or ";" and would otherwise run as statements.
bool RunAsCommand(QVObject& receiver, QVNameRef name, QVParameter* parameters)
{
    std::string word;
    if (!IsCommandWord(name, word)) return false;
    std::string names;
    uint32_t count = 0;
    for (QVParameter* parameter = parameters; parameter != nullptr;
         parameter = parameter->GetNext()) {
        if (count > 0) names += ",";
        names += "pMessageValue" + std::to_string(++count);
    }
    // For a message foo with two parameters the command is "foo pMessageValue1,pMessageValue2".
    // The same names form the wrapper's parameter list, which ties each word of the command to one
    // argument of the chain.
    std::string command = word + (count > 0 ? " " : "") + names;
    QVWrappedScript script;
    // Points into names, which must therefore stay unchanged and alive until the run is over.
    script.parameter_names = names.c_str();
    // The chain is only lent to the wrapper; SendOrCall deletes it afterwards.
    script.arguments = parameters;
    script.flags = kQVWrappedRunLockErrorDialogs;
    if (!QVStringCreateWithCString(command.c_str(), &script.body)) return false;
    std::optional<QVExecStatus> status = QVObjectRunWrappedScript(receiver, script);
    QVValueRelease(script.body);
    // An empty optional compares unequal to the status, so a run that yields no status counts as a
    // failure.
    return status == kQVExecStatusNormal;
}

// Saves the message lock and clears it for the length of a send; pushes the
// sender's context for the debugger.
class SendScope {
public:
    explicit SendScope(QVExecContext& context)
        : m_lock(g_messageLock)
    {
        // The initializer list has already copied the lock, so clearing it below does not lose the
        // old value.
        QVEngineContextPush(context);
        g_messageLock = 0;
    }
    ~SendScope()
    {
        QVEngineContextPop();
        // Puts back the value from before the send on every way out of the scope, so a lock or
        // unlock done by the receiving handlers does not outlast the message.
        g_messageLock = m_lock;
    }
    // A copy would pop the context a second time.
    SendScope(const SendScope&) = delete;
    SendScope& operator=(const SendScope&) = delete;

private:
    uint8_t m_lock;
};

// "send" makes the receiver's stack the default stack for the message; "call"
// keeps the sender's.
void SendOrCall(
    QVExecContext& context, QVStringRef message, QVObject* target, QVMessageDefaults defaults)
{
    QVNameRef name = nullptr;
    QVParameter* parameters = nullptr;
    if (!QVEngineParseMessageText(context, message, name, parameters)) {
        context.Throw(kQVExecErrorSendMessage);
        return;
    }
    // Without a target the message goes to the object whose script is running.
    QVObject* receiver = target != nullptr ? target : context.GetObject();
    if (receiver == nullptr) {
        context.Throw(kQVExecErrorSendMessage, name);
    } else {
        // The scope also covers the fallback below, so the message lock is off while the command
        // runs too.
        SendScope scope(context);
        // The message may delete the receiver, so this handle is checked before the raw pointer is
        // used again.
        QVObjectHandle held(receiver);
        QVExecStatus status = receiver->Message(
            name, parameters, defaults, QVMessageOrigin::Sent, QVMessageDelivery::Normal);
        // The context starts from normal again, so the sender's outcome follows from the returned
        // status and the fallback alone.
        context.SetStatus(kQVExecStatusNormal);
        // Only "not handled" leads to the fallback; a pass counts as delivered. A private handler
        // of that name makes the send fail instead of letting a command of the same name run in
        // its place.
        if (status == kQVExecStatusNotHandled && held.IsValid()) {
            if (HasPrivateHandler(*receiver, name))
                context.Throw(kQVExecErrorSendMessage, name);
            else if (!RunAsCommand(*receiver, name, parameters))
                context.Throw(kQVExecErrorSendMessage, name);
        } else if (status == kQVExecStatusError) {
            context.Throw(kQVExecErrorSendMessage, name);
        }
    }
    // Frees what the parser made, after the last error that names the message and the last use of
    // the chain by the fallback.
    QVParameterChainDelete(parameters);
    QVValueRelease(name);
}

void SetItToName(QVExecContext& context, QVNameRef name)
{
    // The casts give both arms of the conditional one type; a null name empties "it".
    context.SetItToValue(name != nullptr ? static_cast<QVValueRef>(QVNameGetString(name))
                                         : static_cast<QVValueRef>(kQVEmptyString));
}

QVStack* AsStack(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeStack
        ? static_cast<QVStack*>(object)
        : nullptr;
}

// The stack of that name: the default stack, one of the stacks in use, or a
// stack the dispatcher finds.
QVObject* FindStackByName(QVStringRef name)
{
    // Names are compared by their caseless key, so one lookup serves the whole search, and a text
    // that has no key ends it at once.
    QVNameRef key = QVNameLookupCaseless(name);
    if (key == nullptr) return nullptr;
    auto matches = [key](QVObject* object) {
        return object != nullptr && object->GetName() != nullptr
            && QVNameGetCaselessSearchKey(object->GetName()) == key;
    };
    if (matches(g_defaultStack.GetObject())) return g_defaultStack.GetObject();
    for (QVObjectHandle& stack : s_libraryStacks)
        if (matches(stack.GetObject())) return stack.GetObject();
    // The finder is optional; when it is not installed the search ends with null.
    auto find = QVRuntimeServicesGet().find_stack_by_name;
    return find != nullptr ? find(key) : nullptr;
}

void RemoveLibraryStack(QVObject* stack)
{
    for (auto entry = s_libraryStacks.begin(); entry != s_libraryStacks.end(); ++entry)
        if (entry->GetObject() == stack) {
            // The erase invalidates the iterator, so the method must return here. One erase is
            // enough, because ChangeStacksInUse removes a stack before appending it and so keeps
            // the list free of duplicates.
            s_libraryStacks.erase(entry);
            return;
        }
}

// Takes the stack out of the stacks in use and, to start, appends it as the
// newest; then tells it ("libraryStack" or "releaseStack").
void ChangeStacksInUse(QVExecContext& context, QVObject* stack, bool start)
{
    if (stack == nullptr) {
        context.Throw(kQVExecErrorStackNotFound);
        return;
    }
    // Removing first makes a repeated start move the stack to the newest place: with A, B, C in
    // use, starting A gives B, C, A.
    RemoveLibraryStack(stack);
    if (start) s_libraryStacks.push_back(QVObjectHandle(stack));
    QVNameRef message = start ? kQVNameLibraryStack : kQVNameReleaseStack;
    // The list has already changed when the stack gets the message, so its handler sees the new
    // state. An error in the handler sets the status but does not undo the change.
    if (stack->Message(message, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
            QVMessageDelivery::Normal)
        == kQVExecStatusError)
        context.SetStatus(kQVExecStatusError);
}

QVObject* FindStackByNameOrThrow(QVExecContext& context, QVStringRef name)
{
    QVObject* stack = FindStackByName(name);
    if (stack == nullptr) context.Throw(kQVExecErrorStackNotFound, name);
    return stack;
}

bool IsShuttingDownStack(QVObject* object)
{
    return object == nullptr || object->IsScheduledForDeletion();
}

} // namespace

// Splits the text at the first white space into a name and comma-separated pieces, which become
// parameters from left to right. The text foo 1,"a,b" gives the name foo and two parameters,
// because a comma between quotes does not split. On success the caller owns both the name and the
// chain.
bool QVEngineParseMessageText(
    QVExecContext& context, QVStringRef text, QVNameRef& r_name, QVParameter*& r_parameters)
{
    uint32_t length = QVStringGetLength(text);
    uint32_t name_end = 0;
    while (name_end < length && !IsWhiteSpace(QVStringGetCharAtIndex(text, name_end))) name_end++;

    QVStringRef name_text = nullptr;
    if (!QVStringCopySubstring(text, QVRange { 0, name_end }, &name_text)
        || !QVNameCreateAndRelease(name_text, &r_name)) {
        if (name_text != nullptr) QVValueRelease(name_text);
        return false;
    }
    r_parameters = nullptr;
    if (name_end == length) return true;

    QVParameter* last = nullptr;
    // Exactly one white-space character is skipped; further blanks belong to the first piece. A
    // text that ends right after that character still gets one parameter, made from an empty
    // piece.
    uint32_t start = name_end + 1;
    bool quoted = false;
    // Runs one step past the last character: at index equal to length neither skip applies, so the
    // last piece is closed there even when a quote is still open.
    for (uint32_t index = start; index <= length; index++) {
        QVChar unit = index < length ? QVStringGetCharAtIndex(text, index) : 0;
        if (index < length && unit == '"') quoted = !quoted;
        if (index < length && (unit != ',' || quoted)) continue;
        QVParameter* parameter = nullptr;
        if (!MakeParameter(context, text, QVRange { start, index - start }, parameter)) {
            // The chain built so far and the name are given back, so the caller has nothing to
            // free after this failure.
            QVParameterChainDelete(r_parameters);
            QVValueRelease(r_name);
            r_parameters = nullptr;
            return false;
        }
        if (last == nullptr)
            r_parameters = parameter;
        else
            last->SetNext(parameter);
        last = parameter;
        start = index + 1;
    }
    return true;
}

void QVEngineSendMessage(QVExecContext& context, QVStringRef message, QVObject* target)
{
    SendOrCall(context, message, target, QVMessageDefaults::Change);
}

void QVEngineCallMessage(QVExecContext& context, QVStringRef message, QVObject* target)
{
    SendOrCall(context, message, target, QVMessageDefaults::Keep);
}

// Runs the text as script in the receiver instead of parsing it as a message, so there is no
// command fallback. A null receiver ends in the error status like a script that fails.
void QVEngineSendScript(QVExecContext& context, QVStringRef script, QVObject* target)
{
    QVObject* receiver = target != nullptr ? target : context.GetObject();
    SendScope scope(context);
    bool ran = receiver != nullptr && receiver->ExecuteScriptText(script, nullptr, false);
    context.SetStatus(ran ? kQVExecStatusNormal : kQVExecStatusError);
}

void QVEngineDispatchMessage(QVExecContext& context, uint32_t kind, QVNameRef name,
    QVObject* target, QVParameter* parameters)
{
    // Tested before anything is delivered or switched, so this return has no state to restore and
    // does not set "it".
    if (QVScreenGet() != nullptr && QVScreenGet()->CheckAbortKey()) {
        context.Throw(kQVExecErrorAborted);
        return;
    }
    QVObject* receiver = target != nullptr ? target : context.GetObject();
    QVExecStatus status = kQVExecStatusNotHandled;
    if (receiver != nullptr) {
        // The receiver's stack is the default stack while it handles the
        // message; handles are taken only when that changes it.
        QVObject* receiver_object_stack = receiver->GetStackObject();
        bool switched = receiver_object_stack != nullptr
            && receiver_object_stack != g_defaultStack.GetObject();
        QVObjectHandle saved_default;
        QVObjectHandle receiver_stack;
        if (switched) {
            saved_default = g_defaultStack;
            receiver_stack = QVObjectHandle(receiver_object_stack);
            g_defaultStack = receiver_stack;
        }
        // Kept in a local so that nested dispatches unwind in order, each putting back the context
        // it found.
        QVExecContext* outer = QVExecCurrentCallContext;
        QVExecCurrentCallContext = &context;
        {
            SendScope scope(context);
            QVObjectHandle held(receiver);
            // The receiver is the target while it handles the message.
            QVObjectHandle saved_target = g_currentTarget;
            // Set before the front scripts are called, so they too run with the receiver as the
            // target.
            g_currentTarget = held;
            QVHandlerKind handler_kind = static_cast<QVHandlerKind>(kind);
            // Front scripts may settle the message: when their status does not go on, neither
            // branch below applies and the receiver is not called.
            status = QVUtilSendToFrontScripts(handler_kind, name, parameters);
            // A dispatched message reaches its target on the dynamic path.
            uint8_t saved_dynamic = g_dynamicPath;
            g_dynamicPath = QVUtilDynamicPathCard() != nullptr ? 1 : 0;
            // A target that a front script deleted counts as handled.
            if (QVMessageStatusGoesOn(status) && !held.IsValid())
                status = kQVExecStatusNormal;
            else if (QVMessageStatusGoesOn(status))
                status = QVMessageStatusKeepPass(
                    status, receiver->Handle(handler_kind, name, parameters, receiver));
            g_dynamicPath = saved_dynamic;
            g_currentTarget = saved_target;
        }
        QVExecCurrentCallContext = outer;
        // The old default stack returns only if the receiver's stack is still the default. A
        // handler that chose another stack keeps its choice, and a former default that no longer
        // exists is not put back.
        if (switched && saved_default.IsValid()
            && g_defaultStack.GetObject() == receiver_stack.GetObject())
            g_defaultStack = saved_default;
    }
    // The status is cleared first, so an error from the handlers reaches the sender as one
    // dispatch error that names the message.
    context.SetStatus(kQVExecStatusNormal);
    if (status == kQVExecStatusError) context.Throw(kQVExecErrorDispatchFailed, name);

    // Stays null for a status outside the three groups below, an error among them, and "it" is
    // then emptied.
    QVNameRef outcome = nullptr;
    if (status == kQVExecStatusNormal || status == kQVExecStatusExitHandler)
        outcome = kQVNameHandled;
    else if (status == kQVExecStatusPass)
        outcome = kQVNamePassed;
    else if (status == kQVExecStatusNotHandled || status == kQVExecStatusHandlerNotFound)
        outcome = kQVNameUnhandled;
    // Carried across the assignment to "it", so that a dispatch error thrown above survives it.
    QVExecStatus kept = context.GetStatus();
    SetItToName(context, outcome);
    context.SetStatus(kept);
}

void QVEngineSendInTime(
    QVExecContext& context, QVStringRef message, QVObject* target, double delay, uint32_t unit)
{
    QVNameRef name = nullptr;
    QVParameter* parameters = nullptr;
    if (!QVEngineParseMessageText(context, message, name, parameters)) {
        context.Throw(kQVExecErrorQueueFull);
        return;
    }
    // Brings the delay to seconds: 500 milliseconds and 30 ticks both become 0.5. A delay in
    // another unit is used as it is.
    if (unit == kQVDelayUnitMilliseconds)
        delay /= 1000.0;
    else if (unit == kQVDelayUnitTicks)
        delay /= 60.0;
    QVObject* receiver = target != nullptr ? target : context.GetObject();
    QVScreen* screen = QVScreenGet();
    // The screen takes the chain over, whether it queues it or not.
    if (screen == nullptr || receiver == nullptr) {
        // Nothing has taken the chain on this branch, so it is deleted here; on the other one it
        // belongs to the screen and must not be touched again.
        QVParameterChainDelete(parameters);
        context.Throw(kQVExecErrorQueueFull, name);
    } else if (!screen->ScheduleMessage(
                   context, receiver, name, QVScreenGetCurrentTime() + delay, parameters)) {
        context.Throw(kQVExecErrorQueueFull, name);
    }
    QVValueRelease(name);
}

void QVEngineCancelMessage(QVExecContext&, uint32_t id)
{
    // An id of 0 or a missing screen makes the cancel do nothing, without an error.
    if (id != 0 && QVScreenGet() != nullptr) QVScreenGet()->CancelMessageId(id);
}

bool QVEngineGetPendingMessages(QVExecContext& context, QVStringRef& r_text)
{
    if (QVScreenGet() == nullptr) {
        // Retained so that the caller owns a reference to the shared empty string and can release
        // it like a list.
        r_text = QVValueRetain(kQVEmptyString);
        return true;
    }
    return QVScreenGet()->ListPendingMessages(context, r_text);
}

void QVEngineRunAlternateScript(QVExecContext& context, QVStringRef script, QVStringRef language)
{
    // A refusal returns before the services' result is cleared, so an earlier result is left
    // alone.
    if (!QVSecurityEnsureCanDoAlternate(0, 0)) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    // Without this, the result taken over below could be one left by an earlier call.
    QVServicesClearResult();
    QVServicesDoAlternateLanguage(script, language);
    context.TakeServicesResult();
}

bool QVEngineGetAlternateLanguages(QVExecContext&, QVStringRef& r_languages)
{
    // Asking for the list is no error without the permission: it is empty and the call succeeds,
    // whereas running a script sets the error status.
    if (!QVSecurityCanDoAlternate()) {
        r_languages = QVValueRetain(kQVEmptyString);
        return true;
    }
    return QVServicesGetAlternateLanguages(r_languages);
}

// This platform has no program-messaging service.
void QVEngineSendToProgram(
    QVExecContext& context, QVStringRef, QVStringRef, QVStringRef event, bool)
{
    // Both checks come before the "not supported" answer, so an event of the wrong length or a
    // refused process permission still raises its error. A null event is accepted.
    if (event != nullptr && QVStringGetLength(event) != 8) {
        context.Throw(kQVExecErrorSendMessage);
        return;
    }
    if (!context.EnsureProcessIsAllowed()) {
        context.Throw(kQVExecErrorProcessRestricted);
        return;
    }
    context.SetResultToCString("not supported");
}

void QVEngineReplyToMessage(QVExecContext& context, QVStringRef, QVStringRef, bool)
{
    context.SetResultToCString("not supported");
}

void QVEngineRequestFromMessage(QVExecContext& context, uint32_t)
{
    // Emptied so that a script does not take an older value of "it" for the answer.
    context.SetItToEmpty();
    context.SetResultToCString("not supported");
}

void QVEngineRequestFromProgram(QVExecContext& context, QVStringRef, QVStringRef)
{
    context.SetItToEmpty();
    context.SetResultToCString("not supported");
}

void QVEngineInsertScript(QVExecContext& context, QVObject* object, bool front)
{
    // Parsing comes before the list is touched, so an object whose script does not parse leaves
    // the list as it was.
    if (object == nullptr
        || !object->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::IfNeeded)) {
        context.Throw(kQVExecErrorInsertScript);
        return;
    }
    std::list<ScriptListEntry>& list = ListFor(front);
    // The object's earlier entry is marked and a new one goes to the front, so inserting it again
    // moves it to the head of the walk order without a second call for each message.
    for (ScriptListEntry& entry : list)
        if (entry.object.GetObject() == object) entry.removed = true;
    if (s_walkDepth == 0) PurgeList(list);
    list.push_front(ScriptListEntry { QVObjectHandle(object), false });
    // Needed even after a purge, which ran before the push and may have set the flag to zero.
    NoteFrontScriptsListed();
}

void QVEngineRemoveScript(QVExecContext&, QVObject* object, bool front)
{
    std::list<ScriptListEntry>& list = ListFor(front);
    for (ScriptListEntry& entry : list)
        if (entry.object.GetObject() == object) entry.removed = true;
    // During a walk the entry just keeps its mark, which the walks and the listings both test.
    if (s_walkDepth == 0) PurgeList(list);
}

void QVEngineRemoveAllScripts(QVExecContext&, bool front)
{
    std::list<ScriptListEntry>& list = ListFor(front);
    for (ScriptListEntry& entry : list) entry.removed = true;
    if (s_walkDepth == 0) PurgeList(list);
}

bool QVEngineGetFrontScripts(QVExecContext& context, QVStringRef& r_text)
{
    return ListScripts(context, true, r_text);
}

bool QVEngineGetBackScripts(QVExecContext& context, QVStringRef& r_text)
{
    return ListScripts(context, false, r_text);
}

QVExecStatus QVUtilWalkFrontScripts(QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    return WalkList(s_frontScripts, kind, name, parameters, WalkPath::Dynamic);
}

QVExecStatus QVUtilSendToBackScripts(QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    if (s_backScripts.empty()) return kQVExecStatusNotHandled;
    return WalkList(s_backScripts, kind, name, parameters, WalkPath::Plain);
}

QVExecStatus QVUtilSendToLibraryStacks(QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    QVExecStatus result = kQVExecStatusNotHandled;
    // A handler may start or stop using stacks meanwhile: walk a copy.
    std::vector<QVObjectHandle> stacks = s_libraryStacks;
    // Goes from the back, so the newest stack is asked first. Because of the copy, a stack that a
    // handler stops using meanwhile still gets this message while its object lives.
    for (auto stack = stacks.rbegin(); stack != stacks.rend(); ++stack) {
        QVObject* object = stack->GetObject();
        if (object == nullptr) continue;
        if (CombineWalkStatus(result, object->Handle(kind, name, parameters, nullptr))) break;
    }
    return result;
}

namespace {

void AddScriptList(std::list<ScriptListEntry>& list, QVMessagePathList& r_path)
{
    for (ScriptListEntry& entry : list)
        if (!entry.removed) r_path.AddObjectWithBehaviors(entry.object.GetObject());
}

// The caller can leave one stack out through except; null leaves none out.
void AddLibraryStacks(QVMessagePathList& r_path, const QVObject* except)
{
    for (QVObjectHandle& stack : s_libraryStacks) {
        QVObject* object = stack.GetObject();
        if (object != nullptr && object != except) r_path.AddObjectWithBehaviors(object);
    }
}

} // namespace

void QVMessageListsInstallPathLists()
{
    QVMessagePathSetLists({ [](QVMessagePathList& r_path) { AddScriptList(s_frontScripts, r_path); },
        [](QVMessagePathList& r_path) { AddScriptList(s_backScripts, r_path); }, AddLibraryStacks });
}

// The script lists are marked and not erased, so the call may come in the middle of a walk. The
// stacks in use can change at once, because their walk has its own copy.
void QVMessageListsForgetObject(QVObject* object)
{
    for (bool front : { true, false })
        for (ScriptListEntry& entry : ListFor(front))
            if (entry.object.GetObject() == object) entry.removed = true;
    RemoveLibraryStack(object);
    if (s_walkDepth == 0) QVFrontScriptsPurge();
}

void QVFrontScriptsPurge()
{
    // Turns the call into a no-op during a walk, so a caller need not know whether one is running.
    if (s_walkDepth != 0) return;
    PurgeList(s_backScripts);
    PurgeList(s_frontScripts);
}

// Clears the lists without testing the walk depth, so it must not be called from inside a walk.
void QVMessageListsFinalize()
{
    s_frontScripts.clear();
    NoteFrontScriptsListed();
    s_backScripts.clear();
    s_libraryStacks.clear();
    s_errorDialogObject.SetObject(nullptr);
}

void QVEngineStartUsingStack(QVExecContext& context, QVObject* stack)
{
    ChangeStacksInUse(context, stack, true);
}

void QVEngineStartUsingStackByName(QVExecContext& context, QVStringRef name)
{
    QVObject* stack = FindStackByNameOrThrow(context, name);
    if (stack == nullptr) return;
    // Unlike the form that takes an object, this one insists on a script that parses, and checks
    // it before the list changes.
    if (!stack->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::IfNeeded)) {
        context.Throw(kQVExecErrorStackScript, name);
        return;
    }
    ChangeStacksInUse(context, stack, true);
}

void QVEngineStopUsingStack(QVExecContext& context, QVObject* stack)
{
    ChangeStacksInUse(context, stack, false);
}

void QVEngineStopUsingStackByName(QVExecContext& context, QVStringRef name)
{
    QVObject* stack = FindStackByNameOrThrow(context, name);
    // The stack is told "releaseStack" even if it was not among the stacks in use, since the
    // removal does not report whether it found anything.
    if (stack != nullptr) ChangeStacksInUse(context, stack, false);
}

bool QVEngineGetStacksInUse(QVExecContext& context, QVStringRef& r_text)
{
    // Short names, newest first, the order in which QVUtilSendToLibraryStacks offers them a
    // message.
    return ListObjects(context, kQVNameFormShortName, r_text, [](auto add) {
        for (auto stack = s_libraryStacks.rbegin(); stack != s_libraryStacks.rend(); ++stack)
            add(stack->GetObject());
    });
}

uint32_t QVEngineGetStacksInUseCount()
{
    return static_cast<uint32_t>(s_libraryStacks.size());
}

// Index 0 is the oldest stack, the reverse of the text list. Null stands for an index past the end
// as well as for a stack whose object is gone.
QVObject* QVEngineGetStackInUse(uint32_t index)
{
    return index < s_libraryStacks.size() ? s_libraryStacks[index].GetObject() : nullptr;
}

void QVEngineQuit(QVExecContext&, int32_t exit_code)
{
    QVStack* stack = AsStack(g_defaultStack.GetObject());
    QVObject* card = nullptr;
    // With no usable stack or no current card the quit goes ahead without asking.
    if (stack != nullptr && !IsShuttingDownStack(stack)) card = stack->GetCurrentCard();
    if (card != nullptr) {
        // The request's handlers may delete the card; it then gets no second message, but the quit
        // still goes on.
        QVObjectHandle held(card);
        QVExecStatus status = card->Message(kQVNameShutDownRequest, nullptr,
            QVMessageDefaults::Change, QVMessageOrigin::Event, QVMessageDelivery::Normal);
        // A handler that takes the request without passing it on cancels the quit, and none of the
        // flags below is set.
        if (!QVMessageStatusGoesOn(status)) return;
        if (held.IsValid())
            card->Message(kQVNameShutDown, nullptr, QVMessageDefaults::Change,
                QVMessageOrigin::Event, QVMessageDelivery::Normal);
    }
    // From here the quit is settled. It is carried out by flags and not by leaving the process, so
    // this method returns normally to its caller.
    g_exitCode = exit_code;
    g_quitFlag = 1;
    QVExitToTopFlag = 1;
    g_tracedObject.SetObject(nullptr);
    QVDebuggerTraceAbort = 1;
    QVDebuggerTraceReturn = 1;
}

void QVEngineLockMessages(QVExecContext&)
{
    // A plain value and not a count, so one unlock undoes several locks. A lock set while a sent
    // message is handled ends with the send, when SendScope puts the earlier value back.
    g_messageLock = 1;
}

void QVEngineUnlockMessages(QVExecContext&)
{
    g_messageLock = 0;
}

void QVEngineLockErrorDialogs(QVExecContext& context)
{
    g_properties.lock_error_dialogs = true;
    // A later lock replaces the object remembered by an earlier one.
    s_errorDialogObject.SetObject(context.GetObject());
}

void QVEngineUnlockErrorDialogs(QVExecContext&)
{
    // The remembered object stays in its handle; QVEngineGetErrorDialogObject gives null for as
    // long as the lock is off.
    g_properties.lock_error_dialogs = false;
}

QVObject* QVEngineGetErrorDialogObject()
{
    return g_properties.lock_error_dialogs ? s_errorDialogObject.GetObject() : nullptr;
}

void QVEngineBreakpoint(QVExecContext& context, uint16_t line, uint16_t column)
{
    // The debugger stops only in handlers whose scripts may be inspected.
    QV_TRY_EXEC(QVObjectScriptsAccessible(context.GetObject()));
    QVDebuggerBreakpointStatement(context, line, column);
}

bool QVEngineCallerScriptsAccessible(QVExecContext& context)
{
    uint16_t depth = QVEngineContextDepth();
    QVExecContext* caller = depth > 0 ? QVEngineContextAt(uint16_t(depth - 1)) : nullptr;
    // The top entry may be this context itself, and the caller is then the one below. With a depth
    // of 2 index 1 is tried first, then index 0; the depth tests keep the index from going below
    // zero.
    if (caller == &context) caller = depth > 1 ? QVEngineContextAt(uint16_t(depth - 2)) : nullptr;
    // A context without a caller counts as accessible.
    return caller == nullptr || QVObjectScriptsAccessible(caller->GetObject());
}
