// The notification queue. One lock guards both lists; it lives as long as
// the process so that a push racing with finalisation never touches a
// destroyed lock. A blocking poster keeps its wait state on its own stack
// and frees its own notification, so finalisation never frees memory that a
// poster may still read. Callbacks, cancelled ones included, always run
// without the lock.

#include "QVNotify.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Lives on the blocking poster's stack inside QVNotifyPush. The poster cannot return before it has
// seen done under s_lock, so a notification's pointer to the cell stays valid until Release has
// set it.
struct WaitCell {
    std::condition_variable signal;
    bool done { false };
};

struct QVNotification {
    QVNotification* next { nullptr };
    bool takesCancelFlag { false };
    // Holds either callback type. takesCancelFlag tells Call which one to cast it back to, so the
    // two must be set together.
    void* callback { nullptr };
    void* context { nullptr };
    // Null for a post that does not block. Release frees the notification itself then, and
    // otherwise leaves that to the poster.
    WaitCell* cell { nullptr };
};

struct List {
    QVNotification* head { nullptr };
    QVNotification* tail { nullptr };
    void Append(QVNotification* notification)
    {
        if (tail != nullptr)
            tail->next = notification;
        else
            head = notification;
        tail = notification;
    }
    QVNotification* TakeFirst()
    {
        QVNotification* first = head;
        if (first == nullptr) return nullptr;
        head = first->next;
        // Without this, tail would keep pointing at a notification about to be freed, and the next
        // Append would link to it instead of setting head.
        if (head == nullptr) tail = nullptr;
        first->next = nullptr;
        return first;
    }
    // The chain stays linked through next, so the caller must read each next before it releases
    // the notification.
    QVNotification* TakeAll()
    {
        QVNotification* all = head;
        head = tail = nullptr;
        return all;
    }
};

std::mutex s_lock;
std::atomic<void (*)()> s_wakeHook { nullptr };

void CallWakeHook()
{
    // Loaded once, so the pointer tested is the pointer called even if another thread changes the
    // hook in between.
    if (void (*hook)() = s_wakeHook.load()) hook();
}
std::condition_variable s_wakeSignal;
std::condition_variable s_pushersDone;
// A mark stays until it is taken, so a wake that comes before the main thread starts waiting ends
// that wait at once.
bool s_wake = false;
List s_ordinary;
List s_safe;
std::thread::id s_mainThread;
bool s_initialised = false;
bool s_finalised = false;
// Counts blocking posters from the moment they queue until they have freed their notification;
// finalisation waits for zero.
uint32_t s_activePushes = 0;

// A plain callback that is cancelled is not called at all; only the cancellable kind learns of it.
void Call(const QVNotification& notification, bool cancelled)
{
    if (notification.takesCancelFlag)
        reinterpret_cast<QVNotifyCancellableCallback>(notification.callback)(
            notification.context, cancelled);
    else if (!cancelled)
        reinterpret_cast<QVNotifyCallback>(notification.callback)(notification.context);
}

// Tells a blocked poster that its notification is finished; the poster
// frees it. Called with the lock held.
void Release(QVNotification* notification)
{
    if (notification->cell != nullptr) {
        notification->cell->done = true;
        // Signalled while the lock is still held: once the poster can take the lock and see done,
        // it returns and the cell is gone.
        notification->cell->signal.notify_all();
    } else {
        delete notification;
    }
}

bool RunList(List& list)
{
    bool ran = false;
    for (;;) {
        QVNotification* notification;
        {
            // The lock covers one removal at a time, so a callback may itself push. What it adds
            // to this list runs in the same loop.
            std::lock_guard<std::mutex> guard(s_lock);
            s_wake = false;
            notification = list.TakeFirst();
        }
        if (notification == nullptr) return ran;
        ran = true;
        Call(*notification, false);
        std::lock_guard<std::mutex> guard(s_lock);
        Release(notification);
    }
}

} // namespace

bool QVNotifyInitialize()
{
    std::lock_guard<std::mutex> guard(s_lock);
    // A repeated call succeeds but leaves the main thread as first recorded.
    if (s_initialised) return true;
    s_initialised = true;
    s_finalised = false;
    s_wake = false;
    s_mainThread = std::this_thread::get_id();
    return true;
}

bool QVNotifyPush(void* callback, void* context, QVNotifyOptions options)
{
    bool block = (options & kQVNotifyBlock) != 0;
    bool safe = (options & kQVNotifyAtSafePoint) != 0;
    bool takes_cancel_flag = (options & kQVNotifyCancellable) != 0;
    // The main thread runs the queue, so blocking here would be waiting for itself.
    if (block && std::this_thread::get_id() == s_mainThread) {
        if (safe) return false;
        QVNotification now { nullptr, takes_cancel_flag, callback, context, nullptr };
        Call(now, false);
        return true;
    }
    auto* notification = new (std::nothrow)
        QVNotification { nullptr, takes_cancel_flag, callback, context, nullptr };
    if (notification == nullptr) return false;
    WaitCell cell;
    std::unique_lock<std::mutex> guard(s_lock);
    // Tested under the same lock as the Append, so finalisation either finds the notification in a
    // list or the push is refused.
    if (s_finalised || !s_initialised) {
        guard.unlock();
        delete notification;
        return false;
    }
    if (block) notification->cell = &cell;
    (safe ? s_safe : s_ordinary).Append(notification);
    s_wake = true;
    s_wakeSignal.notify_all();
    if (block) s_activePushes++;
    // The hook posts to the main thread's queue: not under the lock.
    guard.unlock();
    // Once the lock is released, a notification that does not block may already have run and been
    // freed, so it is not touched again.
    CallWakeHook();
    if (!block) return true;

    guard.lock();
    cell.signal.wait(guard, [&] { return cell.done; });
    delete notification;
    if (--s_activePushes == 0) s_pushersDone.notify_all();
    return true;
}

bool QVNotifyDispatch(bool at_safe_point)
{
    bool ran = RunList(s_ordinary);
    // RunList stands first because || would skip the safe-point list whenever an ordinary callback
    // had run.
    if (at_safe_point) ran = RunList(s_safe) || ran;
    return ran;
}

void QVNotifyWake()
{
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_wake = true;
        s_wakeSignal.notify_all();
    }
    CallWakeHook();
}

void QVNotifySetWakeHook(void (*hook)())
{
    s_wakeHook = hook;
}

bool QVNotifyTakeWake()
{
    std::lock_guard<std::mutex> guard(s_lock);
    const bool woken = s_wake;
    s_wake = false;
    return woken;
}

bool QVNotifyHasPending()
{
    std::lock_guard<std::mutex> guard(s_lock);
    return s_ordinary.head != nullptr || s_safe.head != nullptr;
}

bool QVNotifyWaitForWake(double seconds)
{
    std::unique_lock<std::mutex> guard(s_lock);
    bool woken = s_wakeSignal.wait_for(
        guard, std::chrono::duration<double>(seconds), [] { return s_wake; });
    s_wake = false;
    return woken;
}

void QVNotifyFinalize()
{
    QVNotification* pending[2];
    {
        std::lock_guard<std::mutex> guard(s_lock);
        if (!s_initialised) return;
        s_finalised = true;
        s_initialised = false;
        pending[0] = s_ordinary.TakeAll();
        pending[1] = s_safe.TakeAll();
    }
    for (QVNotification* notification : pending) {
        while (notification != nullptr) {
            // Read before Release, which frees the notification or lets its poster free it.
            QVNotification* next = notification->next;
            Call(*notification, true);
            {
                std::lock_guard<std::mutex> guard(s_lock);
                Release(notification);
            }
            notification = next;
        }
    }
    std::unique_lock<std::mutex> guard(s_lock);
    // Released posters still need the lock to free their notifications. Finalising from inside a
    // callback that another thread posted with kQVNotifyBlock would wait forever, since that
    // poster is released only after the callback returns.
    s_pushersDone.wait(guard, [] { return s_activePushes == 0; });
}
