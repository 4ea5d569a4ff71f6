// Helpers for the tests of the container and value commands.

#include "CommandTestSupport.h"

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVScriptErrorList.h"

#include <gtest/gtest.h>

// Wraps a prelude and a body in a script function f, compiles and calls it, and returns the
// outcome, which the Expect helpers hold against tables of cases. An outcome starts out as an
// execution error, so a body that fails to compile keeps that status and carries the parse errors
// as its text. Callers therefore look at compiled before they trust the other two fields.
ScriptOutcome RunFunctionBody(const std::string& body, const char* prelude)
{
    std::string text = std::string("function f\n") + prelude + body + "\nend f\n";
    TestScript script;
    ScriptOutcome outcome { script.Compile(text.c_str()), kQVExecStatusError, "" };
    if (!outcome.compiled) {
        outcome.text = ParseErrorText();
        return outcome;
    }
    // Clearing comes before the call and not after it, so the errors of this run stay readable for
    // the caller.
    QVExecutionErrors().Clear();
    outcome.text = script.Call("f", {}, true, &outcome.status);
    return outcome;
}

void ExpectResults(const ScriptCase* cases, size_t count, const char* prelude)
{
    for (size_t index = 0; index < count; index++) {
        ScriptOutcome outcome = RunFunctionBody(cases[index].body, prelude);
        ASSERT_TRUE(outcome.compiled) << cases[index].body << "\n" << outcome.text;
        EXPECT_EQ(outcome.status, kQVExecStatusNormal) << cases[index].body << "\n"
                                                       << ExecutionErrorText();
        EXPECT_EQ(outcome.text, cases[index].expected) << cases[index].body;
    }
}

void ExpectParseErrors(const ScriptCase* cases, size_t count, const char* prelude)
{
    for (size_t index = 0; index < count; index++) {
        ScriptOutcome outcome = RunFunctionBody(cases[index].body, prelude);
        EXPECT_FALSE(outcome.compiled) << cases[index].body;
        EXPECT_NE(outcome.text.find(cases[index].expected), std::string::npos)
            << cases[index].body << "\n"
            << outcome.text;
    }
}

void ExpectExecutionError(const char* body, const char* code)
{
    ScriptOutcome outcome = RunFunctionBody(body);
    ASSERT_TRUE(outcome.compiled) << body << "\n" << outcome.text;
    EXPECT_EQ(outcome.status, kQVExecStatusError) << body;
    // A search limited to position 0 tests for a prefix. The comma in a code such as "71," keeps
    // it from matching a longer number.
    EXPECT_EQ(ExecutionErrorText().rfind(code, 0), 0u) << body << "\n" << ExecutionErrorText();
}
