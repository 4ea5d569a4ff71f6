// Sets of small non-negative integers held as vectors of 32-bit limbs, the
// extension language's flag sets.

#include "QVValueInternal.h"

#include "QVList.h"
#include "QVMemory.h"
#include "QVString.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Shared immutable set, valid between QVSetInitialize and QVSetFinalize. QVSetCreateWithIndices
// hands out retained references to it when given no indices.
QVSetRef kQVEmptySet = nullptr;

// Flags: bit 0 mutable. Index i is a member when bit (i % 32) of limb (i / 32)
// is set; missing limbs count as zero.
struct QVSet {
    QVValue header;
    // Owned by the set and freed in SetDestroy; null when limb_count is 0.
    uint32_t* limbs;
    // The stored length, which may include zero limbs at the end. Two equal sets can therefore
    // have different counts, and comparisons must not rely on it.
    uint32_t limb_count;
};

namespace {

constexpr uint32_t kFlagMutable = 1u << 0;

QVSet* Unwrap(QVSetRef set)
{
    return static_cast<QVSet*>(set);
}

bool IsMutable(const QVSet* set)
{
    return (set->header.flags & kFlagMutable) != 0;
}

// Reads past the end as zero, so sets of different lengths can be compared limb by limb without
// resizing either.
uint32_t LimbAt(const QVSet* set, uint32_t index)
{
    return index < set->limb_count ? set->limbs[index] : 0;
}

// Takes over the limb array on success only. If the allocation fails, the array still belongs to
// the caller, which is why CreateCopy frees it.
bool Create(uint32_t flags, uint32_t* limbs, uint32_t limb_count, QVSet** r_set)
{
    QVValueRef block;
    if (!QVValueAllocate(kQVValueTypeCodeSet, sizeof(QVSet), &block)) return false;
    QVSet* set = static_cast<QVSet*>(block);
    set->header.flags |= flags;
    set->limbs = limbs;
    set->limb_count = limb_count;
    *r_set = set;
    return true;
}

// A new set with a copy of the limbs.
bool CreateCopy(const QVSet* source, uint32_t flags, QVSet** r_set)
{
    uint32_t* limbs = nullptr;
    if (source->limb_count != 0) {
        void* block;
        if (!QVMemoryNewArray(source->limb_count, sizeof(uint32_t), &block)) return false;
        limbs = static_cast<uint32_t*>(block);
        std::memcpy(limbs, source->limbs, source->limb_count * sizeof(uint32_t));
    }
    if (!Create(flags, limbs, source->limb_count, r_set)) {
        QVMemoryDeleteArray(limbs);
        return false;
    }
    return true;
}

// Changes the stored length; the fields are updated only after the array call succeeds. Limbs
// gained by growing are not written here, so QVSetIncludeIndex and QVSetUnion, which OR into them,
// depend on QVMemoryResizeArray to supply zeros.
bool Resize(QVSet* set, uint32_t limb_count)
{
    if (limb_count == set->limb_count) return true;
    // Handled apart so that an empty set goes back to a null array, the same state Create gives a
    // new one.
    if (limb_count == 0) {
        QVMemoryDeleteArray(set->limbs);
        set->limbs = nullptr;
        set->limb_count = 0;
        return true;
    }
    void* block = set->limbs;
    size_t count = set->limb_count;
    if (!QVMemoryResizeArray(limb_count, sizeof(uint32_t), &block, &count)) return false;
    set->limbs = static_cast<uint32_t*>(block);
    set->limb_count = limb_count;
    return true;
}

// The copy operations: an immutable result shares an immutable set; the
// AndRelease forms change the flag in place for the only holder.
bool CopySet(QVSet* set, bool release, bool mutable_result, QVSet** r_copy)
{
    uint32_t flags = mutable_result ? kFlagMutable : 0;
    // Changing the flag in place needs a reference that is being given up, no other holder, and a
    // set that isn't interned, since an interned one may be found again by others.
    if (release && QVValueGetRetainCount(set) == 1 && !QVValueIsInterned(set)) {
        set->header.flags = (set->header.flags & ~kFlagMutable) | flags;
        *r_copy = set;
        return true;
    }
    // Sharing works only when both the source and the result are immutable. A mutable set with two
    // holders is copied even with release set, so the other holder's later changes don't reach the
    // result.
    if (!mutable_result && !IsMutable(set)) {
        *r_copy = release ? set : static_cast<QVSet*>(QVValueRetain(set));
        return true;
    }
    if (!CreateCopy(set, flags, r_copy)) return false;
    // Reached only after the copy succeeded; on failure the caller keeps its reference.
    if (release) QVValueRelease(set);
    return true;
}

// The number of limbs up to the last non-zero one.
uint32_t SignificantLimbs(const QVSet* set)
{
    // Excluding an index clears a bit but doesn't shorten the array. After 5 and 40 are included
    // and 40 is excluded, the limbs are 32 and 0, and the result is 1.
    uint32_t count = set->limb_count;
    while (count > 0 && set->limbs[count - 1] == 0)
        count -= 1;
    return count;
}

void SetDestroy(QVValueRef value)
{
    QVMemoryDeleteArray(static_cast<QVSet*>(value)->limbs);
}

bool SetCopy(QVValueRef value, bool release, QVValueRef* r_copy)
{
    QVSet* copy;
    if (!CopySet(static_cast<QVSet*>(value), release, false, &copy)) return false;
    *r_copy = copy;
    return true;
}

bool SetEqual(QVValueRef value, QVValueRef other)
{
    return QVSetIsEqualTo(static_cast<QVSetRef>(value), static_cast<QVSetRef>(other));
}

uint32_t SetHash(QVValueRef value)
{
    const QVSet* set = static_cast<QVSet*>(value);
    // Zero limbs at the end are left out because QVSetIsEqualTo ignores them; hashing them would
    // give equal sets different hashes.
    return QVHashBytes(set->limbs, SignificantLimbs(set) * sizeof(uint32_t));
}

// Joins the members in ascending order with commas and puts braces around them, so a set of 3 and
// 40 reads {3,40}.
bool SetDescribe(QVValueRef value, QVStringRef* r_description)
{
    QVSetRef set = static_cast<QVSetRef>(value);
    QVListRef members;
    if (!QVListCreateMutable(',', &members)) return false;
    uintptr_t iterator = 0;
    uint32_t index;
    while (QVSetIterate(set, &iterator, &index)) {
        if (!QVListAppendFormat(members, "%u", index)) {
            QVValueRelease(members);
            return false;
        }
    }
    QVStringRef text;
    // The list is consumed only on success, so the failure path still has to release it.
    if (!QVListCopyAsStringAndRelease(members, &text)) {
        QVValueRelease(members);
        return false;
    }
    bool formatted = QVStringFormat(r_description, "{%@}", text);
    QVValueRelease(text);
    return formatted;
}

const QVValueTypeOperations kSetOperations = {
    SetDestroy,
    SetCopy,
    SetEqual,
    SetHash,
    SetDescribe,
};

} // namespace

// Operations are registered before the empty set is made, and kQVEmptySet is assigned only if that
// succeeds.
bool QVSetInitialize()
{
    QVValueSetTypeOperations(kQVValueTypeCodeSet, &kSetOperations);
    QVSet* empty;
    if (!Create(0, nullptr, 0, &empty)) return false;
    kQVEmptySet = empty;
    return true;
}

void QVSetFinalize()
{
    QVValueRelease(kQVEmptySet);
    kQVEmptySet = nullptr;
}

bool QVSetCreateSingleton(uint32_t index, QVSetRef* r_set)
{
    return QVSetCreateWithIndices(&index, 1, r_set);
}

bool QVSetCreateWithIndices(const uint32_t* indices, uint32_t count, QVSetRef* r_set)
{
    if (count == 0) {
        *r_set = QVValueRetain(kQVEmptySet);
        return true;
    }
    QVSetRef set;
    if (!QVSetCreateMutable(&set)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // The order of the indices doesn't matter, and a repeated one sets the same bit again.
        if (!QVSetIncludeIndex(set, indices[i])) {
            QVValueRelease(set);
            return false;
        }
    }
    // The set hasn't been handed out yet, so it can be made immutable by clearing the flag instead
    // of copying it.
    Unwrap(set)->header.flags &= ~kFlagMutable;
    *r_set = set;
    return true;
}

// Takes ownership of the caller's array without copying it. On failure the array is not freed and
// remains the caller's.
bool QVSetCreateWithLimbsAndRelease(uint32_t* limbs, uint32_t count, QVSetRef* r_set)
{
    QVSet* set;
    if (!Create(0, count != 0 ? limbs : nullptr, count, &set)) return false;
    // The set stores null for a zero count, so the array passed in would have no owner. It is
    // freed only after Create succeeds, which keeps the ownership rule the same for every count.
    if (count == 0) QVMemoryDeleteArray(limbs);
    *r_set = set;
    return true;
}

bool QVSetCreateMutable(QVSetRef* r_set)
{
    QVSet* set;
    if (!Create(kFlagMutable, nullptr, 0, &set)) return false;
    *r_set = set;
    return true;
}

bool QVSetCopy(QVSetRef set, QVSetRef* r_copy)
{
    QVSet* copy;
    if (!CopySet(Unwrap(set), false, false, &copy)) return false;
    *r_copy = copy;
    return true;
}

bool QVSetCopyAndRelease(QVSetRef set, QVSetRef* r_copy)
{
    QVSet* copy;
    if (!CopySet(Unwrap(set), true, false, &copy)) return false;
    *r_copy = copy;
    return true;
}

bool QVSetMutableCopy(QVSetRef set, QVSetRef* r_copy)
{
    QVSet* copy;
    if (!CopySet(Unwrap(set), false, true, &copy)) return false;
    *r_copy = copy;
    return true;
}

bool QVSetMutableCopyAndRelease(QVSetRef set, QVSetRef* r_copy)
{
    QVSet* copy;
    if (!CopySet(Unwrap(set), true, true, &copy)) return false;
    *r_copy = copy;
    return true;
}

bool QVSetIsMutable(QVSetRef set)
{
    return IsMutable(Unwrap(set));
}

bool QVSetIsEmpty(QVSetRef set)
{
    // Looks at the limbs' contents, since a set whose members were all excluded still has limbs.
    return SignificantLimbs(Unwrap(set)) == 0;
}

bool QVSetIsEqualTo(QVSetRef set, QVSetRef other)
{
    const QVSet* left = Unwrap(set);
    const QVSet* right = Unwrap(other);
    uint32_t count = std::max(left->limb_count, right->limb_count);
    for (uint32_t i = 0; i < count; ++i) {
        if (LimbAt(left, i) != LimbAt(right, i)) return false;
    }
    return true;
}

bool QVSetContains(QVSetRef set, QVSetRef other)
{
    const QVSet* outer = Unwrap(set);
    const QVSet* inner = Unwrap(other);
    for (uint32_t i = 0; i < inner->limb_count; ++i) {
        // Bits of the inner limb that the outer one lacks. With outer {1,2} as 6 and inner {1,3}
        // as 10, 10 & ~6 leaves 8, so 3 is missing. An empty inner set is contained in any set.
        if ((inner->limbs[i] & ~LimbAt(outer, i)) != 0) return false;
    }
    return true;
}

bool QVSetIntersects(QVSetRef set, QVSetRef other)
{
    const QVSet* left = Unwrap(set);
    const QVSet* right = Unwrap(other);
    // Limbs beyond the shorter set have nothing to meet on the other side, so the common length is
    // enough.
    uint32_t count = std::min(left->limb_count, right->limb_count);
    for (uint32_t i = 0; i < count; ++i) {
        if ((left->limbs[i] & right->limbs[i]) != 0) return true;
    }
    return false;
}

bool QVSetContainsIndex(QVSetRef set, uint32_t index)
{
    // Index 40 is bit 8 of limb 1. An index beyond the stored limbs reads as zero and so is not a
    // member.
    return (LimbAt(Unwrap(set), index / 32) & (1u << (index % 32))) != 0;
}

bool QVSetIncludeIndex(QVSetRef set, uint32_t index)
{
    QVSet* target = Unwrap(set);
    if (!IsMutable(target)) return false;
    // Grows just far enough to hold the index: 40 needs 40 / 32 + 1 = 2 limbs. An immutable set
    // has already been refused, so shared limbs are never resized.
    if (index / 32 >= target->limb_count && !Resize(target, index / 32 + 1)) return false;
    target->limbs[index / 32] |= 1u << (index % 32);
    return true;
}

bool QVSetExcludeIndex(QVSetRef set, uint32_t index)
{
    QVSet* target = Unwrap(set);
    if (!IsMutable(target)) return false;
    // An index beyond the stored limbs is already absent, which counts as success and needs no
    // growth.
    if (index / 32 < target->limb_count) target->limbs[index / 32] &= ~(1u << (index % 32));
    return true;
}

bool QVSetUnion(QVSetRef set, QVSetRef other)
{
    QVSet* target = Unwrap(set);
    const QVSet* source = Unwrap(other);
    if (!IsMutable(target)) return false;
    // Growing first gives each source limb a place in the target. If it fails, no bits have been
    // merged.
    if (source->limb_count > target->limb_count && !Resize(target, source->limb_count))
        return false;
    for (uint32_t i = 0; i < source->limb_count; ++i)
        target->limbs[i] |= source->limbs[i];
    return true;
}

bool QVSetDifference(QVSetRef set, QVSetRef other)
{
    QVSet* target = Unwrap(set);
    const QVSet* source = Unwrap(other);
    if (!IsMutable(target)) return false;
    // Target limbs beyond the source's length lose nothing and can be left alone.
    uint32_t count = std::min(target->limb_count, source->limb_count);
    for (uint32_t i = 0; i < count; ++i)
        target->limbs[i] &= ~source->limbs[i];
    return true;
}

bool QVSetIntersect(QVSetRef set, QVSetRef other)
{
    QVSet* target = Unwrap(set);
    const QVSet* source = Unwrap(other);
    if (!IsMutable(target)) return false;
    // Cutting the target down drops members the source can't contain, and it ensures that the loop
    // below doesn't read past the source's limbs. An empty source empties the target through the
    // zero case of Resize.
    if (source->limb_count < target->limb_count && !Resize(target, source->limb_count))
        return false;
    for (uint32_t i = 0; i < target->limb_count; ++i)
        target->limbs[i] &= source->limbs[i];
    return true;
}

// Yields members in ascending order; start with the iterator at 0 and call until the result is
// false. For {3,40} it returns 3 and leaves 4, then returns 40 and leaves 41, then stops with the
// iterator at 64.
bool QVSetIterate(QVSetRef set, uintptr_t* x_iterator, uint32_t* r_index)
{
    const QVSet* source = Unwrap(set);
    // The iterator is the next index to look at; it may pass 2^32 - 1.
    uint64_t next = *x_iterator;
    while (next / 32 < source->limb_count) {
        // The shift drops bits below the position, so members already returned aren't seen again
        // and the count of trailing zeros is the distance to the next member.
        uint32_t limb = source->limbs[next / 32] >> (next % 32);
        if (limb != 0) {
            uint64_t index = next + uint64_t(std::countr_zero(limb));
            *r_index = uint32_t(index);
            *x_iterator = uintptr_t(index + 1);
            return true;
        }
        // Nothing is left in this limb, so move to the first index of the next one: from 4 to 32,
        // for instance.
        next = (next / 32 + 1) * 32;
    }
    *x_iterator = uintptr_t(next);
    return false;
}
