// Type information values.

#include "QVValueInternal.h"

bool QVTypeInfoInitialize()
{
    return true;
}

void QVTypeInfoFinalize() { }

const QVCustomValueCallbacks* QVTypeInfoGetCustomCallbacks(QVTypeInfoRef)
{
    return nullptr;
}
