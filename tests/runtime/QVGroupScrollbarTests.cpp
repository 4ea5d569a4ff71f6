// A group's embedded scrollbars through a stand-in of the scrollbar class:
// turning a flag on makes, opens and lays out a scrollbar and fits the
// group around it, the scrollbars get the scroll and the content's extent,
// a copy gets scrollbars of its own, and without the scrollbar class only
// the flags change.

#include "GroupTreeTestSupport.h"

#include "QVInputEvents.h"
#include "QVScrollbarServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using font_test::GroupTree;

// What the stand-in made and was told.
struct ScrollbarLog {
    std::vector<QVControl*> made;
    double position { -1 };
    double thumbSize { -1 };
    double end { -1 };
};
ScrollbarLog* s_log = nullptr;

// A scrollbar that notes the mouse events it gets; a press puts its thumb
// at the pressed thumb position.
class StandInScrollbar : public TestControl {
public:
    StandInScrollbar()
        : TestControl(kQVObjectTypeScrollbar, "scrollbar")
    {
    }
    bool MouseMove(int32_t x, int32_t y) override
    {
        events.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    bool MouseDown(uint32_t button) override
    {
        events.push_back("down " + std::to_string(button));
        thumb = pressedThumb;
        return true;
    }
    bool MouseUp(uint32_t button, bool) override
    {
        events.push_back("up " + std::to_string(button));
        return true;
    }
    void MouseLeave() override { events.push_back("leave"); }
    std::vector<std::string> events;
    double thumb { 0 };
    double pressedThumb { 0 };
};

const QVScrollbarServices kStandIn = {
    [](QVControl&, QVScrollbarAxis axis) -> QVControl* {
        auto* scrollbar = new StandInScrollbar;
        // A template scrollbar is 16 thick.
        scrollbar->SetRectValue(axis == QVScrollbarAxis::Horizontal ? QVRectangle { 0, 0, 100, 16 }
                                                                    : QVRectangle { 0, 0, 16, 100 });
        s_log->made.push_back(scrollbar);
        return scrollbar;
    },
    [](QVControl&, double position) { s_log->position = position; },
    [](QVControl&, double position, double thumb_size, double, double end) {
        s_log->position = position;
        s_log->thumbSize = thumb_size;
        s_log->end = end;
    },
    [](const QVControl& scrollbar) {
        return static_cast<const StandInScrollbar&>(scrollbar).thumb;
    },
    nullptr,
    nullptr,
};

// The scrollbar services for the test's length: the stand-in's, or none
// (the scrollbar class not installed); the engine's own come back after.
struct ServicesReplaced {
    explicit ServicesReplaced(const QVScrollbarServices& services)
        : previous(QVScrollbarServicesGet())
    {
        QVScrollbarServicesInstall(services);
    }
    ~ServicesReplaced() { QVScrollbarServicesInstall(previous); }
    ServicesReplaced(const ServicesReplaced&) = delete;
    ServicesReplaced& operator=(const ServicesReplaced&) = delete;
    QVScrollbarServices previous;
};

struct StandInInstalled {
    StandInInstalled()
        : replaced(kStandIn)
    {
        s_log = &log;
    }
    ~StandInInstalled() { s_log = nullptr; }
    StandInInstalled(const StandInInstalled&) = delete;
    StandInInstalled& operator=(const StandInInstalled&) = delete;
    ServicesReplaced replaced;
    ScrollbarLog log;
};

QVRectangle Rect(int16_t x, int16_t y, uint16_t width, uint16_t height)
{
    return { x, y, width, height };
}

} // namespace

TEST(QVGroupScrollbars, AFlagMakesOpensAndLaysOutAScrollbarAndTheGroupFitsAroundIt)
{
    StandInInstalled standIn;
    GroupTree tree;
    tree.Open();
    QVGroup& group = *tree.group;
    group.Refit();
    const QVRectangle fitted = group.GetRect();

    ASSERT_TRUE(group.SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    group.Refit();
    ASSERT_EQ(standIn.log.made.size(), 1u);
    QVControl* vertical = group.GetScrollbar(QVScrollbarAxis::Vertical);
    ASSERT_EQ(vertical, standIn.log.made[0]);
    EXPECT_TRUE(vertical->IsOpen());
    EXPECT_EQ(vertical->GetParent(), &group);
    // The thickness comes from the scrollbar made.
    EXPECT_EQ(group.GetScrollbarWidth(), 16u);
    EXPECT_EQ(group.GetRect(), Rect(fitted.x, fitted.y, fitted.width + 16, fitted.height));
    const QVRectangle withBar = group.GetRect();
    EXPECT_EQ(vertical->GetRect(),
        Rect(withBar.x + withBar.width - 16, withBar.y, 16, withBar.height));
    // The content fits the visible area: no scroll, the thumb the whole area.
    EXPECT_EQ(standIn.log.position, 0);
    EXPECT_EQ(standIn.log.thumbSize, double(withBar.height));

    // A second flag: each scrollbar stops short of the other's corner.
    ASSERT_TRUE(group.SetScrollbarShown(QVScrollbarAxis::Horizontal, true));
    group.Refit();
    QVControl* horizontal = group.GetScrollbar(QVScrollbarAxis::Horizontal);
    ASSERT_NE(horizontal, nullptr);
    const QVRectangle both = group.GetRect();
    EXPECT_EQ(both.height, fitted.height + 16);
    EXPECT_EQ(horizontal->GetRect(), Rect(both.x, both.y + both.height - 16, both.width - 15, 16));
    EXPECT_EQ(vertical->GetRect(), Rect(both.x + both.width - 16, both.y, 16, both.height - 15));
    EXPECT_EQ(group.GetVisibleRect(), Rect(both.x, both.y, both.width - 16, both.height - 16));

    // The same flag again changes nothing; off deletes the scrollbar.
    EXPECT_FALSE(group.SetScrollbarShown(QVScrollbarAxis::Horizontal, true));
    ASSERT_TRUE(group.SetScrollbarShown(QVScrollbarAxis::Horizontal, false));
    group.Refit();
    EXPECT_EQ(group.GetScrollbar(QVScrollbarAxis::Horizontal), nullptr);
    EXPECT_EQ(group.GetRect(), withBar);

    // A thinner width lays the scrollbar out again.
    group.SetScrollbarWidth(10);
    EXPECT_EQ(vertical->GetRect().width, 10u);
}

TEST(QVGroupScrollbars, ACopyMakesScrollbarsOfItsOwn)
{
    StandInInstalled standIn;
    GroupTree tree;
    tree.Open();
    ASSERT_TRUE(tree.group->SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    QVControl* copy = tree.group->Clone();
    ASSERT_NE(copy, nullptr);
    auto* group = static_cast<QVGroup*>(copy);
    QVControl* scrollbar = group->GetScrollbar(QVScrollbarAxis::Vertical);
    ASSERT_NE(scrollbar, nullptr);
    EXPECT_NE(scrollbar, tree.group->GetScrollbar(QVScrollbarAxis::Vertical));
    EXPECT_EQ(scrollbar->GetParent(), group);
    EXPECT_EQ(scrollbar->GetRect(), tree.group->GetScrollbar(QVScrollbarAxis::Vertical)->GetRect());
    EXPECT_EQ(group->GetScrollbar(QVScrollbarAxis::Horizontal), nullptr);
    delete copy;
}

TEST(QVGroupScrollbars, WithoutTheScrollbarClassOnlyTheFlagChanges)
{
    ServicesReplaced none({});
    GroupTree tree;
    tree.Open();
    tree.group->Refit();
    const QVRectangle fitted = tree.group->GetRect();
    ASSERT_TRUE(tree.group->SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    tree.group->Refit();
    EXPECT_NE(tree.group->GetFlags() & kQVGroupFlagVScrollbar, 0u);
    EXPECT_EQ(tree.group->GetScrollbar(QVScrollbarAxis::Vertical), nullptr);
    EXPECT_EQ(tree.group->GetRect(), fitted);
    EXPECT_EQ(tree.group->GetScrollbarWidth(), 20u);
}

TEST(QVGroupScrollbars, WithAScrollbarTheContentStartsAtTheRectanglesEdge)
{
    StandInInstalled standIn;
    GroupTree tree;
    tree.Open();
    QVGroup& group = *tree.group;
    // The rectangle held while the child sits well inside it.
    group.SetFlagOn(kQVObjectFlagLockLocation);
    group.SetRectValue({ 10, 10, 200, 100 });
    tree.child->SetRectValue({ 50, 40, 40, 40 });
    EXPECT_FALSE(group.ComputeChildBounds());
    // Without a scrollbar the content stays where it is.
    EXPECT_EQ(tree.child->GetRect(), Rect(50, 40, 40, 40));
    ASSERT_TRUE(group.SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    group.AlignContent();
    // The bounds (the child grown by the margins of 4) start at the edge.
    EXPECT_EQ(tree.child->GetRect(), Rect(14, 14, 40, 40));
    EXPECT_EQ(group.GetBoundsValue(), Rect(10, 10, 48, 48));
    // Bounds locked by boundingRect are left as they are.
    group.SetBoundsValue({ 100, 100, 20, 20 });
    group.SetFlagOn(kQVGroupFlagBoundsLocked);
    group.AlignContent();
    EXPECT_EQ(tree.child->GetRect(), Rect(14, 14, 40, 40));
}

TEST(QVGroupScrollbars, APressOnAScrollbarHoldsItAndTheContentFollowsItsThumb)
{
    StandInInstalled standIn;
    GroupTree tree;
    const uint32_t saved_tool = g_properties.tool;
    g_properties.tool = uint32_t(QVTool::Browse);
    tree.Open();
    QVGroup& group = *tree.group;
    group.SetFlagOn(kQVObjectFlagLockLocation);
    group.SetRectValue({ 10, 10, 200, 100 });
    tree.child->SetRectValue({ 20, 20, 40, 300 });
    ASSERT_TRUE(group.SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    group.ComputeChildBounds();
    auto* scrollbar = static_cast<StandInScrollbar*>(group.GetScrollbar(QVScrollbarAxis::Vertical));
    ASSERT_NE(scrollbar, nullptr);
    ASSERT_EQ(scrollbar->GetRect(), Rect(194, 10, 16, 100));
    scrollbar->pressedThumb = 120;

    // Over the scrollbar the group keeps the mouse from its children.
    tree.card->MouseMove(200, 50);
    EXPECT_EQ(group.GetMouseFocusedChild(), nullptr);
    g_mouseButtonState = 1;
    tree.card->MouseDown(1);
    EXPECT_NE(group.GetStateFlags() & kQVControlStateVScrollbarPressed, 0u);
    const std::vector<std::string> pressed = { "move 200,50", "down 1" };
    EXPECT_EQ(scrollbar->events, pressed);
    // The content scrolled to the thumb: the child (aligned to the top edge
    // at 14, inside the margin) moved up with it.
    EXPECT_EQ(group.GetVScroll(), 120);
    EXPECT_EQ(tree.child->GetRect().y, 14 - 120);
    // The held scrollbar follows the mouse, then takes the release.
    scrollbar->events.clear();
    tree.card->MouseMove(200, 70);
    g_mouseButtonState = 0;
    tree.card->MouseUp(1, false);
    const std::vector<std::string> released = { "move 200,70", "up 1" };
    EXPECT_EQ(scrollbar->events, released);
    EXPECT_EQ(group.GetStateFlags() & kQVControlStateVScrollbarPressed, 0u);
    // Off the scrollbar the children have the mouse again.
    scrollbar->events.clear();
    tree.card->MouseMove(30, 30);
    EXPECT_EQ(scrollbar->events, std::vector<std::string> { "leave" });
    g_properties.tool = saved_tool;
}
