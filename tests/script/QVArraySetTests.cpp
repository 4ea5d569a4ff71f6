// Tests of the array set commands on real script text: union, intersect,
// difference and symmetric difference, with "recursively" and "into".

#include "CommandTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVScriptErrorList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "A" holds {1: a, 2: b, 3: c} and "B" {2: x, 3: y, 4: z}; "N" and "M" hold
// nested arrays. The body ends by returning the text it builds.
const char* const kPrelude = "put \"a\" into A[1]\nput \"b\" into A[2]\nput \"c\" into A[3]\n"
                             "put \"x\" into B[2]\nput \"y\" into B[3]\nput \"z\" into B[4]\n"
                             "put 1 into N[\"k\"][\"p\"]\nput 2 into N[\"k\"][\"q\"]\n"
                             "put 3 into M[\"k\"][\"q\"]\nput 4 into M[\"k\"][\"r\"]\n"
                             "put 5 into M[\"j\"]\n";

// Lists an array as key=value pairs in the keys' text order.
const char* const kListA = "\ncombine A using \";\" and \"=\"\nreturn A";

} // namespace

TEST(QVArraySetStatement, CombinesArraysByKeys)
{
    const std::string list_a = kListA;
    const std::string list_c = "\ncombine C using \";\" and \"=\"\nreturn C";
    const struct {
        std::string body;
        const char* expected;
    } kCases[] = {
        { "union A with B" + list_a, "1=a;2=b;3=c;4=z" },
        { "union A B" + list_a, "1=a;2=b;3=c;4=z" },
        { "intersect A with B" + list_a, "2=b;3=c" },
        { "difference A with B" + list_a, "1=a" },
        { "symmetric difference A with B" + list_a, "1=a;4=z" },
        // Operands that are no arrays.
        { "intersect A with 5\nreturn A is an array", "false" },
        { "difference A with 5" + list_a, "1=a;2=b;3=c" },
        { "union A with 5" + list_a, "1=a;2=b;3=c" },
        { "put empty into C\nunion 5 with B into C" + list_c, "2=x;3=y;4=z" },
        { "put 7 into C\nintersect C with B\nreturn C", "7" },
        // "into" leaves the left operand alone.
        { "put empty into C\nintersect A with B into C\ncombine C using \";\" and \"=\"" + list_a
                + " & \"|\" & C",
            "1=a;2=b;3=c|2=b;3=c" },
        // Keys compare caselessly unless the property says otherwise.
        { "put 1 into K[\"a\"]\nput 2 into L[\"A\"]\nintersect K with L\n"
          "return \"a\" is among the keys of K",
            "true" },
        { "set the caseSensitive to true\nput 1 into K[\"a\"]\nput 2 into L[\"A\"]\n"
          "intersect K with L\nreturn K is an array",
            "false" },
    };
    for (const auto& test : kCases) {
        ScriptOutcome outcome = RunFunctionBody(test.body, kPrelude);
        ASSERT_TRUE(outcome.compiled) << test.body << "\n" << outcome.text;
        EXPECT_EQ(outcome.status, kQVExecStatusNormal) << test.body << "\n" << ExecutionErrorText();
        EXPECT_EQ(outcome.text, test.expected) << test.body;
    }
}

TEST(QVArraySetStatement, RecursiveForms)
{
    const ScriptCase kCases[] = {
        // Plain union keeps the left element; the recursive one unites them.
        { "union N with M\nput N[\"k\"] into E\ncombine E using \";\" and \"=\"\n"
          "return E & \"|\" & N[\"j\"]",
            "p=1;q=2|5" },
        { "union N with M recursively\nput N[\"k\"] into E\ncombine E using \";\" and \"=\"\n"
          "return E & \"|\" & N[\"j\"]",
            "p=1;q=2;r=4|5" },
        { "intersect N with M\nput N[\"k\"] into E\ncombine E using \";\" and \"=\"\nreturn E",
            "p=1;q=2" },
        { "intersect N with M recursively\nput N[\"k\"] into E\n"
          "combine E using \";\" and \"=\"\nreturn E",
            "q=2" },
    };
    ExpectResults(kCases, std::size(kCases), kPrelude);
}

TEST(QVArraySetStatement, ParseErrors)
{
    const ScriptCase kCases[] = {
        { "symmetric A with B", "579," },
        { "difference A with B recursively", "580," },
        { "symmetric difference A with B recursively", "580," },
        { "union 5 with B", "581," },
        { "union A with B into", "14," },
        { "union A with B into 5", "14," },
        { "union A with", "16," },
    };
    ExpectParseErrors(kCases, std::size(kCases), kPrelude);
}
