// The built-in functions of one operand: "the sqrt of 2", "sqrt(2)".
#pragma once

#include "QVAutoExpression.h"
#include "QVBuiltinFunction.h"

struct QVOneOperandFunctionInfo {
    QVFunctionId functionId;
    const char* keyword;
    uint32_t parseError; // reported when the form does not parse
    QVExecValueType operandType; // what the operand is evaluated as
    uint32_t operandError; // reported when it does not evaluate so
    QVExecValueType resultType; // or kQVFunctionResultOwnType
};

// The library operation behind a one-operand function: it reads the operand
// (evaluated as the function's operand type, lent) and fills the result's
// payload (and, for a function of its own result type, the type code), or
// records its error in the context.
using QVOneOperandOperation
    = void (*)(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);

class QVOneOperandFunction : public QVBuiltinFunction {
public:
    explicit QVOneOperandFunction(
        const QVOneOperandFunctionInfo& info, QVOneOperandOperation operation = nullptr)
        : QVBuiltinFunction(info.functionId, info.keyword)
        , m_info(info)
        , m_operation(operation)
    {
    }

    // "the" word ("of" | "on") factor | word "(" operand ")". Error 123 when
    // the line ends right after the word, else the function's own number
    // after the reader's.
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    // Evaluates the operand as the operand type (the function's operand
    // error on failure), then calls the library operation and gives its
    // result the function's type.
    //
    // FIXME: a function whose library operation is not built yet has none;
    // after its operand its Eval records the not-implemented error.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

    const QVOneOperandFunctionInfo& GetInfo() const { return m_info; }
    QVExpression* GetOperand() const { return m_operand; }

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    const QVOneOperandFunctionInfo& m_info;
    QVOneOperandOperation m_operation;
    QVAutoExpression m_operand;
    // The operand when it is a plain read of a parameter or local, whose
    // value Eval takes with no evaluation when it is of the operand's type.
    const QVVarRef* m_plainOperand { nullptr };
};
