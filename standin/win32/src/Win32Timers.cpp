// Multimedia timers of the Windows stand-in: one thread per timer that
// sleeps for the delay and calls the callback, once or until killed.

#include "Win32Internal.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Timer {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
};

std::mutex s_timers_mutex;
std::map<UINT, std::shared_ptr<Timer>> s_timers;
UINT s_next_id = 1;

// Stops the timers left running at exit, so that no thread outlives them.
struct StopAtExit {
    ~StopAtExit();
} s_stop_at_exit;

void Run(std::shared_ptr<Timer> timer, UINT id, UINT delay, LPTIMECALLBACK callback, DWORD_PTR user,
    bool periodic)
{
    auto period = std::chrono::milliseconds(delay);
    auto due = std::chrono::steady_clock::now() + period;
    std::unique_lock<std::mutex> lock(timer->mutex);
    for (;;) {
        if (timer->wake.wait_until(lock, due, [&] { return timer->stopped; })) return;
        lock.unlock();
        callback(id, 0, user, 0, 0);
        lock.lock();
        if (!periodic) return;
        due += period;
    }
}

} // namespace

extern "C" {

MMRESULT WINAPI timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    if (callback == nullptr || delay == 0) return 0;
    auto timer = std::make_shared<Timer>();
    std::lock_guard<std::mutex> guard(s_timers_mutex);
    UINT id = s_next_id++;
    timer->thread
        = std::thread(Run, timer, id, delay, callback, user, (flags & TIME_PERIODIC) != 0);
    s_timers[id] = timer;
    return id;
}

MMRESULT WINAPI timeKillEvent(UINT id)
{
    std::shared_ptr<Timer> timer;
    {
        std::lock_guard<std::mutex> guard(s_timers_mutex);
        auto found = s_timers.find(id);
        if (found == s_timers.end()) return MMSYSERR_INVALPARAM;
        timer = found->second;
        s_timers.erase(found);
    }
    {
        std::lock_guard<std::mutex> guard(timer->mutex);
        timer->stopped = true;
    }
    timer->wake.notify_all();
    if (timer->thread.get_id() == std::this_thread::get_id())
        timer->thread.detach(); // killed from its own callback
    else
        timer->thread.join();
    return TIMERR_NOERROR;
}

} // extern "C"

StopAtExit::~StopAtExit()
{
    std::vector<UINT> ids;
    {
        std::lock_guard<std::mutex> guard(s_timers_mutex);
        for (const auto& entry : s_timers)
            ids.push_back(entry.first);
    }
    for (UINT id : ids)
        timeKillEvent(id);
}

// Milliseconds of the monotonic clock, wrapping at 32 bits as the
// platform's count does.
extern "C" DWORD WINAPI timeGetTime(void)
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
