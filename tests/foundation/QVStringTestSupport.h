// Helpers for the string tests: reading a string's text and storage without
// going through the comparison functions under test elsewhere.
#pragma once

#include "QVStringInternal.h"

#include "QVError.h"
#include "QVFoundationTesting.h"

#include <gtest/gtest.h>

#include <string>

// The text of a string as UTF-16, whatever its storage.
inline std::u16string TextOf(QVStringRef string)
{
    std::u16string text;
    for (uint32_t i = 0; i < QVStringGetLength(string); ++i)
        text.push_back(QVStringGetCharAtIndex(string, i));
    return text;
}

// The native bytes of a natively stored string.
inline std::string BytesOf(QVStringRef string)
{
    const QVString* resolved = QVStringResolve(string);
    return std::string(resolved->native, resolved->length);
}

inline QVStringRef MakeNative(const char* text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithCString(text, &string);
    return string;
}

inline QVStringRef MakeChars(const std::u16string& text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithChars(text.data(), static_cast<uint32_t>(text.size()), &string);
    return string;
}

// A mutable string holding the text, stored natively when it can be.
inline QVStringRef MakeMutable(const std::u16string& text)
{
    QVStringRef string = nullptr;
    QVStringCreateMutable(0, &string);
    QVStringAppendChars(string, text.data(), static_cast<uint32_t>(text.size()));
    return string;
}

// A mutable string holding the text in UTF-16 storage.
inline QVStringRef MakeMutableUnicode(const std::u16string& text)
{
    QVStringRef string = nullptr;
    QVStringCreateMutableUnicode(0, &string);
    QVStringAppendChars(string, text.data(), static_cast<uint32_t>(text.size()));
    return string;
}

inline uint32_t StringFlags(QVStringRef string)
{
    return QVStringFlags(string);
}

// Runs an operation with the n-th allocation after it calls arm() failing, for
// n = 1, 2, ... until it succeeds. The operation builds its fixtures before it
// arms the failure and releases everything it made before it returns. Each
// failed attempt must leave the out-of-memory error pending and no block
// behind.
template<typename Operation> void ForEachAllocationFailure(Operation operation)
{
    for (uint64_t nth = 1; nth < 200; ++nth) {
        int64_t live = QVMemoryTestLiveBlocks();
        auto arm = [nth] { QVMemoryTestFailAllocation(nth); };
        bool succeeded = operation(arm);
        bool failed_allocation = QVMemoryTestAllocationFailed();
        QVMemoryTestFailAllocation(0);
        if (succeeded && !failed_allocation) return;
        EXPECT_FALSE(succeeded) << "allocation " << nth;
        EXPECT_TRUE(QVErrorIsPending()) << "allocation " << nth;
        QVErrorReset();
        EXPECT_EQ(QVMemoryTestLiveBlocks(), live) << "allocation " << nth;
    }
    ADD_FAILURE() << "the operation never succeeded";
}
