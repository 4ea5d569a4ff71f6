// The system services of the Windows platform layer.
#pragma once

#include "QVSystemInterface.h"

class QVWindowsSystemInterface final : public QVSystemInterface, public QVSystemInterfaceExtension {
public:
    bool Initialize() override;
    void Finalize() override;
    QVSystemInterfaceExtension* QueryInterface(int32_t identifier) override;

    // The extension, in QVWindowsRegistry.cpp.
    bool MultimediaCommand(QVStringRef command, QVStringRef& r_result, bool& r_error) override;
    bool QueryRegistry(
        QVStringRef key, QVValueRef& r_value, QVStringRef& r_type, QVStringRef& r_error) override;
    bool SetRegistry(
        QVStringRef key, QVValueRef value, uint32_t type, QVStringRef& r_error) override;
    bool DeleteRegistry(QVStringRef key, QVStringRef& r_error) override;
    bool ListRegistry(QVStringRef key, QVStringRef& r_list, QVStringRef& r_error) override;
    void ResetTimeBase() override;

    void SetErrno(int error_number) override { m_errno = error_number; }
    int GetErrno() override { return m_errno; }
    uint32_t GetSystemError() override;
    double GetCurrentTime() override;
    void Alarm(double seconds) override;
    void Sleep(double seconds) override;
    uint32_t GetProcessId() override;

    // The machine queries, conversions and scripting languages, in
    // QVWindowsMachine.cpp.
    bool GetVersion(QVStringRef& r_version) override;
    QVNameRef GetProcessor() override;
    bool GetMachine(QVStringRef& r_machine) override;
    bool GetAddress(QVStringRef& r_address) override;
    double GetFreeDiskSpace() override;
    bool GetDevices(QVStringRef& r_devices) override;
    bool GetDrives(QVStringRef& r_drives) override;
    bool GetDnsServers(QVStringRef& r_servers) override;
    uint32_t TextConvert(const void* input, uint32_t input_length, void* output,
        uint32_t output_capacity, uint32_t source_charset, uint32_t destination_charset) override;
    bool TextConvertToUnicode(uint32_t encoding, const void* input, uint32_t input_length,
        void* output, uint32_t output_capacity, uint32_t& r_length) override;
    void DoAlternateLanguage(QVStringRef script, QVStringRef language) override;
    bool GetAlternateLanguages(QVStringRef& r_languages) override;
    bool GetLocaleText(QVLocaleText item, uint32_t index, QVStringRef& r_text) override;

    bool GetEnv(QVStringRef name, QVStringRef& r_value) override;
    bool SetEnv(QVStringRef name, QVStringRef value) override;

    bool PathToNative(QVStringRef path, QVStringRef& r_native) override;
    bool AbsolutePathToNative(QVStringRef path, QVStringRef& r_native) override;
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
    // The shell parts, in QVWindowsShell.cpp.
    int32_t UMask(int32_t mask) override;
    bool GetStandardFolder(QVNameRef name, QVStringRef& r_native) override;
    bool LongFilePath(QVStringRef native, QVStringRef& r_native) override;
    bool ShortFilePath(QVStringRef native, QVStringRef& r_native) override;
    bool CreateAlias(QVStringRef target_native, QVStringRef alias_native) override;
    bool ResolveAlias(QVStringRef alias_native, QVStringRef& r_target) override;
    void LaunchDocument(QVStringRef document) override;
    void LaunchUrl(QVStringRef url) override;
    bool Poll(double seconds, int descriptor) override;
    bool IsInteractiveConsole(int descriptor) override;
    bool ListFolderEntries(
        QVStringRef native_folder, QVSystemFolderEntryCallback callback, void* context) override;

    QVShellOutcome Shell(QVStringRef command, QVDataRef& r_output, int& r_exit_code) override;
    bool StartProcess(
        QVNameRef command, QVStringRef document, uint32_t mode, bool elevated) override;
    void CheckProcesses() override;
    void CloseProcess(uint32_t index) override;
    bool KillProcess(uint32_t process_id, int signal) override;
    void KillAllProcesses() override;

private:
    int m_errno = 0;
    unsigned m_alarm_timer = 0;
};

// Starts the socket layer on first use; false, with "can't find a usable
// winsock.dll" in the result, when it cannot start. Sets the error number
// to 0.
bool QVWindowsSocketsInitialize();

// The system version that Initialize read: the major version in bits 8-15,
// the minor in bits 0-7 (6.2 is 0x0602).
extern uint32_t QVWindowsOSVersion;

// Registry type names as scripts write them: a name gives its type (an
// unknown or null name gives REG_SZ); a type gives its first name, or null.
uint32_t QVWindowsRegistryTypeFromName(QVStringRef name);
QVStringRef QVWindowsRegistryTypeToName(uint32_t type);
