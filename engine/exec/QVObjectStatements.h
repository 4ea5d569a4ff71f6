// The statements that clone, group, ungroup and place objects and undo a
// deletion. The object forms of "create" and "delete" are parsed and run in
// QVObjectStatements.cpp too; the work is the library's
// (QVObjectCommands.h).
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

class QVChunk;
class QVExpression;

// "clone" ["invisible" | "hidden" | "inv"] object ["as" name].
class QVCloneStatement final : public QVKeywordStatement {
public:
    QVCloneStatement()
        : QVKeywordStatement("clone")
    {
    }
    ~QVCloneStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_object { nullptr };
    QVAutoExpression m_name;
    bool m_invisible { false };
};

// "group" object ["and" object ...]. Without a list the selection would be
// grouped: that form waits for the selection commands.
class QVGroupStatement final : public QVKeywordStatement {
public:
    QVGroupStatement()
        : QVKeywordStatement("group")
    {
    }
    ~QVGroupStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_objects { nullptr };
};

// "ungroup" group.
class QVUngroupStatement final : public QVKeywordStatement {
public:
    QVUngroupStatement()
        : QVKeywordStatement("ungroup")
    {
    }
    ~QVUngroupStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_group { nullptr };
};

// "place" group [prepositions] card.
class QVPlaceStatement final : public QVKeywordStatement {
public:
    QVPlaceStatement()
        : QVKeywordStatement("place")
    {
    }
    ~QVPlaceStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_group { nullptr };
    QVChunk* m_card { nullptr };
};

// "undo": takes back the last deletion. It reads nothing after the keyword.
class QVUndoStatement final : public QVKeywordStatement {
public:
    QVUndoStatement()
        : QVKeywordStatement("undo")
    {
    }
    void Exec(QVExecContext& context) override;
};
