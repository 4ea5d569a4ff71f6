// Fibers for engine start-up and the main loop.

#include "QVWin32MainLoop.h"

#include "QVEngineSettings.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVMessagePath.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

LPVOID s_main_fiber = nullptr;

struct FiberRun {
    void (*body)(void*);
    void* context;
    bool (*iteration)();
};

bool EnsureMainFiber()
{
    if (s_main_fiber == nullptr) s_main_fiber = ConvertThreadToFiber(nullptr);
    if (s_main_fiber == nullptr) s_main_fiber = GetCurrentFiber();
    return s_main_fiber != nullptr;
}

SIZE_T Reserve(uint32_t request)
{
    return SIZE_T(request) + kQVWin32EngineFrames;
}

void WINAPI StartupFiberMain(LPVOID parameter)
{
    auto* run = static_cast<FiberRun*>(parameter);
    run->body(run->context);
    SwitchToFiber(s_main_fiber);
}

void WINAPI MainLoopFiberMain(LPVOID parameter)
{
    auto* run = static_cast<FiberRun*>(parameter);
    // Stack use is measured from the top of this fiber's stack.
    char marker = 0;
    QVEngineSetNativeStackMarker(&marker);
    while (g_quitFlag == 0 && QVEngineRequestedStackSize == QVEngineEffectiveStackSize)
        if (!run->iteration()) {
            g_quitFlag = 1;
            break;
        }
    QVEngineSetNativeStackMarker(nullptr);
    SwitchToFiber(s_main_fiber);
}

} // namespace

bool QVWin32RunOnStartupFiber(void (*body)(void* context), void* context)
{
    if (!EnsureMainFiber()) return false;
    FiberRun run = { body, context, nullptr };
    LPVOID fiber = CreateFiberEx(
        kQVWin32MinimumStackLimit, Reserve(QVEngineEffectiveStackSize), 0, StartupFiberMain, &run);
    if (fiber == nullptr) return false;
    SwitchToFiber(fiber);
    DeleteFiber(fiber);
    return true;
}

bool QVWin32RunMainLoop(bool (*iteration)())
{
    if (!EnsureMainFiber()) return false;
    FiberRun run = { nullptr, nullptr, iteration };
    while (g_quitFlag == 0) {
        uint32_t request = std::max(QVEngineRequestedStackSize, kQVWin32MinimumStackLimit);
        QVEngineRequestedStackSize = request;
        LPVOID fiber = nullptr;
        while ((fiber = CreateFiberEx(kQVWin32MinimumStackLimit, Reserve(request), 0,
                    MainLoopFiberMain, &run))
            == nullptr) {
            if (request < kQVWin32StackStep) return false;
            request -= kQVWin32StackStep;
            QVEngineRequestedStackSize = request;
        }
        QVEngineEffectiveStackSize = request;
        // Nested handlers keep inside the reserve, and so does the floor
        // that nested parses and evaluations are checked against.
        uint64_t limit = g_properties.recursion_limit != 0 ? g_properties.recursion_limit
                                                            : kQVDefaultRecursionLimit;
        if (request >= kQVWin32MinimumStackLimit) {
            uint32_t cap = request - kQVWin32MinimumStackLimit;
            // Zero stands for the limit never set: the least is one byte.
            if (limit > cap) g_properties.recursion_limit = std::max<uint32_t>(cap, 1);
        }
        g_nativeStackBudget = std::min<uint64_t>(kQVNativeStackBudget, request);
        SwitchToFiber(fiber);
        DeleteFiber(fiber);
    }
    return true;
}

namespace {

std::u16string WideFromNative(const char* text)
{
    if (text == nullptr) return std::u16string();
    const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (size <= 1) return std::u16string();
    std::u16string wide(size_t(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size);
    wide.resize(size_t(size - 1));
    return wide;
}

} // namespace

void QVWin32ShowStartupError(const char* title, const char* message)
{
    const std::u16string caption = WideFromNative(title);
    const std::u16string text = WideFromNative(message);
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
}
