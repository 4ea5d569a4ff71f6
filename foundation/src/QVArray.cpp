// Name-keyed arrays.

#include "QVValueInternal.h"

bool QVArrayInitialize()
{
    return true;
}

void QVArrayFinalize() { }

