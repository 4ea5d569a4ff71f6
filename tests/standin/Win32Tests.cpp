// Tests of the Windows stand-in: what each call promises, through real files,
// modules and the process's own command line.

#include "QVWin32Testing.h"
#include "io.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Makes real calls for errors, text, files, paths, modules, command lines and random bytes, and
// checks many results from the host's side too. The file tests share a fixture that maps drive X:
// to a fresh folder, so that X:/sub/file and the host path Posix("sub/file") are the same file;
// tests prepare through one and check through the other. The last error is read straight after the
// call that set it, because a later call may replace it. Handles, allocated texts and changed
// settings are given back by the test that took them.
std::u16string Wide(const char* text)
{
    std::u16string wide;
    for (; *text != 0; ++text)
        wide += char16_t((unsigned char)*text);
    return wide;
}

// Keeps the low byte of a unit: U+00FC becomes the single byte 0xFC, not UTF-8. That is enough for
// ASCII names and for the text of failure messages, but not for building host paths with other
// letters.
std::string Narrow(const char16_t* text)
{
    std::string narrow;
    for (; *text != 0; ++text)
        narrow += char(*text);
    return narrow;
}

// A scratch folder that drive X: maps to for the length of a test.
class Win32Files : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so the pattern must be an array that can be
        // changed, and is copied only afterwards.
        char pattern[] = "/tmp/qvwin32-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        QVWin32SetDriveRoot('X', m_root.c_str());
    }
    void TearDown() override
    {
        // The drive is unmapped before its folder goes. remove_all deletes symbolic links
        // themselves and does not follow them, which matters since a test below leaves a link to
        // m_root inside m_root.
        QVWin32SetDriveRoot('X', nullptr);
        std::filesystem::remove_all(m_root);
    }
    std::string Posix(const char* relative) const { return m_root + "/" + relative; }
    // Creates the file or replaces its content. The temporary stream closes at the end of the
    // statement, so the bytes are in the file before the next call looks at it.
    void Write(const char* relative, const std::string& bytes) const
    {
        std::ofstream(Posix(relative), std::ios::binary) << bytes;
    }

    std::string m_root;
};

} // namespace

// Both steps run on this one thread: a set value is read back, and the next set replaces it.
TEST(Win32Errors, LastErrorIsPerThreadState)
{
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    SetLastError(0);
    EXPECT_EQ(GetLastError(), 0u);
}

// EEXIST gives ERROR_ALREADY_EXISTS here, while CreateFileW with CREATE_NEW answers
// ERROR_FILE_EXISTS for a file that is there, as a file test below checks. Keep the two apart when
// changing the mapping.
TEST(Win32Errors, ErrnoMapsToPlatformCodes)
{
    EXPECT_EQ(QVWin32ErrorFromErrno(ENOENT), unsigned(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(QVWin32ErrorFromErrno(EACCES), unsigned(ERROR_ACCESS_DENIED));
    EXPECT_EQ(QVWin32ErrorFromErrno(EEXIST), unsigned(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(QVWin32ErrorFromErrno(ENOTEMPTY), unsigned(ERROR_DIR_NOT_EMPTY));
    EXPECT_EQ(QVWin32ErrorFromErrno(EXDEV), unsigned(ERROR_NOT_SAME_DEVICE));
}

TEST(Win32Errors, FormatMessageAllocatesTheSystemText)
{
    LPWSTR text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
    // hence the cast of &text. The call stores its own allocation there, which the caller frees
    // with LocalFree.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS
                                      | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  nullptr, ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // Also guards the two indexes below, which count back from the end to the closing CR and LF.
    ASSERT_GT(length, 2u);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[length - 2], u'\r');
    EXPECT_EQ(text[length - 1], u'\n');
    LocalFree(text);

    // A code without a text answers length 0, so there is nothing to free.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 999999, 0,
                             reinterpret_cast<LPWSTR>(&text), 0, nullptr),
              0u);
}

TEST(Win32Text, BstrKeepsItsLength)
{
    // The zero in the middle shows that the length is stored with the text and not found by
    // searching for a zero. One more zero follows the counted units, at index 3.
    const char16_t units[] = { u'a', 0, u'b' };
    BSTR text = SysAllocStringLen(units, 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(text[2], u'b');
    EXPECT_EQ(text[3], 0);
    SysFreeString(text);
    BSTR zero_terminated = SysAllocString(u"hello");
    EXPECT_EQ(SysStringLen(zero_terminated), 5u);
    SysFreeString(zero_terminated);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
}

TEST(Win32Text, CodePage1252MapsItsHighBytes)
{
    // The euro sign has its own byte, 0x80. Byte 0x81 has no character in 1252 and maps to the
    // unit of the same value, which does not count as a use of the default.
    const char16_t euro[] = { 0x20AC, 0x0081, u'A' };
    char bytes[8];
    // Starts as TRUE, so the FALSE below must have been written by the call.
    BOOL used_default = TRUE;
    ASSERT_EQ(WideCharToMultiByte(1252, 0, euro, 3, bytes, sizeof bytes, nullptr, &used_default), 3);
    EXPECT_EQ((unsigned char)bytes[0], 0x80);
    EXPECT_EQ((unsigned char)bytes[1], 0x81);
    EXPECT_FALSE(used_default);

    const char16_t omega[] = { 0x03A9 };
    // WC_NO_BEST_FIT_CHARS forbids a similar-looking letter, so the omega must become the default
    // character and be reported.
    ASSERT_EQ(WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, omega, 1, bytes, sizeof bytes, nullptr, &used_default), 1);
    EXPECT_EQ(bytes[0], '?');
    EXPECT_TRUE(used_default);

    char16_t wide[4];
    ASSERT_EQ(MultiByteToWideChar(1252, 0, "\x80\x9f", 2, wide, 4), 2);
    EXPECT_EQ(wide[0], 0x20AC);
    EXPECT_EQ(wide[1], 0x0178);
}

TEST(Win32Text, Utf8RoundTripsAndSizes)
{
    // The units 0xD83D and 0xDE00 are a surrogate pair for one character, U+1F600. In UTF-8 the
    // text takes 1 byte for h, 2 for U+00E9, 4 for the pair and 1 for the closing zero, which the
    // length -1 includes.
    const char16_t text[] = { u'h', 0xE9, 0xD83D, 0xDE00, 0 };
    int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(needed, 1 + 2 + 4 + 1);
    std::vector<char> bytes(needed);
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), needed, nullptr, nullptr), needed);
    char16_t back[8];
    // Five units come back: h, U+00E9, the two surrogates and the zero, which lets the buffer be
    // compared as a string.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), needed, back, 8), 5);
    EXPECT_EQ(std::u16string(back), std::u16string(text));

    char small[2];
    // Too little room fails with 0 instead of a cut text.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, small, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Win32Text, Utf8DecoderRejectsOverlongAndSurrogateForms)
{
    // A malformed sequence gives one U+FFFD for each of its bytes, not one for the whole. So the
    // two bytes left of a cut three-byte form give two marks after the "a".
    struct Case {
        const char* bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        { "\xC0\xAF", u"\uFFFD\uFFFD" },          // overlong "/"
        { "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD" }, // overlong "/" in three bytes
        { "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD" }, // a surrogate
        { "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD" }, // above U+10FFFF
        { "a\xE2\x82", u"a\uFFFD\uFFFD" },          // truncated
    };
    for (const Case& test : cases) {
        char16_t wide[16];
        int count = MultiByteToWideChar(CP_UTF8, 0, test.bytes, int(std::strlen(test.bytes)), wide, 16);
        EXPECT_EQ(std::u16string(wide, size_t(count)), test.expected) << test.bytes;
        // Asked to be strict, the same bytes convert to nothing at all, even where a good "a"
        // comes first.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, test.bytes, int(std::strlen(test.bytes)), wide, 16), 0);
    }
}

TEST(Win32Text, ConsoleUsesUtf8)
{
    EXPECT_EQ(GetConsoleOutputCP(), UINT(CP_UTF8));
}

TEST_F(Win32Files, CreateWriteReadAndSize)
{
    // Created with a backslash path and opened below with a slash: both separators lead to the
    // same file.
    HANDLE file = CreateFileW(u"X:\\data.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "hello", 5, &written, nullptr));
    EXPECT_EQ(written, 5u);
    ASSERT_TRUE(CloseHandle(file));

    // CREATE_NEW must refuse a file that exists and leave it alone; the size of 5 read below
    // confirms that its bytes are still there.
    EXPECT_EQ(CreateFileW(u"X:/data.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));

    file = CreateFileW(u"X:/data.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 5);
    char buffer[16];
    DWORD read_count = 0;
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read_count, nullptr));
    EXPECT_EQ(std::string(buffer, read_count), "hello");
    // At the end of the file a read succeeds with 0 bytes. Callers tell the end by the count, not
    // by a failure.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read_count, nullptr));
    EXPECT_EQ(read_count, 0u);
    CloseHandle(file);

    EXPECT_EQ(CreateFileW(u"X:/missing", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A folder is there but cannot be opened in this way, so the answer is a denial and not a
    // missing file.
    EXPECT_EQ(CreateFileW(u"X:/", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // A link is followed: to a folder it is refused as the folder is, and a
    // dangling one is a missing file.
    std::filesystem::create_directory(Posix("folder"));
    std::filesystem::create_symlink(Posix("folder"), Posix("folder-link"));
    EXPECT_EQ(CreateFileW(u"X:/folder-link", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    std::filesystem::create_symlink(Posix("gone"), Posix("dangling"));
    EXPECT_EQ(CreateFileW(u"X:/dangling", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

// A handle tells the kind of file it was opened on: plain files (those that
// were there, and those the open made) read as disks, a named pipe as a
// pipe, a terminal-like device as a character device.
TEST_F(Win32Files, FileTypeIsWhatTheOpenFound)
{
    Write("plain.txt", "text");
    ASSERT_EQ(mkfifo(Posix("pipe").c_str(), 0600), 0);
    const DWORD all_sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // A row with CREATE_NEW makes its own file and the others find theirs. The path /dev/null has
    // no drive letter and reaches the host's device as it stands.
    struct Case {
        const char16_t* path;
        DWORD access;
        DWORD disposition;
        DWORD type;
    } cases[] = {
        { u"X:/plain.txt", GENERIC_READ, OPEN_EXISTING, FILE_TYPE_DISK },
        { u"X:/made.bin", GENERIC_WRITE, CREATE_NEW, FILE_TYPE_DISK },
        { u"X:/plain.txt", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, FILE_TYPE_DISK },
        // Read and write, so that the open does not wait for a writer.
        { u"X:/pipe", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, FILE_TYPE_PIPE },
        { u"/dev/null", GENERIC_READ, OPEN_EXISTING, FILE_TYPE_CHAR },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Narrow(test.path));
        HANDLE file = CreateFileW(test.path, test.access, all_sharing,
            nullptr, test.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetFileType(file), test.type);
        CloseHandle(file);
    }
    // FILE_TYPE_UNKNOWN alone does not say that the call failed; the last error does.
    EXPECT_EQ(GetFileType(INVALID_HANDLE_VALUE), DWORD(FILE_TYPE_UNKNOWN));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(Win32Files, DriveRootsFromTheirTextForm)
{
    Write("found", "x");
    // The environment's form: entries that do not read as "X=folder" are
    // skipped, and the last one for a drive wins.
    QVWin32LoadDriveRoots(("junk;Y;Y=/nowhere;Y=" + m_root + ";=x").c_str());
    // The file is found, so Y: leads to m_root, the last of its entries, and not to /nowhere. The
    // next line shows that the case of the letter and the separator make no difference.
    EXPECT_NE(GetFileAttributesW(u"Y:/found"), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(u"y:\\found"), INVALID_FILE_ATTRIBUTES);
    // A null root unmaps the drive, and the same path then no longer resolves.
    QVWin32SetDriveRoot('Y', nullptr);
    EXPECT_EQ(GetFileAttributesW(u"Y:/found"), INVALID_FILE_ATTRIBUTES);
}

// A drive's path maps under its root whatever its separators: a bare drive
// is the root itself, and a name not ASCII keeps its text.
TEST_F(Win32Files, DriveFormsMapUnderTheRoot)
{
    std::filesystem::create_directory(Posix("sub"));
    // The host name is spelled in UTF-8 bytes and the paths below in UTF-16 units, so finding the
    // file needs a true conversion.
    Write("sub/\xc3\xbcn\xc3\xaf", "x");
    // "X:sub" without a separator still means sub under the root. The last row, with a plain u,
    // must miss: accents are not dropped to find a match.
    struct Case {
        const char16_t* path;
        DWORD attributes;
    } cases[] = {
        { u"X:", FILE_ATTRIBUTE_DIRECTORY },
        { u"X:\\", FILE_ATTRIBUTE_DIRECTORY },
        { u"X:sub", FILE_ATTRIBUTE_DIRECTORY },
        { u"X://sub/", FILE_ATTRIBUTE_DIRECTORY },
        { u"X:\\sub\\\u00fcn\u00ef", FILE_ATTRIBUTE_ARCHIVE },
        { u"x:/sub/\u00fcn\u00ef", FILE_ATTRIBUTE_ARCHIVE },
        { u"X:/sub/un", INVALID_FILE_ATTRIBUTES },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileAttributesW(c.path), c.attributes) << Narrow(c.path);
}

TEST_F(Win32Files, AlwaysDispositionsReportAnExistingFile)
{
    Write("old", "x");
    HANDLE file = CreateFileW(u"X:/old", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The open succeeds and still leaves ERROR_ALREADY_EXISTS, which is how a caller learns that
    // it replaced a file. It has to be read before any other call.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    CloseHandle(file);
    // CREATE_ALWAYS emptied the old file, although nothing was written through the handle.
    EXPECT_EQ(std::filesystem::file_size(Posix("old")), 0u);
}

// A handle opened without delete sharing keeps the file from being deleted
// until it is closed, whatever its access and disposition; one that shares
// deletion does not. A link opened so holds no lock on the file it names.
TEST_F(Win32Files, DeleteSharingHoldsUntilTheHandleCloses)
{
    // exists tells whether the file is written before the open, and held whether the open handle
    // must block the deletion.
    struct Case {
        DWORD access;
        DWORD share;
        DWORD disposition;
        bool exists;
        bool held;
    };
    const Case kCases[] = {
        { GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, true, true },
        { GENERIC_WRITE, 0, OPEN_EXISTING, true, true },
        { GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, true, true },
        { GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW, false, true },
        { GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING, true, false },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "access " << c.access << ", share " << c.share
                                        << ", disposition " << c.disposition);
        // Every round ends with the file gone, so the rows that open an existing file need it
        // written anew, and the CREATE_NEW row finds the name free.
        if (c.exists) Write("held", "x");
        HANDLE file = CreateFileW(u"X:/held", c.access, c.share, nullptr, c.disposition, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // The deletion is tried while the handle is open: it must fail where the handle does not
        // share deletion and succeed where it does.
        EXPECT_EQ(DeleteFileW(u"X:/held"), c.held ? FALSE : TRUE);
        if (c.held) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        }
        CloseHandle(file);
        if (c.held) {
            // Nothing but the open handle was in the way: once it is closed, the same call
            // succeeds.
            EXPECT_TRUE(DeleteFileW(u"X:/held"));
        }
        EXPECT_FALSE(std::filesystem::exists(Posix("held")));
    }

    Write("target", "x");
    std::filesystem::create_symlink(Posix("target"), Posix("link"));
    HANDLE file = CreateFileW(u"X:/link", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DeleteFileW(u"X:/target"));
    CloseHandle(file);
}

TEST_F(Win32Files, MoveReplacesOnlyWhenAsked)
{
    Write("a", "first");
    Write("b", "second");
    // The refused move must leave both files in place, since the second try needs them.
    EXPECT_FALSE(MoveFileExW(u"X:/a", u"X:/b", 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(MoveFileExW(u"X:/a", u"X:/b", MOVEFILE_REPLACE_EXISTING));
    std::ifstream in(Posix("b"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "first");
    EXPECT_FALSE(std::filesystem::exists(Posix("a")));
}

TEST_F(Win32Files, FoldersAndAttributes)
{
    ASSERT_TRUE(CreateDirectoryW(u"X:\\sub", nullptr));
    EXPECT_FALSE(CreateDirectoryW(u"X:\\sub", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    Write("sub/file", "1");
    EXPECT_NE(GetFileAttributesW(u"X:/sub") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesW(u"X:/sub/file") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesW(u"X:/nothing"), INVALID_FILE_ATTRIBUTES);
    // A folder goes only when it is empty, so the file has to be deleted before the call below can
    // succeed.
    EXPECT_FALSE(RemoveDirectoryW(u"X:/sub"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    // DeleteFileW does not remove folders; that is left to RemoveDirectoryW.
    EXPECT_FALSE(DeleteFileW(u"X:/sub"));
    ASSERT_TRUE(DeleteFileW(u"X:/sub/file"));
    EXPECT_FALSE(DeleteFileW(u"X:/sub/file"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(RemoveDirectoryW(u"X:/sub"));

    // The link leads back to the root folder. The attributes must tell that the name is a link, so
    // following it without a sign is not enough.
    std::filesystem::create_symlink(m_root, Posix("link"));
    EXPECT_NE(GetFileAttributesW(u"X:/link") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

TEST_F(Win32Files, FindListsEveryEntryOnce)
{
    Write("one", "1");
    Write("two", "2");
    std::filesystem::create_directory(Posix("three"));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"X:\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    // FindFirstFileW has already filled in the first entry, so the body runs before the first
    // FindNextFileW.
    do {
        names.push_back(Narrow(data.cFileName));
        if (names.back() == "three") {
            EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
        }
        if (names.back() == "two") {
            EXPECT_EQ(data.nFileSizeLow, 1u);
        }
    } while (FindNextFileW(find, &data));
    // Tells the end of the list from a real failure, and is read before FindClose can change it.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    ASSERT_TRUE(FindClose(find));
    // The order of a folder's entries is not fixed, so they are sorted before the comparison. That
    // list includes "." and "..".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { ".", "..", "one", "three", "two" }));

    // When the folder itself is missing, the error is ERROR_PATH_NOT_FOUND, not
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(FindFirstFileW(u"X:\\absent\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(Win32Files, TempFileNamesAreCreatedPrivately)
{
    char16_t name[MAX_PATH];
    // The number 0 asks the call to choose a number and to create the file; a given number would
    // only build the name.
    UINT number = GetTempFileNameW(u"X:\\", u"qvs", 0, name);
    ASSERT_NE(number, 0u);
    std::string narrow = Narrow(name);
    // Searching backwards from position 0 can match at the start only, so this tests the beginning
    // of the name.
    EXPECT_EQ(narrow.rfind("X:\\qvs", 0), 0u) << narrow;
    EXPECT_EQ(narrow.substr(narrow.size() - 4), ".TMP");
    struct stat info;
    // Dropping the first 3 characters, "X:\", leaves the bare file name for the host path.
    std::string posix = m_root + "/" + narrow.substr(3);
    ASSERT_EQ(stat(posix.c_str(), &info), 0) << posix;
    // Only the owner may read or write the file, whatever others share the folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    char16_t second[MAX_PATH];
    // The first file still exists, so the same prefix must lead to another name.
    ASSERT_NE(GetTempFileNameW(u"X:\\", u"qvs", 0, second), 0u);
    EXPECT_NE(std::u16string(name), std::u16string(second));
}

TEST_F(Win32Files, HandleBecomesCLibraryFile)
{
    Write("text", "abc");
    // OPEN_ALWAYS keeps the content of a file that is there, so "abc" is still in place for the
    // append.
    HANDLE file = CreateFileW(u"X:/text", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Ownership moves along: the descriptor takes over the handle, and the stream takes over the
    // descriptor. fclose therefore closes them all, and a CloseHandle here would be a second
    // close.
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_APPEND);
    ASSERT_GE(descriptor, 0);
    FILE* stream = _fdopen(descriptor, "ab+");
    ASSERT_NE(stream, nullptr);
    std::fputs("def", stream);
    std::fclose(stream);
    std::ifstream in(Posix("text"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "abcdef");
}

TEST(Win32Paths, CurrentAndTemporaryFoldersHaveDriveForms)
{
    char16_t buffer[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, buffer);
    ASSERT_GT(length, 3u);
    EXPECT_EQ(buffer[1], u':');
    // The returned length leaves out the closing zero, so length - 1 is the last character of the
    // path.
    EXPECT_EQ(buffer[length - 1], u'\\');
    EXPECT_GT(GetTempPathW(1, buffer), 1u); // too small: the size needed

    length = GetCurrentDirectoryW(MAX_PATH, buffer);
    ASSERT_GT(length, 2u);
    EXPECT_EQ(Narrow(buffer).substr(0, 3), "C:\\");
}

TEST(Win32Modules, LoadLookUpAndFree)
{
    HMODULE module = LoadLibraryExW(u"libm.so.6", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    // GetProcAddress gives a pointer of a general function type, which goes through void* to the
    // type that cos really has.
    auto cosine = reinterpret_cast<double (*)(double)>(reinterpret_cast<void*>(GetProcAddress(module, "cos")));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(GetProcAddress(module, "no_such_symbol"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    char16_t path[MAX_PATH];
    // The name is asked for while the module is loaded, since the handle must not be used after
    // FreeLibrary.
    ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
    EXPECT_NE(Narrow(path).find("libm"), std::string::npos);
    EXPECT_TRUE(FreeLibrary(module));

    // This test has no fixture to map X:, so the path leads to no library.
    EXPECT_EQ(LoadLibraryW(u"X:\\no\\such\\library.so"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST(Win32Modules, ModuleFromAddressNamesTheProgram)
{
    HMODULE module = nullptr;
    // With this flag the name argument is an address inside the module sought. Wide is a function
    // of the test program itself, so the handle found is the program's.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                   reinterpret_cast<LPCWSTR>(&Wide), &module));
    char16_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    ASSERT_GT(length, 0u);
    // Ties the test to the program's file name: renaming the executable needs a change here.
    EXPECT_NE(Narrow(path).find("standin_tests"), std::string::npos) << Narrow(path);

    char16_t small[4];
    // A path that does not fit is cut and closed with a zero: 3 units and the zero fill the 4. The
    // count then equals the buffer's size, and the last error tells that it was cut.
    EXPECT_EQ(GetModuleFileNameW(module, small, 4), 4u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[3], 0);
}

TEST(Win32CommandLine, SplitsByTheStandardRules)
{
    // Backslashes count in pairs only before a quote. Three and a quote give one backslash and a
    // literal quote; two and a quote give one backslash and open a quoted part, which keeps its
    // blank; two before a letter stay two. A doubled quote inside quotes is one literal quote, and
    // an empty line gives one empty argument.
    struct Case {
        const char16_t* line;
        std::vector<std::u16string> arguments;
    };
    const Case cases[] = {
        { u"prog a b", { u"prog", u"a", u"b" } },
        { u"\"C:\\Program Files\\x.exe\" \"a b\"  c", { u"C:\\Program Files\\x.exe", u"a b", u"c" } },
        { u"p a\\\\\\\"b", { u"p", u"a\\\"b" } },
        { u"p a\\\\\"b c\"", { u"p", u"a\\b c" } },
        { u"p a\\\\b", { u"p", u"a\\\\b" } },
        { u"p \"a\"\"b\"", { u"p", u"a\"b" } },
        { u"p \"\"", { u"p", u"" } },
        { u"", { u"" } },
    };
    for (const Case& test : cases) {
        int count = 0;
        LPWSTR* arguments = CommandLineToArgvW(test.line, &count);
        ASSERT_NE(arguments, nullptr);
        // The arguments are copied before the array is freed. One LocalFree releases the array and
        // its texts together.
        std::vector<std::u16string> got(arguments, arguments + count);
        EXPECT_EQ(got, test.arguments) << Narrow(test.line);
        LocalFree(arguments);
    }
}

TEST(Win32CommandLine, ProcessCommandLineSplitsBackIntoItsArguments)
{
    // Linux ends every argument in this file with a zero byte, so counting the zeros counts the
    // arguments. The comparison is of the number, not of the texts.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    // The extra parentheses keep the line from being read as the declaration of a function.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t expected = std::count(bytes.begin(), bytes.end(), '\0');
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(size_t(count), expected);
    LocalFree(arguments);

    // The quotes must hold the file name with its blank together, which makes three arguments and
    // not four.
    QVWin32SetCommandLine(u"engine -u \"my stack.kest\"");
    arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::u16string(arguments[2]), u"my stack.kest");
    LocalFree(arguments);
    QVWin32SetCommandLine(nullptr);
}

TEST(Win32Crypt, RandomBytesThroughTheProvider)
{
    HCRYPTPROV provider = 0;
    ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT));
    // Both buffers start as zeros, so a call that reported success without filling them would
    // leave them equal. Two random fillings of 32 bytes are in practice never the same.
    BYTE first[32] = {};
    BYTE second[32] = {};
    ASSERT_TRUE(CryptGenRandom(provider, sizeof first, first));
    ASSERT_TRUE(CryptGenRandom(provider, sizeof second, second));
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
    // A provider type that is not supported must be refused. The context from above has been
    // released by now, so reusing the variable loses nothing.
    EXPECT_FALSE(CryptAcquireContextW(&provider, nullptr, nullptr, 24, CRYPT_VERIFYCONTEXT));
}
