// The statuses every exec operation and every step of the message path
// leave: 0 error, 1 normal, 2 to 9 control flow, 10 not handled, 11 no such
// handler.
#pragma once

#include <stdint.h>

enum QVExecStatus : int32_t {
    kQVExecStatusError = 0,
    kQVExecStatusNormal = 1,
    kQVExecStatusNextRepeat = 2,
    kQVExecStatusExitRepeat = 3,
    kQVExecStatusExitHandler = 4,
    kQVExecStatusExitSwitch = 5,
    kQVExecStatusExitToTop = 6,
    kQVExecStatusReturn = 7,
    kQVExecStatusPass = 8,
    kQVExecStatusPassToTop = 9,
    kQVExecStatusNotHandled = 10,
    kQVExecStatusHandlerNotFound = 11,
};

// Evaluates a step of an Exec or Eval once and returns from the calling
// function (one that answers nothing) when the step fails: the step has left
// its error and status in the context, so each step takes one line.
#define QV_TRY_EXEC(step)                                                                          \
    do {                                                                                           \
        if (!(step)) return;                                                                       \
    } while (false)
