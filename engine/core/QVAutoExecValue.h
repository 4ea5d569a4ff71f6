// The engine's holder of one execution value: it releases the value's
// foundation reference (codes 0 to 7) when it goes out of scope, so a
// failure path can simply return.
//
// Ownership: a holder owns the value it holds. It is made empty, or from a
// value whose reference is new (an Eval result, QVExecValueFromValue of a
// new reference). Get() lends the value, InOut() hands it to a function
// that may consume it; Take() hands it on and leaves the
// holder empty; Out() is the slot an Eval or conversion writes a new value
// into, released first; Reset() releases it and adopts another. Holders move
// and never copy, so each reference has one owner. Every member is inline:
// a holder costs what the hand release it replaces costs.
#pragma once

#include "QVExecValue.h"

class QVAutoExecValue {
public:
    // An empty holder.
    QVAutoExecValue()
        : m_value(QVExecValueMakeNone())
    {
    }
    // Adopts a value and its reference.
    explicit QVAutoExecValue(const QVExecValue& adopted)
        : m_value(adopted)
    {
    }

    ~QVAutoExecValue() { QVExecValueRelease(m_value); }

    QVAutoExecValue(const QVAutoExecValue&) = delete;
    QVAutoExecValue& operator=(const QVAutoExecValue&) = delete;

    QVAutoExecValue(QVAutoExecValue&& other) noexcept
        : m_value(other.Take())
    {
    }
    QVAutoExecValue& operator=(QVAutoExecValue&& other) noexcept
    {
        if (this != &other) Reset(other.Take());
        return *this;
    }

    // Lends the value: the holder keeps its reference.
    const QVExecValue& Get() const { return m_value; }
    operator const QVExecValue&() const { return m_value; }
    QVExecValueType GetType() const { return m_value.type; }

    // The value for an in-out parameter (x_): the callee may consume or
    // change it, and the holder releases whatever it leaves.
    QVExecValue& InOut() { return m_value; }

    // Hands the value and its reference to the caller and leaves the holder
    // empty.
    [[nodiscard]] QVExecValue Take()
    {
        QVExecValue value = m_value;
        m_value = QVExecValueMakeNone();
        return value;
    }

    // Releases the held value and adopts another (or none).
    void Reset(const QVExecValue& adopted = QVExecValueMakeNone())
    {
        QVExecValueRelease(m_value);
        m_value = adopted;
    }

    // The slot an evaluation writes a new value into. The held value is
    // released first, so the slot starts empty.
    [[nodiscard]] QVExecValue& Out()
    {
        QVExecValueRelease(m_value);
        return m_value;
    }

private:
    QVExecValue m_value;
};
