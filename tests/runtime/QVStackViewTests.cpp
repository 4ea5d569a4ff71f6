// The stack view: a 400 by 300 stack on a 1600 by 900 display in each of
// the six full-screen modes, the scale factor, rounding transformed
// rectangles, and the view properties from scripts.

#include "MessageTestSupport.h"
#include "RecordTestSupport.h"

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

std::string Transform(const QVGAffineTransform& t)
{
    char text[96];
    snprintf(text, sizeof text, "%g,%g,%g,%g", double(t.a), double(t.d), double(t.tx), double(t.ty));
    return text;
}

constexpr QVRectangle kDisplay { 0, 0, 1600, 900 };

} // namespace

TEST(QVStackView, TheSixFullscreenModes)
{
    struct Case {
        uint32_t mode;
        const char* stack_rect;
        const char* window_rect;
        const char* visible_rect;
        const char* transform; // x scale, y scale, x and y offsets
    };
    const Case kCases[] = {
        // The stack grows to the display.
        { kQVFullscreenModeResize, "0,0,1600,900", "0,0,1600,900", "0,0,1600,900", "1,1,0,0" },
        { kQVFullscreenModeExactFit, "0,0,400,300", "0,0,1600,900", "0,0,400,300", "4,3,0,0" },
        // Scaled by 900 / 300, 200 pixels of black at each side.
        { kQVFullscreenModeLetterbox, "0,0,400,300", "0,0,1600,900", "0,0,400,300", "3,3,200,0" },
        // Scaled by 1600 / 400: 150 window pixels cut at the top and bottom.
        { kQVFullscreenModeNoBorder, "0,0,400,300", "0,0,1600,900", "0,37,400,226",
            "4,4,0,-150" },
        // Its own size, centred.
        { kQVFullscreenModeNoScale, "600,300,400,300", "0,0,1600,900", "0,0,400,300",
            "1,1,600,300" },
        // As letterbox, but what lies past the stack's edges shows.
        { kQVFullscreenModeShowAll, "0,0,400,300", "0,0,1600,900", "-67,0,534,300",
            "3,3,200,0" },
    };
    for (const Case& test : kCases) {
        QVStackView view;
        view.requested = { 0, 0, 400, 300 };
        view.fullscreen = true;
        view.fullscreen_mode = test.mode;
        QVStackViewCompute(view, { false, 65535, 65535, kDisplay });
        SCOPED_TRACE(QVStackGetFullscreenModeName(test.mode));
        EXPECT_EQ(Rect(view.stack_rect), test.stack_rect);
        EXPECT_EQ(Rect(view.window_rect), test.window_rect);
        EXPECT_EQ(Rect(view.visible_rect), test.visible_rect);
        EXPECT_EQ(Transform(view.transform), test.transform);
    }
}

TEST(QVStackView, ScaleFactorAndLimitsOutsideFullScreen)
{
    QVStackView view;
    view.requested = { 10, 20, 400, 300 };
    view.scale_factor = 2;
    QVStackViewCompute(view, { false, 65535, 65535, kDisplay });
    EXPECT_EQ(Rect(view.window_rect), "20,40,800,600");
    EXPECT_EQ(Rect(view.stack_rect), "10,20,400,300");
    EXPECT_EQ(Transform(view.transform), "2,2,0,0");
    // A resizable stack is held to its maximum size.
    view.scale_factor = 1;
    QVStackViewCompute(view, { true, 200, 100, kDisplay });
    EXPECT_EQ(Rect(view.window_rect), "10,20,200,100");
}

TEST(QVStackView, RoundingAndModeNames)
{
    EXPECT_EQ(Rect(QVUtilRectangleRoundFloat({ 0.5f, -0.5f, 10.4f, 10.6f })), "1,-1,10,11");
    EXPECT_EQ(Rect(QVUtilRectangleRoundFloat({ 40000.0f, -40000.0f, 100000.0f, 10.0f })),
        "32767,-32768,65535,10");
    uint32_t mode = 0;
    EXPECT_TRUE(QVStackLookupFullscreenMode("LETTERBOX", mode));
    EXPECT_EQ(mode, uint32_t(kQVFullscreenModeLetterbox));
    EXPECT_TRUE(QVStackLookupFullscreenMode("", mode));
    EXPECT_EQ(mode, uint32_t(kQVFullscreenModeResize));
    EXPECT_FALSE(QVStackLookupFullscreenMode("stretch", mode));
    EXPECT_STREQ(QVStackGetFullscreenModeName(kQVFullscreenModeShowAll), "showAll");
}

TEST(QVStackView, PropertiesMoveTheWindow)
{
    QVRectangle saved_display = QVStackViewGetDisplay();
    QVStackViewSetDisplay(kDisplay);
    message_test::MessageTree tree("",
        "",
        "on m\n"
        "  set the fullscreenMode of me to \"letterbox\"\n"
        "  put the fullscreenMode of me\n"
        "  set the fullscreen of me to true\n"
        "  put the fullscreen of me\n"
        "  try\n    set the scaleFactor of me to 0\n  catch tError\n"
        "    put item 1 of line 1 of tError\n  end try\n"
        "  set the fullscreen of me to false\n"
        "  set the scaleFactor of me to 1.5\n"
        "  put the scaleFactor of me\n"
        "end m\n");
    tree.stack->SetRectValue({ 0, 0, 400, 300 });
    tree.stack->AppendCard(tree.card);
    ASSERT_EQ(tree.stack->OpenInMode(tree.stack->GetRect(), 16, nullptr, 0, 0), 1u);
    screen_test::Output output(screen_test::Windows::Made);
    tree.Send("m", tree.stack);
    EXPECT_EQ(output.Text(), "letterbox|true|802|1.5");
    EXPECT_EQ(Rect(tree.stack->GetWindow()->rect), "0,0,600,450");
    tree.stack->Close();
    tree.card->RemoveFrom(tree.stack->CardsRing());
    QVStackViewSetDisplay(saved_display);
}

TEST(QVStackView, PointsBetweenTheStackTheViewAndTheScreen)
{
    QVRectangle saved_display = QVStackViewGetDisplay();
    QVStackViewSetDisplay(kDisplay);
    {
        QVStack stack;
        stack.SetRectValue({ 100, 50, 400, 300 });
        stack.SetScaleFactor(2);
        EXPECT_EQ(Rect(stack.GetView().window_rect), "200,100,800,600");
        QVPoint view = stack.StackToViewPoint({ 10, 10 });
        EXPECT_EQ(view.x, 20);
        EXPECT_EQ(view.y, 20);
        QVPoint global = stack.StackToGlobalPoint({ 10, 10 });
        EXPECT_EQ(global.x, 220);
        EXPECT_EQ(global.y, 120);
        // A rectangle goes through the same mapping, whole pixels enclosing it.
        EXPECT_EQ(Rect(QVUtilStackRectangleToScreen(&stack, { 10, 10, 5, 3 })), "220,120,10,6");
        QVPoint back = stack.GlobalToStackPoint({ 221, 121 });
        EXPECT_EQ(back.x, 10);
        EXPECT_EQ(back.y, 10);
        // Letterboxed full screen: scaled by 3 with 200 pixels at the left.
        stack.SetScaleFactor(1);
        stack.SetFullscreenMode(kQVFullscreenModeLetterbox);
        stack.SetFullscreen(true);
        view = stack.StackToViewPoint({ 10, 10 });
        EXPECT_EQ(view.x, 230);
        EXPECT_EQ(view.y, 30);
        back = stack.ViewToStackPoint({ 230, 30 });
        EXPECT_EQ(back.x, 10);
        EXPECT_EQ(back.y, 10);
        // Far outside, the coordinates are clamped to 16 bits.
        view = stack.StackToViewPoint({ 32000, -32000 });
        EXPECT_EQ(view.x, 32767);
        EXPECT_EQ(view.y, -32768);
        // Leaving full screen restores the rectangle.
        stack.SetFullscreen(false);
        EXPECT_EQ(Rect(stack.GetRect()), "100,50,400,300");
        EXPECT_EQ(Rect(stack.GetCardRect()), "0,0,400,300");
    }
    QVStackViewSetDisplay(saved_display);
}
