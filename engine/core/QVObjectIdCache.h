// The per-stack object-id cache: an open-addressing hash table from object
// id to a weak reference (the object's proxy cell, retained by the table).
// Beside each slot the table keeps the id and type the object had when it
// was added, so that a probe compares ids without reaching the objects and a
// typed lookup needs no call on the object. A dead object costs only a stale
// slot, turned into a tombstone when a probe for its id meets it. Each
// cached object carries change flag bit 7.
#pragma once

#include "QVDirectGlobal.h"
#include "QVObjectProxy.h"

#include <stdint.h>

class QVObject;

// The id and type of the object in the slot of the same index.
struct QVObjectIdCacheKey {
    uint32_t id;
    uint32_t type;
};

struct QVObjectIdCache {
    uint32_t capacity_index;
    uint32_t count;
    QVObjectProxy** slots;
    // Slots of removed or dead objects: they count against the load limit
    // with the live ones, so that a miss always meets an empty slot soon.
    uint32_t tombstones;
    QVObjectIdCacheKey* keys;
    // The multiplier that reduces a hash modulo the capacity without a
    // division (UINT64_MAX / capacity + 1).
    uint64_t reducer;
    // The capacity's entry of the table, kept here for the lookups.
    uint32_t capacity;
};

constexpr uint32_t kQVObjectIdCacheCapacityCount = 40;
// Capacity and the largest live count allowed at that capacity.
extern const uint32_t kQVObjectIdCacheCapacities[kQVObjectIdCacheCapacityCount][2];

inline uint32_t QVObjectIdCacheHash(uint32_t id)
{
    uint32_t hash = id ^ (id >> 12) ^ (id >> 20);
    return hash ^ (hash >> 4) ^ (hash >> 7);
}

inline uint32_t QVObjectIdCacheGetCapacity(const QVObjectIdCache* cache)
{
    return cache != nullptr ? cache->capacity : 0;
}

// The id's first slot: its hash modulo the capacity, through the reducer
// (the high half of the product of the fraction's low bits and the capacity
// is the remainder), which spares a division on every lookup.
inline uint32_t QVObjectIdCacheHomeSlot(const QVObjectIdCache* cache, uint32_t id, uint32_t capacity)
{
    uint64_t fraction = cache->reducer * QVObjectIdCacheHash(id);
    return uint32_t((static_cast<unsigned __int128>(fraction) * capacity) >> 64);
}

// Adds the object (whose cached mark is clear), creating the cache on first
// use. Nothing is added when memory runs out.
void QVObjectIdCacheAdd(QVObjectIdCache*& x_cache, QVObject* object);
// Removes the object when it is marked cached.
void QVObjectIdCacheRemove(QVObjectIdCache* cache, QVObject* object);

// Counts the objects removed from any cache and the caches freed. A cache
// holds one live object an id, and an object added never displaces it, so
// an answer taken from a cache stays its answer while the count and the
// object's life hold.
extern QV_DIRECT_GLOBAL uint64_t g_objectIdCacheRemovals;
// The mark of a slot whose object was removed or died.
inline QVObjectProxy* QVObjectIdCacheTombstone()
{
    return reinterpret_cast<QVObjectProxy*>(intptr_t(-1));
}

// The lookup below once it meets a dead object of the id: its slot
// becomes a tombstone and the probe goes on.
QVObject* QVObjectIdCacheFindPastDead(QVObjectIdCache* cache, uint32_t id, uint32_t& r_type);

// The live object with that id and its type code, or null. The lookup's
// own probe, inline for the stacks' lookups by id: the key is read with the
// proxy, so that the two loads overlap, and no free slot is looked for.
inline QVObject* QVObjectIdCacheFindWithType(QVObjectIdCache* cache, uint32_t id, uint32_t& r_type)
{
    r_type = 0;
    uint32_t capacity = QVObjectIdCacheGetCapacity(cache);
    if (capacity == 0) return nullptr;
    QVObjectProxy* const tombstone = QVObjectIdCacheTombstone();
    uint32_t slot = QVObjectIdCacheHomeSlot(cache, id, capacity);
    for (uint32_t step = 0; step < capacity; step++) {
        QVObjectIdCacheKey key = cache->keys[slot];
        QVObjectProxy* proxy = cache->slots[slot];
        if (proxy == nullptr) return nullptr;
        if (key.id == id && proxy != tombstone) {
            QVObject* object = proxy->GetObject();
            if (object == nullptr) return QVObjectIdCacheFindPastDead(cache, id, r_type);
            r_type = key.type;
            return object;
        }
        slot = slot + 1 == capacity ? 0 : slot + 1;
    }
    return nullptr;
}

// The live object with that id, or null.
inline QVObject* QVObjectIdCacheFind(QVObjectIdCache* cache, uint32_t id)
{
    uint32_t type = 0;
    return QVObjectIdCacheFindWithType(cache, id, type);
}
// Frees the cache; every live object still referenced loses its mark.
void QVObjectIdCacheFree(QVObjectIdCache*& x_cache);
