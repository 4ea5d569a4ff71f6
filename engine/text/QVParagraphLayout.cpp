// A paragraph's layout: its lines, wrapped to the owner's text width or
// one unwrapped line, and the measures drawn from them.

#include "QVParagraph.h"

#include "QVLine.h"
#include "QVTextRings.h"

#include "QVUnicode.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Walks the ring once from head, reading the next line before action runs. An action cannot end
// the walk early, so callers that have their answer keep a flag or a pointer and let the later
// lines pass.
template<typename Action> void EachLine(QVLine* head, Action action)
{
    if (head == nullptr) return;
    QVLine* line = head;
    do {
        QVLine* next = line->GetNextLine();
        action(*line);
        line = next;
    } while (line != head);
}

// Takes nodes off until RemoveFrom leaves x_ring null, so the caller's own head is null
// afterwards. An empty ring is left as it is.
void DestroyRing(QVListNode*& x_ring)
{
    while (x_ring != nullptr)
        delete x_ring->RemoveFrom(x_ring);
}

// A fixed height of 0 means none is set. The line's own height is then rounded up to whole units,
// so 14.2 counts as 15.
int32_t LineHeight(const QVLine& line, int32_t fixed_line_height)
{
    return fixed_line_height != 0 ? fixed_line_height : int32_t(std::ceil(line.GetHeight()));
}

uint32_t CountLines(QVLine* head)
{
    uint32_t count = 0;
    EachLine(head, [&](QVLine&) { count++; });
    return count;
}

} // namespace

// Discards lines and segments but keeps the blocks, whose layout is reset to null and zeros.
void QVParagraph::DropLayout()
{
    QVListNode* lines = m_lines;
    m_lines = nullptr;
    DestroyRing(lines);
    DestroyRing(m_segments);
    QVEachBlock(m_blocks, [](QVBlock& block) {
        block.SetLayout(nullptr, 0, 0);
        return true;
    });
}

void QVParagraph::AppendSegment(QVSegment* segment)
{
    segment->AppendTo(m_segments);
}

// Rebuilds segments and lines from the blocks. The result is not whether layout ran: it is true
// only when the caller asked for the line count and that count changed.
bool QVParagraph::Layout(bool force, bool report_line_count)
{
    if (!NeedsLayout() && !force) return false;
    // Counted before m_lines is cleared, since the comparison at the end needs the former number.
    const uint32_t old_count = CountLines(m_lines);
    // The old lines stay aside only for their widths, which the new lines'
    // redraw widths cover.
    QVListNode* old_lines = m_lines;
    m_lines = nullptr;
    DestroyRing(m_segments);
    ComputeLevels();
    MergeBlocks();
    // Read after MergeBlocks, so that the lines are built from the merged ring.
    QVBlock* head = GetBlocks();
    QVListNode* lines = nullptr;
    if (GetEffectiveDontWrap()) {
        QVLine* line = QVLine::Build(*this, head, false);
        line->AppendTo(lines);
        line->LayoutUnwrapped();
        uint16_t count = 0;
        const uint16_t* stops = GetEffectiveTabStops(count);
        // In a vertical grid, a last tab stop given twice fixes the line's width in place of the
        // measured one: stops 100, 200, 200 give 199.
        if (GetEffectiveVGrid() && count >= 2 && stops[count - 1] == stops[count - 2])
            line->SetWidth(float(stops[count - 1] - 1));
    } else {
        int32_t first = 0;
        int32_t other = 0;
        GetLayoutWidths(m_owner->GetTextWidth(), first, other);
        float width = float(first);
        // Starts with one line holding everything. Break returns what is left over as a new line,
        // or null once nothing is, so each pass settles one line.
        for (QVLine* line = QVLine::Build(*this, head, true); line != nullptr;) {
            line->AppendTo(lines);
            QVLine* next = line->Break(width);
            // Old and new lines are paired by position. With three old lines and two new ones, the
            // third old line stays in its ring for DestroyRing below; new lines beyond the old
            // count adopt nothing.
            if (old_lines != nullptr) {
                auto* old = static_cast<QVLine*>(old_lines->RemoveFrom(old_lines));
                line->AdoptRedrawWidth(*old);
                delete old;
            }
            // Only the first line is broken at the first width; all that follow use the other.
            width = float(other);
            line = next;
        }
    }
    DestroyRing(old_lines);
    m_lines = static_cast<QVLine*>(lines);
    // Cleared only once the new lines are in place. MarkRangeForRedraw does nothing while this
    // flag is set.
    m_state &= uint8_t(~kQVParagraphStateBlocksChanged);
    m_layout &= uint8_t(~1);
    return report_line_count && CountLines(m_lines) != old_count;
}

// The widest line with its indent, plus the left and right extents. An indent of 20 adds 20 to the
// first line only; one of -20 adds 20 to every line but the first. Without lines only the extents
// remain.
int32_t QVParagraph::GetFormattedWidth() const
{
    const int32_t first_indent = GetEffectiveFirstIndent();
    int32_t widest = 0;
    EachLine(m_lines, [&](QVLine& line) {
        int32_t width = int32_t(std::ceil(line.GetWidth()));
        if (&line == m_lines && first_indent > 0) width += first_indent;
        if (&line != m_lines && first_indent < 0) width -= first_indent;
        widest = std::max(widest, width);
    });
    return widest + GetLeftExtent() + GetRightExtent();
}

// Each line is rounded up before it is added, so two lines of 14.2 take 30, not 29. A hidden
// paragraph takes no height, not even its spacing.
int32_t QVParagraph::GetHeight(int32_t fixed_line_height) const
{
    if (IsHidden()) return 0;
    int32_t height = GetSpaceAbove() + GetPadding() + GetTopBorder(true);
    EachLine(m_lines, [&](QVLine& line) {
        height += fixed_line_height != 0 ? fixed_line_height : int32_t(std::ceil(line.GetHeight()));
    });
    return height + GetSpaceBelow() + GetPadding() + GetBottomBorder(true);
}

QVLine* QVParagraph::FindLine(int32_t index) const
{
    QVLine* found = nullptr;
    EachLine(m_lines, [&](QVLine& line) {
        int32_t start = 0;
        int32_t length = 0;
        line.GetRange(start, length);
        const bool last = line.GetNextLine() == m_lines;
        if (found == nullptr && index >= start
            && (index < start + length || (last && index <= start + length)))
            found = &line;
    });
    return found != nullptr ? found : (m_lines != nullptr ? m_lines->GetPrevLine() : nullptr);
}

int32_t QVParagraph::GetLineOffset(const QVLine& line) const
{
    int32_t first = 0;
    int32_t other = 0;
    GetLayoutWidths(m_owner->GetTextWidth(), first, other);
    const bool is_first = &line == m_lines;
    int32_t available = is_first ? first : other;
    int32_t offset = 0;
    const bool grid = GetEffectiveVGrid();
    // A list paragraph sets every line in by its hanging indent and ignores the first indent. In a
    // grid without a list the offset starts at 0.
    if (IsListParagraph()) {
        offset = GetHangingIndent();
    } else if (!grid) {
        const int32_t indent = GetEffectiveFirstIndent();
        if (indent < 0 && !is_first) offset = -indent;
        if (indent > 0 && is_first) offset = indent;
    }
    available -= offset;
    // Wrapped lines outside a grid carry their own alignment offset. Grid and unwrapped lines are
    // aligned below from the width left over: with 200 available and a line of 150.5, centring
    // adds 24 and right alignment 49. A line wider than the space gets no shift.
    if (!grid && !GetEffectiveDontWrap()) return offset + line.GetAlignOffset();
    const float spare = float(available) - line.GetWidth();
    if (spare > 0) {
        const uint8_t align = GetEffectiveTextAlign();
        if (align == 1) offset += int32_t(spare / 2);
        if (align == 2) offset += int32_t(spare);
    }
    return offset;
}

// In a vertical grid the line's cursor position is used as it is, without the line offset.
float QVParagraph::GetIndexX(int32_t index, const QVLine& line) const
{
    const float x = line.GetCursorX(index, m_affinity);
    return GetEffectiveVGrid() ? x : x + float(GetLineOffset(line));
}

void QVParagraph::GetPointOfIndex(
    int32_t index, int32_t fixed_line_height, float& r_x, int32_t& r_y) const
{
    r_x = 0;
    r_y = GetSpaceAbove() + GetPadding() + GetTopBorder(true);
    QVLine* holder = FindLine(index);
    if (holder == nullptr) return;
    EachLine(m_lines, [&](QVLine& line) {
        // A null holder marks that the line was reached, so it and the lines after it add no
        // height. This is why the line is looked up again for r_x.
        if (holder == nullptr || &line == holder) {
            holder = nullptr;
            return;
        }
        r_y += fixed_line_height != 0 ? fixed_line_height : int32_t(std::ceil(line.GetHeight()));
    });
    r_x = GetIndexX(index, *FindLine(index));
}

int32_t QVParagraph::GetLineHeightAt(int32_t index, int32_t fixed_line_height) const
{
    QVLine* line = FindLine(index);
    if (line == nullptr) return 0;
    return fixed_line_height != 0 ? fixed_line_height : int32_t(std::ceil(line->GetHeight()));
}

void QVParagraph::GetLineRangeAt(int32_t index, int32_t& r_start, int32_t& r_end) const
{
    r_start = r_end = 0;
    EachLine(m_lines, [&](QVLine& line) {
        int32_t start = 0;
        int32_t length = 0;
        line.GetRange(start, length);
        if (r_end == 0 && index >= start && index <= start + length) {
            r_start = start;
            r_end = start + length;
        }
    });
}

int32_t QVParagraph::GetBottomOfIndex(int32_t index, int32_t fixed_line_height) const
{
    int32_t bottom = GetSpaceAbove() + GetPadding() + GetTopBorder(true);
    bool reached = false;
    EachLine(m_lines, [&](QVLine& line) {
        if (reached) return;
        bottom += fixed_line_height != 0 ? fixed_line_height : int32_t(std::ceil(line.GetHeight()));
        int32_t start = 0;
        int32_t length = 0;
        line.GetRange(start, length);
        reached = index < start + length;
    });
    // The index at the very end of the text lies before no line's end, so reached stays false and
    // the space below, padding and border are counted in.
    if (!reached) bottom += GetSpaceBelow() + GetPadding() + GetBottomBorder(true);
    return bottom;
}

void QVParagraph::GetLineMetrics(int32_t& r_width, int32_t& r_ascent, int32_t& r_descent) const
{
    r_width = GetFormattedWidth();
    r_ascent = 0;
    r_descent = 0;
    EachLine(m_lines, [&](QVLine& line) {
        // Leading counts towards the ascent, and the two maxima may come from different lines.
        r_ascent = std::max(r_ascent, int32_t(std::ceil(line.GetAscent() + line.GetLeading())));
        r_descent = std::max(r_descent, int32_t(std::ceil(line.GetDescent())));
    });
}

// Widens x_min_x and x_max_x without resetting them, and shifts the range past this paragraph, so
// one set of variables can be carried through consecutive paragraphs. A range of 3 to 12 over a
// length of 9 leaves as -7 to 2, the extra 1 standing for the paragraph break; a negative start is
// read as 0.
void QVParagraph::GetRangeExtent(
    int32_t& x_start, int32_t& x_end, int32_t& x_min_x, int32_t& x_max_x) const
{
    const int32_t start = std::max(x_start, 0);
    const int32_t end = x_end;
    const int32_t length = GetLength();
    bool met = false;
    EachLine(m_lines, [&](QVLine& line) {
        int32_t line_start = 0;
        int32_t line_length = 0;
        line.GetRange(line_start, line_length);
        const int32_t line_end = line_start + line_length;
        const bool last = line.GetNextLine() == m_lines;
        if (start > line_end || end < line_start || (start == line_end && !last && start != end)
            || (end == line_start && start < end))
            return;
        int32_t from = std::max(start, line_start);
        int32_t to = std::min(end, line_end);
        // Trailing white space before the line's end is passed over.
        if (to == line_end)
            while (to > from && QVUnicodeIsWhitespace(GetCodepoint(PreviousCodepointIndex(to))))
                to = PreviousCodepointIndex(to);
        const float offset = GetEffectiveVGrid() ? 0 : float(GetLineOffset(line));
        // After the first line met, the range continues from the line's left edge rather than from
        // a character's position.
        float low = met ? offset : GetIndexX(from, line);
        float high = GetIndexX(to, line);
        // In right-to-left text the later index can lie further left.
        if (low > high) std::swap(low, high);
        // A range that takes in the start of a list paragraph also covers the hanging indent to
        // the left of its text.
        if (from == 0 && IsListParagraph()) low = std::min(low, offset - float(GetHangingIndent()));
        x_min_x = std::min(x_min_x, int32_t(std::floor(low)));
        x_max_x = std::max(x_max_x, int32_t(std::ceil(high)));
        met = true;
    });
    x_start -= length + 1;
    x_end -= length + 1;
}

// An index of -1 stands for the focused index. The cursor is inset by one unit at top and bottom,
// so a line of 16 gives a height of 14. A half of 1 keeps the upper part and 2 the lower part, the
// latter at the alternate position.
QVRectangle QVParagraph::GetCursorRect(
    int32_t index, int32_t fixed_line_height, bool with_extents, uint8_t half) const
{
    if (m_lines == nullptr) return { 0, 0, 0, 0 };
    if (index == -1) index = m_focusedIndex;
    const QVLine* holder = FindLine(index);
    const int32_t top_extent = GetSpaceAbove() + GetPadding() + GetTopBorder(true);
    int32_t y = top_extent + 1;
    for (const QVLine* line = m_lines; line != holder; line = line->GetNextLine())
        y += LineHeight(*line, fixed_line_height);
    int32_t height = LineHeight(*holder, fixed_line_height) - 2;
    float x = half == 2 ? holder->GetCursorXAlternate(index, m_affinity)
                        : holder->GetCursorX(index, m_affinity);
    if (!GetEffectiveVGrid()) x += float(GetLineOffset(*holder));
    // Extents are added before halving, so the halves divide the extended rectangle.
    if (with_extents) {
        if (holder == m_lines) {
            y -= top_extent;
            height += top_extent;
        }
        if (holder->GetNextLine() == m_lines)
            height += GetSpaceBelow() + GetPadding() + GetBottomBorder(true);
    }
    if (half == 1) height /= 2;
    if (half == 2) {
        // The lower half takes the odd unit: a height of 15 splits into 7 above and 8 below,
        // leaving no gap.
        y += height / 2;
        height -= height / 2;
    }
    // A line only 1 high would give -1 here, which would wrap to a huge unsigned height without
    // the clamp.
    return { int16_t(std::floor(x)), int16_t(y), uint16_t(kQVParagraphCursorWidth),
        uint16_t(std::max(height, 0)) };
}

// Encloses the lines whose redraw width is not 0. The first line reaches up to 0 and the last down
// through the space below, so the paragraph's borders are redrawn with them.
QVRectangle QVParagraph::GetRedrawRect(int32_t fixed_line_height) const
{
    int32_t left = INT32_MAX;
    int32_t right = INT32_MIN;
    int32_t top = INT32_MAX;
    int32_t bottom = INT32_MIN;
    int32_t y = 0;
    const int32_t top_extent = GetSpaceAbove() + GetPadding() + GetTopBorder(true);
    EachLine(m_lines, [&](QVLine& line) {
        const bool first = &line == m_lines;
        const bool last = line.GetNextLine() == m_lines;
        const int32_t line_top = first ? 0 : y;
        if (first) y = top_extent;
        y += LineHeight(line, fixed_line_height);
        const int32_t line_bottom
            = last ? y + GetSpaceBelow() + GetPadding() + GetBottomBorder(true) : y;
        // Tested only after y has moved on, because unmarked lines still push the later ones down.
        if (line.GetRedrawWidth() == 0) return;
        const int32_t offset = GetLineOffset(line);
        left = std::min(left, offset);
        right = std::max(right, offset + int32_t(std::ceil(line.GetRedrawWidth())));
        top = std::min(top, line_top);
        bottom = std::max(bottom, line_bottom);
    });
    // With no line marked, left and right still hold their starting extremes.
    if (left > right) return { 0, 0, 0, 0 };
    return { int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top) };
}

void QVParagraph::MarkRangeForRedraw(int32_t start, int32_t end)
{
    if (start == kQVParagraphNoIndex || end == kQVParagraphNoIndex) return;
    if ((m_state & kQVParagraphStateBlocksChanged) != 0 || m_lines == nullptr) return;
    QVLine* first = FindLine(start);
    QVLine* last = FindLine(end);
    for (QVLine* line = first;; line = line->GetNextLine()) {
        // Any width above 0 marks the line for GetRedrawRect; a larger width already there is
        // kept.
        line->SetRedrawWidth(std::max(line->GetRedrawWidth(), 1.0f));
        if (line == last || line->GetNextLine() == m_lines) break;
    }
}

void QVParagraph::ClearRedraw()
{
    EachLine(m_lines, [](QVLine& line) { line.SetRedrawWidth(0); });
}

bool QVParagraph::FitPage(int32_t fixed_line_height, int32_t& x_remaining, QVLine*& x_line) const
{
    int32_t range_end = 0;
    return FitPageRange(fixed_line_height, x_remaining, x_line, range_end);
}

// Can be resumed across pages. On false, x_line is the first line that did not fit and is passed
// in again with the next page's space; on true it is null. With 40 remaining, no extents and three
// lines of 16, two fit, 8 remains and the third is returned. x_range_end grows by the length of
// each line taken.
bool QVParagraph::FitPageRange(
    int32_t fixed_line_height, int32_t& x_remaining, QVLine*& x_line, int32_t& x_range_end) const
{
    if (IsHidden() || m_lines == nullptr) {
        x_line = nullptr;
        return true;
    }
    if (x_line == nullptr) {
        x_line = m_lines;
        if (m_attrs != nullptr) x_remaining -= GetSpaceAbove() + GetPadding() + GetTopBorder(true);
    }
    for (;;) {
        const int32_t height
            = fixed_line_height != 0 ? fixed_line_height : int32_t(std::ceil(x_line->GetHeight()));
        if (height > x_remaining) return false;
        x_remaining -= height;
        int32_t start = 0;
        int32_t length = 0;
        x_line->GetRange(start, length);
        x_range_end += length;
        x_line = x_line->GetNextLine();
        if (x_line == m_lines) break;
    }
    x_line = nullptr;
    // Taken off without a test, so x_remaining can be negative although the result is true.
    x_remaining -= GetSpaceBelow() + GetPadding() + GetBottomBorder(true);
    return true;
}
