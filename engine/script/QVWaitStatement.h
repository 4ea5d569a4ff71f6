// The "wait" statement: for a time, until or while a condition holds, or for
// the engine's longest wait; "with messages" lets messages and events be
// handled meanwhile.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

class QVWaitStatement final : public QVKeywordStatement {
public:
    QVWaitStatement()
        : QVKeywordStatement("wait")
    {
    }

    // "wait" [form word] ("messages" | expression [unit] ["with" ["messages"]]).
    // Error 450 when nothing follows "wait", 449 for an expression that does
    // not parse.
    QVParseResult Parse(QVScriptPoint& point) override;
    // Error 625 when the duration or the condition does not evaluate, 624
    // when the wait is aborted.
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

    // The forms: the words of the repeat table that choose one.
    enum : uint32_t {
        kFormFor = 2,
        kFormUntil = 5,
        kFormWhile = 6,
    };

private:
    void WaitForCondition(QVExecContext& context);

    QVAutoExpression m_expression;
    uint32_t m_form { kFormFor };
    uint32_t m_unit { 0 };
    bool m_messages { false };
};
