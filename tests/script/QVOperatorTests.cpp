// Tests of operator evaluation on real script text: each case is the value
// a function returns for one expression.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVScriptErrorList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Evaluated {
    bool compiled;
    QVExecStatus status;
    std::string text;
};

// Compiles "function f" returning the expression, with "a" holding an array
// {1: 10, 2: 20} and "d" data bytes, and calls it.
Evaluated Evaluate(const std::string& expression)
{
    std::string text = "function f\n"
                       "  put 10 into a[1]\n"
                       "  put 20 into a[2]\n"
                       "  return "
        + expression
        + "\n"
          "end f\n";
    TestScript script;
    Evaluated result { script.Compile(text.c_str()), kQVExecStatusError, "" };
    if (result.compiled) {
        QVExecutionErrors().Clear();
        result.text = script.Call("f", {}, true, &result.status);
    }
    return result;
}

struct Case {
    const char* expression;
    const char* expected;
};

} // namespace

TEST(QVOperator, EvaluatesEveryOperatorFamily)
{
    const Case kCases[] = {
        { "1 + 2 * 3", "7" },
        { "(1 + 2) * 3", "9" },
        { "2 ^ 10", "1024" },
        { "-3 + 1", "-2" },
        { "7 div 2", "3" },
        { "-7 div 2", "-3" },
        { "7 mod -2", "1" },
        { "-7 mod 2", "-1" },
        { "5 wrap 3", "2" },
        { "3 wrap 3", "3" },
        { "0 wrap 3", "0" },
        { "-1 wrap 3", "-1" },
        { "4 wrap -3", "1" },
        { "10 / 4", "2.5" },
        { "\"ab\" & \"cd\"", "abcd" },
        { "\"ab\" && \"cd\"", "ab cd" },
        { "1 & 2", "12" },
        { "\"1.0\" = 1", "true" },
        { "\"\" = 0", "false" },
        { "\"\" < 1", "true" },
        { "\"abc\" < \"abd\"", "true" },
        { "\"ABC\" = \"abc\"", "true" },
        { "2 >= 2", "true" },
        { "3 <> 3", "false" },
        { "0.1 + 0.2 = 0.3", "true" },
        { "not \"TRUE\"", "false" },
        { "not \"yes\"", "true" },
        { "false and (1/0)", "false" },
        { "true or (1/0)", "true" },
        { "true and false", "false" },
        { "\"hello\" contains \"ell\"", "true" },
        { "\"hello\" contains \"\"", "false" },
        { "\"ell\" is in \"hello\"", "true" },
        { "\"\" is in \"\"", "false" },
        { "\"x\" is not in \"hello\"", "true" },
        { "\"e\" is among the chars of \"hello\"", "true" },
        { "\"hello\" begins with \"he\"", "true" },
        { "\"hello\" ends with \"lo\"", "true" },
        { "\"b\" is among the items of \"a,b,c\"", "true" },
        { "\"bc\" is among the items of \"a,b,c\"", "false" },
        { "\"two\" is among the words of \"one  two three\"", "true" },
        { "1 is among the keys of a", "true" },
        { "3 is not among the keys of a", "true" },
        { "12 is a number", "true" },
        { "\"x\" is a number and true", "false" },
        { "\"\" is a number", "false" },
        { "1.5 is an integer", "false" },
        { "\"3\" is an integer", "true" },
        { "\"FALSE\" is a boolean", "true" },
        { "\"1,2\" is a point", "true" },
        { "\"1,2,3,4\" is a rect", "true" },
        { "a is an array", "true" },
        { "\"abc\" is an ascii string", "true" },
        { "\"1\" is strictly an integer", "false" },
        { "\"1\" is strictly a string", "true" },
        { "a is strictly an array", "true" },
        { "1 is 1", "true" },
        { "1 is not 2", "true" },
        { "6 bitand 3", "2" },
        { "6 bitor 3", "7" },
        { "6 bitxor 3", "5" },
        { "a + 1 = a", "false" },
    };
    for (const Case& test : kCases) {
        Evaluated result = Evaluate(test.expression);
        ASSERT_TRUE(result.compiled) << test.expression << "\n" << ParseErrorText();
        EXPECT_EQ(result.status, kQVExecStatusNormal) << test.expression << "\n"
                                                      << ExecutionErrorText();
        EXPECT_EQ(result.text, test.expected) << test.expression;
    }
}

TEST(QVOperator, ArithmeticOverArrays)
{
    std::string script = "function f\n"
                         "  put 10 into a[1]\n"
                         "  put 20 into a[2]\n"
                         "  put 1 into b[1]\n"
                         "  put 2 into b[2]\n"
                         "  put a + 1 into c\n"
                         "  put 100 - b into e\n"
                         "  put a * b into g\n"
                         "  put a - 5 into h\n"
                         "  return c[1] & \",\" & c[2] & \",\" & g[2] & \",\" & h[1]\n"
                         "end f\n";
    TestScript test;
    ASSERT_TRUE(test.Compile(script.c_str())) << ParseErrorText();
    QVExecStatus status;
    std::string text = test.Call("f", {}, true, &status);
    // A number minus an array is refused before anything else runs.
    EXPECT_EQ(status, kQVExecStatusError);
    EXPECT_NE(ExecutionErrorText().find("314,"), std::string::npos) << ExecutionErrorText();

    std::string fine = "function f\n"
                       "  put 10 into a[1]\n"
                       "  put 20 into a[2]\n"
                       "  put 1 into b[1]\n"
                       "  put 2 into b[2]\n"
                       "  put 1 + a into c\n"
                       "  put a * b into g\n"
                       "  put a - 5 into h\n"
                       "  return c[1] & \",\" & c[2] & \",\" & g[2] & \",\" & h[1]\n"
                       "end f\n";
    TestScript ok;
    ASSERT_TRUE(ok.Compile(fine.c_str())) << ParseErrorText();
    EXPECT_EQ(ok.Call("f", {}, true, &status), "11,21,40,5");
    EXPECT_EQ(status, kQVExecStatusNormal) << ExecutionErrorText();
}

TEST(QVOperator, FailuresRecordTheirNumbers)
{
    const Case kCases[] = {
        { "1 / 0", "379," },
        { "1 div 0", "159," },
        { "1 mod 0", "322," },
        { "1 wrap 0", "647," },
        { "\"x\" + 1", "394," },
        { "1 - \"y\"", "313," },
        { "2 - a", "314," },
        { "2 / a", "377," },
    };
    for (const Case& test : kCases) {
        Evaluated result = Evaluate(test.expression);
        ASSERT_TRUE(result.compiled) << test.expression;
        EXPECT_EQ(result.status, kQVExecStatusError) << test.expression;
        EXPECT_EQ(ExecutionErrorText().rfind(test.expected, 0), 0u) << test.expression << "\n"
                                                                    << ExecutionErrorText();
    }
}

TEST(QVOperator, IsFormsReportParseErrors)
{
    const Case kCases[] = {
        { "1 is a frog", "204," },
        { "1 is among the elements of 2", "203," },
        { "1 is strictly integer", "562," },
        { "1 is strictly a binary thing", "563," },
        { "1 is strictly a frog", "564," },
        { "\"a\" begins \"b\"", "473," },
    };
    for (const Case& test : kCases) {
        Evaluated result = Evaluate(test.expression);
        EXPECT_FALSE(result.compiled) << test.expression;
        EXPECT_NE(ParseErrorText().find(test.expected), std::string::npos)
            << test.expression << "\n"
            << ParseErrorText();
    }
}
