// The system, file, date, stream, type and type-convert modules: mostly the
// foundation's system layer, with file operations allowed only where the
// engine's security settings allow disk access.

#include "QVModules.h"
#include "QVModulesSupport.h"

#include "QVForeignLibraries.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVStream.h"
#include "QVStringSplit.h"
#include "QVSystem.h"

#include <ctime>
#include <sys/time.h>

namespace {

// File operations are allowed only where the security settings allow disk
// access.
bool DiskAllowed()
{
    return QVForeignCanAccessDisk() ? true : QVModulesFail("disk access not allowed");
}

void PutString(const char* text, QVStringRef* r_output)
{
    QVStringRef string = QVSTR(text);
    if (string != nullptr) QVModulesPut(r_output, static_cast<QVStringRef>(QVValueRetain(string)));
}

} // namespace

// --- system ---------------------------------------------------------------------------

void QVSystemExecGetOperatingSystem(QVStringRef* r_output)
{
    PutString("windows", r_output);
}

void QVSystemExecGetArchitecture(QVStringRef* r_output)
{
    PutString("x86", r_output);
}

void QVSystemExecGetCommandName(QVStringRef* r_output)
{
    QVStringRef name;
    if (QVSCommandLineGetName(&name)) QVModulesPut(r_output, name);
}

void QVSystemExecGetCommandArguments(QVProperListRef* r_output)
{
    QVProperListRef arguments;
    if (QVSCommandLineGetArguments(&arguments)) QVModulesPut(r_output, arguments);
}

void QVSystemEvalErrorCode(int32_t* r_output)
{
    *r_output = static_cast<int32_t>(QVSErrorGetCode());
}

void QVSystemEvalErrorDescription(QVStringRef* r_output)
{
    QVStringRef description;
    if (QVSErrorGetDescription(nullptr, &description)) QVModulesPut(r_output, description);
}

// --- files ----------------------------------------------------------------------------

void QVFileExecGetContents(QVStringRef path, QVDataRef* r_output)
{
    QVDataRef data;
    if (DiskAllowed() && QVSFileGetContents(path, &data)) QVModulesPut(r_output, data);
}

void QVFileExecSetContents(QVDataRef data, QVStringRef path)
{
    if (DiskAllowed()) QVSFileSetContents(path, data);
}

void QVFileExecDeleteFile(QVStringRef path)
{
    if (DiskAllowed()) QVSFileDelete(path);
}

void QVFileExecCreateDirectory(QVStringRef path)
{
    if (DiskAllowed()) QVSFileCreateDirectory(path);
}

void QVFileExecDeleteDirectory(QVStringRef path)
{
    if (DiskAllowed()) QVSFileDeleteDirectory(path);
}

void QVFileExecGetDirectoryEntries(QVStringRef path, QVProperListRef* r_output)
{
    QVProperListRef entries;
    if (DiskAllowed() && QVSFileGetDirectoryEntries(path, &entries))
        QVModulesPut(r_output, entries);
}

// --- dates ----------------------------------------------------------------------------

namespace {

// Year, month, day, hour, minute, second and the offset in seconds west.
void PutDate(const std::tm& fields, int32_t offset, QVProperListRef* r_output)
{
    const int32_t values[7] = { fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
        fields.tm_hour, fields.tm_min, fields.tm_sec, offset };
    QVValueRef numbers[7] = {};
    bool made = true;
    for (int index = 0; made && index < 7; index++) {
        QVNumberRef number = nullptr;
        made = QVNumberCreateWithInteger(values[index], &number);
        numbers[index] = number;
    }
    QVProperListRef list;
    if (made && QVProperListCreate(numbers, 7, &list)) QVModulesPut(r_output, list);
    for (QVValueRef number : numbers)
        QVValueRelease(number);
}

} // namespace

void QVDateExecGetLocalDate(QVProperListRef* r_output)
{
    std::time_t now = std::time(nullptr);
    std::tm fields;
    tzset();
    // The standard offset, daylight saving left out.
    if (localtime_r(&now, &fields) != nullptr)
        PutDate(fields, static_cast<int32_t>(timezone), r_output);
}

void QVDateExecGetUniversalDate(QVProperListRef* r_output)
{
    std::time_t now = std::time(nullptr);
    std::tm fields;
    if (gmtime_r(&now, &fields) != nullptr) PutDate(fields, 0, r_output);
}

void QVDateExecGetUniversalTime(double* r_output)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    *r_output = double(now.tv_sec) + double(now.tv_usec) / 1e6;
}

// --- streams --------------------------------------------------------------------------

void QVStreamExecGetStandardOutput(QVStreamRef* r_output)
{
    QVStreamRef stream;
    if (QVSStreamGetStandardOutput(&stream)) QVModulesPut(r_output, stream);
}

void QVStreamExecGetStandardError(QVStreamRef* r_output)
{
    QVStreamRef stream;
    if (QVSStreamGetStandardError(&stream)) QVModulesPut(r_output, stream);
}

void QVStreamExecWriteToStream(QVDataRef data, QVStreamRef stream)
{
    if (!QVStreamIsWritable(stream)) {
        QVModulesFail("stream is not writable");
        return;
    }
    QVStreamWrite(stream, QVDataGetBytePtr(data), QVDataGetLength(data));
}

// --- types ----------------------------------------------------------------------------

namespace {

bool IsEmpty(QVValueRef value)
{
    if (value == nullptr) return false;
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeName:
        return QVStringIsEmpty(QVNameGetString(static_cast<QVNameRef>(value)));
    case kQVValueTypeCodeString:
        return QVStringIsEmpty(static_cast<QVStringRef>(value));
    case kQVValueTypeCodeData:
        return QVDataIsEmpty(static_cast<QVDataRef>(value));
    case kQVValueTypeCodeArray:
        return QVArrayIsEmpty(static_cast<QVArrayRef>(value));
    case kQVValueTypeCodeProperList:
        return QVProperListIsEmpty(static_cast<QVProperListRef>(value));
    default:
        return false;
    }
}

bool IsDefined(QVValueRef value)
{
    return value != nullptr && QVValueGetTypeCode(value) != kQVValueTypeCodeNull;
}

bool Is(QVValueRef value, QVValueTypeCode code)
{
    return value != nullptr && QVValueGetTypeCode(value) == code;
}

} // namespace

void QVTypeEvalIsEmpty(QVValueRef value, bool* r_output)
{
    *r_output = IsEmpty(value);
}

void QVTypeEvalIsNotEmpty(QVValueRef value, bool* r_output)
{
    *r_output = !IsEmpty(value);
}

void QVTypeEvalIsDefined(QVValueRef value, bool* r_output)
{
    *r_output = IsDefined(value);
}

void QVTypeEvalIsNotDefined(QVValueRef value, bool* r_output)
{
    *r_output = !IsDefined(value);
}

void QVTypeEvalIsABoolean(QVValueRef value, bool* r_output)
{
    *r_output = Is(value, kQVValueTypeCodeBoolean);
}

void QVTypeEvalIsANumber(QVValueRef value, bool* r_output)
{
    *r_output = Is(value, kQVValueTypeCodeNumber);
}

void QVTypeEvalIsAString(QVValueRef value, bool* r_output)
{
    *r_output = Is(value, kQVValueTypeCodeString);
}

void QVTypeEvalIsAData(QVValueRef value, bool* r_output)
{
    *r_output = Is(value, kQVValueTypeCodeData);
}

void QVTypeEvalIsAnArray(QVValueRef value, bool* r_output)
{
    *r_output = Is(value, kQVValueTypeCodeArray);
}

void QVTypeEvalIsAList(QVValueRef value, bool* r_output)
{
    *r_output = Is(value, kQVValueTypeCodeProperList);
}

void QVNothingEvalIsEqualToNothing(QVValueRef value, bool* r_output)
{
    *r_output = !IsDefined(value);
}

void QVNothingEvalIsNothingEqualTo(QVValueRef value, bool* r_output)
{
    *r_output = !IsDefined(value);
}

void QVNothingEvalIsNotEqualToNothing(QVValueRef value, bool* r_output)
{
    *r_output = IsDefined(value);
}

void QVNothingEvalIsNothingNotEqualTo(QVValueRef value, bool* r_output)
{
    *r_output = IsDefined(value);
}

void QVNothingEvalIsNothingEqualToNothing(bool* r_output)
{
    *r_output = true;
}

void QVNothingEvalIsNothingNotEqualToNothing(bool* r_output)
{
    *r_output = false;
}

// --- splitting and combining ------------------------------------------------------------

QVProperListRef QVTypeConvertExecSplitStringByDelimiter(QVStringRef string, QVStringRef delimiter)
{
    QVProperListRef pieces;
    if (!QVStringSplitByDelimiter(string, delimiter, kQVStringCompareExact, &pieces))
        return nullptr;
    return pieces;
}

QVStringRef QVTypeConvertExecCombineListWithDelimiter(QVProperListRef list, QVStringRef delimiter)
{
    QVStringRef text;
    if (!QVStringCreateMutable(0, &text)) return nullptr;
    uint32_t count = QVProperListGetLength(list);
    for (uint32_t index = 0; index < count; index++) {
        QVValueRef element = QVProperListFetchElementAtIndex(list, index);
        if (QVValueGetTypeCode(element) != kQVValueTypeCodeString) {
            QVValueRelease(text);
            QVModulesFail("cannot combine list with non-string elements");
            return nullptr;
        }
        if ((index > 0 && !QVStringAppend(text, delimiter))
            || !QVStringAppend(text, static_cast<QVStringRef>(element))) {
            QVValueRelease(text);
            return nullptr;
        }
    }
    QVStringRef result = nullptr;
    if (!QVStringCopyAndRelease(text, &result)) QVValueRelease(text);
    return result;
}
