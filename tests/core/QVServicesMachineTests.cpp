// The machine queries of the system services (version, processor, address,
// drives, disk space, DNS servers), their code-page conversions and the
// charset conversions built on them, the scripting languages, and the
// resources folder of the default stack.

#include "CoreTestSupport.h"
#include "QVCharset.h"
#include "QVData.h"
#include "QVDeletedObjectPool.h"
#include "QVGlobals.h"
#include "QVName.h"
#include "QVNetworkProxies.h"
#include "QVServicesTestSupport.h"
#include "QVStack.h"
#include "QVString.h"
#include "QVSystemServices.h"
#include "QVValue.h"
#include "QVWin32Testing.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// The bytes are copied out, so the answer stays usable after the data is released. The caller
// keeps its reference.
std::vector<uint8_t> BytesOf(QVDataRef data)
{
    const uint8_t* bytes = QVDataGetBytePtr(data);
    return std::vector<uint8_t>(bytes, bytes + QVDataGetLength(data));
}

// Answers a new reference that the caller has to release, or hand to something that does, as the
// proxy test's set helper does with the values in its table.
QVDataRef DataOf(const std::vector<uint8_t>& bytes)
{
    QVDataRef data = nullptr;
    QVDataCreateWithBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), &data);
    return data;
}

// The UTF-16 code units of host-order bytes.
std::u16string UnitsOf(const std::vector<uint8_t>& bytes)
{
    // Two bytes make one unit, and an odd last byte is dropped: 5 bytes give 2 units, and the copy
    // below then takes 4 bytes.
    std::u16string units(bytes.size() / 2, u'\0');
    // An empty vector's data() may be null, which memcpy must not be given even for a length of
    // zero.
    if (!units.empty()) memcpy(units.data(), bytes.data(), units.size() * 2);
    return units;
}

// The inverse of UnitsOf, in the host's byte order. On a little-endian machine the unit 0x03A9
// becomes the bytes A9 03.
std::vector<uint8_t> BytesOfUnits(const std::u16string& units)
{
    std::vector<uint8_t> bytes(units.size() * 2);
    if (!bytes.empty()) memcpy(bytes.data(), units.data(), bytes.size());
    return bytes;
}

// The tests steer the services through process-wide overrides (system version, resolver file,
// registry file, drive roots). A test may leave them changed, because TearDown puts them back for
// the next one.
class QVServicesMachineTest : public testing::Test {
protected:
    // A failed assertion here keeps the test's body from running on services that did not start.
    void SetUp() override { ASSERT_TRUE(QVServicesInitialize()); }
    void TearDown() override
    {
        QVWin32SetVersion(6, 2);
        QVWin32SetResolverFile(nullptr);
        QVWin32SetRegistryFile(nullptr);
        QVWin32SetDriveRoot('D', nullptr);
        // The version is read when the services start, so putting 6.2 back takes effect only with
        // this new start. It has to follow the overrides above.
        QVServicesInitialize();
        QVServicesClearResult();
    }
    // A scratch file of the test, removed at the end.
    std::string Scratch(const std::string& name)
    {
        // The process id in the name keeps test programs that run at the same time off each
        // other's files.
        std::string path = (std::filesystem::temp_directory_path()
            / ("qv-machine-" + std::to_string(getpid()) + "-" + name))
                               .string();
        // The path is noted before any file exists. Removing a file that was never made is no
        // error, so a test may ask for a path and not use it.
        m_files.push_back(path);
        return path;
    }
    // googletest destroys the fixture after TearDown, so the services have already let go of the
    // scratch files when these are deleted.
    ~QVServicesMachineTest() override
    {
        for (const std::string& file : m_files)
            std::filesystem::remove(file);
    }
    std::vector<std::string> m_files;
};

} // namespace

TEST_F(QVServicesMachineTest, VersionIsTheSystemVersionReadAtInitialisation)
{
    QVStringRef version = nullptr;
    ASSERT_TRUE(QVServicesGetVersion(version));
    EXPECT_EQ(TakenText(version), "NT 6.2");
    // The override alone changes nothing the services report: they still answer 6.2 below, and
    // 10.0 only after the second QVServicesInitialize.
    QVWin32SetVersion(10, 0);
    ASSERT_TRUE(QVServicesGetVersion(version));
    EXPECT_EQ(TakenText(version), "NT 6.2"); // until the services start again
    ASSERT_TRUE(QVServicesInitialize());
    ASSERT_TRUE(QVServicesGetVersion(version));
    EXPECT_EQ(TakenText(version), "NT 10.0");
}

TEST_F(QVServicesMachineTest, ProcessorMachineAndAddress)
{
    EXPECT_EQ(QVServicesGetProcessor(), QVNAME("x86"));
    QVStringRef machine = nullptr;
    ASSERT_TRUE(QVServicesGetMachine(machine));
    EXPECT_EQ(TakenText(machine), "x86");

    // The buffer is one byte longer than the length passed on and starts as zeros, so the name
    // ends in a NUL even if gethostname cuts it at 64 bytes.
    char host[65] = {};
    gethostname(host, 64);
    std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    QVStringRef address = nullptr;
    ASSERT_TRUE(QVServicesGetAddress(address));
    // The address is the host name, a colon and the executable's path on drive C. A host "box"
    // running /opt/t/run gives "box:C:/opt/t/run".
    EXPECT_EQ(TakenText(address), std::string(host) + ":C:" + executable);
    EXPECT_EQ(QVServicesPeekResult(), nullptr);
}

TEST_F(QVServicesMachineTest, DrivesAreOneALineWithoutBackslashes)
{
    QVStringRef drives = nullptr;
    ASSERT_TRUE(QVServicesGetDrives(drives));
    EXPECT_EQ(TakenText(drives), "C:");
    // Giving D a root makes it appear as a second drive. TearDown takes the root away again.
    QVWin32SetDriveRoot('D', "/tmp");
    ASSERT_TRUE(QVServicesGetDrives(drives));
    EXPECT_EQ(TakenText(drives), "C:\nD:");
    // Having no devices is a success with an empty text, not a failure.
    QVStringRef devices = nullptr;
    ASSERT_TRUE(QVServicesGetDevices(devices));
    EXPECT_EQ(TakenText(devices), "");
}

TEST_F(QVServicesMachineTest, FreeDiskSpaceIsThatOfTheCurrentDrive)
{
    struct statvfs status;
    ASSERT_EQ(statvfs("/", &status), 0);
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1,000,000 blocks of
    // 4096 bytes are 4,096,000,000 bytes.
    double expected = double(status.f_bavail) * double(status.f_frsize);
    double free_space = QVServicesGetFreeDiskSpace();
    EXPECT_GT(free_space, 0);
    // Other processes write meanwhile: within a few megabytes.
    EXPECT_NEAR(free_space, expected, 64.0 * 1024 * 1024);
}

TEST_F(QVServicesMachineTest, DnsServersFromTheNetworkParameters)
{
    std::string resolver = Scratch("resolv");
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the services read it. Of its five lines only the two IPv4 servers are expected back,
    // in file order; the comment, the search line and the IPv6 server are left out.
    std::ofstream(resolver) << "# servers\nnameserver 10.0.0.1\nsearch example.org\n"
                               "nameserver 10.0.0.2\nnameserver 2001:db8::1234:5678:9abc\n";
    QVWin32SetResolverFile(resolver.c_str());
    QVStringRef servers = nullptr;
    ASSERT_TRUE(QVServicesGetDnsServers(servers));
    EXPECT_EQ(TakenText(servers), "10.0.0.1\n10.0.0.2");
}

TEST_F(QVServicesMachineTest, DnsServersFallBackToTheRegistry)
{
    std::string resolver = Scratch("empty-resolv");
    // A resolver file without a nameserver line is what sends the query on to the registry.
    std::ofstream(resolver) << "search example.org\n";
    QVWin32SetResolverFile(resolver.c_str());
    std::string registry = Scratch("registry");
    QVWin32SetRegistryFile(registry.c_str());

    // No servers anywhere: the empty list.
    QVStringRef servers = nullptr;
    ASSERT_TRUE(QVServicesGetDnsServers(servers));
    EXPECT_EQ(TakenText(servers), "");

    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {
        { "1.1.1.1, 8.8.8.8", "1.1.1.1\n\n8.8.8.8" },
        { "1.1.1.1 8.8.8.8", "1.1.1.1\n8.8.8.8" },
        { "9.9.9.9", "9.9.9.9" },
        { "9.9.9.9,", "9.9.9.9" },
    };
    // Every round writes the same registry value, so each case replaces the one before and nothing
    // has to be deleted in between.
    for (const Case& c : cases) {
        QVStringRef key = Utf8(
            "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\NameServer");
        QVStringRef value = Utf8(c.value);
        QVStringRef error = nullptr;
        ASSERT_TRUE(QVServicesSetRegistry(key, value, REG_SZ, error));
        EXPECT_EQ(error, nullptr);
        QVValueRelease(value);
        QVValueRelease(key);
        ASSERT_TRUE(QVServicesGetDnsServers(servers));
        EXPECT_EQ(TakenText(servers), c.expected) << c.value;
    }
}

// The engine's HTTP proxy starts as the user's Internet proxy when the
// settings enable one: ProxyEnable as the DWORD 1 or a text reading 1.
TEST_F(QVServicesMachineTest, HttpProxyFromTheInternetSettings)
{
    std::string registry = Scratch("proxy-registry");
    QVWin32SetRegistryFile(registry.c_str());
    // The trailing backslash lets a value's name be appended directly.
    const std::string settings = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";
    // Takes over the value's reference and releases it after storing it. An assertion that fails
    // in here leaves only this lambda, not the test.
    auto set = [&](const char* name, QVValueRef value, uint32_t type) {
        QVStringRef key = Utf8((settings + name).c_str());
        QVStringRef error = nullptr;
        ASSERT_TRUE(QVServicesSetRegistry(key, value, type, error));
        EXPECT_EQ(error, nullptr);
        QVValueRelease(key);
        QVValueRelease(value);
    };
    auto proxy = [] {
        QVStringRef text = QVNetworkGetHttpProxy();
        // TakenText uses up a reference, so an extra one is retained for it and the proxy setting
        // keeps its own.
        return text != nullptr ? TakenText(static_cast<QVStringRef>(QVValueRetain(text))) : std::string();
    };
    QVNetworkSetHttpProxy(nullptr);
    set("ProxyServer", Utf8("cache.test:3128"), REG_SZ);
    // The enable values are references made with the table, and set releases each one, so the
    // table can be walked only once. The DWORD 1 is written low byte first, as 1, 0, 0, 0.
    struct Case {
        QVValueRef enable;
        uint32_t type;
        const char* expected;
    } cases[] = {
        { DataOf({ 0, 0, 0, 0 }), REG_DWORD, "" },
        { DataOf({ 1, 0, 0, 0 }), REG_DWORD, "cache.test:3128" },
        { Utf8("1"), REG_SZ, "cache.test:3128" },
        { Utf8("2"), REG_SZ, "" },
    };
    for (const Case& c : cases) {
        // Without this the proxy found in one round could still be there in the next. The last
        // case expects no proxy right after one that found it.
        QVNetworkSetHttpProxy(nullptr);
        set("ProxyEnable", c.enable, c.type);
        // The settings are read when the services start, so each new ProxyEnable needs another
        // start to count.
        ASSERT_TRUE(QVServicesInitialize());
        EXPECT_EQ(proxy(), c.expected);
    }
    QVNetworkSetHttpProxy(nullptr);
}

TEST_F(QVServicesMachineTest, TextConvertToUnicodeByEncodingNumber)
{
    // Numbers from 0x10000 up carry a Windows code page above that base: 0x10000 + 1252 is 66788
    // and selects Windows-1252. The number 1024 selects Mac Roman, and 1023 still succeeds but
    // yields no text.
    struct Case {
        uint32_t encoding;
        std::vector<uint8_t> input;
        std::u16string expected;
    } cases[] = {
        { 1023, { 'a', 'b' }, u"" }, // below 1024: nothing converted
        { 0x10000 + 65001, { 0xC3, 0xA9, 'x' }, u"\u00E9x" },
        { 0x10000 + 1252, { 0x80, 'A' }, u"\u20ACA" },
        { 1024, { 0x8E, 0xA5 }, u"\u00E9\u2022" }, // Mac Roman, code page 10000
        { 0x10000 + 932, { 0x93, 0xFA, 0x96, 0x7B }, u"\u65E5\u672C" },
        { 0x10000 + 65001, {}, u"" },
    };
    for (const Case& c : cases) {
        uint8_t output[64] = {};
        // Starting at 99 shows that the call really sets the length, to 0 in the cases that
        // produce no text.
        uint32_t length = 99;
        EXPECT_TRUE(QVServicesTextConvertToUnicode(c.encoding, c.input.data(),
            static_cast<uint32_t>(c.input.size()), output, sizeof output, length))
            << c.encoding;
        EXPECT_EQ(UnitsOf(std::vector<uint8_t>(output, output + length)), c.expected)
            << c.encoding;
    }
    // Too small an output: false with the byte count needed.
    const uint8_t three[] = { 'a', 'b', 'c' };
    // Three characters need 3 * 2 = 6 bytes of UTF-16, two more than this buffer holds.
    uint8_t output[4];
    uint32_t length = 0;
    EXPECT_FALSE(QVServicesTextConvertToUnicode(0x10000 + 1252, three, 3, output, 4, length));
    EXPECT_EQ(length, 6u);
}

TEST_F(QVServicesMachineTest, CharsetDataRoundTrips)
{
    // Each case runs both ways: the bytes decode to UTF-16, and encoding that text again has to
    // give exactly the same bytes.
    struct Case {
        uint32_t charset;
        std::vector<uint8_t> bytes;
        std::u16string text;
    } cases[] = {
        { 0, { 'H', 0x80, 0xE9 }, u"H\u20AC\u00E9" }, // ANSI: Windows-1252
        { 2, { 0x93, 0xFA, 0x96, 0x7B, 'a' }, u"\u65E5\u672Ca" }, // Japanese: Shift-JIS
        { 7, { 0xCF, 0xF0, 0xE8 }, u"\u041F\u0440\u0438" }, // Russian: Windows-1251
        { 12, { 0xC1, 0xE2 }, u"\u0391\u03B2" }, // Greek: Windows-1253
        { 4, { 0xC7, 0xD1 }, u"\uD55C" }, // Korean: code page 949
        { 18, { 0xE2, 0x82, 0xAC, 'z' }, u"\u20ACz" }, // UTF-8
        { 17, { 0x41, 0x00, 0x3A, 0x04 }, u"A\u043A" }, // UTF-16 as it is
    };
    for (const Case& c : cases) {
        QVDataRef bytes = DataOf(c.bytes);
        QVDataRef decoded = nullptr;
        ASSERT_TRUE(QVCharsetDecodeData(bytes, c.charset, decoded)) << c.charset;
        EXPECT_EQ(UnitsOf(BytesOf(decoded)), c.text) << c.charset;
        QVDataRef encoded = nullptr;
        ASSERT_TRUE(QVCharsetEncodeData(decoded, c.charset, encoded)) << c.charset;
        EXPECT_EQ(BytesOf(encoded), c.bytes) << c.charset;
        QVValueRelease(encoded);
        QVValueRelease(decoded);
        QVValueRelease(bytes);
    }
    // A character the charset lacks becomes "?"; empty data stays empty.
    QVDataRef greek = DataOf(BytesOfUnits(u"a\u03A9"));
    QVDataRef encoded = nullptr;
    ASSERT_TRUE(QVCharsetEncodeData(greek, 0, encoded));
    EXPECT_EQ(BytesOf(encoded), (std::vector<uint8_t> { 'a', '?' }));
    QVValueRelease(encoded);
    QVValueRelease(greek);
    QVDataRef empty = DataOf({});
    QVDataRef decoded = nullptr;
    ASSERT_TRUE(QVCharsetDecodeData(empty, 2, decoded));
    EXPECT_EQ(QVDataGetLength(decoded), 0u);
    QVValueRelease(decoded);
    QVValueRelease(empty);
}

TEST_F(QVServicesMachineTest, NoScriptingLanguageIsInstalled)
{
    QVStringRef languages = nullptr;
    ASSERT_TRUE(QVServicesGetAlternateLanguages(languages));
    EXPECT_EQ(TakenText(languages), "");
    QVStringRef script = Utf8("x = 1");
    QVStringRef language = Utf8("VBScript");
    // The call answers nothing itself. Its failure shows only in the result.
    QVServicesDoAlternateLanguage(script, language);
    EXPECT_EQ(ResultString(), "alternate language not found");
    QVValueRelease(language);
    QVValueRelease(script);
}

TEST_F(QVServicesMachineTest, ResourcesFolderOfTheDefaultStack)
{
    QVStringRef folder = nullptr;
    ASSERT_TRUE(QVServicesGetResourcesFolder(false, folder));
    EXPECT_EQ(TakenText(folder), ""); // no default stack

    // The stacks go through a deletion pool of the test's own.
    ASSERT_TRUE(QVDeletedObjectPoolsInitialize());
    // The stacks are not deleted directly: they are scheduled at the end and freed when the pool
    // is drained.
    auto* main = new QVStack;
    auto* substack = new QVStack;
    substack->SetParent(main);
    g_defaultStack.SetObject(substack);
    // The substack's own file name wins over the main stack's, and the folder is what stands
    // before the last slash: "C:/apps/main.qv" gives "C:/apps". A name without a slash comes back
    // whole, and "/top.qv" leaves nothing.
    struct Case {
        const char* main_file;
        const char* substack_file;
        const char* expected;
    } cases[] = {
        { nullptr, nullptr, "" },
        { "C:/apps/main.qv", nullptr, "C:/apps" },
        { "C:/apps/main.qv", "D:/other/sub.qv", "D:/other" },
        { nullptr, "sub.qv", "sub.qv" },
        { "/top.qv", nullptr, "" },
    };
    for (const Case& c : cases) {
        QVStringRef main_file = c.main_file != nullptr ? Utf8(c.main_file) : nullptr;
        QVStringRef substack_file = c.substack_file != nullptr ? Utf8(c.substack_file) : nullptr;
        // Both names are set in every round, null included, so no file name carries over from the
        // case before.
        main->SetFileNameValue(main_file);
        substack->SetFileNameValue(substack_file);
        ASSERT_TRUE(QVServicesGetResourcesFolder(false, folder));
        EXPECT_EQ(TakenText(folder), c.expected) << (c.substack_file ? c.substack_file : "-");
        if (main_file != nullptr) QVValueRelease(main_file);
        if (substack_file != nullptr) QVValueRelease(substack_file);
    }
    // The flag asks for the standard folder: the engine's own.
    std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    ASSERT_TRUE(QVServicesGetResourcesFolder(true, folder));
    // The executable's path is cut at its last slash and put on drive C, so /opt/t/run gives
    // "C:/opt/t".
    EXPECT_EQ(TakenText(folder), "C:" + executable.substr(0, executable.rfind('/')));

    // The global default stack must stop referring to the substack before that is deleted. The
    // drain then has to come before the pools are finalized.
    g_defaultStack.SetObject(nullptr);
    substack->ScheduleDeletion();
    main->ScheduleDeletion();
    QVDeletedObjectPoolDrain();
    QVDeletedObjectPoolsFinalize();
}
