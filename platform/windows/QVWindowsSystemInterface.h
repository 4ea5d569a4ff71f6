// The system services of the Windows platform layer.
#pragma once

#include "QVSystemInterface.h"

class QVWindowsSystemInterface final : public QVSystemInterface {
public:
    bool Initialize() override;
    void Finalize() override;

    void SetErrno(int error_number) override { m_errno = error_number; }
    int GetErrno() override { return m_errno; }
    uint32_t GetSystemError() override;
    double GetCurrentTime() override;
    void Sleep(double seconds) override;
    uint32_t GetProcessId() override;

    bool GetEnv(QVStringRef name, QVStringRef& r_value) override;
    bool SetEnv(QVStringRef name, QVStringRef value) override;

    bool PathToNative(QVStringRef path, QVStringRef& r_native) override;
    bool PathFromNative(QVStringRef native, QVStringRef& r_path) override;
    bool ResolvePath(QVStringRef native, QVStringRef& r_resolved) override;
    bool GetTemporaryFileName(QVStringRef& r_native) override;

    QVByteStream* OpenFile(QVStringRef native, uint32_t mode, bool map) override;
    QVByteStream* OpenDevice(QVStringRef native, uint32_t mode) override;
    bool DeleteFile(QVStringRef native) override;
    bool RenameFileOrFolder(QVStringRef old_native, QVStringRef new_native) override;
    bool BackupFile(QVStringRef old_native, QVStringRef new_native) override;
    bool UnbackupFile(QVStringRef old_native, QVStringRef new_native) override;
    bool CreateFolder(QVStringRef native) override;
    bool DeleteFolder(QVStringRef native) override;
    bool SetCurrentFolder(QVStringRef native) override;
    bool GetCurrentFolder(QVStringRef& r_native) override;
    bool FileExists(QVStringRef native) override;
    bool FolderExists(QVStringRef native) override;
    bool FileIsUnwritable(QVStringRef native) override;
    bool ChangePermissions(QVStringRef native, uint16_t mode) override;
    bool ListFolderEntries(
        QVStringRef native_folder, QVSystemFolderEntryCallback callback, void* context) override;

    bool Shell(QVStringRef command, QVDataRef& r_output, int& r_exit_code) override;
    bool StartProcess(
        QVNameRef command, QVStringRef document, uint32_t mode, bool elevated) override;
    void CheckProcesses() override;
    void CloseProcess(uint32_t index) override;
    bool KillProcess(uint32_t process_id, int signal) override;
    void KillAllProcesses() override;

private:
    int m_errno = 0;
};
