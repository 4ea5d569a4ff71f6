// The cost of the message path: a message to a button whose handler sits
// three owners up (group, card, stack), beside the direct call of the same
// handler.

#include "QVCard.h"
#include "QVControl.h"
#include "QVDeletedObjectPool.h"
#include "QVGroup.h"
#include "QVStack.h"

#include "QVExecContext.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

namespace {

// Times running one small handler in two ways: by sending its message to a button nested in a
// group, a card and a stack, and by calling the handler on the stack itself. Chain builds the
// objects and parses the stack's script before timing, and tears everything down when the
// benchmark returns. The difference between the two times is the cost of finding the handler along
// the path.
class BenchControl : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
};

struct Chain {
    Chain()
    {
        stack->SetParent(root);
        card->SetParent(stack);
        group->SetParent(card);
        button->SetParent(group);
        stack->SetScriptValue(QVSTR("on m\n  return 1\nend m\n"));
        // Parsed here so that the handler list already exists when DirectHandlerCall asks for it,
        // and so that parsing is not timed.
        stack->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::Always);
    }
    ~Chain()
    {
        // Goes from the button outward, so each object is scheduled before its parent; the pool is
        // drained once, after all five.
        for (QVObject* object : { static_cast<QVObject*>(button), static_cast<QVObject*>(group),
                 static_cast<QVObject*>(card), static_cast<QVObject*>(stack),
                 static_cast<QVObject*>(root) })
            object->ScheduleDeletion();
        QVDeletedObjectPoolDrain();
    }
    BenchControl* root = new BenchControl;
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;
    QVGroup* group = new QVGroup;
    BenchControl* button = new BenchControl;
};

void MessageThreeOwnersUp(benchmark::State& state)
{
    Chain chain;
    QVNameRef name = QVNAME("m");
    // An untimed trial call. If it fails, SkipWithError keeps the loop below from running, so no
    // return is needed.
    if (chain.button->Message(name, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Sent,
            QVMessageDelivery::Normal)
        != kQVExecStatusNormal)
        state.SkipWithError("the handler was not reached");
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.button->Message(name, nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Sent, QVMessageDelivery::Normal));
}
BENCHMARK(MessageThreeOwnersUp)->Iterations(1000000);

void DirectHandlerCall(benchmark::State& state)
{
    Chain chain;
    QVScriptHandler* handler = nullptr;
    // The list is tested for null before it is searched. The lookup happens once, outside the
    // loop, so the loop times execution alone; the handler stays usable because chain lives until
    // the function returns.
    if (chain.stack->GetHandlerList() == nullptr
        || chain.stack->GetHandlerList()->FindHandler(kQVHandlerKindMessage, QVNAME("m"), handler)
            != kQVExecStatusNormal) {
        state.SkipWithError("no handler");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.stack->ExecuteHandler(handler, nullptr));
}
BENCHMARK(DirectHandlerCall)->Iterations(1000000);

} // namespace
