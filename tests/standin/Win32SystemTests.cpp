// Tests of the stand-in's system queries: the version, drives, disk space,
// locale code pages, the code pages converted through the C library, the
// network parameters, Winsock's start-up and the class-less COM.

#include "QVWin32Testing.h"
#include "iphlpapi.h"
#include "QVWin32ComClasses.h"
#include "objbase.h"
#include "unknwn.h"
#include "windows.h"
#include "winsock2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// Checks the answers of the system queries, together with the last error where a call must fail.
// The version, the drive roots, the resolver file and the COM class table are state of the whole
// process, which the tests change through the QVWin32 functions and put back at their end, so that
// later tests in the same run start from the usual state. Calls that fill a buffer are tried with
// too little room as well as with enough, because the count they return can mean different things
// in the two cases.
TEST(Win32System, GetVersionExAChecksTheStructureSize)
{
    OSVERSIONINFOA information = {};
    information.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&information));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // 148 is the size of OSVERSIONINFOA: five 4-byte fields and a text of 128 bytes.
    information.dwOSVersionInfoSize = 148;
    ASSERT_TRUE(GetVersionExA(&information));
    EXPECT_EQ(information.dwMajorVersion, 6u);
    EXPECT_EQ(information.dwMinorVersion, 2u);
    EXPECT_EQ(information.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    QVWin32SetVersion(10, 0);
    ASSERT_TRUE(GetVersionExA(&information));
    EXPECT_EQ(information.dwMajorVersion, 10u);
    EXPECT_EQ(information.dwMinorVersion, 0u);
    // Back to the 6.2 that the first half of the test found.
    QVWin32SetVersion(6, 2);
}

TEST(Win32System, LogicalDriveStringsListCAndTheMappedDrives)
{
    // Without room the answer counts the list's closing NUL, here 5; with room it leaves that NUL
    // out, here 4.
    EXPECT_EQ(GetLogicalDriveStringsA(0, nullptr), 5u); // "C:\" NUL NUL
    char buffer[32];
    // The filling shows that both closing NULs are written by the call and were not there before.
    memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(GetLogicalDriveStringsA(sizeof buffer, buffer), 4u);
    EXPECT_EQ(std::string(buffer, 5), std::string("C:\\\0\0", 5));
    // E is mapped before A, yet the list below runs A, C, E: the order is that of the letters, not
    // of the mapping.
    QVWin32SetDriveRoot('E', "/tmp");
    QVWin32SetDriveRoot('A', "/tmp");
    // Three drives take 3 * 4 bytes and the closing NUL, 13 in all, which the 4 bytes offered
    // cannot hold.
    EXPECT_EQ(GetLogicalDriveStringsA(4, buffer), 13u);
    ASSERT_EQ(GetLogicalDriveStringsA(sizeof buffer, buffer), 12u);
    EXPECT_EQ(std::string(buffer, 13), std::string("A:\\\0C:\\\0E:\\\0\0", 13));
    // Takes both drives out again, so that the list is back to C: alone.
    QVWin32SetDriveRoot('E', nullptr);
    QVWin32SetDriveRoot('A', nullptr);
}

TEST(Win32System, DiskFreeSpaceOfADrive)
{
    DWORD sectors = 0, bytes = 0, free_clusters = 0, total = 0;
    // A null root asks for the current drive.
    ASSERT_TRUE(GetDiskFreeSpaceA(nullptr, &sectors, &bytes, &free_clusters, &total));
    EXPECT_GT(sectors, 0u);
    EXPECT_EQ(bytes, 512u);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free_clusters, total);
    EXPECT_FALSE(GetDiskFreeSpaceA("C:\\no-such-folder-here\\", &sectors, &bytes, &free_clusters, &total));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Win32System, LocaleCodePages)
{
    // The last two rows name no particular language, 0x0400 being the neutral language with its
    // default sublanguage, and are answered with 1252.
    struct Case {
        LCID language;
        const char* code_page;
    } cases[] = {
        { 0x0409, "1252" }, { 0x0411, "932" }, { 0x0804, "936" }, { 0x0419, "1251" },
        { 0x041E, "874" }, { 0x0400, "1252" }, { 0, "1252" },
    };
    for (const Case& c : cases) {
        char text[6] = {};
        // The count includes the closing NUL: 5 for "1252", 4 for "932".
        EXPECT_EQ(GetLocaleInfoA(c.language, LOCALE_IDEFAULTANSICODEPAGE, text, sizeof text),
                  int(strlen(c.code_page) + 1));
        EXPECT_STREQ(text, c.code_page);
    }
    char small[3];
    // "1252" and its NUL need 5 bytes, so 3 are refused instead of being filled with a cut text.
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_IDEFAULTANSICODEPAGE, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_IDEFAULTANSICODEPAGE, nullptr, 0), 5);
}

TEST(Win32System, CodePagesThroughTheLibraryConverters)
{
    struct Case {
        UINT code_page;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        { 932, "\x93\xFA\x96\x7B", u"\u65E5\u672C" },
        { 936, "\xD6\xD0", u"\u4E2D" },
        { 1251, "\xCF\xF0", u"\u041F\u0440" },
        { 10000, "\x8E", u"\u00E9" },
        { 28595, "\xBF", u"\u041F" }, // ISO-8859-5
    };
    // Every row goes both ways, and the sizing call without a buffer must agree with the real
    // conversion. For 932, four bytes become two units and then the same four bytes again.
    for (const Case& c : cases) {
        WCHAR wide[16];
        int units = MultiByteToWideChar(c.code_page, 0, c.bytes.data(), int(c.bytes.size()), wide, 16);
        ASSERT_EQ(units, int(c.text.size())) << c.code_page;
        EXPECT_EQ(std::u16string(wide, units), c.text) << c.code_page;
        EXPECT_EQ(MultiByteToWideChar(c.code_page, 0, c.bytes.data(), int(c.bytes.size()), nullptr, 0), units);
        char bytes[16];
        int count = WideCharToMultiByte(c.code_page, 0, c.text.data(), int(c.text.size()), bytes, 16, nullptr, nullptr);
        EXPECT_EQ(std::string(bytes, count), c.bytes) << c.code_page;
    }
    // Undecodable input: U+FFFD, or failure when asked to be strict.
    const char broken[] = "a\x81";
    WCHAR wide[8];
    // In 932 the byte 0x81 opens a two-byte character, and the length of 2 ends the input right
    // after it. The lone byte becomes one U+FFFD, so two units come out.
    EXPECT_EQ(MultiByteToWideChar(932, 0, broken, 2, wide, 8), 2);
    EXPECT_EQ(wide[1], u'\uFFFD');
    EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, broken, 2, wide, 8), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    // Unencodable input: the default character.
    char bytes[8];
    BOOL used_default = FALSE;
    // U+65E5 has no place in 1251; it becomes "?" and the flag reports the loss.
    EXPECT_EQ(WideCharToMultiByte(1251, 0, u"a\u65E5b", 3, bytes, 8, nullptr, &used_default), 3);
    EXPECT_EQ(std::string(bytes, 3), "a?b");
    EXPECT_TRUE(used_default);
    // A code page nobody knows.
    EXPECT_EQ(MultiByteToWideChar(4, 0, "a", 1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(Win32System, NetworkParamsFromTheResolverFile)
{
    // The process id in the name keeps test runs at the same time from sharing the file.
    std::string path = (std::filesystem::temp_directory_path() / ("qv-resolv-" + std::to_string(getpid()))).string();
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. The second entry has stray blanks that must be tolerated; the IPv6 address must be
    // left out of the list.
    std::ofstream(path) << "nameserver 192.168.1.1\n  nameserver   10.1.2.3  \nnameserver 2001:db8::1234:5678:9abc\n";
    QVWin32SetResolverFile(path.c_str());
    ULONG size = 0;
    ASSERT_EQ(GetNetworkParams(nullptr, &size), DWORD(ERROR_BUFFER_OVERFLOW));
    // FIXED_INFO holds the first server itself and a further one takes an IP_ADDR_STRING, so two
    // IPv4 servers need one extra.
    EXPECT_EQ(size, ULONG(sizeof(FIXED_INFO) + sizeof(IP_ADDR_STRING)));
    std::vector<unsigned char> buffer(size);
    // One byte less than needed must be refused as well.
    ULONG small = size - 1;
    EXPECT_EQ(GetNetworkParams(reinterpret_cast<PFIXED_INFO>(buffer.data()), &small), DWORD(ERROR_BUFFER_OVERFLOW));
    auto* information = reinterpret_cast<PFIXED_INFO>(buffer.data());
    ASSERT_EQ(GetNetworkParams(information, &size), DWORD(ERROR_SUCCESS));
    std::vector<std::string> servers;
    // The list starts inside the structure and goes on through Next, so the buffer has to outlive
    // the walk.
    for (IP_ADDR_STRING* server = &information->DnsServerList; server != nullptr; server = server->Next)
        servers.push_back(server->IpAddress.String);
    EXPECT_EQ(servers, (std::vector<std::string> { "192.168.1.1", "10.1.2.3" }));

    // The file is rewritten without being set again: the call reads it afresh. A file that names
    // no server and a missing file both answer ERROR_NO_DATA.
    std::ofstream(path) << "search example.org\n";
    EXPECT_EQ(GetNetworkParams(nullptr, &size), DWORD(ERROR_NO_DATA));
    QVWin32SetResolverFile((path + "-missing").c_str());
    EXPECT_EQ(GetNetworkParams(nullptr, &size), DWORD(ERROR_NO_DATA));
    QVWin32SetResolverFile(nullptr);
    std::filesystem::remove(path);
}

TEST(Win32System, WinsockStartsForVersionOneOneAndLater)
{
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    // MAKEWORD takes the major number first, so this asks for version 0.9. Having failed, it needs
    // no clean-up; the one below pairs with the start that succeeded.
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
    EXPECT_EQ(WSACleanup(), 0);
}

namespace {

// Fills the creator's place in the class entry below. That test never asks for an object of the
// class, so all this has to do is refuse and leave a null object.
HRESULT CreateNothing(REFIID, void** r_object)
{
    *r_object = nullptr;
    return E_NOINTERFACE;
}

} // namespace

TEST(Win32System, ComAnswersFromTheClassTable)
{
    // Static, so that the entry outlives its registration whether or not the table copies it.
    static const QVWin32ComClass s_class = { { 0x1234ABCD, 0x1, 0x2, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        u"test.class", { 0x5555, 0x6, 0x7, { 8, 7, 6, 5, 4, 3, 2, 1 } }, CreateNothing };
    ASSERT_TRUE(QVWin32ComRegisterClass(&s_class));
    EXPECT_FALSE(QVWin32ComRegisterClass(&s_class)); // one entry a class id
    CLSID found = {};
    ASSERT_EQ(CLSIDFromProgID(u"test.class", &found), S_OK);
    EXPECT_TRUE(IsEqualIID(&found, &s_class.class_id));
    // Program ids are matched with their case.
    EXPECT_EQ(CLSIDFromProgID(u"Test.Class", &found), CO_E_CLASSSTRING);
    LPOLESTR prog_id = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(&s_class.class_id, &prog_id), S_OK);
    EXPECT_EQ(std::u16string(prog_id), u"test.class");
    // ProgIDFromCLSID allocates the text with COM's allocator and hands it to the caller to free.
    CoTaskMemFree(prog_id);
    // Not null to begin with, so the null below must come from the failed call. The call passes
    // the category's id, which is registered as no class.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(&s_class.category, nullptr, CLSCTX_INPROC_SERVER, &IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // The categories manager lists the class under its category only.
    ICatInformation* categories = nullptr;
    ASSERT_EQ(CoCreateInstance(&CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                               &IID_ICatInformation, reinterpret_cast<void**>(&categories)),
              S_OK);
    // The first category is the class's own and the second is not, so the search must succeed once
    // and fail once.
    for (const CATID& category : { s_class.category, CATID_ActiveScriptParse }) {
        IEnumCLSID* classes = nullptr;
        // A required count of -1 is COM's way to leave required categories out of the selection.
        ASSERT_EQ(categories->EnumClassesOfCategories(1, &category, ULONG(-1), nullptr, &classes), S_OK);
        bool listed = false;
        CLSID id;
        ULONG fetched = 0;
        // The walk goes to the end of the list, since a category may hold other classes besides
        // this one.
        while (classes->Next(1, &id, &fetched) == S_OK && fetched == 1)
            listed = listed || IsEqualIID(&id, &s_class.class_id);
        classes->Release();
        EXPECT_EQ(listed, IsEqualIID(&category, &s_class.category));
    }
    categories->Release();
    // Leaves the table without the test's class; the program id must stop resolving at once.
    QVWin32ComUnregisterClass(&s_class);
    EXPECT_EQ(CLSIDFromProgID(u"test.class", &found), CO_E_CLASSSTRING);
}
