/* The Windows API as far as the engine calls it, declared by us with the
 * platform's names, types and constants and implemented on POSIX.
 *
 * What this stand-in does where Linux differs:
 * - Wide characters are UTF-16 (WCHAR is char16_t).
 * - Paths: "\" and "/" both separate; a drive "X:" maps to a root folder named in
 *   one place (QVWin32SetDriveRoot; every drive maps to "/" by default), so
 *   "C:\tmp\a" is "/tmp/a". There are no share modes: "unshared" opens are
 *   ordinary opens.
 * - Error codes: errno values are mapped to the platform's error codes; the
 *   system message table is ours, one short English text per code.
 * - The console's code page is UTF-8 (65001); the conversion flags that the
 *   platform refuses for UTF-8 are accepted and ignored.
 * - The command line is rebuilt from the process's own arguments, quoted so
 *   that CommandLineToArgvW splits it back into the same arguments.
 * - Temporary file names are made unique by creating the file (mode 0600).
 * - Processes: "cmd.exe /C cmd" runs "/bin/sh -c cmd"; other command lines are
 *   split as CommandLineToArgvW splits them and searched on PATH. Children
 *   inherit the current environment and folder unless a folder is given;
 *   there are no thread handles. Pipes are anonymous POSIX pipes.
 * - File times: the status-change time stands in for the creation time.
 * - The registry is one file (QV_WIN32_REGISTRY, else
 *   $HOME/.local/share/qv-win32/registry), read on every call and rewritten
 *   whole on every change. There are no views (the WOW64 flags are ignored),
 *   no security and no volatile keys; every root is writable.
 * - Multimedia command strings (mciSendStringW) are the media graph's, in
 *   standin/directshow: open, play, pause, resume, stop, seek, status,
 *   set time format and close; other commands answer
 *   MCIERR_UNSUPPORTED_FUNCTION.
 * - Network parameters (iphlpapi.h) come from the resolver's configuration
 *   file (/etc/resolv.conf unless a test names another); Winsock
 *   (winsock2.h) needs no start-up.
 * - COM (objbase.h) has no registered classes: CoCreateInstance fails with
 *   REGDB_E_CLASSNOTREG, so no Active Scripting language is installed. */
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Calling-convention markers have no meaning on this host. */
#define WINAPI
#define APIENTRY
#define CALLBACK

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef char16_t WCHAR;
typedef char CHAR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;
typedef HANDLE HMODULE;
typedef HANDLE HINSTANCE;
typedef HANDLE HLOCAL;
typedef HANDLE HWND;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef DWORD* LPDWORD;
typedef BOOL* LPBOOL;
typedef intptr_t (*FARPROC)(void);

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

/* Error codes. */
#define ERROR_SUCCESS 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_FORMAT 11
#define ERROR_INVALID_DATA 13
#define ERROR_OUTOFMEMORY 14
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_NO_MORE_FILES 18
#define ERROR_WRITE_PROTECT 19
#define ERROR_SHARING_VIOLATION 32
#define ERROR_HANDLE_EOF 38
#define ERROR_NOT_SUPPORTED 50
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BROKEN_PIPE 109
#define ERROR_ENVVAR_NOT_FOUND 203
#define ERROR_DISK_FULL 112
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_BUSY 170
#define ERROR_ALREADY_EXISTS 183
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_NO_UNICODE_TRANSLATION 1113
#define ERROR_INVALID_FLAGS 1004
#define ERROR_CANT_RESOLVE_FILENAME 1921
#define NTE_BAD_FLAGS ((DWORD)0x80090009)

DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD code);

/* System messages. */
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(primary, sub) ((((WORD)(sub)) << 10) | (WORD)(primary))

/* With FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer is really an LPWSTR* that
 * receives a LocalAlloc'd text. Answers the number of characters stored, 0 on
 * failure. Only FORMAT_MESSAGE_FROM_SYSTEM is supported. */
DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id,
                            LPWSTR buffer, DWORD size, va_list* arguments);
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL WINAPI LocalFree(HLOCAL memory);

/* Handles. */
BOOL WINAPI CloseHandle(HANDLE handle);

/* Files. */
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_APPEND_DATA 0x00000004u
#define DELETE 0x00010000u
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

/* A file opened without FILE_SHARE_DELETE cannot be deleted (DeleteFileW
 * fails with ERROR_SHARING_VIOLATION) until that handle is closed, from this
 * process or any other: the handle holds an open-file-description lock on a
 * byte far past any file's end, which DeleteFileW looks for. Other share
 * modes are not enforced. */
HANDLE WINAPI CreateFileW(LPCWSTR path, DWORD access, DWORD share_mode,
                          LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD attributes,
                          HANDLE template_file);

typedef struct _BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;
/* The volume serial number is the file's device number, the file index its
 * inode number. */
BOOL WINAPI GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION r_information);
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD r_read,
                     LPOVERLAPPED overlapped);
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD r_written,
                      LPOVERLAPPED overlapped);
BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER r_size);
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003
/* What kind of file the handle is, as its open found it. */
DWORD WINAPI GetFileType(HANDLE file);
BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER r_position,
                             DWORD method);
BOOL WINAPI FlushFileBuffers(HANDLE file);
/* Ends the file at the current position. */
BOOL WINAPI SetEndOfFile(HANDLE file);
/* Serial ports. A device path "\\.\NAME" opens the POSIX device that a
 * test names for NAME (QVWin32SetDevice; a name without one does not exist),
 * and the comm-state calls set its terminal attributes: raw bytes at the
 * baud rate, byte size, parity and stop bits of the DCB. Reads that
 * "return at once" (ReadIntervalTimeout MAXDWORD, the other read time-outs
 * 0) read what is there without waiting; the write time-outs are kept and
 * answered back, not enforced. */
#define MAXDWORD 0xFFFFFFFFu
#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2
typedef struct _DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
} DCB, *LPDCB;
typedef struct _COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
} COMMTIMEOUTS, *LPCOMMTIMEOUTS;
/* Fills the DCB from a text of "key=value" words: baud, parity (n, e, o, m,
 * s), data (5 to 8), stop (1, 1.5, 2), and the flow words xon, odsr, octs,
 * dtr, rts, idsr (on or off); another word or value: FALSE with
 * ERROR_INVALID_PARAMETER. Fields the text does not name keep their value. */
BOOL WINAPI BuildCommDCBW(LPCWSTR definition, LPDCB x_dcb);
BOOL WINAPI GetCommState(HANDLE file, LPDCB r_dcb);
/* A rate or size the terminal cannot take: FALSE with ERROR_INVALID_PARAMETER;
 * a handle that is no terminal: FALSE with ERROR_INVALID_HANDLE. */
BOOL WINAPI SetCommState(HANDLE file, LPDCB dcb);
BOOL WINAPI GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS r_timeouts);
BOOL WINAPI SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts);
BOOL WINAPI DeleteFileW(LPCWSTR path);
BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
BOOL WINAPI RemoveDirectoryW(LPCWSTR path);
DWORD WINAPI GetFileAttributesW(LPCWSTR path);
DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path);
/* The user's temporary folder: $TMPDIR, else a private folder of the user's
 * own under /tmp (made 0700 on first use; refused when it is not). */
DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer);
/* Creates the file (unless unique is not 0) and answers the number in its name. */
UINT WINAPI GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR r_name);
HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW r_data);
BOOL WINAPI FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW r_data);
BOOL WINAPI FindClose(HANDLE find);

/* Processes, pipes and waiting. A command line beginning with "cmd.exe /C "
 * (or "cmd /c ") runs the rest through "/bin/sh -c"; any other command line is
 * split like CommandLineToArgvW and its first argument searched on PATH.
 * Without an environment block children inherit the current environment;
 * of the creation flags only CREATE_SUSPENDED is used (below). */
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259
#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100
#define CREATE_NO_WINDOW 0x08000000
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define SW_HIDE 0
typedef struct _STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;
typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;
BOOL WINAPI CreatePipe(HANDLE* r_read, HANDLE* r_write, LPSECURITY_ATTRIBUTES security, DWORD size);
/* Answers the bytes waiting in a pipe without reading them. */
BOOL WINAPI PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD r_read,
                          LPDWORD r_available, LPDWORD r_left);
BOOL WINAPI CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES process,
                           LPSECURITY_ATTRIBUTES thread, BOOL inherit_handles, DWORD flags,
                           LPVOID environment, LPCWSTR folder, LPSTARTUPINFOW startup,
                           LPPROCESS_INFORMATION r_information);
DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD r_code);
BOOL WINAPI TerminateProcess(HANDLE process, UINT code);
DWORD WINAPI GetProcessId(HANDLE process);
DWORD WINAPI GetCurrentProcessId(void);
#define SYNCHRONIZE 0x00100000
#define PROCESS_TERMINATE 0x0001
#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_INFORMATION 0x0400
/* A handle of a live process that this one did not start: it can be closed,
 * asked for its id and named as DuplicateHandle's target, but never waited
 * for or terminated (the stand-in signals only its own children and the
 * processes handed to it by DuplicateHandle, through their pidfds). */
HANDLE WINAPI OpenProcess(DWORD access, BOOL inherit, DWORD process_id);

/* Suspended starts, threads and handles across processes. CREATE_SUSPENDED
 * keeps the new process waiting before it runs its program: hThread is then
 * a handle that ResumeThread lets go (closing it unresumed ends the process
 * unrun); without the flag hThread stays NULL. An environment block
 * (CREATE_UNICODE_ENVIRONMENT) becomes the program's whole environment.
 * Thread ids are the system's thread ids. OpenThread opens a thread of any
 * process of this user; waiting on it ends when the thread has ended.
 * DuplicateHandle copies a pipe or file handle, or a process handle, into
 * this process or into one whose message port takes it (see winuser.h): the
 * descriptor travels over the port, and the handle value the target made is
 * answered. A process handle arrives as a pidfd: waits and TerminateProcess
 * reach that process and no later one of its id, and since it is not the
 * receiver's child its exit code reads 0. SetHandleInformation accepts HANDLE_FLAG_INHERIT and changes
 * nothing: a child inherits only the standard handles it is given. */
#define CREATE_SUSPENDED 0x00000004
#define CREATE_NEW_CONSOLE 0x00000010
#define PROCESS_DUP_HANDLE 0x0040
#define THREAD_QUERY_INFORMATION 0x0040
#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002
#define HANDLE_FLAG_INHERIT 0x00000001
#define ERROR_CANCELLED 1223
#define ERROR_INVALID_THREAD_ID 1444
/* The pseudo handle of the calling process, as the platform's (-1). */
HANDLE WINAPI GetCurrentProcess(void);
DWORD WINAPI GetCurrentThreadId(void);
HANDLE WINAPI OpenThread(DWORD access, BOOL inherit, DWORD thread_id);
/* The id of the process a thread belongs to, or 0. */
DWORD WINAPI GetProcessIdOfThread(HANDLE thread);
/* Answers the suspend count before the call (1 for a suspended start), or
 * (DWORD)-1 on failure. */
DWORD WINAPI ResumeThread(HANDLE thread);
BOOL WINAPI DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process,
                            HANDLE* r_target, DWORD access, BOOL inherit, DWORD options);
BOOL WINAPI SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags);
void WINAPI Sleep(DWORD milliseconds);

/* The environment. */
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
/* A null value removes the variable. */
BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
/* "name=value" strings each ending in a zero, the block ending in another. */
LPWSTR WINAPI GetEnvironmentStringsW(void);
BOOL WINAPI FreeEnvironmentStringsW(LPWSTR block);

/* Modules. */
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004
HMODULE WINAPI LoadLibraryW(LPCWSTR path);
HMODULE WINAPI LoadLibraryExW(LPCWSTR path, HANDLE reserved, DWORD flags);
BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* r_module);
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
BOOL WINAPI FreeLibrary(HMODULE module);

/* The command line. */
LPWSTR WINAPI GetCommandLineW(void);

/* Code pages. */
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080
#define MB_ERR_INVALID_CHARS 0x00000008
UINT WINAPI GetConsoleOutputCP(void);
UINT WINAPI GetConsoleCP(void);
UINT WINAPI GetACP(void);
/* Code pages 65001 (UTF-8), 1252 (also CP_ACP and CP_OEMCP), 28591 and 20127
 * natively; the other Windows code pages (874, 932, 936, 949, 950,
 * 1250-1258, 10000 Mac Roman, 28592-28605 ISO-8859, ...) through the C
 * library's converters. A byte sequence that a multi-byte code page cannot
 * decode gives U+FFFD (or fails with MB_ERR_INVALID_CHARS); a character it
 * cannot encode gives the default character. */
int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count,
                               LPSTR bytes, int byte_count, LPCSTR default_char,
                               LPBOOL r_used_default);
int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR bytes, int byte_count,
                               LPWSTR wide, int wide_count);

/* Long and short path forms are the path itself once it exists. */
DWORD WINAPI GetLongPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size);
DWORD WINAPI GetShortPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size);
/* Symbolic links stand in for shell links (aliases): a link made here is a
 * POSIX symbolic link, and QVWin32ResolveLinkW gives its target's full
 * path in the Windows form (links followed), as resolving a shell link
 * does. */
#define SYMBOLIC_LINK_FLAG_DIRECTORY 0x1
BOOL WINAPI CreateSymbolicLinkW(LPCWSTR link, LPCWSTR target, DWORD flags);
DWORD WINAPI QVWin32ResolveLinkW(LPCWSTR link, LPWSTR buffer, DWORD size);

/* The registry. */
typedef struct QVWin32RegistryKey* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
#define HKEY_PERFORMANCE_DATA ((HKEY)(ULONG_PTR)0x80000004u)
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)0x80000005u)
#define HKEY_DYN_DATA ((HKEY)(ULONG_PTR)0x80000006u)
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_RESOURCE_LIST 8
#define REG_QWORD 11
#define REG_QWORD_LITTLE_ENDIAN 11
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2
#define ERROR_MORE_DATA 234
#define ERROR_KEY_DELETED 1018
#define ERROR_NO_MORE_ITEMS 259
LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD options, REGSAM access, PHKEY r_key);
LONG WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD reserved, LPWSTR key_class,
                            DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security,
                            PHKEY r_key, LPDWORD r_disposition);
LONG WINAPI RegCloseKey(HKEY key);
LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD r_type,
                             LPBYTE data, LPDWORD r_size);
LONG WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, LPCBYTE data,
                           DWORD size);
/* Fails with ERROR_ACCESS_DENIED while the key has subkeys. */
LONG WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subkey);
LONG WINAPI RegDeleteValueW(HKEY key, LPCWSTR name);
LONG WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD r_name_size,
                          LPDWORD reserved, LPWSTR key_class, LPDWORD r_class_size,
                          PFILETIME r_last_write);
LONG WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD r_name_size,
                          LPDWORD reserved, LPDWORD r_type, LPBYTE data, LPDWORD r_data_size);
/* Deletes the subkey with all its subkeys and values. */
LONG WINAPI SHDeleteKeyW(HKEY key, LPCWSTR subkey);

/* Multimedia timers: each periodic timer runs its callback on a thread of
 * its own; timeKillEvent waits for a running callback to end. */
typedef UINT MMRESULT;
typedef void(CALLBACK* LPTIMECALLBACK)(UINT id, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                       DWORD_PTR reserved2);
#define TIME_ONESHOT 0x0000
#define TIME_PERIODIC 0x0001
#define TIMERR_NOERROR 0
#define MMSYSERR_INVALPARAM 11
MMRESULT WINAPI timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                             UINT flags);
MMRESULT WINAPI timeKillEvent(UINT id);

/* Multimedia command strings. */
typedef DWORD MCIERROR;
#define MCIERR_BASE 256
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_BAD_INTEGER (MCIERR_BASE + 14)
#define MCIERR_MISSING_COMMAND_STRING (MCIERR_BASE + 11)
#define MCIERR_PARAM_OVERFLOW (MCIERR_BASE + 12)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 161)
#define MCIERR_MISSING_DEVICE_NAME (MCIERR_BASE + 20)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_DUPLICATE_ALIAS (MCIERR_BASE + 33)
/* Windows of other processes: this stand-in has no window that another
 * process can reach, so sending to one fails with ERROR_INVALID_WINDOW_HANDLE
 * at once (whatever the time-out). */
typedef LONG_PTR LRESULT;
typedef ULONG_PTR WPARAM;
typedef LONG_PTR LPARAM;
#define WM_COPYDATA 0x004A
#define WM_USER 0x0400
#define SMTO_BLOCK 0x0001
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_TLW_WITH_WSCHILD 1406
typedef struct tagCOPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    LPVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;
LRESULT WINAPI SendMessageTimeoutW(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                   UINT flags, UINT timeout, DWORD_PTR* r_result);
BOOL WINAPI IsWindowVisible(HWND window);
BOOL WINAPI SetForegroundWindow(HWND window);
DWORD WINAPI timeGetTime(void);

MCIERROR WINAPI mciSendStringW(LPCWSTR command, LPWSTR reply, UINT reply_size, HWND callback);
BOOL WINAPI mciGetErrorStringW(MCIERROR error, LPWSTR text, UINT size);

/* Wave output: one PCM stream a device, fed by prepared headers. The
 * stand-in's devices play through the media graph's audio sink (the one
 * QV_WIN32_AUDIO_SINK names); with "none" there is no device and
 * waveOutOpen fails. A header written with WHDR_BEGINLOOP and WHDR_ENDLOOP
 * plays dwLoops times; WHDR_DONE is set (from another thread) once it has
 * played or the device was reset. The volume's low word is the left
 * channel, its high word the right; it is the program's, set through any
 * device for all of them. */
typedef UINT MMRESULT;
typedef struct HWAVEOUT__* HWAVEOUT;
typedef HWAVEOUT* LPHWAVEOUT;
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_INVALPARAM 11
#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34
#define WAVE_MAPPER ((UINT)-1)
#define WAVE_FORMAT_PCM 1
#define WAVE_ALLOWSYNC 0x0002
#define CALLBACK_NULL 0x00000000
#define WHDR_DONE 0x00000001
#define WHDR_PREPARED 0x00000002
#define WHDR_BEGINLOOP 0x00000004
#define WHDR_ENDLOOP 0x00000008
#define WHDR_INQUEUE 0x00000010
typedef struct tWAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
} WAVEFORMATEX, *LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;
typedef struct wavehdr_tag {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    struct wavehdr_tag* lpNext;
    DWORD_PTR reserved;
} WAVEHDR, *LPWAVEHDR;
MMRESULT WINAPI waveOutOpen(LPHWAVEOUT r_device, UINT device_id, LPCWAVEFORMATEX format,
                            DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT WINAPI waveOutClose(HWAVEOUT device);
MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT WINAPI waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT WINAPI waveOutReset(HWAVEOUT device);
MMRESULT WINAPI waveOutSetVolume(HWAVEOUT device, DWORD volume);
MMRESULT WINAPI waveOutGetVolume(HWAVEOUT device, LPDWORD r_volume);

/* The system's version, disk space, drives and locales. The stand-in
 * reports the version 6.2 (QVWin32SetVersion changes it); the free space of
 * a drive is that of the file system holding the drive's root folder, in
 * 512-byte sectors; the drives are C: and every letter a test mapped
 * (QVWin32SetDriveRoot); a language id's default ANSI code page comes from
 * a short table (1252 for the defaults and ids the table lacks). */
#define VER_PLATFORM_WIN32_NT 2
typedef struct _OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA, *LPOSVERSIONINFOA;
/* Fails with ERROR_INVALID_PARAMETER unless the size field is 148. */
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA r_information);
/* A null root asks for the current folder's drive. */
BOOL WINAPI GetDiskFreeSpaceA(LPCSTR root, LPDWORD r_sectors_per_cluster, LPDWORD r_bytes_per_sector,
                              LPDWORD r_free_clusters, LPDWORD r_total_clusters);
/* "C:\" NUL "D:\" NUL ... NUL; answers the length without the last NUL, or
 * the size needed when the buffer is too small. */
DWORD WINAPI GetLogicalDriveStringsA(DWORD size, LPSTR buffer);
typedef DWORD LCID;
typedef DWORD LCTYPE;
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004
#define LOCALE_S1159 0x00000028
#define LOCALE_S2359 0x00000029
#define LOCALE_SSHORTDATE 0x0000001F
#define LOCALE_SLONGDATE 0x00000020
#define LOCALE_STIMEFORMAT 0x00001003
#define LOCALE_SSHORTTIME 0x00000079
#define LOCALE_SDAYNAME1 0x0000002A
#define LOCALE_SDAYNAME2 0x0000002B
#define LOCALE_SDAYNAME3 0x0000002C
#define LOCALE_SDAYNAME4 0x0000002D
#define LOCALE_SDAYNAME5 0x0000002E
#define LOCALE_SDAYNAME6 0x0000002F
#define LOCALE_SDAYNAME7 0x00000030
#define LOCALE_SABBREVDAYNAME1 0x00000031
#define LOCALE_SABBREVDAYNAME2 0x00000032
#define LOCALE_SABBREVDAYNAME3 0x00000033
#define LOCALE_SABBREVDAYNAME4 0x00000034
#define LOCALE_SABBREVDAYNAME5 0x00000035
#define LOCALE_SABBREVDAYNAME6 0x00000036
#define LOCALE_SABBREVDAYNAME7 0x00000037
#define LOCALE_SMONTHNAME1 0x00000038
#define LOCALE_SMONTHNAME12 0x00000043
#define LOCALE_SABBREVMONTHNAME1 0x00000044
#define LOCALE_SABBREVMONTHNAME12 0x0000004F
/* Only LOCALE_IDEFAULTANSICODEPAGE; answers the characters stored with the
 * NUL, 0 (ERROR_INSUFFICIENT_BUFFER) when they do not fit. */
int WINAPI GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);
/* The day and month names, AM and PM designators and the date and time
 * pictures of LOCALE_USER_DEFAULT (or LOCALE_SYSTEM_DEFAULT). The stand-in
 * answers from ICU's data for the locale that LC_ALL, LC_TIME or LANG names
 * (the first one set; "en_US" when none is, or for "C" and "POSIX"), read at
 * each call. ICU's date patterns are turned into Windows pictures: the
 * letters d, M, y, H, h, m and s keep their run lengths (five-letter runs
 * shortened to four), "a" becomes "tt", "EEEE" and "EEE" become "dddd" and
 * "ddd", "L" becomes "M", quoted text stays quoted and the letters Windows has
 * no picture for are dropped, with the spaces they leave at either end; the
 * no-break spaces some locales put before the AM/PM mark become spaces. The
 * short date is ICU's short date, the long
 * date ICU's full date, the time format ICU's medium time and the short time
 * ICU's short time. Characters and results as GetLocaleInfoA; other types
 * fail with ERROR_INVALID_FLAGS. */
int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
#define MB_PRECOMPOSED 0x00000001

/* Fibers: each has its own stack, reserved whole with a guard page below
 * it; exactly one runs on a thread at a time and control passes only at
 * SwitchToFiber. The thread's first fiber is made by ConvertThreadToFiber.
 * A reserve of 0 takes the default of 1 MiB; the commit size is taken as a
 * hint. A routine that returns ends the thread's run: switch away instead. */
typedef void(WINAPI* LPFIBER_START_ROUTINE)(LPVOID parameter);
LPVOID WINAPI ConvertThreadToFiber(LPVOID parameter);
BOOL WINAPI ConvertFiberToThread(void);
LPVOID WINAPI CreateFiberEx(SIZE_T commit_size, SIZE_T reserve_size, DWORD flags,
    LPFIBER_START_ROUTINE start, LPVOID parameter);
void WINAPI SwitchToFiber(LPVOID fiber);
void WINAPI DeleteFiber(LPVOID fiber);
LPVOID WINAPI GetCurrentFiber(void);
LPVOID WINAPI GetFiberData(void);

#ifdef __cplusplus
}
#endif

#include "oleauto.h"
#include "shellapi.h"
#include "wincrypt.h"
#include "winuser.h"
