// The statistics functions, which take any number of parameters:
// "average(1, 2, 3)", "sum(x)".
#pragma once

#include "QVBuiltinFunction.h"

#include <vector>

// The library operation behind a statistics function: the numbers gathered
// from the parameters (none for an empty list) give one double, or the
// operation records its error in the context.
using QVStatisticsOperation = void (*)(
    QVExecContext& context, const double* numbers, uint32_t count, double& r_result);

struct QVStatisticsFunctionInfo {
    QVFunctionId functionId;
    const char* keyword;
    uint32_t parseError; // reported at the function's word
    uint32_t evalError; // reported after 220 when a parameter is no number
};

class QVStatisticsFunction : public QVBuiltinFunction {
public:
    explicit QVStatisticsFunction(
        const QVStatisticsFunctionInfo& info, QVStatisticsOperation operation = nullptr)
        : QVBuiltinFunction(info.functionId, info.keyword)
        , m_info(info)
        , m_operation(operation)
    {
    }
    ~QVStatisticsFunction() override;

    // word "(" parameters ")"; there is no "the" form. The function's own
    // number follows the list's error, at the function's position.
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    // Gathers the numbers: one parameter is an array's element values or a
    // text's comma-separated items (an empty item is 0); several parameters
    // are a number each. A parameter that is no number fails with 220 then
    // the function's own number; the doubles go to the library operation
    // (without one, the not-implemented error follows the gathering).
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

    const QVStatisticsFunctionInfo& GetInfo() const { return m_info; }
    QVParameter* GetParameters() const { return m_parameters; }

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    bool GatherNumbers(QVExecContext& context, std::vector<double>& r_numbers);

    const QVStatisticsFunctionInfo& m_info;
    QVStatisticsOperation m_operation;
    QVParameter* m_parameters { nullptr };
};
