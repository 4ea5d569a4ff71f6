// The field's text as a container: its plain text read, and replaced
// whole by plain text.

#include "QVField.h"

#include "QVParagraph.h"
#include "QVTextExport.h"
#include "QVTextRings.h"

#include "QVCard.h"
#include "QVStack.h"

#include "QVPropertyIds.h"
#include "QVUndoList.h"

#include "QVSort.h"

#include "QVExecContext.h"
#include "QVGlobals.h"

#include "QVFont.h"

#include <algorithm>
#include <new>
#include <vector>

// Reads and changes a field's text as a circular ring of paragraphs, where an offset counts code
// units and one unit for the break after a paragraph. Plain text goes in and out through import
// and export, and PlaceOffset or PlaceOffsetNear turns an offset into a paragraph and an index for
// the editing code. Replacing and sorting work on the ring that ResolveParagraphs gives for a
// card. Each change also marks the stack edited, and a change to the ring on show must drop
// selection and find state that points into it before ShowEditedText lays it out again.
bool QVField::GetPlainText(uint32_t card_id, QVStringRef& r_text)
{
    r_text = nullptr;
    QVListNode* paragraphs = ResolveParagraphs(card_id);
    if (paragraphs == nullptr) return false;
    return QVTextExportPlainText(paragraphs, 0, INT32_MAX, r_text);
}

// A card id of 0 stands for the current card unless the text is shared. The new ring is built
// before anything old is dropped, so a failed import leaves the old text and its undo records as
// they were.
bool QVField::SetPlainText(uint32_t card_id, QVStringRef text)
{
    QVListNode* paragraphs = QVTextImportPlainText(this, text);
    if (paragraphs == nullptr) return false;
    // The undo records of the old text point into text that is gone.
    QVUndoListRemoveObject(*this);
    const bool shared = (m_flags & kQVFieldFlagSharedText) != 0;
    const uint32_t current = CurrentCardId();
    if (!shared && card_id == 0) card_id = current;
    // Shared text shows whatever card is current, so the id matters just for text kept per card.
    const bool shown = shared || card_id == current;
    if (IsOpen() && shown) {
        // A record of a card other than 0 replaces the shared one too.
        auto* record = new (std::nothrow) QVFieldCardData(shared ? 1 : card_id);
        if (record == nullptr) {
            // The ring has no owner yet when the record can't be made, so it is destroyed here.
            // The other failing path below does the same.
            QVParagraphRingDestroy(paragraphs);
            return false;
        }
        record->SetParagraphs(paragraphs);
        SetCardData(record, shared ? 1 : card_id);
        MarkStackEdited(kQVPropertyText);
        return true;
    }
    QVFieldCardData* record = FindCardData(shared ? 0 : card_id, true);
    if (record == nullptr) {
        QVParagraphRingDestroy(paragraphs);
        return false;
    }
    // The old ring is fetched before SetParagraphs overwrites the pointer and destroyed once the
    // record holds the new one. The other order would lose it.
    QVListNode* old = record->PeekParagraphs();
    record->SetParagraphs(paragraphs);
    QVParagraphRingDestroy(old);
    MarkStackEdited(kQVPropertyText);
    return true;
}

// Each paragraph counts its length plus one, the last included: "abc" and "de" give 4 + 3 = 7, one
// more than the last real offset, 6. The sum runs in 64 bits and is capped at INT32_MAX.
int32_t QVField::GetTextLength(QVListNode* ring)
{
    int64_t total = 0;
    QVEachParagraph(ring, [&total](QVParagraph& paragraph) {
        total += int64_t(paragraph.GetLength()) + 1;
        return true;
    });
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}

// Walks from the head until the offset falls in a paragraph. The offset of a break belongs to the
// paragraph before it: with "abc" and "de", offset 3 is index 3 of the first and offset 4 is index
// 0 of the second. A null ring gives a place with no paragraph set here.
QVField::TextPlace QVField::PlaceOffset(
    QVListNode* ring, int32_t offset, bool measure, int32_t fixed_line_height)
{
    TextPlace place;
    if (ring == nullptr) return place;
    int64_t start = 0;
    int32_t top = 0;
    int32_t ordinal = 0;
    QVEachParagraph(ring, [&](QVParagraph& walk) {
        place.paragraph = &walk;
        ordinal++;
        const int64_t end = start + walk.GetLength();
        if (offset <= end) return false;
        // The ring is circular, so a next node equal to the head marks the last paragraph. The
        // walk stops there with start still at that paragraph.
        if (walk.GetNext() == ring) {
            place.past_end = true;
            return false;
        }
        start = end + 1;
        // Heights are added after the stop tests, so top covers the paragraphs before the found
        // one and not the found one itself.
        if (measure) top += walk.GetHeight(fixed_line_height);
        return true;
    });
    const int32_t length = place.paragraph->GetLength();
    // The clamp puts a negative offset at index 0 and one past the end at the last paragraph's
    // length: offset 7 in "abc", "de" gives 7 - 4 = 3, cut to 2.
    place.index = int32_t(std::clamp<int64_t>(int64_t(offset) - start, 0, length));
    place.start = int32_t(std::min<int64_t>(start, INT32_MAX));
    place.ordinal = ordinal;
    place.top = top;
    return place;
}

namespace {

// The paragraph of a place, start and end made relative to it.
QVParagraph* RelativeToPlace(
    const QVField::TextPlace& place, int32_t& x_start, int32_t& x_end, int32_t* r_ordinal)
{
    QVParagraph* paragraph = place.paragraph;
    // Past the end: an empty range at the end of the last paragraph.
    x_end = place.past_end ? place.index : x_end - place.start;
    // The end is made relative to the found paragraph but not cut to its length, so a range over
    // several paragraphs stays visible to the caller. In "abc", "de" the range 2 to 5 comes back
    // as 2 and 5, with 5 beyond the length of 3.
    x_start = place.index;
    if (x_end < x_start) x_end = x_start;
    if (paragraph->PeekBlocks() == nullptr) paragraph->Clear();
    if (r_ordinal != nullptr) *r_ordinal = place.ordinal;
    return paragraph;
}

} // namespace

// Does the full walk from the head and leaves the remembered place alone; LocateParagraph gives
// the same answer starting from that place.
QVParagraph* QVField::IndexToParagraph(
    QVListNode* ring, int32_t& x_start, int32_t& x_end, int32_t* r_ordinal)
{
    if (ring == nullptr) return nullptr;
    return RelativeToPlace(PlaceOffset(ring, x_start), x_start, x_end, r_ordinal);
}

// Finds the same place as PlaceOffset but starts from the last one found, which makes neighbouring
// lookups short. It measures no heights, so top is not filled in.
QVField::TextPlace QVField::PlaceOffsetNear(QVListNode* ring, int32_t offset)
{
    TextPlace place;
    if (ring == nullptr) return place;
    auto* head = static_cast<QVParagraph*>(ring);
    const uint64_t stamp = QVParagraphGetEditStamp();
    // The remembered paragraph is a bare pointer, so it counts only for the same ring at the same
    // edit stamp. Otherwise the walk starts again at the head, offset 0, ordinal 1.
    if (m_place.ring != ring || m_place.stamp != stamp || m_place.paragraph == nullptr)
        m_place = { ring, head, 0, 1, stamp };
    QVParagraph* paragraph = m_place.paragraph;
    int64_t start = m_place.start;
    int32_t ordinal = m_place.ordinal;
    if (offset < start) {
        // Starts from whichever side is nearer by offset. With a remembered start of 1000, offset
        // 400 restarts at the head while 700 steps backwards.
        if (offset < start / 2) {
            paragraph = head;
            start = 0;
            ordinal = 1;
        } else {
            // Backwards: the paragraph before starts its length and break
            // earlier.
            while (offset < start && paragraph != head) {
                paragraph = paragraph->GetPrevParagraph();
                start -= int64_t(paragraph->GetLength()) + 1;
                ordinal--;
            }
        }
    }
    // Runs after either start, so a place reached from the head or by stepping back is settled by
    // the same test that PlaceOffset uses.
    for (;;) {
        const int64_t end = start + paragraph->GetLength();
        if (offset <= end) break;
        if (paragraph->GetNext() == ring) {
            place.past_end = true;
            break;
        }
        start = end + 1;
        paragraph = paragraph->GetNextParagraph();
        ordinal++;
    }
    m_place = { ring, paragraph, start, ordinal, stamp };
    const int32_t length = paragraph->GetLength();
    place.paragraph = paragraph;
    place.index = int32_t(std::clamp<int64_t>(int64_t(offset) - start, 0, length));
    place.start = int32_t(std::min<int64_t>(start, INT32_MAX));
    place.ordinal = ordinal;
    return place;
}

QVParagraph* QVField::LocateParagraph(
    QVListNode* ring, int32_t& x_start, int32_t& x_end, int32_t* r_ordinal)
{
    if (ring == nullptr) return nullptr;
    return RelativeToPlace(PlaceOffsetNear(ring, x_start), x_start, x_end, r_ordinal);
}

namespace {

// The flags of a list menu (autoArm, sharedText, listBehavior, lockText,
// fixedLineHeight, dontWrap, traversalOn, visible, threeD, opaque,
// showBorder) and of a combobox's entry (sharedText, fixedLineHeight,
// dontWrap, autoTab, traversalOn, visible, threeD, opaque, showBorder).
constexpr uint32_t kMenuListFlags = 0x80372960u;
constexpr uint32_t kComboTextFlags = 0x136960u;
// The state bit that marks a field as a menu's list.
constexpr uint32_t kMenuListState = 0x1000000u;
// The look_and_feel value for which SetupAsComboText takes its top margin from the font's ascent.
constexpr uint32_t kLookWindows95 = 5;

} // namespace

// The flags go in before the text because SetPlainText picks the shared record by the sharedText
// flag.
bool QVField::SetupAsMenuList(QVStringRef text, uint16_t text_height, bool scrollbar)
{
    SetFlagsValue(kMenuListFlags);
    m_cardData.shared = true;
    if (scrollbar && !SetScrollbarShown(QVScrollbarAxis::Vertical, true)) return false;
    SetTextHeightValue(text_height);
    SetMargin(QVMarginSide::Top, 6);
    SetMargin(QVMarginSide::Bottom, 6);
    SetBorderWidthValue(0);
    if (!SetPlainText(0, text)) return false;
    // Set last, so a list whose scrollbar or text failed is not marked as a menu's list.
    m_stateFlags |= kMenuListState;
    return true;
}

bool QVField::SetupAsComboText(QVObject& button, QVStringRef text)
{
    SetParent(&button);
    SetIdValue(button.GetId());
    SetNameValue(button.GetName());
    SetBorderWidthValue(0);
    if (g_properties.look_and_feel == kLookWindows95) {
        QVFont* font = button.CopyFont();
        // With no font the ascent counts as 0 and the larger margin is taken. An ascent of 10
        // gives a top margin of 9, one of 11 gives 5.
        const float ascent = font != nullptr ? font->GetAscent() : 0.0f;
        QVFontRelease(font);
        SetMargin(QVMarginSide::Top, ascent >= 11.0f ? 5 : 9);
        SetMargin(QVMarginSide::Left, 4);
    } else {
        SetMargin(QVMarginSide::Top, 6);
    }
    SetFlagsValue(kComboTextFlags);
    m_cardData.shared = true;
    return SetPlainText(0, text);
}

// Needs an open field with its paragraphs in place. The field is given the key focus first if it
// isn't the active one, and negative offsets count as 0.
bool QVField::SelectText(int32_t start, int32_t end)
{
    if (!IsOpen() || m_paragraphs == nullptr) return false;
    if (QVFieldGetActive() != this) {
        QVStack* stack = QVStackOf(*this);
        if (QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr)
            card->SetKeyFocusObject(this);
    }
    SelectOffsets(std::max(start, 0), std::max(end, 0), false);
    return true;
}

// Deletes the range and then inserts the text where it began. In "abc", "de", "fgh" the range 2 to
// 8 cuts the first to "ab", removes "de" with its break and leaves 1 unit to cut from "fgh";
// joining "gh" gives "abgh".
bool QVField::ReplaceParagraphs(uint32_t card_id, int32_t start, int32_t end, QVStringRef text,
    bool keep_undo, QVDeleteStyle style)
{
    QVListNode* ring = ResolveParagraphs(card_id);
    if (ring == nullptr) return false;
    m_textChangedSinceFocus = false;
    // The undo records of the field point into text that changes.
    if (!keep_undo) QVUndoListRemoveObject(*this);
    const bool shown = IsOpen() && ring == m_paragraphs;
    if (shown) {
        ForgetFound();
        // These point at paragraphs that the deletion below may free, so they are cleared before
        // it starts.
        m_selectionFirst = nullptr;
        m_selectionLast = nullptr;
    }
    // INT32_MAX as the start means append. The length lies one past the last offset, which
    // IndexToParagraph turns into an empty range at the end of the last paragraph.
    if (start == INT32_MAX) start = end = GetTextLength(ring);
    if (start < 0) start = 0;
    if (end < start) end = start;
    QVParagraph* first = IndexToParagraph(ring, start, end, nullptr);
    bool ok = true;
    if (start < end) {
        const int32_t length = first->GetLength();
        if (end <= length) {
            ok = first->DeleteRange(start, end, style);
        } else {
            ok = first->DeleteRange(start, length, style);
            // The rest of the range, less the break after the first.
            int32_t remaining = end - length - 1;
            QVParagraph* next = first->GetNextParagraph();
            while (ok && next != ring) {
                const int32_t span = next->GetLength() + 1;
                if (remaining >= span) {
                    // Wholly inside: the paragraph and its break go.
                    QVParagraph* after = next->GetNextParagraph();
                    // RemoveFrom takes the head by reference. The loop ends at the head, so the
                    // removed paragraph is another one and ring stays valid.
                    QVListNode* head = ring;
                    next->RemoveFrom(head);
                    while (next->GetOpenCount() > 0)
                        next->Close();
                    delete next;
                    remaining -= span;
                    next = after;
                    continue;
                }
                // The paragraphs between are gone by now, so this one directly follows the first
                // and JoinNext takes in what is left of it. A remainder of 0 still joins, since
                // the first paragraph's break was in the range.
                ok = next->DeleteRange(0, remaining, QVDeleteStyle::Plain)
                    && first->JoinNext(true);
                break;
            }
        }
    }
    if (ok) {
        first->SetOwner(this);
        first->SetFocusedIndex(start);
        bool split = false;
        if (QVStringGetLength(text) != 0) ok = first->InsertTextWithBreaks(text, split);
        first->MergeBlocks();
    }
    // Runs even when a step failed, because part of the range may already be gone and the state
    // cleared above must be set up again.
    if (shown) ShowEditedText();
    MarkStackEdited(kQVPropertyText);
    return ok;
}

void QVField::ShowEditedText()
{
    // The paragraphs the selection and scroll state pointed at may be gone:
    // they start again at the first, the scroll offsets kept.
    const int32_t text_x = m_textX;
    const int32_t text_y = m_textY;
    ResetSelectionState();
    m_textX = text_x;
    m_textY = text_y;
    m_topY -= text_y;
    m_focusedY = m_topY;
    m_selectionFirstY = m_topY;
    Reflow(true);
    Redraw();
}

// Computes the sort keys of the lines before relinking anything, so an error in a key expression
// leaves the ring in its old order.
bool QVField::SortLines(QVExecContext& context, uint32_t card_id, uint32_t direction,
    uint32_t sort_type, QVExpression* key)
{
    QVListNode* ring = ResolveParagraphs(card_id);
    if (ring == nullptr) return false;
    std::vector<QVParagraph*> paragraphs;
    QVEachParagraph(ring, [&paragraphs](QVParagraph& paragraph) {
        paragraphs.push_back(&paragraph);
        return true;
    });
    // An empty last line stays last.
    QVParagraph* trailing = nullptr;
    // Lines "b", "a" and an empty last one sort to "a", "b" and the empty one. A lone empty
    // paragraph stays in the list.
    if (paragraphs.size() > 1 && paragraphs.back()->GetLength() == 0) {
        trailing = paragraphs.back();
        paragraphs.pop_back();
    }
    std::vector<QVSortItem> items;
    items.reserve(paragraphs.size());
    for (QVParagraph* paragraph : paragraphs) {
        QVStringRef text = nullptr;
        bool keyed = QVStringCopy(paragraph->GetText(), &text)
            && QVSortComputeKey(context, items, sort_type, text, key);
        if (text != nullptr) QVValueRelease(text);
        if (!keyed) {
            for (QVSortItem& item : items)
                QVValueRelease(item.key);
            return false;
        }
        items.back().item = paragraph;
    }
    QVSortItems(items.data(), uint32_t(items.size()), direction, sort_type,
        context.GetStringOptions());
    // The paragraphs themselves are relinked, so each keeps its runs and
    // attributes.
    QVListNode* sorted = nullptr;
    for (QVSortItem& item : items) {
        auto* paragraph = static_cast<QVParagraph*>(item.item);
        paragraph->RemoveFrom(ring);
        paragraph->AppendTo(sorted);
    }
    if (trailing != nullptr) {
        trailing->RemoveFrom(ring);
        trailing->AppendTo(sorted);
    }
    // Relinking moves paragraph starts without touching their text, so a place remembered by
    // PlaceOffsetNear no longer fits.
    QVParagraphNoteEdit();
    QVUndoListRemoveObject(*this);
    // Compared before m_paragraphs takes the new head; afterwards the old and new heads could
    // differ for the same text.
    if (IsOpen() && m_paragraphs != nullptr && ResolveParagraphs(card_id) == m_paragraphs) {
        m_paragraphs = sorted;
        StoreShownParagraphs();
        ForgetFound();
        ShowEditedText();
    } else {
        const bool shared = (m_flags & kQVFieldFlagSharedText) != 0;
        QVFieldCardData* record
            = FindCardData(shared ? 0 : (card_id != 0 ? card_id : CurrentCardId()), true);
        // No old ring is destroyed here, unlike in SetPlainText: the sorted ring is made of the
        // same paragraphs.
        if (record != nullptr) record->SetParagraphs(sorted);
    }
    MarkStackEdited(kQVPropertyText);
    return !context.HasError();
}
