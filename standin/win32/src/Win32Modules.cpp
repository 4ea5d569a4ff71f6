// Native modules through the dynamic loader. A module handle is the loader's
// handle. The altered search path has no equivalent here: a library's
// dependencies are found by the loader's own rules (its run path, then the
// system's folders).

#include "Win32Internal.h"

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <link.h>
#include <algorithm>
#include <unistd.h>

namespace {

// The path of the running program, taken from the kernel's link to it, or an empty string when the
// link can't be read.
std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero and answers the length, so the string below is built
    // from that length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length < 0)
        return std::string();
    return std::string(buffer, size_t(length));
}

} // namespace

extern "C" {

// The second and third arguments are ignored. Null and empty paths are refused before the path is
// converted.
HMODULE WINAPI LoadLibraryExW(LPCWSTR path, HANDLE, DWORD)
{
    if (path == nullptr || *path == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // This handle doesn't come from dlopen, so GetProcAddress and FreeLibrary test for it before
    // they pass a handle to the loader.
    if (HMODULE theme = win32::FlatThemeModuleFor(reinterpret_cast<const char16_t*>(path))) return theme;
    std::string posix = win32::PosixPath(path);
    // RTLD_NOW binds every symbol during the load, so a library with an unresolved function fails
    // here and not at its first call. RTLD_LOCAL keeps its symbols from resolving references in
    // libraries loaded later.
    void* module = dlopen(posix.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return module;
}

HMODULE WINAPI LoadLibraryW(LPCWSTR path)
{
    return LoadLibraryExW(path, nullptr, 0);
}

BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* r_module)
{
    if ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0) {
        if (name == nullptr) {
            *r_module = dlopen(nullptr, RTLD_NOW);
            return *r_module != nullptr ? TRUE : FALSE;
        }
        // RTLD_NOLOAD finds a library only if it is already in the process. Success still adds a
        // loader reference, which FreeLibrary gives back.
        void* module = dlopen(win32::PosixPath(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (module == nullptr) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        *r_module = module;
        return TRUE;
    }
    // With the from-address flag, name isn't text but an address inside the wanted module.
    Dl_info info;
    if (dladdr(reinterpret_cast<const void*>(name), &info) == 0 || info.dli_fname == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // The main program's own address names the program.
    void* module = nullptr;
    // The program itself must be opened with a null name, so its own path skips this call and
    // falls to the one below.
    if (info.dli_fname[0] != 0 && ExecutablePath() != info.dli_fname)
        module = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr)
        module = dlopen(nullptr, RTLD_NOW);
    if (module == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    *r_module = module;
    return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    std::string path;
    struct link_map* map = nullptr;
    // The loader leaves the main program's l_name empty, so that handle takes the ExecutablePath
    // branch, as a null module does.
    if (module != nullptr && dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr
        && map->l_name[0] != 0)
        path = map->l_name;
    else
        path = ExecutablePath();
    std::u16string wide = win32::WindowsPath(path);
    // Tested first, because size - 1 below would wrap around at zero.
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Like the platform: a name that does not fit is cut, zero-terminated, and
    // the whole size is answered.
    if (wide.size() + 1 > size) {
        // A 10-unit name with size 5 stores 4 units and a zero, and answers 5. A name that fits
        // answers at most size - 1, so the two results can't be confused.
        std::copy(wide.begin(), wide.begin() + (size - 1), buffer);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return DWORD(wide.size());
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name)
{
    if (win32::IsFlatThemeModule(module)) {
        FARPROC procedure = win32::FlatThemeProcedure(name);
        if (procedure == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
        return procedure;
    }
    void* symbol = dlsym(module, name);
    if (symbol == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

// Drops one loader reference. The library stays loaded while others remain.
BOOL WINAPI FreeLibrary(HMODULE module)
{
    if (win32::IsFlatThemeModule(module)) return TRUE;
    if (module == nullptr || dlclose(module) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // extern "C"
