// What both engine fuzzers set up once (their libFuzzer initialiser): the foundation, the system layer,
// the predefined names, the global defaults, the engine utilities, the
// deletion pools and the system services.
#pragma once

#include "QVPlatform.h"
#include "QVDeletedObjectPool.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVSystemServices.h"

#include "QVSystem.h"
#include "QVValue.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    QVPlatformInstall();
    if (!QVFoundationInitialize() || !QVSInitialize() || !QVNamesInitialize()
        || !QVGlobalsInitializeDefaults())
        return 1;
    QVUtilInitialize();
    if (!QVDeletedObjectPoolsInitialize()) return 1;
    QVServicesCreate();
    return 0;
}
