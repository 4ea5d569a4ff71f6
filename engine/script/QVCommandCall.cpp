// Command calls and the reader of command parameters.

#include "QVCommandCall.h"

#include "QVCommandParsing.h"
#include "QVEngineExec.h"
#include "QVExpression.h"
#include "QVHandlerCallSitePath.h"
#include "QVKeywordTables.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"
#include "QVVariable.h"

#include <new>

// [parameter {"," parameter}]
QVParseResult QVCommandCall::ParseParameters(QVScriptPoint& point, QVParameter*& r_head)
{
    // The chain belongs to this function until the end. Each failure goes through fail, which
    // deletes it from the head, and r_head is written on success alone.
    QVParameter* head = nullptr;
    QVParameter* tail = nullptr;
    auto fail = [&head](uint32_t error, QVScriptPoint& at) {
        if (error != 0) QVParseErrors().AddAtPoint(error, at);
        QVParameterChainDelete(head);
        return kQVParseError;
    };

    QVTokenType token_type;
    QVParseResult result = point.NextToken(token_type);
    if (result == kQVParseError) return fail(kQVParseErrorParameterToken, point);
    // A command without parameters is no error: the list is just null.
    if (result != kQVParseNormal) {
        r_head = nullptr;
        return kQVParseNormal;
    }
    if (QVStatementTokenIsElse(point)) {
        // The "else" is put back for the statement around the call, as in "if a then foo else
        // bar", where foo has no parameters.
        point.Backup();
        r_head = nullptr;
        return kQVParseNormal;
    }
    for (;;) {
        // The first token of the parameter has been read already, either before the loop or after
        // a comma, and Parse must see it again.
        point.Backup();
        auto* parameter = new (std::nothrow) QVParameter;
        if (parameter == nullptr) return fail(kQVParseErrorCommandParameter, point);
        if (parameter->Parse(point) != kQVParseNormal) {
            // Not in the chain yet, so fail would not delete it.
            delete parameter;
            return fail(kQVParseErrorCommandParameter, point);
        }
        if (tail == nullptr)
            head = parameter;
        else
            tail->SetNext(parameter);
        tail = parameter;

        result = point.NextToken(token_type);
        if (result == kQVParseError) return fail(kQVParseErrorParameterToken, point);
        if (result != kQVParseNormal) break;
        if (QVStatementTokenIsElse(point)) {
            point.Backup();
            break;
        }
        // In "foo 1, 2" the comma is taken, the 2 is read to prove that a parameter follows, and
        // the next round puts it back. "foo 1," finds the end of the line instead and fails.
        if (token_type != kQVTokenTypeComma) return fail(kQVParseErrorParameterSeparator, point);
        // A comma must be followed by another parameter.
        result = point.NextToken(token_type);
        if (result == kQVParseError) return fail(kQVParseErrorParameterToken, point);
        if (result != kQVParseNormal || QVStatementTokenIsElse(point))
            return fail(kQVParseErrorCommandParameter, point);
    }
    r_head = head;
    return kQVParseNormal;
}

QVParseResult QVCommandCall::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (ParseParameters(point, m_parameters) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorCommandParameters);
    CompleteParse(m_line, m_column);
    return kQVParseNormal;
}

void QVCommandCall::Exec(QVExecContext& context)
{
    // Both paths end in a call, which a direct call of the handler found
    // last time reaches with no frame of this function's own; a handler on
    // the object's path after the one more test that the path is quiet.
    if (FoundForContext(context)) {
        // Read once, so that the three tests below judge by the same generation.
        uint64_t generation = QVScriptHandlerList::GetGeneration();
        if (CallsFoundAt(generation)) {
            CallCommandDirect(context);
            return;
        }
        // The generation test comes first, and the path is examined only if it holds. The two path
        // cases differ just in how the handler's arguments are kept.
        if (OnPathAt(generation) && PathStaysQuiet(context)) {
            QVScriptHandler::CallCommandDirect<QVScriptHandler::ArgumentKeeping::kNoneOnPath>(
                *this, context);
            return;
        }
        if (OnPathPassingAt(generation) && PathStaysQuiet(context)) {
            QVScriptHandler::CallCommandDirect<QVScriptHandler::ArgumentKeeping::kPassedOnPath>(
                *this, context);
            return;
        }
    }
    // Reached when no handler found earlier can be used for this context and generation.
    ExecLookingUp(context);
}

__attribute__((noinline)) void QVCommandCall::ExecLookingUp(QVExecContext& context)
{
    // A handler found here is called directly; otherwise the engine makes the call, and its result
    // has to be taken in a separate step afterwards.
    if (FindDirect(context, false)) {
        CallCommandFound(context);
        return;
    }
    CallThroughEngine(context, false);
    TakeCommandResult(context);
}

void QVCommandCall::Dump(std::string& r_out) const
{
    DumpCall("command", r_out);
}
