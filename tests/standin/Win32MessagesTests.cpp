// Thread messages, suspended starts and handles passed between processes
// through the Windows stand-in's message port.

#include <windows.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr UINT kPeerHandles = WM_USER + 1; // wParam: a pipe's read end, lParam: a process
constexpr UINT kPeerDone = WM_USER + 2;
// The environment variable that makes the peer tests below run: the thread
// id of the test that started the peer.
constexpr const char* kPeerVariable = "QV_TEST_MESSAGE_PEER";
constexpr DWORD kPeerWaitMilliseconds = 10000;

std::string ReadAll(HANDLE handle)
{
    std::string text;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got != 0)
        text.append(buffer, got);
    return text;
}

// The next message between low and high, waiting at most the time given.
bool NextMessage(UINT low, UINT high, MSG& r_message, DWORD milliseconds = kPeerWaitMilliseconds)
{
    if (PeekMessageW(&r_message, nullptr, low, high, PM_REMOVE)) return true;
    while (MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLPOSTMESSAGE)
        == WAIT_OBJECT_0) {
        if (PeekMessageW(&r_message, nullptr, low, high, PM_REMOVE)) return true;
    }
    return false;
}

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string TestProgram()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

// Starts this test program running one test, as ShellExecuteExW's "runas"
// does (the port then hears it), with the peer variable naming this thread.
HANDLE StartTrustedPeer(const char* test)
{
    std::string thread = std::to_string(GetCurrentThreadId());
    setenv(kPeerVariable, thread.c_str(), 1);
    std::u16string file = Wide(TestProgram());
    std::u16string parameters = Wide(std::string("--gtest_filter=") + test);
    SHELLEXECUTEINFOW launch = {};
    launch.cbSize = sizeof launch;
    launch.fMask = SEE_MASK_NOCLOSEPROCESS;
    launch.lpVerb = u"runas";
    launch.lpFile = file.c_str();
    launch.lpParameters = parameters.c_str();
    EXPECT_TRUE(ShellExecuteExW(&launch));
    unsetenv(kPeerVariable);
    EXPECT_GT(reinterpret_cast<intptr_t>(launch.hInstApp), 32);
    return launch.hProcess;
}

DWORD ExitCodeOf(HANDLE process)
{
    EXPECT_EQ(WaitForSingleObject(process, kPeerWaitMilliseconds), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    return code;
}

// The thread id a peer test was started for, or 0 when it runs on its own.
DWORD PeerParent()
{
    const char* parent = getenv(kPeerVariable);
    return parent != nullptr ? DWORD(strtoul(parent, nullptr, 10)) : 0;
}

} // namespace

TEST(Win32Messages, PostedMessagesQueueInOrderAndFiltersLeaveTheRest)
{
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    DWORD self = GetCurrentThreadId();
    ASSERT_TRUE(PostThreadMessageA(self, WM_USER + 5, 1, 2));
    ASSERT_TRUE(PostThreadMessageW(self, WM_USER + 10, 3, 4));
    ASSERT_TRUE(PostThreadMessageA(self, WM_NULL, 5, 6));

    // A filter takes only its messages, and a peek without removal keeps it.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER + 10, WM_USER + 10, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, 3u);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER + 10, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(message.lParam, 4);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_USER + 10, WM_USER + 10, PM_REMOVE));
    // The wait reports only messages that came since the queue was looked at.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);

    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_USER + 5));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_NULL));
    EXPECT_EQ(message.wParam, 5u);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

// The id is kept for each thread: another thread has its own, and a forked
// child's thread (a new one to the kernel) does not keep its parent's.
TEST(Win32Messages, EachThreadAndAForkedChildHasItsOwnId)
{
    const DWORD self = GetCurrentThreadId();
    EXPECT_EQ(self, DWORD(gettid()));
    EXPECT_EQ(GetCurrentThreadId(), self);
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, self);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(GetCurrentThreadId() == DWORD(gettid()) && GetCurrentThreadId() != self ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Win32Messages, AThreadWithoutAQueueOrAnEndedThreadTakesNoPost)
{
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    std::atomic<DWORD> id { 0 };
    std::thread other([&] {
        id = GetCurrentThreadId();
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return done; });
    });
    while (id == 0)
        std::this_thread::yield();
    EXPECT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));

    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetProcessIdOfThread(thread), GetCurrentProcessId());
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    changed.notify_all();
    other.join();
    EXPECT_EQ(WaitForSingleObject(thread, 2000), WAIT_OBJECT_0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &thread, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0));
}

TEST(Win32Messages, ASuspendedStartRunsOnlyOnceResumed)
{
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    // Its environment is the block given, nothing of this process's.
    std::u16string line = u"cmd.exe /C echo ran with $ONLY_THIS";
    std::u16string environment = std::u16string(u"ONLY_THIS=that block") + u'\0' + u"PATH=/usr/bin:/bin" + u'\0' + u'\0';
    PROCESS_INFORMATION information = {};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
        &information));
    CloseHandle(write_end);
    ASSERT_NE(information.hThread, nullptr);
    Sleep(100);
    DWORD available = 1;
    ASSERT_TRUE(PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(available, 0u);
    EXPECT_EQ(WaitForSingleObject(information.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(information.hThread), 1u);
    EXPECT_EQ(ReadAll(read_end), "ran with that block\n");
    EXPECT_EQ(ExitCodeOf(information.hProcess), 0u);
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
    CloseHandle(read_end);

    // Closed unresumed, it ends without running its program.
    std::u16string marker = u"cmd.exe /C echo never > /dev/stderr";
    ASSERT_TRUE(CreateProcessW(nullptr, marker.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
        nullptr, nullptr, nullptr, &information));
    CloseHandle(information.hThread);
    EXPECT_EQ(ExitCodeOf(information.hProcess), 127u);
    CloseHandle(information.hProcess);

    // A program that cannot run is refused at the start.
    std::u16string missing = u"/no/such/program";
    EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
        nullptr, nullptr, nullptr, &information));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Win32Messages, HandlesDuplicatedInThisProcessShareTheirPipe)
{
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), write_end, GetCurrentProcess(), &copy, 0,
        TRUE, DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));
    EXPECT_TRUE(SetHandleInformation(copy, HANDLE_FLAG_INHERIT, 0));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(copy, "copy", 4, &written, nullptr));
    CloseHandle(copy);
    EXPECT_EQ(ReadAll(read_end), "copy");
    CloseHandle(read_end);
}

// A process this one started through the shell's "runas" hands over a pipe
// it wrote to and a process it started suspended; both work here.
TEST(Win32Messages, AStartedPeerHandsOverAPipeAndAProcess)
{
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    HANDLE peer = StartTrustedPeer("Win32MessagePeer.HandsOverAPipeAndAProcess");
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(NextMessage(kPeerHandles, kPeerHandles, message));
    HANDLE pipe = reinterpret_cast<HANDLE>(message.wParam);
    HANDLE program = reinterpret_cast<HANDLE>(message.lParam);
    EXPECT_EQ(ReadAll(pipe), "through the port");
    CloseHandle(pipe);
    // The program was started suspended and is resumed once its handle is
    // here: it waits until it is terminated through that handle.
    EXPECT_EQ(WaitForSingleObject(program, 200), WAIT_TIMEOUT);
    EXPECT_NE(GetProcessId(program), 0u);
    EXPECT_TRUE(TerminateProcess(program, 0));
    EXPECT_EQ(WaitForSingleObject(program, kPeerWaitMilliseconds), WAIT_OBJECT_0);
    CloseHandle(program);
    EXPECT_TRUE(PostThreadMessageA(DWORD(GetProcessId(peer)), kPeerDone, 0, 0)) << GetLastError();
    EXPECT_EQ(ExitCodeOf(peer), 0u);
    CloseHandle(peer);
}

// A process of this user that this one holds no handle of is not heard: its
// posts and handles are refused and nothing reaches the queue.
TEST(Win32Messages, AProcessThisOneDidNotStartIsRefused)
{
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    std::string thread = std::to_string(GetCurrentThreadId());
    setenv(kPeerVariable, thread.c_str(), 1);
    std::string program = TestProgram();
    std::string filter = "--gtest_filter=Win32MessagePeer.IsRefused";
    char* arguments[] = { program.data(), filter.data(), nullptr };
    pid_t child = 0;
    int spawned = posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    unsetenv(kPeerVariable);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST(Win32MessagePeer, HandsOverAPipeAndAProcess)
{
    DWORD parent = PeerParent();
    if (parent == 0) GTEST_SKIP() << "runs as the peer of another test";
    // What "runas" started starts nothing more through it.
    SHELLEXECUTEINFOW again = {};
    again.cbSize = sizeof again;
    again.lpVerb = u"runas";
    again.lpFile = u"/bin/true";
    EXPECT_FALSE(ShellExecuteExW(&again));
    EXPECT_EQ(reinterpret_cast<intptr_t>(again.hInstApp), intptr_t(SE_ERR_FNF));

    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    HANDLE parent_thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, parent);
    ASSERT_NE(parent_thread, nullptr);
    HANDLE parent_process
        = OpenProcess(SYNCHRONIZE | PROCESS_DUP_HANDLE, FALSE, GetProcessIdOfThread(parent_thread));
    ASSERT_NE(parent_process, nullptr);

    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(write_end, "through the port", 16, &written, nullptr));
    CloseHandle(write_end);
    HANDLE parent_pipe = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), read_end, parent_process, &parent_pipe, 0,
        FALSE, DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));

    std::u16string line = u"sleep 30";
    PROCESS_INFORMATION information = {};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
        nullptr, nullptr, nullptr, &information));
    HANDLE parent_program = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), information.hProcess, parent_process,
        &parent_program, 0, FALSE, DUPLICATE_SAME_ACCESS));
    ASSERT_TRUE(PostThreadMessageA(parent, kPeerHandles, reinterpret_cast<WPARAM>(parent_pipe),
        reinterpret_cast<LPARAM>(parent_program)));
    EXPECT_EQ(ResumeThread(information.hThread), 1u);
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
    ASSERT_TRUE(NextMessage(kPeerDone, kPeerDone, message));
    CloseHandle(parent_process);
    CloseHandle(parent_thread);
}

TEST(Win32MessagePeer, IsRefused)
{
    DWORD parent = PeerParent();
    if (parent == 0) GTEST_SKIP() << "runs as the peer of another test";
    EXPECT_FALSE(PostThreadMessageA(parent, WM_USER, 1, 2));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // A handle is no more welcome than a message.
    HANDLE parent_process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, DWORD(getppid()));
    ASSERT_NE(parent_process, nullptr);
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    HANDLE copy = nullptr;
    EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), read_end, parent_process, &copy, 0, FALSE,
        DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(read_end);
    CloseHandle(write_end);
    CloseHandle(parent_process);
}
