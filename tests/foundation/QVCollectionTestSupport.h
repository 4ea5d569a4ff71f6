// Helpers shared by the tests of data, arrays, proper lists, lists and sets:
// making names and strings, reading descriptions, and running an operation
// with each of its allocations failing in turn.
#pragma once

#include "QVFoundationTesting.h"

#include "QVError.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

// A new reference to the name of a C string.
inline QVNameRef MakeName(const char* text)
{
    QVNameRef name = nullptr;
    EXPECT_TRUE(QVNameCreateWithNativeChars(text, uint32_t(std::strlen(text)), &name));
    return name;
}

inline QVStringRef MakeString(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

inline std::string Text(QVStringRef string)
{
    uint32_t length = QVStringGetLength(string);
    std::string text(length, '\0');
    QVStringGetNativeChars(string, 0, length, text.data());
    return text;
}

inline std::string Describe(QVValueRef value)
{
    QVStringRef description;
    if (!QVValueCopyDescription(value, &description)) return "<no description>";
    std::string text = Text(description);
    QVValueRelease(description);
    return text;
}

// Arms and disarms the injected allocation failure around the operation that
// a test wants to see fail.
class QVAllocationFailure {
public:
    explicit QVAllocationFailure(uint64_t nth)
        : m_nth(nth)
    {
    }
    void Arm() { QVMemoryTestFailAllocation(m_nth); }
    // True when the armed allocation failed.
    bool Disarm()
    {
        bool failed = QVMemoryTestAllocationFailed();
        QVMemoryTestFailAllocation(0);
        return failed;
    }
    uint64_t nth() const { return m_nth; }

private:
    uint64_t m_nth;
};

// Runs attempt with the first, second, ... allocation after Arm failing until
// an attempt reports that no allocation failed. attempt sets up, arms, runs
// and checks the operation, releases what it made and returns Disarm's
// answer. A first run without a failure fills the value free lists, so that
// every run after it must give back exactly the blocks it took.
inline void ForEachAllocationFailure(const std::function<bool(QVAllocationFailure&)>& attempt)
{
    QVAllocationFailure none(0);
    attempt(none);
    for (uint64_t nth = 1; nth < 100000; ++nth) {
        int64_t live = QVMemoryTestLiveBlocks();
        QVAllocationFailure failure(nth);
        bool failed = attempt(failure);
        EXPECT_EQ(QVMemoryTestLiveBlocks(), live)
            << "blocks leaked with allocation " << nth << " failing";
        if (!failed) return;
    }
    ADD_FAILURE() << "the operation never ran without a failure";
}

// The checks of a failed operation: false, and the out-of-memory error pending.
inline void ExpectFailedWithPendingError(bool result)
{
    EXPECT_FALSE(result);
    EXPECT_TRUE(QVErrorIsPending());
    QVErrorReset();
}
