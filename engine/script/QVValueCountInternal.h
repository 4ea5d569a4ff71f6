// Inline reference counting for the engine's hottest paths: a retain or a
// release that only moves the count costs a few instructions instead of a
// call into the foundation. A release that would end the value (or meets a
// count the foundation would object to) still goes to QVValueRelease, which
// destroys the value and checks its own invariants.
//
// The foundation counts without atomics, because every value belongs to the
// thread that made it; these forms touch the same field the same way, so
// they are exactly as thread-safe as QVValueRetain and QVValueRelease.
#pragma once

#include "QVExecValue.h"

#include "QVValueInternal.h"

#include <assert.h>

inline QVValueRef QVValueRetainInline(QVValueRef value)
{
    assert(value != nullptr);
    QVValueHeader(value)->references += 1;
    return value;
}

inline void QVValueReleaseInline(QVValueRef value)
{
    if (value == nullptr) return;
    QVValue* header = QVValueHeader(value);
    if (header->references > 1) {
        header->references -= 1;
        return;
    }
    QVValueRelease(value);
}

// QVExecValueRelease with the inline release.
inline void QVExecValueReleaseInline(QVExecValue& value)
{
    if (value.type <= kQVExecValueTypeNumber) QVValueReleaseInline(value.valueRef);
    value = QVExecValueMakeNone();
}

// QVExecValueCopy with the inline retain.
inline void QVExecValueCopyInline(const QVExecValue& source, QVExecValue& r_copy)
{
    QVExecValueAssign(source, r_copy);
    if (source.type <= kQVExecValueTypeNumber && source.valueRef != nullptr)
        QVValueRetainInline(source.valueRef);
}
