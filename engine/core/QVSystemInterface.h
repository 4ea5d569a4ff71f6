// The system-services interface: the one object through which the engine
// reaches files, folders, processes, the environment and path conversion.
// Paths passed to it are native; the free functions of QVSystemServices.h
// resolve and convert engine paths around each call.
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"

#include <stdint.h>

struct QVOpenFileEntry;

// Open modes of files.
enum : uint32_t {
    kQVOpenModeRead = 0,
    kQVOpenModeWrite = 1,
    kQVOpenModeUpdate = 2,
    kQVOpenModeAppend = 3,
};

// Open modes of processes.
enum : uint32_t {
    kQVProcessModeRead = 0,
    kQVProcessModeWrite = 1,
    kQVProcessModeUpdate = 2,
    kQVProcessModeNeutral = 3,
};

// One entry of a folder listing; the name is lent for the callback's time.
struct QVSystemFolderEntry {
    QVStringRef name;
    bool is_folder;
    int64_t data_size;
    int64_t creation_time; // seconds since 1970
    int64_t modification_time;
    int64_t access_time;
    uint32_t permissions; // POSIX-style bits, 0777 at most
};
// Answers false to stop the listing.
typedef bool (*QVSystemFolderEntryCallback)(void* context, const QVSystemFolderEntry& entry);

class QVSystemInterface {
public:
    virtual ~QVSystemInterface() = default;

    virtual bool Initialize() = 0;
    virtual void Finalize() = 0;

    virtual void SetErrno(int error_number) = 0;
    virtual int GetErrno() = 0;
    virtual uint32_t GetSystemError() = 0;
    virtual double GetCurrentTime() = 0;
    virtual void Sleep(double seconds) = 0;
    virtual uint32_t GetProcessId() = 0;

    // A missing variable answers false.
    virtual bool GetEnv(QVStringRef name, QVStringRef& r_value) = 0;
    // A null value removes the variable.
    virtual bool SetEnv(QVStringRef name, QVStringRef value) = 0;

    virtual bool PathToNative(QVStringRef path, QVStringRef& r_native) = 0;
    virtual bool PathFromNative(QVStringRef native, QVStringRef& r_path) = 0;
    // An absolute native path; relative paths count from the current folder.
    virtual bool ResolvePath(QVStringRef native, QVStringRef& r_resolved) = 0;
    virtual bool GetTemporaryFileName(QVStringRef& r_native) = 0;

    virtual QVByteStream* OpenFile(QVStringRef native, uint32_t mode, bool map) = 0;
    virtual QVByteStream* OpenDevice(QVStringRef native, uint32_t mode) = 0;
    virtual bool DeleteFile(QVStringRef native) = 0;
    virtual bool RenameFileOrFolder(QVStringRef old_native, QVStringRef new_native) = 0;
    virtual bool BackupFile(QVStringRef old_native, QVStringRef new_native) = 0;
    virtual bool UnbackupFile(QVStringRef old_native, QVStringRef new_native) = 0;
    virtual bool CreateFolder(QVStringRef native) = 0;
    virtual bool DeleteFolder(QVStringRef native) = 0;
    virtual bool SetCurrentFolder(QVStringRef native) = 0;
    virtual bool GetCurrentFolder(QVStringRef& r_native) = 0;
    virtual bool FileExists(QVStringRef native) = 0;
    virtual bool FolderExists(QVStringRef native) = 0;
    virtual bool FileIsUnwritable(QVStringRef native) = 0;
    virtual bool ChangePermissions(QVStringRef native, uint16_t mode) = 0;
    virtual bool ListFolderEntries(
        QVStringRef native_folder, QVSystemFolderEntryCallback callback, void* context)
        = 0;

    // Runs the command through the command interpreter ("/C"), collecting
    // everything it writes and its exit code. False when it cannot be run.
    virtual bool Shell(QVStringRef command, QVDataRef& r_output, int& r_exit_code) = 0;
    // Starts a process with pipes for the mode and adds it to the open-process table.
    virtual bool StartProcess(QVNameRef command, QVStringRef document, uint32_t mode, bool elevated)
        = 0;
    // Clears the process id of every ended process whose output pipe is empty.
    virtual void CheckProcesses() = 0;
    virtual void CloseProcess(uint32_t index) = 0;
    virtual bool KillProcess(uint32_t process_id, int signal) = 0;
    virtual void KillAllProcesses() = 0;
};

// The platform's services object; defined by the platform layer.
QVSystemInterface* QVCreateSystemInterface();
