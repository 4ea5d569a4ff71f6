// The name, parameters and flags of handler calls.

#include "QVHandlerCallSite.h"
#include "QVHandlerCallSitePath.h"

#include "QVEngineExec.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVParameter.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVVarRef.h"

#include "QVDebugger.h"
#include "QVNativeStack.h"

#include "QVEngineUtil.h"
#include "QVHooks.h"
#include "QVLayerServices.h"
#include "QVMessageStatus.h"
#include "QVObject.h"

#include "QVName.h"
#include "QVValue.h"

QVHandlerCallSite::QVHandlerCallSite(QVNameRef name)
    : m_name(QVValueRetain(name))
{
}

QVHandlerCallSite::~QVHandlerCallSite()
{
    QVParameterChainDelete(m_parameters);
    QVValueRelease(m_name);
}

namespace {

// Set while front scripts are inserted: every call then takes its path.
bool s_frontScriptsListed = false;

// The address kNoDirectList stands for: no list is there.
const char s_noDirectList = 0;

} // namespace

const QVScriptHandlerList* const QVHandlerCallSite::kNoDirectList
    = reinterpret_cast<const QVScriptHandlerList*>(&s_noDirectList);

void QVHandlerCallSite::NoteFrontScripts(bool listed)
{
    s_frontScriptsListed = listed;
    QVScriptHandlerList::NewGeneration();
}

bool QVHandlerCallSite::ArgumentsOnlyCompute(bool& r_decided) const
{
    r_decided = true;
    for (QVParameter* argument = m_parameters; argument != nullptr;
         argument = argument->GetNext()) {
        if (argument->AwaitsCompiledForm()) argument->NoteCompiledForm();
        if (argument->AwaitsCompiledForm()) {
            r_decided = false;
            return false;
        }
        if (argument->GetPlainLiteralValue() != nullptr || argument->GetCompiledForm() != nullptr)
            continue;
        QVExpression* expression = argument->GetExpression();
        QVVarRef* variable = expression != nullptr ? expression->GetVariableRef() : nullptr;
        bool plain_variable = variable != nullptr
            && static_cast<QVExpression*>(variable) == expression && variable->IsPlainRead();
        if (!argument->IsLiteral() && !plain_variable) return false;
    }
    return true;
}

bool QVHandlerCallSite::FindDirect(const QVExecContext& context, bool is_function)
{
    if ((m_flags & kQVCallFlagSkipPrivateLookup) != 0) return false;
    // The running script's own handler, as QVEngineCallHandler would look it
    // up: a private handler is reached only from its own script.
    QVScriptHandlerList* list = context.GetHandlerList();
    QVObject* object = context.GetObject();
    bool with_object = object != nullptr;
    uint64_t generation = QVScriptHandlerList::GetGeneration();
    if (m_directOnPath && list == m_foundList && with_object == m_foundWithObject
        && (generation | OnPathMark()) == m_foundGeneration)
        return PathStaysQuiet(context);
    if (list != m_foundList || with_object != m_foundWithObject
        || generation != m_foundGeneration) {
        QVScriptHandler* found = nullptr;
        uint32_t kind = is_function ? QVScriptHandler::kFunction : QVScriptHandler::kCommand;
        if (list == nullptr || list->FindHandler(kind, m_name, found) != kQVExecStatusNormal)
            found = nullptr;
        // A public handler of the object's own script (not a behaviour's)
        // is where the object's path would find the call first, when no
        // front script comes before it and the object's class handles a
        // call only along its path. No trace stack may be set, whose
        // handlers the path runs traced (setting one makes a generation).
        bool on_path = found != nullptr && !found->IsPrivate() && with_object
            && !s_frontScriptsListed && QVDebuggerTraceStack.GetProxy() == nullptr
            && context.GetParentScript() == nullptr
            && object->GetHandlerList() == list
            && (object->GetClassFlags() & kQVClassFlagHandlesOnPath) != 0;
        // Arguments that are not plain reads are evaluated once, before the
        // handler runs, and their values kept for a call passed on: their
        // evaluation must change nothing the path depends on. Until their
        // operators have run once that is not known, and the next call
        // looks again.
        bool decided = true;
        if (on_path && !m_argumentsPlain)
            on_path
                = m_argumentCount <= QVPassedArguments::kMaximum && ArgumentsOnlyCompute(decided);
        if (found != nullptr && !found->IsPrivate() && with_object && !on_path) found = nullptr;
        m_foundList = list;
        m_foundWithObject = with_object;
        // The engine's own call of a handler on the path goes along it.
        m_foundHandler = on_path ? nullptr : found;
        // A direct call starts and hands back "the result" with no test
        // that its variable exists: it is made here.
        m_directHandler = found != nullptr && m_argumentsByValue && found->TakesPreparedFrames()
                && QVExecResultVariable() != nullptr
            ? found
            : nullptr;
        m_directOnPath = on_path && m_directHandler != nullptr;
        m_foundGeneration = m_directOnPath ? generation | OnPathMark() : generation;
        if (!decided) m_foundList = nullptr;
        m_directList = m_directHandler != nullptr ? m_foundList : kNoDirectList;
    }
    return m_directHandler != nullptr && (!m_directOnPath || PathStaysQuiet(context));
}

QVExecStatus QVHandlerCallSite::FinishOnPath(QVExecContext& caller, QVExecStatus status,
    bool is_function, const QVPassedArguments* passed) const
{
    QVObject& object = *caller.GetObject();
    if (status == kQVExecStatusError) QVEngineNoteHandlerFailed(object);
    if (QVMessageStatusGoesOn(status) || status == kQVExecStatusError) {
        QVHandlerKind kind = is_function ? kQVHandlerKindFunction : kQVHandlerKindMessage;
        uint32_t argument_error
            = is_function ? kQVExecErrorFunctionArgument : kQVExecErrorCommandArgument;
        if (QVMessageStatusGoesOn(status) && passed != nullptr) {
            // The values the call evaluated, as the path would have
            // prepared them (none of these arguments names a variable).
            uint16_t index = 0;
            for (QVParameter* argument = m_parameters; argument != nullptr && index < passed->count;
                 argument = argument->GetNext(), index++) {
                argument->Clear();
                QVExecValue value = QVExecValueMakeNone();
                QVExecValueCopy(passed->values[index], value);
                argument->SetExecValue(value);
            }
            status = object.PassCallOn(kind, m_name, m_parameters, status);
        } else if (QVMessageStatusGoesOn(status)
            && !QVEnginePrepareParameters(caller, m_parameters, argument_error))
            status = kQVExecStatusError;
        else
            status = object.PassCallOn(kind, m_name, m_parameters, status);
        QVParameterChainClear(m_parameters);
    }
    // A handler that passed the call handled it: only a call that no
    // handler took fails.
    if (status == kQVExecStatusError || status == kQVExecStatusNotHandled
        || status == kQVExecStatusHandlerNotFound) {
        caller.Throw(is_function ? kQVExecErrorFunctionCall : kQVExecErrorCommandFailed, m_name);
        return kQVExecStatusError;
    }
    if (status == kQVExecStatusExitHandler || status == kQVExecStatusPass)
        return kQVExecStatusNormal;
    return status;
}

void QVHandlerCallSite::CallThroughEngine(QVExecContext& context, bool is_function) const
{
    QVOfferToHooks hooks
        = (m_flags & kQVCallFlagOfferToHooks) != 0 ? QVOfferToHooks::Yes : QVOfferToHooks::No;
    QVEngineCallHandler(context, QVHandlerBinding::Bound, m_foundHandler, m_parameters, m_name,
        m_callLine, m_callColumn, hooks, is_function);
}

void QVHandlerCallSite::CompleteParse(uint16_t line, uint16_t column)
{
    // The serials handed out so far, one for each call site whose literal
    // arguments a frame may keep. They are never reused: a frame keeps the
    // serial of the site whose values it holds, and a site may go (with the
    // text given to "do") while the frame stays.
    static uint64_t s_lastKeptArgumentsSerial = kQVNoKeptArguments;
    m_callLine = line;
    m_callColumn = column;
    uint32_t count = 0;
    bool all_literals = true;
    bool names_variable = false;
    // Whether every argument is a literal or a whole variable read plainly:
    // then a variable's value taken as its argument is evaluated is the
    // value the handler would read from its container once all were
    // evaluated, as nothing in between can change it.
    bool all_plain = true;
    for (const QVParameter* argument = m_parameters; argument != nullptr;
         argument = argument->GetNext()) {
        if (argument->NamesVariable()) names_variable = true;
        QVExpression* expression = argument->GetExpression();
        QVVarRef* variable = expression != nullptr ? expression->GetVariableRef() : nullptr;
        bool plain_variable = variable != nullptr
            && static_cast<QVExpression*>(variable) == expression && variable->IsPlainRead();
        if (!argument->IsLiteral() && !plain_variable) all_plain = false;
        if (argument->GetPlainLiteralValue() == nullptr) all_literals = false;
        count++;
    }
    // A handler that takes its parameters by value gets a plain variable's
    // value shared, as a put shares it, and no container.
    if (names_variable && !all_plain) m_argumentsByValue = false;
    m_argumentsPlain = all_plain;
    // A count past the frame's 16-bit argument count never takes the
    // direct path.
    if (count > UINT16_MAX) m_argumentsByValue = false;
    m_argumentCount = static_cast<uint16_t>(count);
    if (all_literals && count > 0 && m_argumentsByValue)
        m_keptArgumentsSerial = ++s_lastKeptArgumentsSerial;
    if (QVHookRecognizesHandler(m_name))
        m_flags = kQVCallFlagSkipPrivateLookup | kQVCallFlagOfferToHooks;
}

void QVHandlerCallSite::DumpCall(const char* kind, std::string& r_out) const
{
    r_out += "(";
    r_out += kind;
    r_out += " ";
    QVDumpText(QVNameGetString(m_name), r_out);
    if (m_parameters != nullptr) {
        r_out += " ";
        QVParameterChainDump(m_parameters, r_out);
    }
    r_out += ")";
}
