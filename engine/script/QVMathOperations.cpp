// Scalar and array arithmetic.

#include "QVMathOperations.h"

#include "QVAutoValue.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVValue.h"

#include <cerrno>
#include <cmath>
#include <cstdint>

namespace {

// The error indicator: the maths library's errno, or a result that is not
// finite from finite operands (an overflow, or an invalid operation). The
// floating-point environment is not consulted: clearing it costs more than
// the arithmetic.
bool IndicatorSet(double a, double b, double result)
{
    // Finite operands are required for the second test, so infinity + 1 passes as infinity while
    // 1e308 * 10 counts as an overflow. errno counts whatever the operands are, so it must be
    // cleared before the operation.
    return errno != 0 || (!std::isfinite(result) && std::isfinite(a) && std::isfinite(b));
}

bool Fail(QVExecContext& context, uint32_t code)
{
    context.Throw(code);
    return false;
}

// Largest magnitude below which every integer is a double exactly.
constexpr double kExactIntegerLimit = 9007199254740992.0;

// The remainder of a truncating division, as fmod gives it (the sign of a),
// worked out in integers when both operands are integers that doubles hold
// exactly: a loop of "mod" over whole numbers then skips the library call.
double Remainder(double a, double b)
{
    // The range test comes before the casts because converting a double beyond int64_t's range is
    // undefined. A NaN fails it too and goes to fmod.
    if (std::fabs(a) < kExactIntegerLimit && std::fabs(b) < kExactIntegerLimit) {
        auto whole_a = static_cast<int64_t>(a);
        auto whole_b = static_cast<int64_t>(b);
        if (static_cast<double>(whole_a) == a && static_cast<double>(whole_b) == b) {
            // whole_b is zero here only if b is zero, which the callers rule out beforehand: 0.5
            // truncates to 0 but then fails the round trip above.
            int64_t remainder = whole_a % whole_b;
            // An integer zero has no sign, so it is taken from a: -6 mod 3 gives -0.0, as fmod
            // does.
            return remainder != 0 ? static_cast<double>(remainder) : std::copysign(0.0, a);
        }
    }
    return std::fmod(a, b);
}

// Like mod but counting from 1, by shifting down one before the remainder and up one after: with b
// = 3, 6 gives 3 and 7 gives 1. Negative values mirror the positive ones (-4 gives -1), 0 gives 0,
// and the sign of b is ignored.
double Wrap(double a, double b)
{
    double m = std::fabs(b);
    if (a >= 0) return Remainder(a - 1, m) + 1;
    return -(Remainder(-a - 1, m) + 1);
}

// A failed conversion clears the pending library error and sets the status, but throws no code
// here, so the caller just returns false.
bool ElementToDouble(QVExecContext& context, QVValueRef element, double& r_real)
{
    if (context.ConvertToReal(element, r_real)) return true;
    QVErrorReset();
    context.SetStatus(kQVExecStatusError);
    return false;
}

bool StoreNumber(QVArrayRef array, bool case_sensitive, QVArrayKey key, double real)
{
    QVNumberRef number = nullptr;
    if (!QVNumberCreateWithReal(real, &number)) return false;
    bool stored = QVArrayStoreValueWithKey(array, case_sensitive, key, number);
    QVValueRelease(number);
    return stored;
}

} // namespace

// r_result is written only on success. Each failure has already thrown its own code, so callers
// only pass the false on.
bool QVMathScalar(QVExecContext& context, uint32_t operation, double a, double b, double& r_result)
{
    // Library functions may set errno but never reset it to zero, so a stale value would make a
    // valid sum fail.
    errno = 0;
    double result = 0;
    switch (operation) {
    case kQVMathAdd:
        result = a + b;
        if (IndicatorSet(a, b, result)) return Fail(context, kQVExecErrorAddOverflow);
        break;
    case kQVMathSubtract:
        result = a - b;
        if (IndicatorSet(a, b, result)) return Fail(context, kQVExecErrorSubtractOverflow);
        break;
    case kQVMathMultiply:
        result = a * b;
        // Positive infinity is refused even when an operand was already infinite, which
        // IndicatorSet alone would let through.
        if (result == HUGE_VAL || (IndicatorSet(a, b, result)))
            return Fail(context, kQVExecErrorAddOverflow);
        break;
    case kQVMathDivide:
        if (b == 0) return Fail(context, kQVExecErrorDivideByZero);
        result = a / b;
        if (IndicatorSet(a, b, result)) return Fail(context, kQVExecErrorDivideOverflow);
        break;
    case kQVMathDiv:
        if (b == 0) return Fail(context, kQVExecErrorDivByZero);
        // Truncates toward zero, so -7 div 2 is -3, which agrees with mod's remainder of -1.
        result = std::trunc(a / b);
        if (result == HUGE_VAL || (IndicatorSet(a, b, result)))
            return Fail(context, kQVExecErrorDivOverflow);
        break;
    case kQVMathMod:
        if (b == 0) return Fail(context, kQVExecErrorModByZero);
        result = Remainder(a, b);
        if (IndicatorSet(a, b, result)) return Fail(context, kQVExecErrorModFailed);
        break;
    case kQVMathWrap:
        if (b == 0) return Fail(context, kQVExecErrorWrapByZero);
        result = Wrap(a, b);
        if (IndicatorSet(a, b, result)) return Fail(context, kQVExecErrorWrapFailed);
        break;
    case kQVMathPower:
        result = std::pow(a, b);
        if (result == HUGE_VAL || IndicatorSet(a, b, result))
            return Fail(context, kQVExecErrorPowerFailed);
        break;
    default:
        return Fail(context, kQVExecErrorFailed);
    }
    r_result = result;
    return true;
}

bool QVMathArrayWithNumber(QVExecContext& context, QVArrayRef array, uint32_t operation,
    double number, QVArrayRef& r_array)
{
    QVAutoArray result;
    if (!QVArrayCreateMutable(result.Out())) return Fail(context, kQVExecErrorFailed);
    bool case_sensitive = context.IsCaseSensitive();
    uintptr_t iterator = 0;
    QVArrayKey key {};
    QVValueRef element = nullptr;
    while (QVArrayIterateKeys(array, &iterator, &key, &element)) {
        double real = 0;
        double combined = 0;
        if (!ElementToDouble(context, element, real)
            || !QVMathScalar(context, operation, real, number, combined))
            return false;
        if (!StoreNumber(result, case_sensitive, key, combined))
            return Fail(context, kQVExecErrorFailed);
    }
    // Handed over only once every element has been combined, so a failure part way leaves r_array
    // untouched.
    r_array = result.Take();
    return true;
}

// Starts from a copy of left and overwrites the keys that right has, so keys found only in left
// keep their values: {x: 5, y: 2} minus {x: 3} gives {x: 2, y: 2}.
bool QVMathArrayWithArray(QVExecContext& context, QVArrayRef left, uint32_t operation,
    QVArrayRef right, uint32_t error, QVArrayRef& r_array)
{
    QVAutoArray result;
    if (!QVArrayMutableCopy(left, result.Out())) return Fail(context, kQVExecErrorFailed);
    // An empty left gives an empty result whatever right holds; without this exit, right's first
    // key would fail as missing from left.
    if (QVArrayGetCount(left) == 0) {
        r_array = result.Take();
        return true;
    }
    bool case_sensitive = context.IsCaseSensitive();
    uintptr_t iterator = 0;
    QVArrayKey key {};
    QVValueRef element = nullptr;
    while (QVArrayIterateKeys(right, &iterator, &key, &element)) {
        QVValueRef mine = nullptr;
        double a = 0;
        double b = 0;
        double combined = 0;
        if (!QVArrayFetchValueWithKey(left, case_sensitive, key, &mine) || mine == nullptr
            || !context.ConvertToReal(mine, a) || !context.ConvertToReal(element, b)) {
            QVErrorReset();
            return Fail(context, error);
        }
        if (!QVMathScalar(context, operation, a, b, combined)) return false;
        if (!StoreNumber(result, case_sensitive, key, combined))
            return Fail(context, kQVExecErrorFailed);
    }
    r_array = result.Take();
    return true;
}

// Power has no array code of its own and falls to the general failure.
uint32_t QVMathArrayError(uint32_t operation)
{
    switch (operation) {
    case kQVMathAdd:
        return kQVExecErrorAddArrays;
    case kQVMathSubtract:
        return kQVExecErrorSubtractArrays;
    case kQVMathMultiply:
        return kQVExecErrorMultiplyArrays;
    case kQVMathDivide:
        return kQVExecErrorDivideArrays;
    case kQVMathDiv:
        return kQVExecErrorDivArrays;
    case kQVMathMod:
        return kQVExecErrorModArrays;
    case kQVMathWrap:
        return kQVExecErrorWrapArrays;
    default:
        return kQVExecErrorFailed;
    }
}
