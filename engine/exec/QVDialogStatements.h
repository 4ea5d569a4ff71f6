// "answer" and "ask": their forms are parsed here and run through the
// library's dialogs (QVDialogs.h).
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

#include <vector>

// The dialog kinds of the dialog keyword table that the statements tell apart.
enum QVDialogType : uint32_t {
    kQVDialogTypePlain = 0,
    kQVDialogTypeClear = 1,
    kQVDialogTypeColor = 2,
    kQVDialogTypeEffect = 3,
    kQVDialogTypeError = 4,
    kQVDialogTypeFile = 5,
    kQVDialogTypeFolder = 6,
    kQVDialogTypeInformation = 7,
    kQVDialogTypePassword = 8,
    kQVDialogTypePrinter = 9,
    kQVDialogTypeProgram = 10,
    kQVDialogTypeQuestion = 11,
    kQVDialogTypeRecord = 12,
    kQVDialogTypeTitled = 13,
    kQVDialogTypeWarning = 14,
    kQVDialogTypeSheet = 15,
    kQVDialogTypeFiles = 16,
    kQVDialogTypeTypes = 17,
    kQVDialogTypePage = 19,
    kQVDialogTypeSetup = 20,
    // The page-setup form of "answer".
    kQVDialogTypePageSetup = 21,
    kQVDialogTypeHint = 22,
};

// What "answer" and "ask" share: the title and sheet ending, the prompt, a
// default path or answer, the file forms' filter and types.
class QVDialogStatement : public QVKeywordStatement {
public:
    explicit QVDialogStatement(const char* keyword)
        : QVKeywordStatement(keyword)
    {
    }
    ~QVDialogStatement() override;

protected:
    QVParseResult ParseEnding(QVScriptPoint& point);
    // "with" default | "with filter" f | "of type" f | "with type" t {"or" type t}.
    QVParseResult ParseFileClauses(QVScriptPoint& point, bool allow_of_type, uint32_t error);
    // The title (error 22), empty when absent; false when it failed.
    bool EvalTitle(QVExecContext& context, QVStringRef& r_title);
    // The file forms' operands (error 20) into prompt, default, filter and
    // the type lines; false when one failed.
    bool EvalFileOperands(QVExecContext& context, QVStringRef (&r_values)[4]);

    uint32_t m_type { kQVDialogTypePlain };
    QVAutoExpression m_title;
    bool m_sheet { false };
    QVAutoExpression m_prompt;
    QVAutoExpression m_default;
    QVAutoExpression m_filter;
    std::vector<QVExpression*> m_types;
};

class QVAnswerStatement final : public QVDialogStatement {
public:
    QVAnswerStatement()
        : QVDialogStatement("answer")
    {
    }
    ~QVAnswerStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    std::vector<QVExpression*> m_buttons;
};

class QVAskStatement final : public QVDialogStatement {
public:
    QVAskStatement()
        : QVDialogStatement("ask")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    bool m_hint { false };
};
