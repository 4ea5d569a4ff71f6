// The native stack guard of calls into and out of native code.

#include "QVForeignHandler.h"

#include <pthread.h>

namespace {

// What a call may still need below the guard: room for a native function's
// own frames and for raising the error that stops the recursion, above the
// gap the system keeps free below a growing stack (which the thread's
// reported bounds include).
constexpr uintptr_t kStackReserve = 1536 * 1024;

const uintptr_t* s_installedFloor = nullptr;
thread_local uintptr_t t_threadFloor = 0;

// The floor of the calling thread: its stack's lowest address and the
// reserve above it; 0 when the thread's bounds cannot be had.
uintptr_t ThreadFloor()
{
    if (t_threadFloor != 0) return t_threadFloor;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    void* lowest = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &lowest, &size) == 0 && size > 2 * kStackReserve)
        t_threadFloor = reinterpret_cast<uintptr_t>(lowest) + kStackReserve;
    pthread_attr_destroy(&attributes);
    return t_threadFloor;
}

} // namespace

void QVForeignSetNativeStackFloorVariable(const uintptr_t* floor)
{
    s_installedFloor = floor;
}

bool QVForeignNativeStackIsExhausted()
{
    uintptr_t floor = s_installedFloor != nullptr ? *s_installedFloor : 0;
    if (floor == 0) floor = ThreadFloor();
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < floor;
}
