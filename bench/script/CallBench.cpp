// Handler calls through the full call path (argument evaluation, binding, a
// fresh frame of parameters and locals, "return" and the result), from a
// script "repeat" loop: ten million calls of a command handler with two
// arguments, ten million calls of a function handler with two arguments, and
// the recursive fib(27) through a function handler (635,621 calls).
// run_call_bench.py runs the same programs in Python 3 beside them; the goal
// is to be no slower.

#include "ScriptBenchSupport.h"

#include <string>

namespace {

constexpr int64_t kCalls = 10'000'000;
constexpr int64_t kFibArgument = 27;

// Short runs of the same programs, for an instruction counter: the count
// divided by the calls made is the cost of a call.
constexpr int64_t kProfiledCalls = 100'000;
constexpr int64_t kProfiledFibArgument = 20;

// The caller's loop makes `calls` calls of the command callee.
std::string CommandScript(int64_t calls)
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

// The caller's loop makes `calls` calls of the function callee.
std::string FunctionScript(int64_t calls)
{
    return "on caller\n"
           "  repeat with i = 1 to "
        + std::to_string(calls)
        + "\n"
          "    put callee(1, 2) into x\n"
          "  end repeat\n"
          "end caller\n"
          "function callee a, b\n"
          "  return b\n"
          "end callee\n";
}

// The caller computes fib(argument) recursively.
std::string FibScript(int64_t argument)
{
    return "on caller\n"
           "  put fib("
        + std::to_string(argument)
        + ") into x\n"
          "end caller\n"
          "function fib n\n"
          "  if n < 2 then return n\n"
          "  return fib(n - 1) + fib(n - 2)\n"
          "end fib\n";
}

// The calls fib(argument) makes of fib, the first included.
int64_t FibCalls(int64_t argument)
{
    int64_t previous = 0;
    int64_t current = 1;
    for (int64_t index = 0; index <= argument; index++) {
        int64_t next = previous + current;
        previous = current;
        current = next;
    }
    return 2 * previous - 1;
}

void RunCaller(benchmark::State& state, const std::string& script, int64_t calls)
{
    QVScriptHandlerList list;
    if (!QVBenchCompileScript(state, script.c_str(), list)) return;
    QVNameRef caller = QVNAME("caller");
    for (auto _ : state) {
        if (!QVBenchRunHandler(state, list, caller)) return;
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

void BM_HandlerCallsHandler(benchmark::State& state)
{
    RunCaller(state, CommandScript(kCalls), kCalls);
}

void BM_HandlerCallsFunction(benchmark::State& state)
{
    RunCaller(state, FunctionScript(kCalls), kCalls);
}

void BM_RecursiveFib(benchmark::State& state)
{
    RunCaller(state, FibScript(kFibArgument), FibCalls(kFibArgument));
}

void BM_CallLoopForProfiling(benchmark::State& state)
{
    RunCaller(state, CommandScript(kProfiledCalls), kProfiledCalls);
}

void BM_FunctionLoopForProfiling(benchmark::State& state)
{
    RunCaller(state, FunctionScript(kProfiledCalls), kProfiledCalls);
}

void BM_FibForProfiling(benchmark::State& state)
{
    RunCaller(state, FibScript(kProfiledFibArgument), FibCalls(kProfiledFibArgument));
}

} // namespace

BENCHMARK(BM_HandlerCallsHandler)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandlerCallsFunction)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecursiveFib)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallLoopForProfiling)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunctionLoopForProfiling)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FibForProfiling)->Iterations(1)->Unit(benchmark::kMillisecond);
