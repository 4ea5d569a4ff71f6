// How the statuses of a message's steps combine along its path.
#pragma once

#include "QVExecContext.h"

#include <stdint.h>

// The statuses that let a message go on along its path: passed (8) and not
// handled (10).
inline bool QVMessageStatusGoesOn(QVExecStatus status)
{
    return status == kQVExecStatusPass || status == kQVExecStatusNotHandled;
}
// A later step's status, except that "not handled" after a pass stays a
// pass.
inline QVExecStatus QVMessageStatusKeepPass(QVExecStatus earlier, QVExecStatus later)
{
    bool keeps_pass = earlier == kQVExecStatusPass && later == kQVExecStatusNotHandled;
    return keeps_pass ? kQVExecStatusPass : later;
}
