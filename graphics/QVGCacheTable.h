// A fixed-capacity hash table from byte-string keys to values of at most four
// bytes, with an entry limit and a byte budget. When either is exceeded it
// forgets entries chosen at random: there is no ordering and no timestamps,
// only open addressing with linear probing from the FNV-1a home slot. The
// graphics layer keeps one to remember measured text widths.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct QVGCacheTable;

// The graphics layer's own table: its slots, entry limit and byte budget.
constexpr uint32_t kQVGTextCacheCapacity = 65535;
constexpr uint32_t kQVGTextCacheMaximumCount = 32767;
constexpr uint32_t kQVGTextCacheByteBudget = 16776960;
// The largest value an entry holds inline.
constexpr uint32_t kQVGCacheTableMaximumValueSize = 4;

// FNV-1a over the bytes.
uint32_t QVGCacheTableHash(const void* key, uint32_t key_length);

// Allocates the table and its zero-filled slots. Its own size (24 bytes plus
// 16 a slot) counts against the budget and must be below it; otherwise, and
// when memory runs out, nothing is kept and false is returned.
bool QVGCacheTableCreate(uint32_t capacity, uint32_t maximum_count, uint32_t byte_budget,
                         QVGCacheTable*& r_table);
// Frees every key, the slots and the table; null is ignored.
void QVGCacheTableDestroy(QVGCacheTable* table);
// Forgets every entry; the table stays usable. Null is ignored.
void QVGCacheTableClear(QVGCacheTable* table);
// Stores the value (at most four bytes) under the key. The table takes over
// the key block, which must come from QVMemoryAllocate: it frees it when the
// entry goes, or at once when the key was already present. Before inserting it
// removes random entries while the bytes used reach the budget, and one more
// when the entry limit is reached. A null table does nothing and the caller
// keeps the key.
void QVGCacheTableSetValue(QVGCacheTable* table, void* key, uint32_t key_length,
                           const void* value, uint32_t value_size);
// The address of the value stored under the key inside the table, or null when
// the key is absent or its value is all zero bytes. The caller keeps its key.
void* QVGCacheTableGetValue(QVGCacheTable* table, const void* key, uint32_t key_length);

// What the table holds, for tests and the layer's own accounting.
uint32_t QVGCacheTableGetCount(const QVGCacheTable* table);
uint32_t QVGCacheTableGetBytesUsed(const QVGCacheTable* table);
uint32_t QVGCacheTableGetCapacity(const QVGCacheTable* table);
// Whether slot index holds a key (false past the end).
bool QVGCacheTableIsSlotOccupied(const QVGCacheTable* table, uint32_t index);

// Seeds the C library's generator that picks the victims, from the current
// time in seconds; the layer's start-up calls it once.
void QVGCacheTableSeedRandom();
