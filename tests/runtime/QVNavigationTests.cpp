// Going between cards and stacks and opening stack windows: the forms go,
// push, pop and the window-mode statements parse into, the drawer
// placement, and the headless window records a stack opens with, in a stack
// built in memory.

#include "EngineTestSupport.h"
#include "MessageTestSupport.h"

#include "QVStackNavigation.h"

#include "QVCardHistory.h"
#include "QVGroup.h"
#include "QVStackWindow.h"

#include "QVNodeFactories.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatement.h"
#include "QVStatementClasses.h"
#include "QVStatementIds.h"

#include "QVLayerServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using message_test::ExecutionErrors;
using message_test::MessageOutput;
using message_test::ParseErrors;
using message_test::ResultText;
using message_test::SetObjectScript;

// The statement's dump, or "error N" with the first parse error.
std::string ParseStatement(uint32_t id, const char* text)
{
    // The parse error list is global, so it is emptied first; an error left by an earlier parse
    // would otherwise be read below as this statement's own.
    QVParseErrors().Clear();
    QVStringRef source = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &source));
    QVScriptPoint point(nullptr, nullptr, source);
    QVTokenType type;
    // The keyword is taken off the source before Parse, because the id has already chosen the
    // statement class. For "go card 2", Parse starts at "card".
    EXPECT_EQ(point.NextToken(type), kQVParseNormal);
    std::unique_ptr<QVStatement> statement(QVStatementCreate(id));
    std::string result;
    if (statement->Parse(point) == kQVParseNormal) {
        statement->Dump(result);
    } else {
        std::string errors = ParseErrors();
        // The error text starts with its number and a comma, so cutting at the first comma leaves
        // "error 160". With no comma, find gives npos and the whole text is kept.
        result = "error " + errors.substr(0, errors.find(','));
    }
    QVValueRelease(source);
    QVParseErrors().Clear();
    return result;
}

// Makes a card and hands it to the stack. The parent is set before the card is appended, and the
// returned pointer is for looking at the card, not for deleting it.
QVCard* AddCard(QVStack& stack, uint32_t id, const char* name)
{
    auto* card = new QVCard;
    card->SetIdValue(id);
    card->SetNameFromCString(name);
    card->SetParent(&stack);
    stack.AppendCard(card);
    return card;
}

// Stack "x" with cards "one" (1002) and "two" (1003), open, and its
// substack "sub" with one card, closed.
struct NavigationTree {
    NavigationTree()
    {
        // A screen that already exists is used as it is. The flag records that this tree made one,
        // so that the destructor deletes no screen belonging to somebody else.
        if (g_screen == nullptr) {
            g_screen = QVScreenCreate();
            ownsScreen = true;
        }
        QVScreenSetTestClock(100.0);
        // The global dispatcher is swapped for the tree's own and put back by the destructor, so
        // trees must end in the reverse order of their creation.
        savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        dispatcher->AppendStack(stack);
        stack->SetNameFromCString("x");
        stack->SetIdValue(1);
        stack->SetRectValue({ 10, 20, 400, 300 });
        AddCard(*stack, 1002, "one");
        AddCard(*stack, 1003, "two");
        substack->SetNameFromCString("sub");
        substack->SetIdValue(2);
        substack->SetParent(stack);
        substack->SetRectValue({ 50, 60, 200, 100 });
        AddCard(*substack, 1004, "subcard");
        stack->AppendSubstack(substack);
        // Scripts find "this stack" and plain card references through the default stack, so it has
        // to be "x" before a handler runs.
        g_defaultStack = QVObjectHandle(stack);
        // The main stack is opened last, when its cards, rectangle and substack are in place. The
        // substack stays closed, so a test can see which statement opens it.
        stack->OpenInMode(stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0);
    }
    // Takes the tree down in dependency order: the stacks close while the screen and dispatcher
    // still exist, then the globals stop pointing at the tree, and the objects go last. The
    // substack and the cards get no Destroy of their own because they were appended to the stack.
    ~NavigationTree()
    {
        substack->Close();
        stack->Close();
        QVExecutionErrors().Clear();
        g_defaultStack.SetObject(nullptr);
        g_dispatcher = savedDispatcher;
        QVScreenClearTestClock();
        if (ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
        // The stack leaves the dispatcher's list before it is destroyed, so the dispatcher is not
        // left holding a dead stack when its own turn comes.
        dispatcher->RemoveStack(stack);
        Destroy(stack);
        Destroy(dispatcher);
    }
    NavigationTree(const NavigationTree&) = delete;
    NavigationTree& operator=(const NavigationTree&) = delete;

    // Runs the body as the stack's handler "m": what it put, joined with
    // "|", and "<failed>" when the handler failed.
    std::string Run(
        const std::string& body, screen_test::Windows windows = screen_test::Windows::None)
    {
        // The result is global and outlives a handler, so it is emptied here; a later "put the
        // result" then shows what this body caused.
        QVExecSetResultToCString("");
        MessageOutput output(windows);
        // The body becomes a whole handler: "go next" is stored as "on m", "go next", "end m" on
        // three lines. Each call replaces the script set by the one before.
        SetObjectScript(stack, "on m\n" + body + "\nend m\n");
        QVExecStatus status = stack->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Event, QVMessageDelivery::Normal);
        std::string text = output.Text();
        // The mark is added after whatever was put before the failure, so a body that puts "one"
        // and then fails gives "one<failed>".
        if (status != kQVExecStatusNormal) text += "<failed>";
        QVExecutionErrors().Clear();
        QVParseErrors().Clear();
        return text;
    }

    // These initialisers run before the constructor's body, which can therefore link the three
    // objects at once. The raw pointers are released through the destructor.
    QVDispatcher* dispatcher = new QVDispatcher;
    QVStack* stack = new QVStack;
    QVStack* substack = new QVStack;
    QVObject* savedDispatcher = nullptr;
    bool ownsScreen = false;
};

} // namespace

// In the dumps a reference by id carries 27 and one by number or name carries 28. Owners are
// printed from the outside in, so "card 1 of stack sub of stack x" lists "x" before "sub". A bare
// name or variable is taken as a stack, and "in a new window without dialog" leaves no trace in
// the dump.
TEST(QVNavigation, GoParsesEveryForm)
{
    struct Case {
        const char* text;
        const char* dump;
    } cases[] = {
        { "go next", "(go card 22)" },
        { "go to the next card", "(go card 22)" },
        { "go card 2", "(go card 28 2)" },
        { "go card id 1003", "(go card 27 1003)" },
        { "go to card \"two\" of stack \"x\"", "(go card 28 \"two\" stack 28 \"x\")" },
        { "go card 1 of stack \"sub\" of stack \"x\"",
            "(go card 28 1 stack 28 \"x\" stack 28 \"sub\")" },
        { "go marked card 1", "(go card 28 1 marked)" },
        { "go first card of background 1", "(go card 11 background 28 1)" },
        { "go back", "(go card 2)" },
        { "go back 3", "(go card 2 3)" },
        { "go forth", "(go card 3)" },
        { "go start", "(go card 1)" },
        { "go finish card", "(go card 4)" },
        { "go recent card", "(go card 9)" },
        { "go home", "(go stack 5)" },
        { "go help", "(go stack 7)" },
        { "go invisible stack \"sub\"", "(go invisible stack 28 \"sub\")" },
        { "go tVariable", "(go stack 28 tVariable)" },
        { "go \"sub\"", "(go stack 28 \"sub\")" },
        { "go card 2 as modal", "(go card 28 2 as 5)" },
        { "go next as 5", "(go card 22 as 5)" },
        { "go stack \"sub\" as palette", "(go stack 28 \"sub\" as 4)" },
        { "go card 1 in window \"x\"", "(go card 28 1 in window \"x\")" },
        { "go card 1 in this window", "(go card 28 1 in this window)" },
        { "go card 1 in a new window without dialog", "(go card 28 1)" },
        { "go", "error 160" },
        { "go to", "error 160" },
        { "go stack \"x\" of card 1", "error 152" },
        { "go card 1 card 2", "error 159" },
        { "go to cards", "error 159" },
        { "go next as 16", "error 161" },
        { "go next as sideways", "error 161" },
        { "go as modal", "error 156" },
        { "go of into", "error 156" },
        { "go widget 1", "error 150" },
        { "go card 1 in window", "error 157" },
        { "go back in", "error 567" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(ParseStatement(kQVStatementGo, test.text), test.dump) << test.text;
}

// The id in each row picks the statement class, since one table serves several keywords. Error 407
// covers both a missing target and an "in" followed by something that is no window or stack, while
// pop tells a missing "card" (281) from a wrong word after it (280).
TEST(QVNavigation, PushPopAndWindowModesParseTheirForms)
{
    struct Case {
        uint32_t id;
        const char* text;
        const char* dump;
    } cases[] = {
        { kQVStatementPush, "push card", "(push)" },
        { kQVStatementPush, "push recent card", "(push recent)" },
        { kQVStatementPush, "push card 2", "(push (chunk card 2))" },
        { kQVStatementPush, "push", "error 299" },
        { kQVStatementPop, "pop card", "(pop card)" },
        { kQVStatementPop, "pop", "error 281" },
        { kQVStatementPop, "pop 3", "error 281" },
        { kQVStatementPop, "pop card at tId", "error 280" },
        { kQVStatementModal, "modal stack \"sub\"", "(modal (chunk stack \"sub\"))" },
        { kQVStatementModal, "modal \"sub\" in this stack", "(modal (chunk of \"sub\") in this stack)" },
        { kQVStatementDrawer, "drawer \"d\" in window \"x\" at \"left\" aligned to \"top\"",
            "(drawer (chunk of \"d\") at \"left\" in window \"x\" aligned \"top\")" },
        { kQVStatementModal, "modal", "error 407" },
        { kQVStatementModal, "modal \"sub\" in nowhere", "error 407" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(ParseStatement(test.id, test.text), test.dump) << test.text;
}

// With no alignment text, the edge text is split at its comma, so "LEFT,Top" gives left and top
// whatever the case. An unknown edge becomes none, and a missing or unknown alignment becomes
// center.
TEST(QVNavigation, DrawerPlacementReadsEdgeAndAlignment)
{
    struct Case {
        const char* at;
        const char* aligned;
        uint32_t edge;
        uint32_t alignment;
    } cases[] = {
        { "bottom,right", nullptr, kQVDrawerEdgeBottom, kQVDrawerAlignRight },
        { "LEFT,Top", nullptr, kQVDrawerEdgeLeft, kQVDrawerAlignTop },
        { "top", "bottom", kQVDrawerEdgeTop, kQVDrawerAlignBottom },
        { "right", nullptr, kQVDrawerEdgeRight, kQVDrawerAlignCenter },
        { "sideways,nowhere", nullptr, kQVDrawerEdgeNone, kQVDrawerAlignCenter },
        // An alignment text keeps a comma in the edge text.
        { "bottom,right", "left", kQVDrawerEdgeNone, kQVDrawerAlignLeft },
        { nullptr, "center", kQVDrawerEdgeNone, kQVDrawerAlignCenter },
        { nullptr, nullptr, kQVDrawerEdgeNone, kQVDrawerAlignCenter },
    };
    for (const Case& test : cases) {
        QVStringRef at = nullptr;
        QVStringRef aligned = nullptr;
        if (test.at != nullptr) {
            ASSERT_TRUE(QVStringCreateWithCString(test.at, &at));
        }
        if (test.aligned != nullptr) {
            ASSERT_TRUE(QVStringCreateWithCString(test.aligned, &aligned));
        }
        // Both outputs start at 99, so a call that left one unwritten would be compared as 99 and
        // not as a plausible zero.
        uint32_t edge = 99;
        uint32_t alignment = 99;
        QVInterfaceDrawerPlacement(at, aligned, edge, alignment);
        EXPECT_EQ(edge, test.edge) << (test.at ? test.at : "-");
        EXPECT_EQ(alignment, test.alignment) << (test.at ? test.at : "-");
        // A row without a text made no string, so there is nothing to release for it.
        if (at != nullptr) QVValueRelease(at);
        if (aligned != nullptr) QVValueRelease(aligned);
    }
}

// Each window mode opens the stack in that mode on its window record, with
// its title; every open but a toplevel one leaves the default stack as it
// was.
TEST(QVNavigation, WindowModesAreRecordedOnTheWindow)
{
    // One tree serves all the rows, which is why each row closes the substack at its end: the next
    // statement must open it afresh and not find it open in the previous mode.
    NavigationTree tree;
    struct Case {
        const char* statement;
        uint32_t mode;
    } cases[] = {
        { "palette stack \"sub\"", kQVStackModePalette },
        { "modeless \"sub\"", kQVStackModeModeless },
        { "go stack \"sub\" as palette", kQVStackModePalette },
        { "go stack \"sub\" as 3", kQVStackModeModeless },
        { "drawer stack \"sub\" in window \"x\" at \"bottom\"", kQVStackModeDrawer },
        { "drawer stack \"sub\" in this stack", kQVStackModeDrawer },
        { "pulldown stack \"sub\"", kQVStackModePulldown },
        { "popup stack \"sub\" at 10,20", kQVWindowModePopup },
        { "option \"sub\"", kQVWindowModeOption },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(tree.Run(std::string(test.statement) + "\nput the short name of this stack",
                      screen_test::Windows::Made),
            "x")
            << test.statement;
        const QVStackWindowRecord* window = tree.substack->GetWindow();
        ASSERT_NE(window, nullptr) << test.statement;
        // The mode is kept both on the stack and on its window record, and the two must agree
        // after each open.
        EXPECT_EQ(tree.substack->GetMode(), test.mode) << test.statement;
        EXPECT_EQ(window->mode, test.mode) << test.statement;
        EXPECT_TRUE(window->visible) << test.statement;
        ASSERT_NE(window->title, nullptr) << test.statement;
        EXPECT_STREQ(QVStringGetCString(window->title), "sub") << test.statement;
        tree.substack->Close();
        // The record is read through the pointer fetched before Close, so closing has to hide the
        // record and not free it.
        EXPECT_FALSE(window->visible) << test.statement;
    }
    // A menu is never the stack of the object that opens it.
    EXPECT_EQ(tree.Run("try\npulldown this stack\ncatch tError\nput item 1 of tError\nend try"),
        "582");
    // A toplevel stack becomes the default stack.
    EXPECT_EQ(tree.Run("toplevel stack \"sub\"\nput the short name of this stack"), "sub");
    // The statement word is "toplevel", but the mode read back is the editable one. The substack
    // is still open here and is closed by the tree's destructor.
    EXPECT_EQ(tree.substack->GetMode(), kQVStackModeEditable);
}

TEST(QVNavigation, GoMovesTheCurrentCardAndRecordsIt)
{
    NavigationTree tree;
    // The tree opens on "one". Next leads to "two", the id 1002 back to "one", and "go back"
    // returns to the card visited before it, "two".
    EXPECT_EQ(tree.Run("go next\nput the short name of this card\n"
                       "go to card id 1002\nput the short name of this card\n"
                       "go back\nput the short name of this card"),
        "two|one|two");
    // A destination that cannot be found does not fail the handler: the result tells of it and the
    // script runs on. The wording differs between a missing card and a missing stack.
    EXPECT_EQ(tree.Run("go card \"nowhere\"\nput the result"), "No such a card");
    EXPECT_EQ(tree.Run("go stack \"nowhere\"\nput the result"), "no such card");
    // Neither failed go moved the stack, which is still on "two" from the first body.
    EXPECT_EQ(tree.stack->GetCurrentCard()->GetId(), 1003u);
    // One card is pushed but two are popped. The first pop returns to "two"; the second, into a
    // variable, still yields card id 1003, the card just returned to.
    EXPECT_EQ(tree.Run("push card\ngo to card 1\npop card\nput the short name of this card\n"
                       "pop card into tId\nput word 1 to 3 of tId"),
        "two|card id 1003");
    // "open" of a stack or card is a go.
    EXPECT_EQ(tree.Run("open stack \"sub\" as palette\nput the mode of stack \"sub\""), "4");
    // Opening the palette left "x" as the default stack, so "card 1" means its card "one" and not
    // the substack's "subcard".
    EXPECT_EQ(tree.Run("open card 1\nput the short name of this card"), "one");
    // The substack is still open from the palette statement above. It must be closed for the next
    // go to name a window that no open stack has.
    tree.substack->Close();
    // A window that no open stack has is error 229.
    testing::internal::CaptureStderr();
    // The failure is reported on stderr, so capture starts before the run and ends when the text
    // is fetched.
    EXPECT_EQ(tree.Run("go card 1 in window \"sub\""), "<failed>");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error 229"), std::string::npos);
}

// Stack text whose stack cannot be built says so in the result, unless the
// loader said something first.
TEST(QVNavigation, StackTextThatBuildsNothingReportsIt)
{
    NavigationTree tree;
    QVRuntimeServices saved = QVRuntimeServicesGet();
    // The services are copied and one entry is replaced, so everything else the engine asks of
    // them during the go still works.
    QVRuntimeServices failing = saved;
    failing.load_stack_from_data = [](const uint8_t*, uint32_t) -> QVObject* { return nullptr; };
    QVRuntimeServicesInstall(failing);
    EXPECT_EQ(tree.Run("go stack \"KEST and nothing after it\"\nput the result"),
        "can't build stack from string");
    EXPECT_EQ(tree.Run("go card \"KEST and nothing after it\"\nput the result"),
        "can't build stack from string");
    // The services are global, so the saved ones go back before the test ends. The checks above
    // are EXPECTs, which do not return early and so cannot skip this.
    QVRuntimeServicesInstall(saved);
}

// A mode that no statement word stores is reported, and nothing opens.
TEST(QVNavigation, AWindowModeStatementOfAnUnknownModeSaysSo)
{
    NavigationTree tree;
    // The statement is built by hand with mode 2, since no row of the parser tables leads to it.
    QVTopLevelStatement statement("bad", 2);
    QVStringRef source = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("\"sub\"", &source));
    // The source holds just the target and no keyword, so Parse is called without taking a token
    // first, unlike in ParseStatement.
    QVScriptPoint point(nullptr, nullptr, source);
    ASSERT_EQ(statement.Parse(point), kQVParseNormal) << ParseErrors();
    QVExecContext context(tree.stack, nullptr, nullptr);
    testing::internal::CaptureStderr();
    statement.Exec(context);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Subwindow: ERROR bad mode\n");
    EXPECT_FALSE(tree.substack->IsOpen());
    QVValueRelease(source);
}

// The message box is the stack of that name, opened as a palette; without
// one, showing and hiding do nothing.
TEST(QVNavigation, MessageBoxOpensAsAPaletteAndCloses)
{
    NavigationTree tree;
    QVExecContext context(tree.stack, nullptr, nullptr);
    // No stack is called "Message Box" yet, so both calls must leave the context's status normal.
    QVInterfaceShowMessageBox(context);
    QVInterfaceHideMessageBox(context);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);

    auto* box = new QVStack;
    box->SetNameFromCString("Message Box");
    box->SetIdValue(3);
    box->SetParent(tree.stack);
    AddCard(*box, 1005, "line");
    // The box is found by its name among the tree's stacks, so it is appended as a substack. From
    // then on it goes down with the tree and is not deleted here.
    tree.stack->AppendSubstack(box);
    QVInterfaceShowMessageBox(context);
    EXPECT_EQ(box->GetMode(), kQVStackModePalette);
    // Like the other palettes, the message box must not become the default stack, or the next
    // script's "this card" would mean the box's card.
    EXPECT_EQ(g_defaultStack.GetObject(), tree.stack);
    QVInterfaceHideMessageBox(context);
    EXPECT_FALSE(box->IsOpen());
}

// Going to a card in another stack's window: the target stack takes over
// that window's mode and rectangle and the other stack closes; a modal
// window cannot be taken over and leaves the screen unlocked.
TEST(QVNavigation, GoInAnotherStacksWindowTakesItOver)
{
    NavigationTree tree;
    EXPECT_EQ(tree.Run("modeless stack \"sub\""), "");
    ASSERT_EQ(tree.substack->GetMode(), kQVStackModeModeless);
    // A modeless open leaves "x" as the default stack, so "card 2" is its card "two"; the substack
    // has a single card.
    EXPECT_EQ(tree.Run("go card 2 in window \"sub\"\nput the short name of this card"), "two");
    EXPECT_FALSE(tree.substack->IsOpen());
    EXPECT_EQ(tree.stack->GetMode(), kQVStackModeModeless);
    // The left edge 50 and width 200 are the substack's; "x" was built with 10 and 400.
    EXPECT_EQ(tree.stack->GetRect().x, 50);
    EXPECT_EQ(tree.stack->GetRect().width, 200);

    // The stack's own window is no other window: nothing is taken over.
    EXPECT_EQ(tree.Run("go card 1 in window \"x\"\nput the short name of this card"), "one");
    // Naming its own window gives the stack no other mode: it keeps the modeless one it took over
    // above.
    EXPECT_EQ(tree.stack->GetMode(), kQVStackModeModeless);
}

// "remove" a group "from" a card, and editing a group: the group leaves the
// card and becomes shared; a nested group, a control that is no group and
// an object that is no card are refused.
TEST(QVNavigation, GroupsLeaveCardsAndAreEdited)
{
    NavigationTree tree;
    auto* group = new QVGroup;
    group->SetIdValue(1010);
    group->SetNameFromCString("g");
    group->SetParent(tree.stack);
    tree.stack->AddControl(group);
    QVCard* two = tree.stack->FindCardByIdRaw(1003);
    // The stack holds the group itself, while a card shows it by listing its id. Removing the
    // group from the card drops this entry and leaves the group object in place.
    two->AppendReference(1010);
    auto* inner = new QVGroup;
    inner->SetIdValue(1011);
    inner->SetNameFromCString("inner");
    inner->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
    inner->SetParent(group);
    // The inner group hangs in its parent's ring of children and not in the stack's controls,
    // which makes it the nested case refused below with 721.
    inner->AppendTo(group->ChildrenRing());

    struct Case {
        const char* statement;
        const char* error;
    } refused[] = {
        { "remove group \"inner\" of group \"g\" of card 2 from card 2", "721" },
        { "remove card 1 from card 2", "484" },
        { "remove group \"g\" of card 2 from stack \"x\"", "485" },
    };
    // The statement runs inside a try, so a refusal ends up in tError, whose first item is the
    // error number, and the handler itself still succeeds.
    for (const Case& test : refused) {
        EXPECT_EQ(tree.Run(std::string("try\n") + test.statement
                      + "\ncatch tError\nput item 1 of tError\nend try"),
            test.error)
            << test.statement;
        // The outer group must still be on the card after each refusal, or the following row would
        // test something else.
        EXPECT_TRUE(two->HoldsControl(1010)) << test.statement;
    }
    EXPECT_EQ(tree.Run("remove group \"g\" of card 2 from card 2"), "");
    EXPECT_FALSE(two->HoldsControl(1010));
    EXPECT_NE(group->GetFlags() & kQVObjectFlagSharedGroup, 0u);

    // The removal took the group off card 2, so it is put back for the editing statements to find
    // it there.
    two->AppendReference(1010);
    EXPECT_EQ(tree.Run("start editing group \"g\" of card 2"), "");
    EXPECT_TRUE(tree.stack->IsEditingGroup());
    EXPECT_EQ(tree.Run("stop editing"), "");
    EXPECT_FALSE(tree.stack->IsEditingGroup());
    // With this flag on, editing must be refused before it begins: the script catches 569 and the
    // stack is not left in the editing state.
    tree.stack->SetFlagOn(kQVStackFlagCantModify);
    EXPECT_EQ(tree.Run("try\nstart editing group \"g\" of card 2\ncatch tError\n"
                       "put item 1 of tError\nend try"),
        "569");
    EXPECT_FALSE(tree.stack->IsEditingGroup());
    tree.stack->SetFlagOff(kQVStackFlagCantModify);
}
