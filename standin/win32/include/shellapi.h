/* The shell's command-line splitter. */
#pragma once

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Splits a command line by the platform's standard rules; the array is one
 * LocalAlloc'd block that LocalFree releases. */
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR command_line, int* r_count);

#ifdef __cplusplus
}
#endif
