// The JavaScript path: an environment made, run and released per text (as
// "do … as" does), a call of a kept proxy script's function with two texts
// (as httpProxyForUrl does), a native function called from the script, and
// plain script work (a recursive Fibonacci number) that
// bench/platform/run_script_bench.py times beside /usr/bin/node.

#include "QVWin32ScriptEnvironment.h"

#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

namespace {

// The caller owns the returned string and must pass it to QVValueRelease; it stays null if
// creation leaves the out parameter untouched.
QVStringRef Text(const char* text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithCString(text, &string);
    return string;
}

// The caller ends the environment with Release(). The language string is needed only for the
// create call, so it is released here.
QVScriptEnvironment* MakeEnvironment()
{
    QVStringRef language = Text("javascript");
    QVScriptEnvironment* environment = QVWin32ScriptEnvironmentCreate(language);
    QVValueRelease(language);
    return environment;
}

// Runs the script for its effect on the environment, such as the functions it defines; the result
// text is dropped.
void RunText(QVScriptEnvironment* environment, const char* script)
{
    QVStringRef text = Text(script);
    QVStringRef result = nullptr;
    environment->Run(text, result);
    QVValueRelease(result);
    QVValueRelease(text);
}

// Hands back a heap copy made by strdup, not a pointer into the arguments; with no arguments the
// copy is an empty string.
char* Echo(const char* const* arguments, uint32_t count)
{
    return strdup(count != 0 ? arguments[0] : "");
}

void EnvironmentPerText(benchmark::State& state)
{
    for (auto _ : state) {
        QVScriptEnvironment* environment = MakeEnvironment();
        RunText(environment, "var result = 6 * 7;");
        environment->Release();
    }
}
BENCHMARK(EnvironmentPerText);

void ProxyScriptCall(benchmark::State& state)
{
    QVScriptEnvironment* environment = MakeEnvironment();
    // Set before the script runs, so both its definition and the timed calls happen under the
    // restriction.
    environment->RestrictToUntrustedCode();
    RunText(environment,
        "function __FindProxyForURL(url, host) {"
        "  if (host == 'localhost' || url.indexOf('https:') == 0) return 'DIRECT';"
        "  return 'PROXY proxy.example:8080'; } var result = 1;");
    // Neither test in the script matches this host and URL, so each call evaluates both and
    // returns the PROXY text.
    const char* arguments[] = { "http://www.example.test/index.html", "www.example.test" };
    for (auto _ : state) {
        char* answer = environment->Call("__FindProxyForURL", arguments, 2);
        benchmark::DoNotOptimize(answer);
        // Call's answer is the caller's to free, once per pass.
        free(answer);
    }
    environment->Release();
}
BENCHMARK(ProxyScriptCall);

void NativeFunctionFromScript(benchmark::State& state)
{
    QVScriptEnvironment* environment = MakeEnvironment();
    environment->DefineFunction("echo", Echo);
    // With n = 1000 the loop calls echo 1000 times and adds 2 each time, returning 2000.
    RunText(environment, "function many(n) { var s = 0; for (var i = 0; i < n; i++) s += echo('ab').length; return s; } var result = 1;");
    const char* arguments[] = { "1000" };
    for (auto _ : state) {
        char* answer = environment->Call("many", arguments, 1);
        free(answer);
    }
    // Items are echo calls, not calls of many, so this factor must match the "1000" argument.
    state.SetItemsProcessed(state.iterations() * 1000);
    environment->Release();
}
BENCHMARK(NativeFunctionFromScript);

void Fibonacci25(benchmark::State& state)
{
    QVScriptEnvironment* environment = MakeEnvironment();
    // fib(25) is 75,025 and takes 242,785 calls of fib, so script calls far outweigh the single
    // entry through Call.
    RunText(environment, "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } var result = 1;");
    const char* arguments[] = { "25" };
    for (auto _ : state) {
        char* answer = environment->Call("fib", arguments, 1);
        free(answer);
    }
    environment->Release();
}
BENCHMARK(Fibonacci25)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
