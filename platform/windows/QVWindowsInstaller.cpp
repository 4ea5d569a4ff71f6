// The installer's process query: the running processes that have loaded a
// given module, each with its main module's path and file description; and
// whether a file can be opened for deletion without sharing.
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

// The path in the full form module paths take: one rooted on the current
// drive ("\\dir\\file") gets that drive, and one relative to the current
// folder gets the folder.
bool FullPath(QVStringRef native_path, QVStringRef& r_full)
{
    QVWindowsWideText path(native_path);
    std::u16string_view text = path.view();
    bool has_drive = text.size() >= 2 && text[1] == u':';
    bool rooted = !text.empty() && (text[0] == u'\\' || text[0] == u'/');
    if (has_drive || (rooted && text.size() >= 2 && (text[1] == u'\\' || text[1] == u'/')))
        return QVStringCopy(native_path, &r_full);
    std::u16string folder(kPathStep, u'\0');
    for (;;) {
        DWORD length
            = GetCurrentDirectoryW(DWORD(folder.size()), reinterpret_cast<LPWSTR>(folder.data()));
        if (length == 0) return QVStringCopy(native_path, &r_full);
        if (length < folder.size()) {
            folder.resize(length);
            break;
        }
        folder.assign(length + 1, u'\0');
    }
    std::u16string full;
    if (rooted)
        full = folder.substr(0, folder.size() >= 2 && folder[1] == u':' ? 2 : 0)
            + std::u16string(text);
    else
        full = folder + (folder.empty() || folder.back() == u'\\' ? u"" : u"\\")
            + std::u16string(text);
    return QVWindowsFromWide(full, r_full);
}

bool ListTasksWithFullPath(QVStringRef native_path, QVStringRef& r_lines)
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

bool ListTasksWithModule(QVStringRef wanted_path, QVStringRef& r_lines)
{
    r_lines = nullptr;
    QVStringRef native_path = nullptr;
    if (!FullPath(wanted_path, native_path)) return false;
    bool listed = ListTasksWithFullPath(native_path, r_lines);
    QVValueRelease(native_path);
    return listed;
}

// True when the existing file opens with delete access and no sharing: no
// handle (the engine's own open files included) keeps its deletion out.
bool CanDeleteFile(QVStringRef native_path)
{
    QVWindowsWideText path(native_path);
    HANDLE file = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

} // namespace

void QVWindowsInstallerInstall()
{
    QVInstallerServices services {};
    services.list_tasks_with_module = ListTasksWithModule;
    services.can_delete_file = CanDeleteFile;
    QVInstallerServicesInstall(services);
}
