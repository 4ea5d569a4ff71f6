// The "hostNameToAddress" function node.

#include "QVHostNameFunction.h"

#include "QVNetworkCommands.h"

#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVAutoValue.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

} // namespace

// Parses and evaluates a script function that resolves a host name to addresses. Parse fills the
// operand slots, the host first and an optional message second, and reports an operand failure as
// a single error. Eval reads those slots, hands the evaluated host and message to the network call
// and passes the resulting string on; DumpArguments prints the operands that are present.
QVParseResult QVHostNameToAddressFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    if (ParseOperands(point, the_form, 1, kOperandCount, m_operands.Slots()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorHostNameOperands);
    return kQVParseNormal;
}

void QVHostNameToAddressFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    r_value = QVExecValueMakeNone();
    QVAutoString host;
    QV_TRY_EXEC(context.EvalExprAsString(m_operands[0], kQVExecErrorHostName, host.Out()));
    QVAutoName message;
    if (m_operands[1] != nullptr) {
        QV_TRY_EXEC(
            context.EvalExprAsName(m_operands[1], kQVExecErrorCallbackMessage, message.Out()));
        // The empty name is no message.
        if (QVStringGetLength(QVNameGetString(message)) == 0) message.Reset(nullptr);
    }
    // Held here until it goes into r_value, so the error path has to release it; r_value then
    // keeps the none value set at the start.
    QVStringRef addresses = nullptr;
    QVNetworkEvalHostNameToAddress(context, host, message, addresses);
    if (context.HasError()) {
        if (addresses != nullptr) QVValueRelease(addresses);
        return;
    }
    r_value = QVExecValueFromValue(addresses);
}

void QVHostNameToAddressFunction::DumpArguments(std::string& r_out) const
{
    for (const QVExpression* operand : m_operands) {
        if (operand == nullptr) continue;
        r_out += " ";
        QVExpressionDump(operand, r_out);
    }
}
