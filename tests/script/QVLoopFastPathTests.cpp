// Tests of the direct paths that loops take through plain variables: the
// counter of "repeat with", "add" to a variable holding a number, text put
// after a variable that alone holds it, "repeat for each" over a native text,
// and the handler found again by a call site. Each case checks that the
// shortcut gives what the general path gives, including where it must not
// apply.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVScriptErrorList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* body;
    const char* expected;
};

// Runs each body as "function f" and compares what it returns.
void RunCases(const Case* cases, size_t count)
{
    for (size_t index = 0; index < count; index++) {
        // "s" starts empty: an unset variable would give its own name.
        std::string text = std::string("function f\nput empty into s\n") + cases[index].body
            + "\nend f\n"
            + "function twice v\n  return v & v\nend twice\n";
        TestScript script;
        ASSERT_TRUE(script.Compile(text.c_str())) << cases[index].body << ParseErrorText();
        QVExecutionErrors().Clear();
        QVExecStatus status = kQVExecStatusError;
        EXPECT_EQ(script.Call("f", {}, true, &status), cases[index].expected)
            << cases[index].body << "\n"
            << ExecutionErrorText();
        EXPECT_EQ(status, kQVExecStatusNormal) << cases[index].body;
    }
}

} // namespace

TEST(QVLoopFastPaths, RepeatWithCounter)
{
    const Case kCases[] = {
        // The counter keeps the last value the body saw.
        { "repeat with i = 1 to 3\nend repeat\nreturn i", "3" },
        { "repeat with i = 3 down to 1\nput i after s\nend repeat\nreturn s", "321" },
        // The body changes the counter: the loop reads the new value.
        { "repeat with i = 1 to 10\nadd 3 to i\nput i & \",\" after s\nend repeat\nreturn s",
            "4,8,12," },
        // A counter that the body makes text still counts on through conversion.
        { "repeat with i = 1 to 3\nput i & \"\" into i\nput i after s\nend repeat\nreturn s",
            "123" },
        { "repeat with i = 1 to 2 step 0.5\nput i & \",\" after s\nend repeat\nreturn s",
            "1,1.5,2," },
    };
    RunCases(kCases, sizeof kCases / sizeof kCases[0]);
}

TEST(QVLoopFastPaths, RepeatWithTextCounterFails)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("function f\n"
                               "repeat with i = 1 to 3\n"
                               "put \"abc\" into i\n"
                               "end repeat\n"
                               "return i\n"
                               "end f\n"));
    QVExecutionErrors().Clear();
    QVExecStatus status = kQVExecStatusNormal;
    script.Call("f", {}, true, &status);
    EXPECT_EQ(status, kQVExecStatusError);
    QVExecutionErrors().Clear();
}

TEST(QVLoopFastPaths, AddToAPlainVariable)
{
    const Case kCases[] = {
        { "put 1 into t\nrepeat 4\nadd 2.5 to t\nend repeat\nreturn t", "11" },
        { "put 10 into t\nsubtract 4 from t\nmultiply t by 3\ndivide t by 4\nreturn t", "4.5" },
        // Text that reads as a number goes through the general path.
        { "put \"7\" into t\nadd 1 to t\nadd 1 to t\nreturn t", "9" },
        // An array target is still added to element by element.
        { "put 1 into a[1]\nput 2 into a[2]\nadd 10 to a\nreturn a[1] + a[2]", "23" },
    };
    RunCases(kCases, sizeof kCases / sizeof kCases[0]);
}

TEST(QVLoopFastPaths, PutAfterGrowsOnlyUnsharedText)
{
    const Case kCases[] = {
        { "put empty into s\nrepeat 3\nput \"ab\" after s\nend repeat\nreturn s", "ababab" },
        { "put \"x\" into s\nput \"1\" before s\nput \"2\" after s\nreturn s", "1x2" },
        // Another variable holding the same text keeps its own.
        { "put \"a\" into s\nput \"b\" after s\nput s into t\nput \"c\" after s\n"
          "return s & \"/\" & t",
            "abc/ab" },
        // A handler's parameter holds a copy of the caller's text.
        { "put \"a\" into s\nput \"b\" after s\nput twice(s) into t\nput \"c\" after s\n"
          "return s & \"/\" & t",
            "abc/abab" },
    };
    RunCases(kCases, sizeof kCases / sizeof kCases[0]);
}

TEST(QVLoopFastPaths, RepeatForEachOverNativeText)
{
    const Case kCases[] = {
        { "put \"a\" & return & \"b\" & return & return & \"c\" into t\n"
          "put 0 into n\nrepeat for each line l in t\nadd 1 to n\nput l after s\n"
          "end repeat\nreturn n & \":\" & s",
            "4:abc" },
        { "put \"x,Y,z\" into t\nrepeat for each item w in t\nput w & \"|\" after s\n"
          "end repeat\nreturn s",
            "x|Y|z|" },
        // A caseless letter as delimiter splits at both cases.
        { "set the itemdelimiter to \"b\"\nput \"aBcbd\" into t\n"
          "repeat for each item w in t\nput w & \"|\" after s\nend repeat\nreturn s",
            "a|c|d|" },
        { "put \"one two  three\" into t\nrepeat for each word w in t\nput w & \"|\" after s\n"
          "end repeat\nreturn s",
            "one|two|three|" },
    };
    RunCases(kCases, sizeof kCases / sizeof kCases[0]);
}

TEST(QVLoopFastPaths, RecompiledScriptFindsItsNewHandler)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("function g\nreturn 1\nend g\n"));
    EXPECT_EQ(script.Call("g", {}, true), "1");
    TestString changed("function g\nreturn 2\nend g\n");
    ASSERT_TRUE(script.GetList().Parse(nullptr, changed.Get()));
    EXPECT_EQ(script.Call("g", {}, true), "2");
}
