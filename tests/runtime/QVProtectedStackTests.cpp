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

// Lines 1-8 list the contexts, 9-15 pick one by its object and line, 16-22
// stop at a breakpoint and run text in the caller.
const char* const kScript = "on listIt\n  showContexts\nend listIt\n"
                            "on showContexts\n  put the executionContexts\n"
                            "  set the debugContext to 1\n  put the debugContext\nend showContexts\n"
                            "on pickIt\n  pickMe\nend pickIt\n"
                            "on pickMe\n  set the debugContext to \"me,10\"\n"
                            "  put item 2 of the debugContext\nend pickMe\n"
                            "on runIt\n  inner\nend runIt\n"
                            "on inner\n  breakpoint\n  debugdo \"put 1\"\nend inner\n";

const char kButtonId[] = "button id 1005 of card id 1002 of stack \"Main\"";

// The lines the handlers wrote, with the button's long id written "B".
std::string Shown(const std::string& text)
{
    std::string shown = text;
    for (size_t at = shown.find(kButtonId); at != std::string::npos; at = shown.find(kButtonId, at))
        shown.replace(at, strlen(kButtonId), "B");
    return shown;
}

} // namespace

TEST(QVProtectedStack, DebuggerViewsAndDebugdoStayOutOfItsHandlers)
{
    struct Case {
        bool protect;
        const char* message;
        const char* output;
        const char* first_error;
    } cases[] = {
        { false, "listIt", "B,listIt,2|B,showContexts,5|B,listIt,2", "" },
        { true, "listIt", "B,<protected>,0|B,<protected>,0|B,<protected>,0", "" },
        { false, "pickIt", "pickIt", "" },
        { true, "pickIt", "", "564,13,3" },
        { false, "runIt", "1", "" },
        { true, "runIt", "", "564,21,1" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.message) + (test.protect ? " protected" : " open"));
        MessageTree tree(kScript);
        tree.stack->SetScriptsProtected(test.protect);
        EXPECT_EQ(tree.stack->IsScriptAccessible(), !test.protect);
        MessageOutput output;
        testing::internal::CaptureStderr();
        QVExecStatus status = tree.button->Message(QVNAME(test.message), nullptr,
            QVMessageDefaults::Change, QVMessageOrigin::Sent, QVMessageDelivery::Normal);
        testing::internal::GetCapturedStderr();
        bool refused = *test.first_error != 0;
        EXPECT_EQ(status, refused ? kQVExecStatusError : kQVExecStatusNormal);
        EXPECT_EQ(Shown(output.Text()), test.output);
        std::string errors = ExecutionErrors();
        EXPECT_EQ(errors.substr(0, errors.find('|')), test.first_error);
        QVDebuggerDebugContext = kQVDebuggerNoContext;
    }
}
