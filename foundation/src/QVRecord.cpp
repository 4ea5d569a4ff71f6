// Records and handlers.

#include "QVValueInternal.h"

bool QVRecordInitialize()
{
    return true;
}

void QVRecordFinalize() { }

