// Locales and break iterators.

#include "QVValueInternal.h"

bool QVLocaleInitialize()
{
    return true;
}

void QVLocaleFinalize() { }

