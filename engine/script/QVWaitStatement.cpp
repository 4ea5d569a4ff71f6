// The "wait" statement.

#include "QVWaitStatement.h"

#include "QVAbortKey.h"
#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVFunctionIds.h"
#include "QVKeywordEntry.h"
#include "QVScriptPoint.h"

#include "QVScreen.h"

namespace {

// The words of the send, wait and move options.
enum : uint32_t {
    kOptionMessages = 1,
};

// "with" in the repeat words.
constexpr uint32_t kRepeatWordWith = 7;

// The longest wait without a duration, in seconds.
constexpr double kMaximumWait = 60.0;
// The pause between two tests of a condition.
constexpr double kConditionInterval = 0.25;

constexpr double kTicksPerSecond = 60.0;
constexpr double kMillisecondsPerSecond = 1000.0;

bool SkipMessagesWord(QVScriptPoint& point)
{
    return point.SkipKeyword(kQVKeywordTableSendOption, 0, kOptionMessages) == kQVParseNormal;
}

// Milliseconds are divided by 1000 and ticks by 60, so 90 ticks give 1.5. A unit that is neither
// is taken to be seconds already, which is how a duration parsed without a unit passes through.
double ToSeconds(double duration, uint32_t unit)
{
    if (unit == kQVFunctionMilliseconds) return duration / kMillisecondsPerSecond;
    if (unit == kQVFunctionTicks) return duration / kTicksPerSecond;
    return duration;
}

// The screen's wait; true when it was aborted.
bool ScreenWait(double seconds, bool messages, QVWaitEnd end)
{
    QVScreen* screen = QVScreenGet();
    // Without a screen there is no pause at all, and the wait counts as not aborted. The callers
    // that also ask QVExecCheckAbortKey can still be stopped by the user.
    if (screen == nullptr) return false;
    return screen->Wait(seconds, messages ? QVWaitDispatch::Yes : QVWaitDispatch::No, end);
}

} // namespace

QVParseResult QVWaitStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) return QVCommandParseFail(point, kQVParseErrorWaitNothing);
    const QVKeywordEntry* entry = nullptr;
    // A word of the repeat table is consumed as the form. Any other token is put back, because it
    // may be "messages" or the start of the expression, and m_form keeps its initial value, the
    // timed wait.
    if (point.LookupKeyword(kQVKeywordTableRepeat, entry) == kQVParseNormal)
        m_form = entry->id;
    else
        point.Backup();
    // "messages" standing alone ends the statement with m_expression still null, which Exec reads
    // as the wait without a duration.
    if (SkipMessagesWord(point)) {
        m_messages = true;
        return kQVParseNormal;
    }
    if (point.ParseExpression(kQVExpressionWhole, m_expression.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorTimeoutExpression);
    // A unit belongs to a duration, so it is looked for after the timed form and not after a
    // condition.
    if (m_form == kFormFor && QVStatementParseTimeUnit(point, m_unit) != kQVParseNormal)
        return kQVParseError;
    // "with" is enough to turn message handling on. The word "messages" after it is consumed when
    // present, and its absence is no error.
    if (point.SkipKeyword(kQVKeywordTableRepeat, 0, kRepeatWordWith) == kQVParseNormal) {
        m_messages = true;
        SkipMessagesWord(point);
    }
    return kQVParseNormal;
}

void QVWaitStatement::Exec(QVExecContext& context)
{
    if (m_expression == nullptr) {
        // With messages the first event ends this wait early; otherwise it runs for the full 60
        // seconds.
        bool aborted = ScreenWait(kMaximumWait, m_messages,
            m_messages ? QVWaitEnd::OnAnyEvent : QVWaitEnd::AfterDuration);
        if (aborted || QVExecCheckAbortKey()) context.Throw(kQVExecErrorUserAbort);
        return;
    }
    if (m_form == kFormUntil || m_form == kFormWhile) {
        WaitForCondition(context);
        return;
    }
    // A word of the repeat table outside the three forms gets this far and ends the statement
    // without evaluating its expression.
    if (m_form != kFormFor) return;
    double duration = 0;
    QV_TRY_EXEC(context.EvalExprAsReal(m_expression, kQVExecErrorWaitOperand, duration));
    if (ScreenWait(ToSeconds(duration, m_unit), m_messages, QVWaitEnd::AfterDuration)) {
        context.SetPosition(m_line, m_column);
        context.Throw(kQVExecErrorUserAbort);
    }
}

void QVWaitStatement::WaitForCondition(QVExecContext& context)
{
    // "until" stops on true and "while" on false, so one comparison with stop_when serves both.
    // The test comes before the pause: a condition already settled on entry returns without
    // waiting.
    bool stop_when = m_form == kFormUntil;
    for (;;) {
        bool condition = false;
        QV_TRY_EXEC(context.EvalExprAsBool(m_expression, kQVExecErrorWaitOperand, condition));
        if (condition == stop_when) return;
        // Each pass is a turn of a loop the user may abort, as every loop
        // of the language is: a condition that never comes true ends there.
        if (ScreenWait(kConditionInterval, m_messages, QVWaitEnd::OnAnyEvent)
            || QVExecCheckAbortKey()) {
            context.SetPosition(m_line, m_column);
            context.Throw(kQVExecErrorUserAbort);
            return;
        }
    }
}

void QVWaitStatement::Dump(std::string& r_out) const
{
    r_out += "(wait " + std::to_string(m_form) + " ";
    QVExpressionDump(m_expression, r_out);
    r_out += " unit " + std::to_string(m_unit);
    if (m_messages) r_out += " with messages";
    r_out += ")";
}
