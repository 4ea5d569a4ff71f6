// The statements that act on the file system by path and start programs:
// "rename", "launch", the folder and alias forms of "create" and the file and
// folder forms of "delete". Their parse and run are in QVFileSystemStatements.cpp;
// the work is the library's (QVFileSystem.h).
#pragma once

#include "QVAutoExpression.h"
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
    QVAutoExpression m_oldPath;
    QVAutoExpression m_newPath;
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
    QVAutoExpression m_application;
    QVAutoExpression m_document; // or the URL
    QVChunk* m_widget { nullptr };
    bool m_url { false };
};

// "create" ["invisible" | "hidden" | "inv"] ("folder" | "directory" |
// "defaultfolder") path | "create" "alias" path "to" ["file" | "folder" |
// "directory"] target | "create" ["invisible"] type [name] ["in" container]
// | "create" "script" "only" "stack" [name]. The object forms' parse and
// run are with the other object statements (QVObjectStatements.cpp).
class QVCreateStatement final : public QVKeywordStatement {
public:
    QVCreateStatement()
        : QVKeywordStatement("create")
    {
    }
    ~QVCreateStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    enum class Kind : uint8_t { kFolder, kAlias, kObject, kScriptOnlyStack };

    QVParseResult ParseObject(QVScriptPoint& point);
    void ExecObject(QVExecContext& context);

    Kind m_kind { Kind::kFolder };
    QVAutoExpression m_name;
    QVAutoExpression m_target; // the alias's target
    // The object forms: the object type word's id, the container, the
    // widget's kind and whether the object is made invisible.
    uint32_t m_objectType { 0 };
    QVChunk* m_container { nullptr };
    QVAutoExpression m_widgetKind;
    bool m_invisible { false };
};

// "delete" ("file" | "folder" | "directory") path: removes a file (closing
// its open-file record first) or an empty folder; "delete" "url" text: the
// URL deletion of the network commands. A list of objects is deleted by the
// object commands (QVObjectStatements.cpp); every other form is the variable
// deletion of the script engine.
class QVDeletePathStatement final : public QVDeleteStatement {
public:
    QVDeletePathStatement() = default;
    ~QVDeletePathStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

protected:
    bool AcceptsObjects() const override { return true; }
    void ExecObjects(QVExecContext& context, QVChunk* chunks) override;

private:
    // The forms without a path or list: the selection (nothing follows
    // "delete") and "session", which this engine has none of (error 749).
    enum class Form : uint8_t { Other, Selection, Session };

    QVAutoExpression m_path;
    bool m_url { false };
    Form m_form { Form::Other };
};
