// Benchmarks of name uniquing: creating a million distinct names (the table
// doubling as it fills), finding them again by exact and by caseless string,
// and releasing them (the table halving as it empties).

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t kNameCount = 1000000;

// The strings "Name 0" ... in the given letter case, made once outside timing.
std::vector<QVStringRef> MakeStrings(uint32_t count, bool upper)
{
    std::vector<QVStringRef> strings;
    strings.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        char text[32];
        int length = std::snprintf(text, sizeof text, upper ? "NAME %u" : "Name %u", i);
        QVStringRef string;
        if (!QVStringCreateWithNativeChars(text, uint32_t(length), &string))
            break;
        strings.push_back(string);
    }
    return strings;
}

template<typename Ref> void ReleaseAll(std::vector<Ref>& values)
{
    for (QVValueRef value : values)
        QVValueRelease(value);
    values.clear();
}

std::vector<QVValueRef> CreateNames(const std::vector<QVStringRef>& strings)
{
    std::vector<QVValueRef> names;
    names.reserve(strings.size());
    for (QVStringRef string : strings) {
        QVNameRef name;
        if (QVNameCreate(string, &name))
            names.push_back(name);
    }
    return names;
}

// Creating a million new names, then releasing them.
void BM_NameCreateDistinct(benchmark::State& state)
{
    std::vector<QVStringRef> strings = MakeStrings(kNameCount, false);
    for (auto _ : state) {
        std::vector<QVValueRef> names = CreateNames(strings);
        benchmark::DoNotOptimize(names.data());
        state.PauseTiming();
        ReleaseAll(names);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNameCount);
    ReleaseAll(strings);
}
BENCHMARK(BM_NameCreateDistinct)->Unit(benchmark::kMillisecond);

// Looking up a million existing names by their exact strings (strings that
// are equal but not the names' own, so each lookup compares text).
void BM_NameCreateExisting(benchmark::State& state)
{
    std::vector<QVStringRef> strings = MakeStrings(kNameCount, false);
    std::vector<QVValueRef> held = CreateNames(strings);
    std::vector<QVStringRef> probes = MakeStrings(kNameCount, false);
    for (auto _ : state) {
        for (QVStringRef probe : probes) {
            QVNameRef name;
            if (QVNameCreate(probe, &name))
                QVValueRelease(name);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNameCount);
    ReleaseAll(held);
    ReleaseAll(strings);
    ReleaseAll(probes);
}
BENCHMARK(BM_NameCreateExisting)->Unit(benchmark::kMillisecond);

// Creating a second member for each of a million classes: the class is found
// caselessly, then a new name joins it after its key.
void BM_NameCreateCaselessVariant(benchmark::State& state)
{
    std::vector<QVStringRef> strings = MakeStrings(kNameCount, false);
    std::vector<QVValueRef> held = CreateNames(strings);
    std::vector<QVStringRef> variants = MakeStrings(kNameCount, true);
    for (auto _ : state) {
        std::vector<QVValueRef> names = CreateNames(variants);
        benchmark::DoNotOptimize(names.data());
        state.PauseTiming();
        ReleaseAll(names);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNameCount);
    ReleaseAll(held);
    ReleaseAll(strings);
    ReleaseAll(variants);
}
BENCHMARK(BM_NameCreateCaselessVariant)->Unit(benchmark::kMillisecond);

// Releasing a million names, each the last of its class.
void BM_NameReleaseDistinct(benchmark::State& state)
{
    std::vector<QVStringRef> strings = MakeStrings(kNameCount, false);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QVValueRef> names = CreateNames(strings);
        state.ResumeTiming();
        ReleaseAll(names);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNameCount);
    ReleaseAll(strings);
}
BENCHMARK(BM_NameReleaseDistinct)->Unit(benchmark::kMillisecond);

// Comparing names caselessly is a comparison of keys.
void BM_NameIsEqualToCaseless(benchmark::State& state)
{
    QVNameRef lower = QVNAME("Compared");
    QVNameRef upper = QVNAME("COMPARED");
    for (auto _ : state)
        benchmark::DoNotOptimize(QVNameIsEqualToCaseless(lower, upper));
}
BENCHMARK(BM_NameIsEqualToCaseless);

} // namespace
