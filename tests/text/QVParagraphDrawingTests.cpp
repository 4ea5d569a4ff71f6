// What paragraphs draw, in DejaVu Sans against golden pictures: underline,
// strikeout, links, neighbouring boxed runs and flagged dashes; bullets and
// numbers; a selection over a tab; two right-to-left columns; vGrid and
// hGrid tables; found text over a line break. Beside the goldens, the pixels
// that show each rule: the bullet only on a list's first line, a selected
// tab's whole column, one grid line per paragraph boundary, the found box
// open where the text wraps, red dashes under a flagged run, and cell text
// drawn where the caret stands.

#include "TextTestSupport.h"

#include "GraphicsGolden.h"

#include "QVLine.h"
#include "QVParagraph.h"
#include "QVText.h"

#include "QVGraphicsContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr QVGoldenTolerance kText { 2, 0 };
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kHilite = 0xFF3050A0;
constexpr uint32_t kBorder = 0xFF806040;

QVColor Color(uint32_t pixel)
{
    QVColor color {};
    color.red = uint16_t(((pixel >> 16) & 0xFF) * 257);
    color.green = uint16_t(((pixel >> 8) & 0xFF) * 257);
    color.blue = uint16_t((pixel & 0xFF) * 257);
    return color;
}

// A field's colours: black text on white, a dark blue hilite with white
// selected text, brown borders; links underlined.
struct DrawOwner : FakeOwner {
    DrawOwner()
    {
        font = QVFont::Create(QVNAME("DejaVu Sans"), 14, 0, true);
        font_name = QVNAME("DejaVu Sans");
    }
    void SetDrawColor(QVContext& context, uint32_t index) override
    {
        switch (index) {
        case kQVParagraphColorBackground:
        case kQVParagraphColorSelectedBackground:
            context.SetForeground(Color(kWhite));
            break;
        case kQVParagraphColorHilite:
            context.SetForeground(Color(kHilite));
            break;
        case kQVParagraphColorBorder:
            context.SetForeground(Color(kBorder));
            break;
        default:
            context.SetForeground(Color(kBlack));
            break;
        }
    }
    QVColor GetLinkColor(QVParagraphLinkColor) override { return Color(0xFF0000EE); }
    bool GetUnderlineLinks() override { return true; }
    // The one image runs find, by the name "pic", and where it was drawn.
    QVObject* image { nullptr };
    std::vector<QVPoint> images_drawn;
    QVObject* FindImage(QVStringRef source) override
    {
        return image != nullptr && Utf8(source) == "pic" ? image : nullptr;
    }
    void DrawImageCentered(QVContext&, QVObject* drawn, int16_t x, int16_t y) override
    {
        EXPECT_EQ(drawn, image);
        images_drawn.push_back({ x, y });
    }
};

// An image control stand-in: its rectangle gives a run its size.
struct TestImage : QVObject {
    explicit TestImage(QVRectangle rect) { SetRectValue(rect); }
    bool Accept(QVObjectVisitor&) override { return true; }
};

// A run of a paragraph being built: its text and what it sets.
struct Run {
    std::string text;
    uint16_t style { 0 };
    bool flagged { false };
    uint32_t color { 0 };
    const char* link { nullptr };
    const char* image { nullptr };
};

// A field's text: a ring of paragraphs of one owner, laid out, drawn into a
// white picture.
struct Scene {
    DrawOwner owner;
    QVListNode* ring { nullptr };
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> pixels;
    std::unique_ptr<QVGraphicsContext> context;

    Scene(uint32_t w, uint32_t h)
        : width(w)
        , height(h)
        , pixels(size_t(w) * h, kWhite)
        , context(QVGraphicsContext::CreateWithPixels(w, h, w * 4, pixels.data(), kQVGHasAlpha))
    {
        QVGInitialize();
        QVTextInstall();
        owner.text_width = int32_t(w) - 8;
    }
    ~Scene() { QVParagraphRingDestroy(ring); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    QVParagraph& Add(const std::vector<Run>& runs)
    {
        auto* paragraph = new QVParagraph;
        paragraph->SetOwner(&owner);
        paragraph->AppendTo(ring);
        for (const Run& run : runs) {
            QVBlock* block = paragraph->AppendRun(Text(run.text));
            EXPECT_NE(block, nullptr);
            if (block == nullptr) continue;
            if (run.style != 0) block->SetTextStyle(run.style, true);
            if (run.flagged) block->SetMarks(kQVBlockFlagFlagged, true);
            if (run.color != 0) {
                const QVColor color = Color(run.color);
                const QVBlockColor own { color.red, color.green, color.blue };
                block->SetTextColor(&own);
            }
            if (run.image != nullptr) {
                EXPECT_TRUE(block->SetImageSource(Text(run.image)));
            }
            if (run.link != nullptr) {
                EXPECT_TRUE(block->SetLinkText(Text(run.link)));
            }
        }
        return *paragraph;
    }
    QVParagraph& Add(const std::string& text) { return Add(std::vector<Run> { { text } }); }
    QVParagraph* First() const { return static_cast<QVParagraph*>(ring); }

    // Opens, lays out and draws every paragraph one below the other from
    // (4, 4).
    void Draw(QVParagraphDrawInfo base = {})
    {
        std::fill(pixels.begin(), pixels.end(), kWhite);
        context->SetForeground(Color(kBlack));
        int16_t y = 4;
        QVParagraph* paragraph = First();
        do {
            if (paragraph->GetOpenCount() == 0) paragraph->Open(owner.font);
            paragraph->Layout(true, false);
            QVParagraphDrawInfo info = base;
            info.x = 4;
            info.y = y;
            info.text_width = owner.text_width;
            info.first = First();
            info.area_x = 0;
            info.area_width = uint16_t(width);
            paragraph->Draw(*context, info);
            y = int16_t(y + paragraph->GetHeight(0));
            paragraph = paragraph->GetNextParagraph();
        } while (paragraph != First());
    }
    QVGRaster Raster()
    {
        return { kQVGRasterFormatPremultiplied, width, height, width * 4, pixels.data() };
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + size_t(x)]; }
    // Pixels of a stretch that are not white.
    int Inked(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (At(x, y) != kWhite) count++;
        return count;
    }
    bool HasColor(int x0, int y0, int x1, int y1, uint32_t color) const
    {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (At(x, y) == color) return true;
        return false;
    }
};

int Top(QVParagraph& paragraph)
{
    return paragraph.GetSpaceAbove() + paragraph.GetPadding() + paragraph.GetTopBorder(true);
}

} // namespace

TEST(QVParagraphDrawing, DecorationsBoxesLinksAndFlaggedRuns)
{
    Scene scene(320, 60);
    scene.Add({ { "plain " }, { "under", kQVTextStyleUnderline }, { " " },
        { "struck", kQVTextStyleStrikeout }, { " " },
        { "link", kQVTextStyleLink, false, 0, "go" } });
    scene.Add({ { "one " }, { "box", kQVTextStyleBox, false, 0xFFC00000 },
        { "ed", kQVTextStyleBox, false, 0xFF0000C0 }, { " and " }, { "mispelt", 0, true },
        { " words" } });
    scene.Draw();
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "paragraph-decorations", kText));

    // The flagged run: red dashes just below the baseline under it, none
    // under the words after it.
    QVParagraph& second = *scene.First()->GetNextParagraph();
    QVLine* line = second.GetLines();
    const int top = 4 + scene.First()->GetHeight(0);
    const int baseline = top + int(std::ceil(line->GetAscent())) - 1;
    const int from = 4 + int(std::floor(line->GetCursorX(14, 1)));
    const int to = 4 + int(std::ceil(line->GetCursorX(21, 0)));
    auto reddish = [&](int x0, int x1) {
        int count = 0;
        for (int y = baseline; y <= baseline + 3; y++)
            for (int x = x0; x < x1; x++) {
                const uint32_t pixel = scene.At(x, y);
                if (((pixel >> 16) & 0xFF) > 0xC0 && ((pixel >> 8) & 0xFF) < 0x80) count++;
            }
        return count;
    };
    EXPECT_GT(reddish(from, to), 10);
    EXPECT_EQ(reddish(to + 2, to + 40), 0);
}

TEST(QVParagraphDrawing, BulletsOnlyOnAListsFirstLineAndNumbersCounted)
{
    Scene scene(220, 130);
    scene.owner.text_width = 150;
    QVParagraph& disc = scene.Add("a bulleted item long enough to wrap");
    disc.SetListStyle(kQVListStyleDisc);
    scene.Add("a circle").SetListStyle(kQVListStyleCircle);
    scene.Add("first").SetListStyle(kQVListStyleDecimal);
    scene.Add("second").SetListStyle(kQVListStyleDecimal);
    scene.Add("upper").SetListStyle(kQVListStyleUpperRoman);
    scene.Draw();
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "paragraph-lists", kText));

    // The label stands in the hanging indent, left of the text, on the
    // first line only.
    QVLine* first = disc.GetLines();
    QVLine* second = first->GetNextLine();
    ASSERT_NE(first, second);
    const int label_right = 4 + disc.GetLineOffset(*first);
    const int line_height = int(std::ceil(first->GetHeight()));
    const int top = 4 + Top(disc);
    EXPECT_GT(scene.Inked(4, top, label_right, top + line_height), 0);
    EXPECT_EQ(scene.Inked(4, top + line_height, label_right, top + 2 * line_height), 0);
}

TEST(QVParagraphDrawing, ASelectionOverATabHilitesItsWholeColumn)
{
    Scene scene(200, 30);
    scene.owner.tab_stops = { 60, 120 };
    QVParagraph& paragraph = scene.Add("ab\tcd\tef");
    paragraph.Open(scene.owner.font);
    paragraph.Layout(true, false);
    paragraph.SetSelection(1, 4, false, false);
    scene.Draw();
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "paragraph-selection-tab", kText));

    const int middle = 4 + Top(paragraph) + int(paragraph.GetLines()->GetHeight() / 2);
    // From "b" to the tab stop, and on into "c": hilite; past the selection
    // and before it: none.
    EXPECT_EQ(scene.At(4 + 40, middle), kHilite);
    EXPECT_EQ(scene.At(4 + 59, middle), kHilite);
    EXPECT_FALSE(scene.HasColor(4 + 100, middle - 3, 4 + 118, middle + 3, kHilite));
    EXPECT_FALSE(scene.HasColor(2, middle - 3, 4 + 3, middle + 3, kHilite));
}

TEST(QVParagraphDrawing, TwoRightToLeftColumns)
{
    Scene scene(200, 30);
    scene.owner.direction = 1;
    scene.owner.tab_stops = { 80 };
    scene.owner.text_width = 180;
    scene.Add("\u05E9\u05DC\u05D5\u05DD\t\u05E2\u05D5\u05DC\u05DD");
    scene.Draw();
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "paragraph-rtl-columns", kText));
}

TEST(QVParagraphDrawing, GridsDrawEachBoundaryOnceAndCellTextWhereTheCaretIs)
{
    Scene scene(200, 70);
    scene.owner.v_grid = true;
    scene.owner.h_grid = true;
    scene.owner.left_margin = 6;
    scene.owner.tab_stops = { 60, 120 };
    scene.Add("a\tb\tc");
    scene.Add("dd\tee\tff");
    scene.Add("g\th\ti");
    scene.Draw();
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "paragraph-grids", kText));

    // Down a column inside the first cell, away from the text: grid rows
    // never come two in a row.
    int rows = 0;
    for (int y = 0; y + 1 < int(scene.height); y++) {
        const bool here = scene.At(50, y) == kBorder;
        const bool below = scene.At(50, y + 1) == kBorder;
        EXPECT_FALSE(here && below) << "at " << y;
        if (here) rows++;
    }
    EXPECT_EQ(rows, 3);

    // The caret of a cell's first character stands where its text starts.
    QVParagraph& second = *scene.First()->GetNextParagraph();
    QVLine* line = second.GetLines();
    const int top = 4 + scene.First()->GetHeight(0) + Top(second);
    const int caret = 4 + second.GetLeftExtent() + int(second.GetIndexX(3, *line));
    int ink = 200;
    for (int x = 4 + 60; x < 4 + 120 && ink == 200; x++)
        for (int y = top + 2; y < top + int(line->GetHeight()) - 2; y++)
            if (scene.At(x, y) != kWhite && scene.At(x, y) != kBorder) {
                ink = x;
                break;
            }
    EXPECT_NEAR(ink, caret, 2);
}

TEST(QVParagraphDrawing, FoundTextOverALineBreakIsBoxedOpenAtTheBreak)
{
    Scene scene(160, 50);
    scene.owner.text_width = 100;
    QVParagraph& paragraph = scene.Add("alpha beta gamma");
    paragraph.Open(scene.owner.font);
    paragraph.Layout(true, false);
    ASSERT_NE(paragraph.GetLines()->GetNextLine(), paragraph.GetLines());
    QVParagraphDrawInfo info;
    info.found_start = 6;
    info.found_end = 16;
    scene.Draw(info);
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "paragraph-found-wrap", kText));

    // The box's right side is missing on the first line, its left side on
    // the second.
    QVLine* first = paragraph.GetLines();
    QVLine* second = first->GetNextLine();
    const int top = 4 + Top(paragraph);
    const int height = int(std::ceil(first->GetHeight()));
    const int start_x = 4 + int(std::floor(first->GetCursorX(6, 1)));
    const int end_x = 4 + int(std::ceil(first->GetCursorX(11, 0)));
    const int mid = top + height / 2;
    EXPECT_EQ(scene.At(start_x, mid), kBlack);
    EXPECT_NE(scene.At(end_x - 1, mid), kBlack);
    const int second_start = 4 + int(std::floor(second->GetCursorX(11, 1)));
    EXPECT_NE(scene.At(second_start, mid + height), kBlack);
}

TEST(QVParagraphDrawing, AnImageRunDrawsItsImageOrElseItsText)
{
    TestImage picture({ 0, 0, 30, 20 });
    Scene scene(120, 40);
    scene.owner.image = &picture;
    QVParagraph& paragraph = scene.Add({ { "a" }, { "XX", 0, false, 0, nullptr, "pic" }, { "b" } });
    paragraph.Open(scene.owner.font);
    // The open run holds its image open, and takes its size.
    EXPECT_EQ(picture.GetOpenCount(), 1);
    QVBlock* run = paragraph.GetBlocks()->GetNextBlock();
    EXPECT_EQ(run->GetWidth(nullptr), 30);
    EXPECT_EQ(run->GetAscent(), 22);
    EXPECT_EQ(run->GetDescent(), 0);
    scene.Draw();
    QVLine* line = paragraph.GetLines();
    const int baseline = 4 + int(std::ceil(line->GetAscent())) - 1;
    const float left = 4 + line->GetCursorX(1, 1);
    ASSERT_EQ(scene.owner.images_drawn.size(), 1u);
    EXPECT_EQ(scene.owner.images_drawn[0].x, int16_t(left + 15));
    EXPECT_EQ(scene.owner.images_drawn[0].y, baseline - 10);
    // Where the image stands, its run's text is not drawn.
    EXPECT_EQ(scene.Inked(int(left) + 1, 4, int(left) + 29, 4 + int(line->GetHeight())), 0);
    paragraph.Close();
    EXPECT_EQ(picture.GetOpenCount(), 0);

    // A missing image leaves the run to its text.
    Scene missing(120, 40);
    QVParagraph& text = missing.Add({ { "a" }, { "XX", 0, false, 0, nullptr, "pic" }, { "b" } });
    missing.Draw();
    EXPECT_TRUE(missing.owner.images_drawn.empty());
    QVLine* text_line = text.GetLines();
    const int x0 = 4 + int(text_line->GetCursorX(1, 1));
    const int x1 = 4 + int(text_line->GetCursorX(3, 0));
    EXPECT_GT(missing.Inked(x0, 4, x1, 4 + int(text_line->GetHeight())), 20);
}

TEST(QVParagraphDrawing, ACompositionIsUnderlinedAndItsClauseTwiceAsThick)
{
    Scene scene(120, 30);
    QVParagraph& paragraph = scene.Add("abcdefgh");
    paragraph.Open(scene.owner.font);
    paragraph.Layout(true, false);
    QVParagraphDrawInfo info;
    info.composition_start = 1;
    info.composition_end = 7;
    info.clause_start = 3;
    info.clause_end = 5;
    scene.Draw(info);
    QVLine* line = paragraph.GetLines();
    const int bottom = 4 + int(std::ceil(line->GetHeight()));
    auto x_of = [&](int32_t index) { return 4 + int(std::round(line->GetCursorX(index, 1))); };
    const uint32_t grey = scene.context->GetGrayColor().red >> 8;
    auto channel = [&](int x, int y) { return scene.At(x, y) & 0xFF; };
    // The range's line one pixel above the line's bottom; the clause's two
    // pixels, black.
    const int in_range = (x_of(1) + x_of(2)) / 2;
    const int in_clause = (x_of(3) + x_of(4)) / 2;
    EXPECT_EQ(channel(in_range, bottom - 2), grey);
    EXPECT_EQ(scene.At(in_range, bottom - 3), kWhite);
    EXPECT_EQ(scene.At(in_clause, bottom - 2), kBlack);
    EXPECT_EQ(scene.At(in_clause, bottom - 3), kBlack);
    // Nothing outside the range.
    const int outside = (x_of(7) + x_of(8)) / 2;
    EXPECT_EQ(scene.At(outside, bottom - 2), kWhite);
}

TEST(QVParagraphDrawing, ASelectionFromTheParagraphBeforeCoversItsGapAndHidesItsLabel)
{
    Scene scene(200, 60);
    scene.Add("before");
    QVParagraph& item = scene.Add("an item");
    item.SetListStyle(kQVListStyleDisc);
    item.SetSpaceAbove(6);
    item.Open(scene.owner.font);
    item.Layout(true, false);
    item.SetSelection(0, 3, true, false);
    scene.Draw();
    const int top = 4 + scene.First()->GetHeight(0);
    QVLine* line = item.GetLines();
    const int text_x = 4 + item.GetLineOffset(*line);
    const int line_top = top + 6;
    const int middle = line_top + int(line->GetHeight() / 2);
    // The space above, across, and the label's place are hilited; the label
    // is drawn in the background colour, so no text colour shows there.
    EXPECT_EQ(scene.At(text_x + 40, top + 2), kHilite);
    EXPECT_EQ(scene.At(8, top + 2), kHilite);
    EXPECT_TRUE(
        scene.HasColor(4, line_top, text_x - 1, line_top + int(line->GetHeight()), kHilite));
    EXPECT_FALSE(
        scene.HasColor(4, line_top, text_x - 1, line_top + int(line->GetHeight()), kBlack));
    EXPECT_EQ(scene.At(text_x - 2, middle), kHilite);
    // The selection stops after "an ".
    const int after = 4 + item.GetLineOffset(*line) + int(line->GetCursorX(3, 1));
    EXPECT_FALSE(scene.HasColor(after + 2, line_top, after + 30, line_top + 3, kHilite));
}
