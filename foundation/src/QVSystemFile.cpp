// The system layer's files: path forms, file errors, whole-file reads and
// safe writes, file streams, folders and the standard streams.

#include "QVSystemInternal.h"

#include "QVValueInternal.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVStream.h"
#include "QVString.h"
#include "QVTypeInfo.h"

#include <io.h>
#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Carries out file, folder and stream work on Windows and turns each kind of failure into a typed
// error. Portable paths with forward slashes pass through QVSPathToNative before a system call,
// and names coming back pass through QVSPathFromNative. File streams pair a C library file with a
// small state record, and the FileStream functions serve them through one callback table. The
// three standard streams are cached in static variables without a lock. QVSFileInitialize and
// QVSStreamInitialize must run before other calls, because the error types they create are what
// the failure paths raise.
QVTypeInfoRef kQVSFileIOErrorTypeInfo = nullptr;
QVTypeInfoRef kQVSEndOfFileErrorTypeInfo = nullptr;
QVTypeInfoRef kQVSInvalidFilenameErrorTypeInfo = nullptr;
QVTypeInfoRef kQVSStreamIOErrorTypeInfo = nullptr;
QVTypeInfoRef kQVSStreamEndOfFileErrorTypeInfo = nullptr;

namespace {

// Each cache holds one reference of its own. StandardStream fills it on first use and
// QVSStreamClearStandardStreams empties it.
QVStreamRef s_standard_output = nullptr;
QVStreamRef s_standard_input = nullptr;
QVStreamRef s_standard_error = nullptr;

// The state of a file stream: its C library file, and whether writes go to
// the end (append mode) or to the current position.
struct FileStreamState {
    FILE* file;
    bool append;
};

FileStreamState* StateOf(QVStreamRef stream)
{
    // The cast is unchecked, so this is only for streams made by CreateFileStream. The state
    // belongs to the stream and goes with it.
    return static_cast<FileStreamState*>(QVStreamGetState(stream));
}

bool IsSeparator(QVChar unit)
{
    return unit == u'/' || unit == u'\\';
}

bool ThrowInvalidFilename(QVStringRef path)
{
    return QVErrorCreateAndThrow(kQVSInvalidFilenameErrorTypeInfo, "path", path, nullptr);
}

// Builds the information array of an error: description, error_code and the
// caller's extra pairs.
bool ThrowWithDescription(QVTypeInfoRef type, const char* message_template, QVStringRef description,
                          int32_t code, va_list extra)
{
    QVArrayRef info;
    if (!QVArrayCreateMutable(&info))
        return false;
    QVNumberRef number = nullptr;
    bool ok = QVNumberCreateWithInteger(code, &number)
        && QVArrayStoreValue(info, true, QVNAME("description"), description)
        && QVArrayStoreValue(info, true, QVNAME("error_code"), number);
    QVValueRelease(number);
    // The pairs end at a null key. A pair with a null value is passed over, but both of its
    // arguments have been read by then, so the list stays in step.
    for (const char* key = va_arg(extra, const char*); ok && key != nullptr; key = va_arg(extra, const char*)) {
        QVValueRef value = va_arg(extra, QVValueRef);
        if (value == nullptr)
            continue;
        QVNameRef name;
        ok = QVNameCreateWithNativeChars(key, uint32_t(std::strlen(key)), &name);
        if (ok) {
            ok = QVArrayStoreValue(info, true, name, value);
            QVValueRelease(name);
        }
    }
    QVErrorRef error;
    if (ok)
        ok = QVErrorCreateWithMessage(type, QVSTR(message_template), info, &error);
    QVValueRelease(info);
    if (!ok)
        return false;
    // The thrown error keeps what it needs, so the reference from creation is released next. The
    // result is false here as well as when the error could not be built, which lets callers pass
    // failure straight on.
    QVErrorThrow(error);
    QVValueRelease(error);
    return false;
}

// Null stands for a failed conversion. Callers then return false without raising a file error on
// top.
QVStringRef NativePathOrNull(QVStringRef path)
{
    QVStringRef native;
    return QVSPathToNative(path, &native) ? native : nullptr;
}

LPCWSTR Wide(QVStringRef native)
{
    // The pointer belongs to native, which must not be released before the system call has
    // returned.
    return reinterpret_cast<LPCWSTR>(QVStringGetCharPtr(native));
}

// Runs one system call on the native form of a path and raises the file
// error with the template when it fails.
template<typename Call> bool WithNativePath(QVStringRef path, const char* message_template, Call call)
{
    QVStringRef native = NativePathOrNull(path);
    if (native == nullptr)
        return false;
    LPCWSTR wide = Wide(native);
    bool ok = wide != nullptr && call(wide);
    // Read straight after the call and before the release, since any later system call can
    // overwrite the thread's last error.
    DWORD code = GetLastError();
    QVValueRelease(native);
    if (ok)
        return true;
    // Without wide characters the call was never made, so the saved code says nothing about this
    // path.
    if (wide == nullptr)
        return false;
    return QVSThrowSystemError(kQVSFileIOErrorTypeInfo, message_template, code, "path", path, nullptr);
}

// The end mark is set by a read that runs into the end, not by the position. After a read of just
// the last byte this is still false until another read is tried.
bool FileStreamIsFinished(QVStreamRef stream, bool* r_finished)
{
    *r_finished = std::feof(StateOf(stream)->file) != 0;
    return true;
}

// Delivers all the bytes or none: they gather in a block of their own and reach the caller's
// buffer only when complete. A failed read leaves the buffer untouched, though the file position
// may have moved.
bool FileStreamRead(QVStreamRef stream, void* buffer, size_t count)
{
    FILE* file = StateOf(stream)->file;
    std::vector<unsigned char> block(count);
    size_t got = 0;
    while (got < count) {
        size_t read = std::fread(block.data() + got, 1, count - got, file);
        got += read;
        if (got == count)
            break;
        // Too few bytes before the end is an error, even when some were read.
        if (std::feof(file))
            return QVErrorCreateAndThrow(kQVSStreamEndOfFileErrorTypeInfo, nullptr);
        if (std::ferror(file)) {
            // errno is saved first because clearerr may change it. The error mark must be cleared,
            // or it would still be set on the next round; an interrupted read then goes on from
            // got.
            int error_number = errno;
            std::clearerr(file);
            if (error_number == EINTR)
                continue;
            return QVSThrowCError(kQVSStreamIOErrorTypeInfo, "Failed to read from stream: %{description}",
                                  error_number, nullptr);
        }
    }
    // With a count of 0 the loop never ran and buffer may be null, which memcpy does not allow.
    if (count != 0)
        std::memcpy(buffer, block.data(), count);
    return true;
}

bool FileStreamWrite(QVStreamRef stream, const void* bytes, size_t count)
{
    FileStreamState* state = StateOf(stream);
    // Only an append-mode stream writes at the end; a read-write stream writes
    // where it stands, so that it can overwrite.
    if (state->append && std::fseek(state->file, 0, SEEK_END) != 0)
        return QVSThrowCError(kQVSStreamIOErrorTypeInfo, "Failed to write to stream: %{description}", errno, nullptr);
    const unsigned char* cursor = static_cast<const unsigned char*>(bytes);
    size_t written = 0;
    while (written < count) {
        size_t wrote = std::fwrite(cursor + written, 1, count - written, state->file);
        // Counting partial writes lets a retry after an interruption send only the rest: with 3 of
        // 10 bytes written, the next round sends 7.
        written += wrote;
        if (written == count)
            break;
        int error_number = errno;
        std::clearerr(state->file);
        if (error_number == EINTR)
            continue;
        return QVSThrowCError(kQVSStreamIOErrorTypeInfo, "Failed to write to stream: %{description}", error_number,
                              nullptr);
    }
    return true;
}

bool FileStreamTell(QVStreamRef stream, uint64_t* r_position)
{
    // The C library counts bytes still waiting in its buffer, so this is the caller's position and
    // not how much has reached the disk.
    off_t position = ftello(StateOf(stream)->file);
    if (position < 0)
        return QVSThrowCError(kQVSStreamIOErrorTypeInfo, "Failed to get position in stream: %{description}", errno,
                              nullptr);
    *r_position = uint64_t(position);
    return true;
}

bool FileStreamSeek(QVStreamRef stream, uint64_t position)
{
    // A position above the signed 64-bit range is turned away before the cast could make it
    // negative. No call has set errno in that case, so EINVAL is reported in its place.
    if (position > uint64_t(INT64_MAX) || fseeko(StateOf(stream)->file, off_t(position), SEEK_SET) != 0)
        return QVSThrowCError(kQVSStreamIOErrorTypeInfo, "Failed to seek in stream: %{description}",
                              position > uint64_t(INT64_MAX) ? EINVAL : errno, nullptr);
    return true;
}

void FileStreamDestroy(QVStreamRef stream)
{
    FileStreamState* state = StateOf(stream);
    // Closing also writes out what the C library still holds in its buffer. The three standard
    // files belong to the C runtime and stay open, because other code may use them after the
    // stream is gone.
    if (state->file != nullptr && state->file != stdin && state->file != stdout && state->file != stderr)
        std::fclose(state->file);
    state->file = nullptr;
}

// Entries are matched by position, so the order matters; a null entry means that file streams
// supply no function for that slot.
const QVStreamCallbacks kFileStreamCallbacks = {
    FileStreamDestroy,
    FileStreamIsFinished,
    nullptr,
    FileStreamRead,
    nullptr,
    FileStreamWrite,
    nullptr,
    nullptr,
    nullptr,
    FileStreamTell,
    FileStreamSeek,
};

// On success the stream owns the file and FileStreamDestroy closes it. On failure the file is
// still the caller's to close.
bool CreateFileStream(FILE* file, bool append, QVStreamRef* r_stream)
{
    QVStreamRef stream;
    if (!QVStreamCreate(&kFileStreamCallbacks, sizeof(FileStreamState), &stream))
        return false;
    *StateOf(stream) = FileStreamState { file, append };
    *r_stream = stream;
    return true;
}

// Hands out a new reference to the cached stream, so repeated calls share one stream and the
// caller releases its own reference. The cache is rebuilt when it is empty or wraps a different C
// file.
bool StandardStream(QVStreamRef& cache, FILE* file, QVStreamRef* r_stream)
{
    if (cache == nullptr || StateOf(cache)->file != file) {
        // Without buffering, each write goes straight to the system. This matters because
        // FileStreamDestroy neither closes nor flushes a standard file. The C library wants this
        // call before other operations on the file.
        std::setvbuf(file, nullptr, _IONBF, 0);
        QVStreamRef stream;
        if (!CreateFileStream(file, false, &stream))
            return false;
        // The old stream goes only once the new one exists, so a failure above leaves the cache as
        // it was.
        QVValueRelease(cache);
        cache = stream;
    }
    *r_stream = QVValueRetain(cache);
    return true;
}

bool CreateErrorType(const char* name, const char* domain, const char* message_template, QVTypeInfoRef* r_type)
{
    return QVNamedErrorTypeInfoCreate(QVNAME(name), QVNAME(domain), QVSTR(message_template), r_type);
}

// Takes the variable by reference to set it to null, so that a second finalize does not release
// the same type again.
void ReleaseType(QVTypeInfoRef& type)
{
    QVValueRelease(type);
    type = nullptr;
}

bool RemoveTrailingSeparator(QVStringRef native, QVStringRef* r_trimmed)
{
    uint32_t length = QVStringGetLength(native);
    if (length > 0 && QVStringGetCharAtIndex(native, length - 1) == u'\\')
        return QVStringCopySubstring(native, QVRangeMake(0, length - 1), r_trimmed);
    return QVStringCopy(native, r_trimmed);
}

} // namespace

bool QVSCopySystemErrorDescription(uint32_t code, QVStringRef* r_description)
{
    LPWSTR text = nullptr;
    // Code 0 means that no system error is known. Windows would describe it as success, so it is
    // not asked and the text becomes "Unknown error".
    DWORD length = code == 0 ? 0
                             : FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS
                                                  | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                              nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                              reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length == 0) {
        // text is still null if nothing was allocated, which LocalFree accepts.
        LocalFree(text);
        return QVStringCreateWithCString("Unknown error", r_description);
    }
    bool ok = QVStringCreateWithChars(reinterpret_cast<const QVChar*>(text), length, r_description);
    LocalFree(text);
    return ok;
}

// After the code come pairs of a key and a value, ended by a null key; without that null the
// reading would run past the arguments. The keys are the names the template uses in %{...}. The
// result is false in every case, so a caller can return it directly.
bool QVSThrowSystemError(QVTypeInfoRef type, const char* message_template, uint32_t code, ...)
{
    QVStringRef description;
    if (!QVSCopySystemErrorDescription(code, &description))
        return false;
    va_list extra;
    va_start(extra, code);
    ThrowWithDescription(type, message_template, description, int32_t(code), extra);
    va_end(extra);
    QVValueRelease(description);
    return false;
}

// The errno counterpart of QVSThrowSystemError, with the same rules for the extra pairs and the
// same false result.
bool QVSThrowCError(QVTypeInfoRef type, const char* message_template, int error_number, ...)
{
    QVStringRef description;
    if (!QVStringCreateWithCString(error_number == 0 ? "Unknown error" : std::strerror(error_number), &description))
        return false;
    va_list extra;
    va_start(extra, error_number);
    ThrowWithDescription(type, message_template, description, error_number, extra);
    va_end(extra);
    QVValueRelease(description);
    return false;
}

// Tells whether the last part of a path names a Windows device. Only the text before its first dot
// counts, in either case: C:/data/nul.txt is reserved through "nul", while console.txt is not,
// since "console" is no entry in the table.
bool QVSPathIsReserved(QVStringRef path)
{
    static const char* const kReserved[] = { "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5",
        "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    uint32_t length = QVStringGetLength(path);
    // Two leading separators start a network or device path, which is let through without a look
    // at its last part.
    if (length >= 2 && IsSeparator(QVStringGetCharAtIndex(path, 0)) && IsSeparator(QVStringGetCharAtIndex(path, 1)))
        return false;
    uint32_t start = length;
    while (start > 0 && !IsSeparator(QVStringGetCharAtIndex(path, start - 1)))
        start -= 1;
    // A path ending in a separator has no last part, and a name such as ".con" has nothing before
    // its dot.
    if (start == length || QVStringGetCharAtIndex(path, start) == u'.')
        return false;
    uint32_t end = start;
    while (end < length && QVStringGetCharAtIndex(path, end) != u'.')
        end += 1;
    for (const char* name : kReserved) {
        size_t name_length = std::strlen(name);
        if (name_length != end - start)
            continue;
        bool same = true;
        for (size_t i = 0; same && i < name_length; ++i) {
            QVChar unit = QVStringGetCharAtIndex(path, start + uint32_t(i));
            // The ASCII test comes first because toupper is defined only for small values. The
            // table is in capitals, so only the path's side needs changing.
            same = unit < 0x80 && std::toupper(int(unit)) == name[i];
        }
        if (same)
            return true;
    }
    return false;
}

// Turns a/b.txt into a\b.txt. An empty path, a control character, a backslash or a device name
// raises the invalid filename error.
bool QVSPathToNative(QVStringRef path, QVStringRef* r_native)
{
    uint32_t length = QVStringGetLength(path);
    if (length == 0)
        return ThrowInvalidFilename(path);
    std::vector<QVChar> units(length);
    QVStringGetChars(path, 0, length, units.data());
    for (QVChar& unit : units) {
        // A backslash is refused because it would become indistinguishable from a converted slash.
        // Refusing units below 32 also keeps out an embedded NUL, at which a system call would
        // stop reading the path.
        if (unit < 32 || unit == u'\\')
            return ThrowInvalidFilename(path);
        if (unit == u'/')
            unit = u'\\';
    }
    if (QVSPathIsReserved(path))
        return ThrowInvalidFilename(path);
    return QVStringCreateWithChars(units.data(), length, r_native);
}

// The way back from QVSPathToNative: a\b.txt becomes a/b.txt. An empty string is accepted here and
// stays empty, but a device name raises the invalid filename error.
bool QVSPathFromNative(QVStringRef native, QVStringRef* r_path)
{
    uint32_t length = QVStringGetLength(native);
    if (length == 0)
        return QVStringCopy(kQVEmptyString, r_path);
    if (QVSPathIsReserved(native))
        return ThrowInvalidFilename(native);
    std::vector<QVChar> units(length);
    QVStringGetChars(native, 0, length, units.data());
    uint32_t end = 0;
    // The path ends at the first NUL, so anything after a terminator inside the string is left
    // out.
    while (end < length && units[end] != 0) {
        if (units[end] == u'\\')
            units[end] = u'/';
        end += 1;
    }
    return QVStringCreateWithChars(units.data(), end, r_path);
}

// "/logs", "//server/share" and "C:/logs" are absolute; "C:logs" is not, as it depends on the
// drive's current folder. A path without a native form gives false too, with the error from the
// conversion raised.
bool QVSFilePathIsAbsolute(QVStringRef path)
{
    QVStringRef native;
    if (!QVSPathToNative(path, &native))
        return false;
    uint32_t length = QVStringGetLength(native);
    bool absolute = false;
    if (length > 0 && QVStringGetCharAtIndex(native, 0) == u'\\') {
        absolute = true;
    } else if (length > 2) {
        QVChar drive = QVStringGetCharAtIndex(native, 0);
        absolute = ((drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z'))
            && QVStringGetCharAtIndex(native, 1) == u':' && QVStringGetCharAtIndex(native, 2) == u'\\';
    }
    QVValueRelease(native);
    return absolute;
}

bool QVSFileGetCurrentDirectory(QVStringRef* r_path)
{
    std::vector<WCHAR> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetCurrentDirectoryW(DWORD(buffer.size()), buffer.data());
        if (length == 0)
            return QVSThrowSystemError(kQVSFileIOErrorTypeInfo,
                                       "Failed to get current working directory: %{description}", GetLastError(),
                                       "path", kQVEmptyString, nullptr);
        // On success the length leaves out the terminator and is below the buffer size. When the
        // buffer is too small, the call returns the size it needs, terminator included.
        if (length < buffer.size()) {
            QVStringRef native;
            if (!QVStringCreateWithChars(reinterpret_cast<const QVChar*>(buffer.data()), length, &native))
                return false;
            bool ok = QVSPathFromNative(native, r_path);
            QVValueRelease(native);
            return ok;
        }
        // Asks again in a loop and not just once more, because another thread may switch to a
        // longer folder between the calls.
        buffer.resize(length);
    }
}

bool QVSFileGetContents(QVStringRef path, QVDataRef* r_data)
{
    QVStringRef native = NativePathOrNull(path);
    if (native == nullptr)
        return false;
    // A share mode of 0 keeps other openers out while the file is read, and makes the open fail if
    // a conflicting handle is already there.
    HANDLE file = CreateFileW(Wide(native), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVValueRelease(native);
    if (file == INVALID_HANDLE_VALUE)
        return QVSThrowSystemError(kQVSFileIOErrorTypeInfo, "Failed to open file '%{path}': %{description}",
                                   GetLastError(), "path", path, nullptr);

    bool ok = true;
    LARGE_INTEGER size;
    void* bytes = nullptr;
    uint32_t got = 0;
    // From here on errors only set ok, so that the file handle and the buffer are given back in
    // one place at the end.
    if (!GetFileSizeEx(file, &size)) {
        ok = QVSThrowSystemError(kQVSFileIOErrorTypeInfo, "Failed to read from '%{path}'; GetFileSizeEx() failed: %{description}",
                                 GetLastError(), "path", path, nullptr);
    } else if (size.QuadPart >= (LONGLONG(1) << 32)) {
        // Sizes and counts are 32-bit from here on, so 4 GiB and more is refused. No system call
        // failed, hence the code 0.
        ok = QVSThrowSystemError(kQVSFileIOErrorTypeInfo, "File '%{path}' is too large", 0, "path", path, nullptr);
    } else if (!QVMemoryAllocate(size_t(size.QuadPart), &bytes)) {
        ok = false;
    } else {
        uint32_t total = uint32_t(size.QuadPart);
        while (got < total) {
            DWORD read_count = 0;
            if (!ReadFile(file, static_cast<uint8_t*>(bytes) + got, total - got, &read_count, nullptr)) {
                ok = QVSThrowSystemError(kQVSFileIOErrorTypeInfo, "Failed to read from file '%{path}': %{description}",
                                         GetLastError(), "path", path, nullptr);
                break;
            }
            // A read of no bytes means the file ended before the size found above. The data then
            // holds just the got bytes.
            if (read_count == 0)
                break;
            got += read_count;
        }
    }
    CloseHandle(file);
    if (ok)
        ok = QVDataCreateWithBytesAndRelease(static_cast<uint8_t*>(bytes), got, r_data);
    // The data value owns the buffer only if it was created, so any earlier failure frees it here.
    if (!ok)
        QVMemoryDeallocate(bytes);
    return ok;
}

// Replaces a file's contents as a whole: the bytes go to a temporary file that is flushed, closed
// and then renamed over the target. A failure before the rename leaves the target as it was.
bool QVSFileSetContents(QVStringRef path, QVDataRef data)
{
    QVStringRef native = NativePathOrNull(path);
    if (native == nullptr)
        return false;

    // The temporary file is made private (owner-only) and unique by creating
    // it, in the target's own folder, so that the final rename never crosses
    // volumes and nobody else can put a file in its place.
    uint32_t length = QVStringGetLength(native);
    // Finds where the folder part ends, backslash included: 8 for C:\data\a.txt, which gives
    // C:\data\. A bare file name leaves 0 and uses the current folder.
    uint32_t slash = length;
    while (slash > 0 && QVStringGetCharAtIndex(native, slash - 1) != u'\\')
        slash -= 1;
    QVStringRef folder;
    if (!(slash == 0 ? QVStringCreateWithCString(".", &folder)
                     : QVStringCopySubstring(native, QVRangeMake(0, slash), &folder))) {
        QVValueRelease(native);
        return false;
    }
    WCHAR temporary[MAX_PATH];
    // The 0 makes Windows choose an unused name and create the empty file at once, which reserves
    // it. The call requires a buffer of MAX_PATH characters.
    UINT unique = GetTempFileNameW(Wide(folder), u"kes", 0, temporary);
    DWORD code = GetLastError();
    QVValueRelease(folder);
    if (unique == 0) {
        QVValueRelease(native);
        return QVSThrowSystemError(kQVSFileIOErrorTypeInfo,
                                   "Failed to create temporary file; GetTempFileNameW() failed: %{description}", code,
                                   "path", path, nullptr);
    }

    QVStringRef temporary_native = nullptr;
    QVStringRef temporary_path = nullptr;
    QVStreamRef stream = nullptr;
    // The name goes back to the portable form because QVSFileCreateStream refuses backslashes.
    // Opening for writing alone accepts the empty file that already exists.
    bool ok = QVStringCreateWithChars(reinterpret_cast<const QVChar*>(temporary),
                                      uint32_t(std::char_traits<char16_t>::length(temporary)), &temporary_native)
        && QVSPathFromNative(temporary_native, &temporary_path)
        && QVSFileCreateStream(temporary_path, kQVSFileOpenWrite, &stream)
        && QVStreamWrite(stream, QVDataGetBytePtr(data), QVDataGetLength(data));
    if (stream != nullptr) {
        FileStreamState* state = StateOf(stream);
        // Flush the bytes to the disk before the rename makes them the file.
        if (ok && (std::fflush(state->file) != 0 || _commit(_fileno(state->file)) != 0))
            ok = QVSThrowCError(kQVSFileIOErrorTypeInfo, "Failed to write to file '%{path}': %{description}", errno,
                                "path", path, nullptr);
        // Releasing the stream closes the file. This has to come before the rename, because the
        // stream's handle shares the file with nobody.
        QVValueRelease(stream);
    }
    if (ok && !MoveFileExW(temporary, Wide(native), MOVEFILE_REPLACE_EXISTING)) {
        ok = QVSThrowSystemError(kQVSFileIOErrorTypeInfo, "Failed to rename file '%{temp_path}' to '%{path}': %{description}",
                                 GetLastError(), "path", path, "temp_path", temporary_path, nullptr);
    }
    // The stream is closed by now, so the temporary file can be deleted; on success the rename has
    // already used it up.
    if (!ok)
        DeleteFileW(temporary);
    QVValueRelease(temporary_path);
    QVValueRelease(temporary_native);
    QVValueRelease(native);
    return ok;
}

// Opens through CreateFileW and then wraps the handle in a C library file, so that the flags
// decide precisely whether a file is created, kept or emptied. The handle is not shared, so a
// second open of the same file fails while the stream lives.
bool QVSFileCreateStream(QVStringRef path, uint32_t flags, QVStreamRef* r_stream)
{
    bool reads = (flags & kQVSFileOpenRead) != 0;
    bool writes = (flags & kQVSFileOpenWrite) != 0;
    bool append = (flags & kQVSFileOpenAppend) != 0;
    bool create_new = (flags & kQVSFileOpenCreateNew) != 0;
    // Without a direction there is nothing to open; this returns false and raises no error.
    if (!reads && !writes)
        return false;

    DWORD access;
    DWORD disposition;
    const char* mode;
    if (reads && writes) {
        access = GENERIC_READ | GENERIC_WRITE;
        // Reading and writing keeps the contents of an existing file, whereas writing alone,
        // below, empties it unless append is set. CREATE_NEW fails when the file exists.
        disposition = create_new ? CREATE_NEW : OPEN_ALWAYS;
        mode = append ? "ab+" : "rb+";
    } else if (reads) {
        access = GENERIC_READ;
        // Reading alone needs an existing file and ignores the append and create-new flags.
        disposition = OPEN_EXISTING;
        mode = "rb";
    } else {
        access = GENERIC_WRITE;
        disposition = create_new ? CREATE_NEW : append ? OPEN_ALWAYS : CREATE_ALWAYS;
        mode = append ? "ab" : "wb";
    }
    // Append has a meaning only for writes, so a read-only stream never gets the seek to the end
    // in FileStreamWrite.
    bool append_mode = append && writes;

    QVStringRef native = NativePathOrNull(path);
    if (native == nullptr)
        return false;
    HANDLE handle = CreateFileW(Wide(native), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD code = GetLastError();
    QVValueRelease(native);
    if (handle == INVALID_HANDLE_VALUE)
        return QVSThrowSystemError(kQVSFileIOErrorTypeInfo, "Failed to open file '%{path}': %{description}", code,
                                   "path", path, nullptr);
    // Ownership climbs from handle to descriptor to C file, and closing the upper one closes those
    // below. Each failure path therefore closes only the topmost one that exists.
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), append_mode ? _O_APPEND : 0);
    if (descriptor < 0) {
        int error_number = errno;
        CloseHandle(handle);
        return QVSThrowCError(kQVSFileIOErrorTypeInfo, "Failed to open file '%{path}': %{description}", error_number,
                              "path", path, nullptr);
    }
    FILE* file = _fdopen(descriptor, mode);
    if (file == nullptr) {
        int error_number = errno;
        _close(descriptor);
        return QVSThrowCError(kQVSFileIOErrorTypeInfo, "Failed to open file '%{path}': %{description}", error_number,
                              "path", path, nullptr);
    }
    if (!CreateFileStream(file, append_mode, r_stream)) {
        std::fclose(file);
        return false;
    }
    return true;
}

bool QVSFileDelete(QVStringRef path)
{
    // The lambda turns the Windows result into a bool, and WithNativePath does the conversion and
    // raises the error. The two folder functions below work the same way.
    return WithNativePath(path, "Failed to delete file %{path}: %{description}",
                          [](LPCWSTR wide) { return DeleteFileW(wide) != FALSE; });
}

bool QVSFileCreateDirectory(QVStringRef path)
{
    // Only the last part of the path is created; the call fails if a parent folder is missing or
    // the name is taken.
    return WithNativePath(path, "Failed to create directory %{path}: %{description}",
                          [](LPCWSTR wide) { return CreateDirectoryW(wide, nullptr) != FALSE; });
}

bool QVSFileDeleteDirectory(QVStringRef path)
{
    // Windows removes only an empty folder, so contents must be deleted first.
    return WithNativePath(path, "Failed to delete directory %{path}: %{description}",
                          [](LPCWSTR wide) { return RemoveDirectoryW(wide) != FALSE; });
}

// Lists the bare names in one folder, files and subfolders alike, in the order Windows gives them
// and without descending. The caller gets an immutable list, or no list at all if any step fails.
bool QVSFileGetDirectoryEntries(QVStringRef path, QVProperListRef* r_entries)
{
    QVStringRef native = NativePathOrNull(path);
    if (native == nullptr)
        return false;
    QVStringRef folder = nullptr;
    QVStringRef pattern = nullptr;
    bool ok = RemoveTrailingSeparator(native, &folder) && QVStringFormat(&pattern, "%@\\*", folder);
    QVValueRelease(native);
    if (!ok) {
        QVValueRelease(folder);
        return false;
    }

    QVProperListRef entries = nullptr;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Wide(pattern), &found);
    DWORD code = GetLastError();
    QVValueRelease(pattern);
    if (find == INVALID_HANDLE_VALUE) {
        // A search can fail on a folder that exists, such as the root of an empty drive, which has
        // no "." entry. The attributes settle it: a real folder gives an empty list, anything else
        // an error.
        DWORD attributes = GetFileAttributesW(Wide(folder));
        QVValueRelease(folder);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return QVProperListCopy(kQVEmptyProperList, r_entries);
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || attributes != INVALID_FILE_ATTRIBUTES)
            return QVSThrowSystemError(kQVSFileIOErrorTypeInfo,
                                       "Failed to get entries of directory %{path}: %{path} is not a directory", 2,
                                       "path", path, nullptr);
        return QVSThrowSystemError(kQVSFileIOErrorTypeInfo, "Failed to get entries of directory %{path}: %{description}",
                                   code, "path", path, nullptr);
    }
    QVValueRelease(folder);

    ok = QVProperListCreateMutable(&entries);
    // FindFirstFileW has already filled in the first entry, so each round handles the current one
    // before asking for the next.
    while (ok) {
        size_t length = std::char_traits<char16_t>::length(found.cFileName);
        // Windows lists the folder itself and its parent as "." and ".."; they are not contents.
        // Names such as ".git" are kept, because the length is tested too.
        bool dots = (length == 1 && found.cFileName[0] == u'.')
            || (length == 2 && found.cFileName[0] == u'.' && found.cFileName[1] == u'.');
        if (!dots) {
            QVStringRef name_native = nullptr;
            QVStringRef name = nullptr;
            ok = QVStringCreateWithChars(reinterpret_cast<const QVChar*>(found.cFileName), uint32_t(length), &name_native)
                && QVSPathFromNative(name_native, &name) && QVProperListPushElementOntoBack(entries, name);
            QVValueRelease(name);
            QVValueRelease(name_native);
        }
        if (!ok)
            break;
        if (!FindNextFileW(find, &found)) {
            code = GetLastError();
            // Running out of entries is also reported as a failed call, and only this code tells
            // the normal end from a real error.
            if (code != ERROR_NO_MORE_FILES)
                ok = QVSThrowSystemError(kQVSFileIOErrorTypeInfo,
                                         "Failed to get entries of directory %{path}: %{description}", code, "path",
                                         path, nullptr);
            break;
        }
    }
    FindClose(find);
    if (!ok) {
        QVValueRelease(entries);
        return false;
    }
    return QVProperListCopyAndRelease(entries, r_entries);
}

bool QVSFileGetType(QVStringRef path, bool follow_links, uint32_t* r_type)
{
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (!WithNativePath(path, "Failed to get attributes from file '%{path}': %{description}", [&](LPCWSTR wide) {
            attributes = GetFileAttributesW(wide);
            return attributes != INVALID_FILE_ATTRIBUTES;
        }))
        return false;
    // GetFileAttributesW describes the link itself. With follow_links off, any reparse point
    // counts as a symbolic link, junctions included; this test must come first because a link to a
    // folder carries the directory attribute as well.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !follow_links)
        *r_type = kQVSFileTypeSymbolicLink;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        *r_type = kQVSFileTypeDirectory;
    else
        *r_type = kQVSFileTypeRegular;
    return true;
}

bool QVSStreamGetStandardOutput(QVStreamRef* r_stream)
{
    return StandardStream(s_standard_output, stdout, r_stream);
}

bool QVSStreamGetStandardInput(QVStreamRef* r_stream)
{
    return StandardStream(s_standard_input, stdin, r_stream);
}

bool QVSStreamGetStandardError(QVStreamRef* r_stream)
{
    return StandardStream(s_standard_error, stderr, r_stream);
}

// Stops at the first type that cannot be created; those made before it stay until QVSFileFinalize
// releases them.
bool QVSFileInitialize()
{
    return CreateErrorType("tarnwick.lang.FileIOError", "file", "File input/output error for '%{path}': %{description}",
                           &kQVSFileIOErrorTypeInfo)
        && CreateErrorType("tarnwick.lang.EndOfFileError", "file", "End of file '%{path}'", &kQVSEndOfFileErrorTypeInfo)
        && CreateErrorType("tarnwick.lang.InvalidFilenameError", "file",
                           "No valid native path representation for path '%{path}'",
                           &kQVSInvalidFilenameErrorTypeInfo);
}

void QVSFileFinalize()
{
    ReleaseType(kQVSFileIOErrorTypeInfo);
    ReleaseType(kQVSEndOfFileErrorTypeInfo);
    ReleaseType(kQVSInvalidFilenameErrorTypeInfo);
}

// Gives up only the cached references. A caller still holding a standard stream can go on using
// it, and the next request makes a new one.
void QVSStreamClearStandardStreams()
{
    QVValueRelease(s_standard_output);
    QVValueRelease(s_standard_input);
    QVValueRelease(s_standard_error);
    s_standard_output = s_standard_input = s_standard_error = nullptr;
}

bool QVSStreamInitialize()
{
    return CreateErrorType("com.tarnwick.stream.IOError", "stdio", "Stream input/output error: %{description}",
                           &kQVSStreamIOErrorTypeInfo)
        && CreateErrorType("com.tarnwick.stream.EndOfFileError", "stdio",
                           "Reached end of file while reading from stream", &kQVSStreamEndOfFileErrorTypeInfo);
}

// The cached streams go before the error types that their reads and writes would raise.
void QVSStreamFinalize()
{
    QVSStreamClearStandardStreams();
    ReleaseType(kQVSStreamIOErrorTypeInfo);
    ReleaseType(kQVSStreamEndOfFileErrorTypeInfo);
}
