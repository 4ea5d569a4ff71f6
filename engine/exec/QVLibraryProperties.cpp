// The library's engine-wide properties: the file system's (the default
// folder, the standard folders, the file-creation mask, the file type, the
// serial port set-up, the console windows and the shell command), the font
// files in use, the playback settings and the recording settings, which
// this platform only stores.

#include "QVLibraryProperties.h"

#include "QVDialogs.h"
#include "QVFileSystem.h"
#include "QVFontFiles.h"
#include "QVGlobalProperties.h"
#include "QVMessageCommands.h"
#include "QVMultimediaFunctions.h"
#include "QVPropertyIds.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVPropertyTypes.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

namespace {

using Target = QVPropertyTarget;

// A folder that cannot be found reads as empty.
template<bool (*folder)(QVExecContext&, QVStringRef&)>
void GetFolder(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    QVStringRef found = nullptr;
    if (folder(context, found) && found != nullptr) {
        r_value = found;
        return;
    }
    if (found != nullptr) QVValueRelease(found);
    r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

void SetDefaultFolder(QVExecContext& context, const Target&, QVStringRef value)
{
    QVFilesSetDefaultFolder(context, value);
}

void GetUmask(QVExecContext& context, const Target&, uint16_t& r_value)
{
    r_value = static_cast<uint16_t>(QVFilesGetUmask(context));
}

void SetUmask(QVExecContext& context, const Target&, uint16_t value)
{
    QVFilesSetUmask(context, value);
}

// The stored text settings: the getters lend the text, the setters copy it.
template<QVStringRef (*get)(QVExecContext&)>
void GetText(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    r_value = static_cast<QVStringRef>(QVValueRetain(get(context)));
}

template<bool (*set)(QVExecContext&, QVStringRef)>
void SetText(QVExecContext& context, const Target&, QVStringRef value)
{
    if (!set(context, value)) context.ThrowOutOfMemory();
}

void GetHideConsoleWindows(QVExecContext& context, const Target&, bool& r_value)
{
    r_value = QVFilesGetHideConsoleWindows(context);
}

void SetHideConsoleWindows(QVExecContext& context, const Target&, bool value)
{
    QVFilesSetHideConsoleWindows(context, value);
}

// The playback settings that no player reads here: stored and read back.
template<bool QVGlobalProperties::*kFlag>
void GetStoredFlag(QVExecContext&, const Target&, bool& r_value)
{
    r_value = g_properties.*kFlag;
}

template<bool QVGlobalProperties::*kFlag>
void SetStoredFlag(QVExecContext&, const Target&, bool value)
{
    g_properties.*kFlag = value;
}

void GetQtIdleRate(QVExecContext&, const Target&, uint16_t& r_value)
{
    r_value = static_cast<uint16_t>(g_properties.qt_idle_rate);
}

// The idle count is at least one.
void SetQtIdleRate(QVExecContext&, const Target&, uint16_t value)
{
    g_properties.qt_idle_rate = value < 2 ? 1 : value;
}

// The recording settings: nothing records on this platform, so they are
// kept for scripts only, snapped to the values a recorder would take.
void GetRecordChannels(QVExecContext&, const Target&, uint16_t& r_value)
{
    r_value = static_cast<uint16_t>(g_properties.record_channels);
}

void SetRecordChannels(QVExecContext&, const Target&, uint16_t value)
{
    g_properties.record_channels = value > 1 ? 2 : 1;
}

void GetRecordSampleSize(QVExecContext&, const Target&, uint16_t& r_value)
{
    r_value = static_cast<uint16_t>(g_properties.record_sample_size);
}

void SetRecordSampleSize(QVExecContext&, const Target&, uint16_t value)
{
    g_properties.record_sample_size = value < 9 ? 8 : 16;
}

void GetRecordRate(QVExecContext&, const Target&, double& r_value)
{
    r_value = g_properties.record_rate;
}

// A rate in kHz becomes the nearest standard rate at or above its band.
void SetRecordRate(QVExecContext&, const Target&, double value)
{
    struct Band {
        double upTo;
        double rate;
    };
    static const Band kBands[] = { { 9.5125, 8.0 }, { 11.076, 11.025 }, { 16.5885, 12.0 },
        { 22.1525, 22.05 }, { 27.1275, 24.0 }, { 38.05, 32.0 }, { 46.05, 44.1 } };
    double rate = 48.0;
    for (const Band& band : kBands) {
        if (value <= band.upTo) {
            rate = band.rate;
            break;
        }
    }
    g_properties.record_rate = rate;
}

// A four-character code, its first character in the high byte; a shorter
// code ends at its first zero byte.
template<uint32_t QVGlobalProperties::*kCode>
void GetFourCharCode(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    uint32_t code = g_properties.*kCode;
    QVNativeChar bytes[4];
    uint32_t count = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        QVNativeChar byte = static_cast<QVNativeChar>((code >> shift) & 0xFF);
        if (byte == 0) break;
        bytes[count++] = byte;
    }
    if (!QVStringCreateWithNativeChars(bytes, count, &r_value)) context.ThrowOutOfMemory();
}

// The first four characters of the text's native form.
template<uint32_t QVGlobalProperties::*kCode>
void SetFourCharCode(QVExecContext& context, const Target&, QVStringRef value)
{
    char* text = nullptr;
    if (!QVStringConvertToCString(value, &text)) {
        context.ThrowOutOfMemory();
        return;
    }
    uint32_t code = 0;
    bool ended = false;
    // Nothing past a shorter text's end is read.
    for (int index = 0; index < 4; index++) {
        if (!ended && text[index] == 0) ended = true;
        uint32_t byte = ended ? 0 : static_cast<uint8_t>(text[index]);
        code |= byte << (24 - 8 * index);
    }
    QVMemoryDeallocate(text);
    g_properties.*kCode = code;
}

// Whether a recording runs: never here, and setting it starts none.
void GetRecording(QVExecContext&, const Target&, bool& r_value)
{
    r_value = false;
}

void SetRecording(QVExecContext&, const Target&, bool) { }

void GetFontFilesInUse(
    QVExecContext& context, const Target&, uint32_t& r_count, QVStringRef*& r_paths)
{
    if (!QVEngineListFontFilesInUse(r_count, r_paths)) context.ThrowOutOfMemory();
}

// The library stacks of "start using", the newest first.
void GetStacksInUse(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    if (!QVEngineGetStacksInUse(context, r_value) && !context.HasError())
        context.ThrowOutOfMemory();
}

const QVGlobalPropertyBinding kBindings[] = {
    { kQVPropertyDefaultFolder, GetFolder<QVFilesGetDefaultFolder>, SetDefaultFolder },
    { kQVPropertyUmask, GetUmask, SetUmask },
    { kQVPropertyEngineFolder, GetFolder<QVFilesGetEngineFolder>, nullptr },
    { kQVPropertyTemporaryFolder, GetFolder<QVFilesGetTemporaryFolder>, nullptr },
    { kQVPropertyDocumentsFolder, GetFolder<QVFilesGetDocumentsFolder>, nullptr },
    { kQVPropertyDesktopFolder, GetFolder<QVFilesGetDesktopFolder>, nullptr },
    { kQVPropertyHomeFolder, GetFolder<QVFilesGetHomeFolder>, nullptr },
    { kQVPropertyFileType, GetText<QVFilesGetFileType>, SetText<QVFilesSetFileType> },
    { kQVPropertySerialControlString, GetText<QVFilesGetSerialControlString>,
        SetText<QVFilesSetSerialControlString> },
    { kQVPropertyShellCommand, GetText<QVFilesGetShellCommand>, SetText<QVFilesSetShellCommand> },
    { kQVPropertyHideConsoleWindows, GetHideConsoleWindows, SetHideConsoleWindows },
    { kQVPropertyDontUseQt, GetStoredFlag<&QVGlobalProperties::dont_use_qt>,
        SetStoredFlag<&QVGlobalProperties::dont_use_qt> },
    { kQVPropertyDontUseQtEffects, GetStoredFlag<&QVGlobalProperties::dont_use_qt_effects>,
        SetStoredFlag<&QVGlobalProperties::dont_use_qt_effects> },
    { kQVPropertyQtIdleRate, GetQtIdleRate, SetQtIdleRate },
    { kQVPropertyRecordChannels, GetRecordChannels, SetRecordChannels },
    { kQVPropertyRecordSampleSize, GetRecordSampleSize, SetRecordSampleSize },
    { kQVPropertyRecordRate, GetRecordRate, SetRecordRate },
    { kQVPropertyRecordCompression, GetFourCharCode<&QVGlobalProperties::record_compression>,
        SetFourCharCode<&QVGlobalProperties::record_compression> },
    { kQVPropertyRecordInput, GetFourCharCode<&QVGlobalProperties::record_input>,
        SetFourCharCode<&QVGlobalProperties::record_input> },
    { kQVPropertyRecording, GetRecording, SetRecording },
    { kQVPropertyFontFilesInUse, GetFontFilesInUse, nullptr },
    { kQVPropertyStacksInUse, GetStacksInUse, nullptr },
    { kQVPropertyColorDialogColors, QVDialogGetColorDialogColors, QVDialogSetColorDialogColors },
    { kQVPropertyPlayLoudness, QVMultimediaGetPlayLoudness, QVMultimediaSetPlayLoudness },
    { kQVPropertyPlayDestination, QVMultimediaGetPlayDestination, QVMultimediaSetPlayDestination },
};

} // namespace

void QVLibraryPropertiesBind()
{
    static bool s_bound = false;
    QVGlobalPropertyBindAll(kBindings, "QVLibraryProperties", s_bound);
}
