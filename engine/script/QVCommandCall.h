// The statement made for a word that is no statement keyword: a call of the
// handler of that name, with its parameters.
#pragma once

#include "QVHandlerCallSite.h"
#include "QVStatement.h"

#include "QVBase.h"

class QVCommandCall : public QVStatement, public QVHandlerCallSite {
public:
    explicit QVCommandCall(QVNameRef name)
        : QVHandlerCallSite(name)
    {
    }

    // [parameter {"," parameter}] up to the end of the line or "else"; error
    // 395 after the parameters' own error.
    QVParseResult Parse(QVScriptPoint& point) override;
    // Calls the handler, then moves a value returned "for value" into "it"
    // (a value returned "for error" empties "it" and stays the result).
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

    // The parameters of a command: separated by commas, ending unread at the
    // end of the line or at "else". Errors 394, 396 and 399.
    static QVParseResult ParseParameters(QVScriptPoint& point, QVParameter*& r_head);

private:
    // A call whose handler the call site must look up first.
    void ExecLookingUp(QVExecContext& context);
};
