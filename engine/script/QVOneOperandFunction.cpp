// Functions of one operand.

#include "QVOneOperandFunction.h"

#include "QVAutoExecValue.h"
#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVKeywordEntry.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"
#include "QVVarRef.h"
#include "QVVariable.h"

namespace {

// True when the line or the statement ends before any further token.
bool StatementEndsHere(QVScriptPoint& point)
{
    QVTokenType token_type;
    QVParseResult next = point.PeekToken(token_type);
    return next == kQVParseEndOfLine || next == kQVParseEndOfScript;
}

} // namespace

QVParseResult QVOneOperandFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    // When the statement ends right after the word (or after its "of"), no
    // operand can follow at all.
    bool ends = StatementEndsHere(point);
    if (!ends && the_form) {
        QVScriptPoint::Mark before_of = point.SaveMark();
        ends = point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypeOf, 0) == kQVParseNormal
            && StatementEndsHere(point);
        point.RestoreMark(before_of);
    }
    if (ends) return QVCommandParseFail(point, kQVParseErrorMissingOf);
    if (ParseOperands(point, the_form, 1, 1, &m_operand.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, m_info.parseError);
    const QVVarRef* reference = m_operand->GetVariableRef();
    if (reference != nullptr && static_cast<const QVExpression*>(reference) == m_operand.Get()
        && reference->ReadsFrameVariable())
        m_plainOperand = reference;
    return kQVParseNormal;
}

void QVOneOperandFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVAutoExecValue operand;
    // A parameter or local holding a value of the operand's type is taken
    // as its read and the conversion would give it, with neither.
    const QVVariable* held = m_plainOperand != nullptr && !context.HasError()
        ? m_plainOperand->GetFrameVariable()
        : nullptr;
    if (held != nullptr && held->GetExecValue().type == m_info.operandType) {
        QVExecValueCopyInline(held->GetExecValue(), operand.Out());
    } else if (!m_operand->EvalAs(context, m_info.operandType, operand.Out())) {
        context.SetPosition(GetLine(), GetColumn());
        context.Throw(m_info.operandError);
        return;
    }
    context.SetPosition(GetLine(), GetColumn());
    if (m_operation == nullptr) {
        ThrowNotImplemented(context);
        return;
    }
    QVAutoExecValue result;
    m_operation(context, operand, result.InOut());
    operand.Reset();
    if (context.HasError()) return;
    if (m_info.resultType != kQVFunctionResultOwnType) result.InOut().type = m_info.resultType;
    QVExecValueMove(result.InOut(), r_value);
}

void QVOneOperandFunction::DumpArguments(std::string& r_out) const
{
    r_out += " ";
    QVExpressionDump(m_operand, r_out);
}
