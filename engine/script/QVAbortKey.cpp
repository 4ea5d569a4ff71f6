// The abort-key query.

#include "QVAbortKey.h"

#include "QVScreen.h"

uint8_t QVAbortKeyPending = 0;

bool QVExecCheckAbortKey()
{
    if (QVAbortKeyPending != 0) {
        QVAbortKeyPending = 0;
        return true;
    }
    QVScreen* screen = QVScreenGet();
    return screen != nullptr && screen->CheckAbortKey();
}
