// An array of a million numeric keys: "put i into A[i]" for i from 1 to a
// million, then "repeat for each key" adding every element to a total, the
// array freed as the handler's frame ends. run_array_bench.py runs the same
// program in Python 3 with a dict beside it; the goals are to be no slower
// and to use at most 1.5 times Python's memory. The "peak_rss_mb" counter is
// how much the process's peak resident size grew during the run.

#include "ScriptBenchSupport.h"

#include <sys/resource.h>

namespace {

constexpr const char* kScript = "on fillAndSum\n"
                                "  repeat with i = 1 to 1000000\n"
                                "    put i into A[i]\n"
                                "  end repeat\n"
                                "  put 0 into total\n"
                                "  repeat for each key k in A\n"
                                "    add A[k] to total\n"
                                "  end repeat\n"
                                "  return total\n"
                                "end fillAndSum\n";

// The process's peak resident size in kilobytes.
long PeakResidentKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ArrayNumericKeys(benchmark::State& state)
{
    QVScriptHandlerList list;
    if (!QVBenchCompileScript(state, kScript, list)) return;
    QVNameRef handler = QVNAME("fillAndSum");
    long peak_before = PeakResidentKilobytes();
    for (auto _ : state) {
        if (!QVBenchRunHandler(state, list, handler)) break;
    }
    state.counters["peak_rss_mb"] = double(PeakResidentKilobytes() - peak_before) / 1024.0;
}

} // namespace

BENCHMARK(BM_ArrayNumericKeys)->Iterations(1)->Unit(benchmark::kMillisecond);
