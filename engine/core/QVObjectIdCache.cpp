// The object-id cache's probing, resizing, addition and removal.

#include "QVObjectIdCache.h"

#include "QVObject.h"
#include "QVObjectProxy.h"

#include <new>

// Maps object ids to proxies in an open-addressing table with linear probing, where a null slot
// ends a search and a tombstone does not. Adding, removing and the slow lookup go through Probe,
// which also retires dead entries it meets under the wanted id. Once live entries and tombstones
// together reach the load limit, adding rebuilds the table through Resize, the one place where
// tombstones vanish wholesale. The table owns one reference to each proxy it holds, and an
// object's cached flag is set and cleared in step with its entry.
const uint32_t kQVObjectIdCacheCapacities[kQVObjectIdCacheCapacityCount][2] = {
    { 0, 0 },
    { 3, 3 },
    { 7, 6 },
    { 13, 11 },
    { 23, 19 },
    { 41, 32 },
    { 71, 52 },
    { 127, 85 },
    { 191, 118 },
    { 251, 155 },
    { 383, 237 },
    { 631, 390 },
    { 1087, 672 },
    { 1723, 1065 },
    { 2803, 1732 },
    { 4523, 2795 },
    { 7351, 4543 },
    { 11959, 7391 },
    { 19447, 12019 },
    { 31231, 19302 },
    { 50683, 31324 },
    { 81919, 50629 },
    { 132607, 81956 },
    { 214519, 132580 },
    { 346607, 214215 },
    { 561109, 346784 },
    { 907759, 561026 },
    { 1468927, 907847 },
    { 2376191, 1468567 },
    { 3845119, 2376414 },
    { 6221311, 3844982 },
    { 10066421, 6221390 },
    { 16287743, 10066379 },
    { 26354171, 16287773 },
    { 42641881, 26354132 },
    { 68996069, 42641916 },
    { 111638519, 68996399 },
    { 180634607, 111638327 },
    { 292272623, 180634415 },
    { 472907251, 292272755 },
};

namespace {

QVObjectProxy* const kTombstone = QVObjectIdCacheTombstone();

// Cannot clash with a slot index, since the largest capacity is 472907251.
constexpr uint32_t kNone = UINT32_MAX;

uint32_t Capacity(const QVObjectIdCache* cache)
{
    return QVObjectIdCacheGetCapacity(cache);
}

// The rounded-up 2^64 / capacity. With capacity 7 and hash 10, the wrapped product is about 3/7 of
// 2^64, and times 7 its high half is 3, which is 10 mod 7. Capacity 0 must not reach the division.
uint64_t Reducer(uint32_t capacity)
{
    return capacity > 1 ? UINT64_MAX / capacity + 1 : 0;
}

uint32_t HomeSlot(const QVObjectIdCache* cache, uint32_t id, uint32_t capacity)
{
    return QVObjectIdCacheHomeSlot(cache, id, capacity);
}

// Both fields stay kNone when the table has no slots or when each slot is taken under another id.
struct ProbeResult {
    uint32_t match;
    uint32_t free_slot;
};

// Looks at up to capacity slots from the home slot. Only a slot recorded
// under the id reaches its proxy, and a dead one becomes a tombstone. The
// recorded id is the object's: an object leaves the cache before its id
// changes.
ProbeResult Probe(QVObjectIdCache* cache, uint32_t id)
{
    ProbeResult result { kNone, kNone };
    uint32_t capacity = Capacity(cache);
    if (capacity == 0) return result;
    uint32_t slot = HomeSlot(cache, id, capacity);
    for (uint32_t step = 0; step < capacity; step++) {
        QVObjectProxy* proxy = cache->slots[slot];
        if (proxy == nullptr) {
            if (result.free_slot == kNone) result.free_slot = slot;
            break;
        }
        if (proxy == kTombstone) {
            // The first reusable slot is only remembered: the id may still sit further along, and
            // stopping here could let it be added twice.
            if (result.free_slot == kNone) result.free_slot = slot;
        } else if (cache->keys[slot].id == id) {
            if (proxy->IsValid()) {
                result.match = slot;
                return result;
            } else {
                proxy->Release();
                cache->slots[slot] = kTombstone;
                cache->count -= 1;
                cache->tombstones += 1;
                if (result.free_slot == kNone) result.free_slot = slot;
            }
        }
        slot = slot + 1 == capacity ? 0 : slot + 1;
    }
    return result;
}

// Compares no ids, so the caller must already know that the id is absent.
uint32_t FirstNullSlot(const QVObjectIdCache* cache, uint32_t id)
{
    uint32_t capacity = Capacity(cache);
    if (capacity == 0) return kNone;
    uint32_t slot = HomeSlot(cache, id, capacity);
    for (uint32_t step = 0; step < capacity; step++) {
        if (cache->slots[slot] == nullptr) return slot;
        slot = slot + 1 == capacity ? 0 : slot + 1;
    }
    return kNone;
}

// Leaves the counts and the proxy's reference to the caller.
void Place(QVObjectIdCache* cache, uint32_t slot, QVObjectProxy* proxy, const QVObject& object)
{
    cache->slots[slot] = proxy;
    cache->keys[slot] = { object.GetId(), object.GetType() };
}

// Rebuilds the table with room for 'more' further entries. On failure the old table is untouched.
// The count may include dead objects not yet met, so the size chosen can be larger than the live
// ones need.
bool Resize(QVObjectIdCache* cache, int32_t more)
{
    uint64_t needed = uint64_t(cache->count) + uint64_t(more < 0 ? 0 : more);
    uint32_t index = 0;
    while (index < kQVObjectIdCacheCapacityCount && kQVObjectIdCacheCapacities[index][1] < needed)
        index += 1;
    if (index == kQVObjectIdCacheCapacityCount) return false;
    // Capacity only grows: a rebuild keeps at least the current size.
    if (index < cache->capacity_index) index = cache->capacity_index;
    uint32_t capacity = kQVObjectIdCacheCapacities[index][0];
    // The parentheses zero the array: probes rely on unused slots being null.
    auto** slots = new (std::nothrow) QVObjectProxy*[capacity]();
    auto* keys = new (std::nothrow) QVObjectIdCacheKey[capacity]();
    if (slots == nullptr || keys == nullptr) {
        delete[] slots;
        delete[] keys;
        return false;
    }
    QVObjectIdCache rebuilt { index, 0, slots, 0, keys, Reducer(capacity), capacity };
    uint32_t old_capacity = Capacity(cache);
    for (uint32_t slot = 0; slot < old_capacity; slot++) {
        QVObjectProxy* proxy = cache->slots[slot];
        if (proxy == nullptr || proxy == kTombstone) continue;
        QVObject* object = proxy->GetObject();
        // A dead object is not carried over, so the table's reference to its cell ends here.
        if (object == nullptr) {
            proxy->Release();
            continue;
        }
        // A null slot is sure to exist, as the chosen limit covers the old count and never exceeds
        // the capacity. The reference moves along with the proxy.
        Place(&rebuilt, FirstNullSlot(&rebuilt, object->GetId()), proxy, *object);
        rebuilt.count += 1;
    }
    delete[] cache->slots;
    delete[] cache->keys;
    *cache = rebuilt;
    return true;
}

} // namespace

// Dead entries dropped by Probe or Resize are not counted.
uint64_t g_objectIdCacheRemovals = 0;

void QVObjectIdCacheAdd(QVObjectIdCache*& x_cache, QVObject* object)
{
    if ((object->GetChangeFlags() & kQVChangeFlagIdCached) != 0 || object->GetProxy() == nullptr)
        return;
    if (x_cache == nullptr) {
        auto* cache = new (std::nothrow) QVObjectIdCache { 0, 0, nullptr, 0, nullptr, 0, 0 };
        if (cache == nullptr) return;
        if (!Resize(cache, 1)) {
            delete cache;
            return;
        }
        // Published only once it has slots, so a failed first allocation leaves the caller's
        // pointer null.
        x_cache = cache;
    }
    QVObjectIdCache* cache = x_cache;
    uint32_t id = object->GetId();
    ProbeResult probe = Probe(cache, id);
    uint32_t slot = probe.match != kNone ? probe.match : probe.free_slot;
    if (probe.match != kNone) {
        // Another live object with the same id holds the slot: it stays
        // cached under its own mark, and this one is not added.
        return;
    }
    // Tombstones fill up with the live objects: the rebuild drops them.
    if (slot == kNone
        || cache->count + cache->tombstones >= kQVObjectIdCacheCapacities[cache->capacity_index][1]) {
        // At capacity 7 (limit 6), 4 live entries and 2 tombstones rebuild at the same size, while
        // 6 live ones need room for 7 and move to 13. If this fails, the object stays unmarked and
        // uncached.
        if (!Resize(cache, 1)) return;
        slot = FirstNullSlot(cache, id);
        if (slot == kNone) return;
    }
    if (cache->slots[slot] == kTombstone) cache->tombstones -= 1;
    QVObjectProxy* proxy = object->GetProxy();
    proxy->Retain();
    Place(cache, slot, proxy, *object);
    cache->count += 1;
    object->SetChangeFlag(true, kQVChangeFlagIdCached);
}

// Must run while the object's proxy is still valid: Probe would otherwise retire the entry itself
// and report no match.
void QVObjectIdCacheRemove(QVObjectIdCache* cache, QVObject* object)
{
    if (cache == nullptr || (object->GetChangeFlags() & kQVChangeFlagIdCached) == 0) return;
    ProbeResult probe = Probe(cache, object->GetId());
    // Another object of the same id may hold the slot: it stays.
    if (probe.match == kNone || cache->slots[probe.match] != object->GetProxy()) return;
    QVObjectProxy* proxy = cache->slots[probe.match];
    g_objectIdCacheRemovals += 1;
    object->SetChangeFlag(false, kQVChangeFlagIdCached);
    // A null here would cut off entries that had probed past this slot.
    cache->slots[probe.match] = kTombstone;
    cache->count -= 1;
    cache->tombstones += 1;
    proxy->Release();
}

// A match from Probe has just been found valid, so the object returned is not null.
QVObject* QVObjectIdCacheFindPastDead(QVObjectIdCache* cache, uint32_t id, uint32_t& r_type)
{
    r_type = 0;
    ProbeResult probe = Probe(cache, id);
    if (probe.match == kNone) return nullptr;
    r_type = cache->keys[probe.match].type;
    return cache->slots[probe.match]->GetObject();
}

void QVObjectIdCacheFree(QVObjectIdCache*& x_cache)
{
    QVObjectIdCache* cache = x_cache;
    if (cache == nullptr) return;
    // One step covers the whole cache, however many objects it held.
    g_objectIdCacheRemovals += 1;
    uint32_t capacity = Capacity(cache);
    for (uint32_t slot = 0; slot < capacity; slot++) {
        QVObjectProxy* proxy = cache->slots[slot];
        if (proxy == nullptr || proxy == kTombstone) continue;
        // A dead object has no flag left to clear, but its cell still holds the table's reference,
        // released below.
        if (QVObject* object = proxy->GetObject())
            object->SetChangeFlag(false, kQVChangeFlagIdCached);
        proxy->Release();
    }
    delete[] cache->slots;
    delete[] cache->keys;
    delete cache;
    x_cache = nullptr;
}
