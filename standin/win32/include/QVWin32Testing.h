/* Test controls of the Windows stand-in, used only by tests. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Maps the drive letter (A-Z, either case) to a POSIX folder; null restores "/". */
void QVWin32SetDriveRoot(char drive, const char* folder);
/* Maps the drives the text names, "X=folder" entries separated by ";" (the
 * form of QV_WIN32_DRIVE_ROOTS, which is read once before the first path). */
void QVWin32LoadDriveRoots(const char* roots);
/* Replaces the command line that GetCommandLineW answers; null restores the
 * process's own. */
void QVWin32SetCommandLine(const char16_t* command_line);
/* Maps a POSIX errno value to the platform error code that the stand-in sets. */
unsigned QVWin32ErrorFromErrno(int error_number);
/* Keeps the registry in this file; null restores the default place
 * (QV_WIN32_REGISTRY, else $HOME/.local/share/qv-win32/registry). */
void QVWin32SetRegistryFile(const char* path);
/* Makes ShellExecuteW call the hook with the verb and file and answer its
 * value, launching nothing; null restores the stand-in's own behaviour. */
void QVWin32SetShellOpenHook(intptr_t (*hook)(const char16_t* verb, const char16_t* file));

/* Makes GetVersionExA report this version (6.2 by default). */
void QVWin32SetVersion(unsigned major, unsigned minor);
/* Reads the DNS servers of GetNetworkParams from this file; null restores
 * /etc/resolv.conf. */
void QVWin32SetResolverFile(const char* path);
/* Makes GetAdaptersInfo list these adapters instead of the host's
 * interfaces: lines of "name address" (an adapter's further addresses are
 * further lines with its name); null restores the host's interfaces. */
void QVWin32SetAdapters(const char* lines);
/* Makes the device path "\\.\name" (any case) open the POSIX device at the
 * path (a pseudo-terminal in tests); a null path removes the name. */
void QVWin32SetDevice(const char* name, const char* path);
/* Makes the "ROOT" certificate store read this PEM file or every file of
 * this folder; null restores the system's certificates. */
void QVWin32SetRootStore(const char* path);

#ifdef __cplusplus
}
#endif
