// Text that cannot grow: "put" after or before a variable, or into the
// message box, fails with the out-of-memory execution error (which "try"
// catches) and the variable keeps its old value. The test allocator refuses
// every request above a size, so the growth fails at a known step.

#include "CommandTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVEngineExec.h"

#include "QVError.h"
#include "QVFoundationTesting.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

namespace {

// Requests above this many bytes fail while the body runs.
constexpr size_t kRequestLimit = 4096;

ScriptOutcome RunLimited(const char* body)
{
    QVMemoryTestLimitRequests(kRequestLimit);
    ScriptOutcome outcome = RunFunctionBody(body);
    QVMemoryTestLimitRequests(0);
    EXPECT_FALSE(QVErrorIsPending()) << body;
    return outcome;
}

} // namespace

TEST(QVPutGrowth, TextThatCannotGrowIsAnErrorTryCatchesAndTheOldTextStays)
{
    const struct {
        const char* body; // returns the error, or the text when the error came
        const char* error;
        size_t kept; // the length of the text when it could grow no more
        char unit;
    } kCases[] = {
        // Text doubled onto itself: 2048 characters fit, 4096 do not.
        { "put \"x\" into s\nrepeat 20 times\n try\n  put s after s\n catch e\n"
          "  return e\n end try\nend repeat\nreturn \"grew\"",
            "1,5,", 0, 0 },
        { "put \"x\" into s\nrepeat 20 times\n try\n  put s after s\n catch e\n"
          "  return s\n end try\nend repeat\nreturn \"grew\"",
            nullptr, 2048, 'x' },
        { "put \"x\" into s\nrepeat 20 times\n try\n  put s before s\n catch e\n"
          "  return s\n end try\nend repeat\nreturn \"grew\"",
            nullptr, 2048, 'x' },
        // Text grown in place, a piece at a time: 4081 characters fit.
        { "put \"y\" into s\nput \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\" "
          "into y\n"
          "repeat 200 times\n try\n  put y after s\n catch e\n"
          "  return s\n end try\nend repeat\nreturn \"grew\"",
            nullptr, 4081, 'y' },
        { "put \"y\" into s\nput \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\" "
          "into y\n"
          "repeat 200 times\n try\n  put y after s\n catch e\n"
          "  return e\n end try\nend repeat\nreturn \"grew\"",
            "1,6,", 0, 0 },
    };
    for (const auto& test : kCases) {
        ScriptOutcome outcome = RunLimited(test.body);
        ASSERT_TRUE(outcome.compiled) << test.body << "\n" << outcome.text;
        EXPECT_EQ(outcome.status, kQVExecStatusNormal) << test.body << "\n" << ExecutionErrorText();
        if (test.error != nullptr) {
            EXPECT_EQ(outcome.text.rfind(test.error, 0), 0u) << test.body << "\n" << outcome.text;
            EXPECT_NE(outcome.text.find("out of memory"), std::string::npos) << outcome.text;
        } else {
            EXPECT_EQ(outcome.text, std::string(test.kept, test.unit)) << test.body;
        }
    }
}

TEST(QVPutGrowth, UncaughtFailureEndsTheHandlerWithTheOutOfMemoryError)
{
    ScriptOutcome outcome
        = RunLimited("put \"x\" into s\nrepeat 20 times\n put s after s\nend repeat\nreturn s");
    ASSERT_TRUE(outcome.compiled) << outcome.text;
    EXPECT_EQ(outcome.status, kQVExecStatusError);
    std::string errors = ExecutionErrorText();
    EXPECT_EQ(errors.rfind("1,4,", 0), 0u) << errors;
    EXPECT_NE(errors.find("out of memory"), std::string::npos) << errors;
}

TEST(QVPutGrowth, MessageBoxTextThatCannotBeWrittenIsAnError)
{
    FILE* stream = tmpfile();
    ASSERT_NE(stream, nullptr);
    QVEngineSetOutputStream(stream);
    // 3000 characters of two UTF-8 bytes each: the text is stored, but its
    // UTF-8 form asks for more than the allocator gives.
    ScriptOutcome outcome = RunLimited("put \"\xC3\xA9\" into c\nrepeat 3000 times\n"
                                       " put c after s\nend repeat\ntry\n put s\ncatch e\n"
                                       " return \"caught \" & e\nend try\nreturn \"shown\"");
    QVEngineSetOutputStream(nullptr);
    fclose(stream);
    ASSERT_TRUE(outcome.compiled) << outcome.text;
    EXPECT_EQ(outcome.status, kQVExecStatusNormal) << ExecutionErrorText();
    EXPECT_EQ(outcome.text.rfind("caught 1,7,", 0), 0u) << outcome.text;
}
