// Editing a paragraph: inserting, deleting, splitting, joining and copying
// ranges, each keeping the blocks gapless over the text.

#include "QVParagraph.h"

#include "QVTextRings.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

namespace {

// Every edit here changes two things together: the paragraph's text and the ring of blocks whose
// index and size cover it. Inserting grows one block and shifts those after it, while deleting
// shrinks the blocks it overlaps and pulls the later ones back. Splitting and joining hand blocks
// from one paragraph to another and rebase their indices. Multi-line insertion alternates
// inserting and splitting, and copying a range is done by splitting a full copy. The focus index
// is adjusted along with the text.
constexpr QVChar kLineFeed = 0x0A;
constexpr QVChar kParagraphSeparator = 0x2029;

// The blocks from the block after 'from' to the ring's last, in order.
template<typename Action> void EachBlockAfter(QVBlock* head, QVBlock* from, Action action)
{
    // The ring is circular, so reaching the head again means the end; if 'from' is the last block,
    // nothing is visited. The successor is read before the action runs, so the action may unlink
    // its block.
    for (QVBlock* block = from->GetNextBlock(); block != head;) {
        QVBlock* next = block->GetNextBlock();
        action(*block);
        block = next;
    }
}

} // namespace

bool QVParagraph::InsertText(QVStringRef string, uint32_t start, uint32_t count)
{
    const uint32_t length = QVStringGetLength(string);
    // Clamping start first keeps the unsigned length - start from wrapping: start 9 in a string of
    // 5 becomes 5, and count becomes 0. Text beyond the paragraph's maximum length is cut off, and
    // the call still returns true.
    start = std::min(start, length);
    count = std::min({ count, length - start, kQVParagraphMaxLength - uint32_t(GetLength()) });
    m_focusedIndex = std::clamp(m_focusedIndex, 0, GetLength());
    if (count == 0) return true;
    // The receiving block is found over the text as it was.
    QVBlock* block = FindBlock(m_focusedIndex, true, false);
    QVParagraphNoteEdit();
    if (!QVStringInsertSubstring(
            m_text, uint32_t(m_focusedIndex), string, QVRangeMake(start, count)))
        return false;
    // The receiving block grows in place and later ones only shift. With blocks 0-3 and 3-5, two
    // units received by the first give 0-5 and 5-7.
    block->MoveRange(0, int32_t(count));
    EachBlockAfter(m_blocks, block, [&](QVBlock& later) { later.MoveRange(int32_t(count), 0); });
    m_focusedIndex += int32_t(count);
    SetNeedsLayout();
    return true;
}

bool QVParagraph::InsertTextWithBreaks(QVStringRef string, bool& r_split)
{
    r_split = false;
    QVParagraph* paragraph = this;
    const uint32_t length = QVStringGetLength(string);
    uint32_t start = 0;
    // The loop runs one step past the last unit so that the piece after the final break is
    // inserted too. For "ab\n\ncd" the pieces are "ab", an empty one and "cd"; the empty one
    // inserts nothing but still gets its own paragraph.
    for (uint32_t index = 0; index <= length; index++) {
        const bool at_end = index == length;
        const QVChar unit = at_end ? 0 : QVStringGetCharAtIndex(string, index);
        if (!at_end && unit != kLineFeed && unit != kParagraphSeparator) continue;
        if (!paragraph->InsertText(string, start, index - start)) return false;
        start = index + 1;
        if (at_end) break;
        QVParagraph* next = paragraph->SplitAtFocus();
        if (next == nullptr) return false;
        // The next piece must go in front of the text that the split carried over from behind the
        // focus.
        next->m_focusedIndex = 0;
        paragraph = next;
        r_split = true;
    }
    // The caret ends behind the last inserted piece, in whichever paragraph received it.
    paragraph->m_startIndex = paragraph->m_endIndex = paragraph->m_focusedIndex;
    if (r_split) {
        ClearSelection();
        m_focusedIndex = 0;
    }
    m_state &= uint8_t(~kQVParagraphStateBlocksChanged);
    return true;
}

bool QVParagraph::DeleteRange(int32_t start, int32_t end, QVDeleteStyle style)
{
    const int32_t length = GetLength();
    // A range that doesn't fit the text is ignored and reported as success. An empty range passes,
    // so a Plain call with start equal to end still places its empty block.
    if (end > length || start < 0 || start > end) return true;
    const int32_t count = end - start;
    // Deleting 2 to 5 moves a focus at 7 to 4 and one at 3 to 2, and leaves one at 1 alone. The
    // selection then collapses onto the focus.
    if (m_focusedIndex >= end)
        m_focusedIndex -= count;
    else if (m_focusedIndex > start)
        m_focusedIndex = start;
    m_startIndex = m_endIndex = m_anchorIndex = m_focusedIndex;
    QVBlock* head = GetBlocks();

    // 1. The style the text typed next at start takes.
    QVBlock* kept = nullptr;
    if (style == QVDeleteStyle::Plain) {
        QVBlock* after = CutAt(start);
        auto* plain = new QVBlock;
        plain->SetRange(start, 0);
        if (after == nullptr) {
            LinkAfter(plain, head->GetPrevBlock());
        } else if (after == m_blocks) {
            LinkAtHead(plain);
        } else {
            LinkAfter(plain, after->GetPrevBlock());
        }
        if (m_openCount > 0) plain->Open(m_owner->GetOwnerFont());
        kept = plain;
    } else if (style == QVDeleteStyle::Deleted) {
        QVBlock* starting = nullptr;
        // Only a non-empty block beginning exactly at start is copied. One that begins earlier
        // keeps its part before start, so its style survives without a copy.
        QVEachBlock(head, [&](QVBlock& block) {
            if (block.GetIndex() != start || block.GetSize() == 0) return true;
            starting = &block;
            return false;
        });
        if (starting != nullptr && count != 0) {
            auto* copy = new QVBlock(*starting);
            copy->SetRange(start, 0);
            if (starting == m_blocks)
                LinkAtHead(copy);
            else
                LinkAfter(copy, starting->GetPrevBlock());
            if (m_openCount > 0) copy->Open(m_owner->GetOwnerFont());
            kept = copy;
        }
    }

    // 2. The blocks of the range shrink; those after it move back.
    QVBlock* first_affected = nullptr;
    // Ranges are still measured in the old text here, so each block can be handled independently
    // of its neighbours.
    QVEachBlock(m_blocks, [&](QVBlock& block) {
        if (&block == kept) return true;
        if (block.GetIndex() >= end) {
            if (first_affected == nullptr && block.GetSize() != 0) first_affected = &block;
            block.MoveRange(-count, 0);
            return true;
        }
        if (block.GetEnd() <= start) return true;
        if (first_affected == nullptr) first_affected = &block;
        // For a deletion of 2 to 5, block 0-8 keeps 2 units before and 3 behind and becomes 0-5;
        // block 3-8 keeps 3 behind and moves to start, becoming 2-5.
        const int32_t before = std::max(0, start - block.GetIndex());
        const int32_t behind = std::max(0, block.GetEnd() - end);
        block.SetRange(std::min(block.GetIndex(), start), before + behind);
        return true;
    });
    QVParagraphNoteEdit();
    if (count != 0 && !QVStringRemove(m_text, QVRangeMake(uint32_t(start), uint32_t(count))))
        return false;
    if (first_affected != nullptr) RemoveEmptyBlocks(first_affected);
    MarkBlocksChanged();
    return true;
}

QVParagraph* QVParagraph::Split(int32_t index)
{
    const int32_t length = GetLength();
    index = std::clamp(index, 0, length);
    QVStringRef tail_text = nullptr;
    // The tail is copied before anything changes, so a failure here leaves the paragraph as it
    // was.
    if (!QVStringMutableCopySubstring(
            m_text, QVRangeMake(uint32_t(index), uint32_t(length - index)), &tail_text))
        return nullptr;
    QVParagraphNoteEdit();
    if (!QVStringRemove(m_text, QVRangeMake(uint32_t(index), uint32_t(length - index)))) {
        QVValueRelease(tail_text);
        return nullptr;
    }
    auto* next = new QVParagraph;
    next->m_owner = m_owner;
    // The new paragraph's initial text is released because tail_text takes its place and its
    // ownership.
    QVValueRelease(next->m_text);
    next->m_text = tail_text;
    next->m_direction = m_direction;
    if (m_attrs != nullptr) {
        next->m_attrs = std::make_unique<QVParagraphAttrs>(*m_attrs);
        next->ClearListIndex();
    }

    // The block holding the index (its end included) is cut there; the cut
    // part and every later block move to the new paragraph.
    QVBlock* head = GetBlocks();
    QVBlock* holder = head->GetPrevBlock();
    // The first match wins, so an index on a boundary belongs to the earlier block. Even index 0
    // cuts the first block instead of moving it, which leaves this paragraph a head.
    QVEachBlock(head, [&](QVBlock& block) {
        if (index < block.GetIndex() || index > block.GetEnd()) return true;
        holder = &block;
        return false;
    });
    QVBlock* moving = holder->Split(index);
    QVListNode* own = m_blocks;
    QVListNode* moved = nullptr;
    // m_blocks stays unchanged during the loop because it marks the end. The successor is fetched
    // before RemoveFrom unlinks the block.
    for (QVBlock* block = moving; block != m_blocks;) {
        QVBlock* after = block->GetNextBlock();
        block->RemoveFrom(own);
        block->SetParagraph(next);
        block->MoveRange(-index, 0);
        block->AppendTo(moved);
        block = after;
    }
    m_blocks = static_cast<QVBlock*>(own);
    next->m_blocks = static_cast<QVBlock*>(moved);

    // With a cut at 4, a focus at 6 becomes 2 in the new paragraph and 0 here. A focus before the
    // cut stays.
    if (m_focusedIndex >= index) {
        next->m_focusedIndex = m_focusedIndex - index;
        m_focusedIndex = 0;
    }
    // A selection that reached past the cut is no longer this paragraph's.
    if (m_startIndex != kQVParagraphNoIndex && (m_startIndex > index || m_endIndex > index))
        ClearSelection();
    if (m_anchorIndex != kQVParagraphNoIndex && m_anchorIndex > index)
        m_anchorIndex = kQVParagraphNoIndex;
    // The blocks that moved are open as this paragraph's were.
    if (m_openCount > 0) next->m_openCount = 1;
    next->InsertBefore(GetNext());
    MarkBlocksChanged();
    next->MarkBlocksChanged();
    return next;
}

bool QVParagraph::JoinNext(bool keep_own_attributes)
{
    QVParagraph* next = GetNextParagraph();
    if (next == this) return false;
    // The sum is taken in 64 bits so that it can't overflow before the comparison; a total equal
    // to the limit is already refused.
    const uint64_t joined = uint64_t(GetLength()) + uint64_t(next->GetLength());
    if (joined >= kQVParagraphJoinLimit) return false;
    // The old length is saved before the append, since it is both the new focus and the offset for
    // the incoming blocks.
    const int32_t join_point = GetLength();
    QVParagraphNoteEdit();
    if (!QVStringAppend(m_text, next->m_text)) return false;
    // The next paragraph's attributes are taken over only when this one was empty and the caller
    // didn't ask to keep its own.
    if (!keep_own_attributes && join_point == 0) CopyAttributes(*next);
    m_focusedIndex = join_point;

    GetBlocks();
    QVListNode* own = m_blocks;
    QVListNode* theirs = next->GetBlocks();
    // The blocks now belong to the loop below, so next must not still refer to them when it is
    // deleted.
    next->m_blocks = nullptr;
    QVFont* font = m_owner->GetOwnerFont();
    while (theirs != nullptr) {
        auto* block = static_cast<QVBlock*>(theirs->RemoveFrom(theirs));
        block->SetParagraph(this);
        block->MoveRange(join_point, 0);
        // Each block is open exactly as this paragraph is.
        if (m_openCount > 0 && block->GetOpenCount() == 0) block->Open(font);
        while (m_openCount == 0 && block->GetOpenCount() > 0)
            block->Close();
        block->AppendTo(own);
    }
    m_blocks = static_cast<QVBlock*>(own);
    // Pointers to the next paragraph are invalid after a successful join.
    delete next;
    RemoveEmptyBlocks(nullptr);
    MarkBlocksChanged();
    return true;
}

// Returns a new paragraph that the caller owns, or null if a split fails. A start beyond end is
// clamped to end and gives an empty copy.
QVParagraph* QVParagraph::CopyRange(int32_t start, int32_t end) const
{
    auto* copy = new QVParagraph(*this);
    end = std::clamp(end, 0, copy->GetLength());
    start = std::clamp(start, 0, end);
    // The end is cut first because cutting at start would renumber the rest. For 2 to 5 of
    // "abcdefgh", the first split leaves "abcde" and the second returns "cde".
    if (end < copy->GetLength()) {
        QVParagraph* tail = copy->Split(end);
        if (tail == nullptr) {
            delete copy;
            return nullptr;
        }
        delete tail;
    }
    if (start > 0) {
        QVParagraph* rest = copy->Split(start);
        delete copy;
        return rest;
    }
    return copy;
}
