// Benchmarks of the script engine, run with the foundation initialised.

#include "QVPlatform.h"
#include "QVScriptErrorList.h"

#include "QVValue.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QVPlatformInstall();
    if (!QVFoundationInitialize()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVScriptErrorListsFinalize();
    QVFoundationFinalize();
    return 0;
}
