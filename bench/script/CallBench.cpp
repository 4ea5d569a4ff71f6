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

#include <string>

namespace {

constexpr int64_t kCalls = 10'000'000;

// The caller's loop makes `calls` calls of the callee.
std::string CallScript(int64_t calls)
{
    return "on caller\n"
           "  repeat with i = 1 to "
        + std::to_string(calls)
        + "\n"
          "    callee 1, 2\n"
          "  end repeat\n"
          "end caller\n"
          "on callee a, b\n"
          "  return b\n"
          "end callee\n";
}

// A short run of the same loop, for an instruction counter: its count divided
// by 100,000 is the cost of a call.
constexpr int64_t kProfiledCalls = 100'000;

void RunCallLoop(benchmark::State& state, int64_t calls)
{
    QVStringRef text = nullptr;
    QVStringCreateWithCString(CallScript(calls).c_str(), &text);
    QVScriptHandlerList list;
    bool compiled = list.Parse(nullptr, text);
    QVValueRelease(text);
    if (!compiled) {
        state.SkipWithError("the script did not compile");
        return;
    }
    for (auto _ : state) {
        QVExecContext context(nullptr, &list, nullptr);
        QVEngineCallHandler(context, QVHandlerBinding::Unbound, nullptr, nullptr, QVNAME("caller"),
            1, 1, QVOfferToHooks::No, false);
        if (context.HasError()) {
            state.SkipWithError("the calls failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

void BM_HandlerCallsHandler(benchmark::State& state)
{
    RunCallLoop(state, kCalls);
}

void BM_CallLoopForProfiling(benchmark::State& state)
{
    RunCallLoop(state, kProfiledCalls);
}

} // namespace

BENCHMARK(BM_HandlerCallsHandler)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallLoopForProfiling)->Iterations(1)->Unit(benchmark::kMillisecond);
