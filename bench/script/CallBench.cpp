// Handler calls: a command handler calls another command handler with two
// arguments, ten million times, through the full call path (argument
// evaluation, binding, a fresh frame of parameters and locals, "return" and
// the result). run_call_bench.py runs the same loop in Python 3 beside it;
// the goal is to be no slower.

#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVStatement.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int64_t kCalls = 10'000'000;

constexpr const char* kScript = "on caller\n"
                                "  callee 1, 2\n"
                                "end caller\n"
                                "on callee a, b\n"
                                "  return b\n"
                                "end callee\n";

// The call statement of the caller, run with the caller's context as a
// statement loop would.
void BM_HandlerCallsHandler(benchmark::State& state)
{
    QVStringRef text = nullptr;
    QVStringCreateWithCString(kScript, &text);
    QVScriptHandlerList list;
    if (!list.Parse(nullptr, text)) {
        state.SkipWithError("the script did not compile");
        QVValueRelease(text);
        return;
    }
    QVValueRelease(text);
    QVScriptHandler* caller = nullptr;
    list.FindHandler(QVScriptHandler::kCommand, QVNAME("caller"), caller);
    QVStatement* call = caller != nullptr ? caller->GetStatements() : nullptr;
    if (call == nullptr) {
        state.SkipWithError("no call statement");
        return;
    }
    QVExecContext context(nullptr, &list, caller);
    for (auto _ : state) {
        for (int64_t index = 0; index < kCalls; index++) {
            call->Exec(context);
            if (context.HasError()) {
                state.SkipWithError("the call failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

} // namespace

BENCHMARK(BM_HandlerCallsHandler)->Iterations(1)->Unit(benchmark::kMillisecond);
