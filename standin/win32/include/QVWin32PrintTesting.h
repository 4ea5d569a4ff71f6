/* Test controls of the stand-in's print spooler, used only by tests. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the named spooler call ("StartDocW", "StartPage", "EndPage",
 * "EndDoc") fail from now on; null or empty makes none fail. */
void QVWin32SetPrinterFailure(const char* call);
/* Copies the bytes of the last document EndDoc finished (written or sent)
 * into the buffer and answers their count, however many fit. */
size_t QVWin32TakePrintedDocument(void* r_bytes, size_t size);

#ifdef __cplusplus
}
#endif
