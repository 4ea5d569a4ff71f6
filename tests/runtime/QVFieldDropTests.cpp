// Text dropped onto fields: from one field onto another (moved or copied,
// the source keeping its text when it takes "dragEnd" itself), within one
// field (moved past the selection and undone as one move, or dropped inside
// the selection and left alone), text from the drag board alone, and the
// selection clipboard pasted by a middle click.

#include "MessageTestSupport.h"
#include "PathTestSupport.h"

#include "QVDispatcher.h"

#include "QVField.h"
#include "QVStack.h"
#include "QVStackView.h"
#include "QVUndoList.h"

#include "QVClipboard.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVRawClipboard.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t kBrowse = 1;

// An open stack with two fields, "alpha beta gamma" in each, and the
// clipboards.
class FieldDropTest : public testing::Test {
protected:
    void SetUp() override
    {
        QVPlatformClipboard::TestReset();
        ASSERT_TRUE(QVClipboardsInitialize());
        QVStackViewSetDisplay({ 0, 0, 1600, 900 });
        g_properties.tool = kBrowse;
        tree.stack->SetRectValue({ 100, 50, 400, 300 });
        tree.stack->AppendCard(tree.card);
        ASSERT_EQ(tree.stack->OpenInMode(tree.stack->GetRect(), kQVStackModeEditable, nullptr, 0, 0), 1u);
        source = AddField({ 10, 10, 300, 40 });
        target = AddField({ 10, 100, 300, 40 });
    }
    void TearDown() override
    {
        QVUndoListClear();
        g_dragSource.SetObject(nullptr);
        g_dropTarget.SetObject(nullptr);
        g_dragSettings = QVDragSettings {};
        tree.stack->SetKeyFocusControl(nullptr);
        tree.stack->Close();
        tree.card->RemoveFrom(tree.stack->CardsRing());
        QVStackViewSetDisplay(saved_display);
        g_properties.tool = saved_tool;
        QVClipboardsFinalize();
        QVPlatformClipboard::TestReset();
    }

    QVField* AddField(const QVRectangle& rect)
    {
        QVStack& stack = *tree.stack;
        auto* field = new QVField;
        field->SetIdValue(stack.NewObjectId());
        field->SetParent(&stack);
        stack.AddControl(field);
        tree.card->AppendReference(field->GetId());
        field->SetRectValue(rect);
        field->Open();
        SetText(*field, "alpha beta gamma");
        return field;
    }

    static void SetText(QVField& field, const char* text)
    {
        QVStringRef string = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(text, &string));
        ASSERT_TRUE(field.SetPlainText(0, string));
        QVValueRelease(string);
    }

    static std::string Text(QVField& field)
    {
        QVStringRef string = nullptr;
        if (!field.GetPlainText(0, string)) return "?";
        const char* chars = QVStringGetCString(string);
        std::string text = chars != nullptr ? chars : "?";
        QVValueRelease(string);
        return text;
    }

    static std::string Selection(QVField& field)
    {
        int32_t start = 0;
        int32_t end = 0;
        field.GetSelectedOffsets(start, end);
        return std::to_string(start) + "-" + std::to_string(end);
    }

    // The drag board holds the text; the mouse is at the target offset's
    // place (the start or the end of the field's text).
    void Drop(QVField& into, bool at_end, uint32_t action, const char* text)
    {
        ASSERT_TRUE(g_dragBoard->Lock());
        QVStringRef string = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(text, &string));
        EXPECT_TRUE(g_dragBoard->AddText(string));
        QVValueRelease(string);
        g_dragBoard->Unlock();
        const QVRectangle rect = into.GetRect();
        g_mousePoint = at_end ? QVPoint { int16_t(rect.x + rect.width - 4), int16_t(rect.y + rect.height - 4) }
                              : QVPoint { int16_t(rect.x + 3), int16_t(rect.y + 6) };
        g_dropTarget.SetObject(&into);
        g_dragSettings.action = action;
        tree.dispatcher->EndDrop(false);
    }

    QVRectangle saved_display = QVStackViewGetDisplay();
    uint32_t saved_tool = g_properties.tool;
    message_test::MessageTree tree { "" };
    QVField* source { nullptr };
    QVField* target { nullptr };
};

} // namespace

TEST_F(FieldDropTest, TextFromAnotherFieldGoesInAtTheMouseAndAMoveTakesItFromTheSource)
{
    struct Case {
        const char* what;
        uint32_t action;
        const char* source_script;
        const char* source_after;
        const char* messages;
    } cases[] = {
        { "moved", kQVDragActionMove, "", "alpha  gamma", "" },
        { "copied", kQVDragActionCopy, "", "alpha beta gamma", "" },
        { "the source ends the drag itself", kQVDragActionMove,
            "on dragEnd\n  put \"dragEnd\"\nend dragEnd\n", "alpha beta gamma", "dragEnd" },
    };
    for (const Case& c : cases) {
        SetText(*source, "alpha beta gamma");
        SetText(*target, "alpha beta gamma");
        message_test::SetObjectScript(source, c.source_script);
        source->SelectOffsets(6, 10, false);
        g_dragSource.SetObject(source);
        path_test::Output output;
        Drop(*target, false, c.action, "beta");
        EXPECT_EQ(Text(*target), "betaalpha beta gamma") << c.what;
        EXPECT_EQ(Selection(*target), "0-4") << c.what;
        EXPECT_EQ(Text(*source), c.source_after) << c.what;
        EXPECT_EQ(output.Text(), c.messages) << c.what;
    }
}

// A move to another field is one operation: one undo takes the text out of
// the target and puts it back into the source, and a second does the move
// again; where the target takes nothing, only the source's deletion is
// undone.
TEST_F(FieldDropTest, OneUndoPutsBackBothFieldsOfAMoveBetweenThem)
{
    source->SelectOffsets(6, 10, false);
    g_dragSource.SetObject(source);
    Drop(*target, false, kQVDragActionMove, "beta");
    ASSERT_EQ(Text(*source), "alpha  gamma");
    ASSERT_EQ(Text(*target), "betaalpha beta gamma");
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(Text(*source), "alpha beta gamma");
    EXPECT_EQ(Text(*target), "alpha beta gamma");
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(Text(*source), "alpha  gamma");
    EXPECT_EQ(Text(*target), "betaalpha beta gamma");

    // A target whose handler takes the drop pastes nothing: the source's
    // deletion is an operation of its own, and undoing it leaves the
    // target's earlier edit alone.
    SetText(*source, "alpha beta gamma");
    SetText(*target, "alpha beta gamma");
    target->DeleteRange(0, 6);
    message_test::SetObjectScript(target, "on dragDrop\nend dragDrop\n");
    source->SelectOffsets(6, 10, false);
    g_dragSource.SetObject(source);
    Drop(*target, false, kQVDragActionMove, "beta");
    EXPECT_EQ(Text(*source), "alpha  gamma");
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(Text(*source), "alpha beta gamma");
    EXPECT_EQ(Text(*target), "beta gamma");
}

TEST_F(FieldDropTest, ADropHandlerOrALockedTargetTakesNoText)
{
    SetText(*target, "kept");
    message_test::SetObjectScript(target, "on dragDrop\n  put \"dragDrop\"\nend dragDrop\n");
    {
        path_test::Output output;
        Drop(*target, true, kQVDragActionCopy, "dropped");
        EXPECT_EQ(output.Text(), "dragDrop");
    }
    EXPECT_EQ(Text(*target), "kept");
    message_test::SetObjectScript(target, "");
    target->SetFlagsValue(target->GetFlags() | kQVFieldFlagLockText);
    Drop(*target, true, kQVDragActionCopy, "dropped");
    EXPECT_EQ(Text(*target), "kept");
    target->SetFlagsValue(target->GetFlags() & ~uint32_t(kQVFieldFlagLockText));
    // From the drag board alone (another program's drag): copied in.
    Drop(*target, true, kQVDragActionCopy, " dropped");
    EXPECT_EQ(Text(*target), "kept dropped");
}

TEST_F(FieldDropTest, WithinOneFieldTheSelectionMovesPastItselfAndUndoPutsItBack)
{
    g_dragSource.SetObject(source);
    source->SelectOffsets(0, 6, false);
    Drop(*source, true, kQVDragActionMove, "alpha ");
    EXPECT_EQ(Text(*source), "beta gammaalpha ");
    EXPECT_EQ(Selection(*source), "10-16");
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(Text(*source), "alpha beta gamma");
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(Text(*source), "beta gammaalpha ");

    // Copied within the field: the selection stays and the copy goes in.
    SetText(*source, "alpha beta gamma");
    source->SelectOffsets(11, 16, false);
    Drop(*source, false, kQVDragActionCopy, "gamma");
    EXPECT_EQ(Text(*source), "gammaalpha beta gamma");

    // Dropped inside its own selection: nothing moves, the field hears both.
    SetText(*source, "alpha beta gamma");
    message_test::SetObjectScript(source,
        "on dragDrop\n  put \"dragDrop\"\nend dragDrop\non dragEnd\n  put \"dragEnd\"\nend dragEnd\n");
    source->SelectOffsets(0, 16, false);
    path_test::Output output;
    Drop(*source, false, kQVDragActionMove, "alpha beta gamma");
    EXPECT_EQ(Text(*source), "alpha beta gamma");
    EXPECT_EQ(output.Text(), "dragDrop|dragEnd");
}

// A middle click on an editable field pastes the selection clipboard where
// it was released, undone as one paste; a locked field takes nothing.
TEST_F(FieldDropTest, AMiddleClickPastesTheSelectionClipboardAtThePointer)
{
    ASSERT_TRUE(g_selectionClipboard->Lock());
    QVStringRef string = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("new ", &string));
    EXPECT_TRUE(g_selectionClipboard->AddText(string));
    QVValueRelease(string);
    g_selectionClipboard->Unlock();
    message_test::SetObjectScript(target,
        "on textChanged\n  put \"textChanged\"\nend textChanged\n");
    const QVRectangle rect = target->GetRect();
    g_mousePoint = { int16_t(rect.x + 3), int16_t(rect.y + 6) };
    {
        path_test::Output output;
        EXPECT_TRUE(target->MouseDown(2));
        EXPECT_TRUE(target->MouseUp(2, false));
        EXPECT_EQ(output.Text(), "textChanged");
    }
    EXPECT_EQ(Text(*target), "new alpha beta gamma");
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(Text(*target), "alpha beta gamma");
    target->SetFlagsValue(target->GetFlags() | kQVFieldFlagLockText);
    target->MouseDown(2);
    target->MouseUp(2, false);
    EXPECT_EQ(Text(*target), "alpha beta gamma");
}

// A middle click with a short text offers each character to "keyDown":
// only those no handler takes go in. A text of 32 characters or more goes
// in whole.
TEST_F(FieldDropTest, AShortMiddleClickTextGoesInAsTypedKeys)
{
    message_test::SetObjectScript(target,
        "on keyDown k\n  put \"down \" & k\n  if k is not \"e\" then pass keyDown\nend keyDown\n"
        "on keyUp k\n  put \"up\"\nend keyUp\n");
    const std::string long_text(32, 'e');
    struct Case {
        std::string clipped;
        const char* text_after;
        const char* messages;
    } cases[] = {
        { "new ", "nw alpha beta gamma", "down n|up|down e|up|down w|up|down  |up" },
        { "e", "alpha beta gamma", "down e|up" },
        { long_text, nullptr, "" },
    };
    for (const Case& c : cases) {
        SetText(*target, "alpha beta gamma");
        ASSERT_TRUE(g_selectionClipboard->Lock());
        g_selectionClipboard->Clear();
        QVStringRef string = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(c.clipped.c_str(), &string));
        EXPECT_TRUE(g_selectionClipboard->AddText(string));
        QVValueRelease(string);
        g_selectionClipboard->Unlock();
        const QVRectangle rect = target->GetRect();
        g_mousePoint = { int16_t(rect.x + 3), int16_t(rect.y + 6) };
        path_test::Output output;
        EXPECT_TRUE(target->MouseDown(2));
        EXPECT_TRUE(target->MouseUp(2, false));
        const std::string expected = c.text_after != nullptr ? c.text_after : c.clipped + "alpha beta gamma";
        EXPECT_EQ(Text(*target), expected) << c.clipped;
        EXPECT_EQ(output.Text(), c.messages) << c.clipped;
    }
}

// A press on the active field's selection starts no new selection: a drag
// from it carries the selected text, styled, to be moved or copied, and a
// release without a drag is a plain click that puts the caret there.
TEST_F(FieldDropTest, APressOnTheSelectionDragsItsTextOrClicksOnRelease)
{
    tree.stack->SetKeyFocusControl(source);
    ASSERT_EQ(QVFieldGetActive(), source);
    // A point over "beta" (offsets 6 to 10) of the first line.
    const QVRectangle rect = source->GetRect();
    QVPoint over { 0, int16_t(rect.y + 6) };
    for (int16_t x = rect.x; x < rect.x + rect.width && over.x == 0; x++)
        if (source->OffsetAtPoint(x, over.y) == 8) over.x = x;
    ASSERT_NE(over.x, 0);
    for (bool drags : { true, false }) {
        source->SelectOffsets(6, 10, false);
        g_mousePoint = over;
        g_mouseButtonState = 1;
        g_dragSettings = QVDragSettings {};
        source->MouseDown(1);
        EXPECT_EQ(Selection(*source), "6-10") << drags;
        if (drags) {
            source->DragStart();
            QVStringRef text = nullptr;
            ASSERT_TRUE(g_dragBoard->Lock());
            EXPECT_TRUE(g_dragBoard->HasStyledText());
            EXPECT_TRUE(g_dragBoard->CopyAsText(text));
            g_dragBoard->Unlock();
            EXPECT_STREQ(QVStringGetCString(text), "beta");
            QVValueRelease(text);
            EXPECT_EQ(g_dragSettings.allowable, uint32_t(kQVDragActionMove | kQVDragActionCopy));
        }
        g_mouseButtonState = 0;
        source->MouseUp(1, false);
        EXPECT_EQ(Selection(*source), drags ? "6-10" : "8-8") << drags;
    }
}

// A drag over the window: a field the mouse enters is the drop target and,
// editable and unless "dragEnter" is handled, takes the drop (a copy of
// another program's text); it hears "dragMove" and, as the mouse leaves,
// "dragLeave".
TEST_F(FieldDropTest, ADragOverAnEditableFieldMakesItTheDropTarget)
{
    ASSERT_TRUE(tree.stack->EnsureWindow());
    tree.dispatcher->AppendStack(tree.stack);
    tree.dispatcher->WindowDragEnter(tree.stack->GetWindow());
    ASSERT_TRUE(tree.dispatcher->IsDragging());
    ASSERT_TRUE(g_dragBoard->Lock());
    QVStringRef string = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("dragged", &string));
    EXPECT_TRUE(g_dragBoard->AddText(string));
    QVValueRelease(string);
    g_dragBoard->Unlock();
    const char* recording = "on dragEnter\n  put \"dragEnter\"\n  pass dragEnter\nend dragEnter\n"
                            "on dragMove\n  put \"dragMove\"\nend dragMove\n"
                            "on dragLeave\n  put \"dragLeave\"\nend dragLeave\n";
    struct Case {
        const char* what;
        bool locked;
        const char* script;
        uint32_t action;
    } cases[] = {
        { "editable", false, recording, kQVDragActionCopy },
        { "locked", true, recording, kQVDragActionNone },
        { "dragEnter handled", false, "on dragEnter\n  put \"dragEnter\"\nend dragEnter\n", kQVDragActionNone },
    };
    for (const Case& c : cases) {
        source->SetFlagsValue(c.locked ? source->GetFlags() | kQVFieldFlagLockText
                                       : source->GetFlags() & ~uint32_t(kQVFieldFlagLockText));
        message_test::SetObjectScript(source, c.script);
        g_dragSettings.action = kQVDragActionNone;
        const QVRectangle rect = source->GetRect();
        g_mousePoint = { int16_t(rect.x + 5), int16_t(rect.y + 5) };
        path_test::Output output;
        source->MouseEnter();
        EXPECT_EQ(g_dropTarget.GetObject(), source) << c.what;
        EXPECT_EQ(g_dragSettings.action, c.action) << c.what;
        source->MouseMove(rect.x + 6, rect.y + 5);
        source->LeaveMouseControl();
        EXPECT_EQ(g_dropTarget.GetObject(), nullptr) << c.what;
        if (c.script == recording) {
            EXPECT_EQ(output.Text(), "dragEnter|dragMove|dragLeave") << c.what;
        }
    }
    tree.dispatcher->WindowDragLeave(tree.stack->GetWindow());
    EXPECT_FALSE(tree.dispatcher->IsDragging());
    tree.dispatcher->RemoveStack(tree.stack);
}

// Text dragged over a field with the mouse outside its text (over its
// border) brings the drop position into view a step at each tick; inside
// the text, or once the drag has left, the ticks scroll nothing.
TEST_F(FieldDropTest, ADragOverAFieldsEdgeScrollsItAtEachTick)
{
    std::string lines;
    for (int line = 0; line < 30; line++)
        lines += "row " + std::to_string(line) + "\n";
    SetText(*target, lines.c_str());
    ASSERT_TRUE(g_dragBoard->Lock());
    QVStringRef string = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("dragged", &string));
    EXPECT_TRUE(g_dragBoard->AddText(string));
    QVValueRelease(string);
    g_dragBoard->Unlock();
    const QVRectangle rect = target->GetRect();
    const QVPoint edge { int16_t(rect.x + 20), int16_t(rect.y + rect.height - 1) };
    const QVRectangle text = target->GetTextRect();
    ASSERT_GE(edge.y, text.y + text.height);
    g_mousePoint = edge;
    g_dropTarget.SetObject(target);
    EXPECT_EQ(target->AcceptDrop(edge.x, edge.y), uint32_t(kQVDragActionCopy));
    int32_t scroll = target->GetTextY();
    for (int tick = 0; tick < 3; tick++) {
        target->Timer(kQVNameInternal2, nullptr);
        EXPECT_GT(target->GetTextY(), scroll) << "tick " << tick;
        EXPECT_TRUE(target->IsCursorShown()) << "tick " << tick;
        scroll = target->GetTextY();
    }
    g_mousePoint = { int16_t(rect.x + 20), int16_t(rect.y + 15) };
    target->Timer(kQVNameInternal2, nullptr);
    EXPECT_EQ(target->GetTextY(), scroll);
    g_mousePoint = edge;
    g_dropTarget.SetObject(nullptr);
    target->EndDropFeedback();
    target->Timer(kQVNameInternal2, nullptr);
    EXPECT_EQ(target->GetTextY(), scroll);
}
