// The abort-key query.

#include "QVAbortKey.h"

#include "QVScreen.h"

uint8_t QVAbortKeyPending = 0;
uint32_t QVAbortCheckBudget = 0;
double QVAbortCheckDeadline = 0;

bool QVExecCheckAbortTestControls()
{
    if (QVAbortKeyPending != 0) {
        QVAbortKeyPending = 0;
        return true;
    }
    if (QVAbortCheckBudget != 0 && --QVAbortCheckBudget == 0) {
        // Spent: it stays at its last check, so that every check answers.
        QVAbortCheckBudget = 1;
        return true;
    }
    if (QVAbortCheckDeadline != 0 && QVScreenGetCurrentTime() >= QVAbortCheckDeadline) return true;
    return QVExecCheckScreenAbortKey();
}
