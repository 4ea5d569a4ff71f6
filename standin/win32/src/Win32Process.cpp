// Processes, anonymous pipes, waiting for processes, and the environment,
// on fork, exec, pipe and waitpid.

#include "Win32Internal.h"
#include "shellapi.h"
#include "windows.h"

#include <errno.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// Runs programs with fork and exec, and represents children, pipe ends and suspended starts as
// heap objects whose addresses serve as handles. CreateProcessW prepares everything the child
// needs before the fork; waiting, exit-code queries and termination then go through Reap, which
// collects a status once and keeps it in the object. Closing the handle of a running child passes
// its pid to a shared, mutex-guarded list that later calls sweep. A suspended child waits on a
// pipe until ResumeThread sends a byte or the thread handle is closed. The environment functions
// work directly on this process's own variables, converting between UTF-8 and UTF-16.
extern char** environ;

namespace win32 {

namespace {

ProcessObject* AsProcess(HANDLE handle)
{
    return AsProcessObject(handle);
}

HANDLE NewFileObject(int descriptor)
{
    return NewFileHandle(descriptor);
}

// Children whose handles were closed while they ran: collected at the next
// process call, so that none stays a zombie.
std::mutex s_orphans_lock;
// A pid stays on this list until its status is collected, and until then the system does not give
// the number to another process.
std::vector<pid_t> s_orphans;

void CollectOrphans()
{
    std::lock_guard<std::mutex> hold(s_orphans_lock);
    // The index moves on only when an entry stays: erasing shifts the next pid into the same slot.
    // With 10, 11, 12 and 11 ended, slot 1 is looked at twice, first for 11 and then for 12.
    for (size_t index = 0; index < s_orphans.size();) {
        int status = 0;
        pid_t result = waitpid(s_orphans[index], &status, WNOHANG);
        // A running child gives 0 and stays listed. ECHILD means there is nothing left to collect,
        // so that entry goes too, or it would be tried for ever.
        if (result == s_orphans[index] || (result < 0 && errno == ECHILD))
            s_orphans.erase(s_orphans.begin() + long(index));
        else
            index++;
    }
}

// A process handed over by another one ends when its pidfd turns readable.
// It is not this process's child, so its exit code is only known when it
// has become one; otherwise it reads 0.
bool ReapAdopted(ProcessObject* process, bool block)
{
    // A timeout of -1 waits for the end, 0 only looks. A poll broken off by a signal is started
    // again.
    struct pollfd wait = { process->pidfd, POLLIN, 0 };
    int ready;
    do
        ready = poll(&wait, 1, block ? -1 : 0);
    while (ready < 0 && errno == EINTR);
    // Zero means still running and a negative result means poll failed; both are answered as not
    // ended, and the object stays unchanged.
    if (ready <= 0) return false;
    // Zeroed first because waitid with WNOHANG may succeed with nothing to collect, and only
    // si_pid being nonzero then tells that a status was really filled in.
    siginfo_t information = {};
    process->exit_code = 0;
    // For a process that is not a child, waitid fails and the exit code set above stands. For a
    // child, a plain exit with 3 gives 3, and an end by SIGKILL (9) gives 128 + 9 = 137.
    if (waitid(P_PIDFD, id_t(process->pidfd), &information, WEXITED | WNOHANG) == 0
        && information.si_pid != 0)
        process->exit_code = information.si_code == CLD_EXITED ? information.si_status
                                                               : 128 + information.si_status;
    process->ended = true;
    return true;
}

// Collects the child's status without blocking; true once it has ended.
bool Reap(ProcessObject* process, bool block)
{
    // A status can be collected only once, so the stored result answers every later call. This
    // also protects the code TerminateProcess stores afterwards from being overwritten.
    if (process->ended) return true;
    if (process->pidfd >= 0) return ReapAdopted(process, block);
    // A foreign process without a pidfd cannot be waited for with waitpid, so it is answered as
    // not ended, even when block is set.
    if (process->foreign) return false;
    int status = 0;
    pid_t result;
    // With block set this sleeps until the child ends. Otherwise WNOHANG gives 0 for a running
    // child, which fails the comparison with the pid below.
    do
        result = waitpid(process->pid, &status, block ? 0 : WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result != process->pid) return false;
    process->ended = true;
    // Follows the shell's convention: exit(3) gives 3, while an end by SIGTERM (15) gives 128 + 15
    // = 143. A child that itself exits with 143 looks the same.
    process->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

// The process behind a handle; sets the invalid-handle error when there is none.
ProcessObject* ProcessOrFail(HANDLE handle)
{
    ProcessObject* process = AsProcess(handle);
    if (process == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return process;
}

// Answers -1 for a handle that is no file; CreateProcessW takes that as "leave this stream as
// inherited".
int DescriptorOf(HANDLE handle)
{
    FileObject* file = AsFile(handle);
    return file != nullptr ? file->descriptor : -1;
}

// The command interpreter's "/C" switch, matched caselessly.
bool ShellCommand(const std::string& line, std::string& r_command)
{
    // Only the line's characters are lowered before comparing, so these must be written in lower
    // case. The trailing space belongs to the match: "CMD /C dir" matches the second entry and
    // leaves "dir".
    static const char* const kPrefixes[] = { "cmd.exe /c ", "cmd /c " };
    for (const char* prefix : kPrefixes) {
        size_t length = strlen(prefix);
        if (line.size() < length) continue;
        bool matches = true;
        for (size_t index = 0; index < length && matches; index++)
            matches = tolower(static_cast<unsigned char>(line[index])) == prefix[index];
        if (matches) {
            // The command between one pair of quotes goes to the shell as
            // it is: nothing inside is unquoted or unescaped.
            r_command = line.substr(length);
            // The length check keeps a single quote from counting as both the opening and the
            // closing one. Only the outer pair goes: "echo "hi"" becomes echo "hi".
            if (r_command.size() >= 2 && r_command.front() == '"' && r_command.back() == '"')
                r_command = r_command.substr(1, r_command.size() - 2);
            return true;
        }
    }
    return false;
}

// The environment block's "name=value" entries, up to its empty entry.
std::vector<std::string> EnvironmentOf(const WCHAR* block)
{
    // A block holding A=1, zero, B=2, zero, zero gives two entries. The block must end with the
    // empty entry, as nothing else stops the loop.
    std::vector<std::string> entries;
    while (*block != 0) {
        size_t length = WideLength(block);
        entries.push_back(Utf16ToUtf8(block, length));
        // Steps over the text and its terminating zero: "A=1" has length 3, so the next entry
        // starts 4 units on.
        block += length + 1;
    }
    return entries;
}

// Whether the program of an argument list can be run: a path that names an
// executable file, or a name found on PATH.
bool CanRun(const std::string& program)
{
    // The same split that execvp makes: a name with a slash is taken as a path and PATH is not
    // searched.
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = folders.find(':', start);
        // For the last folder, end is npos and substr takes all that remains.
        std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
        // An empty PATH entry means the current directory: "/bin::/usr/bin" looks in /bin, then
        // ".", then /usr/bin.
        if (folder.empty()) folder.push_back('.');
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

} // namespace

ProcessObject* AsProcessObject(HANDLE handle)
{
    // Both values are ruled out before the kind is read, because neither points to an object. Any
    // other value must be a handle that is still open, since its memory is read to learn the kind.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    Object* object = static_cast<Object*>(handle);
    return object->kind == ObjectKind::Process ? static_cast<ProcessObject*>(object) : nullptr;
}

ThreadObject* AsThread(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    Object* object = static_cast<Object*>(handle);
    return object->kind == ObjectKind::Thread ? static_cast<ThreadObject*>(object) : nullptr;
}

// On success the descriptor belongs to the new object. On null it is still the caller's to close,
// as CreatePipe does.
HANDLE NewFileHandle(int descriptor)
{
    FileObject* file = new (std::nothrow) FileObject;
    if (file == nullptr) return nullptr;
    file->kind = ObjectKind::File;
    file->descriptor = descriptor;
    return file;
}

// The object takes over the pidfd, and CloseProcessHandle closes it. When memory runs out the
// result is null and the pidfd is left open for the caller.
HANDLE NewAdoptedProcess(int pid, int pidfd)
{
    ProcessObject* process = new (std::nothrow) ProcessObject;
    if (process == nullptr) return nullptr;
    process->kind = ObjectKind::Process;
    process->pid = pid;
    process->ended = false;
    process->exit_code = 0;
    process->pidfd = pidfd;
    return process;
}

// Called by number through syscall. A failure gives -1 with the reason in errno.
int PidfdOpen(int pid)
{
    int descriptor = int(syscall(SYS_pidfd_open, pid, 0));
    if (descriptor >= 0) fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    return descriptor;
}

// Returns 0, or -1 with errno set. TerminateProcess relies on errno to tell a process already gone
// (ESRCH) from a real failure.
int PidfdSignal(int pidfd, int signal)
{
    return int(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

bool ProcessHasEnded(ProcessObject* process)
{
    return Reap(process, false);
}

// Frees the object in every case, but what happens to the process differs. A pidfd is just closed,
// a foreign process is left alone, and a child still running goes to the orphan list so that its
// status is collected later.
bool CloseProcessHandle(HANDLE handle)
{
    ProcessObject* process = AsProcess(handle);
    if (process == nullptr) return false;
    // Done while the object still exists, as the pid is read from it.
    if (process->trusted) DistrustPeer(process->pid);
    if (process->pidfd >= 0) {
        close(process->pidfd);
    } else if (!process->foreign && !Reap(process, false)) {
        std::lock_guard<std::mutex> hold(s_orphans_lock);
        s_orphans.push_back(process->pid);
    }
    process->kind = ObjectKind {};
    delete process;
    // Must stay outside the block above: CollectOrphans takes the same mutex, which is not
    // recursive, so calling it with the lock held would deadlock.
    CollectOrphans();
    return true;
}

bool CloseThreadHandle(HANDLE handle)
{
    ThreadObject* thread = AsThread(handle);
    if (thread == nullptr) return false;
    if (thread->trusted) DistrustPeer(thread->pid);
    // A start never resumed ends unrun: the waiting child reads the end of
    // the pipe.
    if (thread->resume_descriptor >= 0) close(thread->resume_descriptor);
    thread->kind = ObjectKind {};
    delete thread;
    return true;
}

} // namespace win32

BOOL WINAPI CreatePipe(HANDLE* r_read, HANDLE* r_write, LPSECURITY_ATTRIBUTES, DWORD)
{
    int descriptors[2];
    // Close-on-exec keeps both ends out of started programs, except those CreateProcessW puts on a
    // standard stream. A child that kept a stray write end would stop the reader from ever seeing
    // the end of the data.
    if (pipe2(descriptors, O_CLOEXEC) != 0) {
        win32::SetLastErrorFromErrno();
        return FALSE;
    }
    HANDLE read_end = win32::NewFileObject(descriptors[0]);
    HANDLE write_end = win32::NewFileObject(descriptors[1]);
    // Each descriptor is closed exactly once: through its handle when it got one, directly when it
    // did not.
    if (read_end == nullptr || write_end == nullptr) {
        if (read_end != nullptr)
            CloseHandle(read_end);
        else
            close(descriptors[0]);
        if (write_end != nullptr)
            CloseHandle(write_end);
        else
            close(descriptors[1]);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *r_read = read_end;
    *r_write = write_end;
    return TRUE;
}

BOOL WINAPI PeekNamedPipe(
    HANDLE pipe, LPVOID, DWORD, LPDWORD r_read, LPDWORD r_available, LPDWORD r_left)
{
    int descriptor = win32::DescriptorOf(pipe);
    int available = 0;
    // FIONREAD tells how many bytes wait in the pipe without taking them out. No data is copied to
    // the caller, which is why the bytes read are answered as 0.
    if (descriptor < 0 || ioctl(descriptor, FIONREAD, &available) != 0) {
        SetLastError(descriptor < 0 ? ERROR_INVALID_HANDLE : ERROR_BROKEN_PIPE);
        return FALSE;
    }
    if (r_read != nullptr) *r_read = 0;
    if (r_available != nullptr) *r_available = DWORD(available);
    if (r_left != nullptr) *r_left = 0;
    return TRUE;
}

BOOL WINAPI CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES,
    LPSECURITY_ATTRIBUTES, BOOL, DWORD flags, LPVOID environment, LPCWSTR folder,
    LPSTARTUPINFOW startup, LPPROCESS_INFORMATION r_information)
{
    win32::CollectOrphans();
    // The application is used only when there is no command line; with both given, the command
    // line alone decides what runs.
    std::string line = command_line != nullptr ? win32::Utf16ToUtf8(command_line)
                                               : win32::Utf16ToUtf8(application);
    std::vector<std::string> arguments;
    std::string shell_command;
    if (win32::ShellCommand(line, shell_command)) {
        arguments = { "/bin/sh", "-c", shell_command };
    } else {
        int count = 0;
        // The returned array is one allocation, released below with LocalFree once its strings
        // have been converted and copied.
        LPWSTR* split
            = CommandLineToArgvW(command_line != nullptr ? command_line : application, &count);
        if (split == nullptr) return FALSE;
        for (int index = 0; index < count; index++)
            arguments.push_back(win32::Utf16ToUtf8(split[index]));
        LocalFree(split);
        if (arguments.empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    std::string directory = folder != nullptr ? win32::PosixPath(folder) : std::string();
    // -1 means the child keeps the stream it inherits from this process. A handle that is no file
    // ends up the same way.
    int standard[3] = { -1, -1, -1 };
    if (startup != nullptr && (startup->dwFlags & STARTF_USESTDHANDLES) != 0) {
        standard[0] = win32::DescriptorOf(startup->hStdInput);
        standard[1] = win32::DescriptorOf(startup->hStdOutput);
        standard[2] = win32::DescriptorOf(startup->hStdError);
    }
    // These pointers lead into the strings of arguments, so that vector must not change from here
    // until exec. The same holds for variables and envp below.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    std::vector<char*> envp;
    if (environment != nullptr) {
        variables = win32::EnvironmentOf(static_cast<const WCHAR*>(environment));
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
    }
    // Only this flag is looked at; others passed by the caller have no effect.
    bool suspended = (flags & CREATE_SUSPENDED) != 0;
    // A suspended child runs its program only after the resume, when no one
    // hears from it any more: what cannot run is refused here.
    if (suspended && !win32::CanRun(arguments[0])) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    int resume[2] = { -1, -1 };
    if (suspended && pipe2(resume, O_CLOEXEC) != 0) {
        win32::SetLastErrorFromErrno();
        return FALSE;
    }

    // The child reports a failed exec through this pipe; success closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        win32::SetLastErrorFromErrno();
        if (suspended) {
            close(resume[0]);
            close(resume[1]);
        }
        return FALSE;
    }
    win32::ProcessObject* process = new (std::nothrow) win32::ProcessObject;
    win32::ThreadObject* thread = suspended ? new (std::nothrow) win32::ThreadObject : nullptr;
    // Both ends of both pipes have to be released on this path. Deleting a null pointer does
    // nothing, so it does not matter which allocation failed.
    if (process == nullptr || (suspended && thread == nullptr)) {
        delete process;
        delete thread;
        close(report[0]);
        close(report[1]);
        if (suspended) {
            close(resume[0]);
            close(resume[1]);
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // Strings and pointer arrays are finished before this point because only the calling thread
    // exists in the child. A lock another thread held at the fork, such as the allocator's, would
    // never be released there.
    pid_t pid = fork();
    if (pid == 0) {
        if (suspended) {
            // Held until the resume: one byte lets it run, the end of the
            // pipe (the starter gave up) ends it unrun.
            close(resume[1]);
            close(report[1]);
            char go = 0;
            ssize_t got;
            do
                got = read(resume[0], &go, 1);
            while (got < 0 && errno == EINTR);
            if (got != 1) _exit(127);
        }
        // dup2 clears close-on-exec on the copy it makes, so the copy survives exec. A descriptor
        // already in its place is not copied; it only has the flag cleared.
        for (int target = 0; target < 3; target++) {
            // dup2 onto itself would keep close-on-exec set; move it first.
            if (standard[target] >= 0 && standard[target] != target)
                dup2(standard[target], target);
            else if (standard[target] == target)
                fcntl(target, F_SETFD, 0);
        }
        // Comes before exec, so a relative program path containing a slash is resolved from the
        // new folder. A failure is reported just like a failed exec.
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            int error = errno;
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
            // _exit rather than exit, so that the child does not run the parent's exit handlers or
            // write out its copy of buffered output.
            _exit(127);
        }
        if (environment != nullptr)
            execvpe(argv[0], argv.data(), envp.data());
        else
            execvp(argv[0], argv.data());
        // Reached only when exec failed, as a successful one does not return.
        int error = errno;
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    // Without this the read below would never see the end of the pipe, because this process would
    // still hold a write end itself.
    close(report[1]);
    if (suspended) close(resume[0]);
    if (pid < 0) {
        close(report[0]);
        if (suspended) close(resume[1]);
        delete process;
        delete thread;
        win32::SetLastErrorFromErrno();
        return FALSE;
    }
    // Zero bytes read means that exec succeeded and closed the pipe; a whole int is the errno of
    // the step that failed.
    int child_error = 0;
    ssize_t reported = 0;
    // A suspended child has not reached its program yet: it was checked
    // above, and a failure after the resume ends it with 127.
    if (!suspended) {
        do
            reported = read(report[0], &child_error, sizeof child_error);
        while (reported < 0 && errno == EINTR);
    }
    close(report[0]);
    process->kind = win32::ObjectKind::Process;
    process->pid = pid;
    process->ended = false;
    process->exit_code = 0;
    if (reported == sizeof child_error) {
        // The child is already on its way out, so this short wait collects it. The errno it sent
        // is set only afterwards, because the wait may change errno. No thread object exists here,
        // since only a start that is not suspended reads a report.
        win32::Reap(process, true);
        delete process;
        errno = child_error;
        win32::SetLastErrorFromErrno();
        return FALSE;
    }
    // Both handles now belong to the caller. The thread handle is null unless the start is
    // suspended.
    r_information->hProcess = process;
    r_information->hThread = nullptr;
    r_information->dwProcessId = DWORD(pid);
    // On Linux the first thread's id equals the process id.
    r_information->dwThreadId = DWORD(pid);
    if (suspended) {
        thread->kind = win32::ObjectKind::Thread;
        thread->tid = pid;
        thread->pid = pid;
        // The write end moves to the thread object. It is closed by ResumeThread or, if that never
        // happens, by CloseThreadHandle.
        thread->resume_descriptor = resume[1];
        r_information->hThread = thread;
    }
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    win32::ThreadObject* thread = win32::AsThread(handle);
    win32::ProcessObject* process = thread == nullptr ? win32::ProcessOrFail(handle) : nullptr;
    if (process == nullptr && thread == nullptr) return WAIT_FAILED;
    // An endless wait for a process blocks in the kernel; timed waits and waits for threads poll
    // about once a millisecond.
    if (process != nullptr && milliseconds == INFINITE)
        return win32::Reap(process, true) ? WAIT_OBJECT_0 : WAIT_FAILED;
    // The monotonic clock is used so that setting the system time neither shortens nor prolongs
    // the wait.
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        // Checked before the time, so a wait of 0 milliseconds still looks once and can succeed.
        if (process != nullptr ? win32::Reap(process, false) : win32::ThreadHasEnded(thread))
            return WAIT_OBJECT_0;
        if (milliseconds == INFINITE) {
            usleep(1000);
            continue;
        }
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond part may be negative and is made up by the seconds: from 5.9 s to 6.1 s
        // gives 1000 - 800 = 200 ms.
        int64_t elapsed
            = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= int64_t(milliseconds)) return WAIT_TIMEOUT;
        usleep(1000);
    }
}

// Looks without blocking. An exit status is at most 255 and so cannot be mistaken for STILL_ACTIVE
// (259), but a code given to TerminateProcess can.
BOOL WINAPI GetExitCodeProcess(HANDLE handle, LPDWORD r_code)
{
    win32::ProcessObject* process = win32::ProcessOrFail(handle);
    if (process == nullptr) return FALSE;
    *r_code = win32::Reap(process, false) ? DWORD(process->exit_code) : DWORD(STILL_ACTIVE);
    return TRUE;
}

BOOL WINAPI TerminateProcess(HANDLE handle, UINT code)
{
    win32::ProcessObject* process = win32::ProcessOrFail(handle);
    if (process == nullptr) return FALSE;
    if (process->foreign) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A process that has already ended keeps its own exit code, and the call still succeeds.
    if (process->ended) return TRUE;
    if (process->pidfd >= 0) {
        // Signalled through its pidfd, which names that process and no
        // later one of the same id.
        if (win32::PidfdSignal(process->pidfd, SIGKILL) != 0 && errno != ESRCH) {
            win32::SetLastErrorFromErrno();
            return FALSE;
        }
        win32::Reap(process, true);
        process->exit_code = int(code);
        return TRUE;
    }
    if (kill(process->pid, SIGKILL) != 0) {
        win32::SetLastErrorFromErrno();
        return FALSE;
    }
    // Waits until the child is gone, then replaces the signal's code with the caller's: with code
    // 5, GetExitCodeProcess answers 5 and not 137. The order matters, because Reap stores its own
    // value.
    win32::Reap(process, true);
    process->exit_code = int(code);
    return TRUE;
}

// Sets no error; 0 serves as the failure value, as no process handled here has that id.
DWORD WINAPI GetProcessId(HANDLE handle)
{
    win32::ProcessObject* process = win32::AsProcess(handle);
    return process != nullptr ? DWORD(process->pid) : 0;
}

HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD process_id)
{
    // The process table says whether it exists; nothing is sent to it.
    std::string entry = "/proc/" + std::to_string(process_id);
    if (process_id == 0 || access(entry.c_str(), F_OK) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    win32::ProcessObject* process = new (std::nothrow) win32::ProcessObject;
    if (process == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    process->kind = win32::ObjectKind::Process;
    process->pid = int(process_id);
    process->ended = false;
    process->exit_code = 0;
    // This flag makes TerminateProcess refuse, keeps Reap from calling waitpid, and keeps the pid
    // off the orphan list when the handle is closed.
    process->foreign = true;
    return process;
}

DWORD WINAPI GetCurrentProcessId(void)
{
    return DWORD(getpid());
}

// A fixed value, not an object: it equals INVALID_HANDLE_VALUE, so AsProcessObject gives null for
// it.
HANDLE WINAPI GetCurrentProcess(void)
{
    return reinterpret_cast<HANDLE>(intptr_t(-1));
}

DWORD WINAPI ResumeThread(HANDLE handle)
{
    win32::ThreadObject* thread = win32::AsThread(handle);
    if (thread == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return DWORD(-1);
    }
    // The result is the earlier suspend count: 0 when already resumed, 1 when this call let the
    // child run.
    if (thread->resume_descriptor < 0) return 0;
    // The byte's value does not matter; the child only checks that one arrived.
    char go = 1;
    ssize_t written;
    do
        written = write(thread->resume_descriptor, &go, 1);
    while (written < 0 && errno == EINTR);
    close(thread->resume_descriptor);
    // Marks the start as resumed, so a second call returns 0 and CloseThreadHandle does not close
    // the descriptor again.
    thread->resume_descriptor = -1;
    if (written != 1) {
        win32::SetLastErrorFromErrno();
        return DWORD(-1);
    }
    return 1;
}

// Checks its arguments but changes nothing. CreateProcessW gives a child its standard streams from
// the startup structure, whatever was set here.
BOOL WINAPI SetHandleInformation(HANDLE handle, DWORD mask, DWORD)
{
    if (win32::AsFile(handle) == nullptr || (mask & ~DWORD(HANDLE_FLAG_INHERIT)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

void WINAPI Sleep(DWORD milliseconds)
{
    // 1500 ms becomes 1 s and 500,000,000 ns. When a signal interrupts the sleep, nanosleep writes
    // the remaining time back into delay, so the loop sleeps only the rest.
    struct timespec delay = { time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L };
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) { }
}

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    const char* value = getenv(win32::Utf16ToUtf8(name).c_str());
    if (value == nullptr) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // Converted at once, because the text getenv points to may change when the environment does.
    std::u16string wide = win32::Utf8ToUtf16(value, strlen(value));
    return win32::CopyToBuffer(wide, buffer, size);
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
    std::string key = win32::Utf16ToUtf8(name);
    // An "=" would make the entry split at the wrong place when it is read back, and an empty name
    // cannot be stored.
    if (key.empty() || key.find('=') != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null value removes the variable, while an empty string keeps it with no text. The final 1
    // lets setenv replace an existing value.
    int result = value == nullptr ? unsetenv(key.c_str())
                                  : setenv(key.c_str(), win32::Utf16ToUtf8(value).c_str(), 1);
    if (result != 0) {
        win32::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

LPWSTR WINAPI GetEnvironmentStringsW(void)
{
    std::u16string block;
    for (char** entry = environ; *entry != nullptr; entry++) {
        block += win32::Utf8ToUtf16(*entry, strlen(*entry));
        block.push_back(u'\0');
    }
    // The second zero in a row is the empty entry that ends the block, the form EnvironmentOf
    // reads.
    block.push_back(u'\0');
    auto* copy = new (std::nothrow) WCHAR[block.size()];
    if (copy == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // block.size() counts 16-bit units, including the zeros pushed above, so it is scaled to
    // bytes.
    memcpy(copy, block.data(), block.size() * sizeof(WCHAR));
    return copy;
}

BOOL WINAPI FreeEnvironmentStringsW(LPWSTR block)
{
    // Matches the new[] in GetEnvironmentStringsW; a block from elsewhere must not be passed in.
    delete[] block;
    return TRUE;
}
