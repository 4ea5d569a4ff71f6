// The "import" and "export" statements: snapshots, image files, clips,
// stacks and widgets in; images and snapshots out to files, containers and
// arrays.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

#include <stdint.h>

// Where a snapshot is taken from.
enum class QVSnapshotSource : uint8_t { Screen, Window, Object };

// The clause a snapshot shares between the two statements:
// "from" ["rect" rectangle ["of"]] ("stack" | "window" name ["of"]
// ["display" expression] | object ["with" | "without" "effects"])
// ["at" "size" size].
struct QVSnapshotClause {
    QVSnapshotSource source { QVSnapshotSource::Screen };
    QVAutoExpression rect;
    QVAutoExpression window;
    QVAutoExpression display;
    QVAutoExpression size;
    QVChunk* object { nullptr };
    uint8_t effects { 0 };

    ~QVSnapshotClause();
};

class QVImportStatement final : public QVKeywordStatement {
public:
    QVImportStatement()
        : QVKeywordStatement("import")
    {
    }
    ~QVImportStatement() override;

    // "import" ("snapshot" [snapshot clause] | "widget" "from" "array" array
    // [container] | format "from" file-word path ["with" format mask]
    // [("in" | "into") container])
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    void ExecSnapshot(QVExecContext& context);
    bool ResolveContainer(QVExecContext& context, QVObject*& r_container);

    uint32_t m_kind { 0 };
    QVAutoExpression m_first;
    QVAutoExpression m_second;
    QVSnapshotClause m_snapshot;
    QVChunk* m_container { nullptr };
};

class QVExportStatement final : public QVKeywordStatement {
public:
    QVExportStatement()
        : QVKeywordStatement("export")
    {
    }
    ~QVExportStatement() override;

    // "export" (format | "snapshot" [snapshot clause] | object) ["with" |
    // "and" "metadata" array] "to" ("array" destination | file-word path |
    // destination) ["with" format mask-path] ["as" format [palette clause]]
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVParseResult ParseFormat(QVScriptPoint& point);

    uint32_t m_format { 0 };
    uint32_t m_sourceKind { 0 };
    uint32_t m_paletteKind { 0 };
    QVAutoExpression m_path;
    QVAutoExpression m_maskPath;
    QVAutoExpression m_paletteColors;
    QVAutoExpression m_colorCount;
    QVAutoExpression m_metadata;
    QVSnapshotClause m_snapshot;
    QVChunk* m_source { nullptr };
    QVChunk* m_destination { nullptr };
};
