// What every fuzzer that runs the engine sets up once, from its libFuzzer
// initialiser: the installed layers, the foundation, the system layer, the
// predefined names, the global defaults, the engine utilities, the deletion
// pools and the system services.
// One allocation, and what all live blocks hold together, are bounded far
// below libFuzzer's memory limit: a request beyond either fails as out of
// memory, the engine's own error path, instead of being reported as a
// finding. A script may legally ask for a 2 GB text (a chunk padded far past
// the end), or for several of a few hundred megabytes; the sandbox answers
// them as a small machine would.
#pragma once

#include "QVPlatform.h"
#include "QVDeletedObjectPool.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVSystemServices.h"

#include "QVFoundationTesting.h"
#include "QVSystem.h"
#include "QVValue.h"

// The largest one allocation a fuzzed input may make.
inline constexpr size_t kQVFuzzLargestRequest = size_t { 256 } << 20;
// What the live blocks of the engine's allocator may hold together.
inline constexpr size_t kQVFuzzLiveBytes = size_t { 512 } << 20;

// True when everything started.
inline bool QVFuzzEngineStart()
{
    QVMemoryTestLimitRequests(kQVFuzzLargestRequest);
    QVMemoryTestLimitLiveBytes(kQVFuzzLiveBytes);
    QVPlatformInstall();
    if (!QVFoundationInitialize() || !QVSInitialize() || !QVNamesInitialize()
        || !QVGlobalsInitializeDefaults())
        return false;
    QVUtilInitialize();
    if (!QVDeletedObjectPoolsInitialize()) return false;
    QVServicesCreate();
    return true;
}
