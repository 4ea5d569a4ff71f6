// The message path: how a message sent to an object reaches its handler, its
// owners and finally the dispatcher, and how an object's script is compiled
// and one of its handlers run.

#include "QVObject.h"

#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVMessagePath.h"
#include "QVParentScript.h"

#include "QVExecContext.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

enum : uint32_t {
    kErrorRecursionLimit = 2,
    kErrorHandlerFailed = 353,
    kDefaultRecursionLimit = 400000,
};

// The native stack position of the outermost message: the recursion check
// measures from here.
const char* s_stackBase = nullptr;
uint32_t s_messageDepth = 0;

bool IsPassedOrNotHandled(uint32_t status)
{
    return status == kQVExecStatusPass || status == kQVExecStatusNotHandled;
}

// Combines a later step's status with an earlier one: "not handled" after a
// pass stays a pass.
uint32_t KeepPass(uint32_t earlier, uint32_t later)
{
    return earlier == kQVExecStatusPass && later == kQVExecStatusNotHandled
        ? static_cast<uint32_t>(kQVExecStatusPass)
        : later;
}

// Writes the line that reports an error nobody handled without a user
// interface.
void ReportUnhandledError(const QVObject& object)
{
    uint16_t line = 0;
    uint16_t column = 0;
    QVExecutionErrors().GetFirstPosition(&line, &column);
    QVStringRef name = nullptr;
    char* text = nullptr;
    if (object.GetNameProperty(kQVNameFormName, 0, name)) QVStringConvertToCString(name, &text);
    fprintf(stderr, "%s: Script execution error at line %d, column %d in %s\n",
        QVMessagePathGetCommandName(), line, column, text != nullptr ? text : "");
    free(text);
    if (name != nullptr) QVValueRelease(name);
}

} // namespace

const char* g_commandName = "kestrovian";

const char* QVMessagePathGetCommandName()
{
    return g_commandName;
}

uint32_t QVObject::Message(
    QVNameRef name, QVParameter* parameters, bool change_defaults, bool sent, bool forced)
{
    QVObjectHandle stack = GetStack();
    if (g_messageLock != 0 || QVExitToTopFlag != 0
        || (m_stateFlags & kQVObjectStateMessagesBlocked) != 0 || !m_parent.IsValid())
        return kQVExecStatusNotHandled;
    // The browse tool does not deliver engine events to a disabled object.
    if ((m_flags & kQVObjectFlagDisabled) != 0 && !sent && !forced) return kQVExecStatusNotHandled;

    char marker = 0;
    if (s_messageDepth++ == 0) s_stackBase = &marker;

    QVObjectHandle saved_default = g_defaultStack;
    if (change_defaults && stack.IsValid()) g_defaultStack = stack;

    uint32_t status;
    {
        QVObjectHandle self(this);
        status = Handle(kQVHandlerKindMessage, name, parameters, this);
        if (!self.IsValid() && status != kQVExecStatusError) status = kQVExecStatusNormal;
    }

    if ((!(sent && change_defaults) || g_defaultStack.GetObject() == stack.GetObject())
        && saved_default.IsValid())
        g_defaultStack = saved_default;

    s_messageDepth--;
    if (status == kQVExecStatusError && s_messageDepth == 0 && !sent) {
        if (g_noUserInterface != 0) ReportUnhandledError(*this);
        QVExecutionErrors().Clear();
    }
    return status;
}

uint32_t QVObject::MessageWithValue(QVNameRef name, QVValueRef value)
{
    QVParameter parameter;
    parameter.SetValue(value);
    return Message(name, &parameter, true, false, false);
}

uint32_t QVObject::MessageWithInteger(QVNameRef name, int32_t value)
{
    QVNumberRef number = nullptr;
    if (!QVNumberCreateWithInteger(value, &number)) return kQVExecStatusError;
    uint32_t status = MessageWithValue(name, number);
    QVValueRelease(number);
    return status;
}

uint32_t QVObject::Handle(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters, QVObject* passing_object)
{
    uint32_t status = HandleSelf(kind, name, parameters);
    QVObject* parent = m_parent.GetObject();
    if (passing_object != nullptr && parent != nullptr && IsPassedOrNotHandled(status))
        status = KeepPass(status, parent->Handle(kind, name, parameters, this));
    else if (passing_object != nullptr && parent == nullptr && IsPassedOrNotHandled(status)
        && g_dispatcher != nullptr && g_dispatcher != this)
        status = KeepPass(status, g_dispatcher->Handle(kind, name, parameters, nullptr));
    return status;
}

uint32_t QVObject::HandleSelf(QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    QVObjectHandle self(this);
    m_scriptDepth++;
    uint32_t status = HandleOwnAndBehaviours(kind, name, parameters);
    if (self.IsValid()) m_scriptDepth--;
    return status;
}

uint32_t QVObject::HandleOwnAndBehaviours(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    ParseScript(true, false);
    bool surround = kind == kQVHandlerKindMessage && m_behavior != nullptr;
    if (surround) {
        uint32_t before = RunBehaviourHandlers(kQVHandlerKindBefore, name, parameters);
        if (before == kQVExecStatusError || before == kQVExecStatusExitToTop) return before;
    }
    uint32_t status = kQVExecStatusNotHandled;
    QVScriptHandler* handler = nullptr;
    if (m_handlerList != nullptr
        && m_handlerList->FindHandler(kind, name, handler) == kQVExecStatusNormal
        && !handler->IsPrivate()) {
        status = ExecuteHandler(handler, parameters);
        if (status == kQVExecStatusError) return status;
    }
    if (m_behavior != nullptr && IsPassedOrNotHandled(status)) {
        status = RunBehaviourHandlers(kind, name, parameters);
        if (status == kQVExecStatusError) return status;
    }
    if (surround) {
        uint32_t after = RunBehaviourHandlers(kQVHandlerKindAfter, name, parameters);
        if (after == kQVExecStatusError || after == kQVExecStatusExitToTop) return after;
    }
    return status;
}

uint32_t QVObject::RunBehaviourHandlers(QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    uint32_t status = kQVExecStatusNotHandled;
    for (QVParentScriptUse* use = m_behavior; use != nullptr; use = use->GetChain()) {
        QVObject* behaviour = use->GetParent() != nullptr ? use->GetParent()->GetObject() : nullptr;
        if (behaviour == nullptr) break;
        behaviour->ParseScript(true, false);
        QVScriptHandler* handler = nullptr;
        QVScriptHandlerList* list = behaviour->GetHandlerList();
        if (list == nullptr || list->FindHandler(kind, name, handler) != kQVExecStatusNormal
            || handler->IsPrivate())
            continue;
        status = ExecuteBehaviourHandler(handler, parameters, use);
        if (!IsPassedOrNotHandled(status)) break;
    }
    return status;
}

bool QVObject::HasHandler(QVHandlerKind kind, QVNameRef name)
{
    return ParseScript(false, false) && m_handlerList != nullptr
        && m_handlerList->HasHandler(kind, name);
}

bool QVObject::ParseScript(bool, bool force)
{
    if (m_script == nullptr || QVStringGetLength(m_script) == 0 || !m_parent.IsValid()) return true;
    if (!force && m_handlerList != nullptr) return true;
    if (m_handlerList == nullptr) m_handlerList = new QVScriptHandlerList();
    if (!m_handlerList->Parse(this, m_script)) {
        delete m_handlerList;
        m_handlerList = nullptr;
        return false;
    }
    return true;
}

uint32_t QVObject::ExecuteHandler(QVScriptHandler* handler, QVParameter* parameters)
{
    return RunHandlerOf(*this, handler, parameters, nullptr);
}

uint32_t QVObject::ExecuteBehaviourHandler(
    QVScriptHandler* handler, QVParameter* parameters, QVParentScriptUse* use)
{
    return RunHandlerOf(*use->GetParent()->GetObject(), handler, parameters, use);
}

// Runs a handler of the script holder's list with this object as "me"; the
// holder is the object itself or one of its behaviours.
uint32_t QVObject::RunHandlerOf(
    QVObject& holder, QVScriptHandler* handler, QVParameter* parameters, QVParentScriptUse* use)
{
    char marker = 0;
    uint32_t limit
        = g_properties.recursion_limit != 0 ? g_properties.recursion_limit : kDefaultRecursionLimit;
    if (g_recursionCheckEnabled != 0 && s_stackBase != nullptr) {
        ptrdiff_t distance = s_stackBase - &marker;
        if (distance < 0) distance = -distance;
        if (static_cast<uint64_t>(distance) > limit) {
            QVExecutionErrors().AddAt(kErrorRecursionLimit, 0, 0);
            return kQVExecStatusError;
        }
    }
    QVObjectHandle held(&holder);
    holder.m_scriptDepth++;
    uint32_t status;
    {
        QVExecContext context(this, holder.m_handlerList, handler);
        context.SetParentScript(use);
        status = handler->Exec(context, parameters);
    }
    // "exit to top" ends the handler normally and leaves the flag for the
    // callers; along the message path it is status 6.
    if (status == kQVExecStatusNormal && QVExitToTopFlag != 0) status = kQVExecStatusExitToTop;
    if (status == kQVExecStatusError) {
        QVStringRef long_id = nullptr;
        holder.GetNameProperty(kQVNameFormLongId, 0, long_id);
        QVExecutionErrors().AddAt(kErrorHandlerFailed, 0, 0, long_id);
        if (long_id != nullptr) QVValueRelease(long_id);
    }
    if (held.IsValid()) holder.m_scriptDepth--;
    return status;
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

// A pending message. One that no handler takes runs as a command of that
// name; its parameter reaches the command as an evaluated value through a
// handler parameter, never as script text, because it may come from outside
// (socket data, file names).
uint32_t QVObject::Timer(QVNameRef message, QVParameter* parameters)
{
    uint32_t status = Message(message, parameters, true, true, false);
    if (status != kQVExecStatusNotHandled) return status;
    QVScriptHandler* own = nullptr;
    if (m_handlerList != nullptr
        && m_handlerList->FindHandler(kQVHandlerKindMessage, message, own) == kQVExecStatusNormal
        && own->IsPrivate())
        return ExecuteHandler(own, parameters);

    std::string word = CommandWord(message);
    if (word.empty()) return status;
    std::string script = "on message pValue\n" + word + (parameters != nullptr ? " pValue" : "")
        + "\nend message\n";
    QVStringRef text = nullptr;
    if (!QVStringCreateWithCString(script.c_str(), &text)) return kQVExecStatusError;
    QVScriptHandlerList list;
    bool parsed = list.Parse(this, text);
    QVValueRelease(text);
    QVScriptHandler* handler = nullptr;
    if (!parsed
        || list.FindHandler(kQVHandlerKindMessage, QVNAME("message"), handler)
            != kQVExecStatusNormal) {
        QVParseErrors().Clear();
        return status;
    }
    QVObjectHandle self(this);
    m_scriptDepth++;
    {
        QVExecContext context(this, &list, handler);
        status = handler->Exec(context, parameters);
    }
    if (self.IsValid()) m_scriptDepth--;
    return status;
}
