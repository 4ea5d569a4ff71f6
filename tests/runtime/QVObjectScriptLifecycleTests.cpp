// An object's script over its life: a replaced script is the one that runs
// next, even while a handler of the old one is still running, and an object
// about to be deleted leaves nothing behind that would reach it: no pending
// message, no front-script or back-script entry, no breakpoint.

#include "MessageTestSupport.h"

#include "QVDebugger.h"

#include <gtest/gtest.h>

#include <string>

using namespace message_test;

TEST(QVObjectSetScriptValue, NewScriptRunsNextAfterTheOldWasCompiled)
{
    for (bool preserve : { false, true }) {
        SCOPED_TRACE(preserve);
        bool saved = g_properties.preserve_variables;
        g_properties.preserve_variables = preserve;
        MessageTree tree("local sCount = 0\non m\n  put sCount + 1 into sCount\n"
                         "  put \"old\" && sCount\nend m\n");
        MessageOutput output;
        EXPECT_EQ(tree.Send("m"), kQVExecStatusNormal) << ExecutionErrors();
        // Set without a forced parse, as loading or the property does.
        screen_test::SetScript(tree.button, "local sCount\non m\n  put \"new\" && sCount\nend m\n");
        EXPECT_EQ(tree.Send("m"), kQVExecStatusNormal);
        // The script locals carry over only when variables are preserved; a
        // newly declared one starts empty.
        EXPECT_EQ(output.Text(), preserve ? "old 1|new 1" : "old 1|new ");

        // An empty script drops the compiled handlers: the message passes on.
        screen_test::SetScript(tree.button, "");
        EXPECT_EQ(tree.Send("m"), kQVExecStatusNotHandled);
        EXPECT_EQ(tree.button->GetHandlerList(), nullptr);
        g_properties.preserve_variables = saved;
    }
}

TEST(QVObjectSetScriptValue, NewScriptThatFailsToParseIsReportedNotTheOldOneRun)
{
    MessageTree tree("on m\n  put \"old\"\nend m\n",
        "on scriptParsingError\n  put \"parse error\"\nend scriptParsingError\n");
    MessageOutput output;
    EXPECT_EQ(tree.Send("m"), kQVExecStatusNormal);
    screen_test::SetScript(tree.button, "on m\n  put (1\nend m\n");
    EXPECT_EQ(tree.Send("m"), kQVExecStatusNotHandled);
    EXPECT_EQ(output.Text(), "old|parse error");
}

namespace {

// A button whose "replaceScript" message, which its own handler sends,
// replaces its script while that handler runs.
class ScriptReplacer : public TestControl {
public:
    QVExecStatus Handle(QVHandlerKind kind, QVNameRef name, QVParameter* parameters,
        QVObject* passing_object) override
    {
        if (!QVNameIsEqualToCaseless(name, QVNAME("replaceScript")))
            return TestControl::Handle(kind, name, parameters, passing_object);
        depth_when_replaced = GetScriptDepth();
        screen_test::SetScript(this, "on m\n  put \"new\"\nend m\n");
        return kQVExecStatusNormal;
    }
    int32_t depth_when_replaced { 0 };
};

} // namespace

// The running handler goes on with the old statements and script locals
// (its list lives until it ends); the next message runs the new script.
TEST(QVObjectSetScriptValue, HandlerThatReplacesItsOwnScriptFinishesFirst)
{
    MessageTree tree("");
    auto* replacer = new ScriptReplacer;
    replacer->SetParent(tree.card);
    replacer->SetIdValue(1040);
    SetObjectScript(replacer,
        "local sNote\non m\n  put \"before\" into sNote\n  replaceScript\n"
        "  put sNote && \"after\"\nend m\n");
    MessageOutput output;
    EXPECT_EQ(tree.Send("m", replacer), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_GT(replacer->depth_when_replaced, 0);
    EXPECT_EQ(tree.Send("m", replacer), kQVExecStatusNormal);
    EXPECT_EQ(output.Text(), "before after|new");
    Destroy(replacer);
}

TEST(QVObjectRemoveReferences, NothingReachesTheObjectAfterwards)
{
    MessageTree tree("on m\n  put \"button\"\n  pass m\nend m\n");
    auto* other = new TestControl;
    other->SetParent(tree.card);
    other->SetIdValue(1030);
    SetObjectScript(other, "on m\n  put \"listed\"\n  pass m\nend m\n");
    QVExecContext context(other, nullptr, nullptr);
    QVEngineInsertScript(context, other, true);
    QVEngineInsertScript(context, other, false);
    QVDebuggerSetBreakpoints(context, QVSTR("me,2,info"));
    QVScreenGet()->AddTimer(other, QVNAME("later"), 100);
    ASSERT_EQ(QVScreenGet()->GetPendingMessages().GetCount(), 1u);
    {
        MessageOutput output;
        tree.Send("m");
        EXPECT_EQ(output.Text(), "listed|button|listed");
    }

    other->RemoveReferences();
    EXPECT_EQ(QVScreenGet()->GetPendingMessages().GetCount(), 0u);
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVEngineGetFrontScripts(context, text));
    EXPECT_EQ(TextOf(text), "");
    ASSERT_TRUE(QVEngineGetBackScripts(context, text));
    EXPECT_EQ(TextOf(text), "");
    ASSERT_TRUE(QVDebuggerGetBreakpoints(context, text));
    EXPECT_EQ(TextOf(text), "");
    {
        MessageOutput output;
        tree.Send("m");
        EXPECT_EQ(output.Text(), "button");
    }
    QVDebuggerFinalize();
    Destroy(other);
}
