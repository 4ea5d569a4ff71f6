// The "filter" command: keeps (or drops) the lines, items, keys or elements
// of a container or a value that match a wildcard pattern or a regular
// expression.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

class QVFilterStatement final : public QVKeywordStatement {
public:
    enum : uint32_t {
        kUnitLines = 61,
        kUnitItems = 64,
        kUnitElements = 72,
        kUnitKeys = 74,
    };
    enum : uint32_t {
        kPatternWildcard = 0,
        kPatternWildcardWord = 1,
        kPatternRegex = 2,
    };

    QVFilterStatement()
        : QVKeywordStatement("filter")
    {
    }
    ~QVFilterStatement() override;

    // filter [lines|items|keys|elements of] source (with | without |
    // matching | not matching) [regex | wildcard] [pattern] pattern
    // [into destination]
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    uint32_t m_unit { kUnitLines };
    QVChunk* m_container { nullptr };
    QVChunk* m_destination { nullptr };
    QVAutoExpression m_source;
    QVAutoExpression m_pattern;
    uint32_t m_patternKind { kPatternWildcard };
    uint32_t m_without { 0 };
};
