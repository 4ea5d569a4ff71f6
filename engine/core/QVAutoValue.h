// The engine's holder of one foundation value reference: it releases the
// reference when it goes out of scope, so a failure path can simply return.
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

#include "QVValue.h"

template<typename T> class QVAutoValue {
public:
    // An empty holder.
    QVAutoValue() = default;
    // Adopts a new reference (or null).
    explicit QVAutoValue(T adopted)
        : m_value(adopted)
    {
    }
    // A holder with a reference of its own to a lent value (or empty for null).
    static QVAutoValue Retained(T lent)
    {
        return QVAutoValue(lent != nullptr ? QVValueRetain(lent) : nullptr);
    }

    // The null test keeps an emptied holder from calling into the foundation.
    ~QVAutoValue()
    {
        if (m_value != nullptr) QVValueRelease(m_value);
    }

    QVAutoValue(const QVAutoValue&) = delete;
    QVAutoValue& operator=(const QVAutoValue&) = delete;

    QVAutoValue(QVAutoValue&& other) noexcept
        : m_value(other.Take())
    {
    }
    QVAutoValue& operator=(QVAutoValue&& other) noexcept
    {
        if (this != &other) Reset(other.Take());
        return *this;
    }

    // Lends the reference: the holder keeps it.
    T Get() const { return m_value; }
    operator T() const { return m_value; }

    // Hands the reference to the caller and forgets it.
    [[nodiscard]] T Take()
    {
        T value = m_value;
        m_value = nullptr;
        return value;
    }

    // Releases the held reference and adopts another (or none).
    void Reset(T adopted = nullptr)
    {
        T old = m_value;
        m_value = adopted;
        if (old != nullptr) QVValueRelease(old);
    }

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
    [[nodiscard]] OutSlot Out()
    {
        Reset();
        return OutSlot(m_value);
    }

private:
    T m_value = nullptr;
};

using QVAutoValueRef = QVAutoValue<QVValueRef>;
using QVAutoString = QVAutoValue<QVStringRef>;
using QVAutoName = QVAutoValue<QVNameRef>;
using QVAutoArray = QVAutoValue<QVArrayRef>;
using QVAutoData = QVAutoValue<QVDataRef>;
using QVAutoList = QVAutoValue<QVListRef>;
using QVAutoProperList = QVAutoValue<QVProperListRef>;
