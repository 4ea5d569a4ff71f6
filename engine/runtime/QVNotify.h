// The notification queue: other threads hand callbacks to the main thread,
// which runs them whenever its event wait makes a pass.
#pragma once

#include <stdint.h>

typedef void (*QVNotifyCallback)(void* context);
typedef void (*QVNotifyCancellableCallback)(void* context, bool cancelled);

// How a callback is posted; the options combine.
enum QVNotifyOptions : uint8_t {
    kQVNotifyPlain = 0,
    // The poster waits until the callback ran or was cancelled.
    kQVNotifyBlock = 1 << 0,
    // The callback waits for the event wait's safe point.
    kQVNotifyAtSafePoint = 1 << 1,
    // The callback is a QVNotifyCancellableCallback.
    kQVNotifyCancellable = 1 << 2,
};
constexpr QVNotifyOptions operator|(QVNotifyOptions a, QVNotifyOptions b)
{
    return static_cast<QVNotifyOptions>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

// Runs once; the calling thread becomes the main thread.
bool QVNotifyInitialize();
// Any thread. A blocking push from the main thread runs the callback at once
// (and fails when it is to wait for the safe point).
bool QVNotifyPush(void* callback, void* context, QVNotifyOptions options);
// Main thread: the ordinary list, then at a safe point the safe-point list;
// true when at least one callback ran.
bool QVNotifyDispatch(bool at_safe_point);
void QVNotifyWake();
// A function QVNotifyWake and QVNotifyPush call (on their own thread,
// without the lock) after they have marked the wake, for a main thread that
// sleeps in a wait of the platform's own rather than in
// QVNotifyWaitForWake; null for none.
void QVNotifySetWakeHook(void (*hook)());
// Main thread: whether a wake was marked since the last wait, clearing it.
bool QVNotifyTakeWake();
bool QVNotifyHasPending();
// Sleeps until woken or until the time has passed; true when woken.
bool QVNotifyWaitForWake(double seconds);
// Cancels everything pending and waits until no push is still running.
void QVNotifyFinalize();
