// The notification queue: other threads hand callbacks to the main thread,
// which runs them whenever its event wait makes a pass.
#pragma once

#include <stdint.h>

typedef void (*QVNotifyCallback)(void* context);
typedef void (*QVNotifyCancellableCallback)(void* context, bool cancelled);

// Runs once; the calling thread becomes the main thread.
bool QVNotifyInitialize();
// Any thread. With block the poster waits until the callback ran or was
// cancelled; takes_cancel_flag means the callback is a
// QVNotifyCancellableCallback.
bool QVNotifyPush(void* callback, void* context, bool block, bool safe, bool takes_cancel_flag);
// Main thread: the ordinary list, then at a safe point the safe-point list;
// true when at least one callback ran.
bool QVNotifyDispatch(bool at_safe_point);
void QVNotifyWake();
bool QVNotifyHasPending();
// Sleeps until woken or until the time has passed; true when woken.
bool QVNotifyWaitForWake(double seconds);
// Cancels everything pending and waits until no push is still running.
void QVNotifyFinalize();
