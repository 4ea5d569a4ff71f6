// The joining comma.

#include "QVCommaOperator.h"

#include "QVAutoExecValue.h"
#include "QVExecContext.h"
#include "QVNativeStack.h"
#include "QVScriptErrorNumbers.h"

#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

void QVCommaOperator::Eval(QVExecContext& context, QVExecValue& r_value)
{
    // A long list recurses here once a comma, as every operator chain does.
    if (QVScriptNativeStackExhausted()) {
        context.Throw(kQVExecErrorTooDeep);
        return;
    }
    QVAutoExecValue left;
    if (m_left == nullptr || !m_left->EvalAs(context, kQVExecValueTypeString, left.Out())) {
        context.Throw(kQVExecErrorConcatenateLeft);
        return;
    }
    QVAutoExecValue right;
    if (m_right == nullptr || !m_right->EvalAs(context, kQVExecValueTypeString, right.Out())) {
        context.Throw(kQVExecErrorConcatenateRight);
        return;
    }
    // FIXME: the join goes through the library's QVStringsEvalConcatenateWithComma
    // once the built-in library exists; it is the same join.
    QVStringRef joined = nullptr;
    bool made = QVStringCreateWithStringsAndSeparator(&joined, ',',
        static_cast<QVStringRef>(left.Get().valueRef),
        static_cast<QVStringRef>(right.Get().valueRef));
    left.Reset();
    right.Reset();
    if (!made) {
        QVErrorReset();
        context.SetStatus(kQVExecStatusError);
        return;
    }
    r_value.valueRef = joined;
    r_value.type = kQVExecValueTypeString;
}

void QVCommaOperator::Dump(std::string& r_out) const
{
    r_out += "(,";
    DumpOperands(r_out);
    r_out += ")";
}
