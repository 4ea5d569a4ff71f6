// The copy operations that data, arrays and proper lists share. Each keeps a
// mutable value either direct (its own storage) or indirect (a view of an
// immutable value's storage). Copies move storage instead of duplicating it:
// an immutable copy of a direct mutable value freezes its storage into a new
// immutable value and leaves the mutable value an indirect view of it.
//
// A family describes itself to these templates through a traits struct:
//   kFlagMutable                        the family's mutable flag bit
//   IsIndirect(value), Target(value)    the indirect view and what it shows
//   Freeze(value, r_frozen)             moves a direct value's storage into a
//                                       new immutable value (lent to the caller)
//   MakeImmutableInPlace(value)         readies a direct value held only by the
//                                       caller to become immutable itself
//   CreateIndirect(target, r_copy)      a new mutable view of an immutable value
#pragma once

#include "QVValueInternal.h"

template<typename Traits, typename T> bool QVCopyOnWriteIsMutable(const T* value)
{
    return (value->header.flags & Traits::kFlagMutable) != 0;
}

// An immutable copy: shares an immutable value, gives an indirect value's
// target, and freezes a direct one (in place when release is set and the
// caller holds the only reference).
template<typename Traits, typename T> bool QVCopyOnWriteCopy(T* value, bool release, T** r_copy)
{
    if (!QVCopyOnWriteIsMutable<Traits>(value)) {
        *r_copy = release ? value : static_cast<T*>(QVValueRetain(value));
        return true;
    }
    if (Traits::IsIndirect(value)) {
        *r_copy = static_cast<T*>(QVValueRetain(Traits::Target(value)));
        if (release) QVValueRelease(value);
        return true;
    }
    if (release && QVValueGetRetainCount(value) == 1) {
        if (!Traits::MakeImmutableInPlace(value)) return false;
        value->header.flags &= ~Traits::kFlagMutable;
        *r_copy = value;
        return true;
    }
    T* frozen;
    if (!Traits::Freeze(value, &frozen)) return false;
    *r_copy = static_cast<T*>(QVValueRetain(frozen));
    if (release) QVValueRelease(value);
    return true;
}

// A mutable copy: the value itself when release is set and the caller holds
// the only reference, else a new indirect view of the value (immutable), of
// its target (indirect) or of its frozen storage (direct).
template<typename Traits, typename T>
bool QVCopyOnWriteMutableCopy(T* value, bool release, T** r_copy)
{
    // An interned value stays in the uniquing table, so it never changes.
    if (release && QVValueGetRetainCount(value) == 1 && !QVValueIsInterned(value)) {
        value->header.flags |= Traits::kFlagMutable;
        *r_copy = value;
        return true;
    }
    T* target;
    if (!QVCopyOnWriteIsMutable<Traits>(value))
        target = value;
    else if (Traits::IsIndirect(value))
        target = Traits::Target(value);
    else if (!Traits::Freeze(value, &target))
        return false;
    if (!Traits::CreateIndirect(target, r_copy)) return false;
    if (release) QVValueRelease(value);
    return true;
}

// True when an indirect value may take its target's storage over instead of
// copying it: nobody else can see the target.
inline bool QVCopyOnWriteCanTakeOver(QVValueRef target)
{
    return QVValueGetRetainCount(target) == 1 && !QVValueIsInterned(target);
}
