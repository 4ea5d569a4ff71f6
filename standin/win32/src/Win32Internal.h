// Internals shared by the files of the Windows stand-in: text conversion
// between UTF-16 and UTF-8, the path mapping, handle objects and the errno
// mapping.
#pragma once

#include "windows.h"

#include <dirent.h>
#include <string>

namespace win32 {

std::string Utf16ToUtf8(const WCHAR* text, size_t count);
std::string Utf16ToUtf8(const WCHAR* text); // up to the terminating zero
std::u16string Utf8ToUtf16(const char* text, size_t count);
size_t WideLength(const WCHAR* text);

// Whether a test mapped the drive letter to a folder of its own.
bool IsDriveMapped(char drive);
// A Windows path ("C:\x\y", "\x", "x/y") in its POSIX form.
std::string PosixPath(LPCWSTR path);
// The flat test theme's module for a library path naming "UxTheme.dll" when
// QV_WIN32_THEME is "flat" (else null), whether a handle is that module, and
// its entry points by name (Win32Theme.cpp).
HMODULE FlatThemeModuleFor(const std::u16string& path);
bool IsFlatThemeModule(HMODULE module);
FARPROC FlatThemeProcedure(LPCSTR name);
// A POSIX path in the Windows form that scripts see ("C:\x\y").
std::u16string WindowsPath(const std::string& posix);

// The slot of a running dialog box at a DWLP_ index, or null for another
// window or index (Win32Dialogs.cpp).
LONG_PTR* DialogSlot(HWND window, int index);

// Sets the thread's last-error code from errno and answers the given result.
DWORD SetLastErrorFromErrno();

// Copies a text into a caller's buffer of size units the way the system's
// "get a name" functions do: with room, the text and a zero, answering its
// length; without, the size needed including the zero.
DWORD CopyToBuffer(const std::u16string& text, LPWSTR buffer, DWORD size);

enum class ObjectKind : uint32_t {
    File = 0x46494C45,
    Find = 0x46494E44,
    Process = 0x50524F43,
    Thread = 0x54485244,
};

struct Object {
    ObjectKind kind;
};

struct FileObject : Object {
    int descriptor;
    int share_lock { -1 }; // held while the file is open without delete sharing
    COMMTIMEOUTS timeouts {}; // a serial port's, as last set
    // What the open found the file to be: a descriptor keeps its kind for
    // its life, so the handle answers without asking the system again.
    DWORD type { FILE_TYPE_DISK };
};

// The POSIX device of a "\\.\NAME" path; false for another path. A name
// that no device was set for gives true with an empty path.
bool DevicePath(LPCWSTR path, std::string& r_posix);

struct FindObject : Object {
    DIR* directory;
    std::string folder;
    std::string pattern; // a name, or empty for every entry
};

struct ProcessObject : Object {
    int pid;
    bool ended;
    int exit_code;
    bool foreign { false }; // opened by id, not started here: never reaped or signalled
    // Handed over by another process (DuplicateHandle): known by this
    // descriptor of it, which waits and signals reach it through.
    int pidfd { -1 };
    bool trusted { false }; // its messages and handles are taken while this handle lives
};

// A thread of this or another process (OpenThread), or the first thread of a
// process started suspended, which waits on the resume pipe until
// ResumeThread writes to it.
struct ThreadObject : Object {
    int tid;
    int pid;
    int resume_descriptor { -1 };
    bool trusted { false };
};

// Closes a process handle (the process runs on); false for other handles.
bool CloseProcessHandle(HANDLE handle);
bool CloseThreadHandle(HANDLE handle);
ProcessObject* AsProcessObject(HANDLE handle);
ThreadObject* AsThread(HANDLE handle);
HANDLE NewFileHandle(int descriptor);
// A process this one adopts from another's handle: its id and a pidfd of it.
HANDLE NewAdoptedProcess(int pid, int pidfd);

// A pidfd of a process, and a signal through one (by system call: the C
// library's declarations of them lack C linkage in some versions).
int PidfdOpen(int pid);
int PidfdSignal(int pidfd, int signal);

// The message port's peers: a process whose messages and handles are taken,
// counted once for each live handle that trusts it.
void TrustPeer(int pid);
void DistrustPeer(int pid);
// Whether the process (the calling one included) has ended; a thread
// likewise.
bool ProcessHasEnded(ProcessObject* process);
bool ThreadHasEnded(const ThreadObject* thread);

// Files opened without delete sharing: the lock a handle holds while it is
// open, and the test DeleteFileW makes.
// Takes the lock on a readable descriptor; it goes with the descriptor.
bool LockDeleteShareByte(int descriptor);
// The descriptor that holds the lock (closed with the handle), or -1.
int HoldDeleteShareLock(const std::string& posix);
bool IsHeldWithoutDeleteSharing(const std::string& posix);

// The object behind a handle, or null when the handle is not of that kind.
FileObject* AsFile(HANDLE handle);
FindObject* AsFind(HANDLE handle);

} // namespace win32
