// The built-in functions of one operand: "the sqrt of 2", "sqrt(2)".
#pragma once

#include "QVBuiltinFunction.h"

struct QVOneOperandFunctionInfo {
    QVFunctionId functionId;
    const char* keyword;
    uint32_t parseError; // reported when the form does not parse
    QVExecValueType operandType; // what the operand is evaluated as
    uint32_t operandError; // reported when it does not evaluate so
    QVExecValueType resultType; // or kQVFunctionResultOwnType
};

class QVOneOperandFunction : public QVBuiltinFunction {
public:
    explicit QVOneOperandFunction(const QVOneOperandFunctionInfo& info)
        : QVBuiltinFunction(info.functionId, info.keyword)
        , m_info(info)
    {
    }
    ~QVOneOperandFunction() override;

    // "the" word ("of" | "on") factor | word "(" operand ")". Error 123 when
    // the line ends right after the word, else the function's own number
    // after the reader's.
    //
    // FIXME: evaluation comes with the built-in library; Eval is the base's,
    // which records the not-implemented execution error.
    QVParseResult Parse(QVScriptPoint& point, bool the_form) override;

    const QVOneOperandFunctionInfo& GetInfo() const { return m_info; }
    QVExpression* GetOperand() const { return m_operand; }

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    const QVOneOperandFunctionInfo& m_info;
    QVExpression* m_operand { nullptr };
};
