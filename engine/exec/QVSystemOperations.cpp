// The template-shaped file, font, filter and security operations.

#include "QVSystemOperations.h"

#include "QVEngineFunctions.h"
#include "QVFileCommands.h"
#include "QVFileSystem.h"
#include "QVFilters.h"
#include "QVInterfaceQueries.h"
#include "QVSecurityCommands.h"

#include "QVExecContext.h"

#include "QVData.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

QVStringRef StringOf(const QVExecValue& operand)
{
    return static_cast<QVStringRef>(operand.valueRef);
}

// Fills the payload with what the operation gave; an operation that failed
// without recording anything leaves the error status.
void Give(QVExecContext& context, bool done, QVValueRef value, QVExecValue& r_result)
{
    if (!done || context.HasError() || value == nullptr) {
        if (value != nullptr) QVValueRelease(value);
        if (!context.HasError()) context.SetStatus(kQVExecStatusError);
        return;
    }
    r_result.valueRef = value;
    r_result.type = kQVExecValueTypeValue;
}

// A text operation of the file system, whose failures it reports itself.
template<bool (*kOperation)(QVExecContext&, QVStringRef, QVStringRef&)>
void TextOperation(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef text = nullptr;
    bool done = kOperation(context, StringOf(operand), text);
    Give(context, done, text, r_result);
}

// A filter from the operand's payload to a new value.
template<typename In, typename Out, void (*kFilter)(QVExecContext&, In, Out&)>
void FilterOperation(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    Out filtered = nullptr;
    kFilter(context, static_cast<In>(operand.valueRef), filtered);
    Give(context, true, filtered, r_result);
}

// A list that fails only when memory runs out.
void GiveList(QVExecContext& context, bool done, QVStringRef list, QVExecValue& r_result)
{
    if (!done) {
        if (list != nullptr) QVValueRelease(list);
        context.ThrowOutOfMemory();
        return;
    }
    Give(context, true, list, r_result);
}

} // namespace

void QVFilesOperationAliasReference(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    TextOperation<QVFilesAliasReference>(context, operand, r_result);
}

void QVFilesOperationLongFilePath(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    TextOperation<QVFilesLongFilePath>(context, operand, r_result);
}

void QVFilesOperationShortFilePath(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    TextOperation<QVFilesShortFilePath>(context, operand, r_result);
}

void QVFilesOperationSpecialFolderPath(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    TextOperation<QVFilesSpecialFolderPath>(context, operand, r_result);
}

void QVFilesOperationShell(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    TextOperation<QVFilesShell>(context, operand, r_result);
}

void QVFilesOperationListRegistry(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    TextOperation<QVRegistryList>(context, operand, r_result);
}

void QVFilesOperationDeleteRegistry(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    bool deleted = false;
    if (!QVRegistryDelete(context, StringOf(operand), deleted)) {
        if (!context.HasError()) context.SetStatus(kQVExecStatusError);
        return;
    }
    r_result.boolValue = deleted;
    r_result.type = kQVExecValueTypeBool;
}

void QVFiltersOperationBase64Encode(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    FilterOperation<QVDataRef, QVStringRef, QVFiltersEvalBase64Encode>(context, operand, r_result);
}

void QVFiltersOperationBase64Decode(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    FilterOperation<QVStringRef, QVDataRef, QVFiltersEvalBase64Decode>(context, operand, r_result);
}

void QVFiltersOperationCompress(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    FilterOperation<QVDataRef, QVDataRef, QVFiltersEvalCompress>(context, operand, r_result);
}

void QVFiltersOperationDecompress(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    FilterOperation<QVDataRef, QVDataRef, QVFiltersEvalDecompress>(context, operand, r_result);
}

void QVFiltersOperationIsoToMac(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    FilterOperation<QVDataRef, QVDataRef, QVFiltersEvalIsoToMac>(context, operand, r_result);
}

void QVFiltersOperationMacToIso(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    FilterOperation<QVDataRef, QVDataRef, QVFiltersEvalMacToIso>(context, operand, r_result);
}

void QVFiltersOperationUrlEncode(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    FilterOperation<QVStringRef, QVStringRef, QVFiltersEvalUrlEncode>(context, operand, r_result);
}

void QVFiltersOperationUrlDecode(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    FilterOperation<QVStringRef, QVStringRef, QVFiltersEvalUrlDecode>(context, operand, r_result);
}

void QVSecurityOperationQvEncrypt(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    (void)operand;
    (void)r_result;
    context.SetStatus(kQVExecStatusError);
}

void QVInterfaceOperationFontLanguage(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVNameRef language = nullptr;
    QVInterfaceEvalFontLanguage(context, StringOf(operand), language);
    Give(context, true, language, r_result);
}

void QVInterfaceOperationFontSizes(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef sizes = nullptr;
    QVInterfaceEvalFontSizes(context, StringOf(operand), sizes);
    Give(context, true, sizes, r_result);
}

void QVInterfaceOperationHasMemory(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    bool available = false;
    QVInterfaceHasMemory(context, operand.uintValue, available);
    r_result.boolValue = available;
    r_result.type = kQVExecValueTypeBool;
}

void QVSecurityOperationRandomBytes(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVDataRef bytes = nullptr;
    if (!QVSecurityRandomBytes(context, operand.uintValue, bytes) || context.HasError()) {
        if (bytes != nullptr) QVValueRelease(bytes);
        if (!context.HasError()) context.SetStatus(kQVExecStatusError);
        return;
    }
    // Without random data the result says so and the value is empty.
    Give(context, true, bytes != nullptr ? bytes : QVValueRetain(kQVEmptyData), r_result);
}

void QVSecurityGetCipherNames(QVExecContext& context, QVExecValue& r_result)
{
    QVStringRef names = nullptr;
    bool listed = QVSecurityListCipherNames(context, names);
    GiveList(context, listed, names, r_result);
}

void QVFilesGetDiskSpace(QVExecContext& context, QVExecValue& r_result)
{
    r_result.doubleValue = QVFilesDiskSpace(context);
    r_result.type = kQVExecValueTypeDouble;
}

void QVFilesGetOpenFiles(QVExecContext& context, QVExecValue& r_result)
{
    QVStringRef list = nullptr;
    bool listed = QVFilesListOpenFiles(list);
    GiveList(context, listed, list, r_result);
}

void QVFilesGetOpenProcesses(QVExecContext& context, QVExecValue& r_result)
{
    QVStringRef list = nullptr;
    bool listed = QVFilesListOpenProcesses(list);
    GiveList(context, listed, list, r_result);
}

void QVFilesGetOpenProcessIds(QVExecContext& context, QVExecValue& r_result)
{
    QVStringRef list = nullptr;
    bool listed = QVFilesListOpenProcessIds(list);
    GiveList(context, listed, list, r_result);
}

void QVFilesGetProcessId(QVExecContext& context, QVExecValue& r_result)
{
    r_result.intValue = static_cast<int32_t>(QVFilesProcessId(context));
    r_result.type = kQVExecValueTypeInt;
}

void QVFilesGetTempName(QVExecContext& context, QVExecValue& r_result)
{
    QVStringRef name = nullptr;
    bool made = QVFilesTempName(context, name);
    Give(context, made, name, r_result);
}
