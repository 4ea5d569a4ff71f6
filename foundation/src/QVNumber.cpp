// Number values: a 32-bit integer or a double in one value type.

#include "QVValueInternal.h"

bool QVNumberInitialize()
{
    return true;
}

void QVNumberFinalize() { }

