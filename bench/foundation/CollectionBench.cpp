// Benchmarks of the collections: storing and fetching a million caseless keys
// in an array beside std::unordered_map with a caseless hash on the same keys,
// and sorting a proper list of a million numbers beside std::sort.

#include "QVArray.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Times the library's arrays and proper lists against the standard containers on equal data. The
// array and the map are filled with the same million keys and then looked up by the same keys in
// capitals, so a hit depends on caseless matching. The sorts each start from the same
// pseudo-random numbers, put into a new list or vector for every round. Building and freeing that
// is not under test is done before the loop or with the clock paused.
constexpr uint32_t kKeyCount = 1000000;

// The key texts "Key 0" ... in mixed or upper case.
std::vector<std::string> KeyTexts(bool upper)
{
    std::vector<std::string> texts;
    texts.reserve(kKeyCount);
    for (uint32_t i = 0; i < kKeyCount; ++i) {
        char text[32];
        // Both forms of a key differ in case alone, as "Key 7" and "KEY 7" do. The longest has 10
        // characters, well within the buffer.
        std::snprintf(text, sizeof text, upper ? "KEY %u" : "Key %u", i);
        texts.emplace_back(text);
    }
    return texts;
}

// The names of the key texts, made once: a script keeps its names, so the
// lookups below start from names as they would in the engine.
const std::vector<QVNameRef>& Names(bool upper)
{
    static std::vector<QVNameRef> names[2];
    // The flag picks the slot: false is 0 for mixed case, true is 1 for upper case.
    std::vector<QVNameRef>& result = names[upper];
    // Each slot is filled on its first use. The names stay referenced by the static vectors, so
    // callers must not release them.
    if (result.empty()) {
        for (const std::string& text : KeyTexts(upper)) {
            QVNameRef name;
            if (!QVNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &name)) break;
            result.push_back(name);
        }
    }
    return result;
}

// ASCII folding, the cheapest caseless rule, so that the baseline is fast.
unsigned char Fold(unsigned char c)
{
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). Digits, spaces and bytes outside A to Z
    // pass unchanged.
    return c >= 'A' && c <= 'Z' ? c | 0x20 : c;
}

// An FNV-1a hash over the folded bytes, with the product wrapping at 32 bits. It must fold as
// CaselessEqual does, because the map finds a key only if equal keys have equal hashes.
struct CaselessHash {
    size_t operator()(const std::string& text) const
    {
        uint32_t hash = 0x811C9DC5u;
        for (unsigned char c : text) {
            hash ^= Fold(c);
            hash *= 16777619u;
        }
        return hash;
    }
};

struct CaselessEqual {
    bool operator()(const std::string& left, const std::string& right) const
    {
        // The lengths are compared first because std::equal takes just the start of the right-hand
        // range and would read past the end of a shorter string.
        return left.size() == right.size()
            && std::equal(left.begin(), left.end(), right.begin(),
                [](unsigned char a, unsigned char b) { return Fold(a) == Fold(b); });
    }
};

using CaselessMap = std::unordered_map<std::string, QVValueRef, CaselessHash, CaselessEqual>;

// Returns null if the array cannot be made; otherwise the caller owns it and must release it.
QVArrayRef FilledArray(const std::vector<QVNameRef>& keys)
{
    QVArrayRef array;
    if (!QVArrayCreateMutable(&array)) return nullptr;
    for (QVNameRef key : keys)
        QVArrayStoreValue(array, false, key, kQVTrue);
    return array;
}

void BM_ArrayStoreCaseless(benchmark::State& state)
{
    const std::vector<QVNameRef>& keys = Names(false);
    for (auto _ : state) {
        // Each round starts from an empty array, so the cost of growing it is included.
        QVArrayRef array = FilledArray(keys);
        benchmark::DoNotOptimize(array);
        // The clock is stopped so that freeing a million entries does not count as storing them.
        state.PauseTiming();
        QVValueRelease(array);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_ArrayStoreCaseless)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapStoreCaseless(benchmark::State& state)
{
    std::vector<std::string> keys = KeyTexts(false);
    for (auto _ : state) {
        CaselessMap map;
        for (const std::string& key : keys)
            map[key] = kQVTrue;
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        // Assigning an empty map frees the entries while the clock is paused; left to the end of
        // the scope, that would be timed.
        map = CaselessMap();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_UnorderedMapStoreCaseless)->Unit(benchmark::kMillisecond);

void BM_ArrayFetchCaseless(benchmark::State& state)
{
    QVArrayRef array = FilledArray(Names(false));
    const std::vector<QVNameRef>& upper = Names(true);
    for (auto _ : state) {
        uint32_t found = 0;
        for (QVNameRef key : upper) {
            QVValueRef value;
            // Adds 1 for a hit and 0 for a miss. The sum is handed to DoNotOptimize so that the
            // lookups cannot be dropped as unused.
            found += QVArrayFetchValue(array, false, key, &value);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * upper.size());
    QVValueRelease(array);
}
BENCHMARK(BM_ArrayFetchCaseless)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapFetchCaseless(benchmark::State& state)
{
    CaselessMap map;
    for (const std::string& key : KeyTexts(false))
        map[key] = kQVTrue;
    // Made before the loop, so that the formatting of a million strings is not timed.
    std::vector<std::string> upper = KeyTexts(true);
    for (auto _ : state) {
        uint32_t found = 0;
        for (const std::string& key : upper)
            found += map.find(key) != map.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * upper.size());
}
BENCHMARK(BM_UnorderedMapFetchCaseless)->Unit(benchmark::kMillisecond);

// A million numbers in a fixed pseudo-random order.
std::vector<QVValueRef> Numbers()
{
    std::vector<QVValueRef> numbers;
    numbers.reserve(kKeyCount);
    uint32_t seed = 2463534242u;
    for (uint32_t i = 0; i < kKeyCount; ++i) {
        // A xorshift step, which gives the same sequence in every run. The seed must not be zero,
        // since zero would stay zero. The values do not repeat within a million steps, so the
        // sorts meet no equal numbers.
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        QVNumberRef number;
        if (!QVNumberCreateWithReal(double(seed) / 7.0, &number)) break;
        numbers.push_back(number);
    }
    return numbers;
}

// Gets pointers to the elements, as a qsort comparison does, and so reads each number through one
// more step than CompareNumbersStable, which is handed the elements themselves.
int CompareNumbers(const void* left, const void* right)
{
    return QVNumberCompareTo(
        *static_cast<const QVNumberRef*>(left), *static_cast<const QVNumberRef*>(right));
}

int CompareNumbersStable(void*, QVValueRef left, QVValueRef right)
{
    return QVNumberCompareTo(static_cast<QVNumberRef>(left), static_cast<QVNumberRef>(right));
}

template<typename Sort> void SortProperList(benchmark::State& state, Sort sort)
{
    std::vector<QVValueRef> numbers = Numbers();
    for (auto _ : state) {
        state.PauseTiming();
        // Sorting works in place, so each round needs a new unsorted list; otherwise later rounds
        // would time the sorting of sorted data.
        QVProperListRef list;
        QVProperListCreateMutable(&list);
        QVProperListPushElementsOntoBack(list, numbers.data(), uint32_t(numbers.size()));
        state.ResumeTiming();
        sort(list);
        state.PauseTiming();
        QVValueRelease(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * numbers.size());
    // Numbers hands its references to the caller, so they are released here after the last round.
    for (QVValueRef number : numbers)
        QVValueRelease(number);
}

void BM_ProperListSort(benchmark::State& state)
{
    SortProperList(
        state, [](QVProperListRef list) { QVProperListSort(list, false, CompareNumbers); });
}
BENCHMARK(BM_ProperListSort)->Unit(benchmark::kMillisecond);

void BM_ProperListStableSort(benchmark::State& state)
{
    SortProperList(state, [](QVProperListRef list) {
        QVProperListStableSort(list, false, CompareNumbersStable, nullptr);
    });
}
BENCHMARK(BM_ProperListStableSort)->Unit(benchmark::kMillisecond);

// std::sort over the same number values with the same comparison.
void BM_StdSortNumbers(benchmark::State& state)
{
    std::vector<QVValueRef> numbers = Numbers();
    for (auto _ : state) {
        state.PauseTiming();
        // This copies the handles and takes no new references, so the copy needs no releases of
        // its own.
        std::vector<QVValueRef> work = numbers;
        state.ResumeTiming();
        // std::sort needs a strict less-than, so the three-way result is tested against zero;
        // equal numbers then give false both ways round.
        std::sort(work.begin(), work.end(), [](QVValueRef left, QVValueRef right) {
            return QVNumberCompareTo(
                       static_cast<QVNumberRef>(left), static_cast<QVNumberRef>(right))
                < 0;
        });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * numbers.size());
    for (QVValueRef number : numbers)
        QVValueRelease(number);
}
BENCHMARK(BM_StdSortNumbers)->Unit(benchmark::kMillisecond);

} // namespace
