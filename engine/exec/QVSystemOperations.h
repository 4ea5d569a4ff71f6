// The file, process, font, filter and security operations in the shapes of the
// one-operand and parameterless function templates: each reads its operand
// (already evaluated as the function's operand type) and fills the result's
// payload, or records its failure in the context.
#pragma once

#include "QVExecValue.h"
#include "QVScriptForward.h"

// One operand.
void QVFilesOperationAliasReference(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFilesOperationLongFilePath(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFilesOperationShortFilePath(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFilesOperationSpecialFolderPath(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFilesOperationShell(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFilesOperationDeleteRegistry(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFilesOperationListRegistry(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFiltersOperationBase64Encode(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFiltersOperationBase64Decode(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFiltersOperationCompress(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFiltersOperationDecompress(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFiltersOperationIsoToMac(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFiltersOperationMacToIso(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFiltersOperationUrlEncode(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVFiltersOperationUrlDecode(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
// "qvencrypt" is kept for old scripts and always fails, without a number.
void QVSecurityOperationQvEncrypt(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVInterfaceOperationFontLanguage(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVInterfaceOperationFontSizes(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVInterfaceOperationHasMemory(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVSecurityOperationRandomBytes(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);

// No operand.
void QVSecurityGetCipherNames(QVExecContext& context, QVExecValue& r_result);
void QVFilesGetDiskSpace(QVExecContext& context, QVExecValue& r_result);
void QVFilesGetOpenFiles(QVExecContext& context, QVExecValue& r_result);
void QVFilesGetOpenProcesses(QVExecContext& context, QVExecValue& r_result);
void QVFilesGetOpenProcessIds(QVExecContext& context, QVExecValue& r_result);
void QVFilesGetProcessId(QVExecContext& context, QVExecValue& r_result);
void QVFilesGetTempName(QVExecContext& context, QVExecValue& r_result);
