// The statistics functions, which take any number of parameters:
// "average(1, 2, 3)", "sum(x)".
#pragma once

#include "QVBuiltinFunction.h"

struct QVStatisticsFunctionInfo {
    QVFunctionId functionId;
    const char* keyword;
    uint32_t parseError; // reported at the function's word
    uint32_t evalError; // reported after 220 when a parameter is no number
};

class QVStatisticsFunction : public QVBuiltinFunction {
public:
    explicit QVStatisticsFunction(const QVStatisticsFunctionInfo& info)
        : QVBuiltinFunction(info.functionId, info.keyword)
        , m_info(info)
    {
    }
    ~QVStatisticsFunction() override;

    // word "(" parameters ")"; there is no "the" form. The function's own
    // number follows the list's error, at the function's position.
    //
    // FIXME: evaluation comes with the built-in library; Eval is the base's,
    // which records the not-implemented execution error.
    QVParseResult Parse(QVScriptPoint& point, bool the_form) override;

    const QVStatisticsFunctionInfo& GetInfo() const { return m_info; }
    QVParameter* GetParameters() const { return m_parameters; }

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    const QVStatisticsFunctionInfo& m_info;
    QVParameter* m_parameters { nullptr };
};
