// The field answering the keyboard: the key tables cell by cell, typing and
// its undo entry (merged, redone), deletion by kind and across paragraph
// breaks, Return (with auto-tab), Tab, movement with Shift extending the
// selection, the Emacs bindings, select all in a locked field, the messages
// a script sees in order, and the input-method composition.

#include "EngineTestSupport.h"
#include "FakeTheme.h"
#include "GraphicsGolden.h"
#include "ScreenTestSupport.h"
#include "TextTestSupport.h"

#include "QVField.h"
#include "QVFieldKeys.h"
#include "QVBlock.h"
#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVEventQueue.h"
#include "QVInputEvents.h"
#include "QVStack.h"
#include "QVUndoList.h"

#include "QVGraphicsContext.h"
#include "QVPredefinedNames.h"
#include "QVTextStyle.h"

#include "QVGlobals.h"
#include "QVScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

enum : uint32_t {
    kHome = 0xFF50,
    kLeft = 0xFF51,
    kUp = 0xFF52,
    kRight = 0xFF53,
    kDown = 0xFF54,
    kEnd = 0xFF57,
    kBackspace = 0xFF08,
    kDelete = 0xFFFF,
    kTab = 0xFF09,
    kReturn = 0xFF0D,
    kEnter = 0xFF8D,
    kEscape = 0xFF1B,
};

constexpr uint16_t kShift = kQVModifierShift;
constexpr uint16_t kControl = kQVModifierControl;
constexpr uint16_t kAlt = kQVModifierOption;

TEST(FieldKeyTables, EachCellGivesItsFunction)
{
    const struct {
        bool emacs;
        uint32_t key;
        uint16_t modifiers;
        uint8_t function;
    } kCells[] = {
        { false, kHome, 0, 39 },
        { false, kHome, kControl, 42 },
        { false, kHome, kAlt, 42 },
        { false, kHome, kControl | kAlt, 17 },
        { false, kLeft, kControl, 25 },
        { false, kLeft, kControl | kAlt, 20 },
        { false, kUp, kControl, 42 },
        { false, kDown, kControl, 46 },
        { false, kEnd, kAlt, 46 },
        { false, kEnd, kControl | kAlt, 18 },
        { false, kBackspace, 0, 1 },
        { false, kBackspace, kControl, 3 },
        { false, kBackspace, kAlt, 11 },
        { false, kBackspace, kControl | kAlt, 0 },
        { false, kDelete, kControl, 5 },
        { false, 0xFF63, kControl, 14 },
        { false, kReturn, kControl, 19 },
        { false, kEnter, 0, 21 },
        { false, 'a', kControl, 58 },
        { false, 'A', kControl, 58 },
        { false, 'z', kControl, 11 },
        { false, 'x', kControl, 12 },
        { false, 'v', kControl, 15 },
        { false, 'x', 0, 0 },
        // Shift is no part of the column.
        { false, kLeft, kShift, 23 },
        { false, kLeft, kShift | kControl, 25 },
        { false, 0x1004FF65, kAlt, 11 },
        { false, 0xFF1D, 0, 49 },
        { false, 0xFF1D, kControl, 0 },
        { false, 0xFF1F, 0, 52 },
        { false, 0xFF89, 0, 0 },
        { true, kHome, 0, 37 },
        { true, kUp, kControl, 20 },
        { true, kEnd, 0, 38 },
        { true, kDelete, 0, 1 },
        { true, 0xFF89, kAlt, 16 },
        { true, 'a', kControl, 39 },
        { true, 'A', kAlt, 40 },
        { true, 'a', kControl | kAlt, 27 },
        { true, 'k', kControl, 13 },
        { true, 'v', kControl, 36 },
        { true, 'V', kAlt, 35 },
        { true, 'v', kControl | kAlt, 42 },
        { true, '[', kAlt, 27 },
        { true, ']', kControl | kAlt, 46 },
        { true, 'c', kControl, 0 },
        { true, 0x1004FF02, kAlt, 14 },
    };
    for (const auto& cell : kCells) {
        SCOPED_TRACE(std::to_string(cell.key) + (cell.emacs ? " emacs" : " standard") + " mods "
            + std::to_string(cell.modifiers));
        const QVFieldKeyEntry* table
            = cell.emacs ? QVFieldEmacsKeyTable() : QVFieldStandardKeyTable();
        EXPECT_EQ(
            QVFieldLookupKeyFunction(table, cell.key, QVFieldModifierIndex(cell.modifiers)),
            cell.function);
    }
}

// A stack with an open card holding two fields, the first focused; the
// card and the fields record the messages the keys send.
struct KeyScene {
    explicit KeyScene(const std::vector<std::string>& text, uint32_t flags = 0)
    {
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        stack->SetNameFromCString("Main");
        stack->SetIdValue(1);
        stack->SetRectValue({ 0, 0, 400, 300 });
        dispatcher->AppendStack(stack);
        card->SetIdValue(stack->NewObjectId());
        card->SetRectValue({ 0, 0, 400, 300 });
        stack->AppendCard(card);
        stack->SetCurrentCard(card);
        for (QVField*& field : fields) {
            field = new QVField;
            field->SetIdValue(stack->NewObjectId());
            field->SetParent(stack);
            stack->AddControl(field);
            card->AppendReference(field->GetId());
        }
        fields[0]->SetRectValue({ 10, 10, 200, 100 });
        fields[1]->SetRectValue({ 10, 150, 200, 100 });
        first().SetFlagsValue(first().GetFlags() | flags);
        Give(first(), text, card->GetId());
        for (QVField* field : fields)
            field->Open();
        card->Open();
        const char* recorded[] = { "rawKeyDown", "keyDown", "returnInField", "enterInField",
            "tabKey", "textChanged", "selectionChanged", "openField", "exitField",
            "closeField", "focusIn", "focusOut", "returnKey", "help" };
        std::string script;
        for (const char* message : recorded)
            script += std::string("on ") + message + " p\n  put the short name of me && \""
                + message + "\" && p\n  pass " + message + "\nend " + message + "\n";
        for (QVField* field : fields)
            screen_test::SetScript(field, script);
        fields[0]->SetNameFromCString("A");
        fields[1]->SetNameFromCString("B");
        stack->SetKeyFocusControl(fields[0]);
    }
    ~KeyScene()
    {
        g_modifierState = 0;
        g_mouseButtonState = 0;
        g_properties.emacs_key_bindings = false;
        QVUndoListClear();
        stack->SetKeyFocusControl(nullptr);
        card->Close();
        for (QVField* field : fields)
            while (field->IsOpen())
                field->Close();
        dispatcher->RemoveStack(stack);
        delete stack;
        g_dispatcher = m_savedDispatcher;
        delete dispatcher;
    }
    KeyScene(const KeyScene&) = delete;
    KeyScene& operator=(const KeyScene&) = delete;

    static void Give(QVField& field, const std::vector<std::string>& lines, uint32_t card_id)
    {
        auto* record = new QVFieldCardData(card_id);
        QVListNode* ring = nullptr;
        for (const std::string& line : lines) {
            auto* paragraph = new QVParagraph;
            EXPECT_TRUE(paragraph->SetText(Text(line)));
            paragraph->AppendTo(ring);
        }
        record->SetParagraphs(ring);
        field.SetCardData(record, card_id);
    }

    QVField& first() { return *fields[0]; }

    // A key through the stack, as the window's would come.
    bool Key(uint32_t key, const std::string& text = "", uint16_t modifiers = 0)
    {
        g_modifierState = modifiers;
        const bool taken = stack->KeyDown(Text(text), key);
        g_modifierState = 0;
        return taken;
    }
    void Type(const std::string& text)
    {
        for (char character : text)
            Key(uint32_t(uint8_t(character)), std::string(1, character));
    }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        QVEachParagraph(first().GetShownParagraphs(), [&](QVParagraph& paragraph) {
            lines.push_back(Utf8(paragraph.GetText()));
            return true;
        });
        return lines;
    }
    std::string Selection()
    {
        int32_t start = 0;
        int32_t end = 0;
        first().GetSelectedOffsets(start, end);
        return std::to_string(start) + "-" + std::to_string(end);
    }
    // The text height is the paragraphs' heights added up.
    ::testing::AssertionResult HeightsAddUp()
    {
        QVField& field = first();
        int64_t sum = 0;
        QVEachParagraph(field.GetShownParagraphs(), [&](QVParagraph& paragraph) {
            sum += paragraph.GetHeight(field.GetFixedHeight());
            return true;
        });
        if (sum == field.GetTextHeight()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "text height " << field.GetTextHeight() << ", paragraphs " << sum;
    }
    void Place(int32_t offset) { first().SelectOffsets(offset, offset, false); }
    // A card point just right of the insertion point at an offset.
    QVPoint PointOf(int32_t offset)
    {
        QVField& field = first();
        int32_t index = 0;
        int32_t top = 0;
        int32_t start = 0;
        QVParagraph* paragraph = field.LocateOffset(offset, index, top, start);
        const QVRectangle rect = paragraph->GetCursorRect(index, field.GetFixedHeight(), false, 0);
        return { int16_t(field.GetContentLeft() + rect.x + 1),
            int16_t(field.GetContentTop() + top + rect.y + rect.height / 2) };
    }
    void Press(int32_t offset, uint16_t modifiers = 0, bool twice = false)
    {
        g_mousePoint = PointOf(offset);
        g_modifierState = modifiers;
        g_mouseButtonState = 1;
        if (twice)
            first().MouseDoubleDown(1);
        else
            first().MouseDown(1);
        g_modifierState = 0;
    }
    void Drag(int32_t offset)
    {
        const QVPoint point = PointOf(offset);
        g_mousePoint = point;
        first().MouseMove(point.x, point.y);
    }
    void Release(bool twice = false)
    {
        g_mouseButtonState = 0;
        if (twice)
            first().MouseDoubleUp(1);
        else
            first().MouseUp(1, false);
    }

    QVDispatcher* dispatcher { new QVDispatcher };
    QVStack* stack { new QVStack };
    QVCard* card { new QVCard };
    QVField* fields[2] {};

private:
    QVObject* m_savedDispatcher { nullptr };
};

using Lines = std::vector<std::string>;

TEST(FieldKeys, TheSceneEditsTheFocusedField)
{
    KeyScene scene({ "hello", "second" });
    ASSERT_TRUE(scene.first().IsOpen());
    ASSERT_TRUE(scene.first().IsFocused());
    ASSERT_EQ(QVFieldGetActive(), &scene.first());
    ASSERT_NE(scene.first().GetFocusedParagraph(), nullptr);
    EXPECT_TRUE(scene.HeightsAddUp());
    scene.Place(5);
    EXPECT_TRUE(scene.HeightsAddUp());
    scene.first().DeleteByFunction(1);
    EXPECT_TRUE(scene.HeightsAddUp());
}

// Typing at one place makes one entry, which undo takes out and a second
// undo puts back; typing after moving starts another.
TEST(FieldKeys, TypingMergesIntoOneUndoEntry)
{
    KeyScene scene({ "xy" });
    scene.Place(1);
    scene.Type("ab");
    scene.Type("c");
    EXPECT_EQ(scene.Lines(), Lines({ "xabcy" }));
    ASSERT_EQ(QVUndoListCount(), 1u);
    EXPECT_EQ(QVUndoListGetFirstRecord()->kind, kQVUndoTextReplaced);
    EXPECT_EQ(QVUndoListGetFirstRecord()->length, 3);
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(scene.Lines(), Lines({ "xy" }));
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(scene.Lines(), Lines({ "xabcy" }));
    EXPECT_EQ(scene.Selection(), "1-4");

    scene.Place(0);
    scene.Type("Q");
    ASSERT_EQ(QVUndoListCount(), 1u);
    EXPECT_EQ(QVUndoListGetFirstRecord()->length, 1);
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(scene.Lines(), Lines({ "xabcy" }));
}

// Typing over a selection leaves one replacement entry: undo brings the
// selected text back in place of what was typed.
TEST(FieldKeys, TypingOverASelectionIsOneReplacement)
{
    KeyScene scene({ "one two three" });
    scene.first().SelectOffsets(4, 7, false);
    scene.Type("2");
    EXPECT_EQ(scene.Lines(), Lines({ "one 2 three" }));
    ASSERT_EQ(QVUndoListCount(), 1u);
    EXPECT_EQ(QVUndoListGetFirstRecord()->kind, kQVUndoTextReplaced);
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(scene.Lines(), Lines({ "one two three" }));
    EXPECT_EQ(scene.Selection(), "4-7");
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(scene.Lines(), Lines({ "one 2 three" }));
}

// Deletion by each kind, at paragraph edges, and its undo.
TEST(FieldKeys, DeletionKeysAndTheirUndo)
{
    const struct {
        const char* what;
        int32_t place;
        uint32_t key;
        uint16_t modifiers;
        Lines after;
        bool records;
    } kCases[] = {
        { "backspace", 5, kBackspace, 0, { "alph", "beta gamma" }, true },
        { "delete", 0, kDelete, 0, { "lpha", "beta gamma" }, true },
        { "word back", 16, kBackspace, kControl, { "alpha", "beta " }, true },
        { "word forward", 6, kDelete, kControl, { "alpha", " gamma" }, true },
        { "backspace at the very start", 0, kBackspace, 0, { "alpha", "beta gamma" }, false },
        { "delete at the very end", 16, kDelete, 0, { "alpha", "beta gamma" }, false },
        { "backspace joins", 6, kBackspace, 0, { "alphabeta gamma" }, true },
        { "delete joins", 5, kDelete, 0, { "alphabeta gamma" }, true },
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.what);
        KeyScene scene({ "alpha", "beta gamma" });
        scene.Place(entry.place);
        EXPECT_TRUE(scene.Key(entry.key, "", entry.modifiers));
        EXPECT_EQ(scene.Lines(), entry.after);
        EXPECT_TRUE(scene.HeightsAddUp());
        EXPECT_EQ(QVUndoListCount(), entry.records ? 1u : 0u);
        if (!entry.records) continue;
        EXPECT_TRUE(QVUndoListUndo());
        EXPECT_EQ(scene.Lines(), Lines({ "alpha", "beta gamma" }));
        EXPECT_TRUE(QVUndoListUndo());
        EXPECT_EQ(scene.Lines(), entry.after);
    }
}

// A selection across paragraphs goes at once and comes back styled.
TEST(FieldKeys, DeletingASelectionAcrossParagraphs)
{
    KeyScene scene({ "first line", "middle", "last line" });
    scene.first().SelectOffsets(6, 23, false);
    EXPECT_TRUE(scene.first().HasTextSelection());
    EXPECT_TRUE(scene.HeightsAddUp());
    scene.Key(kBackspace);
    EXPECT_TRUE(scene.HeightsAddUp());
    EXPECT_EQ(scene.Lines(), Lines({ "first line" }));
    EXPECT_EQ(scene.Selection(), "6-6");
    const int32_t height = scene.first().GetTextHeight();
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(scene.Lines(), Lines({ "first line", "middle", "last line" }));
    EXPECT_EQ(scene.Selection(), "6-23");
    EXPECT_TRUE(scene.HeightsAddUp());
    EXPECT_GT(scene.first().GetTextHeight(), height);
    scene.Type("X");
    EXPECT_EQ(scene.Lines(), Lines({ "first Xline" }));
}

// Return splits the paragraph with its messages in order and leaves no
// undo entry that could point at moved text.
TEST(FieldKeys, ReturnSplitsAndSendsItsMessagesInOrder)
{
    KeyScene scene({ "abcdef" });
    scene.Place(3);
    scene.Type("x");
    ASSERT_EQ(QVUndoListCount(), 1u);
    screen_test::Output output;
    EXPECT_TRUE(scene.Key(kReturn));
    EXPECT_EQ(scene.Lines(), Lines({ "abcx", "def" }));
    EXPECT_TRUE(scene.HeightsAddUp());
    EXPECT_EQ(scene.Selection(), "5-5");
    EXPECT_EQ(QVUndoListCount(), 0u);
    EXPECT_EQ(output.Text(), "A rawKeyDown 65293|A returnInField |A textChanged ");
}

TEST(FieldKeys, AHandledReturnInFieldInsertsNothing)
{
    KeyScene scene({ "abc" });
    screen_test::SetScript(&scene.first(), "on returnInField\nput \"taken\"\nend returnInField\n");
    screen_test::Output output;
    EXPECT_TRUE(scene.Key(kReturn));
    EXPECT_EQ(scene.Lines(), Lines({ "abc" }));
    EXPECT_EQ(output.Text(), "taken");
}

// An auto-tab field whose insertion line is its last visible one hands the
// focus on; with room below it splits.
TEST(FieldKeys, ReturnInAnAutoTabField)
{
    {
        KeyScene scene(Lines(30, "line"), kQVFieldFlagAutoTab);
        scene.Place(int32_t(29 * 5));
        scene.first().ShowCursor(true, true);
        EXPECT_TRUE(scene.Key(kReturn));
        EXPECT_EQ(scene.Lines().size(), 30u);
        EXPECT_TRUE(scene.fields[1]->IsFocused());
        EXPECT_FALSE(scene.first().IsFocused());
    }
    {
        KeyScene scene({ "line" }, kQVFieldFlagAutoTab);
        scene.Place(4);
        EXPECT_TRUE(scene.Key(kReturn));
        EXPECT_EQ(scene.Lines(), Lines({ "line", "" }));
        EXPECT_TRUE(scene.first().IsFocused());
    }
}

TEST(FieldKeys, TabTypesWithTabStopsElseMovesTheFocus)
{
    const struct {
        const char* what;
        uint32_t flags;
        uint16_t modifiers;
        Lines after;
        int focused;
    } kCases[] = {
        { "no tab stops", 0, 0, { "ab" }, 1 },
        { "no tab stops, shifted", 0, kShift, { "ab" }, 1 },
        { "tab stops", kQVFieldFlagTabStops, 0, { "a\tb" }, 0 },
        { "tab stops, locked", kQVFieldFlagTabStops | kQVFieldFlagLockText, 0, { "ab" }, 1 },
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.what);
        KeyScene scene({ "ab" }, entry.flags);
        scene.Place(1);
        screen_test::Output output;
        EXPECT_TRUE(scene.Key(kTab, "\t", entry.modifiers));
        EXPECT_EQ(scene.Lines(), entry.after);
        EXPECT_TRUE(scene.fields[entry.focused]->IsFocused());
        EXPECT_EQ(output.Text().rfind("A rawKeyDown 65289|A tabKey \t", 0), 0u) << output.Text();
    }
}

// Shift extends from the fixed end; without it Left and Right collapse a
// selection to its ends; vertical moves cross paragraphs.
TEST(FieldKeys, MovementAndShiftExtension)
{
    KeyScene scene({ "hello world", "second" });
    scene.Place(0);
    const struct {
        uint32_t key;
        uint16_t modifiers;
        const char* selection;
    } kSteps[] = {
        { kRight, 0, "1-1" },
        { kRight, kShift, "1-2" },
        { kRight, kShift, "1-3" },
        { kLeft, kShift | kControl, "0-1" },
        { kRight, 0, "1-1" },
        { kEnd, 0, "11-11" },
        { kRight, 0, "12-12" },
        { kLeft, 0, "11-11" },
        { kDown, kShift, "11-18" },
        { kLeft, 0, "11-11" },
        { kHome, kControl, "0-0" },
        { kEnd, kControl, "18-18" },
        { kRight, 0, "18-18" },
        { kRight, kControl, "18-18" },
        { kLeft, kControl, "12-12" },
        // At a paragraph's start a word left stops at the end of the one
        // before.
        { kLeft, kControl, "11-11" },
        { kLeft, kControl, "6-6" },
        { kUp, 0, "0-0" },
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(std::to_string(step.key) + " mods " + std::to_string(step.modifiers));
        EXPECT_TRUE(scene.Key(step.key, "", step.modifiers));
        EXPECT_EQ(scene.Selection(), step.selection);
    }
    // A Shift move clears the undo list.
    scene.Type("z");
    ASSERT_EQ(QVUndoListCount(), 1u);
    scene.Key(kRight, "", kShift);
    EXPECT_EQ(QVUndoListCount(), 0u);
}

TEST(FieldKeys, TheEmacsTable)
{
    KeyScene scene(Lines(60, "emacs"));
    g_properties.emacs_key_bindings = true;
    scene.Place(2);
    EXPECT_TRUE(scene.Key('k', "k", kControl));
    EXPECT_EQ(scene.Lines()[0], "emacs");
    EXPECT_TRUE(scene.Key('e', "e", kControl));
    EXPECT_EQ(scene.Selection(), "5-5");
    // Control+V pages down, the view following the insertion point.
    for (int page = 0; page < 3; page++)
        EXPECT_TRUE(scene.Key('v', "v", kControl));
    int32_t start = 0;
    int32_t end = 0;
    scene.first().GetSelectedOffsets(start, end);
    EXPECT_GT(start, 10 * 6);
    EXPECT_GT(scene.first().GetTextY(), 0);
    EXPECT_EQ(QVUndoListCount(), 0u);
}

// Select all works in a locked field; typing there does nothing but is
// taken; Escape and unknown Control keys are left to the card.
TEST(FieldKeys, LockedFieldsAndUnhandledKeys)
{
    KeyScene scene({ "locked", "text" }, kQVFieldFlagLockText);
    scene.Place(0);
    EXPECT_TRUE(scene.Key('a', "a", kControl));
    EXPECT_EQ(scene.Selection(), "0-11");
    EXPECT_TRUE(scene.Key('q', "q"));
    EXPECT_TRUE(scene.Key(kBackspace));
    EXPECT_EQ(scene.Lines(), Lines({ "locked", "text" }));
    EXPECT_FALSE(scene.Key(kEscape));
    EXPECT_FALSE(scene.Key('q', "q", kControl));
}

TEST(FieldKeys, TypedKeysSendKeyDownFirst)
{
    KeyScene scene({ "" });
    screen_test::Output output;
    scene.Type("hi");
    EXPECT_EQ(scene.Lines(), Lines({ "hi" }));
    EXPECT_EQ(output.Text(),
        "A rawKeyDown 104|A keyDown h|A textChanged |A rawKeyDown 105|A keyDown i|A textChanged ");
    screen_test::SetScript(&scene.first(), "on keyDown k\nif k is \"x\" then exit keyDown\npass keyDown\nend keyDown\n");
    scene.Type("xy");
    EXPECT_EQ(scene.Lines(), Lines({ "hiy" }));
}

// Composed text is provisional: each update replaces it, none leaves an
// undo entry or sends "textChanged"; stopping keeps it, erasing drops it.
TEST(FieldKeys, CompositionTextIsProvisional)
{
    KeyScene scene({ "ab" });
    scene.Place(1);
    QVField& field = scene.first();
    screen_test::Output output;
    field.StartComposition();
    field.InsertTypedText(Text("k"));
    field.InsertTypedText(Text("ka"));
    EXPECT_EQ(scene.Lines(), Lines({ "akab" }));
    int32_t start = 0;
    int32_t length = 0;
    field.GetCompositionRange(start, length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(QVUndoListCount(), 0u);
    QVPoint point {};
    EXPECT_TRUE(field.GetCompositionPoint(point, 0));
    EXPECT_FALSE(field.GetCompositionPoint(point, 3));
    field.StopComposition(true, true);
    EXPECT_EQ(scene.Lines(), Lines({ "ab" }));
    EXPECT_FALSE(field.IsComposing());
    EXPECT_FALSE(field.GetCompositionPoint(point, -1));

    field.StartComposition();
    field.InsertTypedText(Text("xyz"));
    field.StopComposition(false, true);
    EXPECT_EQ(scene.Lines(), Lines({ "axyzb" }));
    EXPECT_EQ(output.Text(), "");
}

// The platform's composition events and key presses reach the active field
// through the event queue: updates replace the provisional text, the end
// commits it and clears the undo list, whose offsets it would have moved.
TEST(FieldKeys, CompositionAndKeysThroughTheEventQueue)
{
    ASSERT_TRUE(QVEventQueueInitialize());
    {
        KeyScene scene({ "ab" });
        scene.Place(2);
        scene.Type("c");
        ASSERT_EQ(QVUndoListCount(), 1u);
        const QVChar first[] = { 0x304B };
        const QVChar second[] = { 0x304B, 0x3093 };
        const QVChar done[] = { 0x611F };
        ASSERT_TRUE(QVEventQueuePostImeCompose(scene.stack, true, 1, first, 1));
        ASSERT_TRUE(QVEventQueuePostImeCompose(scene.stack, true, 2, second, 2));
        while (QVEventQueueDispatch()) { }
        EXPECT_EQ(Utf8(scene.first().GetFocusedParagraph()->GetText()), "abc\u304B\u3093");
        EXPECT_TRUE(scene.first().IsComposing());
        EXPECT_EQ(QVUndoListCount(), 1u);
        ASSERT_TRUE(QVEventQueuePostImeCompose(scene.stack, false, 0, done, 1));
        ASSERT_TRUE(QVEventQueuePostKeyPress(scene.stack, 0, 'z', 'z'));
        ASSERT_TRUE(QVEventQueuePostKeyPress(scene.stack, 0, 0, kBackspace));
        while (QVEventQueueDispatch()) { }
        EXPECT_FALSE(scene.first().IsComposing());
        EXPECT_EQ(Utf8(scene.first().GetFocusedParagraph()->GetText()), "abc\u611F");
        // The backspace's deletion is the one entry.
        ASSERT_EQ(QVUndoListCount(), 1u);
        EXPECT_EQ(QVUndoListGetFirstRecord()->kind, kQVUndoTextDeleted);
    }
    QVEventQueueFinalize();
}

// A press places the insertion point, a drag selects to the mouse, typing
// replaces what it selected; a double click selects a word and the press
// right after it the paragraph with its break; Shift-click moves the near
// end. Each gesture's end says "selectionChanged"; an editable field's
// click sends no "mouseDown" or "mouseUp".
TEST(FieldMouse, ClicksDragsAndMultipleClicks)
{
    KeyScene scene({ "one two three", "four five" });
    screen_test::Output output;
    scene.Press(4);
    EXPECT_EQ(scene.Selection(), "4-4");
    scene.Drag(7);
    EXPECT_EQ(scene.Selection(), "4-7");
    scene.Drag(2);
    EXPECT_EQ(scene.Selection(), "2-4");
    scene.Drag(18);
    EXPECT_EQ(scene.Selection(), "4-18");
    scene.Release();
    EXPECT_EQ(output.Text(), "A selectionChanged ");
    scene.Type("X");
    EXPECT_EQ(scene.Lines(), Lines({ "one X five" }));
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(scene.Lines(), Lines({ "one two three", "four five" }));

    // A word, then the paragraph.
    scene.Press(5);
    scene.Release();
    scene.Press(5, 0, true);
    scene.Release(true);
    EXPECT_EQ(scene.Selection(), "4-7");
    scene.Press(5);
    scene.Release();
    EXPECT_EQ(scene.Selection(), "0-14");
    // Shift-click keeps the far end.
    scene.Press(16);
    scene.Release();
    scene.Press(20, kShift);
    scene.Release();
    EXPECT_EQ(scene.Selection(), "16-20");
    scene.Press(2, kShift);
    scene.Release();
    EXPECT_EQ(scene.Selection(), "2-20");
    EXPECT_EQ(output.Text().find("mouseDown"), std::string::npos);
}

// A list field's press hilites the line under it alone and sends
// "mouseDown", the release "selectionChanged" and "mouseUp"; the held mouse
// moves the one hilite; Shift extends from the last line clicked only with
// multiple hilites; Control turns one line over only on a noncontiguous
// field; a toggling field turns the pressed line over.
TEST(FieldMouse, ListFieldsHiliteLines)
{
    const Lines text { "one", "two", "three", "four", "five" };
    // The offset of a line's second character.
    auto in_line = [&](size_t line) {
        int32_t offset = 1;
        for (size_t index = 0; index < line; index++)
            offset += int32_t(text[index].size()) + 1;
        return offset;
    };
    auto hilites = [](KeyScene& scene) {
        std::string lines;
        int number = 1;
        QVEachParagraph(scene.first().GetShownParagraphs(), [&](QVParagraph& paragraph) {
            if (paragraph.IsWhollySelected()) lines += std::to_string(number);
            number++;
            return true;
        });
        return lines;
    };
    const uint32_t list = kQVFieldFlagList | kQVFieldFlagLockText;
    {
        KeyScene scene(text, list);
        screen_test::SetScript(&scene.first(),
            "on mouseDown b\nput \"down\" && b\nend mouseDown\n"
            "on mouseUp b\nput \"up\" && b\nend mouseUp\n"
            "on selectionChanged\nput \"changed\"\nend selectionChanged\n");
        screen_test::Output output;
        scene.Press(in_line(1));
        EXPECT_EQ(hilites(scene), "2");
        scene.Drag(in_line(3));
        EXPECT_EQ(hilites(scene), "4");
        scene.Release();
        EXPECT_EQ(output.Text(), "down 1|changed|up 1");
        // Shift and Control without the flags that give them a meaning.
        scene.Press(in_line(0), kShift);
        scene.Release();
        EXPECT_EQ(hilites(scene), "1");
        scene.Press(in_line(2), kControl);
        scene.Release();
        EXPECT_EQ(hilites(scene), "3");
    }
    const struct {
        uint32_t flags;
        size_t second;
        uint16_t modifiers;
        const char* hilited;
    } kCases[] = {
        { kQVFieldFlagMultipleHilites, 3, kShift, "234" },
        { kQVFieldFlagMultipleHilites, 3, 0, "4" },
        { kQVFieldFlagMultipleHilites | kQVFieldFlagNonContiguousHilites, 3, kControl, "24" },
        { kQVFieldFlagMultipleHilites | kQVFieldFlagNonContiguousHilites, 1, kControl, "" },
        { kQVFieldFlagToggleHilites, 1, 0, "" },
        { kQVFieldFlagToggleHilites, 3, 0, "4" },
        { kQVFieldFlagToggleHilites | kQVFieldFlagMultipleHilites, 3, 0, "24" },
    };
    for (const auto& step : kCases) {
        SCOPED_TRACE(std::to_string(step.flags) + " line " + std::to_string(step.second));
        KeyScene scene(text, list | step.flags);
        scene.Press(in_line(1));
        scene.Release();
        scene.Press(in_line(step.second), step.modifiers);
        scene.Release();
        EXPECT_EQ(hilites(scene), step.hilited);
    }
    // With multiple hilites a drag hilites every line it passes.
    KeyScene scene(text, list | kQVFieldFlagMultipleHilites);
    scene.Press(in_line(3));
    scene.Drag(in_line(1));
    scene.Release();
    EXPECT_EQ(hilites(scene), "234");
}

// The hilited lines of a list field by number, 1-based.
std::string Hilites(QVField& field)
{
    std::string lines;
    for (uint32_t number : field.GetHilitedLineNumbers())
        lines += (lines.empty() ? "" : ",") + std::to_string(number);
    return lines;
}

// A list field's arrows, page and end keys hilite the line they reach as a
// click there would, Shift extending on a multiple-hilite field; the line
// is scrolled into view and each key sends "selectionChanged".
TEST(FieldKeys, ListFieldKeysHiliteLines)
{
    enum : uint32_t { kPageUp = 0xFF55, kPageDown = 0xFF56, kSelect = 0xFF60 };
    const uint32_t list = kQVFieldFlagList | kQVFieldFlagLockText;
    std::vector<std::string> text;
    for (int line = 1; line <= 20; line++)
        text.push_back("line " + std::to_string(line));
    // Each from line 2 hilited.
    const struct {
        uint32_t flags;
        uint32_t key;
        uint16_t modifiers;
        const char* hilited;
    } kSteps[] = {
        { 0, kDown, 0, "3" },
        { 0, kRight, 0, "3" },
        { 0, kUp, 0, "1" },
        { 0, kLeft, 0, "1" },
        { 0, kPageUp, 0, "1" },
        // Shift without multiple hilites keeps one line.
        { 0, kDown, kShift, "3" },
        { kQVFieldFlagMultipleHilites, kDown, kShift, "2,3" },
        { kQVFieldFlagMultipleHilites, kUp, kShift, "1,2" },
        { kQVFieldFlagMultipleHilites, kDown, 0, "3" },
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(std::to_string(step.key) + " flags " + std::to_string(step.flags));
        KeyScene scene(text, list | step.flags);
        const uint32_t second = 2;
        ASSERT_TRUE(scene.first().SetHilitedLines(&second, 1, true));
        screen_test::Output output;
        EXPECT_TRUE(scene.Key(step.key, "", step.modifiers));
        EXPECT_EQ(Hilites(scene.first()), step.hilited);
        EXPECT_NE(output.Text().find("A selectionChanged"), std::string::npos) << output.Text();
    }
    // The last shown line, a page on and the end scroll the hilited line
    // into view; the first line (Home of the Emacs table) scrolls back.
    KeyScene scene(text, list);
    QVField& field = scene.first();
    ASSERT_TRUE(field.SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    const uint32_t first = 1;
    field.SetHilitedLines(&first, 1, true);
    scene.Key(kSelect);
    const std::string last_shown = Hilites(field);
    EXPECT_NE(last_shown, "1");
    EXPECT_EQ(field.GetTextY(), 0) << "the last shown line needs no scroll";
    scene.Key(kPageDown);
    EXPECT_GT(std::stoi(Hilites(field)), std::stoi(last_shown));
    for (int step = 0; step < 20; step++)
        scene.Key(kDown);
    EXPECT_EQ(Hilites(field), "20");
    EXPECT_GT(field.GetTextY(), 0);
    const QVRectangle ring = field.GetCursorRect();
    const QVRectangle area = field.GetTextRect();
    EXPECT_TRUE(field.IsCursorShown());
    EXPECT_LE(int32_t(ring.y) + ring.height, int32_t(area.y) + area.height);
    EXPECT_GE(ring.y, area.y);
    for (int step = 0; step < 20; step++)
        scene.Key(kPageUp);
    EXPECT_EQ(Hilites(field), "1");
    EXPECT_EQ(field.GetTextY(), 0);
    g_properties.emacs_key_bindings = true;
    scene.Key(kDown);
    scene.Key(kDown);
    scene.Key(kHome);
    EXPECT_EQ(Hilites(field), "1");
}

// The hilitedLines of a list field: exactly the lines given, the first
// number's line focused (not the smallest); a field that is not a list
// takes none.
TEST(FieldKeys, HilitedLinesSetAndRead)
{
    const Lines text { "a", "b", "c", "d", "e", "f" };
    KeyScene scene(text, kQVFieldFlagList | kQVFieldFlagLockText);
    QVField& field = scene.first();
    const uint32_t numbers[] = { 5, 2, 9 };
    ASSERT_TRUE(field.SetHilitedLines(numbers, 3, true));
    EXPECT_EQ(Hilites(field), "2,5");
    EXPECT_EQ(Utf8(field.GetFocusedParagraph()->GetText()), "e");
    // Down from the focused line 5, not from line 2.
    scene.Key(kDown);
    EXPECT_EQ(Hilites(field), "6");
    ASSERT_TRUE(field.SetHilitedLines(nullptr, 0, true));
    EXPECT_EQ(Hilites(field), "");

    KeyScene plain(text);
    EXPECT_FALSE(plain.first().SetHilitedLines(numbers, 1, true));
    EXPECT_TRUE(plain.first().GetHilitedLineNumbers().empty());
}

// A list as a menu stack's item: a pick reports its first hilited line's
// text and number; with nothing hilited, nothing.
TEST(FieldKeys, AListInAMenuReportsItsHilitedLine)
{
    const Lines text { "alpha", "beta", "", "delta" };
    KeyScene scene(text, kQVFieldFlagList | kQVFieldFlagLockText);
    g_mouseObject.SetObject(nullptr);
    struct Case {
        std::vector<uint32_t> hilited;
        const char* text;
        uint32_t number;
    };
    const Case kCases[] = {
        { { 2 }, "beta", 2 },
        { { 4, 1 }, "alpha", 1 },
        { { 3 }, "", 3 },
        { {}, nullptr, 0 },
    };
    for (const Case& step : kCases) {
        ASSERT_TRUE(scene.first().SetHilitedLines(step.hilited.data(), uint32_t(step.hilited.size()), true));
        QVStringRef picked = nullptr;
        uint32_t number = 99;
        scene.stack->MenuMouseUp(1, picked, number);
        if (step.text == nullptr) EXPECT_EQ(picked, nullptr);
        else EXPECT_EQ(Utf8(picked), step.text);
        EXPECT_EQ(number, step.number);
        QVValueRelease(picked);
    }
}

// A press on a link of a locked field hilites its runs; released over it
// the link is visited and "linkClicked" names its link text, or its own
// text without one; released after the mouse left it, "mouseUp" instead.
TEST(FieldMouse, LinksAreClicked)
{
    KeyScene scene({ "" }, kQVFieldFlagLockText);
    QVField& field = scene.first();
    // "the manual" (4 to 14) a link, "now" one with link text.
    field.Close();
    auto* paragraph_made = new QVParagraph;
    QVListNode* ring = nullptr;
    paragraph_made->AppendTo(ring);
    const struct {
        const char* text;
        const char* link;
    } kRuns[] = { { "see ", nullptr }, { "the manual", "" }, { " ", nullptr }, { "now", "#now" } };
    for (const auto& run : kRuns) {
        QVBlock* block = paragraph_made->AppendRun(Text(run.text));
        ASSERT_NE(block, nullptr);
        if (run.link == nullptr) continue;
        block->SetTextStyle(kQVTextStyleLink, true);
        if (*run.link != 0) {
            ASSERT_TRUE(block->SetLinkText(Text(run.link)));
        }
    }
    auto* record = new QVFieldCardData(scene.card->GetId());
    record->SetParagraphs(ring);
    field.SetCardData(record, scene.card->GetId());
    field.Open();
    QVParagraph& paragraph = *static_cast<QVParagraph*>(field.GetShownParagraphs());
    ASSERT_EQ(Utf8(paragraph.GetText()), "see the manual now");
    screen_test::SetScript(&field,
        "on linkClicked t\nput \"link\" && t\nend linkClicked\n"
        "on mouseDown b\nput \"down\" && b\nend mouseDown\n"
        "on mouseUp b\nput \"up\" && b\nend mouseUp\n");
    auto block_at = [&](int32_t index) { return paragraph.FindBlock(index, false, false); };
    {
        screen_test::Output output;
        scene.Press(6);
        EXPECT_TRUE(block_at(6)->HasFlag(kQVBlockFlagLinkHilited));
        EXPECT_TRUE(block_at(13)->HasFlag(kQVBlockFlagLinkHilited));
        scene.Release();
        EXPECT_FALSE(block_at(6)->HasFlag(kQVBlockFlagLinkHilited));
        EXPECT_TRUE(block_at(6)->HasFlag(kQVBlockFlagVisited));
        EXPECT_EQ(output.Text(), "down 1|link the manual");
    }
    {
        screen_test::Output output;
        scene.Press(16);
        scene.Release();
        EXPECT_EQ(output.Text(), "down 1|link #now");
    }
    {
        screen_test::Output output;
        scene.Press(6);
        scene.Drag(1);
        EXPECT_FALSE(block_at(6)->HasFlag(kQVBlockFlagLinkHilited));
        scene.Release();
        EXPECT_EQ(output.Text(), "down 1|up 1");
    }
}

// While the mouse is held below the field the drag's tick goes on
// selecting towards it, scrolling the field a little at each tick; after
// the release the tick changes nothing.
TEST(FieldMouse, AHeldDragBelowTheFieldScrollsOn)
{
    KeyScene scene(Lines(40, "row"));
    QVField& field = scene.first();
    ASSERT_TRUE(field.SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    scene.Press(1);
    g_mousePoint = { 50, 130 };
    int32_t scroll = field.GetTextY();
    int32_t end = 0;
    for (int tick = 0; tick < 3; tick++) {
        EXPECT_EQ(field.Timer(kQVNameInternal2, nullptr), kQVExecStatusNormal);
        EXPECT_GT(field.GetTextY(), scroll) << "tick " << tick;
        scroll = field.GetTextY();
        int32_t start = 0;
        int32_t now = 0;
        field.GetSelectedOffsets(start, now);
        EXPECT_EQ(start, 1);
        EXPECT_GT(now, end);
        end = now;
    }
    scene.Release();
    field.Timer(kQVNameInternal2, nullptr);
    EXPECT_EQ(field.GetTextY(), scroll);
}

std::vector<uint32_t> DrawField(QVField& field, uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels(size_t(width) * height, 0xFFFFFFFF);
    std::unique_ptr<QVGraphicsContext> context(QVGraphicsContext::CreateWithPixels(
        width, height, width * 4, pixels.data(), kQVGHasAlpha));
    field.Draw(*context, { 0, 0, uint16_t(width), uint16_t(height) }, QVDrawIsolation::Isolated,
        QVDrawSprite::No);
    return pixels;
}

struct LookScope {
    explicit LookScope(uint32_t look)
        : saved(g_properties.look_and_feel)
    {
        g_properties.look_and_feel = look;
    }
    ~LookScope() { g_properties.look_and_feel = saved; }
    LookScope(const LookScope&) = delete;
    LookScope& operator=(const LookScope&) = delete;
    uint32_t saved;
};

// A three-D field with a 2-pixel border under a platform theme has its
// frame drawn by the theme, a list field's as a list box when the theme has
// one; the record says the text is locked. Without the kind, or with
// another border width, the field draws its own bevel.
TEST(FieldDrawing, APlatformThemeDrawsTheFrame)
{
    const struct {
        uint32_t flags;
        std::set<uint32_t> kinds;
        uint8_t border;
        uint32_t drawn;
    } kCases[] = {
        { 0, { kQVThemeWidgetFieldFrame }, 2, kQVThemeWidgetFieldFrame },
        { kQVFieldFlagList | kQVFieldFlagLockText,
            { kQVThemeWidgetFieldFrame, kQVThemeWidgetListBox }, 2, kQVThemeWidgetListBox },
        { kQVFieldFlagList | kQVFieldFlagLockText, { kQVThemeWidgetFieldFrame }, 2,
            kQVThemeWidgetFieldFrame },
        { 0, { kQVThemeWidgetListBox }, 2, 0 },
        { 0, { kQVThemeWidgetFieldFrame }, 1, 0 },
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(std::to_string(test.flags) + " border " + std::to_string(test.border));
        KeyScene scene({ "framed" }, test.flags | kQVObjectFlagThreeD | kQVObjectFlagShowBorder);
        QVField& field = scene.first();
        field.SetBorderWidthValue(test.border);
        FakeTheme theme(kQVThemeIdWindows, test.kinds);
        DrawField(field, 220, 120);
        if (test.drawn == 0) {
            EXPECT_TRUE(theme.calls.empty());
            continue;
        }
        ASSERT_EQ(theme.calls.size(), 1u);
        const FakeTheme::Call& call = theme.calls[0];
        EXPECT_EQ(call.info.type, test.drawn);
        EXPECT_EQ(call.info.object, &field);
        EXPECT_EQ((call.info.state & 0x40) != 0, (test.flags & kQVFieldFlagLockText) != 0);
        // The frame rings the text rectangle.
        const QVRectangle text = field.GetTextRect();
        EXPECT_EQ(call.rect.x, text.x - 2);
        EXPECT_EQ(call.rect.y, text.y - 2);
    }
}

// A composition with no converted clause is underlined in grey, but in
// black under the theme whose identifier is 7.
TEST(FieldDrawing, TheCompositionUnderlineUnderThemeSeven)
{
    auto underline = [](uint32_t theme_id) {
        KeyScene scene({ "ab" });
        QVField& field = scene.first();
        field.SetFlagsValue(field.GetFlags() & ~kQVObjectFlagShowBorder);
        scene.Place(1);
        field.StartComposition();
        field.InsertTypedText(Text("kana"));
        field.HideCursor();
        std::unique_ptr<FakeTheme> theme;
        if (theme_id != 0) theme = std::make_unique<FakeTheme>(theme_id, std::set<uint32_t> {});
        const std::vector<uint32_t> pixels = DrawField(field, 220, 120);
        int black = 0;
        for (uint32_t pixel : pixels)
            black += (pixel & 0xFFFFFF) == 0;
        field.StopComposition(true, false);
        return black;
    };
    const int plain = underline(0);
    EXPECT_GT(underline(kQVThemeIdSeven), plain + 10);
    EXPECT_EQ(underline(kQVThemeIdEight), plain);
}

// A list field with two lines hilited and the focused one ringed, in the
// Motif and the Windows 95 looks.
TEST(FieldDrawing, ListFieldsInTheMotifAndWindows95Looks)
{
    for (uint32_t look : { 2u, 5u }) {
        SCOPED_TRACE(look);
        LookScope scope(look);
        KeyScene scene({ "apples", "pears", "plums", "quinces", "figs" },
            kQVFieldFlagList | kQVFieldFlagLockText | kQVFieldFlagMultipleHilites);
        QVField& field = scene.first();
        const uint32_t lines[] = { 4, 2 };
        ASSERT_TRUE(field.SetHilitedLines(lines, 2, true));
        ASSERT_TRUE(field.IsCursorShown());
        std::vector<uint32_t> pixels = DrawField(field, 220, 120);
        const QVGRaster raster { kQVGRasterFormatPremultiplied, 220, 120, 220 * 4, pixels.data() };
        EXPECT_TRUE(QVGMatchesGolden(
            raster, look == 2 ? "field-list-motif" : "field-list-windows95", { 2, 0 }));
        // The ring leaves every pixel opaque, and its dots show on the
        // hilited line it rings: inverted in the Windows 95 look (its right
        // edge, clear of the text).
        for (uint32_t pixel : pixels)
            ASSERT_EQ(pixel >> 24, 0xFFu);
        if (look != 5) continue;
        const QVRectangle ring = field.GetCursorRect();
        int inverted = 0;
        for (int32_t y = ring.y + 2; y < ring.y + ring.height - 2; y++) {
            const size_t at = size_t(y) * 220 + size_t(ring.x + ring.width - 1);
            inverted += (pixels[at] & 0xFFFFFF) == (~pixels[at - 1] & 0xFFFFFF);
        }
        EXPECT_GE(inverted, ring.height / 2 - 4);
    }
}

// The focused line's ring is left out under the theme whose identifier is 8.
TEST(FieldDrawing, NoListFocusRingUnderThemeEight)
{
    LookScope scope(5);
    auto dark = [](uint32_t theme_id) {
        KeyScene scene({ "apples", "pears" }, kQVFieldFlagList | kQVFieldFlagLockText);
        QVField& field = scene.first();
        const uint32_t lines[] = { 2 };
        EXPECT_TRUE(field.SetHilitedLines(lines, 1, true));
        FakeTheme theme(theme_id, {});
        int count = 0;
        for (uint32_t pixel : DrawField(field, 220, 120))
            count += (pixel & 0xFFFFFF) == 0;
        return count;
    };
    EXPECT_LT(dark(kQVThemeIdEight), dark(kQVThemeIdWindows));
}

// A theme of the Macintosh look, which hides the cursor beside a selection
// as that look does.
class MacintoshTheme : public FakeTheme {
public:
    MacintoshTheme()
        : FakeTheme(kQVThemeIdWindows, {})
    {
    }
    uint32_t GetLookAndFeel() const override { return 4; }
};

// Beside a selection the cursor shows at its moving end, except in the
// Macintosh look, under a theme of that look and under theme 7; without a
// selection it shows in every look. Drawn in the Motif and Windows 95
// looks.
TEST(FieldMouse, TheCursorBesideASelectionByLook)
{
    enum class Theme { None, Seven, Eight, Macintosh };
    const struct {
        uint32_t look;
        Theme theme;
        bool shown;
    } kCases[] = {
        { 2, Theme::None, true },
        { 5, Theme::None, true },
        { 4, Theme::None, false },
        { 5, Theme::Seven, false },
        { 5, Theme::Eight, true },
        { 5, Theme::Macintosh, false },
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(std::to_string(test.look) + " theme " + std::to_string(int(test.theme)));
        LookScope scope(test.look);
        std::unique_ptr<FakeTheme> theme;
        if (test.theme == Theme::Seven)
            theme = std::make_unique<FakeTheme>(kQVThemeIdSeven, std::set<uint32_t> {});
        if (test.theme == Theme::Eight)
            theme = std::make_unique<FakeTheme>(kQVThemeIdEight, std::set<uint32_t> {});
        if (test.theme == Theme::Macintosh) theme = std::make_unique<MacintoshTheme>();
        KeyScene scene({ "select some words", "here" });
        QVField& field = scene.first();
        scene.Place(3);
        field.ShowCursor(true, false);
        ASSERT_TRUE(field.IsCursorShown());
        field.SelectOffsets(7, 11, false);
        field.ShowCursor(true, false);
        ASSERT_EQ(scene.Selection(), "7-11");
        EXPECT_EQ(field.IsCursorShown(), test.shown);
        if (!test.shown) continue;
        // At the selection's end, where the focus is.
        const QVPoint end = scene.PointOf(11);
        EXPECT_NEAR(field.GetCursorRect().x, end.x - 1, 1);
        field.SelectOffsets(7, 11, true);
        field.ShowCursor(true, false);
        const QVPoint start = scene.PointOf(7);
        EXPECT_NEAR(field.GetCursorRect().x, start.x - 1, 1);
        if (test.theme != Theme::None) continue;
        field.SelectOffsets(7, 11, false);
        field.ShowCursor(true, false);
        std::vector<uint32_t> pixels = DrawField(field, 220, 120);
        // The caret's column is dark where the space after the selection
        // shows the background.
        const QVRectangle caret = field.GetCursorRect();
        const size_t row = size_t(caret.y + caret.height / 2) * 220;
        EXPECT_EQ(pixels[row + size_t(caret.x)] & 0xFFFFFF, 0u);
        EXPECT_NE(pixels[row + size_t(caret.x) + 2] & 0xFFFFFF, 0u);
        const QVGRaster raster { kQVGRasterFormatPremultiplied, 220, 120, 220 * 4, pixels.data() };
        EXPECT_TRUE(QVGMatchesGolden(raster,
            test.look == 2 ? "field-selection-cursor-motif" : "field-selection-cursor-windows95",
            { 2, 0 }));
    }
}

// A drag over a field shows the caret at the text under the mouse, the
// selection as it was; the proposed action is a copy from outside (a move
// with Alt when the source allows it) and a move from inside (a copy with
// Control).
TEST(FieldMouse, TheDropCaretAndTheProposedAction)
{
    KeyScene scene({ "drop here", "or there" });
    QVField& field = scene.first();
    scene.Place(2);
    const QVPoint point = scene.PointOf(13);
    field.HideCursor();
    EXPECT_EQ(field.ShowDropCaret(point.x, point.y, true, true), kQVDropActionCopy);
    EXPECT_TRUE(field.IsCursorShown());
    const QVPoint at = scene.PointOf(13);
    EXPECT_NEAR(field.GetCursorRect().x, at.x - 1, 1);
    EXPECT_EQ(scene.Selection(), "2-2");
    const struct {
        bool from_outside;
        bool allows_move;
        uint16_t modifiers;
        uint32_t action;
    } kCases[] = {
        { true, true, 0, kQVDropActionCopy },
        { true, true, kAlt, kQVDropActionMove },
        { true, false, kAlt, kQVDropActionCopy },
        { false, true, 0, kQVDropActionMove },
        { false, false, 0, kQVDropActionCopy },
        { false, true, kControl, kQVDropActionCopy },
    };
    for (const auto& test : kCases) {
        g_modifierState = test.modifiers;
        EXPECT_EQ(field.ShowDropCaret(point.x, point.y, test.from_outside, test.allows_move),
            test.action)
            << test.from_outside << test.allows_move << test.modifiers;
    }
    g_modifierState = 0;
}

// Typing shows the cursor at the insertion point, scrolled into view.
TEST(FieldKeys, TheCursorFollowsTheInsertionPoint)
{
    KeyScene scene(Lines(40, "row"));
    ASSERT_TRUE(scene.first().SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    scene.Place(0);
    scene.Type("a");
    EXPECT_TRUE(scene.first().IsCursorShown());
    const QVRectangle at_top = scene.first().GetCursorRect();
    scene.Key(kEnd, "", kControl);
    EXPECT_GT(scene.first().GetTextY(), 0);
    const QVRectangle at_end = scene.first().GetCursorRect();
    EXPECT_TRUE(scene.first().IsCursorShown());
    const QVRectangle text = scene.first().GetTextRect();
    EXPECT_LE(int32_t(at_end.y) + at_end.height, int32_t(text.y) + text.height);
    EXPECT_GT(at_end.y, at_top.y);
    scene.first().FocusOut();
    scene.first().HideCursor();
    EXPECT_FALSE(scene.first().IsCursorShown());
}

// The caret is a one-pixel line in the text colour at the insertion point,
// drawn with the text and the selection; the blink's tick takes it away.
TEST(FieldKeys, TheCaretIsDrawnAndBlinksAway)
{
    KeyScene scene({ "Caret here", "and a second line" });
    QVField& field = scene.first();
    scene.Place(5);
    scene.Type("X");
    ASSERT_TRUE(field.IsCursorShown());
    const QVRectangle caret = field.GetCursorRect();
    const uint32_t width = 220;
    const uint32_t height = 120;
    auto draw = [&](std::vector<uint32_t>& pixels) {
        pixels.assign(size_t(width) * height, 0xFFFFFFFF);
        std::unique_ptr<QVGraphicsContext> context(QVGraphicsContext::CreateWithPixels(
            width, height, width * 4, pixels.data(), kQVGHasAlpha));
        field.Draw(*context, { 0, 0, uint16_t(width), uint16_t(height) },
            QVDrawIsolation::Isolated, QVDrawSprite::No);
    };
    std::vector<uint32_t> pixels;
    draw(pixels);
    const QVGRaster raster { kQVGRasterFormatPremultiplied, width, height, width * 4,
        pixels.data() };
    EXPECT_TRUE(QVGMatchesGolden(raster, "field-caret", { 2, 0 }));
    const size_t middle = size_t(caret.y + caret.height / 2) * width + size_t(caret.x);
    // Well below the text the field shows its background.
    const uint32_t background = pixels[size_t(caret.y + 60) * width + size_t(caret.x)];
    EXPECT_NE(pixels[middle], background);

    EXPECT_EQ(field.Timer(kQVNameInternal, nullptr), kQVExecStatusNormal);
    EXPECT_FALSE(field.IsCursorShown());
    draw(pixels);
    EXPECT_EQ(pixels[middle], background);
    field.Timer(kQVNameInternal, nullptr);
    EXPECT_TRUE(field.IsCursorShown());
}

// The composition's text is drawn underlined; committed, the same text
// is drawn plain. A focus loss commits a composition in progress.
TEST(FieldKeys, CompositionTextIsUnderlined)
{
    KeyScene scene({ "ab" });
    QVField& field = scene.first();
    // Borderless, so that the focus border the focus loss takes away is not
    // counted with the underline.
    field.SetFlagsValue(field.GetFlags() & ~kQVObjectFlagShowBorder);
    scene.Place(1);
    field.StartComposition();
    field.InsertTypedText(Text("kana"));
    const uint32_t width = 220;
    const uint32_t height = 120;
    auto draw = [&]() {
        field.HideCursor();
        std::vector<uint32_t> pixels(size_t(width) * height, 0xFFFFFFFF);
        std::unique_ptr<QVGraphicsContext> context(QVGraphicsContext::CreateWithPixels(
            width, height, width * 4, pixels.data(), kQVGHasAlpha));
        field.Draw(*context, { 0, 0, uint16_t(width), uint16_t(height) },
            QVDrawIsolation::Isolated, QVDrawSprite::No);
        return pixels;
    };
    const std::vector<uint32_t> composing = draw();
    field.FocusOut();
    EXPECT_FALSE(field.IsComposing());
    EXPECT_EQ(scene.Lines(), Lines({ "akanab" }));
    const std::vector<uint32_t> committed = draw();
    size_t differing = 0;
    for (size_t index = 0; index < composing.size(); index++)
        if (composing[index] != committed[index]) differing++;
    // The underline under four letters, and nothing else.
    EXPECT_GT(differing, 10u);
    EXPECT_LT(differing, 200u);
}

// Below the last paragraph the horizontal grid goes on at every row and
// the vertical one at every tab stop, continuing at the last interval; so
// do the ruled lines of a field of fixed line height.
TEST(FieldDrawing, GridsGoOnBelowTheText)
{
    const uint32_t width = 220;
    const uint32_t height = 120;
    auto draw = [&](uint32_t flags, std::vector<uint16_t> stops, uint32_t cleared = 0) {
        KeyScene scene({ "one", "two" });
        QVField& field = scene.first();
        field.SetFlagsValue((field.GetFlags() | flags) & ~cleared);
        field.SetTabStops(stops.data(), uint16_t(stops.size()));
        field.HideCursor();
        std::vector<uint32_t> pixels(size_t(width) * height, 0xFFFFFFFF);
        std::unique_ptr<QVGraphicsContext> context(QVGraphicsContext::CreateWithPixels(
            width, height, width * 4, pixels.data(), kQVGHasAlpha));
        field.Draw(*context, { 0, 0, uint16_t(width), uint16_t(height) },
            QVDrawIsolation::Isolated, QVDrawSprite::No);
        return pixels;
    };
    const std::vector<uint32_t> plain = draw(0, {});
    const uint32_t background = plain[size_t(90) * width + 100];
    // Rows of one column and columns of one row in the empty lower part.
    auto lines_down = [&](const std::vector<uint32_t>& pixels) {
        int count = 0;
        for (uint32_t y = 60; y < 105; y++)
            if (pixels[size_t(y) * width + 150] != background) count++;
        return count;
    };
    auto lines_across = [&](const std::vector<uint32_t>& pixels) {
        int count = 0;
        for (uint32_t x = 12; x < 205; x++)
            if (pixels[size_t(90) * width + x] != background) count++;
        return count;
    };
    EXPECT_EQ(lines_down(plain), 0);
    EXPECT_EQ(lines_across(plain), 0);
    const std::vector<uint32_t> rows = draw(kQVFieldFlagHGrid, {});
    EXPECT_GE(lines_down(rows), 2);
    EXPECT_EQ(lines_across(rows), 0);
    const std::vector<uint32_t> columns = draw(kQVFieldFlagVGrid, { 40, 100 });
    // 40, 100, then every 60: 160.
    EXPECT_EQ(lines_across(columns), 3);
    const std::vector<uint32_t> equal = draw(kQVFieldFlagVGrid, { 40, 40 });
    EXPECT_EQ(lines_across(equal), 1);

    // Ruled lines: dotted, at every row's baseline below the text too, and
    // only with fixed line height.
    const std::vector<uint32_t> ruled = draw(kQVFieldFlagShowLines, {});
    int ruled_rows = 0;
    for (uint32_t y = 60; y < 105; y++) {
        int inked = 0;
        int runs = 0;
        for (uint32_t x = 30; x < 190; x++) {
            const bool on = ruled[size_t(y) * width + x] != background;
            inked += on;
            runs += on && ruled[size_t(y) * width + x - 1] == background;
        }
        if (inked == 0) continue;
        ruled_rows++;
        // Every other pixel.
        EXPECT_EQ(inked, 80) << "row " << y;
        EXPECT_EQ(runs, 80) << "row " << y;
    }
    EXPECT_GE(ruled_rows, 2);
    const std::vector<uint32_t> unfixed
        = draw(kQVFieldFlagShowLines, {}, kQVFieldFlagFixedLineHeight);
    EXPECT_EQ(lines_down(unfixed), 0);
}

} // namespace

// A long field drawn after scrolling both ways, in bands and whole, and
// after edits that change the heights or remove the paragraph at the top of
// the view (a Return, a Backspace joining one to the one before, typing
// that wraps a paragraph above where the last draw began) draws the same
// pixels as a field given the final text and scroll afresh.
TEST(FieldDrawing, AScrolledAndEditedFieldDrawsAsAFreshOne)
{
    const uint32_t width = 220;
    const uint32_t height = 120;
    auto draw = [&](QVField& field, const QVRectangle& area) {
        field.HideCursor();
        std::vector<uint32_t> pixels(size_t(width) * height, 0xFFFFFFFF);
        std::unique_ptr<QVGraphicsContext> context(QVGraphicsContext::CreateWithPixels(
            width, height, width * 4, pixels.data(), kQVGHasAlpha));
        field.Draw(*context, area, QVDrawIsolation::Isolated, QVDrawSprite::No);
        return pixels;
    };
    const QVRectangle whole { 0, 0, uint16_t(width), uint16_t(height) };
    std::vector<std::string> text;
    for (int index = 1; index <= 60; index++)
        text.push_back("line " + std::to_string(index));
    KeyScene scene(text);
    QVField& field = scene.first();
    ASSERT_TRUE(field.SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    // The text is laid out again at the width the scrollbar leaves.
    field.RequestLayout();
    draw(field, whole);
    const int32_t line = static_cast<QVParagraph*>(field.GetShownParagraphs())
                             ->GetHeight(field.GetFixedHeight());
    ASSERT_GT(line, 0);
    auto offset_of = [&](int paragraph) {
        int32_t offset = 0;
        for (int index = 0; index < paragraph; index++)
            offset += int32_t(text[size_t(index)].size()) + 1;
        return offset;
    };
    field.VScrollBy(30 * line, false);
    draw(field, whole);
    field.VScrollBy(-12 * line, false);
    draw(field, { 0, 60, uint16_t(width), 20 });
    draw(field, whole);
    // A Return in the paragraph at the top of the view.
    const int top = int(field.GetTextY() / line);
    scene.Place(offset_of(top) + 2);
    scene.Key(kReturn);
    EXPECT_TRUE(scene.HeightsAddUp()) << "return";
    draw(field, whole);
    // A Backspace at the start of the paragraph now at the top joins it to
    // the one before.
    const int now_top = int(field.GetTextY() / line);
    int32_t start = 0;
    for (int index = 0; index < now_top; index++)
        start += int32_t(scene.Lines()[size_t(index)].size()) + 1;
    scene.Place(start);
    scene.Key(kBackspace);
    EXPECT_TRUE(scene.HeightsAddUp()) << "backspace";
    // Typing that wraps a paragraph above the one a band's draw began at.
    draw(field, { 0, 80, uint16_t(width), 20 });
    const int wrapped = int(field.GetTextY() / line) + 1;
    int32_t wrap_at = 0;
    for (int index = 0; index < wrapped; index++)
        wrap_at += int32_t(scene.Lines()[size_t(index)].size()) + 1;
    scene.Place(wrap_at);
    scene.Type("words enough to wrap onto a second line ");
    EXPECT_TRUE(scene.HeightsAddUp()) << "wrap";
    const std::vector<uint32_t> edited = draw(field, whole);

    KeyScene fresh(scene.Lines());
    QVField& other = fresh.first();
    ASSERT_TRUE(other.SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    other.RequestLayout();
    draw(other, whole);
    other.VScrollBy(field.GetTextY(), false);
    ASSERT_EQ(other.GetTextY(), field.GetTextY());
    other.UpdateScrollbars(true);
    EXPECT_EQ(draw(other, whole), edited);
}

// The focused field with a border is ringed by its focus border just
// outside its rectangle; the ring goes with the focus, and a borderless
// field has none.
TEST(FieldDrawing, TheFocusBorderRingsAFocusedBorderedField)
{
    const uint32_t width = 220;
    const uint32_t height = 120;
    KeyScene scene({ "focus" });
    QVField& field = scene.first();
    auto outside_pixel = [&]() {
        field.HideCursor();
        std::vector<uint32_t> pixels(size_t(width) * height, 0xFFFFFFFF);
        std::unique_ptr<QVGraphicsContext> context(QVGraphicsContext::CreateWithPixels(
            width, height, width * 4, pixels.data(), kQVGHasAlpha));
        field.Draw(*context, { 0, 0, uint16_t(width), uint16_t(height) },
            QVDrawIsolation::Isolated, QVDrawSprite::No);
        // One pixel left of the field's rectangle, half-way down.
        const QVRectangle rect = field.GetRect();
        return pixels[size_t(rect.y + rect.height / 2) * width + size_t(rect.x - 1)];
    };
    ASSERT_TRUE(field.IsFocused());
    EXPECT_NE(outside_pixel(), 0xFFFFFFFFu);
    field.FocusOut();
    EXPECT_EQ(outside_pixel(), 0xFFFFFFFFu);
    field.FocusIn();
    ASSERT_TRUE(field.IsFocused());
    field.SetFlagsValue(field.GetFlags() & ~kQVObjectFlagShowBorder);
    EXPECT_EQ(outside_pixel(), 0xFFFFFFFFu);
}
