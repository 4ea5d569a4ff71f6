// The expression made for a word followed by "(" that is no keyword: a call
// of the handler function of that name.
#pragma once

#include "QVExpression.h"
#include "QVHandlerCallSite.h"

#include "QVBase.h"

class QVFunctionCall : public QVExpression, public QVHandlerCallSite {
public:
    explicit QVFunctionCall(QVNameRef name)
        : QVHandlerCallSite(name)
    {
    }

    // "(" parameters ")"; error 143 after the list's own error.
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    // Calls the handler; the value is "the result" it left (empty when it
    // was returned "for error", which stays the result).
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
    void Dump(std::string& r_out) const override;
    // The call as Eval makes it, with its handler's value left in "the
    // result" (or an error recorded) for the caller to take as
    // QVHandlerCallSite::TakeFunctionResult would.
    void CallLeavingResult(QVExecContext& context);

private:
    // A call whose handler the call site must look up first.
    void EvalLookingUp(QVExecContext& context, QVExecValue& r_value);
    void CallLeavingResultLookingUp(QVExecContext& context);
};
