// The value header read and counted inline, for the process's own C++ code:
// a retain or a release that only moves the count costs a few instructions
// instead of a call, and the type code is read without one. A release that
// would end the value (or meets a count the foundation would object to)
// still goes to QVValueRelease, which destroys the value and checks its own
// invariants. The layout is the foundation's and changes only with it.
//
// The foundation counts without atomics, because every value belongs to the
// thread that made it; these forms touch the same field the same way, so
// they are exactly as thread-safe as QVValueRetain and QVValueRelease.
#pragma once

#include "QVValue.h"

#include <assert.h>

// The header that begins every value block.
struct QVValue {
    uint32_t references;
    uint32_t flags;
};

// The type code sits in the flags' top bits, below it the interned flag.
constexpr uint32_t kQVValueTypeCodeShift = 28;
constexpr uint32_t kQVValueFlagInterned = 1u << 27;

inline QVValue* QVValueHeader(QVValueRef value)
{
    return static_cast<QVValue*>(value);
}

inline QVValueTypeCode QVValueTypeCodeOf(QVValueRef value)
{
    return QVValueHeader(value)->flags >> kQVValueTypeCodeShift;
}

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
