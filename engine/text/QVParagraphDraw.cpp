// Drawing a paragraph: its boxes and background, each line's selection
// hilite, list labels, the runs segment by segment with their decorations,
// the found box, the composition underline and the borders and grid lines.

#include "QVParagraph.h"

#include "QVLine.h"
#include "QVTextRings.h"

#include "QVContext.h"

#include "QVFont.h"
#include "QVGlobals.h"
#include "QVObject.h"
#include "QVTheme.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr QVChar kTab = 0x09;
constexpr QVChar kVerticalTab = 0x0B;
constexpr QVChar kLineSeparator = 0x2028;
constexpr uint32_t kLookMacintosh = 4;
// A flagged run's mark: red dashes, 3 on and 2 off, 2 pixels wide.
constexpr uint16_t kFlaggedRed = 0xFF00;
constexpr uint8_t kFlaggedDashes[] = { 3, 2 };
constexpr uint16_t kFlaggedWidth = 2;

// The clamp comes before the cast because converting a float outside the 16-bit range is
// undefined. The cast drops the fraction towards zero.
int16_t Clamp16(float value)
{
    return int16_t(std::clamp(value, -32768.0f, 32767.0f));
}

// A negative size becomes 0, so a rectangle whose edges are reversed turns out empty.
uint16_t ClampSize(float value)
{
    return uint16_t(std::clamp(value, 0.0f, 65535.0f));
}

// Both edges are rounded first and the size is taken between them, so two bands that share a float
// edge meet without a gap. Left 10.7 and right 20.2 give x 10 and width 10.
QVRectangle Band(float left, float top, float right, float bottom)
{
    const int16_t x = Clamp16(left);
    const int16_t y = Clamp16(top);
    return { x, y, ClampSize(float(Clamp16(right)) - x), ClampSize(float(Clamp16(bottom)) - y) };
}

// Multiplying by 257 spreads 8 bits over 16, so 0xFF becomes 0xFFFF and 0x80 becomes 0x8080. The
// top byte of the pixel is ignored.
QVColor ColorOfPixel(uint32_t pixel)
{
    QVColor color {};
    color.red = uint16_t(((pixel >> 16) & 0xFF) * 257);
    color.green = uint16_t(((pixel >> 8) & 0xFF) * 257);
    color.blue = uint16_t((pixel & 0xFF) * 257);
    return color;
}

QVColor ColorOfBlock(const QVBlockColor& block)
{
    QVColor color {};
    color.red = block.red;
    color.green = block.green;
    color.blue = block.blue;
    return color;
}

// Here end is the offset just past the last unit, so the unit tested is at end - 1. The test for
// end > 0 comes first to keep that index from going below zero.
bool EndsWith(QVStringRef text, int32_t end, QVChar unit)
{
    return end > 0 && QVStringGetCharAtIndex(text, uint32_t(end - 1)) == unit;
}

bool IsBoxed(uint16_t style, uint16_t kind)
{
    return (style & kind) != 0;
}

// The lines form a ring, so the walk ends on coming back to the head, not at null. The next line
// is read after the action, which therefore must not free or unlink the line it is given.
template<typename Action> void EachLine(QVLine* head, Action action)
{
    if (head == nullptr) return;
    QVLine* line = head;
    do {
        action(*line);
        line = line->GetNextLine();
    } while (line != head);
}

// The test follows the action so that the last segment is visited too. The line must have at least
// one segment.
template<typename Action> void EachSegment(QVLine& line, Action action)
{
    for (QVSegment* segment = line.GetFirstSegment();; segment = segment->GetNextSegment()) {
        action(*segment);
        if (segment == line.GetLastSegment()) break;
    }
}

// The segment's blocks in display order.
template<typename Action> void EachBlockShown(QVSegment& segment, Action action)
{
    // The blocks are linked in text order, so they are counted first and then looked up by visual
    // index. Blocks with the indices 2, 0 and 1 are visited second, third, first. A position that
    // no block holds is passed over.
    uint16_t count = 0;
    for (QVBlock* block = segment.GetFirstBlock();; block = block->GetNextBlock()) {
        count++;
        if (block == segment.GetLastBlock()) break;
    }
    for (uint16_t position = 0; position < count; position++)
        for (QVBlock* block = segment.GetFirstBlock();; block = block->GetNextBlock()) {
            if (block->GetVisualIndex() == position) {
                action(*block);
                break;
            }
            if (block == segment.GetLastBlock()) break;
        }
}

} // namespace

// Blocks.

uint16_t QVBlock::GetDrawStyle(uint16_t default_style) const
{
    // GetOwnTextStyle gets the default as its starting value, and whatever it leaves in style is
    // the answer.
    uint16_t style = default_style;
    GetOwnTextStyle(style);
    return style;
}

// The run's own colour comes before the link colours, and a hilited link before a visited one. On
// false r_color is untouched and the caller uses the paragraph's text colour.
bool QVBlock::GetDrawColor(const QVBlockDrawing& drawing, QVColor& r_color) const
{
    if (const QVBlockColor* color = GetTextColor()) {
        r_color = ColorOfBlock(*color);
        return true;
    }
    if ((GetDrawStyle(drawing.default_style) & kQVTextStyleLink) == 0) return false;
    QVParagraphLinkColor which = QVParagraphLinkColor::Normal;
    if (HasFlag(kQVBlockFlagLinkHilited))
        which = QVParagraphLinkColor::Hilited;
    else if (HasFlag(kQVBlockFlagVisited))
        which = QVParagraphLinkColor::Visited;
    r_color = drawing.owner->GetLinkColor(which);
    return true;
}

// A run with its own or a link colour keeps it while selected. Otherwise the colour depends on the
// look and the owner's hilite settings. The foreground is left changed, so Draw sets the normal
// text colour again for the parts that follow.
void QVBlock::SetHiliteColor(const QVBlockDrawing& drawing)
{
    QVColor color {};
    if (GetDrawColor(drawing, color)) {
        drawing.context->SetForeground(color);
        return;
    }
    const bool macintosh = g_properties.look_and_feel == kLookMacintosh;
    if (macintosh && !drawing.owner->HasSelectedTextFlag() && drawing.owner->HiliteIsForeground())
        drawing.owner->SetDrawColor(*drawing.context, kQVParagraphColorBackground);
    else
        drawing.owner->SetDrawColor(*drawing.context,
            macintosh ? kQVParagraphColorSelectedText : kQVParagraphColorSelectedBackground);
}

// Draws one stretch of the run in the foreground the caller has set, together with its underline
// and strikeout. Offsets count from the start of the whole text, not of the block. Under vGrid the
// boxes are drawn here as well, inside the cell's clip; otherwise Draw adds them afterwards.
void QVBlock::DrawText(const QVBlockDrawing& drawing, float x, int16_t segment_left,
    int16_t segment_right, int16_t baseline, int32_t start, int32_t length, uint16_t style)
{
    QVContext& context = *drawing.context;
    QVStringRef text = GetText();
    // A closing line break, then a closing tab, are not drawn.
    int32_t end = start + length;
    // The order matters. A run ending in a tab and then a line break loses both, while one ending
    // in a line break and then a tab would lose only the tab.
    if (EndsWith(text, end, kVerticalTab) || EndsWith(text, end, kLineSeparator)) end -= 1;
    if (EndsWith(text, end, kTab)) end -= 1;
    // Leaving here is balanced because the clip state has not been saved yet.
    if (end <= start) return;
    // Only a printer passes its context to the measuring; other contexts pass null.
    const float width = MeasureRange(
        context.GetType() == kQVContextTypePrinter ? &context : nullptr, start, end - start);
    if (drawing.grid) {
        // A cell's text stays inside its column less the cell padding.
        const int32_t padding = m_segment != nullptr ? m_segment->GetCellPadding() : 0;
        // This Save is undone by the Restore at the end of the method under the same grid test. A
        // return added between them would leave the cell's clip in force.
        context.Save();
        context.ClipToRect(Band(float(segment_left + padding), drawing.line_top,
            float(segment_right - padding), float(drawing.line_top + drawing.line_height)));
    }
    const bool background = HasFlag(kQVBlockFlagBackgroundColor);
    // An odd level means right to left, as in the Unicode bidirectional algorithm. The filled
    // backdrop uses the background colour that Draw set beforehand.
    context.DrawTextWithFont(x, baseline, text, uint32_t(start), uint32_t(end - start), m_font,
        background ? QVTextBackdrop::kFilled : QVTextBackdrop::kNone, QVTextBreaking::kInPieces,
        (m_level & 1) != 0 ? QVTextDirection::kRightToLeft : QVTextDirection::kLeftToRight);

    const float ascent = QVFontGetAscent(m_font);
    const float descent = QVFontGetDescent(m_font);
    // The decorations grow with the font: an ascent of 12 gives 1 pixel and one of 20 gives 2. The
    // underline starts one thickness below the baseline.
    const float thickness = std::ceil(ascent / 16);
    const bool link = (style & kQVTextStyleLink) != 0;
    if ((style & kQVTextStyleUnderline) != 0 || (link && drawing.owner->GetUnderlineLinks()))
        context.FillRect(Band(x, baseline + thickness, x + width, baseline + 2 * thickness),
            QVShapeInset::kOnEdge);
    if ((style & kQVTextStyleStrikeout) != 0) {
        // Half the average character width above the baseline stands in for the middle of the
        // letters, and the line is centred on that height.
        const float top = baseline - QVFontGetAverageWidth(m_font) / 2 - thickness / 2;
        context.FillRect(Band(x, top, x + width, top + thickness), QVShapeInset::kOnEdge);
    }
    if (drawing.grid) {
        if (IsBoxed(style, kQVTextStyleBox)) {
            drawing.owner->SetDrawColor(context, kQVParagraphColorBorder);
            context.DrawRect(
                Band(x - 1, baseline - ascent, x + width + 2, baseline - ascent + ascent + descent),
                QVShapeInset::kInside);
        } else if (IsBoxed(style, kQVTextStyleThreeDBox)) {
            drawing.owner->DrawThreeDBorder(context,
                Band(x - 1, baseline - ascent, x + width + 1, baseline + descent), 1, false);
        }
        context.Restore();
    }
}

// Draws one run in a fixed order: image or text, then the box, then the link rectangle. x is the
// run's left edge on the context, and box_edges tells which sides of a box this run closes itself.
void QVBlock::Draw(const QVBlockDrawing& drawing, float x, int16_t segment_left,
    int16_t segment_right, int16_t baseline, uint8_t box_edges)
{
    QVContext& context = *drawing.context;
    QVParagraphOwner& owner = *drawing.owner;
    // 1. The shift moves the baseline down.
    baseline = int16_t(baseline + GetShift());
    // 2. A found image draws centred on the run instead of its text.
    if (m_atts != nullptr && m_atts->image != nullptr) {
        // The image stands on the baseline, and its top left corner is kept in the attributes. At
        // x 100 and baseline 50 a 20 by 10 image is stored at 100, 40 and drawn around 110, 45.
        // This comes before the empty-run test, so a run of size 0 still shows its image.
        const QVRectangle rect = m_atts->image->GetRect();
        m_atts->image_x = Clamp16(x);
        m_atts->image_y = int16_t(baseline - rect.height);
        owner.DrawImageCentered(context, m_atts->image, Clamp16(x + float(rect.width) / 2),
            int16_t(baseline - rect.height / 2));
        return;
    }
    if (m_size == 0) return;
    // 3, 4. The colours.
    const uint16_t style = GetDrawStyle(drawing.default_style);
    QVColor color {};
    const bool own_color = GetDrawColor(drawing, color);
    // The colour is set again for each unselected part, since the selected part in between changes
    // the foreground.
    auto set_text_color = [&]() {
        if (own_color)
            context.SetForeground(color);
        else
            owner.SetDrawColor(context, kQVParagraphColorText);
    };
    if (const QVBlockColor* background = GetBackgroundColor())
        context.SetBackground(ColorOfBlock(*background));
    set_text_color();

    const float width = GetWidth(context.GetType() == kQVContextTypePrinter ? &context : nullptr);
    // 6. A selection inside the run: the parts before and after it in the
    // normal colours, the selected part in the selected-text colour, each
    // clipped to its own stretch.
    const int32_t from = std::max(drawing.selection_start, m_index);
    const int32_t to = std::min(drawing.selection_end, GetEnd());
    // GetCursorX counts from the segment's content, as DrawSelection also uses it, so the run's
    // own origin is taken off x first.
    const float origin = x - m_origin;
    if (drawing.selection_start != drawing.selection_end && from < to) {
        const float a = origin + GetCursorX(from);
        const float b = origin + GetCursorX(to);
        // In a right-to-left run the later offset lies further left, so the two positions are put
        // in order before they are used as clip edges.
        const float low = std::min(a, b);
        const float high = std::max(a, b);
        const float top = drawing.line_top;
        const float bottom = float(drawing.line_top + drawing.line_height);
        // With x 10, width 50 and a selection from 20 to 35, the parts are 9 to 20, 20 to 35 and
        // 35 to 61. The extra pixel at each end leaves room for marks just outside the run.
        struct Part {
            float left;
            float right;
            bool selected;
        } parts[] = { { x - 1, low, false }, { low, high, true }, { high, x + width + 1, false } };
        for (const Part& part : parts) {
            if (part.right <= part.left) continue;
            context.Save();
            // The clip is rounded outwards so that a fractional edge does not cut off part of a
            // pixel.
            context.ClipToRect(Band(std::floor(part.left), top, std::ceil(part.right), bottom));
            if (part.selected)
                SetHiliteColor(drawing);
            else
                set_text_color();
            // The whole run is drawn for each part and the clip picks the stretch, so the letters
            // stay in the same place whatever is selected.
            DrawText(drawing, x, segment_left, segment_right, baseline, m_index, m_size, style);
            context.Restore();
        }
        set_text_color();
    } else {
        DrawText(drawing, x, segment_left, segment_right, baseline, m_index, m_size, style);
    }

    // 7. Boxes outside vGrid: an edge left out runs on into the neighbour's
    // box, so that neighbouring boxed runs share one.
    const float ascent = QVFontGetAscent(m_font);
    const float descent = QVFontGetDescent(m_font);
    if (!drawing.grid && IsBoxed(style, kQVTextStyleBox)) {
        owner.SetDrawColor(context, kQVParagraphColorBorder);
        // A side without an edge starts or stops exactly at the run, so the top and bottom lines
        // meet those of the neighbour. With both edges the box is one pixel wider on each side.
        const float left = (box_edges & kQVBlockBoxLeftEdge) != 0 ? x - 1 : x;
        const float right = (box_edges & kQVBlockBoxRightEdge) != 0 ? x + width + 1 : x + width;
        const float top = baseline - ascent;
        const float bottom = baseline + descent;
        context.FillRect(Band(left, top, right, top + 1), QVShapeInset::kOnEdge);
        context.FillRect(Band(left, bottom - 1, right, bottom), QVShapeInset::kOnEdge);
        if ((box_edges & kQVBlockBoxLeftEdge) != 0)
            context.FillRect(Band(left, top, left + 1, bottom), QVShapeInset::kOnEdge);
        if ((box_edges & kQVBlockBoxRightEdge) != 0)
            context.FillRect(Band(right - 1, top, right, bottom), QVShapeInset::kOnEdge);
    } else if (!drawing.grid && IsBoxed(style, kQVTextStyleThreeDBox)) {
        owner.DrawThreeDBorder(
            context, Band(x - 1, baseline - ascent, x + width + 1, baseline + descent), 1, false);
    }

    // 8. Colours back; a link registers its rectangle.
    if (own_color || IsBoxed(style, kQVTextStyleBox))
        owner.SetDrawColor(context, kQVParagraphColorForeground);
    // The flag must be set only on a block that has attributes, because m_atts is read here
    // without a test for null.
    if (HasFlag(kQVBlockFlagLinkText))
        context.DrawLink(
            m_atts->link_text, Band(x - 1, baseline - ascent, x + width + 2, baseline + descent));
}

// Segments and lines.

void QVSegment::Draw(const QVBlockDrawing& drawing, int16_t x, int16_t baseline)
{
    QVContext& context = *drawing.context;
    // Text starts where the caret and hit tests put it: the content's left,
    // which under vGrid keeps the cell padding.
    const float content = float(x) + GetContentLeft();
    const int16_t column_left = int16_t(x + m_left);
    const int16_t column_right = int16_t(x + m_right);
    // The masked bits themselves are returned, so comparing two results tells a plain box from a
    // 3-D one, and the two kinds do not join.
    auto boxing = [&](const QVBlock& block) {
        return block.GetDrawStyle(drawing.default_style)
            & (kQVTextStyleBox | kQVTextStyleThreeDBox);
    };
    float flagged_from = 0;
    float flagged_to = 0;
    bool flagged = false;
    // Does nothing while no stretch is open, so it can be called after every unflagged run and
    // once more at the end. The line attributes are read first and put back afterwards.
    auto draw_flagged = [&]() {
        if (!flagged) return;
        flagged = false;
        uint16_t width = 0;
        uint16_t style = 0;
        uint16_t cap = 0;
        uint16_t join = 0;
        context.GetLineAttributes(width, style, cap, join);
        QVColor red {};
        red.red = kFlaggedRed;
        context.SetForeground(red);
        context.SetQuality(kQVDrawQualityAntialiased);
        context.SetLineAttributes(kFlaggedWidth, kQVLineStyleDashed, kQVLineCapButt, join);
        context.SetDashes(0, kFlaggedDashes, 2);
        const int16_t y = int16_t(baseline + 1);
        context.DrawLine(Clamp16(std::floor(flagged_from)), y, Clamp16(std::ceil(flagged_to)), y);
        context.SetLineAttributes(width, style, cap, join);
        context.SetQuality(kQVDrawQualityNormal);
        drawing.owner->SetDrawColor(context, kQVParagraphColorForeground);
    };
    for (QVBlock* block = m_firstBlock;; block = block->GetNextBlock()) {
        const float at = content + block->GetOrigin();
        uint8_t edges = kQVBlockBoxLeftEdge | kQVBlockBoxRightEdge;
        const uint16_t boxed = boxing(*block);
        if (boxed != 0) {
            // The first and last blocks are tested before their neighbours are read, so joining
            // boxes stays within the segment.
            if (block != m_firstBlock && boxing(*block->GetPrevBlock()) == boxed)
                edges &= uint8_t(~kQVBlockBoxLeftEdge);
            if (block != m_lastBlock && boxing(*block->GetNextBlock()) == boxed)
                edges &= uint8_t(~kQVBlockBoxRightEdge);
        }
        block->Draw(drawing, at, column_left, column_right, baseline, edges);
        if (block->HasFlag(kQVBlockFlagFlagged) && block->GetSize() != 0) {
            const float width = block->GetWidth(nullptr);
            if (!flagged) {
                flagged = true;
                flagged_from = at;
                flagged_to = at + width;
            } else {
                // Text order can differ from display order, so a later block may lie to the left;
                // the stretch grows in both directions.
                flagged_from = std::min(flagged_from, at);
                flagged_to = std::max(flagged_to, at + width);
            }
        } else if (block->GetSize() != 0) {
            draw_flagged();
        }
        if (block == m_lastBlock) break;
    }
    // Closes a stretch that reaches the segment's last block.
    draw_flagged();
}

void QVLine::Draw(const QVBlockDrawing& drawing, int16_t x, int16_t baseline)
{
    // The segments share one x, because each adds its own content offset and column edges.
    EachSegment(*this, [&](QVSegment& segment) { segment.Draw(drawing, x, baseline); });
}

// The paragraph.

void QVParagraph::GetBoxes(int16_t x, int16_t y, int32_t text_width, int32_t fixed_line_height,
    bool is_first, bool is_last, QVRectangle& r_content, QVRectangle& r_outer) const
{
    const int32_t formatted = GetFormattedWidth();
    const int32_t left = GetLeftExtent();
    const int32_t right = GetRightExtent();
    const int32_t border = GetBorderWidth();
    const int32_t padding = GetPadding();
    const int32_t top_border = GetTopBorder(is_first);
    const int32_t bottom_border = GetBottomBorder(is_last);
    int32_t lines = 0;
    EachLine(m_lines, [&](QVLine& line) {
        // Each height is rounded up on its own, as Draw does when it steps from line to line, so
        // the box ends where the last line ends.
        lines += fixed_line_height != 0 ? fixed_line_height : int32_t(std::ceil(line.GetHeight()));
    });
    int32_t content_x = x + left;
    int32_t content_width = std::max(text_width, formatted) - left - right;
    const int32_t content_y = y + GetSpaceAbove() + padding + top_border;
    // Lines wider than the text width spill over according to the alignment. With 300 formatted in
    // 200, centred text moves left by 50 and right-aligned text by 100; the other alignments spill
    // to the right.
    if (formatted > text_width) {
        const uint8_t align = GetEffectiveTextAlign();
        if (align == 1) content_x -= (formatted - text_width) / 2;
        if (align == 2) content_x -= formatted - text_width;
    }
    uint16_t count = 0;
    const uint16_t* stops = GetEffectiveTabStops(count);
    // Two equal last stops close the grid, so the content is as wide as the columns and not as the
    // text area: stops 100, 200, 200 give a width of 199.
    if (GetEffectiveVGrid() && count >= 2 && stops[count - 1] == stops[count - 2]) {
        content_width = stops[count - 1] - 1;
        if (m_lines != nullptr) content_x += GetLineOffset(*m_lines);
    }
    // The extents can exceed the width, and a negative number would become a huge unsigned one in
    // the rectangle.
    content_width = std::max(content_width, 0);
    r_content = { int16_t(content_x), int16_t(content_y), uint16_t(content_width),
        uint16_t(std::max(lines, 0)) };
    // With a border of 1 on all sides, padding 4 and content at 20, 20 that is 100 wide, the outer
    // box starts at 15, 15 and is 110 wide.
    r_outer = { int16_t(content_x - border - padding), int16_t(content_y - padding - top_border),
        uint16_t(content_width + 2 * (border + padding)),
        uint16_t(lines + 2 * padding + top_border + bottom_border) };
}

// Works from back to front: background, then for each line the hilite, label, text and marks, and
// finally the borders. info.y is the paragraph's top, including the space above it. On leaving,
// the foreground is the owner's foreground colour.
void QVParagraph::Draw(QVContext& context, const QVParagraphDrawInfo& info)
{
    if (m_lines == nullptr || IsHidden()) return;
    QVParagraphOwner& owner = *m_owner;
    // The paragraphs form a ring, so the last one is the one whose next is info.first. A null
    // first means the paragraph is drawn alone and counts as both first and last.
    const bool is_first = info.first == nullptr || info.first == this;
    const bool is_last = info.first == nullptr || GetNextParagraph() == info.first;
    const QVRectangle clip = context.GetClipBounds();
    context.Save();

    // 2. The hilite spans the text width, or the whole field of a list.
    int32_t hilite_x = info.x;
    int32_t hilite_width = std::max(info.text_width, GetFormattedWidth());
    if (owner.HasListBehavior()) {
        // With a border of 2 and margins of 5, x moves left by 5 and the width grows by 10, so the
        // hilite reaches over both margins.
        hilite_x += owner.GetBorderWidth() - owner.GetLeftMargin() - 2;
        hilite_width
            += owner.GetLeftMargin() + owner.GetRightMargin() - 2 * owner.GetBorderWidth() + 4;
    }

    // 3, 4. The boxes, and the own background.
    QVRectangle content {};
    QVRectangle outer {};
    const int32_t fixed_height
        = info.fixed_ascent != 0 ? info.fixed_ascent + info.fixed_descent : 0;
    GetBoxes(info.x, info.y, info.text_width, fixed_height, is_first, is_last, content, outer);
    const int32_t cell = GetCellPadding();
    const int32_t padding = GetPadding();
    // The background covers the padding but not the border, and its sides use the cell padding.
    // DrawBorders later fills between this rectangle and the outer one.
    const QVRectangle background = Band(float(content.x - cell), float(content.y - padding),
        float(content.x + content.width + cell), float(content.y + content.height + padding));
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrBackgroundColor)) {
        context.SetForeground(ColorOfPixel(m_attrs->background_color));
        context.FillRect(background, QVShapeInset::kOnEdge);
        owner.SetDrawColor(context, kQVParagraphColorForeground);
    }

    // 5. The lines from the content's top down.
    int32_t selection_start = 0;
    int32_t selection_end = 0;
    GetSelection(selection_start, selection_end);
    const bool selected = HasSelection();
    // The owner's default style is looked up once here and passed down, so the blocks need not ask
    // for it. The name and size are required by the call but not used.
    uint16_t default_style = 0;
    {
        QVNameRef name = nullptr;
        uint16_t size = 0;
        owner.GetEffectiveFontAttrs(name, size, default_style);
    }
    // The two zeros are the line's top and height, filled in for each line below. With no
    // selection both ends are 0, which the blocks read as nothing selected.
    QVBlockDrawing drawing { &context, &owner, 0, 0, selected ? selection_start : 0,
        selected ? selection_end : 0, default_style, GetEffectiveVGrid() };
    int32_t top = content.y;
    EachLine(m_lines, [&](QVLine& line) {
        const float ascent = info.fixed_ascent != 0 ? float(info.fixed_ascent) : line.GetAscent();
        const float descent
            = info.fixed_ascent != 0 ? float(info.fixed_descent) : line.GetDescent();
        const float leading = info.fixed_ascent != 0 ? 0 : line.GetLeading();
        const int32_t height = int32_t(std::ceil(ascent + descent + leading));
        // Lines outside the clip are not drawn, but top still moves on by their height, so the
        // lines after them keep their place.
        if (top < clip.y + int32_t(clip.height) && top + height > clip.y) {
            const int16_t x = int16_t(content.x + GetLineOffset(line));
            drawing.line_top = int16_t(top);
            drawing.line_height = int16_t(height);
            // The hilite comes before the text, since its filled bands would otherwise cover the
            // letters.
            if (selected)
                DrawSelection(context, line, x, int16_t(top), int16_t(height), int16_t(hilite_x),
                    hilite_width, is_first, is_last);
            // With top 100 and ascent 11.2 the baseline is 111: the sum is rounded up to 112, then
            // 1 is taken off.
            const int16_t baseline = int16_t(std::ceil(float(top) + ascent) - 1);
            // Only the first line carries the label, and it shares that line's baseline.
            if (&line == m_lines) DrawListLabel(context, x, baseline, info);
            line.Draw(drawing, x, baseline);
            if (info.found_start != kQVParagraphNoIndex)
                DrawFoundBox(context, line, x, int16_t(top), int16_t(height), info.found_start,
                    info.found_end);
            if (info.composition_start != kQVParagraphNoIndex)
                DrawComposition(context, line, x, int16_t(top), int16_t(height),
                    info.composition_start, info.composition_end, info.clause_start,
                    info.clause_end);
        }
        top += height;
    });
    context.Restore();

    // 7. Borders and grid lines.
    if (!(outer == background) || GetEffectiveHGrid() || GetEffectiveVGrid())
        DrawBorders(context, info, outer, background);
    owner.SetDrawColor(context, kQVParagraphColorForeground);
}

void QVParagraph::DrawListLabel(
    QVContext& context, int16_t x, int16_t baseline, const QVParagraphDrawInfo& info)
{
    const uint8_t style = GetEffectiveListStyle();
    if (style == kQVListStyleNone || style == kQVListStyleSkip) return;
    QVFont* font = m_owner->GetOwnerFont();
    if (font == nullptr) return;
    QVStringRef label = nullptr;
    // This relies on the order of the styles: none has already returned, so disc, circle and
    // square are the values left up to kQVListStyleSquare.
    if (style <= kQVListStyleSquare) {
        const QVChar bullet = QVChar(QVListBulletChar(style, true));
        if (!QVStringCreateWithChars(&bullet, 1, &label)) return;
    } else {
        char buffer[kQVListLabelSize];
        // A paragraph drawn alone is passed as its own first.
        const uint32_t length = GetListLabel(info.first != nullptr ? info.first : this, buffer);
        if (!QVStringCreateWithNativeChars(buffer, length, &label)) return;
    }
    // A label wholly selected with its paragraph is drawn out of sight.
    bool hidden = (m_state & kQVParagraphStateSelectedFromBefore) != 0 && info.first != nullptr
        && info.first != this;
    // In this look the hilite may leave text readable, so the label is hidden only under the same
    // owner settings that SetHiliteColor looks at.
    if (hidden && g_properties.look_and_feel == kLookMacintosh)
        hidden = m_owner->HasSelectedTextFlag() || m_owner->HiliteIsForeground();
    m_owner->SetDrawColor(context, hidden ? kQVParagraphColorBackground : kQVParagraphColorText);
    // The label starts in the hanging indent, to the left of the line's text.
    context.DrawText(float(x - GetHangingIndent()), baseline, label, font, QVTextBackdrop::kNone,
        QVTextBreaking::kInPieces, QVTextDirection::kLeftToRight);
    QVValueRelease(label);
    m_owner->SetDrawColor(context, kQVParagraphColorForeground);
}

// Fills the hilite of one line, from the selected blocks out to the edges. A selection that goes
// on from the paragraph before or into the one after also covers the space between them, so that
// the bands join up.
void QVParagraph::DrawSelection(QVContext& context, QVLine& line, int16_t x, int16_t y,
    int16_t height, int16_t hilite_x, int32_t hilite_width, bool is_first, bool is_last)
{
    int32_t start = 0;
    int32_t end = 0;
    GetSelection(start, end);
    int32_t line_start = 0;
    int32_t line_length = 0;
    line.GetRange(line_start, line_length);
    const int32_t line_end = line_start + line_length;
    const bool first = &line == m_lines;
    const bool last = line.GetNextLine() == m_lines;
    const bool from_before = (m_state & kQVParagraphStateSelectedFromBefore) != 0;
    const bool to_after = (m_state & kQVParagraphStateSelectedToAfter) != 0;
    // Both ranges exclude their end, so a selection that stops where the line starts does not meet
    // it. The next test still lets through a first or last line whose neighbour paragraph carries
    // the selection on.
    const bool meets = start < line_end && end > line_start;
    if (!meets && !(from_before && first) && !(to_after && last)) return;

    m_owner->SetDrawColor(context, kQVParagraphColorHilite);
    // 2. The band: the line, with the own padding on the first and last.
    float band_top = y;
    float band_bottom = float(y + height);
    const int32_t padding = GetPadding();
    if (first) band_top -= float(padding);
    if (last) band_bottom += float(padding);
    // The margin on a side is filled only when the selection reaches past the line on that side. A
    // selection within one line stays between its own blocks.
    const bool before_line = start < line_start || (first && from_before);
    const bool after_line = end > line_end || (last && to_after);
    QVRectangle last_rect {};
    // The arguments go left, right, top, bottom, unlike those of Band. Each band that is not empty
    // replaces last_rect, so the order of the calls decides which one gets the 3-D border.
    auto fill = [&](float left, float right, float top, float bottom) {
        if (right <= left || bottom <= top) return;
        last_rect = Band(left, top, right, bottom);
        context.FillRect(last_rect, QVShapeInset::kOnEdge);
    };
    // Covers the space above, the padding and the top border. The first paragraph of the ring has
    // none before it, so it gets this band only in a list.
    if (first && from_before && (m_owner->HasListBehavior() || !is_first)) {
        const float extent_top
            = float(y) - float(GetSpaceAbove() + padding + GetTopBorder(is_first));
        float top = extent_top;
        // One pixel is left free for the grid line that stands in for a missing border.
        if (GetEffectiveHGrid() && GetTopBorder(is_first) == 0) top += 1;
        fill(float(hilite_x), float(hilite_x + hilite_width), top, band_top);
    }
    // This comes after the band above, which has to end at the old band_top. Moving it up would
    // shift that band's lower edge.
    if (GetEffectiveHGrid() && GetTopBorder(is_first) == 0 && first) band_top += 1;

    // 3. Each block's selected part; the offset past a segment's closing
    // tab is its column's right, so a selected tab fills the column.
    EachSegment(line, [&](QVSegment& segment) {
        const float content = float(x) + segment.GetContentLeft();
        EachBlockShown(segment, [&](QVBlock& block) {
            const int32_t from = std::max(start, block.GetIndex());
            const int32_t to = std::min(end, block.GetEnd());
            if (from >= to) return;
            // In right-to-left text a is the larger of the two, so the fill puts them in order.
            // Without that, the band would be dropped as empty.
            const float a = content + block.GetCursorX(from);
            const float b = content + block.GetCursorX(to);
            fill(std::min(a, b), std::max(a, b), band_top, band_bottom);
        });
    });
    // 4. Beside the content, and below the last line.
    if (before_line)
        fill(float(hilite_x), float(x) + line.GetFirstSegment()->GetContentLeft(), band_top,
            band_bottom);
    if (after_line)
        fill(float(x) + line.GetLastSegment()->GetContentRight(), float(hilite_x + hilite_width),
            band_top, band_bottom);
    // The bands of this paragraph and the next one meet here, since the next one fills its own
    // space above.
    if (last && to_after)
        fill(float(hilite_x), float(hilite_x + hilite_width), band_bottom,
            band_bottom + float(GetSpaceBelow() + GetBottomBorder(is_last)));
    // 5. The foreground again; a 3-D hilite borders the last rectangle.
    m_owner->SetDrawColor(context, kQVParagraphColorForeground);
    if (m_owner->GetThreeDHilite() && !last_rect.IsEmpty())
        m_owner->DrawThreeDBorder(context, last_rect, uint16_t(m_owner->GetBorderWidth()), true);
}

void QVParagraph::DrawFoundBox(QVContext& context, QVLine& line, int16_t x, int16_t y,
    int16_t height, int32_t start, int32_t end)
{
    int32_t line_start = 0;
    int32_t line_length = 0;
    line.GetRange(line_start, line_length);
    const int32_t line_end = line_start + line_length;
    // Lines outside the range are skipped. An empty range at the very end of the line is let past
    // this first test.
    if (start >= line_end && !(start == end && start == line_end)) return;
    if (end <= line_start) return;
    // A match over several lines has its sides only where it begins and ends. For 5 to 25 on lines
    // of ten units, the first line gets the left side, the third the right side, and the second
    // just top and bottom.
    const bool opens = start >= line_start;
    const bool closes = end <= line_end;
    const float left = float(x) + line.GetCursorX(std::max(start, line_start), 1);
    const float right = float(x) + line.GetCursorX(std::min(end, line_end), 0);
    const float low = std::min(left, right);
    const float high = std::max(left, right);
    m_owner->SetDrawColor(context, kQVParagraphColorForeground);
    const float top = y;
    const float bottom = float(y + height);
    context.FillRect(Band(low, top, high, top + 1), QVShapeInset::kOnEdge);
    context.FillRect(Band(low, bottom - 1, high, bottom), QVShapeInset::kOnEdge);
    if (opens) context.FillRect(Band(low, top, low + 1, bottom), QVShapeInset::kOnEdge);
    if (closes) context.FillRect(Band(high - 1, top, high, bottom), QVShapeInset::kOnEdge);
}

void QVParagraph::DrawComposition(QVContext& context, QVLine& line, int16_t x, int16_t y,
    int16_t height, int32_t start, int32_t end, int32_t clause_start, int32_t clause_end)
{
    int32_t line_start = 0;
    int32_t line_length = 0;
    line.GetRange(line_start, line_length);
    const int32_t line_end = line_start + line_length;
    const float bottom = float(y + height - 1);
    // Cuts the range to this line and measures the thickness upwards from one pixel above the
    // line's end. For y 100 and height 16, thickness 1 covers 114 to 115 and thickness 2 covers
    // 113 to 115.
    auto underline = [&](int32_t from, int32_t to, float thickness) {
        from = std::max(from, line_start);
        to = std::min(to, line_end);
        if (from >= to) return;
        const float a = float(x) + line.GetCursorX(from, 1);
        const float b = float(x) + line.GetCursorX(to, 0);
        context.FillRect(Band(std::min(a, b), bottom - thickness, std::max(a, b), bottom),
            QVShapeInset::kOnEdge);
    };
    // The grey line under the whole composition goes first, so the thicker black one of the
    // current clause covers it.
    context.SetForeground(context.GetGrayColor());
    underline(start, end, 1);
    context.SetForeground(context.GetBlackColor());
    if (clause_start != clause_end && clause_start != kQVParagraphNoIndex)
        underline(clause_start, clause_end, 2);
    else if (QVThemeDrawingId() == kQVThemeIdSeven)
        // That theme's composition has no grey underline: without a
        // converted clause the whole range is drawn black.
        underline(start, end, 1);
    m_owner->SetDrawColor(context, kQVParagraphColorForeground);
}

// Fills the frame between the outer box and the background, side by side, and adds grid lines
// where the grid has no border to use. Neighbours can share a line, so the top and bottom edges
// depend on the paragraphs around this one.
void QVParagraph::DrawBorders(QVContext& context, const QVParagraphDrawInfo& info,
    const QVRectangle& outer, const QVRectangle& background)
{
    QVParagraphOwner& owner = *m_owner;
    const bool is_first = info.first == nullptr || info.first == this;
    const bool is_last = info.first == nullptr || GetNextParagraph() == info.first;
    // The paragraph's own border colour goes before the owner's, and it colours the grid lines as
    // well.
    auto set_border = [&]() {
        if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrBorderColor))
            context.SetForeground(ColorOfPixel(m_attrs->border_color));
        else
            owner.SetDrawColor(context, kQVParagraphColorBorder);
    };
    set_border();
    const bool grid = GetEffectiveHGrid();
    // Tells a grid set on this paragraph from one inherited from the owner; the two draw their
    // horizontal lines differently.
    const bool own_grid = m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrHGrid);
    const int32_t border = GetBorderWidth();
    const float outer_left = outer.x;
    const float outer_right = float(outer.x + int32_t(outer.width));
    const float outer_top = outer.y;
    const float outer_bottom = float(outer.y + int32_t(outer.height));
    const float inner_top = background.y;
    const float inner_bottom = float(background.y + int32_t(background.height));
    // Here the order is left, top, right, bottom, as for Band. Empty stretches are dropped, so a
    // border of 0 needs no test of its own.
    auto fill = [&](float left, float top, float right, float bottom) {
        if (right > left && bottom > top)
            context.FillRect(Band(left, top, right, bottom), QVShapeInset::kOnEdge);
    };
    // The top edge.
    if (own_grid || !owner.GetHGrid() || border != 0) {
        if (grid && !is_first && SharesTopLine()) {
            QVRectangle previous_content {};
            QVRectangle previous_outer {};
            // Only the left edge and width of the previous box are used, so it is measured at this
            // paragraph's position and with no fixed line height. The shared line then spans the
            // wider of the two boxes.
            GetPrevParagraph()->GetBoxes(
                info.x, info.y, info.text_width, 0, false, false, previous_content, previous_outer);
            const float left = std::min(outer_left, float(previous_outer.x));
            const float right
                = std::max(outer_right, float(previous_outer.x + int32_t(previous_outer.width)));
            fill(left, outer_top, right, std::max(inner_top, outer_top + 1));
        } else {
            // The extra pixel gives a grid its line even when the border is 0; without a grid that
            // stretch is empty and is dropped.
            fill(outer_left, outer_top, outer_right,
                grid ? std::max(inner_top, outer_top + 1) : inner_top);
        }
    }
    // The left and right edges.
    fill(outer_left, inner_top, float(background.x), inner_bottom);
    fill(float(background.x + int32_t(background.width)), inner_top, outer_right, inner_bottom);
    // The bottom edge.
    if (owner.GetHGrid() && !own_grid && border == 0) {
        // The owner's grid line crosses the whole area, not just this box. An area width of 0
        // means none was given, and the outer box is used.
        const float area_left = info.area_width != 0 ? float(info.area_x) : outer_left;
        const float area_right
            = info.area_width != 0 ? float(info.area_x + int32_t(info.area_width)) : outer_right;
        fill(area_left, inner_bottom, area_right, inner_bottom + 1);
    } else {
        // A shared bottom line is left to the next paragraph, which draws it as its top edge, so
        // it does not get the extra grid pixel here.
        const bool shared = grid && !is_last && SharesBottomLine();
        fill(outer_left, inner_bottom, outer_right,
            grid && !shared ? std::max(outer_bottom, inner_bottom + 1) : outer_bottom);
    }
    // vGrid: a line at each column boundary, the columns going on by the
    // last interval to the area's right edge, unless the last two stops are
    // equal.
    if (GetEffectiveVGrid()) {
        uint16_t count = 0;
        const uint16_t* stops = GetEffectiveTabStops(count);
        if (count != 0) {
            const float base
                = float(background.x - 1 + (m_lines != nullptr ? GetLineOffset(*m_lines) : 0));
            const float right_edge = info.area_width != 0
                ? float(info.area_x + int32_t(info.area_width))
                : outer_right;
            const int32_t last = stops[count - 1];
            // At least 1, so that the boundaries keep moving right and the loop below reaches its
            // end.
            const int32_t interval = std::max(1, count >= 2 ? last - stops[count - 2] : last);
            const bool ends = count >= 2 && stops[count - 1] == stops[count - 2];
            // With stops 50 and 100, a base of 0 and a right edge of 250, the lines stand at 50,
            // 100, 150 and 200. Given stops are drawn without the edge test, which applies only to
            // the added columns.
            for (int32_t column = 0;; column++) {
                const int32_t boundary
                    = column < count ? stops[column] : last + interval * (column - count + 1);
                if (column >= count && (ends || base + float(boundary) >= right_edge)) break;
                // Equal stops share one boundary, so the second adds no line.
                if (column > 0 && column < count && stops[column] == stops[column - 1]) continue;
                fill(base + float(boundary), inner_top, base + float(boundary) + 1, inner_bottom);
            }
        }
    }
}
