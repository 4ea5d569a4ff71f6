// "record" ("pause" | "resume" | ["sound"] ["file"] path): sound recording,
// which this platform does not offer. A path is evaluated and the
// "privacy" category checked; the result then says "not supported". Pausing
// and resuming do nothing.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

#include <stdint.h>

#include <string>

class QVRecordStatement final : public QVKeywordStatement {
public:
    QVRecordStatement()
        : QVKeywordStatement("record")
    {
    }
    ~QVRecordStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    enum class Form : uint8_t { Path, Pause, Resume };
    Form m_form { Form::Path };
    QVAutoExpression m_path;
};
