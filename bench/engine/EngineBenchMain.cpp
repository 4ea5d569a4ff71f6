// Benchmarks of the engine core, run with the foundation, the names, the
// defaults, the system layer and the deletion pools set up.

#include "QVDeletedObjectPool.h"
#include "QVGlobals.h"
#include "QVParentScript.h"
#include "QVPlatform.h"
#include "QVPredefinedNames.h"

#include "QVSystem.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QVPlatformInstall();
    if (!QVFoundationInitialize() || !QVSInitialize() || !QVNamesInitialize()
        || !QVGlobalsInitializeDefaults()
        || !QVDeletedObjectPoolsInitialize())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVDeletedObjectPoolsFinalize();
    QVParentScriptFinalize();
    QVGlobalsFinalizeDefaults();
    QVNamesFinalize();
    QVSFinalize();
    QVFoundationFinalize();
    return 0;
}
