// Shell services of the Windows stand-in: shell folders, the "open" action,
// long and short path forms, symbolic links as aliases, and the C
// run-time's file-creation mask and console test.

#include "QVWin32Testing.h"
#include "Win32Desktop.h"
#include "Win32Internal.h"
#include "io.h"
#include "shellapi.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <new>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

intptr_t (*s_shell_open_hook)(const char16_t* verb, const char16_t* file) = nullptr;

// Set in the environment of what "runas" starts.
constexpr const char* kRunAsMarker = "QV_WIN32_STARTED_BY_RUNAS";

// Sets the last error from errno and answers 0.
DWORD Failed()
{
    win32::SetLastErrorFromErrno();
    return 0;
}

std::string Home()
{
    const char* home = getenv("HOME");
    return home != nullptr && *home != 0 ? home : "/";
}

// The POSIX folder of a shell folder id, or empty for an unknown id.
std::string FolderOf(int folder)
{
    switch (folder) {
    case CSIDL_DESKTOP:
        return Home() + "/Desktop";
    case CSIDL_PERSONAL:
        return Home() + "/Documents";
    case CSIDL_FONTS:
        return Home() + "/.fonts";
    case CSIDL_STARTMENU:
        return Home() + "/.local/share/applications";
    case CSIDL_APPDATA: {
        const char* config = getenv("XDG_CONFIG_HOME");
        return config != nullptr && *config != 0 ? config : Home() + "/.config";
    }
    case CSIDL_LOCAL_APPDATA: {
        const char* data = getenv("XDG_DATA_HOME");
        return data != nullptr && *data != 0 ? data : Home() + "/.local/share";
    }
    case CSIDL_WINDOWS:
        return "/";
    case CSIDL_PROFILE:
        return Home();
    default:
        return std::string();
    }
}

// The existing path in the Windows form, or 0 with the last error set.
DWORD SamePath(LPCWSTR path, LPWSTR buffer, DWORD size, bool keep_trailing)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string posix = win32::PosixPath(path);
    struct stat status;
    if (stat(posix.c_str(), &status) != 0) return Failed();
    std::u16string text(path, win32::WideLength(path));
    if (!keep_trailing)
        while (text.size() > 3 && (text.back() == u'\\' || text.back() == u'/'))
            text.pop_back();
    return win32::CopyToBuffer(text, buffer, size);
}

} // namespace

extern "C" {

void QVWin32SetShellOpenHook(intptr_t (*hook)(const char16_t* verb, const char16_t* file))
{
    s_shell_open_hook = hook;
}

int _umask(int mask)
{
    return static_cast<int>(umask(static_cast<mode_t>(mask)));
}

int _isatty(int descriptor)
{
    return isatty(descriptor);
}

HRESULT WINAPI SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path)
{
    // An id the shell has no folder for is a bad argument; a known folder
    // that cannot be given (a path too long for the buffer) is a failure.
    if (path == nullptr) return E_INVALIDARG;
    std::string posix = FolderOf(folder & 0xff);
    if (posix.empty()) return E_INVALIDARG;
    std::u16string windows = win32::WindowsPath(posix);
    if (windows.size() >= MAX_PATH) return E_FAIL;
    win32::CopyToBuffer(windows, path, MAX_PATH);
    return S_OK;
}

HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, int)
{
    if (file == nullptr) return reinterpret_cast<HINSTANCE>(intptr_t(2));
    if (s_shell_open_hook != nullptr)
        return reinterpret_cast<HINSTANCE>(s_shell_open_hook(verb != nullptr ? verb : u"", file));
    const char* allowed = getenv("QV_WIN32_SHELL_OPEN");
    if (allowed == nullptr || std::string(allowed) != "1")
        return reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_NOASSOC));
    // A URL goes as it is; a path in its POSIX form.
    std::u16string wide(file, win32::WideLength(file));
    std::string target = wide.find(u"://") != std::u16string::npos || wide.find(u"mailto:") == 0
        ? win32::Utf16ToUtf8(file)
        : win32::PosixPath(file);
    char program[] = "xdg-open";
    char* arguments[] = { program, target.data(), nullptr };
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0)
        return reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_NOASSOC));
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_NOASSOC));
    return reinterpret_cast<HINSTANCE>(intptr_t(33));
}

BOOL WINAPI ShellExecuteExW(LPSHELLEXECUTEINFOW info)
{
    if (info == nullptr || info->lpFile == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string verb = info->lpVerb != nullptr ? info->lpVerb : u"";
    if (verb != u"runas") {
        info->hProcess = nullptr;
        info->hInstApp = ShellExecuteW(info->hwnd, info->lpVerb, info->lpFile, info->lpParameters,
            info->lpDirectory, info->nShow);
        return reinterpret_cast<intptr_t>(info->hInstApp) > 32 ? TRUE : FALSE;
    }
    // What the elevation prompt would have answered; there is none here.
    const char* answer = getenv("QV_WIN32_RUNAS");
    std::string choice = answer != nullptr ? answer : "";
    if (choice == "refuse") {
        info->hInstApp = reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_ACCESSDENIED));
        SetLastError(ERROR_CANCELLED);
        return FALSE;
    }
    // A process "runas" started does not start another: a program that is
    // not the engine, started as its own broker by mistake (a test program),
    // cannot repeat itself without end.
    if ((!choice.empty() && choice != "same-rights") || getenv(kRunAsMarker) != nullptr) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_FNF));
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::vector<std::string> texts = { win32::PosixPath(info->lpFile) };
    if (info->lpParameters != nullptr && info->lpParameters[0] != 0) {
        // The parameters are arguments 1 onward, split by the rules of
        // arguments rather than those of a program name.
        std::u16string line = u"x " + std::u16string(info->lpParameters);
        int count = 0;
        LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
        if (split == nullptr) return FALSE;
        for (int index = 1; index < count; index++)
            texts.push_back(win32::Utf16ToUtf8(split[index]));
        LocalFree(split);
    }
    std::vector<char*> arguments;
    for (std::string& text : texts)
        arguments.push_back(text.data());
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (info->lpDirectory != nullptr && info->lpDirectory[0] != 0)
        posix_spawn_file_actions_addchdir_np(&actions, win32::PosixPath(info->lpDirectory).c_str());
    std::vector<char*> variables;
    std::string marker = std::string(kRunAsMarker) + "=1";
    for (char** each = environ; *each != nullptr; each++)
        variables.push_back(*each);
    variables.push_back(marker.data());
    variables.push_back(nullptr);
    pid_t child = 0;
    int error
        = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        win32::SetLastErrorFromErrno();
        info->hInstApp = reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_FNF));
        return FALSE;
    }
    auto* process = new (std::nothrow) win32::ProcessObject;
    if (process == nullptr) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        info->hInstApp = reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_OOM));
        return FALSE;
    }
    process->kind = win32::ObjectKind::Process;
    process->pid = child;
    process->ended = false;
    process->exit_code = 0;
    // The started process may post to this one and hand it handles while
    // its handle is open.
    process->trusted = true;
    win32::TrustPeer(child);
    info->hInstApp = reinterpret_cast<HINSTANCE>(intptr_t(42));
    info->hProcess = nullptr;
    if ((info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0)
        info->hProcess = process;
    else
        CloseHandle(process);
    return TRUE;
}

DWORD WINAPI GetLongPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size)
{
    return SamePath(path, buffer, size, true);
}

DWORD WINAPI GetShortPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size)
{
    return SamePath(path, buffer, size, true);
}

BOOL WINAPI CreateSymbolicLinkW(LPCWSTR link, LPCWSTR target, DWORD)
{
    if (link == nullptr || target == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (symlink(win32::PosixPath(target).c_str(), win32::PosixPath(link).c_str()) != 0) {
        win32::SetLastErrorFromErrno();
        return 0;
    }
    return 1;
}

DWORD WINAPI QVWin32ResolveLinkW(LPCWSTR link, LPWSTR buffer, DWORD size)
{
    if (link == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string posix = win32::PosixPath(link);
    struct stat status;
    // Only a link resolves, as only a shell link file loads.
    if (lstat(posix.c_str(), &status) != 0) return Failed();
    if (!S_ISLNK(status.st_mode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    char resolved[PATH_MAX];
    if (realpath(posix.c_str(), resolved) == nullptr) return Failed();
    return win32::CopyToBuffer(win32::WindowsPath(resolved), buffer, size);
}

} // extern "C"

namespace win32 {
namespace {

std::vector<NotifyIcon>& Icons()
{
    static std::vector<NotifyIcon> s_icons;
    return s_icons;
}

uint64_t s_iconChanges = 0;

NotifyIcon* FindIcon(HWND window, UINT id)
{
    for (NotifyIcon& icon : Icons())
        if (icon.window == window && icon.id == id) return &icon;
    return nullptr;
}

} // namespace

std::vector<NotifyIcon> NotifyIcons()
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return Icons();
}

uint64_t NotifyIconChanges()
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return s_iconChanges;
}

void SetNotifyIconDocked(HWND window, UINT id, bool docked)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    if (NotifyIcon* icon = FindIcon(window, id)) icon->docked = docked;
}

void ResetNotifyIcons()
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Icons().clear();
    s_iconChanges++;
}

} // namespace win32

extern "C" {

BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data)
{
    using namespace win32;
    if (data == nullptr || data->cbSize < offsetof(NOTIFYICONDATAW, dwState)) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    NotifyIcon* icon = FindIcon(data->hWnd, data->uID);
    switch (message) {
    case NIM_ADD:
        if (icon != nullptr || !IsWindow(data->hWnd)) return FALSE;
        Icons().push_back({ data->hWnd, data->uID, 0, nullptr, u"", 0, 0, false });
        icon = &Icons().back();
        break;
    case NIM_MODIFY:
        if (icon == nullptr) return FALSE;
        break;
    case NIM_DELETE:
        if (icon == nullptr) return FALSE;
        Icons().erase(Icons().begin() + (icon - Icons().data()));
        s_iconChanges++;
        return TRUE;
    default:
        return FALSE;
    }
    if ((data->uFlags & NIF_MESSAGE) != 0) icon->callback_message = data->uCallbackMessage;
    if ((data->uFlags & NIF_ICON) != 0) icon->icon = data->hIcon;
    if ((data->uFlags & NIF_TIP) != 0) {
        const char16_t* tip = reinterpret_cast<const char16_t*>(data->szTip);
        size_t length = 0;
        while (length < 127 && tip[length] != 0)
            length++;
        icon->tip.assign(tip, length);
    }
    icon->size = data->cbSize;
    icon->changes++;
    s_iconChanges++;
    return TRUE;
}

BOOL QVWin32GetNotifyIcon(HWND window, UINT id, QVWin32NotifyIconRecord* r_record)
{
    using namespace win32;
    if (r_record == nullptr) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    const NotifyIcon* icon = FindIcon(window, id);
    if (icon == nullptr) return FALSE;
    *r_record = {};
    r_record->callback_message = icon->callback_message;
    r_record->icon = icon->icon;
    for (size_t index = 0; index < icon->tip.size() && index < 127; index++)
        r_record->tip[index] = WCHAR(icon->tip[index]);
    r_record->size = icon->size;
    r_record->changes = icon->changes;
    r_record->docked = icon->docked ? TRUE : FALSE;
    return TRUE;
}

} // extern "C"
