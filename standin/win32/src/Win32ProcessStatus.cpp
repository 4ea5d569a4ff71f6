// The process status functions over /proc: the numeric entries are the
// processes, and a process's modules are its executable and then each other
// file mapped into it, in the order of its maps. A module handle is the
// module's place in that list, counted from 1. EnumProcessModules reads the
// list afresh and keeps it for the names asked of that process after it, so
// a handle names what was at its place when the modules were listed.

#include "Win32Internal.h"
#include "psapi.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The module list last read, and whose it is.
thread_local DWORD t_listedProcess = 0;
thread_local std::vector<std::string> t_listedModules;

bool ModulesOf(DWORD process_id, std::vector<std::string>& r_modules)
{
    r_modules.clear();
    std::string base = "/proc/" + std::to_string(process_id);
    std::ifstream maps(base + "/maps");
    if (!maps) return false;
    char executable[4096];
    ssize_t length = readlink((base + "/exe").c_str(), executable, sizeof executable - 1);
    std::set<std::string> seen;
    if (length > 0) {
        r_modules.emplace_back(executable, size_t(length));
        seen.insert(r_modules.back());
    }
    std::string line;
    while (std::getline(maps, line)) {
        size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        std::string path = line.substr(slash);
        if (seen.insert(path).second) r_modules.push_back(path);
    }
    return true;
}

// The process id behind an opened process handle.
bool IdOf(HANDLE process, DWORD& r_id)
{
    r_id = GetProcessId(process);
    if (r_id != 0) return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

} // namespace

BOOL WINAPI EnumProcesses(DWORD* r_ids, DWORD bytes, LPDWORD r_needed)
{
    DIR* folder = opendir("/proc");
    if (folder == nullptr) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::vector<DWORD> ids;
    while (dirent* entry = readdir(folder)) {
        char* end = nullptr;
        unsigned long id = strtoul(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && id != 0) ids.push_back(DWORD(id));
    }
    closedir(folder);
    std::sort(ids.begin(), ids.end());
    // Like the platform: as many ids as fit, and the bytes given back.
    size_t fit = std::min<size_t>(ids.size(), bytes / sizeof(DWORD));
    std::copy(ids.begin(), ids.begin() + fit, r_ids);
    *r_needed = DWORD(fit * sizeof(DWORD));
    return TRUE;
}

BOOL WINAPI EnumProcessModules(HANDLE process, HMODULE* r_modules, DWORD bytes, LPDWORD r_needed)
{
    DWORD id = 0;
    std::vector<std::string> modules;
    if (!IdOf(process, id)) return FALSE;
    if (!ModulesOf(id, modules)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    t_listedProcess = id;
    t_listedModules = modules;
    // The bytes that all the handles need, and as many as fit.
    *r_needed = DWORD(modules.size() * sizeof(HMODULE));
    size_t fit = std::min<size_t>(modules.size(), bytes / sizeof(HMODULE));
    for (size_t index = 0; index < fit; ++index) r_modules[index] = reinterpret_cast<HMODULE>(index + 1);
    return TRUE;
}

DWORD WINAPI GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR buffer, DWORD size)
{
    DWORD id = 0;
    std::vector<std::string> modules;
    if (!IdOf(process, id)) return 0;
    if (id == t_listedProcess) {
        modules = t_listedModules;
    } else if (!ModulesOf(id, modules)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    size_t index = module == nullptr ? 0 : reinterpret_cast<uintptr_t>(module) - 1;
    if (index >= modules.size() || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string wide = win32::WindowsPath(modules[index]);
    // A name that does not fit is cut and zero-terminated; the copied length
    // is answered.
    size_t copied = std::min<size_t>(wide.size(), size - 1);
    std::copy(wide.begin(), wide.begin() + copied, buffer);
    buffer[copied] = 0;
    SetLastError(copied < wide.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
    return DWORD(copied);
}
