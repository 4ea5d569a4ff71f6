// Foundation streams.

#include "QVValueInternal.h"

bool QVStreamInitialize()
{
    return true;
}

void QVStreamFinalize() { }

