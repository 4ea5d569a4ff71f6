// Object references: resolving "button id N of group id G of card id C of
// stack S" 100,000 times (the chunk parsed once, resolved step by step each
// time), which run_object_ref_bench.py runs beside Python 3 walking the same
// path through nested dicts (goal: within three times its time); and
// loading a stack of 1,000 groups nested in chains beside a raw read of its
// bytes (goal: within five times the raw read).

#include "StackFileLoadTiming.h"

#include "QVStackFile.h"
#include "QVSystemServices.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVDispatcher.h"
#include "QVGroup.h"
#include "QVStack.h"

#include "QVChunk.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVScriptPoint.h"

#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t kResolutions = 100'000;

class BenchButton : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
};

// A stack "S" of ten cards; the last card shows ten groups, each holding
// ten buttons; the reference names the last button of the last group.
struct ReferenceFixture {
    QVDispatcher* dispatcher { new QVDispatcher };
    QVStack* stack { new QVStack };
    std::string reference;
};

ReferenceFixture& References()
{
    static ReferenceFixture fixture = [] {
        ReferenceFixture made;
        g_dispatcher = made.dispatcher;
        made.stack->SetParent(made.dispatcher);
        made.stack->SetNameFromCString("S");
        QVCard* card = nullptr;
        for (uint32_t index = 0; index < 10; index++) {
            card = new QVCard;
            card->SetIdValue(made.stack->NewObjectId());
            card->SetParent(made.stack);
            made.stack->AppendCard(card);
        }
        QVGroup* group = nullptr;
        QVControl* button = nullptr;
        for (uint32_t index = 0; index < 10; index++) {
            group = new QVGroup;
            group->SetIdValue(made.stack->NewObjectId());
            group->SetParent(made.stack);
            for (uint32_t child = 0; child < 10; child++) {
                button = new BenchButton;
                button->SetIdValue(made.stack->NewObjectId());
                button->SetParent(group);
                button->AppendTo(group->ChildrenRing());
            }
            made.stack->AddControl(group);
            card->AppendReference(group->GetId());
        }
        made.stack->SetCurrentCard(card);
        g_defaultStack = QVObjectHandle(made.stack);
        made.reference = "button id " + std::to_string(button->GetId()) + " of group id "
            + std::to_string(group->GetId()) + " of card id " + std::to_string(card->GetId())
            + " of stack \"S\"";
        return made;
    }();
    return fixture;
}

void BM_ResolveNestedReference(benchmark::State& state)
{
    ReferenceFixture& fixture = References();
    QVStringRef text = nullptr;
    if (!QVStringCreateWithCString(fixture.reference.c_str(), &text)) {
        state.SkipWithError("no memory for the reference");
        return;
    }
    QVExecContext context(fixture.stack, nullptr, nullptr);
    QVScriptPoint point(context, text);
    QVChunk chunk;
    if (chunk.Parse(point, kQVParseFormPlain) != kQVParseNormal) {
        QVValueRelease(text);
        state.SkipWithError("the reference does not parse");
        return;
    }
    for (auto _ : state) {
        for (int64_t round = 0; round < kResolutions; round++) {
            QVObject* object = nullptr;
            uint32_t part = 0;
            if (!chunk.ResolveObject(context, object, part) || object == nullptr) {
                state.SkipWithError("the reference does not resolve");
                break;
            }
            benchmark::DoNotOptimize(object);
        }
    }
    state.SetItemsProcessed(state.iterations() * kResolutions);
    QVValueRelease(text);
}
BENCHMARK(BM_ResolveNestedReference)->Iterations(1)->Unit(benchmark::kMillisecond);

// 1,000 groups in ten chains of a hundred, each group inside the one before
// it, on one card.
constexpr uint32_t kChains = 10;
constexpr uint32_t kChainLength = 100;

struct GroupsFixture {
    std::string path;
    QVStringRef path_string { nullptr };
    std::vector<char> bytes;
};

GroupsFixture& Groups()
{
    static GroupsFixture fixture = [] {
        QVServicesCreate();
        GroupsFixture made;
        char pattern[] = "/tmp/qvgroupbenchXXXXXX";
        int descriptor = mkstemp(pattern);
        if (descriptor >= 0) close(descriptor);
        made.path = pattern;
        QVStringCreateWithCString(made.path.c_str(), &made.path_string);
        auto* stack = new QVStack;
        stack->SetNameFromCString("Groups");
        auto* card = new QVCard;
        card->SetIdValue(stack->NewObjectId());
        stack->AppendCard(card);
        for (uint32_t chain = 0; chain < kChains; chain++) {
            auto* top = new QVGroup;
            top->SetIdValue(stack->NewObjectId());
            top->SetParent(stack);
            QVGroup* outer = top;
            for (uint32_t depth = 1; depth < kChainLength; depth++) {
                auto* inner = new QVGroup;
                inner->SetIdValue(stack->NewObjectId());
                inner->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
                inner->SetParent(outer);
                inner->AppendTo(outer->ChildrenRing());
                outer = inner;
            }
            stack->AddControl(top);
            card->AppendReference(top->GetId());
        }
        QVStackFileWrite(stack, made.path_string, 8100);
        delete stack;
        FILE* file = fopen(made.path.c_str(), "rb");
        if (file != nullptr) {
            fseek(file, 0, SEEK_END);
            made.bytes.resize(size_t(ftell(file)));
            fclose(file);
        }
        return made;
    }();
    static const bool cleanup_registered
        = atexit([] { unlink(Groups().path.c_str()); }) == 0;
    (void)cleanup_registered;
    return fixture;
}

void BM_LoadNestedGroups(benchmark::State& state)
{
    GroupsFixture& fixture = Groups();
    for (auto _ : state) {
        QVStack* stack = TimedStackFileLoad(state, fixture.path_string);
        if (stack == nullptr) state.SkipWithError("load failed");
        delete stack;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
// Timed by the steady clock around the load alone (StackFileLoadTiming.h).
BENCHMARK(BM_LoadNestedGroups)->UseManualTime()->Unit(benchmark::kMicrosecond);
// One load alone, to count its instructions (callgrind, collecting in
// QVStackFileLoad).
BENCHMARK(BM_LoadNestedGroups)
    ->Name("BM_LoadNestedGroupsForProfiling")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The load with the stack's deletion, both timed.
void BM_LoadAndDeleteNestedGroups(benchmark::State& state)
{
    GroupsFixture& fixture = Groups();
    for (auto _ : state)
        if (!StackFileLoadAndDelete(fixture.path_string)) state.SkipWithError("load failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(BM_LoadAndDeleteNestedGroups)->Unit(benchmark::kMicrosecond);

void BM_RawReadNestedGroups(benchmark::State& state)
{
    GroupsFixture& fixture = Groups();
    std::vector<char> buffer(fixture.bytes.size());
    for (auto _ : state) {
        FILE* file = fopen(fixture.path.c_str(), "rb");
        size_t read = file != nullptr ? fread(buffer.data(), 1, buffer.size(), file) : 0;
        if (file != nullptr) fclose(file);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(BM_RawReadNestedGroups)->Unit(benchmark::kMicrosecond);

} // namespace
