// The "replace" command: every occurrence of a text in a container's text
// replaced by another, under the context's string options.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

class QVReplaceStatement final : public QVKeywordStatement {
public:
    enum class Styles : uint8_t { None, Replacing, Preserving };

    QVReplaceStatement()
        : QVKeywordStatement("replace")
    {
    }
    ~QVReplaceStatement() override;

    // replace pattern [with] replacement [in] container
    // [replacing styles | preserving styles]
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    // The styled forms: each occurrence in the field chunk is replaced in
    // the field's paragraphs, the text around it keeping its styles.
    void ExecInField(QVExecContext& context, QVStringRef pattern, QVStringRef replacement);

    QVAutoExpression m_pattern;
    QVAutoExpression m_replacement;
    QVChunk* m_container { nullptr };
    Styles m_styles { Styles::None };
};
