// A group's embedded scrollbars through a stand-in of the scrollbar class:
// turning a flag on makes, opens and lays out a scrollbar and fits the
// group around it, the scrollbars get the scroll and the content's extent,
// a copy gets scrollbars of its own, and without the scrollbar class only
// the flags change.

#include "GroupTreeTestSupport.h"

#include "QVScrollbarServices.h"

#include <gtest/gtest.h>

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

class StandInScrollbar : public TestControl {
public:
    StandInScrollbar()
        : TestControl(kQVObjectTypeScrollbar, "scrollbar")
    {
    }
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
};

struct StandInInstalled {
    StandInInstalled()
    {
        s_log = &log;
        QVScrollbarServicesInstall(kStandIn);
    }
    ~StandInInstalled()
    {
        QVScrollbarServicesInstall({});
        s_log = nullptr;
    }
    StandInInstalled(const StandInInstalled&) = delete;
    StandInInstalled& operator=(const StandInInstalled&) = delete;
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
    group.SetFlag(true, kQVObjectFlagLockLocation);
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
    group.SetFlag(true, kQVGroupFlagBoundsLocked);
    group.AlignContent();
    EXPECT_EQ(tree.child->GetRect(), Rect(14, 14, 40, 40));
}
