// The "hostNameToAddress" function: hostNameToAddress(host) for the host's
// addresses, one a line, or hostNameToAddress(host, message) for a look-up
// in the background whose message brings them.
#pragma once

#include "QVAutoExpression.h"
#include "QVBuiltinFunction.h"

class QVHostNameToAddressFunction final : public QVBuiltinFunction {
public:
    QVHostNameToAddressFunction()
        : QVBuiltinFunction(kQVFunctionHostNameToAddress, "hostnametoaddress")
    {
    }

    // Error 183 for other than one or two operands.
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    static constexpr uint32_t kOperandCount = 2;
    QVAutoExpressions<kOperandCount> m_operands;
};
