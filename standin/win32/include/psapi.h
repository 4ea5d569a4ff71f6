/* The process status functions of the Windows stand-in: the running
 * processes and the modules each has loaded. Here a process's modules are
 * the files mapped into it (/proc/<pid>/maps), its executable first; a
 * process of another user whose maps cannot be read lists none. */
#pragma once

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

BOOL WINAPI EnumProcesses(DWORD* r_ids, DWORD bytes, LPDWORD r_needed);
BOOL WINAPI EnumProcessModules(HANDLE process, HMODULE* r_modules, DWORD bytes, LPDWORD r_needed);
DWORD WINAPI GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR buffer, DWORD size);

#ifdef __cplusplus
}
#endif
