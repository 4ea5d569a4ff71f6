// Paragraph layout: tab columns and their positions, breaking at words and
// vertical tabs, alignment, right-to-left columns and display order, with
// widths measured in the owner's font: exact tables on the text stand-in's
// synthetic face (every character 5 pixels at size 10, marks 0), and real
// text in DejaVu Sans.

#include "TextTestSupport.h"

#include "QVLine.h"
#include "QVParagraph.h"
#include "QVTextExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Laid {
    FakeOwner owner;
    QVParagraph paragraph;
    explicit Laid(const std::string& text, int32_t width = 1000, const char* face = "DejaVu Sans",
        uint16_t size = 14)
    {
        owner.font = QVFont::Create(QVNAME(face), size, 0, true);
        owner.text_width = width;
        paragraph.SetOwner(&owner);
        EXPECT_TRUE(paragraph.SetText(Text(text)));
        paragraph.Open(owner.font);
    }
    ~Laid() { paragraph.Close(); }
    float Width(const std::string& text)
    {
        QVParagraph piece;
        piece.SetOwner(&owner);
        EXPECT_TRUE(piece.SetText(Text(text)));
        piece.Open(owner.font);
        const float width = piece.GetBlocks()->GetWidth(nullptr);
        piece.Close();
        return width;
    }
    // Each line's range as "start+length".
    std::vector<std::string> Lines()
    {
        paragraph.Layout(true, false);
        std::vector<std::string> lines;
        QVLine* head = paragraph.GetLines();
        QVLine* line = head;
        do {
            int32_t start = 0;
            int32_t length = 0;
            line->GetRange(start, length);
            lines.push_back(std::to_string(start) + "+" + std::to_string(length));
            line = line->GetNextLine();
        } while (line != head);
        EXPECT_TRUE(ParagraphIsSound(paragraph));
        return lines;
    }
};

// Laid out on the synthetic face at size 10.
struct Exact : SyntheticFace, Laid {
    explicit Exact(const std::string& text, int32_t width = 1000)
        : Laid(text, width, kSyntheticFace, 10)
    {
    }
    // Each segment of the first line as "left-right".
    std::vector<std::string> Segments()
    {
        std::vector<std::string> segments;
        QVLine* line = paragraph.GetLines();
        for (QVSegment* segment = line->GetFirstSegment(); segment != nullptr;
             segment = segment == line->GetLastSegment() ? nullptr : segment->GetNextSegment())
            segments.push_back(
                std::to_string(segment->GetLeft()) + "-" + std::to_string(segment->GetRight()));
        return segments;
    }
};

} // namespace

TEST(QVLine, TabPositions)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> stops;
        bool grid;
        int32_t column;
        int32_t x;
        int32_t position;
    } cases[] = {
        { "the first stop past x", { 100, 200 }, false, 1, 0, 100 },
        { "a stop at x is passed", { 100, 200 }, false, 2, 100, 200 },
        { "past the stops by the last interval", { 40, 80 }, false, 3, 200, 240 },
        { "one stop is its own interval", { 40 }, false, 2, 80, 120 },
        { "a grid column", { 50, 120 }, true, 2, 10, 120 },
        { "past the grid's stops", { 50, 120 }, true, 4, 10, 260 },
        // A position equal to x moves on by one.
        { "equal grid stops", { 50, 50 }, true, 2, 50, 51 },
        // An interval below 1 counts as 1.
        { "equal stops", { 10, 10 }, false, 2, 30, 31 },
        { "one stop at 0", { 0 }, false, 1, 5, 6 },
        { "column 0", { 40 }, false, 0, 30, 0 },
    };
    for (const Case& each : cases) {
        FakeOwner owner;
        owner.v_grid = each.grid;
        QVParagraph paragraph;
        paragraph.SetOwner(&owner);
        paragraph.SetTabStops(each.stops.data(), uint16_t(each.stops.size()));
        QVLine line(paragraph);
        EXPECT_EQ(line.GetTabPosition(each.column, each.x), each.position) << each.what;
    }
}

TEST(QVLine, BreaksAtWordsAndVerticalTabs)
{
    {
        Laid laid("aaa bbb ccc");
        laid.owner.text_width = int32_t(std::ceil(laid.Width("aaa bbb"))) + 1;
        // The spaces stay at the line's end; the next line starts after them.
        EXPECT_EQ(laid.Lines(), (std::vector<std::string> { "0+8", "8+3" }));
    }
    {
        // A word longer than the line stays whole and overflows.
        Laid laid("abcdefghij", 10);
        EXPECT_EQ(laid.Lines(), (std::vector<std::string> { "0+10" }));
    }
    {
        // A vertical tab ends the line though more would fit.
        Laid laid("ab\vcd");
        EXPECT_EQ(laid.Lines(), (std::vector<std::string> { "0+3", "3+2" }));
    }
    {
        // Every line but the last ends after a space and takes no more than
        // the width without its spaces; the lines cover the text in order.
        const std::string text = "one two three four five six";
        Laid laid(text, 1);
        laid.owner.text_width = int32_t(std::ceil(laid.Width("one two"))) + 1;
        const std::vector<std::string> lines = laid.Lines();
        ASSERT_GE(lines.size(), 3u);
        size_t next = 0;
        for (size_t index = 0; index < lines.size(); index++) {
            const size_t plus = lines[index].find('+');
            const size_t start = std::stoul(lines[index].substr(0, plus));
            const size_t length = std::stoul(lines[index].substr(plus + 1));
            EXPECT_EQ(start, next);
            next = start + length;
            if (index + 1 == lines.size()) continue;
            EXPECT_EQ(text[next - 1], ' ');
            EXPECT_LE(laid.Width(text.substr(start, length - 1)), float(laid.owner.text_width));
        }
        EXPECT_EQ(next, text.size());
        EXPECT_EQ(laid.paragraph.GetHeight(20), int32_t(20 * lines.size()));
    }
}

TEST(QVSegment, DisplayOrderReversesRunsByLevel)
{
    Laid laid("abcd");
    QVBlock* head = laid.paragraph.GetBlocks();
    head->Split(1)->Split(2)->Split(3);
    const uint8_t levels[] = { 0, 1, 1, 0 };
    QVBlock* block = head;
    for (uint8_t level : levels) {
        block->SetLevel(level);
        block = block->GetNextBlock();
    }
    QVLine* line = QVLine::Build(laid.paragraph, head, false);
    line->GetFirstSegment()->Reorder();
    std::string order;
    block = head;
    for (int index = 0; index < 4; index++) {
        order += std::to_string(block->GetVisualIndex());
        block = block->GetNextBlock();
    }
    EXPECT_EQ(order, "0213");
    EXPECT_EQ(line->GetFirstSegment()->GetLeftmostBlock(), head);
    laid.paragraph.DropLayout();
    delete line;
}

TEST(QVBlock, CursorAndHitTestingOverALaidOutRun)
{
    Laid laid("abc e\xCC\x81 d");
    laid.Lines();
    QVBlock* block = laid.paragraph.GetBlocks();
    ASSERT_EQ(block->GetNextBlock(), block);
    const float ab = laid.Width("ab");
    const float abc = laid.Width("abc");
    EXPECT_EQ(block->GetCursorX(0), 0);
    EXPECT_EQ(block->GetCursorX(2), ab);
    // Nearest boundary by halves; left edges take the character under x.
    EXPECT_EQ(block->HitTest(ab + 1, false, false, false), 2);
    EXPECT_EQ(block->HitTest(abc - 1, false, false, false), 3);
    EXPECT_EQ(block->HitTest(ab + 1, true, false, false), 2);
    EXPECT_EQ(block->HitTest(-5, false, false, false), 0);
    EXPECT_EQ(block->HitTest(10000, false, false, false), laid.paragraph.GetLength());
    // The combining accent stays with its letter: no hit lands between them.
    for (float x = 0; x < laid.Width("abc e\xCC\x81 d"); x += 0.5f)
        EXPECT_NE(block->HitTest(x, false, false, false), 5);

    // Right to left, offsets run from the right.
    block->SetLevel(1);
    EXPECT_EQ(block->GetCursorX(0), laid.Width("abc e\xCC\x81 d"));
    block->SetLevel(0);

    // Neighbouring graphemes step over the accent.
    int32_t index = 4;
    EXPECT_EQ(block->FindNextCharacter(index), block);
    EXPECT_EQ(index, 6);
    EXPECT_EQ(block->FindPreviousCharacter(index), block);
    EXPECT_EQ(index, 5);
    index = 0;
    EXPECT_EQ(block->FindPreviousCharacter(index), nullptr);
}

TEST(QVLine, CursorAndHitTestingAcrossLines)
{
    Laid laid("aaa bbb");
    laid.owner.text_width = int32_t(std::ceil(laid.Width("aaa b"))) + 1;
    ASSERT_EQ(laid.Lines(), (std::vector<std::string> { "0+4", "4+3" }));
    QVLine* first = laid.paragraph.GetLines();
    QVLine* second = first->GetNextLine();
    EXPECT_EQ(laid.paragraph.FindLine(2), first);
    EXPECT_EQ(laid.paragraph.FindLine(5), second);
    EXPECT_EQ(laid.paragraph.FindLine(7), second);
    EXPECT_EQ(second->GetCursorX(4, 1), 0);
    EXPECT_EQ(second->GetCursorX(6, 1), laid.Width("bb"));
    // A click past a wrapped line's end stays on that line.
    EXPECT_EQ(first->HitTest(1000, false, false), 3);
    EXPECT_EQ(second->HitTest(1000, false, false), 7);
    EXPECT_EQ(second->HitTest(laid.Width("b") + 0.5f, true, false), 5);

    float x = -1;
    int32_t y = -1;
    laid.paragraph.GetPointOfIndex(5, 16, x, y);
    EXPECT_EQ(y, 16);
    EXPECT_EQ(x, laid.Width("b"));
    EXPECT_EQ(laid.paragraph.GetLineHeightAt(5, 16), 16);

    // Centred, the offset of each line is half what it leaves of the width.
    laid.paragraph.SetTextAlign(1);
    laid.Lines();
    second = laid.paragraph.GetLines()->GetNextLine();
    EXPECT_EQ(laid.paragraph.GetLineOffset(*second), second->GetAlignOffset());
    EXPECT_GT(second->GetAlignOffset(), 0);
}

TEST(QVTextExport, FormattedTextBreaksAtWrappedLines)
{
    {
        Laid laid("aaa bbb ccc");
        laid.owner.text_width = int32_t(std::ceil(laid.Width("aaa b"))) + 1;
        ASSERT_EQ(laid.Lines().size(), 3u);
        QVListNode* ring = &laid.paragraph;
        QVAutoString text;
        ASSERT_TRUE(QVTextExportWithListTabs(ring, 0, INT32_MAX, text.Out()));
        EXPECT_EQ(Utf8(text), "aaa \nbbb \nccc");
        ASSERT_TRUE(QVTextExportPlainText(ring, 0, INT32_MAX, text.Out()));
        EXPECT_EQ(Utf8(text), "aaa bbb ccc");
        // A range from inside the second line starts there.
        ASSERT_TRUE(QVTextExportWithListTabs(ring, 5, INT32_MAX, text.Out()));
        EXPECT_EQ(Utf8(text), "bb \nccc");
    }
    {
        // A vertical tab at a line's end is dropped and gives a line feed.
        Laid laid("ab\vcd");
        ASSERT_EQ(laid.Lines().size(), 2u);
        QVAutoString text;
        ASSERT_TRUE(QVTextExportWithListTabs(&laid.paragraph, 0, INT32_MAX, text.Out()));
        EXPECT_EQ(Utf8(text), "ab\ncd");
    }
}

TEST(QVParagraph, LineMeasuresAndRedraw)
{
    Laid laid("aaa bbb ccc");
    laid.owner.text_width = int32_t(std::ceil(laid.Width("aaa b"))) + 1;
    ASSERT_EQ(laid.Lines().size(), 3u);
    int32_t start = -1;
    int32_t end = -1;
    laid.paragraph.GetLineRangeAt(5, start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 8);
    EXPECT_EQ(laid.paragraph.GetBottomOfIndex(5, 10), 20);
    EXPECT_EQ(laid.paragraph.GetBottomOfIndex(50, 10), 30);
    int32_t width = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    laid.paragraph.GetLineMetrics(width, ascent, descent);
    EXPECT_EQ(width, laid.paragraph.GetFormattedWidth());
    EXPECT_GT(ascent, 0);

    laid.paragraph.ClearRedraw();
    laid.paragraph.MarkRangeForRedraw(5, 9);
    QVLine* first = laid.paragraph.GetLines();
    EXPECT_EQ(first->GetRedrawWidth(), 0);
    EXPECT_GE(first->GetNextLine()->GetRedrawWidth(), 1);
    EXPECT_GE(first->GetNextLine()->GetNextLine()->GetRedrawWidth(), 1);
    laid.paragraph.ClearRedraw();
    laid.paragraph.MarkRangeForRedraw(kQVParagraphNoIndex, 2);
    EXPECT_EQ(first->GetRedrawWidth(), 0);
}

TEST(QVParagraph, FittingOntoPages)
{
    Laid laid("aaa bbb ccc");
    laid.owner.text_width = int32_t(std::ceil(laid.Width("aaa b"))) + 1;
    ASSERT_EQ(laid.Lines().size(), 3u);
    int32_t remaining = 25;
    QVLine* line = nullptr;
    int32_t range_end = 0;
    EXPECT_FALSE(laid.paragraph.FitPageRange(10, remaining, line, range_end));
    EXPECT_EQ(remaining, 5);
    EXPECT_EQ(range_end, 8);
    ASSERT_EQ(line, laid.paragraph.GetLines()->GetPrevLine());
    // The next page takes the rest.
    remaining = 25;
    EXPECT_TRUE(laid.paragraph.FitPage(10, remaining, line));
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(remaining, 15);
    // A hidden paragraph always fits.
    laid.paragraph.SetHidden(true);
    remaining = 1;
    EXPECT_TRUE(laid.paragraph.FitPage(10, remaining, line));
}

TEST(QVLayoutOnTheSyntheticFace, RunsMeasureTheirCharacters)
{
    Exact exact("");
    EXPECT_EQ(exact.Width("abc"), 15);
    // A combining mark takes no width; a closing tab or line separator none.
    EXPECT_EQ(exact.Width("e\xCC\x81"), 5);
    EXPECT_EQ(exact.Width("ab\t"), 10);
    EXPECT_EQ(exact.Width("ab\xE2\x80\xA8"), 10);
    // Text past 64 units is measured in pieces that add up.
    EXPECT_EQ(exact.Width(std::string(70, 'x')), 350);
    // Without tab stops the interval is eight spaces; so is the list indent.
    EXPECT_EQ(exact.paragraph.GetEffectiveListIndent(), 40);
}

TEST(QVLayoutOnTheSyntheticFace, Wraps)
{
    struct Case {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    } cases[] = {
        // "aaa bbb" is 35 wide; its trailing space does not count.
        { "aaa bbb ccc", 35, { "0+8", "8+3" } },
        { "aaa bbb ccc", 34, { "0+4", "4+4", "8+3" } },
        { "aaa bbb ccc", 55, { "0+11" } },
        // A word wider than the line stays whole, and a line that starts
        // with one has no break that fits: the rest of it overflows too.
        { "abcdefghij", 10, { "0+10" } },
        { "ab abcdefghij cd", 20, { "0+3", "3+13" } },
        // Hard breaks end lines that would fit.
        { "ab\vcd\vef", 1000, { "0+3", "3+3", "6+2" } },
        { "ab\v\vcd", 1000, { "0+3", "3+1", "4+2" } },
        { "aaa bbb\vc", 20, { "0+4", "4+4", "8+1" } },
    };
    for (const Case& each : cases) {
        Exact exact(each.text, each.width);
        EXPECT_EQ(exact.Lines(), each.lines) << each.text << " at " << each.width;
    }
}

TEST(QVLayoutOnTheSyntheticFace, TabColumns)
{
    struct Case {
        const char* text;
        std::vector<uint16_t> stops;
        int32_t direction;
        std::vector<std::string> segments;
    } cases[] = {
        // A column reaches the next one's stop; the last ends with its text.
        { "a\tb", { 100, 200 }, 0, { "0-100", "100-105" } },
        // Eight spaces, 40 pixels, without stops.
        { "ab\tc\td", {}, 0, { "0-40", "40-80", "80-85" } },
        // Text wider than its column moves on to the next stop.
        { "abcdefghijk\tb", {}, 0, { "0-80", "80-85" } },
        // Right to left, the columns are mirrored in the line's width: the
        // first column is at the right.
        { "a\tb", { 100, 200 }, 1, { "5-105", "0-5" } },
        { "ab\tc\td", {}, 1, { "45-85", "5-45", "0-5" } },
    };
    for (const Case& each : cases) {
        Exact exact(each.text);
        exact.owner.direction = each.direction;
        if (!each.stops.empty())
            exact.paragraph.SetTabStops(each.stops.data(), uint16_t(each.stops.size()));
        ASSERT_EQ(exact.Lines().size(), 1u) << each.text;
        EXPECT_EQ(exact.Segments(), each.segments) << each.text;
    }
}

TEST(QVLayoutOnTheSyntheticFace, AlignmentOffsets)
{
    // "abc" is 15 wide; a half pixel left over is dropped.
    struct Case {
        uint8_t align;
        int32_t width;
        int16_t offset;
    } cases[] = {
        { 0, 300, 0 },
        { 1, 300, 142 },
        { 1, 301, 143 },
        { 2, 300, 285 },
        { 2, 15, 0 },
        // Room far beyond the line's 16-bit coordinates holds at their end.
        { 1, 100000, 32767 },
        { 2, 100000, 32767 },
    };
    for (const Case& each : cases) {
        Exact exact("abc", each.width);
        exact.paragraph.SetTextAlign(each.align);
        exact.Lines();
        EXPECT_EQ(exact.paragraph.GetLines()->GetWidth(), 15);
        EXPECT_EQ(exact.paragraph.GetLines()->GetAlignOffset(), each.offset)
            << int(each.align) << " at " << each.width;
        EXPECT_EQ(exact.paragraph.GetFormattedWidth(), 15);
    }
}

TEST(QVLayoutOnTheSyntheticFace, HitTests)
{
    // "abc e" then a combining accent, " d": boundaries every 5 pixels but
    // none between the e and its accent.
    Exact exact("abc e\xCC\x81 d");
    exact.Lines();
    QVBlock* block = exact.paragraph.GetBlocks();
    struct Case {
        float x;
        bool left_edge;
        int32_t index;
    } cases[] = {
        { -5, false, 0 },
        { 2.4f, false, 0 },
        { 2.6f, false, 1 },
        { 11, false, 2 },
        { 13, false, 3 },
        { 13, true, 2 },
        { 22, false, 4 },
        { 24, false, 6 },
        { 24, true, 4 },
        { 29, true, 6 },
        { 1000, false, 8 },
    };
    for (const Case& each : cases)
        EXPECT_EQ(block->HitTest(each.x, each.left_edge, false, false), each.index)
            << each.x << (each.left_edge ? " left edge" : "");
    struct Cursor {
        int32_t index;
        float x;
    } cursors[] = { { 0, 0 }, { 2, 10 }, { 4, 20 }, { 6, 25 }, { 8, 35 } };
    for (const Cursor& each : cursors)
        EXPECT_EQ(block->GetCursorX(each.index), each.x) << each.index;
    // Right to left, offsets run from the right.
    block->SetLevel(1);
    EXPECT_EQ(block->GetCursorX(0), 35);
    EXPECT_EQ(block->GetCursorX(2), 25);
    block->SetLevel(0);

    // Across wrapped lines: "aaa " and "bbb" at width 20.
    Exact wrapped("aaa bbb", 20);
    ASSERT_EQ(wrapped.Lines(), (std::vector<std::string> { "0+4", "4+3" }));
    QVLine* second = wrapped.paragraph.GetLines()->GetNextLine();
    EXPECT_EQ(second->GetCursorX(6, 1), 10);
    EXPECT_EQ(second->HitTest(7.6f, false, false), 6);
    EXPECT_EQ(second->HitTest(7.4f, false, false), 5);
    EXPECT_EQ(second->HitTest(1000, false, false), 7);
    float x = -1;
    int32_t y = -1;
    wrapped.paragraph.GetPointOfIndex(5, 16, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 16);
}

TEST(QVLayoutOnTheSyntheticFace, CursorRects)
{
    // Two lines of 10 pixels: "aaaa " and "bbbb".
    Exact exact("aaaa bbbb", 30);
    ASSERT_EQ(exact.Lines(), (std::vector<std::string> { "0+5", "5+4" }));
    exact.paragraph.SetSpaceAbove(3);
    exact.paragraph.SetSpaceBelow(4);
    exact.paragraph.Layout(true, false);
    struct Case {
        const char* what;
        int32_t index;
        bool with_extents;
        uint8_t half;
        QVRectangle rect;
    } cases[] = {
        { "one in from the top", 2, false, 0, { 10, 4, 2, 8 } },
        { "the second line", 7, false, 0, { 10, 14, 2, 8 } },
        { "the first line takes the top extent", 2, true, 0, { 10, 1, 2, 11 } },
        { "the last line takes the bottom extent", 7, true, 0, { 10, 14, 2, 12 } },
        { "the upper half", 7, false, 1, { 10, 14, 2, 4 } },
        { "the lower half", 7, false, 2, { 10, 18, 2, 4 } },
    };
    for (const Case& each : cases)
        EXPECT_EQ(
            exact.paragraph.GetCursorRect(each.index, 0, each.with_extents, each.half), each.rect)
            << each.what;
    // A fixed line height; the focused index for -1.
    exact.paragraph.SetFocusedIndex(6);
    EXPECT_EQ(exact.paragraph.GetCursorRect(-1, 20, false, 0), (QVRectangle { 5, 24, 2, 18 }));
}

TEST(QVLayoutOnTheSyntheticFace, RangeExtents)
{
    Exact exact("aaaa bbbb", 30);
    ASSERT_EQ(exact.Lines().size(), 2u);
    struct Case {
        const char* what;
        int32_t start;
        int32_t end;
        int32_t min_x;
        int32_t max_x;
    } cases[] = {
        { "inside a line", 1, 3, 5, 15 },
        // The first line's trailing space is passed over; the second line
        // counts from its start.
        { "over the break", 2, 7, 0, 20 },
        { "from before the paragraph", -4, 2, 0, 10 },
        { "the second line only", 6, 8, 5, 15 },
    };
    for (const Case& each : cases) {
        int32_t start = each.start;
        int32_t end = each.end;
        int32_t min_x = INT32_MAX;
        int32_t max_x = INT32_MIN;
        exact.paragraph.GetRangeExtent(start, end, min_x, max_x);
        EXPECT_EQ(min_x, each.min_x) << each.what;
        EXPECT_EQ(max_x, each.max_x) << each.what;
        // The ends go on into the next paragraph.
        EXPECT_EQ(start, each.start - 10) << each.what;
        EXPECT_EQ(end, each.end - 10) << each.what;
    }
    // A list's label counts at the paragraph's start.
    exact.paragraph.SetListStyle(kQVListStyleDisc);
    exact.paragraph.Layout(true, false);
    int32_t start = 0;
    int32_t end = 1;
    int32_t min_x = INT32_MAX;
    int32_t max_x = INT32_MIN;
    exact.paragraph.GetRangeExtent(start, end, min_x, max_x);
    EXPECT_EQ(min_x, 0);
    EXPECT_EQ(max_x, exact.paragraph.GetHangingIndent() + 5);
}

TEST(QVLayoutOnTheSyntheticFace, RedrawRects)
{
    Exact exact("aaaa bbbb", 30);
    exact.paragraph.SetSpaceAbove(3);
    exact.paragraph.SetSpaceBelow(4);
    ASSERT_EQ(exact.Lines().size(), 2u);
    // Fresh from layout every line redraws, extents included.
    EXPECT_EQ(exact.paragraph.GetRedrawRect(0), (QVRectangle { 0, 0, 25, 27 }));
    exact.paragraph.ClearRedraw();
    EXPECT_TRUE(exact.paragraph.GetRedrawRect(0).IsEmpty());
    exact.paragraph.MarkRangeForRedraw(6, 6);
    EXPECT_EQ(exact.paragraph.GetRedrawRect(0), (QVRectangle { 0, 13, 1, 14 }));
    exact.paragraph.MarkRangeForRedraw(1, 1);
    EXPECT_EQ(exact.paragraph.GetRedrawRect(0), (QVRectangle { 0, 0, 1, 27 }));

    // A relayout redraws what the old, longer lines showed.
    exact.paragraph.ClearRedraw();
    exact.owner.text_width = 100;
    exact.paragraph.SetNeedsLayout();
    exact.paragraph.Layout(false, false);
    QVLine* line = exact.paragraph.GetLines();
    EXPECT_EQ(line->GetWidth(), 45);
    EXPECT_EQ(line->GetRedrawWidth(), 45);
    exact.owner.text_width = 30;
    exact.paragraph.Layout(true, false);
    line = exact.paragraph.GetLines();
    EXPECT_EQ(line->GetWidth(), 25);
    EXPECT_EQ(line->GetRedrawWidth(), 45);
}
