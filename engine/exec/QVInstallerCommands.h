// "_internal" and the commands it reaches: the installer's payload commands
// ("payload open", "close", "list", "describe", "extract", "patch") and its
// system queries ("canDeleteKey", "canDeleteFile", "listTasksWithModule",
// "showBalloon", "bounce", "bounceCancel"). The work is in QVInstaller.cpp.
#pragma once

#include "QVStatementClasses.h"

// "_internal" word [subword] operands: the sub-command's node, made from the
// command table by exact (case-sensitive) words, parses its own operands.
class QVInternalStatement final : public QVKeywordStatement {
public:
    QVInternalStatement()
        : QVKeywordStatement("_internal")
    {
    }
    ~QVInternalStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

    QVStatement* GetCommand() const { return m_command; }

private:
    QVStatement* m_command { nullptr };
};

// The rows of the "_internal" command table: word, second word or null, and
// the node's maker; ended by a row with a null word.
struct QVInternalCommandRow {
    const char* word;
    const char* subword;
    QVStatement* (*make)();
};
extern const QVInternalCommandRow QVInstallerCommandTable[];
