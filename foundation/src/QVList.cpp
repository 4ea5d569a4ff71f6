// Lists (delimited string builders).

#include "QVValueInternal.h"

bool QVListInitialize()
{
    return true;
}

void QVListFinalize() { }

