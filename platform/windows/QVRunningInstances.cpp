// Running instances over the Windows file, process and window calls. Paths
// are whole native paths: the process's current folder is never changed,
// since other threads may be resolving relative paths meanwhile.

#include "QVRunningInstances.h"

#include "QVMessageDigest.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <shellapi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Null means that this process is not registered. The handle stays open from
// QVRunningInstanceWriteFile to QVRunningInstanceRemoveFile; closing it earlier would let another
// start delete the file as stale.
HANDLE s_instance_file = nullptr;
std::u16string s_instance_path;
bool s_exit_handler_registered = false;

uint32_t WordAt(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16
        | uint32_t(bytes[3]) << 24;
}

void PutWord(uint8_t* bytes, uint32_t word)
{
    for (int index = 0; index < 4; index++)
        bytes[index] = uint8_t(word >> (8 * index));
}

std::u16string Ascii(const char* text)
{
    std::u16string wide;
    for (; *text != 0; text++)
        wide += char16_t(static_cast<unsigned char>(*text));
    return wide;
}

// "._" and the eight words of the identity and key digest in hex, then the
// process id or the wildcard.
std::u16string NameOf(const QVInstanceRecord& record, bool any_process)
{
    // The longest name is 2 + 64 + 13 characters and a closing zero, 80 in all, so it fits and
    // snprintf does not cut it.
    char name[96];
    int length = snprintf(name, sizeof name, "._");
    // Words 0 to 7 are bytes 0 to 31. The time at byte 32 stays out of the name, or the search
    // pattern could not match instances started at another moment.
    for (int word = 0; word < 8; word++)
        length += snprintf(name + length, sizeof name - size_t(length), "%08x", WordAt(record.bytes + 4 * word));
    if (any_process)
        snprintf(name + length, sizeof name - size_t(length), "_????????.pid");
    else
        snprintf(name + length, sizeof name - size_t(length), "_%08x.pid", WordAt(record.bytes + 36));
    return Ascii(name);
}

std::u16string Joined(const std::u16string& folder, const std::u16string& name)
{
    if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) return folder + name;
    return folder + u"\\" + name;
}

void Md5Of(const void* bytes, uint32_t length, uint8_t* r_digest)
{
    QVMd5Digest(bytes, length, r_digest);
}

// The text after the program's name on the command line (and the blanks
// that follow it).
std::u16string CommandArguments()
{
    const char16_t* line = GetCommandLineW();
    if (line == nullptr) return std::u16string();
    const char16_t* at = line;
    // A quoted name may hold blanks and ends at the next quote; an unquoted one ends at the first
    // blank. So "C:\My App\a.exe" -x leaves -x, and a line with the name alone leaves an empty
    // string.
    if (*at == u'"') {
        for (at++; *at != 0 && *at != u'"'; at++) { }
        if (*at == u'"') at++;
    } else {
        for (; *at != 0 && *at != u' ' && *at != u'\t'; at++) { }
    }
    while (*at == u' ' || *at == u'\t')
        at++;
    return std::u16string(at);
}

void RemoveAtExit()
{
    QVRunningInstanceRemoveFile();
}

} // namespace

std::u16string QVWin32GetSpecialFolderPath(int folder)
{
    WCHAR path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, folder, nullptr, 0, path) != S_OK) return std::u16string();
    return std::u16string(path);
}

std::u16string QVRunningInstanceFolder()
{
    std::u16string folder = QVWin32GetSpecialFolderPath(CSIDL_LOCAL_APPDATA);
    if (folder.empty()) folder = QVWin32GetSpecialFolderPath(CSIDL_APPDATA);
    if (folder.empty()) return folder;
    return Joined(folder, u"._Tarnwick_.");
}

std::u16string QVRunningInstanceFileName(const QVInstanceRecord& record)
{
    return NameOf(record, false);
}

bool QVCreateFolderPath(const std::u16string& path)
{
    // Each pass takes the path up to the next separator, and the last one, where end is npos,
    // takes it whole: "C:\A\B" gives "C:", "C:\A" and "C:\A\B". The search starts at index 1, so a
    // leading separator does not end an empty level.
    for (size_t end = 0; end != std::u16string::npos;) {
        end = path.find_first_of(u"\\/", end + 1);
        std::u16string level = path.substr(0, end);
        // A drive ("C:") or the root needs no making.
        if (level.empty() || (level.size() == 2 && level[1] == u':')) continue;
        DWORD attributes = GetFileAttributesW(level.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        if (!CreateDirectoryW(level.c_str(), nullptr)) return false;
    }
    return true;
}

bool QVRunningInstanceMakeRecord(QVInstanceRecord& r_record, QVStringRef key)
{
    memset(&r_record, 0, sizeof r_record);
    WCHAR program[4096];
    DWORD length = GetModuleFileNameW(nullptr, program, 4096);
    if (length == 0 || length >= 4096) return false;
    HANDLE file = CreateFileW(program, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION information = {};
    bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (known) {
        // Volume serial number and file index name the file rather than its path, so two paths to
        // one executable give the same identity. The fourth word fills up the 16 bytes that an MD5
        // digest takes in the other branch.
        PutWord(r_record.bytes, information.dwVolumeSerialNumber);
        PutWord(r_record.bytes + 4, information.nFileIndexHigh);
        PutWord(r_record.bytes + 8, information.nFileIndexLow);
        PutWord(r_record.bytes + 12, 0);
    } else {
        // Without the file's identity its path stands for it.
        std::u16string path(program, length);
        QVNativeChar* bytes = nullptr;
        uint32_t count = 0;
        QVStringRef text = nullptr;
        if (QVStringCreateWithChars(path.data(), uint32_t(path.size()), &text)
            && QVStringConvertToNative(text, &bytes, &count)) {
            Md5Of(bytes, count, r_record.bytes);
            QVMemoryDeallocate(bytes);
        }
        if (text != nullptr) QVValueRelease(text);
    }
    QVNativeChar* native = nullptr;
    uint32_t count = 0;
    if (key != nullptr && QVStringConvertToNative(key, &native, &count)) {
        Md5Of(native, count, r_record.bytes + 16);
        QVMemoryDeallocate(native);
    } else {
        // A null key, or one that cannot be converted, takes the digest of no bytes, so starts
        // without a key still find each other.
        Md5Of("", 0, r_record.bytes + 16);
    }
    PutWord(r_record.bytes + 32, timeGetTime());
    PutWord(r_record.bytes + 36, GetCurrentProcessId());
    // No window of this engine can be reached from another process yet.
    PutWord(r_record.bytes + 40, 0);
    PutWord(r_record.bytes + 44, 0);
    return true;
}

bool QVRunningInstanceFindOthers(
    const std::u16string& folder, const QVInstanceRecord& record, std::vector<QVInstanceRecord>& r_others)
{
    r_others.clear();
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Joined(folder, NameOf(record, true)).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return true;
    do {
        std::u16string path = Joined(folder, found.cFileName);
        // The owner holds its file open for writing, so this open must share writing or it would
        // fail for exactly the live instances being looked for.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        QVInstanceRecord other = {};
        DWORD read = 0;
        bool whole = ReadFile(file, other.bytes, kQVInstanceRecordSize, &read, nullptr)
            && read == kQVInstanceRecordSize;
        // Closed before the delete below: this handle does not share deletion and would make a
        // stale file look owned.
        CloseHandle(file);
        if (!whole) continue;
        uint32_t process_id = WordAt(other.bytes + 36);
        // This instance's own file is no other instance.
        if (process_id == GetCurrentProcessId()) continue;
        // A file that can be deleted has no live owner holding it.
        if (DeleteFileW(path.c_str())) continue;
        // The handle passes to the caller, which must close it. A process that cannot be opened is
        // left out of the list.
        other.process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, process_id);
        if (other.process != nullptr) r_others.push_back(other);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return true;
}

bool QVRunningInstanceWriteFile(const std::u16string& folder, const QVInstanceRecord& record)
{
    // A process registers once: while its file is held, a later call reports success and changes
    // nothing, even for another folder or record.
    if (s_instance_file != nullptr) return true;
    std::u16string path = Joined(folder, NameOf(record, false));
    // Sharing only reading lets others read the record but not delete the file while the handle is
    // open. CREATE_ALWAYS replaces a file left under the same name, as after a crash when the
    // process id comes round again.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
        FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    if (!WriteFile(file, record.bytes, kQVInstanceRecordSize, &written, nullptr)
        || written != kQVInstanceRecordSize) {
        CloseHandle(file);
        DeleteFileW(path.c_str());
        return false;
    }
    s_instance_file = file;
    s_instance_path = path;
    if (!s_exit_handler_registered) s_exit_handler_registered = atexit(RemoveAtExit) == 0;
    return true;
}

void QVRunningInstanceRemoveFile()
{
    if (s_instance_file == nullptr) return;
    CloseHandle(s_instance_file);
    s_instance_file = nullptr;
    DeleteFileW(s_instance_path.c_str());
    s_instance_path.clear();
}

bool QVRunningInstanceCheck(QVStringRef key)
{
    std::u16string folder = QVRunningInstanceFolder();
    if (folder.empty()) return false;
    // A folder that cannot be made shows in the search that follows.
    QVCreateFolderPath(folder);
    QVInstanceRecord record;
    if (!QVRunningInstanceMakeRecord(record, key)) return false;
    std::vector<QVInstanceRecord> others;
    if (!QVRunningInstanceFindOthers(folder, record, others)) return false;
    std::u16string arguments = CommandArguments();
    COPYDATASTRUCT data = {};
    data.dwData = kQVRelaunchDataTag;
    // The size is in bytes and leaves out the closing zero: "-x" gives 4. The pointer leads into
    // arguments, which must therefore stay unchanged until the sends are over.
    data.cbData = DWORD(arguments.size() * 2);
    data.lpData = arguments.data();
    HWND own_window = reinterpret_cast<HWND>(uintptr_t(WordAt(record.bytes + 40)));
    bool accepted = false;
    for (const QVInstanceRecord& other : others) {
        if (accepted) break;
        HWND window = reinterpret_cast<HWND>(uintptr_t(WordAt(other.bytes + 40)));
        // An answer of 0 counts as a refusal and the next instance is asked; 1 accepts; another
        // value accepts too and is taken as the handle of the window to bring to the front.
        DWORD_PTR reply = 0;
        // A bounded wait: an instance that hangs does not hang this start.
        if (SendMessageTimeoutW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(own_window),
                reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, kQVRelaunchSendTimeoutMs, &reply)
                == 0
            || reply == 0)
            continue;
        accepted = true;
        if (reply != 1) {
            HWND front = reinterpret_cast<HWND>(reply);
            if (IsWindowVisible(front)) SetForegroundWindow(front);
        }
    }
    // The result is not used: a start that cannot register goes on, and later starts just do not
    // find it.
    if (!accepted) QVRunningInstanceWriteFile(folder, record);
    // This runs over the whole list, including instances that were not asked once one had
    // accepted, since each entry holds an open process handle.
    for (QVInstanceRecord& other : others)
        CloseHandle(other.process);
    return accepted;
}
