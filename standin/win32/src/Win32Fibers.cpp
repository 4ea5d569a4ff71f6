// Fibers over ucontext: a stack of the reserve's size mapped with a guard
// page below it, switched to with swapcontext. Under AddressSanitizer every
// switch is announced, so that its stack bookkeeping follows the fiber.

#include "Win32Internal.h"

#include <QVWin32Testing.h>

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_FIBERS_ANNOUNCED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_FIBERS_ANNOUNCED 1
#endif

#if defined(QV_FIBERS_ANNOUNCED)
#include <dlfcn.h>
extern "C" {
void __sanitizer_start_switch_fiber(void** fake_stack_save, const void* bottom, size_t size);
void __sanitizer_finish_switch_fiber(void* fake_stack_save, const void** bottom_old, size_t* size_old);
void __asan_unpoison_memory_region(const volatile void* address, size_t size);
}
#endif

namespace {

constexpr size_t kDefaultReserve = 1024 * 1024;

struct Fiber {
    ucontext_t context;
    void* mapping { nullptr }; // guard page and stack; null for a converted thread
    size_t mapping_size { 0 };
    char* stack { nullptr };
    size_t stack_size { 0 };
    LPFIBER_START_ROUTINE start { nullptr };
    LPVOID parameter { nullptr };
};

thread_local Fiber* t_current = nullptr;
thread_local Fiber* t_thread_fiber = nullptr;
SIZE_T s_reserve_limit = 0;

size_t PageSize()
{
    long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? size_t(size) : 4096;
}

#if defined(QV_FIBERS_ANNOUNCED)
// The C library's own swapcontext: the sanitizer's wrapper of it warns on
// the standard error at the first switch, and the switches are announced
// to it here instead.
using SwapContext = int (*)(ucontext_t*, const ucontext_t*);
SwapContext LibrarySwapContext()
{
    static SwapContext s_swap = [] {
        void* library = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
        void* found = library != nullptr ? dlsym(library, "swapcontext") : nullptr;
        return found != nullptr ? reinterpret_cast<SwapContext>(found) : &swapcontext;
    }();
    return s_swap;
}
#endif

void Switch(Fiber* from, Fiber* to)
{
    t_current = to;
#if defined(QV_FIBERS_ANNOUNCED)
    void* fake_stack = nullptr;
    __sanitizer_start_switch_fiber(&fake_stack, to->stack, to->stack_size);
    LibrarySwapContext()(&from->context, &to->context);
    __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#else
    swapcontext(&from->context, &to->context);
#endif
}

// makecontext passes ints: the fiber's address arrives in two halves.
void Trampoline(unsigned high, unsigned low)
{
#if defined(QV_FIBERS_ANNOUNCED)
    __sanitizer_finish_switch_fiber(nullptr, nullptr, nullptr);
#endif
    auto* fiber = reinterpret_cast<Fiber*>((uintptr_t(high) << 32) | uintptr_t(low));
    fiber->start(fiber->parameter);
    // A routine that returns ends the thread as the platform does.
    _exit(0);
}

// getcontext returns twice as far as the compiler knows: kept out of the
// caller's frame.
__attribute__((noinline)) bool SaveContext(ucontext_t* context)
{
    return getcontext(context) == 0;
}

} // namespace

extern "C" {

LPVOID WINAPI ConvertThreadToFiber(LPVOID parameter)
{
    if (t_thread_fiber != nullptr) return nullptr;
    auto* fiber = new (std::nothrow) Fiber;
    if (fiber == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    fiber->parameter = parameter;
#if defined(QV_FIBERS_ANNOUNCED)
    // The thread's own stack, so that a switch back to it tells the
    // sanitizer where the stack that runs lies. Only the sanitizer needs it:
    // finding it reads the whole memory map of the process.
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* base = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &base, &size) == 0) {
            fiber->stack = static_cast<char*>(base);
            fiber->stack_size = size;
        }
        pthread_attr_destroy(&attributes);
    }
#endif
    t_thread_fiber = fiber;
    t_current = fiber;
    return fiber;
}

BOOL WINAPI ConvertFiberToThread(void)
{
    if (t_thread_fiber == nullptr || t_current != t_thread_fiber) return FALSE;
    delete t_thread_fiber;
    t_thread_fiber = nullptr;
    t_current = nullptr;
    return TRUE;
}

LPVOID WINAPI CreateFiberEx(
    SIZE_T, SIZE_T reserve_size, DWORD, LPFIBER_START_ROUTINE start, LPVOID parameter)
{
    size_t page = PageSize();
    size_t reserve = reserve_size != 0 ? reserve_size : kDefaultReserve;
    if (start == nullptr || (s_reserve_limit != 0 && reserve > s_reserve_limit)
        || reserve > SIZE_MAX - 2 * page) {
        SetLastError(start == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    reserve = (reserve + page - 1) / page * page;
    auto* fiber = new (std::nothrow) Fiber;
    if (fiber == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* mapping = mmap(nullptr, reserve + page, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED || mprotect(mapping, page, PROT_NONE) != 0
        || !SaveContext(&fiber->context)) {
        if (mapping != MAP_FAILED) munmap(mapping, reserve + page);
        delete fiber;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
#if defined(QV_FIBERS_ANNOUNCED)
    // Memory mapped where an earlier fiber's stack was may still carry its
    // marks.
    __asan_unpoison_memory_region(static_cast<char*>(mapping) + page, reserve);
#endif
    fiber->mapping = mapping;
    fiber->mapping_size = reserve + page;
    fiber->stack = static_cast<char*>(mapping) + page;
    fiber->stack_size = reserve;
    fiber->start = start;
    fiber->parameter = parameter;
    fiber->context.uc_stack.ss_sp = fiber->stack;
    fiber->context.uc_stack.ss_size = reserve;
    fiber->context.uc_link = nullptr;
    auto address = reinterpret_cast<uintptr_t>(fiber);
    makecontext(&fiber->context, reinterpret_cast<void (*)()>(Trampoline), 2,
        unsigned(address >> 32), unsigned(address & 0xFFFFFFFFu));
    return fiber;
}

void WINAPI SwitchToFiber(LPVOID target)
{
    auto* to = static_cast<Fiber*>(target);
    if (to == nullptr || t_current == nullptr || to == t_current) return;
    Switch(t_current, to);
}

void WINAPI DeleteFiber(LPVOID target)
{
    auto* fiber = static_cast<Fiber*>(target);
    if (fiber == nullptr || fiber == t_current) return;
    if (fiber == t_thread_fiber) t_thread_fiber = nullptr;
    if (fiber->mapping != nullptr) munmap(fiber->mapping, fiber->mapping_size);
    delete fiber;
}

LPVOID WINAPI GetCurrentFiber(void)
{
    return t_current;
}

LPVOID WINAPI GetFiberData(void)
{
    return t_current != nullptr ? t_current->parameter : nullptr;
}

void QVWin32SetFiberReserveLimit(SIZE_T bytes)
{
    s_reserve_limit = bytes;
}

SIZE_T QVWin32CurrentFiberReserve(void)
{
    return t_current != nullptr && t_current->mapping != nullptr ? t_current->stack_size : 0;
}

} // extern "C"
