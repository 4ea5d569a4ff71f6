// The main loop on fibers: each fiber has the reserve "stacklimit" asks
// for, a changed request takes effect after the running iteration, a
// reserve that cannot be had is lowered a mebibyte at a time, and the
// recursion limit stays inside the stack.

#include "QVWin32MainLoop.h"

#include "QVEngineSettings.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"

#include <QVWin32Testing.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The loop's globals as a test found them, put back after it.
struct LoopState {
    uint32_t quit = g_quitFlag;
    uint32_t requested = QVEngineRequestedStackSize;
    uint32_t effective = QVEngineEffectiveStackSize;
    uint32_t recursion = g_properties.recursion_limit;
    uint64_t budget = g_nativeStackBudget;
    LoopState() { g_quitFlag = 0; }
    ~LoopState()
    {
        g_quitFlag = quit;
        QVEngineRequestedStackSize = requested;
        QVEngineEffectiveStackSize = effective;
        g_properties.recursion_limit = recursion;
        g_nativeStackBudget = budget;
        QVWin32SetFiberReserveLimit(0);
    }
};

// What each iteration saw, and what the test does in it.
std::vector<size_t> s_reserves;
std::function<void(size_t)> s_step;

bool RecordingIteration()
{
    s_reserves.push_back(QVWin32CurrentFiberReserve());
    s_step(s_reserves.size());
    return true;
}

std::vector<size_t> RunLoop(std::function<void(size_t)> step)
{
    s_reserves.clear();
    s_step = std::move(step);
    EXPECT_TRUE(QVWin32RunMainLoop(RecordingIteration));
    return s_reserves;
}

constexpr size_t kMiB = 1048576;

TEST(Win32MainLoop, AStackLimitBelowTheLeastRunsOnTheLeast)
{
    LoopState state;
    QVEngineRequestedStackSize = 100;
    auto reserves = RunLoop([](size_t) { g_quitFlag = 1; });
    ASSERT_EQ(reserves.size(), 1u);
    EXPECT_EQ(reserves[0], 65536 + kMiB);
    EXPECT_EQ(QVEngineRequestedStackSize, 65536u);
    EXPECT_EQ(QVEngineEffectiveStackSize, 65536u);
    EXPECT_EQ(g_nativeStackBudget, 65536u);
    EXPECT_GE(g_properties.recursion_limit, 1u); // never left at "not set"
}

TEST(Win32MainLoop, ANewRequestTakesEffectAfterTheRunningIteration)
{
    LoopState state;
    QVEngineRequestedStackSize = 8 * kMiB;
    g_properties.recursion_limit = 0; // the default of 400,000
    auto reserves = RunLoop([](size_t count) {
        if (count == 2) QVEngineRequestedStackSize = 303104; // the first fiber's second iteration
        if (count == 4) g_quitFlag = 1;
    });
    EXPECT_EQ(reserves, (std::vector<size_t> { 9 * kMiB, 9 * kMiB, 303104 + kMiB, 303104 + kMiB }));
    EXPECT_EQ(QVEngineEffectiveStackSize, 303104u);
    EXPECT_EQ(g_properties.recursion_limit, 303104u - 65536u);
}

TEST(Win32MainLoop, AReserveThatCannotBeHadIsLoweredAMebibyteAtATime)
{
    LoopState state;
    QVWin32SetFiberReserveLimit(4 * kMiB + 65536);
    QVEngineRequestedStackSize = 10 * kMiB + 4096;
    auto reserves = RunLoop([](size_t) { g_quitFlag = 1; });
    ASSERT_EQ(reserves.size(), 1u);
    EXPECT_EQ(QVEngineRequestedStackSize, 3 * kMiB + 4096);
    EXPECT_EQ(QVEngineEffectiveStackSize, 3 * kMiB + 4096);
    EXPECT_EQ(reserves[0], 4 * kMiB + 4096);
}

TEST(Win32MainLoop, NoFiberAtTheLeastRequestEndsTheLoop)
{
    LoopState state;
    QVWin32SetFiberReserveLimit(4096);
    QVEngineRequestedStackSize = 2 * kMiB + 5;
    s_step = [](size_t) { g_quitFlag = 1; };
    EXPECT_FALSE(QVWin32RunMainLoop(RecordingIteration));
}

TEST(Win32MainLoop, StartUpRunsOnAFiberOfTheEffectiveLimitAndComesBack)
{
    LoopState state;
    QVEngineEffectiveStackSize = 2 * kMiB;
    size_t reserve = 0;
    ASSERT_TRUE(QVWin32RunOnStartupFiber(
        [](void* context) {
            // Deep enough to need more than the thread's first page.
            volatile char buffer[512 * 1024];
            buffer[0] = 1;
            buffer[sizeof buffer - 1] = buffer[0];
            *static_cast<size_t*>(context) = QVWin32CurrentFiberReserve();
        },
        &reserve));
    EXPECT_EQ(reserve, 3 * kMiB);
}

} // namespace
