// Objects found by id: a million controls created, cached on their stack,
// looked up by id and deleted, with the same lookups through a standard hash
// map for comparison.

#include "QVControl.h"
#include "QVDeletedObjectPool.h"
#include "QVStack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Measures finding a million controls by id, through the stack's own cache and through standard
// hash maps holding plain pointers or weak handles. Each benchmark builds its own Population,
// which creates the controls, their ids and a shuffled lookup order, and deletes them when it goes
// out of scope. The three lookup benchmarks fill their table before timing starts, while the first
// one times creation, caching, lookup and deletion together.
constexpr uint32_t kObjectCount = 1000000;

struct Population {
    QVStack* stack = new QVStack;
    std::vector<QVControl*> objects;
    std::vector<uint32_t> lookups;

    Population()
    {
        objects.reserve(kObjectCount);
        for (uint32_t index = 0; index < kObjectCount; index++) {
            auto* object = new QVControl;
            object->SetParent(stack);
            object->SetIdValue(stack->NewObjectId());
            objects.push_back(object);
        }
        for (QVControl* object : objects)
            lookups.push_back(object->GetId());
        // Shuffling keeps lookups from following creation order, which would favour memory caches.
        // The fixed seed gives each benchmark the same order.
        std::shuffle(lookups.begin(), lookups.end(), std::mt19937(1234));
    }
    ~Population()
    {
        // The controls are scheduled before the stack that is their parent, then one drain handles
        // them all.
        for (QVControl* object : objects)
            object->ScheduleDeletion();
        stack->ScheduleDeletion();
        QVDeletedObjectPoolDrain();
    }
};

void BM_ObjectsCreateFindDelete(benchmark::State& state)
{
    for (auto _ : state) {
        // Declared inside the loop on purpose: the constructor and destructor run in each pass and
        // are part of the time.
        Population population;
        for (QVControl* object : population.objects)
            population.stack->CacheObjectById(object);
        for (uint32_t id : population.lookups)
            benchmark::DoNotOptimize(population.stack->FindCachedObjectById(id));
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_ObjectsCreateFindDelete)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IdCacheLookup(benchmark::State& state)
{
    Population population;
    for (QVControl* object : population.objects)
        population.stack->CacheObjectById(object);
    for (auto _ : state)
        for (uint32_t id : population.lookups)
            benchmark::DoNotOptimize(population.stack->FindCachedObjectById(id));
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_IdCacheLookup)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    Population population;
    std::unordered_map<uint32_t, QVObject*> map;
    for (QVControl* object : population.objects)
        map.emplace(object->GetId(), object);
    // Every id looked up was inserted above, so find never returns the end and its result can be
    // used unchecked.
    for (auto _ : state)
        for (uint32_t id : population.lookups)
            benchmark::DoNotOptimize(map.find(id)->second);
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMillisecond);

// The same map holding weak handles, as the cache does: a lookup also
// resolves the handle.
void BM_UnorderedMapHandleLookup(benchmark::State& state)
{
    // Declared before the map, so it is destroyed after it: the handles go while their objects
    // still exist.
    Population population;
    std::unordered_map<uint32_t, QVObjectHandle> map;
    for (QVControl* object : population.objects)
        map.emplace(object->GetId(), QVObjectHandle(object));
    for (auto _ : state)
        for (uint32_t id : population.lookups)
            benchmark::DoNotOptimize(map.find(id)->second.GetObject());
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_UnorderedMapHandleLookup)->Unit(benchmark::kMillisecond);

} // namespace
