// A stack's cards as scripts and the engine see them: going from card to
// card with the close, pre-open and open messages in order (backgrounds
// shared by both cards get none), a handler that goes elsewhere, the
// lookups by ordinal, number, id and name under the marked filter, showing
// cards in turn, sorting and marking them from scripts, and the headless
// window record that opening, closing, titles and decorations change.

#include "MessageTestSupport.h"
#include "RecordTestSupport.h"

#include "QVCardHistory.h"
#include "QVCardObjectRef.h"
#include "QVObjectRing.h"
#include "QVStackList.h"
#include "QVStackView.h"
#include "QVStackWindow.h"

#include "QVDispatcher.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using screen_test::Output;

// A handler that puts "<who>:<message>" and passes.
std::string Recorder(const std::string& who, const std::vector<std::string>& messages)
{
    // Recorder("c1", {"openCard"}) gives "on openCard", a put of "c1:openCard", "pass openCard"
    // and "end openCard". Since the handler passes, a handler for the same message in the stack's
    // script still runs after it, which the tests that script both the card and the stack count
    // on.
    std::string script;
    for (const std::string& message : messages)
        script += "on " + message + "\n  put \"" + who + ":" + message + "\"\n  pass " + message
            + "\nend " + message + "\n";
    return script;
}

// A card records the background messages too, so "c2:closeBackground" in an expected text was
// written by the card c2, not by the group. A message missing from this list leaves no trace in
// the output.
const std::vector<std::string> kCardMessages = { "preOpenCard", "openCard", "closeCard",
    "preOpenBackground", "openBackground", "closeBackground" };

// A stack "Main" under a dispatcher with cards c1 to c5 (ids 1002 to 1006),
// each recording its card messages; the stack is the default stack.
struct CardsTree {
    // The count may be 0, for a stack that has no card yet. Nothing is opened here: a test calls
    // Open itself, so it can mark cards, add groups or replace scripts first.
    explicit CardsTree(uint32_t card_count = 5, const std::string& stack_script = "")
    {
        // The screen is made only when none exists, and m_ownsScreen remembers that, so the
        // destructor deletes the screen only if this tree created it.
        if (g_screen == nullptr) {
            g_screen = QVScreenCreate();
            m_ownsScreen = true;
        }
        // The clock counts in seconds from this fixed value, so tests can compare due times and
        // waits with exact numbers.
        QVScreenSetTestClock(100.0);
        // The global dispatcher is kept aside and put back by the destructor, so that trees made
        // one after another leave the global as they found it.
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        stack->SetNameFromCString("Main");
        stack->SetIdValue(1);
        // The dispatcher becomes the parent, which is the path messages take, but the stack is not
        // put in the dispatcher's list here. Tests that need it found by name or listed call
        // AppendStack themselves, and must remove it again before the tree goes.
        stack->SetParent(dispatcher);
        // The loop counts from 1 for the names, so cards[0] is c1 and cards[4] is c5. With a count
        // of 0 it does not run and the vector stays empty.
        for (uint32_t index = 1; index <= card_count; index++) {
            auto* card = new QVCard;
            std::string name = "c" + std::to_string(index);
            card->SetIdValue(stack->NewObjectId());
            card->SetNameFromCString(name.c_str());
            stack->AppendCard(card);
            message_test::SetObjectScript(card, Recorder(name, kCardMessages));
            cards.push_back(card);
        }
        // Set after the cards' scripts; an empty string, the default, gives the stack no handlers
        // of its own.
        message_test::SetObjectScript(stack, stack_script);
        g_defaultStack = QVObjectHandle(stack);
    }
    ~CardsTree()
    {
        // Closing comes first, while the dispatcher, the screen and the test clock are still in
        // place for whatever closing sends or asks.
        stack->Close();
        // A test whose handler does "exit to top" leaves this flag set. Clearing it, the message
        // lock and the error list keeps one test's outcome from reaching the next.
        QVExitToTopFlag = 0;
        g_messageLock = 0;
        QVExecutionErrors().Clear();
        // The default stack is let go before the stack it names is deleted.
        g_defaultStack.SetObject(nullptr);
        delete stack;
        // The saved dispatcher goes back before this one is deleted, so the global does not point
        // at a deleted object. The stack went earlier still, because the dispatcher is its parent.
        g_dispatcher = m_savedDispatcher;
        delete dispatcher;
        QVScreenClearTestClock();
        // The screen goes last, and only if the constructor made it; a screen that was there
        // before the tree stays.
        if (m_ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
    }
    // The destructor deletes the stack and the dispatcher through raw pointers, so a copy would
    // delete both a second time.
    CardsTree(const CardsTree&) = delete;
    CardsTree& operator=(const CardsTree&) = delete;

    // A background group with that id shown on the cards given (1-based).
    QVGroup* AddBackground(const char* name, const std::vector<int>& on_cards)
    {
        // The group is added to the stack once and each card given only gets a reference to its
        // id, which is how one background can be shown on several cards. An empty list makes a
        // group that no card shows.
        auto* group = new QVGroup;
        group->SetIdValue(stack->NewObjectId());
        group->SetNameFromCString(name);
        group->SetParent(stack);
        stack->AddControl(group);
        // The numbers must lie between 1 and the number of cards: number 3 takes cards[2], and the
        // vector's index operator checks no range.
        for (int number : on_cards)
            cards[size_t(number - 1)]->AppendReference(group->GetId());
        return group;
    }

    // The 16 does not come back as the stack's mode: a plain stack opened this way reports the
    // editable mode, and one with the palette style reports the palette mode. The assertion
    // returns from this method only, so a test goes on after a failed open.
    void Open() { ASSERT_EQ(stack->OpenInMode(stack->GetRect(), 16, nullptr, 0, 0), 1u); }

    std::string NameOfCurrent() const { return NameOf(stack->GetCurrentCard()->GetName()); }

    // Sends the message to the stack as an event would.
    QVExecStatus Send(const char* message)
    {
        // The status tells whether the handler ran through: kQVExecStatusNormal also comes back
        // when the script caught an error in its own try.
        return stack->Message(QVNAME(message), nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Event, QVMessageDelivery::Normal);
    }

    // The dispatcher and the stack are created by these initializers, before the constructor's
    // body runs, and deleted by the destructor.
    QVDispatcher* dispatcher = new QVDispatcher;
    QVStack* stack = new QVStack;
    // Borrowed pointers in creation order. The cards go with the stack, and this vector keeps its
    // order even when a test sorts the stack's own ring.
    std::vector<QVCard*> cards;

private:
    QVObject* m_savedDispatcher { nullptr };
    bool m_ownsScreen { false };
};

// Gives the names in ring order, such as "c1,c2,c3". The ring is circular, so the walk ends when
// it is back at the node it began with.
std::string CardNames(QVStack& stack)
{
    std::string names;
    QVListNode* ring = stack.CardsRing();
    QVListNode* node = ring;
    // The body runs before the test because the start is also the end mark. The ring must hold at
    // least one card, since the first node is read unchecked.
    do {
        if (!names.empty()) names += ",";
        names += NameOf(static_cast<QVCard*>(node)->GetName());
        node = node->GetNext();
    } while (node != ring);
    return names;
}

// The same walk as CardNames, keeping just the cards whose marked flag is set; with none marked it
// gives an empty string.
std::string MarkedCards(QVStack& stack)
{
    std::string names;
    QVListNode* ring = stack.CardsRing();
    QVListNode* node = ring;
    do {
        auto* card = static_cast<QVCard*>(node);
        // The flag is read straight from the card, so the answer does not depend on whether the
        // stack's marked filter is on.
        if ((card->GetFlags() & kQVCardFlagMarked) != 0) {
            if (!names.empty()) names += ",";
            names += NameOf(card->GetName());
        }
        node = node->GetNext();
    } while (node != ring);
    return names;
}

} // namespace

// The background that closes or opens is found by comparing the groups of both cards. From c1 to
// c2 "shared" is on both, so nothing is sent for it; from c2 to c3 it closes and "third" opens,
// with the pre-open messages before either open message.
TEST(QVStackCards, GoingToACardSendsItsMessagesInOrderAndSkipsSharedBackgrounds)
{
    CardsTree tree;
    tree.AddBackground("shared", { 1, 2 });
    tree.AddBackground("third", { 3 });
    tree.Open();
    // Made after Open, so the messages of the opening are not in the text. From here the text
    // grows: the second expectation repeats the first move's messages before its own.
    Output output;
    // c1 and c2 share their background: it gets no message.
    EXPECT_TRUE(tree.stack->SetCurrentCard(tree.cards[1], kQVCardMoveRecord));
    EXPECT_EQ(output.Text(), "c1:closeCard|c2:preOpenCard|c2:openCard");
    // c2's background closes, c3's opens.
    EXPECT_TRUE(tree.stack->SetCurrentCard(tree.cards[2], kQVCardMoveRecord));
    EXPECT_EQ(output.Text(),
        "c1:closeCard|c2:preOpenCard|c2:openCard|c2:closeCard|c2:closeBackground|"
        "c3:preOpenBackground|c3:preOpenCard|c3:openBackground|c3:openCard");
    // The open state moves with the current card: the target is open and the card left behind is
    // closed.
    EXPECT_TRUE(tree.cards[2]->IsOpen());
    EXPECT_FALSE(tree.cards[1]->IsOpen());
    // Going to the current card sends nothing.
    std::string so_far = output.Text();
    // The move to the card that is already current still answers true.
    EXPECT_TRUE(tree.stack->SetCurrentCard(tree.cards[2], kQVCardMoveRecord));
    EXPECT_EQ(output.Text(), so_far);
}

// The tree is not opened. The move changes which card is current and sends none of the messages an
// open stack would send.
TEST(QVStackCards, AClosedStackOnlyTakesTheCard)
{
    CardsTree tree;
    Output output;
    EXPECT_TRUE(tree.stack->SetCurrentCard(tree.cards[3], kQVCardMoveRecord));
    EXPECT_EQ(tree.NameOfCurrent(), "c4");
    EXPECT_EQ(output.Text(), "");
}

// The cards' recorders pass closeCard, so it reaches the stack's handler. That handler fills gOnce
// before it moves, so the closeCard sent by its own inner move finds gOnce filled and does not
// start a third move.
TEST(QVStackCards, AHandlerThatGoesElsewhereOvertakesTheMove)
{
    // The first closeCard goes to c4 instead; the move to c3 is overtaken.
    CardsTree tree(5,
        "global gOnce\n"
        "on closeCard\n"
        "  if gOnce is empty then\n"
        "    put 1 into gOnce\n"
        "    set the currentCard of me to \"c4\"\n"
        "  end if\n"
        "end closeCard\n");
    tree.Open();
    Output output;
    // The outer move answers true although c3 was never reached. Its closeCard is the first in the
    // text, the inner move's closeCard the second; then c4 opens, and the outer move sends nothing
    // more.
    EXPECT_TRUE(tree.stack->SetCurrentCard(tree.cards[2], kQVCardMoveRecord));
    EXPECT_EQ(tree.NameOfCurrent(), "c4");
    EXPECT_EQ(output.Text(), "c1:closeCard|c1:closeCard|c4:preOpenCard|c4:openCard");
    EXPECT_FALSE(tree.cards[2]->IsOpen());
}

// By the time preOpenCard runs the target is already current. The exit ends the move there: the
// answer is false, the stack stays on c2 and no openCard follows.
TEST(QVStackCards, AFailingPreOpenHandlerEndsTheMoveOnTheTarget)
{
    CardsTree tree;
    tree.Open();
    // This replaces c2's recorder, so c2 writes nothing and the text can hold just what c1 was
    // sent.
    message_test::SetObjectScript(tree.cards[1], "on preOpenCard\n  exit to top\nend preOpenCard\n");
    Output output;
    EXPECT_FALSE(tree.stack->SetCurrentCard(tree.cards[1], kQVCardMoveRecord));
    EXPECT_EQ(tree.NameOfCurrent(), "c2");
    EXPECT_EQ(output.Text(), "c1:closeCard");
}

// Every move to another card redraws the window whole, once: a card seen
// before, a card shown the first time (taking the stack's size redraws only
// the strips it gains, which the whole redraw covers), and a move stopped by
// the target's pre-open too; going to the current card redraws nothing.
TEST(QVStackCards, EveryMoveToAnotherCardRedrawsTheWindow)
{
    CardsTree tree(3);
    tree.Open();
    // The record belongs to the stack. The count of whole redraws in it keeps growing, so each
    // step below compares it before and after a move.
    const QVStackWindowRecord* window = tree.stack->GetWindow();
    ASSERT_NE(window, nullptr);
    struct Move {
        int card;
        uint32_t redraws;
    };
    // Starting on c1, the moves go to c2, back to c1, to c2 again, to c2 once more while it is
    // current, and to c3. Just the fourth expects 0.
    for (Move move : { Move { 2, 1 }, Move { 1, 1 }, Move { 2, 1 }, Move { 2, 0 }, Move { 3, 1 } }) {
        uint32_t before = tree.stack->GetWindow()->dirty_all_count;
        EXPECT_TRUE(tree.stack->SetCurrentCard(tree.cards[size_t(move.card - 1)], kQVCardMovePlain));
        EXPECT_EQ(tree.stack->GetWindow()->dirty_all_count - before, move.redraws) << "to c" << move.card;
    }
    // The last move starts from c3, so going to c1 is a real change of card. It answers false
    // because of the exit, yet c1 is current and one redraw is counted.
    message_test::SetObjectScript(tree.cards[0], "on preOpenCard\n  exit to top\nend preOpenCard\n");
    uint32_t before = window->dirty_all_count;
    EXPECT_FALSE(tree.stack->SetCurrentCard(tree.cards[0], kQVCardMovePlain));
    EXPECT_EQ(tree.NameOfCurrent(), "c1");
    EXPECT_EQ(tree.stack->GetWindow()->dirty_all_count - before, 1u);
}

// Looks cards up without moving: c1 stays the current card throughout, so "next" and "previous"
// are counted from c1 in each case.
TEST(QVStackCards, LookupsUnderTheMarkedFilter)
{
    CardsTree tree(5);
    // With c2, c4 and c5 marked, the middle of the filtered cards is c4, while the middle of all
    // five is c3. The two answers differ, so a filter that was ignored would show.
    for (int number : { 2, 4, 5 })
        tree.cards[size_t(number - 1)]->SetMark(true);
    // The text is null for the ordinals that take none. An empty expected string means the lookup
    // should find no card.
    struct Case {
        bool marked_only;
        uint32_t ordinal;
        const char* text;
        const char* expected; // "" for none
    };
    // An expression is tried as a number and as a name: "2" is the second card, or under the
    // filter the second marked one, c4, while "C4" matches c4 whatever the case. Numbers start at
    // 1, so "0" and "6" find nothing among five cards. By id a plain name finds nothing.
    // "Previous" from c1 wraps round to c5.
    const Case kCases[] = {
        { false, kQVOrdinalThis, nullptr, "c1" },
        { false, kQVOrdinalFirst, nullptr, "c1" },
        { false, kQVOrdinalFirst + 2, nullptr, "c3" },
        { false, kQVOrdinalTenth, nullptr, "" },
        { false, kQVOrdinalLast, nullptr, "c5" },
        { false, kQVOrdinalMiddle, nullptr, "c3" },
        { false, kQVOrdinalNext, nullptr, "c2" },
        { false, kQVOrdinalPrevious, nullptr, "c5" },
        { false, kQVOrdinalById, "1004", "c3" },
        { false, kQVOrdinalById, "9999", "" },
        { false, kQVOrdinalById, "c3", "" },
        { false, kQVOrdinalByExpression, "2", "c2" },
        { false, kQVOrdinalByExpression, "0", "" },
        { false, kQVOrdinalByExpression, "6", "" },
        { false, kQVOrdinalByExpression, "C4", "c4" },
        { false, kQVOrdinalByExpression, "card \"c4\"", "c4" },
        { false, kQVOrdinalByExpression, "window", "c1" },
        { false, kQVOrdinalByExpression, "nothing", "" },
        // Under the filter only c2, c4 and c5 count; the current card c1 is
        // still "this" and still found by its id.
        { true, kQVOrdinalFirst, nullptr, "c2" },
        { true, kQVOrdinalLast, nullptr, "c5" },
        { true, kQVOrdinalMiddle, nullptr, "c4" },
        { true, kQVOrdinalNext, nullptr, "c2" },
        { true, kQVOrdinalPrevious, nullptr, "c5" },
        { true, kQVOrdinalByExpression, "2", "c4" },
        { true, kQVOrdinalByExpression, "c3", "" },
        { true, kQVOrdinalById, "1004", "" },
        { true, kQVOrdinalById, "1002", "c1" },
        { true, kQVOrdinalThis, nullptr, "c1" },
    };
    for (const Case& test : kCases) {
        // The filter is set or cleared for each case, so that a case does not depend on the one
        // before it.
        if (test.marked_only)
            tree.stack->SetMarkedFilter();
        else
            tree.stack->ClearMarkedFilter();
        QVStringRef text = test.text != nullptr ? QVSTR(test.text) : nullptr;
        QVCard* card = tree.stack->FindCardByOrdinal(test.ordinal, text, kQVObjectTypeCard);
        // A lookup that finds nothing answers null, which is turned into an empty string here so
        // it can be compared with the table.
        EXPECT_EQ(card != nullptr ? NameOf(card->GetName()) : "", test.expected)
            << test.ordinal << " " << (test.text != nullptr ? test.text : "") << " marked "
            << test.marked_only;
    }
    tree.stack->ClearMarkedFilter();
    // Only cards are found as cards.
    EXPECT_EQ(tree.stack->FindCardByOrdinal(kQVOrdinalFirst, nullptr, kQVObjectTypeGroup), nullptr);
    // Given a card, the count runs up to and including it, which makes it the card's number: c4
    // gives 4.
    EXPECT_EQ(tree.stack->CountPassingCards(tree.cards[3]), 4u);
    // With c1 the only passing card, next and previous come back to it.
    tree.stack->SetMarkedFilter();
    // Leaves c1 as the single marked card. It is also the current one, so the search for the next
    // card has to go once round the ring.
    for (QVCard* card : tree.cards)
        card->SetMark(card == tree.cards[0]);
    EXPECT_EQ(tree.stack->FindCardByOrdinal(kQVOrdinalNext, nullptr, kQVObjectTypeCard),
        tree.cards[0]);
    tree.stack->ClearMarkedFilter();
}

// The empty stack gets a copy of the template: the name is taken over, but the card has its own id
// and the stack as its parent, and it becomes the current card.
TEST(QVStackCards, ALookupOnAStackWithoutCardsMakesTheFirstCardFromTheTemplate)
{
    CardsTree tree(0);
    // The global will point at a local variable for a while, so the old template is kept to be put
    // back.
    QVObject* saved_template = g_templates.card;
    QVCard card_template;
    card_template.SetIdValue(77);
    card_template.SetNameFromCString("from the template");
    g_templates.card = &card_template;
    QVCard* card = tree.stack->FindCardByOrdinal(kQVOrdinalFirst, nullptr, kQVObjectTypeCard);
    // Put back before the first ASSERT, because a failed ASSERT leaves the test at once and the
    // global would then point at a card that no longer exists.
    g_templates.card = saved_template;
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(tree.stack->CountCards(), 1u);
    EXPECT_EQ(tree.stack->GetCurrentCard(), card);
    EXPECT_EQ(NameOf(card->GetName()), "from the template");
    // The id 77 stays the template's; the new card must be given an id of its own.
    EXPECT_NE(card->GetId(), 77u);
    EXPECT_EQ(card->GetParent(), tree.stack);
}

// Three steps from c5 go past the end of the ring to c1, c2 and c3. Each step is a full move with
// its own close, pre-open and open messages.
TEST(QVStackCards, ShowCardsStepsAroundTheRing)
{
    CardsTree tree;
    tree.Open();
    // Moves to the last card before the output is captured, so the first step shown has to wrap
    // round.
    ASSERT_TRUE(tree.stack->SetCurrentCard(tree.cards[4], kQVCardMoveRecord));
    Output output;
    tree.stack->ShowCards(3);
    EXPECT_EQ(tree.NameOfCurrent(), "c3");
    EXPECT_EQ(output.Text(),
        "c5:closeCard|c1:preOpenCard|c1:openCard|c1:closeCard|c2:preOpenCard|c2:openCard|"
        "c2:closeCard|c3:preOpenCard|c3:openCard");
}

// Starting on the unmarked c1, three cards are asked for but just two are marked, so the walk
// shows c2 and c4 and then comes round to c2 again.
TEST(QVStackCards, ShowMarkedCardsShowsOnlyThemAndKeepsTheFilter)
{
    CardsTree tree;
    tree.Open();
    tree.cards[1]->SetMark(true);
    tree.cards[3]->SetMark(true);
    tree.stack->SetMarkedFilter();
    message_test::SetObjectScript(tree.stack, "on openCard\n  put the currentCard of me\nend openCard\n");
    // The cards' recorders would write lines of their own before passing openCard on; with them
    // emptied the text holds one name for each card shown.
    for (QVCard* card : tree.cards)
        message_test::SetObjectScript(card, "");
    Output output;
    tree.stack->ShowCards(3);
    EXPECT_EQ(output.Text(), "c2|c4|c2");
    // Showing the cards must not switch off a filter that was on before.
    EXPECT_TRUE(tree.stack->HasMarkedFilter());
}

// With the filter on and no card passing it, the walk has to end after going round the ring once
// instead of looking for a match for ever. The current card stays c1 and no message is sent.
TEST(QVStackCards, ShowMarkedCardsWithNoneMarkedStopsAfterOneTurn)
{
    CardsTree tree;
    tree.Open();
    tree.stack->SetMarkedFilter();
    Output output;
    tree.stack->ShowCards(2);
    EXPECT_EQ(tree.NameOfCurrent(), "c1");
    EXPECT_EQ(output.Text(), "");
    tree.stack->ClearMarkedFilter();
}

// The sort key is worked out for each card with that card as the stack's current one, which is why
// "the currentCard of me" can serve as the key. These visits send no card messages: the text shows
// just the one move made after the sort.
TEST(QVStackCards, SortCardsFromAScript)
{
    CardsTree tree(5,
        "on sortDown\n"
        "  sort cards descending by the currentCard of me\n"
        "  put the cardNames of me\n"
        "  put the currentCard of me\n"
        "end sortDown\n"
        "function numberOf\n"
        "  return char 2 of the currentCard of me\n"
        "end numberOf\n"
        "on sortMarked\n"
        "  sort marked cards numeric by numberOf()\n"
        "  put the cardNames of me\n"
        "end sortMarked\n"
        "function failsOnC3\n"
        "  if the currentCard of me is \"c3\" then return 1 + \"x\"\n"
        "  return the currentCard of me\n"
        "end failsOnC3\n"
        "on sortFailing\n"
        "  try\n"
        "    sort cards descending by failsOnC3()\n"
        "  catch tError\n"
        "    put \"failed\"\n"
        "  end try\n"
        "end sortFailing\n");
    tree.Open();
    {
        // Each block has an Output of its own, so its text begins empty and ends with the block.
        Output output;
        // Sorting down puts c5 first and the stack moves there from c1. Then come the five names
        // in their new order, and c5 once more as the current card.
        EXPECT_EQ(tree.Send("sortDown"), kQVExecStatusNormal);
        // The sorted stack goes to its first card.
        EXPECT_EQ(output.Text(), "c1:closeCard|c5:preOpenCard|c5:openCard|c5|c4|c3|c2|c1|c5");
    }
    // Marked cards first by their key, the unmarked ones after them.
    tree.cards[1]->SetMark(true);
    // The marks are set after the first sort, when the ring runs c5, c4, c3, c2, c1.
    tree.cards[3]->SetMark(true);
    {
        Output output;
        // The numeric keys 2 and 4 order the marked cards as c2, c4. The unmarked ones follow in
        // the order they already had, c5, c3, c1. The stack then moves from c5 to the new first
        // card.
        EXPECT_EQ(tree.Send("sortMarked"), kQVExecStatusNormal);
        EXPECT_EQ(output.Text(), "c5:closeCard|c2:preOpenCard|c2:openCard|c2|c4|c5|c3|c1");
    }
    // A key that fails leaves the order as it was and ends with the error.
    std::string before = CardNames(*tree.stack);
    Output output;
    // The status is normal because the script's own try catches the error; that the sort did fail
    // is shown by the word "failed".
    EXPECT_EQ(tree.Send("sortFailing"), kQVExecStatusNormal);
    EXPECT_EQ(output.Text(), "failed");
    // The key fails on c3, when other cards already have theirs. The order must still be the one
    // before the statement, with c2 first and current.
    EXPECT_EQ(CardNames(*tree.stack), before);
    EXPECT_EQ(tree.NameOfCurrent(), "c2");
}

// The condition is worked out with each card as the current one in turn, as sorting does with its
// key.
TEST(QVStackCards, MarkCardsWhereFromAScript)
{
    CardsTree tree(5,
        "on markSome\n"
        "  mark cards where the currentCard of me is among the items of \"c2,c4\"\n"
        "end markSome\n"
        "on unmarkAll\n"
        "  unmark all cards\n"
        "end unmarkAll\n"
        "function notBoolOnC3\n"
        "  if the currentCard of me is \"c3\" then return \"maybe\"\n"
        "  return true\n"
        "end notBoolOnC3\n"
        "on markFailing\n"
        "  try\n"
        "    mark cards where notBoolOnC3()\n"
        "    put \"not failed\"\n"
        "  catch tError\n"
        "    put item 1 of line 1 of tError\n"
        "  end try\n"
        "end markFailing\n");
    tree.Open();
    EXPECT_EQ(tree.Send("markSome"), kQVExecStatusNormal);
    EXPECT_EQ(MarkedCards(*tree.stack), "c2,c4");
    // After trying the other cards the stack is back on the card it was on.
    EXPECT_EQ(tree.NameOfCurrent(), "c1");
    EXPECT_EQ(tree.Send("unmarkAll"), kQVExecStatusNormal);
    EXPECT_EQ(MarkedCards(*tree.stack), "");
    // Every card is tried: c3 fails with error 298, the others are marked,
    // and the statement fails.
    Output output;
    EXPECT_EQ(tree.Send("markFailing"), kQVExecStatusNormal);
    // "maybe" is neither true nor false, so c3 stays unmarked. The cards after c3 are still tried,
    // which is why c4 and c5 are marked although an error came up before them.
    EXPECT_EQ(MarkedCards(*tree.stack), "c1,c2,c4,c5");
    // The number comes from the catch branch; had the statement succeeded, the text would be "not
    // failed".
    EXPECT_EQ(output.Text(), "298");
}

// Follows one window through its life. The record is read again through GetWindow after each step,
// because its title, its visibility and whether it exists at all change along the way.
TEST(QVStackWindow, OpeningMakesAVisibleWindowWithTheTitle)
{
    CardsTree tree(3);
    EXPECT_FALSE(tree.stack->HasWindow());
    tree.Open();
    ASSERT_TRUE(tree.stack->HasWindow());
    const QVStackWindowRecord* window = tree.stack->GetWindow();
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(window->mode, uint32_t(kQVStackModeEditable));
    // The title is the name, then the number of the current card because the stack has more than
    // one, then a star for the editable mode.
    EXPECT_EQ(TextOf(window->title), "Main (1) *");
    ASSERT_TRUE(tree.stack->SetCurrentCard(tree.cards[1], kQVCardMoveRecord));
    // The title follows at the end of the event, once for all its moves.
    EXPECT_EQ(tree.stack->GetWindow()->title, nullptr);
    // Until this call the title is null, which marks it as waiting to be made. Calling it stands
    // for the end of an event.
    tree.stack->EndEventUpdate();
    EXPECT_EQ(TextOf(tree.stack->GetWindow()->title), "Main (2) *");
    // Three moves in one event, ending on c2 again. The title is made once, from the card that is
    // current at the end.
    ASSERT_TRUE(tree.stack->SetCurrentCard(tree.cards[2], kQVCardMoveRecord));
    ASSERT_TRUE(tree.stack->SetCurrentCard(tree.cards[0], kQVCardMoveRecord));
    ASSERT_TRUE(tree.stack->SetCurrentCard(tree.cards[1], kQVCardMoveRecord));
    EXPECT_EQ(tree.stack->GetWindow()->title, nullptr);
    tree.stack->EndEventUpdate();
    EXPECT_EQ(TextOf(tree.stack->GetWindow()->title), "Main (2) *");
    ASSERT_TRUE(tree.stack->SetCurrentCard(tree.cards[2], kQVCardMoveRecord));
    tree.stack->EndEventUpdate();
    EXPECT_EQ(TextOf(tree.stack->GetWindow()->title), "Main (3) *");
    // A label replaces the name and the card number.
    tree.stack->SetTitleValue(QVSTR("Shown"));
    tree.stack->MarkTitleDirty();
    tree.stack->EndEventUpdate();
    EXPECT_EQ(TextOf(tree.stack->GetWindow()->title), "Shown");
    // Closing hides the window and keeps it; with destroyWindow it goes.
    uint32_t id = tree.stack->GetWindow()->id;
    tree.stack->Close();
    // The closed stack still has its window, merely not visible, and opening it again below shows
    // the same one, as the unchanged id proves.
    ASSERT_TRUE(tree.stack->HasWindow());
    EXPECT_FALSE(tree.stack->GetWindow()->visible);
    tree.Open();
    EXPECT_EQ(tree.stack->GetWindow()->id, id);
    // With this flag set, closing gives up the window instead of hiding it.
    tree.stack->SetFlagOn(kQVStackFlagDestroyWindow);
    tree.stack->Close();
    EXPECT_FALSE(tree.stack->HasWindow());
}

// The card number appears in the editable and toplevel modes when there is more than one card, and
// the star in the editable mode alone. A modeless stack shows its bare name even with three cards.
TEST(QVStackWindow, TitlesByModeAndCardCount)
{
    struct Case {
        uint32_t cards;
        uint32_t mode;
        const char* title;
    };
    const Case kCases[] = {
        { 1, kQVStackModeEditable, "Main *" },
        { 3, kQVStackModeEditable, "Main (1) *" },
        { 1, kQVStackModeToplevel, "Main" },
        { 3, kQVStackModeToplevel, "Main (1)" },
        { 3, kQVStackModeModeless, "Main" },
    };
    for (const Case& test : kCases) {
        // A new tree for each case, so the window is made with the title of that mode and not
        // changed over from another.
        CardsTree tree(test.cards);
        ASSERT_EQ(tree.stack->OpenInMode(tree.stack->GetRect(), test.mode, nullptr, 0, 0), 1u);
        EXPECT_EQ(TextOf(tree.stack->GetWindow()->title), test.title)
            << test.cards << " cards, mode " << test.mode;
    }
}

// The window's id tells whether it was made anew: new decorations give an open stack a different
// id, the same decorations leave the id alone.
TEST(QVStackWindow, DecorationsRecreateAnOpenWindowAndDropAClosedOne)
{
    CardsTree tree(1);
    tree.Open();
    uint32_t id = tree.stack->GetWindow()->id;
    tree.stack->SetDecorations(true, kQVDecorationTitle);
    ASSERT_TRUE(tree.stack->HasWindow());
    EXPECT_NE(tree.stack->GetWindow()->id, id);
    EXPECT_EQ(tree.stack->GetWindow()->decorations, kQVDecorationTitle);
    // The new window must be showing, since the stack was open when its decorations changed.
    EXPECT_TRUE(tree.stack->GetWindow()->visible);
    // The same decorations again change nothing.
    id = tree.stack->GetWindow()->id;
    tree.stack->SetDecorations(true, kQVDecorationTitle);
    EXPECT_EQ(tree.stack->GetWindow()->id, id);
    // Closing alone would keep the hidden window. Changing the decorations afterwards drops it, so
    // that the next opening has to make one that fits them.
    tree.stack->Close();
    tree.stack->SetDecorations(false, 0);
    EXPECT_FALSE(tree.stack->HasWindow());
}

// Iconifying changes the stack's mode as well as the window. Iconify is called twice but "iconify"
// stands once in the text, so the second call on a stack already iconified sends nothing.
TEST(QVStackWindow, IconifyingSendsItsMessagesAndReopeningRestores)
{
    CardsTree tree(1, "on iconifyStack\n  put \"iconify\"\nend iconifyStack\n"
                      "on uniconifyStack\n  put \"uniconify\"\nend uniconifyStack\n");
    tree.Open();
    Output output;
    tree.stack->Iconify();
    EXPECT_EQ(tree.stack->GetMode(), uint32_t(kQVStackModeIconified));
    EXPECT_TRUE(tree.stack->GetWindow()->iconified);
    tree.stack->Iconify();
    // Opening in the same mode again uniconifies.
    tree.Open();
    EXPECT_EQ(tree.stack->GetMode(), uint32_t(kQVStackModeEditable));
    EXPECT_FALSE(tree.stack->GetWindow()->iconified);
    EXPECT_EQ(output.Text(), "iconify|uniconify");
}

namespace {

// A message target that closes the stack when "closeIt" comes.
class Closer : public TestControl {
public:
    // The stack is borrowed: this object neither owns nor deletes it, so the stack has to live
    // until the message has been handled.
    explicit Closer(QVStack* stack)
        : m_stack(stack)
    {
    }
    QVExecStatus Handle(
        QVHandlerKind, QVNameRef message, QVParameter*, QVObject*) override
    {
        // Other messages are reported as not handled, so the object does not swallow them. The
        // name is compared without regard to case.
        if (!QVNameIsEqualToCaseless(message, QVNAME("closeIt"))) return kQVExecStatusNotHandled;
        // This runs while the stack's own OpenInMode is still waiting, and it is what lets that
        // call come back.
        m_stack->Close();
        return kQVExecStatusNormal;
    }

private:
    QVStack* m_stack;
};

} // namespace

// OpenInMode does not return for a modal stack until the stack is closed. The closing message
// therefore has to be in the queue before the call; without it nothing in this test would end the
// wait.
TEST(QVStackWindow, AModalStackWaitsUntilAQueuedMessageClosesIt)
{
    CardsTree tree(1);
    // Declared after the tree, so it is destroyed before the stack it points at.
    Closer closer(tree.stack);
    QVScreenGet()->AddMessage(&closer, QVNAME("closeIt"), QVScreenGetCurrentTime() + 25, nullptr);
    double before = QVScreenGetCurrentTime();
    // The answer is 1 for a stack that was opened, even though it is closed again by the time the
    // call returns.
    EXPECT_EQ(tree.stack->OpenInMode(tree.stack->GetRect(), kQVStackModeModal, nullptr, 0, 0), 1u);
    EXPECT_FALSE(tree.stack->IsOpen());
    EXPECT_EQ(tree.stack->GetMode(), uint32_t(kQVStackModeClosed));
    // The message was due 25 seconds ahead on the test clock, so the wait must have carried the
    // clock at least that far.
    EXPECT_GE(QVScreenGetCurrentTime() - before, 25.0);
}

namespace {

// The last two numbers are the width and the height, not the right and bottom edges.
std::string RectText(const QVRectangle& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width)
        + "," + std::to_string(rect.height);
}

// The view's one display for a test, put back after it.
struct DisplayScope {
    // The initializer reads the old display before the body sets the new one; the other way round
    // there would be nothing to put back.
    explicit DisplayScope(const QVRectangle& display)
        : m_saved(QVStackViewGetDisplay())
    {
        QVStackViewSetDisplay(display);
    }
    ~DisplayScope() { QVStackViewSetDisplay(m_saved); }
    // A copy would put the saved display back a second time, at the end of its own life.
    DisplayScope(const DisplayScope&) = delete;
    DisplayScope& operator=(const DisplayScope&) = delete;

private:
    QVRectangle m_saved;
};

} // namespace

// Where a stack of 100 by 50 opens in each mode against the rectangle given,
// on a display of 800 by 600; the window takes the same place.
TEST(QVStackWindow, EachModePlacesTheWindowAgainstTheReference)
{
    DisplayScope display({ 0, 0, 800, 600 });
    // The owner is never opened. It serves only for its rectangle, which a drawer is placed
    // against: 300 by 200 at 100,100.
    QVStack owner;
    owner.SetRectValue({ 100, 100, 300, 200 });
    QVStack mouse_stack;
    // The mouse point is counted from this stack's corner, so the point 10,20 used below lies at
    // 310,220 on the display, where the popup with position 0 opens.
    mouse_stack.SetRectValue({ 300, 200, 100, 100 });
    mouse_stack.UpdateView();
    struct Case {
        uint32_t mode;
        QVRectangle reference;
        int32_t position;
        uint16_t height;
        const char* rect;
    };
    // Modal: 100 + (200 - 100) / 2 = 150 and 100 + (200 - 50) / 2 = 175. The pulldown at 560 would
    // end at 580 + 50 = 630, past 600, so it opens above at 560 - 50 = 510. The tall one starts at
    // 120 and is cut to 472, ending 8 short of 600. The cascade overlaps its item by 4: 200 + 80 -
    // 4 = 276, or on the other side 700 - 100 + 4 = 604.
    const Case kCases[] = {
        // Modal stacks and sheets centre on it.
        { kQVStackModeModal, { 100, 100, 200, 200 }, 0, 50, "150,175,100,50" },
        // A pulldown opens below, or above when only there is room.
        { kQVStackModePulldown, { 100, 100, 80, 20 }, 0, 50, "100,120,100,50" },
        { kQVStackModePulldown, { 100, 560, 80, 20 }, 0, 50, "100,510,100,50" },
        // Too tall for the display: cut to the room below the control.
        { kQVStackModePulldown, { 100, 100, 80, 20 }, 0, 700, "100,120,100,472" },
        // A popup at the rectangle for position 1, else at the mouse.
        { kQVStackModePopup, { 30, 40, 120, 60 }, 1, 50, "30,40,120,60" },
        { kQVStackModePopup, { 30, 40, 120, 60 }, 0, 50, "310,220,100,50" },
        // A popup is kept 8 pixels inside the display.
        { kQVStackModePopup, { 750, 590, 100, 50 }, 1, 50, "692,542,100,50" },
        // A cascade beside its item, on the other side at the display's
        // edge.
        { kQVStackModeCascade, { 200, 100, 80, 20 }, 0, 50, "276,96,100,50" },
        { kQVStackModeCascade, { 700, 100, 80, 20 }, 0, 50, "604,96,100,50" },
        // An option menu lays its item over the control's centre.
        { kQVStackModeOption, { 100, 100, 80, 20 }, 0, 50, "90,85,100,50" },
        // A drawer against the owner's right, top and left edges.
        { kQVStackModeDrawer, { 100, 100, 300, 200 }, 5, 50, "418,175,100,50" },
        { kQVStackModeDrawer, { 100, 100, 300, 200 }, 7, 50, "200,25,100,50" },
        { kQVStackModeDrawer, { 100, 100, 300, 200 }, 6, 250, "-18,100,100,200" },
        // A palette stays where it is.
        { kQVStackModePalette, { 100, 100, 200, 200 }, 0, 50, "0,0,100,50" },
    };
    for (const Case& test : kCases) {
        CardsTree tree(1);
        // The width is the same throughout; the height differs for the two cases that have to be
        // cut, 700 to the display and 250 to the owner's 200.
        tree.stack->SetRectValue({ 0, 0, 100, test.height });
        // Used by the option menu: the control's centre is at 110, and 110 - 25 puts the top at
        // 85. Across, 140 - 50 gives 90.
        tree.stack->SetMenuItemOffsetValue(25);
        g_mouseStack = QVObjectHandle(&mouse_stack);
        g_mousePoint = { 10, 20 };
        // An owner is handed over just for the drawers, since those lie against its edges; the
        // other modes use the reference rectangle.
        QVStack* attached = test.mode == kQVStackModeDrawer ? &owner : nullptr;
        tree.stack->OpenInMode(test.reference, test.mode, attached, test.position, 0);
        // A drawer on the right starts 18 past the owner's edge, 400 + 18 = 418; one on the left
        // ends 18 before it, 100 - 18 - 100 = -18, so a place off the display is accepted there.
        EXPECT_EQ(RectText(tree.stack->GetRect()), test.rect) << "mode " << test.mode;
        // The window is compared only where the stack has one, so the check does not read a null
        // record.
        if (tree.stack->HasWindow()) {
            const QVStackWindowRecord* window = tree.stack->GetWindow();
            EXPECT_EQ(window->rect.x, tree.stack->GetRect().x) << "mode " << test.mode;
            EXPECT_EQ(window->rect.y, tree.stack->GetRect().y) << "mode " << test.mode;
        }
        // The globals are reset in each round, since they name a stack that is local to this test
        // and would otherwise reach the next case.
        g_mouseStack.SetObject(nullptr);
        g_mousePoint = { 0, 0 };
        tree.stack->Close();
    }
}

namespace {

// Runs the body as the stack's handler "m" and gives what it put; an error
// puts "error <number>".
std::string RunInStack(CardsTree& tree, const std::string& body,
    screen_test::Windows windows = screen_test::Windows::None)
{
    // This replaces the stack's whole script, including one given to the tree's constructor, so
    // handlers a test still needs cannot be kept there across a call. The error number is the
    // first item of the first line of the caught error.
    message_test::SetObjectScript(tree.stack,
        "on m\n  try\n" + body + "\n  catch tError\n    put \"error\" && item 1 of line 1 of tError\n"
        "  end try\nend m\n");
    Output output(windows);
    tree.Send("m");
    // Separate puts and the lines within one put are both joined by "|", so a property holding
    // three lines reads "c1|c2|c3" just as three puts would. A body that puts nothing gives an
    // empty string, which the tests use to say that a setter raised no error.
    return output.Text();
}

// The same with the headless windows made, as a run with a user interface.
std::string RunWithWindows(CardsTree& tree, const std::string& body)
{
    // Used where a script has to make or change the window of an open stack; RunInStack by itself
    // runs without windows.
    return RunInStack(tree, body, screen_test::Windows::Made);
}

} // namespace

// Runs on stacks that are not open, so these cases are about the stored values alone. What the
// same setters do to a window is tested separately.
TEST(QVStackProperties, SettersReadBack)
{
    struct Case {
        const char* body;
        const char* output;
    };
    // Some values come back changed. "menu" brings "title" with it, names come back in a fixed
    // order, and "sheet" reads as "modal". The limits push each other: with a maximum of 300, a
    // minimum of 400 raises the maximum to 400, and with a minimum of 200, a maximum of 100 lowers
    // the minimum to 100. An unknown decoration is an error.
    const Case kCases[] = {
        { "put the decorations of me", "title,menu,minimize,maximize,close" },
        { "set the decorations of me to \"title, menu\"\nput the decorations of me",
            "title,menu" },
        { "set the decorations of me to \"menu\"\nput the decorations of me", "title,menu" },
        { "set the decorations of me to 7\nput the decorations of me", "7" },
        { "set the decorations of me to \"default\"\nput the decorations of me", "default" },
        { "set the decorations of me to empty\nput \"[\" & the decorations of me & \"]\"", "[]" },
        { "set the decorations of me to \"noshadow,System\"\nput the decorations of me",
            "system,noshadow" },
        { "set the decorations of me to \"title,sideways\"", "error 556" },
        { "set the decorations of me to \"default\"\nset the closeBox of me to true\n"
          "put the decorations of me",
            "title,menu,minimize,maximize,close" },
        { "set the decorations of me to \"title\"\nput the closeBox of me && the shadow of me",
            "false true" },
        { "set the shadow of me to false\nput the decorations of me", "title,menu,minimize,"
                                                                      "maximize,close,noshadow" },
        { "set the style of me to \"sheet\"\nput the style of me", "modal" },
        { "set the style of me to \"palette\"\nput the style of me", "palette" },
        { "set the style of me to \"modeless\"\nset the style of me to \"toplevel\"\n"
          "put the style of me",
            "toplevel" },
        { "set the minWidth of me to 500\nput the minWidth of me && the maxWidth of me",
            "500 65535" },
        { "set the maxWidth of me to 300\nset the minWidth of me to 400\n"
          "put the minWidth of me && the maxWidth of me",
            "400 400" },
        { "set the minHeight of me to 200\nset the maxHeight of me to 100\n"
          "put the minHeight of me && the maxHeight of me",
            "100 100" },
        { "put the cardNames of me", "c1|c2|c3" },
        { "put the cardIds of me", "1002|1003|1004" },
        { "put the number of me && the mainStack of me && \"[\" & the substacks of me & \"]\"",
            "0 Main []" },
        { "put the minStackFileVersion of me", "7.0" },
        { "put the size of me && the freeSize of me && the pixmapId of me", "10000 0 0" },
        { "set the label of me to \"Shown\"\nput the label of me && the title of me",
            "Shown Shown" },
        { "set the cantDelete of me to true\nput the cantDelete of me", "true" },
        { "set the hcAddressing of me to true\nput the hcAddressing of me", "true" },
        { "set the currentCard of me to \"c3\"\nput the currentCard of me", "c3" },
        { "set the currentCard of me to \"nothing\"\nput the currentCard of me", "c1" },
        { "put the saveCompressed of me && the charset of me", "true ISO" },
        { "set the fileName of me to \"/x/y.kes\"\nput the fileName of me", "/x/y.kes" },
    };
    for (const Case& test : kCases) {
        // Each case gets a fresh tree, so a property set by one does not show in the next.
        CardsTree tree(3);
        EXPECT_EQ(RunInStack(tree, test.body), test.output) << test.body;
    }
}

// The steps build on each other in one tree: each starts from the mode, the style and the window
// the step before it left, so their order matters.
TEST(QVStackProperties, SettersChangeTheOpenWindow)
{
    CardsTree tree(3);
    tree.Open();
    uint32_t id = tree.stack->GetWindow()->id;
    EXPECT_EQ(RunWithWindows(tree, "put the windowId of me && the mode of me"),
        std::to_string(id) + " 1");
    // cantModify moves an editable stack to the read-only toplevel mode.
    EXPECT_EQ(RunWithWindows(tree, "set the cantModify of me to true\nput the mode of me"), "2");
    // The star is gone and the card number stays, as fits the toplevel mode.
    EXPECT_EQ(TextOf(tree.stack->GetWindow()->title), "Main (1)");
    // A style makes the window again in the style's mode.
    id = tree.stack->GetWindow()->id;
    EXPECT_EQ(RunWithWindows(tree, "set the style of me to \"palette\"\nput the mode of me"), "4");
    EXPECT_NE(tree.stack->GetWindow()->id, id);
    // The id is read again before each change that should make a new window, since the previous
    // change already replaced it.
    id = tree.stack->GetWindow()->id;
    EXPECT_EQ(RunWithWindows(tree, "set the decorations of me to \"title,close\""), "");
    EXPECT_NE(tree.stack->GetWindow()->id, id);
    EXPECT_EQ(tree.stack->GetWindow()->decorations, kQVDecorationTitle | kQVDecorationClose);
    // The label becomes the title.
    EXPECT_EQ(RunWithWindows(tree, "set the label of me to \"Shown\""), "");
    EXPECT_EQ(TextOf(tree.stack->GetWindow()->title), "Shown");
    EXPECT_EQ(RunWithWindows(tree, "set the iconic of me to true\nput the mode of me"), "12");
    // The mode reported by the script and the flag in the window record must agree that the stack
    // is iconified.
    EXPECT_TRUE(tree.stack->GetWindow()->iconified);
}

// A substack's number is its place among its main stack's substacks, counted from 1, whereas a
// main stack reports 0.
TEST(QVStackProperties, SubstacksReportTheirPlace)
{
    CardsTree tree(1);
    for (const char* name : { "Sub1", "Sub2" }) {
        auto* substack = new QVStack;
        substack->SetNameFromCString(name);
        tree.stack->AppendSubstack(substack);
    }
    EXPECT_EQ(RunInStack(tree, "put the substacks of me"), "Sub1|Sub2");
    // The ring starts at the first substack, so the next node is the second one appended.
    QVStack* second = static_cast<QVStack*>(tree.stack->SubstacksRing()->GetNext());
    message_test::SetObjectScript(second,
        "on m\n  put the number of me && the mainStack of me\n"
        "  try\n    set the fileName of me to \"x\"\n  catch tError\n"
        "    put item 1 of line 1 of tError\n  end try\nend m\n");
    // The message goes straight to the substack here, because RunInStack would run the body in the
    // main stack.
    Output output;
    second->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
    // The first line is the number and the main stack; the second is the error for giving a
    // substack a file name of its own.
    EXPECT_EQ(output.Text(), "2 Main|566");
}

namespace {

// A one-card stack under the tree's dispatcher.
QVStack* ExtraStack(CardsTree& tree, const char* name, uint32_t style = 0)
{
    // The stack is not put in the dispatcher's list and does not become the default stack. A test
    // that leaves it on its own deletes it itself.
    auto* stack = new QVStack;
    stack->SetNameFromCString(name);
    stack->SetParent(tree.dispatcher);
    // The style bits are cleared before the new ones go in, so the style given replaces the old
    // one and does not mix with it. The other flags stay.
    stack->SetFlagsValue((stack->GetFlags() & ~kQVStackFlagStyleMask) | style);
    auto* card = new QVCard;
    card->SetIdValue(stack->NewObjectId());
    stack->AppendCard(card);
    return stack;
}

// Lists the open stacks from front to back. "<failed>" matches none of the expected lists, so a
// failure to get the names shows up as a mismatch.
std::string OpenNames()
{
    QVStringRef text = nullptr;
    if (!QVOpenStacks().GetNames(217, text)) return "<failed>";
    return message_test::TextOf(text);
}

} // namespace

// Runs the same openings with raised palettes on and off. Main opens first, then the palette, then
// Other; a stack that opens goes to the front, and the setting decides whether the palette goes in
// front of it again.
TEST(QVStackList, OpenStacksInWindowOrderAndTheTopStack)
{
    constexpr uint32_t kStylePalette = 2;
    for (bool raise_palettes : { true, false }) {
        CardsTree tree(1);
        bool saved = g_properties.raise_palettes;
        g_properties.raise_palettes = raise_palettes;
        QVStack* palette = ExtraStack(tree, "Palette", kStylePalette);
        QVStack* other = ExtraStack(tree, "Other");
        tree.Open();
        ASSERT_EQ(palette->OpenInMode(palette->GetRect(), 16, nullptr, 0, 0), 1u);
        // The palette mode comes from the style bits, since the same mode argument opens the other
        // two stacks as toplevel ones.
        EXPECT_EQ(palette->GetMode(), uint32_t(kQVStackModePalette));
        ASSERT_EQ(other->OpenInMode(other->GetRect(), 16, nullptr, 0, 0), 1u);
        // A raised palette stays in front of the toplevel stack that comes
        // forward; otherwise that stack covers it.
        EXPECT_EQ(OpenNames(), raise_palettes ? "Palette|Other|Main" : "Other|Palette|Main");
        // The frontmost toplevel stack is the top stack.
        EXPECT_EQ(QVOpenStacks().GetTopStack(), other);
        // Stacks are numbered from 1 at the front, so Main, the rearmost of three, is number 3,
        // and a number past the end gives null.
        EXPECT_EQ(QVOpenStacks().GetNthStack(3), tree.stack);
        EXPECT_EQ(QVOpenStacks().GetNthStack(4), nullptr);
        // Bringing Main forward again.
        ASSERT_EQ(tree.stack->OpenInMode(tree.stack->GetRect(), 16, nullptr, 0, 0), 1u);
        // Closing Other takes it out of the list, which leaves Main as the frontmost stack that is
        // not a palette.
        other->Close();
        EXPECT_EQ(QVOpenStacks().GetTopStack(), tree.stack);
        delete other;
        // The palette is deleted while still open, and the count below shows that deleting it took
        // it off the list too.
        delete palette;
        EXPECT_EQ(QVOpenStacks().Count(), 1u);
        tree.stack->Close();
        EXPECT_TRUE(QVOpenStacks().IsEmpty());
        EXPECT_EQ(QVOpenStacks().GetTopStack(), nullptr);
        // The setting is global, so it is put back for whatever test runs next.
        g_properties.raise_palettes = saved;
    }
}

// Raising palettes brings every shown palette in front of the stack that
// came forward, keeping their order, and answers the window to raise; it
// does nothing while palettes are not raised or for an activated palette.
TEST(QVStackList, RaisingPalettesBringsThemToTheFrontInTheirOrder)
{
    constexpr uint32_t kStylePalette = 2;
    CardsTree tree(1);
    bool saved = g_properties.raise_palettes;
    // Off while the stacks open, so they simply pile up in the order of opening and the starting
    // order can be chosen freely.
    g_properties.raise_palettes = false;
    QVStack* first = ExtraStack(tree, "First", kStylePalette);
    QVStack* second = ExtraStack(tree, "Second", kStylePalette);
    QVStack* other = ExtraStack(tree, "Other");
    tree.Open();
    // Each opening puts its stack in front: Second, then First, then Other give
    // "Other|First|Second|Main".
    for (QVStack* stack : { second, first, other })
        ASSERT_EQ(stack->OpenInMode(stack->GetRect(), 16, nullptr, 0, 0), 1u);
    ASSERT_EQ(OpenNames(), "Other|First|Second|Main");
    EXPECT_EQ(QVOpenStacks().RaisePalettes(other), nullptr) << "palettes are not raised";
    EXPECT_EQ(OpenNames(), "Other|First|Second|Main");

    g_properties.raise_palettes = true;
    EXPECT_EQ(QVOpenStacks().RaisePalettes(first), nullptr) << "a palette was activated";
    // First stays before Second after the move, so their order is kept. The window answered is
    // that of Second, the palette that was further back.
    EXPECT_EQ(QVOpenStacks().RaisePalettes(other), second->GetWindow()) << "the first moved";
    EXPECT_EQ(OpenNames(), "First|Second|Other|Main");
    // The palettes are in front now, but the top stack is the frontmost one that is not a palette.
    EXPECT_EQ(QVOpenStacks().GetTopStack(), other);
    // Palettes already in front: the front palette's window is raised.
    EXPECT_EQ(QVOpenStacks().RaisePalettes(nullptr), second->GetWindow());
    EXPECT_EQ(OpenNames(), "First|Second|Other|Main");

    // A hidden palette stays where it is.
    first->GetWindow()->visible = false;
    ASSERT_EQ(other->OpenInMode(other->GetRect(), 16, nullptr, 0, 0), 1u);
    // Switched off for one opening, so Main comes to the front of everything, palettes included.
    // Switched on again, the call below has something to move.
    g_properties.raise_palettes = false;
    ASSERT_EQ(tree.stack->OpenInMode(tree.stack->GetRect(), 16, nullptr, 0, 0), 1u);
    g_properties.raise_palettes = true;
    std::string before = OpenNames();
    QVOpenStacks().RaisePalettes(tree.stack);
    // Second is shown and moves to the front. First was made invisible by hand and must not be
    // there, though its exact place is not checked.
    EXPECT_EQ(OpenNames().find("Second"), 0u) << before << " -> " << OpenNames();
    EXPECT_NE(OpenNames().find("First"), 0u);
    // The three extra stacks are this test's own to close and delete; the tree takes care of Main.
    for (QVStack* stack : { first, second, other }) {
        stack->Close();
        delete stack;
    }
    g_properties.raise_palettes = saved;
}

// Restarting the idle messages moves a queued "idle" of a stack or its
// current card to a full idle rate from now, and queues none where none
// waited.
TEST(QVStackList, RestartingIdleQueuesAWaitingIdleAgain)
{
    // The test queues one idle message for the current card and none for the stack, lets a little
    // time pass and restarts, so both halves of the rule are seen at once.
    CardsTree tree(2);
    tree.Open();
    QVScreen* screen = QVScreenGet();
    ASSERT_NE(screen, nullptr);
    QVCard* card = tree.stack->GetCurrentCard();
    screen->AddTimer(card, kQVNameIdle, g_properties.idle_rate);
    // Without this step the old and the new due time would be the same, and the test could not
    // tell whether the message was moved.
    QVScreenAdvanceTestClock(0.05);
    QVOpenStacks().RestartIdle();
    // Counts the object's queued idle messages and gives the due time of the last one found. With
    // none found the due time keeps its old value, so it means something only when the count is
    // not 0.
    auto idles = [&](QVObject* object, double& r_due) {
        uint32_t count = 0;
        const QVPendingMessageList& pending = screen->GetPendingMessages();
        for (uint32_t index = 0; index < pending.GetCount(); index++)
            if (pending[index].object.GetObject() == object
                && QVNameIsEqualToCaseless(pending[index].name, kQVNameIdle)) {
                count += 1;
                r_due = pending[index].due_time;
            }
        return count;
    };
    double due = 0;
    EXPECT_EQ(idles(card, due), 1u);
    // The idle rate is in milliseconds and the clock in seconds. A message left alone would be due
    // 0.05 seconds earlier than this.
    EXPECT_DOUBLE_EQ(due, QVScreenGetCurrentTime() + g_properties.idle_rate / 1000.0);
    EXPECT_EQ(idles(tree.stack, due), 0u);
    // Takes the message out again, so none is left waiting for a card that goes with the tree.
    screen->CancelMessageObject(card, kQVNameIdle, nullptr);
}

// ReleaseIfUnused puts a stack on the closed list, and DeletePending does the deleting later. The
// steps show that an open stack is not queued and that opening a queued one takes it off.
TEST(QVStackList, AClosedDestroyStackWaitsForDeletion)
{
    CardsTree tree(1);
    QVStack* doomed = ExtraStack(tree, "Doomed");
    // The handle is the way to see the deletion, because the plain pointer says nothing about
    // whether its stack still exists.
    QVObjectHandle handle(doomed);
    doomed->SetFlagOn(kQVStackFlagDestroyStack);
    ASSERT_EQ(doomed->OpenInMode(doomed->GetRect(), 16, nullptr, 0, 0), 1u);
    doomed->ReleaseIfUnused();
    EXPECT_FALSE(QVClosedStacks().Contains(doomed));
    doomed->Close();
    doomed->ReleaseIfUnused();
    EXPECT_TRUE(QVClosedStacks().Contains(doomed));
    // Opening again takes it off the list; closing queues it again.
    ASSERT_EQ(doomed->OpenInMode(doomed->GetRect(), 16, nullptr, 0, 0), 1u);
    EXPECT_FALSE(QVClosedStacks().Contains(doomed));
    doomed->Close();
    doomed->ReleaseIfUnused();
    QVClosedStacks().DeletePending();
    // DeletePending has deleted the stack, so the test must not delete it itself.
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(QVClosedStacks().IsEmpty());
}

namespace {

// Notes whether each watched stack's window took input when the message
// came, then closes the stack it was given.
class EnablingRecorder : public Closer {
public:
    // The stacks watched are borrowed as well, and their order sets the order of the entries in
    // seen.
    EnablingRecorder(QVStack* closing, std::vector<QVStack*> watched)
        : Closer(closing)
        , m_watched(std::move(watched))
    {
    }
    QVExecStatus Handle(QVHandlerKind kind, QVNameRef message, QVParameter* parameters,
        QVObject* passing) override
    {
        // The windows are noted before the base class closes the stack, since closing turns the
        // others on again. A stack without a window is noted as taking no input.
        for (QVStack* stack : m_watched)
            seen.push_back(stack->GetWindow() != nullptr && stack->GetWindow()->enabled);
        return Closer::Handle(kind, message, parameters, passing);
    }
    // Each message adds one entry for each watched stack, so with a single message the entries
    // line up with the stacks.
    std::vector<bool> seen;

private:
    std::vector<QVStack*> m_watched;
};

} // namespace

// While a modal stack waits, every window behind it takes no input; a
// palette opened over it later would, and closing the modal stack enables
// them all again.
TEST(QVStackWindow, AModalStackDisablesTheWindowsBehindItUntilItCloses)
{
    CardsTree tree(1);
    tree.Open();
    QVStack* palette = ExtraStack(tree, "Palette");
    ASSERT_EQ(palette->OpenInMode(palette->GetRect(), kQVStackModePalette, nullptr, 0, 0), 1u);
    QVStack* dialog = ExtraStack(tree, "Dialog");
    // Watches the two stacks behind and the dialog itself, so the expected values are false, false
    // and true in that order.
    EnablingRecorder recorder(dialog, { tree.stack, palette, dialog });
    // Queued before the dialog opens, because the next statement does not come back until the
    // dialog is closed.
    QVScreenGet()->AddMessage(&recorder, QVNAME("closeIt"), QVScreenGetCurrentTime() + 5, nullptr);
    EXPECT_EQ(dialog->OpenInMode(dialog->GetRect(), kQVStackModeModal, nullptr, 0, 0), 1u);
    EXPECT_EQ(recorder.seen, (std::vector<bool> { false, false, true }));
    EXPECT_TRUE(tree.stack->GetWindow()->enabled);
    EXPECT_TRUE(palette->GetWindow()->enabled);
    palette->Close();
    delete palette;
    // The recorder has already closed the dialog, so it is just deleted here, while the palette
    // above still had to be closed.
    delete dialog;
}

// The mouse stack is set by hand, as no mouse event is simulated. Closing the stack must empty the
// handle although the stack itself still exists.
TEST(QVStackWindow, AStackClosedUnderTheMouseIsNoLongerTheMouseStack)
{
    CardsTree tree(1);
    tree.Open();
    g_mouseStack = QVObjectHandle(tree.stack);
    tree.stack->Close();
    EXPECT_EQ(g_mouseStack.GetObject(), nullptr);
}

// Forty cards are visited and 32 places exist, so the history runs from c9, the oldest kept, to
// c40, the newest.
TEST(QVCardHistory, RecentCardsKeepTheNewest32)
{
    CardsTree tree(40);
    tree.Open();
    for (QVCard* card : tree.cards)
        ASSERT_TRUE(tree.stack->SetCurrentCard(card, kQVCardMoveRecord));
    EXPECT_EQ(QVRecentCards().Count(), 32u);
    // Going to the newest card again adds nothing; an unrecorded move adds
    // nothing either.
    tree.stack->SetCurrentCard(tree.cards[39], kQVCardMoveRecord);
    // The plain move makes c1 current but leaves the history as it was, so its newest entry is
    // still c40.
    tree.stack->SetCurrentCard(tree.cards[0], kQVCardMovePlain);
    EXPECT_EQ(QVRecentCards().Count(), 32u);
    // Position 0 is the newest entry and negative positions go back in time: 31 back from c40 is
    // c9, which is cards[8].
    EXPECT_EQ(QVRecentCards().Peek(0), tree.cards[39]);
    EXPECT_EQ(QVRecentCards().Peek(-31), tree.cards[8]);
    EXPECT_EQ(RunInStack(tree, "put line 1 to 3 of the recentNames of me"), "c40|c39|c38");
    // The ids start at 1002 for c1, so c40 has 1041.
    EXPECT_EQ(RunInStack(tree, "put line 1 of the recentCards of me"),
        "card id 1041 of stack \"Main\"");
    // Deleting the stack drops its cards.
    tree.stack->Close();
}

// The history is a ring of 32 places with a position in it. A recorded move after going back
// writes at that position, so entries newer than it stay in the list, but now at its far end.
TEST(QVCardHistory, AFullHistoryTakesANewCardBeforeItsHeadAndKeepsItsEnds)
{
    CardsTree tree(40);
    tree.Open();
    for (QVCard* card : tree.cards)
        ASSERT_TRUE(tree.stack->SetCurrentCard(card, kQVCardMoveRecord));
    // Three entries back, then a recorded move: the new card goes in before
    // the entry gone back to, and the entry that was there drops out.
    ASSERT_TRUE(QVRecentCards().Move(-3));
    // Move goes to the card as well as changing the position: three back from c40 is c37.
    EXPECT_EQ(tree.NameOfCurrent(), "c37");
    ASSERT_TRUE(tree.stack->SetCurrentCard(tree.cards[0], kQVCardMoveRecord));
    EXPECT_EQ(QVRecentCards().Count(), 32u);
    // c1 is the head, followed by c37 and the older cards. c38 held the place that c1 took and is
    // gone.
    EXPECT_EQ(RunInStack(tree, "put line 1 to 5 of the recentNames of me"), "c1|c37|c36|c35|c34");
    EXPECT_EQ(RunInStack(tree, "put line 28 to 32 of the recentNames of me"), "c11|c10|c9|c40|c39");
    ASSERT_TRUE(QVRecentCards().MoveToEnd(QVCardHistory::End::Oldest));
    EXPECT_EQ(tree.NameOfCurrent(), "c33");
    ASSERT_TRUE(QVRecentCards().MoveToEnd(QVCardHistory::End::Newest));
    EXPECT_EQ(tree.NameOfCurrent(), "c32");
    tree.stack->Close();
}

// An entry does not keep its card alive. Once the card is deleted a look at the entry gives null,
// and the entry itself stays until Trim takes it out.
TEST(QVCardHistory, AnEntryWhoseCardWentDropsOutAtTheNextLook)
{
    CardsTree tree(2);
    tree.Open();
    // A card of no stack, recorded and then deleted: nothing but the cut
    // cell tells the history, after a look that found every entry alive.
    auto* loose = new QVCard;
    QVRecentCards().AddRecent(loose);
    // A second entry after the loose one puts the loose card at position -1, so the deletion hits
    // an entry that is not the newest.
    QVRecentCards().AddRecent(tree.cards[1]);
    QVRecentCards().Trim();
    // The count is taken with the loose card in the history, so the check after the second Trim
    // can expect exactly one less.
    uint32_t with_loose = QVRecentCards().Count();
    EXPECT_EQ(QVRecentCards().Peek(-1), loose);
    delete loose;
    EXPECT_EQ(QVRecentCards().Peek(-1), nullptr);
    QVRecentCards().Trim();
    EXPECT_EQ(QVRecentCards().Count(), with_loose - 1);
    EXPECT_EQ(QVRecentCards().Peek(0), tree.cards[1]);
    // After the trim the older entry moves up into the gap, so position -1 holds a card again.
    EXPECT_NE(QVRecentCards().Peek(-1), nullptr);
    tree.stack->Close();
}

// Checks how the count changes rather than fixed numbers, because the history is global and may
// hold entries from before this tree.
TEST(QVCardHistory, LockRecentAndDeletedStacks)
{
    uint32_t before = 0;
    {
        CardsTree tree(3);
        // Read before the stack opens, because opening records the first card.
        before = QVRecentCards().Count();
        tree.Open();
        EXPECT_EQ(QVRecentCards().Count(), before + 1);
        // While this is set, even a move that asks to be recorded leaves the history alone, though
        // the stack still goes to the card.
        g_properties.lock_recent = true;
        tree.stack->SetCurrentCard(tree.cards[1], kQVCardMoveRecord);
        g_properties.lock_recent = false;
        EXPECT_EQ(QVRecentCards().Count(), before + 1);
        tree.stack->SetCurrentCard(tree.cards[2], kQVCardMoveRecord);
        EXPECT_EQ(QVRecentCards().Count(), before + 2);
        QVPushedCards().Push(tree.cards[1]);
        QVPushedCards().Push(tree.cards[0]);
        // The card pushed last comes off first. The other one, c2, is left there on purpose, to
        // see it go with the stack.
        EXPECT_EQ(QVPushedCards().Pop(), tree.cards[0]);
    }
    // The tree's stack is gone, and its cards with it from both histories.
    EXPECT_EQ(QVRecentCards().Count(), before);
    // Nobody popped c2, so the count of 0 shows that deleting the stack removed it. Popping from
    // the empty list gives null.
    EXPECT_EQ(QVPushedCards().Count(), 0u);
    EXPECT_EQ(QVPushedCards().Pop(), nullptr);
}

// Moving through the history is a real move with its usual messages. It adds no entry, so a step
// forward afterwards finds c3 again.
TEST(QVCardHistory, MovingGoesToTheCard)
{
    CardsTree tree(3);
    tree.Open();
    tree.stack->SetCurrentCard(tree.cards[1], kQVCardMoveRecord);
    tree.stack->SetCurrentCard(tree.cards[2], kQVCardMoveRecord);
    Output output;
    // One step back along the older entries.
    EXPECT_TRUE(QVRecentCards().Move(-1));
    EXPECT_EQ(tree.NameOfCurrent(), "c2");
    EXPECT_EQ(output.Text(), "c3:closeCard|c2:preOpenCard|c2:openCard");
    EXPECT_TRUE(QVRecentCards().Move(1));
    EXPECT_EQ(tree.NameOfCurrent(), "c3");
}

// Sub2, the one in the middle, refuses. Whether a substack refuses must therefore be asked before
// the first one is deleted, or Sub1 would already be gone.
TEST(QVStackLifecycle, ASubstackThatRefusesKeepsTheWholeFamily)
{
    CardsTree tree(1, "on deleteStack\n  put \"deleteStack\" && the short name of me\nend deleteStack\n");
    // Handles instead of pointers, since the test later asks whether a substack still exists.
    std::vector<QVObjectHandle> substacks;
    for (const char* name : { "Sub1", "Sub2", "Sub3" }) {
        QVStack* substack = ExtraStack(tree, name);
        tree.stack->AppendSubstack(substack);
        substacks.emplace_back(substack);
    }
    static_cast<QVStack*>(substacks[1].GetObject())->SetFlagOn(kQVStackFlagCantDelete);
    EXPECT_FALSE(tree.stack->Delete());
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // error text begins with the number.
    EXPECT_EQ(message_test::ExecutionErrors().rfind("347,", 0), 0u) << message_test::ExecutionErrors();
    // The error was expected; clearing it keeps it out of the scripts run below.
    QVExecutionErrors().Clear();
    // Nothing was deleted: all three substacks are still there.
    EXPECT_EQ(RunInStack(tree, "put the substacks of me"), "Sub1|Sub2|Sub3");
    // One substack alone goes when asked.
    auto* first = static_cast<QVStack*>(substacks[0].GetObject());
    EXPECT_TRUE(first->Delete());
    // A deleted object waits in a pool until it is drained, so the handle is checked after this
    // call and not straight after Delete.
    QVDeletedObjectPoolDrain();
    EXPECT_FALSE(substacks[0].IsValid());
    EXPECT_EQ(RunInStack(tree, "put the substacks of me"), "Sub2|Sub3");
}

// A name is cleaned before it is stored: a comma becomes an underscore, and an empty name becomes
// "Untitled".
TEST(QVStackLifecycle, NamesAndIds)
{
    CardsTree tree(1);
    tree.dispatcher->AppendStack(tree.stack);
    EXPECT_EQ(RunInStack(tree, "set the name of me to \"a,b\"\nput the short name of me"), "a_b");
    EXPECT_EQ(RunInStack(tree, "set the name of me to empty\nput the short name of me"), "Untitled");
    // The name goes back to "Main" because the pasted stacks below must clash with it.
    EXPECT_EQ(RunInStack(tree, "set the name of me to \"Main\"\nput the short name of me"), "Main");
    // The id counter is past the cards' ids.
    EXPECT_EQ(RunInStack(tree, "set the id of me to 5"), "error 557");
    EXPECT_EQ(RunInStack(tree, "set the id of me to 5000\nput the id of me"), "5000");
    // Taking an id above the counter moves the counter up to it, so ids handed out later do not
    // repeat it.
    EXPECT_EQ(tree.stack->GetIdCounter(), 5000u);
    // A pasted stack named like a known stack takes a free name.
    QVStack* pasted = ExtraStack(tree, "Main");
    EXPECT_TRUE(pasted->TakeFreeName());
    EXPECT_EQ(NameOf(pasted->GetName()), "Copy of Main");
    // Once this copy is in the dispatcher's list its name counts as taken, which is why the next
    // stack named "Main" gets the number 2.
    tree.dispatcher->AppendStack(pasted);
    QVStack* again = ExtraStack(tree, "Main");
    EXPECT_TRUE(again->TakeFreeName());
    EXPECT_EQ(NameOf(again->GetName()), "Copy (2) of Main");
    // Both leave the list before they are deleted. The tree deletes its own stack, and the one
    // named "again" was never in the list.
    tree.dispatcher->RemoveStack(pasted);
    tree.dispatcher->RemoveStack(tree.stack);
    delete pasted;
    delete again;
}

namespace {

// The tree with a background "bg" on c1 and c2 holding the buttons b1, b2
// and b3, and a card-only group "solo" on c3.
struct EditTree : CardsTree {
    EditTree()
        : CardsTree(5)
    {
        // On c1, so the background belongs to the card that is current when the stack opens; on c2
        // as well, so it is a shared group.
        background = AddBackground("bg", { 1, 2 });
        for (const char* name : { "b1", "b2", "b3" }) {
            auto* button = new TestControl;
            button->SetIdValue(stack->NewObjectId());
            button->SetNameFromCString(name);
            // The group is the parent of its buttons, and the buttons lie in its own ring rather
            // than among the stack's controls.
            button->SetParent(background);
            button->AppendTo(background->ChildrenRing());
        }
        solo = AddBackground("solo", { 3 });
        // AddBackground gives a group that acts as a background. This flag takes that away, so
        // "solo" is an ordinary group on one card.
        solo->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
        // Done after all the references are in place, as it is their number that makes a group
        // shared: two cards show "bg" and one shows "solo".
        stack->MarkSharedGroups();
        Open();
    }
    // Besides listing the names from bottom to top it checks that each child has the group as its
    // parent, so a control put back into the ring but not given its parent fails the test.
    std::string Children() const
    {
        std::string names;
        QVListNode* ring = background->ChildrenRing();
        // The ring is null while the group is being edited, since its children are then on the
        // temporary card.
        if (ring == nullptr) return names;
        QVListNode* node = ring;
        do {
            if (!names.empty()) names += ",";
            names += NameOf(static_cast<QVObject*>(node)->GetName());
            EXPECT_EQ(static_cast<QVObject*>(node)->GetParent(), background);
            node = node->GetNext();
        } while (node != ring);
        return names;
    }
    QVGroup* background = nullptr;
    QVGroup* solo = nullptr;
};

} // namespace

// Editing moves the group's children out to a card made for the purpose, and stopping moves them
// back in the order that card shows them.
TEST(QVStackEditGroup, EditingShowsTheChildrenOnATemporaryCard)
{
    EditTree tree;
    ASSERT_TRUE(tree.stack->StartEditingGroup(tree.background));
    EXPECT_TRUE(tree.stack->IsEditingGroup());
    QVCard* temporary = tree.stack->GetCurrentCard();
    EXPECT_NE(temporary, tree.cards[0]);
    // The temporary card is another object with the id of the card it stands in for, so an id
    // alone does not tell the two apart.
    EXPECT_EQ(temporary->GetId(), tree.cards[0]->GetId());
    EXPECT_EQ(TextOf(temporary->GetScript()).rfind("This is not the card script", 0), 0u);
    // One reference for each of the three children, which have left the group.
    EXPECT_EQ(temporary->CountReferences(), 3u);
    EXPECT_EQ(tree.Children(), "");
    // Card lookups see the real cards.
    EXPECT_EQ(tree.stack->FindCardByOrdinal(kQVOrdinalLast, nullptr, kQVObjectTypeCard),
        tree.cards[4]);
    // With null instead of a card the count takes in the cards that pass: five, so the temporary
    // one is not among them.
    EXPECT_EQ(tree.stack->CountPassingCards(nullptr), 5u);
    tree.stack->EndEventUpdate();
    EXPECT_EQ(TextOf(tree.stack->GetWindow()->title), "Main (background \"bg\")");
    EXPECT_EQ(RunInStack(tree, "put the editBackground of me && the backgroundIds of me"),
        "true " + std::to_string(tree.background->GetId()));

    // The top child goes to the bottom layer; a new control joins; the
    // children follow the layers when editing stops.
    QVListNode*& layers = temporary->ReferencesRing();
    // The ring is circular with its head at the bottom layer, so the node before the head is the
    // top one, b3.
    QVListNode* top = layers->GetPrev();
    // Taking a node out and putting it in front can change the head. That is why the variable
    // above is a reference to the card's own head pointer and not a copy of it.
    top->RemoveFrom(layers);
    top->InsertFront(layers);
    auto* added = new TestControl;
    added->SetIdValue(tree.stack->NewObjectId());
    added->SetNameFromCString("new");
    // The new control starts with the stack as its parent; after editing, Children checks that the
    // group has become its parent.
    added->SetParent(tree.stack);
    tree.stack->AddControl(added);
    temporary->AppendReference(added->GetId());
    tree.stack->StopEditingGroup();
    EXPECT_FALSE(tree.stack->IsEditingGroup());
    EXPECT_EQ(tree.stack->GetCurrentCard(), tree.cards[0]);
    // b3 was moved to the bottom, b1 and b2 follow, and the control added last is on top.
    EXPECT_EQ(tree.Children(), "b3,b1,b2,new");
    // Five again, and c1 itself is current and open, so the temporary card is out of the stack.
    EXPECT_EQ(tree.stack->CountCards(), 5u);
    EXPECT_TRUE(tree.cards[0]->IsOpen());
}

// The order comes from the card's references, but a child without one is not lost: b2 and b3 are
// placed by theirs and b1 is put after them.
TEST(QVStackEditGroup, AControlTheCardDoesNotShowIsKeptOnTop)
{
    EditTree tree;
    ASSERT_TRUE(tree.stack->StartEditingGroup(tree.background));
    // b1's reference goes; b1 stays in the working ring without one.
    QVListNode*& layers = tree.stack->GetCurrentCard()->ReferencesRing();
    // Taking the reference out of the ring hands it over, so it is deleted here. This removes the
    // card's reference and not the control.
    delete layers->RemoveFrom(layers);
    tree.stack->StopEditingGroup();
    EXPECT_EQ(tree.Children(), "b2,b3,b1");
}

// Leaving the mode by any of these paths has to bring the children back in their order and take
// the temporary card away, which the three checks after each case confirm.
TEST(QVStackEditGroup, EveryWayOutLeavesTheMode)
{
    struct Case {
        const char* path;
        void (*leave)(EditTree& tree);
    };
    // The functions capture nothing, so they turn into plain function pointers; each gets its tree
    // as a parameter.
    const Case kCases[] = {
        { "going to another card",
            [](EditTree& tree) { tree.stack->SetCurrentCard(tree.cards[3], kQVCardMoveRecord); } },
        { "closing", [](EditTree& tree) { tree.stack->Close(); } },
        { "editBackground false",
            [](EditTree& tree) { RunInStack(tree, "set the editBackground of me to false"); } },
        { "sorting",
            [](EditTree& tree) { RunInStack(tree, "sort cards by the currentCard of me"); } },
        { "saving",
            [](EditTree& tree) {
                // Saving goes to memory, and the stream is closed again at once. The case is about
                // the mode ending, so the bytes are not looked at.
                QVByteStream* out = QVByteStreamCreateMemory();
                tree.stack->Save(out, 0, false, 8100);
                QVByteStreamClose(&out);
            } },
    };
    for (const Case& test : kCases) {
        EditTree tree;
        ASSERT_TRUE(tree.stack->StartEditingGroup(tree.background));
        test.leave(tree);
        EXPECT_FALSE(tree.stack->IsEditingGroup()) << test.path;
        EXPECT_EQ(tree.Children(), "b1,b2,b3") << test.path;
        EXPECT_EQ(tree.stack->CountCards(), 5u) << test.path;
    }
    // A stack in the mode is not deleted.
    EditTree tree;
    // The property names no group, and the mode starts nonetheless: c1, the current card, shows
    // "bg".
    ASSERT_TRUE(RunInStack(tree, "set the editBackground of me to true").empty());
    EXPECT_TRUE(tree.stack->IsEditingGroup());
    // Refused while the mode is on. The stack then leaves the mode before the tree is torn down.
    EXPECT_FALSE(tree.stack->Delete());
    QVExecutionErrors().Clear();
    tree.stack->StopEditingGroup();
}

// The two lists ask different things: whether a group acts as a background, and whether several
// cards show it. Here "bg" passes both and "solo" neither.
TEST(QVStackEditGroup, BackgroundAndSharedGroupLists)
{
    EditTree tree;
    std::string bg = std::to_string(tree.background->GetId());
    EXPECT_EQ(RunInStack(tree, "put the backgroundIds of me"), bg);
    EXPECT_EQ(RunInStack(tree, "put the backgroundNames of me"), "bg");
    // bg is on two cards, so it is shared; solo is on one only.
    EXPECT_EQ(RunInStack(tree, "put the sharedGroupNames of me"), "bg");
}

// Tells apart a search that found nothing, which sets the result and raises no error, from one
// that could not be carried out.
TEST(QVStackCards, FindEndsWithTheFieldsError)
{
    CardsTree tree(3);
    tree.Open();
    // No card holds the text: the current card stays.
    EXPECT_EQ(RunInStack(tree, "find \"x\"\nput the result && the currentCard of me"),
        "not found c1");
    // A field that names nothing is an error, not a search that succeeded.
    std::string field = RunInStack(tree, "find \"x\" in field \"nothing\"\nput \"ran\"");
    // Had the statement passed without an error, the text would be "ran" and not start with "error
    // ".
    EXPECT_EQ(field.rfind("error ", 0), 0u) << field;
}

// The card ends up with five controls in the order bg, cardField, bgField, cardButton, solo. The
// counts and the first names in the table follow from that order.
TEST(QVCardLookup, CardAndBackgroundAddressing)
{
    CardsTree tree(1);
    QVCard* card = tree.cards[0];
    QVGroup* background = tree.AddBackground("bg", { 1 });
    // Makes a control of any type, adds it to the stack and refers to it from the card. The
    // references decide the order in which lookups number the controls.
    auto add = [&](uint32_t type, const char* type_name, const char* name, bool in_background) {
        auto* control = new TestControl(type, type_name);
        control->SetIdValue(tree.stack->NewObjectId());
        control->SetNameFromCString(name);
        control->SetParent(tree.stack);
        // This flag works opposite ways: set on a field or a button it counts the control among
        // the background ones, whereas set on a group, as for "solo" below, it takes the group out
        // of them.
        control->SetFlag(in_background, kQVGroupFlagNoBackgroundBehavior);
        tree.stack->AddControl(control);
        card->AppendReference(control->GetId());
        return control;
    };
    add(kQVObjectTypeField, "field", "cardField", false);
    add(kQVObjectTypeField, "field", "bgField", true);
    add(kQVObjectTypeButton, "button", "cardButton", false);
    QVGroup* solo = tree.AddBackground("solo", { 1 });
    solo->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
    struct Case {
        bool hc;
        uint32_t type;
        uint32_t mode;
        uint32_t count;
        const char* first;
    };
    // Background controls are bg and bgField, which gives 2; the card's own are cardField,
    // cardButton and solo, which gives 3; with no side asked for it is 5. Under hcAddressing a
    // field with no side named is a background field, so the count falls from 2 to 1, but naming
    // the card still finds cardField.
    const Case kCases[] = {
        { false, kQVObjectTypeField, kQVAddressingNone, 2, "cardField" },
        { false, kQVObjectTypeField, kQVAddressingCard, 1, "cardField" },
        { false, kQVObjectTypeField, kQVAddressingBackground, 1, "bgField" },
        // hcAddressing: fields are background fields, buttons card buttons.
        { true, kQVObjectTypeField, kQVAddressingNone, 1, "bgField" },
        { true, kQVObjectTypeButton, kQVAddressingNone, 1, "cardButton" },
        { true, kQVObjectTypeField, kQVAddressingCard, 1, "cardField" },
        // Groups count as groups whatever the mode.
        { false, kQVObjectTypeGroup, kQVAddressingBackground, 2, "bg" },
        { false, kQVObjectTypeGroup, kQVAddressingNone, 2, "bg" },
        { false, kQVObjectTypeAnyControl, kQVAddressingBackground, 2, "bg" },
        { false, kQVObjectTypeAnyControl, kQVAddressingCard, 3, "cardField" },
        { true, kQVObjectTypeAnyControl, kQVAddressingNone, 5, "bg" },
    };
    for (const Case& test : kCases) {
        // Set both ways in each round, so a case does not inherit the setting of the one before.
        tree.stack->SetFlag(test.hc, kQVStackFlagHCAddressing);
        EXPECT_EQ(card->CountObjects(test.type, test.mode, nullptr), test.count)
            << test.hc << " " << test.type << " " << test.mode;
        QVObject* first = card->FindObjectByNumber(1, test.type, test.mode);
        EXPECT_EQ(first != nullptr ? NameOf(first->GetName()) : "", test.first)
            << test.hc << " " << test.type << " " << test.mode;
    }
    tree.stack->SetFlagOff(kQVStackFlagHCAddressing);
    // Numbers start at 1, so 0 finds nothing, nor does 3 with two fields. A card is not a control,
    // so asking for that type finds nothing either.
    EXPECT_EQ(card->FindObjectByNumber(0, kQVObjectTypeField, kQVAddressingNone), nullptr);
    EXPECT_EQ(card->FindObjectByNumber(1, kQVObjectTypeCard, kQVAddressingNone), nullptr);
    EXPECT_EQ(card->FindObjectByNumber(3, kQVObjectTypeField, kQVAddressingNone), nullptr);
    EXPECT_EQ(card->FindObjectById(background->GetId(), kQVObjectTypeGroup, kQVAddressingNone),
        background);
    EXPECT_EQ(card->FindObjectById(background->GetId(), kQVObjectTypeButton, kQVAddressingNone),
        nullptr);
    // Names are compared without regard to case, so "bgfield" finds "bgField".
    QVObject* named = card->FindObjectByName(QVNAME("bgfield"), kQVObjectTypeField,
        kQVAddressingBackground);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(NameOf(named->GetName()), "bgField");
    bool reached = false;
    // Given an object, the count stops at it and so becomes its number: bgField is the second
    // field. The flag tells that the object was met, which the number alone would not.
    EXPECT_EQ(card->CountObjects(kQVObjectTypeField, kQVAddressingNone, named, &reached), 2u);
    EXPECT_TRUE(reached);
}

namespace {

// Lists the card's controls from the bottom layer to the top.
std::string Layers(QVCard& card)
{
    std::string names;
    QVListNode* ring = card.ReferencesRing();
    // A card without references has a null ring, which the loop below could not start from.
    if (ring == nullptr) return names;
    QVListNode* node = ring;
    do {
        QVObject* control = static_cast<QVCardObjectRef*>(node)->GetControl();
        if (!names.empty()) names += ",";
        // A reference that leads to no control shows as "?", so it is seen in the comparison and
        // not passed over.
        names += control != nullptr ? NameOf(control->GetName()) : "?";
        node = node->GetNext();
    } while (node != ring);
    return names;
}

} // namespace

// Each case starts from the layers a, b, c, d, bottom first, and moves one control, either to a
// layer number or to just below another control.
TEST(QVCardLayers, AddRemoveAndRelayer)
{
    struct Case {
        const char* moved;
        uint16_t layer; // 0: relayer before "before"
        const char* before;
        const char* expected;
    };
    // Layers count from 1 with the moved control already taken out: "a" to layer 3 leaves b, c, d
    // and goes in third, giving b,c,a,d. A layer past the end, such as 99, means the top, and so
    // does having no control to go below.
    const Case kCases[] = {
        { "d", 1, nullptr, "d,a,b,c" },
        { "a", 99, nullptr, "b,c,d,a" },
        { "a", 3, nullptr, "b,c,a,d" },
        { "d", 2, nullptr, "a,d,b,c" },
        { "c", 0, "a", "c,a,b,d" },
        { "a", 0, nullptr, "b,c,d,a" },
        { "b", 0, "d", "a,c,b,d" },
        // Already just below it: nothing moves.
        { "c", 0, "d", "a,b,c,d" },
    };
    for (const Case& test : kCases) {
        CardsTree tree(1);
        // The card has to be open for this, because InsertObjectAtLayer answers false on a closed
        // card, as is checked further down.
        tree.Open();
        QVCard* card = tree.cards[0];
        std::vector<QVObject*> controls;
        for (const char* name : { "a", "b", "c", "d" }) {
            auto* button = new TestControl;
            button->SetIdValue(tree.stack->NewObjectId());
            button->SetNameFromCString(name);
            tree.stack->AddControl(button);
            // Adding to an open card opens the control too, which the next line checks.
            ASSERT_NE(card->AddObject(button), nullptr);
            EXPECT_TRUE(button->IsOpen());
            controls.push_back(button);
        }
        // Gives null for a null name as well as an unknown one, so a case without a "before" hands
        // null on to RelayerChild.
        auto named = [&](const char* name) -> QVObject* {
            for (QVObject* control : controls)
                if (name != nullptr && NameOf(control->GetName()) == name) return control;
            return nullptr;
        };
        if (test.layer != 0)
            EXPECT_TRUE(card->InsertObjectAtLayer(named(test.moved), test.layer));
        else
            card->RelayerChild(named(test.moved), named(test.before));
        EXPECT_EQ(Layers(*card), test.expected) << test.moved << " " << test.layer;
    }
    // Removing, and a changed id.
    CardsTree tree(1);
    QVCard* card = tree.cards[0];
    auto* button = new TestControl;
    button->SetIdValue(tree.stack->NewObjectId());
    button->SetNameFromCString("x");
    tree.stack->AddControl(button);
    card->AddObject(button);
    EXPECT_FALSE(card->InsertObjectAtLayer(button, 1)) << "the card is closed";
    // The control takes a new id and the card follows it.
    uint32_t old_id = button->GetId();
    button->SetIdValue(7777);
    // The reference still has the old id after the control changed its own, so the card has to be
    // told both numbers.
    card->ChangeObjectId(old_id, 7777);
    EXPECT_TRUE(card->HoldsControl(7777));
    EXPECT_NE(card->FindReference(button), nullptr);
    // A bound reference takes its control's id again.
    button->SetIdValue(7778);
    // This works without the old id: the reference already knows its control and reads the new id
    // from it.
    card->RefreshReferenceIds();
    EXPECT_TRUE(card->HoldsControl(7778));
    EXPECT_TRUE(card->RemoveObject(button));
    EXPECT_EQ(card->CountReferences(), 0u);
    // Removing null is answered with false; it is no error.
    EXPECT_FALSE(card->RemoveObject(nullptr));
}

// Many of these settings have two readings: the plain property gives the stack's own value, or
// empty if it has none, and the effective one gives the value that applies.
TEST(QVStackProperties, SettingsReadBack)
{
    struct Case {
        const char* body;
        const char* output;
    };
    // The first link setting makes a record with the defaults for the others, so a new linkColor
    // also makes underlineLinks read true. Turning on acceleratedRendering and naming a
    // compositorType both give a cache, but with different limits, 33554432 and 4194304. A tile
    // size set while there is no cache is accepted and still reads empty.
    const Case kCases[] = {
        // Link settings: none of its own until one is set, then a record
        // made from the defaults; an empty colour drops all of them.
        { "put \"[\" & the linkColor of me & \"][\" & the underlineLinks of me & \"]\"", "[][]" },
        { "put the effective linkHiliteColor of me", "255,0,0" },
        { "set the linkColor of me to \"10,20,30\"\n"
          "put the linkColor of me && the linkHiliteColor of me && the underlineLinks of me",
            "10,20,30 255,0,0 true" },
        { "set the linkColor of me to \"10,20,30\"\nset the linkHiliteColor of me to empty\n"
          "put \"[\" & the linkColor of me & \"]\" && the effective linkColor of me",
            "[] 0,0,239" },
        { "set the underlineLinks of me to false\n"
          "put the underlineLinks of me && the effective underlineLinks of me && "
          "the linkVisitedColor of me",
            "false false 81,24,128" },
        { "set the underlineLinks of me to false\nset the underlineLinks of me to empty\n"
          "put \"[\" & the underlineLinks of me & \"]\" && the effective underlineLinks of me",
            "[] true" },
        // Invisible objects follow the global setting until fixed.
        { "put \"[\" & the showInvisibles of me & \"]\" && the effective showInvisibles of me",
            "[] false" },
        { "set the showInvisibles of me to true\n"
          "put the showInvisibles of me && the effective showInvisibles of me",
            "true true" },
        { "set the showInvisibles of me to true\nset the showInvisibles of me to empty\n"
          "put \"[\" & the showInvisibles of me & \"]\"",
            "[]" },
        // The compositor: a cache only while one is asked for.
        { "put the acceleratedRendering of me && \"[\" & the compositorType of me & \"][\" & "
          "the compositorTileSize of me & \"]\"",
            "false [][]" },
        { "set the acceleratedRendering of me to true\nput the compositorType of me && "
          "the compositorTileSize of me && the compositorCacheLimit of me",
            "Software 32 33554432" },
        { "set the compositorType of me to \"software\"\nput the compositorCacheLimit of me",
            "4194304" },
        { "set the compositorType of me to \"opengl\"", "error 746" },
        { "set the compositorType of me to \"CoreGraphics\"", "error 746" },
        { "set the compositorTileSize of me to 48", "error 744" },
        { "set the compositorTileSize of me to empty", "error 354" },
        { "set the compositorCacheLimit of me to empty", "error 354" },
        { "set the compositorTileSize of me to 64\nput \"[\" & the compositorTileSize of me & \"]\"",
            "[]" },
        { "set the acceleratedRendering of me to true\nset the compositorTileSize of me to 64\n"
          "set the compositorCacheLimit of me to 1000\n"
          "put the compositorTileSize of me && the compositorCacheLimit of me",
            "64 1000" },
        { "set the compositorType of me to \"Software\"\nset the compositorType of me to \"none\"\n"
          "put the acceleratedRendering of me",
            "false" },
        { "set the deferScreenUpdates of me to true\n"
          "put the deferScreenUpdates of me && the effective deferScreenUpdates of me",
            "true false" },
        // The window and the rest.
        { "set the windowShape of me to 2001\nput the windowShape of me && the decorations of me",
            "2001 " },
        { "set the shadow of me to false\nset the windowShape of me to 2001\n"
          "set the windowShape of me to 0\nput the decorations of me",
            "default" },
        { "set the menubar of me to \"Bar\"\nput the menubar of me", "Bar" },
        { "set the editMenus of me to true\nput the editMenus of me", "true" },
        { "set the modifiedMark of me to true\nset the ignoreMouseEvents of me to true\n"
          "put the modifiedMark of me && the ignoreMouseEvents of me",
            "true true" },
        { "put the lockScreen of me\nset the lockScreen of me to true\nput the lockScreen of me\n"
          "set the lockScreen of me to false\nput the lockScreen of me",
            "false|true|false" },
        { "set the unicodeLabel of me to uniEncode(\"Wide\")\n"
          "put the label of me && uniDecode(the unicodeLabel of me)",
            "Wide Wide" },
        { "set the documentFilename of me to empty\nput \"[\" & the documentFilename of me & \"]\"",
            "[]" },
        { "put \"[\" & the externalCommands of me & the externalFunctions of me & "
          "the externalPackages of me & \"]\"",
            "[]" },
    };
    for (const Case& test : kCases) {
        // One card is enough, since none of these settings depends on the cards.
        CardsTree tree(1);
        EXPECT_EQ(RunInStack(tree, test.body), test.output) << test.body;
    }
}

// Counts redraws and compares window ids to see which settings redraw the window, which make it
// anew and which do neither.
TEST(QVStackProperties, SettingsReachTheOpenWindow)
{
    CardsTree tree(1);
    tree.Open();
    const QVStackWindowRecord* window = tree.stack->GetWindow();
    // The starting count is copied, because the record itself goes on counting.
    uint32_t redraws = window->dirty_all_count;
    EXPECT_EQ(RunWithWindows(tree, "set the linkColor of me to \"1,2,3\""), "");
    EXPECT_EQ(tree.stack->GetWindow()->dirty_all_count, redraws + 1);
    // The effective value did not change: no redraw.
    EXPECT_EQ(RunWithWindows(tree, "set the showInvisibles of me to false"), "");
    // The stack showed no invisible objects before, so setting that value as its own changes
    // nothing that can be seen.
    EXPECT_EQ(tree.stack->GetWindow()->dirty_all_count, redraws + 1);
    EXPECT_EQ(RunWithWindows(tree, "set the ignoreMouseEvents of me to true"), "");
    EXPECT_TRUE(tree.stack->GetWindow()->ignores_mouse);
    uint32_t id = tree.stack->GetWindow()->id;
    EXPECT_EQ(RunWithWindows(tree, "set the windowShape of me to 2001"), "");
    EXPECT_NE(tree.stack->GetWindow()->id, id) << "the window is made again";
    // The shape takes the place of the other decorations; it is not added to them.
    EXPECT_EQ(tree.stack->GetWindow()->decorations, kQVDecorationShape);
    EXPECT_EQ(RunWithWindows(tree, "put the screen of me"), "1");
    // The menubar is the stack's group of that name while it has the focus.
    QVGroup* bar = tree.AddBackground("Bar", {});
    // The active state is set by hand here, as the menubar is taken over just while the stack has
    // the focus.
    tree.stack->SetExtraFlag(true, kQVStackStateActive);
    // The name differs from the group's in case and still finds it.
    EXPECT_EQ(RunWithWindows(tree, "set the menubar of me to \"bar\""), "");
    EXPECT_EQ(g_menubarObject.GetObject(), bar);
    EXPECT_TRUE((tree.stack->GetFlags() & kQVStackFlagMenubar) != 0);
    EXPECT_EQ(RunWithWindows(tree, "set the editMenus of me to true"), "");
    EXPECT_EQ(g_menubarObject.GetObject(), nullptr) << "editing menus shows no menubar";
    // Both are set in one script: menu editing ends, which alone would let the menubar come back,
    // and then the name is emptied, so no menubar is left and the flag goes too.
    EXPECT_EQ(
        RunWithWindows(tree, "set the editMenus of me to false\nset the menubar of me to empty"),
        "");
    EXPECT_EQ(g_menubarObject.GetObject(), nullptr);
    EXPECT_TRUE((tree.stack->GetFlags() & kQVStackFlagMenubar) == 0);
}

namespace {

// Main stacks "Main" (the tree's), "Other" and "Third" in the dispatcher,
// and Main's substacks "Sub1" and "Sub2"; every stack records
// "mainStackChanged".
struct FamilyTree {
    // The main stacks go into the dispatcher's list before the loop that sets the scripts, because
    // Named finds a stack by walking that list and the substacks below it.
    FamilyTree()
    {
        tree.dispatcher->AppendStack(tree.stack);
        for (const char* name : { "Other", "Third" })
            tree.dispatcher->AppendStack(ExtraStack(tree, name));
        for (const char* name : { "Sub1", "Sub2" })
            tree.stack->AppendSubstack(ExtraStack(tree, name));
        for (const char* name : { "Main", "Other", "Third", "Sub1", "Sub2" })
            message_test::SetObjectScript(Named(name), kRecorder);
    }
    // The dispatcher lets go of every main stack; the tree deletes its own.
    ~FamilyTree()
    {
        // Each round removes the first stack, so the loop ends when the list is empty. Stacks a
        // test moved or made into main stacks are found here too, wherever they started.
        while (QVStack* stack = tree.dispatcher->GetFirstStack()) {
            tree.dispatcher->RemoveStack(stack);
            // The tree's own stack is only taken off the list, because the tree is a member and
            // deletes that stack after this body has run.
            if (stack != tree.stack) delete stack;
        }
        QVDeletedObjectPoolDrain();
    }
    FamilyTree(const FamilyTree&) = delete;
    FamilyTree& operator=(const FamilyTree&) = delete;

    // For Sub1 moved from Main to Other this writes "Sub1:Main>Other". The handler takes the old
    // and the new main stack as parameters, so the text shows both were passed.
    static constexpr const char* kRecorder
        = "on mainStackChanged pOld, pNew\n  put the short name of me & \":\" & pOld & \">\" & "
          "pNew\nend mainStackChanged\n";

    // The name must match exactly, case included. If no stack has it the answer is null.
    QVStack* Named(const char* name) const
    {
        // The callback is a plain function without captures, so the name wanted and the stack
        // found travel together through its context pointer.
        std::pair<std::string, QVStack*> search { name, nullptr };
        tree.dispatcher->ForEachStackAndSubstack(
            [](QVStack* stack, void* context) {
                auto& wanted = *static_cast<std::pair<std::string, QVStack*>*>(context);
                // The first match is kept. The walk still goes to the end, as the callback answers
                // true each time, but later stacks of the same name do not replace it.
                if (wanted.second == nullptr && NameOf(stack->GetName()) == wanted.first)
                    wanted.second = stack;
                return true;
            },
            &search);
        return search.second;
    }

    // Sets the property of the stack to the expression from a script of
    // that stack; what it put, or "error <number>".
    std::string Set(QVStack* stack, const std::string& property, const std::string& expression)
    {
        // The recorder is put in again, since setting a script replaces the old one and the stack
        // would no longer record the change. The expression is script source, so a name needs
        // quotes of its own inside the string.
        message_test::SetObjectScript(stack,
            std::string(kRecorder) + "on m\n  try\n    set the " + property + " of me to "
                + expression + "\n  catch tError\n    put \"error\" && item 1 of line 1 of tError\n"
                "  end try\nend m\n");
        Output output;
        stack->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
            QVMessageDelivery::Normal);
        return output.Text();
    }

    // The main stacks in the dispatcher's order, joined by "|" when read back; substacks are not
    // among them.
    std::string MainNames() const
    {
        QVStringRef names = nullptr;
        if (!tree.dispatcher->ListStackNames(names)) return "<failed>";
        return message_test::TextOf(names);
    }

    // The substacks in ring order, joined by commas so they are not mistaken for the main stacks'
    // list. It gives an empty string for a stack that has none.
    static std::string SubstackNames(QVStack* stack)
    {
        std::string names;
        QVRingForEach<QVStack>(stack->SubstacksRing(), [&](QVStack& substack) {
            if (!names.empty()) names += ",";
            names += NameOf(substack.GetName());
            return true;
        });
        return names;
    }

    // Built before the constructor's body and destroyed after the destructor's, so the dispatcher
    // and the main stack exist for as long as the family is being put together or taken apart.
    CardsTree tree { 1 };
};

} // namespace

// One property covers three cases: naming another main stack moves a substack there, naming itself
// makes it a main stack, and naming a main stack turns a main stack without substacks into a
// substack. In each case the stack moved is told the old and the new main stack.
TEST(QVStackFamily, MainStackMovesASubstackOrMakesItAMainStack)
{
    FamilyTree family;
    QVStack* main = family.tree.stack;
    QVStack* sub1 = family.Named("Sub1");
    QVStack* other = family.Named("Other");
    ASSERT_NE(sub1, nullptr);
    // Under another main stack.
    EXPECT_EQ(family.Set(sub1, "mainStack", "\"other\""), "Sub1:Main>Other");
    // The same object has moved; the pointer taken before the change stays good through the whole
    // test.
    EXPECT_EQ(sub1->GetOwnerStack(), other);
    EXPECT_EQ(family.SubstackNames(main), "Sub2");
    EXPECT_EQ(family.SubstackNames(other), "Sub1");
    // A main stack of its own: it joins the dispatcher's list.
    EXPECT_EQ(family.Set(sub1, "mainStack", "\"Sub1\""), "Sub1:Other>Sub1");
    EXPECT_TRUE(sub1->IsTopLevel());
    EXPECT_FALSE(other->HasSubstacks());
    // The new main stack joins at the end of the dispatcher's list.
    EXPECT_EQ(family.MainNames(), "Main|Other|Third|Sub1");
    // A main stack without substacks becomes a substack.
    EXPECT_EQ(family.Set(family.Named("Third"), "mainStack", "\"Main\""), "Third:Third>Main");
    // The stack that was a main stack leaves the dispatcher's list and joins behind the substacks
    // already there.
    EXPECT_EQ(family.SubstackNames(main), "Sub2,Third");
    EXPECT_EQ(family.MainNames(), "Main|Other|Sub1");
    // Found by name from a script, so lookups reach the stack in its new place.
    EXPECT_EQ(RunInStack(family.tree, "put the mainStack of stack \"Third\""), "Main");
}

// A single family serves all the cases, which works because each must leave it unchanged; a case
// that did change something would fail the two lists checked after it.
TEST(QVStackFamily, MainStackErrorsChangeNothing)
{
    FamilyTree family;
    struct Case {
        const char* stack;
        const char* value;
        const char* output;
    };
    // The target must exist and must itself be a main stack: "Nowhere" fails the first rule and
    // "Sub1" the second.
    const Case kCases[] = {
        { "Sub2", "\"Nowhere\"", "error 565" },
        { "Other", "\"Sub1\"", "error 566" },
        // A stack with substacks cannot go under another.
        { "Main", "\"Other\"", "error 560" },
    };
    for (const Case& test : kCases) {
        EXPECT_EQ(family.Set(family.Named(test.stack), "mainStack", test.value), test.output)
            << test.value;
        EXPECT_EQ(family.SubstackNames(family.tree.stack), "Sub1,Sub2");
        EXPECT_EQ(family.MainNames(), "Main|Other|Third");
    }
}

// Setting the list makes the substacks match the names given, in that order. A name that is
// already a substack is kept, another known stack is copied, and a substack left out is deleted.
TEST(QVStackFamily, SubstacksKeepsReordersCopiesAndDeletes)
{
    FamilyTree family;
    QVStack* main = family.tree.stack;
    // A handle for this one, as it is the substack about to be deleted; the pointers to the others
    // stay good.
    QVObjectHandle sub1(family.Named("Sub1"));
    QVStack* sub2 = family.Named("Sub2");
    QVStack* other = family.Named("Other");
    // Sub2 first, a copy of Other (told of its new main stack), and Sub1
    // deleted.
    EXPECT_EQ(family.Set(main, "substacks", "\"sub2\" & return & return & \"Other\""),
        "Other:Other>Main");
    // The empty line between the two names in the list made no entry.
    EXPECT_EQ(family.SubstackNames(main), "Sub2,Other");
    EXPECT_EQ(static_cast<QVStack*>(main->SubstacksRing()), sub2) << "a substack named is kept";
    QVDeletedObjectPoolDrain();
    EXPECT_FALSE(sub1.IsValid());
    // The copy is a new stack with Other's cards; Other stays a main stack.
    auto* copy = static_cast<QVStack*>(main->SubstacksRing()->GetNext());
    // The message recorded above came from this copy, which carries Other's script and name.
    EXPECT_NE(copy, other);
    EXPECT_EQ(copy->CountCards(), 1u);
    EXPECT_EQ(copy->GetOwnerStack(), main);
    EXPECT_EQ(family.MainNames(), "Main|Other|Third");
    // A name that finds nothing changes nothing.
    EXPECT_EQ(family.Set(main, "substacks", "\"Sub2\" & return & \"Nowhere\""), "error 559");
    // Sub2 was a good name, yet the list is unchanged, so the names must be checked before
    // anything is kept, copied or deleted.
    EXPECT_EQ(family.SubstackNames(main), "Sub2,Other");
    // Only a main stack takes the list.
    EXPECT_EQ(family.Set(sub2, "substacks", "\"Sub2\""), "error 566");
    // Empty is no value and changes nothing; a list of no names deletes
    // them all.
    EXPECT_EQ(family.Set(main, "substacks", "empty"), "");
    EXPECT_EQ(family.SubstackNames(main), "Sub2,Other");
    // The value is one line end: not empty, but without a name in it, so no substack is kept.
    EXPECT_EQ(family.Set(main, "substacks", "return"), "");
    EXPECT_FALSE(main->HasSubstacks());
    EXPECT_EQ(RunInStack(family.tree, "put \"[\" & the substacks of me & \"]\""), "[]");
}

// A message coming up from a control goes from the card to every background
// group the card shows, however the group came to be one: added, shown by id,
// moved in at a layer, or made a background after the card last passed a
// message on; and no longer once it is gone or no background.
TEST(QVCardMessages, ControlMessagesReachBackgroundGroupsHoweverTheyArrive)
{
    enum class Way : uint8_t { Added, ShownById, InsertedAtLayer, MadeBackground };
    // The label goes with each way so that a failure can name it; the numbers of an enum class
    // would say little.
    const std::pair<Way, const char*> kWays[] = { { Way::Added, "added" },
        { Way::ShownById, "shown by id" }, { Way::InsertedAtLayer, "inserted at a layer" },
        { Way::MadeBackground, "made a background" } };
    for (const auto& [way, label] : kWays) {
        SCOPED_TRACE(label);
        // The stack records "ping" as well, so its line at the end of each text shows that the
        // message got through the card to the stack.
        CardsTree tree(1, Recorder("stack", { "ping" }));
        tree.Open();
        QVCard* card = tree.cards[0];
        // The flag switches background behaviour off, hence the negation. The group belongs to the
        // stack but is not yet on a card; each case puts it there in its own way.
        auto make = [&](const char* name, bool background) {
            auto* group = new QVGroup;
            group->SetIdValue(tree.stack->NewObjectId());
            group->SetNameFromCString(name);
            group->SetFlag(!background, kQVGroupFlagNoBackgroundBehavior);
            group->SetParent(tree.stack);
            tree.stack->AddControl(group);
            message_test::SetObjectScript(group, Recorder(name, { "ping" }));
            return group;
        };
        // The sender is not a background, so it receives the message only as its target and not a
        // second time on the way up.
        QVGroup* sender = make("sender", false);
        ASSERT_NE(card->AddObject(sender), nullptr);
        // For the last way the group is made as an ordinary one and put on the card at once. It is
        // there for the first two pings but must not get them.
        QVGroup* late = make("late", way != Way::MadeBackground);
        if (way == Way::MadeBackground) {
            ASSERT_NE(card->AddObject(late), nullptr);
        }
        // A new Output for each call, so each text holds the path of one message. The groups pass
        // it on, otherwise it would stop at the sender.
        auto ping = [&] {
            Output output;
            sender->Message(QVNAME("ping"), nullptr, QVMessageDefaults::Change,
                QVMessageOrigin::Event, QVMessageDelivery::Normal);
            return output.Text();
        };
        // Twice: the second message finds the card as the first left it.
        EXPECT_EQ(ping(), "sender:ping|stack:ping");
        // If the card remembers which backgrounds it shows, the first message may fill that memory
        // and the second use it. Sending twice covers both states, before and after the change.
        EXPECT_EQ(ping(), "sender:ping|stack:ping");
        switch (way) {
        case Way::Added:
            ASSERT_NE(card->AddObject(late), nullptr);
            break;
        case Way::ShownById:
            // This goes in by id alone, without the object, so the card has to find the group
            // through the stack.
            ASSERT_NE(card->AppendReference(late->GetId()), nullptr);
            break;
        case Way::InsertedAtLayer:
            ASSERT_TRUE(card->InsertObjectAtLayer(late, 1));
            break;
        case Way::MadeBackground:
            // Nothing on the card changes here, neither its references nor their order, so the
            // card can notice the change by the group's flag alone.
            late->SetFlagOff(kQVGroupFlagNoBackgroundBehavior);
            break;
        }
        EXPECT_EQ(ping(), "sender:ping|late:ping|stack:ping");
        EXPECT_EQ(ping(), "sender:ping|late:ping|stack:ping");
        // The way out matches the way in: a group made a background stops being one but stays on
        // the card, and the others are taken off it.
        if (way == Way::MadeBackground)
            late->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
        else
            EXPECT_TRUE(card->RemoveObject(late));
        EXPECT_EQ(ping(), "sender:ping|stack:ping");
        // Off the card the group is still among the stack's controls, so it is removed there
        // before it is deleted. The group that stayed on the card is left in the tree.
        if (way != Way::MadeBackground) {
            tree.stack->RemoveControl(late);
            delete late;
        }
    }
}
