// The editing tools on a card, driven through the stack's mouse entry points:
// the pointer tool's rubber band (intersect and surround, grouped controls,
// the messages that frame it), moving the selection and resizing a control
// by its handles with the undo entries they leave, lockLocation, the
// creation and paint tools asking for their controls, the dropper, the
// card's double click, and the cursors the tools and the busy state show.

#include "MessageTestSupport.h"
#include "RecordTestSupport.h"

#include "QVCard.h"
#include "QVGroup.h"
#include "QVImage.h"
#include "QVInputEvents.h"
#include "QVSelectionServices.h"
#include "QVStack.h"
#include "QVStackWindow.h"
#include "QVUndoList.h"

#include "QVSelectionList.h"

#include "QVVisibilityCommands.h"

#include "QVEngineUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using message_test::MessageOutput;
using message_test::SetObjectScript;

constexpr uint32_t kCursorArrow = 1;
constexpr uint32_t kCursorBusy = 6;
constexpr uint32_t kCursorHand = 28;
constexpr uint32_t kSelectionModeSurround = 0;
constexpr uint32_t kSelectionModeIntersect = 1;

// Each message the tools send, written as "<target>:<message>" by the card
// (the controls have no scripts, so theirs reach it); "mouseDown" is passed
// on, so that a press on the bare card starts a band.
std::string CardRecorder()
{
    std::string script;
    for (const char* message : { "objectSelectionStarted", "objectSelectionEnded",
             "selectedObjectChanged", "moveControl", "resizeControl", "newButton", "colorChanged",
             "editScript", "mouseDoubleUp" })
        script += std::string("on ") + message + "\n  put the short name of the target & \":" + message
            + "\"\nend " + message + "\n";
    script += "on mouseDown\n  pass mouseDown\nend mouseDown\n";
    return script;
}

// A group that counts how often a resize turned it over.
class FlipCountingGroup : public QVGroup {
public:
    void FlipHorizontal() override { flips++; }
    void FlipVertical() override { flips++; }
    int flips { 0 };
};

// An open, editable stack "Main" whose card "C" shows the empty groups A
// (20,20 to 60,60), B (100,20 to 140,60) and W (200,100 to 300,150), under
// the pointer tool with the grid off.
struct ToolTree {
    ToolTree()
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
        card->SetNameFromCString("C");
        stack->AppendCard(card);
        a = AddGroup("A", { 20, 20, 40, 40 });
        b = AddGroup("B", { 100, 20, 40, 40 });
        wide = AddGroup("W", { 200, 100, 100, 50 });
        SetObjectScript(card, CardRecorder());
        g_defaultStack = QVObjectHandle(stack);
        EXPECT_EQ(stack->OpenInMode(stack->GetRect(), kQVStackModeEditable, nullptr, 0, 0), 1u);
        m_saved = g_properties;
        g_properties.tool = uint32_t(QVTool::Pointer);
        g_properties.grid = false;
        g_properties.selection_mode = kSelectionModeIntersect;
        g_properties.select_grouped_controls = false;
        g_modifierState = 0;
        g_mouseButtonState = 0;
    }
    ~ToolTree()
    {
        g_selectionList->Clear(false);
        QVUndoListClear();
        stack->Close();
        g_properties.tool = m_saved.tool;
        g_properties.grid = m_saved.grid;
        g_properties.grid_size = m_saved.grid_size;
        g_properties.selection_mode = m_saved.selection_mode;
        g_properties.select_grouped_controls = m_saved.select_grouped_controls;
        g_modifierState = 0;
        g_mouseButtonState = 0;
        g_mouseObject.SetObject(nullptr);
        QVExitToTopFlag = 0;
        QVExecutionErrors().Clear();
        g_defaultStack.SetObject(nullptr);
        delete stack;
        g_dispatcher = m_savedDispatcher;
        delete dispatcher;
        QVScreenClearTestClock();
        if (m_ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
    }
    ToolTree(const ToolTree&) = delete;
    ToolTree& operator=(const ToolTree&) = delete;

    FlipCountingGroup* AddGroup(const char* name, const QVRectangle& rect)
    {
        auto* group = new FlipCountingGroup;
        group->SetIdValue(stack->NewObjectId());
        group->SetNameFromCString(name);
        group->SetRectValue(rect);
        group->SetFlagOn(kQVObjectFlagVisible);
        group->SetParent(stack);
        stack->AddControl(group);
        card->AppendReference(group->GetId());
        return group;
    }

    // A press at the first point, the mouse moved through the others with
    // the button held, and the release at the last.
    void Drag(const std::vector<QVPoint>& points, uint16_t modifiers = 0)
    {
        g_modifierState = modifiers;
        g_mouseButtonState = 1;
        g_mousePoint = points.front();
        stack->MouseMove(points.front().x, points.front().y);
        stack->MouseDown(1);
        for (size_t index = 1; index < points.size(); index++) {
            g_mousePoint = points[index];
            stack->MouseMove(points[index].x, points[index].y);
        }
        stack->MouseUp(1, false);
        g_mouseButtonState = 0;
        g_modifierState = 0;
    }

    std::string Selection() const
    {
        std::string names;
        for (QVObject* object : g_selectionList->GetObjects())
            names += (names.empty() ? "" : ",") + NameOf(object->GetName());
        return names;
    }

    QVDispatcher* dispatcher = new QVDispatcher;
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;
    FlipCountingGroup* a { nullptr };
    FlipCountingGroup* b { nullptr };
    FlipCountingGroup* wide { nullptr };

private:
    QVObject* m_savedDispatcher { nullptr };
    QVGlobalProperties m_saved {};
    bool m_ownsScreen { false };
};

std::string RectOf(const QVRectangle& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width)
        + "," + std::to_string(rect.height);
}

// A control that ends an edit click on its release, as the control classes
// do under the editing tools.
class EditingControl : public TestControl {
public:
    using TestControl::TestControl;
    bool MouseUp(uint32_t, bool release) override
    {
        if (QVCurrentTool() != QVTool::Browse) EditMouseUp(EditEndMessage::MouseUp, release);
        return true;
    }
};

// Installs fake template services for one test and puts the table back.
struct FakeTemplates {
    explicit FakeTemplates(uint32_t control_type)
    {
        s_type = control_type;
        m_saved = QVSelectionServicesGet();
        QVSelectionServices services = m_saved;
        services.make_from_template = [](uint32_t, QVStack& stack) -> QVControl* {
            auto* control = new EditingControl(s_type, "button");
            control->SetIdValue(stack.NewObjectId());
            control->SetNameFromCString("N");
            control->SetFlagOn(kQVObjectFlagVisible);
            control->SetParent(&stack);
            return control;
        };
        services.make_paint_image = [](QVCard& card) -> QVControl* {
            QVStack& stack = *QVStackOf(card);
            auto* image = new TestControl(kQVObjectTypeImage, "image");
            image->SetIdValue(stack.NewObjectId());
            image->SetNameFromCString("I");
            image->SetRectValue(card.GetRect());
            image->SetFlagOn(kQVObjectFlagVisible);
            image->SetParent(&stack);
            return image;
        };
        QVSelectionServicesInstall(services);
    }
    ~FakeTemplates() { QVSelectionServicesInstall(m_saved); }
    FakeTemplates(const FakeTemplates&) = delete;
    FakeTemplates& operator=(const FakeTemplates&) = delete;

    static inline uint32_t s_type = kQVObjectTypeButton;

private:
    QVSelectionServices m_saved {};
};

std::string RectOf(const QVObject* object)
{
    return RectOf(object->GetRect());
}

} // namespace

TEST(QVCardTools, TheRubberBandTakesWhatItMeetsAndLetsGoOfWhatItLeaves)
{
    ToolTree tree;
    MessageOutput output;
    // Over A, on over B, and back: B joins and leaves again; the band's
    // first change starts the selection and the release ends it.
    tree.Drag({ { 10, 10 }, { 30, 30 }, { 110, 30 }, { 30, 30 } });
    EXPECT_EQ(tree.Selection(), "A");
    EXPECT_EQ(output.Text(),
        "A:selectedObjectChanged|C:objectSelectionStarted|B:selectedObjectChanged"
        "|B:selectedObjectChanged|C:objectSelectionEnded");
    EXPECT_FALSE(tree.card->IsRubberBandInProgress());
    QVRectangle band = QVRubberBandRect();
    EXPECT_EQ(band.x, 10);
    EXPECT_EQ(band.width, 21) << "both corners are inside the band";

    // A new band without shift starts over; a band that changes nothing
    // sends neither framing message.
    MessageOutput second;
    tree.Drag({ { 200, 200 }, { 210, 210 } });
    EXPECT_EQ(tree.Selection(), "");
    EXPECT_EQ(second.Text(), "A:selectedObjectChanged");
}

// The band and the controls the tools move are redrawn with room for the
// handles around them (the handle size of 8 gives 5 pixels a side).
TEST(QVCardTools, TheBandAndAMovedControlAreRedrawnWithRoomForTheHandles)
{
    ToolTree tree;
    const QVStackWindowRecord& window = *tree.stack->GetWindow();
    ASSERT_EQ(window.dirty_rect_count, 0u);
    tree.Drag({ { 300, 250 }, { 340, 280 } });
    EXPECT_EQ(RectOf(window.update_bounds), "295,245,51,41");

    ToolTree moved;
    const QVStackWindowRecord& other = *moved.stack->GetWindow();
    g_selectionList->Add(moved.a, false);
    EXPECT_EQ(RectOf(other.update_bounds), "15,15,50,50") << "selecting shows the handles";
    moved.Drag({ { 30, 30 }, { 50, 50 } });
    EXPECT_EQ(RectOf(other.update_bounds), "15,15,70,70");
}

TEST(QVCardTools, TheSelectionModeDecidesWhatTheBandHolds)
{
    struct {
        uint32_t mode;
        QVPoint end;
        uint16_t modifiers;
        const char* selected;
    } const cases[] = {
        { kSelectionModeIntersect, { 30, 30 }, 0, "A" },
        { kSelectionModeSurround, { 30, 30 }, 0, "" },
        { kSelectionModeSurround, { 70, 70 }, 0, "A" },
        { kSelectionModeIntersect, { 150, 30 }, 0, "A,B" },
        { kSelectionModeSurround, { 150, 70 }, 0, "A,B" },
    };
    for (const auto& test : cases) {
        ToolTree tree;
        g_properties.selection_mode = test.mode;
        tree.Drag({ { 10, 10 }, test.end }, test.modifiers);
        EXPECT_EQ(tree.Selection(), test.selected) << test.mode << " " << test.end.x;
    }
    // Shift keeps what was selected and adds to it.
    ToolTree tree;
    g_selectionList->Add(tree.b, false);
    tree.Drag({ { 10, 10 }, { 30, 30 } }, kQVModifierShift);
    EXPECT_EQ(tree.Selection(), "B,A");
}

TEST(QVCardTools, AMouseDownHandlerThatTakesThePressKeepsTheBandOff)
{
    struct {
        const char* handler;
        const char* selected;
    } const cases[] = {
        { "on mouseDown\nend mouseDown\n", "" },
        { "on mouseDown\n  pass mouseDown\nend mouseDown\n", "A" },
        { "on mouseDown\n  exit to top\nend mouseDown\n", "A" },
    };
    for (const auto& test : cases) {
        ToolTree tree;
        SetObjectScript(tree.card, test.handler);
        tree.Drag({ { 10, 10 }, { 30, 30 } });
        EXPECT_EQ(tree.Selection(), test.selected) << test.handler;
        EXPECT_EQ(QVExitToTopFlag, 0) << "the band clears the unwind";
    }
}

TEST(QVCardTools, InSelectGroupedControlsModeTheBandTakesAGroupsChildren)
{
    ToolTree tree;
    auto* child = new TestControl;
    child->SetIdValue(tree.stack->NewObjectId());
    child->SetNameFromCString("inner");
    child->SetRectValue({ 25, 25, 10, 10 });
    child->SetFlagOn(kQVObjectFlagVisible);
    child->SetParent(tree.a);
    child->AppendTo(tree.a->ChildrenRing());
    g_properties.select_grouped_controls = true;
    tree.Drag({ { 10, 10 }, { 30, 30 } });
    EXPECT_EQ(tree.Selection(), "inner");
    // Without the mode the group is taken whole.
    g_properties.select_grouped_controls = false;
    tree.Drag({ { 10, 10 }, { 30, 30 } });
    EXPECT_EQ(tree.Selection(), "A");
}

TEST(QVCardTools, DraggingASelectedControlMovesTheSelectionAndUndoTakesItBackAndForth)
{
    ToolTree tree;
    g_selectionList->Add(tree.a, false);
    g_selectionList->Add(tree.b, false);
    MessageOutput output;
    tree.Drag({ { 30, 30 }, { 40, 40 }, { 45, 50 } });
    EXPECT_EQ(RectOf(tree.a), "35,40,40,40");
    EXPECT_EQ(RectOf(tree.b), "115,40,40,40");
    EXPECT_EQ(output.Text(), "A:moveControl");
    EXPECT_EQ(tree.Selection(), "A,B") << "the pressed control stays first";
    EXPECT_EQ(QVUndoListCount(), 2u);
    // Undoing moves both back; undoing again moves them forward.
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(RectOf(tree.a), "20,20,40,40");
    EXPECT_EQ(RectOf(tree.b), "100,20,40,40");
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(RectOf(tree.a), "35,40,40,40");

    // On the grid the first control lands on it and the others keep their
    // places relative to it.
    g_properties.grid = true;
    g_properties.grid_size = 10;
    tree.Drag({ { 50, 50 }, { 53, 58 } });
    EXPECT_EQ(RectOf(tree.a), "40,50,40,40");
    EXPECT_EQ(RectOf(tree.b), "120,50,40,40");

    // A press that does not move is no move: no message, the undo list as
    // it was.
    MessageOutput still;
    tree.Drag({ { 50, 60 } });
    EXPECT_EQ(still.Text(), "");
    EXPECT_EQ(RectOf(tree.a), "40,50,40,40");
}

TEST(QVCardTools, ClicksOnSelectedControlsOrderAndThinTheSelection)
{
    ToolTree tree;
    g_selectionList->Add(tree.a, false);
    g_selectionList->Add(tree.b, false);
    // A click on a selected control makes it the first; shift takes one
    // out; a click on the bare card clears the selection.
    tree.Drag({ { 110, 30 } });
    EXPECT_EQ(tree.Selection(), "B,A");
    tree.Drag({ { 30, 30 } }, kQVModifierShift);
    EXPECT_EQ(tree.Selection(), "B");
    tree.Drag({ { 300, 250 } });
    EXPECT_EQ(tree.Selection(), "");
}

// Under an editing tool the card tracks the mouse itself, so the window's
// mouse leaving reaches it too.
TEST(QVCardTools, TheMouseLeavingTheWindowLeavesTheCardsMouseFocus)
{
    ToolTree tree;
    g_selectionList->Add(tree.a, false);
    tree.stack->MouseMove(30, 30);
    EXPECT_EQ(tree.card->GetMouseFocusObject(), tree.a);
    tree.stack->MouseLeave();
    EXPECT_EQ(tree.card->GetMouseFocusObject(), nullptr);
}

// A control closed in the middle of a drag opens again with the press and
// the move forgotten (closing took it out of the selection).
TEST(QVCardTools, OpeningAgainForgetsAnEditInProgress)
{
    ToolTree tree;
    g_selectionList->Add(tree.a, false);
    g_mouseButtonState = 1;
    g_mousePoint = { 30, 30 };
    tree.stack->MouseMove(30, 30);
    tree.stack->MouseDown(1);
    uint32_t editing = kQVControlStateHeld | kQVControlStateMoving;
    EXPECT_EQ(tree.a->GetStateFlags() & editing, editing);
    while (tree.a->IsOpen())
        tree.a->Close();
    tree.a->Open();
    EXPECT_EQ(tree.a->GetStateFlags() & editing, 0u);
    EXPECT_EQ(tree.Selection(), "");
    g_mouseButtonState = 0;
}

TEST(QVCardTools, ALockedControlHasNoHandlesAndStaysWhereItIs)
{
    ToolTree tree;
    g_selectionList->Add(tree.a, false);
    tree.Drag({ { 30, 30 }, { 50, 50 } });
    EXPECT_EQ(RectOf(tree.a), "40,40,40,40");
    tree.a->SetFlagOn(kQVObjectFlagLockLocation);
    EXPECT_EQ(tree.a->HitTestHandles(80, 80), 0u);
    MessageOutput output;
    tree.Drag({ { 50, 50 }, { 70, 70 } });
    tree.Drag({ { 79, 79 }, { 100, 100 } });
    EXPECT_EQ(RectOf(tree.a), "40,40,40,40");
    // Both drags move it (it has no handles to resize by), which is
    // reported though lockLocation keeps it where it is.
    EXPECT_EQ(output.Text(), "A:moveControl|A:moveControl");
    // Undoing that move leaves it in place too.
    EXPECT_FALSE(QVUndoListUndo());
    EXPECT_EQ(RectOf(tree.a), "40,40,40,40");
}

TEST(QVCardTools, TheSelectionHandlesLieOnTheCornersAndTheMiddlesOfTheEdges)
{
    QVRectangle handles[8];
    QVControl::GetHandleRects({ 10, 10, 100, 50 }, handles);
    const int16_t expected[8][2]
        = { { 6, 6 }, { 56, 6 }, { 106, 6 }, { 6, 31 }, { 106, 31 }, { 6, 56 }, { 56, 56 }, { 106, 56 } };
    for (size_t index = 0; index < 8; index++) {
        EXPECT_EQ(handles[index].x, expected[index][0]) << index;
        EXPECT_EQ(handles[index].y, expected[index][1]) << index;
        EXPECT_EQ(handles[index].width, 8u);
    }
    TestControl control;
    control.SetRectValue({ 10, 10, 100, 50 });
    struct {
        int32_t x;
        int32_t y;
        uint32_t edges;
    } const cases[] = {
        { 10, 10, kQVControlStateResizeTop | kQVControlStateResizeLeft },
        { 60, 5, kQVControlStateResizeTop },
        { 114, 35, kQVControlStateResizeRight },
        { 60, 60, kQVControlStateResizeBottom },
        { 110, 60, kQVControlStateResizeBottom | kQVControlStateResizeRight },
        { 60, 35, 0 },
        { 116, 35, 0 },
    };
    for (const auto& test : cases)
        EXPECT_EQ(control.HitTestHandles(test.x, test.y), test.edges) << test.x << "," << test.y;
}

TEST(QVCardTools, AHandleResizesTheControlAndUndoSwapsTheRectangleBack)
{
    struct {
        QVPoint from;
        QVPoint to;
        uint16_t modifiers;
        const char* rect;
        int flips;
    } const cases[] = {
        // The bottom-right handle, freely, keeping the shape with shift
        // (height half the width) or a square with option.
        { { 300, 150 }, { 340, 200 }, 0, "200,100,140,100", 0 },
        { { 300, 150 }, { 340, 200 }, kQVModifierShift, "200,100,140,70", 0 },
        { { 300, 150 }, { 340, 200 }, kQVModifierOption, "200,100,100,100", 0 },
        // The top-left handle moves the top-left corner.
        { { 200, 100 }, { 180, 90 }, 0, "180,90,120,60", 0 },
        // The right handle past the left edge: the width stops at 0 and the
        // dragged edge becomes the left one, turning the control over once.
        { { 300, 125 }, { 150, 125 }, 0, "200,100,0,50", 1 },
        { { 200, 125 }, { 350, 125 }, 0, "300,100,0,50", 1 },
    };
    for (const auto& test : cases) {
        ToolTree tree;
        FlipCountingGroup* wide = tree.wide;
        g_selectionList->Add(wide, false);
        MessageOutput output;
        tree.Drag({ test.from, test.to }, test.modifiers);
        EXPECT_EQ(RectOf(wide), test.rect) << test.to.x << " " << test.modifiers;
        EXPECT_EQ(wide->flips, test.flips) << test.to.x;
        EXPECT_EQ(output.Text(), "W:resizeControl");
        EXPECT_EQ(QVUndoListCount(), 1u);
        EXPECT_TRUE(QVUndoListUndo());
        EXPECT_EQ(RectOf(wide), "200,100,100,50");
        EXPECT_TRUE(QVUndoListUndo());
        EXPECT_EQ(RectOf(wide), test.rect) << "a second undo resizes it again";
    }
}

// A control of no size keeps a finite shape under shift: its height over
// a width counted as 1 is 0, so it stays a line.
TEST(QVCardTools, ResizingAControlOfNoSizeWithShiftKeepsItFlat)
{
    ToolTree tree;
    FlipCountingGroup* dot = tree.AddGroup("Z", { 250, 200, 0, 0 });
    g_selectionList->Add(dot, false);
    tree.Drag({ { 250, 200 }, { 270, 220 } }, kQVModifierShift);
    EXPECT_EQ(RectOf(dot), "250,200,20,0");
}

// A selected control's handle is taken over a control above it that covers
// the point.
TEST(QVCardTools, ASelectedControlsHandleComesBeforeTheControlsAboveIt)
{
    ToolTree tree;
    FlipCountingGroup* cover = tree.AddGroup("cover", { 250, 120, 100, 100 });
    g_selectionList->Add(tree.wide, false);
    g_selectionList->Add(cover, false);
    tree.Drag({ { 300, 150 }, { 320, 170 } });
    EXPECT_EQ(RectOf(tree.wide), "200,100,120,70");
    EXPECT_EQ(RectOf(cover), "250,120,100,100");
}

// A control that starts and ends an edit click under the editing tools.
class EditedControl : public EditingControl {
public:
    bool MouseDown(uint32_t button) override
    {
        if (QVCurrentTool() == QVTool::Browse || button != 1) return false;
        EditMouseDown(EditStart::Drag);
        return true;
    }
};

// A group whose child is under the mouse is dragged before a control above
// it that covers the point; over the group's own area the control above
// is.
TEST(QVCardTools, AGroupsChildComesBeforeTheControlsAboveIt)
{
    ToolTree tree;
    FlipCountingGroup* holder = tree.AddGroup("G", { 20, 180, 100, 80 });
    auto* child = new TestControl;
    child->SetIdValue(tree.stack->NewObjectId());
    child->SetNameFromCString("k");
    child->SetRectValue({ 30, 190, 40, 40 });
    child->SetFlagOn(kQVObjectFlagVisible);
    child->SetParent(holder);
    child->AppendTo(holder->ChildrenRing());
    auto* cover = new EditedControl;
    cover->SetIdValue(tree.stack->NewObjectId());
    cover->SetNameFromCString("cover");
    cover->SetRectValue({ 20, 180, 60, 60 });
    cover->SetFlagOn(kQVObjectFlagVisible);
    cover->SetParent(tree.stack);
    tree.stack->AddControl(cover);
    tree.card->AppendReference(cover->GetId());
    tree.Drag({ { 40, 200 }, { 50, 210 } });
    EXPECT_EQ(RectOf(holder), "30,190,100,80");
    EXPECT_EQ(RectOf(child), "40,200,40,40");
    EXPECT_EQ(RectOf(cover), "20,180,60,60");
    EXPECT_EQ(tree.Selection(), "G");
    // (37,215) is on the moved group's own area, beside k, under cover.
    tree.Drag({ { 37, 215 }, { 42, 220 } });
    EXPECT_EQ(RectOf(cover), "25,185,60,60");
    EXPECT_EQ(RectOf(holder), "30,190,100,80");
    EXPECT_EQ(tree.Selection(), "cover");
}

TEST(QVCardTools, ACreationToolDrawsOutANewControlFromItsTemplate)
{
    ToolTree tree;
    g_properties.tool = uint32_t(QVTool::Button);
    // Until the button class fills the service nothing is made and the
    // press is not taken.
    g_mouseButtonState = 1;
    g_mousePoint = { 150, 200 };
    tree.stack->MouseMove(150, 200);
    EXPECT_FALSE(tree.stack->MouseDown(1));
    tree.stack->MouseUp(1, false);
    g_mouseButtonState = 0;
    EXPECT_EQ(tree.card->HitTest(150, 200), tree.card);

    // The new control is a square of the size unit at the press, resized by
    // its bottom-right handle as the mouse moves; its release sends
    // "new<type>".
    FakeTemplates templates(kQVObjectTypeButton);
    MessageOutput output;
    tree.Drag({ { 150, 200 }, { 190, 230 } });
    QVObject* made = tree.card->HitTest(160, 210);
    ASSERT_NE(made, tree.card);
    EXPECT_EQ(RectOf(made), "150,200,41,31");
    EXPECT_EQ(output.Text(), "N:selectedObjectChanged|N:newButton");
    EXPECT_EQ(tree.Selection(), "N");
}

TEST(QVCardTools, PaintToolsPaintIntoANewImageOnlyOnACardWithoutOne)
{
    ToolTree tree;
    g_properties.tool = uint32_t(QVTool::Pencil);
    g_mousePoint = { 50, 50 };
    {
        FakeTemplates templates(kQVObjectTypeButton);
        tree.stack->MouseMove(50, 50);
        EXPECT_TRUE(tree.stack->MouseDown(1));
        tree.stack->MouseUp(1, false);
        QVObject* image = tree.card->GetMouseFocusObject();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetType(), uint32_t(kQVObjectTypeImage));
        // With an image on the card (wherever it is) the press does nothing.
        tree.stack->MouseMove(390, 290);
        EXPECT_FALSE(tree.stack->MouseDown(1));
        tree.stack->MouseUp(1, false);
    }
}

TEST(QVCardTools, ThePaintImageIsTheImageTemplateCoveringTheCard)
{
    ToolTree tree;
    g_properties.tool = uint32_t(QVTool::Pencil);
    g_mousePoint = { 50, 50 };
    tree.stack->MouseMove(50, 50);
    EXPECT_TRUE(tree.stack->MouseDown(1));
    tree.stack->MouseUp(1, false);
    auto* image = dynamic_cast<QVImage*>(tree.card->GetMouseFocusObject());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(RectOf(image), RectOf(QVRectangle { 0, 0, tree.card->GetRect().width,
                                 tree.card->GetRect().height }));
    // The press painted into it.
    EXPECT_TRUE(image->IsBeingEdited());
}

TEST(QVCardTools, TheDropperAndTheCardsDoubleClick)
{
    ToolTree tree;
    MessageOutput output;
    // The dropper takes the pixel under the mouse (black on the headless
    // screen) as the pen colour, or with control as the brush colour.
    QVColor saved_pen = g_properties.pen_color;
    QVColor saved_brush = g_properties.brush_color;
    g_properties.pen_color.red = 0xFFFF;
    g_properties.brush_color.green = 0xFFFF;
    g_properties.tool = uint32_t(QVTool::Dropper);
    g_mousePoint = { 200, 200 };
    tree.stack->MouseMove(200, 200);
    EXPECT_TRUE(tree.stack->MouseDown(1));
    tree.stack->MouseUp(1, false);
    EXPECT_EQ(g_properties.pen_color.red, 0);
    EXPECT_EQ(g_properties.brush_color.green, 0xFFFF);
    g_modifierState = kQVModifierControl;
    tree.stack->MouseDown(1);
    tree.stack->MouseUp(1, false);
    g_modifierState = 0;
    EXPECT_EQ(g_properties.brush_color.green, 0);
    g_properties.pen_color = saved_pen;
    g_properties.brush_color = saved_brush;
    // Under the pointer tool a double click on the bare card selects the
    // card alone, or with option opens its script.
    g_properties.tool = uint32_t(QVTool::Pointer);
    g_selectionList->Add(tree.a, false);
    tree.stack->MouseDoubleDown(1);
    tree.stack->MouseDoubleUp(1);
    EXPECT_EQ(tree.Selection(), "C");
    g_modifierState = kQVModifierOption;
    tree.stack->MouseDoubleDown(1);
    tree.stack->MouseDoubleUp(1);
    g_modifierState = 0;
    EXPECT_EQ(output.Text(),
        "C:colorChanged|C:colorChanged|C:selectedObjectChanged|C:mouseDoubleUp|C:editScript");
}

TEST(QVCardTools, TheBrowseToolShowsTheBusyCursorOrTheOverride)
{
    ToolTree tree;
    g_properties.tool = uint32_t(QVTool::Browse);
    ASSERT_TRUE(tree.stack->HasWindow());
    EXPECT_EQ(tree.stack->GetToolCursor(), kCursorHand);
    g_browseCursorSet = true;
    g_browseCursorId = 3;
    EXPECT_EQ(tree.stack->GetToolCursor(), 3u);
    // The busy cursor shows on the window at once and goes again.
    QVUtilBusyCursorSet(tree.stack, true);
    EXPECT_EQ(tree.stack->GetAppliedCursor(), kCursorBusy);
    QVUtilBusyCursorClear(nullptr, true);
    EXPECT_EQ(tree.stack->GetAppliedCursor(), 3u) << "the default stack without one given";
    g_browseCursorSet = false;
    g_browseCursorId = 0;

    // Choosing a tool shows its cursor at once (the arrow for the pointer),
    // and so does unlocking the cursor.
    SetObjectScript(tree.card, "on pick\n  choose pointer tool\nend pick\n");
    tree.card->Message(QVNAME("pick"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Sent,
        QVMessageDelivery::Normal);
    EXPECT_EQ(tree.stack->GetAppliedCursor(), kCursorArrow);
    QVExecContext context(tree.card, nullptr, nullptr);
    g_properties.tool = uint32_t(QVTool::Browse);
    g_properties.lock_cursor = true;
    QVInterfaceExecUnlockCursor(context);
    EXPECT_FALSE(g_properties.lock_cursor);
    EXPECT_EQ(tree.stack->GetAppliedCursor(), kCursorHand);
}
