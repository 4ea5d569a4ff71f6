// The thread's last-error code, the errno mapping and the system message table.

#include "QVWin32Testing.h"
#include "Win32Internal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Each thread has its own code, so a failure on one does not overwrite another's. The functions
// here set it when they fail and do not clear it on success.
thread_local DWORD t_last_error = ERROR_SUCCESS;

struct MessageEntry {
    DWORD code;
    const char* text;
};

// Our own short texts for the codes that the stand-in sets.
const MessageEntry kMessages[] = {
    { ERROR_SUCCESS, "The operation completed successfully." },
    { ERROR_INVALID_FUNCTION, "The function is not valid." },
    { ERROR_FILE_NOT_FOUND, "The file could not be found." },
    { ERROR_PATH_NOT_FOUND, "The path could not be found." },
    { ERROR_TOO_MANY_OPEN_FILES, "Too many files are open." },
    { ERROR_ACCESS_DENIED, "Access was denied." },
    { ERROR_INVALID_HANDLE, "The handle is not valid." },
    { ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory for this operation." },
    { ERROR_OUTOFMEMORY, "There is not enough storage for this operation." },
    { ERROR_NOT_SAME_DEVICE, "The file cannot be moved to another disk." },
    { ERROR_NO_MORE_FILES, "There are no more files." },
    { ERROR_WRITE_PROTECT, "The media is write protected." },
    { ERROR_SHARING_VIOLATION, "The file is in use by another process." },
    { ERROR_HANDLE_EOF, "The end of the file was reached." },
    { ERROR_NOT_SUPPORTED, "The request is not supported." },
    { ERROR_FILE_EXISTS, "The file exists." },
    { ERROR_INVALID_PARAMETER, "A parameter is not valid." },
    { ERROR_BROKEN_PIPE, "The pipe has been ended." },
    { ERROR_DISK_FULL, "There is not enough space on the disk." },
    { ERROR_INSUFFICIENT_BUFFER, "The data area passed is too small." },
    { ERROR_INVALID_NAME, "The file name, folder name or volume label syntax is not valid." },
    { ERROR_MOD_NOT_FOUND, "The module could not be found." },
    { ERROR_PROC_NOT_FOUND, "The procedure could not be found." },
    { ERROR_DIR_NOT_EMPTY, "The folder is not empty." },
    { ERROR_BUSY, "The resource is in use." },
    { ERROR_ALREADY_EXISTS, "The file already exists." },
    { ERROR_FILENAME_EXCED_RANGE, "The file name is too long." },
    { ERROR_INVALID_FLAGS, "The flags are not valid." },
    { ERROR_NO_UNICODE_TRANSLATION, "The text has no mapping in the target code page." },
    { ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved." },
};

// Searches the table in order; null means the code has no text here, which FormatMessageW reports
// as a failure.
const char* FindMessage(DWORD code)
{
    for (const MessageEntry& entry : kMessages) {
        if (entry.code == code)
            return entry.text;
    }
    return nullptr;
}

} // namespace

extern "C" {

DWORD WINAPI GetLastError(void)
{
    return t_last_error;
}

void WINAPI SetLastError(DWORD code)
{
    t_last_error = code;
}

// Only translates: the thread's last error is left to SetLastErrorFromErrno. Several errno values
// share one code, so the mapping cannot be turned back.
unsigned QVWin32ErrorFromErrno(int error_number)
{
    switch (error_number) {
    case 0:
        return ERROR_SUCCESS;
    // A missing folder along the path gives ENOENT as well, so it is reported as a missing file;
    // ERROR_PATH_NOT_FOUND comes only from ENOTDIR.
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    // Opening a folder for writing as if it were a file counts as denied access.
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
        return ERROR_BUSY;
    // Gives ERROR_ALREADY_EXISTS, not ERROR_FILE_EXISTS, which this mapping does not produce.
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case ENOSYS:
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    // An errno value without a case still yields an error code, so a failure is not taken for
    // ERROR_SUCCESS.
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

// Looks the code up, widens the text to UTF-16, adds the line break and delivers it in the
// caller's buffer or in a new block. It returns the length without the closing zero, or 0 with the
// last error set. The source, language and argument parameters are not used.
DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID, DWORD message_id, DWORD, LPWSTR buffer, DWORD size,
                            va_list*)
{
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = FindMessage(message_id);
    if (text == nullptr) {
        SetLastError(317); // ERROR_MR_MID_NOT_FOUND
        return 0;
    }
    // System messages end with a line break, as the platform's do.
    std::u16string message = win32::Utf8ToUtf16(text, std::strlen(text)) + u"\r\n";
    // In this mode buffer is really the address of a pointer, which receives the new block; size
    // is not looked at. The block comes from LocalAlloc, so the caller gives it back with
    // LocalFree.
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
        LPWSTR allocated = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (message.size() + 1) * sizeof(WCHAR)));
        if (allocated == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(allocated, message.c_str(), (message.size() + 1) * sizeof(WCHAR));
        *reinterpret_cast<LPWSTR*>(buffer) = allocated;
        return DWORD(message.size());
    }
    // The size counts characters and must leave room for the closing zero. "The file exists." has
    // 16, the line break makes 18, so 19 are needed and 18 is returned. A buffer too small is left
    // unwritten.
    if (size < message.size() + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, message.c_str(), (message.size() + 1) * sizeof(WCHAR));
    return DWORD(message.size());
}

// A request for zero bytes allocates one, so that null means only that memory ran out. Of the
// flags only LMEM_ZEROINIT has an effect; without it the content is undefined.
HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes)
{
    void* block = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (block == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

// Null is accepted, since free ignores it. The null result is the platform's sign of success.
HLOCAL WINAPI LocalFree(HLOCAL memory)
{
    std::free(memory);
    return nullptr;
}

} // extern "C"

namespace win32 {

// Call it straight after the failing C library call, before another one can change errno. The code
// is returned as well as stored, so a caller can pass it on at once.
DWORD SetLastErrorFromErrno()
{
    DWORD code = QVWin32ErrorFromErrno(errno);
    SetLastError(code);
    return code;
}

} // namespace win32
