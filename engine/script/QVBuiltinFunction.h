// The base of the built-in function nodes: a function knows its id and the
// keyword it was written with, and dumps as "(function keyword operands)".
// Function nodes never have left or right operands; their operands are
// members of their own.
#pragma once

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

    QVParseResult Parse(QVScriptPoint& point, bool the_form) override;
};
