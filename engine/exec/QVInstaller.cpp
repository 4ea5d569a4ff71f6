// The open payload and the installer's operations on it. Item names come
// from the archive, so they are outside data: an item that would leave the
// folder it is extracted to is refused before anything is written, and
// output goes to a new file beside the target that replaces it only whole.

#include "QVInstaller.h"

#include "QVPayloadArchive.h"

#include "QVParameter.h"

#include "QVByteStream.h"
#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVHeadlessBalloons.h"
#include "QVObject.h"
#include "QVObjectHandle.h"
#include "QVSystemInterface.h"
#include "QVSystemServices.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <string>

namespace {

constexpr const char* kNotOpen = "payload not open";
constexpr const char* kExtractFailed = "extract failed";
// The separator after each name of the payload list.
constexpr QVNativeChar kListSeparator = 0x04;
// Fresh names tried beside a target before the write gives up.
constexpr uint32_t kTemporaryNameAttempts = 16;

struct OpenPayload {
    QVPayloadArchive* archive { nullptr };
    // The file's bytes when the payload came from a file (the stand-in's
    // files are read, not mapped: the archive reads this block in place).
    QVDataRef file { nullptr };
};

OpenPayload s_payload;
QVInstallerServices s_services {};
// Extractions under way: a "payload close" from a progress handler waits
// until the last one ends, so the archive is never freed under a reader.
uint32_t s_extractions = 0;
bool s_closePending = false;
QVInstallerSectionFinder s_sectionFinder = nullptr;
uint32_t s_temporaryCounter = 0;

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16)
        | (uint32_t(bytes[3]) << 24);
}

bool IsEmpty(QVStringRef string)
{
    return string == nullptr || QVStringGetLength(string) == 0;
}

// A name beside the target that nothing holds yet, opened for writing; null
// when none could be made.
QVByteStream* CreateBeside(QVStringRef target, QVStringRef& r_temporary)
{
    r_temporary = nullptr;
    for (uint32_t attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        QVStringRef name = nullptr;
        if (!QVStringFormat(&name, "%@.%u-%u.part", target, QVServicesGetProcessId(), ++s_temporaryCounter))
            return nullptr;
        // Created exclusively: an existing file or link of that name is never
        // opened, so nothing is written through a link planted there.
        QVByteStream* stream
            = QVByteStreamOpenFile(name, kQVOpenModeCreateNew, QVFileMapping::Off, QVOpenTarget::File, 0);
        if (stream != nullptr) {
            r_temporary = name;
            return stream;
        }
        QVValueRelease(name);
    }
    return nullptr;
}

// Closes the new file and, when it is complete, renames it over the target
// (replacing a link there, not what it points to); otherwise deletes it.
bool FinishBeside(QVByteStream*& x_stream, QVStringRef temporary, QVStringRef target, bool complete)
{
    QVByteStreamClose(&x_stream);
    bool done = complete && QVServicesBackupFile(temporary, target);
    if (!done) QVServicesDeleteFile(temporary);
    QVValueRelease(temporary);
    return done;
}

struct ExtractProgress {
    QVExecContext& context;
    QVStringRef item;
    QVByteStream* file;
    std::string text; // the bytes, when they go to "it"
    QVObjectHandle target;
};

bool ReceiveChunk(void* context_pointer, const uint8_t* bytes, uint32_t length, uint32_t offset, uint32_t total)
{
    auto& progress = *static_cast<ExtractProgress*>(context_pointer);
    if (progress.file != nullptr) {
        if (length != 0 && !progress.file->Write(bytes, length)) return false;
    } else {
        progress.text.append(reinterpret_cast<const char*>(bytes), length);
    }
    QVObject* target = progress.target.GetObject();
    if (target == nullptr) return true;
    QVParameter name;
    name.SetValue(progress.item);
    QVParameter done;
    done.SetReal(double(offset) + double(length));
    QVParameter size;
    size.SetReal(double(total));
    name.SetNext(&done);
    done.SetNext(&size);
    QVExecStatus status = target->Message(QVNAME("payloadProgress"), &name,
        QVMessageDefaults::Change, QVMessageOrigin::Sent, QVMessageDelivery::Normal);
    // "exit to top" in the handler stops the extraction: the partial file is
    // removed and the target stays as it was.
    if (status == kQVExecStatusExitToTop || QVExitToTopFlag != 0) {
        QVEngineNoteIdleReason("after \"exit to top\" in a \"payloadProgress\" handler");
        return false;
    }
    return true;
}

bool SetItToNative(QVExecContext& context, const std::string& bytes)
{
    QVStringRef text = nullptr;
    if (!QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(bytes.data()), uint32_t(bytes.size()), &text))
        return false;
    bool set = context.SetItToValue(text);
    QVValueRelease(text);
    return set;
}

} // namespace

void QVInstallerSetSectionFinder(QVInstallerSectionFinder finder)
{
    s_sectionFinder = finder;
}

bool QVInstallerPayloadIsOpen()
{
    return s_payload.archive != nullptr && !s_closePending;
}

void QVInstallerPayloadOpen(QVExecContext& context, QVStringRef path)
{
    // Also while a close waits for an extraction to end.
    if (s_payload.archive != nullptr) return;
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (!IsEmpty(path)) {
        if (!QVServicesLoadBinaryFile(path, s_payload.file))
            return context.SetResultToCString("could not load paylod from file");
        bytes = QVDataGetBytePtr(s_payload.file);
        size = QVDataGetLength(s_payload.file);
    } else {
        uint32_t section_size = 0;
        const uint8_t* section = s_sectionFinder != nullptr ? s_sectionFinder(".payload", section_size) : nullptr;
        uint32_t length = section != nullptr && section_size >= 4 ? ReadLittleEndian32(section) : 0;
        // The word counts itself: the archive is the length less four bytes.
        if (length < kQVPayloadSectionMinimum || length > section_size)
            return context.SetResultToCString("could not find payload");
        bytes = section + 4;
        size = length - 4;
    }
    // A directory that does not read whole is no payload to install from:
    // the entries before the damage would pass for all of them.
    uint32_t code = kQVPayloadErrorNone;
    if (!QVPayloadArchiveOpen(bytes, size, s_payload.archive)
        || (code = QVPayloadGetLastError()) != kQVPayloadErrorNone) {
        if (code == kQVPayloadErrorNone) code = QVPayloadGetLastError();
        QVInstallerPayloadClose();
        QVPayloadSetLastError(code);
        std::string message = "could not open payload (archive error " + std::to_string(code) + ")";
        return context.SetResultToCString(message.c_str());
    }
    context.ClearResult();
}

void QVInstallerPayloadClose()
{
    if (s_extractions != 0) {
        s_closePending = true;
        return;
    }
    s_closePending = false;
    QVPayloadArchiveClose(s_payload.archive);
    s_payload.archive = nullptr;
    if (s_payload.file != nullptr) QVValueRelease(s_payload.file);
    s_payload.file = nullptr;
}

void QVInstallerPayloadList(QVExecContext& context)
{
    if (!QVInstallerPayloadIsOpen()) return context.SetResultToCString(kNotOpen);
    QVStringRef list = nullptr;
    if (!QVStringCreateMutable(0, &list)) return context.ThrowOutOfMemory();
    bool listed = QVPayloadArchiveForEachEntry(s_payload.archive, [](void* text, QVStringRef name) {
        auto string = static_cast<QVStringRef>(text);
        return QVStringAppend(string, name) && QVStringAppendNativeChar(string, kListSeparator);
    }, list);
    if (!listed || !context.SetItToValue(list)) {
        QVValueRelease(list);
        return context.ThrowOutOfMemory();
    }
    QVValueRelease(list);
    context.ClearResult();
}

void QVInstallerPayloadDescribe(QVExecContext& context, QVStringRef item)
{
    if (!QVInstallerPayloadIsOpen()) return context.SetResultToCString(kNotOpen);
    QVPayloadEntryInfo info;
    if (!QVPayloadArchiveDescribeEntry(s_payload.archive, item, info))
        return context.SetResultToCString("describe failed");
    QVStringRef text = nullptr;
    if (!QVStringFormat(&text, ",%u,%u,,%u,", info.crc32, info.uncompressed_size, info.compressed_size))
        return context.ThrowOutOfMemory();
    context.SetItToValue(text);
    QVValueRelease(text);
    context.ClearResult();
}

bool QVInstallerItemNameIsSafe(QVStringRef item)
{
    uint32_t length = QVStringGetLength(item);
    if (length == 0) return false;
    QVChar first = QVStringGetCharAtIndex(item, 0);
    if (first == '/' || first == '\\') return false;
    if (length >= 2 && QVStringGetCharAtIndex(item, 1) == ':') return false;
    uint32_t segment_start = 0;
    for (uint32_t index = 0; index <= length; ++index) {
        QVChar unit = index < length ? QVStringGetCharAtIndex(item, index) : QVChar('/');
        if (unit < 0x20 || unit == 0x7F) return false;
        if (unit != '/' && unit != '\\') continue;
        if (index - segment_start == 2 && QVStringGetCharAtIndex(item, segment_start) == '.'
            && QVStringGetCharAtIndex(item, segment_start + 1) == '.')
            return false;
        segment_start = index + 1;
    }
    return true;
}

void QVInstallerPayloadExtract(QVExecContext& context, QVStringRef item, QVStringRef path)
{
    if (!QVInstallerPayloadIsOpen()) return context.SetResultToCString(kNotOpen);
    if (!QVInstallerItemNameIsSafe(item)) {
        QVPayloadSetLastError(kQVPayloadErrorUnsafeName);
        return context.SetResultToCString(kExtractFailed);
    }
    ExtractProgress progress { context, item, nullptr, std::string(), QVObjectHandle(context.GetObject()) };
    QVStringRef temporary = nullptr;
    bool to_file = !IsEmpty(path);
    if (to_file) progress.file = CreateBeside(path, temporary);
    context.SetItToEmpty();
    if (to_file && progress.file == nullptr) return context.SetResultToCString("could not open file");
    s_extractions += 1;
    bool extracted = QVPayloadArchiveExtractEntry(s_payload.archive, item, ReceiveChunk, &progress);
    s_extractions -= 1;
    if (s_extractions == 0 && s_closePending) QVInstallerPayloadClose();
    if (to_file) extracted = FinishBeside(progress.file, temporary, path, extracted);
    // Bytes that did not extract whole and verified are not the item's.
    else if (extracted && !SetItToNative(context, progress.text))
        return context.ThrowOutOfMemory();
    if (!extracted) return context.SetResultToCString(kExtractFailed);
    context.ClearResult();
}

void QVInstallerPayloadPatch(QVExecContext& context, QVStringRef item, QVStringRef base, QVStringRef path)
{
    if (!QVInstallerPayloadIsOpen()) return context.SetResultToCString(kNotOpen);
    if (!QVInstallerItemNameIsSafe(item) || !QVInstallerItemNameIsSafe(base)) {
        QVPayloadSetLastError(kQVPayloadErrorUnsafeName);
        return context.SetResultToCString("patch failed");
    }
    uint8_t* delta = nullptr;
    uint32_t delta_length = 0;
    uint8_t* old = nullptr;
    uint32_t old_length = 0;
    bool done = QVPayloadArchiveExtractToMemory(s_payload.archive, item, delta, delta_length)
        && QVPayloadArchiveExtractToMemory(s_payload.archive, base, old, old_length);
    if (done) {
        QVStringRef temporary = nullptr;
        QVByteStream* output = CreateBeside(path, temporary);
        done = output != nullptr;
        if (done) {
            QVPayloadMemoryReader patch(delta, delta_length);
            QVPayloadMemoryReader original(old, old_length);
            QVPayloadStreamWriter writer(*output);
            done = FinishBeside(output, temporary, path, QVPayloadApplyPatch(patch, original, writer));
        }
    }
    QVMemoryDeallocate(delta);
    QVMemoryDeallocate(old);
    if (!done) return context.SetResultToCString("patch failed");
    context.ClearResult();
}

bool QVInstallerCanDeleteRegistryKey(QVStringRef key)
{
    // The three roots a user's installer may remove keys under; the
    // file-backed store lets its owner delete any key of them, present or
    // not.
    if (QVStringGetLength(key) < 5) return false;
    for (const char* root : { "HKCU\\", "HKCR\\", "HKLM\\" })
        if (QVStringSubstringIsEqualToCString(key, QVRangeMake(0, 5), root, kQVStringCompareCaseless))
            return true;
    return false;
}

bool QVInstallerCanDeleteFile(QVStringRef path)
{
    if (!QVServicesFileOrFolderExists(path, false) || QVServicesIsUnwritable(path)) return false;
    if (s_services.can_delete_file == nullptr) return true;
    // An open handle that does not share deletion (the engine's own open
    // files among them) keeps the file from being deleted.
    QVStringRef native = nullptr;
    bool can = QVServicesPathToNative(path, native) && s_services.can_delete_file(native);
    if (native != nullptr) QVValueRelease(native);
    return can;
}

void QVInstallerServicesInstall(const QVInstallerServices& services)
{
    s_services = services;
}

void QVInstallerListTasksWithModule(QVExecContext& context, QVStringRef path)
{
    if (s_services.list_tasks_with_module == nullptr) return context.ClearResult();
    QVStringRef native = nullptr;
    QVStringRef lines = nullptr;
    bool listed = QVServicesPathToNative(path, native) && s_services.list_tasks_with_module(native, lines);
    if (native != nullptr) QVValueRelease(native);
    if (!listed) return context.ThrowOutOfMemory();
    context.SetResult(lines);
    QVValueRelease(lines);
}

void QVInstallerShowBalloon(QVStringRef title, QVStringRef text)
{
    QVHeadlessBalloonRecord(title, text);
}
