// The value core: value blocks and their free lists, retain and release,
// the generic operations that dispatch on the type code, the uniquing table,
// the singletons, custom values, and the foundation's start-up and shutdown.

#include "QVValueInternal.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

// Manages reference-counted blocks whose header holds a type code, and uses that code to find the
// functions that copy, compare, hash, describe and destroy a value. Releasing the last reference
// takes the value out of the unique table, runs its type's destroy step, and pools or frees the
// block. Interning maps equal values to one shared instance, so that equality between such values
// becomes a pointer test. The free lists, operations, unique table, destroy queue and constants
// are plain globals without locks, so calls must not overlap between threads. Start-up has to
// finish before values are made, and shutdown releases the constants before any family closes.
QVValueRef kQVNull = nullptr;
QVBooleanRef kQVTrue = nullptr;
QVBooleanRef kQVFalse = nullptr;

// Indexed by a table's capacity index; index 0 stands for a table with no slots.
const uint32_t kQVPrimeCapacities[41] = { 0, 3, 7, 13, 23, 41, 71, 127, 191, 251, 383, 631, 1087, 1723,
    2803, 4523, 7351, 11959, 19447, 31231, 50683, 81919, 132607, 214519, 346607, 561109, 907759,
    1468927, 2376191, 3845119, 6221311, 10066421, 16287743, 26354171, 42641881, 68996069, 111638519,
    180634607, 292272623, 472907251, 4294967295u };

// The live count each capacity is chosen for: index 3 pairs 13 slots with 11 entries, so a need
// for 12 picks index 4, with 23 slots.
const uint32_t kQVPrimeThresholds[41] = { 0, 3, 6, 11, 19, 32, 52, 85, 118, 155, 237, 390, 672, 1065,
    1732, 2795, 4543, 7391, 12019, 19302, 31324, 50629, 81956, 132580, 214215, 346784, 561026, 907847,
    1468567, 2376414, 3844982, 6221390, 10066379, 16287773, 26354132, 42641916, 68996399, 111638327,
    180634415, 292272755, 4294967295u };

namespace {

constexpr uint32_t kPooledTypeCodes = 8; // codes 0-7 recycle their blocks
// The limit applies to each type code separately. Further dead blocks go back to the allocator, so
// a burst of releases does not hold memory for ever.
constexpr uint32_t kFreeListLimit = 32;

// A stack of dead blocks linked through their own memory. The count must follow each push and pop,
// because it enforces the limit.
struct FreeList {
    QVPooledBlock* head;
    uint32_t count;
};

FreeList s_free_lists[kPooledTypeCodes];

// Indexed by type code. A family that has registered nothing has null members here, and the
// generic functions test for those before calling.
QVValueTypeOperations s_operations[16];

// A null value marks an empty slot and kDeletedSlotValue with hash 0 a deleted one; anything else
// is live. The stored hash spares most content comparisons and lets the table grow without hashing
// values again.
struct UniqueSlot {
    uint32_t hash;
    QVValueRef value;
};

// An address with all bits set, which no block can have. It must never be dereferenced, so probes
// test for it before comparing values.
QVValueRef const kDeletedSlotValue = reinterpret_cast<QVValueRef>(~uintptr_t(0));

// The table holds no references: a value leaves it when it is destroyed. The count covers live
// slots only, not deleted ones.
struct UniqueTable {
    UniqueSlot* slots;
    uint8_t capacity_index;
    uint32_t count;
};

UniqueTable s_unique_table;

bool SlotIsEmpty(const UniqueSlot& slot)
{
    return slot.value == nullptr;
}

bool SlotIsDeleted(const UniqueSlot& slot)
{
    return slot.hash == 0 && slot.value == kDeletedSlotValue;
}

uint32_t UniqueCapacity()
{
    return kQVPrimeCapacities[s_unique_table.capacity_index];
}

// Values whose destruction is waiting while another destruction runs, so that
// deeply nested values are freed iteratively instead of recursing.
struct DestroyQueue {
    // Used as a stack, with the value queued last destroyed first. The running flag is set by the
    // outermost release and tells nested ones to queue.
    QVValueRef* items;
    size_t count;
    size_t capacity;
    bool running;
};

DestroyQueue s_destroy_queue;

// Returns false only when the array cannot grow. The queue is then unchanged and the value has not
// been taken over.
bool DestroyQueuePush(QVValueRef value)
{
    if (s_destroy_queue.count == s_destroy_queue.capacity) {
        size_t capacity = s_destroy_queue.capacity == 0 ? 64 : s_destroy_queue.capacity * 2;
        // The queue uses the C heap directly: when it cannot grow the value is
        // simply destroyed at once, so no error is ever raised from a release.
        void* items = std::realloc(s_destroy_queue.items, capacity * sizeof(QVValueRef));
        // A failed realloc leaves the old array valid, so its pointer is replaced only after this
        // test and the values already queued are kept.
        if (items == nullptr)
            return false;
        s_destroy_queue.items = static_cast<QVValueRef*>(items);
        s_destroy_queue.capacity = capacity;
    }
    s_destroy_queue.items[s_destroy_queue.count++] = value;
    return true;
}

// The constants registry: an open-addressed set of pointers on the C heap, so
// that keeping a constant never raises an error of its own.
struct ConstantSet {
    // Entries are never removed one by one, so probing needs no deleted marker. The set is kept at
    // most half full, which guarantees an empty slot to stop at.
    QVValueRef* slots;
    size_t capacity; // a power of two, or 0
    size_t count;
};

ConstantSet s_constants;

// Returns the slot that holds the value or the empty slot where it belongs. The capacity must not
// be 0 and an empty slot must exist, or the probe would not end. With 256 slots, address 0x1230
// starts at 0x123 & 0xFF, which is 0x23.
size_t ConstantSlot(const ConstantSet& set, QVValueRef value)
{
    size_t index = (reinterpret_cast<uintptr_t>(value) >> 4) & (set.capacity - 1);
    while (set.slots[index] != nullptr && set.slots[index] != value)
        index = (index + 1) & (set.capacity - 1);
    return index;
}

// Starts at 256 slots and doubles. Positions depend on the capacity, so each entry is placed
// afresh; on failure the old set stays as it was.
bool ConstantSetGrow()
{
    size_t capacity = s_constants.capacity == 0 ? 256 : s_constants.capacity * 2;
    QVValueRef* slots = static_cast<QVValueRef*>(std::calloc(capacity, sizeof(QVValueRef)));
    if (slots == nullptr)
        return false;
    // ConstantSlot takes the set as a parameter so that it can probe the new array before that
    // array becomes the registry.
    ConstantSet grown { slots, capacity, s_constants.count };
    for (size_t i = 0; i < s_constants.capacity; ++i) {
        if (s_constants.slots[i] != nullptr)
            slots[ConstantSlot(grown, s_constants.slots[i])] = s_constants.slots[i];
    }
    std::free(s_constants.slots);
    s_constants = grown;
    return true;
}

// Valid only for a value with the custom type code, since the cast is not checked. The result may
// be null, which callers treat as a type without callbacks.
const QVCustomValueCallbacks* CustomCallbacks(QVValueRef value)
{
    return QVTypeInfoGetCustomCallbacks(static_cast<QVCustomValue*>(value)->type);
}

// A type without this callback counts as immutable, which in turn lets CustomCopy share its
// values.
bool CustomIsMutable(QVValueRef value)
{
    const QVCustomValueCallbacks* callbacks = CustomCallbacks(value);
    return callbacks != nullptr && callbacks->is_mutable != nullptr && callbacks->is_mutable(value);
}

void CustomDestroy(QVValueRef value)
{
    const QVCustomValueCallbacks* callbacks = CustomCallbacks(value);
    if (callbacks != nullptr && callbacks->destroy != nullptr)
        callbacks->destroy(value);
    // Balances the retain made in QVValueCreateCustom. It comes last because the callbacks are
    // reached through the type info, which must outlive the destroy callback.
    QVValueRelease(static_cast<QVCustomValue*>(value)->type);
}

// The release flag passes to the callback, which must then take over the input on success. When no
// copy can be made, the input still belongs to the caller.
bool CustomCopy(QVValueRef value, bool release, QVValueRef* r_copy)
{
    const QVCustomValueCallbacks* callbacks = CustomCallbacks(value);
    if (callbacks != nullptr && callbacks->copy != nullptr)
        return callbacks->copy(value, release, r_copy);
    // Without a copy callback an immutable value is shared; a mutable one
    // cannot be copied.
    if (CustomIsMutable(value))
        return false;
    *r_copy = release ? value : QVValueRetain(value);
    return true;
}

// Values of different type infos are never equal, so the callback can rely on both payloads having
// the same type. Without a callback only the same instance is equal.
bool CustomEqual(QVValueRef value, QVValueRef other)
{
    if (static_cast<QVCustomValue*>(value)->type != static_cast<QVCustomValue*>(other)->type)
        return false;
    const QVCustomValueCallbacks* callbacks = CustomCallbacks(value);
    if (callbacks != nullptr && callbacks->equal != nullptr)
        return callbacks->equal(value, other);
    return value == other;
}

// A type that supplies an equal callback needs a matching hash callback as well: the pointer hash
// used otherwise differs between equal instances, and interning would not find them.
uint32_t CustomHash(QVValueRef value)
{
    const QVCustomValueCallbacks* callbacks = CustomCallbacks(value);
    if (callbacks != nullptr && callbacks->hash != nullptr)
        return callbacks->hash(value);
    return QVHashPointer(value);
}

bool CustomDescribe(QVValueRef value, QVStringRef* r_description)
{
    const QVCustomValueCallbacks* callbacks = CustomCallbacks(value);
    if (callbacks != nullptr && callbacks->describe != nullptr)
        return callbacks->describe(value, r_description);
    return QVStringFormat(r_description, "<custom: %p>", value);
}

// The entries are positional, so they must follow the field order of QVValueTypeOperations.
const QVValueTypeOperations kCustomOperations = {
    CustomDestroy,
    CustomCopy,
    CustomEqual,
    CustomHash,
    CustomDescribe,
};

// Finds the slot for a value: the live slot that matches, else the first
// deleted slot passed, else the empty slot where probing stopped; null when
// every slot is live and none matches.
UniqueSlot* UniqueTableFind(QVValueRef value, uint32_t hash)
{
    uint32_t capacity = UniqueCapacity();
    if (capacity == 0)
        return nullptr;
    // A deleted slot is remembered but not returned at once, because the matching value may lie
    // further along the probe path.
    UniqueSlot* first_deleted = nullptr;
    uint32_t index = hash % capacity;
    // The bound is needed because the table may fill completely, leaving no empty slot to end the
    // search.
    for (uint32_t step = 0; step < capacity; ++step) {
        UniqueSlot& slot = s_unique_table.slots[index];
        if (SlotIsEmpty(slot))
            return first_deleted != nullptr ? first_deleted : &slot;
        if (SlotIsDeleted(slot)) {
            if (first_deleted == nullptr)
                first_deleted = &slot;
        } else if (slot.value == value || (slot.hash == hash && QVValueIsEqualTo(slot.value, value))) {
            return &slot;
        }
        index = index + 1 == capacity ? 0 : index + 1;
    }
    return first_deleted;
}

// Looks for neither a match nor a deleted slot, so it suits only a freshly grown table that is
// known not to contain the value. With 7 slots, hash 10 starts at index 3 and wraps from 6 to 0.
UniqueSlot* UniqueTableFirstEmpty(UniqueSlot* slots, uint32_t capacity, uint32_t hash)
{
    uint32_t index = hash % capacity;
    for (uint32_t step = 0; step < capacity; ++step) {
        if (SlotIsEmpty(slots[index]))
            return &slots[index];
        index = index + 1 == capacity ? 0 : index + 1;
    }
    return nullptr;
}

void UniqueTableRemove(QVValueRef value)
{
    uint32_t capacity = UniqueCapacity();
    // Finds the slot by the same hash that placed it, so the value's contents must still be intact
    // when this runs.
    uint32_t index = QVValueHash(value) % capacity;
    for (uint32_t step = 0; step < capacity; ++step) {
        UniqueSlot& slot = s_unique_table.slots[index];
        if (SlotIsEmpty(slot))
            break;
        // Matched by identity, because the aim is to remove this very instance.
        if (slot.value == value) {
            slot.hash = 0;
            // Marked deleted instead of empty: an empty slot would end the probes for values
            // stored further along the same path, and they would be lost to lookup.
            slot.value = kDeletedSlotValue;
            s_unique_table.count -= 1;
            break;
        }
        index = index + 1 == capacity ? 0 : index + 1;
    }
    QVValueHeader(value)->flags &= ~kQVValueFlagInterned;
}

// The AndRelease form consumes the input on every path, failures included:
// once the copy has taken the input over there is no reference left to hand
// back, so the earlier failures release it too and callers never have to
// guess whether the input is still theirs.
bool ValueInterFailed(QVValueRef value, bool release)
{
    if (release)
        QVValueRelease(value);
    return false;
}

// Returns the shared instance equal to the value, in three steps: a unique value stands for
// itself, a match in the table is retained, and otherwise a copy becomes the new shared instance.
// On success the caller owns one reference to *r_unique.
bool ValueInter(QVValueRef value, bool release, QVValueRef* r_unique)
{
    if (QVValueIsUnique(value)) {
        *r_unique = release ? value : QVValueRetain(value);
        return true;
    }

    uint32_t hash = QVValueHash(value);
    UniqueSlot* slot = UniqueTableFind(value, hash);
    // Null means that every slot is live. The grown table contains no match, so the first empty
    // slot on the path is enough.
    if (slot == nullptr) {
        if (!QVValueUniqueTableGrow(1))
            return ValueInterFailed(value, release);
        slot = UniqueTableFirstEmpty(s_unique_table.slots, UniqueCapacity(), hash);
    }

    if (!SlotIsEmpty(*slot) && !SlotIsDeleted(*slot)) {
        QVValueRef stored = slot->value;
        if (release && stored == value) {
            *r_unique = value;
            return true;
        }
        *r_unique = QVValueRetain(stored);
        // The stored value was retained first, so letting go of the input cannot destroy the
        // result.
        if (release)
            QVValueRelease(value);
        return true;
    }

    // A copy that fails leaves its input untouched, whatever the release flag.
    QVValueRef copy;
    if (!QVValueCopyDispatch(value, release, &copy))
        return ValueInterFailed(value, release);
    // Copying may itself have interned something (a string's constant, say)
    // and moved the table, so look the slot up again for the copy.
    slot = UniqueTableFind(copy, hash);
    if (slot == nullptr) {
        if (!QVValueUniqueTableGrow(1)) {
            // In the release form the successful copy has already consumed the input, so the copy
            // is the only reference left to drop.
            QVValueRelease(copy);
            return false;
        }
        slot = UniqueTableFirstEmpty(s_unique_table.slots, UniqueCapacity(), hash);
    }
    if (!SlotIsEmpty(*slot) && !SlotIsDeleted(*slot)) {
        // The copy is itself already interned (a copy that shared its input).
        *r_unique = copy;
        return true;
    }
    // The flag and the slot belong together: QVValueDestroy looks at the flag to decide whether
    // the table needs cleaning, and without it the slot would keep the address of a dead block.
    QVValueHeader(copy)->flags |= kQVValueFlagInterned;
    // The hash of the input is stored for the copy, which relies on both hashing alike. No
    // reference is taken; the one from the copy goes to the caller.
    slot->hash = hash;
    slot->value = copy;
    s_unique_table.count += 1;
    *r_unique = copy;
    return true;
}

} // namespace

// Copies the structure, so the caller's need not outlive the call. Passing null clears the entry
// and brings back the generic behaviour.
void QVValueSetTypeOperations(QVValueTypeCode code, const QVValueTypeOperations* operations)
{
    assert(code < 16);
    if (operations != nullptr)
        s_operations[code] = *operations;
    else
        s_operations[code] = QVValueTypeOperations {};
}

// Hands out a block with one reference and no interned flag, taken from the type's free list if
// possible. On failure *r_value is not written.
bool QVValueAllocate(QVValueTypeCode code, size_t block_size, QVValueRef* r_value)
{
    assert(code < 16);
    if (block_size < kQVValueMinimumBlockSize)
        block_size = kQVValueMinimumBlockSize;

    void* block;
    if (code < kPooledTypeCodes && s_free_lists[code].head != nullptr) {
        // The size of a pooled block is not checked, so each pooled type code must always ask for
        // the same block size.
        FreeList& list = s_free_lists[code];
        QVPooledBlock* pooled = list.head;
        list.head = pooled->next;
        list.count -= 1;
        // Clears the free-list link and what the former value left behind, so a recycled block
        // starts with zeroed contents.
        std::memset(pooled, 0, block_size);
        block = pooled;
    } else if (!QVMemoryNew(block_size, &block)) {
        return false;
    }

    QVValue* header = static_cast<QVValue*>(block);
    header->references = 1;
    header->flags = code << kQVValueTypeCodeShift;
    *r_value = block;
    return true;
}

// Does not look at the reference count; QVValueRelease calls it once the last reference is given
// up.
void QVValueDestroy(QVValueRef value)
{
    // Has to come before the type's destroy step, because finding the slot means hashing contents
    // which that step may free.
    if (QVValueIsInterned(value))
        UniqueTableRemove(value);

    QVValueTypeCode code = QVValueTypeCodeOf(value);
    if (s_operations[code].destroy != nullptr)
        s_operations[code].destroy(value);

    // The type's destroy step has dealt with the contents by now, so the block's memory is free to
    // carry the list link.
    if (code < kPooledTypeCodes && s_free_lists[code].count < kFreeListLimit) {
        FreeList& list = s_free_lists[code];
        QVPooledBlock* pooled = static_cast<QVPooledBlock*>(value);
        pooled->next = list.head;
        list.head = pooled;
        list.count += 1;
        return;
    }
    QVMemoryDelete(value);
}

// Returns its argument so that a retain can be written inside an assignment. Unlike
// QVValueRelease, it does not accept null.
QVValueRef QVValueRetain(QVValueRef value)
{
    assert(value != nullptr);
    QVValueHeader(value)->references += 1;
    return value;
}

void QVValueRelease(QVValueRef value)
{
    if (value == nullptr)
        return;
    QVValue* header = QVValueHeader(value);
    assert(header->references > 0);
    // The count stays at 1 while the value is destroyed, so a retain and release pair inside a
    // destroy step goes to 2 and back without starting the destruction again.
    if (header->references > 1) {
        header->references -= 1;
        return;
    }

    // A release from inside a destroy step joins the queue, so that a chain of
    // nested values is torn down by the loop below rather than by recursion.
    if (s_destroy_queue.running && DestroyQueuePush(value))
        return;
    // The queue could not grow, so this one value is destroyed by recursion.
    if (s_destroy_queue.running) {
        QVValueDestroy(value);
        return;
    }

    // For a chain a, b, c, destroying a queues b, and the loop takes b, whose destruction queues
    // c. The call depth therefore stays the same however long the chain is.
    s_destroy_queue.running = true;
    QVValueDestroy(value);
    while (s_destroy_queue.count > 0)
        QVValueDestroy(s_destroy_queue.items[--s_destroy_queue.count]);
    s_destroy_queue.running = false;
}

uint32_t QVValueGetRetainCount(QVValueRef value)
{
    return QVValueHeader(value)->references;
}

QVValueTypeCode QVValueGetTypeCode(QVValueRef value)
{
    return QVValueTypeCodeOf(value);
}

// With the release flag the input's reference passes to the result, so sharing leaves the count
// unchanged; without it the result is a new reference. Type codes not listed in the switch are
// always shared, whatever operations they registered.
bool QVValueCopyDispatch(QVValueRef value, bool release, QVValueRef* r_copy)
{
    QVValueTypeCode code = QVValueTypeCodeOf(value);
    switch (code) {
    case kQVValueTypeCodeString:
    case kQVValueTypeCodeData:
    case kQVValueTypeCodeArray:
    case kQVValueTypeCodeList:
    case kQVValueTypeCodeSet:
    case kQVValueTypeCodeProperList:
    case kQVValueTypeCodeCustom:
    case kQVValueTypeCodeRecord:
        if (s_operations[code].copy != nullptr)
            return s_operations[code].copy(value, release, r_copy);
        break;
    default:
        break;
    }
    *r_copy = release ? value : QVValueRetain(value);
    return true;
}

// The input stays with the caller, who also owns the copy.
bool QVValueCopy(QVValueRef value, QVValueRef* r_copy)
{
    return QVValueCopyDispatch(value, false, r_copy);
}

bool QVValueCopyAndRelease(QVValueRef value, QVValueRef* r_copy)
{
    return QVValueCopyDispatch(value, true, r_copy);
}

// Only custom types can offer this, and there is no fallback: without the callback the result is
// false and *r_copy is not written.
bool QVValueMutableCopy(QVValueRef value, QVValueRef* r_copy)
{
    if (QVValueTypeCodeOf(value) != kQVValueTypeCodeCustom)
        return false;
    const QVCustomValueCallbacks* callbacks = CustomCallbacks(value);
    if (callbacks == nullptr || callbacks->mutable_copy == nullptr)
        return false;
    return callbacks->mutable_copy(value, false, r_copy);
}

// The early exits do not release the input, unlike those of QVValueInterAndRelease, so after them
// the caller still owns it.
bool QVValueMutableCopyAndRelease(QVValueRef value, QVValueRef* r_copy)
{
    if (QVValueTypeCodeOf(value) != kQVValueTypeCodeCustom)
        return false;
    const QVCustomValueCallbacks* callbacks = CustomCallbacks(value);
    if (callbacks == nullptr || callbacks->mutable_copy == nullptr)
        return false;
    return callbacks->mutable_copy(value, true, r_copy);
}

bool QVValueIsMutable(QVValueRef value)
{
    return QVValueTypeCodeOf(value) == kQVValueTypeCodeCustom && CustomIsMutable(value);
}

// Unique means that a pointer comparison settles equality against any other unique value.
// Interning may therefore skip such values.
bool QVValueIsUnique(QVValueRef value)
{
    if (QVValueIsInterned(value))
        return true;
    switch (QVValueTypeCodeOf(value)) {
    case kQVValueTypeCodeNull:
    case kQVValueTypeCodeBoolean:
    case kQVValueTypeCodeName:
        return true;
    case kQVValueTypeCodeCustom: {
        const QVCustomValueCallbacks* callbacks = CustomCallbacks(value);
        // A type with this flag promises that no two of its instances are equal, because its equal
        // callback is not asked when two of them are compared.
        return callbacks != nullptr && (callbacks->flags & kQVCustomValueFlagUnique) != 0;
    }
    default:
        return false;
    }
}

bool QVValueIsEqualTo(QVValueRef value, QVValueRef other)
{
    if (value == other)
        return true;
    QVValueTypeCode code = QVValueTypeCodeOf(value);
    // There is no conversion between types here: a number and a string with the same text are
    // unequal.
    if (code != QVValueTypeCodeOf(other))
        return false;
    // Two unique values at different addresses differ by definition, which saves comparing their
    // contents. If only one is unique, the contents still decide.
    if (QVValueIsUnique(value) && QVValueIsUnique(other))
        return false;
    if (s_operations[code].equal != nullptr)
        return s_operations[code].equal(value, other);
    return false;
}

uint32_t QVValueHash(QVValueRef value)
{
    QVValueTypeCode code = QVValueTypeCodeOf(value);
    switch (code) {
    case kQVValueTypeCodeNull:
        return 0xDEADBEEFu;
    case kQVValueTypeCodeBoolean:
        // The singletons have fixed hashes, so these do not vary with where their blocks were
        // allocated.
        return value == kQVTrue ? 0xFEEDBEEFu : 0xDEADFEEDu;
    default:
        break;
    }
    if (s_operations[code].hash != nullptr)
        return s_operations[code].hash(value);
    return QVHashPointer(value);
}

// The caller owns the description in each successful case, whether it is a new string or the
// retained boolean constant.
bool QVValueCopyDescription(QVValueRef value, QVStringRef* r_description)
{
    QVValueTypeCode code = QVValueTypeCodeOf(value);
    switch (code) {
    case kQVValueTypeCodeNull:
        return QVStringCreateWithCString("<null>", r_description);
    case kQVValueTypeCodeBoolean:
        *r_description = QVValueRetain(value == kQVTrue ? kQVTrueString : kQVFalseString);
        return true;
    default:
        break;
    }
    if (s_operations[code].describe != nullptr)
        return s_operations[code].describe(value, r_description);
    return false;
}

// Adds nothing and takes no reference: the result is borrowed and lasts only while someone else
// holds it. Null means that no equal value is interned.
QVValueRef QVValueUniqueTableLookup(QVValueRef value)
{
    if (QVValueIsUnique(value))
        return value;
    UniqueSlot* slot = UniqueTableFind(value, QVValueHash(value));
    if (slot == nullptr || SlotIsEmpty(*slot) || SlotIsDeleted(*slot))
        return nullptr;
    return slot->value;
}

bool QVValueInter(QVValueRef value, QVValueRef* r_unique)
{
    return ValueInter(value, false, r_unique);
}

bool QVValueInterAndRelease(QVValueRef value, QVValueRef* r_unique)
{
    return ValueInter(value, true, r_unique);
}

bool QVValueUniqueTableGrow(uint32_t extra)
{
    // The smallest capacity of index 1 or more whose threshold holds the
    // needed count; an extra of 0 keeps the current capacity.
    uint64_t needed = uint64_t(s_unique_table.count) + extra;
    // With 7 live entries and extra 1 the need is 8, so thresholds 3 and 6 are passed over and 11
    // is taken, which gives 13 slots.
    uint8_t index = s_unique_table.capacity_index;
    if (extra != 0) {
        uint8_t wanted = 1;
        while (wanted < 40 && kQVPrimeThresholds[wanted] < needed)
            wanted += 1;
        // The table never shrinks: a smaller size is taken only when there are no slots yet.
        if (wanted > index || s_unique_table.slots == nullptr)
            index = wanted;
    }
    if (index == s_unique_table.capacity_index && s_unique_table.slots != nullptr)
        return true;

    uint32_t capacity = kQVPrimeCapacities[index];
    void* block;
    // The old table has not been touched yet, so a failure here loses nothing.
    if (!QVMemoryNewArray(capacity, sizeof(UniqueSlot), &block))
        return false;
    UniqueSlot* slots = static_cast<UniqueSlot*>(block);

    UniqueSlot* old_slots = s_unique_table.slots;
    uint32_t old_capacity = UniqueCapacity();
    // Only live entries move, so deleted markers vanish and the new table meets the needs of
    // UniqueTableFirstEmpty. The stored hashes are reused. Slot pointers obtained before this call
    // become invalid.
    for (uint32_t i = 0; old_slots != nullptr && i < old_capacity; ++i) {
        const UniqueSlot& slot = old_slots[i];
        if (SlotIsEmpty(slot) || SlotIsDeleted(slot))
            continue;
        *UniqueTableFirstEmpty(slots, capacity, slot.hash) = slot;
    }
    s_unique_table.slots = slots;
    s_unique_table.capacity_index = index;
    QVMemoryDeleteArray(old_slots);
    return true;
}

// Takes over the caller's reference and gives back a borrowed pointer that lasts until
// QVValueReleaseConstants. Keeping the same constant twice is harmless, since the second reference
// is dropped.
QVValueRef QVValueKeepConstant(QVValueRef value)
{
    if (s_constants.capacity != 0) {
        size_t index = ConstantSlot(s_constants, value);
        if (s_constants.slots[index] == value) {
            // Already kept: the registry's reference is the one that lasts.
            QVValueRelease(value);
            return value;
        }
    }
    // A constant that cannot be registered keeps the caller's reference for
    // ever, as constants did before the registry.
    if ((s_constants.count + 1) * 2 > s_constants.capacity && !ConstantSetGrow())
        return value;
    // The slot is looked up here, after any growth, because growing changes positions. A set of
    // 256 slots takes 128 constants before it doubles.
    s_constants.slots[ConstantSlot(s_constants, value)] = value;
    s_constants.count += 1;
    return value;
}

void QVValueReleaseConstants()
{
    ConstantSet constants = s_constants;
    // The registry is emptied before anything is released, so a destroy step that keeps a new
    // constant starts a fresh set and does not disturb the array being walked.
    s_constants = ConstantSet {};
    // Empty slots are null, which QVValueRelease ignores.
    for (size_t i = 0; i < constants.capacity; ++i)
        QVValueRelease(constants.slots[i]);
    std::free(constants.slots);
}

// Type codes that are not pooled report 0.
uint32_t QVValueFreeListCount(QVValueTypeCode code)
{
    return code < kPooledTypeCodes ? s_free_lists[code].count : 0;
}

uint32_t QVValueFreeListTotal()
{
    uint32_t total = 0;
    for (const FreeList& list : s_free_lists)
        total += list.count;
    return total;
}

uint32_t QVValueUniqueTableCapacity()
{
    return UniqueCapacity();
}

uint32_t QVValueUniqueTableCount()
{
    return s_unique_table.count;
}

// Allocates nothing: the result is a new reference to one of the two singletons, so booleans can
// be compared by pointer.
bool QVBooleanCreateWithBool(bool flag, QVBooleanRef* r_boolean)
{
    *r_boolean = QVValueRetain(flag ? kQVTrue : kQVFalse);
    return true;
}

bool QVValueCreateCustom(QVTypeInfoRef type, size_t payload_size, QVValueRef* r_value)
{
    // Written as a subtraction so that the test itself cannot overflow, as adding a huge payload
    // size to the header size would.
    if (payload_size > UINT32_MAX - sizeof(QVCustomValue)) {
        // The block size must fit the 32-bit sizes the foundation records.
        return QVErrorThrowOutOfMemory();
    }
    void* block;
    if (!QVMemoryNew(sizeof(QVCustomValue) + payload_size, &block))
        return false;
    QVCustomValue* custom = static_cast<QVCustomValue*>(block);
    custom->header.references = 1;
    custom->header.flags = kQVValueTypeCodeCustom << kQVValueTypeCodeShift;
    // The value keeps its type info alive for as long as it exists; CustomDestroy gives this
    // reference back.
    custom->type = QVValueRetain(type);
    *r_value = custom;
    return true;
}

// The payload lies inside the value's own block, so the pointer must not be freed and ends with
// the value.
void* QVCustomValueGetPayload(QVValueRef value)
{
    return static_cast<QVCustomValue*>(value)->payload;
}

void QVValueLog(QVValueRef value)
{
    QVStringRef description;
    if (QVValueCopyDescription(value, &description))
        QVValueRelease(description);
}

bool QVValueInitialize()
{
    // The lists are reset without freeing blocks, so they must be empty here, as they are at first
    // start or after QVValueFinalize.
    for (FreeList& list : s_free_lists)
        list = FreeList {};
    QVValueSetTypeOperations(kQVValueTypeCodeCustom, &kCustomOperations);

    QVValueRef null_value = nullptr;
    QVValueRef true_value = nullptr;
    QVValueRef false_value = nullptr;
    if (!QVValueAllocate(kQVValueTypeCodeNull, kQVValueMinimumBlockSize, &null_value)
        || !QVValueAllocate(kQVValueTypeCodeBoolean, kQVValueMinimumBlockSize, &true_value)
        || !QVValueAllocate(kQVValueTypeCodeBoolean, kQVValueMinimumBlockSize, &false_value)) {
        // The false value is the last one tried, so on this path it was never made and needs no
        // clean-up.
        QVMemoryDelete(null_value);
        QVMemoryDelete(true_value);
        return false;
    }
    // The globals are set only after all three allocations succeed, so a failure does not leave
    // some singletons in place and others missing.
    kQVNull = null_value;
    kQVTrue = static_cast<QVBooleanRef>(true_value);
    kQVFalse = static_cast<QVBooleanRef>(false_value);
    // The first table has 3 slots, the smallest size whose threshold covers one entry.
    return QVValueUniqueTableGrow(1);
}

void QVValueFinalize()
{
    // Constants asked for during finalisation itself.
    QVValueReleaseConstants();

    // Destroying the singletons may put their blocks on the free lists, so this has to happen
    // before the lists are drained below.
    QVValueRelease(kQVFalse);
    QVValueRelease(kQVTrue);
    QVValueRelease(kQVNull);
    kQVFalse = nullptr;
    kQVTrue = nullptr;
    kQVNull = nullptr;

    // Only the slots are freed, since the table owns no values. Interned values must be gone by
    // now, because removing one later would need the table.
    QVMemoryDeleteArray(s_unique_table.slots);
    s_unique_table = UniqueTable {};

    for (FreeList& list : s_free_lists) {
        while (list.head != nullptr) {
            // The link lies inside the block, so it is read before the block is freed.
            QVPooledBlock* next = list.head->next;
            QVMemoryDelete(list.head);
            list.head = next;
        }
        list.count = 0;
    }
    std::free(s_destroy_queue.items);
    s_destroy_queue = DestroyQueue {};
    // Cleared at the end because the releases above still call these functions.
    for (QVValueTypeOperations& operations : s_operations)
        operations = QVValueTypeOperations {};
}

namespace {

struct FoundationStep {
    bool (*initialize)();
    void (*finalize)();
};

// Initialisation runs these in order; finalisation follows its own order below.
const FoundationStep kInitializationOrder[] = {
    { QVUnicodeInitialize, QVUnicodeFinalize },
    { QVValueInitialize, QVValueFinalize },
    { QVStringInitialize, QVStringFinalize },
    { QVNameInitialize, QVNameFinalize },
    { QVErrorInitialize, QVErrorFinalize },
    { QVTypeInfoInitialize, QVTypeInfoFinalize },
    { QVForeignTypesInitialize, QVForeignTypesFinalize },
    { QVNumberInitialize, QVNumberFinalize },
    { QVArrayInitialize, QVArrayFinalize },
    { QVListInitialize, QVListFinalize },
    { QVSetInitialize, QVSetFinalize },
    { QVDataInitialize, QVDataFinalize },
    { QVRecordInitialize, QVRecordFinalize },
    { QVLocaleInitialize, QVLocaleFinalize },
    { QVProperListInitialize, QVProperListFinalize },
    { QVStreamInitialize, QVStreamFinalize },
    { QVJavaInitialize, QVJavaFinalize },
    { QVObjcInitialize, QVObjcFinalize },
};

// Not an exact reversal of the start-up order. QVValueFinalize stays last because it discards the
// unique table, free lists and operations that the other families need to destroy their values. A
// new family needs an entry here as well as in the list above.
void (*const kFinalizationOrder[])() = {
    QVStreamFinalize,
    QVProperListFinalize,
    QVLocaleFinalize,
    QVRecordFinalize,
    QVDataFinalize,
    QVSetFinalize,
    QVListFinalize,
    QVArrayFinalize,
    QVNumberFinalize,
    QVForeignTypesFinalize,
    QVTypeInfoFinalize,
    QVErrorFinalize,
    QVNameFinalize,
    QVStringFinalize,
    QVUnicodeFinalize,
    QVJavaFinalize,
    QVObjcFinalize,
    QVValueFinalize,
};

} // namespace

// Stops at the first step that fails and does not undo the steps already completed.
bool QVFoundationInitialize()
{
    for (const FoundationStep& step : kInitializationOrder) {
        if (!step.initialize())
            return false;
    }
    return true;
}

void QVFoundationFinalize()
{
    // The constants go first, while every family can still destroy its values.
    QVValueReleaseConstants();
    for (void (*finalize)() : kFinalizationOrder)
        finalize();
}
