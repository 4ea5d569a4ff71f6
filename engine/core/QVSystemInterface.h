// The system-services interface: the one object through which the engine
// reaches files, folders, processes, the environment and path conversion.
// Paths passed to it are native; the free functions of QVSystemServices.h
// resolve and convert engine paths around each call.
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"

#include <stdint.h>

struct QVOpenFileEntry;

// Open modes of files.
enum : uint32_t {
    kQVOpenModeRead = 0,
    kQVOpenModeWrite = 1,
    kQVOpenModeUpdate = 2,
    kQVOpenModeAppend = 3,
    // Writing a file that must not exist yet (nor a link of its name).
    kQVOpenModeCreateNew = 4,
};

// Open modes of processes.
enum : uint32_t {
    kQVProcessModeRead = 0,
    kQVProcessModeWrite = 1,
    kQVProcessModeUpdate = 2,
    kQVProcessModeNeutral = 3,
};

// One entry of a folder listing; the name is lent for the callback's time.
struct QVSystemFolderEntry {
    QVStringRef name;
    bool is_folder;
    int64_t data_size;
    int64_t creation_time; // seconds since 1970
    int64_t modification_time;
    int64_t access_time;
    uint32_t permissions; // POSIX-style bits, 0777 at most
};
// Answers false to stop the listing.
typedef bool (*QVSystemFolderEntryCallback)(void* context, const QVSystemFolderEntry& entry);

// The texts of the user's locale settings that dates are read and written
// with. The names count from an item's first: the weekdays from Monday (0)
// to Sunday (6), the months from January (0) to December (11).
enum class QVLocaleText : uint8_t {
    DayName,
    ShortDayName,
    MonthName,
    ShortMonthName,
    ShortDatePicture,
    LongDatePicture,
    TimePicture,
    // The time format where the system has no short one of its own.
    ShortTimePicture,
    MorningDesignator,
    EveningDesignator,
};

// How a shell command ended.
enum class QVShellOutcome : uint8_t { Done, Failed, Interrupted };

// The optional interface that QueryInterface(1) answers: multimedia
// command strings, the registry and the time base. The registry operations
// answer true also when they report a problem through r_error (a new
// string, null on success); false only when memory runs out or a value
// cannot be represented.
class QVSystemInterfaceExtension {
public:
    virtual ~QVSystemInterfaceExtension() = default;

    // r_result is the reply, or with r_error set the error's text.
    virtual bool MultimediaCommand(QVStringRef command, QVStringRef& r_result, bool& r_error) = 0;
    // r_value is a string or data value and r_type a type name, both null
    // for an empty value.
    virtual bool QueryRegistry(
        QVStringRef key, QVValueRef& r_value, QVStringRef& r_type, QVStringRef& r_error)
        = 0;
    virtual bool SetRegistry(QVStringRef key, QVValueRef value, uint32_t type, QVStringRef& r_error)
        = 0;
    virtual bool DeleteRegistry(QVStringRef key, QVStringRef& r_error) = 0;
    virtual bool ListRegistry(QVStringRef key, QVStringRef& r_list, QVStringRef& r_error) = 0;
    virtual void ResetTimeBase() = 0;
};

// Identifiers of the optional interfaces.
enum : int32_t {
    kQVSystemExtensionHost = 0, // resource forks, file types, inter-application events
    kQVSystemExtensionWindows = 1,
};

class QVSystemInterface {
public:
    virtual ~QVSystemInterface() = default;

    virtual bool Initialize() = 0;
    virtual void Finalize() = 0;

    // The optional interface of that identifier, or null when the platform
    // lacks it. Only kQVSystemExtensionWindows answers one.
    virtual QVSystemInterfaceExtension* QueryInterface(int32_t) { return nullptr; }

    virtual void SetErrno(int error_number) = 0;
    virtual int GetErrno() = 0;
    virtual uint32_t GetSystemError() = 0;
    virtual double GetCurrentTime() = 0;
    // Non-zero starts a periodic timer that sets QVcheckkeys (unless one
    // runs already); 0 stops it. Nothing without a user interface.
    virtual void Alarm(double seconds) = 0;
    virtual void Sleep(double seconds) = 0;
    virtual uint32_t GetProcessId() = 0;

    // The system version as "NT major.minor".
    virtual bool GetVersion(QVStringRef& r_version) = 0;
    // The processor's name as a name (lent), and the same text as a string.
    virtual QVNameRef GetProcessor() = 0;
    virtual bool GetMachine(QVStringRef& r_machine) = 0;
    // "host:executable path"; "unknown" when the socket layer cannot start.
    virtual bool GetAddress(QVStringRef& r_address) = 0;
    // Bytes free on the current folder's drive.
    virtual double GetFreeDiskSpace() = 0;
    // The drivers' names (none on this platform: the empty string).
    virtual bool GetDevices(QVStringRef& r_devices) = 0;
    // The drives, one a line ("C:", "D:", ...), no trailing line feed.
    virtual bool GetDrives(QVStringRef& r_drives) = 0;
    // The DNS servers' addresses, one a line.
    virtual bool GetDnsServers(QVStringRef& r_servers) = 0;

    // Converts text between two engine charsets (17 is UTF-16 in host
    // order): from UTF-16 it encodes into the other charset's code page,
    // into UTF-16 it decodes from the other charset's code page. A null
    // output only measures. Answers the output's byte count (0 when the
    // conversion fails or the output is too small).
    virtual uint32_t TextConvert(const void* input, uint32_t input_length, void* output,
        uint32_t output_capacity, uint32_t source_charset, uint32_t destination_charset)
        = 0;
    // Decodes bytes of an encoding number (0x10000 + a code page, or from
    // 1024 the Mac code pages from 10000 up) into UTF-16. Numbers below 1024
    // and empty input convert nothing and answer true. When the capacity
    // (in bytes) is too small, r_length is the byte count needed and the
    // answer false.
    virtual bool TextConvertToUnicode(uint32_t encoding, const void* input, uint32_t input_length,
        void* output, uint32_t output_capacity, uint32_t& r_length)
        = 0;

    // Runs a script of an installed scripting language; its value becomes
    // the result, else "alternate language not found" or "execution error".
    virtual void DoAlternateLanguage(QVStringRef script, QVStringRef language) = 0;
    // The installed scripting languages, one a line.
    virtual bool GetAlternateLanguages(QVStringRef& r_languages) = 0;

    // One text of the user's locale settings (index counts the names of a
    // name item); false when the system cannot read it.
    virtual bool GetLocaleText(QVLocaleText item, uint32_t index, QVStringRef& r_text) = 0;

    // A missing variable answers false.
    virtual bool GetEnv(QVStringRef name, QVStringRef& r_value) = 0;
    // A null value removes the variable.
    virtual bool SetEnv(QVStringRef name, QVStringRef value) = 0;

    virtual bool PathToNative(QVStringRef path, QVStringRef& r_native) = 0;
    virtual bool PathFromNative(QVStringRef native, QVStringRef& r_path) = 0;
    // An absolute native path; relative paths count from the current folder.
    virtual bool ResolvePath(QVStringRef native, QVStringRef& r_resolved) = 0;
    // The native form of an engine path that is already normal, when the
    // system knows it is absolute as it stands and converts to and from its
    // native form unchanged: the path every file operation opens, made in
    // one conversion. False for any other path, which is resolved and
    // normalized step by step.
    virtual bool AbsolutePathToNative(QVStringRef, QVStringRef&) { return false; }
    virtual bool GetTemporaryFileName(QVStringRef& r_native) = 0;

    virtual QVByteStream* OpenFile(QVStringRef native, uint32_t mode, bool map) = 0;
    virtual QVByteStream* OpenDevice(QVStringRef native, uint32_t mode) = 0;
    virtual bool DeleteFile(QVStringRef native) = 0;
    virtual bool RenameFileOrFolder(QVStringRef old_native, QVStringRef new_native) = 0;
    virtual bool BackupFile(QVStringRef old_native, QVStringRef new_native) = 0;
    virtual bool UnbackupFile(QVStringRef old_native, QVStringRef new_native) = 0;
    virtual bool CreateFolder(QVStringRef native) = 0;
    virtual bool DeleteFolder(QVStringRef native) = 0;
    virtual bool SetCurrentFolder(QVStringRef native) = 0;
    virtual bool GetCurrentFolder(QVStringRef& r_native) = 0;
    virtual bool FileExists(QVStringRef native) = 0;
    virtual bool FolderExists(QVStringRef native) = 0;
    virtual bool FileIsUnwritable(QVStringRef native) = 0;
    virtual bool ChangePermissions(QVStringRef native, uint16_t mode) = 0;
    // Sets the file-creation mask and answers the previous one.
    virtual int32_t UMask(int32_t mask) = 0;
    // A native folder path for a standard folder name; an unknown name
    // answers the empty string and true.
    virtual bool GetStandardFolder(QVNameRef name, QVStringRef& r_native) = 0;
    virtual bool LongFilePath(QVStringRef native, QVStringRef& r_native) = 0;
    virtual bool ShortFilePath(QVStringRef native, QVStringRef& r_native) = 0;
    virtual bool CreateAlias(QVStringRef target_native, QVStringRef alias_native) = 0;
    // The alias's target in engine form; "can't get" in the result on failure.
    virtual bool ResolveAlias(QVStringRef alias_native, QVStringRef& r_target) = 0;
    virtual bool ListFolderEntries(
        QVStringRef native_folder, QVSystemFolderEntryCallback callback, void* context)
        = 0;

    // Runs the command through the command interpreter ("/C"), collecting
    // everything it writes and its exit code. Failed when it cannot be run;
    // Interrupted when the user's abort key stopped it (the command is
    // terminated and its output dropped).
    virtual QVShellOutcome Shell(QVStringRef command, QVDataRef& r_output, int& r_exit_code) = 0;
    // Starts a process with pipes for the mode and adds it to the open-process table.
    virtual bool StartProcess(QVNameRef command, QVStringRef document, uint32_t mode, bool elevated)
        = 0;
    // Clears the process id of every ended process whose output pipe is empty.
    virtual void CheckProcesses() = 0;
    virtual void CloseProcess(uint32_t index) = 0;
    virtual bool KillProcess(uint32_t process_id, int signal) = 0;
    virtual void KillAllProcesses() = 0;

    // Open with the associated program; the result is cleared on success,
    // else given a message.
    virtual void LaunchDocument(QVStringRef document) = 0;
    virtual void LaunchUrl(QVStringRef url) = 0;
    // Waits up to the time for the descriptor to become readable.
    virtual bool Poll(double seconds, int descriptor) = 0;
    virtual bool IsInteractiveConsole(int descriptor) = 0;
};

// The platform's services object: the platform layer installs its factory at
// start-up (QVPlatformInstall); the first use of the services makes the
// object. Without a factory the services fail to initialise.
typedef QVSystemInterface* (*QVSystemInterfaceFactory)();
void QVSystemInterfaceSetFactory(QVSystemInterfaceFactory factory);
