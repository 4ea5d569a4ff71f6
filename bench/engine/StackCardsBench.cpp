// A stack's cards: 10,000 cards found by id through the stack's id cache
// beside the same lookups in a standard hash map (goal: within twice its
// time), and going to the next card 10,000 times with four empty handlers
// per step (closeCard, preOpenCard and openCard of the stack and openControl
// of a group on every card). run_stack_cards_bench.py runs Python 3 calling
// four empty functions per step beside it; the goal is to be no slower.

#include "QVCard.h"
#include "QVControl.h"
#include "QVDeletedObjectPool.h"
#include "QVGroup.h"
#include "QVStack.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kCardCount = 10000;
constexpr uint32_t kSteps = 10000;

class BenchRoot : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
};

void SetScript(QVObject& object, const char* text)
{
    QVStringRef script = nullptr;
    if (!QVStringCreateWithCString(text, &script)) return;
    object.SetScriptValue(script);
    QVValueRelease(script);
    object.ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::Always);
}

struct CardStack {
    BenchRoot* root = new BenchRoot;
    QVStack* stack = new QVStack;
    std::vector<QVCard*> cards;
    std::vector<uint32_t> lookups;

    explicit CardStack(bool with_group)
    {
        stack->SetParent(root);
        stack->SetNameFromCString("Bench");
        QVGroup* group = nullptr;
        if (with_group) {
            group = new QVGroup;
            group->SetIdValue(stack->NewObjectId());
            group->SetParent(stack);
            group->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
            stack->AddControl(group);
            SetScript(*group, "on openControl\nend openControl\n");
        }
        for (uint32_t index = 0; index < kCardCount; index++) {
            auto* card = new QVCard;
            card->SetIdValue(stack->NewObjectId());
            stack->AppendCard(card);
            if (group != nullptr) card->AppendReference(group->GetId());
            cards.push_back(card);
            lookups.push_back(card->GetId());
        }
        std::shuffle(lookups.begin(), lookups.end(), std::mt19937(1234));
    }
    ~CardStack()
    {
        stack->Close();
        delete stack;
        delete root;
        QVDeletedObjectPoolDrain();
    }
    CardStack(const CardStack&) = delete;
    CardStack& operator=(const CardStack&) = delete;
};

void BM_CardLookupByIdCache(benchmark::State& state)
{
    CardStack cards(false);
    // The first lookup of each card enters it in the cache.
    for (uint32_t id : cards.lookups)
        benchmark::DoNotOptimize(cards.stack->FindCardById(id));
    for (auto _ : state)
        for (uint32_t id : cards.lookups)
            benchmark::DoNotOptimize(cards.stack->FindCardById(id));
    state.SetItemsProcessed(state.iterations() * kCardCount);
}
BENCHMARK(BM_CardLookupByIdCache)->Unit(benchmark::kMicrosecond);

void BM_CardLookupUnorderedMap(benchmark::State& state)
{
    CardStack cards(false);
    std::unordered_map<uint32_t, QVCard*> map;
    for (QVCard* card : cards.cards)
        map.emplace(card->GetId(), card);
    for (auto _ : state)
        for (uint32_t id : cards.lookups)
            benchmark::DoNotOptimize(map.find(id)->second);
    state.SetItemsProcessed(state.iterations() * kCardCount);
}
BENCHMARK(BM_CardLookupUnorderedMap)->Unit(benchmark::kMicrosecond);

// Opens the stack of cards with the group's openControl and the stack's
// three card handlers; false when it did not open.
bool OpenWithCardHandlers(CardStack& cards)
{
    SetScript(*cards.stack,
        "on closeCard\nend closeCard\non preOpenCard\nend preOpenCard\n"
        "on openCard\nend openCard\n");
    return cards.stack->OpenInMode(cards.stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0)
        == 1;
}

// Goes to the next card kSteps times, the moves made as the flags say.
void GoRound(QVStack& stack, uint32_t move_flags)
{
    for (uint32_t step = 0; step < kSteps; step++) {
        QVCard* next = static_cast<QVCard*>(stack.GetCurrentCard()->GetNext());
        stack.SetCurrentCard(next, move_flags);
    }
}

// Goes to the next card kSteps times with four empty handlers a step, the
// moves made as the flags say.
void GoToNextCards(benchmark::State& state, uint32_t move_flags)
{
    CardStack cards(true);
    if (!OpenWithCardHandlers(cards)) {
        state.SkipWithError("the stack did not open");
        return;
    }
    for (auto _ : state)
        GoRound(*cards.stack, move_flags);
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_GoToNextCard(benchmark::State& state)
{
    GoToNextCards(state, kQVCardMovePlain);
}
BENCHMARK(BM_GoToNextCard)->Unit(benchmark::kMillisecond);

// The same steps recorded in the recent cards, as "go next" records them:
// past its 32 entries the history takes each card without an allocation.
void BM_RecordedGoToNextCard(benchmark::State& state)
{
    GoToNextCards(state, kQVCardMoveRecord);
}
BENCHMARK(BM_RecordedGoToNextCard)->Unit(benchmark::kMillisecond);

// A round of cards that were shown before, out of line so that a profile
// can collect it alone (--toggle-collect='*ProfiledRound*').
__attribute__((noinline)) void ProfiledRound(QVStack& stack)
{
    GoRound(stack, kQVCardMovePlain);
}

// One round of the cards shown before, as every round after the first of
// the timed benchmark goes: the first round, outside the profiled one,
// visits each card for the first time (each then takes the stack's size).
void BM_GoToNextCardForProfiling(benchmark::State& state)
{
    CardStack cards(true);
    if (!OpenWithCardHandlers(cards)) {
        state.SkipWithError("the stack did not open");
        return;
    }
    GoRound(*cards.stack, kQVCardMovePlain);
    for (auto _ : state)
        ProfiledRound(*cards.stack);
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_GoToNextCardForProfiling)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
