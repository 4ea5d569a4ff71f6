// Binary stack files: the version header (magic or legacy), reading a stack
// with its substacks, writing one behind a backup file, saving in the
// stack's own form, and loading whatever form a stream holds.
#include "QVStackFile.h"

#include "QVStackFileInternal.h"

#include "QVAutoValue.h"
#include "QVDispatcher.h"
#include "QVGlobals.h"
#include "QVHyperCardImport.h"
#include "QVLogicalFontTable.h"
#include "QVModeHooks.h"
#include "QVObjectStream.h"
#include "QVStackFileEncoding.h"
#include "QVSystemServices.h"

#include "QVStack.h"

#include "QVExecContext.h"
#include "QVVariable.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <string.h>

#include <string>

namespace {

// A load goes from QVStackFileLoadFile through QVStackFileLoad, which gets the bytes into memory,
// to LoadFromStream, which tries one form after another on the same stream. The binary and
// script-only readers report success with a null stack when the form is not theirs, while an error
// ends the search. Damage is noted in state shared across the file, which QVStackFileRead resets
// at its start, so QVStackFileDescribeReadFailure speaks of the latest read. A save goes from
// QVStackFileSave to QVStackFileWrite, which keeps the old file recoverable until the new one is
// complete.
constexpr char kLegacyHeaderText[] = "#!/bin/sh\n# Quorvane 2.4 stack\n# The following is not ASCII "
                                     "text,\n# so now would be a good time to q out of more\f\nexec "
                                     "qv $0 \"$@\"\n";
// FindLegacyMarker relies on this being 11 characters long: it reads the version digits at fixed
// distances after the marker's start.
constexpr char kLegacyMarker[] = "# Quorvane ";
constexpr uint32_t kMagicSize = 8;

const char kCorrupted[] = "stack is corrupted, check for ~ backup file";
const char kWriteFailed[] = "Error writing stack (disk full?)";

// The part of the file that failed when no object's record is to blame;
// null after a read that succeeded or failed for no damage.
const char* s_failedPart = nullptr;
// Tells damage apart from other failures: a file from a newer version or a stack that cannot be
// created leaves this false, and the description is then empty.
bool s_readFailed = false;

// Marks the read as failed on damage at the stream's position (unless a
// read inside noted a position first).
void NoteDamage(QVByteStream* stream, const char* part)
{
    s_readFailed = true;
    // A recorded object says more than a part name, so it takes precedence; otherwise the first
    // part noted stays, and callers further out do not overwrite it.
    if (!QVObjectReadFailureGet().has_object && s_failedPart == nullptr) s_failedPart = part;
    QVObjectReadFailureNoteOffset(QVByteStreamTell(stream));
}

// Covers 0 to 9, then A to Z as 10 to 35 and a to z as 36 to 61, so one character can carry more
// than a decimal digit; -1 means the bytes are no version.
int32_t VersionDigit(uint8_t character)
{
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'Z') return character - 'A' + 10;
    if (character >= 'a' && character <= 'z') return character - 'a' + 36;
    return -1;
}

// Looks for the legacy marker after a bare line feed. 1: found, with the
// version; 0: not there; -1: found where a text-mode transfer left it.
int32_t FindLegacyMarker(const uint8_t* header, uint32_t& r_version)
{
    const uint32_t marker_length = sizeof(kLegacyMarker) - 1;
    // The extra 3 leaves room for the digit, dot and digit after the marker, so the read at offset
    // + 13 stays inside the header.
    for (uint32_t offset = 0; offset + marker_length + 3 <= kQVStackFileLegacyHeaderSize; ++offset) {
        if (memcmp(header + offset, kLegacyMarker, marker_length) != 0) continue;
        // A marker at the very start, or one after a carriage return and line feed, shows that
        // line ends were changed on the way; the binary data behind it cannot be relied on then.
        if (offset == 0 || (header[offset - 1] == '\n' && offset >= 2 && header[offset - 2] == '\r'))
            return -1;
        if (header[offset - 1] != '\n') continue;
        // For "# Quorvane 2.4" the characters at 11 and 13 are 2 and 4, which gives 2 * 1000 + 4 *
        // 100 = 2400.
        r_version = uint32_t(header[offset + 11] - '0') * 1000 + uint32_t(header[offset + 13] - '0') * 100;
        return 1;
    }
    return 0;
}

// The stack's owner when it is read: the owner asked for, else the
// dispatcher's first stack, else the dispatcher.
QVObject* OwnerFor(QVObject* owner)
{
    if (owner != nullptr) return owner;
    QVDispatcher* dispatcher = QVDispatcherGet();
    if (dispatcher != nullptr && dispatcher->GetFirstStack() != nullptr)
        return dispatcher->GetFirstStack();
    return dispatcher;
}

// A stack that failed halfway goes through the dispatcher when there is one, and is deleted
// directly otherwise.
void DestroyReadStack(QVStack* stack)
{
    QVDispatcher* dispatcher = QVDispatcherGet();
    if (dispatcher != nullptr)
        dispatcher->DestroyStack(stack, false);
    else
        delete stack;
}

// Callers must go on with the returned pointer, as the dispatcher decides what it hands back;
// without a dispatcher it is the stack passed in.
QVStack* AttachLoaded(QVStringRef path, QVStack* stack)
{
    QVDispatcher* dispatcher = QVDispatcherGet();
    if (dispatcher == nullptr) return stack;
    return dispatcher->AttachLoadedStack(path, stack);
}

// The body of a binary stack after its header. A failure notes where it
// happened: in the stack's own record (or the object inside it that failed),
// a substack's, or the stack file's end.
QVStreamStatus ReadStackBody(QVByteStream* stream, uint32_t version, QVStack* stack)
{
    uint8_t tag = 0;
    if (QVByteStreamReadUInt8(tag, stream) != kQVStreamStatusNormal || tag != kQVRecordTagStack) {
        NoteDamage(stream, "stack record tag");
        return kQVStreamStatusError;
    }
    if (stack->ReadRecord(stream, version, tag) != kQVStreamStatusNormal) {
        // The object is noted before NoteDamage, which gives a part name only while no object is
        // on record.
        QVObjectReadFailureNoteObject(*stack, stream);
        NoteDamage(stream, "stack");
        return kQVStreamStatusError;
    }
    stack->MarkSharedGroups();
    if (stack->ReadSubstacks(stream, version) != kQVStreamStatusNormal) {
        NoteDamage(stream, "substack record");
        return kQVStreamStatusError;
    }
    // QVStackFileWrite puts this tag after the last record. Requiring it here catches a file that
    // was cut off cleanly between records.
    uint8_t end = 1;
    if (QVByteStreamReadUInt8(end, stream) != kQVStreamStatusNormal || end != kQVRecordTagEnd) {
        NoteDamage(stream, "end of the stack file");
        return kQVStreamStatusError;
    }
    return kQVStreamStatusNormal;
}

// The plain script file given on the command line while no stack is open:
// it becomes the script of a new stack "kesScript".
QVStreamStatus LoadCommandLineScript(QVByteStream* stream)
{
    // Used without a null check: LoadFromStream comes here only after finding a dispatcher that
    // has no stack.
    QVDispatcher* dispatcher = QVDispatcherGet();
    g_noUserInterface = 1;
    QVStack* stack = nullptr;
    if (!QVModeCreateStack(stack)) return kQVStreamStatusError;
    dispatcher->AppendStack(stack);
    g_staticDefaultStack.SetObject(stack);
    g_defaultStack.SetObject(stack);
    stack->SetNameFromCString("kesScript");
    QVAutoData data;
    QVByteStreamReadRemainingData(stream, data.Out());
    QVAutoString script;
    // Missing data, a failed conversion or a failed append all end in an error status, although
    // the new stack has by then joined the dispatcher and become the default stack.
    bool made = data != nullptr
        && QVStringCreateWithBytes(QVDataGetBytePtr(data), QVDataGetLength(data),
            kQVStringEncodingNative, false, script.Out())
        && QVStringAppendChar(script, '\n');
    return made && stack->SetCommandLineScript(script) ? kQVStreamStatusNormal
                                                       : kQVStreamStatusError;
}

// The stack's file name when the path is empty; a new reference, or null
// with "stack does not have a filename" in the result.
QVStringRef TargetPath(QVStack* stack, QVStringRef path)
{
    if (path != nullptr && QVStringGetLength(path) > 0) return QVValueRetain(path);
    QVStringRef file_name = stack->GetFileName();
    if (file_name != nullptr && QVStringGetLength(file_name) > 0) return QVValueRetain(file_name);
    QVExecSetResultToCString("stack does not have a filename");
    return nullptr;
}

} // namespace

// Needs eight readable bytes and leaves r_version alone unless it returns true.
bool QVStackFileParseMagic(const uint8_t bytes[8], uint32_t& r_version)
{
    if (memcmp(bytes, "KEST", 4) != 0) return false;
    uint32_t version = 0;
    for (uint32_t index = 4; index < kMagicSize; ++index) {
        int32_t digit = VersionDigit(bytes[index]);
        if (digit < 0) return false;
        // Each place is worth ten times the next even when a character stands for more than 9:
        // "8100" gives 8100, and "7A00" runs 7, 80, 800, 8000.
        version = version * 10 + uint32_t(digit);
    }
    r_version = version;
    return true;
}

// Rounds down to the nearest listed format, so a version between two of them gets the older one
// and a version beyond the last gets the last. Versions below the 2700 format come back unchanged,
// which is how the legacy header is chosen.
uint32_t QVStackFileRoundVersion(uint32_t version)
{
    if (version >= kQVStackFileVersion8100) return kQVStackFileVersion8100;
    if (version >= kQVStackFileVersion8000) return kQVStackFileVersion8000;
    if (version >= kQVStackFileVersion7000) return kQVStackFileVersion7000;
    if (version >= kQVStackFileVersion5500) return kQVStackFileVersion5500;
    if (version >= kQVStackFileVersion2700) return kQVStackFileVersion2700;
    return version;
}

// The caller writes as many bytes as the return value says. The buffer must have room for the
// whole legacy header even when the short magic is expected, because an old version fills it
// completely.
uint32_t QVStackFileMagicForVersion(uint32_t version, uint8_t r_header[255])
{
    if (version < kQVStackFileVersion2700) {
        memset(r_header, 0, kQVStackFileLegacyHeaderSize);
        memcpy(r_header, kLegacyHeaderText, sizeof(kLegacyHeaderText) - 1);
        return kQVStackFileLegacyHeaderSize;
    }
    uint32_t rounded = QVStackFileRoundVersion(version);
    memcpy(r_header, "KEST", 4);
    // Digits are filled in from the right: 8100 puts 0, 0, 1 and 8 at indexes 7 down to 4, giving
    // "KEST8100", which QVStackFileParseMagic reads back as 8100.
    for (int32_t index = 7; index >= 4; --index) {
        r_header[index] = uint8_t('0' + rounded % 10);
        rounded /= 10;
    }
    return kMagicSize;
}

// A stream too short for a header fails without a message, so the result keeps its earlier text in
// that case.
QVStreamStatus QVStackFileReadHeader(QVByteStream* stream, uint32_t& r_version)
{
    const char* error = nullptr;
    QVStreamStatus status = QVStackFileReadHeaderWithError(stream, r_version, error);
    if (error != nullptr) QVExecSetResultToCString(error);
    return status;
}

// There are four outcomes: success with a version; success with version 0, when neither header is
// there; an error without text, when the stream ends too early; and an error with text, when a
// text-mode transfer has changed the legacy header.
QVStreamStatus QVStackFileReadHeaderWithError(
    QVByteStream* stream, uint32_t& r_version, const char*& r_error)
{
    r_version = 0;
    r_error = nullptr;
    uint8_t header[kQVStackFileLegacyHeaderSize];
    if (QVByteStreamRead(header, kMagicSize, stream) != kQVStreamStatusNormal)
        return kQVStreamStatusError;
    if (QVStackFileParseMagic(header, r_version)) return kQVStreamStatusNormal;
    // The rest is read in behind the first eight bytes, because the legacy marker is searched for
    // over the whole header.
    if (QVByteStreamRead(header + kMagicSize, kQVStackFileLegacyHeaderSize - kMagicSize, stream)
        != kQVStreamStatusNormal)
        return kQVStreamStatusError;
    uint32_t version = 0;
    int32_t found = FindLegacyMarker(header, version);
    if (found < 0) {
        r_error = "stack was corrupted by a non-binary file transfer";
        return kQVStreamStatusError;
    }
    if (found > 0) r_version = version;
    return kQVStreamStatusNormal;
}

QVStreamStatus QVStackFileWriteHeader(QVByteStream* stream, uint32_t version)
{
    uint8_t header[kQVStackFileLegacyHeaderSize];
    uint32_t length = QVStackFileMagicForVersion(version, header);
    // These are the fields QVStackFileRead takes after the version: a charset byte of 0 leaves
    // translation off, a second byte of 2 says that the two extra strings are absent, and the
    // string is skipped on reading.
    if (QVByteStreamWriteBytes(header, length, stream) != kQVStreamStatusNormal
        || QVByteStreamWriteUInt8(0, stream) != kQVStreamStatusNormal
        || QVByteStreamWriteUInt8(2, stream) != kQVStreamStatusNormal
        || QVByteStreamWriteCString(nullptr, stream, 2) != kQVStreamStatusNormal)
        return kQVStreamStatusError;
    return kQVStreamStatusNormal;
}

std::string QVStackFileDescribeReadFailure()
{
    if (!s_readFailed) return std::string();
    const QVObjectReadFailure& failure = QVObjectReadFailureGet();
    std::string text;
    // Absent details are left out. A button with id 1004 named OK that failed at 5120 reads:
    // button id 1004 "OK", at byte offset 5120.
    if (failure.has_object) {
        text = failure.kind.empty() ? std::string("object") : failure.kind;
        if (failure.id != 0) text += " id " + std::to_string(failure.id);
        if (!failure.name.empty()) text += " \"" + failure.name + "\"";
    } else {
        text = s_failedPart != nullptr ? s_failedPart : "stack";
    }
    if (failure.offset >= 0) text += ", at byte offset " + std::to_string(failure.offset);
    return text;
}

// Success with a null r_stack means the stream holds no binary stack and another form may be
// tried. An error means it does hold one that cannot be used, and r_error then has the text.
QVStreamStatus QVStackFileRead(QVStringRef, QVStringRef path, QVByteStream* stream,
    QVObject* owner, QVStack*& r_stack, const char*& r_error)
{
    r_stack = nullptr;
    r_error = nullptr;
    s_readFailed = false;
    s_failedPart = nullptr;
    QVObjectReadFailureReset();
    uint32_t version = 0;
    // A stream too short for a header holds no binary stack.
    if (QVStackFileReadHeaderWithError(stream, version, r_error) != kQVStreamStatusNormal) {
        if (r_error == nullptr) return kQVStreamStatusNormal;
        NoteDamage(stream, "stack file header");
        return kQVStreamStatusError;
    }
    if (version == 0) return kQVStreamStatusNormal;
    // Refused before a stack is created, and not noted as damage, since the file itself may be
    // intact.
    if (version > kQVStackFileVersion8100) {
        r_error = "stack was produced by a newer version";
        return kQVStreamStatusError;
    }

    g_behaviorsDeferred = 0;
    uint8_t charset = 0;
    uint8_t second = 0;
    if (QVByteStreamReadUInt8(charset, stream) != kQVStreamStatusNormal
        || QVByteStreamReadUInt8(second, stream) != kQVStreamStatusNormal
        || QVByteStreamSkipCString(stream, 2) != kQVStreamStatusNormal) {
        NoteDamage(stream, "stack file header");
        r_error = kCorrupted;
        return kQVStreamStatusError;
    }
    // A nonzero charset byte switches this global on while the body is read; it is switched off
    // again once the body has succeeded or failed.
    QVCharsetTranslateFlag = charset != 0 ? 1 : 0;

    QVStack* stack = nullptr;
    if (!QVModeCreateStack(stack)) {
        r_error = "couldn't create stack";
        return kQVStreamStatusError;
    }
    // The parent and file name are set first so that they are in place while the records are read.
    stack->SetParent(OwnerFor(owner));
    if (path != nullptr) stack->SetFileName(path);

    bool read = true;
    // Skipping these strings matters for position: the stack's record tag must be the next byte.
    // Files from QVStackFileWriteHeader carry 2 here and have no such strings.
    if (QVModeReadsExtraStackStrings() && second == 1)
        read = QVByteStreamSkipCString(stream, 2) == kQVStreamStatusNormal
            && QVByteStreamSkipCString(stream, 2) == kQVStreamStatusNormal;
    if (!read) NoteDamage(stream, "stack file header");
    if (!read || ReadStackBody(stream, version, stack) != kQVStreamStatusNormal) {
        QVCharsetTranslateFlag = 0;
        DestroyReadStack(stack);
        r_error = kCorrupted;
        return kQVStreamStatusError;
    }
    QVCharsetTranslateFlag = 0;
    r_stack = stack;
    return kQVStreamStatusNormal;
}

namespace {

// Tries each form over the stream (read from its start).
QVStreamStatus LoadFromStream(
    QVStringRef path, QVStringRef file_name, QVByteStream* stream, QVStack*& r_stack)
{
    const char* error = nullptr;
    QVStack* stack = nullptr;
    if (QVStackFileRead(file_name, path, stream, nullptr, stack, error) != kQVStreamStatusNormal) {
        // QVStackFileRead sets a text on each of its failures, so error is not null here.
        QVExecSetResultToCString(error);
        return kQVStreamStatusError;
    }
    if (stack == nullptr) {
        // The header check has consumed bytes, so the next reader needs the stream back at its
        // start.
        QVByteStreamSeekAbsolute(stream, 0);
        int64_t size = QVByteStreamGetSize(stream);
        // An unknown size, or one that does not fit 32 bits, is passed on as 0.
        uint32_t length = size > 0 && size <= int64_t(UINT32_MAX) ? uint32_t(size) : 0;
        if (QVStackFileReadScriptOnly(path, stream, length, nullptr, stack, error)
            != kQVStreamStatusNormal) {
            QVExecSetResultToCString("failed to load script only stack");
            return kQVStreamStatusError;
        }
    }
    if (stack != nullptr) {
        r_stack = AttachLoaded(path, stack);
        return kQVStreamStatusNormal;
    }

    QVByteStreamSeekAbsolute(stream, 0);
    QVDispatcher* dispatcher = QVDispatcherGet();
    // With no stack open, an unrecognised file counts as a script. Success then leaves r_stack
    // null, because the new stack has been added to the dispatcher directly.
    if (dispatcher != nullptr && dispatcher->GetFirstStack() == nullptr)
        return LoadCommandLineScript(stream);
    // Any other file may be a stack of the older card-based format.
    QVStack* imported = nullptr;
    const char* cpath = path != nullptr ? QVStringGetCString(path) : nullptr;
    QVByteStreamSeekAbsolute(stream, 0);
    if (QVHyperCardImportStack(cpath != nullptr ? cpath : "", stream, imported) == 0) {
        r_stack = AttachLoaded(path, imported);
        return kQVStreamStatusNormal;
    }
    QVExecSetResultToCString("file is not a stack");
    return kQVStreamStatusError;
}

} // namespace

// The block a stack file is first read into.
constexpr uint32_t kFirstBlockSize = 65536;

QVStreamStatus QVStackFileLoad(
    QVStringRef path, QVStringRef file_name, QVByteStream* stream, QVStack*& r_stack)
{
    r_stack = nullptr;
    // Clears the text of an earlier command, so what stands in the result afterwards comes from
    // this load.
    QVExecSetResultToCString("");
    // The readers take a few bytes at a time: a file is read into one block
    // of memory once and parsed from there (a block that cannot be had reads
    // as no bytes). Most stack files fit the first block, whose read comes
    // back short at their end without the file's size asked; a file that
    // fills it is asked its size for the rest.
    uint8_t* bytes = nullptr;
    uint32_t read = 0;
    if (!QVMemoryAllocate(kFirstBlockSize, reinterpret_cast<void**>(&bytes)))
        return LoadFromStream(path, file_name, stream, r_stack);
    QVByteStreamReadAvailable(bytes, kFirstBlockSize, stream, read);
    if (read == 0) {
        // An empty stream, or one that cannot be read ahead.
        QVMemoryDeallocate(bytes);
        return LoadFromStream(path, file_name, stream, r_stack);
    }
    // A completely filled block may mean more data. For a file of 200000 bytes, 134464 remain and
    // the block grows to 200000; for exactly 65536, nothing remains and the block is used as it
    // is.
    if (read == kFirstBlockSize) {
        int64_t remaining = stream->GetFileSize() - stream->Tell();
        uint8_t* whole = nullptr;
        // The upper bound keeps the total length within 32 bits, which the read count and the
        // memory stream's length need.
        if (remaining > 0 && remaining <= int64_t(UINT32_MAX - kFirstBlockSize)
            && QVMemoryReallocate(bytes, size_t(kFirstBlockSize) + size_t(remaining),
                reinterpret_cast<void**>(&whole))) {
            bytes = whole;
            uint32_t rest = 0;
            QVByteStreamReadAvailable(bytes + read, uint32_t(remaining), stream, rest);
            read += rest;
        }
    }
    QVByteStream* memory = QVByteStreamCreateMemoryFixed(bytes, read);
    QVStreamStatus status = memory != nullptr ? LoadFromStream(path, file_name, memory, r_stack)
                                              : LoadFromStream(path, file_name, stream, r_stack);
    // The memory stream is closed before the block it was made over is freed.
    if (memory != nullptr) QVByteStreamClose(&memory);
    QVMemoryDeallocate(bytes);
    return status;
}

QVStreamStatus QVStackFileLoadFile(
    QVStringRef path, QVStringRef file_name, QVByteStream* stream, QVStack*& r_stack)
{
    // Null names become empty strings, so the readers below get real string references. The font
    // table is cleared whether or not the load worked.
    QVStreamStatus status = QVStackFileLoad(path != nullptr ? path : kQVEmptyString,
        file_name != nullptr ? file_name : kQVEmptyString, stream, r_stack);
    QVLogicalFontTableClear();
    return status;
}

QVStreamStatus QVStackFileWrite(QVStack* stack, QVStringRef path, uint32_t version)
{
    QVAutoString target;
    if (!QVStackFileCheckSaveTarget(
            stack, path, "can't open stack file, no permission", target.Out()))
        return kQVStreamStatusError;

    // The backup sits beside the target under the same name with a tilde added, so "home.qv" is
    // kept as "home.qv~".
    QVAutoString backup;
    if (!QVStringFormat(backup.Out(), "%@~", target.Get())) {
        QVExecSetResultToCString(kWriteFailed);
        return kQVStreamStatusError;
    }
    // The new file takes the stack file type while it is made.
    QVStringRef saved_type = g_properties.file_type;
    // From here on every exit passes through done, which puts the old file type back.
    g_properties.file_type = g_properties.stack_file_type;

    QVStreamStatus status = kQVStreamStatusError;
    bool backed_up = false;
    QVByteStream* stream = nullptr;
    // A backup left from an earlier save would be in the way of the rename.
    QVServicesDeleteFile(backup);
    if (QVServicesFileOrFolderExists(target, false)) {
        backed_up = QVServicesRenameFile(target, backup);
        if (!backed_up) {
            QVExecSetResultToCString("can't open stack backup file");
            // Skips the failure branch further down: that one deletes the target, which at this
            // point is still the user's old file.
            goto done;
        }
    }
    stream
        = QVByteStreamOpenFile(target, kQVOpenModeWrite, QVFileMapping::Off, QVOpenTarget::File, 0);
    if (stream == nullptr) {
        QVExecSetResultToCString("can't open stack file");
    } else if (QVStackFileWriteHeader(stream, version) != kQVStreamStatusNormal) {
        QVExecSetResultToCString(kWriteFailed);
    } else {
        // Emptied so that a text found after a failed Save is known to come from it and is kept;
        // the general write error fills in only when there is none.
        QVExecSetResultToCString("");
        status = stack->Save(stream, 0, false, version);
        if (status == kQVStreamStatusNormal)
            status = QVByteStreamWriteUInt8(kQVRecordTagEnd, stream);
        if (status != kQVStreamStatusNormal) {
            if (QVStackFileResultIsEmpty()) QVExecSetResultToCString(kWriteFailed);
        }
    }
    // The file is closed before its permissions are changed or it is deleted and replaced by the
    // backup.
    if (stream != nullptr) QVByteStreamClose(&stream);

    if (status == kQVStreamStatusNormal) {
        int32_t mask = QVServicesGetUMask();
        // Gives the new file the usual permissions for the process: a mask of 022 turns 0666 into
        // 0644.
        QVServicesChangePermissions(target, uint16_t(0666 & ~mask));
        // The stack takes on the new name only after a complete write, so a failed save under
        // another name leaves it tied to its old file.
        stack->SetFileName(target);
        if (backed_up) QVServicesDeleteFile(backup);
    } else {
        // Removes the partial file first, which frees the name for the backup to be moved back.
        QVServicesDeleteFile(target);
        if (backed_up) QVServicesRenameFile(backup, target);
        status = kQVStreamStatusError;
    }

done:
    g_properties.file_type = saved_type;
    return status;
}

// A missing result variable or value counts as empty, the same as an empty string.
bool QVStackFileResultIsEmpty()
{
    QVVariable* variable = QVExecResultVariable();
    QVValueRef result = variable != nullptr ? variable->GetValueRef() : nullptr;
    return result == nullptr || QVValueIsEqualTo(result, kQVEmptyString);
}

// Hands the caller a new reference in r_target on success and null on refusal. Nothing on disk is
// changed here, so a refused save leaves the old file as it was.
bool QVStackFileCheckSaveTarget(
    QVStack* stack, QVStringRef path, const char* no_permission, QVStringRef& r_target)
{
    r_target = nullptr;
    if (QVModeRefuseSave(*stack, path) != kQVModeSaveAllowed) return false;
    QVAutoString target(TargetPath(stack, path));
    if (target == nullptr) return false;
    // A folder of that name is refused, and so is an existing file that cannot be written. A name
    // not in use passes; whether it can be created shows when the file is opened.
    if (QVServicesFileOrFolderExists(target, true)
        || (QVServicesFileOrFolderExists(target, false) && QVServicesIsUnwritable(target))) {
        QVExecSetResultToCString(no_permission);
        return false;
    }
    r_target = target.Take();
    return true;
}

QVStreamStatus QVStackFileSave(QVStack* stack, QVStringRef path, uint32_t version)
{
    // Script-only stacks have their own writer, and the requested version plays no part for them.
    if (stack->IsScriptOnly()) return QVStackFileWriteScriptOnly(stack, path);
    // UINT32_MAX stands for no particular version and selects the newest format.
    if (version == UINT32_MAX) version = kQVStackFileVersion8100;
    // A stack that needs nothing newer is written in the 7000 format even when a later one was
    // asked for, so older engines can still open it. One whose minimum lies above that keeps the
    // requested version, and an older request is not raised.
    if (version > kQVStackFileVersion7000 && stack->ComputeMinimumFileVersion() <= kQVStackFileVersion7000)
        version = kQVStackFileVersion7000;
    QVStreamStatus status = QVStackFileWrite(stack, path, version);
    QVLogicalFontTableClear();
    return status;
}
