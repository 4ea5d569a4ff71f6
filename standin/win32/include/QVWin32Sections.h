/* The section table of the running program, as the platform's image headers
 * give it: each section's name cut to 8 bytes (NUL-padded), its size and a
 * read-only view of its bytes. Here the program is an ELF file: the table is
 * read from /proc/self/exe's section headers, and the file is mapped
 * read-only once for the life of the process. Sections that occupy no file
 * bytes (.bss) have no view. */
#pragma once

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QV_IMAGE_SECTION {
    BYTE Name[8];
    DWORD SizeOfRawData;
    const BYTE* PointerToRawData;
} QV_IMAGE_SECTION;

/* Only the running program (a null module) is known; FALSE for any other
 * module or when the program's file cannot be read as an image. The last
 * error is then ERROR_NOT_ENOUGH_MEMORY when the file could not be mapped
 * for want of address space or the table could not be allocated. */
BOOL QVWin32GetModuleSections(HMODULE module, const QV_IMAGE_SECTION** r_sections, DWORD* r_count);

#ifdef __cplusplus
}
#endif
