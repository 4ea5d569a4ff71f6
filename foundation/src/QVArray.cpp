// Name-keyed arrays: open-addressed hash tables over the prime capacities that
// the value core shares, with copy-on-write between mutable arrays and the
// immutable arrays they were copied from or into.

#include "QVValueInternal.h"

#include "QVCopyOnWriteInternal.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"

#include <cassert>
#include <cstdio>

QVArrayRef kQVEmptyArray = nullptr;

namespace {

struct ArraySlot {
    QVNameRef key;
    QVValueRef value;
};

} // namespace

// Flags: bits 0-5 the capacity index, bit 6 mutable, bit 7 indirect (this
// mutable array shows the table of another, immutable array).
struct QVArray {
    QVValue header;
    union {
        ArraySlot* slots;
        QVArray* target;
    };
    uint32_t count; // kept, unchanged, while indirect
};

namespace {

constexpr uint32_t kCapacityIndexMask = 0x3Fu;
constexpr uint32_t kFlagMutable = 1u << 6;
constexpr uint32_t kFlagIndirect = 1u << 7;

QVValueRef const kDeletedValue = reinterpret_cast<QVValueRef>(~uintptr_t(0));

bool SlotIsEmpty(const ArraySlot& slot)
{
    return slot.value == nullptr;
}

bool SlotIsDeleted(const ArraySlot& slot)
{
    return slot.key == nullptr && slot.value == kDeletedValue;
}

bool SlotIsLive(const ArraySlot& slot)
{
    return !SlotIsEmpty(slot) && !SlotIsDeleted(slot);
}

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

uint32_t Capacity(const QVArray* array)
{
    return kQVPrimeCapacities[CapacityIndex(array)];
}

// The array whose table holds the entries: the target of an indirect array.
const QVArray* Resolve(const QVArray* array)
{
    return IsIndirect(array) ? array->target : array;
}

bool IsArray(QVValueRef value)
{
    return QVValueTypeCodeOf(value) == kQVValueTypeCodeArray;
}

// Finds the key: sets *r_found and returns the matching slot, or, when there
// is no match, the empty slot where probing ended or else the first deleted
// slot passed; null when there is no table or no free slot.
ArraySlot* Search(const QVArray* array, bool case_sensitive, QVNameRef key, bool* r_found)
{
    *r_found = false;
    uint32_t capacity = Capacity(array);
    if (capacity == 0 || array->slots == nullptr) return nullptr;
    // Names are uniqued, so exact equality is identity; caseless equality is
    // identity of the names' caseless keys, or identity again when no other
    // name is caselessly equal to the key (so probing reads no other name).
    // Which of those applies is worked out only when a probe meets a name that
    // is not the key itself: most searches end at their first probe, and the
    // answer reads another name of the key's chain, which is seldom in cache.
    enum class Caseless { Unknown, Identity, ByKey } caseless
        = case_sensitive ? Caseless::Identity : Caseless::Unknown;
    QVNameRef wanted = nullptr;
    ArraySlot* first_deleted = nullptr;
    uint32_t index = QVValueHash(key) % capacity;
    for (uint32_t step = 0; step < capacity; ++step) {
        ArraySlot& slot = array->slots[index];
        if (SlotIsEmpty(slot)) return &slot;
        if (SlotIsDeleted(slot)) {
            if (first_deleted == nullptr) first_deleted = &slot;
        } else if (slot.key == key) {
            *r_found = true;
            return &slot;
        } else {
            if (caseless == Caseless::Unknown) {
                caseless = QVNameIsAloneInCaselessClass(key) ? Caseless::Identity : Caseless::ByKey;
                wanted = QVNameGetCaselessSearchKey(key);
            }
            if (caseless == Caseless::ByKey && QVNameGetCaselessSearchKey(slot.key) == wanted) {
                *r_found = true;
                return &slot;
            }
        }
        index = index + 1 == capacity ? 0 : index + 1;
    }
    return first_deleted;
}

bool NewSlots(uint32_t index, ArraySlot** r_slots)
{
    *r_slots = nullptr;
    if (index == 0) return true;
    void* block;
    if (!QVMemoryNewArray(kQVPrimeCapacities[index], sizeof(ArraySlot), &block)) return false;
    *r_slots = static_cast<ArraySlot*>(block);
    return true;
}

// Rebuilds the table of a direct array for count + extra entries (extra is 1
// before an insertion, 0 to keep the capacity, -1 when shrinking to fit).
bool Resize(QVArray* array, int extra)
{
    uint64_t needed = array->count + (extra > 0 ? uint64_t(extra) : 0);
    uint32_t index = CapacityIndex(array);
    if (extra != 0) {
        index = 0;
        if (needed != 0) {
            index = 1;
            while (index < 40 && kQVPrimeThresholds[index] < needed)
                index += 1;
        }
    }

    ArraySlot* slots;
    if (!NewSlots(index, &slots)) return false;
    ArraySlot* old_slots = array->slots;
    uint32_t old_capacity = Capacity(array);
    array->slots = slots;
    SetCapacityIndex(array, index);
    for (uint32_t i = 0; old_slots != nullptr && i < old_capacity; ++i) {
        if (!SlotIsLive(old_slots[i])) continue;
        bool found;
        *Search(array, true, old_slots[i].key, &found) = old_slots[i];
    }
    QVMemoryDeleteArray(old_slots);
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
    ArraySlot* slots;
    if (QVCopyOnWriteCanTakeOver(target)) {
        slots = target->slots;
        target->slots = nullptr;
        target->count = 0;
        SetCapacityIndex(target, 0);
    } else {
        if (!NewSlots(index, &slots)) return false;
        uint32_t capacity = kQVPrimeCapacities[index];
        for (uint32_t i = 0; i < capacity; ++i) {
            slots[i] = target->slots[i];
            if (SlotIsLive(slots[i])) {
                QVValueRetain(slots[i].key);
                QVValueRetain(slots[i].value);
            }
        }
    }
    array->header.flags &= ~kFlagIndirect;
    array->slots = slots;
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
    uint32_t capacity = Capacity(array);
    for (uint32_t i = 0; array->slots != nullptr && i < capacity; ++i) {
        ArraySlot& slot = array->slots[i];
        if (!SlotIsLive(slot)) continue;
        // The slot's reference passes to the copy; a failed copy leaves it.
        QVValueRef copy;
        if (!QVValueCopyDispatch(slot.value, true, &copy)) return false;
        slot.value = copy;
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
    frozen->slots = array->slots;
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

uint32_t Threshold(const QVArray* array)
{
    return kQVPrimeThresholds[CapacityIndex(array)];
}

// Stores into the slot that a search for a missing key gave, growing the table
// first when there is no slot or the count has reached the threshold. Takes
// over the caller's reference to the value.
bool InsertTaking(QVArray* array, ArraySlot* slot, QVNameRef key, QVValueRef value)
{
    if (slot == nullptr || array->count >= Threshold(array)) {
        if (!Resize(array, 1)) return false;
        bool found;
        slot = Search(array, true, key, &found);
    }
    slot->key = QVValueRetain(key);
    slot->value = value;
    array->count += 1;
    return true;
}

// A new mutable array holding the value under the path of keys (one nested
// mutable array for each key but the last). The result is a new reference.
bool CreateChain(const QVNameRef* keys, uint32_t key_count, QVValueRef value, QVValueRef* r_chain)
{
    QVValueRef inner = QVValueRetain(value);
    for (uint32_t level = key_count; level > 0; --level) {
        QVArray* outer;
        if (!Allocate(kFlagMutable, &outer)) {
            QVValueRelease(inner);
            return false;
        }
        if (!InsertTaking(outer, nullptr, keys[level - 1], inner)) {
            QVValueRelease(inner);
            QVValueRelease(outer);
            return false;
        }
        inner = outer;
    }
    *r_chain = inner;
    return true;
}

// Makes the nested array in a slot mutable in place of an immutable one, and
// returns it.
bool EnterNested(ArraySlot* slot, QVArray** r_nested)
{
    QVArray* nested = static_cast<QVArray*>(slot->value);
    if (!IsMutable(nested)) {
        QVArray* copy;
        if (!MutableCopyArray(nested, true, &copy)) return false;
        slot->value = copy;
        nested = copy;
    }
    *r_nested = nested;
    return true;
}

bool StoreOnPath(QVArray* array, bool case_sensitive, const QVNameRef* keys, uint32_t key_count,
    QVValueRef value)
{
    assert(key_count > 0 && IsMutable(array) && value != nullptr);
    if (key_count == 0) return false;
    for (uint32_t level = 0;; ++level) {
        if (!MakeDirect(array)) return false;
        bool last = level + 1 == key_count;
        bool found;
        ArraySlot* slot = Search(array, case_sensitive, keys[level], &found);
        if (found && last) {
            QVValueRef old = slot->value;
            slot->value = QVValueRetain(value);
            QVValueRelease(old);
            return true;
        }
        if (found && IsArray(slot->value)) {
            if (!EnterNested(slot, &array)) return false;
            continue;
        }
        QVValueRef stored;
        if (last)
            stored = QVValueRetain(value);
        else if (!CreateChain(keys + level + 1, key_count - level - 1, value, &stored))
            return false;
        if (found) {
            // A value that is not an array gives way to the nested arrays.
            QVValueRef old = slot->value;
            slot->value = stored;
            QVValueRelease(old);
            return true;
        }
        if (!InsertTaking(array, slot, keys[level], stored)) {
            QVValueRelease(stored);
            return false;
        }
        return true;
    }
}

bool FetchOnPath(const QVArray* array, bool case_sensitive, const QVNameRef* keys,
    uint32_t key_count, QVValueRef* r_value)
{
    if (key_count == 0) return false;
    for (uint32_t level = 0;; ++level) {
        bool found;
        ArraySlot* slot = Search(Resolve(array), case_sensitive, keys[level], &found);
        if (!found) return false;
        if (level + 1 == key_count) {
            *r_value = slot->value;
            return true;
        }
        if (!IsArray(slot->value)) return false;
        array = static_cast<const QVArray*>(slot->value);
    }
}

bool RemoveOnPath(QVArray* array, bool case_sensitive, const QVNameRef* keys, uint32_t key_count)
{
    assert(IsMutable(array));
    if (key_count == 0) return true;
    for (uint32_t level = 0;; ++level) {
        if (!MakeDirect(array)) return false;
        bool found;
        ArraySlot* slot = Search(array, case_sensitive, keys[level], &found);
        if (!found) return true;
        if (level + 1 < key_count) {
            if (!IsArray(slot->value)) return true;
            if (!EnterNested(slot, &array)) return false;
            continue;
        }
        QVValueRef key = slot->key;
        QVValueRef value = slot->value;
        slot->key = nullptr;
        slot->value = kDeletedValue;
        array->count -= 1;
        QVValueRelease(key);
        QVValueRelease(value);
        // The entry is gone either way: a failed shrink only keeps the larger
        // table, which stays valid, so it is not reported.
        uint32_t index = CapacityIndex(array);
        if (index > 2 && array->count < kQVPrimeThresholds[index - 2] && !Resize(array, -1))
            QVErrorReset();
        return true;
    }
}

// The exact name of an index's decimal text; a new reference.
bool CreateIndexKey(uint32_t index, QVNameRef* r_key)
{
    char text[16];
    int length = std::snprintf(text, sizeof text, "%u", index);
    return QVNameCreateWithNativeChars(text, uint32_t(length), r_key);
}

void ArrayDestroy(QVValueRef value)
{
    QVArray* array = static_cast<QVArray*>(value);
    if (IsIndirect(array)) {
        QVValueRelease(array->target);
        return;
    }
    uint32_t capacity = Capacity(array);
    for (uint32_t i = 0; array->slots != nullptr && i < capacity; ++i) {
        // Releasing only queues nested values, so deep nesting does not recurse.
        if (SlotIsLive(array->slots[i])) {
            QVValueRelease(array->slots[i].key);
            QVValueRelease(array->slots[i].value);
        }
    }
    QVMemoryDeleteArray(array->slots);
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
    uint32_t capacity = Capacity(left);
    for (uint32_t i = 0; left->slots != nullptr && i < capacity; ++i) {
        const ArraySlot& slot = left->slots[i];
        if (!SlotIsLive(slot)) continue;
        bool found;
        ArraySlot* match = Search(right, true, slot.key, &found);
        // Values compare by identity, not by value equality.
        if (!found || match->value != slot.value) return false;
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

bool QVArrayFetchValueAtIndex(QVArrayRef array, uint32_t index, QVValueRef* r_value)
{
    QVNameRef key;
    if (!CreateIndexKey(index, &key)) return false;
    bool found = QVArrayFetchValue(array, true, key, r_value);
    QVValueRelease(key);
    return found;
}

bool QVArrayStoreValueAtIndex(QVArrayRef array, uint32_t index, QVValueRef value)
{
    QVNameRef key;
    if (!CreateIndexKey(index, &key)) return false;
    bool stored = QVArrayStoreValue(array, true, key, value);
    QVValueRelease(key);
    return stored;
}

bool QVArrayRemoveValueAtIndex(QVArrayRef array, uint32_t index)
{
    QVNameRef key;
    if (!CreateIndexKey(index, &key)) return false;
    bool removed = QVArrayRemoveValue(array, true, key);
    QVValueRelease(key);
    return removed;
}

bool QVArrayIterate(QVArrayRef array, uintptr_t* x_iterator, QVNameRef* r_key, QVValueRef* r_value)
{
    const QVArray* table = Resolve(Unwrap(array));
    uint32_t capacity = Capacity(table);
    for (uintptr_t i = *x_iterator; table->slots != nullptr && i < capacity; ++i) {
        const ArraySlot& slot = table->slots[i];
        if (SlotIsLive(slot)) {
            *r_key = slot.key;
            *r_value = slot.value;
            *x_iterator = i + 1;
            return true;
        }
    }
    *x_iterator = capacity;
    return false;
}

bool QVArrayApply(QVArrayRef array, QVArrayApplyCallback callback, void* context)
{
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef value;
    while (QVArrayIterate(array, &iterator, &key, &value)) {
        if (!callback(context, array, key, value)) return false;
    }
    return true;
}

bool QVArrayConvertToProperList(QVArrayRef array, QVProperListRef* r_list)
{
    QVProperListRef list;
    if (!QVProperListCreateMutable(&list)) return false;
    uint32_t count = QVArrayGetCount(array);
    for (uint32_t i = 1; i <= count; ++i) {
        QVNameRef key;
        if (!CreateIndexKey(i, &key)) {
            QVValueRelease(list);
            return false;
        }
        QVValueRef element;
        bool found = QVArrayFetchValue(array, true, key, &element);
        QVValueRelease(key);
        if (!found) {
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
