// Benchmarks of the engine core, run with the foundation, the names, the
// defaults and the deletion pools set up.

#include "QVDeletedObjectPool.h"
#include "QVGlobals.h"
#include "QVParentScript.h"
#include "QVPlatform.h"
#include "QVPredefinedNames.h"

#include "QVValue.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QVPlatformInstall();
    if (!QVFoundationInitialize() || !QVNamesInitialize() || !QVGlobalsInitializeDefaults()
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
    QVFoundationFinalize();
    return 0;
}
