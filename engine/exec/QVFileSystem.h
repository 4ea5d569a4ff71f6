// The built-in library's file-system, registry and system queries: the
// operations that act on paths rather than on open channels (delete,
// rename, create folders and aliases, existence tests, listings), the path
// and system queries, the shell, the registry and launching programs,
// documents and URLs. Each takes the execution context first, tests its
// security category, calls one system service and reports through the
// context: a message into "the result", or an execution error.
#pragma once

#include "QVErrorNumbers.h"
#include "QVExecContext.h"

#include "QVSystemServices.h"

#include "QVBase.h"

#include <stdint.h>

// The registry's value types, by their codes.
enum QVRegistryValueType : uint32_t {
    kQVRegistryTypeNone = 0,
    kQVRegistryTypeString = 1,
    kQVRegistryTypeExpandString = 2,
    kQVRegistryTypeBinary = 3,
    kQVRegistryTypeDword = 4,
    kQVRegistryTypeDwordBigEndian = 5,
    kQVRegistryTypeLink = 6,
    kQVRegistryTypeMultiString = 7,
    kQVRegistryTypeResourceList = 8,
    kQVRegistryTypeQword = 11,
};

// The type a name stands for (caseless); a null or unknown name is a string.
QVRegistryValueType QVRegistryTypeFromName(QVStringRef name);

// "delete file": closes a channel open on that path first. A folder is
// removed only when it is empty. "can't delete that file" on failure.
void QVFilesExecDelete(QVExecContext& context, QVStringRef path);
// "can't rename file" on failure (an existing target makes it fail).
void QVFilesExecRename(QVExecContext& context, QVStringRef old_path, QVStringRef new_path);
// One folder level; "can't create that directory" on failure.
void QVFilesExecCreateFolder(QVExecContext& context, QVStringRef path);
// A link at the alias path to the target; "can't create that alias".
void QVFilesExecCreateAlias(QVExecContext& context, QVStringRef alias_path, QVStringRef target);

// "there is a file" and "there is a folder": an empty path is neither.
bool QVFilesExistsFile(QVExecContext& context, QVStringRef path, bool& r_exists);
bool QVFilesExistsFolder(QVExecContext& context, QVStringRef path, bool& r_exists);
bool QVFilesNotExistsFile(QVExecContext& context, QVStringRef path, bool& r_missing);
bool QVFilesNotExistsFolder(QVExecContext& context, QVStringRef path, bool& r_missing);
// "there is a process": one the engine opened by that name and that still
// runs (ended ones are dropped first). Error 681 when "process" is
// restricted.
bool QVFilesExistsProcess(QVExecContext& context, QVStringRef name, bool& r_exists);
bool QVFilesNotExistsProcess(QVExecContext& context, QVStringRef name, bool& r_missing);

// "files" and "folders" of a folder (null: the current one). A folder that
// cannot be listed gives the empty string; false only for error 679.
bool QVFilesListFolder(QVExecContext& context, QVStringRef folder, QVFolderEntries entries,
    QVListingDetail detail, QVStringRef& r_listing);
// "specialfolderpath": "folder not found" in the result when there is no
// such folder or the system cannot give it (the value is then empty).
bool QVFilesSpecialFolderPath(QVExecContext& context, QVStringRef name, QVStringRef& r_path);
// "longfilepath" and "shortfilepath": "can't get" and the empty string on
// failure.
bool QVFilesLongFilePath(QVExecContext& context, QVStringRef path, QVStringRef& r_path);
bool QVFilesShortFilePath(QVExecContext& context, QVStringRef path, QVStringRef& r_path);
// "aliasreference": the link's target, the result cleared; "can't get" and
// the empty string when it is no link.
bool QVFilesAliasReference(QVExecContext& context, QVStringRef alias_path, QVStringRef& r_target);
// "tempname": a new file's name in the user's temporary folder; the file
// exists (empty) so that no one else can take the name.
bool QVFilesTempName(QVExecContext& context, QVStringRef& r_path);
double QVFilesDiskSpace(QVExecContext& context);
// "drives" and "drivernames": false (status 0) when the system fails.
bool QVFilesDrives(QVExecContext& context, QVStringRef& r_drives);
bool QVFilesDriverNames(QVExecContext& context, QVStringRef& r_names);
uint32_t QVFilesProcessId(QVExecContext& context);

// "shell": the command's output with line endings made line feeds; its exit
// code into the result unless 0. Errors 541 (process restricted) and 539
// (cannot run), each with the command as hint.
bool QVFilesShell(QVExecContext& context, QVStringRef command, QVStringRef& r_output);

// The registry. Query and list need "registryRead", set and delete
// "registryWrite" (error 682 else); problems go into the result as text.
// The query's value is a string or data value; r_type (when asked for) is
// the type's name, empty for an empty value.
bool QVRegistryQuery(QVExecContext& context, QVStringRef key, QVValueRef& r_value);
bool QVRegistryQueryWithType(
    QVExecContext& context, QVStringRef key, QVValueRef& r_value, QVStringRef& r_type);
// r_done is false when the platform reported a problem (its text is the
// result).
bool QVRegistrySet(QVExecContext& context, QVStringRef key, QVValueRef value, bool& r_done);
bool QVRegistrySetWithType(QVExecContext& context, QVStringRef key, QVValueRef value,
    QVStringRef type_name, bool& r_done);
bool QVRegistryDelete(QVExecContext& context, QVStringRef key, bool& r_done);
bool QVRegistryList(QVExecContext& context, QVStringRef key, QVStringRef& r_list);

// "launch" (a program with an optional document, a document with its
// program, a URL) is in QVFileCommands.h, beside the process table it uses.

// The resource functions: this platform has no resources. Each tests "disk"
// (679), answers the empty string and puts "not supported" into the result.
bool QVResourcesCopy(QVExecContext& context, QVStringRef& r_value);
bool QVResourcesDelete(QVExecContext& context, QVStringRef& r_value);
bool QVResourcesGet(QVExecContext& context, QVStringRef& r_value);
bool QVResourcesList(QVExecContext& context, QVStringRef& r_value);
bool QVResourcesSet(QVExecContext& context, QVStringRef& r_value);

// The engine-wide file and process properties. The folder getters test
// "disk" (679); a failure without a number is false with no error recorded.
bool QVFilesGetDefaultFolder(QVExecContext& context, QVStringRef& r_folder);
// "can't open directory" when the folder cannot be made current.
void QVFilesSetDefaultFolder(QVExecContext& context, QVStringRef folder);
// The standard folders of those names; the result is cleared.
bool QVFilesGetEngineFolder(QVExecContext& context, QVStringRef& r_folder);
bool QVFilesGetHomeFolder(QVExecContext& context, QVStringRef& r_folder);
bool QVFilesGetDocumentsFolder(QVExecContext& context, QVStringRef& r_folder);
bool QVFilesGetDesktopFolder(QVExecContext& context, QVStringRef& r_folder);
bool QVFilesGetTemporaryFolder(QVExecContext& context, QVStringRef& r_folder);
// The current folder's listings; false when it cannot be listed.
bool QVFilesListCurrentFiles(QVExecContext& context, QVStringRef& r_listing);
bool QVFilesListCurrentDetailedFiles(QVExecContext& context, QVStringRef& r_listing);
bool QVFilesListCurrentFolders(QVExecContext& context, QVStringRef& r_listing);
bool QVFilesListCurrentDetailedFolders(QVExecContext& context, QVStringRef& r_listing);
// The file-creation mask (read without changing it).
int32_t QVFilesGetUmask(QVExecContext& context);
void QVFilesSetUmask(QVExecContext& context, int32_t mask);
// "filetype" ("ttxtTEXT"), "serialcontrolstring" ("baud=9600 parity=N
// data=8 stop=1"), "hideconsolewindows" (false) and "shellcommand"
// ("cmd.exe"). The getters lend the string; setting the same text again
// keeps the old one.
QVStringRef QVFilesGetFileType(QVExecContext& context);
bool QVFilesSetFileType(QVExecContext& context, QVStringRef type);
QVStringRef QVFilesGetSerialControlString(QVExecContext& context);
bool QVFilesSetSerialControlString(QVExecContext& context, QVStringRef settings);
bool QVFilesGetHideConsoleWindows(QVExecContext& context);
void QVFilesSetHideConsoleWindows(QVExecContext& context, bool hide);
QVStringRef QVFilesGetShellCommand(QVExecContext& context);
bool QVFilesSetShellCommand(QVExecContext& context, QVStringRef command);
