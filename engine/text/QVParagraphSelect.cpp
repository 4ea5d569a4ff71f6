// A paragraph's share of the selection: the range inside it, whether it
// runs on from the paragraph before or into the one after, and the anchor
// a selection grows from.

#include "QVParagraph.h"

#include "QVLine.h"

#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVTextStyle.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps one paragraph's part of a selection and serves the caret moves, deletions and mouse hits
// that work on it. They share the four indices m_startIndex, m_endIndex, m_anchorIndex and
// m_focusedIndex, and two bits of m_state that say the selection crosses the paragraph's front or
// back edge. Move, DeleteByKind and SelectAtPoint stay inside this one paragraph and return a
// nonzero code when there is no room left or the work lies beyond an edge, so that the caller can
// go on from there. GetSelection turns the fields into a plain range.
constexpr uint8_t kBothEnds
    = kQVParagraphStateSelectedFromBefore | kQVParagraphStateSelectedToAfter;

} // namespace

// The bits count by themselves: SelectWhole sets them and leaves both indices at
// kQVParagraphNoIndex, which compare equal.
bool QVParagraph::HasSelection() const
{
    return m_startIndex != m_endIndex || (m_state & kBothEnds) != 0;
}

// One of the two bits is enough, so this also holds for a selection that starts in the middle here
// and runs on into the next paragraph. GetSelection asks for both bits before it reports the full
// text.
bool QVParagraph::IsWhollySelected() const
{
    return (m_state & kBothEnds) != 0;
}

// The bits are tested first because SelectWhole leaves no usable indices. With length 12, both
// bits give 0 to 12; start 5, end 12 and the to-after bit alone give 5 to 12; no selection gives
// an empty range at the focus.
void QVParagraph::GetSelection(int32_t& r_start, int32_t& r_end) const
{
    if ((m_state & kBothEnds) == kBothEnds) {
        r_start = 0;
        r_end = GetLength();
    } else if (HasSelection()) {
        r_start = m_startIndex;
        r_end = m_endIndex;
    } else {
        r_start = r_end = m_focusedIndex;
    }
}

void QVParagraph::SetSelection(int32_t start, int32_t end, bool from_before, bool to_after)
{
    int32_t old_start = 0;
    int32_t old_end = 0;
    GetSelection(old_start, old_end);
    // Has to come before the fields change, since GetSelection reads them; afterwards the old
    // range would be lost and its highlight not redrawn.
    MarkRangeForRedraw(old_start, old_end);
    m_startIndex = start;
    m_anchorIndex = start;
    m_endIndex = end;
    // An end of kQVParagraphNoIndex clears the range but leaves the caret where it was.
    if (end != kQVParagraphNoIndex) m_focusedIndex = end;
    m_state = uint8_t(m_state & ~kBothEnds);
    if (from_before) m_state |= kQVParagraphStateSelectedFromBefore;
    if (to_after) m_state |= kQVParagraphStateSelectedToAfter;
    int32_t new_start = 0;
    int32_t new_end = 0;
    GetSelection(new_start, new_end);
    MarkRangeForRedraw(new_start, new_end);
}

// With a range of 3 to 8 the anchor goes from 3 to 8 and back to 3. An anchor that is at neither
// end goes to the start.
void QVParagraph::SwapAnchor()
{
    m_anchorIndex = m_anchorIndex == m_startIndex ? m_endIndex : m_startIndex;
}

// Works by the bits alone and drops the index range, so after switching off, GetSelection falls
// back to the focus. Nothing is marked while the paragraph has no lines or the bits stay as they
// were.
void QVParagraph::SelectWhole(bool on)
{
    const uint8_t before = m_state;
    m_state = on ? uint8_t(m_state | kBothEnds) : uint8_t(m_state & ~kBothEnds);
    m_startIndex = m_endIndex = kQVParagraphNoIndex;
    if (m_state != before && m_lines != nullptr) MarkRangeForRedraw(0, 0);
}

void QVParagraph::DeleteSelection()
{
    // A paragraph selected by its bits alone has no indices and keeps its text here; it merely
    // loses the bits below. The focus goes to the start, the one end that removing the range does
    // not shift.
    if (m_startIndex != m_endIndex && m_startIndex != kQVParagraphNoIndex
        && m_endIndex != kQVParagraphNoIndex) {
        m_focusedIndex = m_startIndex;
        DeleteRange(m_startIndex, m_endIndex, QVDeleteStyle::FromBefore);
    }
    m_state = uint8_t(m_state & ~kBothEnds);
    m_startIndex = m_endIndex = m_anchorIndex = kQVParagraphNoIndex;
}

// Movement.

namespace {

// Callers hand these to Move as plain numbers, so the values must stay as they are. Move also
// returns some of them to say that it stood at an edge. Left and right are directions on the
// screen, back and forward directions in the text.
enum : int32_t {
    kMoveLeft = 23,
    kMoveBack = 24,
    kMoveWordLeft = 25,
    kMoveWordBack = 26,
    kMoveToStart = 27,
    kMoveRight = 28,
    kMoveForward = 29,
    kMoveWordRight = 30,
    kMoveWordForward = 31,
    kMoveToEnd = 32,
    kMoveSentenceBack = 40,
    kMoveParagraphStart = 41,
    kMoveSentenceForward = 44,
    kMoveParagraphEnd = 45,
};

// Plain numbers from the callers of DeleteByKind; a number not listed here deletes nothing and
// returns 0.
enum : int32_t {
    kDeleteGrapheme = 1,
    kDeleteCodepoint = 2,
    kDeleteWordBack = 3,
    kDeleteNextGrapheme = 4,
    kDeleteWordForward = 5,
    kDeleteLineStart = 6,
    kDeleteToEnd = 9,
};

// Even levels run left to right and odd ones right to left, as in the Unicode bidirectional
// algorithm.
bool IsEven(const QVBlock& block)
{
    return (block.GetLevel() & 1) == 0;
}

// The block shown just before or after the block: its neighbour in the
// segment's display order, else the previous segment's last block or the
// next segment's first.
QVBlock* ShownNeighbour(QVBlock& block, bool after)
{
    QVSegment* segment = block.GetSegment();
    if (segment == nullptr) return nullptr;
    // Signed, so that the neighbour before visual index 0 becomes -1, matches no block and sends
    // the search to the previous segment.
    const int32_t wanted = int32_t(block.GetVisualIndex()) + (after ? 1 : -1);
    for (QVBlock* other = segment->GetFirstBlock();; other = other->GetNextBlock()) {
        if (other->GetVisualIndex() == wanted && wanted >= 0) return other;
        if (other == segment->GetLastBlock()) break;
    }
    QVLine* line = segment->GetLine();
    if (line == nullptr) return nullptr;
    // The search stops at the line's own ends and gives null there, so a visual step does not jump
    // straight into a block of another line.
    if (after) {
        if (segment == line->GetLastSegment()) return nullptr;
        return segment->GetNextSegment()->GetFirstBlock();
    }
    if (segment == line->GetFirstSegment()) return nullptr;
    return static_cast<QVSegment*>(segment->GetPrev())->GetLastBlock();
}

} // namespace

// Returns 0 when done, or a kind when the focus already stood at the edge. That kind is the
// simplest logical one: kMoveLeft and kMoveWordBack at index 0 both come back as kMoveBack.
int32_t QVParagraph::Move(int32_t kind, bool logical_only)
{
    const bool directional = kind == kMoveLeft || kind == kMoveWordLeft || kind == kMoveRight
        || kind == kMoveWordRight;
    if (directional && !logical_only && m_owner->HasVisualCursorMovement())
        return MoveVisually(kind);
    if (directional) {
        const QVBlock* block = FindBlock(m_focusedIndex, false, true);
        const bool even = block == nullptr || IsEven(*block);
        const bool left = kind == kMoveLeft || kind == kMoveWordLeft;
        // Left becomes back in text of either direction, while m_moveDirection records the way on
        // the screen: 1 leftwards, 0 rightwards. In an odd block a step back goes rightwards, so
        // kMoveLeft there gives 0.
        m_moveDirection = left == even ? 1 : 0;
        kind = kind == kMoveLeft    ? kMoveBack
            : kind == kMoveWordLeft ? kMoveWordBack
            : kind == kMoveRight    ? kMoveForward
                                    : kMoveWordForward;
    }
    const int32_t length = GetLength();
    int32_t& focus = m_focusedIndex;
    // A focus outside the text is pulled in first, and stays so even if the move then returns
    // without a step.
    focus = std::clamp(focus, 0, length);
    auto is_space = [&](int32_t index) { return QVUnicodeIsWhitespace(GetCodepoint(index)); };
    switch (kind) {
    case kMoveBack:
        if (focus == 0) return kMoveBack;
        focus = PreviousGrapheme(focus);
        m_affinity = 0;
        return 0;
    case kMoveWordBack:
        if (focus == 0) return kMoveBack;
        // White space is passed before the boundary is looked up, or the move would stop at the
        // gap. In "one two" followed by two spaces, focus 9 goes to 7 and then to the word's start
        // at 4.
        while (focus > 0 && is_space(PreviousCodepointIndex(focus)))
            focus = PreviousCodepointIndex(focus);
        if (focus > 0) focus = PreviousWordBoundary(focus);
        m_affinity = 0;
        return 0;
    case kMoveToStart:
        if (focus == 0) return kMoveToStart;
        focus = 0;
        return 0;
    case kMoveForward:
        if (focus == length) return kMoveForward;
        focus = std::min(NextGrapheme(focus), length);
        m_affinity = 1;
        return 0;
    case kMoveWordForward:
        if (focus == length) return kMoveForward;
        while (focus < length && is_space(focus))
            focus = NextCodepointIndex(focus);
        if (focus < length) focus = std::min(NextWordBoundary(focus), length);
        m_affinity = 1;
        return 0;
    case kMoveToEnd:
        if (focus == length) return kMoveToEnd;
        focus = length;
        return 0;
    case kMoveSentenceBack: {
        // To the start of the sentence holding the character before the
        // focus (white space before it passed over), then past the white
        // space that starts it.
        if (focus == 0) return kMoveSentenceBack;
        int32_t at = PreviousCodepointIndex(focus);
        while (at > 0 && is_space(at))
            at = PreviousCodepointIndex(at);
        // The index past the character is handed over, so that a sentence starting at that very
        // character is still found.
        int32_t start = at == 0 ? 0 : PreviousSentenceBoundary(NextCodepointIndex(at));
        while (start < length && is_space(start))
            start = NextCodepointIndex(start);
        // Passing the white space can lead back to the focus: in two spaces and an "A", focus 2
        // gives start 0, then 2, and there is no sentence to go back to.
        if (start >= focus) return kMoveSentenceBack;
        focus = start;
        return 0;
    }
    // Unlike kMoveToStart, this returns 0 even when the focus is already there.
    case kMoveParagraphStart:
        focus = 0;
        return 0;
    case kMoveSentenceForward:
        if (focus == length) return kMoveSentenceForward;
        focus = std::min(NextSentenceBoundary(focus), length);
        return 0;
    case kMoveParagraphEnd:
        focus = length;
        return 0;
    default:
        return 0;
    }
}

// A one-character step at the block's edge crosses into the block shown beside it; other steps
// become logical moves by the block's direction. That includes the edge of a line, where
// ShownNeighbour gives null. Move is called with logical_only set, which keeps it from coming back
// here.
int32_t QVParagraph::MoveVisually(int32_t kind)
{
    QVBlock* block = FindBlock(m_focusedIndex, false, true);
    const bool even = IsEven(*block);
    const int32_t focus = m_focusedIndex;
    if (kind == kMoveLeft || kind == kMoveWordLeft) {
        m_moveDirection = 1;
        QVBlock* shown = ShownNeighbour(*block, false);
        if (kind == kMoveLeft && focus == (even ? block->GetIndex() : block->GetEnd())
            && shown != nullptr && shown->GetSize() != 0) {
            // Into the block on the left, one character in from its edge.
            if (IsEven(*shown)) {
                m_focusedIndex = std::max(PreviousGrapheme(shown->GetEnd()), shown->GetIndex());
                m_affinity = 1;
            } else {
                m_focusedIndex = std::min(NextGrapheme(shown->GetIndex()), shown->GetEnd());
                m_affinity = 0;
            }
            return 0;
        }
    } else if (kind == kMoveRight || kind == kMoveWordRight) {
        m_moveDirection = 0;
        QVBlock* shown = ShownNeighbour(*block, true);
        if (kind == kMoveRight && focus == (even ? block->GetEnd() : block->GetIndex())
            && shown != nullptr && shown->GetSize() != 0) {
            if (IsEven(*shown)) {
                m_focusedIndex = std::min(NextGrapheme(shown->GetIndex()), shown->GetEnd());
                m_affinity = 0;
            } else {
                // One character in, because both blocks' touching edges are the same place on the
                // screen. Going right from an even block 0 to 5 into an odd block 5 to 9, the left
                // edge is index 9, so the focus becomes 8 for single-unit characters.
                m_focusedIndex = std::max(PreviousGrapheme(shown->GetEnd()), shown->GetIndex());
                m_affinity = 1;
            }
            return 0;
        }
    } else {
        return Move(kind, true);
    }
    // Inside the block: the logical step its direction gives.
    int32_t logical = 0;
    switch (kind) {
    case kMoveLeft:
        logical = even ? kMoveBack : kMoveForward;
        break;
    case kMoveWordLeft:
        logical = even ? kMoveWordBack : kMoveWordForward;
        break;
    case kMoveRight:
        logical = even ? kMoveForward : kMoveBack;
        break;
    default:
        logical = even ? kMoveWordForward : kMoveWordBack;
        break;
    }
    const uint8_t direction = m_moveDirection;
    const int32_t result = Move(logical, true);
    m_moveDirection = direction;
    return result;
}

// Deletion.

bool QVParagraph::DecomposePreviousGrapheme()
{
    // Splits the character before the focus into base and marks, so that DeleteByKind can take off
    // a mark alone. A composed e with acute at 4 to 5 becomes two units: delta is 1, the focus
    // goes to 6, and deleting 5 to 6 leaves the plain e.
    const int32_t end = m_focusedIndex;
    const int32_t start = PreviousGrapheme(end);
    QVStringRef grapheme = nullptr;
    QVStringRef decomposed = nullptr;
    if (!QVStringCopySubstring(
            m_text, QVRangeMake(uint32_t(start), uint32_t(end - start)), &grapheme))
        return false;
    const bool ok = QVStringNormalizedCopyNFD(grapheme, &decomposed);
    QVValueRelease(grapheme);
    if (!ok) return false;
    const int32_t delta = int32_t(QVStringGetLength(decomposed)) - (end - start);
    bool replaced = true;
    if (delta != 0) {
        QVParagraphNoteEdit();
        replaced = QVStringReplace(
            m_text, QVRangeMake(uint32_t(start), uint32_t(end - start)), decomposed);
        if (replaced) {
            // The block holding the grapheme's last unit takes the change.
            QVBlock* head = GetBlocks();
            QVBlock* block = head;
            bool shifted = false;
            do {
                // Blocks after the changed one shift their start by delta, and the changed one
                // alone grows, which keeps the block ranges joined.
                if (shifted) {
                    block->MoveRange(delta, 0);
                } else if (end - 1 >= block->GetIndex() && end - 1 < block->GetEnd()) {
                    block->MoveRange(0, delta);
                    shifted = true;
                }
                block = block->GetNextBlock();
            } while (block != head);
            m_focusedIndex += delta;
            for (int32_t* index : { &m_startIndex, &m_endIndex, &m_anchorIndex })
                if (*index != kQVParagraphNoIndex && *index > start)
                    *index = std::max(start, *index + delta);
            MarkBlocksChanged();
        }
    }
    QVValueRelease(decomposed);
    return replaced;
}

// Returns -1 when there is nothing before the focus to delete, 1 when there is nothing after it,
// else 0. r_deleted gets a copy of the removed range and stays null when none was removed.
int32_t QVParagraph::DeleteByKind(int32_t kind, QVParagraph*& r_deleted)
{
    r_deleted = nullptr;
    const int32_t length = GetLength();
    m_focusedIndex = std::clamp(m_focusedIndex, 0, length);
    const int32_t focus = m_focusedIndex;
    auto is_space = [&](int32_t index) { return QVUnicodeIsWhitespace(GetCodepoint(index)); };
    int32_t start = focus;
    int32_t end = focus;
    switch (kind) {
    case kDeleteGrapheme:
        if (focus == 0) return -1;
        start = PreviousGrapheme(focus);
        break;
    case kDeleteCodepoint:
        if (focus == 0) return -1;
        if (!DecomposePreviousGrapheme()) return 0;
        // Read again, since the decomposition may have moved the focus; the copy taken above is
        // out of date.
        end = m_focusedIndex;
        start = PreviousCodepointIndex(end);
        break;
    case kDeleteWordBack:
        if (focus == 0) return -1;
        while (start > 0 && is_space(PreviousCodepointIndex(start)))
            start = PreviousCodepointIndex(start);
        if (start > 0) start = PreviousWordBoundary(start);
        break;
    case kDeleteNextGrapheme:
        if (focus == length) return 1;
        end = std::min(NextGrapheme(focus), length);
        break;
    case kDeleteWordForward:
        if (focus == length) return 1;
        while (end < length && is_space(end))
            end = NextCodepointIndex(end);
        if (end < length) end = std::min(NextWordBoundary(end), length);
        break;
    case kDeleteLineStart: {
        int32_t line_end = 0;
        GetLineRangeAt(focus, start, line_end);
        // Without lines, or with a line start past the focus, the deletion reaches back to the
        // paragraph's start.
        if (m_lines == nullptr || start > focus) start = 0;
        break;
    }
    case kDeleteToEnd:
        end = length;
        break;
    default:
        return 0;
    }
    // Reached for instance by kDeleteToEnd with the focus at the end.
    if (start >= end) return 0;
    r_deleted = CopyRange(start, end);
    DeleteRange(start, end, QVDeleteStyle::FromBefore);
    m_focusedIndex = start;
    if ((m_state & kQVParagraphStateBlocksChanged) == 0) MarkRangeForRedraw(start, start);
    return 0;
}

// Mouse selection.

QVLine* QVParagraph::LineAtY(int32_t y, int32_t fixed_line_height) const
{
    if (m_lines == nullptr) return nullptr;
    // Adds up line bottoms from the top inset. With an inset of 10 and lines of 20 the bottoms are
    // 30 and 50, so y 30 is in the second line. A y above the lines gives the first line, one
    // below them the last.
    int32_t bottom = GetSpaceAbove() + GetPadding() + GetTopBorder(true);
    for (QVLine* line = m_lines;; line = line->GetNextLine()) {
        bottom
            += fixed_line_height != 0 ? fixed_line_height : int32_t(std::ceil(line->GetHeight()));
        if (y < bottom || line->GetNextLine() == m_lines) return line;
    }
}

// r_line_x tells the caller whether the point lies beside the line. With a vertical grid x is used
// as it is, without the line's offset.
int32_t QVParagraph::HitLine(
    const QVLine& line, int32_t x, bool left_edge, bool keep_zero_width, float& r_line_x) const
{
    r_line_x = GetEffectiveVGrid() ? float(x) : float(x - GetLineOffset(line));
    return line.HitTest(r_line_x, left_edge, keep_zero_width);
}

// Looks back from one character further on, so that a word's first index gives itself: in "one
// two", index 4 asks from 5 and gets 4.
int32_t QVParagraph::WordStartAt(int32_t index) const
{
    if (index >= GetLength()) return GetLength();
    return PreviousWordBoundary(NextCodepointIndex(index));
}

// Returns -1 to go on in the paragraph before, 1 in the one after, and 0 when the point is settled
// here. Without an anchor, a negative direction selects from the point to the end, and a positive
// one from the start to the point.
int32_t QVParagraph::SelectAtPoint(int32_t x, int32_t y, int32_t fixed_line_height, bool extend,
    bool by_word, bool by_paragraph, int32_t direction, bool is_first, bool is_last, bool keep_ends)
{
    const int32_t length = GetLength();
    auto redraw = [&]() {
        int32_t start = 0;
        int32_t end = 0;
        GetSelection(start, end);
        MarkRangeForRedraw(start, end);
    };
    auto clear_all = [&]() {
        redraw();
        m_state = uint8_t(m_state & ~kBothEnds);
        m_startIndex = m_endIndex = kQVParagraphNoIndex;
    };
    // An anchor the text no longer reaches counts as none.
    if (m_anchorIndex != kQVParagraphNoIndex && (m_anchorIndex < 0 || m_anchorIndex > length))
        m_anchorIndex = kQVParagraphNoIndex;
    const bool has_anchor = m_anchorIndex != kQVParagraphNoIndex;

    // 1. Above the paragraph.
    if (y < 0) {
        if (!extend) {
            if (keep_ends) clear_all();
            if (!is_first) return -1;
            m_focusedIndex = 0;
            return 0;
        }
        if ((m_state & kQVParagraphStateSelectedFromBefore) != 0) {
            if (is_first) return 0;
            clear_all();
            return -1;
        }
        // No anchor means the selection came in from below, so it covers the text from the end up.
        if (!has_anchor) {
            m_anchorIndex = length;
            m_state |= kQVParagraphStateSelectedToAfter;
        } else if (m_anchorIndex != length) {
            m_state = uint8_t(m_state & ~kQVParagraphStateSelectedToAfter);
            if (by_paragraph)
                m_anchorIndex = length;
            else if (by_word && m_focusedIndex > m_anchorIndex)
                m_anchorIndex = std::min(NextWordBoundary(m_anchorIndex), length);
        }
        m_state |= kQVParagraphStateSelectedFromBefore;
        m_startIndex = m_focusedIndex = 0;
        m_endIndex = m_anchorIndex;
        redraw();
        return -1;
    }

    // 2. Below it: the mirror image.
    if (y >= GetHeight(fixed_line_height)) {
        if (!extend) {
            if (keep_ends) clear_all();
            if (!is_last) return 1;
            m_focusedIndex = length;
            return 0;
        }
        if ((m_state & kQVParagraphStateSelectedToAfter) != 0) {
            if (is_last) return 0;
            clear_all();
            return 1;
        }
        if (!has_anchor) {
            m_anchorIndex = 0;
            m_state |= kQVParagraphStateSelectedFromBefore;
        } else if (m_anchorIndex != 0) {
            m_state = uint8_t(m_state & ~kQVParagraphStateSelectedFromBefore);
            // In word mode a selection that ran backwards until now takes in the anchored word
            // from its start, so that the word stays selected when the drag turns downwards.
            if (by_paragraph)
                m_anchorIndex = 0;
            else if (by_word && m_focusedIndex < m_anchorIndex)
                m_anchorIndex = WordStartAt(m_anchorIndex);
        }
        m_state |= kQVParagraphStateSelectedToAfter;
        m_startIndex = m_anchorIndex;
        m_endIndex = m_focusedIndex = length;
        redraw();
        return 1;
    }

    // 3. Inside: the index under the point.
    QVLine* line = LineAtY(y, fixed_line_height);
    if (line == nullptr) return 0;
    float line_x = 0;
    const int32_t point = HitLine(*line, x, false, false, line_x);
    m_focusedIndex = point;
    if (extend && has_anchor) {
        redraw();
        if (point < m_anchorIndex) {
            if (by_paragraph) {
                m_startIndex = 0;
                m_endIndex = length;
            } else if (by_word) {
                // Moves the anchor to the far side of the word first selected. In "one two six"
                // with "two" selected as 4 to 7, dragging back to index 1 sets the anchor to 7 and
                // selects 0 to 7.
                if (m_endIndex != kQVParagraphNoIndex && m_endIndex > m_anchorIndex)
                    m_anchorIndex = m_endIndex;
                m_startIndex = WordStartAt(point);
                m_endIndex = m_anchorIndex;
            } else {
                m_startIndex = point;
                m_endIndex = m_anchorIndex;
            }
            if (direction > 0 || is_first)
                m_state = uint8_t(m_state & ~kQVParagraphStateSelectedFromBefore);
            // A range that ends short of the text cannot run on into the next paragraph, so the
            // bit must go.
            if (m_endIndex != length || direction < 0) {
                m_state = uint8_t(m_state & ~kQVParagraphStateSelectedToAfter);
                redraw();
                return 0;
            }
        } else {
            if (by_paragraph) {
                m_startIndex = 0;
                m_endIndex = length;
            } else if (by_word) {
                if (m_startIndex != kQVParagraphNoIndex && m_anchorIndex != m_startIndex)
                    m_anchorIndex = WordStartAt(m_anchorIndex);
                m_endIndex = point >= length ? length : std::min(NextWordBoundary(point), length);
            } else {
                m_endIndex = point;
            }
            if (direction < 0 || is_last)
                m_state = uint8_t(m_state & ~kQVParagraphStateSelectedToAfter);
            if (!by_paragraph) m_startIndex = std::min(m_anchorIndex, m_endIndex);
            // Likewise, a range that does not begin at 0 cannot come from the paragraph before.
            if (m_startIndex != 0 || direction > 0)
                m_state = uint8_t(m_state & ~kQVParagraphStateSelectedFromBefore);
        }
    } else if (extend) {
        // The drag entered from another paragraph, so the far edge is this paragraph's own end or
        // start. Direction 0 moves the focus and leaves the range alone.
        if (direction < 0) {
            m_anchorIndex = m_startIndex = point;
            m_endIndex = length;
            m_state |= kQVParagraphStateSelectedToAfter;
        } else if (direction > 0) {
            m_anchorIndex = m_endIndex = point;
            m_startIndex = 0;
            m_state |= kQVParagraphStateSelectedFromBefore;
        }
    } else {
        redraw();
        m_state = uint8_t(m_state & ~kBothEnds);
        m_startIndex = m_endIndex = m_anchorIndex = point;
        if (by_paragraph) {
            m_startIndex = m_anchorIndex = 0;
            m_endIndex = length;
        } else if (by_word) {
            // A click on white space or past the end takes the word before it: in "one two", index
            // 3 steps to 2 and selects 0 to 3, and index 7 steps to 6 and selects 4 to 7.
            int32_t start = point;
            if (start >= length || QVUnicodeIsWhitespace(GetCodepoint(start)))
                start = PreviousCodepointIndex(start);
            start = WordStartAt(std::max(start, 0));
            if (start < length && QVUnicodeIsWhitespace(GetCodepoint(start)))
                start = NextCodepointIndex(start);
            m_startIndex = m_anchorIndex = start;
            m_endIndex = std::max(start, std::min(NextWordBoundary(start), length));
        }
    }
    redraw();
    return 0;
}

// Reports what lies under a point without touching the selection: one character, or by word a
// whole link or a word. A y outside the lines uses the nearest line, as LineAtY does.
void QVParagraph::IndexAtPoint(int32_t x, int32_t y, int32_t fixed_line_height, int32_t& r_start,
    int32_t& r_end, bool by_word, bool left_edge)
{
    r_start = r_end = 0;
    QVLine* line = LineAtY(y, fixed_line_height);
    if (line == nullptr) return;
    float line_x = 0;
    r_start = HitLine(*line, x, left_edge, true, line_x);
    const int32_t length = GetLength();
    if (line_x >= 0 && line_x <= std::ceil(line->GetWidth())) {
        if (!by_word) {
            r_end = std::min(NextGrapheme(r_start), length);
            return;
        }
        QVBlock* block = FindBlock(r_start, false, false);
        uint16_t style = 0;
        // Links are tested before words, so a link of several words comes back as one range.
        if (block != nullptr && block->GetOwnTextStyle(style) && (style & kQVTextStyleLink) != 0) {
            GetLinkRange(block, r_start, r_end);
            return;
        }
        // White space is no word: the range is empty at the index hit.
        if (r_start >= length || QVUnicodeIsWhitespace(GetCodepoint(r_start))) {
            r_end = r_start;
            return;
        }
        r_start = WordStartAt(r_start);
        r_end = std::min(NextWordBoundary(r_start), length);
        return;
    }
    // Outside the line: left of it (or asked for left edges) nothing, right
    // of it up to the line's end.
    if (line_x < 0 || left_edge) {
        r_start = r_end = 0;
        return;
    }
    int32_t line_start = 0;
    int32_t line_length = 0;
    line->GetRange(line_start, line_length);
    r_end = line_start + line_length;
}
