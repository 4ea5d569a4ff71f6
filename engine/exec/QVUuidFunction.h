// The "uuid" function: uuid() or uuid("random") for a random UUID, uuid(kind,
// namespace, name) with the kind "md5" or "sha1" for a name-based one.
#pragma once

#include "QVAutoExpression.h"
#include "QVBuiltinFunction.h"

class QVUuidFunction final : public QVBuiltinFunction {
public:
    QVUuidFunction()
        : QVBuiltinFunction(kQVFunctionUuid, "uuid")
    {
    }

    // Error 524 for other than 0, 1 or 3 operands.
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    static constexpr uint32_t kOperandCount = 3;
    QVAutoExpressions<kOperandCount> m_operands;
};
