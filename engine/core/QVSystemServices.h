// The engine's wrappers over the system-services object: creation, path
// resolution and conversion around each file operation, whole-file loading
// and saving, folder listings and the shell.
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"
#include "QVSystemInterface.h"

#include <stdint.h>
#include <string>

void QVServicesCreate();
bool QVServicesInitialize();
void QVServicesFinalize();
// The services object, or null before QVServicesCreate.
QVSystemInterface* QVServicesGet();
// Replaces the services object (tests use it); answers the previous one.
QVSystemInterface* QVServicesReplace(QVSystemInterface* services);

// The result variable as these services set it: "can't open file", "error
// reading file", "error writing file", an exit code, or cleared. It lives
// here until the script engine's own result variable takes its place.
void QVServicesSetResultCString(const char* text);
void QVServicesSetResultValue(QVValueRef value);
void QVServicesClearResult();
// Null when cleared; lent.
QVValueRef QVServicesPeekResult();

// Consulted before whole-file loads and saves; null allows disk access.
extern bool (*QVServicesDiskAccessCheck)();

void QVServicesSetErrno(int error_number);
int QVServicesGetErrno();
uint32_t QVServicesGetSystemError();
double QVServicesGetCurrentTime();
void QVServicesSetAlarm(double seconds);
void QVServicesSleep(double seconds);
bool QVServicesGetEnv(QVStringRef name, QVStringRef& r_value);
bool QVServicesSetEnv(QVStringRef name, QVStringRef value);
bool QVServicesUnsetEnv(QVStringRef name);
uint32_t QVServicesGetProcessId();
// System information, as the services object answers it.
bool QVServicesGetAddress(QVStringRef& r_address);
bool QVServicesGetMachine(QVStringRef& r_machine);
// Lent.
QVNameRef QVServicesGetProcessor();
bool QVServicesGetVersion(QVStringRef& r_version);
double QVServicesGetFreeDiskSpace();
bool QVServicesGetDrives(QVStringRef& r_drives);
bool QVServicesGetDevices(QVStringRef& r_devices);
bool QVServicesGetDnsServers(QVStringRef& r_servers);
// Scripts of other installed scripting languages; the outcome goes to the
// result.
void QVServicesDoAlternateLanguage(QVStringRef script, QVStringRef language);
bool QVServicesGetAlternateLanguages(QVStringRef& r_languages);
// One text of the user's locale settings (QVSystemInterface::GetLocaleText);
// empty when it cannot be read. Makes the services object on first use.
std::u16string QVServicesGetLocaleText(QVLocaleText item, uint32_t index = 0);
// Code-page bytes of an encoding number to UTF-16 (QVSystemInterface::
// TextConvertToUnicode), and text between two engine charsets
// (QVSystemInterface::TextConvert).
bool QVServicesTextConvertToUnicode(uint32_t encoding, const void* input, uint32_t input_length,
    void* output, uint32_t output_capacity, uint32_t& r_length);
uint32_t QVServicesTextConvert(const void* input, uint32_t input_length, void* output,
    uint32_t output_capacity, uint32_t source_charset, uint32_t destination_charset);
bool QVServicesGetTemporaryFileName(QVStringRef& r_path);
bool QVServicesPathToNative(QVStringRef path, QVStringRef& r_native);
bool QVServicesPathFromNative(QVStringRef native, QVStringRef& r_path);
bool QVServicesStartProcess(QVNameRef command, QVStringRef document, uint32_t mode, bool elevated);
void QVServicesCheckProcesses();
void QVServicesCloseProcess(uint32_t index);
bool QVServicesKillProcess(uint32_t process_id, int signal);
void QVServicesKillAllProcesses();

// The extension's time-base reset; nothing without the extension.
void QVServicesResetTimeBase();

// The registry and multimedia command strings of the Windows extension.
// Problems come back as a new error string in r_error (null on success);
// without the extension every one answers "not supported". False only when
// memory runs out or a value cannot be represented.
bool QVServicesQueryRegistry(
    QVStringRef key, QVValueRef& r_value, QVStringRef& r_type, QVStringRef& r_error);
bool QVServicesSetRegistry(QVStringRef key, QVValueRef value, uint32_t type, QVStringRef& r_error);
bool QVServicesDeleteRegistry(QVStringRef key, QVStringRef& r_error);
bool QVServicesListRegistry(QVStringRef key, QVStringRef& r_list, QVStringRef& r_error);
// r_result is the reply, or with r_error set the error's text.
bool QVServicesMultimediaCommand(QVStringRef command, QVStringRef& r_result, bool& r_error);

// Host features this platform lacks (resource forks, resources,
// inter-application events, the process type). Those with an r_error
// answer "not supported" there and true; the others put "not supported"
// into the result and answer false, except the process type, which answers
// true.
bool QVServicesGetResourceFork(QVStringRef path, QVDataRef& r_data);
bool QVServicesSetResourceFork(QVStringRef path, QVDataRef data);
bool QVServicesCopyResource(QVStringRef source, QVStringRef destination, QVStringRef type,
    QVStringRef name, QVStringRef new_type, QVStringRef new_name, QVStringRef& r_error);
bool QVServicesDeleteResource(
    QVStringRef path, QVStringRef type, QVStringRef name, QVStringRef& r_error);
bool QVServicesGetResource(QVStringRef path, QVStringRef type, QVStringRef name,
    QVValueRef& r_value, QVStringRef& r_error);
bool QVServicesGetResources(
    QVStringRef path, QVStringRef type, QVStringRef& r_list, QVStringRef& r_error);
bool QVServicesSetResource(QVStringRef path, QVStringRef type, QVStringRef id, QVStringRef name,
    QVStringRef flags, QVValueRef value, QVStringRef& r_error);
bool QVServicesSendAppleEvent(QVStringRef event_class, QVStringRef event_id, QVStringRef address,
    QVStringRef& r_reply, QVStringRef& r_error);
bool QVServicesReplyAppleEvent(QVStringRef reply, bool is_error);
bool QVServicesRequestAppleEvent(uint32_t kind, QVStringRef keyword, QVStringRef& r_value);
bool QVServicesRequestAppleEventData(QVStringRef& r_data);
bool QVServicesGetProcessType(uint32_t& r_type);
bool QVServicesSetProcessType(uint32_t type);
// Copies type and creator information after a stack file is written;
// nothing without the extension.
void QVServicesCopyFileInfo(QVStringRef from, QVStringRef to);

// Removes "." segments, folder/".." pairs and doubled slashes (a leading
// pair is kept).
bool QVUtilPathNormalize(QVStringRef path, QVStringRef& r_path);
bool QVServicesResolvePath(QVStringRef path, QVStringRef& r_path);

bool QVServicesDeleteFile(QVStringRef path);
bool QVServicesDeleteFileCString(const char* path);
bool QVServicesRenameFile(QVStringRef old_path, QVStringRef new_path);
bool QVServicesBackupFile(QVStringRef old_path, QVStringRef new_path);
bool QVServicesUnbackupFile(QVStringRef old_path, QVStringRef new_path);
bool QVServicesCreateFolder(QVStringRef path);
bool QVServicesDeleteFolder(QVStringRef path);
bool QVServicesSetCurrentFolder(QVStringRef path);
bool QVServicesFileOrFolderExists(QVStringRef path, bool folder);
bool QVServicesIsUnwritable(QVStringRef path);
bool QVServicesChangePermissions(QVStringRef path, uint16_t mode);
// The empty string when the folder cannot be found.
void QVServicesGetCurrentFolder(QVStringRef& r_path);
// Engine form of a standard folder ("temporary", "engine", "resources",
// "desktop", "documents", a folder id ...); the empty string for an unknown
// name.
bool QVServicesGetStandardFolder(QVNameRef name, QVStringRef& r_path);
// With the flag set the standard "resources" folder. Without it the folder
// (the text before the last "/") of the default stack's file name, or of its
// main stack's when the default stack has none; the whole name when it holds
// no "/"; the empty string when neither has a file name or there is no
// default stack.
bool QVServicesGetResourcesFolder(bool use_standard_folder, QVStringRef& r_path);
bool QVServicesCreateAlias(QVStringRef target, QVStringRef alias);
bool QVServicesResolveAlias(QVStringRef alias, QVStringRef& r_target);
bool QVServicesGetLongFilePath(QVStringRef path, QVStringRef& r_path);
bool QVServicesGetShortFilePath(QVStringRef path, QVStringRef& r_path);
// Sets the mask and answers the previous one.
int32_t QVServicesSetUMask(int32_t mask);
// Answers the mask, leaving it as it was.
int32_t QVServicesGetUMask();
void QVServicesLaunchDocument(QVStringRef path);
void QVServicesLaunchUrl(QVStringRef url);
bool QVServicesPoll(double seconds, int descriptor);
bool QVServicesIsInteractiveConsole(int descriptor);

// Whether a file opened for reading may be mapped into memory (when mapping
// is allowed at all).
enum class QVFileMapping : uint8_t { Off, Allowed };
// What an opened path names: a file, or a device.
enum class QVOpenTarget : uint8_t { File, Device };

// Opens an engine path through the services; null on failure.
QVByteStream* QVByteStreamOpenFile(QVStringRef path, uint32_t mode, QVFileMapping mapping,
    QVOpenTarget target, int64_t start_offset);

bool QVServicesLoadTextFile(QVStringRef path, QVStringRef& r_string);
bool QVServicesLoadBinaryFile(QVStringRef path, QVDataRef& r_data);
bool QVServicesSaveBinaryFile(QVStringRef path, QVDataRef data);
bool QVServicesSaveTextFile(QVStringRef path, QVStringRef string);

// Which entries of a folder a listing holds: its files, or its folders
// (with "..").
enum class QVFolderEntries : uint8_t { Folders, Files };
// Whether a listing holds the names alone, or a line of details for each.
enum class QVListingDetail : uint8_t { Names, Detailed };

// A null folder lists the current one. Lines are separated by line feeds.
bool QVServicesListFolder(
    QVStringRef folder, QVFolderEntries entries, QVListingDetail detail, QVStringRef& r_listing);
// Hands the start-up to another running instance of the engine that opened
// a stack of this name; true when one took it (the process then ends). The
// platform installs it; without it every start runs.
extern bool (*QVRelaunchToRunningInstance)(QVStringRef key);

// The command interpreter that the shell runs commands with ("cmd.exe"
// until it is set); lent. Setting the same text again keeps the old string.
QVStringRef QVServicesGetShellCommand();
bool QVServicesSetShellCommand(QVStringRef command);
// Done with the output as text; Failed when the command cannot be run,
// Interrupted when the abort key stopped it.
QVShellOutcome QVServicesShell(QVStringRef command, QVStringRef& r_output);

// Byte blocks between the native code page and UTF-16 (host order) or UTF-8;
// the output is freed with QVMemoryDeallocate.
bool QVUtilNativeToUTF16Bytes(
    const uint8_t* bytes, uint32_t count, uint8_t*& r_bytes, uint32_t& r_count);
bool QVUtilUTF16ToNativeBytes(
    const uint8_t* bytes, uint32_t count, uint8_t*& r_bytes, uint32_t& r_count);
bool QVUtilNativeToUTF8Bytes(
    const uint8_t* bytes, uint32_t count, uint8_t*& r_bytes, uint32_t& r_count);
bool QVUtilUTF8ToNativeBytes(
    const uint8_t* bytes, uint32_t count, uint8_t*& r_bytes, uint32_t& r_count);
bool QVUtilIsNan(double value);
