// A stack's window geometry: a rectangle set by a script reaches the window
// (at once, or at the next redraw while the screen is locked) and the
// current card with "resizeStack"; a window the platform moved or resized
// brings the stack along with "moveStack"; the view's display constraint.

#include "MessageTestSupport.h"
#include "RecordTestSupport.h"

#include "QVDispatcher.h"
#include "QVEngineStartup.h"
#include "QVRedraw.h"
#include "QVStackView.h"
#include "QVStackWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Rect(const QVRectangle& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width)
        + "," + std::to_string(rect.height);
}

constexpr const char* kCardScript = "on resizeStack a, b, c, d\n"
                                    "  put \"resizeStack\" && a, b, c, d\n"
                                    "end resizeStack\n"
                                    "on moveStack x, y\n"
                                    "  put \"moveStack\" && x, y\n"
                                    "end moveStack\n";

// An open 400 by 300 stack at 100,50 whose card reports its geometry
// messages.
struct OpenStack {
    OpenStack()
    {
        QVStackViewSetDisplay({ 0, 0, 1600, 900 });
        tree.stack->SetRectValue({ 100, 50, 400, 300 });
        tree.card->SetRectValue({ 0, 0, 400, 300 });
        tree.stack->AppendCard(tree.card);
        opened = tree.stack->OpenInMode(tree.stack->GetRect(), kQVStackModeToplevel, nullptr, 0, 0)
            == 1;
    }
    ~OpenStack()
    {
        QVRedrawForceUnlockScreen();
        tree.stack->Close();
        tree.card->RemoveFrom(tree.stack->CardsRing());
        QVStackViewSetDisplay(saved_display);
    }
    QVRectangle saved_display = QVStackViewGetDisplay();
    message_test::MessageTree tree { "", kCardScript };
    bool opened { false };
};

} // namespace

TEST(QVStackGeometry, ASetRectangleReachesTheWindowAndTheCard)
{
    OpenStack open;
    ASSERT_TRUE(open.opened);
    QVStack& stack = *open.tree.stack;
    message_test::MessageOutput output;

    stack.SetRect({ 120, 60, 500, 350 });
    EXPECT_EQ(Rect(stack.GetWindow()->rect), "120,60,500,350");
    EXPECT_EQ(Rect(open.tree.card->GetRect()), "0,0,500,350");
    // A move alone leaves the card's size and sends nothing.
    stack.SetRect({ 10, 20, 500, 350 });
    EXPECT_EQ(Rect(stack.GetWindow()->rect), "10,20,500,350");
    EXPECT_EQ(output.Text(), "resizeStack 500,350,400,300");
}

// Only a move of the open stack fixes its position; closing frees it.
TEST(QVStackGeometry, OnlyAMoveWhileOpenFixesTheStacksPosition)
{
    OpenStack open;
    ASSERT_TRUE(open.opened);
    QVStack& stack = *open.tree.stack;
    auto fixed = [&stack] { return (stack.GetStateFlags() & kQVStackStatePositionFixed) != 0; };
    EXPECT_FALSE(fixed());
    stack.SetRect({ 100, 50, 300, 200 });
    EXPECT_FALSE(fixed()) << "a new size alone";
    stack.SetRect({ 10, 20, 300, 200 });
    EXPECT_TRUE(fixed());
    stack.Close();
    EXPECT_FALSE(fixed());
    // Given a place while closed, it is not fixed when it opens there.
    stack.SetRect({ 200, 150, 300, 200 });
    EXPECT_FALSE(fixed());
    ASSERT_EQ(stack.OpenInMode(stack.GetRect(), kQVStackModeToplevel, nullptr, 0, 0), 1u);
    EXPECT_FALSE(fixed());
    EXPECT_EQ(Rect(stack.GetWindow()->rect), "200,150,300,200");
}

TEST(QVStackGeometry, TheLockedScreenHoldsTheWindowRectangleUntilTheRedraw)
{
    OpenStack open;
    ASSERT_TRUE(open.opened);
    QVStack& stack = *open.tree.stack;
    ASSERT_TRUE(stack.GetWindow()->visible);
    message_test::MessageOutput output;

    QVRedrawLockScreen();
    stack.SetRect({ 200, 100, 300, 200 });
    // The stack and its card have the new size; the window waits.
    EXPECT_EQ(Rect(stack.GetRect()), "200,100,300,200");
    EXPECT_EQ(Rect(stack.GetWindow()->rect), "100,50,400,300");
    EXPECT_EQ(output.Text(), "resizeStack 300,200,400,300");
    QVRedrawUnlockScreen();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    EXPECT_EQ(Rect(stack.GetWindow()->rect), "200,100,300,200");
}

TEST(QVStackGeometry, AWindowThePlatformMovedOrResizedBringsTheStackAlong)
{
    OpenStack open;
    ASSERT_TRUE(open.opened);
    QVStack& stack = *open.tree.stack;
    open.tree.dispatcher->AppendStack(&stack);
    message_test::MessageOutput output;

    // The user drags the window: the stack moves and says so.
    stack.GetWindow()->rect = { 300, 200, 400, 300 };
    open.tree.dispatcher->WindowConfigure(stack.GetWindow());
    EXPECT_EQ(Rect(stack.GetRect()), "300,200,400,300");
    EXPECT_EQ(output.Text(), "moveStack 300,200");

    // And resizes it: the card follows.
    stack.GetWindow()->rect = { 300, 200, 640, 480 };
    open.tree.dispatcher->WindowConfigure(stack.GetWindow());
    EXPECT_EQ(Rect(stack.GetRect()), "300,200,640,480");
    EXPECT_EQ(Rect(open.tree.card->GetRect()), "0,0,640,480");
    EXPECT_EQ(output.Text(), "moveStack 300,200|resizeStack 640,480,400,300");

    // A configure that changed nothing sends nothing.
    open.tree.dispatcher->WindowConfigure(stack.GetWindow());
    EXPECT_EQ(output.Text(), "moveStack 300,200|resizeStack 640,480,400,300");
    open.tree.dispatcher->RemoveStack(&stack);
}

TEST(QVStackGeometry, TheDisplayConstraintKeepsTheWindowOnItsDisplay)
{
    OpenStack open;
    ASSERT_TRUE(open.opened);
    QVStack& stack = *open.tree.stack;
    stack.SetRectValue({ 1500, 800, 400, 300 });
    stack.UpdateView(true);
    EXPECT_EQ(Rect(stack.GetWindow()->rect), "1200,600,400,300");
    // A device scale change redraws the stack and keeps its rectangles.
    stack.SetDeviceScale(2.0f);
    EXPECT_EQ(stack.GetDeviceScale(), 2.0f);
    EXPECT_EQ(Rect(stack.GetWindow()->rect), "1200,600,400,300");
}

TEST(QVStackGeometry, TheCardGoneToTakesTheStacksContentSize)
{
    OpenStack open;
    ASSERT_TRUE(open.opened);
    QVStack& stack = *open.tree.stack;
    auto* second = new QVCard;
    second->SetIdValue(stack.NewObjectId());
    second->SetRectValue({ 0, 0, 10, 10 });
    stack.AppendCard(second);
    EXPECT_TRUE(stack.SetCurrentCard(second, 0));
    EXPECT_EQ(Rect(second->GetRect()), "0,0,400,300");
    EXPECT_TRUE(stack.SetCurrentCard(open.tree.card, 0));
    second->RemoveFrom(stack.CardsRing());
    delete second;
}

TEST(QVStackGeometry, TheScreenKeepsMouseAndClickPointsInTheStacksCoordinates)
{
    OpenStack open;
    ASSERT_TRUE(open.opened);
    QVStack& stack = *open.tree.stack;
    stack.SetScaleFactor(2);
    QVScreen* screen = QVScreenGet();
    ASSERT_NE(screen, nullptr);
    screen->SetMouseLocation(&stack, { 40, 60 });
    EXPECT_EQ(g_mousePoint.x, 20);
    EXPECT_EQ(g_mousePoint.y, 30);
    QVStack* found = nullptr;
    QVPoint point { 0, 0 };
    screen->GetMouseLocation(found, point);
    EXPECT_EQ(found, &stack);
    EXPECT_EQ(point.x, 40);
    EXPECT_EQ(point.y, 60);
    screen->SetClickLocation(&stack, { 10, 8 });
    EXPECT_EQ(g_clickPoint.x, 5);
    EXPECT_EQ(g_clickPoint.y, 4);
    screen->GetClickLocation(found, point);
    EXPECT_EQ(point.x, 10);
    EXPECT_EQ(point.y, 8);
    stack.SetScaleFactor(1);
    g_mouseStack.SetObject(nullptr);
    g_clickStack.SetObject(nullptr);
}
