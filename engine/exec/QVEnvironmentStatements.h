// The statements that act on the engine's interactive state: "assert" an
// expression, "choose" a tool, "edit" an object's script and "reset" the
// cursors, the painting settings, the printer settings or a template.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

#include <stdint.h>

// The kinds of assertion, by the word after "assert".
enum class QVAssertKind : uint32_t { Plain = 0, True = 1, False = 2, Success = 3, Failure = 4 };

// Whether an assertion holds: the expression's evaluation (whether it
// succeeded, and its value when it did) judged by the kind. A failed
// evaluation under a plain, true or false assertion neither holds nor fails
// it: the statement itself fails (answered by r_failed).
bool QVEngineAssertionHolds(
    QVAssertKind kind, bool evaluated, bool value, bool& r_statement_failed);
// Raises a failed assertion: the execution errors are cleared and
// "assertError" goes to the context's object with the handler's name, the
// line, the column and the object's long id.
void QVEngineExecAssertError(QVExecContext& context, uint16_t line, uint16_t column);

// "assert" ["true" | "false" | "success" | "failure"] expression.
class QVAssertStatement final : public QVKeywordStatement {
public:
    QVAssertStatement()
        : QVKeywordStatement("assert")
    {
    }
    ~QVAssertStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVAutoExpression m_expression;
    QVAssertKind m_kind { QVAssertKind::Plain };
};

// "choose" ["the"] (tool words | expression) ["tool"].
class QVChooseStatement final : public QVKeywordStatement {
public:
    QVChooseStatement()
        : QVKeywordStatement("choose")
    {
    }
    ~QVChooseStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVAutoExpression m_tool;
    uint32_t m_toolNumber { 0 };
};

// "edit" ["the"] property "of" object ["at" expression].
class QVEditStatement final : public QVKeywordStatement {
public:
    QVEditStatement()
        : QVKeywordStatement("edit")
    {
    }
    ~QVEditStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_object { nullptr };
    QVAutoExpression m_at;
};

// "reset" ["the"] word of the reset table.
class QVResetStatement final : public QVKeywordStatement {
public:
    QVResetStatement()
        : QVKeywordStatement("reset")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;
    uint32_t GetWhat() const { return m_what; }

private:
    uint32_t m_what { 0 };
};
