// The dispatch statement: a handler that dispatches "ping" with a parameter
// to another card 100,000 times (the target's reference resolved and the
// parameter evaluated each time), which run_dispatch_bench.py runs beside
// Python 3 calling a method found through getattr as often (goal: within
// three times its time).

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVScriptErrorList.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

namespace {

// A stack "S" of two cards: the second handles "ping", the stack's handler
// "run" dispatches to it.
struct DispatchFixture {
    QVDispatcher* dispatcher { new QVDispatcher };
    QVStack* stack { new QVStack };
};

DispatchFixture& Fixture()
{
    static DispatchFixture fixture = [] {
        DispatchFixture made;
        g_dispatcher = made.dispatcher;
        made.stack->SetParent(made.dispatcher);
        made.stack->SetNameFromCString("S");
        QVCard* first = nullptr;
        for (uint32_t index = 0; index < 2; index++) {
            auto* card = new QVCard;
            card->SetIdValue(made.stack->NewObjectId());
            card->SetParent(made.stack);
            made.stack->AppendCard(card);
            if (first == nullptr) first = card;
            if (index == 1)
                card->SetScriptValue(QVSTR("on ping pValue\n  put pValue into tLast\nend ping\n"));
        }
        made.stack->SetCurrentCard(first);
        made.stack->SetScriptValue(QVSTR("on run\n  repeat with i = 1 to 100000\n"
                                         "    dispatch \"ping\" to card 2 with i\n"
                                         "  end repeat\n  return it\nend run\n"));
        g_defaultStack = QVObjectHandle(made.stack);
        return made;
    }();
    return fixture;
}

void BM_DispatchToAnotherCard(benchmark::State& state)
{
    DispatchFixture& fixture = Fixture();
    QVNameRef run = QVNAME("run");
    for (auto _ : state) {
        QVExecStatus status = fixture.stack->Message(run, nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Event, QVMessageDelivery::Normal);
        if (status != kQVExecStatusNormal) {
            state.SkipWithError("the dispatch loop failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
    QVExecutionErrors().Clear();
}
BENCHMARK(BM_DispatchToAnotherCard)->Unit(benchmark::kMillisecond);

} // namespace
