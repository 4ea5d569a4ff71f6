// File-system, registry and system queries of the built-in library: thin,
// security-tested calls into the system services, with their results and
// messages in the script's terms.

#include "QVFileSystem.h"

#include "QVScriptErrorList.h"
#include "QVSecurity.h"

#include "QVGlobals.h"
#include "QVModeHooks.h"
#include "QVOpenItemTables.h"

#include "QVAutoValue.h"
#include "QVData.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stdio.h>
#include <string.h>
#include <string>

namespace {

// One accepted spelling and the type code it stands for. Several rows may share a code, so the
// table maps names to types and can't be read backwards for a unique name.
struct RegistryTypeName {
    const char* name;
    QVRegistryValueType type;
};

// Searched from the top by QVRegistryTypeFromName, ignoring case. "string" and "sz" both give code
// 1, and "dword" and "dwordlittleendian" both give 4, so a new alias needs only another row.
constexpr RegistryTypeName kRegistryTypeNames[] = {
    { "none", kQVRegistryTypeNone },
    { "string", kQVRegistryTypeString },
    { "sz", kQVRegistryTypeString },
    { "expandsz", kQVRegistryTypeExpandString },
    { "binary", kQVRegistryTypeBinary },
    { "dword", kQVRegistryTypeDword },
    { "dwordlittleendian", kQVRegistryTypeDword },
    { "dwordbigendian", kQVRegistryTypeDwordBigEndian },
    { "link", kQVRegistryTypeLink },
    { "multisz", kQVRegistryTypeMultiString },
    { "resourcelist", kQVRegistryTypeResourceList },
    { "qword", kQVRegistryTypeQword },
    { "qwordlittleendian", kQVRegistryTypeQword },
};

// The category's number is a bit position in the restriction word: category 3 would test mask 8.
// Categories must therefore stay below 32 for the shift to be defined.
bool IsRestricted(QVSecurityCategory category)
{
    return (QVSecurityRestrictions & (1u << category)) != 0;
}

// The flag-word test: error at the statement's position when restricted.
bool Allowed(QVExecContext& context, QVSecurityCategory category, uint32_t error)
{
    if (!IsRestricted(category)) return true;
    context.Throw(error);
    return false;
}

// A false return means the error has already been thrown, so callers only have to leave at once
// and must not report anything further themselves.
bool DiskAllowed(QVExecContext& context)
{
    return Allowed(context, kQVSecurityDisk, kQVExecErrorDiskRestricted);
}

// Gives the caller its own reference to the shared empty string, to be released like any other
// answer. It returns true so that a query whose service failed can end with this call and still
// hand the script a value. Whatever r_string held before is overwritten, not released.
bool Empty(QVStringRef& r_string)
{
    r_string = QVValueRetain(kQVEmptyString);
    return true;
}

// Sets the result to the message, or clears it when the operation worked.
void ResultUnless(QVExecContext& context, bool succeeded, const char* message)
{
    if (succeeded)
        context.ClearResult();
    else
        context.SetResultToCString(message);
}

// A registry problem's text becomes the result; none clears it.
void ResultForRegistry(QVExecContext& context, QVStringRef error)
{
    if (error == nullptr) {
        context.ClearResult();
        return;
    }
    // The caller's reference to the error text ends here. Callers must not use the text
    // afterwards, and those that report success work that out before calling.
    context.SetResult(error);
    QVValueRelease(error);
}

// The return value tells whether the question could be asked at all; the answer itself is in
// r_exists. A refused query returns false with r_exists also false.
bool PathExists(QVExecContext& context, QVStringRef path, bool folder, bool& r_exists)
{
    r_exists = false;
    if (!DiskAllowed(context)) return false;
    // Null and empty paths are answered here as not existing and never reach the system service.
    r_exists = path != nullptr && !QVStringIsEmpty(path)
        && QVServicesFileOrFolderExists(path, folder);
    return true;
}

// Shared body of the long and short path queries, with the service to call passed as a function
// pointer. A failing service still counts as a completed query: the script gets the empty string
// plus a message, and the function returns true.
bool OtherPathForm(QVExecContext& context, QVStringRef path,
    bool (*form)(QVStringRef, QVStringRef&), QVStringRef& r_path)
{
    if (!DiskAllowed(context)) return false;
    if (form(path, r_path)) return true;
    context.SetResultToCString("can't get");
    return Empty(r_path);
}

// Two kinds of failure are kept apart. A false return from the service is treated as running out
// of memory and thrown, while a problem with the key arrives as error text, goes into the result
// and leaves this function returning true with an empty value. r_type_name may be null when the
// caller doesn't want the type.
bool QueryRegistry(
    QVExecContext& context, QVStringRef key, QVValueRef& r_value, QVStringRef* r_type_name)
{
    if (!Allowed(context, kQVSecurityRegistryRead, kQVExecErrorRegistryRestricted)) return false;
    QVAutoValueRef value;
    QVAutoString type;
    QVStringRef error = nullptr;
    if (!QVServicesQueryRegistry(key, value.Out(), type.Out(), error)) {
        context.ThrowOutOfMemory();
        return false;
    }
    // Dropping both answers on a reported problem makes the fallbacks below give empty strings, so
    // a partly filled answer never accompanies an error message.
    if (error != nullptr) {
        value.Reset();
        type.Reset();
    }
    ResultForRegistry(context, error);
    // Take passes the holder's reference on and the other branch retains the shared empty string,
    // so either way the caller receives one reference to release.
    r_value = value != nullptr ? value.Take() : QVValueRetain(kQVEmptyString);
    if (r_type_name != nullptr)
        *r_type_name = type != nullptr ? type.Take() : QVValueRetain(kQVEmptyString);
    return true;
}

// The value as the type stores it: text for the string types, bytes for
// the others, the value itself for "none" (which stores no data).
bool RegistryValueFor(
    QVExecContext& context, QVValueRef value, QVRegistryValueType type, QVValueRef& r_stored)
{
    // For example, "expandsz" converts the value to a string, while "dword" and "binary" both
    // reach the default case and convert it to data. The numeric types get no treatment of their
    // own here.
    switch (type) {
    case kQVRegistryTypeNone:
        // Retained even though nothing is converted, so that the caller can release the stored
        // value in the same way for each type.
        r_stored = QVValueRetain(value);
        return true;
    case kQVRegistryTypeString:
    case kQVRegistryTypeExpandString:
    case kQVRegistryTypeLink:
    case kQVRegistryTypeMultiString: {
        QVStringRef text = nullptr;
        if (!context.ConvertToString(value, text)) return false;
        r_stored = text;
        return true;
    }
    default: {
        QVDataRef data = nullptr;
        if (!context.ConvertToData(value, data)) return false;
        r_stored = data;
        return true;
    }
    }
}

// The disk test comes first, so a restricted script gets the security error and not the "not
// supported" message.
bool NotSupported(QVExecContext& context, QVStringRef& r_value)
{
    if (!DiskAllowed(context)) return false;
    context.SetResultToCString("not supported");
    return Empty(r_value);
}

// The result is cleared only once the folder has been found; a false return leaves it as it was
// and records no error here.
bool StandardFolder(QVExecContext& context, const char* name, QVStringRef& r_folder)
{
    if (!QVServicesGetStandardFolder(QVNAME(name), r_folder)) return false;
    context.ClearResult();
    return true;
}

// The null folder stands for the current one. Unlike QVFilesListFolder, a listing that fails is
// passed on as false and is not turned into an empty string.
bool ListCurrent(QVExecContext& context, QVFolderEntries entries, QVListingDetail detail,
    QVStringRef& r_listing)
{
    if (!DiskAllowed(context)) return false;
    return QVServicesListFolder(nullptr, entries, detail, r_listing);
}

// A setting kept as a string: the default until it is set.
struct StringSetting {
    // Only the pointer is kept, so the text must live as long as the setting; the string literals
    // used below do.
    const char* fallback;
    // Owned by the setting. Null means that no text differing from the default has been set yet.
    QVStringRef value;

    // Lends the string without retaining it. A later Set with different text releases the stored
    // value, so a caller that keeps the string must take its own reference.
    QVStringRef Get() const { return value != nullptr ? value : QVNameGetString(QVNAME(fallback)); }
    bool Set(QVStringRef text)
    {
        // The comparison is exact, so a change of case alone counts as a new text. Setting the
        // default text while nothing is stored succeeds here and leaves the value null.
        if (QVStringIsEqualTo(Get(), text, kQVStringCompareExact)) return true;
        QVStringRef copy = nullptr;
        // The copy is made before the old value is released, so a failed copy returns false with
        // the previous setting intact.
        if (!QVStringCopy(text, &copy)) return false;
        if (value != nullptr) QVValueRelease(value);
        value = copy;
        return true;
    }
};

// These settings are shared by the whole engine and not tied to a context: a change made through
// one context is seen through all others.
StringSetting s_file_type { "ttxtTEXT", nullptr };
StringSetting s_serial_control { "baud=9600 parity=N data=8 stop=1", nullptr };
bool s_hide_console_windows = false;

} // namespace

QVRegistryValueType QVRegistryTypeFromName(QVStringRef name)
{
    if (name == nullptr) return kQVRegistryTypeString;
    // "QWORD" matches the "qword" row and gives 11. A name that matches no row falls out of the
    // loop and is treated as a string, code 1, with no error raised.
    for (const RegistryTypeName& each : kRegistryTypeNames)
        if (QVStringIsEqualToCString(name, each.name, kQVStringCompareCaseless)) return each.type;
    return kQVRegistryTypeString;
}

void QVFilesExecDelete(QVExecContext& context, QVStringRef path)
{
    QV_TRY_EXEC(DiskAllowed(context));
    bool deleted = false;
    // A file is looked for first and a folder only if there is none. When the path is neither,
    // deleted stays false and the script gets the failure message.
    if (QVServicesFileOrFolderExists(path, false)) {
        QVNameRef name = nullptr;
        if (QVNameCreate(path, &name)) {
            // The open-file entry goes before the file itself, because a handle that is still open
            // can make the system refuse the deletion. If the name can't be created this step is
            // skipped and the deletion is still tried.
            QVOpenFileRemove(name);
            QVValueRelease(name);
        }
        deleted = QVServicesDeleteFile(path);
    } else if (QVServicesFileOrFolderExists(path, true)) {
        deleted = QVServicesDeleteFolder(path);
    }
    ResultUnless(context, deleted, "can't delete that file");
}

void QVFilesExecRename(QVExecContext& context, QVStringRef old_path, QVStringRef new_path)
{
    QV_TRY_EXEC(DiskAllowed(context));
    ResultUnless(context, QVServicesRenameFile(old_path, new_path), "can't rename file");
}

void QVFilesExecCreateFolder(QVExecContext& context, QVStringRef path)
{
    QV_TRY_EXEC(DiskAllowed(context));
    ResultUnless(context, QVServicesCreateFolder(path), "can't create that directory");
}

void QVFilesExecCreateAlias(QVExecContext& context, QVStringRef alias_path, QVStringRef target)
{
    QV_TRY_EXEC(DiskAllowed(context));
    // The service takes the target first and the alias second, the reverse of this function's own
    // parameters. Swapping them would compile without complaint, as both are strings.
    ResultUnless(context, QVServicesCreateAlias(target, alias_path), "can't create that alias");
}

bool QVFilesExistsFile(QVExecContext& context, QVStringRef path, bool& r_exists)
{
    return PathExists(context, path, false, r_exists);
}

bool QVFilesExistsFolder(QVExecContext& context, QVStringRef path, bool& r_exists)
{
    return PathExists(context, path, true, r_exists);
}

// A refused test is not reported as a missing file: the function returns false and leaves
// r_missing untouched.
bool QVFilesNotExistsFile(QVExecContext& context, QVStringRef path, bool& r_missing)
{
    bool exists = false;
    if (!QVFilesExistsFile(context, path, exists)) return false;
    r_missing = !exists;
    return true;
}

bool QVFilesNotExistsFolder(QVExecContext& context, QVStringRef path, bool& r_missing)
{
    bool exists = false;
    if (!QVFilesExistsFolder(context, path, exists)) return false;
    r_missing = !exists;
    return true;
}

bool QVFilesExistsProcess(QVExecContext& context, QVStringRef name, bool& r_exists)
{
    r_exists = false;
    if (!Allowed(context, kQVSecurityProcess, kQVExecErrorProcessRestricted)) return false;
    QVNameRef process = nullptr;
    if (!QVNameCreate(name, &process)) {
        context.ThrowOutOfMemory();
        return false;
    }
    // Ended processes must be dropped before the lookup, or one that has already finished would
    // still be found by its name.
    QVOpenProcessReap();
    // The lookup needs somewhere to put the entry's position; only its true or false answer is
    // used here.
    uint32_t index = 0;
    r_exists = QVOpenProcessFind(process, index);
    QVValueRelease(process);
    return true;
}

bool QVFilesNotExistsProcess(QVExecContext& context, QVStringRef name, bool& r_missing)
{
    bool exists = false;
    if (!QVFilesExistsProcess(context, name, exists)) return false;
    r_missing = !exists;
    return true;
}

bool QVFilesListFolder(QVExecContext& context, QVStringRef folder, QVFolderEntries entries,
    QVListingDetail detail, QVStringRef& r_listing)
{
    if (!DiskAllowed(context)) return false;
    // A folder that can't be listed looks to the script like one with no entries, since both give
    // the empty string and no message is set.
    if (QVServicesListFolder(folder, entries, detail, r_listing)) return true;
    return Empty(r_listing);
}

bool QVFilesSpecialFolderPath(QVExecContext& context, QVStringRef name, QVStringRef& r_path)
{
    if (!DiskAllowed(context)) return false;
    QVNameRef folder = nullptr;
    if (!QVNameCreate(name, &folder)) {
        context.ThrowOutOfMemory();
        return false;
    }
    bool found = QVServicesGetStandardFolder(folder, r_path);
    // "resources" has a second source. The standard lookup is tried first, and the mode's hook is
    // asked only when that finds nothing or gives an empty path.
    if (QVStringIsEqualToCString(name, "resources", kQVStringCompareCaseless)
        && (!found || QVStringIsEmpty(r_path))) {
        // An empty path that was found is still an owned reference, and the hook is about to
        // overwrite it, so it is released first.
        if (found) QVValueRelease(r_path);
        found = QVModeGetResourcesFolder(r_path);
    }
    QVValueRelease(folder);
    // A folder the system cannot give is, to the script, no folder.
    if (!found) Empty(r_path);
    // The message depends on the path being empty and not on the found flag, so a lookup that
    // succeeds with an empty path also reports "folder not found".
    ResultUnless(context, !QVStringIsEmpty(r_path), "folder not found");
    return true;
}

bool QVFilesLongFilePath(QVExecContext& context, QVStringRef path, QVStringRef& r_path)
{
    return OtherPathForm(context, path, QVServicesGetLongFilePath, r_path);
}

bool QVFilesShortFilePath(QVExecContext& context, QVStringRef path, QVStringRef& r_path)
{
    return OtherPathForm(context, path, QVServicesGetShortFilePath, r_path);
}

bool QVFilesAliasReference(QVExecContext& context, QVStringRef alias_path, QVStringRef& r_target)
{
    if (!DiskAllowed(context)) return false;
    // Cleared beforehand so that text left by an earlier service call can't be taken for this
    // one's message if the alias can't be resolved.
    QVServicesClearResult();
    if (QVServicesResolveAlias(alias_path, r_target)) {
        context.ClearResult();
        return true;
    }
    context.TakeServicesResult();
    return Empty(r_target);
}

bool QVFilesTempName(QVExecContext&, QVStringRef& r_path)
{
    if (QVServicesGetTemporaryFileName(r_path)) return true;
    return Empty(r_path);
}

double QVFilesDiskSpace(QVExecContext&)
{
    return QVServicesGetFreeDiskSpace();
}

bool QVFilesDrives(QVExecContext& context, QVStringRef& r_drives)
{
    if (!DiskAllowed(context)) return false;
    return QVServicesGetDrives(r_drives);
}

bool QVFilesDriverNames(QVExecContext& context, QVStringRef& r_names)
{
    if (!DiskAllowed(context)) return false;
    return QVServicesGetDevices(r_names);
}

uint32_t QVFilesProcessId(QVExecContext&)
{
    return QVServicesGetProcessId();
}

bool QVFilesShell(QVExecContext& context, QVStringRef command, QVStringRef& r_output)
{
    // The plain flag test is used in place of Allowed because this error carries the command as
    // its hint. The error is therefore added to the list by hand and the status set separately;
    // both steps are needed on each failing path.
    if (IsRestricted(kQVSecurityProcess)) {
        QVExecutionErrors().AddAt(kQVExecErrorShellRestricted, 0, 0, command);
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    QVServicesClearResult();
    QVShellOutcome outcome = QVServicesShell(command, r_output);
    if (outcome != QVShellOutcome::Done) {
        // An interrupted command gets its own error number; each other outcome except Done is
        // reported as a shell failure.
        uint32_t error = outcome == QVShellOutcome::Interrupted ? kQVExecErrorProcessInterrupted
                                                                : kQVExecErrorShellFailed;
        QVExecutionErrors().AddAt(error, 0, 0, command);
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    // Whatever the service left as its result becomes the script's result. The clearing before the
    // call ensures that it belongs to this command.
    context.TakeServicesResult();
    return true;
}

bool QVRegistryQuery(QVExecContext& context, QVStringRef key, QVValueRef& r_value)
{
    return QueryRegistry(context, key, r_value, nullptr);
}

bool QVRegistryQueryWithType(
    QVExecContext& context, QVStringRef key, QVValueRef& r_value, QVStringRef& r_type)
{
    return QueryRegistry(context, key, r_value, &r_type);
}

bool QVRegistrySet(QVExecContext& context, QVStringRef key, QVValueRef value, bool& r_done)
{
    // The null type name selects the string type, so a value set without a type is converted to
    // text before it is stored.
    return QVRegistrySetWithType(context, key, value, nullptr, r_done);
}

bool QVRegistrySetWithType(QVExecContext& context, QVStringRef key, QVValueRef value,
    QVStringRef type_name, bool& r_done)
{
    r_done = false;
    if (!Allowed(context, kQVSecurityRegistryWrite, kQVExecErrorRegistryRestricted)) return false;
    QVRegistryValueType type = QVRegistryTypeFromName(type_name);
    QVValueRef stored = nullptr;
    // Conversion happens before the registry is touched, so a value that can't be converted
    // changes nothing there.
    if (!RegistryValueFor(context, value, type, stored)) return false;
    QVStringRef error = nullptr;
    bool set = QVServicesSetRegistry(key, stored, type, error);
    // The converted value is this function's own reference and is released right after the call,
    // before the outcome is tested, so that both paths below are covered.
    QVValueRelease(stored);
    if (!set) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    // A problem reported as text is not a script error: r_done becomes false, the text goes into
    // the result and the function still returns true.
    r_done = error == nullptr;
    ResultForRegistry(context, error);
    return true;
}

bool QVRegistryDelete(QVExecContext& context, QVStringRef key, bool& r_done)
{
    r_done = false;
    if (!Allowed(context, kQVSecurityRegistryWrite, kQVExecErrorRegistryRestricted)) return false;
    QVStringRef error = nullptr;
    if (!QVServicesDeleteRegistry(key, error)) {
        context.ThrowOutOfMemory();
        return false;
    }
    // As with setting a value, a true return with r_done false means that the platform reported a
    // problem and its text is the result.
    r_done = error == nullptr;
    ResultForRegistry(context, error);
    return true;
}

bool QVRegistryList(QVExecContext& context, QVStringRef key, QVStringRef& r_list)
{
    if (!Allowed(context, kQVSecurityRegistryRead, kQVExecErrorRegistryRestricted)) return false;
    QVStringRef list = nullptr;
    QVStringRef error = nullptr;
    if (!QVServicesListRegistry(key, list, error)) {
        context.ThrowOutOfMemory();
        return false;
    }
    // A list that came back together with an error is discarded, so the script sees either the
    // entries or a message with an empty value.
    if (error != nullptr && list != nullptr) {
        QVValueRelease(list);
        list = nullptr;
    }
    ResultForRegistry(context, error);
    r_list = list != nullptr ? list : QVValueRetain(kQVEmptyString);
    return true;
}

bool QVResourcesCopy(QVExecContext& context, QVStringRef& r_value)
{
    return NotSupported(context, r_value);
}

bool QVResourcesDelete(QVExecContext& context, QVStringRef& r_value)
{
    return NotSupported(context, r_value);
}

bool QVResourcesGet(QVExecContext& context, QVStringRef& r_value)
{
    return NotSupported(context, r_value);
}

bool QVResourcesList(QVExecContext& context, QVStringRef& r_value)
{
    return NotSupported(context, r_value);
}

bool QVResourcesSet(QVExecContext& context, QVStringRef& r_value)
{
    return NotSupported(context, r_value);
}

bool QVFilesGetDefaultFolder(QVExecContext& context, QVStringRef& r_folder)
{
    if (!DiskAllowed(context)) return false;
    QVServicesGetCurrentFolder(r_folder);
    // Success is judged by the string itself, not by anything the service returns. A null or an
    // empty folder both count as failure.
    if (r_folder != nullptr && !QVStringIsEmpty(r_folder)) return true;
    // The empty string is released and the pointer cleared, so a caller that gets false has
    // nothing to free.
    if (r_folder != nullptr) QVValueRelease(r_folder);
    r_folder = nullptr;
    return false;
}

void QVFilesSetDefaultFolder(QVExecContext& context, QVStringRef folder)
{
    QV_TRY_EXEC(DiskAllowed(context));
    // The result is written only on failure. A successful change leaves the earlier result in
    // place.
    if (!QVServicesSetCurrentFolder(folder)) context.SetResultToCString("can't open directory");
}

bool QVFilesGetEngineFolder(QVExecContext& context, QVStringRef& r_folder)
{
    return StandardFolder(context, "engine", r_folder);
}

bool QVFilesGetHomeFolder(QVExecContext& context, QVStringRef& r_folder)
{
    return StandardFolder(context, "home", r_folder);
}

bool QVFilesGetDocumentsFolder(QVExecContext& context, QVStringRef& r_folder)
{
    return StandardFolder(context, "documents", r_folder);
}

bool QVFilesGetDesktopFolder(QVExecContext& context, QVStringRef& r_folder)
{
    return StandardFolder(context, "desktop", r_folder);
}

bool QVFilesGetTemporaryFolder(QVExecContext& context, QVStringRef& r_folder)
{
    return StandardFolder(context, "temporary", r_folder);
}

bool QVFilesListCurrentFiles(QVExecContext& context, QVStringRef& r_listing)
{
    return ListCurrent(context, QVFolderEntries::Files, QVListingDetail::Names, r_listing);
}

bool QVFilesListCurrentDetailedFiles(QVExecContext& context, QVStringRef& r_listing)
{
    return ListCurrent(context, QVFolderEntries::Files, QVListingDetail::Detailed, r_listing);
}

bool QVFilesListCurrentFolders(QVExecContext& context, QVStringRef& r_listing)
{
    return ListCurrent(context, QVFolderEntries::Folders, QVListingDetail::Names, r_listing);
}

bool QVFilesListCurrentDetailedFolders(QVExecContext& context, QVStringRef& r_listing)
{
    return ListCurrent(context, QVFolderEntries::Folders, QVListingDetail::Detailed, r_listing);
}

int32_t QVFilesGetUmask(QVExecContext&)
{
    return QVServicesGetUMask();
}

void QVFilesSetUmask(QVExecContext&, int32_t mask)
{
    QVServicesSetUMask(mask);
}

QVStringRef QVFilesGetFileType(QVExecContext&)
{
    return s_file_type.Get();
}

bool QVFilesSetFileType(QVExecContext&, QVStringRef type)
{
    return s_file_type.Set(type);
}

QVStringRef QVFilesGetSerialControlString(QVExecContext&)
{
    return s_serial_control.Get();
}

bool QVFilesSetSerialControlString(QVExecContext&, QVStringRef settings)
{
    // Set also returns true when the text is unchanged, so the global below is refreshed even
    // then. That includes setting the default text, when the setting itself stores nothing.
    if (!s_serial_control.Set(settings)) return false;
    // The platform reads the engine's global when it opens a serial port.
    QVStringRef kept = static_cast<QVStringRef>(QVValueRetain(s_serial_control.Get()));
    // The global holds a reference of its own, separate from the setting's. A later Set can then
    // release its old value without leaving the global pointing at a freed string, and the
    // global's previous string has to be released here.
    if (g_properties.serial_control_string != nullptr)
        QVValueRelease(g_properties.serial_control_string);
    g_properties.serial_control_string = kept;
    return true;
}

bool QVFilesGetHideConsoleWindows(QVExecContext&)
{
    return s_hide_console_windows;
}

void QVFilesSetHideConsoleWindows(QVExecContext&, bool hide)
{
    s_hide_console_windows = hide;
}

QVStringRef QVFilesGetShellCommand(QVExecContext&)
{
    // The shell command is kept by the system services and not in a StringSetting here, so its
    // default and its storage are theirs.
    return QVServicesGetShellCommand();
}

bool QVFilesSetShellCommand(QVExecContext&, QVStringRef command)
{
    return QVServicesSetShellCommand(command);
}
