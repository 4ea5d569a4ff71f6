// A paragraph's text and blocks: building, finding and merging blocks,
// opening, text positions, levels and the visit.

#include "QVParagraph.h"

#include "QVTextRings.h"

#include "QVFont.h"
#include "QVObjectVisitor.h"

#include "QVBidi.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringIndex.h"
#include "QVValue.h"

#include <algorithm>

namespace {

// Keeps a paragraph's string and its ring of blocks in step. Text goes in through SetText or
// AppendRun, which give the blocks matching ranges and then call MarkBlocksChanged, so lines that
// point at old blocks are dropped and a new layout is asked for. The ring is built on demand, so
// m_blocks may be null until GetBlocks has run. Blocks added while the paragraph is open must be
// opened as well. FindBlock picks the block for an index, and ComputeLevels cuts blocks so that
// each run of one bidirectional level has its own.
bool MakeMutableCopy(QVStringRef text, QVStringRef& r_copy)
{
    if (text == nullptr) text = kQVEmptyString;
    // Too long a text is cut, not refused: the caller still gets true and must read the length
    // back from the copy.
    if (QVStringGetLength(text) > kQVParagraphMaxLength)
        return QVStringMutableCopySubstring(text, QVRangeMake(0, kQVParagraphMaxLength), &r_copy);
    return QVStringMutableCopy(text, &r_copy);
}

// One count shared by all paragraphs, so an edit in one ring also ends the places remembered in
// another. The increment is plain, which relies on the main-thread rule.
uint64_t s_editStamp = 0;

} // namespace

uint64_t QVParagraphGetEditStamp()
{
    return s_editStamp;
}

void QVParagraphNoteEdit()
{
    s_editStamp++;
}

QVParagraph::QVParagraph()
    : m_owner(&QVParagraphOwnerDefault())
{
    QVParagraphNoteEdit();
    // m_text must hold a string even when memory runs out, because GetText promises one and the
    // destructor releases it.
    if (!QVStringCreateMutable(0, &m_text))
        m_text = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

QVParagraph::QVParagraph(const QVParagraph& other)
    : QVParagraphBase(other)
    , m_owner(other.m_owner)
    , m_attrs(
          other.m_attrs != nullptr ? std::make_unique<QVParagraphAttrs>(*other.m_attrs) : nullptr)
    , m_direction(other.m_direction)
{
    QVParagraphNoteEdit();
    if (!MakeMutableCopy(other.m_text, m_text))
        m_text = static_cast<QVStringRef>(QVValueRetain(other.m_text));
    // AppendTo updates the head it is given, and needs a plain node pointer for that, so the ring
    // grows in a local and is stored once complete.
    QVListNode* head = nullptr;
    QVEachBlock(other.m_blocks, [&](QVBlock& block) {
        auto* copy = new QVBlock(block);
        copy->SetParagraph(this);
        copy->AppendTo(head);
        return true;
    });
    m_blocks = static_cast<QVBlock*>(head);
}

QVParagraph::~QVParagraph()
{
    QVParagraphNoteEdit();
    // Lines and segments point at blocks, so they go before the blocks do.
    DropLayout();
    DestroyBlocks();
    QVValueRelease(m_text);
}

int32_t QVParagraph::GetLength() const
{
    return int32_t(QVStringGetLength(m_text));
}

bool QVParagraph::IsStoredNative() const
{
    return QVStringIsNative(m_text) || QVStringCanBeNative(m_text);
}

void QVParagraph::DestroyBlocks()
{
    QVListNode* head = m_blocks;
    // Cleared first, so the paragraph never names a block that is being deleted; RemoveFrom moves
    // the local head on until the ring is empty.
    m_blocks = nullptr;
    while (head != nullptr)
        delete static_cast<QVBlock*>(head->RemoveFrom(head));
}

// Takes ownership of the block, which becomes a ring of one. Its range must already cover the
// whole text, as nothing here sets it.
void QVParagraph::ResetBlocks(QVBlock* block)
{
    DestroyBlocks();
    block->SetParagraph(this);
    m_blocks = block;
    if (m_openCount > 0) block->Open(m_owner->GetOwnerFont());
    MarkBlocksChanged();
}

void QVParagraph::MarkBlocksChanged()
{
    // The lines name blocks that may be gone: they go too.
    DropLayout();
    m_state |= kQVParagraphStateBlocksChanged;
    SetNeedsLayout();
}

bool QVParagraph::SetText(QVStringRef text)
{
    QVStringRef copy = nullptr;
    // The copy is made before anything changes: a failure leaves the paragraph as it was, and the
    // argument may be the paragraph's own text, which is released only afterwards.
    if (!MakeMutableCopy(text, copy)) return false;
    QVParagraphNoteEdit();
    QVValueRelease(m_text);
    m_text = copy;
    auto* block = new QVBlock;
    block->SetRange(0, GetLength());
    ResetBlocks(block);
    // The focus keeps its place where it can: a focus of 10 in a new text of 4 units becomes 4.
    m_focusedIndex = std::min(m_focusedIndex, GetLength());
    // A range of the old text means nothing in the new one.
    ClearSelection();
    m_anchorIndex = kQVParagraphNoIndex;
    return true;
}

QVBlock* QVParagraph::GetBlocks()
{
    if (m_blocks == nullptr) Clear();
    return m_blocks;
}

void QVParagraph::Clear()
{
    auto* block = new QVBlock;
    block->SetRange(0, GetLength());
    ResetBlocks(block);
}

void QVParagraph::LinkAfter(QVBlock* block, QVBlock* after)
{
    block->SetParagraph(this);
    // The ring is circular, so after the last block comes the head; inserting before the head puts
    // the block at the end and leaves m_blocks as it is.
    block->InsertBefore(after->GetNext());
}

void QVParagraph::LinkAtHead(QVBlock* block)
{
    block->SetParagraph(this);
    QVListNode* head = m_blocks;
    block->InsertFront(head);
    m_blocks = static_cast<QVBlock*>(head);
}

// The string is cut to the room left under the length limit. With 5 units of text and a string of
// 3, the run covers 5 to 8. An empty string still yields a run, of size 0.
QVBlock* QVParagraph::AppendRun(QVStringRef string)
{
    QVBlock* head = GetBlocks();
    QVBlock* last = head->GetPrevBlock();
    const uint32_t room = kQVParagraphMaxLength - uint32_t(GetLength());
    const uint32_t count = std::min(QVStringGetLength(string), room);
    const int32_t start = GetLength();
    QVParagraphNoteEdit();
    // The text grows before the ring is touched, so on failure the blocks still match the old
    // text.
    if (count != 0 && !QVStringAppendSubstring(m_text, string, QVRangeMake(0, count)))
        return nullptr;
    QVBlock* block = last;
    if (last->GetSize() != 0) {
        block = new QVBlock;
        LinkAfter(block, last);
        if (m_openCount > 0) block->Open(m_owner->GetOwnerFont());
    }
    block->SetRange(start, int32_t(count));
    MarkBlocksChanged();
    return block;
}

// With for_insert this is more than a lookup: beside an image run it may link a new empty block
// into the ring.
QVBlock* QVParagraph::FindBlock(int32_t index, bool for_insert, bool use_affinity)
{
    QVBlock* head = GetBlocks();
    QVBlock* last = head->GetPrevBlock();
    if (!for_insert) {
        if (index == kQVParagraphNoIndex) index = 0;
        QVBlock* found = nullptr;
        QVEachBlock(head, [&](QVBlock& block) {
            // Both ends count as inside, so an index on a boundary stops at the earlier block, and
            // the next test decides between the two.
            if (index < block.GetIndex() || index > block.GetEnd()) return true;
            found = &block;
            // With blocks 0 to 3 and 3 to 6, index 3 gives the second block, or the first when
            // affinity is used and is 1. The last block keeps its own end.
            if (index == block.GetEnd() && &block != last && !(use_affinity && m_affinity == 1))
                found = block.GetNextBlock();
            return false;
        });
        return found != nullptr ? found : last;
    }
    QVBlock* found = nullptr;
    QVEachBlock(head, [&](QVBlock& block) {
        const bool inside = index >= block.GetIndex() && index < block.GetEnd();
        // A boundary belongs to the earlier block unless an empty one follows, which then takes
        // the text. With blocks 0 to 3, 3 to 3 and 3 to 6, typing at 3 goes into the empty middle
        // one and so takes its style.
        const bool ends_here
            = index == block.GetEnd() && (&block == last || block.GetNextBlock()->GetSize() != 0);
        if (!inside && !ends_here) return true;
        found = &block;
        return false;
    });
    if (found == nullptr) found = last;
    if (found->GetImageSource() == nullptr) return found;
    // Typed text never joins an image run: it goes next to it, into a copy
    // of the run without the image.
    if (index == found->GetEnd()) {
        if (found != last) return found->GetNextBlock();
        auto* copy = new QVBlock(*found);
        copy->SetImageSource(nullptr);
        // An empty range at the run's end keeps the blocks gapless until text is inserted.
        copy->SetRange(found->GetEnd(), 0);
        LinkAfter(copy, found);
        if (m_openCount > 0) copy->Open(m_owner->GetOwnerFont());
        return copy;
    }
    if (index == found->GetIndex()) {
        if (found != head) return found->GetPrevBlock();
        auto* copy = new QVBlock(*found);
        copy->SetImageSource(nullptr);
        copy->SetRange(found->GetIndex(), 0);
        LinkAtHead(copy);
        if (m_openCount > 0) copy->Open(m_owner->GetOwnerFont());
        return copy;
    }
    return found;
}

void QVParagraph::MergeBlocks()
{
    if (m_blocks == nullptr) return;
    bool merged = false;
    QVBlock* block = m_blocks;
    // Stops when the next block is the head, so the head is never merged away and m_blocks stays
    // valid.
    while (block->GetNext() != m_blocks) {
        QVBlock* next = block->GetNextBlock();
        if (!block->HasSameStyle(*next, false)) {
            block = next;
            continue;
        }
        // The block stays current after a merge, so a stretch of equal styles folds into its
        // first: sizes 3, 4 and 5 become 12.
        block->SetRange(block->GetIndex(), block->GetSize() + next->GetSize());
        delete next;
        merged = true;
    }
    if (merged) MarkBlocksChanged();
}

// Walks from the given block to the end of the ring, or over the whole ring for null; blocks
// before the start are not looked at.
void QVParagraph::RemoveEmptyBlocks(QVBlock* from)
{
    if (m_blocks == nullptr || m_blocks->IsAlone()) return;
    if (from == nullptr) from = m_blocks;
    bool removed = false;
    QVBlock* block = from;
    for (;;) {
        QVBlock* next = block->GetNextBlock();
        // Noted before the removal, which can move the head and would then make the end of the
        // walk unrecognisable.
        const bool at_end = next == m_blocks;
        // The last block left stays, empty or not.
        if (block->GetSize() == 0 && !m_blocks->IsAlone()) {
            QVListNode* head = m_blocks;
            delete static_cast<QVBlock*>(block->RemoveFrom(head));
            m_blocks = static_cast<QVBlock*>(head);
            removed = true;
        }
        if (at_end || m_blocks == nullptr) break;
        block = next;
    }
    if (removed) MarkBlocksChanged();
}

// Opening.

uint16_t QVParagraph::Open(QVFont* field_font)
{
    m_openCount += 1;
    if (m_openCount == 1) {
        // Reset before GetBlocks, because building the first block sets the blocks-changed bit.
        m_state = 0;
        GetBlocks();
        QVEachBlock(m_blocks, [&](QVBlock& block) {
            block.Open(field_font);
            return true;
        });
    }
    return m_openCount;
}

void QVParagraph::Close()
{
    // A close without an open is ignored, which keeps the unsigned count from wrapping round.
    if (m_openCount == 0) return;
    m_openCount -= 1;
    if (m_openCount != 0) return;
    MergeBlocks();
    DropLayout();
    ClearSelection();
    m_anchorIndex = kQVParagraphNoIndex;
    QVEachBlock(m_blocks, [&](QVBlock& block) {
        block.Close();
        return true;
    });
}

bool QVParagraph::RecomputeFonts(QVFont* field_font)
{
    bool changed = false;
    QVEachBlock(m_blocks, [&](QVBlock& block) {
        // The call stands before the old result so that it runs for every block; the other way
        // round, the first change would skip the rest.
        changed = block.RecomputeFont(field_font) || changed;
        return true;
    });
    if (changed) SetNeedsLayout();
    return changed;
}

void QVParagraph::SetSelection(int32_t start, int32_t end)
{
    m_startIndex = start;
    m_endIndex = end;
}

void QVParagraph::ClearSelection()
{
    m_startIndex = kQVParagraphNoIndex;
    m_endIndex = kQVParagraphNoIndex;
}

// Text positions.

int32_t QVParagraph::NextGrapheme(int32_t index) const
{
    if (index < 0) index = 0;
    const int32_t next = QVStringNextGraphemeBoundary(m_text, uint32_t(index));
    // A negative answer means no further boundary, and the text's end stands in for it.
    return next < 0 ? GetLength() : next;
}

int32_t QVParagraph::PreviousGrapheme(int32_t index) const
{
    if (index <= 0) return 0;
    const int32_t previous
        = QVStringPreviousGraphemeBoundary(m_text, uint32_t(std::min(index, GetLength())));
    return previous < 0 ? 0 : previous;
}

QVCodepoint QVParagraph::GetCodepoint(int32_t index) const
{
    if (index < 0 || index >= GetLength()) return 0;
    const QVChar unit = QVStringGetCharAtIndex(m_text, uint32_t(index));
    // A pair is joined only from its first unit; an index on its second unit answers that unit
    // alone.
    if (QVStringIsValidSurrogatePair(m_text, uint32_t(index)))
        return QVStringSurrogatesToCodepoint(
            unit, QVStringGetCharAtIndex(m_text, uint32_t(index + 1)));
    return unit;
}

int32_t QVParagraph::NextCodepointIndex(int32_t index) const
{
    if (index < 0) return 0;
    const int32_t step = QVStringIsValidSurrogatePair(m_text, uint32_t(index)) ? 2 : 1;
    return std::min(index + step, GetLength());
}

int32_t QVParagraph::PreviousCodepointIndex(int32_t index) const
{
    if (index <= 0) return 0;
    index = std::min(index, GetLength());
    const QVChar before = QVStringGetCharAtIndex(m_text, uint32_t(index - 1));
    // A low surrogate just before the index is taken as the end of a pair: from 5, with one at 4,
    // the answer is 3.
    const bool low = before >= 0xDC00 && before <= 0xDFFF;
    return low && index >= 2 ? index - 2 : index - 1;
}

bool QVParagraph::Visit(uint32_t options, QVObjectVisitor& visitor)
{
    const bool after = (options & kQVParagraphVisitAfterBlocks) != 0;
    if (!after && !visitor.OnParagraph(*this)) return false;
    bool going = true;
    QVEachBlock(GetBlocks(), [&](QVBlock& block) {
        going = visitor.OnBlock(block);
        return going;
    });
    // A block that answers false also cancels the paragraph's own call when that comes last.
    if (!going) return false;
    return !after || visitor.OnParagraph(*this);
}

// Levels.

QVBlock* QVParagraph::CutAt(int32_t index)
{
    QVBlock* starting = nullptr;
    QVEachBlock(GetBlocks(), [&](QVBlock& block) {
        // Empty blocks at the index are passed over, so the answer is the block that holds the
        // character there.
        if (index == block.GetIndex() && block.GetSize() != 0) {
            starting = &block;
            return false;
        }
        if (index > block.GetIndex() && index < block.GetEnd()) {
            starting = block.Split(index);
            return false;
        }
        return true;
    });
    return starting;
}

void QVParagraph::SetLevels(int32_t start, int32_t end, uint8_t level)
{
    // Cutting at both ends first leaves each block with text wholly inside or outside the range,
    // so the test below misses no part of it. One block of 0 to 10 with the range 4 to 7 becomes 0
    // to 4, 4 to 7 and 7 to 10.
    CutAt(start);
    CutAt(end);
    QVEachBlock(GetBlocks(), [&](QVBlock& block) {
        if (block.GetIndex() >= start && block.GetEnd() <= end) block.SetLevel(level);
        return true;
    });
}

bool QVParagraph::ComputeLevels()
{
    const int32_t direction = m_owner->GetTextDirection();
    // Direction 0 gives base level 0 and 1 gives 1; any other value lets the text's first strong
    // character decide.
    const int32_t base = direction == 0 ? 0
        : direction == 1                ? 1
                                        : (QVBidiFirstStrongIsRightToLeft(m_text, 0) ? 1 : 0);
    uint8_t* levels = nullptr;
    uint32_t count = 0;
    if (!QVBidiComputeLevels(m_text, base, &levels, &count)) return false;
    count = std::min<uint32_t>(count, uint32_t(GetLength()));
    GetBlocks();
    // Without levels the loop below does nothing, so the blocks take the base level here.
    if (count == 0) {
        QVEachBlock(m_blocks, [&](QVBlock& block) {
            block.SetLevel(uint8_t(base));
            return true;
        });
    }
    uint32_t run = 0;
    // Runs one step past the last level to close the final run; the bound is tested first, so that
    // step reads nothing. Levels 0, 0, 1, 1, 0 give the ranges 0 to 2, 2 to 4 and 4 to 5.
    for (uint32_t index = 1; index <= count; index++) {
        if (index < count && levels[index] == levels[run]) continue;
        SetLevels(int32_t(run), int32_t(index), levels[run]);
        run = index;
    }
    QVMemoryDeleteArray(levels);
    return true;
}

void QVParagraphRingDestroy(QVListNode*& x_ring)
{
    while (x_ring != nullptr)
        delete static_cast<QVParagraph*>(x_ring->RemoveFrom(x_ring));
}
