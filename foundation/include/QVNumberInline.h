// Numbers read and changed inline, for the process's own C++ code: reading a
// number's double, and giving a number no one else holds a new double in
// place, take no call. Making a number still goes to the foundation. The
// layout is the foundation's (QVNumber.cpp uses this one) and changes only
// with it; like QVValueCount.h, these forms are exactly as thread-safe as
// the functions of QVNumber.h.
#pragma once

#include "QVNumber.h"
#include "QVValueCount.h"

struct QVNumber {
    QVValue header;
    union {
        int32_t integer;
        double real;
    };
};

// A type flag of the number's header: the number holds a double.
constexpr uint32_t kQVNumberFlagReal = 1u << 0;

inline bool QVNumberIsRealInline(QVNumberRef number)
{
    return (QVValueHeader(number)->flags & kQVNumberFlagReal) != 0;
}

inline double QVNumberFetchAsRealInline(QVNumberRef number)
{
    return QVNumberIsRealInline(number) ? number->real : double(number->integer);
}

// QVNumberAssignReal: in place when *x_number is a number whose only
// reference the caller holds and that is not interned, else a new number.
inline bool QVNumberAssignRealInline(QVNumberRef* x_number, double value)
{
    QVNumberRef number = *x_number;
    if (number != nullptr && QVValueTypeCodeOf(number) == kQVValueTypeCodeNumber
        && QVValueHeader(number)->references == 1
        && (QVValueHeader(number)->flags & kQVValueFlagInterned) == 0) {
        QVValueHeader(number)->flags |= kQVNumberFlagReal;
        number->real = value;
        return true;
    }
    return QVNumberAssignReal(x_number, value);
}
