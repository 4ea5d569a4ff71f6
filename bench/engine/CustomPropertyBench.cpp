// A custom property of "me" set and read a million times from a script loop:
// each set and each get goes through the property node, the object's
// "setprop" and "getprop" messages (no handler takes them) and its default
// property set. run_custom_property_bench.py runs the same loop with
// Python 3's setattr and getattr on an object beside it; the goal is to be
// within five times its time.

#include "QVControl.h"
#include "QVDeletedObjectPool.h"
#include "QVStack.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int64_t kRounds = 1'000'000;

class BenchRoot : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
};

std::string LoopScript(int64_t rounds)
{
    return "on caller\n"
           "  repeat with i = 1 to "
        + std::to_string(rounds)
        + "\n"
          "    set the cCount of me to i\n"
          "    put the cCount of me into x\n"
          "  end repeat\n"
          "  if x is not "
        + std::to_string(rounds)
        + " then breakTheBenchmark\n"
          "end caller\n";
}

void BM_CustomPropertySetAndGet(benchmark::State& state)
{
    auto* root = new BenchRoot;
    auto* stack = new QVStack;
    stack->SetParent(root);
    QVStringRef script = nullptr;
    if (!QVStringCreateWithCString(LoopScript(kRounds).c_str(), &script)) {
        state.SkipWithError("no memory for the script");
        return;
    }
    stack->SetScriptValue(script);
    QVValueRelease(script);
    stack->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::Always);
    QVNameRef caller = QVNAME("caller");
    for (auto _ : state) {
        if (stack->Message(caller, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Sent,
                QVMessageDelivery::Normal)
            != kQVExecStatusNormal) {
            state.SkipWithError("the loop failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRounds * 2);
    stack->ScheduleDeletion();
    root->ScheduleDeletion();
    QVDeletedObjectPoolDrain();
}

} // namespace

BENCHMARK(BM_CustomPropertySetAndGet)->Iterations(1)->Unit(benchmark::kMillisecond);
