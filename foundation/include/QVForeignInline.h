// Foreign values read inline, for the process's own C++ code: a foreign
// value's type and the address of its contents take no call. The layout is
// the foundation's (its foreign value code uses this one) and changes only
// with it; like QVValueCount.h, these forms are exactly as thread-safe as
// the functions of QVForeign.h.
#pragma once

#include "QVForeign.h"
#include "QVValueCount.h"

// The block that holds a foreign value's native contents.
struct QVForeignValue {
    QVValue header;
    QVTypeInfoRef type;
    alignas(8) unsigned char contents[];
};

// The type of a value that is a foreign value (its type code says so).
inline QVTypeInfoRef QVForeignValueGetTypeInline(QVForeignValueRef value)
{
    return value->type;
}

inline void* QVForeignValueGetContentsPtrInline(QVForeignValueRef value)
{
    return value->contents;
}
