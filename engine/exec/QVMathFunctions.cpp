// The numeric functions and their library operations.

#include "QVMathFunctions.h"

#include "QVEngineUtil.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVExpression.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The double just above 10: its powers lie slightly above the powers of ten.
constexpr double kRoundScale = 10.000000000000002;
// Up to this bound doubles still hold every whole number exactly, so the drawn result can be any
// whole number of the range. The bound itself is accepted.
constexpr double kRandomLimit = 9007199254740992.0; // 2^53
// The highest base is 36 because ten digits and 26 letters are all that DigitValue can read and
// kDigits can write.
constexpr uint32_t kLowestBase = 2;
constexpr uint32_t kHighestBase = 36;

// Zero digits gives exactly 1, so whole-number rounding isn't touched by the slightly raised
// scale. With 2 digits, 1.005 times an exact 100 falls just below 100.5 and would round down to
// 1.00; the raised scale lifts it past the half, giving about 1.01. Negative digits give a scale
// below 1, which rounds to tens, hundreds and so on.
double RoundScale(double digits)
{
    return digits == 0 ? 1.0 : std::pow(kRoundScale, digits);
}

// Value and type tag must be set together, since readers pick the field by the tag. Whatever
// r_result held before is overwritten without being released.
void SetDouble(QVExecValue& r_result, double value)
{
    r_result.doubleValue = value;
    r_result.type = kQVExecValueTypeDouble;
}

// A maths-library call checked by its error indicator: errno is cleared
// before and tested after, and a NaN result counts as an error too.
template<double (*kFunction)(double), uint32_t kError>
void CheckedOperation(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    // The maths library never resets errno itself, so an error left by some earlier call would
    // otherwise make good input fail here.
    errno = 0;
    double result = kFunction(operand.doubleValue);
    // Both tests are needed: an overflow such as exp(1000) gives infinity, which only errno can
    // report, while sqrt(-1) gives NaN even where the library leaves errno alone. On an error
    // r_result stays as it was.
    if (errno != 0 || std::isnan(result)) {
        context.Throw(kError);
        return;
    }
    SetDouble(r_result, result);
}

// For functions that need no domain error: the result is stored as it comes, so an infinity or NaN
// in the operand passes through without a throw.
template<double (*kFunction)(double)>
void PlainOperation(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    (void)context;
    SetDouble(r_result, kFunction(operand.doubleValue));
}

// Rounds toward zero by choosing the direction from the sign: -2.7 goes up to -2, 2.7 goes down to
// 2.
double Trunc(double x)
{
    return x < 0 ? std::ceil(x) : std::floor(x);
}
// Wrappers such as this give the operation templates a plain function of one double as their
// template argument, where the std name is a set of overloads.
double Floor(double x)
{
    return std::floor(x);
}
double Ceil(double x)
{
    return std::ceil(x);
}
double Abs(double x)
{
    return std::fabs(x);
}
double Atan(double x)
{
    return std::atan(x);
}
double Sin(double x)
{
    return std::sin(x);
}
double Cos(double x)
{
    return std::cos(x);
}
double Tan(double x)
{
    return std::tan(x);
}
double Exp(double x)
{
    return std::exp(x);
}
// e^x - 1 in one step, which keeps the digits that subtracting 1 from exp(x) would lose when x is
// near zero.
double Exp1(double x)
{
    return std::expm1(x);
}
double Exp2(double x)
{
    return std::exp2(x);
}
double Exp10(double x)
{
    return std::pow(10.0, x);
}
double Ln(double x)
{
    return std::log(x);
}
// ln(1 + x), computed without first forming 1 + x, so that a tiny x isn't rounded away. The domain
// is x above -1.
double Ln1(double x)
{
    return std::log1p(x);
}
// An errno set by log(x) survives the successful log(2.0) and the division, so CheckedOperation
// still sees it.
double Log2(double x)
{
    return std::log(x) / std::log(2.0);
}
double Log10(double x)
{
    return std::log10(x);
}
double Sqrt(double x)
{
    return std::sqrt(x);
}

// Evaluates an operand as the type; on failure the error is recorded at the
// function's position (the context's position when the operation began).
bool EvalOperand(QVExecContext& context, QVExpression* operand, QVExecValueType type,
    uint32_t error, QVExecValue& r_value)
{
    // Saved first because evaluating the operand can run nested expressions that move the
    // context's position.
    uint16_t line = context.GetLine();
    uint16_t column = context.GetColumn();
    r_value = QVExecValueMakeNone();
    if (operand->EvalAs(context, type, r_value)) {
        // Success restores the position too: a domain error thrown later by the calling function
        // must point at the function, not at its last operand.
        context.SetPosition(line, column);
        return true;
    }
    context.SetPosition(line, column);
    context.Throw(error);
    return false;
}

// r_value is written only on success, so a caller's initial value stands after a failure.
bool EvalReal(QVExecContext& context, QVExpression* operand, uint32_t error, double& r_value)
{
    QVExecValue value;
    if (!EvalOperand(context, operand, kQVExecValueTypeDouble, error, value)) return false;
    r_value = value.doubleValue;
    return true;
}

bool EvalUnsigned(QVExecContext& context, QVExpression* operand, uint32_t error, uint32_t& r_value)
{
    QVExecValue value;
    if (!EvalOperand(context, operand, kQVExecValueTypeUInt, error, value)) return false;
    r_value = value.uintValue;
    return true;
}

// Shared body of round and statround; kRound supplies the rounding rule. Both operands report the
// same error number.
template<void (*kRound)(double, double, double&)>
void EvalRoundForm(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result)
{
    double x = 0;
    double digits = 0;
    QV_TRY_EXEC(EvalReal(context, operands[0], kQVExecErrorRandom, x));
    // The second operand is optional; without it digits stays 0 and the value is rounded to a
    // whole number.
    if (count > 1 && !EvalReal(context, operands[1], kQVExecErrorRandom, digits)) return;
    double result = 0;
    kRound(x, digits, result);
    SetDouble(r_result, result);
}

// The two reals of a two-operand form, first then second.
bool EvalTwoReals(QVExecContext& context, QVExpression* const* operands, uint32_t first_error,
    uint32_t second_error, double& r_first, double& r_second)
{
    // The short circuit leaves the second operand unevaluated once the first has failed, so only
    // the first one's error is thrown.
    return EvalReal(context, operands[0], first_error, r_first)
        && EvalReal(context, operands[1], second_error, r_second);
}

// Letters of either case count from 10, so 'f' and 'F' are both 15. The result can be as high as
// 35 whatever the base, so the caller must still compare it with its base; -1 marks a character
// that is no digit at all.
int32_t DigitValue(QVChar unit)
{
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'a' && unit <= 'z') return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'Z') return unit - 'A' + 10;
    return -1;
}

// Compares instead of returning the difference, since a difference such as 0.5 would become 0 as
// an int and pass for equal.
int CompareDoubles(const void* left, const void* right)
{
    double a = *static_cast<const double*>(left);
    double b = *static_cast<const double*>(right);
    if (a < b) return -1;
    return a > b ? 1 : 0;
}

// Divides by count, so it must not be 0; QVMathStatistic returns before calling it for an empty
// list.
double Mean(const double* values, uint32_t count)
{
    double sum = 0;
    for (uint32_t index = 0; index < count; index++)
        sum += values[index];
    return sum / count;
}

} // namespace

// Rounds halves away from zero: with 0 digits 2.5 gives 3 and -2.5 gives -3. With -2 digits 1234
// scales to about 12.34, rounds to 12 and returns as about 1200.
void QVMathRound(double x, double digits, double& r_result)
{
    double scale = RoundScale(digits);
    double a = x * scale;
    a = a < 0 ? std::ceil(a - 0.5) : std::floor(a + 0.5);
    r_result = a / scale;
}

// Differs from QVMathRound only for a scaled value that lies exactly on a half, which goes to the
// even neighbour.
void QVMathStatRound(double x, double digits, double& r_result)
{
    double scale = RoundScale(digits);
    double a = x * scale;
    if (a < 0) {
        a -= 0.5;
        // After the shift by a half, a remainder of exactly -1 means the value was a half and
        // landed on an odd number, so it steps back by one. With 0 digits -2.5 becomes -3 and then
        // -2, while -3.5 becomes -4, which is even and stays.
        r_result = std::fmod(a, 2.0) == -1.0 ? (a + 1) / scale : std::ceil(a) / scale;
    } else {
        a += 0.5;
        // The mirror case: 2.5 becomes 3, remainder 1, and steps back to 2; 3.5 becomes 4 and
        // stays; 2.6 becomes 3.1, remainder about 1.1, and is floored to 3.
        r_result = std::fmod(a, 2.0) == 1.0 ? (a - 1) / scale : std::floor(a) / scale;
    }
}

// Draws a whole number from 1 to the limit, which is first rounded to the nearest whole number:
// 6.4 counts as 6. On failure the error is already thrown and r_result is unchanged.
bool QVMathRandom(QVExecContext& context, double limit, double& r_result)
{
    double range = std::floor(limit + 0.5);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well. A limit of 0.4 rounds to 0 and fails here.
    if (!(range >= 1 && range <= kRandomLimit)) {
        context.Throw(kQVExecErrorRandom);
        return false;
    }
    // With a range of 6, a random fraction of 0.75 gives floor(4.5) + 1 = 5.
    r_result = std::floor(QVUtilRandomNext() * range) + 1;
    return true;
}

// Reads the text into a binary magnitude and a separate sign, then writes both in the target base:
// "-10" from base 10 to 16 gives "-A". The bases are checked before any digit, the source base
// first. r_result is set only when the function returns true.
bool QVMathBaseConvert(QVExecContext& context, QVStringRef value, uint32_t source_base,
    uint32_t target_base, QVStringRef& r_result)
{
    if (source_base < kLowestBase || source_base > kHighestBase) {
        context.Throw(kQVExecErrorSourceBase);
        return false;
    }
    if (target_base < kLowestBase || target_base > kHighestBase) {
        context.Throw(kQVExecErrorTargetBase);
        return false;
    }
    uint32_t length = QVStringGetLength(value);
    uint32_t index = 0;
    bool negative = false;
    if (length > 0) {
        QVChar sign = QVStringGetCharAtIndex(value, 0);
        if (sign == '+' || sign == '-') {
            negative = sign == '-';
            index = 1;
        }
    }
    // Catches both an empty text and a lone sign, neither of which has a digit to convert.
    if (index == length) {
        context.Throw(kQVExecErrorBadDigits, value);
        return false;
    }
    uint32_t magnitude = 0;
    for (; index < length; index++) {
        int32_t digit = DigitValue(QVStringGetCharAtIndex(value, index));
        if (digit < 0 || static_cast<uint32_t>(digit) >= source_base) {
            context.Throw(kQVExecErrorBadDigits, value);
            return false;
        }
        // Each step moves the digits read so far up one place: "1F" in base 16 gives 1, then 1 *
        // 16 + 15 = 31.
        magnitude = magnitude * source_base + static_cast<uint32_t>(digit);
    }
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // 32 binary digits and a sign at most.
    char text[34];
    // Division yields the lowest digit first, so the buffer is filled backwards from its end. No
    // terminating zero is needed, as the length is passed along with the start.
    char* end = text + sizeof(text);
    char* start = end;
    // The test comes after the body so that a magnitude of 0 still writes one "0".
    do {
        *--start = kDigits[magnitude % target_base];
        magnitude /= target_base;
    } while (magnitude != 0);
    // Comes last because the text grows to the left.
    if (negative) *--start = '-';
    if (!QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(start), uint32_t(end - start), &r_result)) {
        context.ThrowOutOfMemory();
        return false;
    }
    return true;
}

double QVMathMedian(const double* values, uint32_t count)
{
    if (count == 0) return 0;
    // Sorts a copy, because the caller's array is const and must keep its order.
    std::vector<double> sorted(values, values + count);
    std::qsort(sorted.data(), count, sizeof(double), CompareDoubles);
    if (count % 2 != 0) return sorted[count / 2];
    // An even count has two middle values, whose mean is taken: 1, 3, 5, 9 gives (3 + 5) / 2 = 4.
    return (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
}

// An empty list gives 0 for every kind. That early return also protects the cases below, which
// divide by count or dereference the smallest or largest element.
double QVMathStatistic(QVMathStatisticKind kind, const double* values, uint32_t count)
{
    if (count == 0) return 0;
    switch (kind) {
    case QVMathStatisticKind::Mean:
        return Mean(values, count);
    case QVMathStatisticKind::Sum: {
        double sum = 0;
        for (uint32_t index = 0; index < count; index++)
            sum += values[index];
        return sum;
    }
    case QVMathStatisticKind::Minimum:
        return *std::min_element(values, values + count);
    case QVMathStatisticKind::Maximum:
        return *std::max_element(values, values + count);
    case QVMathStatisticKind::Median:
        return QVMathMedian(values, count);
    // The mean distance from the mean: 1, 2, 3, 6 has mean 3 and distances 2, 1, 0, 3, giving 6 /
    // 4 = 1.5.
    case QVMathStatisticKind::AverageDeviation: {
        double mean = Mean(values, count);
        double sum = 0;
        for (uint32_t index = 0; index < count; index++)
            sum += std::fabs(values[index] - mean);
        return sum / count;
    }
    case QVMathStatisticKind::PopulationVariance:
    case QVMathStatisticKind::PopulationStandardDeviation:
    case QVMathStatisticKind::SampleVariance:
    case QVMathStatisticKind::SampleStandardDeviation: {
        // The four kinds share the sum of squared distances from the mean and differ only in the
        // divisor and the final root. For 1, 2, 3, 6 the sum is 14, so the population variance is
        // 14 / 4 = 3.5 and the sample variance 14 / 3, about 4.67.
        double mean = Mean(values, count);
        double sum = 0;
        for (uint32_t index = 0; index < count; index++)
            sum += (values[index] - mean) * (values[index] - mean);
        bool population = kind == QVMathStatisticKind::PopulationVariance
            || kind == QVMathStatisticKind::PopulationStandardDeviation;
        // A single value's sample variance is 0 / 0: NaN, without an error.
        double variance = sum / (population ? count : count - 1.0);
        bool deviation = kind == QVMathStatisticKind::PopulationStandardDeviation
            || kind == QVMathStatisticKind::SampleStandardDeviation;
        return deviation ? std::sqrt(variance) : variance;
    }
    // Takes the root of each factor before multiplying, which keeps the running product from
    // overflowing on long lists of large values. 2 and 8 give about 1.414 * 2.828 = 4.
    case QVMathStatisticKind::GeometricMean: {
        double product = 1;
        for (uint32_t index = 0; index < count; index++)
            product *= std::pow(values[index], 1.0 / count);
        return product;
    }
    // The count over the sum of reciprocals: 2 and 6 give 2 / (1/2 + 1/6) = 3.
    case QVMathStatisticKind::HarmonicMean: {
        double sum = 0;
        for (uint32_t index = 0; index < count; index++)
            sum += 1 / values[index];
        return count / sum;
    }
    }
    return 0;
}

// Like the other one-operand functions here, reads doubleValue without looking at the type tag, so
// the caller must have converted the operand to a double.
void QVMathEvalTrunc(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    PlainOperation<Trunc>(context, operand, r_result);
}
void QVMathEvalFloor(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    PlainOperation<Floor>(context, operand, r_result);
}
void QVMathEvalCeil(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    PlainOperation<Ceil>(context, operand, r_result);
}
void QVMathEvalAbs(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    PlainOperation<Abs>(context, operand, r_result);
}

// The domain is tested before the call and has its own error number; both ends, -1 and 1, are
// allowed. The result is in radians.
void QVMathEvalAcos(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    double x = operand.doubleValue;
    if (x < -1 || x > 1) {
        context.Throw(kQVExecErrorAcosDomain);
        return;
    }
    SetDouble(r_result, std::acos(x));
}

void QVMathEvalAsin(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    double x = operand.doubleValue;
    if (x < -1 || x > 1) {
        context.Throw(kQVExecErrorAsinDomain);
        return;
    }
    SetDouble(r_result, std::asin(x));
}

void QVMathEvalAtan(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    PlainOperation<Atan>(context, operand, r_result);
}
void QVMathEvalSin(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    PlainOperation<Sin>(context, operand, r_result);
}
void QVMathEvalCos(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    PlainOperation<Cos>(context, operand, r_result);
}
void QVMathEvalTan(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    PlainOperation<Tan>(context, operand, r_result);
}
void QVMathEvalExp(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    CheckedOperation<Exp, kQVExecErrorExpDomain>(context, operand, r_result);
}
void QVMathEvalExp1(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    CheckedOperation<Exp1, kQVExecErrorExp1Domain>(context, operand, r_result);
}
void QVMathEvalExp2(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    CheckedOperation<Exp2, kQVExecErrorExp2Domain>(context, operand, r_result);
}
void QVMathEvalExp10(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    CheckedOperation<Exp10, kQVExecErrorExp10Domain>(context, operand, r_result);
}
void QVMathEvalLn(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    CheckedOperation<Ln, kQVExecErrorLnDomain>(context, operand, r_result);
}
void QVMathEvalLn1(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    CheckedOperation<Ln1, kQVExecErrorLn1Domain>(context, operand, r_result);
}
void QVMathEvalLog2(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    CheckedOperation<Log2, kQVExecErrorLog2Domain>(context, operand, r_result);
}
void QVMathEvalLog10(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    CheckedOperation<Log10, kQVExecErrorLog10Domain>(context, operand, r_result);
}
void QVMathEvalSqrt(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    CheckedOperation<Sqrt, kQVExecErrorSqrtDomain>(context, operand, r_result);
}

// QVMathRandom has already thrown when it returns false, so nothing more is reported and r_result
// is left alone.
void QVMathEvalRandom(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    double result = 0;
    if (QVMathRandom(context, operand.doubleValue, result)) SetDouble(r_result, result);
}

// Receives unevaluated operands and their count, since the digits may be omitted.
void QVMathEvalRoundFunction(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result)
{
    EvalRoundForm<QVMathRound>(context, operands, count, r_result);
}

void QVMathEvalStatRoundFunction(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result)
{
    EvalRoundForm<QVMathStatRound>(context, operands, count, r_result);
}

// The first operand is y, the second x. Their separate signs pick the quadrant: 1 and -1 give
// three quarters of pi, where atan(y / x) would give minus a quarter.
void QVMathEvalAtan2(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result)
{
    (void)count;
    double y = 0;
    double x = 0;
    QV_TRY_EXEC(
        EvalTwoReals(context, operands, kQVExecErrorAtan2First, kQVExecErrorAtan2Second, y, x));
    SetDouble(r_result, std::atan2(y, x));
}

// The present value of one unit paid each period: a rate of 0.1 over 2 periods gives (1 - 1 /
// 1.21) / 0.1, about 1.736. The rate is a fraction, not a percentage.
void QVMathEvalAnnuity(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result)
{
    (void)count;
    double rate = 0;
    double periods = 0;
    if (!EvalTwoReals(
            context, operands, kQVExecErrorAnnuityRate, kQVExecErrorAnnuityPeriods, rate, periods))
        return;
    SetDouble(r_result, (1 - std::pow(1 + rate, -periods)) / rate);
}

// The growth of one unit with interest compounded each period: a rate of 0.1 over 2 periods gives
// 1.21. Both operands fail with the same error number.
void QVMathEvalCompound(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result)
{
    (void)count;
    double rate = 0;
    double periods = 0;
    if (!EvalTwoReals(context, operands, kQVExecErrorCompoundOperand, kQVExecErrorCompoundOperand,
            rate, periods))
        return;
    SetDouble(r_result, std::pow(1 + rate, periods));
}

void QVMathEvalBaseConvert(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result)
{
    (void)count;
    uint32_t target_base = 0;
    uint32_t source_base = 0;
    // The operands are evaluated from last to first, so a bad target base is reported ahead of a
    // bad source base. The text comes last, so there is no string to release if a base fails.
    QV_TRY_EXEC(EvalUnsigned(context, operands[2], kQVExecErrorTargetBase, target_base));
    QV_TRY_EXEC(EvalUnsigned(context, operands[1], kQVExecErrorSourceBase, source_base));
    QVExecValue text;
    if (!EvalOperand(
            context, operands[0], kQVExecValueTypeString, kQVExecErrorBaseConvertValue, text))
        return;
    QVStringRef result = nullptr;
    bool converted = QVMathBaseConvert(context, static_cast<QVStringRef>(text.valueRef),
        source_base, target_base, result);
    // Released only after the conversion, which reads the text and also passes it to its error,
    // and before the result is tested, so that success and failure both free it.
    QVExecValueRelease(text);
    if (converted) r_result = QVExecValueFromValue(result);
}
