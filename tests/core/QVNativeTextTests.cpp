// The native text of strings: the bytes in the native charset, lossy for
// characters it lacks, zero bytes kept, and a failure that reports itself.

#include "CoreTestSupport.h"
#include "QVNativeText.h"

#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds strings from code units and checks the text QVUtilNativeText leaves in a std::string,
// both when it succeeds and when an allocation is made to fail. The targets start out as "stale",
// so a call that returned without touching its output would be caught. Strings made here are
// released by the test that asked for them.
QVStringRef StringOfUnits(const std::vector<QVChar>& units)
{
    QVStringRef string = nullptr;
    QVStringCreateWithChars(units.data(), static_cast<uint32_t>(units.size()), &string);
    return string;
}

} // namespace

TEST(QVNativeText, GivesTheNativeBytesOfEveryKindOfString)
{
    struct Case {
        const char* label;
        std::vector<QVChar> units;
        std::string bytes;
    } cases[] = {
        { "plain", { 'a', 'b', 'c' }, "abc" },
        { "empty", {}, "" },
        { "zero byte kept", { 'a', 0, 'b' }, std::string("a\0b", 3) },
        { "no native byte", { 'a', 0x4E2D, 'b' }, "a?b" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        QVStringRef string = StringOfUnits(test.units);
        ASSERT_NE(string, nullptr);
        std::string text = "stale";
        EXPECT_TRUE(QVUtilNativeText(string, text));
        EXPECT_EQ(text, test.bytes);
        QVValueRelease(string);
    }
    // A null string is not an error: it counts as empty, so the call succeeds and clears what the
    // target held.
    std::string text = "stale";
    EXPECT_TRUE(QVUtilNativeText(nullptr, text));
    EXPECT_EQ(text, "");
}

TEST(QVNativeText, FailsWithThePendingErrorWhenMemoryRunsOut)
{
    QVStringRef string = StringOfUnits({ 'a', 'b' });
    std::string text = "stale";
    // Armed only after the string exists, so the allocation that fails belongs to the conversion
    // and not to the setup.
    QVMemoryTestFailAllocation(1);
    EXPECT_FALSE(QVUtilNativeText(string, text));
    EXPECT_TRUE(QVMemoryTestAllocationFailed());
    QVMemoryTestFailAllocation(0);
    EXPECT_TRUE(QVErrorIsPending());
    EXPECT_EQ(text, "");
    QVErrorReset();
    QVValueRelease(string);
}
