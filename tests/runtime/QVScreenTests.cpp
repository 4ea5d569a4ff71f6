// The headless screen: colour parsing, the beep sound, pending messages and
// timers under the test clock, the event wait, run-loop actions and moves,
// with real script handlers recording what they receive.

#include "ScreenTestSupport.h"

#include "QVEventQueue.h"
#include "QVNotify.h"
#include "QVScreen.h"

#include "QVExecContext.h"
#include "QVParameter.h"
#include "QVVariable.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace screen_test;

namespace {

// Gives an empty string when there is no C string, because building a std::string from a null
// pointer is undefined.
std::string Text(QVStringRef string)
{
    const char* text = QVStringGetCString(string);
    return text != nullptr ? text : "";
}

// A screen in g_screen on the test clock for the length of a test.
class ScreenFixture : public testing::Test {
protected:
    // Time starts at 1000.0 and moves only when a test or a wait advances it, so the due times in
    // the tests are exact and no real time passes.
    void SetUp() override
    {
        QVScreenSetTestClock(1000.0);
        g_screen = m_screen = new QVScreen;
    }
    // Resets what the tests leave in globals. The quit test sets g_quitFlag, which would otherwise
    // still be set for the test after it.
    void TearDown() override
    {
        delete m_screen;
        g_screen = nullptr;
        QVScreenClearTestClock();
        g_quitFlag = 0;
        QVExitToTopFlag = 0;
    }
    QVScreen* m_screen { nullptr };
};

} // namespace

TEST(QVScreenColors, ParsesTriplesPaletteIndexesHexFormsAndNames)
{
    // Channels have 16 bits. A decimal value is multiplied by 257, so 128 gives 0x8080 and 255
    // gives 0xFFFF. Hex digits are split evenly into three groups and each group is repeated to
    // four digits: "#abc" gives 0xAAAA for red and "#abcabcabc" gives 0xABCA. Five digits cannot
    // be split and fail.
    struct Case {
        const char* text;
        bool parses;
        uint16_t red, green, blue;
    } cases[] = {
        { "0,0,0", true, 0, 0, 0 },
        { "255,128,0", true, 0xFFFF, 0x8080, 0 },
        { "1,2", false, 0, 0, 0 },
        { "1,2,3,4", false, 0, 0, 0 },
        // Palette indexes 1 to 256; 0 is taken as 1 and 300 as 256.
        { "0", true, 0xFFFF, 0xFFFF, 0xFFFF },
        { "1", true, 0xFFFF, 0xFFFF, 0xFFFF },
        { "2", true, 0xFFFF, 0xFFFF, 0xCCCC },
        { "215", true, 0, 0, 0x3333 },
        { "216", true, 238 * 257, 0, 0 },
        { "255", true, 17 * 257, 17 * 257, 17 * 257 },
        { "300", true, 0, 0, 0 },
        { "#FFF", true, 0xFFFF, 0xFFFF, 0xFFFF },
        { "#ffffff", true, 0xFFFF, 0xFFFF, 0xFFFF },
        { "#fffFFFfff", true, 0xFFFF, 0xFFFF, 0xFFFF },
        { "#FFFFFFFFFFFF", true, 0xFFFF, 0xFFFF, 0xFFFF },
        { "#abc", true, 0xAAAA, 0xBBBB, 0xCCCC },
        { "#a0b0c0", true, 0xA0A0, 0xB0B0, 0xC0C0 },
        { "#abcabcabc", true, 0xABCA, 0xABCA, 0xABCA },
        { "#123412341234", true, 0x1234, 0x1234, 0x1234 },
        { "#fffff", false, 0, 0, 0 },
        { "#ggg", false, 0, 0, 0 },
        { "Black", true, 0, 0, 0 },
        { "light gray", true, 160 * 257, 159 * 257, 157 * 257 },
        { "LIGHTGRAY", true, 160 * 257, 159 * 257, 157 * 257 },
        { "Gray50", true, 128 * 257, 128 * 257, 128 * 257 },
        { "gray", true, 190 * 257, 190 * 257, 190 * 257 },
        { "Magenta", true, 244 * 257, 62 * 257, 0xFFFF },
        { "Transparent", true, 21 * 257, 5 * 257, 23 * 257 },
        { "YellowGreen", true, 154 * 257, 205 * 257, 50 * 257 },
        { "AliceBlue", true, 240 * 257, 248 * 257, 0xFFFF },
        { "no such colour", false, 0, 0, 0 },
        { "", false, 0, 0, 0 },
    };
    QVScreen screen;
    for (const Case& test : cases) {
        QVAutoValue<QVStringRef> text;
        ASSERT_TRUE(QVStringCreateWithCString(test.text, text.Out()));
        // Starts red, green and blue at 1, 2 and 3, values that no successful case expects, so an
        // untouched colour can be told from a parsed one.
        QVColor color { 7, 1, 2, 3, 0, 0 };
        EXPECT_EQ(screen.ParseColorNoName(text, color), test.parses) << test.text;
        // The channels are compared only after a successful parse. For a failed "#" form nothing
        // is checked about the colour, so callers should not count on its old value.
        if (test.parses) {
            EXPECT_EQ(color.red, test.red) << test.text;
            EXPECT_EQ(color.green, test.green) << test.text;
            EXPECT_EQ(color.blue, test.blue) << test.text;
        } else if (test.text[0] != '#') {
            // A failed parse leaves the colour alone.
            EXPECT_EQ(color.red, 1) << test.text;
        }
    }
}

TEST(QVScreenColors, NameOutParameterIsSetOnlyForNames)
{
    QVScreen screen;
    QVColor color {};
    QVStringRef name = nullptr;
    // The name comes back as it was written, with its capital letters and its space, and not in
    // the spelling of the table.
    ASSERT_TRUE(screen.ParseColor(QVSTR("Navy Blue"), color, &name));
    EXPECT_EQ(Text(name), "Navy Blue");
    // The variable still holds the previous name, so this shows that a colour given by numbers
    // overwrites it with null and does not leave it as it was.
    ASSERT_TRUE(screen.ParseColor(QVSTR("1,2,3"), color, &name));
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(color.blue, 3 * 257);
}

TEST(QVScreenColors, EveryListedNameLooksUpAndTheTableIsSorted)
{
    QVScreen screen;
    QVAutoValue<QVStringRef> names;
    ASSERT_TRUE(screen.ListColorNames(names.Out()));
    std::string list = Text(names);
    size_t count = 0, start = 0;
    std::string previous;
    // Runs while start <= size so that the last name, which has no newline after it, is handled
    // too. A newline at the end of the list would produce an empty name and fail the order check.
    while (start <= list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(start, end - start);
        // The order is that of the lower-cased names, so capitals inside a name such as
        // "AliceBlue" do not matter.
        std::string lowered = name;
        for (char& character : lowered)
            character = static_cast<char>(tolower(static_cast<unsigned char>(character)));
        // Strictly less, so a name listed twice fails as well as one out of order.
        EXPECT_LT(previous, lowered);
        previous = lowered;
        QVAutoValue<QVStringRef> text;
        ASSERT_TRUE(QVStringCreateWithCString(name.c_str(), text.Out()));
        QVColor color {};
        // The listed spelling goes back into the lookup, so a name that was listed but could not
        // be found would show here.
        EXPECT_TRUE(screen.LookupColorName(text, color)) << name;
        count++;
        // After the last name end equals the list's size, so start becomes size + 1 and the loop
        // ends.
        start = end + 1;
    }
    EXPECT_EQ(count, 552u);
    EXPECT_EQ(list.substr(0, 10), "AliceBlue\n");
}

TEST(QVScreenColors, SystemPalette)
{
    // Indexes 10 to 225 form a cube of six levels per channel, 51 apart, from black up to white: 6
    // * 6 * 6 = 216 entries. Blue changes fastest, so index 11 is blue 51. This runs the opposite
    // way to the palette used by ParseColorNoName, where index 1 is white.
    struct Case {
        uint32_t index;
        uint16_t red, green, blue;
    } cases[] = {
        { 1, 0x8080, 0, 0 },
        { 9, 0xA6A6, 0xCACA, 0xF0F0 },
        { 10, 0, 0, 0 },
        { 11, 0, 0, 51 * 257 },
        { 225, 0xFFFF, 0xFFFF, 0xFFFF },
        { 226, 0x1010, 0x1010, 0x1010 },
        { 245, 0xF4F4, 0xF4F4, 0xF4F4 },
        { 249, 0xFFFF, 0, 0 },
        { 255, 0xFFFF, 0xFFFF, 0xFFFF },
        { 256, 0, 0, 0 },
    };
    for (const Case& test : cases) {
        QVColor color {};
        QVColorFromSystemPalette(test.index, color);
        EXPECT_EQ(color.red, test.red) << test.index;
        EXPECT_EQ(color.green, test.green) << test.index;
        EXPECT_EQ(color.blue, test.blue) << test.index;
    }
}

TEST(QVScreen, BeepSoundDefaultsToSystemAndAcceptsOnlyTwoNames)
{
    QVScreen screen;
    QVAutoValue<QVStringRef> sound;
    ASSERT_TRUE(screen.GetBeepSound(sound.Out()));
    EXPECT_EQ(Text(sound), "system");
    // Names are matched without regard to case and read back in lower case, as the last check
    // shows.
    EXPECT_TRUE(screen.SetBeepSound(QVSTR("INTERNAL")));
    // A refused name must leave the earlier setting in place, so the sound is still "internal"
    // below.
    EXPECT_FALSE(screen.SetBeepSound(QVSTR("loud")));
    QVAutoValue<QVStringRef> after;
    ASSERT_TRUE(screen.GetBeepSound(after.Out()));
    EXPECT_EQ(Text(after), "internal");
}

TEST(QVScreen, ConstructionSetsTheEngineColours)
{
    // Constructing a screen writes into the global g_properties. Clearing the colours first shows
    // that the brush's 0xFFFF comes from the constructor. Code that sets these colours itself has
    // to do so after the screen exists.
    g_properties.pen_color = {};
    g_properties.brush_color = {};
    QVScreen screen;
    EXPECT_EQ(g_properties.pen_color.red, 0);
    EXPECT_EQ(g_properties.brush_color.green, 0xFFFF);
    EXPECT_EQ(g_properties.hilite_color.blue, 0x8080);
    EXPECT_EQ(g_properties.accent_color.blue, 0x8080);
    EXPECT_EQ(screen.background.red, 0xC0C0);
}

TEST(QVScreen, KeyCodeFoldCase)
{
    // Only the letters A to Z are folded, also when they are added to 0x1000000, where the base is
    // kept. Codes such as 0xC9 and 0xFF0D pass through unchanged.
    EXPECT_EQ(QVKeyCodeFoldCase('A'), uint32_t('a'));
    EXPECT_EQ(QVKeyCodeFoldCase('a'), uint32_t('a'));
    EXPECT_EQ(QVKeyCodeFoldCase(0xC9), 0xC9u);
    EXPECT_EQ(QVKeyCodeFoldCase(0xFF0D), 0xFF0Du);
    EXPECT_EQ(QVKeyCodeFoldCase(0x1000000 + 'B'), 0x1000000u + 'b');
}

TEST_F(ScreenFixture, DueMessagesAreSentInDueOrderAndEqualTimesInQueueOrder)
{
    Tree<> tree(Recording({ "a", "b", "c" }));
    Output output;
    // Queued as a, b, c but due at 1000.5, 1000.5 and 1000.2, so c has to overtake the other two
    // while a stays before b.
    uint32_t first = m_screen->AddMessage(tree.button, QVNAME("a"), 1000.5, nullptr);
    uint32_t second = m_screen->AddMessage(tree.button, QVNAME("b"), 1000.5, nullptr);
    m_screen->AddMessage(tree.button, QVNAME("c"), 1000.2, nullptr);
    EXPECT_EQ(second, first + 1);
    // False means that the wait ran its full length and was not ended by a quit. The test clock is
    // moved on by the wait itself and ends at exactly 1001.0.
    EXPECT_FALSE(m_screen->Wait(1.0, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration));
    EXPECT_EQ(output.Text(), "c |a |b ");
    EXPECT_EQ(m_screen->GetPendingMessages().GetCount(), 0u);
    EXPECT_DOUBLE_EQ(QVScreenGetCurrentTime(), 1001.0);
}

TEST_F(ScreenFixture, DelayMessagePassesItsValuesToTheHandler)
{
    Tree<> tree("on m x, y\n  put x & \"/\" & y\nend m\n");
    Output output;
    m_screen->DelayMessage(tree.button, QVNAME("m"), QVSTR("one"), QVSTR("two"));
    // A second value without a first is ignored.
    m_screen->DelayMessage(tree.button, QVNAME("m"), nullptr, QVSTR("lost"));
    m_screen->Wait(0.1, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    // The second message still arrives, but with both parameters empty, so only the slash is
    // written.
    EXPECT_EQ(output.Text(), "one/two|/");
}

TEST_F(ScreenFixture, ListingLeavesOutTimersAndDeadObjects)
{
    Tree<> tree;
    // Needs an object that can be destroyed while its message is still queued. The message is
    // added first and Destroy comes before the listing.
    auto* doomed = new TestControl;
    doomed->SetParent(tree.card);
    uint32_t id = m_screen->AddMessage(tree.button, QVNAME("later"), 1002.5, nullptr);
    m_screen->AddMessage(doomed, QVNAME("gone"), 1003.0, nullptr);
    m_screen->AddTimer(tree.button, QVNAME("idle"), 100);
    Destroy(doomed);

    QVExecContext context;
    QVAutoValue<QVStringRef> list;
    ASSERT_TRUE(m_screen->ListPendingMessages(context, list.Out()));
    QVAutoValue<QVStringRef> long_id;
    ASSERT_TRUE(tree.button->GetNameProperty(kQVNameFormLongId, 0, long_id.Out()));
    // One entry is the id, the due time, the message name and the object's long id, separated by
    // commas. The exact comparison also shows that neither the timer nor the destroyed object adds
    // a line.
    EXPECT_EQ(Text(list), std::to_string(id) + ",1002.5,later," + Text(long_id));
}

TEST_F(ScreenFixture, CancellingByObjectNameAndValue)
{
    Tree<> tree;
    auto* doomed = new TestControl;
    doomed->SetParent(tree.card);
    QVAutoValue<QVStringRef> first, second;
    // Two strings with the same text but created separately, so a comparison by content would
    // match both timers and a comparison by identity only one.
    ASSERT_TRUE(QVStringCreateWithCString("v", first.Out()));
    ASSERT_TRUE(QVStringCreateWithCString("v", second.Out()));
    m_screen->AddTimerWithParameters(tree.button, first, QVNAME("tick"), 10);
    m_screen->AddTimerWithParameters(tree.button, second, QVNAME("tick"), 10);
    m_screen->AddTimer(tree.button, QVNAME("other"), 10);
    m_screen->AddTimer(doomed, QVNAME("tick"), 10);
    Destroy(doomed);
    // Destroying the object does not remove its timer at once, so four entries remain until the
    // next cancel walks through the queue.
    ASSERT_EQ(m_screen->GetPendingMessages().GetCount(), 4u);

    // Only the timer holding that very value goes (an equal value stays),
    // and the dead object's entry is swept out on the way.
    m_screen->CancelTimerWithParameters(tree.button, QVNAME("TICK"), first);
    // A reference to the live queue, so each later count reflects the calls made in between
    // without fetching the list again.
    const QVPendingMessageList& list = m_screen->GetPendingMessages();
    // Of four entries, the one holding first and the destroyed object's are gone. "TICK" found
    // "tick", so names match without regard to case.
    ASSERT_EQ(list.GetCount(), 2u);
    // The remaining "tick" must be the one that holds second; comparing the references proves
    // which of the two equal texts was kept.
    EXPECT_EQ(const_cast<QVPendingMessageList&>(list)[0].parameters->GetValueRef(),
        static_cast<QVValueRef>(second.Get()));

    // With neither a name nor a value given, everything queued for the object goes, here the other
    // "tick" and "other".
    m_screen->CancelMessageObject(tree.button, nullptr, nullptr);
    EXPECT_EQ(list.GetCount(), 0u);

    // Cancelling by id removes that one message.
    uint32_t id = m_screen->AddMessage(tree.button, QVNAME("m"), 1001.0, nullptr);
    m_screen->AddMessage(tree.button, QVNAME("m"), 1001.0, nullptr);
    m_screen->CancelMessageId(id);
    ASSERT_EQ(list.GetCount(), 1u);
    // Both messages have the same object, name and time and differ only in their id, so this shows
    // that the right one was removed.
    EXPECT_EQ(list[0].id, id + 1);
}

TEST_F(ScreenFixture, NonDispatchingWaitSendsOnlyTimersAndPushesIdleBack)
{
    Tree<> tree(Recording({ "idle", "scripted", "timer" }));
    Output output;
    // Compiling a script clears the object's idle timer: compile it first.
    ASSERT_TRUE(tree.button->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::IfNeeded));
    m_screen->AddTimer(tree.button, QVNAME("idle"), 0);
    m_screen->AddMessage(tree.button, QVNAME("scripted"), 1000.0, nullptr);
    m_screen->AddTimer(tree.button, QVNAME("timer"), 0);
    // A duration of 0 makes a single pass at time 1000.0, when all three entries are due. Only the
    // plain timer may be sent.
    m_screen->Wait(0.0, QVWaitDispatch::No, QVWaitEnd::AfterDuration);
    EXPECT_EQ(output.Text(), "timer ");
    const QVPendingMessageList& list = m_screen->GetPendingMessages();
    ASSERT_EQ(list.GetCount(), 2u);
    // The message has id 1 although the idle timer was added before it, so timers do not use up
    // message ids.
    EXPECT_EQ(list[0].id, 1u); // the scripted message waits for a dispatching wait
    EXPECT_DOUBLE_EQ(list[1].due_time, 1000.2); // idle pushed back by the idle rate

    // The idle timer alone is pushed back again, not sent, by a short wait.
    m_screen->CancelMessageId(1);
    // Brings the time to 1000.3, past the idle timer's due time of 1000.2. It is then put off by
    // 0.2 from the present time, which gives 1000.5, and not from its old due time.
    QVScreenAdvanceTestClock(0.3);
    m_screen->Wait(0.0, QVWaitDispatch::No, QVWaitEnd::AfterDuration);
    EXPECT_EQ(output.Text(), "timer ");
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(list[0].due_time, 1000.5);

    // A dispatching wait sends it (a closed object does not run "idle").
    m_screen->Wait(0.5, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(ScreenFixture, UnhandledPendingMessageRunsItsNameWithTheValueUnparsed)
{
    // This tree has no script, so no handler can take the messages below and they fall through to
    // being run as statements.
    Tree<> tree;
    Output output;
    // The value reaches "put" as text. Had it been evaluated, the output would be 2 and not "1 +
    // 1".
    m_screen->DelayMessage(tree.button, QVNAME("put"), QVSTR("1 + 1"), nullptr);
    // A name of two words is not run as a statement: it adds nothing to the output.
    m_screen->DelayMessage(tree.button, QVNAME("put quit"), nullptr, nullptr);
    m_screen->Wait(0.1, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    EXPECT_EQ(output.Text(), "1 + 1");
    EXPECT_EQ(g_quitFlag, 0u);
}

TEST_F(ScreenFixture, ScheduleMessagePutsTheIdIntoTheResult)
{
    Tree<> tree;
    QVExecContext context;
    ASSERT_TRUE(m_screen->ScheduleMessage(context, tree.button, QVNAME("m"), 1001.0, nullptr));
    // The id is returned to scripts through the result variable, outside the return value, which
    // only tells whether scheduling succeeded.
    QVValueRef result = QVExecResultVariable()->GetValueRef();
    ASSERT_NE(result, nullptr);
    QVAutoValue<QVStringRef> text;
    ASSERT_TRUE(context.ConvertToString(result, text.Out()));
    EXPECT_EQ(Text(text), std::to_string(m_screen->GetLastMessageId()));
}

TEST_F(ScreenFixture, WaitRunsEventsAndStopsAtQuit)
{
    Tree<> tree("", Recording({ "shutDownRequest", "shutDown" }));
    Output output;
    // The quit is queued before either wait starts, so the two waits below differ only in whether
    // they dispatch.
    ASSERT_TRUE(QVEventQueuePostQuit());
    // Not dispatching: the event stays queued.
    EXPECT_FALSE(m_screen->Wait(0.0, QVWaitDispatch::No, QVWaitEnd::AfterDuration));
    EXPECT_FALSE(QVEventQueueIsEmpty());
    // Dispatching: the quit goes through and ends the wait early.
    EXPECT_TRUE(m_screen->Wait(5.0, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration));
    // The request comes before the shutdown itself, and both have run by the time the wait
    // returns.
    EXPECT_EQ(output.Text(), "shutDownRequest |shutDown ");
    EXPECT_EQ(g_quitFlag, 1u);
    // The wait had 5 seconds from 1000.0. A clock still short of 1005.0 shows that it returned
    // early.
    EXPECT_LT(QVScreenGetCurrentTime(), 1005.0);
}

TEST_F(ScreenFixture, RunloopActionsAreCountedAndRunNewestFirst)
{
    // Static because the actions are plain function pointers: a lambda that captures cannot become
    // one, but it can use a static. It is cleared since it would keep its text if the test ran
    // again in the same process.
    static std::string s_trace;
    s_trace.clear();
    auto first = [](void*) { s_trace += "1"; };
    auto second = [](void*) { s_trace += "2"; };
    QVRunloopAction* one = nullptr;
    QVRunloopAction* again = nullptr;
    QVRunloopAction* two = nullptr;
    ASSERT_TRUE(m_screen->AddRunloopAction(first, nullptr, one));
    // The same function with the same context gives back the existing action and raises its count;
    // it does not add a second entry.
    ASSERT_TRUE(m_screen->AddRunloopAction(first, nullptr, again));
    EXPECT_EQ(one, again);
    ASSERT_TRUE(m_screen->AddRunloopAction(second, nullptr, two));
    // A negative duration is a wait of 0: one pass, no sleep.
    EXPECT_FALSE(m_screen->Wait(-5.0, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration));
    // The newest action runs first, and the action that was added twice still runs once per pass.
    EXPECT_EQ(s_trace, "21");
    EXPECT_DOUBLE_EQ(QVScreenGetCurrentTime(), 1000.0);
    // The first removal only lowers the count from 2 to 1, so the next pass still writes "21". The
    // second removal takes the action out, and from then on only "2" is written.
    m_screen->RemoveRunloopAction(one);
    m_screen->DoRunloopActions();
    EXPECT_EQ(s_trace, "2121");
    m_screen->RemoveRunloopAction(one);
    // Null is accepted and ignored.
    m_screen->RemoveRunloopAction(nullptr);
    m_screen->DoRunloopActions();
    EXPECT_EQ(s_trace, "21212");

    // An action may remove itself while it runs.
    static QVScreen* s_screen = m_screen;
    static QVRunloopAction* s_self = nullptr;
    auto self_removing = [](void*) {
        s_trace += "s";
        s_screen->RemoveRunloopAction(s_self);
    };
    ASSERT_TRUE(m_screen->AddRunloopAction(self_removing, nullptr, s_self));
    m_screen->DoRunloopActions();
    m_screen->DoRunloopActions();
    // The first pass writes "s" and "2", the second only "2". The pass must therefore be able to
    // go on to the next action after the running one has been removed.
    EXPECT_EQ(s_trace, "21212s22");

    // ... or the one after it, which then does not run.
    static QVRunloopAction* s_next = two;
    // The removed action is the very one the pass would run next, so a next pointer saved before
    // the call would no longer be valid.
    auto remove_next = [](void*) {
        s_trace += "r";
        s_screen->RemoveRunloopAction(s_next);
        // The action runs in the second pass as well. By then the other one is gone, so the
        // pointer is null and the removal does nothing.
        s_next = nullptr;
    };
    QVRunloopAction* remover = nullptr;
    ASSERT_TRUE(m_screen->AddRunloopAction(remove_next, nullptr, remover));
    m_screen->DoRunloopActions();
    m_screen->DoRunloopActions();
    EXPECT_EQ(s_trace, "21212s22rr");
    // The remover itself is still registered, although it was the only action left to run.
    EXPECT_TRUE(m_screen->HasRunloopActions());
    m_screen->RemoveRunloopAction(remover);
    EXPECT_FALSE(m_screen->HasRunloopActions());
}

TEST_F(ScreenFixture, MoveUsesMoveSpeedAndStopsOnceAtTheLastPoint)
{
    Tree<> tree(Recording({ "moveStopped" }));
    Output output;
    tree.button->SetRect({ 0, 0, 10, 10 });
    // The points are positions of the control's centre: the centre of a 10 by 10 control at 0,0 is
    // 5,5. The array is allocated with new and handed to AddMove; the test does not delete it.
    auto* points = new QVPoint[3] { { 5, 5 }, { 105, 5 }, { 105, 105 } };
    // Zero asks AddMove to work out the duration from the move speed. The parameter is passed by
    // reference and receives the result.
    double duration = 0.0;
    m_screen->AddMove(tree.button, points, 3, duration, false);
    EXPECT_DOUBLE_EQ(duration, 1.0); // 200 pixels at 200 pixels a second
    EXPECT_EQ(tree.button->GetRect().x, 0);

    QVScreenAdvanceTestClock(0.25);
    double next = 0.0;
    m_screen->HandleMoves(QVScreenGetCurrentTime(), next);
    // 0.25 seconds at 200 pixels a second is 50 pixels, so the centre is at 55 and the left edge
    // at 50.
    EXPECT_EQ(tree.button->GetRect().x, 50);
    // HandleMoves reports through next when it wants to be called again, 0.02 seconds after the
    // time it was given.
    EXPECT_DOUBLE_EQ(next, 1000.25 + 0.02);

    // Locked for two seconds: the move picks up where it was.
    m_screen->SetLockMoves(true);
    // The lock has to be on while HandleMoves sees these two seconds pass. They are then not
    // counted, where otherwise the move would have finished.
    QVScreenAdvanceTestClock(2.0);
    m_screen->HandleMoves(QVScreenGetCurrentTime(), next);
    m_screen->SetLockMoves(false);
    EXPECT_EQ(tree.button->GetRect().x, 50);
    // Half a second is worth 100 pixels, but only 50 are left in this segment. The control stops
    // at the corner for this pass and the surplus is not carried into the second segment.
    QVScreenAdvanceTestClock(0.5);
    m_screen->HandleMoves(QVScreenGetCurrentTime(), next);
    EXPECT_EQ(tree.button->GetRect().x, 100);
    EXPECT_EQ(tree.button->GetRect().y, 0); // the next segment starts on the next pass

    m_screen->Wait(1.0, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    EXPECT_EQ(tree.button->GetRect().x, 100);
    EXPECT_EQ(tree.button->GetRect().y, 100);
    // Exactly one message, although the move passed through two segments and the wait went on
    // after it had ended.
    EXPECT_EQ(output.Text(), "moveStopped ");

    QVExecContext context;
    QVAutoValue<QVStringRef> moving;
    ASSERT_TRUE(m_screen->ListMovingControls(context, moving.Out()));
    // A finished move is no longer listed.
    EXPECT_EQ(Text(moving), "");
}

TEST_F(ScreenFixture, StoppingAMoveSendsNothing)
{
    Tree<> tree(Recording({ "moveStopped" }));
    Output output;
    tree.button->SetRect({ 0, 0, 10, 10 });
    // A duration that is not zero is used as given. At 2 seconds the move is still under way when
    // it is listed and stopped below, as the clock has not moved.
    double duration = 2.0;
    m_screen->AddMove(tree.button, new QVPoint[2] { { 5, 5 }, { 105, 5 } }, 2, duration, false);
    QVExecContext context;
    QVAutoValue<QVStringRef> moving;
    ASSERT_TRUE(m_screen->ListMovingControls(context, moving.Out()));
    QVAutoValue<QVStringRef> long_id;
    ASSERT_TRUE(tree.button->GetNameProperty(kQVNameFormLongId, 0, long_id.Out()));
    EXPECT_EQ(Text(moving), Text(long_id));
    m_screen->StopMove(tree.button, true);
    // With true the control jumps to the last point: centre 105, left edge 100. No time has
    // passed, so the position can only come from StopMove.
    EXPECT_EQ(tree.button->GetRect().x, 100);
    // Waits longer than the 2 seconds of the move, so a message that was merely late would still
    // show up in the output.
    m_screen->Wait(3.0, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    EXPECT_EQ(output.Text(), "");
}

// Real time: a notification pushed from another thread wakes a long wait
// that waits for any event.
TEST(QVScreenWait, NotificationFromAnotherThreadEndsAnAnyEventWait)
{
    // This test does not use the fixture, since a test clock would not let real time pass for the
    // other thread.
    QVScreen screen;
    g_screen = &screen;
    // Static so that the notification, a function pointer without captures, can reach it. It is
    // reset on the next line because the initializer runs only once per process.
    static std::atomic<bool> s_ran { false };
    s_ran = false;
    std::thread poster([] {
        // The short delay gives the wait time to begin, so that the notification normally arrives
        // while it is sleeping.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The plus turns the lambda into a plain function pointer, which can be cast to the void
        // pointer that QVNotifyPush takes; a lambda object itself could not be.
        QVNotifyPush(
            reinterpret_cast<void*>(+[](void*) { s_ran = true; }), nullptr, kQVNotifyPlain);
    });
    // The 30 seconds are only an upper limit. The result is false although an event ended the
    // wait, so callers cannot tell from it whether the time ran out.
    EXPECT_FALSE(screen.Wait(30.0, QVWaitDispatch::Yes, QVWaitEnd::OnAnyEvent));
    // Must come before the end of the test, because destroying a std::thread that was not joined
    // terminates the program.
    poster.join();
    EXPECT_TRUE(s_ran);
    // The screen is a local variable, so the global pointer has to be cleared before it goes out
    // of scope.
    g_screen = nullptr;
}

namespace {

// A screen with two side-by-side displays of 100 by 100 and a gap of 100
// between them; the second has pixel scale 2.
class TwoDisplayScreen : public QVScreen {
public:
    // Permits the base class to keep the result of one enumeration; the test counts on this when
    // it expects a single call.
    bool CanCacheDisplays() override { return true; }
    // The array is allocated with new[] and passed to the caller through r_displays; this class
    // keeps no pointer to it and does not free it.
    bool EnumerateDisplays(bool, QVDisplayInfo*& r_displays, uint32_t& r_count) override
    {
        enumerations++;
        r_displays = new QVDisplayInfo[2] {
            { 0, { 0, 0, 100, 100 }, { 0, 0, 100, 100 }, 1.0f },
            { 1, { 200, 0, 100, 100 }, { 200, 0, 100, 100 }, second_scale },
        };
        r_count = 2;
        return true;
    }
    int enumerations = 0;
    // Public and read afresh at each enumeration, so a test can change the second display between
    // two refreshes.
    float second_scale = 2.0f;
};

} // namespace

TEST(QVScreen, DisplayForRectPrefersTheLargestOverlapThenTheNearestCentre)
{
    TwoDisplayScreen screen;
    // For { 190, 10, 50, 20 } the overlap is 40 pixels wide on the second display and none on the
    // first, which ends at 100. The rectangles in the gap overlap neither, so centres decide: 115
    // is 65 from the first centre at 50 and 135 from the second at 250, while 180 is 130 and 70
    // away.
    struct Case {
        QVRectangle rect;
        uint32_t display;
    } cases[] = {
        { { 10, 10, 20, 20 }, 0 },
        { { 190, 10, 50, 20 }, 1 }, // mostly on the second
        { { 50, 0, 200, 10 }, 0 }, // equal overlaps: the first
        { { 110, 10, 10, 10 }, 0 }, // in the gap, nearer the first
        { { 175, 10, 10, 10 }, 1 }, // in the gap, nearer the second
    };
    for (const Case& test : cases)
        EXPECT_EQ(screen.GetDisplayForRect(test.rect).index, test.display)
            << test.rect.x << "," << test.rect.width;
    EXPECT_EQ(screen.enumerations, 1); // the cache served every call

    float scale = 0.0f;
    ASSERT_TRUE(screen.GetMaxPixelScale(scale));
    // The larger of the two scales, 1 and 2, and not that of the first display.
    EXPECT_EQ(scale, 2.0f);

    // Starts as true so that the check below proves that RefreshDisplays writes false when the new
    // enumeration equals the cached one.
    bool changed = true;
    EXPECT_EQ(screen.RefreshDisplays(changed), 2u);
    EXPECT_FALSE(changed);
    // The rectangles and the number of displays stay the same, so a different pixel scale alone
    // must count as a change.
    screen.second_scale = 3.0f;
    EXPECT_EQ(screen.RefreshDisplays(changed), 2u);
    EXPECT_TRUE(changed);
}
