// What every fuzzer that runs the engine sets up once, from its libFuzzer
// initialiser: the installed layers, the foundation, the system layer, the
// predefined names, the global defaults, the engine utilities, the deletion
// pools and the system services.
#pragma once

#include "QVPlatform.h"
#include "QVDeletedObjectPool.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVSystemServices.h"

#include "QVSystem.h"
#include "QVValue.h"

// True when everything started.
inline bool QVFuzzEngineStart()
{
    QVPlatformInstall();
    if (!QVFoundationInitialize() || !QVSInitialize() || !QVNamesInitialize()
        || !QVGlobalsInitializeDefaults())
        return false;
    QVUtilInitialize();
    if (!QVDeletedObjectPoolsInitialize()) return false;
    QVServicesCreate();
    return true;
}
