// The foundation's start-up and shutdown as a whole: it starts again after a
// shutdown, and a start-up that runs out of memory at any step answers false
// and can be shut down and started again.

#include "QVFoundationTesting.h"
#include "QVString.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

TEST(QVFoundation, StartsAgainAfterShutdown)
{
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(QVFoundationInitialize());
        ASSERT_TRUE(QVSInitialize());
        QVStringRef text;
        ASSERT_TRUE(QVStringFormat(&text, "round %d %@", round, QVSTR("constant")));
        EXPECT_EQ(QVStringGetLength(text), 16u);
        QVValueRelease(text);
        QVSFinalize();
        QVFoundationFinalize();
    }
}

TEST(QVFoundation, StartUpFailsCleanlyAtEveryAllocation)
{
    for (uint64_t nth = 1;; ++nth) {
        QVMemoryTestFailAllocation(nth);
        bool started = QVFoundationInitialize();
        bool failed = QVMemoryTestAllocationFailed();
        QVMemoryTestFailAllocation(0);
        if (!failed) {
            ASSERT_TRUE(started);
            QVFoundationFinalize();
            break;
        }
        EXPECT_FALSE(started) << "allocation " << nth;
        // What the earlier steps made is released by the shutdown.
        QVFoundationFinalize();
        ASSERT_LT(nth, 100000u);
    }
    ASSERT_TRUE(QVFoundationInitialize());
    QVFoundationFinalize();
}
