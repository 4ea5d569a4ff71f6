// The one place where Windows paths meet POSIX paths. A drive "X:" maps to a
// root folder (every drive maps to "/" unless a test says otherwise); both
// separators are accepted; a path with no drive is a POSIX path.

#include "QVWin32Testing.h"
#include "Win32Internal.h"

#include <cctype>
#include <cstring>

namespace {

std::string s_drive_roots[26];

const std::string& DriveRoot(char drive)
{
    static const std::string kRoot = "/";
    const std::string& root = s_drive_roots[std::toupper((unsigned char)drive) - 'A'];
    return root.empty() ? kRoot : root;
}

bool IsDriveLetter(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

std::string JoinUnderRoot(const std::string& root, const std::string& rest)
{
    std::string joined = root;
    if (joined.empty() || joined.back() != '/')
        joined += '/';
    size_t start = 0;
    while (start < rest.size() && rest[start] == '/')
        start += 1;
    joined += rest.substr(start);
    if (joined.size() > 1 && joined.back() == '/' && rest.empty())
        joined.pop_back();
    return joined;
}

} // namespace

extern "C" void QVWin32SetDriveRoot(char drive, const char* folder)
{
    if (!std::isalpha((unsigned char)drive))
        return;
    s_drive_roots[std::toupper((unsigned char)drive) - 'A'] = folder != nullptr ? folder : "";
}

namespace win32 {

bool IsDriveMapped(char drive)
{
    return std::isalpha((unsigned char)drive) && !s_drive_roots[std::toupper((unsigned char)drive) - 'A'].empty();
}

std::string PosixPath(LPCWSTR path)
{
    std::u16string text(path, WideLength(path));
    for (char16_t& unit : text) {
        if (unit == u'\\')
            unit = u'/';
    }
    if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == u':') {
        std::string rest = Utf16ToUtf8(text.data() + 2, text.size() - 2);
        return JoinUnderRoot(DriveRoot(char(text[0])), rest);
    }
    return Utf16ToUtf8(text.data(), text.size());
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
