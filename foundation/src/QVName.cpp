// Names: uniqued strings that compare caselessly through a shared key.

#include "QVValueInternal.h"

bool QVNameInitialize()
{
    return true;
}

void QVNameFinalize() { }

