// The built-in functions that take no operand: "the date", "date()".
#pragma once

#include "QVBuiltinFunction.h"

struct QVParameterlessFunctionInfo {
    QVFunctionId functionId;
    const char* keyword;
    QVExecValueType resultType; // or kQVFunctionResultOwnType
};

class QVParameterlessFunction : public QVBuiltinFunction {
public:
    explicit QVParameterlessFunction(const QVParameterlessFunctionInfo& info)
        : QVBuiltinFunction(info.functionId, info.keyword)
        , m_info(info)
    {
    }

    // "the" word | word "(" ")"; error 141 after the reader's own.
    //
    // FIXME: evaluation comes with the built-in library; Eval is the base's,
    // which records the not-implemented execution error.
    QVParseResult Parse(QVScriptPoint& point, bool the_form) override;

    const QVParameterlessFunctionInfo& GetInfo() const { return m_info; }

private:
    const QVParameterlessFunctionInfo& m_info;
};
