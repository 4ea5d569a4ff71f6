// The text library's one-operand functions in the shape the function nodes
// call: each reads the evaluated operand and fills the result (with its type
// code for the functions whose result type follows the value), or records
// its error in the context.
#pragma once

#include "QVOneOperandFunction.h"

void QVTextOperationBidiDirection(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationByteToNum(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationCharToNum(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationLength(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationMerge(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationNativeCharToNum(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationNumToChar(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationNumToNativeChar(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationNumToCodepoint(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationNumToByte(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationLower(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationUpper(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVTextOperationCodepointToNum(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
