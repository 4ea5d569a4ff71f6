// Benchmarks of the foundation, run with the library initialised.

#include "QVValue.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (!QVFoundationInitialize())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVFoundationFinalize();
    return 0;
}
