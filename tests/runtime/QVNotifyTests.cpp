// The notification queue: order and classes on the main thread, blocking
// posters, cancellation at shutdown, and posters racing with shutdown.

#include "QVNotify.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The log has no lock, so it serves the single-threaded first test alone. The tests with posting
// threads count in atomics instead.
std::string s_log;

void Mark(void* context)
{
    s_log += static_cast<const char*>(context);
}

// Appends its text, and "!" when cancelled, so "c" becomes "c!" at shutdown.
void MarkCancellable(void* context, bool cancelled)
{
    s_log += static_cast<const char*>(context);
    if (cancelled) s_log += "!";
}

// Pushes from inside a running callback, to show that the new item is served by the same dispatch.
void PushAnother(void*)
{
    s_log += "p";
    QVNotifyPush(reinterpret_cast<void*>(&Mark), const_cast<char*>("q"), kQVNotifyPlain);
}

// The queue takes callbacks of both signatures as a plain pointer, so kQVNotifyCancellable must be
// given exactly for those with the second parameter.
void* Fn(void (*callback)(void*))
{
    return reinterpret_cast<void*>(callback);
}

void Count(void* context)
{
    static_cast<std::atomic<int>*>(context)->fetch_add(1);
}

void CountCancellable(void* context, bool)
{
    static_cast<std::atomic<int>*>(context)->fetch_add(1);
}

} // namespace

TEST(QVNotify, MainThreadOrderClassesAndCancellation)
{
    ASSERT_TRUE(QVNotifyInitialize());
    s_log.clear();
    EXPECT_FALSE(QVNotifyDispatch(true));

    // Queued from the main thread: runs at the next dispatch, not at once.
    EXPECT_TRUE(QVNotifyPush(Fn(Mark), const_cast<char*>("a"), kQVNotifyPlain));
    EXPECT_TRUE(QVNotifyPush(Fn(Mark), const_cast<char*>("s"), kQVNotifyAtSafePoint));
    EXPECT_TRUE(QVNotifyPush(Fn(PushAnother), nullptr, kQVNotifyPlain));
    EXPECT_EQ(s_log, "");
    EXPECT_TRUE(QVNotifyHasPending());
    // A blocking ordinary push from the main thread runs at once; a blocking
    // safe-point one cannot be served.
    EXPECT_TRUE(QVNotifyPush(Fn(Mark), const_cast<char*>("n"), kQVNotifyBlock));
    EXPECT_FALSE(
        QVNotifyPush(Fn(Mark), const_cast<char*>("x"), kQVNotifyBlock | kQVNotifyAtSafePoint));
    EXPECT_EQ(s_log, "n");

    // False leaves safe-point items queued: "a", "p" and the nested "q" follow "n", while "s",
    // though pushed before "p", waits for the dispatch with true.
    EXPECT_TRUE(QVNotifyDispatch(false));
    EXPECT_EQ(s_log, "napq");
    EXPECT_TRUE(QVNotifyDispatch(true));
    EXPECT_EQ(s_log, "napqs");

    // Shutdown calls only the callbacks that take the cancel flag.
    EXPECT_TRUE(QVNotifyPush(Fn(Mark), const_cast<char*>("d"), kQVNotifyPlain));
    EXPECT_TRUE(QVNotifyPush(reinterpret_cast<void*>(&MarkCancellable), const_cast<char*>("c"),
        kQVNotifyAtSafePoint | kQVNotifyCancellable));
    QVNotifyFinalize();
    EXPECT_EQ(s_log, "napqsc!");
    EXPECT_FALSE(QVNotifyPush(Fn(Mark), const_cast<char*>("z"), kQVNotifyPlain));
    EXPECT_FALSE(QVNotifyHasPending());
}

TEST(QVNotify, BlockedPostersReturnWhenRunOrCancelled)
{
    ASSERT_TRUE(QVNotifyInitialize());
    std::atomic<int> ran { 0 };
    std::atomic<int> returned { 0 };
    std::vector<std::thread> posters;
    for (int index = 0; index < 2; index++)
        posters.emplace_back([&] {
            if (QVNotifyPush(Fn(Count), &ran, kQVNotifyBlock)) returned++;
        });
    // The posters sleep until their items run, so this thread must dispatch before joining them;
    // joining first would hang. The short wait keeps the loop from spinning.
    while (ran.load() < 2) {
        QVNotifyWaitForWake(0.01);
        QVNotifyDispatch(true);
    }
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_EQ(returned.load(), 2);

    // A poster blocked at shutdown is released with true.
    std::thread late([&] {
        if (QVNotifyPush(reinterpret_cast<void*>(&CountCancellable), &ran,
                kQVNotifyBlock | kQVNotifyAtSafePoint | kQVNotifyCancellable))
            returned++;
    });
    // Shutdown must find the item already queued. Otherwise the push could be refused, and both
    // counts would stay at 2.
    while (!QVNotifyHasPending())
        std::this_thread::yield();
    QVNotifyFinalize();
    late.join();
    EXPECT_EQ(returned.load(), 3);
    EXPECT_EQ(ran.load(), 3);
}

TEST(QVNotify, PostersHammeringDuringShutdownAreAllReleased)
{
    for (int round = 0; round < 20; round++) {
        ASSERT_TRUE(QVNotifyInitialize());
        std::atomic<int> ran { 0 };
        std::vector<std::thread> posters;
        // The index spreads the flags: 0 blocks at a safe point, 1 does neither, 2 just blocks and
        // 3 just asks for a safe point.
        for (int index = 0; index < 6; index++)
            posters.emplace_back([&, index] {
                bool block = (index % 2) == 0;
                bool safe = (index % 3) == 0;
                for (int push = 0; push < 200; push++)
                    if (!QVNotifyPush(reinterpret_cast<void*>(&CountCancellable), &ran,
                            (block ? kQVNotifyBlock : kQVNotifyPlain)
                                | (safe ? kQVNotifyAtSafePoint : kQVNotifyPlain)
                                | kQVNotifyCancellable))
                        break;
            });
        for (int pass = 0; pass < 20; pass++)
            QVNotifyDispatch((pass % 2) == 0);
        // Shutdown comes while posters may still be pushing. They stop at their first refused
        // push, and one left blocked would hang the join below.
        QVNotifyFinalize();
        for (std::thread& poster : posters)
            poster.join();
        EXPECT_FALSE(QVNotifyHasPending());
    }
}
