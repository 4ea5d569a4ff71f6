// Processes, pipes, waiting and the environment of the Windows stand-in.

#include <windows.h>

#include <gtest/gtest.h>
#include <string>

namespace {

// Starts a command line with its output on a pipe; answers the read end.
HANDLE StartWithOutput(const char16_t* command_line, PROCESS_INFORMATION& r_information)
{
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    EXPECT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    std::u16string line = command_line;
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
        &startup, &r_information));
    CloseHandle(write_end);
    return read_end;
}

std::string ReadAll(HANDLE handle)
{
    std::string text;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got != 0)
        text.append(buffer, got);
    return text;
}

} // namespace

TEST(Win32Process, ShellSwitchRunsThroughTheShell)
{
    PROCESS_INFORMATION information = {};
    HANDLE output = StartWithOutput(u"cmd.exe /C echo $((6*7)); exit 5", information);
    EXPECT_EQ(ReadAll(output), "42\n");
    EXPECT_EQ(WaitForSingleObject(information.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(information.hProcess, &code));
    EXPECT_EQ(code, 5u);
    EXPECT_EQ(GetProcessId(information.hProcess), information.dwProcessId);
    CloseHandle(output);
    EXPECT_TRUE(CloseHandle(information.hProcess));
}

TEST(Win32Process, CommandLinesAreSplitAndSearched)
{
    PROCESS_INFORMATION information = {};
    HANDLE output = StartWithOutput(u"printf \"%s|%s\" \"a b\" c", information);
    EXPECT_EQ(ReadAll(output), "a b|c");
    WaitForSingleObject(information.hProcess, INFINITE);
    CloseHandle(output);
    CloseHandle(information.hProcess);

    std::u16string missing = u"no-such-program-here";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr,
        nullptr, &startup, &information));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Win32Process, InputPipeAndWaiting)
{
    HANDLE child_input = nullptr;
    HANDLE parent_output = nullptr;
    ASSERT_TRUE(CreatePipe(&child_input, &parent_output, nullptr, 0));
    HANDLE parent_input = nullptr;
    HANDLE child_output = nullptr;
    ASSERT_TRUE(CreatePipe(&parent_input, &child_output, nullptr, 0));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input;
    startup.hStdOutput = child_output;
    PROCESS_INFORMATION information = {};
    std::u16string line = u"cmd.exe /c tr a-z A-Z";
    ASSERT_TRUE(CreateProcessW(
        nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &information));
    CloseHandle(child_input);
    CloseHandle(child_output);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(information.hProcess, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(information.hProcess, 10), WAIT_TIMEOUT);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(parent_output, "shout", 5, &written, nullptr));
    CloseHandle(parent_output);
    EXPECT_EQ(ReadAll(parent_input), "SHOUT");
    EXPECT_EQ(WaitForSingleObject(information.hProcess, 5000), WAIT_OBJECT_0);
    DWORD available = 7;
    EXPECT_TRUE(PeekNamedPipe(parent_input, nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(available, 0u);
    CloseHandle(parent_input);
    CloseHandle(information.hProcess);
}

TEST(Win32Process, TerminateEndsTheProcess)
{
    PROCESS_INFORMATION information = {};
    HANDLE output = StartWithOutput(u"cmd.exe /C sleep 30", information);
    ASSERT_TRUE(TerminateProcess(information.hProcess, 9));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(information.hProcess, &code));
    EXPECT_EQ(code, 9u);
    CloseHandle(output);
    CloseHandle(information.hProcess);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

TEST(Win32Process, Environment)
{
    ASSERT_TRUE(SetEnvironmentVariableW(u"QV_STANDIN_VAR", u"v\u00E9"));
    WCHAR buffer[16];
    EXPECT_EQ(GetEnvironmentVariableW(u"QV_STANDIN_VAR", buffer, 16), 2u);
    EXPECT_EQ(std::u16string(buffer), u"v\u00E9");
    EXPECT_EQ(GetEnvironmentVariableW(u"QV_STANDIN_VAR", buffer, 2), 3u);
    LPWSTR block = GetEnvironmentStringsW();
    bool found = false;
    for (LPWSTR entry = block; *entry != 0; entry += std::u16string(entry).size() + 1)
        found = found || std::u16string(entry) == u"QV_STANDIN_VAR=v\u00E9";
    EXPECT_TRUE(found);
    FreeEnvironmentStringsW(block);
    ASSERT_TRUE(SetEnvironmentVariableW(u"QV_STANDIN_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(u"QV_STANDIN_VAR", buffer, 16), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ENVVAR_NOT_FOUND));
    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
    EXPECT_NE(GetCurrentProcessId(), 0u);
}
