// The Unicode layer over ICU.

#include "QVValueInternal.h"

bool QVUnicodeInitialize()
{
    return true;
}

void QVUnicodeFinalize() { }

