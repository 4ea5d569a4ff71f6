// The message path on real scripts: a button on a card of a stack below a
// root object, each with its own script; the handlers "put" their marks to
// the output, which the tests read back.

#include "PathTestSupport.h"

#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVMessagePath.h"
#include "QVWrappedScript.h"
#include "QVParentScript.h"

#include "QVScreen.h"

#include "QVAbortKey.h"
#include "QVDebugger.h"
#include "QVEngineExec.h"
#include "QVExecContext.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVVariable.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

using path_test::Output;
using path_test::ScopedScreen;
using path_test::SetScript;
using path_test::Text;

// A handler for m that writes the mark, then runs the tail statements.
std::string Marking(const char* mark, const char* tail = "")
{
    // The tail goes in right before "end m", so each statement in it must bring its own newline.
    // Marking("b", "  pass m\n") yields the four lines on m, put "b", pass m, end m.
    return std::string("on m\n  put \"") + mark + "\"\n" + tail + "end m\n";
}

// Builds the message path button, card, stack, root and gives each object its script; an empty
// string stands for an object without handlers. The raw pointers are owned here, so a test may use
// them only while its Tree is in scope.
struct Tree {
    Tree(const std::string& button_script, const std::string& card_script,
        const std::string& stack_extra = "", const std::string& root_script = "")
    {
        // The root gets no parent, so the path ends there. The SetParent calls below link each
        // object to the one above it, and an unhandled or passed message climbs along these links.
        root->SetNameFromCString("root");
        stack->SetParent(root);
        stack->SetNameFromCString("Main");
        card->SetParent(stack);
        card->SetIdValue(1002);
        button->SetParent(card);
        button->SetIdValue(1005);
        button->SetNameFromCString("OK");
        SetScript(root, root_script);
        SetScript(stack, stack_extra);
        SetScript(card, card_script);
        SetScript(button, button_script);
    }
    ~Tree()
    {
        // Objects go in the reverse of the order they were linked in, so each child is destroyed
        // before the parent it refers to.
        Destroy(button);
        Destroy(card);
        Destroy(stack);
        Destroy(root);
    }
    TestControl* root = new TestControl;
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;
    TestControl* button = new TestControl;
};

} // namespace

TEST(QVMessagePath, HandlersAlongTheOwnersGiveTheStatuses)
{
    struct Case {
        std::string button;
        std::string card;
        std::string stack;
        uint32_t status;
        // The marks in the order the handlers wrote them, joined by "|". In the second row the
        // button writes "b" and passes, then the card writes "c" and ends without a pass, which
        // gives "b|c" and a normal status. A pass that finds no further handler gives the pass
        // status, while not handled means that no handler ran at all.
        const char* trace;
    } cases[] = {
        { Marking("b"), Marking("c"), "", kQVExecStatusNormal, "b" },
        { Marking("b", "  pass m\n"), Marking("c"), "", kQVExecStatusNormal, "b|c" },
        { Marking("b", "  pass m\n"), "", Marking("s"), kQVExecStatusNormal, "b|s" },
        { Marking("b", "  pass m\n"), "", "", kQVExecStatusPass, "b" },
        { "", "", "", kQVExecStatusNotHandled, "" },
        { "on other\nend other\n", Marking("c", "  exit to top\n"), "", kQVExecStatusExitToTop,
            "c" },
        // A private handler is not reached by a message.
        { "private command m\nend m\n", "", "", kQVExecStatusNotHandled, "" },
    };
    for (const Case& test : cases) {
        // Tree and Output are made anew for each row, so marks and parsed scripts from one case
        // cannot show up in the next.
        Tree tree(test.button, test.card, test.stack);
        Output output;
        EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                      QVMessageOrigin::Event, QVMessageDelivery::Normal),
            test.status)
            << test.button << test.card;
        EXPECT_EQ(output.Text(), test.trace) << test.button << test.card;
        // The flag is global and outlives the Tree, so it is cleared by hand; otherwise the row
        // with "exit to top" could affect the row after it.
        QVExitToTopFlag = 0;
    }
}

TEST(QVMessagePath, LockedBlockedOrOrphanObjectsRunNothing)
{
    Tree tree(Marking("b"), "");
    Output output;
    // The lock is global. It is released again before the button's own setting is tried, so each
    // of the two refusals has a single cause.
    g_messageLock = 1;
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusNotHandled);
    g_messageLock = 0;
    tree.button->AllowMessages(false);
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusNotHandled);
    tree.button->AllowMessages(true);
    // The button does have a handler for m, so an empty output shows that both refusals came
    // before any of its statements ran.
    EXPECT_EQ(output.Text(), "");

    // A disabled object gets a sent or forced message but not an event.
    tree.button->SetFlagOn(kQVObjectFlagDisabled);
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusNotHandled);
    // Same message and same event origin as the call before; only the delivery differs, so it is
    // the forced delivery that gets past the disabled flag.
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Forced),
        kQVExecStatusNormal);
    // One "b" for two calls: the refused event wrote nothing and the forced one ran the handler
    // once.
    EXPECT_EQ(output.Text(), "b");
}

TEST(QVMessagePath, ParametersReachTheHandler)
{
    // The handler joins "!" to its parameter, so the mark shows both that the handler ran and what
    // value it was given.
    Tree tree("on m x\n  put x & \"!\"\nend m\n", "");
    Output output;
    EXPECT_EQ(tree.button->MessageWithValue(QVNAME("m"), QVSTR("hi")), kQVExecStatusNormal);
    EXPECT_EQ(output.Text(), "hi!");
    // The integer arrives as a value that "&" turns into decimal text, hence "65293!". Output
    // keeps earlier marks, so the next check expects both runs.
    EXPECT_EQ(tree.button->MessageWithInteger(QVNAME("m"), 65293), kQVExecStatusNormal);
    EXPECT_EQ(output.Text(), "hi!|65293!");
}

TEST(QVMessagePath, UnhandledErrorWithoutUserInterfaceWritesOneLine)
{
    Tree tree("on m\n  noSuchCommand\nend m\n", "");
    // The setting is global and is saved here, then put back once the first message has run, so
    // later tests see what they started with.
    uint8_t saved = g_noUserInterface;
    g_noUserInterface = 1;
    // Capturing has to start before the message is sent, because the report is written while
    // Message is still running.
    testing::internal::CaptureStderr();
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusError);
    std::string output = testing::internal::GetCapturedStderr();
    g_noUserInterface = saved;
    // The position line, then what failed: the error's number, the handler
    // and the long name of the object whose script holds it.
    EXPECT_EQ(output,
        "kestrovian: Script execution error at line 2, column 1 in button \"OK\"\n"
        "kestrovian:   error 573 in handler \"m\" of button \"OK\" of card id 1002 of stack "
        "\"Main\"\n");
    // Reporting the error also empties the list, so an error that was already written cannot turn
    // up again with a later one.
    EXPECT_EQ(QVExecutionErrors().GetCount(), 0u);

    // A "send" leaves the error to its sender: nothing is written.
    testing::internal::CaptureStderr();
    // The status is still an error; only the report is left out. The errors stay behind for the
    // sender, which is why the test clears the list itself at the end.
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Sent, QVMessageDelivery::Normal),
        kQVExecStatusError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    QVExecutionErrors().Clear();
}

// The command m inside the handler finds the same handler again, so each call goes one level
// deeper until the engine ends the run with an error status instead of using up the native stack.
TEST(QVMessagePath, EndlessRecursionStopsWithErrorTwo)
{
    Tree tree("on m\n  m\nend m\n", "");
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Sent, QVMessageDelivery::Normal),
        kQVExecStatusError);
    QVStringRef text = nullptr;
    // An assertion rather than an expectation, since the lines below read and release the text and
    // need it to exist. CopyText hands over a reference that the caller must release.
    ASSERT_TRUE(QVExecutionErrors().CopyText(&text));
    std::string errors = Text(text);
    QVValueRelease(text);
    // An entry reads as number, line, column, so this looks for error 2 with no position in the
    // script.
    EXPECT_NE(errors.find("2,0,0"), std::string::npos) << errors;
    QVExecutionErrors().Clear();
}

TEST(QVMessagePath, DefaultStackIsRestoredAfterTheMessage)
{
    Tree tree(Marking("b"), "");
    // A stack outside the tree, so it differs from the stack that owns the button and a default
    // left changed by the message would be noticed.
    auto* other = new QVStack;
    g_defaultStack.SetObject(other);
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusNormal);
    EXPECT_EQ(g_defaultStack.GetObject(), other);
    // The global reference is emptied before the stack is destroyed, so that it does not go on
    // naming an object that is gone.
    g_defaultStack.SetObject(nullptr);
    Destroy(other);
}

TEST(QVMessagePath, BehaviourRunsBeforeOwnAndAfterHandlers)
{
    Tree tree("on m\n  put \"own\"\n  pass m\nend m\n", Marking("card"));
    // The behaviour is not a member of Tree, so the test destroys it itself. That has to happen
    // before the Tree goes out of scope, as the card is the behaviour's parent.
    auto* behaviour = new TestControl;
    behaviour->SetParent(tree.card);
    behaviour->SetIdValue(1010);
    SetScript(behaviour,
        "before m\n  put \"before\"\n  pass m\nend m\n"
        "on m\n  put \"chain\"\n  pass m\nend m\n"
        "after m\n  put \"after\"\nend m\n");
    // The reference names the behaviour by id and stack name, and 1010 matches the id set above.
    // The next line then binds the object directly; it needs the parent script that this call sets
    // up, hence the assertion.
    ASSERT_TRUE(tree.button->SetBehaviorReference(1010, QVNAME("Main")));
    tree.button->GetBehaviorParentScript()->SetObject(behaviour);
    {
        Output output;
        EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                      QVMessageOrigin::Event, QVMessageDelivery::Normal),
            kQVExecStatusNormal);
        // The behaviour's "before" handler passes to the button's own, which passes to the
        // behaviour's "on" handler, which passes on in turn. The "after" handler has no "pass",
        // yet the card still gets the message: ending an "after" handler does not stop the climb.
        EXPECT_EQ(output.Text(), "before|own|chain|after|card");
    }
    Destroy(behaviour);
}

TEST(QVMessagePath, UnhandledPendingMessageRunsAsCommandWithoutParsingItsValue)
{
    // With no scripts anywhere on the path nothing can take "put", so Timer falls back to running
    // the name as a command with the parameter as its argument.
    Tree tree("", "");
    Output output;
    QVParameter parameter;
    parameter.SetValue(QVSTR("1 + 1"));
    EXPECT_EQ(tree.button->Timer(QVNAME("put"), &parameter), kQVExecStatusNormal);
    // Had the value been parsed as an expression, the mark would be "2"; the text arrives
    // unchanged.
    EXPECT_EQ(output.Text(), "1 + 1");

    // A handler that takes the message wins; a name that is no command word
    // runs nothing.
    Tree handled(Marking("h"), "");
    EXPECT_EQ(handled.button->Timer(QVNAME("m"), nullptr), kQVExecStatusNormal);
    // The name holds a space and a line break, so it is not a single command word. If it were run
    // as script text, "2" and "3" would show up in the output below.
    EXPECT_EQ(tree.button->Timer(QVNAME("put 2\nput 3"), nullptr), kQVExecStatusNotHandled);
    EXPECT_EQ(output.Text(), "1 + 1|h");
}

TEST(QVMessagePath, EvaluatingExpressionsInAnObject)
{
    Tree tree("", "");
    struct Case {
        const char* text;
        const char* value;
        uint32_t status;
    } cases[] = {
        { "1 + 2", "3", kQVExecStatusNormal },
        { "\"a\" & \"b\"", "ab", kQVExecStatusNormal },
        { "1 +", "Error parsing expression\n", kQVExecStatusError },
    };
    for (const Case& test : cases) {
        // Each case gets its own context, so the error status of one expression cannot be read as
        // the result of another.
        QVExecContext context(tree.button, nullptr, nullptr);
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(test.text, &text));
        QVValueRef value = nullptr;
        // The value is filled in on failure as well: for "1 +" it holds the message text while the
        // context's status tells that it is an error. The caller therefore releases it in either
        // case.
        tree.button->EvaluateExpression(context, text, value);
        QVValueRelease(text);
        EXPECT_EQ(Text(value), test.value) << test.text;
        EXPECT_EQ(context.GetStatus(), test.status) << test.text;
        QVValueRelease(value);
    }
    // Checked after the failing case too: evaluation must leave the script depth where it found
    // it, whichever way it ends.
    EXPECT_EQ(tree.button->GetScriptDepth(), 0);
    QVExecutionErrors().Clear();
}

TEST(QVMessagePath, ScriptTextRunsAsACommandHandler)
{
    Tree tree("", "");
    Output output;
    // The last argument chooses whether a failed run clears the execution errors. The two runs of
    // noSuchCommand below differ only in it: true leaves the list empty, false leaves the errors
    // for the caller, here the test, to clear.
    EXPECT_TRUE(tree.button->ExecuteScriptText(QVSTR("put \"done\""), nullptr, true));
    EXPECT_EQ(output.Text(), "done");
    // Text that does not parse runs nothing and reports nothing.
    EXPECT_FALSE(tree.button->ExecuteScriptText(QVSTR("put (1"), nullptr, true));
    EXPECT_EQ(QVParseErrors().GetCount(), 0u);
    // A failure clears the execution errors when asked.
    EXPECT_FALSE(tree.button->ExecuteScriptText(QVSTR("noSuchCommand"), nullptr, true));
    EXPECT_EQ(QVExecutionErrors().GetCount(), 0u);
    EXPECT_FALSE(tree.button->ExecuteScriptText(QVSTR("noSuchCommand"), nullptr, false));
    EXPECT_NE(QVExecutionErrors().GetCount(), 0u);
    QVExecutionErrors().Clear();
}

TEST(QVMessagePath, WrappedScriptBindsItsParametersAndRestoresWhatItChanged)
{
    Tree tree("", "");
    Output output;
    QVParameter first;
    QVParameter second;
    first.SetValue(QVSTR("x"));
    second.SetValue(QVSTR("y"));
    // The parameters form a linked list that is matched to the names by position, so pOne gets "x"
    // and pTwo gets "y". Both live on this function's stack and serve all three runs.
    first.SetNext(&second);
    bool locked = g_properties.lock_error_dialogs;
    // Starts from a known false, so that a run which locks the dialogs and fails to undo it would
    // be seen by the check in the loop.
    g_properties.lock_error_dialogs = false;
    // Whatever the run does around the handler is undone when it ends.
    const uint8_t flag_sets[] = { kQVWrappedRunPlain, kQVWrappedRunLockErrorDialogs,
        kQVWrappedRunLockErrorDialogs | kQVWrappedRunUsesScript };
    for (uint8_t flags : flag_sets) {
        QVWrappedScript script;
        script.parameter_names = "pOne,pTwo";
        script.body = QVSTR("put pOne & pTwo");
        script.arguments = &first;
        script.flags = flags;
        // The result is optional: a status when the handler ran, nullopt when the text did not
        // compile and there was nothing to run.
        EXPECT_EQ(QVObjectRunWrappedScript(*tree.button, script), kQVExecStatusNormal);
        EXPECT_FALSE(g_properties.lock_error_dialogs);
        EXPECT_EQ(tree.button->GetScriptDepth(), 0);
    }
    EXPECT_EQ(output.Text(), "xy|xy|xy");

    // A handler of another name answers from its "return"; text that does not
    // compile runs nothing and leaves no parse error.
    QVWrappedScript eval;
    eval.handler_name = "eval";
    eval.body = QVSTR("return 6 * 7");
    EXPECT_EQ(QVObjectRunWrappedScript(*tree.button, eval), kQVExecStatusNormal);
    // The returned value is read from the engine's result variable, not from the call, whose own
    // result is only the status. 6 * 7 gives "42".
    EXPECT_EQ(Text(QVExecResultVariable()->GetValueRef()), "42");
    eval.body = QVSTR("return (6");
    EXPECT_EQ(QVObjectRunWrappedScript(*tree.button, eval), std::nullopt);
    EXPECT_EQ(QVParseErrors().GetCount(), 0u);
    g_properties.lock_error_dialogs = locked;
}

TEST(QVMessagePath, BrokenScriptReportsOnceAndThenActsAsNoHandler)
{
    // Only the button's script is broken. The card supplies both a handler for the parse report
    // and one for m, so the output shows the report and the continued climb in order.
    Tree tree("on m\n  put (1\nend m\n",
        "on scriptParsingError pErrors\n  put \"parse error\"\nend scriptParsingError\n"
        "on m\n  put \"card\"\nend m\n");
    Output output;
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusNormal);
    // The first message makes the button's script parse and fail; "scriptParsingError" reaches the
    // card, and then m itself goes on to the card as though the button had no handler.
    EXPECT_EQ(output.Text(), "parse error|card");
    // This bit remembers the failed parse. The second message adds just another "card", with no
    // second report, because the same text is not reported again.
    EXPECT_NE(tree.button->GetHandlerBits() & kQVHandlerBitParseFailed, 0);
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusNormal);
    EXPECT_EQ(output.Text(), "parse error|card|card");

    // A new script is parsed again.
    SetScript(tree.button, "on m\n  put \"fixed\"\nend m\n");
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusNormal);
    EXPECT_EQ(output.Text(), "parse error|card|card|fixed");
}

TEST(QVMessagePath, HandlerBitsFollowTheScript)
{
    Tree tree("on idle\nend idle\nbefore mouseWithin\nend mouseWithin\n"
              "private command openControl\nend openControl\n",
        "");
    // The bits come from parsing, and no message is sent here that would cause it, so the script
    // is parsed explicitly.
    ASSERT_TRUE(tree.button->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::IfNeeded));
    // An exact comparison: "on" and "before" handlers both set their bit, while the private
    // openControl adds none, and any extra bit would fail the test.
    EXPECT_EQ(tree.button->GetHandlerBits(), kQVHandlerBitIdle | kQVHandlerBitMouseWithin);
}

TEST(QVMessagePath, UnhandledErrorWithUserInterfaceQueuesErrorDialog)
{
    Tree tree("on m\n  noSuchCommand\nend m\n", "");
    ScopedScreen screen(10.0);
    uint8_t saved = g_noUserInterface;
    g_noUserInterface = 0;
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusError);
    g_noUserInterface = saved;
    // A reference to the live list, not a copy, so the count taken after the wait below shows what
    // has become of the queue.
    const QVPendingMessageList& pending = screen->GetPendingMessages();
    ASSERT_EQ(pending.GetCount(), 1u);
    EXPECT_TRUE(QVNameIsEqualToCaseless(pending[0].name, QVNAME("errorDialog")));
    EXPECT_EQ(pending[0].object.GetObject(), tree.button);
    ASSERT_NE(pending[0].parameters, nullptr);
    std::string errors = Text(pending[0].parameters->GetValueRef());
    // The errors travel as text in the message's first parameter. By the time it is queued, the
    // error list and the error object are already empty, as the next checks show, so this text is
    // what the handler has to go by.
    EXPECT_NE(errors.find("353,0,0"), std::string::npos) << errors;
    EXPECT_EQ(QVExecutionErrors().GetCount(), 0u);
    EXPECT_EQ(QVErrorObject.GetObject(), nullptr);

    // The queued "errorDialog" fails in its turn: that is not reported again.
    SetScript(tree.card, "on errorDialog\n  noSuchCommand\nend errorDialog\n");
    g_noUserInterface = 0;
    // The wait dispatches the queued message, which climbs from the button to the card and fails
    // there. A report of that failure would queue another "errorDialog", so an empty queue
    // afterwards shows that the chain ends.
    screen->Wait(1.0, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    g_noUserInterface = saved;
    EXPECT_EQ(pending.GetCount(), 0u);
    EXPECT_EQ(QVExecutionErrors().GetCount(), 0u);
}

TEST(QVMessagePath, IdleReachesOnlyOpenObjectsAtTheIdleRate)
{
    Tree tree("on idle\n  put \"idle\"\nend idle\n", "");
    ScopedScreen screen(50.0);
    Output output;

    // A closed object's script queues no "idle"; an open one's does.
    ASSERT_TRUE(tree.button->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::IfNeeded));
    EXPECT_EQ(screen->GetPendingMessages().GetCount(), 0u);
    tree.button->Open();
    // The script text has not changed since the first parse, so IfNeeded would have no reason to
    // parse again; Always forces the parse that queues "idle" now that the object is open.
    ASSERT_TRUE(tree.button->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::Always));
    ASSERT_EQ(screen->GetPendingMessages().GetCount(), 1u);
    // The screen's clock starts at 50.0, and the first "idle" is due one interval of 0.2 seconds
    // later.
    EXPECT_NEAR(screen->GetPendingMessages()[0].due_time, 50.2, 1e-9);

    // 200 milliseconds apart by default.
    screen->Wait(0.5, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    // The wait runs from 50.0 to 50.5. "idle" falls due at 50.2 and 50.4, and the next one at 50.6
    // lies beyond the end, which makes two marks.
    EXPECT_EQ(output.Text(), "idle|idle");
    // Closing the button must end the repetition: the next half second would otherwise have room
    // for more marks.
    tree.button->Close();
    screen->Wait(0.5, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    EXPECT_EQ(output.Text(), "idle|idle");
}

namespace {

// Reports the abort key as pressed on every poll, so any check that asks this screen ends the run.
class AbortingScreen : public QVScreen {
public:
    bool PollAbortKey() override { return true; }
};

} // namespace

TEST(QVMessagePath, AbortKeyTurnsTheMessageIntoAnError)
{
    Tree tree(Marking("b"), "");
    ScopedScreen screen(0.0, new AbortingScreen);
    Output output;
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Sent, QVMessageDelivery::Normal),
        kQVExecStatusError);
    // No mark was written, so the abort came before the handler's "put" could run, and the error
    // object names the button the message was sent to.
    EXPECT_EQ(output.Text(), "");
    EXPECT_EQ(QVErrorObject.GetObject(), tree.button);
    QVExecutionErrors().Clear();
}

// A headless screen's poll stops the checks from asking it, and no other:
// a screen made after it, or one that was current before it, still ends a
// run with its abort key, and each screen that goes stops being counted.
TEST(QVMessagePath, EveryScreenThatPollsIsAskedForTheAbortKey)
{
    // Compared with this starting value rather than with zero, so the test does not depend on
    // which screens are already counted.
    uint32_t polling = g_abortPollingScreens;
    {
        ScopedScreen aborting(0.0, new AbortingScreen);
        EXPECT_TRUE(QVExecCheckAbortKey());
        {
            ScopedScreen headless(0.0, new QVScreen);
            // The first call polls the headless screen and learns that it has no abort key to
            // offer; the second must give the same answer once that screen is no longer asked. The
            // aborting screen outside is alive but not current, so it does not count here.
            EXPECT_FALSE(QVExecCheckAbortKey());
            EXPECT_FALSE(QVExecCheckAbortKey());
            ScopedScreen later(0.0, new AbortingScreen);
            EXPECT_TRUE(QVExecCheckAbortKey());
        }
        // Both inner screens are gone and the outer one is current again; the headless screen's
        // dropping out must not have switched off polling for it.
        EXPECT_TRUE(QVExecCheckAbortKey());
    }
    EXPECT_EQ(g_abortPollingScreens, polling);
    {
        ScopedScreen headless(0.0, new QVScreen);
        EXPECT_FALSE(QVExecCheckAbortKey());
        // The headless screen still exists here, so it was its poll that took it out of the count.
        // The check after the scope shows that destroying it does not subtract it a second time.
        EXPECT_EQ(g_abortPollingScreens, polling);
    }
    EXPECT_EQ(g_abortPollingScreens, polling);
}

// An empty handler that would answer at the message's start, the stack's
// past a card with nothing to run or the object's own, does not keep the
// abort key from ending the message first.
TEST(QVMessagePath, AbortKeyEndsAMessageAnEmptyHandlerWouldAnswer)
{
    Tree tree("", "", "on m\nend m\n");
    tree.stack->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::Always);
    // The same message without an aborting screen is answered normally by the stack's empty
    // handler. This has to run before the screen below is made, and it shows that the later errors
    // come from the abort key alone.
    EXPECT_EQ(tree.card->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Sent, QVMessageDelivery::Normal),
        kQVExecStatusNormal);
    ScopedScreen screen(0.0, new AbortingScreen);
    // The list needs one element type, hence the casts to the common base. Starting at the card
    // covers a climb to the handler, starting at the stack covers the object's own handler.
    for (QVObject* start : { static_cast<QVObject*>(tree.card), static_cast<QVObject*>(tree.stack) }) {
        EXPECT_EQ(start->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                      QVMessageOrigin::Sent, QVMessageDelivery::Normal),
            kQVExecStatusError);
        EXPECT_EQ(QVErrorObject.GetObject(), start);
        QVExecutionErrors().Clear();
    }
}

namespace {

// The execution errors as lines, then cleared.
std::vector<std::string> TakeExecutionErrorLines()
{
    QVStringRef text = nullptr;
    std::vector<std::string> lines;
    // No text means no lines, so callers assert that the result is not empty before they use
    // back().
    if (!QVExecutionErrors().CopyText(&text)) return lines;
    std::string all = Text(text);
    QVValueRelease(text);
    QVExecutionErrors().Clear();
    size_t start = 0;
    // With "<=" an empty last piece is kept: "a\n" gives "a" and "", while "a\nb" gives "a" and
    // "b". The loop ends because start is set to one past the end of the text after the last
    // piece.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Gives an empty string if the object has no such name; otherwise copies the text and releases the
// reference it was handed.
std::string LongIdOf(const QVObject& object)
{
    QVStringRef long_id = nullptr;
    if (!object.GetNameProperty(kQVNameFormLongId, 0, long_id)) return "";
    std::string text = Text(long_id);
    QVValueRelease(long_id);
    return text;
}

} // namespace

// A failed handler closes its errors with 353 and the long id of the object
// whose script holds it: the object's own, or the behaviour's. No handler
// carries a line mark, so 728 never stands in for it.
TEST(QVMessagePath, FailedHandlerNamesTheObjectWhoseScriptFailed)
{
    Tree tree("on m\n  noSuchCommand\nend m\n", "");
    ASSERT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Sent, QVMessageDelivery::Normal),
        kQVExecStatusError);
    std::vector<std::string> lines = TakeExecutionErrorLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "353,0,0," + LongIdOf(*tree.button));
    // rfind with position 0 can match only at the start of the line, so this tests the error
    // number and not digits further along.
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind("728,", 0), 0u) << line;

    auto* behaviour = new TestControl;
    behaviour->SetParent(tree.card);
    behaviour->SetIdValue(1010);
    behaviour->SetNameFromCString("Shared");
    SetScript(behaviour, "on m\n  noSuchCommand\nend m\n");
    // The button's own failing handler is removed, so the error can come only from the behaviour,
    // although the message is still sent to the button.
    SetScript(tree.button, "");
    ASSERT_TRUE(tree.button->SetBehaviorReference(1010, QVNAME("Main")));
    tree.button->GetBehaviorParentScript()->SetObject(behaviour);
    EXPECT_EQ(tree.button->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Sent, QVMessageDelivery::Normal),
        kQVExecStatusError);
    lines = TakeExecutionErrorLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "353,0,0," + LongIdOf(*behaviour));
    Destroy(behaviour);
}

// A "traceError" silences the errors of the rest of its run; the reset
// after a top-level run lets them be recorded again, while the debugger's
// nested reset leaves them silenced.
TEST(QVUtilExecState, TopLevelResetEndsTheDebuggersSilence)
{
    QVExecContext context;
    EXPECT_TRUE(QVDebuggerBreakOnError(context, 1, 1, 241));
    // Taken after the break, so whatever the break itself may have recorded is already in the
    // count and only the AddAt calls below can change it.
    uint32_t count = QVExecutionErrors().GetCount();
    QVExecutionErrors().AddAt(241, 1, 1);
    EXPECT_EQ(QVExecutionErrors().GetCount(), count);

    QVUtilExecStateReset(false);
    QVExecutionErrors().AddAt(241, 1, 1);
    EXPECT_EQ(QVExecutionErrors().GetCount(), count);

    // From here errors are recorded again, so the same AddAt that was ignored twice now raises the
    // count by one. The silence is global state, so this reset also keeps it from reaching other
    // tests.
    QVUtilExecStateReset(true);
    QVExecutionErrors().AddAt(241, 1, 1);
    EXPECT_EQ(QVExecutionErrors().GetCount(), count + 1);
    QVExecutionErrors().Clear();
}
