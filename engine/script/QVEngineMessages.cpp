// Calling handlers by name, running script text at run time, and "return".

#include "QVEngineExec.h"
#include "QVErrorNumbers.h"

#include "QVAbortKey.h"
#include "QVContainer.h"
#include "QVExpression.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"

#include "QVEngineGlobals.h"
#include "QVObject.h"

#include "QVValue.h"

namespace {

// Binds each argument to the caller's variable when it names one, otherwise
// evaluates it.
bool PrepareParameters(QVExecContext& context, QVParameter* parameters, uint32_t error)
{
    for (QVParameter* parameter = parameters; parameter != nullptr;
         parameter = parameter->GetNext()) {
        QVExpression* expression = parameter->GetExpression();
        if (expression == nullptr) continue;
        parameter->Clear();
        QVContainer* container = nullptr;
        if (!parameter->IsLiteral() && expression->EvalContainer(context, container)) {
            parameter->SetContainer(container);
            continue;
        }
        context.SetStatus(kQVExecStatusNormal);
        // The parameter was just cleared, so its value is the expression's.
        QVExecValue value = QVExecValueMakeNone();
        expression->Eval(context, value);
        if (context.HasError()) {
            QVExecValueRelease(value);
            context.Throw(kQVExecErrorParameterValue);
            if (!context.RetryParameterAfterFailure(
                    *parameter, parameter->GetLine(), parameter->GetColumn(), error, value))
                return false;
        }
        parameter->SetExecValue(value);
    }
    return true;
}

// Runs a handler of the script with a fresh context of its own.
QVExecStatus RunHandler(QVExecContext& caller, QVScriptHandler& handler, QVParameter* parameters)
{
    QVExecContext context(caller.GetObject(), handler.GetHandlerList(), &handler);
    context.SetParentScript(caller.GetParentScript());
    // The parameters are cleared after the call, so the handler takes the
    // evaluated values over instead of copying them.
    return handler.Exec(context, parameters, QVScriptHandler::ArgumentUse::kTake);
}

} // namespace

bool QVEnginePrepareParameters(QVExecContext& context, QVParameter* parameters, uint32_t error)
{
    return PrepareParameters(context, parameters, error);
}

void QVEngineNoteHandlerFailed(QVObject& holder)
{
    QVStringRef long_id = nullptr;
    holder.GetNameProperty(kQVNameFormLongId, 0, long_id);
    QVExecutionErrors().AddAt(kQVExecErrorHandlerFailed, 0, 0, long_id);
    if (long_id != nullptr) QVValueRelease(long_id);
}

QVExecContext* g_engineContexts[kQVEngineContextStackLimit + 1];
uint32_t g_engineContextCount = 0;

uint16_t QVEngineContextDepth()
{
    return static_cast<uint16_t>(g_engineContextCount < kQVEngineContextStackLimit
            ? g_engineContextCount
            : kQVEngineContextStackLimit);
}

QVExecContext* QVEngineContextAt(uint16_t index)
{
    return index < QVEngineContextDepth() ? g_engineContexts[index] : nullptr;
}

QVObjectHandle QVExecGetCurrentCallObject()
{
    QVObject* object
        = QVExecCurrentCallContext != nullptr ? QVExecCurrentCallContext->GetObject() : nullptr;
    return QVObjectHandle(object);
}

void QVEngineCallHandler(QVExecContext& context, QVHandlerBinding binding, QVScriptHandler* handler,
    QVParameter* parameters, QVNameRef name, uint16_t line, uint16_t column, QVOfferToHooks hooks,
    bool is_function)
{
    if (QVExecCheckAbortKey()) {
        context.SetPosition(line, column);
        context.Throw(kQVExecErrorAborted);
        return;
    }
    uint32_t kind = is_function ? QVScriptHandler::kFunction : QVScriptHandler::kCommand;

    // The running script's own handler: a private handler is reached only
    // from its own script, never from text run in the object (the start-up
    // script, "do"). Without an object there is no message path beyond the
    // script, so a public handler is called here too.
    if (binding == QVHandlerBinding::Unbound) {
        QVScriptHandlerList* list = context.GetHandlerList();
        QVScriptHandler* found = nullptr;
        if (list != nullptr && list->FindHandler(kind, name, found) == kQVExecStatusNormal
            && (found->IsPrivate() || context.GetObject() == nullptr))
            handler = found;
    }
    if (is_function) QVExitToTopFlag = 0;

    uint32_t argument_error
        = is_function ? kQVExecErrorFunctionArgument : kQVExecErrorCommandArgument;
    // A handler found here takes its arguments straight into a frame when it
    // can; otherwise the chain holds them until the handler binds them.
    QVScriptHandler::Frame* prepared = nullptr;
    QVScriptHandler::Preparation preparation = handler != nullptr
        ? handler->PrepareFrame(context, parameters, argument_error, prepared)
        : QVScriptHandler::Preparation::kNotPrepared;
    if (preparation == QVScriptHandler::Preparation::kFailed
        || (preparation == QVScriptHandler::Preparation::kNotPrepared
            && !PrepareParameters(context, parameters, argument_error))) {
        QVParameterChainClear(parameters);
        context.SetPosition(line, column);
        return;
    }

    context.SetPosition(line, column);
    QVEngineContextPush(context);
    QVExecContext* outer = QVExecCurrentCallContext;
    QVExecCurrentCallContext = &context;

    uint32_t failed_error = is_function ? kQVExecErrorFunctionCall : kQVExecErrorCommandFailed;
    QVExecStatus status;
    if (handler != nullptr) {
        status = prepared != nullptr ? handler->RunPrepared(context, prepared)
                                     : RunHandler(context, *handler, parameters);
        if (status == kQVExecStatusError || status == kQVExecStatusPass) {
            context.Throw(failed_error, handler->GetName());
            status = kQVExecStatusError;
        }
    } else {
        status = kQVExecStatusHandlerNotFound;
        // The front scripts first, then the object's message path from the
        // object itself, so that a card's handler reaches its backgrounds
        // and stack, a control's its card.
        if (QVObject* object = context.GetObject())
            status = object->CallHandler(static_cast<QVHandlerKind>(kind), name, parameters);
        // A handler that passed the call handled it: only a call that no
        // handler took fails.
        bool failed = status == kQVExecStatusError || status == kQVExecStatusNotHandled
            || status == kQVExecStatusHandlerNotFound;
        if (failed && hooks == QVOfferToHooks::Yes && status != kQVExecStatusError)
            status = kQVExecStatusNotHandled;
        else if (failed) {
            context.Throw(failed_error, name);
            status = kQVExecStatusError;
        }
    }
    if (status == kQVExecStatusExitHandler) status = kQVExecStatusNormal;

    QVExecCurrentCallContext = outer;
    QVEngineContextPop();
    if (status == kQVExecStatusPass) status = kQVExecStatusNormal;
    context.SetStatus(status);
    if (prepared == nullptr) QVParameterChainClear(parameters);
}

void QVEngineRunScriptText(QVExecContext& context, QVStringRef text, uint16_t line, uint16_t column)
{
    context.SetPosition(line, column);
    QVEngineContextPush(context);
    context.DoScriptText(text, line, column);
    QVEngineContextPop();
}

void QVEngineRunScriptInCaller(
    QVExecContext& context, QVStringRef text, uint16_t line, uint16_t column)
{
    context.SetPosition(line, column);
    QVEngineContextPush(context);
    uint16_t depth = QVEngineContextDepth();
    if (depth > 1) {
        QVExecContext& caller = *g_engineContexts[depth - 2];
        caller.DoScriptText(text, caller.GetLine(), caller.GetColumn());
        if (caller.HasError()) context.SetStatus(kQVExecStatusError);
    } else {
        context.Throw(kQVExecErrorNoCaller);
    }
    QVEngineContextPop();
}

void QVEngineReturn(QVExecContext& context, QVValueRef value)
{
    context.SetResult(value);
}

void QVEngineReturnForValue(QVExecContext& context, QVValueRef value)
{
    context.SetResultForValue(value);
}

void QVEngineReturnForError(QVExecContext& context, QVValueRef value)
{
    context.SetResultForError(value);
}
