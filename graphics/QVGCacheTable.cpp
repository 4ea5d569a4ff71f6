// The cache table: FNV-1a home slots, linear probing, random eviction.

#include "QVGCacheTable.h"

#include <QVMemory.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr uint32_t kFnvOffsetBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;
// The table's own size: its record, then 16 bytes a slot.
constexpr uint32_t kRecordSize = 24;
// Budget accounting uses this constant, not sizeof(Slot), so the figures are the same whatever the
// pointer size.
constexpr uint32_t kSlotSize = 16;
constexpr uint32_t kNoSlot = UINT32_MAX;

// A null key marks a free slot; the other fields mean something only while key is set. The key
// block belongs to the table, the value is held inline.
struct Slot {
    uint32_t hash;
    uint32_t key_length;
    void* key;
    uint8_t value[kQVGCacheTableMaximumValueSize];
};

// Computed in 64 bits because 16 x capacity can exceed 32. For 65535 slots it gives 24 + 1048560 =
// 1048584.
uint64_t OwnSize(uint32_t capacity)
{
    return kRecordSize + uint64_t(kSlotSize) * capacity;
}

}  // namespace

// bytes_used is the table's own size plus the key_length of each occupied slot, and count is the
// number of those slots. Code that fills or frees a slot has to adjust both.
struct QVGCacheTable {
    uint32_t capacity;
    uint32_t count;
    uint32_t maximum_count;
    uint32_t byte_budget;
    uint32_t bytes_used;
    Slot* slots;
};

uint32_t QVGCacheTableHash(const void* key, uint32_t key_length)
{
    auto bytes = static_cast<const uint8_t*>(key);
    uint32_t hash = kFnvOffsetBasis;
    for (uint32_t i = 0; i < key_length; i++)
        hash = (hash ^ bytes[i]) * kFnvPrime;
    return hash;
}

bool QVGCacheTableCreate(uint32_t capacity, uint32_t maximum_count, uint32_t byte_budget,
                         QVGCacheTable*& r_table)
{
    // Being strictly below the 32-bit budget also makes the narrowing of OwnSize to bytes_used
    // lossless.
    if (capacity == 0 || OwnSize(capacity) >= byte_budget) return false;
    void* record = nullptr;
    if (!QVMemoryNew(sizeof(QVGCacheTable), &record)) return false;
    auto table = static_cast<QVGCacheTable*>(record);
    void* slots = nullptr;
    if (!QVMemoryNewArray(capacity, sizeof(Slot), &slots)) {
        QVMemoryDelete(table);
        return false;
    }
    table->capacity = capacity;
    table->maximum_count = maximum_count;
    table->byte_budget = byte_budget;
    table->bytes_used = uint32_t(OwnSize(capacity));
    table->slots = static_cast<Slot*>(slots);
    r_table = table;
    return true;
}

void QVGCacheTableClear(QVGCacheTable* table)
{
    if (table == nullptr) return;
    for (uint32_t i = 0; i < table->capacity; i++) {
        QVMemoryDeallocate(table->slots[i].key);
        table->slots[i] = Slot {};
    }
    table->count = 0;
    table->bytes_used = uint32_t(OwnSize(table->capacity));
}

// The keys are separate blocks reachable only through the slots, so they are freed before the slot
// array goes.
void QVGCacheTableDestroy(QVGCacheTable* table)
{
    if (table == nullptr) return;
    QVGCacheTableClear(table);
    QVMemoryDeleteArray(table->slots);
    QVMemoryDelete(table);
}

namespace {

// The first free slot or the slot holding the key, probing from the home
// slot; none when the table is full and the key is not in it.
uint32_t FindSlot(const QVGCacheTable* table, uint32_t hash, const void* key, uint32_t key_length)
{
    // A limit of at least 1 and below the capacity keeps this case from arising, as with the text
    // cache's 32767 entries in 65535 slots.
    if (table->count == table->capacity) return kNoSlot;
    uint32_t index = hash % table->capacity;
    for (uint32_t visited = 0; visited < table->capacity; visited++) {
        const Slot& slot = table->slots[index];
        // The first free slot ends the probe and doubles as the place to insert. Callers tell the
        // two results apart by whether the slot's key is null.
        if (slot.key == nullptr) return index;
        // Hash and length are compared first: they rule out most other keys cheaply, and equal
        // lengths keep memcmp inside both blocks.
        if (slot.hash == hash && slot.key_length == key_length
            && std::memcmp(slot.key, key, key_length) == 0)
            return index;
        index = (index + 1) % table->capacity;
    }
    return kNoSlot;
}

// The occupied slot at or after index, wrapping round; the table holds at
// least one entry.
uint32_t NextOccupied(const QVGCacheTable* table, uint32_t index)
{
    // With no entry at all this would never end, which is why the callers test count > 0 first.
    while (table->slots[index].key == nullptr)
        index = (index + 1) % table->capacity;
    return index;
}

// The choice is not uniform: an entry behind a run of free slots is hit more often. With 8 slots
// and entries in 2 and 3, a start at 3 picks slot 3 and the other seven starts pick slot 2.
uint32_t RandomVictim(const QVGCacheTable* table)
{
    return NextOccupied(table, uint32_t(std::rand()) % table->capacity);
}

void RemoveEntry(QVGCacheTable* table, uint32_t index)
{
    Slot& slot = table->slots[index];
    QVMemoryDeallocate(slot.key);
    // The length has to be read before the slot is reset below, or the bytes would stay counted.
    table->bytes_used -= slot.key_length;
    table->count--;
    slot = Slot {};
}

void StoreValue(Slot& slot, const void* value, uint32_t value_size)
{
    // Zeroing first gives a short value defined trailing bytes, since QVGCacheTableGetValue
    // compares all four: the single byte 5 is held as 5, 0, 0, 0. The caller must already have
    // limited value_size to four.
    std::memset(slot.value, 0, sizeof slot.value);
    std::memcpy(slot.value, value, value_size);
}

}  // namespace

void QVGCacheTableSetValue(QVGCacheTable* table, void* key, uint32_t key_length,
                           const void* value, uint32_t value_size)
{
    if (table == nullptr) return;
    if (value_size > kQVGCacheTableMaximumValueSize) value_size = kQVGCacheTableMaximumValueSize;

    // The budget: the first victim is random, each further one the next
    // entry after it.
    if (table->bytes_used >= table->byte_budget && table->count > 0) {
        // The new key's length is not considered here, so the budget can be passed by one key.
        // With a budget of 1000 and 990 in use, a 50-byte key goes in and makes 1040; the next
        // call then evicts until the total is below 1000.
        uint32_t victim = RandomVictim(table);
        RemoveEntry(table, victim);
        while (table->bytes_used >= table->byte_budget && table->count > 0) {
            // The search resumes at the slot just emptied, so it moves on to the following entry.
            victim = NextOccupied(table, victim);
            RemoveEntry(table, victim);
        }
    }
    if (table->count >= table->maximum_count && table->count > 0)
        RemoveEntry(table, RandomVictim(table));

    uint32_t hash = QVGCacheTableHash(key, key_length);
    // Looked up only after the evictions, since those may remove this very key or free a slot
    // nearer its home; an index found earlier could be stale.
    uint32_t index = FindSlot(table, hash, key, key_length);
    if (index == kNoSlot) {
        // Full: the home slot's entry gives way; the count stays.
        Slot& home = table->slots[hash % table->capacity];
        QVMemoryDeallocate(home.key);
        table->bytes_used -= home.key_length;
        home.hash = hash;
        home.key = key;
        home.key_length = key_length;
        StoreValue(home, value, value_size);
        table->bytes_used += key_length;
        return;
    }
    Slot& slot = table->slots[index];
    if (slot.key != nullptr) {
        // The slot keeps its own equal key, so the block handed in is surplus and neither count
        // nor bytes_used changes.
        QVMemoryDeallocate(key);
        StoreValue(slot, value, value_size);
        return;
    }
    slot.hash = hash;
    slot.key = key;
    slot.key_length = key_length;
    StoreValue(slot, value, value_size);
    table->bytes_used += key_length;
    table->count++;
}

// The address points into the slot, so it holds good only until the entry is evicted, overwritten
// or cleared. Copy the value out before the next QVGCacheTableSetValue.
void* QVGCacheTableGetValue(QVGCacheTable* table, const void* key, uint32_t key_length)
{
    if (table == nullptr) return nullptr;
    uint32_t index = FindSlot(table, QVGCacheTableHash(key, key_length), key, key_length);
    // A full table finds no slot, so nothing is found in it.
    if (index == kNoSlot) return nullptr;
    Slot& slot = table->slots[index];
    if (slot.key == nullptr) return nullptr;
    static const uint8_t kZero[kQVGCacheTableMaximumValueSize] = {};
    // A stored zero, such as a float 0.0, therefore looks to the caller like a missing key.
    if (std::memcmp(slot.value, kZero, sizeof kZero) == 0) return nullptr;
    return slot.value;
}

uint32_t QVGCacheTableGetCount(const QVGCacheTable* table)
{
    return table == nullptr ? 0 : table->count;
}

uint32_t QVGCacheTableGetBytesUsed(const QVGCacheTable* table)
{
    return table == nullptr ? 0 : table->bytes_used;
}

uint32_t QVGCacheTableGetCapacity(const QVGCacheTable* table)
{
    return table == nullptr ? 0 : table->capacity;
}

bool QVGCacheTableIsSlotOccupied(const QVGCacheTable* table, uint32_t index)
{
    return table != nullptr && index < table->capacity && table->slots[index].key != nullptr;
}

void QVGCacheTableSeedRandom()
{
    // This reseeds the generator shared by the whole process, so other users of std::rand are
    // affected too.
    std::srand(unsigned(std::time(nullptr)));
}
