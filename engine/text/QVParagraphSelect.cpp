// A paragraph's share of the selection: the range inside it, whether it
// runs on from the paragraph before or into the one after, and the anchor
// a selection grows from.

#include "QVParagraph.h"

#include "QVLine.h"

namespace {

constexpr uint8_t kBothEnds = kQVParagraphStateSelectedFromBefore | kQVParagraphStateSelectedToAfter;

} // namespace

bool QVParagraph::HasSelection() const
{
    return m_startIndex != m_endIndex || (m_state & kBothEnds) != 0;
}

bool QVParagraph::IsWhollySelected() const
{
    return (m_state & kBothEnds) != 0;
}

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
    MarkRangeForRedraw(old_start, old_end);
    m_startIndex = start;
    m_anchorIndex = start;
    m_endIndex = end;
    if (end != kQVParagraphNoIndex) m_focusedIndex = end;
    m_state = uint8_t(m_state & ~kBothEnds);
    if (from_before) m_state |= kQVParagraphStateSelectedFromBefore;
    if (to_after) m_state |= kQVParagraphStateSelectedToAfter;
    int32_t new_start = 0;
    int32_t new_end = 0;
    GetSelection(new_start, new_end);
    MarkRangeForRedraw(new_start, new_end);
}

void QVParagraph::SwapAnchor()
{
    m_anchorIndex = m_anchorIndex == m_startIndex ? m_endIndex : m_startIndex;
}

void QVParagraph::SelectWhole(bool on)
{
    const uint8_t before = m_state;
    m_state = on ? uint8_t(m_state | kBothEnds) : uint8_t(m_state & ~kBothEnds);
    m_startIndex = m_endIndex = kQVParagraphNoIndex;
    if (m_state != before && m_lines != nullptr) MarkRangeForRedraw(0, 0);
}

void QVParagraph::DeleteSelection()
{
    if (m_startIndex != m_endIndex && m_startIndex != kQVParagraphNoIndex
        && m_endIndex != kQVParagraphNoIndex) {
        m_focusedIndex = m_startIndex;
        DeleteRange(m_startIndex, m_endIndex, QVDeleteStyle::FromBefore);
    }
    m_state = uint8_t(m_state & ~kBothEnds);
    m_startIndex = m_endIndex = m_anchorIndex = kQVParagraphNoIndex;
}
