// The operator ids: what an operator word of the factor table stands for,
// and what the operator factory turns into an operator node.
#pragma once

#include <stdint.h>

enum : uint32_t {
    kQVOperatorGrouping = 1,
    kQVOperatorNot = 2,
    kQVOperatorBitNot = 3,
    kQVOperatorPower = 4,
    kQVOperatorThere = 5,
    kQVOperatorMultiply = 6,
    kQVOperatorDivide = 7,
    kQVOperatorDiv = 8,
    kQVOperatorMod = 9,
    kQVOperatorPlus = 10,
    kQVOperatorMinus = 11,
    kQVOperatorConcatenate = 12,
    kQVOperatorConcatenateWithSpace = 13,
    kQVOperatorLessThan = 14,
    kQVOperatorLessThanOrEqual = 15,
    kQVOperatorGreaterThanOrEqual = 16,
    kQVOperatorGreaterThan = 17,
    kQVOperatorContains = 18,
    kQVOperatorNotEqual = 19,
    kQVOperatorEqual = 20,
    kQVOperatorIs = 21,
    kQVOperatorBitAnd = 22,
    kQVOperatorBitXor = 23,
    kQVOperatorBitOr = 24,
    kQVOperatorAnd = 25,
    kQVOperatorOr = 26,
    kQVOperatorWrap = 27,
    kQVOperatorBegins = 28,
    kQVOperatorEnds = 29,
    kQVOperatorLast = 29,
};
