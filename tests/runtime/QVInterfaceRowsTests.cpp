// Tests of what the cursor and backdrop rows leave on the headless screen:
// the cursor the windows show (the busy cursor animating, the default one
// once a run ends) and the backdrop window's colour and visibility.

#include "MessageTestSupport.h"

#include "QVEngineUtil.h"

#include <gtest/gtest.h>

using namespace message_test;

namespace {

QVExecStatus SendTo(MessageTree& tree, const char* message)
{
    return tree.button->Message(QVNAME(message), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Sent, QVMessageDelivery::Normal);
}

} // namespace

TEST(QVInterfaceRows, TheScreenShowsTheCursorScriptsSet)
{
    MessageTree tree("on busy\n  set the cursor to 6\nend busy\n"
                     "on plain\n  set the cursor to 4\nend plain\n"
                     "on image\n  set the cursor to 3000\nend image\n"
                     "on fallback\n  set the defaultCursor to 2\nend fallback\n");
    QVScreen& screen = *QVScreenGet();
    // The busy cursor steps through its eight frames, one a setting.
    ASSERT_EQ(SendTo(tree, "busy"), kQVExecStatusNormal) << ExecutionErrors();
    uint32_t first = screen.GetShownCursorId();
    EXPECT_GE(first, 16u);
    EXPECT_LE(first, 23u);
    for (uint32_t step = 1; step <= 8; step++) {
        ASSERT_EQ(SendTo(tree, "busy"), kQVExecStatusNormal);
        EXPECT_EQ(screen.GetShownCursorId(), 16 + (first - 16 + step) % 8) << step;
    }
    ASSERT_EQ(SendTo(tree, "plain"), kQVExecStatusNormal);
    EXPECT_EQ(screen.GetShownCursorId(), 4u);
    // A cursor no image stands for is refused and the shown one stays.
    EXPECT_EQ(SendTo(tree, "image"), kQVExecStatusError);
    EXPECT_EQ(screen.GetShownCursorId(), 4u);
    // The default cursor shows once a run's own cursor is gone.
    ASSERT_EQ(SendTo(tree, "fallback"), kQVExecStatusNormal);
    EXPECT_EQ(screen.GetShownCursorId(), 4u);
    QVUtilExecStateReset(true);
    EXPECT_FALSE(g_scriptCursorSet);
    EXPECT_EQ(screen.GetShownCursorId(), 2u);
    g_defaultCursorId = 0;
}

TEST(QVInterfaceRows, TheBackdropWindowFollowsTheBackdrop)
{
    MessageTree tree("on colour\n  set the backdrop to \"0,0,255\"\nend colour\n"
                     "on none\n  set the backdrop to none\nend none\n"
                     "on bad\n  set the backdrop to \"no such colour\"\nend bad\n");
    QVScreen& screen = *QVScreenGet();
    ASSERT_EQ(SendTo(tree, "colour"), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_TRUE(screen.GetBackdropRecord().shown);
    EXPECT_EQ(screen.GetBackdropRecord().color.blue, 0xFFFF);
    EXPECT_EQ(screen.GetBackdropRecord().color.red, 0);
    EXPECT_EQ(SendTo(tree, "bad"), kQVExecStatusError);
    EXPECT_TRUE(screen.GetBackdropRecord().shown) << "a refused value changes nothing";
    EXPECT_EQ(screen.GetBackdropRecord().color.blue, 0xFFFF);
    ASSERT_EQ(SendTo(tree, "none"), kQVExecStatusNormal);
    EXPECT_FALSE(screen.GetBackdropRecord().shown);
}
