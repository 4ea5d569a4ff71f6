// The message commands on real scripts: send and call with their message
// text, dispatch and its outcome in "it", sending in a time on the test
// clock, the front and back scripts, the stacks in use, quit and the locks.

#include "MessageTestSupport.h"

#include "QVParameter.h"
#include "QVScriptHandlerList.h"

#include <gtest/gtest.h>

#include <string>

using namespace message_test;

// Runs one send per case from the button; the card's foo catches it and prints both parameters in
// brackets, so the output shows where the text was cut and what each piece evaluated to. A
// parameter that did not arrive prints as [] too, which is why "foo" alone gives [][].
TEST(QVMessageCommands, SendSplitsTheMessageTextIntoParameters)
{
    // The send text is script source, so its quotes and operators are worked out by the script
    // first. The case with quote builds the message text foo "x,y",3 and only then is that text
    // split, giving x,y and 3.
    struct Case {
        const char* send;
        const char* output;
    } cases[] = {
        { "send \"foo 1,2\"", "[1][2]" },
        // The piece after the comma keeps its space and still evaluates.
        { "send \"foo 1, 2\"", "[1][2]" },
        // A piece that is no expression arrives as its literal text.
        { "send \"foo a b\"", "[a b][]" },
        // A comma inside quotes does not separate.
        { "send \"foo \" & quote & \"x,y\" & quote & \",3\"", "[x,y][3]" },
        // A trailing space sends one empty parameter.
        { "send \"foo \"", "[][]" },
        { "send \"foo\"", "[][]" },
        // The sender's variables can be named.
        { "put 41 + 1 into tValue\n  send \"foo tValue\"", "[42][]" },
    };
    for (const Case& test : cases) {
        // The first script goes to the button and the second to the card. The button has no foo of
        // its own, so a send without a target has to travel up to the card to print anything.
        MessageTree tree(std::string("on runIt\n  ") + test.send + "\nend runIt\n",
            "on foo a, b\n  put \"[\" & a & \"][\" & b & \"]\"\nend foo\n");
        // Collects what put writes while the scripts run, with a bar between one put and the next.
        // A new one for each case keeps the output of earlier cases out of the comparison.
        MessageOutput output;
        EXPECT_EQ(tree.Send("runIt"), kQVExecStatusNormal) << test.send << ExecutionErrors();
        EXPECT_EQ(output.Text(), test.output) << test.send;
    }
}

// Covers send with a target and call without one. Both find the button's foo first, and its pass
// hands the message on to the card's foo.
TEST(QVMessageCommands, SendAndCallReachTheTargetsMessagePath)
{
    MessageTree tree("on runIt\n  send \"foo\" to me\n  call \"foo\"\nend runIt\n"
                     "on foo\n  put \"button\"\n  pass foo\nend foo\n",
        "on foo\n  put \"card\"\nend foo\n");
    MessageOutput output;
    EXPECT_EQ(tree.Send("runIt"), kQVExecStatusNormal) << ExecutionErrors();
    // Two pieces come from the send and two from the call. If either stopped at the button, its
    // "card" would be absent.
    EXPECT_EQ(output.Text(), "button|card|button|card");
}

// The card's compute gets 20 and returns 20 + 22 = 42. The button's runIt has no return of its
// own, so the value that compute left in the result is still there when runIt ends.
TEST(QVMessageCommands, SentHandlersReturnThroughTheResult)
{
    MessageTree tree("on runIt\n  send \"compute 20\"\nend runIt\n",
        "on compute x\n  return x + 22\nend compute\n");
    EXPECT_EQ(tree.button->Message(QVNAME("runIt"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Sent, QVMessageDelivery::Normal),
        kQVExecStatusNormal)
        << ExecutionErrors();
    EXPECT_EQ(ResultText(), "42");
}

// Here the sent text is a statement to execute, not a message name with parameters. The text in
// broken lacks its closing bracket, but it sits inside a string, so the button's script itself
// still parses and the failure comes only when the send runs.
TEST(QVMessageCommands, SendScriptRunsTheTextInTheTarget)
{
    MessageTree tree("on runIt\n  send script \"put 1 + 2\" to me\nend runIt\n"
                     "on broken\n  send script \"put (\" to me\nend broken\n");
    MessageOutput output;
    EXPECT_EQ(tree.Send("runIt"), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(output.Text(), "3");
    // Stderr is captured so that an expected error does not clutter the test log. googletest
    // allows one stderr capture at a time, so GetCapturedStderr has to follow before another
    // begins, even though its text is dropped here.
    testing::internal::CaptureStderr();
    EXPECT_EQ(tree.Send("broken"), kQVExecStatusError);
    testing::internal::GetCapturedStderr();
}

TEST(QVMessageCommands, UnhandledMessageRunsAsACommandWithItsValues)
{
    // A message nobody handles runs as the command of that name; its
    // parameters arrive as values, so text inside them never runs.
    MessageTree tree("on runIt\n  send \"put 5\"\n  put \"1\" & return & \"put 666\" into tData\n"
                     "  send \"put tData\"\nend runIt\n");
    MessageOutput output;
    EXPECT_EQ(tree.Send("runIt"), kQVExecStatusNormal) << ExecutionErrors();
    // The last two pieces are one put: tData holds two lines, and the line break between them
    // shows as a bar. Had the second line run as a statement, the output would end in a bare 666
    // without the word put.
    EXPECT_EQ(output.Text(), "5|1|put 666");
}

TEST(QVMessageCommands, PrivateHandlerAndFailuresThrow529)
{
    // The first case fails because foo is private, although the send comes from the same object
    // and the handler would have worked. In the other two foo is found but fails inside, and the
    // sender reports the same error.
    struct Case {
        const char* button;
        const char* errors;
    } cases[] = {
        { "on runIt\n  send \"foo\" to me\nend runIt\nprivate command foo\n  put 1\nend foo\n",
            "529,2,1,foo" },
        { "on runIt\n  send \"foo\"\nend runIt\non foo\n  noSuchCommand\nend foo\n",
            "529,2,1,foo" },
        { "on runIt\n  call \"foo\"\nend runIt\non foo\n  noSuchCommand\nend foo\n",
            "529,2,1,foo" },
    };
    for (const Case& test : cases) {
        MessageTree tree(test.button);
        MessageOutput output;
        // Sent as by a script, so that the errors stay for the sender.
        EXPECT_EQ(tree.button->Message(QVNAME("runIt"), nullptr, QVMessageDefaults::Change,
                      QVMessageOrigin::Sent, QVMessageDelivery::Normal),
            kQVExecStatusError)
            << test.button;
        // Looks for the line anywhere in the list, since a handler that failed inside leaves its
        // own lines there as well.
        EXPECT_NE(ExecutionErrors().find(test.errors), std::string::npos)
            << test.button << ExecutionErrors();
        // Empty output shows that the private foo was refused before its put 1 could run.
        EXPECT_EQ(output.Text(), "") << test.button;
    }
    // The error line of the send follows the failing handler's lines.
    MessageTree tree(cases[1].button);
    // Calls the engine directly instead of through a script statement. With no statement running
    // there is no line or position to report, so the error carries 0,0 in their place.
    QVExecContext context(tree.button, nullptr, nullptr);
    QVEngineSendMessage(context, QVSTR("foo"), nullptr);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    std::string errors = ExecutionErrors();
    // Takes the text after the last bar, which is the newest error line. If there were no bar,
    // rfind would give npos, and npos + 1 wraps to 0, so the whole text would be compared.
    EXPECT_EQ(errors.substr(errors.rfind('|') + 1), "529,0,0,foo") << errors;
}

// Unlike send, dispatch does not run an unhandled message as a command and does not throw for it:
// the handler goes on and reads the outcome from it.
TEST(QVMessageCommands, DispatchReportsTheOutcomeInIt)
{
    struct Case {
        const char* dispatch;
        const char* output;
    } cases[] = {
        { "dispatch \"handledHere\"", "handled" },
        { "dispatch \"passedHere\"", "card passes|passed" },
        { "dispatch \"nobodyHere\"", "unhandled" },
        { "dispatch command \"handledHere\" to me", "handled" },
        // Function handlers only answer "dispatch function".
        { "dispatch \"twice\" with 2", "unhandled" },
        { "dispatch function \"twice\" with 21", "handled" },
        // A container parameter is passed by reference.
        { "put 1 into tCount\n  dispatch \"bump\" with tCount\n  put tCount", "2|handled" },
    };
    for (const Case& test : cases) {
        // The added put it makes the outcome the last piece of the output. Pieces before it come
        // from the handlers or the case's own statements: bump takes tCount by reference and
        // raises it from 1 to 2, hence 2|handled.
        MessageTree tree(std::string("on runIt\n  ") + test.dispatch + "\n  put it\nend runIt\n",
            "on handledHere\nend handledHere\n"
            "on passedHere\n  put \"card passes\"\n  pass passedHere\nend passedHere\n"
            "function twice x\n  return x * 2\nend twice\n"
            "on bump @x\n  add 1 to x\nend bump\n");
        MessageOutput output;
        EXPECT_EQ(tree.Send("runIt"), kQVExecStatusNormal) << test.dispatch << ExecutionErrors();
        EXPECT_EQ(output.Text(), test.output) << test.dispatch;
    }
}

// The lock holds back events but not messages that a script sends on purpose. The card's foo
// therefore prints three times although messages were locked on the first line of runIt.
TEST(QVMessageCommands, LockedMessagesStillLetSendCallAndDispatchDeliver)
{
    MessageTree tree("on runIt\n  lock messages\n  send \"foo\"\n  call \"foo\"\n"
                     "  dispatch \"foo\"\nend runIt\n",
        "on foo\n  put \"foo\"\nend foo\n");
    MessageOutput output;
    EXPECT_EQ(tree.Send("runIt"), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(output.Text(), "foo|foo|foo");
    // The lock is in force again afterwards, and an event delivers nothing.
    EXPECT_EQ(g_messageLock, 1);
    EXPECT_EQ(tree.Send("foo", tree.card), kQVExecStatusNotHandled);
    // The script never unlocks and the lock is a global that outlives it. Without this reset the
    // next tree.Send, which delivers as an event, would come back as not handled.
    g_messageLock = 0;

    SetObjectScript(tree.button, "on runIt\n  lock messages\n  lock messages\n  unlock messages\nend runIt\n");
    EXPECT_EQ(tree.Send("runIt"), kQVExecStatusNormal);
    EXPECT_EQ(g_messageLock, 0) << "one unlock undoes any number of locks";

    // Locking error dialogs remembers the object whose script locked them.
    SetObjectScript(tree.button, "on runIt\n  lock error dialogs\nend runIt\n"
                                 "on again\n  unlock the error dialogs\nend again\n");
    // The two handlers run as separate messages, so this also shows that the remembered object
    // outlasts the handler that set it, until a script unlocks the dialogs.
    EXPECT_EQ(tree.Send("runIt"), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(QVEngineGetErrorDialogObject(), tree.button);
    EXPECT_EQ(tree.Send("again"), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(QVEngineGetErrorDialogObject(), nullptr);
}

// Follows a delayed message from being queued, through its delivery by a waiting screen, to its
// removal by id. Due times are in seconds on the test clock, so nothing here depends on real time.
TEST(QVMessageCommands, SendInTimeQueuesOnTheScreenAndCancelRemoves)
{
    MessageTree tree("on runIt\n  put 7 into tValue\n  send \"foo tValue\" to me in 10 ticks\n"
                     "  put 8 into tValue\nend runIt\n"
                     "on later\n  send \"foo 1\" to me in 500 milliseconds\nend later\n"
                     "on drop pId\n  cancel pId\n  cancel 0\nend drop\n"
                     "on foo x\n  put \"foo\" && x\nend foo\n");
    MessageOutput output;
    ASSERT_EQ(tree.Send("runIt"), kQVExecStatusNormal) << ExecutionErrors();
    // A reference to the screen's own list, not a copy, so the later counts follow messages as
    // they are delivered or cancelled.
    const QVPendingMessageList& pending = QVScreenGet()->GetPendingMessages();
    ASSERT_EQ(pending.GetCount(), 1u);
    uint32_t id = QVScreenGet()->GetLastMessageId();
    EXPECT_EQ(ResultText(), std::to_string(id))
        << "the id goes into the result";
    // The clock stands at 100 seconds and a tick is a sixtieth of a second, so 10 ticks come due
    // at about 100.1667. The comparison allows a tiny difference because the sum is in floating
    // point.
    EXPECT_NEAR(pending[0].due_time, 100.0 + 10.0 / 60.0, 1e-9);
    EXPECT_EQ(pending[0].object.GetObject(), tree.button);

    // Due after a sixth of a second, with the value the parameter had when
    // it was queued.
    QVScreenGet()->Wait(1.0, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    // The output is foo 7 and not foo 8: tValue was evaluated when the message was queued, before
    // runIt changed it to 8.
    EXPECT_EQ(output.Text(), "foo 7");
    EXPECT_EQ(pending.GetCount(), 0u);

    ASSERT_EQ(tree.Send("later"), kQVExecStatusNormal) << ExecutionErrors();
    ASSERT_EQ(pending.GetCount(), 1u);
    EXPECT_NEAR(pending[0].due_time, QVScreenGetCurrentTime() + 0.5, 1e-9);
    QVParameter argument;
    // The id of the newest queued message is handed to drop as a number. After cancelling it, drop
    // also cancels 0, an id that stands for no queued message, and the normal status shows that
    // this is no error.
    argument.SetReal(QVScreenGet()->GetLastMessageId());
    EXPECT_EQ(tree.button->Message(QVNAME("drop"), &argument, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusNormal)
        << ExecutionErrors();
    EXPECT_EQ(pending.GetCount(), 0u);
}

// Front scripts see a message before its target does, and back scripts after the target's owners.
// Each handler prints its name and passes, so the output is the path itself.
TEST(QVMessageCommands, FrontAndBackScriptsSeeMessagesInOrder)
{
    MessageTree tree("on m\n  put \"button\"\n  pass m\nend m\n", "",
        "on m\n  put \"stack\"\n  pass m\nend m\n");
    // These controls are made by hand and only given the card as parent, so the test has to
    // destroy them itself. The parent and the ids are what the script lists later print.
    TestControl* front = new TestControl;
    TestControl* back = new TestControl;
    front->SetParent(tree.card);
    front->SetNameFromCString("Front");
    front->SetIdValue(1010);
    back->SetParent(tree.card);
    back->SetNameFromCString("Back");
    back->SetIdValue(1011);
    SetObjectScript(front, "on m\n  put \"front\"\n  pass m\nend m\n"
                           "on enter\n  insert script of me into front\nend enter\n");
    SetObjectScript(back, "on m\n  put \"back\"\n  pass m\nend m\n"
                          "on enter\n  insert the script of me into back\nend enter\n");
    {
        MessageOutput output;
        // Once the front script is in, it takes "enter" itself: the back
        // script goes in first.
        EXPECT_EQ(tree.Send("enter", back), kQVExecStatusNormal) << ExecutionErrors();
        EXPECT_EQ(tree.Send("enter", front), kQVExecStatusNormal) << ExecutionErrors();
        EXPECT_EQ(tree.Send("enter", front), kQVExecStatusNormal) << ExecutionErrors();
        // The result is a pass, not handled, because the last handler on the path passes as well.
        // The card has no script and so adds nothing between button and stack.
        EXPECT_EQ(tree.Send("m"), kQVExecStatusPass);
        EXPECT_EQ(output.Text(), "front|button|stack|back");
    }
    QVExecContext context(tree.button, nullptr, nullptr);
    QVStringRef list = nullptr;
    ASSERT_TRUE(QVEngineGetFrontScripts(context, list));
    EXPECT_EQ(TextOf(list), "button id 1010 of card id 1002 of stack \"Main\"")
        << "inserting twice leaves one entry";

    // The button was never inserted as a back script, so the second statement finds nothing to
    // remove. It raises no error and leaves the other entry in place.
    SetObjectScript(tree.button, "on clearLists\n  remove all scripts from front\n"
                                 "  remove script of me from back\nend clearLists\n");
    EXPECT_EQ(tree.Send("clearLists"), kQVExecStatusNormal) << ExecutionErrors();
    ASSERT_TRUE(QVEngineGetFrontScripts(context, list));
    EXPECT_EQ(TextOf(list), "");
    ASSERT_TRUE(QVEngineGetBackScripts(context, list));
    EXPECT_EQ(TextOf(list), "button id 1011 of card id 1002 of stack \"Main\"");

    // A front script that handles the message keeps it from the target.
    SetObjectScript(front, "on m\n  put \"front only\"\nend m\n");
    // The front list was emptied above, so the control must go in again. Its new script does not
    // pass, so the send now ends as handled and the button prints nothing.
    QVEngineInsertScript(context, front, true);
    {
        MessageOutput output;
        EXPECT_EQ(tree.Send("m"), kQVExecStatusNormal);
        EXPECT_EQ(output.Text(), "front only");
    }
    // A script that does not parse is refused.
    SetObjectScript(back, "on m\n  put (\nend m\n");
    QVEngineInsertScript(context, back, true);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    EXPECT_EQ(ExecutionErrors(), "265,0,0");
    // Both controls are still in the script lists at this point, so the lists are torn down before
    // the objects they refer to are destroyed.
    QVMessageListsFinalize();
    Destroy(front);
    Destroy(back);
}

// A stack in use gets messages that the target and its owners left unhandled. It is told with
// libraryStack when it comes into use and with releaseStack when it is dropped.
TEST(QVMessageCommands, StacksInUseAreSearchedAfterTheOwners)
{
    MessageTree tree("on dropTools\n  stop using \"tools\"\nend dropTools\n"
                     "on missing\n  start using \"Nowhere\"\nend missing\n"
                     "on notAStack\n  start using me\nend notAStack\n");
    QVStack* library = new QVStack;
    library->SetParent(tree.dispatcher);
    library->SetNameFromCString("Tools");
    SetObjectScript(library, "on enlist\n  start using me\nend enlist\n"
                             "on libraryStack\n  put \"started\"\nend libraryStack\n"
                             "on releaseStack\n  put \"released\"\nend releaseStack\n"
                             "on libraryCall\n  put \"library\"\nend libraryCall\n");
    MessageOutput output;
    EXPECT_EQ(tree.Send("enlist", library), kQVExecStatusNormal) << ExecutionErrors();
    QVExecContext context(tree.button, nullptr, nullptr);
    // The main stack has no libraryStack handler, so its message travels on to Tools, which is
    // already in use and prints started a second time.
    QVEngineStartUsingStack(context, tree.stack);
    EXPECT_EQ(tree.Send("enlist", library), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(QVEngineGetStacksInUseCount(), 2u) << "starting twice keeps one entry";
    QVStringRef names = nullptr;
    ASSERT_TRUE(QVEngineGetStacksInUse(context, names));
    // Tools went in first, yet it is listed before Main: starting it again moved its one entry to
    // the newest place.
    EXPECT_EQ(TextOf(names), "Tools|Main") << "newest first";

    EXPECT_EQ(tree.Send("libraryCall"), kQVExecStatusNormal);
    // The script says tools while the stack is named Tools, so the match ignores case.
    EXPECT_EQ(tree.Send("dropTools"), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(tree.Send("libraryCall"), kQVExecStatusNotHandled);
    // The main stack's own "libraryStack" reaches the stack already in use.
    EXPECT_EQ(output.Text(), "started|started|started|library|released");

    struct Case {
        const char* message;
        const char* error;
    } failures[] = {
        { "missing", "568,5,1,Nowhere" },
        { "notAStack", "568,8,1" },
    };
    for (const Case& test : failures) {
        // Errors pile up across messages, so they are cleared first; the first line then belongs
        // to this case.
        QVExecutionErrors().Clear();
        EXPECT_EQ(tree.button->Message(QVNAME(test.message), nullptr, QVMessageDefaults::Change,
                      QVMessageOrigin::Sent, QVMessageDelivery::Normal),
            kQVExecStatusError);
        std::string errors = ExecutionErrors();
        // Keeps only the first error line. A stack that cannot be found is reported with its name,
        // while an object that is not a stack gives the same number without a detail.
        EXPECT_EQ(errors.substr(0, errors.find('|')), test.error) << test.message;
    }
    // Any stack the dispatcher knows can be started by name.
    QVStack* far = new QVStack;
    far->SetParent(tree.dispatcher);
    far->SetNameFromCString("Far");
    tree.dispatcher->AppendStack(far);
    QVEngineStartUsingStackByName(context, QVSTR("far"));
    // The newest stack has the highest index, the reverse of the order in the printed list.
    EXPECT_EQ(QVEngineGetStackInUse(QVEngineGetStacksInUseCount() - 1), far);
    tree.dispatcher->RemoveStack(far);
    Destroy(far);

    // A stack whose script does not compile is refused by name.
    SetObjectScript(library, "on enlist\n  put (\nend enlist\n");
    QVEngineStartUsingStackByName(context, QVSTR("Tools"));
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    QVMessageListsFinalize();
    Destroy(library);
}

// Handling shutDownRequest without passing it refuses the quit: runIt carries on and prints after.
// When the card passes it or has no handler, shutDown follows, the quit flag is set and the rest
// of runIt does not run.
TEST(QVMessageCommands, QuitAsksTheCurrentCardFirst)
{
    struct Case {
        const char* card;
        const char* output;
        uint32_t quit;
    } cases[] = {
        { "on shutDownRequest\n  put \"asked\"\nend shutDownRequest\n"
          "on shutDown\n  put \"down\"\nend shutDown\n",
            "asked", 0 },
        { "on shutDownRequest\n  put \"asked\"\n  pass shutDownRequest\nend shutDownRequest\n"
          "on shutDown\n  put \"down\"\nend shutDown\n",
            "asked|down", 1 },
        { "", "", 1 },
    };
    for (const Case& test : cases) {
        MessageTree tree("on runIt\n  quit 3\n  put \"after\"\nend runIt\n", test.card);
        MessageOutput output;
        // The exit code is a global that a completed quit sets to 3, so it is cleared to let a
        // refused quit show that it left the code alone.
        g_exitCode = 0;
        tree.Send("runIt");
        EXPECT_EQ(output.Text(), test.quit != 0 ? test.output : std::string(test.output) + "|after")
            << test.card;
        EXPECT_EQ(g_quitFlag, test.quit) << test.card;
        EXPECT_EQ(g_exitCode, test.quit != 0 ? 3 : 0) << test.card;
    }
}

// Only parses each statement and runs none, so the stacks, fonts and programs named need not
// exist. The refused forms mostly sit near an accepted one and lack a single part, such as from in
// the remove statement.
TEST(QVMessageCommands, StatementsParseTheirForms)
{
    struct Case {
        const char* statement;
        bool parses;
    } cases[] = {
        { "send \"a\" to me in 2 seconds", true },
        { "call \"a\" of me", true },
        { "send script \"put 1\" to me", true },
        { "send \"a\" to program \"b\" without reply", true },
        { "dispatch function \"f\" to me with 1, 2", true },
        { "dispatch \"f\" with", false },
        { "insert script of me into front", true },
        { "insert script of me into sideways", false },
        { "insert me into front", false },
        { "remove all scripts from back", true },
        { "remove script of me from front", true },
        { "remove script of me front", false },
        { "start using stack", false },
        { "start using \"Tools\"", true },
        { "library \"Tools\"", true },
        { "start session", true },
        { "start", false },
        { "stop editing", true },
        { "stop using font file \"x\"", true },
        { "lock error dialogs", true },
        { "unlock the messages", true },
        { "lock nothing", false },
        { "quit", true },
        { "cancel 3", true },
        { "breakpoint", true },
    };
    MessageTree tree("");
    for (const Case& test : cases) {
        std::string script = std::string("on runIt\n  ") + test.statement + "\nend runIt\n";
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(script.c_str(), &text));
        QVScriptHandlerList list;
        EXPECT_EQ(list.Parse(tree.button, text), test.parses) << test.statement << " " << ParseErrors();
        // The test created this string and owns a reference to it, so it gives it back once the
        // parse is over.
        QVValueRelease(text);
        // Refused statements leave parse errors behind; clearing them keeps a later failure
        // message from showing the errors of an earlier case.
        QVParseErrors().Clear();
    }
}

// Sending to another program parses and runs without an error, and the script learns from the
// result that it did not work. A malformed event code is different: short has five characters, so
// that send throws.
TEST(QVMessageCommands, ProgramMessagesAreNotSupported)
{
    MessageTree tree("on runIt\n  send \"a\" to program \"b\"\nend runIt\n"
                     "on withEvent\n  send \"a\" to program \"b\" with \"short\"\nend withEvent\n");
    EXPECT_EQ(tree.Send("runIt"), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(ResultText(), "not supported");
    // An event class and id must be eight characters.
    testing::internal::CaptureStderr();
    EXPECT_EQ(tree.Send("withEvent"), kQVExecStatusError);
    testing::internal::GetCapturedStderr();
}

// The do in runIt sees its x and prints 5 * 2 = 10. In inner, x is 1, but debugdo reads the x of
// runIt and prints 5 + 100 = 105; using its own variable it would print 101.
TEST(QVMessageCommands, DoRunsTextInTheHandlerAndDebugdoInItsCaller)
{
    MessageTree tree("on runIt\n  put 5 into x\n  do \"put x * 2\"\n  inner\nend runIt\n"
                     "on inner\n  put 1 into x\n  debugdo \"put x + 100\"\nend inner\n"
                     "on alone\n  debugdo \"put 1\"\nend alone\n"
                     "on browser\n  do \"put 1\" in browser\nend browser\n");
    MessageOutput output;
    EXPECT_EQ(tree.Send("runIt"), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(output.Text(), "10|105") << "debugdo sees the caller's variables";

    struct Case {
        const char* message;
        const char* first_error;
    } failures[] = {
        { "alone", "778,11,1" },
        { "browser", "702,0,0" },
    };
    for (const Case& test : failures) {
        QVExecutionErrors().Clear();
        QVExecContext context(tree.button, nullptr, nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(tree.button->Message(QVNAME(test.message), nullptr, QVMessageDefaults::Change,
                      QVMessageOrigin::Sent, QVMessageDelivery::Normal),
            kQVExecStatusError);
        testing::internal::GetCapturedStderr();
        std::string errors = ExecutionErrors();
        EXPECT_EQ(errors.substr(0, errors.find('|')), test.first_error) << test.message;
    }
}
