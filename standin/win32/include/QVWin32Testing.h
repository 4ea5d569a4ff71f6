/* Test controls of the Windows stand-in, used only by tests. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Maps the drive letter (A-Z, either case) to a POSIX folder; null restores "/". */
void QVWin32SetDriveRoot(char drive, const char* folder);
/* Replaces the command line that GetCommandLineW answers; null restores the
 * process's own. */
void QVWin32SetCommandLine(const char16_t* command_line);
/* Maps a POSIX errno value to the platform error code that the stand-in sets. */
unsigned QVWin32ErrorFromErrno(int error_number);

#ifdef __cplusplus
}
#endif
