// Files, folders and folder listing on POSIX descriptors and directory streams.

#include "Win32Internal.h"
#include "io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

BOOL Fail()
{
    win32::SetLastErrorFromErrno();
    return FALSE;
}

// Plain files and block devices read as disks: a read comes back short only
// at their end.
DWORD TypeOfMode(mode_t mode)
{
    if (S_ISREG(mode) || S_ISBLK(mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

DWORD AttributesOf(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = 0;
    if (S_ISLNK(info.st_mode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        struct stat target;
        if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
            attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (S_ISDIR(info.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    if (access(path.c_str(), W_OK) != 0 && errno == EACCES)
        attributes |= FILE_ATTRIBUTE_READONLY;
    size_t slash = path.rfind('/');
    if (path.compare(slash == std::string::npos ? 0 : slash + 1, 1, ".") == 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_ARCHIVE;
    return attributes;
}

// 100-nanosecond intervals since 1601, the platform's file time.
FILETIME FileTimeOf(const struct timespec& time)
{
    uint64_t ticks = (uint64_t(time.tv_sec) + 11644473600ull) * 10000000ull + uint64_t(time.tv_nsec) / 100;
    return FILETIME {DWORD(ticks), DWORD(ticks >> 32)};
}

void FillFindData(const std::string& folder, const char* name, LPWIN32_FIND_DATAW r_data)
{
    std::memset(r_data, 0, sizeof *r_data);
    std::string path = folder + "/" + name;
    DWORD attributes = AttributesOf(path);
    r_data->dwFileAttributes = attributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL : attributes;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        uint64_t size = uint64_t(info.st_size);
        r_data->nFileSizeHigh = DWORD(size >> 32);
        r_data->nFileSizeLow = DWORD(size);
        // POSIX keeps no creation time; the status-change time stands in.
        r_data->ftCreationTime = FileTimeOf(info.st_ctim);
        r_data->ftLastAccessTime = FileTimeOf(info.st_atim);
        r_data->ftLastWriteTime = FileTimeOf(info.st_mtim);
    }
    std::u16string wide = win32::Utf8ToUtf16(name, std::strlen(name));
    size_t count = std::min(wide.size(), size_t(MAX_PATH - 1));
    std::memcpy(r_data->cFileName, wide.data(), count * sizeof(WCHAR));
}

// Reads the next entry that matches the find object's pattern.
bool NextMatch(win32::FindObject* find, LPWIN32_FIND_DATAW r_data)
{
    for (;;) {
        errno = 0;
        struct dirent* entry = readdir(find->directory);
        if (entry == nullptr)
            return false;
        if (find->pattern.empty() || fnmatch(find->pattern.c_str(), entry->d_name, FNM_PERIOD) == 0) {
            FillFindData(find->folder, entry->d_name, r_data);
            return true;
        }
    }
}

} // namespace

namespace win32 {

FileObject* AsFile(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    Object* object = static_cast<Object*>(handle);
    return object->kind == ObjectKind::File ? static_cast<FileObject*>(object) : nullptr;
}

FindObject* AsFind(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    Object* object = static_cast<Object*>(handle);
    return object->kind == ObjectKind::Find ? static_cast<FindObject*>(object) : nullptr;
}

// The byte whose lock stands for "open without delete sharing": far past
// the end of any real file, so that no other use of locks meets it.
constexpr off_t kDeleteShareByte = off_t(0x7FFFFFFFFFFFFFF0);

bool LockDeleteShareByte(int descriptor)
{
    // A read lock: holders do not exclude each other, only a deleter's test
    // for a write lock meets them.
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kDeleteShareByte;
    lock.l_len = 1;
    return fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

int HoldDeleteShareLock(const std::string& posix)
{
    // A descriptor of its own, readable whatever the handle's access, so
    // that the lock can be a read lock.
    int descriptor = open(posix.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return -1;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || !LockDeleteShareByte(descriptor)) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

bool IsHeldWithoutDeleteSharing(const std::string& posix)
{
    int descriptor = open(posix.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kDeleteShareByte;
    lock.l_len = 1;
    bool held = fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(descriptor);
    return held;
}

} // namespace win32

extern "C" {

HANDLE WINAPI CreateFileW(LPCWSTR path, DWORD access, DWORD share_mode, LPSECURITY_ATTRIBUTES,
                          DWORD disposition, DWORD, HANDLE)
{
    std::string posix;
    bool device = win32::DevicePath(path, posix);
    if (device && posix.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!device)
        posix = win32::PosixPath(path);
    bool reads = (access & GENERIC_READ) != 0;
    bool writes = (access & (GENERIC_WRITE | FILE_APPEND_DATA)) != 0;
    int flags = O_CLOEXEC | (device ? O_NOCTTY : 0);
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    if ((access & FILE_APPEND_DATA) != 0 && (access & GENERIC_WRITE) == 0)
        flags |= O_APPEND;

    switch (disposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    struct stat info;
    bool existed = false;
    bool link = false;
    int descriptor = -1;
    // A file that must exist and is not written is opened first, refusing a
    // link, and its descriptor tells what it is: one call fewer than asking
    // the path first. A link, which that open refuses, goes the general way.
    if (!device && disposition == OPEN_EXISTING && !writes) {
        descriptor = open(posix.c_str(), flags | O_NOFOLLOW, 0666);
        if (descriptor < 0 && errno != ELOOP) {
            win32::SetLastErrorFromErrno();
            return INVALID_HANDLE_VALUE;
        }
        if (descriptor >= 0 && fstat(descriptor, &info) != 0) {
            win32::SetLastErrorFromErrno();
            close(descriptor);
            return INVALID_HANDLE_VALUE;
        }
        existed = descriptor >= 0;
    }
    if (descriptor < 0) {
        // The path itself first: a link is followed for what it names, and
        // is told apart for the delete-sharing lock below.
        existed = lstat(posix.c_str(), &info) == 0;
        link = existed && S_ISLNK(info.st_mode);
        if (link)
            existed = stat(posix.c_str(), &info) == 0;
    }
    if (existed && (access & DELETE) != 0 && !device && win32::IsHeldWithoutDeleteSharing(posix)) {
        // A handle that does not share deletion keeps any open for delete out.
        if (descriptor >= 0) close(descriptor);
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    if (existed && S_ISDIR(info.st_mode)) {
        // Folders are not opened as files.
        if (descriptor >= 0)
            close(descriptor);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (descriptor < 0)
        descriptor = open(posix.c_str(), flags, 0666);
    if (descriptor < 0) {
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            win32::SetLastErrorFromErrno();
        return INVALID_HANDLE_VALUE;
    }
    win32::FileObject* file = new (std::nothrow) win32::FileObject;
    if (file == nullptr) {
        close(descriptor);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    file->kind = win32::ObjectKind::File;
    file->descriptor = descriptor;
    // A file the open made is a plain one.
    if (existed)
        file->type = TypeOfMode(info.st_mode);
    if ((share_mode & FILE_SHARE_DELETE) == 0) {
        // A readable handle of a plain file that was there holds the lock on
        // its own descriptor, which closing the handle gives up; any other
        // takes a descriptor for it.
        bool own = reads && existed && !link && S_ISREG(info.st_mode) && !device;
        if (!own || !win32::LockDeleteShareByte(descriptor))
            file->share_lock = win32::HoldDeleteShareLock(posix);
    }
    // Opening an existing file with the "always" dispositions succeeds and says so.
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                          : ERROR_SUCCESS);
    return file;
}

BOOL WINAPI CloseHandle(HANDLE handle)
{
    if (win32::FileObject* file = win32::AsFile(handle)) {
        if (file->share_lock >= 0)
            close(file->share_lock);
        int result = close(file->descriptor);
        file->kind = win32::ObjectKind {};
        delete file;
        return result == 0 ? TRUE : Fail();
    }
    if (win32::CloseProcessHandle(handle) || win32::CloseThreadHandle(handle))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD r_read, LPOVERLAPPED)
{
    win32::FileObject* file = win32::AsFile(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ssize_t result;
    do
        result = read(file->descriptor, buffer, count);
    while (result < 0 && errno == EINTR);
    if (result < 0)
        return Fail();
    if (r_read != nullptr)
        *r_read = DWORD(result);
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD r_written, LPOVERLAPPED)
{
    win32::FileObject* file = win32::AsFile(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const char* bytes = static_cast<const char*>(buffer);
    DWORD written = 0;
    while (written < count) {
        ssize_t result = write(file->descriptor, bytes + written, count - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            return Fail();
        written += DWORD(result);
    }
    if (r_written != nullptr)
        *r_written = written;
    return TRUE;
}

DWORD WINAPI GetFileType(HANDLE handle)
{
    win32::FileObject* file = win32::AsFile(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    return file->type;
}

BOOL WINAPI GetFileSizeEx(HANDLE handle, PLARGE_INTEGER r_size)
{
    win32::FileObject* file = win32::AsFile(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    struct stat info;
    if (fstat(file->descriptor, &info) != 0)
        return Fail();
    r_size->QuadPart = info.st_size;
    return TRUE;
}

BOOL WINAPI SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER r_position, DWORD method)
{
    win32::FileObject* file = win32::AsFile(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    off_t position = lseek(file->descriptor, off_t(distance.QuadPart), whence);
    // A device that cannot seek (a serial port) answers a move by nothing
    // from where it is, at position 0.
    if (position < 0 && errno == ESPIPE && distance.QuadPart == 0 && whence != SEEK_SET)
        position = 0;
    if (position < 0)
        return Fail();
    if (r_position != nullptr)
        r_position->QuadPart = position;
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE handle)
{
    win32::FileObject* file = win32::AsFile(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return fsync(file->descriptor) == 0 ? TRUE : Fail();
}

BOOL WINAPI DeleteFileW(LPCWSTR path)
{
    std::string posix = win32::PosixPath(path);
    struct stat info;
    if (lstat(posix.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (win32::IsHeldWithoutDeleteSharing(posix)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    return unlink(posix.c_str()) == 0 ? TRUE : Fail();
}

BOOL WINAPI GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION r_information)
{
    win32::FileObject* file = win32::AsFile(handle);
    struct stat info;
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (fstat(file->descriptor, &info) != 0)
        return Fail();
    *r_information = {};
    r_information->dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    r_information->dwVolumeSerialNumber = DWORD(info.st_dev);
    r_information->nFileSizeHigh = DWORD(uint64_t(info.st_size) >> 32);
    r_information->nFileSizeLow = DWORD(info.st_size);
    r_information->nNumberOfLinks = DWORD(info.st_nlink);
    r_information->nFileIndexHigh = DWORD(uint64_t(info.st_ino) >> 32);
    r_information->nFileIndexLow = DWORD(info.st_ino);
    return TRUE;
}

namespace {

// A move between file systems: the file is copied (the target made anew, or
// replaced when allowed) and the original removed. Folders are not copied.
BOOL CopyThenDelete(const std::string& from, const std::string& to, DWORD flags)
{
    struct stat info;
    if (lstat(from.c_str(), &info) != 0)
        return Fail();
    if (!S_ISREG(info.st_mode)) {
        SetLastError(ERROR_NOT_SAME_DEVICE);
        return FALSE;
    }
    int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return Fail();
    int exclusive = (flags & MOVEFILE_REPLACE_EXISTING) != 0 ? O_TRUNC : O_EXCL;
    int target = open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | exclusive, info.st_mode & 07777);
    if (target < 0) {
        bool exists = errno == EEXIST;
        close(source);
        if (exists) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        return Fail();
    }
    char buffer[65536];
    bool copied = true;
    for (;;) {
        ssize_t count = read(source, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            copied = count == 0;
            break;
        }
        for (ssize_t done = 0; done < count && copied;) {
            ssize_t written = write(target, buffer + done, size_t(count - done));
            if (written < 0 && errno == EINTR)
                continue;
            copied = written > 0;
            done += written > 0 ? written : 0;
        }
        if (!copied)
            break;
    }
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0 && copied)
        copied = fsync(target) == 0;
    copied = close(target) == 0 && copied;
    close(source);
    if (!copied) {
        unlink(to.c_str());
        return Fail();
    }
    return unlink(from.c_str()) == 0 ? TRUE : Fail();
}

} // namespace

BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags)
{
    std::string from = win32::PosixPath(existing);
    std::string to = win32::PosixPath(target);
    bool moved = (flags & MOVEFILE_REPLACE_EXISTING) != 0
        ? rename(from.c_str(), to.c_str()) == 0
        : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
    if (moved)
        return TRUE;
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) != 0)
        return CopyThenDelete(from, to, flags);
    if (errno == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    return Fail();
}

BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    return mkdir(win32::PosixPath(path).c_str(), 0777) == 0 ? TRUE : Fail();
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR path)
{
    return rmdir(win32::PosixPath(path).c_str()) == 0 ? TRUE : Fail();
}

DWORD WINAPI GetFileAttributesW(LPCWSTR path)
{
    DWORD attributes = AttributesOf(win32::PosixPath(path));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        win32::SetLastErrorFromErrno();
    return attributes;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer)
{
    char* folder = getcwd(nullptr, 0);
    if (folder == nullptr) {
        win32::SetLastErrorFromErrno();
        return 0;
    }
    std::u16string wide = win32::WindowsPath(folder);
    std::free(folder);
    return win32::CopyToBuffer(wide, buffer, size);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path)
{
    return chdir(win32::PosixPath(path).c_str()) == 0 ? TRUE : Fail();
}

namespace {

// The user's own temporary folder: $TMPDIR when it is set, else a folder of
// this user's under /tmp, made private (0700) on first use. A folder of that
// name that is not a real folder of this user, or that others may write to,
// is refused, so no one else can see or take the names made in it.
bool UserTemporaryFolder(std::string& r_folder)
{
    const char* folder = std::getenv("TMPDIR");
    if (folder != nullptr && *folder != 0) {
        r_folder = folder;
        return true;
    }
    std::string posix = "/tmp/qv-" + std::to_string(getuid());
    if (mkdir(posix.c_str(), 0700) != 0 && errno != EEXIST) {
        win32::SetLastErrorFromErrno();
        return false;
    }
    struct stat status;
    if (lstat(posix.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != getuid() || (status.st_mode & 0077) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    r_folder = posix;
    return true;
}

} // namespace

DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer)
{
    std::string posix;
    if (!UserTemporaryFolder(posix))
        return 0;
    if (posix.back() != '/')
        posix += '/';
    return win32::CopyToBuffer(win32::WindowsPath(posix), buffer, size);
}

UINT WINAPI GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR r_name)
{
    std::u16string base(folder, win32::WideLength(folder));
    if (!base.empty() && base.back() != u'\\' && base.back() != u'/')
        base += u'\\';
    std::u16string start = prefix != nullptr ? std::u16string(prefix, std::min<size_t>(3, win32::WideLength(prefix))) : u"";

    auto name_for = [&](UINT number) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
        std::u16string name = base + start;
        for (const char* digit = hex; *digit != 0; ++digit)
            name += char16_t(*digit);
        return name + u".TMP";
    };

    if (unique != 0) {
        std::u16string name = name_for(unique);
        std::memcpy(r_name, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        return unique & 0xFFFF;
    }
    // Unique names are made unique by creating the file, readable and
    // writable by its owner only.
    std::random_device device;
    UINT number = (device() & 0xFFFF) | 1;
    for (int attempt = 0; attempt < 0x10000; ++attempt, number = ((number + 1) & 0xFFFF)) {
        if (number == 0)
            continue;
        std::u16string name = name_for(number);
        std::string posix = win32::PosixPath(name.c_str());
        int descriptor = open(posix.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            close(descriptor);
            if (name.size() >= MAX_PATH) {
                unlink(posix.c_str());
                SetLastError(ERROR_FILENAME_EXCED_RANGE);
                return 0;
            }
            std::memcpy(r_name, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
            return number;
        }
        if (errno != EEXIST) {
            win32::SetLastErrorFromErrno();
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW r_data)
{
    std::string posix = win32::PosixPath(pattern);
    size_t slash = posix.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : posix.substr(0, slash);
    std::string name = slash == std::string::npos ? posix : posix.substr(slash + 1);
    if (name == "*" || name == "*.*")
        name.clear();

    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : win32::SetLastErrorFromErrno());
        return INVALID_HANDLE_VALUE;
    }
    win32::FindObject* find = new (std::nothrow) win32::FindObject;
    if (find == nullptr) {
        closedir(directory);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    find->kind = win32::ObjectKind::Find;
    find->directory = directory;
    find->folder = folder;
    find->pattern = name;
    if (!NextMatch(find, r_data)) {
        closedir(directory);
        delete find;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return find;
}

BOOL WINAPI FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW r_data)
{
    win32::FindObject* find = win32::AsFind(handle);
    if (find == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (NextMatch(find, r_data))
        return TRUE;
    if (errno != 0)
        return Fail();
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

BOOL WINAPI FindClose(HANDLE handle)
{
    win32::FindObject* find = win32::AsFind(handle);
    if (find == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    closedir(find->directory);
    find->kind = win32::ObjectKind {};
    delete find;
    return TRUE;
}

int _open_osfhandle(intptr_t handle, int flags)
{
    win32::FileObject* file = win32::AsFile(reinterpret_cast<HANDLE>(handle));
    if (file == nullptr) {
        errno = EBADF;
        return -1;
    }
    int descriptor = file->descriptor;
    if ((flags & _O_APPEND) != 0) {
        int status = fcntl(descriptor, F_GETFL);
        if (status < 0 || fcntl(descriptor, F_SETFL, status | O_APPEND) < 0)
            return -1;
    }
    // The descriptor now owns the file; the handle object goes away.
    file->kind = win32::ObjectKind {};
    delete file;
    return descriptor;
}

FILE* _fdopen(int descriptor, const char* mode)
{
    // The C library here has no text mode: "b" is accepted and means nothing.
    return fdopen(descriptor, mode);
}

int _fileno(FILE* file)
{
    return fileno(file);
}

int _commit(int descriptor)
{
    return fsync(descriptor);
}

int _close(int descriptor)
{
    return close(descriptor);
}

} // extern "C"

BOOL WINAPI SetEndOfFile(HANDLE handle)
{
    win32::FileObject* file = win32::AsFile(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    off_t position = lseek(file->descriptor, 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->descriptor, position) != 0)
        return Fail();
    return TRUE;
}
