// The event queue: coalescing posts, the click count, released-outside
// presses, key presses, the quit event with real script handlers, callbacks
// at dispatch and at finalisation, consuming clicks and dropping a stack's
// events.

#include "ScreenTestSupport.h"

#include "QVEventQueue.h"
#include "QVScreen.h"

#include "QVDebugger.h"
#include "QVExecContext.h"
#include "QVInterfaceQueries.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace screen_test;

namespace {

// A stack that records the mouse and key operations the queue calls.
class RecordingStack : public QVStack {
public:
    // These overrides replace the stack's own mouse and key handling, so the trace shows just what
    // the queue decided to call, and in which order.
    bool MouseDown(uint32_t button) override { return Note("down", button); }
    bool MouseUp(uint32_t button, bool) override
    {
        // The lock is read during the call, because the queue has released it again by the time a
        // test can look.
        return Note(g_messageLock != 0 ? "up-locked" : "up", button);
    }
    bool MouseDoubleDown(uint32_t button) override { return Note("double-down", button); }
    bool MouseDoubleUp(uint32_t button) override { return Note("double-up", button); }
    bool KeyDown(QVStringRef text, uint32_t key) override
    {
        Keep(text);
        return Note("key-down", key);
    }
    bool KeyUp(QVStringRef text, uint32_t key) override
    {
        Keep(text);
        return Note("key-up", key);
    }
    bool Note(const char* what, uint32_t value)
    {
        trace += std::string(trace.empty() ? "" : " ") + what + ":" + std::to_string(value);
        return false;
    }
    void Keep(QVStringRef text)
    {
        // The text is kept as UTF-16 units, so a character outside the basic plane shows up as its
        // two surrogates.
        std::u16string units(QVStringGetLength(text), u'\0');
        QVStringGetChars(text, 0, static_cast<uint32_t>(units.size()), units.data());
        texts.push_back(units);
    }
    std::string trace;
    std::vector<std::u16string> texts;
};

std::vector<QVEventKind> Kinds()
{
    std::vector<QVEventKind> kinds;
    // Returning true keeps an event and returning false drops it, so this walk reads the queue
    // without changing it and a test can call it repeatedly.
    QVEventQueueFilter(
        [](void* context, const QVEvent* event) {
            static_cast<std::vector<QVEventKind>*>(context)->push_back(event->kind);
            return true;
        },
        &kinds);
    return kinds;
}

class EventQueueFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QVEventQueueInitialize());
        // The click count, release time and mouse points are globals outside the queue. Without
        // these resets, a release in one test could affect how the first press of the next is
        // counted.
        g_clickCount = 0;
        g_lastReleaseTime = 0;
        g_mousePoint = { 0, 0 };
        g_clickPoint = { 0, 0 };
    }
    void TearDown() override
    {
        // Several tests finalise the queue themselves, some to empty it and post again, so
        // finalising has to work more than once and leave a queue that still accepts events.
        QVEventQueueFinalize();
        g_mouseStack.SetObject(nullptr);
        g_clickStack.SetObject(nullptr);
        g_quitFlag = 0;
        QVExitToTopFlag = 0;
        g_mouseButtonState = 0;
        g_modifierState = 0;
    }
};

} // namespace

TEST_F(EventQueueFixture, EmptyQueueDispatchesNothing)
{
    EXPECT_FALSE(QVEventQueueDispatch());
    EXPECT_TRUE(QVEventQueueIsEmpty());
}

TEST_F(EventQueueFixture, ReshapesAndPositionsCoalesce)
{
    Tree<> tree;
    auto* other = new QVStack;
    ASSERT_TRUE(QVEventQueuePostWindowReshape(tree.stack, 1.0f));
    ASSERT_TRUE(QVEventQueuePostWindowReshape(other, 1.0f));
    // This post merges with the first one for the same stack, so three posts leave two events. The
    // filter below then finds the later scale, 2.0; had the older event won, scale would stay 0.
    ASSERT_TRUE(QVEventQueuePostWindowReshape(tree.stack, 2.0f));
    EXPECT_EQ(Kinds().size(), 2u);
    float scale = 0.0f;
    QVEventQueueFilter(
        [](void* context, const QVEvent* event) {
            if (event->scale != 1.0f) *static_cast<float*>(context) = event->scale;
            // Returning false drops the reshapes too, so the mouse part below starts with an empty
            // queue.
            return false;
        },
        &scale);
    EXPECT_EQ(scale, 2.0f);

    // Position, position, press, position: the second post drops the first
    // position; the last finds the press as the stack's latest mouse event.
    ASSERT_TRUE(QVEventQueuePostMousePosition(tree.stack, 1, 0, 1, 1));
    ASSERT_TRUE(QVEventQueuePostMousePosition(tree.stack, 2, 0, 2, 2));
    // Positions merge per stack: this one neither replaces nor is replaced by those of tree.stack.
    // Five posts therefore leave four events.
    ASSERT_TRUE(QVEventQueuePostMousePosition(other, 2, 0, 9, 9));
    ASSERT_TRUE(QVEventQueuePostMousePress(tree.stack, 3, 0, kQVMousePressed, 0));
    ASSERT_TRUE(QVEventQueuePostMousePosition(tree.stack, 4, 0, 4, 4));
    std::vector<QVEventKind> expected { kQVEventKindMousePosition, kQVEventKindMousePosition,
        kQVEventKindMousePress, kQVEventKindMousePosition };
    EXPECT_EQ(Kinds(), expected);

    // A dying stack's events go, the others stay.
    QVEventQueueRemoveForObject(tree.stack);
    EXPECT_EQ(Kinds().size(), 1u);
    // The one event left belongs to the other stack, so the queue is emptied before that stack is
    // destroyed.
    QVEventQueueFinalize();
    Destroy(other);
}

TEST_F(EventQueueFixture, QuickClicksCountUpToADoubleClickAndStartOver)
{
    Tree<RecordingStack> tree;
    g_mouseStack.SetObject(tree.stack);
    // Presses fall on the even entries and releases on the odd ones, each 50 after the last. Only
    // the second press becomes a double click; the third and fourth are plain again, although they
    // follow just as quickly. Button 0 in a post reaches the stack as button 1.
    uint32_t times[] = { 1000, 1050, 1100, 1150, 1200, 1250, 1300, 1350 };
    for (uint32_t index = 0; index < 8; index++)
        ASSERT_TRUE(QVEventQueuePostMousePress(tree.stack, times[index], 0,
            index % 2 == 0 ? kQVMousePressed : kQVMouseReleased, 0));
    while (QVEventQueueDispatch()) { }
    EXPECT_EQ(tree.stack->trace,
        "down:1 up:1 double-down:1 double-up:1 down:1 up:1 down:1 up:1");
    EXPECT_EQ(g_clickStack.GetObject(), tree.stack);

    // A slow press starts over.
    tree.stack->trace.clear();
    // This press comes 650 after the last release at 1350, too late to count as part of the same
    // series. No release follows, so g_mouseButtonState still shows the button as held.
    ASSERT_TRUE(QVEventQueuePostMousePress(tree.stack, 2000, 0, kQVMousePressed, 0));
    QVEventQueueDispatch();
    EXPECT_EQ(tree.stack->trace, "down:1");
    EXPECT_EQ(g_mouseButtonState, 1u);

    // Presses for a stack that is not under the mouse are ignored.
    auto* other = new RecordingStack;
    ASSERT_TRUE(QVEventQueuePostMousePress(other, 2100, 0, kQVMousePressed, 0));
    QVEventQueueDispatch();
    EXPECT_EQ(other->trace, "");
    Destroy(other);
}

TEST_F(EventQueueFixture, ReleaseOutsideCallsMouseUpLockedThenSendsMouseRelease)
{
    Tree<RecordingStack> tree;
    SetScript(tree.stack, Recording({ "mouseRelease", "mouseUp" }));
    g_mouseStack.SetObject(tree.stack);
    Output output;
    // State 2 is neither the pressed nor the released constant: it reports a release outside the
    // stack. The stack gets MouseUp while messages are locked, then mouseRelease goes out as a
    // message with the button number. The lock has to be back at 0 by then, or later messages
    // would be held back too.
    ASSERT_TRUE(QVEventQueuePostMousePress(tree.stack, 10, 0, 2, 0));
    QVEventQueueDispatch();
    EXPECT_EQ(tree.stack->trace, "up-locked:1");
    EXPECT_EQ(g_messageLock, 0);
    EXPECT_EQ(output.Text(), "mouseRelease 1");
}

TEST_F(EventQueueFixture, KeyPressSendsTheCharacterToKeyDownAndKeyUp)
{
    Tree<RecordingStack> tree;
    // The character and the key code travel separately. 0x1F600 becomes the pair D83D DE00, while
    // the key 0x1001F600 appears in the trace as 268563968. The second post has character 0, which
    // gives an empty text, but its key 0xFF0D (65293) still arrives.
    ASSERT_TRUE(QVEventQueuePostKeyPress(tree.stack, 2, 0x1F600, 0x1001F600));
    ASSERT_TRUE(QVEventQueuePostKeyPress(tree.stack, 0, 0, 0xFF0D));
    while (QVEventQueueDispatch()) { }
    EXPECT_EQ(tree.stack->trace, "key-down:268563968 key-up:268563968 key-down:65293 key-up:65293");
    ASSERT_EQ(tree.stack->texts.size(), 4u);
    EXPECT_EQ(tree.stack->texts[0], u"\xD83D\xDE00");
    EXPECT_EQ(tree.stack->texts[1], u"\xD83D\xDE00");
    EXPECT_EQ(tree.stack->texts[2], u"");
    // The first key press carried modifiers 2 and the last one 0; the global follows the event
    // dispatched last.
    EXPECT_EQ(g_modifierState, 0);
}

TEST_F(EventQueueFixture, FlushEventsDiscardsOnlyTheInputOfItsKind)
{
    // One queue of every input kind and two events that are no input: each
    // kind leaves what it does not match, in order.
    struct Case {
        uint32_t kind;
        std::vector<QVEventKind> left;
    };
    // Kinds doesn't tell a press from a release, so the mouse-down and mouse-up cases expect the
    // same list, with one kQVEventKindMousePress fewer. The system kind matches nothing posted
    // here, and even the "all" kind spares the callback and the resume event.
    const std::vector<Case> cases = {
        { kQVFlushEventsAll, { kQVEventKindCallback, kQVEventKindResume } },
        { kQVFlushEventsMouseDown,
            { kQVEventKindCallback, kQVEventKindMousePress, kQVEventKindMousePosition,
                kQVEventKindMouseWheel, kQVEventKindKeyPress, kQVEventKindResume } },
        { kQVFlushEventsMouseUp,
            { kQVEventKindCallback, kQVEventKindMousePress, kQVEventKindMousePosition,
                kQVEventKindMouseWheel, kQVEventKindKeyPress, kQVEventKindResume } },
        { kQVFlushEventsKeyDown,
            { kQVEventKindCallback, kQVEventKindMousePress, kQVEventKindMousePress,
                kQVEventKindMousePosition, kQVEventKindMouseWheel, kQVEventKindResume } },
        { kQVFlushEventsSystem,
            { kQVEventKindCallback, kQVEventKindMousePress, kQVEventKindMousePress,
                kQVEventKindMousePosition, kQVEventKindMouseWheel, kQVEventKindKeyPress,
                kQVEventKindResume } },
    };
    for (const Case& test : cases) {
        Tree<RecordingStack> tree;
        ASSERT_TRUE(QVEventQueuePostCallback([](void*, bool) { }, nullptr));
        ASSERT_TRUE(QVEventQueuePostMousePress(tree.stack, 1, 0, kQVMousePressed, 0));
        ASSERT_TRUE(QVEventQueuePostMousePress(tree.stack, 2, 0, kQVMouseReleased, 0));
        ASSERT_TRUE(QVEventQueuePostMousePosition(tree.stack, 3, 0, 4, 4));
        ASSERT_TRUE(QVEventQueuePostMouseWheel(tree.stack, 4, 0, 0, 1));
        ASSERT_TRUE(QVEventQueuePostKeyPress(tree.stack, 0, 'a', 'a'));
        ASSERT_TRUE(QVEventQueuePostResume());
        QVEventQueueFlushInput(test.kind);
        EXPECT_EQ(Kinds(), test.left) << "kind " << test.kind;
        // The queue is emptied while this round's tree still exists, so the next round starts with
        // no events left over.
        QVEventQueueFinalize();
    }
}

TEST_F(EventQueueFixture, FlushingKeyUpKeepsThePressButDropsItsRelease)
{
    Tree<RecordingStack> tree;
    ASSERT_TRUE(QVEventQueuePostKeyPress(tree.stack, 0, 'a', 'a'));
    QVEventQueueFlushInput(kQVFlushEventsKeyUp);
    // The flush affects only what is already queued: "a" (97) loses its key-up, while "b" (98),
    // posted afterwards, gets both calls.
    ASSERT_TRUE(QVEventQueuePostKeyPress(tree.stack, 0, 'b', 'b'));
    while (QVEventQueueDispatch()) { }
    EXPECT_EQ(tree.stack->trace, "key-down:97 key-down:98 key-up:98");
}

TEST_F(EventQueueFixture, FlushEventsNamesReachTheScreenCaselessly)
{
    Tree<RecordingStack> tree;
    QVScreen screen;
    // The flush command reaches the queue through g_screen, which here points to a local object,
    // so it has to be null again before the test returns.
    g_screen = &screen;
    QVExecContext context;
    auto flush = [&](const char* word) {
        ASSERT_TRUE(QVEventQueuePostKeyPress(tree.stack, 0, 'a', 'a'));
        QVInterfaceFlushEvents(context, QVNAME(word));
    };
    // A word outside the ten discards nothing; "KEYDOWN" is "keyDown".
    flush("keys");
    EXPECT_EQ(Kinds().size(), 1u);
    // The press left over from "keys" and the one posted by this call are both discarded.
    flush("KEYDOWN");
    EXPECT_TRUE(QVEventQueueIsEmpty());
    flush("All");
    EXPECT_TRUE(QVEventQueueIsEmpty());
    g_screen = nullptr;
    EXPECT_FALSE(context.HasError());
}

TEST_F(EventQueueFixture, QuitNotHandledShutsDownAndHandledKeepsRunning)
{
    {
        Tree<> tree("", Recording({ "shutDownRequest", "shutDown" }));
        Output output;
        // The Recording handlers note the message but don't stop it, so the request counts as not
        // handled and shutDown follows. In the second block the handler ends without passing the
        // message, which cancels the quit.
        ASSERT_TRUE(QVEventQueuePostQuit());
        EXPECT_TRUE(QVEventQueueDispatch());
        EXPECT_EQ(output.Text(), "shutDownRequest |shutDown ");
        EXPECT_EQ(g_quitFlag, 1u);
        EXPECT_EQ(QVExitToTopFlag, 1);
        EXPECT_EQ(QVDebuggerTraceAbort, 1);
        // TearDown doesn't reset this flag, so the test has to do it here.
        QVDebuggerTraceAbort = 0;
    }
    // Without these resets the second block would see the quit flag of the first and fail.
    g_quitFlag = 0;
    QVExitToTopFlag = 0;
    {
        Tree<> tree("", "on shutDownRequest\n  put \"asked\"\nend shutDownRequest\n"
                        "on shutDown\n  put \"down\"\nend shutDown\n");
        Output output;
        ASSERT_TRUE(QVEventQueuePostQuit());
        EXPECT_TRUE(QVEventQueueDispatch());
        EXPECT_EQ(output.Text(), "asked");
        EXPECT_EQ(g_quitFlag, 0u);
    }
}

TEST_F(EventQueueFixture, ApplicationAndObjectEventsBecomeMessages)
{
    Tree<> tree(Recording({ "mouseDown", "menuPick" }), Recording({ "suspend", "resume" }));
    Output output;
    ASSERT_TRUE(QVEventQueuePostSuspend());
    ASSERT_TRUE(QVEventQueuePostResume());
    ASSERT_TRUE(QVEventQueuePostObjectMouseDown(tree.button));
    ASSERT_TRUE(QVEventQueuePostMenuPick(tree.button, QVSTR("Open")));
    auto* doomed = new TestControl;
    ASSERT_TRUE(QVEventQueuePostObjectMouseDown(doomed));
    // The control dies while its event is still queued. Dispatching has to skip that event, so
    // five posts produce four messages.
    Destroy(doomed);
    while (QVEventQueueDispatch()) { }
    EXPECT_EQ(output.Text(), "suspend |resume |mouseDown |menuPick Open");
}

TEST_F(EventQueueFixture, CallbacksRunOnceDispatchedOrAtFinalisation)
{
    // The callback captures nothing so that it converts to a plain function pointer, and therefore
    // the trace must be static. A static outlives the test, hence the clear before use.
    static std::string s_trace;
    s_trace.clear();
    auto callback = [](void* context, bool dispatched) {
        s_trace += static_cast<const char*>(context);
        s_trace += dispatched ? "+" : "-";
    };
    ASSERT_TRUE(QVEventQueuePostCallback(callback, const_cast<char*>("a")));
    ASSERT_TRUE(QVEventQueuePostCallback(callback, const_cast<char*>("b")));
    // One dispatch handles one event, so "a" runs with dispatched true. Finalising then calls "b"
    // with false, which gives each callback one chance to release its context.
    EXPECT_TRUE(QVEventQueueDispatch());
    QVEventQueueFinalize();
    EXPECT_EQ(s_trace, "a+b-");
    EXPECT_TRUE(QVEventQueueIsEmpty());
}

TEST_F(EventQueueFixture, CustomEventsDispatchAndAreDestroyedOnce)
{
    static std::string s_trace;
    s_trace.clear();
    class Custom : public QVCustomEvent {
    public:
        explicit Custom(const char* name)
            : m_name(name)
        {
        }
        void Destroy() override
        {
            s_trace += std::string("~") + m_name;
            // The event deletes itself, so the queue must call Destroy exactly once and not touch
            // the event afterwards.
            delete this;
        }
        void Dispatch() override { s_trace += m_name; }

    private:
        const char* m_name;
    };
    ASSERT_TRUE(QVEventQueuePostCustom(new Custom("b")));
    // Posted second but placed at the front, "a" is dispatched first. The two dispatches give
    // "a~a" and "b~b"; finalising destroys "c" without dispatching it, which adds only "~c".
    ASSERT_TRUE(QVEventQueuePostCustomAtFront(new Custom("a")));
    ASSERT_TRUE(QVEventQueuePostCustom(new Custom("c")));
    EXPECT_TRUE(QVEventQueueDispatch());
    EXPECT_TRUE(QVEventQueueDispatch());
    QVEventQueueFinalize();
    EXPECT_EQ(s_trace, "a~ab~b~c");
}

TEST_F(EventQueueFixture, GetMouseClickConsumesOnlyAMatchingPressAndRelease)
{
    Tree<> tree;
    g_mouseStack.SetObject(tree.stack);
    ASSERT_TRUE(QVEventQueuePostMousePress(tree.stack, 1, 0, kQVMousePressed, 1));
    ASSERT_TRUE(QVEventQueuePostMousePress(tree.stack, 2, 0, kQVMouseReleased, 2));
    // The release is for button 2 but the press is for button 1, so there is no complete click. A
    // failed search must leave both events queued.
    EXPECT_FALSE(QVEventQueueGetMouseClick(2));
    EXPECT_EQ(Kinds().size(), 2u);
    QVEventQueueFinalize();

    ASSERT_TRUE(QVEventQueuePostMousePosition(tree.stack, 1, 0, 30, 40));
    ASSERT_TRUE(QVEventQueuePostMousePress(tree.stack, 2, 0, kQVMousePressed, 0));
    ASSERT_TRUE(QVEventQueuePostKeyFocus(tree.stack, true));
    ASSERT_TRUE(QVEventQueuePostMousePress(tree.stack, 3, 4, kQVMouseReleased, 0));
    ASSERT_TRUE(QVEventQueuePostMousePosition(tree.stack, 4, 0, 50, 50));
    // The press and its release need not be neighbours: the key focus event between them stays
    // queued. The position posted before the press is consumed as well and sets the click point to
    // 30, 40.
    EXPECT_TRUE(QVEventQueueGetMouseClick(0));
    std::vector<QVEventKind> expected { kQVEventKindKeyFocus, kQVEventKindMousePosition };
    EXPECT_EQ(Kinds(), expected);
    EXPECT_EQ(g_clickPoint, (QVPoint { 30, 40 }));
    // The modifiers come from the release, which carried 4; the press carried 0.
    EXPECT_EQ(g_modifierState, 4);
    EXPECT_EQ(g_clickStack.GetObject(), tree.stack);
}

TEST(QVEventQueue, CodepointToUtf16)
{
    QVChar first = 0, second = 0;
    // The offset above 0x10000 is split into two ten-bit halves: 0 gives D800 and DC00, and
    // 0xFFFFF, the offset of 0x10FFFF, gives DBFF and DFFF.
    EXPECT_TRUE(QVUtilCodepointToUtf16(0x10000, first, second));
    EXPECT_EQ(first, 0xD800);
    EXPECT_EQ(second, 0xDC00);
    EXPECT_TRUE(QVUtilCodepointToUtf16(0x10FFFF, first, second));
    EXPECT_EQ(first, 0xDBFF);
    EXPECT_EQ(second, 0xDFFF);
    // False means that one unit is enough, not that the call failed: the first unit holds the code
    // point and the second is set to 0, clearing the DFFF from the call before.
    EXPECT_FALSE(QVUtilCodepointToUtf16(0xFFFF, first, second));
    EXPECT_EQ(first, 0xFFFF);
    EXPECT_EQ(second, 0);
}
