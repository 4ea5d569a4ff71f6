// Tests of a stack whose scripts are protected: the debugger's views show
// "<protected>" for its handlers, "debugdo" into them is error 564 and a
// breakpoint in them does not stop.

#include "MessageTestSupport.h"

#include "QVDebugger.h"
#include "QVStack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace message_test;

namespace {

const char* const kScript = "on runIt\n  inner\nend runIt\n"
                            "on inner\n  put the executionContexts\n"
                            "  set the debugContext to 1\n  put the debugContext\n"
                            "  breakpoint\n  debugdo \"put 1\"\nend inner\n";

// The lines the handlers wrote, with the long id of the button cut down to
// its first word so that the expectations read plainly.
std::string Shown(const std::string& text)
{
    std::string shown = text;
    for (size_t at = shown.find("button id 1005 of card id 1002 of stack \"Main\"");
         at != std::string::npos;
         at = shown.find("button id 1005 of card id 1002 of stack \"Main\"", at))
        shown.replace(at, strlen("button id 1005 of card id 1002 of stack \"Main\""), "B");
    return shown;
}

} // namespace

TEST(QVProtectedStack, DebuggerViewsAndDebugdoStayOutOfItsHandlers)
{
    struct Case {
        bool protect;
        const char* output;
        QVExecStatus status;
        const char* first_error;
    } cases[] = {
        { false, "B,runIt,2|B,inner,5|B,runIt,2|1", kQVExecStatusNormal, "" },
        { true, "B,<protected>,0|B,<protected>,0|B,<protected>,0", kQVExecStatusError, "564,9,1" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.protect ? "protected" : "open");
        MessageTree tree(kScript);
        tree.stack->SetScriptsProtected(test.protect);
        EXPECT_EQ(tree.stack->IsScriptAccessible(), !test.protect);
        MessageOutput output;
        testing::internal::CaptureStderr();
        EXPECT_EQ(tree.button->Message(QVNAME("runIt"), nullptr, QVMessageDefaults::Change,
                      QVMessageOrigin::Sent, QVMessageDelivery::Normal),
            test.status);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Shown(output.Text()), test.output);
        std::string errors = ExecutionErrors();
        EXPECT_EQ(errors.substr(0, errors.find('|')), test.first_error);
        QVDebuggerDebugContext = kQVDebuggerNoContext;
    }
}
