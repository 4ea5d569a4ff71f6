// The field's text edits from the keyboard and their undo: typing (merged
// into the typing entry before it), deletion by kind and across paragraph
// breaks, the selection deleted, the focused paragraph laid out again, and
// undoing and redoing the text records the edits leave.

#include "QVField.h"
#include "QVFieldKeys.h"

#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVInputEvents.h"
#include "QVStack.h"
#include "QVUndoList.h"

#include "QVClipboard.h"

#include "QVPredefinedNames.h"
#include "QVRedraw.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <new>

namespace {

constexpr QVChar kLineFeed = 0x0A;
// Either character ends a paragraph in typed text; a carriage return does not count here.
constexpr QVChar kParagraphSeparator = 0x2029;

// InsertTypedText takes this count as the number of paragraphs the insertion moves on from the one
// it began in, so it has to match where the insertion splits: "a\nb\nc" gives 2, and "\r\n" gives
// 1.
uint32_t CountBreaks(QVStringRef text)
{
    uint32_t breaks = 0;
    const uint32_t length = QVStringGetLength(text);
    for (uint32_t index = 0; index < length; index++) {
        const QVChar unit = QVStringGetCharAtIndex(text, index);
        if (unit == kLineFeed || unit == kParagraphSeparator) breaks++;
    }
    return breaks;
}

// The text length a ring stands for: each paragraph and a break between
// two.
int32_t RingLength(QVListNode* ring)
{
    int64_t length = 0;
    bool first = true;
    QVEachParagraph(ring, [&](QVParagraph& paragraph) {
        // The break is counted ahead of each paragraph but the first: lengths 3, 0 and 2 make 3 +
        // 1 + 0 + 1 + 2 = 7. The sum runs in 64 bits and is capped below, because text offsets are
        // 32-bit.
        length += paragraph.GetLength() + (first ? 0 : 1);
        first = false;
        return true;
    });
    return int32_t(std::min<int64_t>(length, INT32_MAX));
}

// A record of text taken out: a ring of two empty paragraphs stands for a
// paragraph break alone.
QVListNode* BreakRing()
{
    // RingLength makes this ring 0 + 1 + 0 = 1 long, which is the one offset a break takes up in
    // the field, so Undo needs no special case for a lone break.
    QVListNode* ring = nullptr;
    (new QVParagraph)->AppendTo(ring);
    (new QVParagraph)->AppendTo(ring);
    return ring;
}

// The record of one edit; it starts a new operation (the list cleared
// first) unless it joins the records of one already under way.
bool PushRecord(QVField& field, int32_t kind, int32_t offset, bool paragraph_break,
    int32_t length, QVListNode* paragraphs, bool joins_operation = false)
{
    auto* record = new (std::nothrow) QVUndoRecord;
    if (record == nullptr) {
        // The paragraphs belong to the record from the call on, so they are destroyed when there
        // is no record to hold them; callers must not use or free the ring after passing it.
        QVParagraphRingDestroy(paragraphs);
        return false;
    }
    record->kind = kind;
    record->offset = offset;
    record->paragraph_break = paragraph_break ? 1 : 0;
    record->length = length;
    record->paragraphs = paragraphs;
    // The list is cleared only once the new record exists: running out of memory above leaves the
    // earlier undo records as they were.
    if (!joins_operation) QVUndoListClear();
    return QVUndoListPush(field, record);
}

// Holds the screen locked for a scope.
struct ScreenLock {
    // Being tied to a scope, the unlock also happens on the early returns in the edits below.
    // Their inner braces end the lock before the change message goes out.
    ScreenLock() { QVRedrawLockScreen(); }
    ~ScreenLock() { QVRedrawUnlockScreen(); }
    ScreenLock(const ScreenLock&) = delete;
    ScreenLock& operator=(const ScreenLock&) = delete;
};

} // namespace

// A paragraph's selection dropped with its whole-paragraph ends, the focus
// kept.
void QVFieldDeselectParagraph(QVParagraph& paragraph)
{
    paragraph.SetSelection(kQVParagraphNoIndex, kQVParagraphNoIndex, false, false);
}

// -- Offsets.

int32_t QVField::ParagraphTop(const QVParagraph* paragraph) const
{
    int32_t top = FirstParagraphY();
    bool found = false;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& walk) {
        if (&walk == paragraph) {
            found = true;
            return false;
        }
        top += walk.GetHeight(m_fixedHeight);
        return true;
    });
    // A paragraph that is not in the ring, or null, gets the top of the first one instead of the
    // sum of the heights walked.
    return found ? top : FirstParagraphY();
}

// The offset where the paragraph's text starts, with one unit for each break before it: after
// paragraphs of lengths 5 and 3 the third starts at 6 + 4 = 10. The cached offset answers for the
// focused paragraph only while m_offsetParagraph still names it; otherwise the ring is walked from
// its head.
int32_t QVField::OffsetOfParagraph(const QVParagraph* paragraph)
{
    if (paragraph != nullptr && paragraph == m_focusedParagraph && m_offsetParagraph == paragraph)
        return m_focusedOffset;
    int64_t offset = 0;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& walk) {
        if (&walk == paragraph) return false;
        offset += walk.GetLength() + 1;
        return true;
    });
    return int32_t(std::min<int64_t>(offset, INT32_MAX));
}

// m_offsetParagraph names the paragraph m_focusedOffset was counted for. The check compares
// pointers only, so an edit that changes text ahead of the focused paragraph has to clear
// m_offsetParagraph or pass a new offset to FocusParagraph, or the old count is returned.
int32_t QVField::FocusedOffset()
{
    if (m_focusedParagraph == nullptr) return 0;
    if (m_offsetParagraph != m_focusedParagraph) {
        m_offsetParagraph = nullptr;
        m_focusedOffset = OffsetOfParagraph(m_focusedParagraph);
        m_offsetParagraph = m_focusedParagraph;
    }
    return m_focusedOffset;
}

// Sets the focus, its top and the cached offset together so that they agree. The offset is that of
// the paragraph's start, not of the insertion point, and is taken as given without a count.
void QVField::FocusParagraph(QVParagraph* paragraph, int32_t top, int32_t offset)
{
    m_focusedParagraph = paragraph;
    m_focusedY = top;
    m_offsetParagraph = paragraph;
    m_focusedOffset = offset;
}

// Turns an offset in the whole text into a paragraph and an index in it. The place's top counts
// from the first paragraph, so the position of that one is added; r_start, when wanted, gets the
// offset of the paragraph's start, ready for FocusParagraph.
QVParagraph* QVField::ParagraphAtOffset(
    int32_t offset, int32_t& r_index, int32_t& r_top, int32_t* r_start)
{
    const TextPlace place = PlaceOffset(m_paragraphs, offset, true, m_fixedHeight);
    r_index = place.index;
    r_top = FirstParagraphY() + place.top;
    if (r_start != nullptr) *r_start = place.start;
    return place.paragraph;
}

// -- The selection as offsets.

bool QVField::HasTextSelection() const
{
    // A selection has two forms: across paragraphs it is marked by two different end paragraphs,
    // within one it lives in the focused paragraph alone. Equal or null ends therefore fall
    // through to the second test.
    if (m_selectionFirst != nullptr && m_selectionLast != nullptr
        && m_selectionFirst != m_selectionLast)
        return true;
    return m_focusedParagraph != nullptr && m_focusedParagraph->HasSelection();
}

// Across paragraphs the start comes from the first one and the end from the last: a first
// paragraph at 0 selected from index 2 and a last one at 10 selected up to 4 give 2 and 14.
// Without a focused paragraph both are 0.
void QVField::GetSelectedOffsets(int32_t& r_start, int32_t& r_end)
{
    r_start = r_end = 0;
    if (m_focusedParagraph == nullptr) return;
    int32_t start = 0;
    int32_t end = 0;
    if (m_selectionFirst != nullptr && m_selectionLast != nullptr
        && m_selectionFirst != m_selectionLast) {
        int32_t ignored = 0;
        m_selectionFirst->GetSelection(start, ignored);
        m_selectionLast->GetSelection(ignored, end);
        r_start = OffsetOfParagraph(m_selectionFirst) + start;
        r_end = OffsetOfParagraph(m_selectionLast) + end;
        return;
    }
    m_focusedParagraph->GetSelection(start, end);
    const int32_t base = FocusedOffset();
    r_start = base + start;
    r_end = base + end;
}

void QVField::ClearTextSelection()
{
    if (m_selectionFirst != nullptr && m_selectionLast != nullptr) {
        for (QVParagraph* walk = m_selectionFirst;; walk = walk->GetNextParagraph()) {
            QVFieldDeselectParagraph(*walk);
            // The ring is circular, so reaching its head again also ends the walk; without that
            // test a last paragraph that is not found ahead would keep it going round.
            if (walk == m_selectionLast || walk->GetNext() == m_paragraphs) break;
        }
        Redraw();
    }
    if (m_focusedParagraph != nullptr) {
        if (m_focusedParagraph->HasSelection()) {
            int32_t start = 0;
            int32_t end = 0;
            m_focusedParagraph->GetSelection(start, end);
            // The range is marked while the paragraph still knows it; once the selection is
            // dropped below there is nothing left to tell which part to draw again.
            m_focusedParagraph->MarkRangeForRedraw(start, end);
            Redraw();
        }
        QVFieldDeselectParagraph(*m_focusedParagraph);
    }
    m_selectionFirst = nullptr;
    m_selectionLast = nullptr;
}

// Selects from start to end, in either order, or places the insertion point when they are equal.
// With paragraphs of lengths 5 and 3, offsets 2 to 8 select indexes 2 to 5 of the first and 0 to 2
// of the second, which starts at 6.
void QVField::SelectOffsets(int32_t start, int32_t end, bool focus_at_start)
{
    if (m_paragraphs == nullptr) return;
    if (end < start) std::swap(start, end);
    // The old selection goes first, since the code below touches only paragraphs in the new range
    // and would leave others selected. This also nulls the two end paragraphs, which stay null for
    // a selection within one paragraph.
    ClearTextSelection();
    int32_t first_index = 0;
    int32_t first_top = 0;
    int32_t last_index = 0;
    int32_t last_top = 0;
    int32_t first_offset = 0;
    int32_t last_offset = 0;
    QVParagraph* first = ParagraphAtOffset(start, first_index, first_top, &first_offset);
    QVParagraph* last = ParagraphAtOffset(end, last_index, last_top, &last_offset);
    if (first == last) {
        if (start == end) {
            QVFieldDeselectParagraph(*first);
            first->SetFocusedIndex(first_index);
        } else {
            first->SetSelection(first_index, last_index, false, false);
            if (focus_at_start) first->SetFocusedIndex(first_index);
        }
        FocusParagraph(first, first_top, first_offset);
        Redraw();
        return;
    }
    // The two flags say whether the selection runs in over the paragraph's start and out over its
    // end: the first has only the second flag, those between have both, the last has only the
    // first.
    first->SetSelection(first_index, first->GetLength(), false, true);
    for (QVParagraph* walk = first->GetNextParagraph(); walk != last;
         walk = walk->GetNextParagraph())
        walk->SetSelection(0, walk->GetLength(), true, true);
    last->SetSelection(0, last_index, true, false);
    m_selectionFirst = first;
    m_selectionFirstY = first_top;
    m_selectionLast = last;
    if (focus_at_start) {
        first->SetFocusedIndex(first_index);
        FocusParagraph(first, first_top, first_offset);
    } else {
        FocusParagraph(last, last_top, last_offset);
    }
    Redraw();
}

// -- Layout after an edit.

void QVField::RelayoutFocused(int32_t old_height, bool whole, bool redraw)
{
    // Pass the focused paragraph's height from before the edit to have it laid out and the
    // difference added to the text height, so 20 growing to 35 adds 15. A negative height means
    // the caller has done the layout and the sums already; whole then updates the scrollbars and
    // draws everything.
    QVParagraph* paragraph = m_focusedParagraph;
    if (paragraph == nullptr) return;
    bool redraw_all = whole;
    bool heights_changed = whole;
    if (old_height >= 0) {
        paragraph->Layout(false, false);
        const int32_t height = paragraph->GetHeight(m_fixedHeight);
        m_textHeight += height - old_height;
        const int32_t width = paragraph->GetFormattedWidth();
        // The width only grows here, as one paragraph cannot tell whether another is as wide.
        // Shrinking it takes a Reflow, which DeleteByFunction runs when the paragraph it edits was
        // the widest.
        if (width > int32_t(m_textWidth)) m_textWidth = uint16_t(std::min(width, 65535));
        heights_changed = heights_changed || height != old_height;
        if (heights_changed || int32_t(m_textWidth) > GetTextAreaWidth()) redraw_all = true;
    }
    if (heights_changed) AnchorTopAtFirst();
    if (redraw_all) {
        UpdateScrollbars(false);
        Redraw();
        return;
    }
    if (!redraw) return;
    QVRectangle rect = paragraph->GetRedrawRect(m_fixedHeight);
    if (rect.IsEmpty()) return;
    // The rectangle is relative to the paragraph. It is moved in 32 bits and then clamped, because
    // a paragraph far down a long text can lie beyond what the rectangle's 16-bit fields hold.
    const int32_t x = int32_t(rect.x) + GetContentLeft();
    const int32_t y = int32_t(rect.y) + GetContentTop() + m_focusedY;
    rect.x = int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX));
    rect.y = int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX));
    rect = QVUtilRectangleIntersect(rect, GetTextRect());
    if (!rect.IsEmpty()) QVInvalidateWithHandles(*this, rect);
}

// A join changes the lines of both paragraphs, which an edit before it may
// have dropped already: the text's size is taken again whole.
void QVField::JoinFocusedWithNext()
{
    QVParagraph* paragraph = m_focusedParagraph;
    // The last paragraph's next is the ring's head, so without this test it would be joined with
    // the start of the text.
    if (paragraph == nullptr || paragraph->GetNext() == m_paragraphs) return;
    if (!paragraph->JoinNext(false)) return;
    Reflow(false);
    Redraw();
}

// To be called after InsertRingAtFocus, which moves the focus but leaves m_focusedY at its old
// value. The top is taken after the Reflow because it adds up the heights of the paragraphs
// before.
void QVField::RetakeTextSize()
{
    Reflow(false);
    if (m_focusedParagraph != nullptr) m_focusedY = ParagraphTop(m_focusedParagraph);
    Redraw();
}

// The functions here that send this do so after their edit, its undo record and the insertion
// point are settled. InsertAsOneEdit and DeleteRange end without sending it.
void QVField::SendTextChanged()
{
    Message(kQVNameTextChanged, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
}

void QVField::SendSelectionChanged()
{
    Message(kQVNameSelectionChanged, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
}

// -- Typing.

void QVField::InsertTypedText(QVStringRef text)
{
    if (text == nullptr || QVStringGetLength(text) == 0) return;
    {
        ScreenLock lock;
        NoteTextChanged();
        HideCursor();
        // A deleted selection leaves a record of its own, which the typed text joins further down.
        // Both deletions come before the offsets are read, because they can move the insertion
        // point.
        DeleteSelection(false);
        DeleteCompositionText();
        QVParagraph* paragraph = m_focusedParagraph;
        if (paragraph == nullptr) return;
        const int32_t offset = FocusedOffset();
        const int32_t a = offset + paragraph->GetFocusedIndex();
        const uint32_t breaks = CountBreaks(text);
        const int32_t old_height = paragraph->GetHeight(m_fixedHeight);
        bool split = false;
        if (!paragraph->InsertTextWithBreaks(text, split)) {
            // What went in before memory ran out is laid out as any edit.
            RetakeTextSize();
            return;
        }
        if (split) {
            // The insertion ends in the last paragraph it made.
            m_textHeight -= old_height;
            int32_t top = m_focusedY;
            int64_t start = offset;
            QVParagraph* walk = paragraph;
            // The old height was taken off, so each paragraph from the first one on adds its own,
            // while top and start move along to the one the insertion ends in. "x\ny" has one
            // break: step 0 lays out the original paragraph and step 1, the new one, ends the
            // loop.
            for (uint32_t step = 0;; step++) {
                walk->Layout(false, false);
                const int32_t height = walk->GetHeight(m_fixedHeight);
                m_textHeight += height;
                // With the width so far as its lower bound, the clamp acts as a maximum that also
                // stops at the 16-bit limit.
                m_textWidth
                    = uint16_t(std::clamp(walk->GetFormattedWidth(), int32_t(m_textWidth), 65535));
                if (step == breaks || walk->GetNext() == m_paragraphs) break;
                top += height;
                start += walk->GetLength() + 1;
                walk = walk->GetNextParagraph();
            }
            FocusParagraph(walk, top, int32_t(std::min<int64_t>(start, INT32_MAX)));
            RelayoutFocused(-1, true, true);
        }
        const int32_t b = FocusedOffset() + m_focusedParagraph->GetFocusedIndex();
        const bool composing = IsComposing();
        // Text still being composed gets its range set to what just went in, and neither an undo
        // record nor a change message: the branch below returns early for it.
        if (composing) SetCompositionRange(a, b - a);
        if (IsOpen()) {
            m_selectionFirst = nullptr;
            m_selectionLast = nullptr;
            if (!split) RelayoutFocused(old_height, false, true);
            ShowCursor(true, true);
        }
        if (!composing) {
            const int32_t n = b - a;
            QVUndoRecord* record = QVUndoListGetFirstRecord();
            // Typing joins the newest record when it starts where that record's text ends. Over
            // "cat" selected at 4, the deletion leaves offset 4 and length 0; the first letter at
            // 4 makes it a replacement of length 1, the next at 5 fits 4 + 1 and makes it 2. One
            // undo then takes out both letters and puts "cat" back.
            if (QVUndoListGetFirstObject() == this && record != nullptr
                && (record->kind == kQVUndoTextDeleted || record->kind == kQVUndoTextReplaced)
                && record->offset + record->length == a) {
                record->kind = kQVUndoTextReplaced;
                record->length += n;
            } else {
                PushRecord(*this, kQVUndoTextReplaced, a, false, n, nullptr);
            }
        } else {
            return;
        }
    }
    SendTextChanged();
}

// -- Deletion.

void QVField::DeleteByFunction(uint8_t code)
{
    if (m_focusedParagraph == nullptr) return;
    {
        ScreenLock lock;
        HideCursor();
        // Asked before anything is deleted, since afterwards the paragraph may be narrower and
        // there would be no sign that the text's width has to be taken again.
        const bool widest = m_focusedParagraph->GetFormattedWidth() >= int32_t(m_textWidth);
        if (!DeleteSelection(false)) {
            QVParagraph* paragraph = m_focusedParagraph;
            const int32_t old_height = paragraph->GetHeight(m_fixedHeight);
            paragraph->RemoveEmptyBlocks(nullptr);
            QVParagraph* deleted = nullptr;
            const int32_t at = paragraph->DeleteByKind(code, deleted);
            const bool first = paragraph == m_paragraphs;
            const bool last = paragraph->GetNext() == m_paragraphs;
            // The sign of the result tells where the deletion ran out of the paragraph: below 0
            // over its start, above 0 over its end, 0 when it stayed inside. At the text's first
            // or last paragraph there is nothing to join, so no record and no message follow.
            if ((at < 0 && first) || (at > 0 && last)) {
                RelayoutFocused(old_height, false, false);
                ShowCursor(true, true);
                return;
            }
            QVListNode* saved = nullptr;
            bool paragraph_break = false;
            if (at < 0) {
                QVParagraph* previous = paragraph->GetPrevParagraph();
                // The focus moves back before the join, as JoinFocusedWithNext merges the
                // following paragraph into the focused one. A paragraph starting at 6 after one of
                // length 5 gives 6 - 5 - 1 = 0 for the previous start.
                FocusParagraph(previous, m_focusedY - previous->GetHeight(m_fixedHeight),
                    FocusedOffset() - previous->GetLength() - 1);
                JoinFocusedWithNext();
                paragraph_break = true;
            } else if (at > 0) {
                JoinFocusedWithNext();
                paragraph_break = true;
            } else {
                if (deleted != nullptr) deleted->AppendTo(saved);
                RelayoutFocused(old_height, false, true);
            }
            if (paragraph_break) saved = BreakRing();
            if (saved != nullptr)
                PushRecord(*this, kQVUndoTextDeleted,
                    FocusedOffset() + m_focusedParagraph->GetFocusedIndex(), paragraph_break, 0,
                    saved);
        }
        if (widest) {
            Reflow(false);
            Redraw();
        }
        ShowCursor(true, true);
        NoteTextChanged();
    }
    SendTextChanged();
}

// -- The clipboard keys.

// The selection goes on the system clipboard as styled text (with its
// plain, RTF and HTML forms), or as plain text, its paragraphs joined by
// line breaks, where no styled-text pickle can be written; false without a
// selection or a clipboard, or when the clipboard refuses it.
bool QVField::CopySelectionToClipboard()
{
    int32_t start = 0;
    int32_t end = 0;
    GetSelectedOffsets(start, end);
    if (start >= end || g_systemClipboard == nullptr) return false;
    QVDataRef pickle = nullptr;
    // The ring passed on is not freed here, so the service has to take it over. The plain text
    // below makes a second copy and destroys that itself.
    if (auto pickle_paragraphs = QVClipboardObjectServicesGet().pickle_paragraphs) {
        if (!pickle_paragraphs(CopyOffsets(start, end), pickle)) pickle = nullptr;
    }
    QVStringRef text = nullptr;
    bool made = pickle != nullptr;
    if (!made) {
        QVListNode* ring = CopyOffsets(start, end);
        // The difference of the offsets is the exact length needed, as each break counts one in
        // offsets and becomes one line feed.
        made = QVStringCreateMutable(uint32_t(end - start), &text);
        bool first = true;
        QVEachParagraph(ring, [&](QVParagraph& paragraph) {
            made = made && (first || QVStringAppendChar(text, '\n'))
                && QVStringAppend(text, paragraph.GetText());
            first = false;
            return made;
        });
        QVParagraphRingDestroy(ring);
    }
    bool written = made && g_systemClipboard->Lock();
    // The old contents are cleared only under the lock and once there is something to write, so a
    // failed conversion leaves the clipboard as it was.
    if (written) g_systemClipboard->Clear();
    written = written
        && (pickle != nullptr ? g_systemClipboard->AddStyledText(pickle) : g_systemClipboard->AddText(text));
    if (made && !g_systemClipboard->Unlock()) written = false;
    QVValueRelease(text);
    QVValueRelease(pickle);
    return written;
}

void QVField::KeyCopy()
{
    CopySelectionToClipboard();
}

// What was copied is deleted as a deletion of the selection, with its undo
// record; nothing is deleted when the copy failed.
void QVField::KeyCut()
{
    if (!HasTextSelection() || !CopySelectionToClipboard()) return;
    {
        ScreenLock lock;
        HideCursor();
        DeleteSelection(false);
        ShowCursor(true, true);
        NoteTextChanged();
    }
    SendTextChanged();
}

// Without a paste service the key does nothing.
void QVField::KeyPaste()
{
    if (auto paste = QVClipboardObjectServicesGet().paste) {
        QVObject* pasted = nullptr;
        paste(pasted, false);
    }
}

bool QVField::TakesPastedText()
{
    if (!IsOpen() || m_paragraphs == nullptr || (m_flags & kQVFieldFlagLockText) != 0) return false;
    const QVStack* stack = QVStackOf(*this);
    return stack == nullptr || !stack->IsCantModify();
}

// The selection goes (its text kept by the undo record it leaves, or a
// record of nothing taken out at its start) and the record is handed back
// for the caller to turn into the edit's own; null when memory ran out.
QVUndoRecord* QVField::TakeOutSelectionForInsert(int32_t& r_start)
{
    // The insertion needs a focused paragraph, so a field without one takes it at the start of the
    // text.
    if (m_focusedParagraph == nullptr) SelectOffsets(0, 0, false);
    int32_t end = 0;
    GetSelectedOffsets(r_start, end);
    // With the list emptied first, a record found at the end can only be the one this edit pushed.
    // Without a selection an empty replacement is pushed instead, so that the caller has a record
    // to fill in either way.
    QVUndoListClear();
    if (HasTextSelection()) DeleteSelectedText(true);
    else PushRecord(*this, kQVUndoTextReplaced, r_start, false, 0, nullptr);
    return QVUndoListGetFirstObject() == this ? QVUndoListGetFirstRecord() : nullptr;
}

// The selection goes and copies of the ring's paragraphs go in at offset
// (-1: where the selection was), as one edit of the kind for undo: a
// replacement, or a move from where the selection was. The new text is
// selected, or the caret put after it.
void QVField::InsertAsOneEdit(QVListNode* ring, int32_t kind, int32_t offset, bool select)
{
    ScreenLock lock;
    HideCursor();
    StopComposition(false, true);
    int32_t start = 0;
    QVUndoRecord* record = TakeOutSelectionForInsert(start);
    // An offset passed in counts the text with the selection already taken out, since it is used
    // only after that happened.
    if (offset < 0)
        offset = start;
    else
        SelectOffsets(offset, offset, false);
    const int32_t length = InsertRingAtFocus(ring);
    if (record != nullptr) {
        // The offset is where the new text stands and second_offset where the old text stood; they
        // differ only for a move. The record keeps the paragraphs taken out, while the ring was
        // only copied from and stays with the caller.
        record->kind = kind;
        record->offset = offset;
        record->second_offset = start;
        record->paragraph_break = 0;
        record->length = length;
    }
    RetakeTextSize();
    SelectOffsets(select ? offset : offset + length, offset + length, false);
    ShowCursor(true, true);
    NoteTextChanged();
}

// The ring is destroyed on request even when the field refuses the paste, so a caller passing
// destroy is done with it whatever the result.
bool QVField::PasteParagraphs(QVListNode* ring, bool destroy)
{
    const bool takes = ring != nullptr && TakesPastedText();
    if (takes) InsertAsOneEdit(ring, kQVUndoTextReplaced, -1, false);
    if (destroy) QVParagraphRingDestroy(ring);
    return takes;
}

// Placing the insertion point first drops any selection, so nothing is taken out and the -1 below
// resolves to this offset. The ring is consumed even when the paste is refused.
bool QVField::PasteParagraphsAt(QVListNode* ring, int32_t offset)
{
    const bool takes = ring != nullptr && TakesPastedText();
    if (takes) {
        {
            ScreenLock lock;
            SelectOffsets(offset, offset, false);
        }
        InsertAsOneEdit(ring, kQVUndoTextReplaced, -1, true);
    }
    QVParagraphRingDestroy(ring);
    return takes;
}

// An empty or reversed range does nothing. The range is deleted by selecting it, so an earlier
// selection is lost; joins_operation keeps the records already in the list, so that this deletion
// is undone along with them.
void QVField::DeleteRange(int32_t start, int32_t end, bool joins_operation)
{
    if (!IsOpen() || m_paragraphs == nullptr || end <= start) return;
    ScreenLock lock;
    HideCursor();
    StopComposition(false, true);
    SelectOffsets(start, end, false);
    if (HasTextSelection()) {
        DeleteSelectedText(true, joins_operation);
        RetakeTextSize();
        NoteTextChanged();
    }
    ShowCursor(true, true);
}

bool QVField::DropParagraphs(QVListNode* ring, int32_t offset)
{
    const bool takes = ring != nullptr && TakesPastedText();
    if (takes) {
        int32_t start = 0;
        int32_t end = 0;
        if (m_focusedParagraph != nullptr) GetSelectedOffsets(start, end);
        // The drop offset counts the text before the move: past the
        // selection it moves back by what the selection takes out.
        if (end <= offset) offset -= end - start;
        // For a selection from 2 to 5 dropped at 10, the offset arrives as 10 - 3 = 7, and the
        // record holds 7 with 2 as its second offset.
        InsertAsOneEdit(ring, kQVUndoTextMoved, offset, true);
    }
    QVParagraphRingDestroy(ring);
    return takes;
}

// The result tells DeleteByFunction whether the key is used up: false lets it go on to delete by
// kind. With force the deletion runs even when nothing is selected.
bool QVField::DeleteSelection(bool force)
{
    if (m_focusedParagraph == nullptr) return false;
    if (!force && !HasTextSelection()) return false;
    return DeleteSelectedText(true);
}

// Needs a focused paragraph. With "abcde", "fg" and "hijk", deleting 2 to 11 leaves "abjk" in the
// first, and the record holds "cde", "fg" and "hi", of length 3 + 1 + 2 + 1 + 2 = 9.
bool QVField::DeleteSelectedText(bool record, bool joins_operation)
{
    const bool span = m_selectionFirst != nullptr && m_selectionLast != nullptr
        && m_selectionFirst != m_selectionLast;
    // The first paragraph is the one that survives. Those after it are deleted or joined into it,
    // so a focus left on one of them would point at a paragraph that is gone.
    if (span && m_focusedParagraph != m_selectionFirst)
        FocusParagraph(m_selectionFirst, m_selectionFirstY, OffsetOfParagraph(m_selectionFirst));
    QVParagraph* paragraph = m_focusedParagraph;
    QVParagraph* last = span ? m_selectionLast : paragraph;
    const int32_t old_height = paragraph->GetHeight(m_fixedHeight);
    paragraph->RemoveEmptyBlocks(nullptr);
    int32_t start = 0;
    int32_t end = 0;
    int32_t ignored = 0;
    paragraph->GetSelection(start, span ? ignored : end);
    if (span) last->GetSelection(ignored, end);
    const int32_t offset = FocusedOffset() + start;
    if (record) {
        QVListNode* copy = nullptr;
        if (!span) {
            if (QVParagraph* part = paragraph->CopyRange(start, end)) part->AppendTo(copy);
        } else {
            for (QVParagraph* walk = paragraph;; walk = walk->GetNextParagraph()) {
                QVParagraph* part = walk == paragraph ? walk->CopyRange(start, walk->GetLength())
                    : walk == last                    ? walk->CopyRange(0, end)
                                                      : new (std::nothrow) QVParagraph(*walk);
                if (part != nullptr) part->AppendTo(copy);
                if (walk == last) break;
            }
        }
        // The copies were made before any text goes. No lone break is flagged, because a ring of
        // several paragraphs carries the breaks between them.
        PushRecord(*this, kQVUndoTextDeleted, offset, false, 0, copy, joins_operation);
    }
    if (!span) {
        paragraph->DeleteRange(start, end, QVDeleteStyle::Deleted);
        QVFieldDeselectParagraph(*paragraph);
        paragraph->SetFocusedIndex(start);
    } else {
        paragraph->DeleteRange(start, paragraph->GetLength(), QVDeleteStyle::Deleted);
        for (QVParagraph* walk = paragraph->GetNextParagraph(); walk != last;) {
            // The next paragraph is fetched before this one is deleted, and its height comes off
            // the text's height while it still exists. The first paragraph's own change is left to
            // RelayoutFocused, by way of old_height.
            QVParagraph* next = walk->GetNextParagraph();
            m_textHeight -= walk->GetHeight(m_fixedHeight);
            delete walk;
            walk = next;
        }
        m_textHeight -= last->GetHeight(m_fixedHeight);
        last->DeleteRange(0, end, QVDeleteStyle::Plain);
        paragraph->JoinNext(true);
        QVFieldDeselectParagraph(*paragraph);
        paragraph->SetFocusedIndex(start);
    }
    m_selectionFirst = nullptr;
    m_selectionLast = nullptr;
    RelayoutFocused(old_height, span, true);
    return true;
}

// -- Copies and insertions of styled text.

QVListNode* QVField::CopyOffsets(int32_t start, int32_t end)
{
    // The caller owns the ring returned. When both offsets fall in one paragraph, the single pass
    // copies from first_index to last_index.
    QVListNode* copy = nullptr;
    int32_t first_index = 0;
    int32_t last_index = 0;
    int32_t top = 0;
    QVParagraph* first = ParagraphAtOffset(start, first_index, top);
    QVParagraph* last = ParagraphAtOffset(end, last_index, top);
    if (first == nullptr) return nullptr;
    for (QVParagraph* walk = first;; walk = walk->GetNextParagraph()) {
        const int32_t from = walk == first ? first_index : 0;
        const int32_t to = walk == last ? last_index : walk->GetLength();
        if (QVParagraph* part = walk->CopyRange(from, to)) part->AppendTo(copy);
        if (walk == last) break;
    }
    return copy;
}

// Copies of the ring's paragraphs go in at the insertion point: the first
// joins the text before it, the last the text after it.
int32_t QVField::InsertRingAtFocus(QVListNode* ring)
{
    QVParagraph* paragraph = m_focusedParagraph;
    if (paragraph == nullptr || ring == nullptr) return 0;
    const int32_t length = RingLength(ring);
    // With "ab|cd" and a ring of "X" and "Y", the split gives "ab" and "cd"; "X" goes in between
    // and joins "ab", "Y" follows it as the current paragraph, and the tail joins to make "Ycd"
    // with the insertion point at index 1.
    QVParagraph* tail = paragraph->SplitAtFocus();
    if (tail == nullptr) return 0;
    QVParagraph* current = paragraph;
    QVFont* font = GetFont();
    bool first = true;
    QVEachParagraph(ring, [&](QVParagraph& source) {
        auto* copy = new (std::nothrow) QVParagraph(source);
        if (copy == nullptr) return false;
        copy->SetOwner(this);
        if (IsOpen()) copy->Open(font);
        // The tail follows the current paragraph throughout the loop, so inserting before the next
        // one keeps the copies in order ahead of it.
        copy->InsertBefore(current->GetNext());
        if (first) {
            current->JoinNext(true);
            first = false;
        } else {
            current = copy;
        }
        return true;
    });
    const int32_t end = current->GetLength();
    current->JoinNext(true);
    current->SetFocusedIndex(end);
    // The text ahead of the new focus has changed, so its offset must be counted again. m_focusedY
    // stays outdated until RetakeTextSize.
    m_offsetParagraph = nullptr;
    m_focusedParagraph = current;
    return length;
}

// -- Undo.

void QVField::Undo(QVUndoRecord* record)
{
    // The text kinds are tested as one range, so a new text kind has to be numbered between these
    // two to be handled here.
    if (record->kind < kQVUndoTextDeleted || record->kind > kQVUndoTextMoved) {
        QVControl::Undo(record);
        return;
    }
    if (!IsOpen() || m_paragraphs == nullptr) return;
    {
        ScreenLock lock;
        HideCursor();
        StopComposition(false, true);
        switch (record->kind) {
        case kQVUndoTextDeleted: {
            SelectOffsets(record->offset, record->offset, false);
            const int32_t length = InsertRingAtFocus(record->paragraphs);
            RetakeTextSize();
            SelectOffsets(record->offset, record->offset + length, false);
            // The record keeps its paragraphs and only changes kind, so the next undo takes the
            // same text out again.
            record->kind = kQVUndoTextInserted;
            break;
        }
        case kQVUndoTextInserted: {
            SelectOffsets(record->offset, record->offset + RingLength(record->paragraphs), false);
            // No record is made while undoing: pushing one would clear the list that holds the
            // record being worked on.
            DeleteSelectedText(false);
            RetakeTextSize();
            record->kind = kQVUndoTextDeleted;
            break;
        }
        case kQVUndoTextReplaced:
        case kQVUndoTextMoved: {
            // The new text comes out, the old goes back in: the record then
            // holds what came out, so undoing again redoes.
            QVListNode* taken = record->length > 0
                ? CopyOffsets(record->offset, record->offset + record->length)
                : nullptr;
            SelectOffsets(record->offset, record->offset + record->length, false);
            if (HasTextSelection()) DeleteSelectedText(false);
            int32_t at = record->offset;
            if (record->kind == kQVUndoTextMoved) {
                at = record->second_offset;
                // Both offsets count the text without the moved piece. A move recorded as 7 and 2
                // is taken out at 7 and put back at 2, and with the two swapped the next undo
                // takes it from 2 to 7.
                std::swap(record->offset, record->second_offset);
            }
            SelectOffsets(at, at, false);
            const int32_t length = InsertRingAtFocus(record->paragraphs);
            RetakeTextSize();
            SelectOffsets(at, at + length, false);
            // The old paragraphs can go now, as the insertion made copies of them. The text taken
            // out replaces them, and the length becomes that of the text put back, which is what
            // the next undo has to remove.
            QVParagraphRingDestroy(record->paragraphs);
            record->paragraphs = taken;
            record->length = length;
            break;
        }
        default:
            break;
        }
        record->applied = true;
        NoteTextChanged();
        ShowCursor(true, true);
    }
    SendTextChanged();
}
