// Bit sets.

#include "QVValueInternal.h"

bool QVSetInitialize()
{
    return true;
}

void QVSetFinalize() { }

