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
