// The one place where Windows paths meet POSIX paths. A drive "X:" maps to a
// root folder: every drive maps to "/" unless QV_WIN32_DRIVE_ROOTS names
// folders ("C=/tmp/c;D=/tmp/d", read at the first path) or a test says
// otherwise; both separators are accepted; a path with no drive is a POSIX
// path.

#include "QVWin32Testing.h"
#include "Win32Internal.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

std::string s_drive_roots[26];

void SetRoot(char drive, const char* folder, size_t length)
{
    if (!std::isalpha((unsigned char)drive))
        return;
    s_drive_roots[std::toupper((unsigned char)drive) - 'A'].assign(folder, length);
}

// The roots the environment names, once, before any path is mapped.
void LoadEnvironmentRoots()
{
    static bool s_loaded = false;
    if (s_loaded)
        return;
    s_loaded = true;
    const char* roots = getenv("QV_WIN32_DRIVE_ROOTS");
    if (roots != nullptr)
        QVWin32LoadDriveRoots(roots);
}

const std::string& DriveRoot(char drive)
{
    LoadEnvironmentRoots();
    static const std::string kRoot = "/";
    const std::string& root = s_drive_roots[std::toupper((unsigned char)drive) - 'A'];
    return root.empty() ? kRoot : root;
}

bool IsDriveLetter(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

} // namespace

extern "C" void QVWin32SetDriveRoot(char drive, const char* folder)
{
    LoadEnvironmentRoots();
    SetRoot(drive, folder != nullptr ? folder : "", folder != nullptr ? std::strlen(folder) : 0);
}

extern "C" void QVWin32LoadDriveRoots(const char* roots)
{
    // Entries "X=folder" separated by ";"; anything else is skipped.
    for (const char* entry = roots; entry != nullptr && *entry != 0;) {
        const char* end = std::strchr(entry, ';');
        size_t length = end != nullptr ? size_t(end - entry) : std::strlen(entry);
        if (length > 2 && entry[1] == '=')
            SetRoot(entry[0], entry + 2, length - 2);
        entry = end != nullptr ? end + 1 : nullptr;
    }
}

namespace win32 {

bool IsDriveMapped(char drive)
{
    LoadEnvironmentRoots();
    return std::isalpha((unsigned char)drive) && !s_drive_roots[std::toupper((unsigned char)drive) - 'A'].empty();
}

std::string PosixPath(LPCWSTR path)
{
    // The text is made in one string, with no wide copy in between: a path
    // of ASCII (the usual one) is copied unit by unit.
    size_t length = WideLength(path);
    bool drive = length >= 2 && IsDriveLetter(path[0]) && path[1] == u':';
    size_t start = 0;
    std::string posix;
    if (drive) {
        const std::string& root = DriveRoot(char(path[0]));
        posix.reserve(root.size() + length);
        posix = root;
        if (posix.empty() || posix.back() != '/')
            posix += '/';
        // A bare drive names its root folder itself, with no separator after it.
        if (length == 2 && posix.size() > 1)
            posix.pop_back();
        start = 2;
        while (start < length && (path[start] == u'/' || path[start] == u'\\'))
            start += 1;
    } else {
        posix.reserve(length);
    }
    bool ascii = true;
    for (size_t index = start; index < length && ascii; index++)
        ascii = path[index] < 0x80;
    size_t first = posix.size();
    if (ascii) {
        posix.resize(first + (length - start));
        char* out = posix.data() + first;
        for (size_t index = start; index < length; index++)
            *out++ = char(path[index]);
    } else {
        posix += Utf16ToUtf8(path + start, length - start);
    }
    for (size_t index = first; index < posix.size(); index++) {
        if (posix[index] == '\\')
            posix[index] = '/';
    }
    return posix;
}

std::u16string WindowsPath(const std::string& posix)
{
    std::string drive_form;
    if (!posix.empty() && posix[0] == '/') {
        // The drive whose root holds the path, the longest root first.
        size_t best_length = 0;
        char best_drive = 0;
        for (char drive = 'A'; drive <= 'Z'; ++drive) {
            const std::string& root = DriveRoot(drive);
            bool holds = root == "/" || posix == root
                || (posix.compare(0, root.size(), root) == 0 && posix.size() > root.size() && posix[root.size()] == '/');
            // Among drives left at "/", C: is the one that shows.
            if (holds && (root.size() > best_length || (root.size() == best_length && drive == 'C'))) {
                best_length = root.size();
                best_drive = drive;
            }
        }
        if (best_drive != 0) {
            std::string rest = DriveRoot(best_drive) == "/" ? posix : posix.substr(best_length);
            drive_form = std::string(1, best_drive) + ":" + (rest.empty() ? "/" : rest);
        }
    }
    if (drive_form.empty())
        drive_form = posix;
    std::u16string wide = Utf8ToUtf16(drive_form.data(), drive_form.size());
    for (char16_t& unit : wide) {
        if (unit == u'/')
            unit = u'\\';
    }
    return wide;
}

DWORD CopyToBuffer(const std::u16string& text, LPWSTR buffer, DWORD size)
{
    if (buffer == nullptr || size < text.size() + 1)
        return DWORD(text.size() + 1);
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return DWORD(text.size());
}

} // namespace win32
