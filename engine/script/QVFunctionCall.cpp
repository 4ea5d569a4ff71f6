// Handler function calls.

#include "QVFunctionCall.h"

#include "QVCommandParsing.h"
#include "QVEngineExec.h"
#include "QVHandlerCallSitePath.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"
#include "QVVariable.h"

#include "QVString.h"
#include "QVValue.h"

QVParseResult QVFunctionCall::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    (void)the_form;
    InitPoint(point);
    if (ParseParameterList(point, m_parameters) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorFunctionCallParameters);
    CompleteParse(m_line, m_column);
    return kQVParseNormal;
}

void QVFunctionCall::Eval(QVExecContext& context, QVExecValue& r_value)
{
    // Both paths end in a call, which a direct call of the handler found
    // last time reaches with no frame of this function's own; a handler on
    // the object's path after the one more test that the path is quiet.
    if (FoundForContext(context)) {
        uint64_t generation = QVScriptHandlerList::GetGeneration();
        if (CallsFoundAt(generation)) {
            CallFunctionDirect(context, r_value);
            return;
        }
        if (OnPathAt(generation) && PathStaysQuiet(context)) {
            QVScriptHandler::CallFunctionDirect<QVScriptHandler::ArgumentKeeping::kNoneOnPath>(
                *this, context, r_value);
            return;
        }
        if (OnPathPassingAt(generation) && PathStaysQuiet(context)) {
            QVScriptHandler::CallFunctionDirect<QVScriptHandler::ArgumentKeeping::kPassedOnPath>(
                *this, context, r_value);
            return;
        }
    }
    EvalLookingUp(context, r_value);
}

__attribute__((noinline)) void QVFunctionCall::EvalLookingUp(
    QVExecContext& context, QVExecValue& r_value)
{
    if (FindDirect(context, true)) {
        CallFunctionFound(context, r_value);
        return;
    }
    CallThroughEngine(context, true);
    TakeFunctionResult(context, r_value);
}

void QVFunctionCall::CallLeavingResult(QVExecContext& context)
{
    if (FoundForContext(context)) {
        uint64_t generation = QVScriptHandlerList::GetGeneration();
        if (CallsFoundAt(generation)) {
            CallFunctionDirectLeavingResult(context);
            return;
        }
        if (OnPathAt(generation) && PathStaysQuiet(context)) {
            QVScriptHandler::CallFunctionLeavingResult<
                QVScriptHandler::ArgumentKeeping::kNoneOnPath>(*this, context);
            return;
        }
        if (OnPathPassingAt(generation) && PathStaysQuiet(context)) {
            QVScriptHandler::CallFunctionLeavingResult<
                QVScriptHandler::ArgumentKeeping::kPassedOnPath>(*this, context);
            return;
        }
    }
    CallLeavingResultLookingUp(context);
}

__attribute__((noinline)) void QVFunctionCall::CallLeavingResultLookingUp(QVExecContext& context)
{
    if (FindDirect(context, true)) {
        CallFunctionFoundLeavingResult(context);
        return;
    }
    CallThroughEngine(context, true);
}

void QVFunctionCall::Dump(std::string& r_out) const
{
    DumpCall("call", r_out);
}
