// Expression evaluation from a script "repeat" loop: ten million evaluations
// of an arithmetic-and-comparison expression over the loop variable and a
// local ("(i * 3 + x) mod 7 < 3 and i div 2 >= x - 1"), its truth put into
// a local each pass. run_expression_bench.py runs the same loop in Python 3
// beside it; the goal is to be no slower.

#include "ScriptBenchSupport.h"

#include <string>

namespace {

constexpr int64_t kEvaluations = 10'000'000;
// A short run of the same loop, for an instruction counter.
constexpr int64_t kProfiledEvaluations = 100'000;

std::string ExpressionScript(int64_t evaluations)
{
    return "on caller\n"
           "  put 5 into x\n"
           "  repeat with i = 1 to "
        + std::to_string(evaluations)
        + "\n"
          "    put (i * 3 + x) mod 7 < 3 and i div 2 >= x - 1 into y\n"
          "  end repeat\n"
          "end caller\n";
}

void RunLoop(benchmark::State& state, int64_t evaluations)
{
    QVScriptHandlerList list;
    std::string script = ExpressionScript(evaluations);
    if (!QVBenchCompileScript(state, script.c_str(), list)) return;
    QVNameRef caller = QVNAME("caller");
    for (auto _ : state) {
        if (!QVBenchRunHandler(state, list, caller)) return;
    }
    state.SetItemsProcessed(state.iterations() * evaluations);
}

void BM_ArithmeticComparisonExpression(benchmark::State& state)
{
    RunLoop(state, kEvaluations);
}

void BM_ExpressionLoopForProfiling(benchmark::State& state)
{
    RunLoop(state, kProfiledEvaluations);
}

} // namespace

BENCHMARK(BM_ArithmeticComparisonExpression)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpressionLoopForProfiling)->Iterations(1)->Unit(benchmark::kMillisecond);
