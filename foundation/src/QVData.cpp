// Byte data values.

#include "QVValueInternal.h"

bool QVDataInitialize()
{
    return true;
}

void QVDataFinalize() { }

