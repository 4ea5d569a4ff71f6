// The numeric functions: rounding, trigonometry, logarithms and powers, the
// financial formulas, random numbers, base conversion and the statistics
// over lists of numbers. The QVMath operations work on numbers the function
// node has evaluated; the QVMathEval operations are the nodes' library
// operations, which read their operands and call them.
#pragma once

#include "QVBuiltinFunction.h"
#include "QVExecValue.h"
#include "QVOneOperandFunction.h"
#include "QVStatisticsFunction.h"

#include "QVBase.h"

#include <stdint.h>

// Rounds half away from zero at the digits (0 for a whole number); the scale
// is 10.000000000000002 raised to the digits, so a value stored just below a
// half (2.675) still rounds up.
void QVMathRound(double x, double digits, double& r_result);
// The same scale, halves going to the even neighbour.
void QVMathStatRound(double x, double digits, double& r_result);
// An integer from 1 to floor(limit + 0.5); error 469 when that is below 1 or
// above 2^53. One draw of the engine's generator.
bool QVMathRandom(QVExecContext& context, double limit, double& r_result);
// The text read as digits of the source base, in 32 bits that wrap, written
// in the target base (upper-case letters), "-" kept. Errors 41 and 39 for a
// base outside 2 to 36, 42 (the text as hint) for a text that is no number of
// the source base.
bool QVMathBaseConvert(QVExecContext& context, QVStringRef value, uint32_t source_base,
    uint32_t target_base, QVStringRef& r_result);

// The statistics of the families: each gives 0 for no values.
enum class QVMathStatisticKind : uint8_t {
    Mean,
    Sum,
    Minimum,
    Maximum,
    Median,
    AverageDeviation,
    PopulationVariance,
    PopulationStandardDeviation,
    SampleVariance,
    SampleStandardDeviation,
    GeometricMean,
    HarmonicMean,
};
double QVMathStatistic(QVMathStatisticKind kind, const double* values, uint32_t count);
// The median of the values (sorted on a copy).
double QVMathMedian(const double* values, uint32_t count);

// One-operand library operations over a double operand.
void QVMathEvalTrunc(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalFloor(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalCeil(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalAbs(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalAcos(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalAsin(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalAtan(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalSin(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalCos(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalTan(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalExp(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalExp1(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalExp2(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalExp10(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalLn(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalLn1(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalLog2(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalLog10(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalSqrt(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVMathEvalRandom(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);

// Library operations of the fixed-operand functions.
void QVMathEvalRoundFunction(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result);
void QVMathEvalStatRoundFunction(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result);
void QVMathEvalAtan2(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result);
void QVMathEvalAnnuity(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result);
void QVMathEvalCompound(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result);
void QVMathEvalBaseConvert(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result);

// The statistics functions' library operations.
template<QVMathStatisticKind kKind>
void QVMathEvalStatistic(
    QVExecContext& context, const double* numbers, uint32_t count, double& r_result)
{
    (void)context;
    r_result = QVMathStatistic(kKind, numbers, count);
}
