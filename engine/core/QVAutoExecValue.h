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

#include "QVAutoHolder.h"
#include "QVExecValue.h"

struct QVAutoExecValuePolicy {
    using Held = QVExecValue;
    static QVExecValue Empty() { return QVExecValueMakeNone(); }
    static void Release(QVExecValue& x_held) { QVExecValueRelease(x_held); }
};

class QVAutoExecValue : public QVAutoHolder<QVAutoExecValuePolicy> {
public:
    using QVAutoHolder::QVAutoHolder;

    operator const QVExecValue&() const { return Get(); }
    QVExecValueType GetType() const { return Get().type; }

    // The value for an in-out parameter (x_): the callee may consume or
    // change it, and the holder releases whatever it leaves.
    QVExecValue& InOut() { return Slot(); }

    // The slot an evaluation writes a new value into. The held value is
    // released first, so the slot starts empty.
    [[nodiscard]] QVExecValue& Out() { return EmptySlot(); }
};
