// The statements that act on the file system by path and start programs:
// "rename" and "launch". Their parse and run are in QVFileSystemStatements.cpp;
// the work is the library's (QVFileSystem.h).
#pragma once

#include "QVStatementClasses.h"

class QVChunk;

// "rename" ["file"] ["folder" | "directory"] old ["to"] new.
class QVRenameStatement final : public QVKeywordStatement {
public:
    QVRenameStatement()
        : QVKeywordStatement("rename")
    {
    }
    ~QVRenameStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVExpression* m_oldPath { nullptr };
    QVExpression* m_newPath { nullptr };
};

// "launch" "document" document | "launch" "url" url ["in" widget] |
// "launch" application | "launch" document "with" application.
class QVLaunchStatement final : public QVKeywordStatement {
public:
    QVLaunchStatement()
        : QVKeywordStatement("launch")
    {
    }
    ~QVLaunchStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVExpression* m_application { nullptr };
    QVExpression* m_document { nullptr }; // or the URL
    QVChunk* m_widget { nullptr };
    bool m_url { false };
};
