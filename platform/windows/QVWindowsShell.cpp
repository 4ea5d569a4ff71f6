// The shell side of the Windows system services: standard folders, long and
// short path forms, aliases, the file-creation mask, opening documents and
// URLs with their associated programs, and waiting on descriptors.

#include "QVWindowsSystemInterface.h"

#include "QVGlobals.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVSystemServices.h"
#include "QVValue.h"
#include "QVWindowsInternal.h"

#include <io.h>
#include <shellapi.h>
#include <sys/select.h>
#include <windows.h>

#include <stdlib.h>
#include <string>

namespace {

struct StandardFolder {
    const char* name;
    int folder;
};

const StandardFolder kStandardFolders[] = {
    { "desktop", CSIDL_DESKTOP },
    { "fonts", CSIDL_FONTS },
    { "documents", CSIDL_PERSONAL },
    { "start", CSIDL_STARTMENU },
    { "system", CSIDL_WINDOWS },
    { "home", CSIDL_PROFILE },
    { "support", CSIDL_APPDATA },
};

// A Windows "get a path" function called once for the size and once for
// the text.
template<typename Call> bool PathFrom(Call call, std::u16string& r_path)
{
    DWORD size = call(nullptr, 0);
    if (size == 0) return false;
    std::u16string buffer(size, u'\0');
    DWORD length = call(buffer.data(), size);
    if (length == 0 || length >= size) return false;
    buffer.resize(length);
    r_path = buffer;
    return true;
}

bool ResolvedNative(QVWindowsSystemInterface& services, QVStringRef native, std::u16string& r_path)
{
    QVStringRef resolved = nullptr;
    if (!services.ResolvePath(native, resolved)) return false;
    r_path = QVWindowsWide(resolved);
    QVValueRelease(resolved);
    return true;
}

// The long or short form of a resolved path; the long form loses one
// trailing backslash.
bool OtherPathForm(QVWindowsSystemInterface& services, QVStringRef native,
    DWORD (*form)(LPCWSTR, LPWSTR, DWORD), bool drop_trailing, QVStringRef& r_native)
{
    std::u16string path, result;
    if (!ResolvedNative(services, native, path)
        || !PathFrom(
            [&](LPWSTR buffer, DWORD size) { return form(path.c_str(), buffer, size); }, result)) {
        services.SetErrno(int(GetLastError()));
        return false;
    }
    if (drop_trailing && result.size() > 1 && result.back() == u'\\') result.pop_back();
    return QVWindowsFromWide(result, r_native);
}

// The folder of the running executable, in native form.
bool EngineFolder(QVWindowsSystemInterface& services, QVStringRef& r_native)
{
    WCHAR path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    if (length == 0) return false;
    QVStringRef native = nullptr;
    QVStringRef engine = nullptr;
    bool converted = QVWindowsFromWide(std::u16string(path, length), native)
        && services.PathFromNative(native, engine);
    if (native != nullptr) QVValueRelease(native);
    if (!converted) return false;
    std::u16string text = QVWindowsWide(engine);
    QVValueRelease(engine);
    size_t slash = text.rfind(u'/');
    if (slash != std::u16string::npos) text.resize(slash);
    QVStringRef folder = nullptr;
    bool made = QVWindowsFromWide(text, folder) && services.PathToNative(folder, r_native);
    if (folder != nullptr) QVValueRelease(folder);
    return made;
}

bool FolderLookUpFailed(QVWindowsSystemInterface& services)
{
    services.SetErrno(int(GetLastError()));
    return false;
}

void ShellOpen(QVStringRef target)
{
    std::u16string file = QVWindowsWide(target);
    auto answer = reinterpret_cast<intptr_t>(
        ShellExecuteW(nullptr, u"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (answer >= 32) {
        QVServicesClearResult();
        return;
    }
    switch (answer) {
    case 0:
    case 8:
        QVServicesSetResultCString("no memory");
        break;
    case 2:
    case 3:
    case 5:
    case 11:
    case 26:
        QVServicesSetResultCString("can't open file");
        break;
    case 27:
    case 31:
        QVServicesSetResultCString("no association");
        break;
    case 28:
    case 29:
    case 30:
        QVServicesSetResultCString("request failed");
        break;
    default:
        break; // other codes leave the result as it was
    }
}

} // namespace

namespace {

void CALLBACK AlarmCallback(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    QVcheckkeys = true;
}

} // namespace

void QVWindowsSystemInterface::Alarm(double seconds)
{
    if (g_noUserInterface) return;
    if (seconds == 0) {
        if (m_alarm_timer != 0) timeKillEvent(m_alarm_timer);
        m_alarm_timer = 0;
    } else if (m_alarm_timer == 0) {
        m_alarm_timer = timeSetEvent(UINT(seconds * 1000), 100, AlarmCallback, 0, TIME_PERIODIC);
    }
}

int32_t QVWindowsSystemInterface::UMask(int32_t mask)
{
    return _umask(mask);
}

bool QVWindowsSystemInterface::GetStandardFolder(QVNameRef name, QVStringRef& r_native)
{
    r_native = nullptr;
    QVStringRef text = QVNameGetString(name);
    std::u16string path;
    if (QVStringIsEqualToCString(text, "temporary", kQVStringCompareCaseless)) {
        if (!PathFrom([](LPWSTR buffer, DWORD size) { return GetTempPathW(size, buffer); }, path))
            return FolderLookUpFailed(*this);
    } else if (QVStringIsEqualToCString(text, "engine", kQVStringCompareCaseless)
        || QVStringIsEqualToCString(text, "resources", kQVStringCompareCaseless)) {
        return EngineFolder(*this, r_native);
    } else {
        int folder = -1;
        int32_t number = 0;
        if (QVTypeConvertStringToLongInteger(text, &number) && number >= 0) folder = number;
        for (const StandardFolder& each : kStandardFolders)
            if (folder < 0 && QVStringIsEqualToCString(text, each.name, kQVStringCompareCaseless))
                folder = each.folder;
        // A name the table does not know, or an id the shell has no folder
        // for, is no folder; a folder the system cannot answer is a failure.
        if (folder < 0) return QVWindowsFromWide(u"", r_native);
        WCHAR found[MAX_PATH] = {};
        HRESULT answer = SHGetFolderPathW(nullptr, folder, nullptr, 0, found);
        if (answer == E_INVALIDARG) return QVWindowsFromWide(u"", r_native);
        if (answer != S_OK) return FolderLookUpFailed(*this);
        path = found;
    }
    // The long form when there is one, else the path as found.
    QVStringRef found = nullptr;
    if (!QVWindowsFromWide(path, found)) return false;
    QVStringRef longer = nullptr;
    if (LongFilePath(found, longer)) {
        QVValueRelease(found);
        r_native = longer;
    } else {
        r_native = found;
    }
    return true;
}

bool QVWindowsSystemInterface::LongFilePath(QVStringRef native, QVStringRef& r_native)
{
    return OtherPathForm(*this, native, GetLongPathNameW, true, r_native);
}

bool QVWindowsSystemInterface::ShortFilePath(QVStringRef native, QVStringRef& r_native)
{
    return OtherPathForm(*this, native, GetShortPathNameW, false, r_native);
}

bool QVWindowsSystemInterface::CreateAlias(QVStringRef target_native, QVStringRef alias_native)
{
    std::u16string target = QVWindowsWide(target_native);
    DWORD flags = FolderExists(target_native) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    if (!CreateSymbolicLinkW(QVWindowsWide(alias_native).c_str(), target.c_str(), flags)) {
        SetErrno(int(GetLastError()));
        return false;
    }
    return true;
}

bool QVWindowsSystemInterface::ResolveAlias(QVStringRef alias_native, QVStringRef& r_target)
{
    std::u16string alias = QVWindowsWide(alias_native);
    std::u16string target;
    QVStringRef native = nullptr;
    bool resolved
        = PathFrom([&](LPWSTR buffer,
                       DWORD size) { return QVWin32ResolveLinkW(alias.c_str(), buffer, size); },
              target)
        && QVWindowsFromWide(target, native) && PathFromNative(native, r_target);
    if (native != nullptr) QVValueRelease(native);
    if (!resolved) {
        SetErrno(int(GetLastError()));
        QVServicesSetResultCString("can't get");
    }
    return resolved;
}

void QVWindowsSystemInterface::LaunchDocument(QVStringRef document)
{
    ShellOpen(document);
}

void QVWindowsSystemInterface::LaunchUrl(QVStringRef url)
{
    ShellOpen(url);
}

bool QVWindowsSystemInterface::Poll(double seconds, int descriptor)
{
    if (descriptor < 0 || descriptor >= FD_SETSIZE) return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(descriptor, &readable);
    double wait = seconds > 0 ? seconds : 0;
    struct timeval timeout;
    timeout.tv_sec = long(wait);
    timeout.tv_usec = long((wait - double(timeout.tv_sec)) * 1e6);
    return select(descriptor + 1, &readable, nullptr, nullptr, &timeout) > 0;
}

bool QVWindowsSystemInterface::IsInteractiveConsole(int descriptor)
{
    return _isatty(descriptor) != 0;
}
