// The stream statements' parse errors: each malformed form is refused with
// its own error number.

#include "CommandTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>

// Checks the grammar of the stream statements from both sides: malformed lines must give their
// listed error number, and well-formed ones must compile. The first test hands a table of script
// and number pairs to ExpectParseErrors, the second wraps each line in a function body for
// RunFunctionBody.
TEST(QVFileStatements, MalformedFormsAreRefusedWithTheirErrors)
{
    const ScriptCase cases[] = {
        { "open file \"x\" for \"utf8\" binary read", "547" },
        { "open file \"x\" for sideways", "260" },
        { "open file \"x\" for", "263" },
        { "open", "264" },
        { "read from file \"x\"", "310" },
        { "read from file \"x\" while 1", "312" },
        { "read \"x\"", "311" },
        { "read from", "313" },
        { "read from nowhere \"x\" for 1", "309" },
        { "seek", "362" },
        { "seek sideways 1 in file \"x\"", "357" },
        { "seek to 1 file \"x\"", "361" },
        { "seek to 1 in folder \"x\"", "359" },
        { "kill \"x\"", "211" },
        { "write \"x\" file \"y\"", "457" },
        { "write \"x\" to", "458" },
        { "write \"x\" to nowhere \"y\"", "456" },
        { "close", "52" },
    };
    // The length goes along because the array is passed as a plain pointer.
    ExpectParseErrors(cases, std::size(cases));
}

TEST(QVFileStatements, WellFormedFormsCompile)
{
    const char* lines[] = {
        "open file \"x\" for \"utf-8\" text read",
        "open driver \"x\" for binary update",
        "open elevated process \"x\" for read",
        "open process \"x\" for text write",
        "read from file \"x\" at -10 for 3 int2 in 5 seconds",
        "read from process \"x\" until empty in 500 milliseconds",
        "read from stdin for 1 line",
        "read from file \"x\" until no",
        "write \"1,2\" to file \"x\" at eof as uint8",
        "write \"x\" to stdout",
        "seek relative -3 in file \"x\"",
        "kill 9 process \"x\"",
        "kill process \"x\"",
        "close driver \"x\"",
    };
    for (const char* line : lines) {
        // The branch is compiled but its condition is false, so no file is opened and no process
        // killed. The line breaks keep the statement on a line of its own inside the block.
        ScriptOutcome outcome = RunFunctionBody(std::string("if false then\n") + line + "\nend if");
        EXPECT_TRUE(outcome.compiled) << line << "\n" << outcome.text;
    }
}
