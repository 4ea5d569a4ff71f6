// Tests of the stand-in's file-backed registry and its multimedia commands.

#include "QVWin32Testing.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A scratch registry file for the length of a test.
class Win32Registry : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path()
            / ("qv-registry-" + std::to_string(getpid()) + "-"
                + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        m_file = (m_folder / "sub" / "registry").string();
        QVWin32SetRegistryFile(m_file.c_str());
    }
    void TearDown() override
    {
        QVWin32SetRegistryFile(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    HKEY Create(const char16_t* subkey)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
        return key;
    }

    std::filesystem::path m_folder;
    std::string m_file;
};

TEST_F(Win32Registry, ValuesPersistInTheFileAndCompareIgnoringCase)
{
    HKEY key = Create(u"Software\\Test\\Deep");
    DWORD number = 0x01020304;
    ASSERT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4),
        ERROR_SUCCESS);
    const char16_t text[] = u"hello";
    ASSERT_EQ(
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
        ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(m_file));

    HKEY reopened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\test\\deep", 0, KEY_READ, &reopened),
        ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExW(reopened, u"count", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(size, 4u);
    BYTE bytes[4] = {};
    DWORD small = 2;
    EXPECT_EQ(RegQueryValueExW(reopened, u"Count", nullptr, &type, bytes, &small), ERROR_MORE_DATA);
    EXPECT_EQ(small, 4u);
    ASSERT_EQ(RegQueryValueExW(reopened, u"Count", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[3], 1);
    char16_t read[16] = {};
    size = sizeof read;
    ASSERT_EQ(RegQueryValueExW(reopened, u"", nullptr, &type, reinterpret_cast<BYTE*>(read), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(read), u"hello");
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(RegQueryValueExW(reopened, u"missing", nullptr, &type, nullptr, &size),
        ERROR_FILE_NOT_FOUND);
    RegCloseKey(reopened);
}

TEST_F(Win32Registry, MissingKeysAndCreationDisposition)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Nothing\\Here", 0, KEY_READ, &key),
        ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"a", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
    // A key of the same name under another root is a different key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, u"A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Win32Registry, EnumerationAndDeletion)
{
    RegCloseKey(Create(u"Top\\beta\\inner"));
    RegCloseKey(Create(u"Top\\Alpha"));
    HKEY top = Create(u"Top");
    BYTE one = 1;
    RegSetValueExW(top, u"first", 0, REG_BINARY, &one, 1);
    RegSetValueExW(top, u"second", 0, REG_NONE, nullptr, 0);

    std::vector<std::u16string> names;
    char16_t name[32];
    for (DWORD index = 0;; index++) {
        DWORD size = 32;
        LONG status = RegEnumKeyExW(top, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(size, std::u16string(name).size());
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::u16string> { u"Alpha", u"beta" }));
    DWORD size = 3;
    EXPECT_EQ(
        RegEnumKeyExW(top, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    DWORD type = 99;
    size = 32;
    ASSERT_EQ(RegEnumValueW(top, 1, name, &size, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"second");
    EXPECT_EQ(type, DWORD(REG_NONE));
    size = 32;
    EXPECT_EQ(
        RegEnumValueW(top, 2, name, &size, nullptr, &type, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    EXPECT_EQ(RegDeleteValueW(top, u"FIRST"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(top, u"first"), ERROR_FILE_NOT_FOUND);
    // A key with subkeys is deleted only as a whole tree.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Top\\beta"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Top\\Alpha"), ERROR_SUCCESS);
    EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u"top"), ERROR_SUCCESS);
    RegCloseKey(top);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Top\\beta\\inner", 0, KEY_READ, &gone),
        ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u"Top"), ERROR_FILE_NOT_FOUND);
}

namespace {

std::atomic<int> s_ticks { 0 };

void CALLBACK Tick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    s_ticks += int(user);
}

} // namespace

TEST(Win32Multimedia, TimersFireUntilKilled)
{
    s_ticks = 0;
    UINT once = timeSetEvent(5, 1, Tick, 100, TIME_ONESHOT);
    UINT periodic = timeSetEvent(5, 1, Tick, 1, TIME_PERIODIC);
    ASSERT_NE(once, 0u);
    ASSERT_NE(periodic, 0u);
    for (int tries = 0; tries < 400 && s_ticks < 103; tries++)
        usleep(5000);
    EXPECT_EQ(timeKillEvent(periodic), DWORD(TIMERR_NOERROR));
    int ticks = s_ticks;
    EXPECT_GE(ticks, 103);
    EXPECT_LT(ticks, 200); // the one-shot timer fired once
    usleep(30000);
    EXPECT_EQ(s_ticks.load(), ticks);
    EXPECT_EQ(timeKillEvent(periodic), DWORD(MMSYSERR_INVALPARAM));
    EXPECT_EQ(timeKillEvent(once), DWORD(TIMERR_NOERROR));
    EXPECT_EQ(timeSetEvent(0, 1, Tick, 1, TIME_PERIODIC), 0u);
}

} // namespace

TEST_F(Win32Registry, ADamagedFileIsReadUpToItsDamage)
{
    // "Software" with a value, then a line whose hex is broken.
    std::filesystem::create_directories(m_folder / "sub");
    {
        FILE* file = fopen(m_file.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("K 484b45595f43555252454e545f555345525c536f667477617265\n"
              "V 76 4 2a000000\n"
              "K 484b45595f43555252454e545f555345525c7a\n"
              "V zz 1 -\n"
              "V 77 4 2b000000\n",
            file);
        fclose(file);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    BYTE bytes[4] = {};
    DWORD size = sizeof bytes;
    ASSERT_EQ(RegQueryValueExW(key, u"v", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(bytes[0], 0x2a);
    RegCloseKey(key);
    // The key before the damaged line is kept; what follows it is not.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"z", 0, KEY_READ, &key), ERROR_SUCCESS);
    size = sizeof bytes;
    EXPECT_EQ(RegQueryValueExW(key, u"w", nullptr, &type, bytes, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    // An odd number of digits is damage too.
    {
        FILE* file = fopen(m_file.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("K 484b45595f43555252454e545f555345525c7\n", file);
        fclose(file);
    }
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"z", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}
