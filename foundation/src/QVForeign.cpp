// Foreign types and values.

#include "QVValueInternal.h"

bool QVForeignTypesInitialize()
{
    return true;
}

void QVForeignTypesFinalize() { }

