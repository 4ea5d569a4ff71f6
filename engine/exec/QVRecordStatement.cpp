// The record statement: its three forms parsed, and the path form's checks
// before it answers that recording is not supported.

#include "QVRecordStatement.h"

#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExpression.h"
#include "QVScriptPoint.h"

#include "QVExecContext.h"

#include "QVValue.h"

// Parse settles on one of three forms and fills m_path only for the path form, which Exec and Dump
// then read; pause and resume carry no operand.
QVRecordStatement::~QVRecordStatement() { }

QVParseResult QVRecordStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.SkipWord({ "pause" })) {
        m_form = Form::Pause;
        return kQVParseNormal;
    }
    if (point.SkipWord({ "resume" })) {
        m_form = Form::Resume;
        return kQVParseNormal;
    }
    // Both words are optional but taken in this order, so "record x", "record file x" and "record
    // sound file x" give the same statement.
    point.SkipWord({ "sound" });
    point.SkipWord({ "file" });
    if (point.ParseExpression(kQVExpressionWhole, m_path.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorRecordPath);
    return kQVParseNormal;
}

void QVRecordStatement::Exec(QVExecContext& context)
{
    if (m_form != Form::Path) return;
    QVStringRef path = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_path, kQVExecErrorRecordPath, path));
    // Only the evaluation counts, so the string goes at once; a bad path is reported before
    // privacy is checked.
    QVValueRelease(path);
    QV_TRY_EXEC(context.EnsurePrivacyIsAllowed());
    QVExecSetResultToCString("not supported");
}

void QVRecordStatement::Dump(std::string& r_out) const
{
    if (m_form == Form::Pause) {
        r_out += "(record pause)";
        return;
    }
    if (m_form == Form::Resume) {
        r_out += "(record resume)";
        return;
    }
    r_out += "(record ";
    QVExpressionDump(m_path, r_out);
    r_out += ")";
}
