// The process status functions of the Windows stand-in: this process is
// among the running ones, its executable is its first module, and the
// lists come back whole only when the buffer holds them.

#include <psapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::u16string OwnPath()
{
    char16_t buffer[4096];
    DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<LPWSTR>(buffer), 4096);
    return std::u16string(buffer, length);
}

TEST(Win32ProcessStatus, ListsThisProcessAndItsExecutableFirst)
{
    std::vector<DWORD> ids(65536);
    DWORD needed = 0;
    ASSERT_TRUE(EnumProcesses(ids.data(), DWORD(ids.size() * sizeof(DWORD)), &needed));
    ids.resize(needed / sizeof(DWORD));
    EXPECT_NE(std::find(ids.begin(), ids.end(), GetCurrentProcessId()), ids.end());

    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
    ASSERT_NE(process, nullptr);
    HMODULE one = nullptr;
    ASSERT_TRUE(EnumProcessModules(process, &one, sizeof one, &needed));
    // One handle fits; the answer tells how many there are.
    EXPECT_GT(needed, sizeof one);
    std::vector<HMODULE> modules(needed / sizeof(HMODULE));
    ASSERT_TRUE(EnumProcessModules(process, modules.data(), needed, &needed));
    char16_t path[4096];
    DWORD length = GetModuleFileNameExW(process, modules[0], reinterpret_cast<LPWSTR>(path), 4096);
    EXPECT_EQ(std::u16string(path, length), OwnPath());
    // A buffer too short gets the start of the name, ended by a NUL.
    length = GetModuleFileNameExW(process, modules[0], reinterpret_cast<LPWSTR>(path), 4);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(path[3], 0);
    EXPECT_EQ(GetModuleFileNameExW(process, reinterpret_cast<HMODULE>(modules.size() + 1),
                  reinterpret_cast<LPWSTR>(path), 4096),
        0u);
    CloseHandle(process);
}

} // namespace
