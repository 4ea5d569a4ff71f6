// Scalar and array arithmetic.

#include "QVMathOperations.h"

#include "QVAutoValue.h"
#include "QVExecContext.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVValue.h"

#include <cerrno>
#include <cmath>

namespace {

// The error indicator: the maths library's errno, or a result that is not
// finite from finite operands (an overflow, or an invalid operation). The
// floating-point environment is not consulted: clearing it costs more than
// the arithmetic.
bool IndicatorSet(double a, double b, double result)
{
    return errno != 0 || (!std::isfinite(result) && std::isfinite(a) && std::isfinite(b));
}

bool Fail(QVExecContext& context, uint32_t code)
{
    context.Throw(code);
    return false;
}

double Wrap(double a, double b)
{
    double m = std::fabs(b);
    if (a >= 0) return std::fmod(a - 1, m) + 1;
    return -(std::fmod(-a - 1, m) + 1);
}

bool ElementToDouble(QVExecContext& context, QVValueRef element, double& r_real)
{
    if (context.ConvertToReal(element, r_real)) return true;
    QVErrorReset();
    context.SetStatus(kQVExecStatusError);
    return false;
}

bool StoreNumber(QVArrayRef array, bool case_sensitive, QVNameRef key, double real)
{
    QVNumberRef number = nullptr;
    if (!QVNumberCreateWithReal(real, &number)) return false;
    bool stored = QVArrayStoreValue(array, case_sensitive, key, number);
    QVValueRelease(number);
    return stored;
}

} // namespace

bool QVMathScalar(QVExecContext& context, uint32_t operation, double a, double b, double& r_result)
{
    errno = 0;
    double result = 0;
    switch (operation) {
    case kQVMathAdd:
        result = a + b;
        if (IndicatorSet(a, b, result)) return Fail(context, 396);
        break;
    case kQVMathSubtract:
        result = a - b;
        if (IndicatorSet(a, b, result)) return Fail(context, 315);
        break;
    case kQVMathMultiply:
        result = a * b;
        if (result == HUGE_VAL || (IndicatorSet(a, b, result))) return Fail(context, 396);
        break;
    case kQVMathDivide:
        if (b == 0) return Fail(context, 379);
        result = a / b;
        if (IndicatorSet(a, b, result)) return Fail(context, 378);
        break;
    case kQVMathDiv:
        if (b == 0) return Fail(context, 159);
        result = std::trunc(a / b);
        if (result == HUGE_VAL || (IndicatorSet(a, b, result))) return Fail(context, 158);
        break;
    case kQVMathMod:
        if (b == 0) return Fail(context, 322);
        result = std::fmod(a, b);
        if (IndicatorSet(a, b, result)) return Fail(context, 321);
        break;
    case kQVMathWrap:
        if (b == 0) return Fail(context, 647);
        result = Wrap(a, b);
        if (IndicatorSet(a, b, result)) return Fail(context, 646);
        break;
    case kQVMathPower:
        result = std::pow(a, b);
        if (result == HUGE_VAL || IndicatorSet(a, b, result)) return Fail(context, 402);
        break;
    default:
        return Fail(context, 1);
    }
    r_result = result;
    return true;
}

bool QVMathArrayWithNumber(QVExecContext& context, QVArrayRef array, uint32_t operation,
    double number, QVArrayRef& r_array)
{
    QVAutoArray result;
    if (!QVArrayCreateMutable(result.Out())) return Fail(context, 1);
    bool case_sensitive = context.IsCaseSensitive();
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef element = nullptr;
    while (QVArrayIterate(array, &iterator, &key, &element)) {
        double real = 0;
        double combined = 0;
        if (!ElementToDouble(context, element, real)
            || !QVMathScalar(context, operation, real, number, combined))
            return false;
        if (!StoreNumber(result, case_sensitive, key, combined)) return Fail(context, 1);
    }
    r_array = result.Take();
    return true;
}

bool QVMathArrayWithArray(QVExecContext& context, QVArrayRef left, uint32_t operation,
    QVArrayRef right, uint32_t error, QVArrayRef& r_array)
{
    QVAutoArray result;
    if (!QVArrayMutableCopy(left, result.Out())) return Fail(context, 1);
    if (QVArrayGetCount(left) == 0) {
        r_array = result.Take();
        return true;
    }
    bool case_sensitive = context.IsCaseSensitive();
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef element = nullptr;
    while (QVArrayIterate(right, &iterator, &key, &element)) {
        QVValueRef mine = nullptr;
        double a = 0;
        double b = 0;
        double combined = 0;
        if (!QVArrayFetchValue(left, case_sensitive, key, &mine) || mine == nullptr
            || !context.ConvertToReal(mine, a) || !context.ConvertToReal(element, b)) {
            QVErrorReset();
            return Fail(context, error);
        }
        if (!QVMathScalar(context, operation, a, b, combined)) return false;
        if (!StoreNumber(result, case_sensitive, key, combined)) return Fail(context, 1);
    }
    r_array = result.Take();
    return true;
}

uint32_t QVMathArrayError(uint32_t operation)
{
    switch (operation) {
    case kQVMathAdd:
        return 8;
    case kQVMathSubtract:
        return 311;
    case kQVMathMultiply:
        return 332;
    case kQVMathDivide:
        return 374;
    case kQVMathDiv:
        return 147;
    case kQVMathMod:
        return 593;
    case kQVMathWrap:
        return 642;
    default:
        return 1;
    }
}
