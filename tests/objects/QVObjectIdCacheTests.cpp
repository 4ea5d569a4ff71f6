// Tests of the per-stack object-id cache: growth, collisions, tombstones
// and id changes.

#include "EngineTestSupport.h"

#include "QVDeletedObjectPool.h"
#include "QVObjectIdCache.h"
#include "QVObjectProxy.h"

#include "QVExecContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Ids whose home slot in a table of the capacity is the given slot.
std::vector<uint32_t> IdsWithHome(uint32_t capacity, uint32_t home, size_t count)
{
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; ids.size() < count; id++)
        if (QVObjectIdCacheHash(id) % capacity == home) ids.push_back(id);
    return ids;
}

} // namespace

TEST(QVObjectIdCache, HashMixesTheId)
{
    EXPECT_EQ(QVObjectIdCacheHash(0), 0u);
    uint32_t id = 0x12345678;
    uint32_t h = id ^ (id >> 12) ^ (id >> 20);
    EXPECT_EQ(QVObjectIdCacheHash(id), h ^ (h >> 4) ^ (h >> 7));
}

TEST(QVObjectIdCache, FirstEntryMakesCapacityThreeAndTheFourthGrowsIt)
{
    auto* stack = new QVStack;
    std::vector<TestControl*> objects;
    for (uint32_t id = 1001; id <= 1004; id++) {
        auto* object = new TestControl;
        object->SetIdValue(id);
        objects.push_back(object);
    }
    stack->CacheObjectById(objects[0]);
    EXPECT_EQ(QVObjectIdCacheGetCapacity(stack->GetObjectIdCache()), 3u);
    EXPECT_NE(objects[0]->GetChangeFlags() & kQVChangeFlagIdCached, 0);
    stack->CacheObjectById(objects[1]);
    stack->CacheObjectById(objects[2]);
    EXPECT_EQ(QVObjectIdCacheGetCapacity(stack->GetObjectIdCache()), 3u);
    stack->CacheObjectById(objects[3]);
    EXPECT_EQ(QVObjectIdCacheGetCapacity(stack->GetObjectIdCache()), 7u);
    for (TestControl* object : objects)
        EXPECT_EQ(stack->FindCachedObjectById(object->GetId()), object);
    EXPECT_EQ(stack->FindCachedObjectById(999), nullptr);
    for (TestControl* object : objects)
        Destroy(object);
    Destroy(stack);
}

TEST(QVObjectIdCache, CollidingIdsProbeAndWrapToSlotZero)
{
    auto* stack = new QVStack;
    auto* first = new TestControl;
    first->SetIdValue(1);
    stack->CacheObjectById(first); // capacity 3
    std::vector<uint32_t> ids = IdsWithHome(3, 2, 2);
    auto* a = new TestControl;
    auto* b = new TestControl;
    a->SetIdValue(ids[0]);
    b->SetIdValue(ids[1]);
    stack->CacheObjectById(a);
    stack->CacheObjectById(b);
    QVObjectIdCache* cache = stack->GetObjectIdCache();
    ASSERT_EQ(QVObjectIdCacheGetCapacity(cache), 3u);
    // b's home slot 2 is taken by a, so b wrapped past the end.
    EXPECT_EQ(cache->slots[2]->GetObject(), a);
    EXPECT_EQ(stack->FindCachedObjectById(ids[1]), b);
    EXPECT_EQ(stack->FindCachedObjectById(ids[0]), a);
    Destroy(a);
    Destroy(b);
    Destroy(first);
    Destroy(stack);
}

TEST(QVObjectIdCache, DeadObjectBecomesATombstoneWhenMet)
{
    auto* stack = new QVStack;
    auto* object = new TestControl;
    object->SetIdValue(1500);
    stack->CacheObjectById(object);
    QVObjectIdCache* cache = stack->GetObjectIdCache();
    uint32_t slot = QVObjectIdCacheHash(1500) % QVObjectIdCacheGetCapacity(cache);
    QVObjectProxy* proxy = cache->slots[slot];
    EXPECT_EQ(proxy->GetCount(), 2);
    Destroy(object);
    EXPECT_EQ(cache->count, 1u); // stale until a probe passes
    EXPECT_EQ(stack->FindCachedObjectById(1500), nullptr);
    EXPECT_EQ(cache->count, 0u);
    EXPECT_EQ(cache->slots[slot], reinterpret_cast<QVObjectProxy*>(intptr_t(-1)));
    Destroy(stack);
}

TEST(QVObjectIdCache, ChangingTheIdUncachesAndTheSlowPathRecaches)
{
    auto* stack = new QVStack;
    auto* control = new TestControl;
    control->SetParent(stack);
    control->SetIdValue(1003);
    control->AppendTo(stack->ControlsRing());
    EXPECT_EQ(stack->FindControlById(kQVObjectTypeAnyControl, 1003), control);
    EXPECT_NE(control->GetChangeFlags() & kQVChangeFlagIdCached, 0);
    QVExecContext context;
    control->SetId(context, 0, 2000);
    EXPECT_EQ(control->GetChangeFlags() & kQVChangeFlagIdCached, 0);
    EXPECT_EQ(stack->FindCachedObjectById(1003), nullptr);
    EXPECT_EQ(stack->FindCachedObjectById(2000), nullptr);
    EXPECT_EQ(stack->FindControlById(kQVObjectTypeButton, 2000), control);
    EXPECT_EQ(stack->FindCachedObjectById(2000), control);
    // Removing the object's references takes it out of the cache too.
    control->RemoveFrom(stack->ControlsRing());
    control->RemoveReferences();
    EXPECT_EQ(stack->FindCachedObjectById(2000), nullptr);
    Destroy(control);
    Destroy(stack);
}

TEST(QVObjectIdCache, ManyObjectsGrowAndStayFindable)
{
    auto* stack = new QVStack;
    std::vector<TestControl*> objects;
    for (uint32_t id = 1; id <= 5000; id++) {
        auto* object = new TestControl;
        object->SetIdValue(id * 7);
        stack->CacheObjectById(object);
        objects.push_back(object);
    }
    EXPECT_EQ(stack->GetObjectIdCache()->count, 5000u);
    for (TestControl* object : objects)
        ASSERT_EQ(stack->FindCachedObjectById(object->GetId()), object);
    // Freeing the cache clears every mark.
    stack->FreeObjectIdCache();
    for (TestControl* object : objects) {
        EXPECT_EQ(object->GetChangeFlags() & kQVChangeFlagIdCached, 0);
        Destroy(object);
    }
    Destroy(stack);
}

// Objects cached and uncached in turn leave tombstones; they count against
// the load limit, so the table is rebuilt before they take every empty
// slot (a miss would otherwise probe the whole table).
TEST(QVObjectIdCache, TombstonesNeverTakeEveryEmptySlot)
{
    auto* stack = new QVStack;
    auto* kept = new TestControl;
    kept->SetIdValue(1);
    stack->CacheObjectById(kept);
    for (uint32_t id = 1002; id < 3002; id++) {
        auto* object = new TestControl;
        object->SetIdValue(id);
        stack->CacheObjectById(object);
        stack->UncacheObjectById(object);
        Destroy(object);
    }
    const QVObjectIdCache* cache = stack->GetObjectIdCache();
    uint32_t capacity = QVObjectIdCacheGetCapacity(cache);
    uint32_t empty = 0;
    for (uint32_t slot = 0; slot < capacity; slot++)
        empty += cache->slots[slot] == nullptr ? 1 : 0;
    EXPECT_GT(empty, 0u);
    EXPECT_LE(capacity, 7u);
    EXPECT_EQ(stack->FindCachedObjectById(1), kept);
    EXPECT_EQ(stack->FindCachedObjectById(5000), nullptr);
    Destroy(kept);
    Destroy(stack);
}

// The cache keys each slot by the id the object had when it was added, so
// an id stored without the setter must take the object out first: the old
// id then finds nothing, the new one is found by the slow path again.
TEST(QVObjectIdCache, StoringARawIdUncachesAndTheOldIdFindsNothing)
{
    auto* stack = new QVStack;
    auto* control = new TestControl;
    control->SetParent(stack);
    control->SetIdValue(1004);
    control->AppendTo(stack->ControlsRing());
    ASSERT_EQ(stack->FindControlById(kQVObjectTypeAnyControl, 1004), control);
    control->SetIdValue(1200);
    EXPECT_EQ(control->GetChangeFlags() & kQVChangeFlagIdCached, 0);
    EXPECT_EQ(stack->FindCachedObjectById(1004), nullptr);
    EXPECT_EQ(stack->FindControlById(kQVObjectTypeAnyControl, 1004), nullptr);
    EXPECT_EQ(stack->FindControlById(kQVObjectTypeAnyControl, 1200), control);
    EXPECT_EQ(stack->FindCachedObjectById(1200), control);
    control->RemoveFrom(stack->ControlsRing());
    Destroy(control);
    Destroy(stack);
}

// Two objects of one id: the second is not cached, and taking it out leaves
// the first in its slot.
TEST(QVObjectIdCache, RemovingAnUncachedTwinKeepsTheCachedObject)
{
    auto* stack = new QVStack;
    auto* first = new TestControl;
    auto* twin = new TestControl;
    first->SetIdValue(1010);
    twin->SetIdValue(1010);
    stack->CacheObjectById(first);
    stack->CacheObjectById(twin);
    EXPECT_EQ(twin->GetChangeFlags() & kQVChangeFlagIdCached, 0);
    twin->SetChangeFlag(true, kQVChangeFlagIdCached);
    stack->UncacheObjectById(twin);
    EXPECT_EQ(stack->FindCachedObjectById(1010), first);
    EXPECT_NE(first->GetChangeFlags() & kQVChangeFlagIdCached, 0);
    twin->SetChangeFlag(false, kQVChangeFlagIdCached);
    Destroy(twin);
    Destroy(first);
    Destroy(stack);
}

// A typed lookup answers the type recorded with the slot: a card id asked
// for as a control finds nothing, and the other way round.
TEST(QVObjectIdCache, TypedLookupsUseTheRecordedType)
{
    auto* stack = new QVStack;
    auto* card = new QVCard;
    card->SetIdValue(stack->NewObjectId());
    stack->AppendCard(card);
    auto* control = new TestControl;
    control->SetParent(stack);
    control->SetIdValue(stack->NewObjectId());
    control->AppendTo(stack->ControlsRing());
    ASSERT_EQ(stack->FindCardById(card->GetId()), card);
    ASSERT_EQ(stack->FindControlById(kQVObjectTypeAnyControl, control->GetId()), control);
    uint32_t type = 0;
    EXPECT_EQ(QVObjectIdCacheFindWithType(stack->GetObjectIdCache(), card->GetId(), type), card);
    EXPECT_EQ(type, uint32_t(kQVObjectTypeCard));
    EXPECT_EQ(stack->FindControlById(kQVObjectTypeAnyControl, card->GetId()), nullptr);
    EXPECT_EQ(stack->FindCardById(control->GetId()), nullptr);
    control->RemoveFrom(stack->ControlsRing());
    Destroy(control);
    Destroy(stack);
}
