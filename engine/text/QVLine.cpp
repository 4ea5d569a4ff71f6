// Lines and segments: building them over a paragraph's blocks, tab columns,
// breaking at word boundaries, placing and ordering for display.

#include "QVLine.h"

#include "QVBlock.h"
#include "QVParagraph.h"

#include "QVString.h"
#include "QVUnicode.h"
#include "QVUnicodeTables.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An offset in a line's 16-bit coordinates: a wider one (a huge negative
// indent or margin makes the room left far outside the range) is held at
// the range's ends rather than converted out of range.
int16_t ClampedOffset(float offset)
{
    return int16_t(std::clamp(offset, float(INT16_MIN), float(INT16_MAX)));
}

// A tab ends a segment and a vertical tab ends a line; both stay in the text as the last character
// of what they end.
constexpr QVChar kTab = 0x09;
constexpr QVChar kVerticalTab = 0x0B;
constexpr QVCodepoint kNoBreakSpace = 0xA0;

// Looks at the last character only, which is enough once Build has split the blocks so that a tab
// can stand nowhere else. An empty block has no last character and answers false.
bool EndsWithTab(const QVBlock& block)
{
    if (block.GetSize() == 0 || block.GetParagraph() == nullptr) return false;
    return QVStringGetCharAtIndex(block.GetParagraph()->GetText(), uint32_t(block.GetEnd() - 1))
        == kTab;
}

// A no-break space is left out, so it neither offers a break nor gets skipped after one.
bool IsSpace(QVCodepoint codepoint)
{
    return codepoint != kNoBreakSpace && QVUnicodeIsWhitespace(codepoint);
}

} // namespace

// The break between a word and a space falls before the space, and a run of spaces is not broken
// inside. In "one two" it is allowed at 3 but not at 4; QVSegment::Break then moves the cut past
// the space, so the next line starts with "two".
bool QVTextBreakAllowed(uint32_t previous, uint32_t next)
{
    const bool previous_space = IsSpace(previous);
    const bool next_space = IsSpace(next);
    if (previous_space && next_space) return false;
    if (!previous_space && next_space) return true;
    // Other breaks need a character that allows them anywhere. The comparison with 0xE00 spares
    // lower codepoints the table lookup.
    const bool anywhere = (previous > 0xE00 && QVUnicodeIsBreakAnywhere(previous))
        || (next > 0xE00 && QVUnicodeIsBreakAnywhere(next));
    if (!anywhere) return false;
    // Bit 2 in the class of the character before forbids a break behind it, and bit 1 in the class
    // of the one after forbids a break in front of it.
    return (QVUnicodeGetLineBreakClass(previous) & 2) == 0
        && (QVUnicodeGetLineBreakClass(next) & 1) == 0;
}

// Segments.

bool QVSegment::EndsWithTab() const
{
    // The leading colons choose the function above; without them the name would find this method
    // itself.
    return ::EndsWithTab(*m_lastBlock);
}

bool QVSegment::IsFirstOfLine() const
{
    return m_line == nullptr || m_line->m_firstSegment == this;
}

// Sums the block widths once and keeps the sum. Zero means not measured, so code that changes the
// segment's blocks must set it back to zero, as Break does.
float QVSegment::GetContentWidth()
{
    if (m_contentWidth != 0) return m_contentWidth;
    float width = 0;
    for (QVBlock* block = m_firstBlock;; block = block->GetNextBlock()) {
        width += block->GetWidth(nullptr);
        if (block == m_lastBlock) break;
    }
    m_contentWidth = width;
    return width;
}

// Alignment 1 centres, 2 sets right and anything else left. With edges 0 and 100 and a width of
// 40, centred content starts at 30 and right-aligned at 60. In a grid it never starts left of the
// cell's padding, so content that is too wide runs over on the right.
float QVSegment::GetContentLeft()
{
    const float width = GetContentWidth();
    const float padding = m_cellPadding;
    const bool grid = m_line != nullptr && m_line->m_paragraph->GetEffectiveVGrid();
    switch (m_alignment) {
    case 1: {
        const float left = m_left + (m_right - m_left - width) / 2;
        return grid ? std::max(left, m_left + padding) : left;
    }
    case 2:
        return grid ? std::max(m_right - padding - width, m_left + padding) : m_right - width;
    default:
        return m_left + padding;
    }
}

// The counterpart of GetContentLeft: in the same example centred content ends at 70. In a grid the
// result is held inside the cell's right padding even when the content is wider.
float QVSegment::GetContentRight()
{
    const float width = GetContentWidth();
    const float padding = m_cellPadding;
    const bool grid = m_line != nullptr && m_line->m_paragraph->GetEffectiveVGrid();
    switch (m_alignment) {
    case 1: {
        const float right = m_right - (m_right - m_left - width) / 2;
        return grid ? std::min(right, m_right - padding) : right;
    }
    case 2:
        return m_right - padding;
    default:
        return grid ? std::min(m_left + padding + width, m_right - padding)
                    : m_left + padding + width;
    }
}

// Puts the blocks in display order from their direction levels, then gives each its place. Only a
// local array is rearranged, so the block list stays in text order.
void QVSegment::Reorder()
{
    std::vector<QVBlock*> blocks;
    for (QVBlock* block = m_firstBlock;; block = block->GetNextBlock()) {
        blocks.push_back(block);
        if (block == m_lastBlock) break;
    }
    // 1. The highest level, and the lowest odd level at or above the lowest.
    uint8_t highest = 0;
    uint8_t lowest = 0xFF;
    for (QVBlock* block : blocks) {
        highest = std::max(highest, block->GetLevel());
        lowest = std::min(lowest, block->GetLevel());
    }
    // Level 0 is never reversed, so a segment that is all level 0 skips the loop. For blocks A B C
    // D at levels 0 1 2 1, level 2 reverses C alone and level 1 reverses B C D, which gives A D C
    // B.
    const uint8_t lowest_odd = (lowest & 1) != 0 ? lowest : uint8_t(lowest + 1);
    // 2. Runs at or above each level, from the highest down, are reversed.
    for (int level = highest; level >= lowest_odd; level--) {
        for (size_t index = 0; index < blocks.size();) {
            if (blocks[index]->GetLevel() < level) {
                index++;
                continue;
            }
            size_t end = index;
            while (end < blocks.size() && blocks[end]->GetLevel() >= level)
                end++;
            std::reverse(
                blocks.begin() + std::ptrdiff_t(index), blocks.begin() + std::ptrdiff_t(end));
            index = end;
        }
    }
    // 3. Origins, display positions and the line's metrics.
    float x = 0;
    // Positions count from the left within the segment, and origins start at 0 there; CursorX adds
    // the content's left edge.
    uint16_t position = 0;
    for (QVBlock* block : blocks) {
        if (m_line != nullptr)
            m_line->AddMetrics(block->GetAscent(), block->GetDescent(), block->GetLeading());
        block->SetLayout(this, x, position++);
        x += block->GetWidth(nullptr);
    }
    m_leftmostBlock = blocks.front();
    m_rightmostBlock = blocks.back();
}

// Cuts the line where this segment exceeds the available width, or behind a vertical tab. Returns
// a new line holding everything after the cut, not yet placed, or null if nothing moves. The
// segment itself may end up on the new line, so the caller must check its m_line afterwards.
QVLine* QVSegment::Break(float available)
{
    QVParagraph& paragraph = m_line->GetParagraph();
    QVStringRef text = paragraph.GetText();
    const int32_t start = m_firstBlock->GetIndex();
    const int32_t end = m_lastBlock->GetEnd();
    const int32_t length = paragraph.GetLength();

    // 1. The last break position that fits. After a tab a break may come
    // right behind it.
    int32_t best = IsFirstOfLine() ? -1 : start;
    bool all = true;
    float used = 0;
    for (QVBlock* block = m_firstBlock; all; block = block->GetNextBlock()) {
        // An image is measured whole, and a break is allowed right behind it. The loop over words
        // below passes over such blocks.
        if (block->GetSize() != 0 && block->GetAtts() != nullptr
            && block->GetAtts()->image != nullptr) {
            const float width = block->GetWidth(nullptr);
            if (used + width > available) {
                all = false;
                break;
            }
            used += width;
            best = block->GetEnd();
        }
        for (int32_t position = block->GetIndex(); all && position < block->GetEnd()
             && (block->GetAtts() == nullptr || block->GetAtts()->image == nullptr);) {
            int32_t next = paragraph.NextCodepointIndex(position);
            while (next < block->GetEnd()
                && !QVTextBreakAllowed(
                    paragraph.GetCodepoint(paragraph.PreviousCodepointIndex(next)),
                    paragraph.GetCodepoint(next)))
                next = paragraph.NextCodepointIndex(next);
            // A word ends at a break, or at the paragraph's end.
            bool at_break = next < block->GetEnd() || next >= length
                || QVTextBreakAllowed(
                    paragraph.GetCodepoint(paragraph.PreviousCodepointIndex(next)),
                    paragraph.GetCodepoint(next));
            // A word that runs across blocks is added piece by piece, but best moves only at a
            // real break. If the second piece does not fit, the cut falls before the whole word
            // and not at the change of style.
            const float width = block->MeasureRange(nullptr, position, next - position);
            if (used + width > available) {
                all = false;
                break;
            }
            used += width;
            if (at_break) best = next;
            position = next;
        }
        if (block == m_lastBlock) break;
    }

    // 2. A vertical tab at or before the break ends the line behind it.
    int32_t hard = -1;
    // Only the first vertical tab matters; later ones stay in the text that moves on.
    for (int32_t index = start; index < end; index++) {
        if (QVStringGetCharAtIndex(text, uint32_t(index)) == kVerticalTab) {
            hard = index + 1;
            break;
        }
    }
    int32_t cut;
    if (all) {
        // With everything fitting, only a vertical tab that has text behind it in this segment
        // cuts the line.
        if (hard < 0 || hard >= end) return nullptr;
        cut = hard;
    } else {
        // Spaces at the break stay on the upper line even if they overrun the width, so the next
        // line does not begin with them.
        if (best >= 0)
            while (best < end && IsSpace(paragraph.GetCodepoint(best)))
                best = paragraph.NextCodepointIndex(best);
        // The earlier of the two breaks wins. A vertical tab beyond the last fitting break is left
        // in the text that moves.
        if (hard >= 0 && (best < 0 || hard <= best)) best = hard;
        // No break: the segment overflows, unless it can go to the next line
        // whole.
        if (best < 0
            || (best == start
                && (IsFirstOfLine() || !static_cast<QVSegment*>(GetPrev())->EndsWithTab())))
            return nullptr;
        cut = best;
    }

    // 3. The line is cut: what follows the break starts the next one.
    QVSegment* moving = nullptr;
    // The cut is at the segment's end, so this segment stays whole and the ones behind it move, if
    // there are any.
    if (cut >= end) {
        if (this == m_line->m_lastSegment) return nullptr;
        moving = GetNextSegment();
    } else if (cut == start) {
        // Reached only when the segment is not the first of its line, so the old line keeps at
        // least one segment and the predecessor read below belongs to it.
        moving = this;
    } else {
        QVBlock* ending = m_firstBlock;
        while (ending != m_lastBlock && ending->GetEnd() < cut)
            ending = ending->GetNextBlock();
        // The cut is inside a block. After the split the block keeps the front part, and if it was
        // the last of the segment or the line, that end must move to the new back part or the text
        // behind the cut would drop out.
        if (ending->GetEnd() > cut) {
            ending->Split(cut);
            if (ending == m_lastBlock) m_lastBlock = ending->GetNextBlock();
            if (ending == m_line->m_lastBlock) m_line->m_lastBlock = ending->GetNextBlock();
        }
        auto* rest = new QVSegment;
        rest->m_line = m_line;
        rest->m_firstBlock = ending->GetNextBlock();
        // The new segment has to take the old last block before this one's end is pulled back to
        // the cut.
        rest->m_lastBlock = m_lastBlock;
        rest->m_alignment = m_alignment;
        rest->m_cellPadding = m_cellPadding;
        rest->InsertBefore(GetNext());
        m_lastBlock = ending;
        m_contentWidth = 0;
        if (m_line->m_lastSegment == this) m_line->m_lastSegment = rest;
        moving = rest;
    }
    auto* line = new QVLine(paragraph);
    line->m_firstSegment = moving;
    // The new line takes over the old line's ends, so it must be filled in before those are
    // shortened below.
    line->m_lastSegment = m_line->m_lastSegment;
    line->m_firstBlock = moving->m_firstBlock;
    line->m_lastBlock = m_line->m_lastBlock;
    line->m_ascent = m_line->m_ascent;
    line->m_descent = m_line->m_descent;
    line->m_leading = m_line->m_leading;
    line->m_alignOffset = m_line->m_alignOffset;
    QVLine* old = m_line;
    QVSegment* kept = static_cast<QVSegment*>(moving->GetPrev());
    old->m_lastSegment = kept;
    old->m_lastBlock = kept->m_lastBlock;
    // Each moved segment must point to its new line, because Place uses that pointer to see
    // whether a segment has left.
    for (QVSegment* segment = moving;; segment = segment->GetNextSegment()) {
        segment->m_line = line;
        if (segment == line->m_lastSegment) break;
    }
    return line;
}

// Lines.

void QVLine::GetRange(int32_t& r_start, int32_t& r_length) const
{
    r_start = m_firstBlock != nullptr ? m_firstBlock->GetIndex() : 0;
    r_length = m_lastBlock != nullptr ? m_lastBlock->GetEnd() - r_start : 0;
}

// The largest of each is kept separately, so the ascent can come from one block and the descent
// from another. The values only grow until Place sets them to zero.
void QVLine::AddMetrics(float ascent, float descent, float leading)
{
    m_ascent = std::max(m_ascent, ascent);
    m_descent = std::max(m_descent, descent);
    m_leading = std::max(m_leading, leading);
}

// Makes one line from first to the paragraph's last block, with a segment for each tab column.
// Nothing is positioned here; that is left to Place.
QVLine* QVLine::Build(QVParagraph& paragraph, QVBlock* first, bool wrapping)
{
    QVBlock* head = paragraph.GetBlocks();
    QVStringRef text = paragraph.GetText();
    // 1. Each tab ends a block; a closing tab is followed by an empty block.
    for (QVBlock* block = first;; block = block->GetNextBlock()) {
        // A tab that already ends its block needs no split. After a split the outer loop goes on
        // with the back part, so "a", tab, "b", tab, "c" in one block becomes three blocks. The
        // last block is looked up anew on each round, because a split can change it.
        for (int32_t index = block->GetIndex(); index + 1 < block->GetEnd(); index++) {
            if (QVStringGetCharAtIndex(text, uint32_t(index)) != kTab) continue;
            block->Split(index + 1);
            break;
        }
        if (block == head->GetPrevBlock()) break;
    }
    QVBlock* last = head->GetPrevBlock();
    // The empty block gives the column behind a closing tab a segment of its own.
    if (EndsWithTab(*last)) last = last->Split(last->GetEnd());

    // 2. A segment for each run of blocks up to a tab, and for the rest.
    auto* line = new QVLine(paragraph);
    line->m_firstBlock = first;
    line->m_lastBlock = last;
    const uint16_t padding
        = paragraph.GetEffectiveVGrid() ? uint16_t(paragraph.GetCellPadding()) : 0;
    QVSegment* segment = nullptr;
    for (QVBlock* block = first;; block = block->GetNextBlock()) {
        if (segment == nullptr) {
            segment = new QVSegment;
            segment->m_line = line;
            segment->m_firstBlock = block;
            segment->m_cellPadding = padding;
            paragraph.AppendSegment(segment);
            if (line->m_firstSegment == nullptr) line->m_firstSegment = segment;
            line->m_lastSegment = segment;
        }
        segment->m_lastBlock = block;
        if (EndsWithTab(*block)) segment = nullptr;
        if (block == last) break;
    }
    (void)wrapping;
    return line;
}

// Gives the left edge of a column, where x is the rounded-up end of the content before it. A grid
// goes by the column number alone; otherwise the first stop beyond x is taken.
int32_t QVLine::GetTabPosition(int32_t column, int32_t x) const
{
    if (column == 0) return 0;
    uint16_t count = 0;
    const uint16_t* stops = m_paragraph->GetEffectiveTabStops(count);
    uint16_t fallback = 0;
    if (count == 0) {
        // Eight spaces of the owner's font.
        fallback = uint16_t(std::max(1.0f, m_paragraph->GetOwner().MeasureEightSpaces()));
        stops = &fallback;
        count = 1;
    }
    const int32_t last = stops[count - 1];
    // Past the last stop the final gap repeats, or the stop itself if there is only one. The
    // minimum of 1 keeps the division below from dividing by zero.
    const int32_t interval = std::max(1, count >= 2 ? last - int32_t(stops[count - 2]) : last);
    int32_t position;
    if (m_paragraph->GetEffectiveVGrid()) {
        // With stops 50 and 120 the gap is 70: column 2 starts at 120 and column 3 at 190.
        position = column <= count ? stops[column - 1] : last + interval * (column - count);
    } else {
        position = -1;
        for (uint16_t index = 0; index < count; index++)
            if (stops[index] > x) {
                position = stops[index];
                break;
            }
        // With the same stops and x = 200, (200 - 120) / 70 + 1 is 2, so the result is 120 + 140 =
        // 260. The added 1 puts the result beyond x even when x is exactly on a stop.
        if (position < 0) position = last + interval * ((x - last) / interval + 1);
    }
    // A grid column can land exactly on x; it is then moved one unit so that the column has some
    // width.
    return position == x ? x + 1 : position;
}

// Lays out the segments from left to right, mirrors them for right-to-left text, aligns the line
// and finally orders the blocks. When wrapping, what does not fit is returned as a new line that
// still has to be placed.
QVLine* QVLine::Place(float max_width, bool wrapping)
{
    QVParagraph& paragraph = *m_paragraph;
    const bool grid = paragraph.GetEffectiveVGrid();
    const int32_t direction = paragraph.GetDirection() != -1
        ? paragraph.GetDirection()
        : paragraph.GetOwner().GetTextDirection();
    const bool rtl = direction == 1;
    uint16_t align_count = 0;
    int32_t default_align = 0;
    const int32_t* aligns = paragraph.GetEffectiveTabAligns(align_count, default_align);
    m_width = 0;
    // Reorder only raises the metrics, so without this a line placed again would keep the height
    // of taller text it no longer holds.
    m_ascent = m_descent = m_leading = 0;
    float x = 0;
    QVLine* rest = nullptr;
    int32_t column = 0;
    for (QVSegment* segment = m_firstSegment;; segment = segment->GetNextSegment(), column++) {
        const int32_t start = GetTabPosition(column, int32_t(std::ceil(x)));
        // Columns beyond the list of alignments use its last entry. This is set before Break,
        // which copies it to the part it cuts off.
        segment->m_alignment = uint8_t(
            align_count == 0 ? default_align : aligns[std::min<int32_t>(column, align_count - 1)]);
        // Once a line has been cut off, this segment is the last one or has itself moved, so the
        // loop ends and the result is not overwritten.
        if (wrapping) rest = segment->Break(max_width - float(start));
        // A segment that went to the next line whole is not placed here.
        if (segment->m_line != this) break;
        const float width = segment->GetContentWidth();
        const bool last = segment == m_lastSegment;
        float end = float(GetTabPosition(column + 1, int32_t(std::ceil(start + width))));
        // The last column normally shrinks to its content. It keeps its full width in a grid,
        // after a tab, or when its alignment needs the far stop: right-aligned in left-to-right
        // text, left-aligned in right-to-left text.
        if (last && !segment->EndsWithTab() && !grid) {
            const bool keeps_stop = rtl ? segment->m_alignment == 0 : segment->m_alignment == 2;
            if (!keeps_stop) end = start + width;
        }
        m_width += end - float(start);
        segment->m_left = int16_t(start);
        segment->m_right = int16_t(std::ceil(end));
        x = start + width;
        if (last) break;
    }
    if (rtl) {
        for (QVSegment* segment = m_firstSegment;; segment = segment->GetNextSegment()) {
            // Mirrors the column within the line's width: in a width of 200, 0 to 50 becomes 150
            // to 200. The old left edge is saved because it is overwritten before the right edge
            // is worked out.
            const int16_t left = segment->m_left;
            segment->m_left = int16_t(m_width - segment->m_right);
            segment->m_right = int16_t(m_width - left);
            if (segment == m_lastSegment) break;
        }
    }
    m_alignOffset = 0;
    if (wrapping && !grid) {
        const uint8_t align = paragraph.GetEffectiveTextAlign();
        if (align == 1) m_alignOffset = ClampedOffset((max_width - m_width) / 2);
        if (align == 2) m_alignOffset = ClampedOffset(max_width - m_width);
    }
    m_redrawWidth = m_width;
    // Ordering comes last, when it is settled which segments and blocks stay on this line.
    for (QVSegment* segment = m_firstSegment;; segment = segment->GetNextSegment()) {
        segment->Reorder();
        if (segment == m_lastSegment) break;
    }
    return rest;
}

QVLine* QVLine::Break(float max_width)
{
    return Place(max_width, true);
}

void QVLine::LayoutUnwrapped()
{
    // The width of 0 has no effect, since it is read only when wrapping.
    Place(0, false);
}

// An index between two blocks belongs to both. With blocks 0 to 5 and 5 to 9, index 5 normally
// picks the second; earlier_at_end picks the first unless that is the rightmost of its segment. An
// index at or past the end of the line falls to the last block.
float QVLine::CursorX(int32_t index, bool earlier_at_end) const
{
    QVBlock* chosen = m_lastBlock;
    for (QVBlock* block = m_firstBlock;; block = block->GetNextBlock()) {
        const bool rightmost
            = block->GetSegment() != nullptr && block->GetSegment()->GetRightmostBlock() == block;
        if (block->GetEnd() > index || (block->GetEnd() == index && earlier_at_end && !rightmost)) {
            chosen = block;
            break;
        }
        if (block == m_lastBlock) break;
    }
    QVSegment* segment = chosen->GetSegment();
    const float left = segment != nullptr ? segment->GetContentLeft() : 0;
    return left + chosen->GetCursorX(index);
}

float QVLine::GetCursorX(int32_t index, uint8_t affinity) const
{
    return CursorX(index, affinity == 1);
}

// For affinity 0 or 1 this takes the opposite side to GetCursorX; the two can differ where blocks
// of different direction meet.
float QVLine::GetCursorXAlternate(int32_t index, uint8_t affinity) const
{
    return CursorX(index, affinity == 0);
}

int32_t QVLine::HitTest(float x, bool left_edge, bool keep_zero_width) const
{
    // These two have to change together: the block is asked with x measured from the content of
    // the segment recorded here.
    QVBlock* tried = m_firstBlock;
    QVSegment* hit_segment = m_firstSegment;
    bool found = false;
    for (QVSegment* segment = m_firstSegment; !found; segment = segment->GetNextSegment()) {
        // 1. A block of the segment under x.
        for (QVBlock* block = segment->GetFirstBlock();; block = block->GetNextBlock()) {
            const float from = segment->GetLeft() + block->GetOrigin();
            tried = block;
            hit_segment = segment;
            if (x >= from && x < from + block->GetWidth(nullptr)) {
                found = true;
                break;
            }
            if (block == segment->GetLastBlock()) break;
        }
        if (found) break;
        // 2. Inside the column but beside the content: the nearer content.
        if (x > segment->GetLeft() && x <= segment->GetRight()) {
            const float content_left = segment->GetContentLeft();
            const float content_right = segment->GetContentRight();
            QVSegment* previous
                = segment == m_firstSegment ? nullptr : static_cast<QVSegment*>(segment->GetPrev());
            QVSegment* next = segment == m_lastSegment ? nullptr : segment->GetNextSegment();
            if (x < content_left) {
                // The space between two columns' contents is divided at its middle. If the
                // previous content ends at 40 and this one starts at 60, an x below 50 goes to the
                // previous column's rightmost block and the rest to this column's leftmost.
                if (previous != nullptr && x < (previous->GetContentRight() + content_left) / 2) {
                    tried = previous->GetRightmostBlock();
                    hit_segment = previous;
                } else {
                    tried = segment->GetLeftmostBlock();
                }
            } else if (next != nullptr && x >= (content_right + next->GetContentLeft()) / 2) {
                tried = next->GetLeftmostBlock();
                hit_segment = next;
            } else {
                tried = segment->GetRightmostBlock();
            }
            found = true;
            break;
        }
        if (segment == m_lastSegment) break;
    }
    // 4. The block answers from the segment's content.
    return tried->HitTest(
        x - hit_segment->GetContentLeft(), left_edge, tried == m_lastBlock, keep_zero_width);
}
