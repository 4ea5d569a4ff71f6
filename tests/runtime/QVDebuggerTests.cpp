// The debugger context on real scripts: the card's script plays the
// debugger and records the messages it receives; the button's handler is
// the traced one.

#include "MessageTestSupport.h"

#include "QVDebugger.h"

#include <gtest/gtest.h>

#include <string>

using namespace message_test;

namespace {

// The debugger's answers: each records what it got.
const char* const kDebuggerScript
    = "on trace pHandler, pLine\n  put \"trace\" && pHandler && pLine\nend trace\n"
      "on traceBreak pHandler, pLine, pColumn, pInfo\n"
      "  put \"traceBreak\" && pLine && pInfo\nend traceBreak\n"
      "on traceError pHandler, pLine, pColumn, pErrors\n"
      "  put \"traceError\" && pLine && (pErrors contains \"353,0,0,button\")\nend traceError\n"
      "on traceDone\n  put \"traceDone\"\nend traceDone\n"
      "on updateVariable pLine, pName, pValue\n"
      "  put \"update\" && pLine && pName && pValue\nend updateVariable\n";

// The debugger's "continue" button: pressed on every pass of the screen's
// wait.
void PressContinue(void*)
{
    QVDebuggerTraceReturn = 1;
}

// Runs the test with a clean debugger and a screen whose wait lets the
// traced handler go on.
class QVDebuggerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_tree = new MessageTree("", kDebuggerScript);
        ASSERT_TRUE(QVScreenGet()->AddRunloopAction(PressContinue, nullptr, m_action));
    }
    void TearDown() override
    {
        QVScreenGet()->RemoveRunloopAction(m_action);
        QVDebuggerFinalize();
        g_tracedObject.SetObject(nullptr);
        delete m_tree;
    }

    MessageTree& Tree() { return *m_tree; }

    std::string Property(bool (*get)(QVExecContext&, QVStringRef&))
    {
        QVExecContext context(Tree().button, nullptr, nullptr);
        QVStringRef text = nullptr;
        EXPECT_TRUE(get(context, text));
        return TextOf(text);
    }

    void Set(void (*set)(QVExecContext&, QVStringRef), QVObject* object, const char* text)
    {
        QVExecContext context(object, nullptr, nullptr);
        QVStringRef string = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(text, &string));
        set(context, string);
        QVValueRelease(string);
    }

private:
    MessageTree* m_tree { nullptr };
    QVRunloopAction* m_action { nullptr };
};

} // namespace

TEST_F(QVDebuggerTest, TracedHandlerSendsTraceBreakErrorAndDoneInOrder)
{
    SetObjectScript(Tree().button,
        "on runIt\n  put 1 into x\n  breakpoint\n  noSuchCommand\nend runIt\n");
    Set(QVDebuggerSetBreakpoints, Tree().button, "me,2,here");
    QVDebuggerTraceMode = 1;
    MessageOutput output;
    testing::internal::CaptureStderr();
    Tree().Send("runIt");
    testing::internal::GetCapturedStderr();
    // The main loop sends "traceDone" to the object the debugger first
    // reached once the event is over.
    ASSERT_EQ(g_tracedObject.GetObject(), Tree().button);
    QVExecContext context(Tree().button, nullptr, nullptr);
    QVDebuggerTraceDone(context);
    EXPECT_EQ(output.Text(),
        "trace runIt 1|traceBreak 2 here|traceBreak 3 |traceError 4 true|traceDone");
    QVDebuggerEndRun();
    QVExecutionErrors().Clear();
}

TEST_F(QVDebuggerTest, TraceUntilWaitsForTheContextDepth)
{
    SetObjectScript(Tree().button, "on runIt\n  put 1 into x\nend runIt\n");
    QVDebuggerTraceMode = 1;
    QVDebuggerTraceUntil = 7;
    MessageOutput output;
    Tree().Send("runIt");
    EXPECT_EQ(output.Text(), "") << "no trace until the depth is reached";
    EXPECT_EQ(QVDebuggerTraceUntil, 7u);
}

TEST_F(QVDebuggerTest, BreakpointsPropertyListsLiveObjectsOnly)
{
    TestControl* other = new TestControl;
    other->SetParent(Tree().card);
    other->SetIdValue(1020);
    Set(QVDebuggerSetBreakpoints, Tree().button, "me,4,first, with comma\nme,0\nme,9\n,3");
    EXPECT_EQ(Property(QVDebuggerGetBreakpoints),
        "button id 1005 of card id 1002 of stack \"Main\",4,first, with comma|"
        "button id 1005 of card id 1002 of stack \"Main\",9")
        << "a line number below 1 or an object that does not resolve is skipped";
    EXPECT_TRUE(QVDebuggerIsActive());

    Set(QVDebuggerSetBreakpoints, other, "me,2");
    Destroy(other);
    EXPECT_EQ(Property(QVDebuggerGetBreakpoints), "");
    QVDebuggerClearBreakpoints(nullptr);
    EXPECT_FALSE(QVDebuggerIsActive());
}

// Breakpoint and watch lines name their objects by any object reference,
// resolved in the setting context; a quoted comma stays in the reference,
// and a reference that names nothing skips its line without an error.
TEST_F(QVDebuggerTest, BreakpointObjectsAreObjectReferences)
{
    Set(QVDebuggerSetBreakpoints, Tree().button,
        "me,1\nthis card,3,info\nstack \"Main\",8\nthe current card,9\n"
        "stack \"Ma,in\",4\nbutton \"missing\",5\n(1/0),7\nnot a reference at all,6");
    EXPECT_EQ(Property(QVDebuggerGetBreakpoints),
        "button id 1005 of card id 1002 of stack \"Main\",1|"
        "card id 1002 of stack \"Main\",3,info|"
        "stack \"Main\",8|"
        "card id 1002 of stack \"Main\",9");
    EXPECT_EQ(ExecutionErrors(), "");

    Set(QVDebuggerSetWatchedVariables, Tree().button, "this card,runIt,x,\nnowhere 3,runIt,y,");
    EXPECT_EQ(Property(QVDebuggerGetWatchedVariables), "card id 1002 of stack \"Main\",runIt,x,");
    QVDebuggerClearWatchedVariables();
    QVDebuggerClearBreakpoints(nullptr);
}

TEST_F(QVDebuggerTest, WatchedVariablesSendUpdateVariable)
{
    SetObjectScript(Tree().button, "on runIt\n  put 2 into x\n  put 5 into x\n  put 7 into y\n"
                                   "  global g\n  put 9 into g\nend runIt\n"
                                   "on other\n  put 1 into x\n  put 3 into g\nend other\n");
    Set(QVDebuggerSetWatchedVariables, Tree().button, "me,runIt,x,x > 3\n,,g,");
    EXPECT_EQ(Property(QVDebuggerGetWatchedVariables),
        "button id 1005 of card id 1002 of stack \"Main\",runIt,x,x > 3|,,g,");
    MessageOutput output;
    Tree().Send("runIt");
    Tree().Send("other");
    // The local x of "other" is not watched; a watch with neither object
    // nor handler fires only for the global.
    EXPECT_EQ(output.Text(), "update 3 x 5|update 6 g 9");
}

TEST_F(QVDebuggerTest, MessageBoxTextGoesToTheOutputWithoutAHandler)
{
    QVExecContext context(Tree().button, nullptr, nullptr);
    testing::internal::CaptureStdout();
    QVDebuggerPutMessageBox(context, QVSTR("hello"));
    QVDebuggerPutMessageBox(context, QVSTR("line\n"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\nline\n");

    SetObjectScript(Tree().card, "on msgchanged\nend msgchanged\n");
    testing::internal::CaptureStdout();
    QVDebuggerPutMessageBox(context, QVSTR("hidden"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(QVDebuggerTest, WatchConditionThatFailsIsError831)
{
    SetObjectScript(Tree().button, "on runIt\n  put 2 into x\nend runIt\n");
    Set(QVDebuggerSetWatchedVariables, Tree().button, "me,runIt,x,x +");
    MessageOutput output;
    EXPECT_EQ(Tree().button->Message(QVNAME("runIt"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Sent, QVMessageDelivery::Normal),
        kQVExecStatusError);
    EXPECT_NE(ExecutionErrors().find("831,2,"), std::string::npos) << ExecutionErrors();
    EXPECT_EQ(output.Text(), "");
}

TEST_F(QVDebuggerTest, FailureInsideTraceErrorIsNotReportedAgain)
{
    SetObjectScript(Tree().button, "on runIt\n  noSuchCommand\nend runIt\n");
    SetObjectScript(Tree().card,
        "on traceError\n  put \"traceError\"\n  alsoMissing\nend traceError\n");
    // A breakpoint elsewhere keeps the debugger active.
    Set(QVDebuggerSetBreakpoints, Tree().button, "me,99");
    MessageOutput output;
    EXPECT_EQ(Tree().button->Message(QVNAME("runIt"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Sent, QVMessageDelivery::Normal),
        kQVExecStatusError);
    EXPECT_EQ(output.Text(), "traceError");
    EXPECT_EQ(QVDebuggerInError, 0);
    QVDebuggerEndRun();
    QVExecutionErrors().Clear();
}

// Handlers of the "tracestack" run in trace mode: "trace" before every line,
// and "traceDone" once from the handler that switched tracing on, however
// deep the handlers it reaches nest. Elsewhere nothing is traced.
TEST_F(QVDebuggerTest, HandlersOfTheTraceStackRunTracedUntilTheOuterOneEnds)
{
    SetObjectScript(Tree().button,
        "on runIt\n  put 1 into x\n  send \"helper\" to me\nend runIt\n"
        "on helper\n  put 2 into y\nend helper\n");
    QVDebuggerSetTraceStack(Tree().stack);
    {
        MessageOutput output;
        EXPECT_EQ(Tree().Send("runIt"), kQVExecStatusNormal) << ExecutionErrors();
        EXPECT_EQ(output.Text(),
            "trace runIt 1|trace runIt 2|trace runIt 3|trace helper 5|trace helper 6|"
            "trace helper 7|trace runIt 4|traceDone");
        EXPECT_EQ(QVDebuggerTraceMode, 0) << "tracing ends with the handler";
    }

    QVStack* elsewhere = new QVStack;
    elsewhere->SetParent(Tree().dispatcher);
    elsewhere->SetNameFromCString("Elsewhere");
    QVDebuggerSetTraceStack(elsewhere);
    {
        MessageOutput output;
        EXPECT_EQ(Tree().Send("runIt"), kQVExecStatusNormal);
        EXPECT_EQ(output.Text(), "");
    }
    // While the debugger holds execution ("tracereturn" false) nothing is
    // traced either.
    QVDebuggerSetTraceStack(Tree().stack);
    QVDebuggerTraceReturn = 0;
    {
        MessageOutput output;
        SetObjectScript(Tree().button, "on runIt\n  put 1 into x\nend runIt\n");
        EXPECT_EQ(Tree().Send("runIt"), kQVExecStatusNormal);
        EXPECT_EQ(output.Text(), "");
    }
    Destroy(elsewhere);
}
