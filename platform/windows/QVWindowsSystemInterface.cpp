// Files, folders, processes and pipes, the command interpreter, the
// environment and path conversion on the Windows API.

#include "QVWindowsSystemInterface.h"

#include "QVData.h"
#include "QVGlobals.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVOpenItemTables.h"
#include "QVScreen.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVSystemServices.h"
#include "QVValue.h"
#include "QVElevatedBroker.h"
#include "QVWindowsFileStream.h"
#include "QVWindowsInternal.h"
#include "QVWindowsPipeStream.h"

#include "QVNetworkProxies.h"

#include <windows.h>

#include <new>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <string_view>
#include <time.h>
#include <vector>

namespace {

std::u16string Wide(QVStringRef string)
{
    return QVWindowsWide(string);
}

bool FromWide(const std::u16string& text, QVStringRef& r_string)
{
    return QVWindowsFromWide(text, r_string);
}

bool IsSeparator(char16_t unit)
{
    return unit == u'\\' || unit == u'/';
}

bool IsAbsolute(QVStringRef path)
{
    uint32_t length = QVStringGetLength(path);
    if (length != 0 && IsSeparator(QVStringGetCharAtIndex(path, 0))) return true;
    return length >= 3 && QVStringGetCharAtIndex(path, 1) == u':'
        && IsSeparator(QVStringGetCharAtIndex(path, 2));
}

// Seconds since 1970 of a file time.
int64_t SecondsOf(const FILETIME& time)
{
    uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    if (ticks == 0) return 0;
    return int64_t(ticks / 10000000ull) - 11644473600ll;
}

DWORD AttributesOf(QVStringRef native)
{
    return GetFileAttributesW(Wide(native).c_str());
}

// Whether something exists at the path and has any of the attribute bits
// (with none asked for: has none of the folder bit).
bool HasAttributes(QVStringRef native, DWORD bits)
{
    DWORD attributes = AttributesOf(native);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return bits == 0 ? (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 : (attributes & bits) != 0;
}

// A device path whose name starts with "COM" (any case).
bool IsSerialPort(std::u16string_view path)
{
    if (path.size() < 7) return false;
    for (size_t index = 0; index < 3; index++) {
        char16_t unit = path[4 + index];
        if (unit >= u'a' && unit <= u'z') unit = char16_t(unit - u'a' + u'A');
        if (unit != u"COM"[index]) return false;
    }
    return true;
}

// The serial port takes the scripts' set-up, writes that give up after two
// seconds and reads that answer at once; a refusal says which step failed.
constexpr DWORD kSerialWriteTimeout = 2000;
constexpr const char* kDefaultSerialControl = "baud=9600 parity=N data=8 stop=1";

bool ConfigureSerialPort(HANDLE port)
{
    DCB state = {};
    state.DCBlength = sizeof state;
    std::u16string settings = g_properties.serial_control_string != nullptr
        ? Wide(g_properties.serial_control_string)
        : std::u16string(kDefaultSerialControl, kDefaultSerialControl + strlen(kDefaultSerialControl));
    if (!GetCommState(port, &state) || !BuildCommDCBW(settings.c_str(), &state)
        || !SetCommState(port, &state)) {
        QVServicesSetResultCString("SetCommState error");
        return false;
    }
    COMMTIMEOUTS timeouts = {};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = kSerialWriteTimeout;
    if (!SetCommTimeouts(port, &timeouts)) {
        QVServicesSetResultCString("SetCommTimeouts error");
        return false;
    }
    return true;
}

QVByteStream* OpenHandle(QVStringRef native, uint32_t mode)
{
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case kQVOpenModeWrite:
        access = GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        break;
    case kQVOpenModeUpdate:
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        break;
    case kQVOpenModeAppend:
        access = GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        break;
    case kQVOpenModeCreateNew:
        access = GENERIC_WRITE;
        disposition = CREATE_NEW;
        break;
    default:
        break;
    }
    QVWindowsWideText path(native);
    // A device must exist and is not shared.
    bool device = path.view().substr(0, 4) == u"\\\\.\\";
    HANDLE file = CreateFileW(path.c_str(), access, device ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, device ? OPEN_EXISTING : disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    if (device && IsSerialPort(path.view()) && !ConfigureSerialPort(file)) {
        CloseHandle(file);
        return nullptr;
    }
    return QVWindowsFileStream::Create(file, !device && GetFileType(file) == FILE_TYPE_DISK);
}

// Processes start through the elevated broker from this version on (6.0);
// before it they start as any other.
constexpr uint32_t kQVWindowsVersionWithElevation = 0x0600;

// The shell's output is read in chunks of this size; an empty pipe of a
// command still running is looked at again after this long.
constexpr DWORD kShellReadChunk = 16384;
constexpr DWORD kShellPollMilliseconds = 100;

struct ChildPipes {
    HANDLE child_input = nullptr; // the child's standard input (read end)
    HANDLE parent_output = nullptr; // what the engine writes to it
    HANDLE parent_input = nullptr; // what the engine reads from the child
    HANDLE child_output = nullptr; // the child's standard output and error

    ~ChildPipes()
    {
        for (HANDLE handle : { child_input, parent_output, parent_input, child_output })
            if (handle != nullptr) CloseHandle(handle);
    }
};

// Starts the command line with its standard handles on the pipes that the
// mode asks for; closes the child's ends in this process.
bool Launch(const std::u16string& command_line, bool reads, bool writes, ChildPipes& pipes,
    PROCESS_INFORMATION& r_information)
{
    if (reads && !CreatePipe(&pipes.parent_input, &pipes.child_output, nullptr, 0)) return false;
    if (writes && !CreatePipe(&pipes.child_input, &pipes.parent_output, nullptr, 0)) return false;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = pipes.child_input;
    startup.hStdOutput = pipes.child_output;
    startup.hStdError = pipes.child_output;
    std::u16string line = command_line;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
            nullptr, &startup, &r_information))
        return false;
    if (pipes.child_input != nullptr) {
        CloseHandle(pipes.child_input);
        pipes.child_input = nullptr;
    }
    if (pipes.child_output != nullptr) {
        CloseHandle(pipes.child_output);
        pipes.child_output = nullptr;
    }
    return true;
}

constexpr const char* kInternetSettings
    = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";

// A value of the user's Internet settings, or null.
QVValueRef InternetSetting(QVWindowsSystemInterface& services, const char* name)
{
    QVStringRef key = nullptr;
    if (!QVStringFormat(&key, "%s%s", kInternetSettings, name)) return nullptr;
    QVValueRef value = nullptr;
    QVStringRef type = nullptr;
    QVStringRef error = nullptr;
    bool queried = services.QueryRegistry(key, value, type, error);
    QVValueRelease(key);
    if (type != nullptr) QVValueRelease(type);
    if (error != nullptr) QVValueRelease(error);
    if (queried && error == nullptr) return value;
    if (value != nullptr) QVValueRelease(value);
    return nullptr;
}

// A text that reads as the number 1, or the DWORD 1 the system stores.
bool IsOne(QVValueRef value)
{
    if (QVValueGetTypeCode(value) == kQVValueTypeCodeString) {
        std::u16string wide = QVWindowsWide(static_cast<QVStringRef>(value));
        std::string text(wide.begin(), wide.end());
        char* end = nullptr;
        double number = strtod(text.c_str(), &end);
        return !text.empty() && end != nullptr && *end == 0 && number == 1;
    }
    if (QVValueGetTypeCode(value) != kQVValueTypeCodeData) return false;
    auto data = static_cast<QVDataRef>(value);
    const uint8_t* bytes = QVDataGetBytePtr(data);
    return QVDataGetLength(data) == 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0
        && bytes[3] == 0;
}

// The engine's HTTP proxy starts as the user's Internet proxy, when one is
// enabled.
void LoadHttpProxy(QVWindowsSystemInterface& services)
{
    QVValueRef enabled = InternetSetting(services, "ProxyEnable");
    if (enabled == nullptr) return;
    bool on = IsOne(enabled);
    QVValueRelease(enabled);
    if (!on) return;
    QVValueRef server = InternetSetting(services, "ProxyServer");
    if (server == nullptr) return;
    if (QVValueGetTypeCode(server) == kQVValueTypeCodeString
        && QVStringGetLength(static_cast<QVStringRef>(server)) != 0)
        QVNetworkSetHttpProxy(static_cast<QVStringRef>(server));
    QVValueRelease(server);
}

} // namespace

QVSystemInterface* QVCreateSystemInterface()
{
    return new (std::nothrow) QVWindowsSystemInterface();
}

bool QVWindowsSystemInterface::Initialize()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version))
        QVWindowsOSVersion = ((version.dwMajorVersion & 0xFF) << 8) | (version.dwMinorVersion & 0xFF);
    LoadHttpProxy(*this);
    return true;
}

void QVWindowsSystemInterface::Finalize()
{
    KillAllProcesses();
    if (m_alarm_timer != 0) timeKillEvent(m_alarm_timer);
    m_alarm_timer = 0;
}

uint32_t QVWindowsSystemInterface::GetSystemError()
{
    return GetLastError();
}

double QVWindowsSystemInterface::GetCurrentTime()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void QVWindowsSystemInterface::Sleep(double seconds)
{
    if (seconds > 0) ::Sleep(DWORD(seconds * 1000));
}

uint32_t QVWindowsSystemInterface::GetProcessId()
{
    return GetCurrentProcessId();
}

bool QVWindowsSystemInterface::GetEnv(QVStringRef name, QVStringRef& r_value)
{
    std::u16string key = Wide(name);
    DWORD needed = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (needed == 0) return false;
    std::u16string value(needed, u'\0');
    DWORD length = GetEnvironmentVariableW(key.c_str(), value.data(), needed);
    if (length >= needed) return false;
    value.resize(length);
    return FromWide(value, r_value);
}

bool QVWindowsSystemInterface::SetEnv(QVStringRef name, QVStringRef value)
{
    std::u16string key = Wide(name);
    if (value == nullptr) return SetEnvironmentVariableW(key.c_str(), nullptr) != FALSE;
    return SetEnvironmentVariableW(key.c_str(), Wide(value).c_str()) != FALSE;
}

bool QVWindowsSystemInterface::PathToNative(QVStringRef path, QVStringRef& r_native)
{
    return QVWindowsReplaceSeparator(path, u'/', u'\\', r_native);
}

bool QVWindowsSystemInterface::AbsolutePathToNative(QVStringRef path, QVStringRef& r_native)
{
    // A path with no backslash comes back from its native form unchanged,
    // and an absolute one resolves to itself.
    uint32_t found = 0;
    if (!IsAbsolute(path) || QVStringFirstIndexOfChar(path, u'\\', 0, kQVStringCompareExact, &found))
        return false;
    return PathToNative(path, r_native);
}

bool QVWindowsSystemInterface::PathFromNative(QVStringRef native, QVStringRef& r_path)
{
    return QVWindowsReplaceSeparator(native, u'\\', u'/', r_path);
}

bool QVWindowsSystemInterface::ResolvePath(QVStringRef native, QVStringRef& r_resolved)
{
    if (native != nullptr && IsAbsolute(native)) return QVStringCopy(native, &r_resolved);
    std::u16string path = Wide(native);
    QVStringRef folder = nullptr;
    if (!GetCurrentFolder(folder)) return false;
    std::u16string resolved = Wide(folder);
    QVValueRelease(folder);
    if (!resolved.empty() && !IsSeparator(resolved.back()) && !path.empty())
        resolved.push_back(u'\\');
    resolved += path;
    return FromWide(resolved, r_resolved);
}

bool QVWindowsSystemInterface::GetTemporaryFileName(QVStringRef& r_native)
{
    WCHAR folder[MAX_PATH];
    WCHAR name[MAX_PATH];
    if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, u"tmp", 0, name) == 0)
        return false;
    return FromWide(name, r_native);
}

QVByteStream* QVWindowsSystemInterface::OpenFile(QVStringRef native, uint32_t mode, bool)
{
    // Mapping is only an optimisation of reading; buffered reads serve as well.
    return OpenHandle(native, mode);
}

QVByteStream* QVWindowsSystemInterface::OpenDevice(QVStringRef native, uint32_t mode)
{
    return OpenHandle(native, mode);
}

bool QVWindowsSystemInterface::DeleteFile(QVStringRef native)
{
    return DeleteFileW(Wide(native).c_str()) != FALSE;
}

bool QVWindowsSystemInterface::RenameFileOrFolder(QVStringRef old_native, QVStringRef new_native)
{
    // Without MOVEFILE_REPLACE_EXISTING: an existing target makes it fail.
    return MoveFileExW(Wide(old_native).c_str(), Wide(new_native).c_str(),
               MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)
        != FALSE;
}

bool QVWindowsSystemInterface::BackupFile(QVStringRef old_native, QVStringRef new_native)
{
    return MoveFileExW(Wide(old_native).c_str(), Wide(new_native).c_str(),
               MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)
        != FALSE;
}

bool QVWindowsSystemInterface::UnbackupFile(QVStringRef old_native, QVStringRef new_native)
{
    DeleteFileW(Wide(new_native).c_str());
    // Without MOVEFILE_REPLACE_EXISTING: an existing target makes it fail.
    return MoveFileExW(Wide(old_native).c_str(), Wide(new_native).c_str(),
               MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)
        != FALSE;
}

bool QVWindowsSystemInterface::CreateFolder(QVStringRef native)
{
    return CreateDirectoryW(Wide(native).c_str(), nullptr) != FALSE;
}

bool QVWindowsSystemInterface::DeleteFolder(QVStringRef native)
{
    return RemoveDirectoryW(Wide(native).c_str()) != FALSE;
}

bool QVWindowsSystemInterface::SetCurrentFolder(QVStringRef native)
{
    return SetCurrentDirectoryW(Wide(native).c_str()) != FALSE;
}

bool QVWindowsSystemInterface::GetCurrentFolder(QVStringRef& r_native)
{
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return false;
    std::u16string folder(needed, u'\0');
    DWORD length = GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed) return false;
    folder.resize(length);
    return FromWide(folder, r_native);
}

bool QVWindowsSystemInterface::FileExists(QVStringRef native)
{
    return HasAttributes(native, 0);
}

bool QVWindowsSystemInterface::FolderExists(QVStringRef native)
{
    return HasAttributes(native, FILE_ATTRIBUTE_DIRECTORY);
}

bool QVWindowsSystemInterface::FileIsUnwritable(QVStringRef native)
{
    return HasAttributes(native, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
}

bool QVWindowsSystemInterface::ChangePermissions(QVStringRef, uint16_t)
{
    // The platform keeps no POSIX permissions.
    return true;
}

bool QVWindowsSystemInterface::ListFolderEntries(
    QVStringRef native_folder, QVSystemFolderEntryCallback callback, void* context)
{
    std::u16string pattern = Wide(native_folder);
    if (!pattern.empty() && !IsSeparator(pattern.back())) pattern.push_back(u'\\');
    pattern += u"*";
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool going = true;
    do {
        std::u16string name(data.cFileName);
        if (name == u".") continue;
        QVStringRef string = nullptr;
        if (!FromWide(name, string)) {
            going = false;
            break;
        }
        QVSystemFolderEntry entry;
        entry.name = string;
        entry.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.data_size = int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
        entry.creation_time = SecondsOf(data.ftCreationTime);
        entry.modification_time = SecondsOf(data.ftLastWriteTime);
        entry.access_time = SecondsOf(data.ftLastAccessTime);
        // Read-only files lose the write bits; the platform has no others.
        entry.permissions = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0555 : 0777;
        going = callback(context, entry);
        QVValueRelease(string);
    } while (going && FindNextFileW(find, &data));
    FindClose(find);
    return going;
}

QVShellOutcome QVWindowsSystemInterface::Shell(
    QVStringRef command, QVDataRef& r_output, int& r_exit_code)
{
    ChildPipes pipes;
    PROCESS_INFORMATION information = {};
    // The command goes to the interpreter as it is, in one pair of quotes;
    // its input is a pipe closed at once, so it reads an empty input rather
    // than the engine's own.
    std::u16string line = Wide(QVServicesGetShellCommand()) + u" /C \"" + Wide(command) + u"\"";
    if (!Launch(line, true, true, pipes, information)) return QVShellOutcome::Failed;
    CloseHandle(pipes.parent_output);
    pipes.parent_output = nullptr;
    QVDataRef output = nullptr;
    if (!QVDataCreateMutable(0, &output)) {
        TerminateProcess(information.hProcess, 1);
        CloseHandle(information.hProcess);
        return QVShellOutcome::Failed;
    }
    // The output is collected while the command runs. Once the pipe is empty
    // and the command has ended the collection stops, also when a program
    // the command left running still holds the pipe open.
    // The user's abort key, checked between the waits, stops the command.
    uint8_t buffer[kShellReadChunk];
    bool complete = true;
    bool interrupted = false;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipes.parent_input, nullptr, 0, nullptr, &available, nullptr)) break;
        if (available == 0) {
            if (WaitForSingleObject(information.hProcess, 0) == WAIT_TIMEOUT) {
                QVScreen* screen = QVScreenGet();
                if (screen != nullptr && screen->CheckAbortKey()) {
                    TerminateProcess(information.hProcess, 1);
                    interrupted = true;
                    break;
                }
                ::Sleep(kShellPollMilliseconds); // the platform's, not the services' own
                continue;
            }
            // Everything it wrote before it ended is in the pipe by now.
            if (!PeekNamedPipe(pipes.parent_input, nullptr, 0, nullptr, &available, nullptr)
                || available == 0)
                break;
        }
        DWORD got = 0;
        DWORD wanted = available < sizeof buffer ? available : DWORD(sizeof buffer);
        if (!ReadFile(pipes.parent_input, buffer, wanted, &got, nullptr) || got == 0) break;
        complete = complete && QVDataAppendBytes(output, buffer, got);
    }
    WaitForSingleObject(information.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(information.hProcess, &code);
    CloseHandle(information.hProcess);
    if (interrupted || !complete) {
        QVValueRelease(output);
        return interrupted ? QVShellOutcome::Interrupted : QVShellOutcome::Failed;
    }
    r_exit_code = int(code);
    return QVDataCopyAndRelease(output, &r_output) ? QVShellOutcome::Done : QVShellOutcome::Failed;
}

bool QVWindowsSystemInterface::StartProcess(
    QVNameRef command, QVStringRef document, uint32_t mode, bool elevated)
{
    std::u16string line = Wide(QVNameGetString(command));
    if (document != nullptr && !QVStringIsEmpty(document))
        line += u" " + QVWindowsQuoteArgument(Wide(document));
    bool reads = mode == kQVProcessModeRead || mode == kQVProcessModeUpdate;
    bool writes = mode == kQVProcessModeWrite || mode == kQVProcessModeUpdate;
    ChildPipes pipes;
    PROCESS_INFORMATION information = {};
    if (elevated && QVWindowsOSVersion >= kQVWindowsVersionWithElevation) {
        // The broker starts it with both pipes; the ends the mode does not
        // keep are closed.
        bool denied = false;
        if (!QVWin32LaunchElevatedSlave(line.c_str(), pipes.parent_output, pipes.parent_input,
                information.hProcess, information.dwProcessId, denied)) {
            SetErrno(int(GetLastError()));
            QVServicesSetResultCString(denied ? "access denied" : "not opened");
            return false;
        }
        if (!reads) {
            CloseHandle(pipes.parent_input);
            pipes.parent_input = nullptr;
        }
        if (!writes) {
            CloseHandle(pipes.parent_output);
            pipes.parent_output = nullptr;
        }
    } else if (!Launch(line, reads, writes, pipes, information)) {
        return false;
    }
    QVByteStream* input = nullptr;
    QVByteStream* output = nullptr;
    // An update process gets one stream for each pipe, so that closing its
    // input (the end-of-transmission write) leaves its output readable.
    if (mode == kQVProcessModeUpdate) {
        input = QVWindowsPipeStream::Create(pipes.parent_input, nullptr);
        output = QVWindowsPipeStream::Create(nullptr, pipes.parent_output);
        pipes.parent_input = pipes.parent_output = nullptr;
    } else if (reads) {
        input = QVWindowsPipeStream::Create(pipes.parent_input, nullptr);
        pipes.parent_input = nullptr;
    } else if (writes) {
        output = QVWindowsPipeStream::Create(nullptr, pipes.parent_output);
        pipes.parent_output = nullptr;
    }
    QVOpenFileEntry entry = {};
    entry.name = QVValueRetain(command);
    entry.mode = mode;
    entry.encoding = 1;
    entry.input_stream = input;
    entry.output_stream = output;
    entry.process_id = information.dwProcessId;
    entry.process_handle = information.hProcess;
    entry.exit_status = 0;
    if ((reads && input == nullptr) || (writes && output == nullptr)
        || !QVOpenItemTableAppend(QVOpenProcesses, entry)) {
        TerminateProcess(information.hProcess, 1);
        CloseHandle(information.hProcess);
        QVValueRelease(entry.name);
        if (input != nullptr) input->Close();
        if (output != nullptr && output != input) output->Close();
        return false;
    }
    return true;
}

void QVWindowsSystemInterface::CheckProcesses()
{
    for (uint32_t index = 0; index < QVOpenProcesses.count; index++) {
        QVOpenFileEntry& entry = QVOpenProcesses.entries[index];
        if (entry.process_id == 0 || entry.process_handle == nullptr) continue;
        DWORD code = 0;
        if (!GetExitCodeProcess(entry.process_handle, &code) || code == DWORD(STILL_ACTIVE))
            continue;
        entry.exit_status = int32_t(code);
        bool drained = entry.input_stream == nullptr
            || QVByteStreamTell(entry.input_stream) == QVByteStreamGetSize(entry.input_stream);
        if (drained) {
            CloseHandle(entry.process_handle);
            entry.process_handle = nullptr;
            entry.process_id = 0;
        }
    }
}

void QVWindowsSystemInterface::CloseProcess(uint32_t index)
{
    if (index >= QVOpenProcesses.count) return;
    QVOpenFileEntry& entry = QVOpenProcesses.entries[index];
    // Closing the engine's end of the child's input lets it see the end of its data.
    if (entry.output_stream != nullptr && entry.output_stream != entry.input_stream) {
        QVByteStreamClose(&entry.output_stream);
        entry.output_stream = nullptr;
    }
}

bool QVWindowsSystemInterface::KillProcess(uint32_t process_id, int)
{
    for (uint32_t index = 0; index < QVOpenProcesses.count; index++) {
        QVOpenFileEntry& entry = QVOpenProcesses.entries[index];
        if (entry.process_id != process_id || entry.process_handle == nullptr) continue;
        bool killed = TerminateProcess(entry.process_handle, 1) != FALSE;
        CheckProcesses();
        return killed;
    }
    return false;
}

void QVWindowsSystemInterface::KillAllProcesses()
{
    while (QVOpenProcesses.count != 0) {
        QVOpenFileEntry& entry = QVOpenProcesses.entries[QVOpenProcesses.count - 1];
        if (entry.process_handle != nullptr) {
            TerminateProcess(entry.process_handle, 1);
            CloseHandle(entry.process_handle);
            entry.process_handle = nullptr;
        }
        QVOpenItemTableRemoveAt(QVOpenProcesses, QVOpenProcesses.count - 1);
    }
}
