// The "return" statement.

#include "QVCommandParsing.h"
#include "QVEngineExec.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVReturnQuickly.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVString.h"
#include "QVValue.h"

// [expression] ["for" ("value" | "error")]
QVParseResult QVReturnStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    // In "if x then return else ..." the "else" belongs to the "if", so it is put back and this
    // return has no value. Backup is for a token that was really read, hence the second test.
    if (result != kQVParseNormal || QVStatementTokenIsElse(point)) {
        if (result == kQVParseNormal) point.Backup();
        return kQVParseNormal;
    }
    point.Backup();
    if (point.ParseExpression(kQVExpressionCommaList, m_value.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorReturnValue);
    auto* reference = dynamic_cast<const QVVarRef*>(m_value.Get());
    // m_variableValue points into the expression that m_value holds and must not outlive it. It
    // stays null for anything but a plain variable reference, such as "return x + 1", and
    // ReturnQuickly then declines.
    if (reference != nullptr && reference->ReadsFrameVariable()) m_variableValue = reference;
    result = point.NextToken(type);
    if (result != kQVParseNormal) return result == kQVParseError ? kQVParseError : kQVParseNormal;
    if (!point.TokenIs("for")) {
        point.Backup();
        return kQVParseNormal;
    }
    // After "for" one of two words is required: the end of the line, an unreadable token or
    // another word all fall through to the error below.
    if (point.NextToken(type) == kQVParseNormal) {
        if (point.TokenIs("value")) {
            m_mode = kForValue;
            return kQVParseNormal;
        }
        if (point.TokenIs("error")) {
            m_mode = kForError;
            return kQVParseNormal;
        }
    }
    return QVCommandParseFail(point, kQVParseErrorForWord);
}

void QVReturnStatement::Exec(QVExecContext& context)
{
    // ReturnQuickly answers false before it has changed anything, so ExecOther can start afresh.
    if (!ReturnQuickly(context)) ExecOther(context);
}

__attribute__((noinline)) void QVReturnStatement::ExecOther(QVExecContext& context)
{
    if (m_value == nullptr) {
        // TakeResult takes over a reference, so the shared empty string is retained for it first.
        context.TakeResult(QVValueRetain(kQVEmptyString), static_cast<QVExecResultKind>(m_mode));
        context.SetStatus(kQVExecStatusReturn);
        return;
    }
    QVExecValue value = QVExecValueMakeNone();
    m_value->Eval(context, value);
    // Nothing else takes the value on this path, so it is released here. Throw then adds its line
    // behind those the evaluation recorded.
    if (context.HasError()) {
        QVExecValueRelease(value);
        context.Throw(kQVExecErrorReturnEvaluate);
        return;
    }
    // The evaluated value goes to "the result" without another reference. A
    // number stays unboxed until "the result" is read as a value, which
    // boxes it as the conversion here would; anything else becomes a value.
    // A double, what arithmetic gives, is one compare past the values.
    if (QVExecValueTypeIsValueRef(value.type)) {
        value = QVExecValueFromValue(value.valueRef);
    } else if (value.type != kQVExecValueTypeDouble && !QVExecValueTypeIsNumeric(value.type)) {
        QVExecValue boxed = QVExecValueMakeNone();
        if (!context.ConvertExecValue(value, kQVExecValueTypeValue, boxed)) {
            context.Throw(kQVExecErrorReturnEvaluate);
            return;
        }
        value = QVExecValueFromValue(boxed.valueRef);
    }
    // As TakeResultExecValue, inline: every function call returns so.
    QVExecResultKindValue = static_cast<QVExecResultKind>(m_mode);
    if (QVVariable* result = QVExecResultVariable())
        result->TakeExecValue(value);
    else
        QVExecValueRelease(value);
    // Set last: the failing paths above have already left with the error status, which must not be
    // overwritten by a return.
    context.SetStatus(kQVExecStatusReturn);
}

void QVReturnStatement::Dump(std::string& r_out) const
{
    // Indexed by m_mode, so the order must follow the mode values. With kForError the dump ends in
    // " for error)".
    static constexpr const char* kModes[] = { "", " for value", " for error" };
    r_out += "(return ";
    QVExpressionDump(m_value, r_out);
    r_out += kModes[m_mode];
    r_out += ")";
}
