// A scrollbar on an open card tracked by the mouse: presses on the arrows,
// in the track and on the thumb, with Shift and with the middle button, the
// messages they send in order with the formatted position, the repeats the
// timers drive on the test clock, the keys, embedded scrollbars that send
// nothing and let their owner scroll, and the copies of the template that
// the scrollbar tool and embedding owners make.

#include "ControlCardTestSupport.h"

#include "QVControls.h"
#include "QVScrollbar.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVGroup.h"
#include "QVInputEvents.h"
#include "QVScrollbarServices.h"
#include "QVSelectionServices.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using screen_test::Output;

const char* const kMessages[] = { "scrollbarBeginning", "scrollbarEnd", "scrollbarLineDec",
    "scrollbarLineInc", "scrollbarPageDec", "scrollbarPageInc", "scrollbarDrag", "mouseDown",
    "mouseUp", "mouseRelease" };

std::string RecordingScript()
{
    std::string script;
    for (const char* message : kMessages)
        script += screen_test::Recording({ message });
    return script;
}

// An open stack whose card shows one vertical scrollbar, 20 by 200 at
// (10, 10), that records its messages; the screen runs on the test clock.
struct ScrollbarCard : ControlCardScene {
    ScrollbarCard()
        : ControlCardScene(0)
    {
        Place(*bar, { 10, 10, 20, 200 }, RecordingScript());
        Open();
    }
    ~ScrollbarCard() { QVScrollbar::SetMode(QVScrollbarMode::None); }
    ScrollbarCard(const ScrollbarCard&) = delete;
    ScrollbarCard& operator=(const ScrollbarCard&) = delete;

    void Press(int16_t y, uint32_t button = 1, uint16_t modifiers = 0)
    {
        g_mousePoint = { 20, y };
        g_modifierState = modifiers;
        g_mouseButtonState = uint16_t(1u << button);
        bar->MouseDown(button);
    }
    void Release(uint32_t button = 1)
    {
        g_mouseButtonState = 0;
        bar->MouseUp(button, false);
        g_modifierState = 0;
    }
    // Moves the clock on and delivers the timers that fell due.
    void Wait(double seconds)
    {
        QVScreenAdvanceTestClock(seconds);
        double now = QVScreenGetCurrentTime();
        double next = 0.0;
        QVScreenGet()->HandlePendingMessages(now, next, true);
    }

    QVScrollbar* bar = new QVScrollbar;
};

struct PressCase {
    const char* what;
    double start;
    int16_t y;
    uint32_t button;
    uint16_t modifiers;
    double position;
    const char* messages;
};

// The open bar: 2 of border, so the thumb's track runs from 28 to 192 and
// the default thumb (8192 of 65535) is 20 long; the arrows end at 29 and
// begin at 191.
const PressCase kPresses[] = {
    { "decrement arrow at the start: the step sends though nothing moved", 0, 15, 1, 0, 0,
        "mouseDown 1|scrollbarLineDec 0|scrollbarDrag 0|mouseUp 1" },
    { "increment arrow", 0, 200, 1, 0, 512,
        "mouseDown 1|scrollbarLineInc 512|scrollbarDrag 512|mouseUp 1" },
    { "Shift and the increment arrow: to the end less the thumb", 0, 200, 1, kQVModifierShift,
        57343, "mouseDown 1|scrollbarEnd 57343|scrollbarDrag 57343|mouseUp 1" },
    { "Shift and the decrement arrow", 30000, 15, 1, kQVModifierShift, 0,
        "mouseDown 1|scrollbarBeginning 0|scrollbarDrag 0|mouseUp 1" },
    { "track after the thumb: a page less a line", 0, 150, 1, 0, 7680,
        "mouseDown 1|scrollbarPageInc 7680|scrollbarDrag 7680|mouseUp 1" },
    { "track before the thumb", 30000, 60, 1, 0, 22320,
        "mouseDown 1|scrollbarPageDec 22320|scrollbarDrag 22320|mouseUp 1" },
    { "thumb: nothing moves until the mouse does", 0, 35, 1, 0, 0, "mouseDown 1|mouseUp 1" },
    { "middle button: the thumb's centre jumps to the mouse", 0, 110, 2, 0, 28671.5,
        "mouseDown 2|scrollbarDrag 28672|mouseUp 2" },
    { "right button: only its messages", 1000, 150, 3, 0, 1000, "mouseDown 3|mouseUp 3" },
};

TEST(ScrollbarTracking, EachPressMovesTheThumbAndSendsItsMessages)
{
    for (const PressCase& press : kPresses) {
        SCOPED_TRACE(press.what);
        ScrollbarCard scene;
        Output output;
        scene.bar->SetThumbPosition(press.start);
        scene.Press(press.y, press.button, press.modifiers);
        scene.Release(press.button);
        EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), press.position);
        EXPECT_EQ(output.Text(), press.messages);
        EXPECT_EQ(QVScrollbar::GetMode(), QVScrollbarMode::None);
    }
}

TEST(ScrollbarTracking, AThumbDragFollowsTheMouseAlongTheTrack)
{
    ScrollbarCard scene;
    Output output;
    scene.Press(35);
    // The thumb travels 144 pixels for the 57343 positions it can take.
    g_mousePoint = { 20, 85 };
    scene.bar->MouseMove(20, 85);
    EXPECT_NEAR(scene.bar->GetThumbPosition(), 57343.0 * 50 / 144, 1e-6);
    // Past the end of the track it stops at the end.
    scene.bar->MouseMove(20, 400);
    EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), 57343);
    scene.bar->MouseMove(20, -400);
    EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), 0);
    scene.Release();
    EXPECT_EQ(output.Text(),
        "mouseDown 1|scrollbarDrag 19911|scrollbarDrag 57343|scrollbarDrag 0|mouseUp 1");
    // After the release moves are no drag.
    scene.bar->MouseMove(20, 85);
    EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), 0);
}

TEST(ScrollbarTracking, HeldArrowsRepeatAfterTheDelayThenAtTheRate)
{
    ScrollbarCard scene;
    Output output;
    scene.Press(200);
    EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), 512);
    scene.Wait(0.2);
    EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), 512);
    scene.Wait(0.05);
    EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), 1024);
    scene.Wait(0.05);
    scene.Wait(0.05);
    EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), 2048);
    // The button let go: the next step releases the scrollbar and stops.
    g_mouseButtonState = 0;
    scene.Wait(0.05);
    EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), 2048);
    EXPECT_EQ(QVScrollbar::GetMode(), QVScrollbarMode::None);
    scene.Wait(1.0);
    EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), 2048);
    EXPECT_EQ(output.Text(),
        "mouseDown 1|scrollbarLineInc 512|scrollbarDrag 512|scrollbarLineInc 1024|scrollbarDrag "
        "1024"
        "|scrollbarLineInc 1536|scrollbarDrag 1536|scrollbarLineInc 2048|scrollbarDrag "
        "2048|mouseUp 1");
}

TEST(ScrollbarTracking, PagingStopsOnceTheThumbHasPassedTheMouse)
{
    ScrollbarCard scene;
    Output output;
    // Each page moves the thumb about 19 pixels; the mouse at 90 is passed
    // by the fourth step (the thumb then starts at 103).
    scene.Press(90);
    for (int step = 0; step < 10; step++)
        scene.Wait(0.25);
    scene.Release();
    EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), 4 * 7680);
}

TEST(ScrollbarTracking, AMiddleButtonJumpOnABarNoLongerThanItsOffsetsGoesToTheStart)
{
    ScrollbarCard scene;
    scene.bar->SetRect({ 10, 10, 20, 30 });
    scene.bar->SetThumbPosition(5000);
    Output output;
    scene.Press(20, 2);
    scene.Release(2);
    EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), 0);
}

struct KeyCase {
    uint32_t key;
    double position;
    const char* messages;
};

TEST(ScrollbarTracking, KeysStepADescendingRangeTowardItsStartAndClampHome)
{
    // Start 100, end 0: the increments are negative, so Up adds toward the
    // start and Down subtracts; End and Home's 0 clamp to end + thumb size.
    const KeyCase cases[] = {
        { kQVKeyUp, 55, "scrollbarLineDec 55|scrollbarDrag 55|mouseUp 1" },
        { kQVKeyDown, 45, "scrollbarLineInc 45|scrollbarDrag 45|mouseUp 1" },
        { 0xFF55, 70, "scrollbarPageDec 70|scrollbarDrag 70|mouseUp 1" },
        { 0xFF56, 30, "scrollbarPageInc 30|scrollbarDrag 30|mouseUp 1" },
        { 0xFF57, 10, "scrollbarEnd 10|scrollbarDrag 10|mouseUp 1" },
        { 0xFF50, 10, "scrollbarBeginning 10|scrollbarDrag 10|mouseUp 1" },
    };
    ScrollbarCard scene;
    QVStringRef hundred = nullptr;
    QVStringRef zero = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("100", &hundred));
    ASSERT_TRUE(QVStringCreateWithCString("0", &zero));
    ASSERT_TRUE(scene.bar->SetRangeEnd(true, hundred));
    ASSERT_TRUE(scene.bar->SetRangeEnd(false, zero));
    QVValueRelease(hundred);
    QVValueRelease(zero);
    scene.bar->SetThumbSizeValue(10);
    scene.bar->SetLineIncValue(-5);
    scene.bar->SetPageIncValue(-20);
    for (const KeyCase& key : cases) {
        SCOPED_TRACE(key.messages);
        scene.bar->SetThumbPosition(50);
        Output output;
        ASSERT_TRUE(scene.bar->KeyDown(kQVEmptyString, key.key));
        EXPECT_DOUBLE_EQ(scene.bar->GetThumbPosition(), key.position);
        EXPECT_EQ(output.Text(), key.messages);
    }
    EXPECT_FALSE(scene.bar->KeyDown(kQVEmptyString, 'a'));
}

TEST(ScrollbarTracking, AGroupsEmbeddedScrollbarSendsNothingAndScrollsTheGroup)
{
    ScrollbarCard scene;
    auto* group = new QVGroup;
    group->SetIdValue(scene.stack->NewObjectId());
    group->SetRectValue({ 100, 10, 200, 100 });
    // A locked group keeps its rectangle: its content scrolls inside it.
    group->SetFlagOn(uint32_t(kQVGroupFlagNoBackgroundBehavior) | kQVObjectFlagLockLocation);
    group->SetParent(scene.stack);
    scene.stack->AddControl(group);
    scene.card->AppendReference(group->GetId());
    auto* child = new TestControl;
    child->SetIdValue(scene.stack->NewObjectId());
    child->SetRectValue({ 110, 20, 40, 400 });
    child->SetParent(group);
    child->AppendTo(group->ChildrenRing());
    group->Open();
    group->Refit();
    screen_test::SetScript(group, RecordingScript());
    ASSERT_TRUE(group->SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    group->Refit();
    QVScrollbar* embedded = QVScrollbarOf(group->GetScrollbar(QVScrollbarAxis::Vertical));
    ASSERT_NE(embedded, nullptr);
    EXPECT_TRUE(embedded->IsEmbedded());
    EXPECT_EQ(embedded->GetFlags() & kQVObjectFlagTraversalOn, 0u);
    Output output;
    const QVRectangle rect = embedded->GetRect();
    g_mousePoint = { int16_t(rect.x + rect.width / 2), int16_t(rect.y + rect.height - 5) };
    group->MouseMove(g_mousePoint.x, g_mousePoint.y);
    g_mouseButtonState = 2;
    group->MouseDown(1);
    g_mouseButtonState = 0;
    group->MouseUp(1, false);
    EXPECT_GT(embedded->GetThumbPosition(), 0.0);
    EXPECT_EQ(group->GetVScroll(), int32_t(embedded->GetThumbPosition()));
    // The group's own mouse messages, none of the scrollbar's: only the
    // group's scroll, with its new value.
    const std::string text = output.Text();
    const std::string scrolled = "scrollbarDrag " + std::to_string(group->GetVScroll());
    EXPECT_NE(text.find(scrolled), std::string::npos) << text;
    EXPECT_EQ(text.find("scrollbar"), text.find(scrolled)) << text;
    EXPECT_EQ(text.find("scrollbar", text.find(scrolled) + 1), std::string::npos) << text;
    group->Close();
}

TEST(ScrollbarTemplate, TheToolAndEmbeddingOwnersCopyTheTemplate)
{
    // The engine tests make no templates; this one stands in for the one
    // made at start-up and in reset.
    std::unique_ptr<QVObject> made;
    QVObject* const saved = g_templates.scrollbar;
    made.reset(QVControlsMakeTemplate(kQVObjectTypeScrollbar));
    g_templates.scrollbar = made.get();
    auto* original = QVScrollbarOf(g_templates.scrollbar);
    ASSERT_NE(original, nullptr);
    original->SetThumbSizeValue(1234);
    original->SetFlagOn(kQVObjectFlagThreeD);

    QVStack stack;
    auto make = QVSelectionServicesGet().make_from_template;
    ASSERT_NE(make, nullptr);
    std::unique_ptr<QVScrollbar> drawn(QVScrollbarOf(make(uint32_t(QVTool::Scrollbar), stack)));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetThumbSize(), 1234);
    EXPECT_NE(drawn->GetId(), 0u);
    EXPECT_NE(drawn->GetFlags() & kQVObjectFlagTraversalOn, 0u);

    // An embedded one: no traversal, the owner's threeD and disabled flags,
    // the axis's orientation.
    auto create = QVScrollbarServicesGet().create_embedded;
    ASSERT_NE(create, nullptr);
    QVGroup owner;
    owner.SetFlagOff(kQVObjectFlagThreeD);
    owner.SetFlagOn(kQVObjectFlagDisabled);
    std::unique_ptr<QVScrollbar> embedded(
        QVScrollbarOf(create(owner, QVScrollbarAxis::Horizontal)));
    ASSERT_NE(embedded, nullptr);
    EXPECT_TRUE(embedded->IsEmbedded());
    EXPECT_EQ(embedded->GetOwner(), &owner);
    EXPECT_EQ(embedded->GetThumbSize(), 1234);
    EXPECT_EQ(embedded->GetFlags() & kQVObjectFlagTraversalOn, 0u);
    EXPECT_EQ(embedded->GetFlags() & kQVObjectFlagThreeD, 0u);
    EXPECT_NE(embedded->GetFlags() & kQVObjectFlagDisabled, 0u);
    EXPECT_TRUE(embedded->IsHorizontal());
    // The value calls reach it.
    QVScrollbarServicesGet().set_values(*embedded, 30, 50, 5, 200);
    EXPECT_EQ(QVScrollbarServicesGet().get_thumb_position(*embedded), 30);
    EXPECT_EQ(embedded->GetPageInc(), 50);
    EXPECT_EQ(embedded->GetEndValue(), 200);
    QVScrollbarServicesGet().set_thumb_position(*embedded, 70);
    EXPECT_EQ(embedded->GetThumbPosition(), 70);
    g_templates.scrollbar = saved;
}

} // namespace
