// Simulated input on the headless screen: "click", "drag" and "type" reach
// the controls of the default stack's current card through the stack's
// mouse and key entry points, in the order a user's input would, and leave
// the modifier, button and mouse state as they found it.

#include "MessageTestSupport.h"

#include "QVCard.h"
#include "QVGroup.h"
#include "QVStack.h"

#include "QVInterfaceInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using message_test::MessageOutput;
using message_test::SetObjectScript;

// Handlers that write "<who>:<message> <parameters>" and handle the message
// there.
std::string Recorder(const std::string& who)
{
    std::string script;
    for (const char* message : { "mouseEnter", "mouseLeave", "mouseDown", "mouseUp",
             "mouseRelease", "keyDown", "returnKey", "focusIn", "focusOut" })
        script += std::string("on ") + message + " p\n  put \"" + who + ":" + message
            + "\" && p\nend " + message + "\n";
    script += "on mouseMove x, y\n  put \"" + who + ":mouseMove\" && x & \",\" & y\nend mouseMove\n";
    return script;
}

// A stack that counts the keys its window is given.
class CountingStack : public QVStack {
public:
    bool KeyDown(QVStringRef text, uint32_t key) override
    {
        downs++;
        last_key = key;
        return QVStack::KeyDown(text, key);
    }
    uint32_t downs { 0 };
    uint32_t last_key { 0 };
};

// An open stack "Main" on the test clock whose card shows a group G
// (10,10 to 110,110) holding a button B (20,20 to 50,50); the card, the
// group and the button record their messages.
struct InputTree {
    explicit InputTree(bool record = true)
    {
        if (g_screen == nullptr) {
            g_screen = QVScreenCreate();
            m_ownsScreen = true;
        }
        QVScreenSetTestClock(100.0);
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        stack->SetNameFromCString("Main");
        stack->SetIdValue(1);
        stack->SetParent(dispatcher);
        stack->SetRectValue({ 0, 0, 400, 300 });
        card->SetIdValue(stack->NewObjectId());
        stack->AppendCard(card);
        group->SetIdValue(stack->NewObjectId());
        group->SetNameFromCString("G");
        group->SetParent(stack);
        group->SetRectValue({ 10, 10, 100, 100 });
        stack->AddControl(group);
        card->AppendReference(group->GetId());
        button->SetIdValue(stack->NewObjectId());
        button->SetNameFromCString("B");
        button->SetParent(group);
        button->SetRectValue({ 20, 20, 30, 30 });
        button->AppendTo(group->ChildrenRing());
        if (record) {
            SetObjectScript(card, Recorder("card"));
            SetObjectScript(group, Recorder("G"));
            SetObjectScript(button, Recorder("B"));
        }
        g_defaultStack = QVObjectHandle(stack);
        EXPECT_EQ(stack->OpenInMode(stack->GetRect(), kQVStackModeToplevel, nullptr, 0, 0), 1u);
        g_modifierState = 0;
        g_mouseButtonState = 0;
        g_mouseStack.SetObject(nullptr);
        // The browse tool, as after start-up: the tool decides who takes
        // the mouse.
        m_savedTool = g_properties.tool;
        g_properties.tool = 1;
    }
    ~InputTree()
    {
        g_properties.tool = m_savedTool;
        stack->Close();
        QVExitToTopFlag = 0;
        QVExecutionErrors().Clear();
        g_defaultStack.SetObject(nullptr);
        g_focusObject.SetObject(nullptr);
        delete stack;
        g_dispatcher = m_savedDispatcher;
        delete dispatcher;
        QVScreenClearTestClock();
        if (m_ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
    }
    InputTree(const InputTree&) = delete;
    InputTree& operator=(const InputTree&) = delete;

    uint32_t m_savedTool { 0 };
    QVDispatcher* dispatcher = new QVDispatcher;
    CountingStack* stack = new CountingStack;
    QVCard* card = new QVCard;
    QVGroup* group = new QVGroup;
    TestControl* button = new TestControl;

private:
    QVObject* m_savedDispatcher { nullptr };
    bool m_ownsScreen { false };
};

std::string RunScript(QVObject* object, const std::string& handler_body)
{
    SetObjectScript(object, "on test\n" + handler_body + "\nend test\n");
    object->Message(QVNAME("test"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Sent,
        QVMessageDelivery::Normal);
    return message_test::ExecutionErrors();
}

} // namespace

TEST(QVSimulatedInput, ClickReachesTheTopmostControlInOrderAndRestoresTheState)
{
    InputTree tree;
    MessageOutput output;
    // The script runs in the stack, which records nothing itself. The first
    // click names its button: the default is whatever an earlier click left.
    EXPECT_EQ(RunScript(tree.stack,
                  "  click button 1 at 25,30\n  click at 60,70\n  click button 3 at 200,200"),
        "");
    EXPECT_EQ(output.Text(),
        "B:mouseEnter |B:mouseMove 25,30|B:mouseDown 1|B:mouseUp 1|B:mouseLeave "
        // The group answers for its own area outside its children.
        "|G:mouseEnter |G:mouseMove 60,70|G:mouseDown 1|G:mouseUp 1|G:mouseLeave "
        // Over the bare card the card takes the mouse; the button number
        // given once stays the default.
        "|card:mouseMove 200,200|card:mouseDown 3|card:mouseUp 3");
    EXPECT_EQ(g_modifierState, 0);
    EXPECT_EQ(g_mouseButtonState, 0);
    EXPECT_EQ(g_mouseStack.GetObject(), nullptr) << "the mouse was in no stack before";
    EXPECT_EQ(g_clickStack.GetObject(), tree.stack);
    EXPECT_EQ(g_clickPoint.x, 200);
    EXPECT_EQ(g_clickPoint.y, 200);
    EXPECT_FALSE(QVScreenGet()->IsSimulatingInput());
}

TEST(QVSimulatedInput, HandlersSeeTheSimulatedStateWhileAClickRuns)
{
    InputTree tree(false);
    MessageOutput output;
    SetObjectScript(tree.button,
        "on mouseDown b\n  put b && the mouse && the eventShiftKey && the shiftKey && "
        "the eventOptionKey && the mouseLoc && the mouseControl\nend mouseDown\n"
        "on mouseUp b\n  put b && the mouse\nend mouseUp\n");
    g_modifierState = 4;
    EXPECT_EQ(RunScript(tree.stack, "  click button 2 at 21,22 with shiftKey\n  click at 21,22"), "");
    EXPECT_EQ(output.Text(), "2 down down down up 21,22 control 2|2 up|2 down up up up 21,22 control 2|2 up");
    EXPECT_EQ(g_modifierState, 4) << "the modifiers the click found are back";
    EXPECT_EQ(g_mouseButtonState, 0);
}

TEST(QVSimulatedInput, ClickWithoutAWindowIsError102)
{
    InputTree tree(false);
    tree.stack->Close();
    QVExecContext context(tree.card, nullptr, nullptr);
    QVInterfaceClick(context, 1, { 1, 1 }, 0);
    EXPECT_EQ(message_test::ExecutionErrors().substr(0, 4), "102,");
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
}

TEST(QVSimulatedInput, DragMovesThePressedMouseAndReleasesWhereItEnds)
{
    InputTree tree;
    MessageOutput output;
    // At dragspeed 0 the mouse jumps: one move to each end, one press, one
    // release, which outside the pressed control is a "mouseRelease".
    EXPECT_EQ(RunScript(tree.stack, "  drag from 25,25 to 300,250"), "");
    EXPECT_EQ(output.Text(),
        "B:mouseEnter |B:mouseMove 25,25|B:mouseDown 1|B:mouseLeave |card:mouseMove 300,250"
        "|B:mouseRelease 1");
    EXPECT_EQ(g_mouseButtonState, 0);
    EXPECT_EQ(g_mouseStack.GetObject(), nullptr);
}

TEST(QVSimulatedInput, TimedDragFollowsTheClockAlongTheLine)
{
    InputTree tree(false);
    MessageOutput output;
    SetObjectScript(tree.card, "on mouseMove x, y\n  put x & \",\" & y\nend mouseMove\n"
                               "on mouseUp\n  put \"up\"\nend mouseUp\n");
    g_properties.drag_speed = 100;
    double start = QVScreenGetCurrentTime();
    QVExecContext context(tree.card, nullptr, nullptr);
    QVInterfaceDrag(context, 1, { 200, 150 }, { 300, 150 }, 0);
    g_properties.drag_speed = 0;
    double taken = QVScreenGetCurrentTime() - start;
    EXPECT_NEAR(taken, 1.0, 2 * g_properties.sync_rate / 1000.0);
    std::string text = output.Text();
    EXPECT_EQ(text.substr(0, 8), "200,150|");
    EXPECT_EQ(text.substr(text.size() - 10), "300,150|up") << text;
    // Every step stays on the line and goes forward.
    int previous = 199;
    size_t steps = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('|', at);
        std::string step = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (step == "up") continue;
        EXPECT_EQ(step.substr(step.find(',')), ",150") << step;
        int x = std::stoi(step);
        EXPECT_GT(x, previous) << step;
        previous = x;
        steps++;
    }
    EXPECT_GT(steps, 10u) << "the drag moves in steps, not at once";
}

TEST(QVSimulatedInput, TypedTextReachesTheFocusedControlOrTheCard)
{
    InputTree tree;
    MessageOutput output;
    EXPECT_EQ(RunScript(tree.stack, "  type \"ab\" & return"), "");
    tree.button->SetFlagOn(kQVObjectFlagTraversalOn);
    EXPECT_EQ(RunScript(tree.stack, "  focus on button \"B\" of group \"G\"\n  type \"c\"\n"
                              "  focus on nothing\n  type \"d\""),
        "");
    EXPECT_EQ(output.Text(),
        "card:keyDown a|card:keyDown b|card:returnKey |B:focusIn |B:keyDown c|B:focusOut "
        "|card:keyDown d");
    EXPECT_EQ(g_focusObject.GetObject(), tree.stack) << "typing gives the stack the key focus";
}

TEST(QVSimulatedInput, FocusOnAControlWithoutTraversalIsError213)
{
    InputTree tree(false);
    tree.button->SetFlagOff(kQVObjectFlagTraversalOn);
    EXPECT_EQ(RunScript(tree.stack, "  focus on button \"B\" of group \"G\"").substr(0, 4), "213,");
    EXPECT_EQ(tree.stack->GetKeyFocusObject(), nullptr);
}

TEST(QVSimulatedInput, TypeSendsEveryCharacterOfATextPastSixteenBits)
{
    InputTree tree(false);
    uint32_t saved_rate = g_properties.typing_rate;
    g_properties.typing_rate = 0;
    std::string text(70000, 'x');
    text += "\n";
    QVStringRef string = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString(text.c_str(), &string));
    QVExecContext context(tree.card, nullptr, nullptr);
    QVInterfaceType(context, string, 0);
    QVValueRelease(string);
    g_properties.typing_rate = saved_rate;
    EXPECT_EQ(tree.stack->downs, 70001u);
    EXPECT_EQ(tree.stack->last_key, 0xFF0Du) << "a line feed is the return key";
}

TEST(QVSimulatedInput, KeyCodesOfTypedCharacters)
{
    struct {
        uint32_t codepoint;
        uint32_t key;
    } cases[] = {
        { 'a', 'a' },
        { 10, 0xFF0D },
        { 9, 0xFF09 },
        { 255, 0xFFFF },
        { 0xE9, 0xE9 },
        { 0x1F600, 0x1000000 + 0x1F600 },
        { 0x4E2D, 0x1000000 + 0x4E2D },
    };
    for (const auto& test : cases)
        EXPECT_EQ(QVInterfaceKeyCodeOf(test.codepoint), test.key) << test.codepoint;
}

TEST(QVSimulatedInput, GrabbedControlFollowsTheMouseUntilTheRelease)
{
    InputTree tree(false);
    SetObjectScript(tree.button, "on mouseDown\n  grab me\nend mouseDown\n");
    EXPECT_EQ(RunScript(tree.stack, "  drag from 25,25 to 125,45"), "");
    QVRectangle rect = tree.button->GetRect();
    EXPECT_EQ(rect.x, 120);
    EXPECT_EQ(rect.y, 40);
    EXPECT_FALSE(tree.button->IsGrabbed());
    // Without the mouse held in it a control is not grabbed.
    EXPECT_EQ(RunScript(tree.stack, "  grab button \"B\" of group \"G\""), "");
    EXPECT_FALSE(tree.button->IsGrabbed());
}

// The group around a dragged control fits itself to the control's new place
// (its children grown by the default margins of 4).
TEST(QVSimulatedInput, DraggingAGrabbedControlRefitsItsGroup)
{
    InputTree tree(false);
    SetObjectScript(tree.button, "on mouseDown\n  grab me\nend mouseDown\n");
    EXPECT_EQ(RunScript(tree.stack, "  drag from 25,25 to 125,45"), "");
    QVRectangle rect = tree.group->GetRect();
    EXPECT_EQ(rect.x, 116);
    EXPECT_EQ(rect.y, 36);
    EXPECT_EQ(rect.width, 38);
    EXPECT_EQ(rect.height, 38);
}

TEST(QVSimulatedInput, BeepsArePausedHalfASecondApart)
{
    InputTree tree(false);
    struct {
        uint32_t count;
        double seconds;
    } cases[] = { { 0, 0.0 }, { 1, 0.0 }, { 3, 1.0 } };
    for (const auto& test : cases) {
        double start = QVScreenGetCurrentTime();
        QVExecContext context(tree.card, nullptr, nullptr);
        QVInterfaceBeep(context, test.count);
        EXPECT_NEAR(QVScreenGetCurrentTime() - start, test.seconds, 1e-6) << test.count;
        EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
    }
}

TEST(QVSimulatedInput, MoveTakesTheObjectAlongItsPointsAndLeavesItAtTheEnd)
{
    InputTree tree(false);
    QVObject* button = tree.button;
    double start = QVScreenGetCurrentTime();
    // Three points one after another, a second in all; the centre ends on
    // the last (the button is 30 by 30).
    EXPECT_EQ(RunScript(tree.stack,
                  "  move button \"B\" of group \"G\" to \"100,100\" & return & \"200,100\" & "
                  "return & \"200,200\" in 1 second"),
        "");
    EXPECT_NEAR(QVScreenGetCurrentTime() - start, 1.0, 0.05);
    EXPECT_EQ(button->GetRect().x, 185);
    EXPECT_EQ(button->GetRect().y, 185);
    // One point: from where the centre is, or by that much.
    EXPECT_EQ(RunScript(tree.stack, "  move button \"B\" of group \"G\" rel 10,-5 in 10 ticks"), "");
    EXPECT_EQ(button->GetRect().x, 195);
    EXPECT_EQ(button->GetRect().y, 180);
    EXPECT_EQ(RunScript(tree.stack,
                  "  move button \"B\" of group \"G\" from 15,15 to 45,45 in 100 milliseconds"),
        "");
    EXPECT_EQ(button->GetRect().x, 30);
    EXPECT_EQ(button->GetRect().y, 30);
    EXPECT_EQ(RunScript(tree.stack, "  move button \"B\" of group \"G\" to \"1,2,3\"").substr(0, 4),
        "329,");
    // Without waiting the move goes on after the statement, and the object
    // is among the moving controls until it ends.
    MessageOutput output;
    EXPECT_EQ(RunScript(tree.stack,
                  "  move button \"B\" of group \"G\" to 300,300 in 1 second without waiting\n"
                  "  put word 1 of the movingControls\n"
                  "  wait 2 seconds\n  put \"[\" & the movingControls & \"]\""),
        "");
    EXPECT_EQ(output.Text(), "button|[]");
    EXPECT_EQ(button->GetRect().x, 285);
}

TEST(QVSimulatedInput, PointListsAreNumbersTakenTwoByTwo)
{
    struct {
        const char* text;
        bool read;
        size_t count;
    } cases[] = {
        { "1,2", true, 1 },
        { "1,2\n3,4", true, 2 },
        { "1, 2,-3,4", true, 2 },
        { "1,2,3", false, 0 },
        { "", false, 0 },
        { "1,,2", false, 0 },
        { "a,b", false, 0 },
        { "1,2,", false, 0 },
        { "40000,1", false, 0 },
    };
    for (const auto& test : cases) {
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(test.text, &text));
        std::vector<QVPoint> points;
        EXPECT_EQ(QVInterfaceParsePointList(text, points), test.read) << test.text;
        EXPECT_EQ(points.size(), test.count) << test.text;
        QVValueRelease(text);
    }
}

TEST(QVSimulatedInput, ControlAtLocIsTheTopmostControlThereOrEmptyOverTheCard)
{
    InputTree tree(false);
    MessageOutput output;
    EXPECT_EQ(RunScript(tree.stack,
                  "  put \"[\" & controlAtLoc(\"60,70\") & \"][\" & the controlAtLoc of \"300,250\" & "
                  "\"][\" & controlAtScreenLoc(\"60,70\") & \"]\""),
        "");
    // The headless screen has no window under a screen point.
    EXPECT_EQ(output.Text(), "[control 1][][]") << message_test::ParseErrors();
}

TEST(QVSimulatedInput, WithinAControlNeedsItShown)
{
    InputTree tree(false);
    MessageOutput output;
    const char* check = "  put within(button \"B\" of group \"G\", \"20,20\") && "
                        "within(button \"B\" of group \"G\", \"50,20\")";
    EXPECT_EQ(RunScript(tree.stack, check), "");
    tree.button->SetFlagOff(kQVObjectFlagVisible);
    EXPECT_EQ(RunScript(tree.stack, check), "");
    EXPECT_EQ(output.Text(), "true false|false false");
}

TEST(QVSimulatedInput, IntersectComparesWhereTheObjectsAreShown)
{
    InputTree tree(false);
    MessageOutput output;
    const char* check
        = "  put intersect(button \"B\" of group \"G\", group \"G\") && "
          "intersect(group \"G\", button \"B\" of group \"G\", \"opaque pixels\") && "
          "intersect(button \"B\" of group \"G\", group \"G\", 10) && "
          "intersect(group \"G\", button \"B\" of group \"G\", \"Bounds\")";
    EXPECT_EQ(RunScript(tree.stack, check), "");
    tree.button->SetFlagOff(kQVObjectFlagVisible);
    EXPECT_EQ(RunScript(tree.stack, "  put intersect(button \"B\" of group \"G\", group \"G\")"), "");
    // The tree's button draws nothing: its pixels meet none of the group's,
    // whatever the rectangles do.
    EXPECT_EQ(output.Text(), "true false false true|false");
    std::string errors
        = RunScript(tree.stack, "  put intersect(group \"G\", group \"G\", \"pixel\")");
    EXPECT_EQ(errors.substr(0, errors.find('|')), "748,2,3,pixel");
}
