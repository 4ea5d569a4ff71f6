// Handler calls: a command handler calls another command handler with two
// arguments ten million times from a script "repeat" loop, through the full
// call path (argument evaluation, binding, a fresh frame of parameters and
// locals, "return" and the result). run_call_bench.py runs the same loop in
// Python 3 beside it; the goal is to be no slower.

#include "QVEngineExec.h"
#include "QVExecContext.h"
#include "QVScriptHandlerList.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int64_t kCalls = 10'000'000;

constexpr const char* kScript = "on caller\n"
                                "  repeat with i = 1 to 10000000\n"
                                "    callee 1, 2\n"
                                "  end repeat\n"
                                "end caller\n"
                                "on callee a, b\n"
                                "  return b\n"
                                "end callee\n";

void BM_HandlerCallsHandler(benchmark::State& state)
{
    QVStringRef text = nullptr;
    QVStringCreateWithCString(kScript, &text);
    QVScriptHandlerList list;
    bool compiled = list.Parse(nullptr, text);
    QVValueRelease(text);
    if (!compiled) {
        state.SkipWithError("the script did not compile");
        return;
    }
    for (auto _ : state) {
        QVExecContext context(nullptr, &list, nullptr);
        QVEngineCallHandler(
            context, false, nullptr, nullptr, QVNAME("caller"), 1, 1, false, false);
        if (context.HasError()) {
            state.SkipWithError("the calls failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

} // namespace

BENCHMARK(BM_HandlerCallsHandler)->Iterations(1)->Unit(benchmark::kMillisecond);
