// The engine's wrappers over the system-services object: creation, path
// resolution and conversion around each file operation, whole-file loading
// and saving, folder listings and the shell.
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"
#include "QVSystemInterface.h"

#include <stdint.h>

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
extern double QVServicesInfinity;

void QVServicesSetErrno(int error_number);
int QVServicesGetErrno();
uint32_t QVServicesGetSystemError();
double QVServicesGetCurrentTime();
void QVServicesSleep(double seconds);
bool QVServicesGetEnv(QVStringRef name, QVStringRef& r_value);
bool QVServicesSetEnv(QVStringRef name, QVStringRef value);
bool QVServicesUnsetEnv(QVStringRef name);
uint32_t QVServicesGetProcessId();
bool QVServicesGetTemporaryFileName(QVStringRef& r_path);
bool QVServicesPathToNative(QVStringRef path, QVStringRef& r_native);
bool QVServicesPathFromNative(QVStringRef native, QVStringRef& r_path);
bool QVServicesStartProcess(QVNameRef command, QVStringRef document, uint32_t mode, bool elevated);
void QVServicesCheckProcesses();
void QVServicesCloseProcess(uint32_t index);
bool QVServicesKillProcess(uint32_t process_id, int signal);
void QVServicesKillAllProcesses();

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

// Opens an engine path through the services; null on failure.
QVByteStream* QVByteStreamOpenFile(
    QVStringRef path, uint32_t mode, bool allow_mapping, bool is_device, int64_t start_offset);

bool QVServicesLoadTextFile(QVStringRef path, QVStringRef& r_string);
bool QVServicesLoadBinaryFile(QVStringRef path, QVDataRef& r_data);
bool QVServicesSaveBinaryFile(QVStringRef path, QVDataRef data);
bool QVServicesSaveTextFile(QVStringRef path, QVStringRef string);

// A null folder lists the current one. Lines are separated by line feeds.
bool QVServicesListFolder(
    QVStringRef folder, bool list_files, bool detailed, QVStringRef& r_listing);
// Answers 0 with the output as text, or 2 when the command cannot be run.
uint32_t QVServicesShell(QVStringRef command, QVStringRef& r_output);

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
