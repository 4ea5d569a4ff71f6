// The current message's state record.

#include "QVWin32MessageState.h"

namespace {

QVWin32MessageState s_staticState;
QVWin32MessageState* s_currentState = nullptr;

} // namespace

QVWin32MessageState& QVWin32CurrentMessageState()
{
    if (s_currentState == nullptr) s_currentState = &s_staticState;
    return *s_currentState;
}

QVWin32MessageState* QVWin32SetMessageState(QVWin32MessageState* state)
{
    QVWin32MessageState* previous = &QVWin32CurrentMessageState();
    s_currentState = state != nullptr ? state : &s_staticState;
    return previous;
}
