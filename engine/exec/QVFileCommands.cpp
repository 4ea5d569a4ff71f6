// Opening, closing, positioning, writing and killing the channels scripts
// hold by name: files and drivers in the open-file table, processes in the
// open-process table, and the engine's standard output and error.

#include "QVFileCommands.h"

#include "QVEngineExec.h"
#include "QVErrorNumbers.h"

#include "QVAutoValue.h"
#include "QVGlobals.h"
#include "QVNumberForms.h"
#include "QVOpenItemTables.h"
#include "QVScreen.h"
#include "QVSystemServices.h"

#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// Signals of kill: the default, and the two that close the pipes first.
enum : int32_t {
    kSignalKill = 9,
    kSignalTerminate = 15,
    kSignalFileSize = 1,
};

// How long after a kill the engine waits for the process to end.
constexpr uint32_t kKillWaits = 19;
constexpr double kKillWaitSeconds = 0.05;

constexpr char kEndOfTransmission = 4;

struct EncodingNameEntry {
    const char* name;
    uint32_t encoding;
    QVEncodingName kind;
};

constexpr EncodingNameEntry kEncodingNames[] = {
    { "ascii", 0, QVEncodingName::Unsupported },
    { "cp1252", kQVChannelEncodingNative, QVEncodingName::Known },
    { "iso88591", 0, QVEncodingName::Unsupported },
    { "macroman", 0, QVEncodingName::Unsupported },
    { "native", kQVChannelEncodingNative, QVEncodingName::Known },
    { "utf16", kQVChannelEncodingUTF16, QVEncodingName::Known },
    { "utf16be", kQVChannelEncodingUTF16BE, QVEncodingName::Known },
    { "utf16le", kQVChannelEncodingUTF16LE, QVEncodingName::Known },
    { "utf32", kQVChannelEncodingUTF32, QVEncodingName::Known },
    { "utf32be", kQVChannelEncodingUTF32BE, QVEncodingName::Known },
    { "utf32le", kQVChannelEncodingUTF32LE, QVEncodingName::Known },
    { "utf8", kQVChannelEncodingUTF8, QVEncodingName::Known },
};

// The platform's process modes by the script's: which pipes the child gets.
uint32_t ProcessModeOf(uint32_t script_mode)
{
    switch (script_mode) {
    case kQVScriptOpenRead:
        return kQVProcessModeRead;
    case kQVScriptOpenWrite:
    case kQVScriptOpenAppend:
        return kQVProcessModeWrite;
    case kQVScriptOpenUpdate:
        return kQVProcessModeUpdate;
    default:
        return kQVProcessModeNeutral;
    }
}

// Moves a message the platform left in its own result into the script's.
void TakePlatformResult(QVExecContext& context, const char* otherwise)
{
    QVValueRef result = QVServicesPeekResult();
    if (result != nullptr)
        context.SetResult(result);
    else if (otherwise != nullptr)
        context.SetResultToCString(otherwise);
    QVServicesClearResult();
}

QVOpenFileEntry* FindFile(QVNameRef name)
{
    uint32_t index = 0;
    if (!QVOpenFileFind(name, index)) return nullptr;
    return &QVOpenFiles.entries[index];
}

QVOpenFileEntry* FindProcess(QVNameRef name, uint32_t& r_index)
{
    if (!QVOpenProcessFind(name, r_index)) return nullptr;
    return &QVOpenProcesses.entries[r_index];
}

// Closes both pipes of a process record; the record stays until reaped.
void CloseProcessPipes(uint32_t index)
{
    QVServicesCloseProcess(index);
    QVOpenFileEntry& entry = QVOpenProcesses.entries[index];
    if (entry.output_stream != nullptr && entry.output_stream != entry.input_stream)
        QVByteStreamClose(&entry.output_stream);
    if (entry.input_stream != nullptr) QVByteStreamClose(&entry.input_stream);
    entry.input_stream = nullptr;
    entry.output_stream = nullptr;
    entry.pending_count = 0;
    entry.mode = kQVScriptOpenNeither;
}

// A seek moves the channel away from any bytes a read kept for later.
void ForgetPending(QVOpenFileEntry& entry)
{
    entry.pending_count = 0;
}

QVByteStream* SeekStream(QVExecContext& context, QVNameRef name, QVOpenFileEntry*& r_entry)
{
    r_entry = FindFile(name);
    QVByteStream* stream = nullptr;
    if (r_entry != nullptr)
        stream = r_entry->input_stream != nullptr ? r_entry->input_stream : r_entry->output_stream;
    if (stream == nullptr) context.Throw(kQVExecErrorSeekNotOpen);
    return stream;
}

void FinishSeek(QVExecContext& context, QVOpenFileEntry& entry, QVStreamStatus status)
{
    ForgetPending(entry);
    if (status != kQVStreamStatusNormal) context.Throw(kQVExecErrorSeekPosition);
}

// Text as bytes of a channel encoding (native for native and binary).
bool EncodeText(QVStringRef text, uint32_t encoding, uint8_t*& r_bytes, uint32_t& r_count)
{
    r_bytes = nullptr;
    r_count = 0;
    switch (encoding) {
    case kQVChannelEncodingNative:
    case kQVChannelEncodingBinary: {
        QVNativeChar* bytes = nullptr;
        if (!QVStringConvertToNative(text, &bytes, &r_count)) return false;
        r_bytes = reinterpret_cast<uint8_t*>(bytes);
        return true;
    }
    case kQVChannelEncodingUTF8: {
        char* bytes = nullptr;
        if (!QVStringConvertToUTF8(text, &bytes, &r_count)) return false;
        r_bytes = reinterpret_cast<uint8_t*>(bytes);
        return true;
    }
    case kQVChannelEncodingUTF16: {
        QVChar* units = nullptr;
        if (!QVStringConvertToUnicode(text, &units, &r_count)) return false;
        r_bytes = reinterpret_cast<uint8_t*>(units);
        r_count *= sizeof(QVChar);
        return true;
    }
    case kQVChannelEncodingUTF16LE:
    case kQVChannelEncodingUTF16BE:
    case kQVChannelEncodingUTF32:
    case kQVChannelEncodingUTF32LE:
    case kQVChannelEncodingUTF32BE:
        return QVStringConvertToBytes(
            text, QVUtilFileEncodingToStringEncoding(encoding), false, &r_bytes, &r_count);
    default:
        return false;
    }
}

void PutBigEndian(uint8_t* bytes, uint64_t value, uint32_t size)
{
    for (uint32_t index = 0; index < size; index++)
        bytes[index] = uint8_t(value >> (8 * (size - 1 - index)));
}

// The bytes of one number written as a binary unit; 0 for a unit that is not
// one.
uint32_t EncodeNumber(double value, uint32_t unit, uint8_t (&r_bytes)[8])
{
    switch (unit) {
    case kQVUnitInt1:
        r_bytes[0] = uint8_t(int8_t(int32_t(value)));
        return 1;
    case kQVUnitUint1:
        r_bytes[0] = uint8_t(int64_t(value));
        return 1;
    case kQVUnitInt2:
        PutBigEndian(r_bytes, uint16_t(int16_t(int32_t(value))), 2);
        return 2;
    case kQVUnitUint2:
        PutBigEndian(r_bytes, uint16_t(int64_t(value)), 2);
        return 2;
    case kQVUnitInt4:
        PutBigEndian(r_bytes, uint32_t(int32_t(value)), 4);
        return 4;
    case kQVUnitUint4:
        PutBigEndian(r_bytes, uint32_t(int64_t(value)), 4);
        return 4;
    case kQVUnitInt8:
        PutBigEndian(r_bytes, value < 0 ? 0xFFFFFFFFu : 0u, 4);
        PutBigEndian(r_bytes + 4, uint32_t(int32_t(value)), 4);
        return 8;
    case kQVUnitUint8:
        PutBigEndian(r_bytes, 0, 4);
        PutBigEndian(r_bytes + 4, uint32_t(int64_t(value)), 4);
        return 8;
    case kQVUnitReal4: {
        float single = float(value);
        memcpy(r_bytes, &single, 4);
        return 4;
    }
    case kQVUnitReal8:
        memcpy(r_bytes, &value, 8);
        return 8;
    default:
        return 0;
    }
}

bool IsTextUnit(uint32_t unit)
{
    return unit == kQVUnitCharacter || unit == kQVUnitItem || unit == kQVUnitLine
        || unit == kQVUnitWord;
}

// Every CR, LF and CR LF becomes CR LF.
bool ToCarriageReturnLineFeeds(QVStringRef text, QVAutoString& r_text)
{
    uint32_t detected = 0;
    return QVStringNormalizeLineEndings(
        text, kQVStringLineEndingCarriageReturnLineFeed, 0, r_text.Out(), &detected);
}

bool WriteBytes(QVByteStream* stream, const uint8_t* bytes, uint32_t count)
{
    return count == 0 || QVByteStreamWriteBytes(bytes, count, stream) == kQVStreamStatusNormal;
}

// The standard output and error: the C library's streams, so that what the
// script writes stays in order with the engine's own output lines.
class StandardOutputStream final : public QVByteStream {
public:
    explicit StandardOutputStream(bool error)
        : m_error(error)
    {
    }
    void Close() override {}
    bool IsExhausted() override { return false; }
    bool Read(void*, uint32_t, uint32_t& r_read) override
    {
        r_read = 0;
        return false;
    }
    bool Write(const void* buffer, uint32_t count) override
    {
        FILE* file = m_error ? stderr : QVEngineGetOutputStream();
        return fwrite(buffer, 1, count, file) == count && fflush(file) == 0;
    }
    bool Seek(int64_t, int32_t) override { return false; }
    bool Truncate() override { return false; }
    bool Sync() override { return true; }
    bool Flush() override { return true; }
    bool PutBack(char) override { return false; }
    int64_t Tell() override { return 0; }
    void* GetFilePointer() override { return nullptr; }
    int64_t GetFileSize() override { return 0; }
    bool TakeBuffer(void*&, size_t&) override { return false; }

private:
    bool m_error;
};

void WriteToStandard(QVExecContext& context, QVStringRef data, uint32_t unit, bool error)
{
    StandardOutputStream stream(error);
    if (QVFilesWriteToStream(context, &stream, data, unit, kQVChannelEncodingNative)
        != kQVStreamStatusNormal) {
        if (context.GetStatus() != kQVExecStatusError) context.SetResultToCString("error writing file");
        return;
    }
    context.ClearResult();
}

bool ListNames(const QVOpenItemTable& table, QVStringRef& r_list)
{
    QVAutoString list;
    if (!QVStringCreateMutable(0, list.Out())) return false;
    for (uint32_t index = 0; index < table.count; index++) {
        if (index != 0 && !QVStringAppendNativeChar(list, '\n')) return false;
        if (!QVStringAppend(list, QVNameGetString(table.entries[index].name))) return false;
    }
    return QVStringCopyAndRelease(list.Take(), &r_list);
}

} // namespace

QVEncodingName QVFilesLookupEncodingName(QVStringRef name, uint32_t& r_encoding)
{
    // Lower case, letters and digits only; a 0 stays only after a digit.
    std::string key;
    uint32_t length = QVStringGetLength(name);
    for (uint32_t index = 0; index < length; index++) {
        QVChar unit = QVStringGetCharAtIndex(name, index);
        if (unit >= 'A' && unit <= 'Z') unit = QVChar(unit - 'A' + 'a');
        bool letter = unit >= 'a' && unit <= 'z';
        bool digit = unit >= '0' && unit <= '9';
        if (!letter && !digit) continue;
        if (unit == '0' && (key.empty() || key.back() < '0' || key.back() > '9')) continue;
        key += char(unit);
    }
    for (const EncodingNameEntry& entry : kEncodingNames) {
        if (key != entry.name) continue;
        r_encoding = entry.encoding;
        return entry.kind;
    }
    return QVEncodingName::Unknown;
}

void QVFilesOpenFile(
    QVExecContext& context, QVNameRef path, uint32_t mode, uint32_t encoding, QVOpenTarget target)
{
    QV_TRY_EXEC(context.EnsureDiskAccessIsAllowed());
    // Reopening a name replaces its record.
    QVOpenFileRemove(path);
    // The mark only tells the encoding: its bytes are read as text like
    // any others.
    uint32_t mark_length = 0;
    if (encoding == kQVChannelEncodingDetect) {
        encoding = kQVChannelEncodingNative;
        if (target == QVOpenTarget::File) {
            QVByteStream* probe = QVByteStreamOpenFile(QVNameGetString(path), kQVOpenModeRead,
                QVFileMapping::Allowed, QVOpenTarget::File, 0);
            if (probe != nullptr) {
                encoding = QVByteStreamDetectByteOrderMark(probe, mark_length);
                QVByteStreamClose(&probe);
            }
        }
    }
    uint32_t stream_mode = 0;
    switch (mode) {
    case kQVScriptOpenAppend:
        stream_mode = kQVOpenModeAppend;
        break;
    case kQVScriptOpenRead:
        stream_mode = kQVOpenModeRead;
        break;
    case kQVScriptOpenWrite:
        stream_mode = kQVOpenModeWrite;
        break;
    case kQVScriptOpenUpdate:
        stream_mode = kQVOpenModeUpdate;
        break;
    default:
        context.SetResultToCString("can't open that file");
        return;
    }
    QVFileMapping mapping = mode == kQVScriptOpenRead && g_properties.memory_map_files
        ? QVFileMapping::Allowed
        : QVFileMapping::Off;
    QVServicesClearResult();
    QVByteStream* stream
        = QVByteStreamOpenFile(QVNameGetString(path), stream_mode, mapping, target, 0);
    if (stream == nullptr) {
        // A serial port that opened but did not take its set-up says why.
        TakePlatformResult(context, "can't open that file");
        return;
    }
    QVOpenFileEntry entry = {};
    entry.name = QVValueRetain(path);
    entry.mode = mode;
    entry.encoding = encoding;
    if (mode == kQVScriptOpenRead || mode == kQVScriptOpenUpdate) entry.input_stream = stream;
    if (mode != kQVScriptOpenRead) entry.output_stream = stream;
    if (!QVOpenItemTableAppend(QVOpenFiles, entry)) {
        QVValueRelease(entry.name);
        QVByteStreamClose(&stream);
        context.ThrowOutOfMemory();
        return;
    }
    context.ClearResult();
}

void QVFilesOpenProcess(
    QVExecContext& context, QVNameRef command, uint32_t mode, uint32_t encoding, bool elevated)
{
    QV_TRY_EXEC(context.EnsureProcessIsAllowed());
    uint32_t index = 0;
    if (FindProcess(command, index) != nullptr) {
        context.SetResultToCString("process is already open");
        return;
    }
    QVServicesClearResult();
    if (!QVServicesStartProcess(command, kQVEmptyString, ProcessModeOf(mode), elevated)) {
        TakePlatformResult(context, "not opened");
        return;
    }
    QVServicesClearResult();
    if (QVOpenEntryFindByName(QVOpenProcesses.entries, QVOpenProcesses.count, command, index)) {
        QVOpenFileEntry& entry = QVOpenProcesses.entries[index];
        entry.mode = mode;
        entry.encoding = encoding == kQVChannelEncodingDetect ? kQVChannelEncodingNative : encoding;
    }
    context.ClearResult();
}

void QVFilesExecCloseFile(QVExecContext& context, QVNameRef name)
{
    if (!QVOpenFileRemove(name)) {
        context.SetResultToCString("file is not open");
        return;
    }
    context.ClearResult();
}

void QVFilesExecCloseProcess(QVExecContext& context, QVNameRef name)
{
    uint32_t index = 0;
    if (FindProcess(name, index) == nullptr) {
        context.SetResultToCString("process is not open");
        return;
    }
    CloseProcessPipes(index);
    context.ClearResult();
}

void QVFilesKillProcess(QVExecContext& context, QVStringRef name, QVValueRef signal_value)
{
    QV_TRY_EXEC(context.EnsureProcessIsAllowed());
    int32_t signal = kSignalTerminate;
    if (signal_value != nullptr) {
        bool converted = false;
        double number = 0;
        QV_TRY_EXEC(context.TryConvertToReal(signal_value, number, converted));
        if (converted) {
            signal = int32_t(fabs(number));
        } else {
            QVAutoString text;
            QV_TRY_EXEC(context.ConvertToString(signal_value, text.Out()));
            signal = QVStringIsEqualToCString(text, "xfsz", kQVStringCompareCaseless)
                ? kSignalFileSize
                : kSignalTerminate;
        }
    }
    // A kill that succeeds leaves no earlier words in the result.
    context.ClearResult();
    QVAutoName process_name;
    if (!QVNameCreate(name, process_name.Out())) {
        context.ThrowOutOfMemory();
        return;
    }
    uint32_t index = 0;
    QVOpenFileEntry* entry = FindProcess(process_name, index);
    if (entry == nullptr) {
        // A number names a process by its id; the platform signals only the
        // engine's own processes, and never the engine itself.
        uint32_t process_id = 0;
        if (QVUtilStringToUInt32(name, process_id) && process_id != 0
            && process_id != QVServicesGetProcessId())
            QVServicesKillProcess(process_id, signal);
        return;
    }
    bool closes = signal == kSignalTerminate || signal == kSignalKill;
    if (closes) CloseProcessPipes(index);
    QVServicesKillProcess(QVOpenProcesses.entries[index].process_id, signal);
    if (!closes) return;
    for (uint32_t wait = 0; wait < kKillWaits; wait++) {
        if (!QVOpenEntryFindByName(
                QVOpenProcesses.entries, QVOpenProcesses.count, process_name, index))
            return;
        if (QVOpenProcesses.entries[index].process_id == 0) {
            QVOpenProcessReap();
            return;
        }
        QVScreen* screen = QVScreenGet();
        bool interrupted = screen != nullptr
            ? screen->Wait(kKillWaitSeconds, QVWaitDispatch::No, QVWaitEnd::AfterDuration)
            : (QVServicesSleep(kKillWaitSeconds), false);
        if (interrupted) {
            context.Throw(kQVExecErrorProcessInterrupted);
            return;
        }
        QVServicesCheckProcesses();
    }
    if (QVOpenEntryFindByName(QVOpenProcesses.entries, QVOpenProcesses.count, process_name, index)
        && QVOpenProcesses.entries[index].process_id != 0) {
        context.SetResultToCString("process didn't die");
        QVOpenProcesses.entries[index].process_id = 0;
    }
    QVOpenProcessReap();
}

void QVFilesExecLaunchUrl(QVExecContext& context, QVStringRef url)
{
    QVAutoString text;
    if (QVStringBeginsWithCString(url, "file:", kQVStringCompareCaseless)) {
        text.Reset(QVValueRetain(url));
    } else {
        QVNativeChar* bytes = nullptr;
        uint32_t count = 0;
        if (!QVStringConvertToNative(url, &bytes, &count)) {
            context.ThrowOutOfMemory();
            return;
        }
        static const char kKept[] = "$-_.+!*'%(),;/?:@&=#";
        std::string encoded;
        for (uint32_t index = 0; index < count; index++) {
            uint8_t byte = uint8_t(bytes[index]);
            bool alphanumeric = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
                || (byte >= '0' && byte <= '9');
            if (byte < 128 && (alphanumeric || (byte != 0 && strchr(kKept, byte) != nullptr))) {
                encoded += char(byte);
            } else {
                char escape[4];
                snprintf(escape, sizeof escape, "%%%02X", byte);
                encoded += escape;
            }
        }
        QVMemoryDeallocate(bytes);
        if (!QVStringCreateWithNativeChars(
                reinterpret_cast<const QVNativeChar*>(encoded.data()), uint32_t(encoded.size()),
                text.Out())) {
            context.ThrowOutOfMemory();
            return;
        }
    }
    QV_TRY_EXEC(context.EnsureProcessIsAllowed());
    context.ClearResult();
    QVServicesClearResult();
    QVServicesLaunchUrl(text);
    TakePlatformResult(context, nullptr);
}

void QVFilesExecLaunchDocument(QVExecContext& context, QVStringRef document)
{
    QV_TRY_EXEC(context.EnsureProcessIsAllowed());
    context.ClearResult();
    QVServicesClearResult();
    QVServicesLaunchDocument(document);
    TakePlatformResult(context, nullptr);
}

void QVFilesExecLaunchApp(QVExecContext& context, QVNameRef application, QVStringRef document)
{
    QV_TRY_EXEC(context.EnsureProcessIsAllowed());
    uint32_t index = 0;
    if (FindProcess(application, index) != nullptr) {
        context.SetResultToCString("process is already open");
        return;
    }
    QVServicesClearResult();
    if (!QVServicesStartProcess(application, document != nullptr ? document : kQVEmptyString,
            kQVProcessModeNeutral, false)) {
        TakePlatformResult(context, "not opened");
        return;
    }
    if (QVOpenEntryFindByName(QVOpenProcesses.entries, QVOpenProcesses.count, application, index))
        QVOpenProcesses.entries[index].mode = kQVScriptOpenNeither;
    QVServicesClearResult();
    context.ClearResult();
}

void QVFilesExecSeekTo(QVExecContext& context, int64_t position, QVNameRef name)
{
    QVOpenFileEntry* entry = nullptr;
    QVByteStream* stream = SeekStream(context, name, entry);
    if (stream == nullptr) return;
    FinishSeek(context, *entry,
        position < 0 ? QVByteStreamSeekFromEnd(stream, position)
                     : QVByteStreamSeekAbsolute(stream, position));
}

void QVFilesExecSeekRelative(QVExecContext& context, int64_t offset, QVNameRef name)
{
    QVOpenFileEntry* entry = nullptr;
    QVByteStream* stream = SeekStream(context, name, entry);
    if (stream == nullptr) return;
    FinishSeek(context, *entry, QVByteStreamSeekRelative(stream, offset));
}

void QVFilesExecSeekToEnd(QVExecContext& context, QVNameRef name)
{
    QVOpenFileEntry* entry = nullptr;
    QVByteStream* stream = SeekStream(context, name, entry);
    if (stream == nullptr) return;
    FinishSeek(context, *entry, QVByteStreamSeekFromEnd(stream, 0));
}

QVStreamStatus QVFilesWriteToStream(QVExecContext& context, QVByteStream* stream,
    QVStringRef data, uint32_t unit, uint32_t encoding)
{
    if (IsTextUnit(unit)) {
        uint8_t* bytes = nullptr;
        uint32_t count = 0;
        if (!EncodeText(data, encoding, bytes, count)) return kQVStreamStatusError;
        bool written = WriteBytes(stream, bytes, count);
        QVMemoryDeallocate(bytes);
        return written ? kQVStreamStatusNormal : kQVStreamStatusError;
    }
    uint8_t probe[8];
    if (EncodeNumber(0, unit, probe) == 0) return kQVStreamStatusError;
    // A comma-separated list of numbers, each written as the unit.
    uint32_t length = QVStringGetLength(data);
    uint32_t start = 0;
    while (start <= length) {
        uint32_t end = start;
        while (end < length && QVStringGetCharAtIndex(data, end) != ',') end++;
        QVAutoString item;
        if (!QVStringCopySubstring(data, QVRangeMake(start, end - start), item.Out()))
            return kQVStreamStatusError;
        double value = 0;
        if (!QVTypeConvertStringToReal(item, &value, false)) {
            context.Throw(kQVExecErrorNotANumber);
            return kQVStreamStatusError;
        }
        uint8_t bytes[8];
        uint32_t size = EncodeNumber(value, unit, bytes);
        if (!WriteBytes(stream, bytes, size)) return kQVStreamStatusError;
        start = end + 1;
    }
    return kQVStreamStatusNormal;
}

void QVFilesWriteToFile(QVExecContext& context, QVNameRef name, QVStringRef data,
    uint32_t unit, QVWritePlace place, int64_t position)
{
    QVOpenFileEntry* entry = FindFile(name);
    if (entry == nullptr || entry->output_stream == nullptr || entry->mode == kQVScriptOpenNeither
        || entry->mode == kQVScriptOpenRead) {
        context.SetResultToCString("file is not open for write");
        return;
    }
    QVByteStream* stream = entry->output_stream;
    uint32_t encoding = entry->encoding;
    // Bytes a read kept back belong to the old position.
    if (entry->pending_count != 0) {
        QVByteStreamSeekRelative(stream, -int64_t(entry->pending_count));
        ForgetPending(*entry);
    }
    QVStreamStatus seek = kQVStreamStatusNormal;
    if (place == QVWritePlace::At)
        seek = position < 0 ? QVByteStreamSeekFromEnd(stream, position)
                            : QVByteStreamSeekAbsolute(stream, position);
    else if (place == QVWritePlace::End)
        seek = QVByteStreamSeekFromEnd(stream, 0);
    if (seek != kQVStreamStatusNormal) {
        context.SetResultToCString("error seeking in file");
        return;
    }
    QVAutoString text = QVAutoString::Retained(data);
    if (encoding != kQVChannelEncodingBinary && IsTextUnit(unit)
        && !ToCarriageReturnLineFeeds(data, text)) {
        context.ThrowOutOfMemory();
        return;
    }
    if (QVFilesWriteToStream(context, stream, text, unit, encoding) != kQVStreamStatusNormal) {
        if (context.GetStatus() != kQVExecStatusError)
            context.SetResultToCString("error writing file");
        return;
    }
    context.ClearResult();
}

void QVFilesExecWriteToProcess(
    QVExecContext& context, QVNameRef name, QVStringRef data, uint32_t unit)
{
    uint32_t index = 0;
    QVOpenFileEntry* entry = FindProcess(name, index);
    if (entry == nullptr || entry->output_stream == nullptr || entry->mode == kQVScriptOpenNeither
        || entry->mode == kQVScriptOpenRead) {
        context.SetResultToCString("process is not open for write");
        return;
    }
    QVStreamStatus status = kQVStreamStatusNormal;
    bool closes = false;
    if (entry->encoding == kQVChannelEncodingBinary) {
        status = QVFilesWriteToStream(context, entry->output_stream, data, kQVUnitCharacter,
            kQVChannelEncodingNative);
    } else {
        QVAutoString text;
        if (IsTextUnit(unit)) {
            if (!ToCarriageReturnLineFeeds(data, text)) {
                context.ThrowOutOfMemory();
                return;
            }
        } else {
            text.Reset(QVValueRetain(data));
        }
        uint32_t cut = 0;
        if (QVStringFirstIndexOfChar(text, kEndOfTransmission, 0, kQVStringCompareExact, &cut)) {
            QVAutoString head;
            if (!QVStringCopySubstring(text, QVRangeMake(0, cut), head.Out())) {
                context.ThrowOutOfMemory();
                return;
            }
            text = static_cast<QVAutoString&&>(head);
            closes = true;
        }
        status = QVFilesWriteToStream(context, entry->output_stream, text, unit, entry->encoding);
        // The table may have moved while a number failed to convert; look again.
        entry = &QVOpenProcesses.entries[index];
        if (closes) {
            // The child sees the end of its input; its output stays readable.
            QVByteStreamClose(&entry->output_stream);
            entry->output_stream = nullptr;
            entry->mode = entry->mode == kQVScriptOpenUpdate ? kQVScriptOpenRead
                                                             : kQVScriptOpenNeither;
        }
    }
    if (status != kQVStreamStatusNormal) {
        if (context.GetStatus() != kQVExecStatusError)
            context.SetResultToCString("error writing to process");
        return;
    }
    context.ClearResult();
}

void QVFilesExecWriteToStdout(QVExecContext& context, QVStringRef data, uint32_t unit)
{
    WriteToStandard(context, data, unit, false);
}

void QVFilesExecWriteToStderr(QVExecContext& context, QVStringRef data, uint32_t unit)
{
    WriteToStandard(context, data, unit, true);
}

bool QVFilesListOpenFiles(QVStringRef& r_list)
{
    return ListNames(QVOpenFiles, r_list);
}

bool QVFilesListOpenProcesses(QVStringRef& r_list)
{
    QVOpenProcessReap();
    return ListNames(QVOpenProcesses, r_list);
}

bool QVFilesListOpenProcessIds(QVStringRef& r_list)
{
    QVOpenProcessReap();
    QVAutoString list;
    if (!QVStringCreateMutable(0, list.Out())) return false;
    for (uint32_t index = 0; index < QVOpenProcesses.count; index++)
        if (!QVStringAppendFormat(list, index == 0 ? "%d" : "\n%d",
                int(QVOpenProcesses.entries[index].process_id)))
            return false;
    return QVStringCopyAndRelease(list.Take(), &r_list);
}
