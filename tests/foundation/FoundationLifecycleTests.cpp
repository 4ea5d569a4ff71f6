// The foundation's start-up and shutdown as a whole: it starts again after a
// shutdown, and a start-up that runs out of memory at any step answers false
// and can be shut down and started again. Every shutdown frees all that its
// start-up allocated, whether the start-up finished or not.

#include "QVFoundationTesting.h"
#include "QVString.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

TEST(QVFoundation, StartsAgainAfterShutdown)
{
    int64_t live = QVMemoryTestLiveBlocks();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(QVFoundationInitialize());
        ASSERT_TRUE(QVSInitialize());
        QVStringRef text;
        ASSERT_TRUE(QVStringFormat(&text, "round %d %@", round, QVSTR("constant")));
        EXPECT_EQ(QVStringGetLength(text), 16u);
        QVValueRelease(text);
        QVSFinalize();
        QVFoundationFinalize();
        EXPECT_EQ(QVMemoryTestLiveBlocks(), live) << "round " << round;
    }
}

TEST(QVFoundation, StartUpFailsCleanlyAtEveryAllocation)
{
    // The second round runs on whatever the first left behind: it must need
    // just as many allocations and leave nothing either.
    int64_t live = QVMemoryTestLiveBlocks();
    uint64_t allocations[2] = {};
    for (uint64_t& needed : allocations) {
        for (uint64_t nth = 1;; ++nth) {
            QVMemoryTestFailAllocation(nth);
            bool started = QVFoundationInitialize();
            bool failed = QVMemoryTestAllocationFailed();
            QVMemoryTestFailAllocation(0);
            if (!failed) {
                ASSERT_TRUE(started);
                QVFoundationFinalize();
                EXPECT_EQ(QVMemoryTestLiveBlocks(), live) << "full start-up";
                needed = nth;
                break;
            }
            EXPECT_FALSE(started) << "allocation " << nth;
            // What the earlier steps made is released by the shutdown.
            QVFoundationFinalize();
            EXPECT_EQ(QVMemoryTestLiveBlocks(), live) << "allocation " << nth;
            ASSERT_LT(nth, 100000u);
        }
    }
    EXPECT_EQ(allocations[1], allocations[0]);
    ASSERT_TRUE(QVFoundationInitialize());
    QVFoundationFinalize();
    EXPECT_EQ(QVMemoryTestLiveBlocks(), live);
}
