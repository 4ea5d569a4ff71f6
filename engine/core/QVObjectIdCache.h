// The per-stack object-id cache: an open-addressing hash table from object
// id to a weak reference (the object's proxy cell, retained by the table).
// A dead object costs only a stale slot, turned into a tombstone when a
// probe meets it. Each cached object carries change flag bit 7.
#pragma once

#include <stdint.h>

class QVObject;
class QVObjectProxy;

struct QVObjectIdCache {
    uint32_t capacity_index;
    uint32_t count;
    QVObjectProxy** slots;
    // Slots of removed or dead objects: they count against the load limit
    // with the live ones, so that a miss always meets an empty slot soon.
    uint32_t tombstones;
};

constexpr uint32_t kQVObjectIdCacheCapacityCount = 40;
// Capacity and the largest live count allowed at that capacity.
extern const uint32_t kQVObjectIdCacheCapacities[kQVObjectIdCacheCapacityCount][2];

uint32_t QVObjectIdCacheHash(uint32_t id);
uint32_t QVObjectIdCacheGetCapacity(const QVObjectIdCache* cache);

// Adds the object (whose cached mark is clear), creating the cache on first
// use. Nothing is added when memory runs out.
void QVObjectIdCacheAdd(QVObjectIdCache*& x_cache, QVObject* object);
// Removes the object when it is marked cached.
void QVObjectIdCacheRemove(QVObjectIdCache* cache, QVObject* object);
// The live object with that id, or null.
QVObject* QVObjectIdCacheFind(QVObjectIdCache* cache, uint32_t id);
// Frees the cache; every live object still referenced loses its mark.
void QVObjectIdCacheFree(QVObjectIdCache*& x_cache);
