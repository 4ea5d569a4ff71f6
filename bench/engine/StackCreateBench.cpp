// Making 4,000 stacks as "create stack" does (each a copy of the stack
// template with its first card, sent "newStack" and opened) and deleting
// them again. run_stack_create_bench.py runs it beside Python 3 making
// 4,000 objects with a card each, keeping them in a window list, and freeing
// them (goal: within three times its time). The time of one round stays in
// proportion to the number of stacks: doubling it doubles the time.

#include "QVDeletedObjectPool.h"

#include "QVDispatcher.h"
#include "QVStack.h"
#include "QVStackList.h"

#include "QVObjectCommands.h"

#include "QVExecContext.h"
#include "QVGlobals.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void CreateAndDeleteStacks(benchmark::State& state, uint32_t count)
{
    static QVDispatcher* dispatcher = [] {
        auto* made = new QVDispatcher;
        g_dispatcher = made;
        return made;
    }();
    (void)dispatcher;
    std::vector<QVStack*> made;
    made.reserve(count);
    for (auto _ : state) {
        QVExecContext context(nullptr, nullptr, nullptr);
        made.clear();
        for (uint32_t index = 0; index < count; index++) {
            QVInterfaceCreateStack(context, nullptr, nullptr, QVAttachVisibility::Keep);
            // The stack just opened is the front one.
            made.push_back(QVOpenStacks().GetNthStack(1));
        }
        for (QVStack* stack : made) {
            if (stack == nullptr) {
                state.SkipWithError("a stack was not made");
                break;
            }
            stack->Close();
            stack->DeleteStack();
        }
        if (context.HasError()) state.SkipWithError("a command failed");
        QVDeletedObjectPoolDrain();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void BM_CreateAndDeleteStacks(benchmark::State& state)
{
    CreateAndDeleteStacks(state, uint32_t(state.range(0)));
}
BENCHMARK(BM_CreateAndDeleteStacks)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
