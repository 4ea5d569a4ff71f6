// How the statuses of a message's steps combine along its path.
#pragma once

#include "QVExecContext.h"

#include <stdint.h>

// The statuses that let a message go on along its path: passed (8) and not
// handled (10).
inline bool QVMessageStatusGoesOn(uint32_t status)
{
    return status == kQVExecStatusPass || status == kQVExecStatusNotHandled;
}
// A later step's status, except that "not handled" after a pass stays a
// pass.
inline uint32_t QVMessageStatusKeepPass(uint32_t earlier, uint32_t later)
{
    return earlier == kQVExecStatusPass && later == kQVExecStatusNotHandled
        ? static_cast<uint32_t>(kQVExecStatusPass)
        : later;
}
