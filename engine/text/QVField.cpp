// The field's life: making and copying it, opening and closing it for a
// card, its card contents, the paragraph owner's answers and the engine's
// field state.

#include "QVField.h"

#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVCard.h"
#include "QVScrollbarServices.h"
#include "QVStack.h"
#include "QVUndoList.h"

#include "QVInputEvents.h"
#include "QVObjectHandle.h"
#include "QVObjectVisitor.h"

#include "QVMemory.h"
#include "QVValue.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Each of these three slots is a function-local static, built on first use and shared by the whole
// process, so at most one field can be named in each at a time.
QVObjectHandle& ActiveField()
{
    static QVObjectHandle s_handle;
    return s_handle;
}

QVObjectHandle& SelectingField()
{
    static QVObjectHandle s_handle;
    return s_handle;
}

QVObjectHandle& FoundField()
{
    static QVObjectHandle s_handle;
    return s_handle;
}

// Clears a weak slot that names this field.
void ForgetIn(QVObjectHandle& slot, const QVField* field)
{
    // The slot is cleared only when it still names this field, so a field that is closing never
    // wipes out another one that has taken the slot since.
    if (slot.GetObject() == field) slot.SetObject(nullptr);
}

// The new array is filled before the old one is deleted, so a failed allocation leaves the old
// array and count untouched, and a source that points into the old array is still copied
// correctly. A count of 0 allocates nothing and ends with a null array.
template<typename T> bool CopyArray(T*& x_array, uint16_t& x_count, const T* source, uint16_t count)
{
    T* copy = nullptr;
    if (count != 0) {
        copy = new (std::nothrow) T[count];
        if (copy == nullptr) return false;
        std::copy(source, source + count, copy);
    }
    delete[] x_array;
    x_array = copy;
    x_count = count;
    return true;
}

// The scrollbar copied for a copy of its field: embedded in the copy, with
// the copy's three-D, opaque and disabled bits.
QVControl* CopyScrollbar(QVControl& owner, QVControl* scrollbar)
{
    if (scrollbar == nullptr) return nullptr;
    // The copy service may be absent. The copied field then simply has no scrollbar on that axis.
    auto copy = QVScrollbarServicesGet().copy_embedded;
    return copy != nullptr ? copy(owner, *scrollbar) : nullptr;
}

} // namespace

// The type is checked before the cast, so null or an object of another kind gives null. The
// getters below rely on this to turn an empty slot into a null field.
QVField* QVFieldOf(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeField
        ? static_cast<QVField*>(object)
        : nullptr;
}

QVField* QVFieldGetActive()
{
    return QVFieldOf(ActiveField().GetObject());
}

QVField* QVFieldGetSelecting()
{
    return QVFieldOf(SelectingField().GetObject());
}

QVField* QVFieldGetFound()
{
    return QVFieldOf(FoundField().GetObject());
}

void QVFieldSetActive(QVField* field)
{
    ActiveField().SetObject(field);
}

void QVFieldSetFound(QVField* field)
{
    FoundField().SetObject(field);
}

QVField::QVField()
    : QVControl(kQVObjectFlagsDefault | kQVObjectFlagTraversalOn | kQVFieldFlagFixedLineHeight)
{
    for (uint8_t side = 0; side < 4; side++)
        m_margins[side] = kQVFieldDefaultMargin;
}

// The three y positions start at the source's top margin rather than at its current positions,
// which matches the scroll offsets of 0 the copy starts with. The remembered card scrolls, the
// selection and the found range are not copied either.
QVField::QVField(const QVField& other)
    : QVControl(other)
    , QVParagraphOwner()
    , m_indent(other.m_indent)
    , m_scrollbarWidth(other.m_scrollbarWidth)
    , m_topY(other.GetMargin(QVMarginSide::Top))
    , m_focusedY(other.GetMargin(QVMarginSide::Top))
    , m_selectionFirstY(other.GetMargin(QVMarginSide::Top))
    , m_textDirection(other.m_textDirection)
    , m_cursorMovement(other.m_cursorMovement)
{
    // A copy that cannot be made leaves the copy without that part.
    CopyArray(m_tabStops, m_tabStopCount, other.m_tabStops, other.m_tabStopCount);
    CopyArray(m_tabAligns, m_tabAlignCount, other.m_tabAligns, other.m_tabAlignCount);
    SetLabelValue(other.m_label);
    // A linked scrollbar is not owned by the field, as the destructor shows, so it is not
    // duplicated. The copy's own linked marks stay false, and whatever scrollbar it gets here is
    // its own to delete.
    if (!other.m_vLinked) m_vScrollbar = CopyScrollbar(*this, other.m_vScrollbar);
    if (!other.m_hLinked) m_hScrollbar = CopyScrollbar(*this, other.m_hScrollbar);
    // The shown text of an open field is its head record's: Clone stores it
    // there first.
    if (QVListNode* head = other.m_cardData.head) {
        QVListNode* node = head;
        do {
            // A record that cannot be cloned is skipped and the walk goes on, so the copy may hold
            // fewer cards than the source.
            QVFieldCardData* copy
                = QVFieldCardData::CloneFrom(*static_cast<QVFieldCardData*>(node), this);
            if (copy != nullptr) copy->AppendTo(m_cardData.head);
            node = node->GetNext();
        } while (node != head);
    }
    // The ring keeps its own mirror of the shared-text flag. The flag word can change without the
    // ring knowing, so the methods that search, take from or put into the ring refresh the mirror
    // first.
    m_cardData.shared = (m_flags & kQVFieldFlagSharedText) != 0;
}

QVField::~QVField()
{
    // All opens are undone before anything is freed. The last close hands the shown paragraphs
    // back to the head record, so destroying the ring below frees them along with the rest.
    while (GetOpenCount() != 0)
        Close();
    // The undo records of the text are the field's to free.
    QVUndoListRemoveObject(*this);
    ForgetIn(ActiveField(), this);
    ForgetIn(SelectingField(), this);
    ForgetIn(FoundField(), this);
    QVFieldCardDataRingDestroy(m_cardData.head);
    if (!m_vLinked) delete m_vScrollbar;
    if (!m_hLinked) delete m_hScrollbar;
    delete[] m_tabStops;
    delete[] m_tabAligns;
    if (m_label != nullptr) QVValueRelease(m_label);
}

uint32_t QVField::GetType() const
{
    return kQVObjectTypeField;
}

const char* QVField::GetTypeString() const
{
    return "field";
}

bool QVField::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnField(*this);
}

bool QVField::VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor)
{
    // The visitor reads paragraphs from the records, so the head record must first take back the
    // ring that is being shown and edited.
    StoreShownParagraphs();
    const bool shared = (m_flags & kQVFieldFlagSharedText) != 0;
    QVListNode* head = m_cardData.head;
    if (head == nullptr) return true;
    bool result = true;
    QVListNode* node = head;
    do {
        auto* record = static_cast<QVFieldCardData*>(node);
        // The step comes before the filter because "continue" in a do-while jumps to the loop's
        // condition. Stepping later would leave a skipped record as the current one for ever.
        node = node->GetNext();
        const uint32_t id = record->GetId();
        // With shared text every record but that of id 0 is skipped, whatever part was asked for.
        // Otherwise part 1005 skips a record of id 1004, and part 0 skips none.
        if (shared ? id != 0 : part != 0 && id != part) continue;
        QVListNode* paragraphs = record->GetParagraphs(this);
        const bool going = QVEachParagraph(paragraphs, [&](QVParagraph& paragraph) {
            result = paragraph.Visit(options, visitor);
            return result;
        });
        if (!going) return result;
    } while (node != head);
    return result;
}

// An id of 0 stands both for shared text and for a field that has no card, so the caller can use
// the answer directly as a record id.
uint32_t QVField::CurrentCardId() const
{
    if ((m_flags & kQVFieldFlagSharedText) != 0) return 0;
    QVObject* card = GetCard(0);
    return card != nullptr ? card->GetId() : 0;
}

QVFieldCardData* QVField::FindCardData(uint32_t card_id, bool create)
{
    m_cardData.shared = (m_flags & kQVFieldFlagSharedText) != 0;
    return m_cardData.Find(card_id, create);
}

// While open, the head record's ring is the shown one; edits may have
// changed its first paragraph, so the record takes it again before anyone
// reads the records.
void QVField::StoreShownParagraphs()
{
    if (!IsOpen() || m_cardData.head == nullptr) return;
    static_cast<QVFieldCardData*>(m_cardData.head)->SetParagraphs(m_paragraphs);
}

void QVField::ShowParagraphs(QVListNode* paragraphs)
{
    QVFont* font = GetFont();
    QVEachParagraph(paragraphs, [&](QVParagraph& paragraph) {
        // The owner is set before the paragraph opens, since the paragraph takes its direction,
        // tab stops and width from its owner.
        paragraph.SetOwner(this);
        paragraph.Open(font);
        // A paragraph that closed dropped its lines without asking for new
        // ones.
        if (paragraph.GetLines() == nullptr) paragraph.SetNeedsLayout();
        return true;
    });
}

void QVField::CloseShownParagraphs(QVListNode* paragraphs)
{
    QVEachParagraph(paragraphs, [&](QVParagraph& paragraph) {
        paragraph.Close();
        return true;
    });
}

// Call this after m_paragraphs has been set, because the focused and top paragraphs are taken from
// it. With both scroll offsets back at 0, the y positions equal the top margin, 8 by default.
void QVField::ResetSelectionState()
{
    m_textX = 0;
    m_textY = 0;
    m_focusedParagraph
        = m_paragraphs != nullptr ? static_cast<QVParagraph*>(m_paragraphs) : nullptr;
    m_topParagraph = m_focusedParagraph;
    const int32_t top = GetMargin(QVMarginSide::Top);
    m_topY = top - m_textY;
    m_focusedY = m_topY;
    m_selectionFirst = nullptr;
    m_selectionLast = nullptr;
    m_selectionFirstY = m_topY;
    QVEachParagraph(m_paragraphs, [](QVParagraph& paragraph) {
        paragraph.ClearSelection();
        return true;
    });
}

void QVField::ForgetSelecting()
{
    ForgetIn(SelectingField(), this);
}

void QVField::ForgetFound()
{
    m_foundOffset = 0;
    m_foundLength = 0;
    ForgetIn(FoundField(), this);
}

// No entry and a scroll of 0 give the same answer, which is why RememberScroll need not store a 0
// for a card it does not know yet.
int32_t QVField::GetRememberedScroll(uint32_t card_id) const
{
    for (const CardScroll& entry : m_cardScrolls)
        if (entry.card_id == card_id) return entry.scroll;
    return 0;
}

// An entry is made only for a scroll other than 0; one there is always
// updated.
void QVField::RememberScroll(uint32_t card_id, int32_t scroll)
{
    if ((m_flags & kQVFieldFlagVScrollbar) == 0) return;
    for (CardScroll& entry : m_cardScrolls)
        if (entry.card_id == card_id) {
            // A 0 must overwrite an older value: a card left at 120 and later scrolled back to the
            // top would otherwise open at 120 again.
            entry.scroll = scroll;
            return;
        }
    if (scroll == 0) return;
    try {
        m_cardScrolls.push_back({ card_id, scroll });
    } catch (const std::bad_alloc&) {
        // The scroll is forgotten: the card opens at the top.
    }
}

void QVField::Open()
{
    // This is read before the base class opens, because afterwards the field counts as open and a
    // first open could not be told from a nested one.
    const bool first = !IsOpen();
    QVControl::Open();
    if (!m_vLinked && m_vScrollbar != nullptr) m_vScrollbar->Open();
    if (!m_hLinked && m_hScrollbar != nullptr) m_hScrollbar->Open();
    if (first) {
        m_savedParagraphs = nullptr;
        LayoutScrollbars();
    } else {
        // A nested open happens when the field is shown for another card before the earlier one is
        // closed. The old ring, its record and its scroll must be kept now, before MoveToFront
        // changes which record is the head.
        StoreShownParagraphs();
        m_savedParagraphs = m_paragraphs;
        m_savedCardData = m_cardData.head;
        if (m_cardData.head != nullptr)
            RememberScroll(static_cast<QVFieldCardData*>(m_cardData.head)->GetId(), m_textY);
        if (QVFieldGetFound() == this) ForgetFound();
    }
    const uint32_t card_id = CurrentCardId();
    QVFieldCardData* record = FindCardData(card_id, true);
    if (record == nullptr) {
        m_paragraphs = nullptr;
        return;
    }
    // The shown record must be the ring's head: StoreShownParagraphs, Close and SetCardData all
    // take the head to be the one on display.
    record->MoveToFront(m_cardData.head);
    m_paragraphs = record->GetParagraphs(this);
    // The nested open landed on the same text, as with shared text. Dropping the saved ring keeps
    // the matching Close from closing paragraphs that are still shown.
    if (m_paragraphs == m_savedParagraphs) {
        m_savedParagraphs = nullptr;
        return;
    }
    ShowParagraphs(m_paragraphs);
    ResetSelectionState();
    // The text is laid out before the remembered scroll is applied, so that its size is known when
    // the scrollbars are fed again below.
    Reflow(false);
    if ((m_flags & kQVFieldFlagVScrollbar) != 0) {
        const int32_t scroll = GetRememberedScroll(record->GetId());
        if (scroll != 0) {
            m_textY = scroll;
            // A scrolled text starts above the field's top: a margin of 8 and a scroll of 120 put
            // the first paragraph at -112.
            m_topY = GetMargin(QVMarginSide::Top) - m_textY;
            m_focusedY = m_topY;
            UpdateScrollbars(false);
        }
    }
}

void QVField::Close()
{
    if (!IsOpen()) return;
    QVControl::Close();
    // This holds only after a nested open switched to other paragraphs. A plain last close leaves
    // the field's undo entries in the list.
    if (m_savedParagraphs != nullptr) QVUndoListRemoveObject(*this);
    if (IsOpen()) {
        // A nested close: the paragraphs shown before go back to their
        // record.
        if (m_savedParagraphs != nullptr) {
            // It is the earlier card's paragraphs that close here. Open on card A, open on card B,
            // then one close: A's ring goes back to its record and B's stays shown.
            CloseShownParagraphs(m_savedParagraphs);
            if (m_savedCardData != nullptr)
                static_cast<QVFieldCardData*>(m_savedCardData)->SetParagraphs(m_savedParagraphs);
            m_savedParagraphs = nullptr;
            m_savedCardData = nullptr;
        }
    } else {
        ForgetIn(SelectingField(), this);
        ForgetIn(ActiveField(), this);
        if (QVFieldGetFound() == this) ForgetFound();
        CloseShownParagraphs(m_paragraphs);
        if (m_cardData.head != nullptr) {
            auto* head = static_cast<QVFieldCardData*>(m_cardData.head);
            // StoreShownParagraphs would do nothing here, because the open count has already
            // reached 0, so the head record is given its ring directly.
            head->SetParagraphs(m_paragraphs);
            RememberScroll(head->GetId(), m_textY);
        }
        // The paragraphs now belong to their record alone, which may be taken or purged while the
        // field is closed, so no pointer to them is kept.
        m_paragraphs = nullptr;
        m_focusedParagraph = nullptr;
        m_topParagraph = nullptr;
        m_selectionFirst = nullptr;
        m_selectionLast = nullptr;
    }
    const struct {
        QVControl* scrollbar;
        bool linked;
    } bars[2] = { { m_vScrollbar, m_vLinked }, { m_hScrollbar, m_hLinked } };
    // A scrollbar may have been opened a different number of times than the field, so each owned
    // one is closed until its count is no higher than the field's. Linked ones are left to their
    // owner.
    for (const auto& bar : bars)
        if (bar.scrollbar != nullptr && !bar.linked)
            while (bar.scrollbar->GetOpenCount() > GetOpenCount())
                bar.scrollbar->Close();
}

QVFieldCardData* QVField::GetCardData(uint32_t card_id, bool copy)
{
    StoreShownParagraphs();
    m_cardData.shared = (m_flags & kQVFieldFlagSharedText) != 0;
    // Taking the record without a copy hands its paragraphs to the caller. If they are the shown
    // ones, they are closed and let go first, or the field would go on pointing into a record it
    // no longer owns.
    if (!copy && IsOpen() && m_cardData.head != nullptr && !m_cardData.shared) {
        auto* head = static_cast<QVFieldCardData*>(m_cardData.head);
        if (head->GetId() == card_id && card_id != 0) {
            CloseShownParagraphs(m_paragraphs);
            m_paragraphs = nullptr;
            m_topParagraph = nullptr;
            m_focusedParagraph = nullptr;
        }
    }
    return m_cardData.Take(card_id, copy);
}

void QVField::SetCardData(QVFieldCardData*& x_record, uint32_t card_id)
{
    QVFieldCardData* record = x_record;
    // Ownership passes to the field at once, and the caller's pointer is cleared so that the
    // record cannot be used or freed twice.
    x_record = nullptr;
    if (record == nullptr) return;
    StoreShownParagraphs();
    m_cardData.shared = (m_flags & kQVFieldFlagSharedText) != 0;
    m_cardData.Put(record, card_id, *this);
    if (IsOpen() && m_cardData.head != nullptr) {
        // The put may have replaced the shown record, so the shown ring and all positions that
        // depend on it are taken again from the head.
        m_paragraphs = static_cast<QVFieldCardData*>(m_cardData.head)->PeekParagraphs();
        ResetSelectionState();
        Reflow(true);
    }
}

void QVField::PurgeCardData()
{
    StoreShownParagraphs();
    const bool shared = (m_flags & kQVFieldFlagSharedText) != 0;
    // The control a card holds: the field, or its outermost group.
    QVObject* holder = this;
    // Cards hold top-level controls, so the walk climbs through nested groups: for a field in
    // group 1005 inside group 1003, the card is asked about 1003.
    for (QVObject* walk = GetParent(); walk != nullptr && walk->GetType() == kQVObjectTypeGroup;
         walk = walk->GetParent())
        holder = walk;
    QVStack* stack = QVStackOf(*this);
    QVListNode* head = m_cardData.head;
    if (head == nullptr) return;
    QVListNode* node = head;
    // The original tail marks the end of the walk, because the head can change as records are
    // removed. The next node and the tail test are both read before the record can be deleted.
    QVListNode* last = head->GetPrev();
    for (;;) {
        QVListNode* next = node->GetNext();
        const bool at_last = node == last;
        auto* record = static_cast<QVFieldCardData*>(node);
        const uint32_t id = record->GetId();
        bool drop = false;
        // The record of id 0 is never dropped. For other ids, a field without a stack finds no
        // card, so their records count as unused.
        if (id != 0) {
            QVCard* card = stack != nullptr ? stack->FindCardById(id) : nullptr;
            drop = shared || card == nullptr || !card->HoldsControl(holder->GetId());
        }
        // The shown record stays while the field is open.
        if (drop && !(IsOpen() && node == m_cardData.head)) {
            record->RemoveFrom(m_cardData.head);
            delete record;
        }
        if (at_last) break;
        node = next;
    }
}

void QVField::ResetCardData()
{
    StoreShownParagraphs();
    QVListNode* head = m_cardData.head;
    if (head == nullptr) return;
    if (IsOpen()) CloseShownParagraphs(m_paragraphs);
    // The head is detached, the remaining ring is destroyed, and the head is put back as the only
    // record. This order is what spares it from the destruction.
    head->RemoveFrom(m_cardData.head);
    QVFieldCardDataRingDestroy(m_cardData.head);
    m_cardData.head = head;
    auto* record = static_cast<QVFieldCardData*>(head);
    QVEachParagraph(record->PeekParagraphs(), [&](QVParagraph& paragraph) {
        paragraph.SetOwner(this);
        return true;
    });
    if ((m_flags & kQVFieldFlagSharedText) == 0) {
        QVObject* card = GetCard(0);
        record->SetId(card != nullptr ? card->GetId() : 0);
    }
    if (IsOpen()) {
        m_paragraphs = record->GetParagraphs(this);
        ShowParagraphs(m_paragraphs);
        ResetSelectionState();
        Reflow(true);
    }
}

QVListNode* QVField::ResolveParagraphs(uint32_t card_id)
{
    const bool shared = (m_flags & kQVFieldFlagSharedText) != 0;
    // The shown ring is answered directly, without going through the record, whose stored first
    // paragraph may lag behind edits made since the field opened.
    if (IsOpen() && (shared || card_id == 0)) return m_paragraphs;
    if (shared)
        card_id = 0;
    else if (card_id == 0)
        card_id = CurrentCardId();
    if (IsOpen() && m_cardData.head != nullptr
        && static_cast<QVFieldCardData*>(m_cardData.head)->GetId() == card_id)
        return m_paragraphs;
    QVFieldCardData* record = FindCardData(card_id, true);
    return record != nullptr ? record->GetParagraphs(this) : nullptr;
}

void QVField::FreeUndo(QVUndoRecord* record)
{
    // These undo kinds own a ring of paragraphs that only the field can destroy. The test is a
    // range, so a new kind placed between the two ends in the enumeration would be treated the
    // same way.
    if (record->kind >= kQVUndoTextDeleted && record->kind <= kQVUndoTextMoved) {
        QVParagraphRingDestroy(record->paragraphs);
        record->paragraphs = nullptr;
        return;
    }
    QVControl::FreeUndo(record);
}

bool QVField::RecomputeFonts(QVFont* parent_font, bool force)
{
    // The field's own font is settled first, since the paragraphs work theirs out from it. Only
    // the shown paragraphs are updated; others get the current font when ShowParagraphs opens
    // them.
    bool changed = QVControl::RecomputeFonts(parent_font, force);
    QVFont* font = GetFont();
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        if (paragraph.RecomputeFonts(font)) changed = true;
        return true;
    });
    return changed;
}

uint32_t QVField::GetThemeClass() const
{
    // A class set explicitly wins over the flags. The list test comes before the lock test, so a
    // locked, non-opaque list answers 8 and not 6.
    if (GetThemeClassValue() != 0) return QVControl::GetThemeClass();
    if ((m_flags & kQVFieldFlagList) != 0) return 8;
    if ((m_flags & kQVFieldFlagLockText) != 0 && (m_flags & kQVObjectFlagOpaque) == 0) return 6;
    return 7;
}

QVControl* QVField::Clone()
{
    StoreShownParagraphs();
    return new (std::nothrow) QVField(*this);
}

QVFont* QVField::GetOwnerFont()
{
    return GetFont();
}

void QVField::GetEffectiveFontAttrs(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style)
{
    QVObject::GetEffectiveFontAttrs(r_name, r_size, r_style);
}

uint8_t QVField::GetTextAlign()
{
    // The alignment bits are masked out and moved down by 9, so a masked value of 0x400 gives 2.
    return uint8_t((m_flags & kQVObjectFlagAlignment) >> kQVFieldFlagAlignmentShift);
}

const uint16_t* QVField::GetTabStops(uint16_t& r_count)
{
    r_count = m_tabStopCount;
    // The array stays the field's property, and the pointer is good only until the tab stops are
    // set again. It is null when the count is 0.
    return m_tabStops;
}

const int32_t* QVField::GetTabAligns(uint16_t& r_count)
{
    r_count = m_tabAlignCount;
    return m_tabAligns;
}

// Text that does not wrap has all the room it wants.
int32_t QVField::GetTextWidth()
{
    if ((m_flags & kQVFieldFlagDontWrap) != 0) return INT16_MAX;
    return GetWrapWidth();
}

QVGAffineTransform QVField::GetDeviceTransform()
{
    QVStack* stack = QVStackOf(*this);
    return stack != nullptr ? stack->GetDeviceTransform() : QVGAffineTransformMakeIdentity();
}

void QVField::Redraw()
{
    if (IsOpen()) QVInvalidateWithHandles(*this, m_rect);
}

bool QVField::SetTabStops(const uint16_t* stops, uint16_t count)
{
    return CopyArray(m_tabStops, m_tabStopCount, stops, count);
}

bool QVField::SetTabAligns(const int32_t* aligns, uint16_t count)
{
    return CopyArray(m_tabAligns, m_tabAlignCount, aligns, count);
}

void QVField::SetLabelValue(QVStringRef label)
{
    // The new label is retained before the old one is released, so setting the same value again
    // cannot free it in between.
    if (label != nullptr) QVValueRetain(label);
    if (m_label != nullptr) QVValueRelease(m_label);
    m_label = label;
}

void QVField::AdoptScrollbar(QVControl& scrollbar)
{
    if (auto adopt = QVScrollbarServicesGet().adopt_loaded) adopt(*this, scrollbar);
}
