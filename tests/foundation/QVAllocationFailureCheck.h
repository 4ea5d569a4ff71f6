// A check shared by the locale and stream tests: an operation that meets a
// failed allocation answers false, leaves the out-of-memory error pending and
// leaks nothing.
#pragma once

#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <functional>

// Runs the operation with each of its allocations failing in turn, until a run
// meets no failure (and must succeed). A first run shows that the operation
// works at all. (Blocks on the value free lists do not count as live.)
inline void ExpectCleanFailureAtEveryAllocation(const std::function<bool()>& operation)
{
    ASSERT_TRUE(operation());
    for (uint64_t nth = 1;; ++nth) {
        int64_t live = QVMemoryTestLiveBlocks();
        QVMemoryTestFailAllocation(nth);
        bool succeeded = operation();
        bool failed_allocation = QVMemoryTestAllocationFailed();
        QVMemoryTestFailAllocation(0);
        if (!failed_allocation) {
            EXPECT_TRUE(succeeded);
            return;
        }
        EXPECT_FALSE(succeeded) << "allocation " << nth;
        QVErrorRef error = nullptr;
        ASSERT_TRUE(QVErrorCatch(&error)) << "allocation " << nth;
        EXPECT_EQ(QVValueGetTypeInfo(error), kQVOutOfMemoryErrorTypeInfo);
        QVValueRelease(error);
        EXPECT_EQ(QVMemoryTestLiveBlocks(), live) << "allocation " << nth;
    }
}
