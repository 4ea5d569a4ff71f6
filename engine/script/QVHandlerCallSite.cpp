// The name, parameters and flags of handler calls.

#include "QVHandlerCallSite.h"

#include "QVEngineExec.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVParameter.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"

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

void QVHandlerCallSite::LookUpAndCall(
    QVExecContext& context, bool is_function, uint16_t line, uint16_t column)
{
    QVOfferToHooks hooks
        = (m_flags & kQVCallFlagOfferToHooks) != 0 ? QVOfferToHooks::Yes : QVOfferToHooks::No;
    if ((m_flags & kQVCallFlagSkipPrivateLookup) != 0) {
        QVEngineCallHandler(context, QVHandlerBinding::Bound, nullptr, m_parameters, m_name, line,
            column, hooks, is_function);
        return;
    }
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
    }
    if (m_foundHandler != nullptr
        && m_foundHandler->CallDirect(context, m_parameters, is_function, line, column))
        return;
    QVEngineCallHandler(context, QVHandlerBinding::Bound, m_foundHandler, m_parameters, m_name,
        line, column, hooks, is_function);
}

void QVHandlerCallSite::NoteHooks()
{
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
