// Arrays of name and integer keys: compact hash tables that keep their entries in the order
// they were added (a dense vector of entries, and an open-addressed index of
// entry numbers over it), with copy-on-write between mutable arrays and the
// immutable arrays they were copied from or into.

#include "QVValueInternal.h"

#include "QVCopyOnWriteInternal.h"
#include "QVStringInternal.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

QVArrayRef kQVEmptyArray = nullptr;

namespace {

// An entry's key is the bits of a QVArrayKey: a retained name, or an integer
// (odd bits). An entry whose key is 0 was removed; its place is reclaimed when
// the table is next rebuilt. A name key is never one whose text is a
// canonical integer: that key is stored as the integer.
//
// An entry's value is a retained value, or a number held in the entry itself
// (an inline real, below) until a caller asks for it as a value, when a
// number value takes its place.
struct ArrayEntry {
    uint64_t key;
    QVValueRef value;
};

constexpr uint64_t kRemovedKey = 0;

bool IsIntegerBits(uint64_t bits)
{
    return (bits & 1u) != 0;
}

QVNameRef NameOfBits(uint64_t bits)
{
    return reinterpret_cast<QVNameRef>(static_cast<uintptr_t>(bits));
}

// A slot of the index: 0 when empty, else the number of its entry (n for
// entry n - 1) in the low kEntryBits bits and the top bits of its key's hash
// above them, so that most probes pass a slot of another key without reading
// the entry. A whole hash beside the entry number would double the index,
// which a large array touches all over.
struct IndexSlot {
    uint32_t value;
};

// Entry numbers stay below 2^29: the largest capacity index holds fewer
// entries than that.
constexpr uint32_t kEntryBits = 29;
constexpr uint32_t kEntryMask = (1u << kEntryBits) - 1;

uint32_t TagOf(uint32_t hash)
{
    return hash >> kEntryBits;
}

uint32_t SlotValue(uint32_t number, uint32_t hash)
{
    return number | (TagOf(hash) << kEntryBits);
}

// One block: this header, the entries and then the index (slot_count slots,
// a power of two). The entries come first so that a table grows in place: its
// block is reallocated (which moves a large block's pages rather than copying
// them) and only the index is built again. A slot naming a removed entry is
// passed over by searches like a deleted slot.
struct ArrayTable {
    uint32_t slot_count;
    uint32_t entry_capacity;
    uint32_t used; // entries handed out, the removed ones included
    uint32_t reserved;
    // The names QVArrayIterate made for integer keys, by entry (retained), or
    // null until it first meets one. They stay while the table does: an
    // entry's number names the same key until the table is rebuilt.
    QVNameRef* names;
};

static_assert(sizeof(ArrayTable) % alignof(ArrayEntry) == 0);

ArrayEntry* TableEntries(ArrayTable* table)
{
    return reinterpret_cast<ArrayEntry*>(table + 1);
}

IndexSlot* TableSlots(ArrayTable* table)
{
    return reinterpret_cast<IndexSlot*>(TableEntries(table) + table->entry_capacity);
}

constexpr uint32_t kMinimumSlotCount = 4;
// The last capacity index whose threshold is a real entry count.
constexpr uint32_t kLargestCapacityIndex = 39;

// The first slot of a hash's probe: its low bits, so that names whose hashes
// are neighbours (numbers) take neighbouring slots.
uint32_t HomeSlot(const ArrayTable* table, uint32_t hash)
{
    return hash & (table->slot_count - 1);
}

// An integer's hash: its low bits as they are, so that neighbouring integers
// take neighbouring slots and a walk over them in order reads the index in
// order; the tag bits mixed from the whole integer, so that integers sharing
// a run of slots seldom share a tag.
uint32_t IntegerHash(uint64_t bits)
{
    uint64_t value = bits >> 1;
    uint32_t low = uint32_t(value) ^ uint32_t(value >> 32);
    uint32_t mixed = uint32_t((value * UINT64_C(0x9E3779B97F4A7C15)) >> 32);
    return (low & kEntryMask) | (mixed & ~kEntryMask);
}

uint32_t KeyHash(uint64_t bits)
{
    return IsIntegerBits(bits) ? IntegerHash(bits) : QVValueHash(NameOfBits(bits));
}

// The key as entries hold it: a name of a canonical integer text becomes the
// integer.
uint64_t Canonical(QVArrayKey key)
{
    if (QVArrayKeyIsInteger(key)) return key.bits;
    int64_t integer;
    if (QVNameGetInteger(NameOfBits(key.bits), &integer))
        return QVArrayKeyFromInteger(integer).bits;
    return key.bits;
}

void RetainBits(uint64_t bits)
{
    if (!IsIntegerBits(bits)) QVValueRetain(NameOfBits(bits));
}

void ReleaseBits(uint64_t bits)
{
    if (!IsIntegerBits(bits)) QVValueRelease(NameOfBits(bits));
}

// Releases the names QVArrayIterate made for the table's integer keys.
void DeleteNames(ArrayTable* table)
{
    if (table == nullptr || table->names == nullptr) return;
    for (uint32_t i = 0; i < table->used; ++i)
        if (table->names[i] != nullptr) QVValueRelease(table->names[i]);
    QVMemoryDeleteArray(table->names);
    table->names = nullptr;
}

} // namespace

// Flags: bits 0-5 the capacity index (the table holds the threshold of the
// value core's prime table for it in entries; 0 is no table), bit 6 mutable,
// bit 7 indirect (this mutable array shows the table of another, immutable
// array).
struct QVArray {
    QVValue header;
    union {
        ArrayTable* table;
        QVArray* target;
    };
    uint32_t count; // kept, unchanged, while indirect
};

namespace {

constexpr uint32_t kCapacityIndexMask = 0x3Fu;
constexpr uint32_t kFlagMutable = 1u << 6;
constexpr uint32_t kFlagIndirect = 1u << 7;

constexpr uint32_t kNoEntry = UINT32_MAX;

bool IsMutable(const QVArray* array)
{
    return (array->header.flags & kFlagMutable) != 0;
}

bool IsIndirect(const QVArray* array)
{
    return (array->header.flags & kFlagIndirect) != 0;
}

uint32_t CapacityIndex(const QVArray* array)
{
    return array->header.flags & kCapacityIndexMask;
}

void SetCapacityIndex(QVArray* array, uint32_t index)
{
    array->header.flags = (array->header.flags & ~kCapacityIndexMask) | index;
}

// The array whose table holds the entries: the target of an indirect array.
const QVArray* Resolve(const QVArray* array)
{
    return IsIndirect(array) ? array->target : array;
}

static_assert(sizeof(QVValueRef) == sizeof(uint64_t), "an inline real fills a value's place");

// An inline real: the bits of a double whose lowest bit is clear, with that
// bit set, in the place of a value (whose address never has it set). Whole
// numbers below 2^52 always have it clear, so counters and indexes stay in
// the entries and a large array of them makes no number value per element.
bool IsInlineReal(QVValueRef value)
{
    return (reinterpret_cast<uintptr_t>(value) & 1u) != 0;
}

bool CanHoldInline(double real)
{
    uint64_t bits;
    std::memcpy(&bits, &real, sizeof bits);
    return (bits & 1u) == 0;
}

QVValueRef InlineReal(double real)
{
    uint64_t bits;
    std::memcpy(&bits, &real, sizeof bits);
    return reinterpret_cast<QVValueRef>(static_cast<uintptr_t>(bits | 1u));
}

double InlineRealOf(QVValueRef value)
{
    uint64_t bits = reinterpret_cast<uintptr_t>(value) & ~uint64_t(1);
    double real;
    std::memcpy(&real, &bits, sizeof real);
    return real;
}

QVValueRef RetainValue(QVValueRef value)
{
    return IsInlineReal(value) ? value : QVValueRetain(value);
}

void ReleaseValue(QVValueRef value)
{
    if (!IsInlineReal(value)) QVValueRelease(value);
}

// The entry's value as a value: an inline real becomes the number value it
// stands for, in the entry, so that the value lent stays valid while the
// entry does. False without memory for it, the error pending.
bool BoxValue(QVValueRef& x_value)
{
    if (!IsInlineReal(x_value)) return true;
    QVNumberRef number;
    if (!QVNumberCreateWithReal(InlineRealOf(x_value), &number)) return false;
    x_value = number;
    return true;
}

bool IsArray(QVValueRef value)
{
    return !IsInlineReal(value) && QVValueTypeCodeOf(value) == kQVValueTypeCodeArray;
}

// Where a search ended: the entry that matched (or kNoEntry), and the slot
// that names it or, when nothing matched, the slot an insertion takes (the
// first slot of a removed entry passed, else the empty slot that ended the
// probe; null when there is no table).
struct Probe {
    IndexSlot* slot;
    uint32_t entry;
};

Probe Search(const QVArray* array, bool case_sensitive, uint64_t key)
{
    Probe probe { nullptr, kNoEntry };
    ArrayTable* table = array->table;
    if (table == nullptr) return probe;
    // Names are uniqued, so exact equality is identity; caseless equality is
    // identity of the names' caseless keys, or identity again when no other
    // name is caselessly equal to the key (so probing reads no other name).
    // Which of those applies is worked out only when a probe meets a name that
    // is not the key itself: most searches end at their first probe, and the
    // answer reads another name of the key's chain, which is seldom in cache.
    // An integer key has no case: it matches its own bits only.
    enum class Caseless { Unknown, Identity, ByKey } caseless
        = case_sensitive || IsIntegerBits(key) ? Caseless::Identity : Caseless::Unknown;
    QVNameRef wanted = nullptr;
    IndexSlot* slots = TableSlots(table);
    ArrayEntry* entries = TableEntries(table);
    uint32_t mask = table->slot_count - 1;
    uint32_t hash = KeyHash(key);
    uint32_t tag = TagOf(hash);
    uint32_t index = HomeSlot(table, hash);
    // There are more slots than entries, so an empty slot always ends the probe.
    // The members of a caseless class share their hash, and so their tag.
    for (;; index = (index + 1) & mask) {
        uint32_t value = slots[index].value;
        if (value == 0) {
            if (probe.slot == nullptr) probe.slot = &slots[index];
            return probe;
        }
        bool same_tag = value >> kEntryBits == tag;
        if (!same_tag && probe.slot != nullptr) continue;
        uint32_t number = value & kEntryMask;
        ArrayEntry& entry = entries[number - 1];
        if (entry.key == kRemovedKey) {
            if (probe.slot == nullptr) probe.slot = &slots[index];
            continue;
        }
        if (!same_tag) continue;
        if (entry.key == key) {
            probe = { &slots[index], number - 1 };
            return probe;
        }
        if (caseless == Caseless::Identity || IsIntegerBits(entry.key)) continue;
        if (caseless == Caseless::Unknown) {
            QVNameRef name = NameOfBits(key);
            caseless = QVNameIsAloneInCaselessClass(name) ? Caseless::Identity : Caseless::ByKey;
            wanted = QVNameGetCaselessSearchKey(name);
            if (caseless == Caseless::Identity) continue;
        }
        if (QVNameGetCaselessSearchKey(NameOfBits(entry.key)) == wanted) {
            probe = { &slots[index], number - 1 };
            return probe;
        }
    }
}

// Puts an entry's number in the first empty slot of its hash's probe; the
// table has no removed entries (it is being built) and has room.
void PlaceEntry(ArrayTable* table, uint32_t number, uint32_t hash)
{
    IndexSlot* slots = TableSlots(table);
    uint32_t mask = table->slot_count - 1;
    uint32_t index = HomeSlot(table, hash);
    while (slots[index].value != 0)
        index = (index + 1) & mask;
    slots[index].value = SlotValue(number, hash);
}

// The smallest capacity index whose table holds `needed` entries.
bool CapacityIndexFor(uint64_t needed, uint32_t* r_index)
{
    uint32_t index = needed == 0 ? 0 : 1;
    while (kQVPrimeThresholds[index] < needed) {
        if (index == kLargestCapacityIndex) return QVErrorThrowOutOfMemory();
        index += 1;
    }
    *r_index = index;
    return true;
}

size_t TableSize(const ArrayTable* table)
{
    return sizeof(ArrayTable) + size_t(table->slot_count) * sizeof(IndexSlot)
        + size_t(table->entry_capacity) * sizeof(ArrayEntry);
}

// The shape of a table for a capacity index above 0. Its slots are a power of
// two at least a third more than its entries, so probes stay short.
ArrayTable TableShape(uint32_t index)
{
    ArrayTable shape {};
    shape.entry_capacity = kQVPrimeThresholds[index];
    assert(shape.entry_capacity <= kEntryMask);
    shape.slot_count = kMinimumSlotCount;
    uint64_t wanted = uint64_t(shape.entry_capacity) + shape.entry_capacity / 3 + 1;
    while (shape.slot_count < wanted)
        shape.slot_count *= 2;
    return shape;
}

// A zero-filled table for a capacity index above 0.
bool NewTable(uint32_t index, ArrayTable** r_table)
{
    ArrayTable shape = TableShape(index);
    void* block;
    if (!QVMemoryNewArray(TableSize(&shape), 1, &block)) return false;
    ArrayTable* table = static_cast<ArrayTable*>(block);
    *table = shape;
    *r_table = table;
    return true;
}

// Grows the table of a direct array that has no removed entries to a larger
// capacity index in its own block: the entries keep their places and numbers,
// and the index is built again after them.
bool GrowInPlace(QVArray* array, uint32_t index)
{
    ArrayTable* table = array->table;
    ArrayTable shape = TableShape(index);
    DeleteNames(table);
    // The entries past the used ones are left as they come: nothing reads
    // them before they are handed out, and pages never written stay out of
    // the process's memory.
    void* block = table;
    if (!QVMemoryReallocate(block, TableSize(&shape), &block)) return false;
    table = static_cast<ArrayTable*>(block);
    table->slot_count = shape.slot_count;
    table->entry_capacity = shape.entry_capacity;
    std::memset(TableSlots(table), 0, size_t(table->slot_count) * sizeof(IndexSlot));
    const ArrayEntry* entries = TableEntries(table);
    for (uint32_t i = 0; i < table->used; ++i)
        PlaceEntry(table, i + 1, KeyHash(entries[i].key));
    array->table = table;
    SetCapacityIndex(array, index);
    return true;
}

// Rebuilds the table of a direct array at a capacity index, dropping the
// removed entries and keeping the others in order; the references move over.
bool Rebuild(QVArray* array, uint32_t index)
{
    ArrayTable* old_table = array->table;
    if (old_table != nullptr && index > CapacityIndex(array) && old_table->used == array->count)
        return GrowInPlace(array, index);
    ArrayTable* table = nullptr;
    if (index != 0 && !NewTable(index, &table)) return false;
    // Index 0 is asked for only when no entry is live.
    if (old_table != nullptr && table != nullptr) {
        const ArrayEntry* old_entries = TableEntries(old_table);
        ArrayEntry* entries = TableEntries(table);
        if (old_table->used == array->count) {
            // No entry was removed, so every entry keeps its number.
            std::memcpy(entries, old_entries, size_t(array->count) * sizeof(ArrayEntry));
            for (uint32_t i = 0; i < array->count; ++i)
                PlaceEntry(table, i + 1, KeyHash(entries[i].key));
            table->used = array->count;
        } else {
            uint32_t used = 0;
            for (uint32_t i = 0; i < old_table->used; ++i) {
                if (old_entries[i].key == kRemovedKey) continue;
                entries[used] = old_entries[i];
                used += 1;
                PlaceEntry(table, used, KeyHash(entries[used - 1].key));
            }
            table->used = used;
        }
    }
    DeleteNames(old_table);
    QVMemoryDeleteArray(old_table);
    array->table = table;
    SetCapacityIndex(array, index);
    return true;
}

// A copy of a table with new references to its live entries.
bool CopyTable(const ArrayTable* source, ArrayTable** r_table)
{
    size_t size = TableSize(source);
    void* block;
    if (!QVMemoryNewArray(size, 1, &block)) return false;
    std::memcpy(block, source, size);
    ArrayTable* table = static_cast<ArrayTable*>(block);
    table->names = nullptr;
    ArrayEntry* entries = TableEntries(table);
    for (uint32_t i = 0; i < table->used; ++i) {
        if (entries[i].key == kRemovedKey) continue;
        RetainBits(entries[i].key);
        RetainValue(entries[i].value);
    }
    *r_table = table;
    return true;
}

// Gives an indirect array a table of its own before it changes: the shared
// array's table when nobody else holds it, else a copy with new references.
bool MakeDirect(QVArray* array)
{
    if (!IsIndirect(array)) return true;
    QVArray* target = array->target;
    uint32_t index = CapacityIndex(target);
    uint32_t count = target->count;
    ArrayTable* table = nullptr;
    if (QVCopyOnWriteCanTakeOver(target)) {
        table = target->table;
        target->table = nullptr;
        target->count = 0;
        SetCapacityIndex(target, 0);
    } else if (target->table != nullptr && !CopyTable(target->table, &table)) {
        return false;
    }
    array->header.flags &= ~kFlagIndirect;
    array->table = table;
    array->count = count;
    SetCapacityIndex(array, index);
    QVValueRelease(target);
    return true;
}

bool Allocate(uint32_t flags, QVArray** r_array)
{
    QVValueRef block;
    if (!QVValueAllocate(kQVValueTypeCodeArray, sizeof(QVArray), &block)) return false;
    QVArray* array = static_cast<QVArray*>(block);
    array->header.flags |= flags;
    *r_array = array;
    return true;
}

// A new mutable array that shows the table of an immutable one.
bool CreateIndirect(QVArray* target, QVArray** r_array)
{
    QVArray* array;
    if (!Allocate(kFlagMutable | kFlagIndirect | CapacityIndex(target), &array)) return false;
    array->target = static_cast<QVArray*>(QVValueRetain(target));
    array->count = target->count;
    *r_array = array;
    return true;
}

// Replaces every live value of a direct array by its immutable copy, so that
// an immutable array never holds mutable values.
bool MakeValuesImmutable(QVArray* array)
{
    ArrayTable* table = array->table;
    if (table == nullptr) return true;
    ArrayEntry* entries = TableEntries(table);
    for (uint32_t i = 0; i < table->used; ++i) {
        ArrayEntry& entry = entries[i];
        if (entry.key == kRemovedKey || IsInlineReal(entry.value)) continue;
        // The entry's reference passes to the copy; a failed copy leaves it.
        QVValueRef copy;
        if (!QVValueCopyDispatch(entry.value, true, &copy)) return false;
        entry.value = copy;
    }
    return true;
}

// Moves the table of a direct mutable array into a new immutable array and
// makes the mutable array an indirect view of it. The result is lent.
bool Freeze(QVArray* array, QVArray** r_frozen)
{
    if (!MakeValuesImmutable(array)) return false;
    QVArray* frozen;
    if (!Allocate(CapacityIndex(array), &frozen)) return false;
    frozen->table = array->table;
    frozen->count = array->count;
    array->target = frozen;
    array->header.flags |= kFlagIndirect;
    *r_frozen = frozen;
    return true;
}

struct ArrayTraits {
    static constexpr uint32_t kFlagMutable = ::kFlagMutable;
    static bool IsIndirect(const QVArray* array) { return ::IsIndirect(array); }
    static QVArray* Target(const QVArray* array) { return array->target; }
    static bool Freeze(QVArray* array, QVArray** r_frozen) { return ::Freeze(array, r_frozen); }
    static bool MakeImmutableInPlace(QVArray* array) { return MakeValuesImmutable(array); }
    static bool CreateIndirect(QVArray* target, QVArray** r_copy)
    {
        return ::CreateIndirect(target, r_copy);
    }
};

bool CopyArray(QVArray* array, bool release, QVArray** r_copy)
{
    return QVCopyOnWriteCopy<ArrayTraits>(array, release, r_copy);
}

bool MutableCopyArray(QVArray* array, bool release, QVArray** r_copy)
{
    return QVCopyOnWriteMutableCopy<ArrayTraits>(array, release, r_copy);
}

// Adds the entry for a key that a search did not find, at the slot that
// search gave, growing the table first when its entries are all handed out.
// Takes over the caller's reference to the value.
// The key is canonical.
bool InsertTaking(QVArray* array, IndexSlot* slot, uint64_t key, QVValueRef value)
{
    ArrayTable* table = array->table;
    if (table == nullptr || table->used == table->entry_capacity) {
        // A table whose removed entries are an eighth of it or more is
        // compacted for the live ones; a fuller one grows.
        uint64_t needed = uint64_t(array->count) + 1;
        if (table != nullptr && table->used - array->count < table->entry_capacity / 8)
            needed = uint64_t(table->entry_capacity) + 1;
        uint32_t index = 0;
        if (!CapacityIndexFor(needed, &index) || !Rebuild(array, index)) return false;
        table = array->table;
        slot = nullptr;
    }
    ArrayEntry& entry = TableEntries(table)[table->used];
    RetainBits(key);
    entry.key = key;
    entry.value = value;
    table->used += 1;
    uint32_t hash = KeyHash(key);
    if (slot == nullptr)
        PlaceEntry(table, table->used, hash);
    else
        slot->value = SlotValue(table->used, hash);
    array->count += 1;
    return true;
}

// A path's keys are names or QVArrayKeys.
QVArrayKey KeyAt(const QVNameRef* keys, uint32_t index)
{
    return QVArrayKeyFromName(keys[index]);
}

QVArrayKey KeyAt(const QVArrayKey* keys, uint32_t index)
{
    return keys[index];
}

// A new mutable array holding the value under the path of keys (one nested
// mutable array for each key but the last). The result is a new reference.
template <typename Key>
bool CreateChain(const Key* keys, uint32_t key_count, QVValueRef value, QVValueRef* r_chain)
{
    QVValueRef inner = RetainValue(value);
    for (uint32_t level = key_count; level > 0; --level) {
        QVArray* outer;
        if (!Allocate(kFlagMutable, &outer)) {
            ReleaseValue(inner);
            return false;
        }
        if (!InsertTaking(outer, nullptr, Canonical(KeyAt(keys, level - 1)), inner)) {
            ReleaseValue(inner);
            QVValueRelease(outer);
            return false;
        }
        inner = outer;
    }
    *r_chain = inner;
    return true;
}

ArrayEntry& EntryOf(const QVArray* array, const Probe& probe)
{
    return TableEntries(array->table)[probe.entry];
}

// Makes the nested array in an entry mutable in place of an immutable one,
// and returns it.
bool EnterNested(ArrayEntry& entry, QVArray** r_nested)
{
    QVArray* nested = static_cast<QVArray*>(entry.value);
    if (!IsMutable(nested)) {
        QVArray* copy;
        if (!MutableCopyArray(nested, true, &copy)) return false;
        entry.value = copy;
        nested = copy;
    }
    *r_nested = nested;
    return true;
}

template <typename Key>
bool StoreOnPath(
    QVArray* array, bool case_sensitive, const Key* keys, uint32_t key_count, QVValueRef value)
{
    assert(key_count > 0 && IsMutable(array) && value != nullptr);
    for (uint32_t level = 0; level < key_count; ++level) {
        if (!MakeDirect(array)) return false;
        bool last = level + 1 == key_count;
        uint64_t key = Canonical(KeyAt(keys, level));
        Probe probe = Search(array, case_sensitive, key);
        bool found = probe.entry != kNoEntry;
        if (found && last) {
            ArrayEntry& entry = EntryOf(array, probe);
            QVValueRef old = entry.value;
            entry.value = RetainValue(value);
            ReleaseValue(old);
            return true;
        }
        if (found && IsArray(EntryOf(array, probe).value)) {
            if (!EnterNested(EntryOf(array, probe), &array)) return false;
            continue;
        }
        QVValueRef stored;
        if (last)
            stored = RetainValue(value);
        else if (!CreateChain(keys + level + 1, key_count - level - 1, value, &stored))
            return false;
        if (found) {
            // A value that is not an array gives way to the nested arrays.
            ArrayEntry& entry = EntryOf(array, probe);
            QVValueRef old = entry.value;
            entry.value = stored;
            ReleaseValue(old);
            return true;
        }
        if (!InsertTaking(array, probe.slot, key, stored)) {
            ReleaseValue(stored);
            return false;
        }
        return true;
    }
    return false;
}

// The place of the value under the path: the entry's own, which may hold an
// inline real.
template <typename Key>
bool FindOnPath(const QVArray* array, bool case_sensitive, const Key* keys, uint32_t key_count,
    QVValueRef** r_place)
{
    for (uint32_t level = 0; level < key_count; ++level) {
        const QVArray* table = Resolve(array);
        Probe probe = Search(table, case_sensitive, Canonical(KeyAt(keys, level)));
        if (probe.entry == kNoEntry) return false;
        QVValueRef& value = EntryOf(table, probe).value;
        if (level + 1 == key_count) {
            *r_place = &value;
            return true;
        }
        if (!IsArray(value)) return false;
        array = static_cast<const QVArray*>(value);
    }
    return false;
}

// The value under the path, lent: an inline real becomes a number value first.
template <typename Key>
bool FetchOnPath(const QVArray* array, bool case_sensitive, const Key* keys, uint32_t key_count,
    QVValueRef* r_value)
{
    QVValueRef* place;
    if (!FindOnPath(array, case_sensitive, keys, key_count, &place) || !BoxValue(*place))
        return false;
    *r_value = *place;
    return true;
}

template <typename Key>
bool RemoveOnPath(QVArray* array, bool case_sensitive, const Key* keys, uint32_t key_count)
{
    assert(IsMutable(array));
    for (uint32_t level = 0; level < key_count; ++level) {
        if (!MakeDirect(array)) return false;
        Probe probe = Search(array, case_sensitive, Canonical(KeyAt(keys, level)));
        if (probe.entry == kNoEntry) return true;
        ArrayEntry& entry = EntryOf(array, probe);
        if (level + 1 < key_count) {
            if (!IsArray(entry.value)) return true;
            if (!EnterNested(entry, &array)) return false;
            continue;
        }
        // The slot keeps naming the removed entry, which searches pass over.
        uint64_t key = entry.key;
        QVValueRef value = entry.value;
        entry.key = kRemovedKey;
        entry.value = nullptr;
        array->count -= 1;
        ReleaseBits(key);
        ReleaseValue(value);
        // The entry is gone either way: a failed shrink only keeps the larger
        // table, which stays valid, so it is not reported.
        uint32_t index = CapacityIndex(array);
        if (index > 2 && array->count < kQVPrimeThresholds[index - 2]) {
            uint32_t smaller = 0;
            if (!CapacityIndexFor(array->count, &smaller) || !Rebuild(array, smaller))
                QVErrorReset();
        }
        return true;
    }
    return true;
}

template <typename Char>
bool ParseInteger(const Char* chars, uint32_t count, int64_t* r_value)
{
    const Char* at = chars;
    const Char* end = chars + count;
    bool negative = count != 0 && *at == '-';
    at += negative ? 1 : 0;
    uint32_t digits = uint32_t(end - at);
    if (digits == 0 || digits > kQVArrayKeyIntegerTextLimit - 1) return false;
    // "0" is the only text that starts with a zero.
    if (*at == '0') {
        if (digits != 1 || negative) return false;
        *r_value = 0;
        return true;
    }
    uint64_t value = 0;
    do {
        // A unit below '0' wraps round to a large digit.
        uint32_t digit = uint32_t(*at) - uint32_t('0');
        if (digit > 9) return false;
        value = value * 10 + digit;
    } while (++at != end);
    *r_value = negative ? -int64_t(value) : int64_t(value);
    return true;
}

void ArrayDestroy(QVValueRef value)
{
    QVArray* array = static_cast<QVArray*>(value);
    if (IsIndirect(array)) {
        QVValueRelease(array->target);
        return;
    }
    ArrayTable* table = array->table;
    if (table == nullptr) return;
    ArrayEntry* entries = TableEntries(table);
    for (uint32_t i = 0; i < table->used; ++i) {
        // Releasing only queues nested values, so deep nesting does not recurse.
        if (entries[i].key == kRemovedKey) continue;
        ReleaseBits(entries[i].key);
        ReleaseValue(entries[i].value);
    }
    DeleteNames(table);
    QVMemoryDeleteArray(table);
}

bool ArrayCopy(QVValueRef value, bool release, QVValueRef* r_copy)
{
    QVArray* copy;
    if (!CopyArray(static_cast<QVArray*>(value), release, &copy)) return false;
    *r_copy = copy;
    return true;
}

bool ArrayEqual(QVValueRef value, QVValueRef other)
{
    const QVArray* left = Resolve(static_cast<QVArray*>(value));
    const QVArray* right = Resolve(static_cast<QVArray*>(other));
    if (left->count != right->count) return false;
    if (left->table == nullptr) return true;
    const ArrayEntry* entries = TableEntries(left->table);
    for (uint32_t i = 0; i < left->table->used; ++i) {
        if (entries[i].key == kRemovedKey) continue;
        Probe match = Search(right, true, entries[i].key);
        // Values compare by identity, not by value equality.
        if (match.entry == kNoEntry || EntryOf(right, match).value != entries[i].value)
            return false;
    }
    return true;
}

uint32_t ArrayHash(QVValueRef value)
{
    return static_cast<QVArray*>(value)->count;
}

struct DescribeContext {
    QVListRef entries;
};

bool DescribeEntry(void* context, QVArrayRef, QVNameRef key, QVValueRef value)
{
    QVStringRef description;
    if (!QVValueCopyDescription(value, &description)) return false;
    bool appended = QVListAppendFormat(
        static_cast<DescribeContext*>(context)->entries, "%@: %@", key, description);
    QVValueRelease(description);
    return appended;
}

bool ArrayDescribe(QVValueRef value, QVStringRef* r_description)
{
    QVArrayRef array = static_cast<QVArrayRef>(value);
    if (QVArrayIsEmpty(array)) return QVStringCreateWithCString("{}", r_description);
    DescribeContext context {};
    if (!QVListCreateMutableWithDelimiter(QVSTR(", "), &context.entries)) return false;
    QVStringRef text;
    if (!QVArrayApply(array, DescribeEntry, &context)
        || !QVListCopyAsStringAndRelease(context.entries, &text)) {
        QVValueRelease(context.entries);
        return false;
    }
    bool formatted = QVStringFormat(r_description, "{%@}", text);
    QVValueRelease(text);
    return formatted;
}

const QVValueTypeOperations kArrayOperations = {
    ArrayDestroy,
    ArrayCopy,
    ArrayEqual,
    ArrayHash,
    ArrayDescribe,
};

QVArray* Unwrap(QVArrayRef array)
{
    return static_cast<QVArray*>(array);
}

} // namespace

bool QVArrayInitialize()
{
    QVValueSetTypeOperations(kQVValueTypeCodeArray, &kArrayOperations);
    QVArray* empty;
    if (!Allocate(0, &empty)) return false;
    kQVEmptyArray = empty;
    return true;
}

void QVArrayFinalize()
{
    QVValueRelease(kQVEmptyArray);
    kQVEmptyArray = nullptr;
}

bool QVArrayCreate(bool case_sensitive, const QVNameRef* keys, const QVValueRef* values,
    uint32_t count, QVArrayRef* r_array)
{
    if (count == 0) {
        *r_array = QVValueRetain(kQVEmptyArray);
        return true;
    }
    QVArrayRef array;
    if (!QVArrayCreateMutable(&array)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!QVArrayStoreValue(array, case_sensitive, keys[i], values[i])) {
            QVValueRelease(array);
            return false;
        }
    }
    if (!QVArrayCopyAndRelease(array, r_array)) {
        QVValueRelease(array);
        return false;
    }
    return true;
}

bool QVArrayCreateMutable(QVArrayRef* r_array)
{
    QVArray* array;
    if (!Allocate(kFlagMutable, &array)) return false;
    *r_array = array;
    return true;
}

bool QVArrayCopy(QVArrayRef array, QVArrayRef* r_copy)
{
    return CopyArray(array, false, r_copy);
}

bool QVArrayCopyAndRelease(QVArrayRef array, QVArrayRef* r_copy)
{
    return CopyArray(array, true, r_copy);
}

bool QVArrayMutableCopy(QVArrayRef array, QVArrayRef* r_copy)
{
    return MutableCopyArray(array, false, r_copy);
}

bool QVArrayMutableCopyAndRelease(QVArrayRef array, QVArrayRef* r_copy)
{
    return MutableCopyArray(array, true, r_copy);
}

bool QVArrayIsMutable(QVArrayRef array)
{
    return IsMutable(Unwrap(array));
}

uint32_t QVArrayGetCount(QVArrayRef array)
{
    return Resolve(Unwrap(array))->count;
}

bool QVArrayIsEmpty(QVArrayRef array)
{
    return QVArrayGetCount(array) == 0;
}

bool QVArrayFetchValue(QVArrayRef array, bool case_sensitive, QVNameRef key, QVValueRef* r_value)
{
    return FetchOnPath(Unwrap(array), case_sensitive, &key, 1, r_value);
}

bool QVArrayStoreValue(QVArrayRef array, bool case_sensitive, QVNameRef key, QVValueRef value)
{
    return StoreOnPath(Unwrap(array), case_sensitive, &key, 1, value);
}

bool QVArrayRemoveValue(QVArrayRef array, bool case_sensitive, QVNameRef key)
{
    return RemoveOnPath(Unwrap(array), case_sensitive, &key, 1);
}

bool QVArrayFetchValueOnPath(QVArrayRef array, bool case_sensitive, const QVNameRef* keys,
    uint32_t key_count, QVValueRef* r_value)
{
    return FetchOnPath(Unwrap(array), case_sensitive, keys, key_count, r_value);
}

bool QVArrayStoreValueOnPath(QVArrayRef array, bool case_sensitive, const QVNameRef* keys,
    uint32_t key_count, QVValueRef value)
{
    return StoreOnPath(Unwrap(array), case_sensitive, keys, key_count, value);
}

bool QVArrayRemoveValueOnPath(
    QVArrayRef array, bool case_sensitive, const QVNameRef* keys, uint32_t key_count)
{
    return RemoveOnPath(Unwrap(array), case_sensitive, keys, key_count);
}

bool QVArrayFetchValueOnKeyPath(QVArrayRef array, bool case_sensitive, const QVArrayKey* keys,
    uint32_t key_count, QVValueRef* r_value)
{
    return FetchOnPath(Unwrap(array), case_sensitive, keys, key_count, r_value);
}

bool QVArrayStoreValueOnKeyPath(QVArrayRef array, bool case_sensitive, const QVArrayKey* keys,
    uint32_t key_count, QVValueRef value)
{
    return StoreOnPath(Unwrap(array), case_sensitive, keys, key_count, value);
}

bool QVArrayRemoveValueOnKeyPath(
    QVArrayRef array, bool case_sensitive, const QVArrayKey* keys, uint32_t key_count)
{
    return RemoveOnPath(Unwrap(array), case_sensitive, keys, key_count);
}

bool QVArrayFetchElementOnKeyPath(QVArrayRef array, bool case_sensitive, const QVArrayKey* keys,
    uint32_t key_count, QVValueRef* r_value, double* r_real)
{
    QVValueRef* place;
    if (!FindOnPath(Unwrap(array), case_sensitive, keys, key_count, &place)) return false;
    if (IsInlineReal(*place)) {
        *r_value = nullptr;
        *r_real = InlineRealOf(*place);
    } else {
        *r_value = *place;
    }
    return true;
}

bool QVArrayStoreRealOnKeyPath(QVArrayRef array, bool case_sensitive, const QVArrayKey* keys,
    uint32_t key_count, double real)
{
    if (CanHoldInline(real))
        return StoreOnPath(Unwrap(array), case_sensitive, keys, key_count, InlineReal(real));
    QVNumberRef number;
    if (!QVNumberCreateWithReal(real, &number)) return false;
    bool stored = StoreOnPath(Unwrap(array), case_sensitive, keys, key_count, number);
    QVValueRelease(number);
    return stored;
}

bool QVArrayAddRealWithKey(
    QVArrayRef array, bool case_sensitive, QVArrayKey key, double real, bool* r_done)
{
    *r_done = false;
    QVArray* target = Unwrap(array);
    assert(IsMutable(target));
    if (!MakeDirect(target)) return false;
    uint64_t canonical = Canonical(key);
    Probe probe = Search(target, case_sensitive, canonical);
    QVValueRef* place = probe.entry != kNoEntry ? &EntryOf(target, probe).value : nullptr;
    if (place != nullptr && !IsInlineReal(*place)) return true;
    // An absent element counts as 0, as its empty text does.
    const double held = place != nullptr ? InlineRealOf(*place) : 0.0;
    const double sum = held + real;
    // An overflow from finite numbers is left to the caller to report.
    if (!std::isfinite(sum) && std::isfinite(held) && std::isfinite(real)) return true;
    QVValueRef value = nullptr;
    if (CanHoldInline(sum)) {
        value = InlineReal(sum);
    } else {
        QVNumberRef number;
        if (!QVNumberCreateWithReal(sum, &number)) return false;
        value = number;
    }
    // The old value was an inline real: nothing to release.
    if (place != nullptr)
        *place = value;
    else if (!InsertTaking(target, probe.slot, canonical, value)) {
        ReleaseValue(value);
        return false;
    }
    *r_done = true;
    return true;
}

bool QVArrayFetchValueAtIndex(QVArrayRef array, uint32_t index, QVValueRef* r_value)
{
    QVArrayKey key = QVArrayKeyFromInteger(index);
    return FetchOnPath(Unwrap(array), true, &key, 1, r_value);
}

bool QVArrayStoreValueAtIndex(QVArrayRef array, uint32_t index, QVValueRef value)
{
    QVArrayKey key = QVArrayKeyFromInteger(index);
    return StoreOnPath(Unwrap(array), true, &key, 1, value);
}

bool QVArrayRemoveValueAtIndex(QVArrayRef array, uint32_t index)
{
    QVArrayKey key = QVArrayKeyFromInteger(index);
    return RemoveOnPath(Unwrap(array), true, &key, 1);
}

bool QVArrayIterateKeys(
    QVArrayRef array, uintptr_t* x_iterator, QVArrayKey* r_key, QVValueRef* r_value)
{
    ArrayTable* table = Resolve(Unwrap(array))->table;
    uint32_t used = table == nullptr ? 0 : table->used;
    for (uintptr_t i = *x_iterator; i < used; ++i) {
        ArrayEntry& entry = TableEntries(table)[i];
        if (entry.key != kRemovedKey) {
            // Without memory for an inline real's number the walk ends, the
            // error pending.
            if (!BoxValue(entry.value)) return false;
            r_key->bits = entry.key;
            *r_value = entry.value;
            *x_iterator = i + 1;
            return true;
        }
    }
    *x_iterator = used;
    return false;
}

bool QVArrayIterateElements(QVArrayRef array, uintptr_t* x_iterator, QVArrayKey* r_key,
    QVValueRef* r_value, double* r_real)
{
    const ArrayTable* table = Resolve(Unwrap(array))->table;
    uint32_t used = table == nullptr ? 0 : table->used;
    const ArrayEntry* entries = table == nullptr ? nullptr : TableEntries(const_cast<ArrayTable*>(table));
    for (uintptr_t i = *x_iterator; i < used; ++i) {
        const ArrayEntry& entry = entries[i];
        if (entry.key == kRemovedKey) continue;
        r_key->bits = entry.key;
        if (IsInlineReal(entry.value)) {
            *r_value = nullptr;
            *r_real = InlineRealOf(entry.value);
        } else {
            *r_value = entry.value;
        }
        *x_iterator = i + 1;
        return true;
    }
    *x_iterator = used;
    return false;
}

bool QVArrayNextKey(QVArrayRef array, uintptr_t* x_iterator, QVArrayKey* r_key)
{
    const ArrayTable* table = Resolve(Unwrap(array))->table;
    uint32_t used = table == nullptr ? 0 : table->used;
    const ArrayEntry* entries = table == nullptr ? nullptr : TableEntries(const_cast<ArrayTable*>(table));
    for (uintptr_t i = *x_iterator; i < used; ++i) {
        if (entries[i].key != kRemovedKey) {
            r_key->bits = entries[i].key;
            *x_iterator = i + 1;
            return true;
        }
    }
    *x_iterator = used;
    return false;
}

namespace {

enum class Step { Entry, End, Failed };

// The next entry with its key as a name, lent. The name of an integer key is
// kept by the table, so the names are made only for the walks that ask for
// them; the cache is no part of the array's value, so an immutable array's
// table takes it too.
Step NextNamed(QVArrayRef array, uintptr_t* x_iterator, QVNameRef* r_key, QVValueRef* r_value)
{
    QVArrayKey key;
    if (!QVArrayIterateKeys(array, x_iterator, &key, r_value)) return Step::End;
    if (!QVArrayKeyIsInteger(key)) {
        *r_key = NameOfBits(key.bits);
        return Step::Entry;
    }
    ArrayTable* table = const_cast<ArrayTable*>(Resolve(Unwrap(array))->table);
    if (table->names == nullptr) {
        void* names;
        if (!QVMemoryNewArray(table->entry_capacity, sizeof(QVNameRef), &names)) return Step::Failed;
        table->names = static_cast<QVNameRef*>(names);
    }
    QVNameRef& name = table->names[*x_iterator - 1];
    if (name == nullptr && !QVArrayKeyCopyName(key, &name)) return Step::Failed;
    *r_key = name;
    return Step::Entry;
}

} // namespace

bool QVArrayIterate(QVArrayRef array, uintptr_t* x_iterator, QVNameRef* r_key, QVValueRef* r_value)
{
    // Without memory for a key's name the walk ends there, the error pending.
    return NextNamed(array, x_iterator, r_key, r_value) == Step::Entry;
}

bool QVArrayApply(QVArrayRef array, QVArrayApplyCallback callback, void* context)
{
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef value;
    for (;;) {
        switch (NextNamed(array, &iterator, &key, &value)) {
        case Step::End:
            return true;
        case Step::Failed:
            return false;
        case Step::Entry:
            if (!callback(context, array, key, value)) return false;
            break;
        }
    }
}

bool QVArrayConvertToProperList(QVArrayRef array, QVProperListRef* r_list)
{
    QVProperListRef list;
    if (!QVProperListCreateMutable(&list)) return false;
    uint32_t count = QVArrayGetCount(array);
    for (uint32_t i = 1; i <= count; ++i) {
        QVValueRef element;
        if (!QVArrayFetchValueAtIndex(array, i, &element)) {
            // Not a sequence: that is an answer, not a failure.
            QVValueRelease(list);
            *r_list = nullptr;
            return true;
        }
        if (!QVProperListPushElementOntoBack(list, element)) {
            QVValueRelease(list);
            return false;
        }
    }
    if (!QVProperListCopyAndRelease(list, r_list)) {
        QVValueRelease(list);
        return false;
    }
    return true;
}

bool QVArrayKeyParseNativeChars(const QVNativeChar* chars, uint32_t count, int64_t* r_value)
{
    return ParseInteger(chars, count, r_value);
}

bool QVArrayKeyParseChars(const QVChar* chars, uint32_t count, int64_t* r_value)
{
    return ParseInteger(chars, count, r_value);
}

uint32_t QVArrayKeyFormatInteger(int64_t value, QVNativeChar* r_text)
{
    // Two digits a step, from the end of a scratch buffer: a key's text is
    // made on every step of a walk over its keys.
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324"
                                     "25262728293031323334353637383940414243444546474849"
                                     "50515253545556575859606162636465666768697071727374"
                                     "75767778798081828384858687888990919293949596979899";
    assert(value >= -kQVArrayKeyIntegerMaximum && value <= kQVArrayKeyIntegerMaximum);
    char scratch[24];
    char* end = scratch + sizeof scratch;
    char* at = end;
    uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    while (magnitude >= 100) {
        const char* pair = kPairs + 2 * (magnitude % 100);
        magnitude /= 100;
        at -= 2;
        at[0] = pair[0];
        at[1] = pair[1];
    }
    if (magnitude >= 10) {
        at -= 2;
        at[0] = kPairs[2 * magnitude];
        at[1] = kPairs[2 * magnitude + 1];
    } else {
        *--at = char('0' + magnitude);
    }
    if (value < 0) *--at = '-';
    uint32_t length = uint32_t(end - at);
    // A short copy in place: a call to copy a few bytes costs more.
    for (uint32_t i = 0; i < length; ++i)
        r_text[i] = at[i];
    return length;
}

bool QVArrayKeyCreateWithInteger(int64_t value, QVArrayKey* r_key)
{
    if (value >= -kQVArrayKeyIntegerMaximum && value <= kQVArrayKeyIntegerMaximum) {
        *r_key = QVArrayKeyFromInteger(value);
        return true;
    }
    char text[24];
    size_t length = size_t(std::to_chars(text, text + sizeof text, value).ptr - text);
    QVNameRef name;
    if (!QVNameCreateWithNativeChars(text, uint32_t(length), &name)) return false;
    *r_key = QVArrayKeyFromName(name);
    return true;
}

bool QVArrayKeyCopyName(QVArrayKey key, QVNameRef* r_name)
{
    if (!QVArrayKeyIsInteger(key)) {
        *r_name = QVValueRetain(NameOfBits(key.bits));
        return true;
    }
    QVNativeChar text[kQVArrayKeyIntegerTextLimit];
    uint32_t length = QVArrayKeyFormatInteger(QVArrayKeyGetInteger(key), text);
    return QVNameCreateWithNativeChars(text, length, r_name);
}

bool QVArrayKeyCopyString(QVArrayKey key, QVStringRef* r_string)
{
    if (!QVArrayKeyIsInteger(key)) {
        *r_string = QVValueRetain(QVNameGetString(NameOfBits(key.bits)));
        return true;
    }
    QVNativeChar text[kQVArrayKeyIntegerTextLimit];
    uint32_t length = QVArrayKeyFormatInteger(QVArrayKeyGetInteger(key), text);
    return QVStringCreateWithNativeChars(text, length, r_string);
}

bool QVArrayKeyRewriteString(QVArrayKey key, QVStringRef string)
{
    if (!QVArrayKeyIsInteger(key)) return false;
    QVString* text = static_cast<QVString*>(string);
    // Only a direct, immutable, native text that nothing else holds (no
    // other reference, no interned copy, no indirect string over it) can
    // change unseen.
    if (QVValueGetRetainCount(string) != 1 || QVValueIsInterned(string)
        || (QVStringFlags(text) & (kQVStringFlagIndirect | kQVStringFlagMutable | kQVStringFlagUnicode))
            != 0)
        return false;
    QVNativeChar digits[kQVArrayKeyIntegerTextLimit];
    int64_t integer = QVArrayKeyGetInteger(key);
    uint32_t length = QVArrayKeyFormatInteger(integer, digits);
    if (length != text->length) return false;
    std::memcpy(text->native, digits, length);
    QVStringClearFlags(text, kQVStringFlagsEdited);
    text->number = double(integer);
    QVStringSetFlags(text, kQVStringFlagHasNumber);
    return true;
}

QVArrayKey QVArrayKeyRetain(QVArrayKey key)
{
    RetainBits(key.bits);
    return key;
}

void QVArrayKeyRelease(QVArrayKey key)
{
    if (key.bits != 0) ReleaseBits(key.bits);
}
