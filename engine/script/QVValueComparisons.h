// The comparisons and type tests behind "=", "<", "is a", "is strictly" and
// "is among", shared by the operators and by switch.
#pragma once

#include "QVExecValue.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

#include <cmath>

// Type words of "is a" and "is strictly".
enum : uint32_t {
    kQVTypeWordNothing = 0,
    kQVTypeWordColor = 2,
    kQVTypeWordDate = 3,
    kQVTypeWordInteger = 4,
    kQVTypeWordBoolean = 5,
    kQVTypeWordNumber = 6,
    kQVTypeWordPoint = 7,
    kQVTypeWordRectangle = 8,
    kQVTypeWordArray = 9,
    kQVTypeWordAscii = 10,
    kQVTypeWordString = 11,
    kQVTypeWordBinaryString = 12,
    kQVTypeWordReal = 13,
};

// The order QVEngineCompareValues gives two typed values when both read as
// numbers (a numeric scalar, or a value that converts, data aside), without
// boxing a scalar; false, and nothing ordered, when either does not.
bool QVEngineCompareAsNumbers(QVExecContext& context, const QVExecValue& left,
    const QVExecValue& right, bool equality, int32_t& r_order);

// Orders two values: numbers (when both convert) as doubles within a
// relative tolerance, otherwise as strings under the context's options. For
// equality the empty string is no number, arrays compare by keys and
// elements and data bytewise. False only when an operand has no text form.
bool QVEngineCompareValues(
    QVExecContext& context, QVValueRef left, QVValueRef right, bool equality, int32_t& r_order);
bool QVEngineEvalIsEqualTo(
    QVExecContext& context, QVValueRef left, QVValueRef right, bool& r_result);

// Two doubles within the comparison tolerance.
bool QVEngineRealsAreEqual(double a, double b);

// The relative tolerance of comparisons of doubles, 5 * 2^-51.
constexpr double kQVEngineRealTolerance = 5.0 / 2251799813685248.0;

// The order of two doubles under the comparison tolerance: 0, -1 or 1.
__attribute__((always_inline)) inline int32_t QVEngineOrderReals(double a, double b)
{
    if (a == b) return 0;
    // Two numbers further apart than the tolerance allows for either of
    // them are ordered at once; the rest (near ones, infinities, NaN) take
    // the full test.
    // (a - b and b - a differ only in sign, and the sign of a zero does not
    // change the sum, so the magnitudes need no branches.)
    double difference = std::fabs(a - b);
    double magnitude = std::fabs(a) + std::fabs(b) + 1;
    if (difference > kQVEngineRealTolerance * magnitude) return a < b ? -1 : 1;
    if (QVEngineRealsAreEqual(a, b)) return 0;
    return a < b ? -1 : 1;
}

// "x is a <type word>"; false on a type word this build cannot test.
bool QVEngineEvalIsA(QVExecContext& context, uint32_t type_word, QVValueRef value, bool& r_result);
// "point is within rectangle": the left and top edges belong to the
// rectangle, the right and bottom ones do not.
bool QVEngineEvalIsWithin(const QVExecPoint& point, const QVExecRectangle& rectangle);

// "x is strictly <type word>": the value's own foundation type.
bool QVEngineEvalIsStrictly(uint32_t type_word, QVValueRef value);
