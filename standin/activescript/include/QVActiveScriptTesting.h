/* Test controls of the script engine stand-in: the limits an untrusted
 * script runs under (the heap's bytes and the milliseconds one run or call
 * may take), so that a test reaches them quickly. Zero puts a limit back to
 * its default (16 MiB, 2000 ms). */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void QVActiveScriptSetUntrustedLimits(uint64_t heap_bytes, uint32_t milliseconds);

#ifdef __cplusplus
}
#endif
