// The arithmetic, logic and bitwise modules: 32-bit integers with overflow
// checks made before the operation, doubles, and numbers computed as doubles.

#include "QVModules.h"
#include "QVModulesSupport.h"
#include "QVModulesTable.h"

#include "QVNumber.h"
#include "QVProperList.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Carries out the arithmetic, comparison, conversion, logic and bitwise operations on three kinds
// of operand: 32-bit integers, plain doubles and QVNumberRef values. Integer sums, differences,
// products and quotients pass through Fits or Divisible, which raise an error through
// QVModulesFail and leave the destination as it was. Number forms read both operands as doubles,
// let the interpreter's own routine compute, and box the answer again. Eval functions write
// through r_output, while Exec functions change x_target or return a value. At load time a static
// object registers the number forms with the interpreter, so that table must stay in step with the
// functions.
bool IntegerOverflow()
{
    return QVModulesFail("integer overflow");
}

bool DivisionByZero()
{
    return QVModulesFail("division by zero");
}

// The exact sums, differences and products, made in 64 bits; false with the
// overflow error when the result does not fit 32 bits.
bool Fits(int64_t value, int32_t* r_value)
{
    // Two 32-bit operands cannot overflow 64 bits, even in a product, so the test sees the exact
    // result: 2147483647 + 1 arrives as 2147483648 and is refused. Nothing is written on failure,
    // which lets the in-place forms pass their own target as r_value.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return IntegerOverflow();
    *r_value = static_cast<int32_t>(value);
    return true;
}

// Must be called before any integer division or remainder. It rejects the two operand pairs for
// which the C++ operation is undefined, and reports each with its own error.
bool Divisible(int32_t left, int32_t right)
{
    if (right == 0) return DivisionByZero();
    // The quotient would be 2147483648, one more than the largest 32-bit integer.
    if (left == std::numeric_limits<int32_t>::min() && right == -1) return IntegerOverflow();
    return true;
}

// Reads integer and real numbers alike as a double; each 32-bit integer has an exact double, so
// nothing is lost.
double Real(QVNumberRef number)
{
    return QVNumberFetchAsReal(number);
}

// Boxes a double as a new number and hands that reference to QVModulesPut, with no release here.
// When the number cannot be created, r_output is not touched.
void PutReal(double value, QVNumberRef* r_output)
{
    QVNumberRef number;
    if (QVNumberCreateWithReal(value, &number)) QVModulesPut(r_output, number);
}

// A target no one else holds takes the value in place.
void AssignReal(double value, QVNumberRef* x_target)
{
    QVNumberAssignReal(x_target, value);
}

// Integer and real wraps share the interpreter's routine, so they follow the same rule as the
// number form.
double Wrap(double left, double right)
{
    return QVScriptNumberWrap(left, right);
}

// Flips only the sign bit, so 0.0 becomes -0.0 and a NaN stays a NaN. Subtracting from zero would
// differ, since 0.0 - 0.0 is 0.0.
double Negate(double value)
{
    // The copy through memcpy reads the bits without breaking the aliasing rules, as a pointer
    // cast would.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits ^= uint64_t(1) << 63;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

} // namespace

// --- in place ------------------------------------------------------------------------

void QVArithmeticExecAddIntegerToInteger(int32_t number, int32_t* x_target)
{
    // The cast widens the target before the addition; without it the sum would be made in 32 bits
    // and could overflow before Fits sees it.
    Fits(int64_t(*x_target) + number, x_target);
}

void QVArithmeticExecAddRealToReal(double number, double* x_target)
{
    *x_target += number;
}

// The number forms compute what the interpreter computes itself on number
// registers (QVScriptApplyNumberOperation), so both ways agree.
void QVArithmeticExecAddNumberToNumber(QVNumberRef number, QVNumberRef* x_target)
{
    // The target is the left operand and the result is always assigned as a real, even when both
    // numbers held integers.
    AssignReal(QVScriptApplyNumberOperation(kQVScriptNumberAdd, Real(*x_target), Real(number)),
        x_target);
}

void QVArithmeticExecSubtractIntegerFromInteger(int32_t number, int32_t* x_target)
{
    // The number is taken from the target, so the target is the left operand: a target of 10 and a
    // number of 3 leave 7.
    Fits(int64_t(*x_target) - number, x_target);
}

void QVArithmeticExecSubtractRealFromReal(double number, double* x_target)
{
    *x_target -= number;
}

void QVArithmeticExecSubtractNumberFromNumber(QVNumberRef number, QVNumberRef* x_target)
{
    // Operand order matters here although the target is the last parameter: it is passed first, as
    // the value subtracted from.
    AssignReal(
        QVScriptApplyNumberOperation(kQVScriptNumberSubtract, Real(*x_target), Real(number)),
        x_target);
}

// Unlike the add and subtract forms, the target comes first in the signature. ShapeOf relies on
// this difference for the number forms.
void QVArithmeticExecMultiplyIntegerByInteger(int32_t* x_target, int32_t factor)
{
    Fits(int64_t(*x_target) * factor, x_target);
}

void QVArithmeticExecMultiplyRealByReal(double* x_target, double factor)
{
    *x_target *= factor;
}

void QVArithmeticExecMultiplyNumberByNumber(QVNumberRef* x_target, QVNumberRef factor)
{
    AssignReal(
        QVScriptApplyNumberOperation(kQVScriptNumberMultiply, Real(*x_target), Real(factor)),
        x_target);
}

void QVArithmeticExecDivideIntegerByInteger(int32_t* x_target, int32_t divisor)
{
    // Division truncates toward zero, so -7 divided by 2 leaves -3. After a reported error the
    // target keeps its old value.
    if (Divisible(*x_target, divisor)) *x_target /= divisor;
}

// There is no zero check: with IEEE doubles, 1.0 over 0.0 gives infinity and 0.0 over 0.0 gives
// NaN, without a script error.
void QVArithmeticExecDivideRealByReal(double* x_target, double divisor)
{
    *x_target /= divisor;
}

void QVArithmeticExecDivideNumberByNumber(QVNumberRef* x_target, QVNumberRef divisor)
{
    AssignReal(
        QVScriptApplyNumberOperation(kQVScriptNumberDivide, Real(*x_target), Real(divisor)),
        x_target);
}

// --- unary ----------------------------------------------------------------------------

void QVArithmeticEvalPlusInteger(int32_t operand, int32_t* r_output)
{
    *r_output = operand;
}

void QVArithmeticEvalPlusReal(double operand, double* r_output)
{
    *r_output = operand;
}

void QVArithmeticEvalPlusNumber(QVNumberRef operand, QVNumberRef* r_output)
{
    // The operand is only borrowed from the caller, so it is retained before its reference is
    // handed on as the output. An integer number stays an integer, since nothing is recomputed.
    QVModulesPut(r_output, static_cast<QVNumberRef>(QVValueRetain(operand)));
}

void QVArithmeticEvalMinusInteger(int32_t operand, int32_t* r_output)
{
    // Negated in 32 bits: the smallest integer stays itself.
    *r_output = static_cast<int32_t>(0u - static_cast<uint32_t>(operand));
}

void QVArithmeticEvalMinusReal(double operand, double* r_output)
{
    *r_output = Negate(operand);
}

// Keeps the representation of the operand: a number held as an integer gives an integer, any other
// gives a real.
void QVArithmeticEvalMinusNumber(QVNumberRef operand, QVNumberRef* r_output)
{
    // The two paths differ at zero: a real 0.0 becomes -0.0, while an integer 0 stays 0.
    if (!QVNumberIsInteger(operand)) return PutReal(Negate(Real(operand)), r_output);
    int32_t negated;
    // Goes through the integer form so that the smallest integer is treated the same in both.
    QVArithmeticEvalMinusInteger(QVNumberFetchAsInteger(operand), &negated);
    QVNumberRef number;
    if (QVNumberCreateWithInteger(negated, &number)) QVModulesPut(r_output, number);
}

// --- binary ---------------------------------------------------------------------------

void QVArithmeticEvalIntegerPlusInteger(int32_t left, int32_t right, int32_t* r_output)
{
    Fits(int64_t(left) + right, r_output);
}

void QVArithmeticEvalRealPlusReal(double left, double right, double* r_output)
{
    *r_output = left + right;
}

void QVArithmeticEvalNumberPlusNumber(QVNumberRef left, QVNumberRef right, QVNumberRef* r_output)
{
    // Both operands go through doubles, so 2147483647 plus 1 gives 2147483648 here, where the
    // integer form reports an overflow.
    PutReal(QVScriptApplyNumberOperation(kQVScriptNumberAdd, Real(left), Real(right)), r_output);
}

void QVArithmeticEvalIntegerMinusInteger(int32_t left, int32_t right, int32_t* r_output)
{
    Fits(int64_t(left) - right, r_output);
}

void QVArithmeticEvalRealMinusReal(double left, double right, double* r_output)
{
    *r_output = left - right;
}

void QVArithmeticEvalNumberMinusNumber(QVNumberRef left, QVNumberRef right, QVNumberRef* r_output)
{
    PutReal(QVScriptApplyNumberOperation(kQVScriptNumberSubtract, Real(left), Real(right)), r_output);
}

void QVArithmeticEvalIntegerTimesInteger(int32_t left, int32_t right, int32_t* r_output)
{
    Fits(int64_t(left) * right, r_output);
}

void QVArithmeticEvalRealTimesReal(double left, double right, double* r_output)
{
    *r_output = left * right;
}

void QVArithmeticEvalNumberTimesNumber(QVNumberRef left, QVNumberRef right, QVNumberRef* r_output)
{
    PutReal(QVScriptApplyNumberOperation(kQVScriptNumberMultiply, Real(left), Real(right)), r_output);
}

void QVArithmeticEvalIntegerOverInteger(int32_t left, int32_t right, int32_t* r_output)
{
    // The check runs first and the quotient truncates toward zero, so 7 over -2 gives -3. On an
    // error r_output is not written.
    if (Divisible(left, right)) *r_output = left / right;
}

void QVArithmeticEvalRealOverReal(double left, double right, double* r_output)
{
    *r_output = left / right;
}

void QVArithmeticEvalNumberOverNumber(QVNumberRef left, QVNumberRef right, QVNumberRef* r_output)
{
    PutReal(QVScriptApplyNumberOperation(kQVScriptNumberDivide, Real(left), Real(right)), r_output);
}

// The remainder takes the sign of the left operand: -7 mod 3 gives -1, and 7 mod -3 gives 1.
void QVArithmeticEvalIntegerModInteger(int32_t left, int32_t right, int32_t* r_output)
{
    // Doubles hold both operands exactly and fmod is exact, so the cast back loses nothing. The
    // shared check also makes the smallest integer mod -1 an overflow error, though its remainder
    // would be 0.
    if (Divisible(left, right))
        *r_output = static_cast<int32_t>(std::fmod(double(left), double(right)));
}

// A right operand of 0.0 gives NaN rather than the division error of the integer form.
void QVArithmeticEvalRealModReal(double left, double right, double* r_output)
{
    *r_output = std::fmod(left, right);
}

void QVArithmeticEvalNumberModNumber(QVNumberRef left, QVNumberRef right, QVNumberRef* r_output)
{
    PutReal(QVScriptApplyNumberOperation(kQVScriptNumberMod, Real(left), Real(right)), r_output);
}

void QVArithmeticEvalIntegerWrapInteger(int32_t left, int32_t right, int32_t* r_output)
{
    // The zero check is needed before the call because the result is cast to an integer, and
    // casting a NaN or an infinity would be undefined.
    if (Divisible(left, right)) *r_output = static_cast<int32_t>(Wrap(left, right));
}

void QVArithmeticEvalRealWrapReal(double left, double right, double* r_output)
{
    *r_output = Wrap(left, right);
}

void QVArithmeticEvalNumberWrapNumber(QVNumberRef left, QVNumberRef right, QVNumberRef* r_output)
{
    PutReal(QVScriptApplyNumberOperation(kQVScriptNumberWrap, Real(left), Real(right)), r_output);
}

// --- comparisons -----------------------------------------------------------------------

#define QV_COMPARISONS(NAME, OPERATOR)                                                             \
    void QVArithmeticEvalInteger##NAME##Integer(int32_t left, int32_t right, bool* r_output)       \
    {                                                                                              \
        *r_output = left OPERATOR right;                                                           \
    }                                                                                              \
    void QVArithmeticEvalReal##NAME##Real(double left, double right, bool* r_output)               \
    {                                                                                              \
        *r_output = left OPERATOR right;                                                           \
    }                                                                                              \
    void QVArithmeticEvalNumber##NAME##Number(QVNumberRef left, QVNumberRef right, bool* r_output) \
    {                                                                                              \
        *r_output = QVScriptCompareNumbers(kQVScriptNumber##NAME, Real(left), Real(right));       \
    }

// Each use defines an integer, a real and a number function. The name is also pasted onto
// kQVScriptNumber, so it must match an operation there: IsGreaterThan selects
// kQVScriptNumberIsGreaterThan. The equality macro below adds the "Is" itself, so its names come
// without it.
QV_COMPARISONS(IsGreaterThan, >)
QV_COMPARISONS(IsGreaterThanOrEqualTo, >=)
QV_COMPARISONS(IsLessThan, <)
QV_COMPARISONS(IsLessThanOrEqualTo, <=)
#undef QV_COMPARISONS

#define QV_EQUALITY(NAME, OPERATOR)                                                                \
    void QVArithmeticEval##NAME##Integer(int32_t left, int32_t right, bool* r_output)              \
    {                                                                                              \
        *r_output = left OPERATOR right;                                                           \
    }                                                                                              \
    void QVArithmeticEval##NAME##Real(double left, double right, bool* r_output)                   \
    {                                                                                              \
        *r_output = left OPERATOR right;                                                           \
    }                                                                                              \
    void QVArithmeticEval##NAME##Number(QVNumberRef left, QVNumberRef right, bool* r_output)       \
    {                                                                                              \
        *r_output = QVScriptCompareNumbers(kQVScriptNumberIs##NAME, Real(left), Real(right));     \
    }

QV_EQUALITY(EqualTo, ==)
QV_EQUALITY(NotEqualTo, !=)
#undef QV_EQUALITY

// --- numbers and text ------------------------------------------------------------------

QVStringRef QVArithmeticExecFormatNumberAsString(QVNumberRef number)
{
    // Starts as null because callers take a null return to mean failure.
    QVStringRef text = nullptr;
    if (QVNumberIsInteger(number)) {
        QVStringFormat(&text, "%i", QVNumberFetchAsInteger(number));
        return text;
    }
    // The text keeps the exact double, so parsing it gives the same number.
    double value = QVNumberFetchAsReal(number);
    // In C, %g shows six significant digits, so 0.12345678 reads as 0.123457; the attached value
    // is what preserves the rest. If it cannot be attached, the string is dropped, as its text
    // alone could parse to a different number.
    if (QVStringFormat(&text, "%g", value) && !QVStringSetNumericValue(text, value)) {
        QVValueRelease(text);
        return nullptr;
    }
    return text;
}

// Writes the output only when a string was made, so a failure leaves r_output as it was.
void QVArithmeticEvalNumberFormattedAsString(QVNumberRef number, QVStringRef* r_output)
{
    QVStringRef text = QVArithmeticExecFormatNumberAsString(number);
    if (text != nullptr) QVModulesPut(r_output, text);
}

// Has two distinct empty results: a retained kQVNull when the text is not a number, which is not
// an error, and a null pointer when the number object could not be created. The caller owns
// whatever non-null reference comes back.
QVNumberRef QVArithmeticExecParseStringAsNumber(QVStringRef string)
{
    double value;
    // The attached value is tried first, which returns the exact double stored by the formatter.
    // Only a string without one has its characters converted.
    if (!QVStringGetNumericValue(string, &value)
        && !QVTypeConvertStringToReal(string, &value, false))
        return static_cast<QVNumberRef>(QVValueRetain(kQVNull));
    QVNumberRef number = nullptr;
    QVNumberCreateWithReal(value, &number);
    return number;
}

void QVArithmeticEvalStringParsedAsNumber(QVStringRef string, QVNumberRef* r_output)
{
    QVNumberRef number = QVArithmeticExecParseStringAsNumber(string);
    // The pointer test catches only a failed creation; kQVNull is a real value and passes through
    // to the output.
    if (number != nullptr) QVModulesPut(r_output, number);
}

// Parses the elements in order into a new list and leaves the input alone. Text that is not a
// number does not stop the loop: its place holds kQVNull, so positions in both lists still match.
// An empty list gives an empty list.
QVProperListRef QVArithmeticExecParseListOfStringAsListOfNumber(QVProperListRef list)
{
    QVProperListRef result;
    if (!QVProperListCreateMutable(&result)) return nullptr;
    uint32_t count = QVProperListGetLength(list);
    for (uint32_t index = 0; index < count; index++) {
        QVValueRef element = QVProperListFetchElementAtIndex(list, index);
        // A non-string element ends the whole conversion. The partial list is released first, then
        // the error is raised and kQVNull returned, so the Eval form still writes an output in
        // this case.
        if (QVValueGetTypeCode(element) != kQVValueTypeCodeString) {
            QVValueRelease(result);
            QVModulesFail("not a list of string");
            return static_cast<QVProperListRef>(QVValueRetain(kQVNull));
        }
        QVNumberRef number = QVArithmeticExecParseStringAsNumber(static_cast<QVStringRef>(element));
        bool pushed = number != nullptr && QVProperListPushElementOntoBack(result, number);
        // The local reference is given up whether or not the push worked, so both paths below
        // leave it settled.
        QVValueRelease(number);
        if (!pushed) {
            QVValueRelease(result);
            return nullptr;
        }
    }
    // The list was mutable only while being filled; the caller receives the copy, or null when no
    // copy could be made.
    QVProperListRef copy = nullptr;
    QVProperListCopyAndRelease(result, &copy);
    return copy;
}

void QVArithmeticEvalListOfStringParsedAsListOfNumber(
    QVProperListRef list, QVProperListRef* r_output)
{
    QVProperListRef result = QVArithmeticExecParseListOfStringAsListOfNumber(list);
    if (result != nullptr) QVModulesPut(r_output, result);
}

// --- logic -----------------------------------------------------------------------------

void QVLogicEvalNot(bool operand, bool* r_output)
{
    *r_output = !operand;
}

void QVLogicEvalIsEqualTo(bool left, bool right, bool* r_output)
{
    *r_output = left == right;
}

void QVLogicEvalIsNotEqualTo(bool left, bool right, bool* r_output)
{
    *r_output = left != right;
}

QVStringRef QVLogicExecFormatBoolAsString(bool value)
{
    // The two strings are shared constants, so one is retained to give the caller a reference of
    // its own to release.
    return static_cast<QVStringRef>(QVValueRetain(value ? kQVTrueString : kQVFalseString));
}

void QVLogicEvalBoolFormattedAsString(bool value, QVStringRef* r_output)
{
    QVModulesPut(r_output, QVLogicExecFormatBoolAsString(value));
}

// The whole string must match, whatever its case: "TRUE" gives true, while "yes" or " true" gives
// kQVNull. No error is raised for unknown text, so a caller must test for kQVNull.
QVBooleanRef QVLogicExecParseStringAsBool(QVStringRef string)
{
    if (QVStringIsEqualToCString(string, "true", kQVStringCompareCaseless))
        return static_cast<QVBooleanRef>(QVValueRetain(kQVTrue));
    if (QVStringIsEqualToCString(string, "false", kQVStringCompareCaseless))
        return static_cast<QVBooleanRef>(QVValueRetain(kQVFalse));
    return static_cast<QVBooleanRef>(QVValueRetain(kQVNull));
}

void QVLogicEvalStringParsedAsBool(QVStringRef string, QVBooleanRef* r_output)
{
    QVModulesPut(r_output, QVLogicExecParseStringAsBool(string));
}

// --- bitwise ---------------------------------------------------------------------------

void QVBitwiseEvalBitwiseAnd(int32_t left, int32_t right, int32_t* r_output)
{
    *r_output = left & right;
}

void QVBitwiseEvalBitwiseOr(int32_t left, int32_t right, int32_t* r_output)
{
    *r_output = left | right;
}

void QVBitwiseEvalBitwiseXor(int32_t left, int32_t right, int32_t* r_output)
{
    *r_output = left ^ right;
}

void QVBitwiseEvalBitwiseNot(int32_t operand, int32_t* r_output)
{
    *r_output = ~operand;
}

// Counts above 30 act as 31, because shifting a 32-bit value by 32 or more is undefined. The sign
// bit is copied in from the left, so -8 shifted by 1 gives -4, and by 31 gives -1.
void QVBitwiseEvalBitwiseShiftRight(int32_t operand, uint32_t count, int32_t* r_output)
{
    *r_output = operand >> (count > 30 ? 31 : count);
}

void QVBitwiseEvalBitwiseShiftLeft(int32_t operand, uint32_t count, int32_t* r_output)
{
    uint32_t shift = count > 30 ? 31 : count;
    // Shifts as unsigned, since moving bits into or past the sign bit of a signed value was
    // undefined in older C++ standards.
    int32_t shifted = static_cast<int32_t>(static_cast<uint32_t>(operand) << shift);
    // Shifting back must restore the operand, otherwise significant bits or the sign were lost.
    // For 1 shifted by 31, the result is the smallest integer, which shifts back to -1 and is
    // refused; 1 shifted by 30 comes back as 1 and passes.
    if ((shifted >> shift) != operand) {
        QVModulesFail("overflow in bitwise operation");
        return;
    }
    *r_output = shifted;
}

// --- the operations the interpreter calls itself ---------------------------------------

namespace {

// The shape of a number operation, from its signature.
constexpr QVScriptNumberEntryShape ShapeOf(void (*)(QVNumberRef, QVNumberRef, QVNumberRef*))
{
    return kQVScriptNumberEntryBinary;
}
constexpr QVScriptNumberEntryShape ShapeOf(void (*)(QVNumberRef, QVNumberRef, bool*))
{
    return kQVScriptNumberEntryComparison;
}
// The target is the second parameter here, as in add and subtract. Only the position of the
// pointer separates this overload from the next.
constexpr QVScriptNumberEntryShape ShapeOf(void (*)(QVNumberRef, QVNumberRef*))
{
    return kQVScriptNumberEntryUpdate;
}
// The target is the first parameter, as in multiply and divide.
constexpr QVScriptNumberEntryShape ShapeOf(void (*)(QVNumberRef*, QVNumberRef))
{
    return kQVScriptNumberEntryUpdateFirst;
}

// Takes the function as a template argument, so its entry point and its shape both come from the
// same F, and a signature without a ShapeOf overload does not compile. The operation is passed by
// hand and nothing checks it: it must be the one that F computes.
template<auto F> QVScriptNumberEntry NumberEntry(QVScriptNumberOperation operation)
{
    return { QVForeignEntry<F>, ShapeOf(F), operation };
}

// The number forms of the operations and comparisons: numbers never
// overflow, so a call on number registers needs nothing but the operation.
const QVScriptNumberEntry kNumberEntries[] = {
    NumberEntry<&QVArithmeticExecAddNumberToNumber>(kQVScriptNumberAdd),
    NumberEntry<&QVArithmeticExecSubtractNumberFromNumber>(kQVScriptNumberSubtract),
    NumberEntry<&QVArithmeticExecMultiplyNumberByNumber>(kQVScriptNumberMultiply),
    NumberEntry<&QVArithmeticExecDivideNumberByNumber>(kQVScriptNumberDivide),
    NumberEntry<&QVArithmeticEvalNumberPlusNumber>(kQVScriptNumberAdd),
    NumberEntry<&QVArithmeticEvalNumberMinusNumber>(kQVScriptNumberSubtract),
    NumberEntry<&QVArithmeticEvalNumberTimesNumber>(kQVScriptNumberMultiply),
    NumberEntry<&QVArithmeticEvalNumberOverNumber>(kQVScriptNumberDivide),
    NumberEntry<&QVArithmeticEvalNumberModNumber>(kQVScriptNumberMod),
    NumberEntry<&QVArithmeticEvalNumberWrapNumber>(kQVScriptNumberWrap),
    NumberEntry<&QVArithmeticEvalNumberIsGreaterThanNumber>(kQVScriptNumberIsGreaterThan),
    NumberEntry<&QVArithmeticEvalNumberIsGreaterThanOrEqualToNumber>(
        kQVScriptNumberIsGreaterThanOrEqualTo),
    NumberEntry<&QVArithmeticEvalNumberIsLessThanNumber>(kQVScriptNumberIsLessThan),
    NumberEntry<&QVArithmeticEvalNumberIsLessThanOrEqualToNumber>(
        kQVScriptNumberIsLessThanOrEqualTo),
    NumberEntry<&QVArithmeticEvalEqualToNumber>(kQVScriptNumberIsEqualTo),
    NumberEntry<&QVArithmeticEvalNotEqualToNumber>(kQVScriptNumberIsNotEqualTo),
};

// Registered before any module binds (handlers bind when first called).
struct NumberEntryRegistration {
    // Runs while static objects are initialized. It must stay below kNumberEntries, because
    // objects in one source file are initialized in the order they are defined. The table has
    // static storage, so the pointer stays valid after this call.
    NumberEntryRegistration()
    {
        QVScriptRegisterNumberEntries(
            kNumberEntries, sizeof kNumberEntries / sizeof kNumberEntries[0]);
    }
} s_numberEntryRegistration;

} // namespace
