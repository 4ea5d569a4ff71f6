// Object commands: creating 1,000 groups on a card and deleting them again
// by id, as "create group" and "delete group id N" do (each new group gets
// its id, its "new" messages and its long id in "it"; each deletion its
// "delete" messages and its place in the undo list).
// run_object_commands_bench.py runs it beside Python 3 making 1,000 objects
// in a dict by id and dropping them (goal: within ten times its time).

#include "QVDeletedObjectPool.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVDispatcher.h"
#include "QVStack.h"

#include "QVObjectCommands.h"

#include "QVExecContext.h"
#include "QVGlobals.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr uint32_t kGroups = 1'000;

// A stack "S" with one card, open as a running script's stack is.
struct CommandFixture {
    QVDispatcher* dispatcher { new QVDispatcher };
    QVStack* stack { new QVStack };
    bool open { false };
};

CommandFixture& Commands()
{
    static CommandFixture fixture = [] {
        CommandFixture made;
        g_dispatcher = made.dispatcher;
        made.stack->SetParent(made.dispatcher);
        made.stack->SetNameFromCString("S");
        made.stack->EnsureCard();
        made.open = made.stack->OpenInMode(made.stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0) == 1;
        return made;
    }();
    return fixture;
}

void BM_CreateAndDeleteGroups(benchmark::State& state)
{
    CommandFixture& fixture = Commands();
    if (!fixture.open) {
        state.SkipWithError("the stack did not open");
        return;
    }
    g_defaultStack = QVObjectHandle(fixture.stack);
    QVCard* card = fixture.stack->GetCurrentCard();
    std::vector<QVObjectAndPart> made;
    made.reserve(kGroups);
    for (auto _ : state) {
        QVExecContext context(fixture.stack, nullptr, nullptr);
        made.clear();
        for (uint32_t index = 0; index < kGroups; index++) {
            QVInterfaceCreateControl(context, nullptr, kQVObjectTypeGroup, card, QVAttachVisibility::Keep);
            // The newest control is the last of the stack's ring.
            QVListNode* controls = fixture.stack->ControlsRing();
            made.push_back({ controls != nullptr ? static_cast<QVObject*>(static_cast<QVControl*>(controls->GetPrev())) : nullptr,
                card->GetId() });
        }
        for (QVObjectAndPart& group : made) {
            if (group.object == nullptr) {
                state.SkipWithError("a group was not made");
                break;
            }
            QVInterfaceDeleteObjects(context, &group, 1);
        }
        if (context.HasError()) state.SkipWithError("a command failed");
        QVObjectCommandsFinalize();
        QVDeletedObjectPoolDrain();
    }
    state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_CreateAndDeleteGroups)->Unit(benchmark::kMillisecond);

} // namespace
