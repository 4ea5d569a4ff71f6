// Proper lists: sequences of values.

#include "QVValueInternal.h"

bool QVProperListInitialize()
{
    return true;
}

void QVProperListFinalize() { }

