/* The shell's command-line splitter. */
#pragma once

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Splits a command line by the platform's standard rules; the array is one
 * LocalAlloc'd block that LocalFree releases. */
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR command_line, int* r_count);

/* Shell folders, by folder id: the desktop, documents and fonts map to the
 * user's folders of those names under $HOME, the profile to $HOME, the
 * roaming application data to $XDG_CONFIG_HOME (else $HOME/.config), the
 * local application data to $XDG_DATA_HOME (else $HOME/.local/share), the
 * Windows folder to "/"; other ids fail with E_INVALIDARG, and a folder
 * whose path does not fit the buffer with E_FAIL. */
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_STARTMENU 0x000b
#define CSIDL_FONTS 0x0014
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_WINDOWS 0x0024
#define CSIDL_PROFILE 0x0028
typedef LONG HRESULT;
#define S_OK 0
#define E_FAIL ((HRESULT)0x80004005)
#define E_INVALIDARG ((HRESULT)0x80070057)
HRESULT WINAPI SHGetFolderPathW(HWND window, int folder, HANDLE token, DWORD flags, LPWSTR path);

/* The shell's "open" action. The stand-in launches nothing unless asked:
 * with the environment variable QV_WIN32_SHELL_OPEN set to 1 it runs
 * xdg-open on the file and answers 33, otherwise it answers
 * SE_ERR_NOASSOC. A test hook (QVWin32SetShellOpenHook) answers instead. */
#define SW_SHOWNORMAL 1
#define SE_ERR_NOASSOC 31
HINSTANCE WINAPI ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                               LPCWSTR folder, int show);

/* The extended form. The "runas" verb starts the file with the parameters
 * (split like a command line) as a new process and, with
 * SEE_MASK_NOCLOSEPROCESS, answers its handle. This host has no elevation:
 * the process runs with the same rights as the caller. The one setting
 * QV_WIN32_RUNAS (an environment variable, read at each call) chooses what
 * the prompt would have done: unset or "same-rights" starts it, "refuse" is
 * the user declining (FALSE, ERROR_CANCELLED, hInstApp SE_ERR_ACCESSDENIED),
 * any other value a failed start (FALSE, hInstApp SE_ERR_FNF). The started
 * process gets no console: its standard input and output are /dev/null, its
 * error output the caller's, and its environment the caller's with
 * QV_WIN32_STARTED_BY_RUNAS set: a process that has it cannot use "runas"
 * (a failed start), so that a program started as its own broker by mistake
 * cannot repeat itself without end. Other verbs go to ShellExecuteW and
 * start no process handle. */
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_NO_CONSOLE 0x00008000
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
typedef struct _SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    HANDLE hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;
BOOL WINAPI ShellExecuteExW(LPSHELLEXECUTEINFOW info);

/* The notification area: icons of a window (by the window and an id of its
 * own) with a tool tip, whose mouse messages reach the window as its
 * callback message (wParam the id, lParam the mouse message). Shown
 * headless, they are only kept (the test control reads them); on an X
 * display with a system tray they are docked in it. NIM_ADD fails for an
 * icon already there, NIM_MODIFY and NIM_DELETE for one that is not. The
 * first fields are taken, up to the tool tip, whatever cbSize says beyond
 * them. */
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
typedef struct _NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    struct HICON__* hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    UINT uTimeout;
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;
BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);

#ifdef __cplusplus
}
#endif
