// The arithmetic behind the operators "+", "-", "*", "/", "div", "mod",
// "wrap" and "^" and the commands add, subtract, multiply and divide: the
// scalar rule and the forms over keyed arrays. Each records its error at the
// context's position and leaves the status error on failure.
#pragma once

#include "QVOperatorIds.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

// Operation codes: the ids of the operators.
enum : uint32_t {
    kQVMathMultiply = kQVOperatorMultiply,
    kQVMathDivide = kQVOperatorDivide,
    kQVMathDiv = kQVOperatorDiv,
    kQVMathMod = kQVOperatorMod,
    kQVMathAdd = kQVOperatorPlus,
    kQVMathSubtract = kQVOperatorMinus,
    kQVMathPower = kQVOperatorPower,
    kQVMathWrap = kQVOperatorWrap,
};

// a (op) b into r_result.
bool QVMathScalar(QVExecContext& context, uint32_t operation, double a, double b, double& r_result);
// Every element of the array combined with the number (element on the left).
bool QVMathArrayWithNumber(QVExecContext& context, QVArrayRef array, uint32_t operation,
    double number, QVArrayRef& r_array);
// The left array's elements combined with the right's under the same keys; a
// key the left lacks, or an element that is no number, fails with the error.
bool QVMathArrayWithArray(QVExecContext& context, QVArrayRef left, uint32_t operation,
    QVArrayRef right, uint32_t error, QVArrayRef& r_array);
// The error an array-and-array form reports for the operation.
uint32_t QVMathArrayError(uint32_t operation);
