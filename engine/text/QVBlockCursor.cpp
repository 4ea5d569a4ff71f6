// A laid-out block's cursor positions, hit testing and its neighbouring
// graphemes.

#include "QVBlock.h"

#include "QVLine.h"
#include "QVParagraph.h"

#include "QVObject.h"

#include "QVString.h"

#include <algorithm>
#include <vector>

namespace {

// Maps text indexes to x positions within one block and back, and steps an index to the
// neighbouring block when it leaves the run. HitTest gets its offsets from GetCursorX, so a click
// and the cursor drawn for it agree. Both work from the origin, segment and level that the last
// layout stored, so they need a current layout. The two searches walk the paragraph's block ring
// and use its head to detect the ends.
constexpr QVChar kTab = 0x09;

bool HasImage(const QVBlockAtts* atts)
{
    return atts != nullptr && atts->image != nullptr;
}

} // namespace

float QVBlock::GetCursorX(int32_t text_index) const
{
    const int32_t before = std::clamp(text_index - m_index, 0, m_size);
    if (before == m_size && m_size != 0 && m_segment != nullptr && m_segment->GetLastBlock() == this
        && m_paragraph != nullptr
        && QVStringGetCharAtIndex(m_paragraph->GetText(), uint32_t(text_index - 1)) == kTab)
        return float(m_segment->GetRight() - m_segment->GetLeft()) - m_origin;
    const float width = MeasureRange(nullptr, m_index, before);
    if ((m_level & 1) == 0) return m_origin + width;
    // In an odd-level run text starts at the right, so the prefix is taken off the full width:
    // origin 10, run 50 and prefix 20 give 40.
    return m_origin + MeasureRange(nullptr, m_index, m_size) - width;
}

int32_t QVBlock::HitTest(float x, bool left_edge, bool last_in_line, bool keep_zero_width) const
{
    x -= m_origin;
    if (HasImage(m_atts.get())) {
        if (left_edge) return m_index;
        return x < float(m_atts->image->GetRect().width) / 2 ? m_index : m_index + 1;
    }
    if (m_paragraph == nullptr || m_size == 0) return m_index;
    const bool odd = (m_level & 1) != 0;
    const float width = MeasureRange(nullptr, m_index, m_size);
    auto offset = [&](int32_t index) { return GetCursorX(index) - m_origin; };

    // The grapheme boundaries of the run, in text order.
    std::vector<int32_t> boundaries { m_index };
    // The clamp keeps a grapheme that continues into the next block from adding a boundary outside
    // this run.
    while (boundaries.back() < GetEnd())
        boundaries.push_back(std::min(m_paragraph->NextGrapheme(boundaries.back()), GetEnd()));
    float previous_offset = offset(m_index);
    float decision = odd ? width : 0;
    size_t stopped = 0;
    for (size_t index = 1; index < boundaries.size(); index++) {
        const float here = offset(boundaries[index]);
        if (left_edge)
            decision = here;
        else if (here != previous_offset)
            decision = (here + previous_offset) / 2;
        // Without left_edge the switch is halfway between boundaries: with offsets 0, 10 and 20, x
        // 14 passes 5, stops at 15 and answers the boundary at 10, while x 16 stops nowhere and
        // answers the run's end.
        previous_offset = here;
        if (odd ? decision <= x : decision > x) {
            stopped = index;
            break;
        }
    }
    int32_t answer = stopped != 0 ? boundaries[stopped - 1] : GetEnd();
    if (stopped != 0 && keep_zero_width) {
        const float target = offset(boundaries[stopped]);
        while (answer < boundaries[stopped] && offset(answer) == target)
            answer++;
    } else if (!keep_zero_width) {
        // A zero-width grapheme goes with the one before it; the steps are
        // whole graphemes, so a mark never parts from its base character.
        while (answer > m_index) {
            const int32_t previous = std::max(m_paragraph->PreviousGrapheme(answer), m_index);
            if (offset(previous) != offset(answer)) break;
            answer = previous;
        }
    }
    // The end of a wrapped line is also the next line's first index, so one grapheme back keeps
    // the cursor here.
    if (answer == GetEnd() && last_in_line && GetEnd() < m_paragraph->GetLength())
        answer = m_paragraph->PreviousGrapheme(answer);
    return answer;
}

QVBlock* QVBlock::FindNextCharacter(int32_t& x_index)
{
    if (m_paragraph == nullptr) return nullptr;
    QVBlock* head = m_paragraph->PeekBlocks();
    QVBlock* block = this;
    if (x_index >= GetEnd()) {
        do {
            if (block->GetNextBlock() == head) return nullptr;
            block = block->GetNextBlock();
        } while (block->GetSize() == 0);
    }
    x_index = m_paragraph->NextGrapheme(x_index);
    for (;; block = block->GetNextBlock()) {
        if (block->GetSize() != 0 && x_index >= block->GetIndex() && x_index < block->GetEnd())
            return block;
        // The paragraph's end still belongs to the last block: with a last block of 5 to 9,
        // stepping from 8 gives 9 and answers that block.
        if (block->GetNextBlock() == head) return x_index <= block->GetEnd() ? block : nullptr;
    }
}

QVBlock* QVBlock::FindPreviousCharacter(int32_t& x_index)
{
    if (m_paragraph == nullptr || x_index <= 0) return nullptr;
    QVBlock* head = m_paragraph->PeekBlocks();
    QVBlock* block = this;
    if (x_index <= m_index) {
        do {
            // Test for the head before stepping back, since the ring would otherwise wrap to the
            // last block.
            if (block == head) return nullptr;
            block = block->GetPrevBlock();
        } while (block->GetSize() == 0);
    }
    x_index = m_paragraph->PreviousCodepointIndex(x_index);
    for (;; block = block->GetPrevBlock()) {
        if (block->GetSize() != 0 && block->GetIndex() <= x_index) return block;
        if (block == head) return nullptr;
    }
}
