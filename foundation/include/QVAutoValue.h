// The holder of one foundation value reference (C++ only, outside
// foundation.h): it releases the reference when it goes out of scope, so a
// failure path can simply return. The engine and the tests hold values in it.
//
// Ownership: a holder owns the one reference it holds (or none). It is made
// from a new reference (Create and Copy results, r_ out-parameters), or from
// a lent one through Retained(), which adds a reference of its own. Get() and
// the implicit conversion lend the reference (pass Take() to an AndRelease
// function, and Get() through "..."); Take() hands it on and leaves the
// holder empty; Out() receives a new reference from an out-parameter,
// releasing the held one first; Reset() releases it and optionally adopts
// another. Holders move and never copy, so each reference has one owner.
#pragma once

#include "QVAutoHolder.h"
#include "QVValue.h"

template<typename T> struct QVAutoValuePolicy {
    using Held = T;
    static T Empty() { return nullptr; }
    // The null test keeps an emptied holder from calling into the foundation.
    static void Release(T& x_held)
    {
        if (x_held != nullptr) QVValueRelease(x_held);
    }
};

template<typename T> class QVAutoValue : public QVAutoHolder<QVAutoValuePolicy<T>> {
    using Base = QVAutoHolder<QVAutoValuePolicy<T>>;

public:
    using Base::Base;

    // A holder with a reference of its own to a lent value (or empty for null).
    static QVAutoValue Retained(T lent)
    {
        return QVAutoValue(lent != nullptr ? QVValueRetain(lent) : nullptr);
    }

    operator T() const { return this->Get(); }

    // The slot an out-parameter writes a new reference into, as a T& for
    // the engine's readers and a T* for the foundation's functions. The held
    // reference is released first, so the slot starts null: a call must not
    // also read the holder's old value.
    class OutSlot {
    public:
        explicit OutSlot(T& slot)
            : m_slot(slot)
        {
        }
        operator T&() const { return m_slot; }
        operator T*() const { return &m_slot; }

    private:
        T& m_slot;
    };
    [[nodiscard]] OutSlot Out() { return OutSlot(this->EmptySlot()); }
};

using QVAutoValueRef = QVAutoValue<QVValueRef>;
using QVAutoString = QVAutoValue<QVStringRef>;
using QVAutoName = QVAutoValue<QVNameRef>;
using QVAutoArray = QVAutoValue<QVArrayRef>;
using QVAutoData = QVAutoValue<QVDataRef>;
using QVAutoList = QVAutoValue<QVListRef>;
using QVAutoProperList = QVAutoValue<QVProperListRef>;
