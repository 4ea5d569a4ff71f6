// The elevated broker's two sides. The slave runs before anything of the
// engine is set up, so this file uses the Windows API and the C++ library
// only.

#include "QVElevatedBroker.h"

#include <aclapi.h>
#include <shellapi.h>
#include <windows.h>
#include <winuser.h>

#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

// What the master's WM_NULL tells the slave.
constexpr WPARAM kSlaveGoOn = 0;
constexpr WPARAM kSlaveGiveUp = 1;
constexpr size_t kBlockCountSize = 4;
constexpr DWORD kExecutablePathSize = MAX_PATH * 4;
// ShellExecuteEx's instance value above this is a success.
constexpr intptr_t kLastShellError = 31;

bool IsHexDigit(char character)
{
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f')
        || (character >= 'A' && character <= 'F');
}

// Reads until the buffer is full; false on a failed read or the pipe's end.
bool ReadFully(HANDLE pipe, uint8_t* buffer, size_t count)
{
    size_t done = 0;
    while (done < count) {
        DWORD got = 0;
        if (!ReadFile(pipe, buffer + done, DWORD(count - done), &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

// Takes the next message between low and high (0 and 0: any) of the
// thread's queue, waiting while there is none. False when the peer (a
// process or a thread) ends first or the wait fails; a message the peer
// posted just before it ended is still taken.
bool TakeMessage(HANDLE peer, UINT low, UINT high, MSG& r_message)
{
    for (;;) {
        if (PeekMessageW(&r_message, nullptr, low, high, PM_REMOVE)) return true;
        DWORD woke = MsgWaitForMultipleObjects(1, &peer, FALSE, INFINITE, QS_ALLPOSTMESSAGE);
        if (woke == WAIT_OBJECT_0)
            return PeekMessageW(&r_message, nullptr, low, high, PM_REMOVE) != FALSE;
        if (woke != WAIT_OBJECT_0 + 1) return false;
    }
}

void CloseIfOpen(HANDLE& handle)
{
    if (handle != nullptr) CloseHandle(handle);
    handle = nullptr;
}

// The number of units of the environment block up to and including its
// final empty entry.
size_t EnvironmentUnits(const WCHAR* block)
{
    size_t units = 0;
    while (block[units] != 0) {
        while (block[units] != 0)
            units++;
        units++;
    }
    return units + 1;
}

// What the master holds during one exchange, released in every case.
struct MasterExchange {
    HANDLE slave = nullptr;
    DWORD slave_thread = 0;
    PSECURITY_DESCRIPTOR slave_descriptor = nullptr;
    PSECURITY_DESCRIPTOR own_descriptor = nullptr;
    PACL old_dacl = nullptr;
    PACL new_dacl = nullptr;
    bool dacl_set = false;
    LPWSTR environment = nullptr;
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    bool done = false;

    ~MasterExchange()
    {
        if (dacl_set)
            SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                nullptr, nullptr, old_dacl, nullptr);
        if (new_dacl != nullptr) LocalFree(new_dacl);
        if (slave_descriptor != nullptr) LocalFree(slave_descriptor);
        if (own_descriptor != nullptr) LocalFree(own_descriptor);
        if (environment != nullptr) FreeEnvironmentStringsW(environment);
        if (!done) {
            CloseIfOpen(read);
            CloseIfOpen(write);
            // A slave still there after its first message is told to stop.
            if (slave_thread != 0 && WaitForSingleObject(slave, 0) == WAIT_TIMEOUT)
                PostThreadMessageA(slave_thread, WM_NULL, kSlaveGiveUp, 0);
        }
        CloseIfOpen(slave);
    }
};

// Lets the slave's owner duplicate handles into this process, then tells
// the slave to go on.
bool GrantDuplication(MasterExchange& exchange)
{
    PSID owner = nullptr;
    DWORD status = GetSecurityInfo(exchange.slave, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION,
        &owner, nullptr, nullptr, nullptr, &exchange.slave_descriptor);
    if (status == ERROR_SUCCESS)
        status = GetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
            nullptr, nullptr, &exchange.old_dacl, nullptr, &exchange.own_descriptor);
    if (status == ERROR_SUCCESS) {
        EXPLICIT_ACCESS_A access = {};
        access.grfAccessPermissions = PROCESS_DUP_HANDLE;
        access.grfAccessMode = GRANT_ACCESS;
        access.grfInheritance = NO_INHERITANCE;
        access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        access.Trustee.TrusteeType = TRUSTEE_IS_USER;
        access.Trustee.ptstrName = static_cast<LPSTR>(owner);
        status = SetEntriesInAclA(1, &access, exchange.old_dacl, &exchange.new_dacl);
    }
    if (status == ERROR_SUCCESS)
        status = SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
            nullptr, nullptr, exchange.new_dacl, nullptr);
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return false;
    }
    exchange.dacl_set = true;
    return PostThreadMessageA(exchange.slave_thread, WM_NULL, kSlaveGoOn, 0) != FALSE;
}

// What the slave holds, released in every case; a program started but not
// handed over is ended.
struct SlaveExchange {
    HANDLE master_thread = nullptr;
    HANDLE master_process = nullptr;
    HANDLE input_read = nullptr; // the program's input
    HANDLE input_write = nullptr;
    HANDLE output_read = nullptr;
    HANDLE output_write = nullptr; // the program's output
    HANDLE error_write = nullptr; // the program's error output
    PROCESS_INFORMATION program = {};
    bool handed_over = false;

    ~SlaveExchange()
    {
        if (program.hProcess != nullptr && !handed_over) TerminateProcess(program.hProcess, 0);
        for (HANDLE* handle : { &program.hProcess, &program.hThread, &input_read, &input_write,
                 &output_read, &output_write, &error_write, &master_thread, &master_process })
            CloseIfOpen(*handle);
    }
};

// Moves a handle of this process into the master's; false with the handle
// closed either way.
bool GiveToMaster(SlaveExchange& exchange, HANDLE& handle, HANDLE& r_master_handle)
{
    BOOL given = DuplicateHandle(GetCurrentProcess(), handle, exchange.master_process,
        &r_master_handle, 0, FALSE, DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE);
    handle = nullptr;
    return given != FALSE;
}

} // namespace

bool QVElevatedIsSlaveArgument(const char* argument_text)
{
    return argument_text != nullptr && strlen(argument_text) == kQVElevatedSlaveArgumentLength
        && strncmp(argument_text, kQVElevatedSlavePrefix, kQVElevatedSlavePrefixLength) == 0;
}

bool QVElevatedPipeWrite(HANDLE pipe, const void* bytes, uint32_t count)
{
    uint8_t header[kBlockCountSize] = { uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16),
        uint8_t(count >> 24) };
    DWORD written = 0;
    if (!WriteFile(pipe, header, kBlockCountSize, &written, nullptr) || written != kBlockCountSize)
        return false;
    if (count == 0) return true;
    return WriteFile(pipe, bytes, count, &written, nullptr) && written == count;
}

bool QVElevatedPipeRead(HANDLE pipe, std::vector<uint8_t>& r_bytes)
{
    uint8_t header[kBlockCountSize];
    if (!ReadFully(pipe, header, kBlockCountSize)) return false;
    uint32_t count = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16
        | uint32_t(header[3]) << 24;
    if (count > kQVElevatedBlockLimit) return false;
    try {
        r_bytes.assign(count, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ReadFully(pipe, r_bytes.data(), count);
}

bool QVElevatedIsCommandLine(const std::vector<uint8_t>& block)
{
    size_t units = block.size() / sizeof(WCHAR);
    if (block.size() % sizeof(WCHAR) != 0 || units == 0) return false;
    const auto* text = reinterpret_cast<const WCHAR*>(block.data());
    for (size_t index = 0; index + 1 < units; index++)
        if (text[index] == 0) return false;
    return text[units - 1] == 0;
}

bool QVElevatedIsEnvironment(const std::vector<uint8_t>& block)
{
    size_t units = block.size() / sizeof(WCHAR);
    if (block.size() % sizeof(WCHAR) != 0 || units == 0) return false;
    const auto* text = reinterpret_cast<const WCHAR*>(block.data());
    size_t index = 0;
    while (index < units && text[index] != 0) {
        while (index < units && text[index] != 0)
            index++;
        if (index == units) return false;
        index++;
    }
    return index == units - 1;
}

bool QVWin32LaunchElevatedSlave(const WCHAR* command_line, HANDLE& r_write, HANDLE& r_read,
    HANDLE& r_process, DWORD& r_process_id, bool& r_access_denied)
{
    r_access_denied = false;
    // The thread's queue exists before the slave can post to it.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);

    char parameters[kQVElevatedSlaveArgumentLength + 1];
    snprintf(parameters, sizeof parameters, "%s%08x", kQVElevatedSlavePrefix,
        unsigned(GetCurrentThreadId()));
    std::u16string wide_parameters(parameters, parameters + strlen(parameters));
    WCHAR executable[kExecutablePathSize];
    DWORD length = GetModuleFileNameW(nullptr, executable, kExecutablePathSize);
    if (length == 0 || length >= kExecutablePathSize) return false;

    SHELLEXECUTEINFOW launch = {};
    launch.cbSize = sizeof launch;
    launch.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NO_CONSOLE;
    launch.hwnd = nullptr; // the headless screen has no window to own the prompt
    launch.lpVerb = u"runas";
    launch.lpFile = executable;
    launch.lpParameters = wide_parameters.c_str();
    launch.nShow = SW_HIDE;
    BOOL started = ShellExecuteExW(&launch);
    intptr_t instance = reinterpret_cast<intptr_t>(launch.hInstApp);
    MasterExchange exchange;
    exchange.slave = launch.hProcess;
    if (!started || instance <= kLastShellError || exchange.slave == nullptr) {
        r_access_denied = instance == SE_ERR_ACCESSDENIED;
        return false;
    }

    if (!TakeMessage(exchange.slave, kQVElevatedMessage, kQVElevatedMessage, message)) return false;
    exchange.slave_thread = DWORD(message.wParam);
    if (!GrantDuplication(exchange)) return false;

    if (!TakeMessage(exchange.slave, kQVElevatedMessage, kQVElevatedMessage, message)) return false;
    exchange.read = reinterpret_cast<HANDLE>(message.wParam);
    exchange.write = reinterpret_cast<HANDLE>(message.lParam);

    // The command line with its NUL, then the environment through its final
    // empty entry.
    size_t line_units = 0;
    while (command_line[line_units] != 0)
        line_units++;
    exchange.environment = GetEnvironmentStringsW();
    if (exchange.environment == nullptr) return false;
    size_t environment_units = EnvironmentUnits(exchange.environment);
    if ((line_units + 1) * sizeof(WCHAR) > kQVElevatedBlockLimit
        || environment_units * sizeof(WCHAR) > kQVElevatedBlockLimit)
        return false;
    if (!QVElevatedPipeWrite(exchange.write, command_line, uint32_t((line_units + 1) * sizeof(WCHAR)))
        || !QVElevatedPipeWrite(exchange.write, exchange.environment,
            uint32_t(environment_units * sizeof(WCHAR))))
        return false;

    if (!TakeMessage(exchange.slave, kQVElevatedMessage, kQVElevatedMessage, message)) return false;
    r_process_id = DWORD(message.wParam);
    r_process = reinterpret_cast<HANDLE>(message.lParam);
    r_write = exchange.write;
    r_read = exchange.read;
    exchange.done = true;
    return true;
}

int QVElevatedSlaveMain(const char* argument_text)
{
    if (!QVElevatedIsSlaveArgument(argument_text)) return 0;
    // Every character after the prefix is a hexadecimal digit of the
    // master's thread id: no sign, space or radix prefix.
    const char* digits = argument_text + kQVElevatedSlavePrefixLength;
    for (const char* each = digits; *each != 0; each++)
        if (!IsHexDigit(*each)) return 0;
    DWORD master = DWORD(strtoul(digits, nullptr, 16));

    SlaveExchange exchange;
    // This thread's queue, and the master's thread opened, before the master
    // is asked: its answer then finds a queue whose port hears it.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    exchange.master_thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, master);
    if (exchange.master_thread == nullptr) return 0;
    if (!PostThreadMessageA(master, kQVElevatedMessage, GetCurrentThreadId(), 0)) return 0;
    if (!TakeMessage(exchange.master_thread, 0, 0, message) || message.message != WM_NULL
        || message.wParam == kSlaveGiveUp)
        return 0;

    DWORD master_process_id = GetProcessIdOfThread(exchange.master_thread);
    exchange.master_process
        = OpenProcess(SYNCHRONIZE | PROCESS_DUP_HANDLE, FALSE, master_process_id);
    if (exchange.master_process == nullptr) return 0;

    SECURITY_ATTRIBUTES inheritable = { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    if (!CreatePipe(&exchange.input_read, &exchange.input_write, &inheritable, 0)
        || !CreatePipe(&exchange.output_read, &exchange.output_write, &inheritable, 0)
        || !DuplicateHandle(GetCurrentProcess(), exchange.output_write, GetCurrentProcess(),
            &exchange.error_write, 0, TRUE, DUPLICATE_SAME_ACCESS)
        || !SetHandleInformation(exchange.input_write, HANDLE_FLAG_INHERIT, 0)
        || !SetHandleInformation(exchange.output_read, HANDLE_FLAG_INHERIT, 0))
        return 0;
    HANDLE master_read = nullptr;
    HANDLE master_write = nullptr;
    if (!GiveToMaster(exchange, exchange.output_read, master_read)
        || !GiveToMaster(exchange, exchange.input_write, master_write)
        || !PostThreadMessageA(master, kQVElevatedMessage, reinterpret_cast<WPARAM>(master_read),
            reinterpret_cast<LPARAM>(master_write)))
        return 0;

    std::vector<uint8_t> line;
    std::vector<uint8_t> environment;
    if (!QVElevatedPipeRead(exchange.input_read, line) || !QVElevatedIsCommandLine(line)
        || !QVElevatedPipeRead(exchange.input_read, environment)
        || !QVElevatedIsEnvironment(environment))
        return 0;

    // The program reads the same pipe the blocks came through, so what the
    // master writes next is its input.
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = exchange.input_read;
    startup.hStdOutput = exchange.output_write;
    startup.hStdError = exchange.error_write;
    if (!CreateProcessW(nullptr, reinterpret_cast<WCHAR*>(line.data()), nullptr, nullptr, TRUE,
            CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_CONSOLE | CREATE_SUSPENDED, environment.data(),
            nullptr, &startup, &exchange.program))
        return 0;
    HANDLE master_program = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), exchange.program.hProcess, exchange.master_process,
            &master_program, 0, FALSE, DUPLICATE_SAME_ACCESS)
        || !PostThreadMessageA(master, kQVElevatedMessage, exchange.program.dwProcessId,
            reinterpret_cast<LPARAM>(master_program)))
        return 0;
    exchange.handed_over = true;
    ResumeThread(exchange.program.hThread);
    return 0;
}
