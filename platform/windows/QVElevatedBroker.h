// The elevated broker: a second copy of the engine's executable, started
// with the "runas" verb, starts a program for the engine and hands its pipes
// and process handle back. The engine (the master) and the copy (the slave)
// talk through thread messages and through blocks on the program's input
// pipe.
//
// The exchange, with kQVElevatedMessage posted each way:
//   slave -> master  1034 (slave's thread id)
//   master -> slave  WM_NULL (0: go on, 1: give up)
//   slave -> master  1034 (master's handle of the output's read end, of the
//                    input's write end)
//   master -> pipe   the command line block, the environment block
//   slave -> master  1034 (process id, master's handle of the process)
// The slave starts the program suspended and resumes it only once its
// handle is the master's.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <stdint.h>
#include <vector>

// The thread message of the exchange (WM_USER + 10).
constexpr UINT kQVElevatedMessage = WM_USER + 10;
// The slave's argument text: this prefix and the master's thread id as
// eight lower-case hexadecimal digits.
constexpr const char* kQVElevatedSlavePrefix = "-elevated-slave";
constexpr size_t kQVElevatedSlavePrefixLength = 15;
constexpr size_t kQVElevatedSlaveArgumentLength = 23;
// The largest block either side takes: more than any command line and
// environment, and refused before anything is allocated.
constexpr uint32_t kQVElevatedBlockLimit = 16u * 1024u * 1024u;

// Whether the argument text after the program's name asks for the slave.
bool QVElevatedIsSlaveArgument(const char* argument_text);

// A block: the count as 32-bit little-endian, then the bytes. A write fails
// unless every byte was written; a read fails unless exactly 4 count bytes
// and then the count's bytes arrive, or when the count is above the limit.
bool QVElevatedPipeWrite(HANDLE pipe, const void* bytes, uint32_t count);
bool QVElevatedPipeRead(HANDLE pipe, std::vector<uint8_t>& r_bytes);

// Whether a block is a whole command line (UTF-16 units ending in a NUL) or a
// whole environment block ("name=value" entries each ending in a NUL, then
// an empty entry as its last unit).
bool QVElevatedIsCommandLine(const std::vector<uint8_t>& block);
bool QVElevatedIsEnvironment(const std::vector<uint8_t>& block);

// The master's side: starts the slave, which starts the command line.
// Answers the engine's ends of the program's input and output pipes and its
// process; false on any failure, with r_access_denied set when the user
// refused the elevation.
bool QVWin32LaunchElevatedSlave(const WCHAR* command_line, HANDLE& r_write, HANDLE& r_read,
    HANDLE& r_process, DWORD& r_process_id, bool& r_access_denied);

// The slave's side, run instead of the engine for the slave's argument
// text; starts at most one program and always answers 0.
int QVElevatedSlaveMain(const char* argument_text);
