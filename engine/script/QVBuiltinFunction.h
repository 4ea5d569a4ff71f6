// The base of the built-in function nodes: a function knows its id and the
// keyword it was written with, and dumps as "(function keyword operands)".
// Function nodes never have left or right operands; their operands are
// members of their own.
#pragma once

#include "QVAutoExpression.h"
#include "QVExpression.h"
#include "QVFunctionIds.h"

// The result of a function whose type follows the value the library gives.
constexpr QVExecValueType kQVFunctionResultOwnType = static_cast<QVExecValueType>(UINT32_MAX);

class QVBuiltinFunction : public QVExpression {
public:
    QVBuiltinFunction(uint32_t function_id, const char* keyword)
        : m_functionId(function_id)
        , m_keyword(keyword)
    {
    }

    // A function whose library operation is not there: error 1000 with the
    // function's word as hint, at the function's position.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
    void Dump(std::string& r_out) const override;

    uint32_t GetFunctionId() const { return m_functionId; }
    const char* GetKeyword() const { return m_keyword; }

protected:
    // Records the not-implemented error with the word as hint; the status is
    // error and nothing is stored.
    void ThrowNotImplemented(QVExecContext& context) const;
    // Appends the node's own operands to a dump; none by default.
    virtual void DumpArguments(std::string& r_out) const;

private:
    uint32_t m_functionId;
    const char* m_keyword;
};

// A function whose own syntax and evaluation are still to come.
//
// FIXME: its parse records the not-implemented error at the function's word,
// so an expression that uses it fails to parse instead of appearing to work.
class QVPendingFunction : public QVBuiltinFunction {
public:
    using QVBuiltinFunction::QVBuiltinFunction;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
};

// Where a function's parse error is recorded: at the current token, or at
// the function's word.
enum class QVParseErrorPlace : uint8_t { Token, Word };

// The library operation behind a function of a fixed number of operands: it
// evaluates the operands (the count present, in the order it needs, with its
// own errors) and fills the result, or leaves the status error.
using QVFixedOperandsOperation = void (*)(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result);

// A function of a fixed number of operands ("atan2(y, x)", "round(x)",
// "offset(a, b [, skip])"). With a library operation its evaluation is the
// operation's; without one it evaluates its operands, then records the
// not-implemented error with its word (after the operand's own errors when
// one fails).
class QVFixedOperandsFunction : public QVBuiltinFunction {
public:
    QVFixedOperandsFunction(uint32_t function_id, const char* keyword, uint32_t minimum,
        uint32_t maximum, uint32_t parse_error, QVParseErrorPlace place);

    // "the" word "of" factor for a function of one or two operands; word "("
    // operands ")" with a count from the minimum to the maximum, else the
    // function's number.
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

    uint32_t GetOperandCount() const;
    // The factory binds the operation of a function that has one.
    void SetOperation(QVFixedOperandsOperation operation) { m_operation = operation; }

protected:
    void DumpArguments(std::string& r_out) const override;
    // The operand at the index, or null past the last.
    QVExpression* GetOperand(uint32_t index) const
    {
        return index < kMaximumFixedOperands ? m_operands[index] : nullptr;
    }

private:
    static constexpr uint32_t kMaximumFixedOperands = 6;

    QVFixedOperandsOperation m_operation { nullptr };
    uint32_t m_minimum;
    uint32_t m_maximum;
    uint32_t m_parseError;
    QVParseErrorPlace m_place;
    QVAutoExpressions<kMaximumFixedOperands> m_operands;
};
