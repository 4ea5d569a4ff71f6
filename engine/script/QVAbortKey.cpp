// The abort-key query.

#include "QVAbortKey.h"

uint8_t QVAbortKeyPending = 0;

bool QVExecCheckAbortKey()
{
    if (QVAbortKeyPending == 0) return false;
    QVAbortKeyPending = 0;
    return true;
}
