// The extension language's loops: a counted loop of ten million rounds, ten
// million calls of a bytecode handler with two arguments from such a loop,
// ten million additions through the arithmetic module, and the recursive
// Fibonacci function of 27 through the library's arithmetic and comparisons,
// each one iteration of a benchmark (run_extension_bench.py puts them beside
// the same programs in lua5.4 and /usr/bin/python3).

#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVScript.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

extern "C" const uint8_t kBenchModuleImage[];
extern "C" const uint32_t kBenchModuleImage_length;

namespace {

const int32_t kRounds = 10000000;

QVScriptInstanceRef g_instance = nullptr;

const int32_t kFibonacciArgument = 27;

void Run(benchmark::State& state, const char* handler, int32_t argument = kRounds)
{
    QVNumberRef rounds;
    if (!QVNumberCreateWithInteger(argument, &rounds)) abort();
    for (auto _ : state) {
        QVValueRef arguments[1] = { rounds };
        QVValueRef result = nullptr;
        if (!QVScriptCallHandlerOfInstanceByName(
                g_instance, QVNAME(handler), arguments, 1, &result)) {
            state.SkipWithError("the handler failed");
            QVErrorReset();
            break;
        }
        QVValueRelease(result);
    }
    QVValueRelease(rounds);
}

void BM_CountedLoop(benchmark::State& state)
{
    Run(state, "counted_loop");
}
BENCHMARK(BM_CountedLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HandlerCalls(benchmark::State& state)
{
    Run(state, "call_loop");
}
BENCHMARK(BM_HandlerCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AddLoop(benchmark::State& state)
{
    Run(state, "add_loop");
}
BENCHMARK(BM_AddLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Fibonacci(benchmark::State& state)
{
    Run(state, "fib", kFibonacciArgument);
}
BENCHMARK(BM_Fibonacci)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (!QVFoundationInitialize() || !QVSInitialize() || !QVScriptInitialize()) return 1;
    QVDataRef image;
    QVScriptModuleRef module;
    if (!QVDataCreateWithBytes(kBenchModuleImage, kBenchModuleImage_length, &image)
        || !QVScriptCreateModuleFromData(image, &module) || !QVScriptEnsureModuleIsUsable(module)
        || !QVScriptInstantiateModule(module, &g_instance)) {
        fprintf(stderr, "the benchmark module does not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVScriptReleaseInstance(g_instance);
    QVScriptReleaseModule(module);
    QVValueRelease(image);
    QVScriptFinalize();
    QVSFinalize();
    QVFoundationFinalize();
    return 0;
}
