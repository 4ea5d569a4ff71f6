/* The C run-time's bridge from system file handles to C library files. */
#pragma once

#include "windows.h"

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_BINARY 0x8000

/* Gives the handle's file to the C run-time: the descriptor answered owns it
 * and closing the descriptor (or its C library file) closes the file; the
 * handle itself is no longer valid afterwards. -1 on failure. */
int _open_osfhandle(intptr_t handle, int flags);
FILE* _fdopen(int descriptor, const char* mode);
int _fileno(FILE* file);
/* Flushes the descriptor's file to the disk. */
int _commit(int descriptor);
int _close(int descriptor);
/* The file-creation mask; answers the previous one. */
int _umask(int mask);
int _isatty(int descriptor);

#ifdef __cplusplus
}
#endif
