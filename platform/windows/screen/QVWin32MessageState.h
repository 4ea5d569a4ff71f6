// The state of the message being handled: whether it is dispatched, whether
// it came from the system now or from the queue of held input, and the key
// code the pump translated for it. One record, reached through a pointer,
// so that a nested message sees its own state and the outer one comes back
// after it.
#pragma once

#include <stdint.h>

enum QVWin32KeyDirection : uint32_t {
    kQVWin32KeyDown = 0,
    kQVWin32KeyUp = 1,
    kQVWin32KeyNone = 2,
};

struct QVWin32MessageState {
    bool dispatch { false };
    bool abort { false };
    bool reset { false };
    bool handled { false };
    // The message came from the system now, not from the held input.
    bool live { true };
    QVWin32KeyDirection key_direction { kQVWin32KeyNone };
    uint32_t key_code { 0 };
};

// The state of the message being handled (never null).
QVWin32MessageState& QVWin32CurrentMessageState();
// Makes the record the current one and answers the one it replaces.
QVWin32MessageState* QVWin32SetMessageState(QVWin32MessageState* state);
