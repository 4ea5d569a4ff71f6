// The registry and multimedia wrappers over the Windows extension, on a
// scratch registry file, and the host features this platform lacks.

#include "CoreTestSupport.h"
#include "QVData.h"
#include "QVMemory.h"
#include "QVServicesTestSupport.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVSystemServices.h"
#include "QVValue.h"
#include "QVWin32Testing.h"
#include "QVWindowsSystemInterface.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A string's text, or "data:" and the bytes of a data value.
std::string ValueText(QVValueRef value)
{
    if (value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeData) {
        auto data = static_cast<QVDataRef>(value);
        // The length is passed along, so zero bytes inside the data do not cut the text short.
        return "data:"
            + std::string(
                reinterpret_cast<const char*>(QVDataGetBytePtr(data)), QVDataGetLength(data));
    }
    return TextOf(static_cast<QVStringRef>(value));
}

// Takes over a reference and answers its text.
std::string Taken(QVValueRef value)
{
    std::string text = ValueText(value);
    if (value != nullptr) QVValueRelease(value);
    return text;
}

struct Query {
    bool ok;
    std::string value, type, error;
};

Query QueryPath(const char* path)
{
    QVStringRef key = Utf8(path);
    QVValueRef value = nullptr;
    QVStringRef type = nullptr;
    QVStringRef error = nullptr;
    bool ok = QVServicesQueryRegistry(key, value, type, error);
    QVValueRelease(key);
    return Query { ok, Taken(value), Taken(type), Taken(error) };
}

// Answers the error text, "<none>" on success, "<false>" when it failed.
std::string SetPath(const char* path, QVValueRef value, uint32_t type)
{
    QVStringRef key = Utf8(path);
    QVStringRef error = nullptr;
    bool ok = QVServicesSetRegistry(key, value, type, error);
    QVValueRelease(key);
    // On failure the comma expression still runs Taken, only to release an error text if there is
    // one, and then answers "<false>".
    return ok ? Taken(error) : (Taken(error), "<false>");
}

// Stores text and releases the string it made. The text is a std::string, so it can carry the NULs
// of a multi-string value.
std::string SetText(const char* path, const std::string& text, uint32_t type = REG_SZ)
{
    QVStringRef value = Utf8(text);
    std::string error = SetPath(path, value, type);
    QVValueRelease(value);
    return error;
}

// Each test works on a registry file of its own that starts out missing, so keys left by one test
// cannot be seen by another.
class QVServicesRegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QVServicesInitialize());
        m_file = (std::filesystem::temp_directory_path()
            / ("qv-services-registry-" + std::to_string(getpid())))
                     .string();
        // A run that had the same process id may have left its file behind. It has to go before
        // the services are pointed at this path.
        std::filesystem::remove(m_file);
        QVWin32SetRegistryFile(m_file.c_str());
    }
    void TearDown() override
    {
        // The registry is taken off the scratch file first, and only then is the file deleted.
        QVWin32SetRegistryFile(nullptr);
        std::filesystem::remove(m_file);
        QVServicesClearResult();
    }
    std::string m_file;
};

} // namespace

TEST_F(QVServicesRegistryTest, QueryFormsOfThePath)
{
    EXPECT_EQ(SetText("HKEY_CURRENT_USER\\Software\\QV\\Name", "first"), "<none>");
    EXPECT_EQ(SetText("HKEY_CURRENT_USER\\Software\\QV\\", "default"), "<none>");
    EXPECT_EQ(SetText("HKEY_LOCAL_MACHINE\\Software\\QV\\Name", "machine"), "<none>");
    // This value sits directly under the root. It is written with the Windows call because
    // QVServicesSetRegistry refuses such a path with "bad key specified", as
    // SetErrorsAndEmptyValueDeletes shows.
    HKEY root_value = HKEY_CURRENT_USER;
    const char16_t top[] = u"top";
    ASSERT_EQ(RegSetValueExW(root_value, u"TopValue", 0, REG_SZ, reinterpret_cast<const BYTE*>(top),
                  sizeof top),
        ERROR_SUCCESS);

    // The last part of a path names a value, and an empty last part names the key's default value.
    // So "...\QV" asks for a value QV in Software; since QV is a key there, the answer is an empty
    // text of type "none", while a name that is neither gives "can't find key". A path whose key
    // does not exist gives "bad key". Roots and names match in any case.
    struct Case {
        const char* path;
        Query expected;
    } cases[] = {
        { "HKEY_CURRENT_USER", { true, "", "<none>", "no key" } },
        { "hkey_current_user\\software\\qv\\name", { true, "first", "string", "<none>" } },
        { "HKEY_CURRENT_USER\\Software\\QV\\", { true, "default", "string", "<none>" } },
        { "HKEY_CURRENT_USER\\TopValue", { true, "top", "string", "<none>" } },
        { "HKEY_CURRENT_USER\\Software\\QV", { true, "", "none", "<none>" } },
        { "HKEY_CURRENT_USER\\Software\\QV\\Missing",
            { true, "<none>", "<none>", "can't find key" } },
        { "HKEY_NOWHERE\\Software\\QV\\Name", { true, "<none>", "<none>", "bad key" } },
        { "HKEY_CURRENT_USER\\No\\Such\\Name", { true, "<none>", "<none>", "bad key" } },
        // Both views name the machine's root.
        { "HKEY_LOCAL_MACHINE_64\\Software\\QV\\Name", { true, "machine", "string", "<none>" } },
        { "HKEY_LOCAL_MACHINE_32\\Software\\QV\\Name", { true, "machine", "string", "<none>" } },
    };
    // Even the failing paths expect true from the query: a path that cannot be resolved is
    // reported in the error text, not by the return value.
    for (const Case& each : cases) {
        Query got = QueryPath(each.path);
        EXPECT_EQ(got.ok, each.expected.ok) << each.path;
        EXPECT_EQ(got.value, each.expected.value) << each.path;
        EXPECT_EQ(got.type, each.expected.type) << each.path;
        EXPECT_EQ(got.error, each.expected.error) << each.path;
    }
}

TEST_F(QVServicesRegistryTest, ValueTypesRoundTrip)
{
    EXPECT_EQ(
        SetText("HKEY_CURRENT_USER\\T\\Multi", std::string("a\0b\0", 4), REG_MULTI_SZ), "<none>");
    // The expected text is built with its length, since a plain literal would end at the first
    // NUL. The NULs between and after the parts must come back.
    EXPECT_EQ(QueryPath("HKEY_CURRENT_USER\\T\\Multi").value, std::string("a\0b\0", 4));
    EXPECT_EQ(QueryPath("HKEY_CURRENT_USER\\T\\Multi").type, "multisz");

    // Trailing NULs stored with a string do not come back.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"T", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // With the literal's own terminator this is "ab" and three NULs, 10 bytes in all, and every
    // one of them is stored.
    const char16_t padded[] = u"ab\0\0";
    ASSERT_EQ(RegSetValueExW(
                  key, u"Padded", 0, REG_SZ, reinterpret_cast<const BYTE*>(padded), sizeof padded),
        ERROR_SUCCESS);
    // Only 4 bytes are stored, "x" and one NUL. Unlike the plain string above, a link keeps its
    // trailing NUL when queried.
    const char16_t link[] = u"x\0";
    ASSERT_EQ(RegSetValueExW(key, u"Link", 0, REG_LINK, reinterpret_cast<const BYTE*>(link), 4),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(QueryPath("HKEY_CURRENT_USER\\T\\Padded").value, "ab");
    EXPECT_EQ(QueryPath("HKEY_CURRENT_USER\\T\\Link").value, std::string("x\0", 2));

    // The number 0x12345678, low byte first. The query gives a DWORD back as data with the same
    // four bytes, not as a decimal text.
    const uint8_t dword[] = { 0x78, 0x56, 0x34, 0x12 };
    QVDataRef data = nullptr;
    ASSERT_TRUE(QVDataCreateWithBytes(dword, 4, &data));
    EXPECT_EQ(SetPath("HKEY_CURRENT_USER\\T\\Number", data, REG_DWORD), "<none>");
    Query number = QueryPath("HKEY_CURRENT_USER\\T\\Number");
    // None of the four bytes is zero, so a plain literal can hold the expected text here.
    EXPECT_EQ(number.value, "data:\x78\x56\x34\x12");
    EXPECT_EQ(number.type, "dword");
    // A string where data is needed, and data where a string is needed, fail.
    EXPECT_EQ(SetText("HKEY_CURRENT_USER\\T\\Number", "5", REG_DWORD), "<false>");
    // The same data reference serves both calls, so it is released only after this one.
    EXPECT_EQ(SetPath("HKEY_CURRENT_USER\\T\\Text", data, REG_SZ), "<false>");
    QVValueRelease(data);

    // With REG_NONE the text is not kept: the value exists, so the query reports no error, but
    // there is no value to return.
    EXPECT_EQ(SetText("HKEY_CURRENT_USER\\T\\Nothing", "x", REG_NONE), "<none>");
    EXPECT_EQ(QueryPath("HKEY_CURRENT_USER\\T\\Nothing").value, "<none>");
    EXPECT_EQ(QueryPath("HKEY_CURRENT_USER\\T\\Nothing").error, "<none>");
}

TEST_F(QVServicesRegistryTest, SetErrorsAndEmptyValueDeletes)
{
    // There is no key between the root and the name, and setting needs one. An unknown root gives
    // the shorter "bad key" instead.
    EXPECT_EQ(SetText("HKEY_CURRENT_USER\\Name", "x"), "bad key specified");
    EXPECT_EQ(SetText("HKEY_ELSEWHERE\\A\\Name", "x"), "bad key");
    EXPECT_EQ(SetText("HKEY_CURRENT_USER\\A\\Name", "x"), "<none>");
    // Setting an empty text deletes the value instead of storing an empty one. The query below
    // therefore no longer finds it, and a second deletion has nothing to remove and reports an
    // error.
    EXPECT_EQ(SetText("HKEY_CURRENT_USER\\A\\Name", ""), "<none>");
    EXPECT_EQ(QueryPath("HKEY_CURRENT_USER\\A\\Name").error, "can't find key");
    EXPECT_EQ(SetText("HKEY_CURRENT_USER\\A\\Name", ""), "can't delete value");
}

TEST_F(QVServicesRegistryTest, ListAndDeleteKeys)
{
    // Writing a value also makes the keys on its path that are missing, here Apps, Beta and Inner.
    SetText("HKEY_CURRENT_USER\\Apps\\Beta\\Inner\\v", "1");
    SetText("HKEY_CURRENT_USER\\Apps\\alpha\\v", "2");
    QVStringRef key = Utf8("HKEY_CURRENT_USER\\Apps");
    QVStringRef list = nullptr;
    QVStringRef error = nullptr;
    ASSERT_TRUE(QVServicesListRegistry(key, list, error));
    // Sorted without regard to case, since by character code "Beta" would come before "alpha".
    // Only direct subkeys are listed, so Inner is absent.
    EXPECT_EQ(Taken(list), "alpha\nBeta");
    EXPECT_EQ(Taken(error), "<none>");

    // A leftover result is planted so that the check after the deletion can show that it was
    // cleared.
    QVServicesSetResultCString("stale");
    QVStringRef beta = Utf8("HKEY_CURRENT_USER\\Apps\\Beta");
    ASSERT_TRUE(QVServicesDeleteRegistry(beta, error));
    EXPECT_EQ(Taken(error), "<none>");
    EXPECT_EQ(QVServicesPeekResult(), nullptr);
    // Inner went together with Beta: the whole branch below the key is deleted, so the path to the
    // value can no longer be opened.
    EXPECT_EQ(QueryPath("HKEY_CURRENT_USER\\Apps\\Beta\\Inner\\v").error, "bad key");
    // The key is already gone. The call still answers true and reports the failure in its error
    // text.
    ASSERT_TRUE(QVServicesDeleteRegistry(beta, error));
    EXPECT_EQ(Taken(error), "could not delete key");
    QVValueRelease(beta);

    // Paths that neither call can use. The root itself cannot be deleted, with or without a
    // trailing backslash, and reports "no key", while an unknown root or a missing key reports
    // "bad key".
    struct Case {
        const char* path;
        bool list;
        const char* error;
    } cases[] = {
        { "HKEY_CURRENT_USER", false, "no key" },
        { "HKEY_CURRENT_USER\\", false, "no key" },
        { "HKEY_NOWHERE\\Apps", false, "bad key" },
        { "HKEY_NOWHERE\\Apps", true, "bad key" },
        { "HKEY_CURRENT_USER\\Missing", true, "bad key" },
    };
    for (const Case& each : cases) {
        QVStringRef path = Utf8(each.path);
        bool ok = each.list ? QVServicesListRegistry(path, list, error)
                            : QVServicesDeleteRegistry(path, error);
        EXPECT_TRUE(ok) << each.path;
        EXPECT_EQ(Taken(error), each.error) << each.path;
        // Only listing writes to the list, and on an error it has to leave null there. The
        // deletions do not touch it, so it is not checked for them.
        if (each.list) {
            EXPECT_EQ(Taken(list), "<none>");
        }
        QVValueRelease(path);
    }
    QVValueRelease(key);
}

TEST_F(QVServicesRegistryTest, TypeNames)
{
    // Names match in any case, so "DWORDBIGENDIAN" gives 5. A name that is not known falls back to
    // 1, the plain string type, and so does a null name below.
    struct Case {
        const char* name;
        uint32_t type;
    } cases[] = { { "Binary", 3 }, { "dwordLittleEndian", 4 }, { "DWORDBIGENDIAN", 5 },
        { "expandsz", 2 }, { "link", 6 }, { "multisz", 7 }, { "none", 0 }, { "resourcelist", 8 },
        { "sz", 1 }, { "qwordlittleendian", 11 }, { "whatever", 1 } };
    for (const Case& each : cases) {
        QVStringRef name = Utf8(each.name);
        EXPECT_EQ(QVWindowsRegistryTypeFromName(name), each.type) << each.name;
        QVValueRelease(name);
    }
    EXPECT_EQ(QVWindowsRegistryTypeFromName(nullptr), 1u);
    // The way back is not symmetric: "dwordLittleEndian" maps to 4, but 4 is named "dword", and 1
    // is named "string" although "sz" is accepted for it. Type 9 has no name and gives null.
    EXPECT_EQ(Taken(QVWindowsRegistryTypeToName(4)), "dword");
    EXPECT_EQ(Taken(QVWindowsRegistryTypeToName(11)), "qword");
    EXPECT_EQ(Taken(QVWindowsRegistryTypeToName(1)), "string");
    EXPECT_EQ(QVWindowsRegistryTypeToName(9), nullptr);
}

TEST_F(QVServicesRegistryTest, MultimediaCommandsReportTheirError)
{
    // The command fails here, yet the call itself answers true. The failure is carried by the
    // error flag, with a message in the result text.
    QVStringRef command = Utf8("open cdaudio");
    QVStringRef result = nullptr;
    bool error = false;
    ASSERT_TRUE(QVServicesMultimediaCommand(command, result, error));
    EXPECT_TRUE(error);
    EXPECT_NE(Taken(result), "");
    QVValueRelease(command);
}

TEST_F(QVServicesRegistryTest, WithoutTheExtensionEveryOperationIsNotSupported)
{
    // Takes the services away and keeps the old interface, which has to be put back before the
    // test ends because TearDown and later tests use it.
    QVSystemInterface* services = QVServicesReplace(nullptr);
    QVStringRef key = Utf8("HKEY_CURRENT_USER\\A\\B");
    QVStringRef error = nullptr;
    QVStringRef list = nullptr;
    Query query = QueryPath("HKEY_CURRENT_USER\\A\\B");
    EXPECT_EQ(query.error, "not supported");
    EXPECT_EQ(query.value, "<none>");
    EXPECT_EQ(SetText("HKEY_CURRENT_USER\\A\\B", "x"), "not supported");
    EXPECT_TRUE(QVServicesDeleteRegistry(key, error));
    EXPECT_EQ(Taken(error), "not supported");
    EXPECT_TRUE(QVServicesListRegistry(key, list, error));
    EXPECT_EQ(Taken(error), "not supported");
    EXPECT_EQ(list, nullptr);
    QVStringRef result = nullptr;
    bool failed = false;
    // The registry path serves as the command, since its content does not matter without services.
    EXPECT_TRUE(QVServicesMultimediaCommand(key, result, failed));
    EXPECT_TRUE(failed);
    EXPECT_EQ(Taken(result), "not supported");
    // Nothing is checked after this call. It only has to return while no services are installed.
    QVServicesResetTimeBase();
    QVServicesReplace(services);
    QVValueRelease(key);
}

TEST(QVServicesHostFeatures, ReportNotSupported)
{
    // One path stands in for every string argument, since these calls are expected to answer "not
    // supported" whatever they are given.
    QVStringRef path = Utf8("/tmp/x");
    QVStringRef error = nullptr;
    QVValueRef value = nullptr;
    QVStringRef text = nullptr;

    // This group answers true and puts its message into the error argument. Outputs such as the
    // value and the text must stay null.
    EXPECT_TRUE(QVServicesCopyResource(path, path, path, path, path, path, error));
    EXPECT_EQ(Taken(error), "not supported");
    EXPECT_TRUE(QVServicesDeleteResource(path, path, path, error));
    EXPECT_EQ(Taken(error), "not supported");
    EXPECT_TRUE(QVServicesGetResource(path, path, path, value, error));
    EXPECT_EQ(Taken(error), "not supported");
    EXPECT_EQ(value, nullptr);
    EXPECT_TRUE(QVServicesGetResources(path, path, text, error));
    EXPECT_EQ(Taken(error), "not supported");
    EXPECT_TRUE(QVServicesSetResource(path, path, path, path, path, path, error));
    EXPECT_EQ(Taken(error), "not supported");
    EXPECT_TRUE(QVServicesSendAppleEvent(path, path, path, text, error));
    EXPECT_EQ(Taken(error), "not supported");
    EXPECT_EQ(text, nullptr);

    // The others put it into the result; only the process type succeeds.
    QVDataRef data = nullptr;
    uint32_t type = 7;
    // The calls differ in their arguments, so each is wrapped in a lambda without captures, which
    // converts to the one function pointer type of the table. Each lambda uses only the outputs it
    // needs.
    struct Case {
        const char* name;
        bool (*call)(QVStringRef, QVDataRef*, uint32_t*);
        bool answer;
    } cases[] = {
        { "GetResourceFork",
            [](QVStringRef p, QVDataRef* d, uint32_t*) { return QVServicesGetResourceFork(p, *d); },
            false },
        { "SetResourceFork",
            [](QVStringRef p, QVDataRef*, uint32_t*) {
                return QVServicesSetResourceFork(p, nullptr);
            },
            false },
        { "ReplyAppleEvent",
            [](QVStringRef p, QVDataRef*, uint32_t*) {
                return QVServicesReplyAppleEvent(p, false);
            },
            false },
        { "RequestAppleEvent",
            [](QVStringRef p, QVDataRef*, uint32_t*) {
                QVStringRef v = nullptr;
                return QVServicesRequestAppleEvent(1, p, v);
            },
            false },
        { "RequestAppleEventData",
            [](QVStringRef, QVDataRef*, uint32_t*) {
                QVStringRef v = nullptr;
                return QVServicesRequestAppleEventData(v);
            },
            false },
        { "GetProcessType",
            [](QVStringRef, QVDataRef*, uint32_t* t) { return QVServicesGetProcessType(*t); },
            true },
        { "SetProcessType",
            [](QVStringRef, QVDataRef*, uint32_t*) { return QVServicesSetProcessType(1); }, true },
    };
    for (const Case& each : cases) {
        // Every case expects the same message, so without clearing it first a call that set
        // nothing would pass on the message of the case before.
        QVServicesClearResult();
        EXPECT_EQ(each.call(path, &data, &type), each.answer) << each.name;
        // The result is only looked at here and not owned, so its text is read with ValueText and
        // not with Taken, which would release it.
        EXPECT_EQ(ValueText(QVServicesPeekResult()), "not supported") << each.name;
    }
    EXPECT_EQ(data, nullptr);

    // Copying file information does nothing at all.
    QVServicesClearResult();
    QVServicesCopyFileInfo(path, path);
    EXPECT_EQ(QVServicesPeekResult(), nullptr);
    QVValueRelease(path);
}
