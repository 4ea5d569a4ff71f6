// The shared base of the library's function nodes that read a fixed range
// of operands with the operand readers and evaluate them their own way, and
// the small stores their evaluations end with.
#pragma once

#include "QVAutoExpression.h"
#include "QVBuiltinFunction.h"

#include "QVBase.h"

#include <stdint.h>

class QVOperandsFunction : public QVBuiltinFunction {
public:
    static constexpr uint32_t kMaximumOperandSlots = 6;

    QVOperandsFunction(uint32_t function_id, const char* keyword, uint32_t minimum,
        uint32_t maximum, uint32_t parse_error, QVParseErrorPlace place);

    // The operand readers' forms for the count range; on failure the
    // function's own number after the readers'.
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;

protected:
    // Null for an optional operand the script left out.
    QVExpression* Operand(uint32_t index) const { return m_operands[index]; }
    // Records the function's parse error where the function records it.
    QVParseResult FailParse(QVScriptPoint& point) const;
    void DumpArguments(std::string& r_out) const override;

private:
    uint32_t m_minimum;
    uint32_t m_maximum;
    uint32_t m_parseError;
    QVParseErrorPlace m_place;
    QVAutoExpressions<kMaximumOperandSlots> m_operands;
};

// Whether a parameter list's quoted literals keep their escapes (a
// backslash and the character after it stay together, for the functions
// that read escapes themselves) or are read as every literal is.
enum class QVParameterEscapes : uint8_t { Read, Kept };

class QVParameter;

// A function over a parameter list: word "(" parameters ")" with at least
// the minimum, else the function's parse error at its word.
class QVParameterListFunction : public QVBuiltinFunction {
public:
    QVParameterListFunction(uint32_t function_id, const char* keyword, uint32_t minimum,
        uint32_t parse_error, QVParameterEscapes escapes = QVParameterEscapes::Read)
        : QVBuiltinFunction(function_id, keyword)
        , m_minimum(minimum)
        , m_parseError(parse_error)
        , m_escapes(escapes)
    {
    }
    ~QVParameterListFunction() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;

protected:
    QVParameter* Parameters() const { return m_parameters; }
    void DumpArguments(std::string& r_out) const override;

    QVParameter* m_parameters { nullptr };

private:
    uint32_t m_minimum;
    uint32_t m_parseError;
    QVParameterEscapes m_escapes;
};

// The stores of an evaluation's result: each releases what the output held
// and takes the new reference; a null text stores the empty string.
void QVFunctionStoreString(QVStringRef text, QVExecValue& r_value);
void QVFunctionStoreName(QVNameRef name, QVExecValue& r_value);
void QVFunctionStoreData(QVDataRef data, QVExecValue& r_value);
void QVFunctionStoreArray(QVArrayRef array, QVExecValue& r_value);
void QVFunctionStoreBool(bool flag, QVExecValue& r_value);
void QVFunctionStoreInt(int32_t number, QVExecValue& r_value);

// A library operation that answered false: its own error when it recorded
// one, else the error status without a number.
void QVFunctionFailWithoutNumber(QVExecContext& context);
