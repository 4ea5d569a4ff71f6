// The headless event wait: each pass runs the run-loop actions, at most one
// due pending message (or, when dispatching, one event of the engine's event
// queue), the signals and the cross-thread notifications, then sleeps on the
// wake event until the next deadline. Under the test clock it never sleeps:
// it moves the clock on to the deadline instead.

#include "QVScreen.h"

#include "QVDeletedObjectPool.h"
#include "QVEventQueue.h"
#include "QVNotify.h"
#include "QVOpenItemTables.h"
#include "QVSocketServices.h"

namespace {

// While sockets are open the socket layer's select pass does the sleeping,
// so that a socket becoming ready ends it; true when a socket was handled.
bool WaitForSockets(double seconds)
{
    if (QVOpenSockets.count == 0) return false;
    bool (*wait)(double) = QVSocketServicesGet().wait;
    return wait != nullptr && wait(seconds);
}

} // namespace

bool QVScreen::Wait(double duration, QVWaitDispatch dispatching, QVWaitEnd end_on)
{
    bool dispatch = dispatching == QVWaitDispatch::Yes;
    bool any_event = end_on == QVWaitEnd::OnAnyEvent;
    g_waitDepth++;
    QVDeletedObjectPoolPush(dispatch);
    double now = QVScreenGetCurrentTime();
    double end = now + (duration > 0.0 ? duration : 0.0);
    for (;;) {
        DoRunloopActions();
        double next = end;
        bool sent = HandlePendingMessages(now, next, dispatch);
        if (!sent && dispatch && g_quitFlag == 0) sent = QVEventQueueDispatch();
        SendPendingSignals();
        bool notified = QVNotifyDispatch(dispatch);
        if (WaitForSockets(0.0)) notified = true;
        if ((notified || sent) && any_event) break;
        if (g_quitFlag != 0) break;
        // A deadline that has passed without a send (a socket time-out, a
        // message this wait may not send) must not make the loop spin.
        if (!sent && !notified && next <= now && now < end) next = now + 0.001;
        if (next > now) {
            double sleep = sent ? 0.0 : next - now;
            if (sleep > 0.0 && PlatformWorkWaiting()) break;
            if (sleep > 0.0) {
                if (QVScreenHasTestClock())
                    QVScreenAdvanceTestClock(sleep);
                else if (QVOpenSockets.count != 0 && QVSocketServicesGet().wait != nullptr)
                    WaitForSockets(sleep);
                else
                    SleepUntilWoken(sleep);
            }
            now = QVScreenGetCurrentTime();
        }
        // A wake alone is no event: the next pass finds out what it was for.
        if (!(now < end && (!any_event || !sent))) break;
    }
    bool aborted = g_quitFlag != 0;
    QVDeletedObjectPoolPop(dispatch);
    g_waitDepth--;
    return aborted;
}
