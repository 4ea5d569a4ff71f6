// Tests of the compiled form of operator trees: every expression gives the
// same value, status and error lines compiled as node by node, over operands
// that are numbers, numeric text, text that is no number, empty, arrays and
// values that overflow; and the cases where the compiled form must give way
// to the operators still do what the operators do.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVCompiledExpression.h"
#include "QVScriptErrorList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Outcome {
    std::string result;
    QVExecStatus status;
    std::string errors;
};

// Calls "f a, b" whose body sets up the locals and returns the expression.
// Locals: x and y are a and b as numbers when they are numbers (as text
// otherwise), c is an array.
Outcome Run(const std::string& setup, const std::string& expression, const char* a,
    const char* b, bool compiled)
{
    std::string text = "function f a, b\n"
                       "  put 3 into c[1]\n"
                       "  put 4 into c[2]\n"
                       "  if a is a number then put a + 0 into x else put a into x\n"
                       "  if b is a number then put b + 0 into y else put b into y\n"
        + setup + "\n  put " + expression + " into r\n  return r\nend f\n";
    QVCompiledExpressionsAllowed = compiled;
    TestScript script;
    Outcome outcome { "", kQVExecStatusError, "" };
    bool parsed = script.Compile(text.c_str());
    EXPECT_TRUE(parsed) << text << ParseErrorText();
    if (parsed) {
        QVExecutionErrors().Clear();
        outcome.result = script.Call("f", { a, b }, true, &outcome.status);
        outcome.errors = ExecutionErrorText();
        QVExecutionErrors().Clear();
    }
    QVCompiledExpressionsAllowed = true;
    return outcome;
}

void ExpectSameBothWays(const std::string& setup, const std::vector<std::string>& expressions,
    const std::vector<const char*>& values)
{
    for (const std::string& expression : expressions) {
        for (const char* a : values) {
            for (const char* b : values) {
                Outcome plain = Run(setup, expression, a, b, false);
                Outcome compiled = Run(setup, expression, a, b, true);
                std::string what = expression + " with a=\"" + a + "\", b=\"" + b + "\" " + setup;
                EXPECT_EQ(compiled.result, plain.result) << what;
                EXPECT_EQ(compiled.status, plain.status) << what;
                EXPECT_EQ(compiled.errors, plain.errors) << what;
            }
        }
    }
}

// Operands of every kind the compiled form reads or refuses.
const std::vector<const char*> kValues = { "5", "5.0", "-7", "0", "", "abc", "0x10", "010",
    "1e308", "2.5", " 3" };

} // namespace

TEST(QVCompiledExpression, ArithmeticGivesWhatTheOperatorsGive)
{
    ExpectSameBothWays("",
        { "a + b", "x - y", "a * y", "x / b", "a div b", "x mod y", "-a", "- x + 1",
            "(a + b) * (x - y)", "x * 1e308 * 10", "a mod -3", "pi * x", "c + a", "x - c",
            "(1) + a" },
        kValues);
}

TEST(QVCompiledExpression, ComparisonsAndLogicGiveWhatTheOperatorsGive)
{
    ExpectSameBothWays("",
        { "a < b", "x <= y", "x = y", "a <> y", "x >= b", "x > y", "(x) = y", "(5) = a",
            "x + 0 = a", "x < 1 and y > 1", "a < 1 or y > 1", "not (x < y)",
            "(x * 3 + y) mod 7 < 3 and x div 2 >= y - 1", "x < 1 and c > 1",
            "not (x = y) or not (x < y)" },
        kValues);
}

TEST(QVCompiledExpression, ConditionsOfIfChooseWhatTheOperatorsChoose)
{
    // An if tests a compiled comparison or logic with no value made; text,
    // near-equal numbers and a condition that gives a number go to the
    // operators, which choose the branch or fail. The condition compiles
    // on its first evaluation and is tested on the second.
    for (const char* condition : { "a < 2", "x < 2", "2 > y", "x <= y", "x = y", "x <> 5",
             "x >= y", "(x) = y", "x < y and y < 10", "not (x = y)", "x - 1", "x",
             "x < c" }) {
        std::string setup = std::string("  repeat 2 times\n    if ") + condition
            + " then put \"then\" after s else put \"else\" after s\n  end repeat";
        ExpectSameBothWays(setup, { "s" }, kValues);
    }
}

TEST(QVCompiledExpression, ComparisonsWithAConstantNearItsMarginGiveWhatTheOperatorsGive)
{
    // A number compared with a constant is ordered at once beyond a margin
    // around the constant. At the margin, just past it, within the
    // tolerance, at the ends of the doubles and where the tolerance test
    // overflows, the result is the operators', as a value and as an if's
    // condition.
    const std::vector<const char*> values = { "1", "1.000000001", "1.0000000011", "0.999999999",
        "0.9999999989", "1.0000000000000002", "0.9999999999999998", "0", "-0", "1e-320",
        "1e300", "1.0000000011e300", "-5.000000005", "-5.0000000051", "1e308", "-1e308" };
    const std::vector<std::string> comparisons = { "x < 1", "x <= 1", "x = 1", "x <> 1",
        "x >= 1", "x > 1", "1 > x", "1e300 < x", "x = 0", "-5 >= x", "1e308 > x" };
    ExpectSameBothWays("", comparisons, values);
    for (const std::string& comparison : comparisons)
        ExpectSameBothWays("  repeat 2 times\n    if " + comparison
                + " then put 1 after s else put 0 after s\n  end repeat",
            { "s" }, values);
}

TEST(QVCompiledExpression, SettingsAndLongTreesGiveWhatTheOperatorsGive)
{
    // Text read as numbers under the octal setting.
    ExpectSameBothWays("  set the convertOctals to true", { "a + 1", "x * y", "a < y" },
        { "010", "8", "0x1F", "" });
    // A tree with more steps than one compiled form holds: its subtrees
    // compile on their own.
    std::string chain = "x";
    for (int index = 0; index < 60; index++)
        chain += index % 2 == 0 ? " + y" : " * 1";
    ExpectSameBothWays("", { chain, chain + " < 1000", "(" + chain + ") mod 7" }, { "2", "abc" });
}

TEST(QVCompiledExpression, AVariableThatChangesTypeBetweenRunsIsReadAgain)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("function f\n"
                               "  repeat with i = 1 to 4\n"
                               "    if i = 2 then put \"abc\" into v\n"
                               "    else if i = 3 then put empty into v\n"
                               "    else put i * 10 into v\n"
                               "    put (v + 1 < 25) & \",\" after s\n"
                               "  end repeat\n"
                               "  return s\n"
                               "end f\n"));
    QVExecutionErrors().Clear();
    QVExecStatus status = kQVExecStatusNormal;
    script.Call("f", {}, true, &status);
    // "abc" + 1 fails in the second pass, whatever the first pass compiled.
    EXPECT_EQ(status, kQVExecStatusError);
    QVExecutionErrors().Clear();
    ASSERT_TRUE(script.Compile("function f\n"
                               "  repeat with i = 1 to 4\n"
                               "    if i = 3 then put empty into v\n"
                               "    else put i * 10 into v\n"
                               "    put (v + 1 < 25) & \",\" after s\n"
                               "  end repeat\n"
                               "  return s\n"
                               "end f\n"));
    QVExecutionErrors().Clear();
    EXPECT_EQ(script.Call("f", {}, true, &status), "true,true,true,false,");
    EXPECT_EQ(status, kQVExecStatusNormal);
}

TEST(QVCompiledExpression, ParametersHoldingNumbersGiveWhatTheOperatorsGive)
{
    // g's parameters hold doubles (sums made by f), which the single-step
    // forms read straight from the parameter slots; each parenthesised
    // operation compiles on its own. Near-equal numbers, overflow and
    // division by zero leave the quick test undecided.
    const char* text = "function f a, b\n"
                       "  return g(a + 0, b + 0)\n"
                       "end f\n"
                       "function g p, q\n"
                       "  put (p < q) & (p <= q) & (p = q) & (p <> q) & (p >= q) & (p > q) into r\n"
                       "  put \",\" & (p < 1) & (2 > q) & (p = 0.3) after r\n"
                       "  put \",\" & (p + q) & \",\" & (p - 1) & \",\" & (p * q) after r\n"
                       "  put \",\" & (p / q) & \",\" & (p div q) & \",\" & (p mod q) after r\n"
                       "  return r\n"
                       "end g\n";
    const std::vector<std::pair<const char*, const char*>> pairs = { { "0.3",
                                                                         "0.30000000000000004" },
        { "0.30000000000000004", "0.3" }, { "1", "1" }, { "2", "3" }, { "-5", "0" },
        { "1e308", "1e308" }, { "-1e308", "1e308" }, { "7", "-2" }, { "0", "0" } };
    for (const auto& [a, b] : pairs) {
        Outcome outcomes[2];
        for (bool compiled : { false, true }) {
            QVCompiledExpressionsAllowed = compiled;
            TestScript script;
            ASSERT_TRUE(script.Compile(text)) << ParseErrorText();
            QVExecutionErrors().Clear();
            Outcome& outcome = outcomes[compiled ? 1 : 0];
            outcome.result = script.Call("f", { a, b }, true, &outcome.status);
            outcome.errors = ExecutionErrorText();
            QVExecutionErrors().Clear();
            QVCompiledExpressionsAllowed = true;
        }
        std::string what = std::string("a=") + a + ", b=" + b;
        EXPECT_EQ(outcomes[1].result, outcomes[0].result) << what;
        EXPECT_EQ(outcomes[1].status, outcomes[0].status) << what;
        EXPECT_EQ(outcomes[1].errors, outcomes[0].errors) << what;
    }
}
