// What the library modules' native functions share: raising their generic
// errors, replacing a by-reference target, and the strict chunk positions.
#pragma once

#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

// Raises the generic error with the constant reason; answers false.
inline bool QVModulesFail(const char* reason)
{
    QVStringRef text = QVSTR(reason);
    return text == nullptr ? false : QVErrorThrowGeneric(text);
}

// Replaces the value a target holds by a new reference, releasing the old one.
template<typename Ref> void QVModulesAssign(Ref* x_target, Ref value)
{
    if (*x_target == value) {
        QVValueRelease(value);
        return;
    }
    QVValueRelease(*x_target);
    *x_target = value;
}

// Stores a new reference into an out-parameter; the slot starts empty.
template<typename Ref> void QVModulesPut(Ref* r_output, Ref value)
{
    QVValueRelease(*r_output);
    *r_output = value;
}
