// The one-operand text functions, each over the library operation it calls.

#include "QVTextOperations.h"

#include "QVTextCharacters.h"
#include "QVTextSearch.h"

#include "QVExecContext.h"
#include "QVScriptErrorNumbers.h"

#include "QVValue.h"

namespace {

// The cast is unchecked, so the operand must already hold a string. Nothing is retained here: the
// reference stays the operand's, and the functions below do not release it.
QVStringRef StringOf(const QVExecValue& operand)
{
    return static_cast<QVStringRef>(operand.valueRef);
}

// The value is handed over as it stands, without a retain or release, so the reference a library
// function returned passes on to the result. A null value makes the type none, which is how a
// function that produced nothing shows in the result.
void FillValue(QVExecValue& r_result, QVValueRef value, QVExecValueType type)
{
    r_result.valueRef = value;
    r_result.type = value != nullptr ? type : kQVExecValueTypeNone;
}

// Zero is a number like the others here, so the caller must know that its conversion succeeded
// before calling this.
void FillUnsigned(QVExecValue& r_result, uint32_t number)
{
    r_result.uintValue = number;
    r_result.type = kQVExecValueTypeUInt;
}

} // namespace

void QVTextOperationBidiDirection(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef result = nullptr;
    QVTextBidiDirection(context, StringOf(operand), result);
    FillValue(r_result, result, kQVExecValueTypeString);
}

void QVTextOperationByteToNum(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    int32_t number = 0;
    QV_TRY_EXEC(QVTextByteToNum(context, StringOf(operand), number));
    // The field and the type code go together: the number lies in intValue, so the type is Int and
    // not the UInt that FillUnsigned sets.
    r_result.intValue = number;
    r_result.type = kQVExecValueTypeInt;
}

void QVTextOperationCharToNum(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVDataRef data = nullptr;
    if (!context.ConvertToData(operand.valueRef, data)) {
        context.Throw(kQVExecErrorCharToNum);
        return;
    }
    uint32_t number = 0;
    QVValueRef empty = nullptr;
    bool converted = QVTextCharToNum(context, data, number, empty);
    // Released before the outcome is looked at, so that the failing return and both filling
    // branches share this one release.
    QVValueRelease(data);
    if (!converted) return;
    // The number counts only while this is still null; a value here is itself the answer and is
    // typed as a string.
    if (empty != nullptr)
        FillValue(r_result, empty, kQVExecValueTypeString);
    else
        FillUnsigned(r_result, number);
}

void QVTextOperationLength(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    (void)context;
    r_result.intValue = static_cast<int32_t>(QVTextLength(StringOf(operand)));
    r_result.type = kQVExecValueTypeInt;
}

void QVTextOperationMerge(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef result = nullptr;
    QVTextMerge(context, StringOf(operand), result);
    FillValue(r_result, result, kQVExecValueTypeString);
}

void QVTextOperationNativeCharToNum(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    uint32_t number = 0;
    if (QVTextNativeCharToNum(context, StringOf(operand), number)) FillUnsigned(r_result, number);
}

void QVTextOperationNumToChar(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVValueRef result = nullptr;
    QVTextNumToChar(context, operand.uintValue, result);
    // Returning early keeps the type code from being asked of a null value, and leaves the result
    // as the caller passed it.
    if (result == nullptr) return;
    FillValue(r_result, result,
        QVValueGetTypeCode(result) == kQVValueTypeCodeData ? kQVExecValueTypeData
                                                           : kQVExecValueTypeString);
}

void QVTextOperationNumToNativeChar(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef result = nullptr;
    QVTextNumToNativeChar(context, operand.uintValue, result);
    FillValue(r_result, result, kQVExecValueTypeString);
}

void QVTextOperationNumToCodepoint(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef result = nullptr;
    QVTextNumToCodepoint(context, operand.uintValue, result);
    FillValue(r_result, result, kQVExecValueTypeString);
}

void QVTextOperationNumToByte(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVDataRef result = nullptr;
    // This reads the signed field, while the other functions here that take a number read
    // uintValue, so the operand must have been evaluated to match.
    QVTextNumToByte(context, operand.intValue, result);
    FillValue(r_result, result, kQVExecValueTypeData);
}

void QVTextOperationLower(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef result = nullptr;
    QVTextLower(context, StringOf(operand), result);
    FillValue(r_result, result, kQVExecValueTypeString);
}

void QVTextOperationUpper(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef result = nullptr;
    QVTextUpper(context, StringOf(operand), result);
    FillValue(r_result, result, kQVExecValueTypeString);
}

void QVTextOperationCodepointToNum(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    uint32_t number = 0;
    // A failed conversion leaves the result untouched, type included.
    if (QVTextCodepointToNum(context, StringOf(operand), number)) FillUnsigned(r_result, number);
}
