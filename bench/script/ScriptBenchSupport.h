// What the script benchmarks share: compiling a script into a handler list
// and running one of its handlers as a top-level call.
#pragma once

#include "QVEngineExec.h"
#include "QVExecContext.h"
#include "QVScriptHandlerList.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

// Compiles the script into the list; false, with the benchmark skipped, when
// it does not compile.
inline bool QVBenchCompileScript(
    benchmark::State& state, const char* script, QVScriptHandlerList& r_list)
{
    QVStringRef text = nullptr;
    bool compiled = QVStringCreateWithCString(script, &text) && r_list.Parse(nullptr, text);
    if (text != nullptr) QVValueRelease(text);
    if (!compiled) state.SkipWithError("the script did not compile");
    return compiled;
}

// Runs the handler of that name once with the parameters (null for none);
// false, with the benchmark skipped, when it fails.
inline bool QVBenchRunHandler(benchmark::State& state, QVScriptHandlerList& list,
    QVNameRef name, QVParameter* parameters = nullptr)
{
    QVExecContext context(nullptr, &list, nullptr);
    QVEngineCallHandler(context, QVHandlerBinding::Unbound, nullptr, parameters, name, 1, 1,
        QVOfferToHooks::No, false);
    if (!context.HasError()) return true;
    state.SkipWithError("the handler failed");
    return false;
}

// Compiles the script and runs its handler "caller" once an iteration, with
// `items` items an iteration.
inline void QVBenchRunCaller(benchmark::State& state, const char* script, int64_t items)
{
    QVScriptHandlerList list;
    if (!QVBenchCompileScript(state, script, list)) return;
    QVNameRef caller = QVNAME("caller");
    for (auto _ : state) {
        if (!QVBenchRunHandler(state, list, caller)) return;
    }
    state.SetItemsProcessed(state.iterations() * items);
}
