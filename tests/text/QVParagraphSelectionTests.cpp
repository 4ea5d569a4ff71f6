// A paragraph's selection and cursor movement: every movement kind and
// every deletion kind in a table (the invariants checked after each edit),
// visual movement across a right-to-left run, and mouse selection: words
// and characters under a point, clicks, double clicks and a drag from one
// paragraph into the next, on the synthetic face where positions are exact.

#include "TextTestSupport.h"

#include "QVLine.h"
#include "QVParagraph.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A paragraph on the synthetic face (every character 5 pixels), laid out.
struct Exact : SyntheticFace {
    // Declared before the paragraph, so it is destroyed after it: the paragraph is handed this
    // owner's address and must not outlive it. The face, being the base, is in place before the
    // constructor body creates a font from it.
    FakeOwner owner;
    QVParagraph paragraph;
    // At 5 pixels a character the default width has room for 200 characters, so a text stays on
    // one line unless a test passes a narrower width.
    explicit Exact(const std::string& text, int32_t width = 1000)
    {
        owner.font = QVFont::Create(QVNAME(kSyntheticFace), 10, 0, true);
        owner.text_width = width;
        paragraph.SetOwner(&owner);
        EXPECT_TRUE(paragraph.SetText(Text(text)));
        paragraph.Open(owner.font);
        paragraph.Layout(true, false);
    }
    // Pairs with the Open in the constructor, and runs while the font, the owner and the face
    // still exist.
    ~Exact() { paragraph.Close(); }
};

} // namespace

// The rows run without a font or a layout, so these kinds are answered from the text alone.
// Indexes count UTF-16 units: the accented "e" takes two, which is why one step back from 2 lands
// on 0.
TEST(QVParagraphSelection, MovementKinds)
{
    struct Case {
        const char* text;
        int32_t focus;
        int32_t kind;
        int32_t moved_to;
        // In this table Move gives 0 when the focus moved, and the kind itself when there was
        // nowhere to go, so a caller can act on it: "abc" at 0 by 24 gives 24. Kinds 41 and 45
        // give 0 even when the focus is already at the end they lead to, and so does 7.
        int32_t result;
    } cases[] = {
        { "abc", 2, 24, 1, 0 },
        { "abc", 0, 24, 0, 24 },
        // A grapheme with its mark moves as one.
        { "e\xCC\x81x", 2, 24, 0, 0 },
        { "e\xCC\x81x", 0, 29, 2, 0 },
        { "abc", 3, 29, 3, 29 },
        { "ab  cd", 6, 26, 4, 0 },
        { "ab  cd", 4, 26, 0, 0 },
        { "ab", 0, 26, 0, 24 },
        { "ab  cd", 0, 31, 2, 0 },
        { "ab  cd", 2, 31, 6, 0 },
        { "ab", 2, 31, 2, 29 },
        { "abc", 2, 27, 0, 0 },
        { "abc", 0, 27, 0, 27 },
        { "abc", 1, 32, 3, 0 },
        { "abc", 3, 32, 3, 32 },
        // Left and right are logical here.
        { "abc", 2, 23, 1, 0 },
        { "abc", 2, 28, 3, 0 },
        // By sentences: back to the start of the one the focus is in or
        // just after, forward to the end of the next.
        { "One. Two. Three.", 16, 40, 10, 0 },
        { "One. Two. Three.", 10, 40, 5, 0 },
        { "One. Two. Three.", 7, 40, 5, 0 },
        { "One. Two. Three.", 5, 40, 0, 0 },
        { "One. Two. Three.", 0, 40, 0, 40 },
        { "  One.", 2, 40, 2, 40 },
        { "One. Two. Three.", 0, 44, 5, 0 },
        { "One. Two. Three.", 7, 44, 10, 0 },
        { "One. Two. Three.", 16, 44, 16, 44 },
        { "abc", 2, 41, 0, 0 },
        { "abc", 0, 41, 0, 0 },
        { "abc", 1, 45, 3, 0 },
        { "abc", 3, 45, 3, 0 },
        // Not a movement.
        { "abc", 1, 7, 1, 0 },
    };
    // A new paragraph for each row, so that no focus or anchor carries over. Word movement passes
    // the spaces on its way: in "ab  cd" kind 26 goes from 6 to 4, the start of "cd", and from 4
    // over both spaces to 0.
    for (const Case& each : cases) {
        FakeOwner owner;
        QVParagraph paragraph;
        paragraph.SetOwner(&owner);
        ASSERT_TRUE(paragraph.SetText(Text(each.text)));
        paragraph.SetFocusedIndex(each.focus);
        const int32_t result = paragraph.Move(each.kind, false);
        EXPECT_EQ(paragraph.GetFocusedIndex(), each.moved_to)
            << each.text << " from " << each.focus << " by " << each.kind;
        EXPECT_EQ(result, each.result)
            << each.text << " from " << each.focus << " by " << each.kind;
        EXPECT_TRUE(ParagraphIsSound(paragraph));
    }
}

// The result tells why nothing went: -1 when there is nothing before the focus, 1 when there is
// nothing after it. Kind 9 at the end of the text and the unknown kind 7 give 0 and change
// nothing, so 0 alone does not prove a deletion.
TEST(QVParagraphSelection, DeletionKinds)
{
    struct Case {
        const char* text;
        int32_t focus;
        int32_t kind;
        int32_t result;
        const char* left;
        int32_t focus_after;
        // The text handed out, or null when nothing is. For kind 2 it is the accent alone: U+00E9
        // is one unit, it becomes "e", and the focus stays at 1 because the length has not
        // changed.
        const char* deleted;
    } cases[] = {
        { "abc", 2, 1, 0, "ac", 1, "b" },
        { "abc", 0, 1, -1, "abc", 0, nullptr },
        { "e\xCC\x81x", 2, 1, 0, "x", 0, "e\xCC\x81" },
        // An accented letter loses its accent, precomposed or not.
        { "\xC3\xA9", 1, 2, 0, "e", 1, "\xCC\x81" },
        { "a\xC3\xA9z", 2, 2, 0, "aez", 2, "\xCC\x81" },
        { "ab", 0, 2, -1, "ab", 0, nullptr },
        { "ab cd", 5, 3, 0, "ab ", 3, "cd" },
        { "ab cd", 3, 3, 0, "cd", 0, "ab " },
        { "abc", 0, 3, -1, "abc", 0, nullptr },
        { "abc", 1, 4, 0, "ac", 1, "b" },
        { "abc", 3, 4, 1, "abc", 3, nullptr },
        { "ab cd", 0, 5, 0, " cd", 0, "ab" },
        { "ab cd", 2, 5, 0, "ab", 2, " cd" },
        { "ab", 2, 5, 1, "ab", 2, nullptr },
        { "abcdef", 2, 9, 0, "ab", 2, "cdef" },
        { "abcdef", 6, 9, 0, "abcdef", 6, nullptr },
        { "abc", 1, 7, 0, "abc", 1, nullptr },
    };
    for (const Case& each : cases) {
        FakeOwner owner;
        QVParagraph paragraph;
        paragraph.SetOwner(&owner);
        ASSERT_TRUE(paragraph.SetText(Text(each.text)));
        paragraph.SetFocusedIndex(each.focus);
        // Starts null, so a kind that hands nothing out can be told from one that does.
        QVParagraph* deleted = nullptr;
        EXPECT_EQ(paragraph.DeleteByKind(each.kind, deleted), each.result)
            << each.text << " kind " << each.kind;
        EXPECT_EQ(Utf8(paragraph.GetText()), each.left) << each.text << " kind " << each.kind;
        EXPECT_EQ(paragraph.GetFocusedIndex(), each.focus_after)
            << each.text << " kind " << each.kind;
        if (each.deleted == nullptr) {
            EXPECT_EQ(deleted, nullptr) << each.text << " kind " << each.kind;
        } else if (deleted == nullptr) {
            // A failure that does not end the test: the later rows still run, and the null pointer
            // is not followed.
            ADD_FAILURE() << "nothing handed out for " << each.text << " kind " << each.kind;
        } else {
            EXPECT_EQ(Utf8(deleted->GetText()), each.deleted);
            EXPECT_TRUE(ParagraphIsSound(*deleted));
        }
        // The deleted text comes as a paragraph of its own that belongs to the caller. Where
        // nothing was handed out this deletes null, which does nothing.
        delete deleted;
        EXPECT_TRUE(ParagraphIsSound(paragraph));
    }
}

// Kind 6 needs the line breaks, so this test uses a laid out paragraph, unlike the table of kinds
// above.
TEST(QVParagraphSelection, DeletingToTheLineStartTakesTheWrappedLineOnly)
{
    // "aaaa " and "bbbb" on two lines.
    Exact exact("aaaa bbbb", 30);
    // Six characters fit in 30 pixels, and the break falls after the space, so the second line
    // starts at 5. The focus at 7 is two characters into it, and the range to go is 5 to 7.
    exact.paragraph.SetFocusedIndex(7);
    QVParagraph* deleted = nullptr;
    EXPECT_EQ(exact.paragraph.DeleteByKind(6, deleted), 0);
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(Utf8(deleted->GetText()), "bb");
    delete deleted;
    EXPECT_EQ(Utf8(exact.paragraph.GetText()), "aaaa bb");
    EXPECT_EQ(exact.paragraph.GetFocusedIndex(), 5);
    EXPECT_TRUE(ParagraphIsSound(exact.paragraph));
}

// On screen the characters stand in the order of indexes 0, 1, 3, 2, 4, 5. Right from 2 with
// affinity 1 starts at pixel 10, crosses character 3 and stops at pixel 15, which is index 3.
TEST(QVParagraphSelection, VisualMovementAcrossARightToLeftRun)
{
    // "ab", a Hebrew run shown reversed, "cd".
    const std::string text = "ab\xD7\x90\xD7\x91"
                             "cd";
    struct Case {
        const char* what;
        int32_t focus;
        // Index 2 has two places on screen. With affinity 1 it is the end of the run before it, at
        // pixel 10; with 0 it is the start of the Hebrew run, which is that run's right edge, at
        // pixel 20.
        uint8_t affinity;
        int32_t kind;
        int32_t moved_to;
        uint8_t affinity_after;
    } cases[] = {
        { "right at the end of a left-to-right run enters the Hebrew run", 2, 1, 28, 3, 1 },
        { "right at the Hebrew run's right edge enters the next run", 2, 0, 28, 5, 0 },
        { "right inside the Hebrew run steps back in the text", 3, 1, 28, 2, 0 },
        { "left at the start of the last run enters the Hebrew run", 4, 0, 23, 3, 0 },
        { "left inside the first run", 2, 1, 23, 1, 0 },
    };
    for (const Case& each : cases) {
        Exact exact(text);
        // Set before the move, since the paragraph takes the choice between visual and logical
        // movement from its owner.
        exact.owner.visual_movement = true;
        exact.paragraph.SetFocusedIndex(each.focus);
        exact.paragraph.SetAffinity(each.affinity);
        EXPECT_EQ(exact.paragraph.Move(each.kind, false), 0) << each.what;
        EXPECT_EQ(exact.paragraph.GetFocusedIndex(), each.moved_to) << each.what;
        EXPECT_EQ(exact.paragraph.GetAffinity(), each.affinity_after) << each.what;
        // The direction follows the key and not the index: 1 after left and 0 after right, even
        // where right lowers the index from 3 to 2.
        EXPECT_EQ(exact.paragraph.GetMoveDirection(), each.kind == 23 ? 1 : 0) << each.what;
    }
    // Logical movement takes left as back whatever the run.
    Exact exact(text);
    exact.paragraph.SetFocusedIndex(3);
    // The same key from the same index stepped to 2 in the visual table; here it goes to 4.
    EXPECT_EQ(exact.paragraph.Move(28, false), 0);
    EXPECT_EQ(exact.paragraph.GetFocusedIndex(), 4);
}

// A character's index is its x divided by 5: 17 falls in character 3, the "c", whose word runs
// from 3 to 5. A point off the line, or on a space when words are asked for, gives an empty range,
// start equal to end.
TEST(QVParagraphSelection, WordsAndCharactersUnderAPoint)
{
    Exact exact("ab cd");
    struct Case {
        const char* what;
        int32_t x;
        bool by_word;
        int32_t start;
        int32_t end;
    } cases[] = {
        { "a word, without the space after it", 3, true, 0, 2 },
        { "the space between words: nothing, there", 12, true, 2, 2 },
        { "the second word", 17, true, 3, 5 },
        { "one character", 7, false, 1, 2 },
        { "left of the line", -5, false, 0, 0 },
        { "right of the line: up to its end", 100, false, 5, 5 },
    };
    for (const Case& each : cases) {
        // No index is -1, so a value left unset would fail the comparison.
        int32_t start = -1;
        int32_t end = -1;
        exact.paragraph.IndexAtPoint(each.x, 5, 0, start, end, each.by_word, false);
        EXPECT_EQ(start, each.start) << each.what;
        EXPECT_EQ(end, each.end) << each.what;
    }
    // A link run is taken whole.
    Exact link("go here now");
    QVBlock* head = link.paragraph.GetBlocks();
    // Split takes an index in the paragraph's text, not one within the block, and returns the
    // later part. The two cuts at 3 and 7 leave `rest` covering just "here".
    QVBlock* rest = head->Split(3);
    rest->Split(7);
    rest->SetTextStyle(kQVTextStyleLink, true);
    // The blocks have changed since the constructor laid them out, so the lines are built again
    // before a point is looked up.
    link.paragraph.Layout(true, false);
    int32_t start = -1;
    int32_t end = -1;
    link.paragraph.IndexAtPoint(27, 5, 0, start, end, true, false);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 7);
}

// The steps build on each other: the shift-click extends from the anchor that the double click
// left at 3. SelectAtPoint returns 0 when the point was taken here, -1 when it lies above and 1
// when it lies below.
TEST(QVParagraphSelection, ClicksDoubleClicksAndWholeParagraphs)
{
    Exact exact("ab cd ef");
    // A click places the focus; a double click takes the word.
    EXPECT_EQ(
        exact.paragraph.SelectAtPoint(12, 5, 0, false, false, false, 0, true, true, false), 0);
    EXPECT_EQ(exact.paragraph.GetFocusedIndex(), 2);
    EXPECT_FALSE(exact.paragraph.HasSelection());
    EXPECT_EQ(exact.paragraph.SelectAtPoint(17, 5, 0, false, true, false, 0, true, true, false), 0);
    int32_t start = 0;
    int32_t end = 0;
    exact.paragraph.GetSelection(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    // Shift-click further on extends from the anchor.
    EXPECT_EQ(exact.paragraph.SelectAtPoint(37, 5, 0, true, false, false, 0, true, true, false), 0);
    // Pixel 37 is nearest to index 7, inside "ef", and a shift-click does not round out to the
    // word, so the end is 7 and not 8.
    exact.paragraph.GetSelection(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 7);
    EXPECT_TRUE(ParagraphIsSound(exact.paragraph));
    // A triple click takes the paragraph.
    exact.paragraph.SelectAtPoint(7, 5, 0, false, false, true, 0, true, true, false);
    exact.paragraph.GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 8);

    // Above and below the text.
    EXPECT_EQ(
        exact.paragraph.SelectAtPoint(7, -3, 0, false, false, false, 0, false, true, false), -1);
    // The same point with the eighth argument true: the paragraph now takes a point above itself,
    // as the first one in a text has to, and puts the focus at 0.
    EXPECT_EQ(
        exact.paragraph.SelectAtPoint(7, -3, 0, false, false, false, 0, true, true, false), 0);
    EXPECT_EQ(exact.paragraph.GetFocusedIndex(), 0);
    // With the ninth argument false a point below is reported, so that the caller can go on to the
    // next paragraph.
    EXPECT_EQ(
        exact.paragraph.SelectAtPoint(7, 50, 0, false, false, false, 0, true, false, false), 1);

    // Whole paragraphs.
    exact.paragraph.SelectWhole(true);
    EXPECT_TRUE(exact.paragraph.IsWhollySelected());
    exact.paragraph.GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 8);
    exact.paragraph.SelectWhole(false);
    EXPECT_FALSE(exact.paragraph.HasSelection());
    EXPECT_TRUE(ParagraphIsSound(exact.paragraph));
}

// Each paragraph keeps only its own part of the selection. The caller passes the point from one to
// the next, following the returned 1.
TEST(QVParagraphSelection, ADragIntoTheNextParagraph)
{
    SyntheticFace face;
    FakeOwner owner;
    owner.font = QVFont::Create(QVNAME(kSyntheticFace), 10, 0, true);
    // AppendTo takes the head by reference and makes the first paragraph the head of the ring.
    QVListNode* ring = nullptr;
    auto* first = new QVParagraph;
    auto* second = new QVParagraph;
    for (QVParagraph* paragraph : { first, second }) {
        paragraph->SetOwner(&owner);
        paragraph->AppendTo(ring);
    }
    ASSERT_TRUE(first->SetText(Text("abcd")));
    ASSERT_TRUE(second->SetText(Text("efgh")));
    for (QVParagraph* paragraph : { first, second }) {
        paragraph->Open(owner.font);
        paragraph->Layout(true, false);
    }
    // Pressed in the middle of the first, dragged below it and into the
    // second.
    EXPECT_EQ(first->SelectAtPoint(10, 5, 0, false, false, false, 0, true, false, false), 0);
    // Two pixels below the first paragraph: it extends its selection from 2 to its end at 4 and
    // returns 1, which sends the drag on to the second.
    EXPECT_EQ(first->SelectAtPoint(
                  10, first->GetHeight(0) + 2, 0, true, false, false, 1, true, false, false),
        1);
    EXPECT_EQ(second->SelectAtPoint(10, 5, 0, true, false, false, 1, false, true, false), 0);
    int32_t start = 0;
    int32_t end = 0;
    first->GetSelection(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    // The two low bits of the state tell whether the selection runs on past this paragraph, so the
    // other bits are masked off.
    EXPECT_EQ(first->GetState() & 3, kQVParagraphStateSelectedToAfter);
    second->GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    EXPECT_EQ(second->GetState() & 3, kQVParagraphStateSelectedFromBefore);
    // Deleting the selection takes its part of each.
    first->DeleteSelection();
    second->DeleteSelection();
    EXPECT_EQ(Utf8(first->GetText()), "ab");
    EXPECT_EQ(Utf8(second->GetText()), "gh");
    for (QVParagraph* paragraph : { first, second }) {
        EXPECT_FALSE(paragraph->HasSelection());
        EXPECT_TRUE(ParagraphIsSound(*paragraph));
        paragraph->Close();
    }
    // Frees both paragraphs, which were made with new.
    QVParagraphRingDestroy(ring);
}

TEST(QVParagraphSelection, AnAnchorCutAwayBySplittingIsForgotten)
{
    Exact exact("abcdefgh");
    // Selected from 6 on, then split at 2: the anchor is past the text left.
    exact.paragraph.SetSelection(6, 8, false, false);
    QVParagraph* rest = exact.paragraph.Split(2);
    ASSERT_NE(rest, nullptr);
    // Split has shortened the text to "ab", so it is laid out again before a point is looked up in
    // it.
    exact.paragraph.Layout(true, false);
    EXPECT_EQ(exact.paragraph.GetAnchorIndex(), kQVParagraphNoIndex);
    // Extending below the paragraph then starts from its start.
    EXPECT_EQ(
        exact.paragraph.SelectAtPoint(5, 50, 0, true, false, false, -1, true, false, false), 1);
    EXPECT_TRUE(ParagraphIsSound(exact.paragraph));
    int32_t start = 0;
    int32_t end = 0;
    exact.paragraph.GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    rest->Close();
    QVListNode* head = rest;
    // The other paragraph in this ring is a member of `exact`, so the ring cannot be destroyed as
    // a whole. The half made by Split is unlinked first, leaving no link to freed memory, and then
    // deleted.
    delete rest->RemoveFrom(head);
}
