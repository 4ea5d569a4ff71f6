// The engine's side of the system services: the global services object, its
// one-line wrappers, path resolution, whole-file loads and saves, folder
// listings and the shell.

#include "QVSystemServices.h"

#include "QVAutoValue.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObject.h"

#include "QVData.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <utility>
#include <vector>

// Puts a layer of free functions over one platform services object, which comes from an installed
// factory or is put in by hand. File operations first turn an engine path into a resolved native
// one, and native paths that come back are converted to engine form. Messages and values for
// scripts travel through one shared result, which the whole-file loads and saves, the shell and
// the unsupported operations set or clear. The object must be created and initialized before the
// plain forwarding calls are used.
bool (*QVServicesDiskAccessCheck)() = nullptr;
bool (*QVRelaunchToRunningInstance)(QVStringRef key) = nullptr;

namespace {

QVSystemInterface* s_services = nullptr;
// Holds a reference of its own, or null for an empty result.
QVValueRef s_result = nullptr;

// Copies the converted units into a standard string, so the temporary buffer can be freed here. A
// failed conversion gives an empty text, which the caller cannot tell from an empty string.
std::u16string UnitsOf(QVStringRef string)
{
    QVChar* units = nullptr;
    uint32_t count = 0;
    if (!QVStringConvertToUnicode(string, &units, &count)) return std::u16string();
    std::u16string text(units, count);
    QVMemoryDeallocate(units);
    return text;
}

bool StringOf(const std::u16string& text, QVStringRef& r_string)
{
    return QVStringCreateWithChars(text.data(), static_cast<uint32_t>(text.size()), &r_string);
}

QVSystemInterfaceFactory s_factory = nullptr;

} // namespace

void QVSystemInterfaceSetFactory(QVSystemInterfaceFactory factory)
{
    s_factory = factory;
}

// Makes the object at most once: a later call finds it and does nothing. Without a factory the
// pointer stays null, so a call after QVSystemInterfaceSetFactory can still succeed. A new factory
// has no effect while an object is in place.
void QVServicesCreate()
{
    if (s_services == nullptr && s_factory != nullptr) s_services = s_factory();
}

bool QVServicesInitialize()
{
    QVServicesCreate();
    if (s_services == nullptr || !s_services->Initialize()) return false;
    // Gives the object the C library's errno as its first error number, taken after Initialize has
    // done its own system calls.
    s_services->SetErrno(errno);
    return true;
}

void QVServicesFinalize()
{
    if (s_services != nullptr) s_services->Finalize();
    // Runs even when no object was ever made, since the result is kept outside it and its
    // reference must still be dropped.
    QVServicesClearResult();
}

QVSystemInterface* QVServicesGet()
{
    return s_services;
}

// Neither finalizes the old object nor initializes the new one; both steps are left to the caller,
// who can restore the old object with a second call. After a null is put in, the next
// QVServicesCreate asks the factory again.
QVSystemInterface* QVServicesReplace(QVSystemInterface* services)
{
    QVSystemInterface* previous = s_services;
    s_services = services;
    return previous;
}

void QVServicesSetResultValue(QVValueRef value)
{
    QVValueRef previous = s_result;
    // The new value is retained before the old one is released. In the other order, setting the
    // value that is already held could free it before it is retained.
    s_result = value != nullptr ? QVValueRetain(value) : nullptr;
    if (previous != nullptr) QVValueRelease(previous);
}

void QVServicesSetResultCString(const char* text)
{
    QVStringRef string = nullptr;
    // QVServicesSetResultValue takes its own reference, so the one from the creation is released
    // here. When the string cannot be made, the former result stays.
    if (QVStringCreateWithCString(text, &string)) {
        QVServicesSetResultValue(string);
        QVValueRelease(string);
    }
}

void QVServicesClearResult()
{
    QVServicesSetResultValue(nullptr);
}

// The value is lent: no reference is added, so the pointer holds only until the result next
// changes. A caller that keeps it longer must retain it.
QVValueRef QVServicesPeekResult()
{
    return s_result;
}

// This and the other one-line forwarders go straight to the object, so QVServicesInitialize must
// have succeeded, or QVServicesReplace have put an object in, before they are called.
void QVServicesSetErrno(int error_number)
{
    s_services->SetErrno(error_number);
}

int QVServicesGetErrno()
{
    return s_services->GetErrno();
}

uint32_t QVServicesGetSystemError()
{
    return s_services->GetSystemError();
}

double QVServicesGetCurrentTime()
{
    return s_services->GetCurrentTime();
}

void QVServicesSetAlarm(double seconds)
{
    s_services->Alarm(seconds);
}

void QVServicesSleep(double seconds)
{
    s_services->Sleep(seconds);
}

bool QVServicesGetEnv(QVStringRef name, QVStringRef& r_value)
{
    return s_services->GetEnv(name, r_value);
}

bool QVServicesSetEnv(QVStringRef name, QVStringRef value)
{
    return s_services->SetEnv(name, value);
}

bool QVServicesUnsetEnv(QVStringRef name)
{
    return s_services->SetEnv(name, nullptr);
}

uint32_t QVServicesGetProcessId()
{
    return s_services->GetProcessId();
}

bool QVServicesGetAddress(QVStringRef& r_address)
{
    return s_services->GetAddress(r_address);
}

bool QVServicesGetMachine(QVStringRef& r_machine)
{
    return s_services->GetMachine(r_machine);
}

QVNameRef QVServicesGetProcessor()
{
    return s_services->GetProcessor();
}

bool QVServicesGetVersion(QVStringRef& r_version)
{
    return s_services->GetVersion(r_version);
}

double QVServicesGetFreeDiskSpace()
{
    return s_services->GetFreeDiskSpace();
}

bool QVServicesGetDrives(QVStringRef& r_drives)
{
    return s_services->GetDrives(r_drives);
}

bool QVServicesGetDevices(QVStringRef& r_devices)
{
    return s_services->GetDevices(r_devices);
}

bool QVServicesGetDnsServers(QVStringRef& r_servers)
{
    return s_services->GetDnsServers(r_servers);
}

void QVServicesDoAlternateLanguage(QVStringRef script, QVStringRef language)
{
    s_services->DoAlternateLanguage(script, language);
}

bool QVServicesGetAlternateLanguages(QVStringRef& r_languages)
{
    return s_services->GetAlternateLanguages(r_languages);
}

std::u16string QVServicesGetLocaleText(QVLocaleText item, uint32_t index)
{
    // Locale texts can be asked for before QVServicesInitialize, so the object is made here if
    // need be. An empty text stands both for no object and for an item the system cannot read.
    QVServicesCreate();
    QVStringRef text = nullptr;
    if (s_services == nullptr || !s_services->GetLocaleText(item, index, text))
        return std::u16string();
    std::u16string units = UnitsOf(text);
    QVValueRelease(text);
    return units;
}

bool QVServicesTextConvertToUnicode(uint32_t encoding, const void* input, uint32_t input_length,
    void* output, uint32_t output_capacity, uint32_t& r_length)
{
    QVServicesCreate();
    // Set before the test for the object, so that r_length is defined even when there is nothing
    // to convert with.
    r_length = 0;
    if (s_services == nullptr) return false;
    return s_services->TextConvertToUnicode(
        encoding, input, input_length, output, output_capacity, r_length);
}

// Needs an object already in place, whereas QVServicesTextConvertToUnicode makes one itself.
uint32_t QVServicesTextConvert(const void* input, uint32_t input_length, void* output,
    uint32_t output_capacity, uint32_t source_charset, uint32_t destination_charset)
{
    return s_services->TextConvert(
        input, input_length, output, output_capacity, source_charset, destination_charset);
}

bool QVServicesGetTemporaryFileName(QVStringRef& r_path)
{
    // No services installed (a library used before start-up, or after
    // shut-down): there is no temporary folder to name.
    if (s_services == nullptr) return false;
    QVAutoString native;
    return s_services->GetTemporaryFileName(native.Out())
        && s_services->PathFromNative(native, r_path);
}

bool QVServicesPathToNative(QVStringRef path, QVStringRef& r_native)
{
    return s_services->PathToNative(path, r_native);
}

bool QVServicesPathFromNative(QVStringRef native, QVStringRef& r_path)
{
    return s_services->PathFromNative(native, r_path);
}

bool QVServicesStartProcess(QVNameRef command, QVStringRef document, uint32_t mode, bool elevated)
{
    return s_services->StartProcess(command, document, mode, elevated);
}

void QVServicesCheckProcesses()
{
    s_services->CheckProcesses();
}

void QVServicesCloseProcess(uint32_t index)
{
    s_services->CloseProcess(index);
}

bool QVServicesKillProcess(uint32_t process_id, int signal)
{
    return s_services->KillProcess(process_id, signal);
}

void QVServicesKillAllProcesses()
{
    s_services->KillAllProcesses();
}

namespace {

// Null both when there is no services object and when the platform lacks the interface. The
// registry, multimedia and time-base calls treat the two cases alike.
QVSystemInterfaceExtension* Extension()
{
    return s_services != nullptr ? s_services->QueryInterface(kQVSystemExtensionWindows) : nullptr;
}

// Answers whether the message could be made, which matches the extension's own convention: true
// with r_error set is a reported problem, false means that memory ran out.
bool NotSupported(QVStringRef& r_error)
{
    return QVStringCreateWithCString("not supported", &r_error);
}

// Puts "not supported" into the result and answers the given outcome.
bool ResultNotSupported(bool outcome)
{
    QVServicesSetResultCString("not supported");
    return outcome;
}

} // namespace

void QVServicesResetTimeBase()
{
    if (QVSystemInterfaceExtension* extension = Extension()) extension->ResetTimeBase();
}

bool QVServicesQueryRegistry(
    QVStringRef key, QVValueRef& r_value, QVStringRef& r_type, QVStringRef& r_error)
{
    QVSystemInterfaceExtension* extension = Extension();
    if (extension != nullptr) return extension->QueryRegistry(key, r_value, r_type, r_error);
    // The outputs are cleared, so a caller can look at them in the same way whether or not the
    // extension exists.
    r_value = nullptr;
    r_type = nullptr;
    return NotSupported(r_error);
}

bool QVServicesSetRegistry(QVStringRef key, QVValueRef value, uint32_t type, QVStringRef& r_error)
{
    QVSystemInterfaceExtension* extension = Extension();
    return extension != nullptr ? extension->SetRegistry(key, value, type, r_error)
                                : NotSupported(r_error);
}

bool QVServicesDeleteRegistry(QVStringRef key, QVStringRef& r_error)
{
    QVSystemInterfaceExtension* extension = Extension();
    if (extension == nullptr) return NotSupported(r_error);
    // False here is not a failed deletion: that arrives as true with r_error set. The result is
    // therefore cleared only after r_error has been found null.
    if (!extension->DeleteRegistry(key, r_error)) return false;
    // A deleted key leaves the script's result empty.
    if (r_error == nullptr) QVServicesClearResult();
    return true;
}

bool QVServicesListRegistry(QVStringRef key, QVStringRef& r_list, QVStringRef& r_error)
{
    QVSystemInterfaceExtension* extension = Extension();
    if (extension != nullptr) return extension->ListRegistry(key, r_list, r_error);
    r_list = nullptr;
    return NotSupported(r_error);
}

bool QVServicesMultimediaCommand(QVStringRef command, QVStringRef& r_result, bool& r_error)
{
    QVSystemInterfaceExtension* extension = Extension();
    if (extension != nullptr) return extension->MultimediaCommand(command, r_result, r_error);
    // The reply slot carries the error's text here, and the flag tells the caller to read it as
    // one.
    r_error = true;
    return NotSupported(r_result);
}

// The calls from here to QVServicesSetProcessType do no work and report "not supported" in one of
// two ways. Those with an r_error put the text there and answer true unless memory runs out; the
// others put it into the script's result and answer a fixed outcome.
bool QVServicesGetResourceFork(QVStringRef, QVDataRef& r_data)
{
    r_data = nullptr;
    return ResultNotSupported(false);
}

bool QVServicesSetResourceFork(QVStringRef, QVDataRef)
{
    return ResultNotSupported(false);
}

bool QVServicesCopyResource(QVStringRef, QVStringRef, QVStringRef, QVStringRef, QVStringRef,
    QVStringRef, QVStringRef& r_error)
{
    return NotSupported(r_error);
}

bool QVServicesDeleteResource(QVStringRef, QVStringRef, QVStringRef, QVStringRef& r_error)
{
    return NotSupported(r_error);
}

bool QVServicesGetResource(
    QVStringRef, QVStringRef, QVStringRef, QVValueRef& r_value, QVStringRef& r_error)
{
    r_value = nullptr;
    return NotSupported(r_error);
}

bool QVServicesGetResources(QVStringRef, QVStringRef, QVStringRef& r_list, QVStringRef& r_error)
{
    r_list = nullptr;
    return NotSupported(r_error);
}

bool QVServicesSetResource(QVStringRef, QVStringRef, QVStringRef, QVStringRef, QVStringRef,
    QVValueRef, QVStringRef& r_error)
{
    return NotSupported(r_error);
}

bool QVServicesSendAppleEvent(
    QVStringRef, QVStringRef, QVStringRef, QVStringRef& r_reply, QVStringRef& r_error)
{
    r_reply = nullptr;
    return NotSupported(r_error);
}

bool QVServicesReplyAppleEvent(QVStringRef, bool)
{
    return ResultNotSupported(false);
}

bool QVServicesRequestAppleEvent(uint32_t, QVStringRef, QVStringRef& r_value)
{
    r_value = nullptr;
    return ResultNotSupported(false);
}

bool QVServicesRequestAppleEventData(QVStringRef& r_data)
{
    r_data = nullptr;
    return ResultNotSupported(false);
}

bool QVServicesGetProcessType(uint32_t& r_type)
{
    r_type = 0;
    // Answers true, unlike the resource-fork and event calls that also report through the result,
    // so a caller that tests only the outcome goes on with type 0.
    return ResultNotSupported(true);
}

bool QVServicesSetProcessType(uint32_t)
{
    return ResultNotSupported(true);
}

// Does nothing and leaves the result as it was.
void QVServicesCopyFileInfo(QVStringRef, QVStringRef) { }

namespace {

// Whether normalizing leaves the path as it is: past a device prefix and the
// leading separators it keeps ("/" or "//"), no segment is empty (but a last
// one after a trailing separator), "." or "..".
template<typename Unit> bool IsNormalPath(const Unit* text, uint32_t length)
{
    uint32_t index = 0;
    auto starts_with = [&](const char* prefix, uint32_t count) {
        // The index is never past the length when this runs, so the unsigned difference cannot
        // wrap.
        if (length - index < count) return false;
        for (uint32_t offset = 0; offset < count; offset++)
            if (text[index + offset] != Unit(prefix[offset])) return false;
        return true;
    };
    // In "//./COM1" this skips four characters, which leaves "COM1" as the one segment to check.
    // The separator tests that follow then start behind the prefix.
    if (starts_with("//./", 4)) index = 4;
    if (starts_with("//", 2))
        index += 2;
    else if (starts_with("/", 1))
        index += 1;
    // Walks one segment a turn. "a/b/" passes, because the index reaches the length right after
    // the last separator; "a//b" fails at its empty middle segment, and "///a" fails because only
    // two leading separators are skipped.
    while (index < length) {
        uint32_t end = index;
        while (end < length && text[end] != Unit('/')) end++;
        uint32_t size = end - index;
        if (size == 0) return false;
        // Only whole segments of one or two dots are refused; names such as ".a" and "..." are
        // ordinary.
        if (text[index] == Unit('.') && (size == 1 || (size == 2 && text[index + 1] == Unit('.'))))
            return false;
        // A separator that ends the path leaves an empty last segment, which stays.
        index = end + 1;
    }
    return true;
}

// Chooses the template by the way the string is stored, so the check needs no converted copy. An
// empty path counts as normal.
bool IsNormalPath(QVStringRef path)
{
    uint32_t length = QVStringGetLength(path);
    // Native text is read as it is stored; text stored as UTF-16 already is.
    if (const QVNativeChar* bytes = QVStringGetNativeCharPtr(path)) return IsNormalPath(bytes, length);
    const QVChar* units = QVStringGetCharPtr(path);
    // Text that offers neither pointer is answered as not normal, which costs only the slower full
    // treatment.
    return units != nullptr && IsNormalPath(units, length);
}

} // namespace

// Splits the path at its separators and joins the segments that remain: "/a/./b/../c/" keeps a,
// drops ".", adds b, removes it again at "..", adds c and gives "/a/c/". This is work on text
// alone and looks at no file, so ".." after a link removes the link's name and does not follow it.
bool QVUtilPathNormalize(QVStringRef path, QVStringRef& r_path)
{
    if (path != nullptr && IsNormalPath(path)) return QVStringCopy(path, &r_path);
    std::u16string text = UnitsOf(path);
    // A device path ("//./COM1") keeps its prefix whole: its dot names the
    // device namespace, not the current folder.
    static const std::u16string kDevicePrefix = u"//./";
    std::u16string device;
    if (text.compare(0, kDevicePrefix.size(), kDevicePrefix) == 0) {
        device = kDevicePrefix;
        // "//./COM1" is now just "COM1", which has no leading separator, so the flags below stay
        // false and the prefix alone supplies the slashes.
        text.erase(0, kDevicePrefix.size());
    }
    // Two leading separators are kept because they mark a network path such as "//server/share".
    // Three or more also come out as two. The absolute flag is true as well in this case, so the
    // pair has to be tested first when the path is joined.
    bool leading_pair = text.size() >= 2 && text[0] == u'/' && text[1] == u'/';
    bool absolute = !text.empty() && text[0] == u'/';
    bool trailing = text.size() > 1 && text.back() == u'/';
    std::vector<std::u16string> segments;
    size_t start = 0;
    // The equal sign allows a last, empty segment at the very end of the text. The start then
    // moves one past the size, which ends the loop, also for an empty text.
    while (start <= text.size()) {
        size_t end = text.find(u'/', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string segment = text.substr(start, end - start);
        if (segment == u"..") {
            // A ".." removes the segment before it. With nothing to remove it stays in a relative
            // path, since it still points upwards, and is dropped in an absolute one: "../../a" is
            // kept, while "/../a" becomes "/a".
            if (!segments.empty() && segments.back() != u"..")
                segments.pop_back();
            else if (!absolute)
                segments.push_back(segment);
        } else if (!segment.empty() && segment != u".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::u16string normalized = device + (leading_pair ? u"//" : absolute ? u"/" : u"");
    for (size_t index = 0; index < segments.size(); index++) {
        if (index != 0) normalized.push_back(u'/');
        normalized += segments[index];
    }
    // Without segments the leading separators are already the whole path; "//" would otherwise
    // grow to "///".
    if (trailing && !segments.empty()) normalized.push_back(u'/');
    return StringOf(normalized, r_path);
}

// Goes to native form and back because the object resolves native paths only, and normalizes last,
// since the engine form that comes back may still hold segments to fold. The chain stops at the
// first step that fails.
bool QVServicesResolvePath(QVStringRef path, QVStringRef& r_path)
{
    if (s_services == nullptr) return false;
    QVAutoString native;
    QVAutoString resolved;
    QVAutoString engine;
    return s_services->PathToNative(path, native.Out())
        && s_services->ResolvePath(native, resolved.Out())
        && s_services->PathFromNative(resolved, engine.Out())
        && QVUtilPathNormalize(engine, r_path);
}

namespace {

// The resolved native form of an engine path, made once for a wrapper. A
// path holding a NUL names no file: the system would read it only up to the
// NUL, so it is refused before it gets there.
struct NativePath {
    QVAutoString native;
    // Fills native by the single conversion when the path is normal and AbsolutePathToNative
    // accepts it, else by resolving the path in engine form and converting the outcome. After
    // false the content of native must not be used.
    bool Make(QVStringRef path)
    {
        uint32_t nul = 0;
        if (path != nullptr && QVStringFirstIndexOfChar(path, 0, 0, kQVStringCompareExact, &nul))
            return false;
        // Most paths are absolute and normal already: resolving and
        // normalizing them would give them back as they are.
        if (path != nullptr && s_services != nullptr && IsNormalPath(path)
            && s_services->AbsolutePathToNative(path, native.Out()))
            return true;
        QVAutoString resolved;
        return QVServicesResolvePath(path, resolved.Out())
            && s_services->PathToNative(resolved, native.Out());
    }
};

// Runs the operation only when the path could be converted, so false stands for a refused path as
// well as for a failed operation. The native string is lent and goes away on return: an operation
// that keeps it must retain it.
template<typename Operation> bool WithNativePath(QVStringRef path, Operation operation)
{
    NativePath native;
    return native.Make(path) && operation(native.native);
}

template<typename Operation>
bool WithNativePaths(QVStringRef first, QVStringRef second, Operation operation)
{
    NativePath first_native;
    NativePath second_native;
    // Both paths are converted before the operation starts, so a second path that is refused
    // leaves the first file untouched.
    return first_native.Make(first) && second_native.Make(second)
        && operation(first_native.native, second_native.native);
}

} // namespace

bool QVServicesDeleteFile(QVStringRef path)
{
    return WithNativePath(path, [](QVStringRef native) { return s_services->DeleteFile(native); });
}

bool QVServicesDeleteFileCString(const char* path)
{
    QVAutoString string;
    return QVStringCreateWithCString(path, string.Out()) && QVServicesDeleteFile(string);
}

bool QVServicesRenameFile(QVStringRef old_path, QVStringRef new_path)
{
    return WithNativePaths(old_path, new_path,
        [](QVStringRef from, QVStringRef to) { return s_services->RenameFileOrFolder(from, to); });
}

bool QVServicesBackupFile(QVStringRef old_path, QVStringRef new_path)
{
    return WithNativePaths(old_path, new_path,
        [](QVStringRef from, QVStringRef to) { return s_services->BackupFile(from, to); });
}

bool QVServicesUnbackupFile(QVStringRef old_path, QVStringRef new_path)
{
    return WithNativePaths(old_path, new_path,
        [](QVStringRef from, QVStringRef to) { return s_services->UnbackupFile(from, to); });
}

bool QVServicesCreateFolder(QVStringRef path)
{
    return WithNativePath(
        path, [](QVStringRef native) { return s_services->CreateFolder(native); });
}

bool QVServicesDeleteFolder(QVStringRef path)
{
    return WithNativePath(
        path, [](QVStringRef native) { return s_services->DeleteFolder(native); });
}

bool QVServicesSetCurrentFolder(QVStringRef path)
{
    return WithNativePath(
        path, [](QVStringRef native) { return s_services->SetCurrentFolder(native); });
}

bool QVServicesFileOrFolderExists(QVStringRef path, bool folder)
{
    // Answered before any resolving, which counts relative paths from the current folder: an empty
    // path names no entry and should not be taken for that folder.
    if (path == nullptr || QVStringIsEmpty(path)) return false;
    return WithNativePath(path, [folder](QVStringRef native) {
        return folder ? s_services->FolderExists(native) : s_services->FileExists(native);
    });
}

bool QVServicesIsUnwritable(QVStringRef path)
{
    return WithNativePath(
        path, [](QVStringRef native) { return s_services->FileIsUnwritable(native); });
}

bool QVServicesChangePermissions(QVStringRef path, uint16_t mode)
{
    return WithNativePath(
        path, [mode](QVStringRef native) { return s_services->ChangePermissions(native, mode); });
}

void QVServicesGetCurrentFolder(QVStringRef& r_path)
{
    QVAutoString native;
    if (s_services == nullptr || !s_services->GetCurrentFolder(native.Out())
        || !s_services->PathFromNative(native, r_path))
        r_path = QVValueRetain(kQVEmptyString);
}

namespace {

// The engine form of a native path that an operation answers.
template<typename Operation> bool EngineFormOf(Operation operation, QVStringRef& r_path)
{
    QVAutoString native;
    return operation(native.Out()) && s_services->PathFromNative(native, r_path);
}

} // namespace

bool QVServicesGetStandardFolder(QVNameRef name, QVStringRef& r_path)
{
    // EngineFormOf and the operation both use the object without a test, so its absence is ruled
    // out here.
    if (s_services == nullptr) return false;
    return EngineFormOf(
        [name](QVStringRef& r_native) { return s_services->GetStandardFolder(name, r_native); },
        r_path);
}

// Without the standard folder, answers the folder that holds the default stack's file: in
// "C:/app/main.stk" the last slash is at 6, so the first six characters, "C:/app", are taken.
bool QVServicesGetResourcesFolder(bool use_standard_folder, QVStringRef& r_path)
{
    if (use_standard_folder) return QVServicesGetStandardFolder(QVNAME("resources"), r_path);
    QVObject* object = g_defaultStack.GetObject();
    // The default object may be of another type or gone; both then count as having no stack.
    QVObject* stack = object != nullptr && object->GetType() == kQVObjectTypeStack ? object : nullptr;
    const QVObjectTreeServices& tree = QVObjectTreeServicesGet();
    // The tree services may lack a function, so a missing stack and a missing function both give
    // null, which the code below reads as no file name.
    auto file_of = [&tree](const QVObject* of) -> QVStringRef {
        return of != nullptr && tree.get_file_name != nullptr ? tree.get_file_name(*of) : nullptr;
    };
    QVObject* owner
        = stack != nullptr && tree.get_owner_stack != nullptr ? tree.get_owner_stack(*stack) : nullptr;
    QVStringRef file = file_of(stack);
    // The owner stack is asked only when the stack has no file name of its own, as with one stored
    // inside another stack's file.
    if ((file == nullptr || QVStringIsEmpty(file)) && owner != nullptr) file = file_of(owner);
    if (file == nullptr || QVStringIsEmpty(file)) {
        // A stack that was never given a file is not an error: the answer is the empty string and
        // true.
        r_path = QVValueRetain(kQVEmptyString);
        return true;
    }
    uint32_t slash = 0;
    // A file name without a slash is answered whole.
    if (!QVStringLastIndexOfChar(file, u'/', UINT32_MAX, 0, &slash)) return QVStringCopy(file, &r_path);
    return QVStringCopySubstring(file, QVRange { 0, slash }, &r_path);
}

bool QVServicesCreateAlias(QVStringRef target, QVStringRef alias)
{
    return WithNativePaths(target, alias,
        [](QVStringRef from, QVStringRef to) { return s_services->CreateAlias(from, to); });
}

// The object answers the target in engine form already, so it is not converted back as the long
// and short paths are.
bool QVServicesResolveAlias(QVStringRef alias, QVStringRef& r_target)
{
    return WithNativePath(alias,
        [&r_target](QVStringRef native) { return s_services->ResolveAlias(native, r_target); });
}

bool QVServicesGetLongFilePath(QVStringRef path, QVStringRef& r_path)
{
    // Two conversions enclose the call: WithNativePath makes the argument native, and EngineFormOf
    // turns the answer back. The inner function copies only the pointer of the native string,
    // which stays valid because the outer call is still running.
    return WithNativePath(path, [&r_path](QVStringRef native) {
        return EngineFormOf(
            [native](QVStringRef& r_native) { return s_services->LongFilePath(native, r_native); },
            r_path);
    });
}

bool QVServicesGetShortFilePath(QVStringRef path, QVStringRef& r_path)
{
    return WithNativePath(path, [&r_path](QVStringRef native) {
        return EngineFormOf(
            [native](QVStringRef& r_native) { return s_services->ShortFilePath(native, r_native); },
            r_path);
    });
}

int32_t QVServicesSetUMask(int32_t mask)
{
    return s_services->UMask(mask);
}

int32_t QVServicesGetUMask()
{
    // UMask answers the old mask only while setting a new one, so 0 is set for a moment and the
    // second call puts the old mask back.
    int32_t mask = s_services->UMask(0);
    s_services->UMask(mask);
    return mask;
}

void QVServicesLaunchDocument(QVStringRef path)
{
    s_services->LaunchDocument(path);
}

void QVServicesLaunchUrl(QVStringRef url)
{
    s_services->LaunchUrl(url);
}

bool QVServicesPoll(double seconds, int descriptor)
{
    return s_services->Poll(seconds, descriptor);
}

bool QVServicesIsInteractiveConsole(int descriptor)
{
    return s_services->IsInteractiveConsole(descriptor);
}

// Opens the path and places the stream. Null means that the path was refused or the open failed;
// otherwise the caller owns the stream and ends it with QVByteStreamClose.
QVByteStream* QVByteStreamOpenFile(QVStringRef path, uint32_t mode, QVFileMapping mapping,
    QVOpenTarget target, int64_t start_offset)
{
    bool allow_mapping = mapping == QVFileMapping::Allowed;
    bool is_device = target == QVOpenTarget::Device;
    NativePath native;
    if (!native.Make(path)) return nullptr;
    // A file is mapped only when the caller and the global QVAllowFileMapping both permit it.
    // Devices have no such choice.
    QVByteStream* stream = is_device
        ? s_services->OpenDevice(native.native, mode)
        : s_services->OpenFile(native.native, mode, allow_mapping && QVAllowFileMapping != 0);
    if (stream == nullptr) return nullptr;
    // Appending goes to the end and ignores start_offset. An offset of 0 makes no seek at all, so
    // a stream opened without an offset is left where it opened.
    if (mode == kQVOpenModeAppend)
        stream->Seek(0, -1);
    else if (start_offset != 0)
        stream->Seek(start_offset, 1);
    return stream;
}

namespace {

// Without an installed check the disk may be used.
bool DiskAllowed()
{
    return QVServicesDiskAccessCheck == nullptr || QVServicesDiskAccessCheck();
}

// The whole file's bytes from the position to the end.
bool ReadWholeFile(QVByteStream* stream, uint8_t*& r_bytes, uint32_t& r_count)
{
    // Counts from the current position, so a byte-order mark that was passed over is left out: at
    // position 3 of a 13-byte file, 10 bytes remain. Sizes that do not fit the 32-bit count are
    // refused before anything is allocated.
    int64_t size = QVByteStreamGetSize(stream) - QVByteStreamTell(stream);
    if (size < 0 || size > UINT32_MAX) return false;
    r_count = static_cast<uint32_t>(size);
    r_bytes = nullptr;
    // An empty rest of the file is a success with a null buffer.
    if (r_count == 0) return true;
    // One byte more, for a text that takes the buffer over to end with.
    if (!QVMemoryAllocate(size_t(r_count) + 1, reinterpret_cast<void**>(&r_bytes))) return false;
    // Any status but normal is a failure, and the buffer is freed at once, so the caller has
    // nothing to free after false.
    if (QVByteStreamRead(r_bytes, r_count, stream) != kQVStreamStatusNormal) {
        QVMemoryDeallocate(r_bytes);
        r_bytes = nullptr;
        return false;
    }
    return true;
}

// Null, with "can't open file" in the result, when the disk may not be used
// or the file does not open.
QVByteStream* OpenForWholeFile(QVStringRef path, uint32_t mode)
{
    QVByteStream* stream = DiskAllowed()
        ? QVByteStreamOpenFile(path, mode, QVFileMapping::Off, QVOpenTarget::File, 0)
        : nullptr;
    if (stream == nullptr) QVServicesSetResultCString("can't open file");
    return stream;
}

// CR LF and lone CR become LF, U+2028 a vertical tab and U+2029 a line feed.
bool NormalizeLoadedText(QVStringRef text, QVStringRef& r_string)
{
    uint32_t detected = 0;
    return QVStringNormalizeLineEndings(
        text, kQVStringLineEndingLineFeed, 1 | 2, &r_string, &detected);
}

} // namespace

bool QVServicesLoadTextFile(QVStringRef path, QVStringRef& r_string)
{
    QVByteStream* stream = OpenForWholeFile(path, kQVOpenModeRead);
    if (stream == nullptr) return false;
    uint32_t mark_length = 0;
    QVFileEncoding encoding = QVByteStreamDetectByteOrderMark(stream, mark_length);
    // Detecting the mark can move the position, so it is set anew just behind the mark. A length
    // of 0 goes back to the start, and the text loses no byte.
    bool loaded = QVByteStreamSeekAbsolute(stream, mark_length) == kQVStreamStatusNormal;
    // Set beforehand, because ReadWholeFile can answer false without touching its outputs.
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    loaded = loaded && ReadWholeFile(stream, bytes, count);
    // Closed before the outcome is looked at, so that each way out below leaves no open stream;
    // the decoding needs only the bytes in memory.
    QVByteStreamClose(&stream);
    QVAutoString decoded;
    // The text takes the bytes over where it can (native text, ASCII) and
    // frees them otherwise.
    if (loaded) {
        loaded = QVStringCreateWithBytesAndRelease(
            bytes, count, QVUtilFileEncodingToStringEncoding(encoding), false, decoded.Out());
        // The bytes are no longer this function's, even when the decoding failed. Without the null
        // the shared clean-up below would free them a second time.
        bytes = nullptr;
    }
    loaded = loaded && NormalizeLoadedText(decoded, r_string);
    QVMemoryDeallocate(bytes);
    // Reading, decoding and line-ending failures share one message; a file that did not open keeps
    // "can't open file" from OpenForWholeFile.
    if (!loaded) {
        QVServicesSetResultCString("error reading file");
        return false;
    }
    QVServicesClearResult();
    return true;
}

// Gives the bytes as they stand in the file, with no mark detected and no line ending changed.
bool QVServicesLoadBinaryFile(QVStringRef path, QVDataRef& r_data)
{
    QVByteStream* stream = OpenForWholeFile(path, kQVOpenModeRead);
    if (stream == nullptr) return false;
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    bool loaded = ReadWholeFile(stream, bytes, count);
    QVByteStreamClose(&stream);
    loaded = loaded && QVDataCreateWithBytes(bytes, count, &r_data);
    // The buffer stays this function's own, unlike in the text load, so it is freed whether or not
    // the data value was made.
    QVMemoryDeallocate(bytes);
    if (!loaded) {
        QVServicesSetResultCString("error reading file");
        return false;
    }
    QVServicesClearResult();
    return true;
}

namespace {

bool SaveBytes(QVStringRef path, const uint8_t* bytes, uint32_t count)
{
    QVByteStream* stream = OpenForWholeFile(path, kQVOpenModeWrite);
    if (stream == nullptr) return false;
    // The flush is part of the test because buffered bytes may fail to reach the file only when
    // they are pushed out.
    bool written = QVByteStreamWrite(bytes, 1, count, stream) == kQVStreamStatusNormal
        && QVByteStreamFlush(stream) == kQVStreamStatusNormal;
    QVByteStreamClose(&stream);
    if (!written) {
        QVServicesSetResultCString("error writing file");
        return false;
    }
    // QVServicesSaveTextFile reads its outcome from this cleared result, so the clearing must stay
    // on the path of success.
    QVServicesClearResult();
    return true;
}

} // namespace

bool QVServicesSaveBinaryFile(QVStringRef path, QVDataRef data)
{
    return SaveBytes(path, QVDataGetBytePtr(data), QVDataGetLength(data));
}

// Writes native text with CR LF endings and puts no byte-order mark before it: the three
// characters a, line feed, b become four bytes. The text is converted in full before the file is
// opened, so a failed conversion leaves an existing file alone.
bool QVServicesSaveTextFile(QVStringRef path, QVStringRef string)
{
    QVAutoString crlf;
    uint32_t detected = 0;
    QVNativeChar* bytes = nullptr;
    uint32_t count = 0;
    if (!QVStringNormalizeLineEndings(
            string, kQVStringLineEndingCarriageReturnLineFeed, 0, crlf.Out(), &detected)
        || !QVStringConvertToNative(crlf, &bytes, &count)) {
        QVServicesSetResultCString("error writing file");
        return false;
    }
    SaveBytes(path, reinterpret_cast<const uint8_t*>(bytes), count);
    QVMemoryDeallocate(bytes);
    // SaveBytes clears the result when it succeeds and sets a message when it fails, so an empty
    // result means that the file was saved.
    return QVServicesPeekResult() == nullptr;
}

namespace {

// Letters and digits stay, a space becomes "+", every other byte "%XX".
void AppendUrlEncoded(std::string& out, const QVNativeChar* chars, uint32_t count)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (uint32_t index = 0; index < count; index++) {
        // Made unsigned, so that a byte above 127 shifts down to an index from 8 to 15 and not to
        // a negative one.
        auto byte = static_cast<unsigned char>(chars[index]);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z')
            || (byte >= 'A' && byte <= 'Z')) {
            out.push_back(static_cast<char>(byte));
        } else if (byte == ' ') {
            out.push_back('+');
        } else {
            // A comma, 0x2C, gives the digits at 2 and 12 and so "%2C". Commas separate the fields
            // of a detailed line, so a name must not bring in one of its own.
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
}

// Carries the listing's state through the untyped callback pointer. The failed flag records an
// error in the callback itself, which QVServicesListFolder checks besides the listing's own
// answer.
struct ListingContext {
    QVListRef list;
    bool list_files;
    bool detailed;
    bool failed;
};

bool AppendEntry(void* context_pointer, const QVSystemFolderEntry& entry)
{
    auto* context = static_cast<ListingContext*>(context_pointer);
    // Equal flags mean the wrong kind: a folder while files are wanted, or a file while folders
    // are. The ".." entry is passed over because QVServicesListFolder has already put it first.
    // True goes on to the next entry.
    if (entry.is_folder == context->list_files || QVStringIsEqualToCString(entry.name, "..", 0))
        return true;
    if (!context->detailed) {
        context->failed = !QVListAppend(context->list, entry.name);
        return !context->failed;
    }
    QVAutoString composed;
    QVNativeChar* native = nullptr;
    uint32_t count = 0;
    // Composing comes before the native conversion: a letter followed by a separate combining
    // accent becomes one character, which a single-byte charset can hold where it could not hold
    // the accent alone.
    if (!QVStringNormalizedCopyNFC(entry.name, composed.Out())
        || !QVStringConvertToNative(composed, &native, &count)) {
        context->failed = true;
        return false;
    }
    std::string line;
    AppendUrlEncoded(line, native, count);
    QVMemoryDeallocate(native);
    // Four numbers of at most 20 characters, three octal digits and ten commas make 93 characters,
    // so the line fits.
    char fields[160];
    // A file "a b.txt" of 1200 bytes with times 10, 20 and 30 and permissions 0644 gives
    // "a+b%2Etxt,1200,,10,20,30,,,,644,". The empty fields hold their places, since a reader finds
    // values by position.
    snprintf(fields, sizeof fields, ",%lld,,%ld,%ld,%ld,,,,%03o,",
        static_cast<long long>(entry.data_size), static_cast<long>(entry.creation_time),
        static_cast<long>(entry.modification_time), static_cast<long>(entry.access_time),
        entry.permissions & 0777);
    line += fields;
    context->failed
        = !QVListAppendNativeChars(context->list, line.data(), static_cast<uint32_t>(line.size()));
    return !context->failed;
}

} // namespace

bool QVServicesListFolder(
    QVStringRef folder, QVFolderEntries entries, QVListingDetail detail, QVStringRef& r_listing)
{
    bool list_files = entries == QVFolderEntries::Files;
    bool detailed = detail == QVListingDetail::Detailed;
    if (s_services == nullptr) return false;
    QVAutoString native;
    // A null folder means the current one, whose path the object gives in native form already, so
    // no conversion is needed.
    if (folder == nullptr) {
        if (!s_services->GetCurrentFolder(native.Out())) return false;
    } else {
        NativePath path;
        if (!path.Make(folder)) return false;
        // Moved out because the helper ends with this block, while the listing still needs the
        // string.
        native = std::move(path.native);
    }
    ListingContext context { nullptr, list_files, detailed, false };
    if (!QVListCreateMutable('\n', &context.list)) return false;
    // Folder listings begin with ".." in both forms, and file listings leave it out. If the append
    // fails, the entries are not read at all.
    bool listed = list_files || QVListAppendNativeChars(context.list, "..", 2);
    listed
        = listed && s_services->ListFolderEntries(native, AppendEntry, &context) && !context.failed;
    if (!listed) {
        // On failure the list is released here; on success the final call turns it into the string
        // and releases it.
        QVValueRelease(context.list);
        return false;
    }
    return QVListCopyAsStringAndRelease(context.list, &r_listing);
}

namespace {

// Null until a script sets a command, which stands for the default; otherwise an owned copy.
QVStringRef s_shell_command = nullptr;

} // namespace

QVStringRef QVServicesGetShellCommand()
{
    // The string is lent in both cases, so the caller must not release it.
    if (s_shell_command == nullptr) return QVNameGetString(QVNAME("cmd.exe"));
    return s_shell_command;
}

bool QVServicesSetShellCommand(QVStringRef command)
{
    if (s_shell_command != nullptr && QVStringIsEqualTo(s_shell_command, command, kQVStringCompareExact)) return true;
    QVStringRef copy = nullptr;
    // The copy is made before the old command is released, so running out of memory leaves the
    // former command in force.
    if (!QVStringCopy(command, &copy)) return false;
    if (s_shell_command != nullptr) QVValueRelease(s_shell_command);
    s_shell_command = copy;
    return true;
}

QVShellOutcome QVServicesShell(QVStringRef command, QVStringRef& r_output)
{
    QVAutoData output;
    int exit_code = 0;
    if (s_services == nullptr) return QVShellOutcome::Failed;
    QVShellOutcome outcome = s_services->Shell(command, output.Out(), exit_code);
    // A command that could not run or was interrupted leaves both r_output and the script's result
    // as they were.
    if (outcome != QVShellOutcome::Done) return outcome;
    // An exit code of 2 puts the number 2 into the result; 0 clears it, so an empty result means
    // that the command reported success.
    if (exit_code != 0) {
        QVNumberRef number = nullptr;
        if (QVNumberCreateWithInteger(exit_code, &number)) {
            QVServicesSetResultValue(number);
            QVValueRelease(number);
        }
    } else {
        QVServicesClearResult();
    }
    QVAutoString text;
    // The output may be null after the call, so its bytes and length are read only when there is a
    // value.
    const uint8_t* bytes = output != nullptr ? QVDataGetBytePtr(output) : nullptr;
    uint32_t count = output != nullptr ? QVDataGetLength(output) : 0;
    // Line endings become line feeds, as in loaded text files. Output that cannot be decoded gives
    // the empty string, and the outcome is still Done, because the command itself did finish.
    if (!QVStringCreateWithBytes(bytes, count, kQVStringEncodingNative, false, text.Out())
        || !NormalizeLoadedText(text, r_output))
        r_output = QVValueRetain(kQVEmptyString);
    return QVShellOutcome::Done;
}

namespace {

// Decodes into a string and encodes from it, so each pair of encodings needs no code of its own.
// The string is temporary; the new buffer in r_bytes belongs to the caller.
bool Convert(const uint8_t* bytes, uint32_t count, QVStringEncoding from, QVStringEncoding to,
    uint8_t*& r_bytes, uint32_t& r_count)
{
    QVAutoString string;
    return QVStringCreateWithBytes(bytes, count, from, false, string.Out())
        && QVStringConvertToBytes(string, to, false, &r_bytes, &r_count);
}

} // namespace

// Both counts are in bytes, also on the UTF-16 side, where one unit takes two.
bool QVUtilNativeToUTF16Bytes(
    const uint8_t* bytes, uint32_t count, uint8_t*& r_bytes, uint32_t& r_count)
{
    return Convert(bytes, count, kQVStringEncodingNative, kQVStringEncodingUTF16, r_bytes, r_count);
}

bool QVUtilUTF16ToNativeBytes(
    const uint8_t* bytes, uint32_t count, uint8_t*& r_bytes, uint32_t& r_count)
{
    return Convert(bytes, count, kQVStringEncodingUTF16, kQVStringEncodingNative, r_bytes, r_count);
}

// Characters outside ASCII take two or more bytes in UTF-8, so r_count can be larger than count.
bool QVUtilNativeToUTF8Bytes(
    const uint8_t* bytes, uint32_t count, uint8_t*& r_bytes, uint32_t& r_count)
{
    return Convert(bytes, count, kQVStringEncodingNative, kQVStringEncodingUTF8, r_bytes, r_count);
}

bool QVUtilUTF8ToNativeBytes(
    const uint8_t* bytes, uint32_t count, uint8_t*& r_bytes, uint32_t& r_count)
{
    return Convert(bytes, count, kQVStringEncodingUTF8, kQVStringEncodingNative, r_bytes, r_count);
}

bool QVUtilIsNan(double value)
{
    // A NaN is unequal even to itself, so comparing with == could not find it.
    return isnan(value);
}
