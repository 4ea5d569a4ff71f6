// The math modules: elementary functions with the domain check, minimum and
// maximum, random numbers, base conversion, rounding and pi.

#include "QVModules.h"
#include "QVModulesSupport.h"

#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVSystem.h"
#include "QVTypeInfo.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

QVTypeInfoRef s_domainError = nullptr;

// A NaN made from inputs that are not NaN raises the domain error; the
// result is written first either way.
void CheckDomain(double result, double x, double y = 0)
{
    if (std::isnan(result) && !std::isnan(x) && !std::isnan(y) && s_domainError != nullptr)
        QVErrorCreateAndThrow(s_domainError, nullptr);
}

void PutReal(double value, QVNumberRef* r_output)
{
    QVNumberRef number;
    if (QVNumberCreateWithReal(value, &number)) QVModulesPut(r_output, number);
}

void PutInteger(int32_t value, QVNumberRef* r_output)
{
    QVNumberRef number;
    if (QVNumberCreateWithInteger(value, &number)) QVModulesPut(r_output, number);
}

double Real(QVNumberRef number)
{
    return QVNumberFetchAsReal(number);
}

double RoundHalfAway(double x)
{
    return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
}

double Trunc(double x)
{
    return x < 0 ? std::ceil(x) : std::floor(x);
}

} // namespace

bool QVMathModuleInitialize(void)
{
    if (s_domainError != nullptr) return true;
    return QVNamedErrorTypeInfoCreate(QVNAME("com.tarnwick.math.DomainError"), QVNAME("math"),
        QVSTR("mathematical function domain error"), &s_domainError);
}

void QVMathModuleFinalize(void)
{
    QVValueRelease(s_domainError);
    s_domainError = nullptr;
}

// --- elementary functions -----------------------------------------------------------

void QVMathEvalRealToPowerOfReal(double base, double exponent, double* r_output)
{
    *r_output = std::pow(base, exponent);
    CheckDomain(*r_output, base, exponent);
}

void QVMathEvalNumberToPowerOfNumber(QVNumberRef base, QVNumberRef exponent, QVNumberRef* r_output)
{
    double result = std::pow(Real(base), Real(exponent));
    PutReal(result, r_output);
    CheckDomain(result, Real(base), Real(exponent));
}

#define QV_CHECKED_UNARY(NAME, FUNCTION)                                                           \
    void QVMathEval##NAME##Real(double x, double* r_output)                                        \
    {                                                                                              \
        *r_output = FUNCTION(x);                                                                   \
        CheckDomain(*r_output, x);                                                                 \
    }                                                                                              \
    void QVMathEval##NAME##Number(QVNumberRef x, QVNumberRef* r_output)                            \
    {                                                                                              \
        double result = FUNCTION(Real(x));                                                         \
        PutReal(result, r_output);                                                                 \
        CheckDomain(result, Real(x));                                                              \
    }

#define QV_UNARY(NAME, FUNCTION)                                                                   \
    void QVMathEval##NAME##Real(double x, double* r_output)                                        \
    {                                                                                              \
        *r_output = FUNCTION(x);                                                                   \
    }                                                                                              \
    void QVMathEval##NAME##Number(QVNumberRef x, QVNumberRef* r_output)                            \
    {                                                                                              \
        PutReal(FUNCTION(Real(x)), r_output);                                                      \
    }

QV_CHECKED_UNARY(Base10Log, std::log10)
QV_CHECKED_UNARY(NaturalLog, std::log)
QV_CHECKED_UNARY(Asin, std::asin)
QV_CHECKED_UNARY(Acos, std::acos)
QV_UNARY(Exp, std::exp)
QV_UNARY(Sin, std::sin)
QV_UNARY(Cos, std::cos)
QV_UNARY(Tan, std::tan)
QV_UNARY(Atan, std::atan)
QV_UNARY(Sqrt, std::sqrt)
#undef QV_CHECKED_UNARY
#undef QV_UNARY

void QVMathEvalAtan2Real(double y, double x, double* r_output)
{
    *r_output = std::atan2(y, x);
}

void QVMathEvalAtan2Number(QVNumberRef y, QVNumberRef x, QVNumberRef* r_output)
{
    PutReal(std::atan2(Real(y), Real(x)), r_output);
}

void QVMathEvalAbsInteger(int32_t x, int32_t* r_output)
{
    // Negated in 32 bits: the smallest integer stays itself.
    *r_output = x < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(x)) : x;
}

void QVMathEvalAbsReal(double x, double* r_output)
{
    *r_output = std::fabs(x);
}

void QVMathEvalAbsNumber(QVNumberRef x, QVNumberRef* r_output)
{
    if (!QVNumberIsInteger(x)) return PutReal(std::fabs(Real(x)), r_output);
    int32_t result;
    QVMathEvalAbsInteger(QVNumberFetchAsInteger(x), &result);
    PutInteger(result, r_output);
}

void QVMathEvalTruncInteger(int32_t x, int32_t* r_output)
{
    *r_output = x;
}

void QVMathEvalTruncReal(double x, double* r_output)
{
    *r_output = Trunc(x);
}

void QVMathEvalTruncNumber(QVNumberRef x, QVNumberRef* r_output)
{
    if (QVNumberIsInteger(x)) return PutInteger(QVNumberFetchAsInteger(x), r_output);
    PutReal(Trunc(Real(x)), r_output);
}

void QVMathEvalMinInteger(int32_t a, int32_t b, int32_t* r_output)
{
    *r_output = a < b ? a : b;
}

void QVMathEvalMinReal(double a, double b, double* r_output)
{
    *r_output = a < b ? a : b;
}

void QVMathEvalMinNumber(QVNumberRef a, QVNumberRef b, QVNumberRef* r_output)
{
    PutReal(Real(a) < Real(b) ? Real(a) : Real(b), r_output);
}

void QVMathEvalMaxInteger(int32_t a, int32_t b, int32_t* r_output)
{
    *r_output = a > b ? a : b;
}

void QVMathEvalMaxReal(double a, double b, double* r_output)
{
    *r_output = a > b ? a : b;
}

void QVMathEvalMaxNumber(QVNumberRef a, QVNumberRef b, QVNumberRef* r_output)
{
    PutReal(Real(a) > Real(b) ? Real(a) : Real(b), r_output);
}

namespace {

// The first of the smallest (or largest) elements, as a real number.
void ExtremeOfList(QVProperListRef list, bool largest, QVNumberRef* r_output)
{
    uint32_t count = QVProperListGetLength(list);
    if (count == 0) {
        QVModulesFail("list must be non-empty");
        return;
    }
    double extreme = 0;
    for (uint32_t index = 0; index < count; index++) {
        QVValueRef element = QVProperListFetchElementAtIndex(list, index);
        if (QVValueGetTypeCode(element) != kQVValueTypeCodeNumber) {
            QVModulesFail("list must be numeric");
            return;
        }
        double value = Real(static_cast<QVNumberRef>(element));
        if (index == 0 || (largest ? value > extreme : value < extreme)) extreme = value;
    }
    PutReal(extreme, r_output);
}

} // namespace

void QVMathEvalMinList(QVProperListRef list, QVNumberRef* r_output)
{
    ExtremeOfList(list, false, r_output);
}

void QVMathEvalMaxList(QVProperListRef list, QVNumberRef* r_output)
{
    ExtremeOfList(list, true, r_output);
}

void QVMathEvalRandomReal(double* r_output)
{
    *r_output = QVSRandomReal();
}

// --- base conversion -------------------------------------------------------------------

namespace {

bool CheckBase(int32_t base, const char* reason)
{
    return base >= 2 && base <= 32 ? true : QVModulesFail(reason);
}

// Reads an optional sign and the digits of the base (letters caseless, "A"
// is 10); a magnitude past 32 bits is an overflow, not a wrapped value.
bool ReadInBase(QVStringRef text, int32_t base, bool* r_negative, uint32_t* r_magnitude)
{
    uint32_t length = QVStringGetLength(text);
    uint32_t index = 0;
    *r_negative = false;
    if (length > 0
        && (QVStringGetCharAtIndex(text, 0) == '+' || QVStringGetCharAtIndex(text, 0) == '-')) {
        *r_negative = QVStringGetCharAtIndex(text, 0) == '-';
        index = 1;
    }
    if (index == length) return QVModulesFail("integer overflow, or invalid character in source");
    uint64_t magnitude = 0;
    for (; index < length; index++) {
        QVChar unit = QVStringGetCharAtIndex(text, index);
        uint32_t digit = 99;
        if (unit >= '0' && unit <= '9')
            digit = unit - '0';
        else if (unit >= 'A' && unit <= 'Z')
            digit = unit - 'A' + 10;
        else if (unit >= 'a' && unit <= 'z')
            digit = unit - 'a' + 10;
        if (digit >= static_cast<uint32_t>(base))
            return QVModulesFail("integer overflow, or invalid character in source");
        magnitude = magnitude * static_cast<uint32_t>(base) + digit;
        if (magnitude > UINT32_MAX) return QVModulesFail("integer overflow");
    }
    *r_magnitude = static_cast<uint32_t>(magnitude);
    return true;
}

bool WriteInBase(uint32_t magnitude, bool negative, int32_t base, QVStringRef* r_output)
{
    QVStringRef text;
    if (!QVNumberFormatInBase(magnitude, negative, static_cast<uint32_t>(base), &text))
        return false;
    QVModulesPut(r_output, text);
    return true;
}

} // namespace

void QVMathEvalConvertToBase10(QVStringRef source, int32_t source_base, int32_t* r_output)
{
    if (!CheckBase(source_base, "source base must be between 2 and 32")) return;
    bool negative;
    uint32_t magnitude;
    if (!ReadInBase(source, source_base, &negative, &magnitude)) return;
    if (magnitude > (negative ? 2147483648u : 2147483647u)) {
        QVModulesFail("integer overflow");
        return;
    }
    *r_output = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
}

void QVMathEvalConvertFromBase10(int32_t value, int32_t destination_base, QVStringRef* r_output)
{
    if (!CheckBase(destination_base, "destination base must be between 2 and 32")) return;
    uint32_t magnitude
        = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    WriteInBase(magnitude, value < 0, destination_base, r_output);
}

void QVMathEvalConvertBase(
    QVStringRef source, int32_t source_base, int32_t destination_base, QVStringRef* r_output)
{
    if (!CheckBase(source_base, "source base must be between 2 and 32")
        || !CheckBase(destination_base, "destination base must be between 2 and 32"))
        return;
    bool negative;
    uint32_t magnitude;
    if (!ReadInBase(source, source_base, &negative, &magnitude)) return;
    WriteInBase(magnitude, negative, destination_base, r_output);
}

// --- rounding and pi -------------------------------------------------------------------

void QVMathFoundationExecRoundRealToNearest(double* x_target)
{
    *x_target = RoundHalfAway(*x_target);
}

void QVMathFoundationExecRoundNumberToNearest(QVNumberRef* x_target)
{
    QVNumberRef number;
    if (QVNumberCreateWithReal(RoundHalfAway(Real(*x_target)), &number))
        QVModulesAssign(x_target, number);
}

void QVMathFoundationEvalRoundedRealToNearest(double x, double* r_output)
{
    *r_output = RoundHalfAway(x);
}

void QVMathFoundationEvalRoundedNumberToNearest(QVNumberRef x, QVNumberRef* r_output)
{
    PutReal(RoundHalfAway(Real(x)), r_output);
}

void QVMathFoundationEvalFloorReal(double x, double* r_output)
{
    *r_output = std::floor(x);
}

void QVMathFoundationEvalFloorNumber(QVNumberRef x, QVNumberRef* r_output)
{
    PutReal(std::floor(Real(x)), r_output);
}

void QVMathFoundationEvalCeilingReal(double x, double* r_output)
{
    *r_output = std::ceil(x);
}

void QVMathFoundationEvalCeilingNumber(QVNumberRef x, QVNumberRef* r_output)
{
    PutReal(std::ceil(Real(x)), r_output);
}

void QVMathFoundationEvalPi(double* r_output)
{
    const uint64_t bits = 0x400921FB54442D18ull;
    std::memcpy(r_output, &bits, sizeof bits);
}
