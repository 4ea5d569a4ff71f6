// The name, parameters and flags of handler calls.

#include "QVHandlerCallSite.h"

#include "QVEngineExec.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVParameter.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVVarRef.h"

#include "QVHooks.h"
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

bool QVHandlerCallSite::FindDirect(const QVExecContext& context, bool is_function)
{
    if ((m_flags & kQVCallFlagSkipPrivateLookup) != 0) return false;
    // The running script's own handler, as QVEngineCallHandler would look it
    // up: a private handler is reached only from its own script.
    QVScriptHandlerList* list = context.GetHandlerList();
    bool with_object = context.GetObject() != nullptr;
    uint64_t generation = QVScriptHandlerList::GetGeneration();
    if (list != m_foundList || with_object != m_foundWithObject
        || generation != m_foundGeneration) {
        QVScriptHandler* found = nullptr;
        uint32_t kind = is_function ? QVScriptHandler::kFunction : QVScriptHandler::kCommand;
        if (list == nullptr || list->FindHandler(kind, m_name, found) != kQVExecStatusNormal
            || !(found->IsPrivate() || !with_object))
            found = nullptr;
        m_foundList = list;
        m_foundWithObject = with_object;
        m_foundGeneration = generation;
        m_foundHandler = found;
        // A direct call starts and hands back "the result" with no test
        // that its variable exists: it is made here.
        m_directHandler = found != nullptr && m_argumentsByValue && found->TakesPreparedFrames()
                && QVExecResultVariable() != nullptr
            ? found
            : nullptr;
    }
    return m_directHandler != nullptr;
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
