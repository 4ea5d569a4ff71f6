// A stack's redraw requests on its window's update region, the tool in
// force for its objects, the cursor of each tool, and the cursor its
// window shows under the script's, the default and the busy cursors.

#include "MessageTestSupport.h"
#include "RecordTestSupport.h"

#include "QVEngineUtil.h"
#include "QVField.h"
#include "QVScreen.h"
#include "QVStackView.h"
#include "QVStackWindow.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Rect(const QVRectangle& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width)
        + "," + std::to_string(rect.height);
}

constexpr QVRectangle kDisplay { 0, 0, 1600, 900 };

// An open 400 by 300 stack with one card and one button, the engine's tool
// and cursor settings restored afterwards.
struct OpenStack {
    explicit OpenStack(uint32_t mode = kQVStackModeEditable)
    {
        QVStackViewSetDisplay(kDisplay);
        tree.stack->SetRectValue({ 100, 50, 400, 300 });
        tree.stack->AppendCard(tree.card);
        opened = tree.stack->OpenInMode(tree.stack->GetRect(), mode, nullptr, 0, 0) == 1;
    }
    ~OpenStack()
    {
        tree.stack->Close();
        tree.card->RemoveFrom(tree.stack->CardsRing());
        QVStackViewSetDisplay(saved_display);
        g_properties.tool = saved_tool;
        g_properties.lock_cursor = saved_lock;
        g_busyCursor = 0;
        g_scriptCursorSet = false;
        g_scriptCursorId = 0;
        g_defaultCursorId = 0;
    }
    QVRectangle saved_display = QVStackViewGetDisplay();
    uint32_t saved_tool = g_properties.tool;
    bool saved_lock = g_properties.lock_cursor;
    message_test::MessageTree tree { "" };
    bool opened { false };
};

constexpr uint32_t kBrowse = 1;
constexpr uint32_t kHelp = 10;
constexpr uint32_t kPointer = 16;
constexpr uint32_t kCursorBusy = 6;
constexpr uint32_t kCursorCross = 7;
constexpr uint32_t kCursorHelp = 15;
constexpr uint32_t kCursorHand = 28;

} // namespace

TEST(QVStackDrawing, DirtyRectAddsTheShownPartInViewCoordinates)
{
    OpenStack open;
    ASSERT_TRUE(open.opened);
    QVStack& stack = *open.tree.stack;
    const QVStackWindowRecord& window = *stack.GetWindow();
    stack.DirtyRect({ 10, 20, 30, 40 });
    EXPECT_EQ(window.dirty_rect_count, 1u);
    EXPECT_EQ(Rect(window.update_bounds), "10,20,30,40");
    // Clipped to what the view shows, and joined with what was there.
    stack.DirtyRect({ 380, 290, 100, 100 });
    EXPECT_EQ(window.dirty_rect_count, 2u);
    EXPECT_EQ(Rect(window.update_bounds), "10,20,390,280");
    // Nothing shown, nothing added.
    stack.DirtyRect({ 500, 500, 10, 10 });
    EXPECT_EQ(window.dirty_rect_count, 2u);

    // Redrawing everything adds all the view shows.
    stack.DirtyAll();
    EXPECT_EQ(window.dirty_rect_count, 3u);
    EXPECT_EQ(Rect(window.update_bounds), "0,0,400,300");

    // Scaled by 2, the new view is redrawn whole: the window doubles.
    uint32_t before = window.dirty_rect_count;
    stack.SetScaleFactor(2);
    EXPECT_GT(window.dirty_rect_count, before);
    EXPECT_EQ(Rect(window.update_bounds), "0,0,800,600");
    EXPECT_EQ(window.rect.width, 800);
    EXPECT_EQ(window.rect.height, 600);

    // A closed stack records nothing.
    uint32_t open_count = window.dirty_rect_count;
    stack.Close();
    stack.DirtyRect({ 0, 0, 5, 5 });
    if (const QVStackWindowRecord* kept = stack.GetWindow()) {
        EXPECT_EQ(kept->dirty_rect_count, open_count);
    }
}

TEST(QVStackDrawing, TheToolInForceForAnObject)
{
    OpenStack open;
    ASSERT_TRUE(open.opened);
    QVStack& stack = *open.tree.stack;
    QVObject* button = open.tree.button;
    g_properties.tool = kPointer;
    EXPECT_EQ(stack.GetTool(button), kPointer);
    button->SetLookFlagsValue(kQVLookFlagCantSelect);
    EXPECT_EQ(stack.GetTool(button), kBrowse);
    button->SetLookFlagsValue(0);
    g_properties.tool = kHelp;
    EXPECT_EQ(stack.GetTool(button), kHelp);

    // Outside the editable mode every object browses, but help holds.
    OpenStack modeless(kQVStackModeModeless);
    ASSERT_TRUE(modeless.opened);
    g_properties.tool = kPointer;
    EXPECT_EQ(modeless.tree.stack->GetTool(modeless.tree.button), kBrowse);
    g_properties.tool = kHelp;
    EXPECT_EQ(modeless.tree.stack->GetTool(modeless.tree.button), kHelp);
}

TEST(QVStackDrawing, TheCursorOfEachTool)
{
    OpenStack open;
    ASSERT_TRUE(open.opened);
    QVStack& stack = *open.tree.stack;
    struct Case {
        uint32_t tool;
        uint32_t cursor;
    };
    // The paint tools' own cursors differ from each other and from the
    // cross the other editing tools share.
    const Case kCases[] = { { 4, kCursorCross }, { 8, kCursorCross }, { 26, kCursorCross },
        { kHelp, kCursorHelp }, { kBrowse, kCursorHand } };
    for (const Case& test : kCases) {
        g_properties.tool = test.tool;
        EXPECT_EQ(stack.GetToolCursor(), test.cursor) << "tool " << test.tool;
    }
    uint32_t seen[5] = {};
    const uint32_t kPaintTools[] = { 2, 3, 6, 7, 15 };
    for (size_t i = 0; i < 5; ++i) {
        g_properties.tool = kPaintTools[i];
        seen[i] = stack.GetToolCursor();
        EXPECT_NE(seen[i], kCursorCross);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]);
    }
    g_properties.tool = kBrowse;
    g_busyCursor = 1;
    EXPECT_EQ(stack.GetToolCursor(), kCursorBusy);
}

TEST(QVStackDrawing, TheCursorTheWindowShows)
{
    OpenStack open;
    ASSERT_TRUE(open.opened);
    QVStack& stack = *open.tree.stack;
    const QVStackWindowRecord& window = *stack.GetWindow();
    g_properties.tool = kBrowse;
    stack.ResetCursor(false);
    EXPECT_EQ(window.cursor, kCursorHand);
    EXPECT_EQ(QVScreenGet()->GetShownCursorId(), kCursorHand);

    // The busy count goes up and down, never below 0.
    stack.BeginBusyCursor();
    EXPECT_EQ(window.cursor, kCursorBusy);
    stack.UpdateCursor();
    stack.UpdateCursor();
    EXPECT_EQ(g_busyCursor, 0);
    EXPECT_EQ(window.cursor, kCursorHand);

    // The script's cursor holds while it is locked; the default cursor
    // takes the place of any other.
    g_scriptCursorSet = true;
    g_scriptCursorId = kCursorCross;
    g_properties.lock_cursor = true;
    stack.ResetCursor(false);
    EXPECT_EQ(window.cursor, kCursorCross);
    g_properties.lock_cursor = false;
    g_defaultCursorId = kCursorHelp;
    stack.ResetCursor(false);
    EXPECT_EQ(window.cursor, kCursorHelp);
    EXPECT_EQ(stack.GetAppliedCursor(), kCursorHelp);

    // A standard cursor is forgotten when the table is remade, so the next
    // reset reaches the window even unchanged.
    stack.ForgetStandardCursor();
    EXPECT_EQ(stack.GetAppliedCursor(), kQVStackNoCursor);
}

TEST(QVStackDrawing, NoWindowNoCursor)
{
    QVStack stack;
    stack.ResetCursor(true);
    EXPECT_EQ(stack.GetAppliedCursor(), kQVStackNoCursor);
    stack.BeginBusyCursor();
    EXPECT_EQ(g_busyCursor, 0);
}

// Over the text of an editable field the stack's window shows the I-beam,
// over the active field's selection the arrow; leaving the text, or a
// locked field, gives the tool's cursor back.
TEST(QVStackDrawing, AFieldsTextShowsTheIBeam)
{
    constexpr uint32_t kCursorArrow = 1;
    constexpr uint32_t kCursorIBeam = 9;
    OpenStack open(kQVStackModeEditable);
    ASSERT_TRUE(open.opened);
    g_properties.tool = kBrowse;
    QVStack& stack = *open.tree.stack;
    auto* field = new QVField;
    field->SetIdValue(stack.NewObjectId());
    field->SetParent(&stack);
    stack.AddControl(field);
    open.tree.card->AppendReference(field->GetId());
    field->SetRectValue({ 10, 10, 200, 60 });
    field->Open();
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("some text to point at", &text));
    ASSERT_TRUE(field->SetPlainText(0, text));
    QVValueRelease(text);
    stack.ResetCursor(true);
    EXPECT_EQ(stack.GetAppliedCursor(), kCursorHand);
    field->MouseMove(100, 30);
    EXPECT_EQ(stack.GetAppliedCursor(), kCursorIBeam);
    stack.SetKeyFocusControl(field);
    field->SelectOffsets(0, 30, false);
    field->MouseMove(20, 22);
    EXPECT_EQ(stack.GetAppliedCursor(), kCursorArrow);
    field->MouseMove(100, 2);
    EXPECT_EQ(stack.GetAppliedCursor(), kCursorHand);
    field->MouseMove(100, 30);
    field->MouseLeave();
    EXPECT_EQ(stack.GetAppliedCursor(), kCursorHand);
    field->SetFlagsValue(field->GetFlags() | kQVFieldFlagLockText);
    field->MouseMove(100, 30);
    EXPECT_EQ(stack.GetAppliedCursor(), kCursorHand);
    stack.SetKeyFocusControl(nullptr);
    field->Close();
}
