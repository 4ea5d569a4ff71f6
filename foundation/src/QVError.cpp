// Errors: the pending error, error values and their message templates.

#include "QVValueInternal.h"

#include "QVError.h"

bool QVErrorInitialize()
{
    return true;
}

void QVErrorFinalize() { }

bool QVErrorThrowOutOfMemory()
{
    return false;
}
