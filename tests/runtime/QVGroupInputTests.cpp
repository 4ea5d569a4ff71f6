// Input inside groups: the tab order goes into a group and through its
// children, a tab group keeps the arrows for its children and is left by
// Tab, the key goes to the focused child, the mouse reaches the child under
// it, double clicks reach the control under the mouse, and the idle chain
// sends "mouseStillDown" and "mouseWithin" at the idle rate while they hold.

#include "MessageTestSupport.h"
#include "RecordTestSupport.h"

#include "QVInputEvents.h"
#include "QVStackList.h"

#include "QVClipboard.h"
#include "QVDispatcher.h"
#include "QVScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using screen_test::Output;

constexpr uint32_t kKeyTab = 0xFF09;

std::string Recorder(const std::string& who, const std::vector<std::string>& messages)
{
    std::string script;
    for (const std::string& message : messages)
        script += "on " + message + " a, b\n  local t\n  put \"" + who + ":" + message
            + "\" into t\n  if a is not empty then put space & a after t\n"
              "  if b is not empty then put space & b after t\n  put t\nend "
            + message + "\n";
    return script;
}

const std::vector<std::string> kMessages = { "mouseEnter", "mouseLeave", "mouseDown", "mouseUp",
    "mouseDoubleDown", "mouseDoubleUp", "focusIn", "focusOut", "keyDown", "dragStart" };

// An open stack whose card shows a group G (10,10 to 210,110) holding
// b1, b2 and b3 side by side, and a control c beside the group; every
// control is visible with traversalOn and records its messages.
struct GroupTree {
    GroupTree()
    {
        if (g_screen == nullptr) {
            g_screen = QVScreenCreate();
            m_ownsScreen = true;
        }
        QVScreenSetTestClock(100.0);
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        m_savedTool = g_properties.tool;
        g_properties.tool = uint32_t(QVTool::Browse);
        stack->SetNameFromCString("Main");
        stack->SetIdValue(1);
        stack->SetRectValue({ 0, 0, 400, 300 });
        dispatcher->AppendStack(stack);
        card->SetIdValue(stack->NewObjectId());
        card->SetRectValue({ 0, 0, 400, 300 });
        stack->AppendCard(card);
        message_test::SetObjectScript(card, Recorder("card", kMessages));
        group->SetIdValue(stack->NewObjectId());
        group->SetNameFromCString("G");
        group->SetRectValue({ 10, 10, 200, 100 });
        group->SetFlagOn(kQVObjectFlagVisible | kQVObjectFlagTraversalOn);
        group->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
        group->SetParent(stack);
        stack->AddControl(group);
        card->AppendReference(group->GetId());
        message_test::SetObjectScript(group, Recorder("G", kMessages));
        for (int index = 0; index < 3; index++) {
            auto* child = new TestControl;
            std::string name = "b" + std::to_string(index + 1);
            child->SetIdValue(stack->NewObjectId());
            child->SetNameFromCString(name.c_str());
            child->SetRectValue({ int16_t(20 + 60 * index), 20, 40, 40 });
            child->SetFlagOn(kQVObjectFlagVisible | kQVObjectFlagTraversalOn);
            child->SetParent(group);
            child->AppendTo(group->ChildrenRing());
            message_test::SetObjectScript(child, Recorder(name, kMessages));
            children.push_back(child);
        }
        other->SetIdValue(stack->NewObjectId());
        other->SetNameFromCString("c");
        other->SetRectValue({ 250, 20, 40, 40 });
        other->SetFlagOn(kQVObjectFlagVisible | kQVObjectFlagTraversalOn);
        stack->AddControl(other);
        card->AppendReference(other->GetId());
        message_test::SetObjectScript(other, Recorder("c", kMessages));
        g_defaultStack = QVObjectHandle(stack);
        EXPECT_EQ(stack->OpenInMode(stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0), 1u);
    }
    ~GroupTree()
    {
        stack->Close();
        g_properties.tool = m_savedTool;
        g_mouseButtonState = 0;
        g_modifierState = 0;
        g_mouseObject.SetObject(nullptr);
        QVExecutionErrors().Clear();
        g_defaultStack.SetObject(nullptr);
        dispatcher->RemoveStack(stack);
        delete stack;
        g_dispatcher = m_savedDispatcher;
        delete dispatcher;
        QVScreenClearTestClock();
        if (m_ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
    }
    GroupTree(const GroupTree&) = delete;
    GroupTree& operator=(const GroupTree&) = delete;

    QVDispatcher* dispatcher = new QVDispatcher;
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;
    QVGroup* group = new QVGroup;
    TestControl* other = new TestControl;
    std::vector<QVControl*> children;

private:
    QVObject* m_savedDispatcher { nullptr };
    uint32_t m_savedTool { 0 };
    bool m_ownsScreen { false };
};

std::string KeyFocusName(QVStack* stack)
{
    QVControl* focused = stack->GetKeyFocusObject();
    return focused != nullptr ? NameOf(focused->GetName()) : "none";
}

} // namespace

TEST(QVGroupInput, TheTabOrderGoesThroughTheGroupsChildren)
{
    GroupTree tree;
    Output output;
    std::vector<std::string> order;
    for (int step = 0; step < 5; step++) {
        EXPECT_TRUE(tree.stack->FocusNext());
        order.push_back(KeyFocusName(tree.stack));
    }
    EXPECT_EQ(order, (std::vector<std::string> { "b1", "b2", "b3", "c", "b1" }));
    EXPECT_EQ(output.Text(),
        "b1:focusIn|b1:focusOut|b2:focusIn|b2:focusOut|b3:focusIn|b3:focusOut|c:focusIn|"
        "c:focusOut|b1:focusIn");
    EXPECT_EQ(tree.group->GetKeyFocusedChild(), tree.children[0]);
    // Backwards from the first child leaves the group for the control
    // below it on the card, round to c.
    EXPECT_TRUE(tree.stack->FocusPrevious());
    EXPECT_EQ(KeyFocusName(tree.stack), "c");
    // The group remembers its child: coming back by the card's focus-in
    // restores it.
    EXPECT_TRUE(tree.stack->FocusPrevious());
    EXPECT_EQ(KeyFocusName(tree.stack), "b3");
}

TEST(QVGroupInput, KeysGoToTheFocusedChildAndATabGroupKeepsTheArrows)
{
    GroupTree tree;
    {
        // A plain group hands every key to its child.
        Output output;
        tree.stack->SetKeyFocusControl(tree.children[1]);
        EXPECT_EQ(tree.card->GetKeyFocusObject(), tree.children[1]) << "through the group";
        tree.stack->KeyDown(QVSTR("x"), 'x');
        EXPECT_EQ(output.Text(), "b2:focusIn|b2:keyDown x");
    }
    tree.group->SetFlagOn(kQVGroupFlagTabGroupBehavior);
    struct Step {
        uint32_t key;
        const char* focus;
    };
    // Right and down go on, left and up back, both wrapping at the ends;
    // Tab leaves the group as a whole, and Tab again comes back into it at
    // its first child.
    const Step kSteps[] = {
        { kQVKeyRight, "b3" },
        { kQVKeyDown, "b1" },
        { kQVKeyLeft, "b3" },
        { kQVKeyUp, "b2" },
        { kKeyTab, "c" },
        { kKeyTab, "b1" },
    };
    for (const Step& step : kSteps) {
        tree.stack->KeyDown(QVSTR(""), step.key);
        EXPECT_EQ(KeyFocusName(tree.stack), step.focus) << step.key;
    }
    // Any other key is the child's.
    {
        Output output;
        tree.stack->KeyDown(QVSTR("y"), 'y');
        EXPECT_EQ(output.Text(), "b1:keyDown y");
    }
    // Giving the focus to the group itself gives it to the child it had.
    tree.stack->KeyDown(QVSTR(""), kQVKeyRight);
    tree.stack->SetKeyFocusControl(tree.other);
    EXPECT_EQ(KeyFocusName(tree.stack), "c");
    tree.stack->SetKeyFocusControl(tree.group);
    EXPECT_EQ(KeyFocusName(tree.stack), "b2");
}

TEST(QVGroupInput, TheMouseReachesTheChildUnderIt)
{
    GroupTree tree;
    struct Step {
        int32_t x;
        int32_t y;
        const char* output;
    };
    // Through the window: into a child, across to another, onto the
    // group's own area, out over the card.
    const Step kSteps[] = {
        { 30, 30, "b1:mouseEnter" },
        { 90, 30, "b1:mouseLeave|b2:mouseEnter" },
        { 100, 90, "b2:mouseLeave|G:mouseEnter" },
        { 300, 200, "G:mouseLeave" },
    };
    for (const Step& step : kSteps) {
        Output output;
        tree.stack->MouseMove(step.x, step.y);
        EXPECT_EQ(output.Text(), step.output) << step.x << "," << step.y;
    }
    // A disabled group takes no mouse under the browse tool: its children
    // neither.
    tree.group->SetFlagOn(kQVObjectFlagDisabled);
    {
        Output output;
        tree.stack->MouseMove(30, 30);
        tree.stack->MouseDown(1);
        tree.stack->MouseUp(1, false);
        EXPECT_EQ(output.Text(), "card:mouseDown 1|card:mouseUp 1");
    }
    tree.group->SetFlagOff(kQVObjectFlagDisabled);
    tree.stack->MouseMove(300, 200);
    {
        // The card's own tracking goes down into the group the same way.
        Output output;
        tree.card->MouseMove(90, 30);
        EXPECT_EQ(tree.card->GetMouseFocusObject(), tree.group);
        EXPECT_EQ(tree.group->GetMouseFocusedChild(), tree.children[1]);
        tree.card->MouseMove(150, 30);
        EXPECT_EQ(tree.group->GetMouseFocusedChild(), tree.children[2]);
        tree.card->MouseLeave();
        EXPECT_EQ(tree.group->GetMouseFocusedChild(), nullptr);
        EXPECT_EQ(output.Text(), "b2:mouseEnter|b2:mouseLeave|b3:mouseEnter|b3:mouseLeave");
    }
}

// The card's own tracking gives a group with a child under the point the
// mouse before a control above it; over the group's own area, or away from
// the group, the control on top keeps it.
TEST(QVGroupInput, AGroupsChildUnderTheMouseComesBeforeTheControlsAboveIt)
{
    GroupTree tree;
    // c covers b1 and a strip of the group's own area below it.
    tree.other->SetRectValue({ 12, 12, 60, 90 });
    struct Step {
        int32_t x;
        int32_t y;
        const char* focus;
        const char* output;
    };
    const Step kSteps[] = {
        { 30, 30, "G", "b1:mouseEnter" },
        { 20, 80, "c", "b1:mouseLeave|c:mouseEnter" },
        { 90, 30, "G", "c:mouseLeave|b2:mouseEnter" },
        { 30, 30, "G", "b2:mouseLeave|b1:mouseEnter" },
        { 300, 200, "none", "b1:mouseLeave" },
    };
    for (const Step& step : kSteps) {
        Output output;
        tree.card->MouseMove(step.x, step.y);
        QVObject* focus = tree.card->GetMouseFocusObject();
        EXPECT_EQ(focus != nullptr ? NameOf(focus->GetName()) : "none", step.focus)
            << step.x << "," << step.y;
        EXPECT_EQ(output.Text(), step.output) << step.x << "," << step.y;
    }
    // A hidden group's children are not under the mouse: c takes it.
    tree.group->SetFlagOff(kQVObjectFlagVisible);
    tree.card->MouseMove(30, 30);
    EXPECT_EQ(tree.card->GetMouseFocusObject(), tree.other);
    tree.card->MouseLeave();
}

TEST(QVGroupInput, DoubleClicksReachTheControlUnderTheMouse)
{
    GroupTree tree;
    struct Case {
        int32_t x;
        int32_t y;
        const char* output;
    };
    const Case kCases[] = {
        { 90, 30, "b2:mouseDoubleDown 1|b2:mouseDoubleUp 1" },
        { 100, 90, "G:mouseDoubleDown 1|G:mouseDoubleUp 1" },
        { 300, 200, "card:mouseDoubleDown 1|card:mouseDoubleUp 1" },
    };
    for (const Case& test : kCases) {
        tree.stack->MouseMove(test.x, test.y);
        Output output;
        EXPECT_TRUE(tree.stack->MouseDoubleDown(1));
        EXPECT_TRUE(tree.stack->MouseDoubleUp(1));
        EXPECT_EQ(output.Text(), test.output) << test.x << "," << test.y;
    }
}

TEST(QVGroupInput, ADragStartsAtTheControlThePressWentTo)
{
    GroupTree tree;
    tree.stack->MouseMove(90, 30);
    {
        // Without a press held nothing starts.
        Output output;
        tree.stack->DragStart();
        EXPECT_EQ(output.Text(), "");
        EXPECT_EQ(g_dragStartObject.GetObject(), nullptr);
    }
    g_mouseButtonState = 1;
    tree.stack->MouseDown(1);
    Output output;
    tree.stack->DragStart();
    EXPECT_EQ(output.Text(), "b2:dragStart");
    EXPECT_EQ(g_dragStartObject.GetObject(), tree.children[1]);
    EXPECT_EQ(g_dragSource.GetObject(), tree.children[1]);
    g_mouseButtonState = 0;
    tree.stack->MouseUp(1, false);
    g_dragStartObject.SetObject(nullptr);
    g_dragSource.SetObject(nullptr);
}

namespace {

// A control with an accelerator key of its own, registered with the open
// stacks as buttons register theirs.
class KeyedControl : public TestControl {
public:
    void AddAccelerators(QVStack& stack) override
    {
        QVOpenStacks().AddAccelerator(this, &stack, 'k', kQVModifierControl);
    }
    void RemoveAccelerators(QVStack& stack) override { QVOpenStacks().RemoveAccelerator(this, &stack); }
};

int g_idleCalls = 0;

void CountIdle(QVStack&)
{
    g_idleCalls++;
}

} // namespace

TEST(QVGroupInput, TheCardsControlsInsideGroupsRegisterTheirAccelerators)
{
    GroupTree tree;
    auto* keyed = new KeyedControl;
    keyed->SetIdValue(tree.stack->NewObjectId());
    keyed->SetParent(tree.group);
    keyed->AppendTo(tree.group->ChildrenRing());
    uint32_t before = QVOpenStacks().CountAccelerators();
    tree.stack->AddAccelerators();
    EXPECT_EQ(QVOpenStacks().CountAccelerators(), before + 1);
    tree.stack->RemoveAccelerators();
    EXPECT_EQ(QVOpenStacks().CountAccelerators(), before);
}

TEST(QVGroupInput, TheIdleCallbackRunsWhileTheStackHasTheWindowFocus)
{
    GroupTree tree;
    uint32_t saved_rate = g_properties.idle_rate;
    g_properties.idle_rate = 100;
    g_idleCalls = 0;
    QVScreen* screen = QVScreenGet();
    tree.stack->SetIdleCallback(CountIdle);
    tree.stack->FocusIn();
    screen->Wait(0.35, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    EXPECT_EQ(g_idleCalls, 3);
    // Without the window focus the chain goes on without calling it.
    tree.stack->FocusOut();
    screen->Wait(0.2, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    EXPECT_EQ(g_idleCalls, 3);
    tree.stack->SetIdleCallback(nullptr);
    g_properties.idle_rate = saved_rate;
}

TEST(QVGroupInput, TheFocusedStacksMenubarIsTheEngines)
{
    GroupTree tree;
    QVNameRef name = nullptr;
    ASSERT_TRUE(QVNameCreate(QVSTR("G"), &name));
    tree.stack->SetMenubar(name);
    QVValueRelease(name);
    tree.stack->FocusIn();
    EXPECT_EQ(g_menubarObject.GetObject(), tree.group);
    // Editing its menus in a normal window gives the menu bar up.
    tree.stack->SetEditMenus(true);
    EXPECT_EQ(g_menubarObject.GetObject(), nullptr);
    tree.stack->SetEditMenus(false);
    EXPECT_EQ(g_menubarObject.GetObject(), tree.group);
    tree.stack->FocusOut();
    g_menubarObject.SetObject(nullptr);
    g_focusObject.SetObject(nullptr);
}

TEST(QVGroupInput, StillDownAndWithinRunAtTheIdleRateWhileTheyHold)
{
    GroupTree tree;
    uint32_t saved_rate = g_properties.idle_rate;
    g_properties.idle_rate = 100;
    // Only b1 and the card speak here.
    message_test::SetObjectScript(tree.group, "");
    message_test::SetObjectScript(tree.card, "");
    message_test::SetObjectScript(tree.children[0],
        "on mouseStillDown\n  put \"still\"\nend mouseStillDown\n"
        "on mouseWithin\n  put \"within\"\nend mouseWithin\n");
    QVScreen* screen = QVScreenGet();
    {
        // Over b1 without a press: "mouseWithin" only.
        Output output;
        tree.stack->MouseMove(30, 30);
        screen->Wait(0.35, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
        EXPECT_EQ(output.Text(), "within|within|within");
    }
    {
        // Held down in it: both, until the release.
        Output output;
        g_mouseButtonState = 1;
        tree.stack->MouseDown(1);
        screen->Wait(0.25, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
        g_mouseButtonState = 0;
        tree.stack->MouseUp(1, false);
        EXPECT_EQ(output.Text(), "within|still|within|still");
    }
    {
        // Once the mouse leaves, the chain ends by itself.
        Output output;
        tree.stack->MouseMove(300, 200);
        screen->Wait(0.35, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
        EXPECT_EQ(output.Text(), "");
    }
    {
        // Held on the bare card: the card's "mouseStillDown".
        message_test::SetObjectScript(tree.card, "on mouseStillDown\n  put \"card still\"\nend mouseStillDown\n");
        Output output;
        g_mouseButtonState = 1;
        tree.stack->MouseDown(1);
        screen->Wait(0.25, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
        g_mouseButtonState = 0;
        tree.stack->MouseUp(1, false);
        screen->Wait(0.25, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
        EXPECT_EQ(output.Text(), "card still|card still");
    }
    g_properties.idle_rate = saved_rate;
}
