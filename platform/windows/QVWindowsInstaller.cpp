// The installer's process query: the running processes that have loaded a
// given module, each with its main module's path and file description.
// The stand-in keeps no version resources, so descriptions are empty.

#include "QVPlatform.h"

#include "QVWindowsInternal.h"

#include "QVInstaller.h"

#include "QVString.h"
#include "QVValue.h"

#include "psapi.h"
#include "windows.h"

#include <string>
#include <vector>

namespace {

// The id and module lists grow by this many entries until they fit, and a
// module path by this many characters.
constexpr DWORD kListStep = 1024;
constexpr DWORD kPathStep = 256;

bool ProcessIds(std::vector<DWORD>& r_ids)
{
    for (DWORD capacity = kListStep;; capacity += kListStep) {
        r_ids.assign(capacity, 0);
        DWORD needed = 0;
        if (!EnumProcesses(r_ids.data(), capacity * sizeof(DWORD), &needed)) return false;
        if (needed < capacity * sizeof(DWORD)) {
            r_ids.resize(needed / sizeof(DWORD));
            return true;
        }
    }
}

bool Modules(HANDLE process, std::vector<HMODULE>& r_modules)
{
    for (DWORD capacity = kListStep;; capacity += kListStep) {
        r_modules.assign(capacity, nullptr);
        DWORD needed = 0;
        if (!EnumProcessModules(process, r_modules.data(), capacity * sizeof(HMODULE), &needed)) return false;
        if (needed <= capacity * sizeof(HMODULE)) {
            r_modules.resize(needed / sizeof(HMODULE));
            return true;
        }
    }
}

bool ModulePath(HANDLE process, HMODULE module, std::u16string& r_path)
{
    for (DWORD capacity = kPathStep;; capacity += kPathStep) {
        r_path.assign(capacity, u'\0');
        DWORD length = GetModuleFileNameExW(process, module, r_path.data(), capacity);
        if (length == 0) return false;
        if (length < capacity - 1) {
            r_path.resize(length);
            return true;
        }
    }
}

bool ListTasksWithModule(QVStringRef native_path, QVStringRef& r_lines)
{
    r_lines = nullptr;
    if (!QVStringCreateMutable(0, &r_lines)) return false;
    std::vector<DWORD> ids;
    if (!ProcessIds(ids)) return true;
    bool first_line = true;
    for (DWORD id : ids) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
        if (process == nullptr) continue;
        std::vector<HMODULE> modules;
        std::u16string main_path;
        bool matched = false;
        if (Modules(process, modules) && !modules.empty() && ModulePath(process, modules[0], main_path)) {
            for (HMODULE module : modules) {
                std::u16string path;
                QVStringRef text = nullptr;
                if (!ModulePath(process, module, path) || !QVWindowsFromWide(path, text)) continue;
                matched = QVStringIsEqualTo(text, native_path, kQVStringCompareCaselessNormalized);
                QVValueRelease(text);
                if (matched) break;
            }
        }
        CloseHandle(process);
        if (!matched) continue;
        QVStringRef main_text = nullptr;
        QVStringRef line = nullptr;
        bool made = QVWindowsFromWide(main_path, main_text)
            && QVStringFormat(&line, "%s%@,%@", first_line ? "" : "\n", main_text, kQVEmptyString)
            && QVStringAppend(r_lines, line);
        if (main_text != nullptr) QVValueRelease(main_text);
        if (line != nullptr) QVValueRelease(line);
        if (!made) {
            QVValueRelease(r_lines);
            r_lines = nullptr;
            return false;
        }
        first_line = false;
    }
    return true;
}

} // namespace

void QVWindowsInstallerInstall()
{
    QVInstallerServices services {};
    services.list_tasks_with_module = ListTasksWithModule;
    QVInstallerServicesInstall(services);
}
