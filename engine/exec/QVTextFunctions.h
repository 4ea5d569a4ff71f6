// The nodes of the text functions with a syntax of their own: "format",
// "matchtext" and "matchchunk" over a parameter list, "replacetext", the
// encodings "textencode" and "textdecode", "normalizetext" and
// "codepointproperty".
#pragma once

#include "QVAutoExpression.h"
#include "QVBuiltinFunction.h"
#include "QVOperandsFunction.h"
#include "QVParameter.h"

// A function of a fixed number of operands that evaluates them itself.
class QVTextOperandsFunction : public QVBuiltinFunction {
public:
    QVTextOperandsFunction(uint32_t function_id, const char* keyword, uint32_t minimum,
        uint32_t maximum, uint32_t parse_error);

    // "the" word "of" factor where a single operand is allowed; word "("
    // operands ")" with a count from the minimum to the maximum, else the
    // function's number at the current token.
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;

protected:
    void DumpArguments(std::string& r_out) const override;
    QVExpression* Operand(uint32_t index) const { return m_operands[index]; }

private:
    static constexpr uint32_t kMaximumOperands = 3;
    uint32_t m_minimum;
    uint32_t m_maximum;
    uint32_t m_parseError;
    QVAutoExpressions<kMaximumOperands> m_operands;
};

#define QV_TEXT_OPERANDS_FUNCTION(ClassName, function_id, keyword, minimum, maximum, error)        \
    class ClassName final : public QVTextOperandsFunction {                                        \
    public:                                                                                        \
        ClassName()                                                                                \
            : QVTextOperandsFunction(function_id, keyword, minimum, maximum, error)                \
        {                                                                                          \
        }                                                                                          \
        void Eval(QVExecContext& context, QVExecValue& r_value) override;                          \
    };

QV_TEXT_OPERANDS_FUNCTION(QVReplaceTextFunction, kQVFunctionReplaceText, "replacetext", 3, 3, 342)
QV_TEXT_OPERANDS_FUNCTION(QVTextDecodeFunction, kQVFunctionTextDecode, "textdecode", 1, 2, 542)
QV_TEXT_OPERANDS_FUNCTION(QVTextEncodeFunction, kQVFunctionTextEncode, "textencode", 1, 2, 543)
QV_TEXT_OPERANDS_FUNCTION(
    QVNormalizeTextFunction, kQVFunctionNormalizeText, "normalizetext", 2, 2, 544)
QV_TEXT_OPERANDS_FUNCTION(
    QVCodepointPropertyFunction, kQVFunctionCodepointProperty, "codepointproperty", 2, 2, 545)

#undef QV_TEXT_OPERANDS_FUNCTION

// "format"(format, values...).
class QVFormatFunction final : public QVParameterListFunction {
public:
    QVFormatFunction()
        : QVParameterListFunction(kQVFunctionFormat, "format", 1, 140, QVParameterEscapes::Kept)
    {
    }
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// "matchtext"(text, pattern, variables...) and, with the chunk flag,
// "matchchunk".
class QVMatchTextFunction final : public QVParameterListFunction {
public:
    explicit QVMatchTextFunction(bool chunk)
        : QVParameterListFunction(chunk ? kQVFunctionMatchChunk : kQVFunctionMatchText,
            chunk ? "matchchunk" : "matchtext", 2, 237, QVParameterEscapes::Kept)
        , m_chunk(chunk)
    {
    }
    bool IsChunk() const { return m_chunk; }
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

private:
    bool m_chunk;
};
