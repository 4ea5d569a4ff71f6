// Statements compiled from the script of an object under the dispatcher, as
// a message reaches them: the destination words of the arithmetic commands.

#include "MessageTestSupport.h"

#include "QVEngineGlobals.h"

#include "QVScriptErrorList.h"
#include "QVScriptHandlerList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using message_test::ExecutionErrors;
using message_test::MessageOutput;
using message_test::MessageTree;
using message_test::ParseErrors;

struct Case {
    const char* body;
    const char* output;
};

// Runs the body as the handler "m" of the button and gives what it put.
std::string RunInButton(const std::string& body)
{
    MessageOutput output;
    MessageTree tree("on m\n" + body + "\nend m\n");
    uint32_t status = tree.Send("m");
    std::string text = output.Text();
    if (status != kQVExecStatusNormal)
        text += "<status " + std::to_string(status) + " parse " + ParseErrors() + " exec "
            + ExecutionErrors() + ">";
    QVParseErrors().Clear();
    QVExecutionErrors().Clear();
    return text;
}

// Compiles the body as the handler "m" of the button and gives the parse
// errors, empty when it compiled.
std::string ParseErrorsInButton(const std::string& body)
{
    MessageTree tree("");
    QVStringRef text = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(("on m\n" + body + "\nend m\n").c_str(), &text));
    QVScriptHandlerList list;
    bool parsed = list.Parse(tree.button, text);
    QVValueRelease(text);
    std::string errors = ParseErrors();
    QVParseErrors().Clear();
    return parsed ? "" : errors;
}

} // namespace

// A word that names no variable yet is bound as a new, empty one, as for
// any destination: the command then works on it as on 0.
TEST(QVStatementInObjects, ArithmeticCreatesAnUnseenDestinationVariable)
{
    const Case kCases[] = {
        { "add 1 to x\nput x", "1" },
        { "add 1 to x\nadd 2 to x\nput x", "3" },
        { "subtract 4 from y\nput y", "-4" },
        { "multiply z by 3\nput z", "0" },
        { "add 5 to a[\"k\"]\nput a[\"k\"]", "5" },
        { "put 2 into x\nadd 1 to x\nput x", "3" },
        { "local x = 7\nadd 1 to x\nput x", "8" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(RunInButton(test.body), test.output) << test.body;
}

// Explicit variables refuse an undeclared destination, and a keyword or a
// constant is never one: each is the verb's destination error.
TEST(QVStatementInObjects, ArithmeticRefusesUndeclaredKeywordOrConstantDestinations)
{
    uint8_t saved = QVExplicitVariablesFlag;
    QVExplicitVariablesFlag = 1;
    EXPECT_EQ(ParseErrorsInButton("add 1 to x").rfind("6,2,", 0), 0u)
        << ParseErrorsInButton("add 1 to x");
    EXPECT_EQ(RunInButton("local x = 1\nadd 1 to x\nput x"), "2");
    QVExplicitVariablesFlag = saved;
    const Case kRefused[] = {
        { "add 1 to empty", "6,2," },
        { "subtract 1 from pi", "404,2," },
        { "multiply the by 2", "252,2," },
        { "constant kTen = 10\ndivide kTen by 2", "80,3," },
        { "add 1 to 5", "6,2," },
    };
    for (const Case& test : kRefused)
        EXPECT_EQ(ParseErrorsInButton(test.body).rfind(test.output, 0), 0u)
            << test.body << ": " << ParseErrorsInButton(test.body);
}
