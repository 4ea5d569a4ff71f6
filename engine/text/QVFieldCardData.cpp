// A card's field contents or button hilite, and its record.

#include "QVFieldCardData.h"

#include "QVTextRings.h"

#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVStackFileEncoding.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <string.h>

namespace {

bool IsParagraphTag(uint8_t tag)
{
    return tag == kQVParagraphTag || tag == kQVParagraphTagExtended;
}

} // namespace

QVFieldCardData::~QVFieldCardData()
{
    // A record owns its raw text and its paragraph ring, so both go here whichever form is in use.
    QVMemoryDeallocate(m_rawText);
    QVParagraphRingDestroy(m_paragraphs);
}

// Returns a separate record that the caller owns, or null if the text can't be copied. The id is
// copied whole, with its raw-text flag, so the copy holds its contents in the same form as the
// source.
QVFieldCardData* QVFieldCardData::CloneFrom(const QVFieldCardData& other, QVParagraphOwner* owner)
{
    auto* copy = new QVFieldCardData;
    copy->m_id = other.m_id;
    copy->m_hilite = other.m_hilite;
    if (other.m_rawText != nullptr) {
        const size_t size = strlen(other.m_rawText) + 1;
        if (!QVMemoryAllocateCopy(
                other.m_rawText, size, reinterpret_cast<void**>(&copy->m_rawText))) {
            delete copy;
            return nullptr;
        }
    }
    QVEachParagraph(other.m_paragraphs, [&](QVParagraph& paragraph) {
        auto* duplicate = new QVParagraph(paragraph);
        // The duplicates answer to the owner passed in, not to the source's owner.
        duplicate->SetOwner(owner);
        duplicate->AppendTo(copy->m_paragraphs);
        return true;
    });
    return copy;
}

// Takes over the ring without copying it. Clearing the flag in the id is what makes Save and
// GetParagraphs use the paragraphs.
void QVFieldCardData::SetParagraphs(QVListNode* paragraphs)
{
    m_paragraphs = paragraphs;
    m_id &= ~kQVCardDataRawText;
}

// Takes over the buffer, which must come from the allocator that QVMemoryDeallocate serves. Null
// is accepted: the flag is still set, and GetParagraphs then treats the text as empty.
void QVFieldCardData::SetRawText(char* text)
{
    QVMemoryDeallocate(m_rawText);
    m_rawText = text;
    m_id |= kQVCardDataRawText;
}

// Turns raw text into paragraphs on first use and keeps the result. The record changes only after
// every line has converted, so on a null return the raw text and its flag are still in place.
QVListNode* QVFieldCardData::GetParagraphs(QVParagraphOwner* owner)
{
    if (HoldsRawText()) {
        // Each non-empty line is a paragraph: runs of line feeds count as
        // one, and leading or trailing ones make nothing.
        QVListNode* ring = nullptr;
        const char* text = m_rawText != nullptr ? m_rawText : "";
        for (const char* line = text; *line != '\0';) {
            const char* end = strchr(line, '\n');
            // For "\nab\n\ncd" the lengths are 0, 2, 0 and 2, which gives two paragraphs, "ab" and
            // "cd".
            const size_t length = end != nullptr ? size_t(end - line) : strlen(line);
            if (length != 0) {
                QVStringRef piece = nullptr;
                if (!QVStringCreateWithNativeChars(
                        reinterpret_cast<const QVNativeChar*>(line), uint32_t(length), &piece)) {
                    QVParagraphRingDestroy(ring);
                    return nullptr;
                }
                auto* paragraph = new QVParagraph;
                paragraph->SetOwner(owner);
                const bool set = paragraph->SetText(piece);
                QVValueRelease(piece);
                // Joins the ring before the result is checked, so destroying the ring on failure
                // also frees this paragraph.
                paragraph->AppendTo(ring);
                if (!set) {
                    QVParagraphRingDestroy(ring);
                    return nullptr;
                }
            }
            line += length;
            if (*line == '\n') line++;
        }
        QVMemoryDeallocate(m_rawText);
        m_rawText = nullptr;
        m_id &= ~kQVCardDataRawText;
        m_paragraphs = ring;
    }
    // Empty contents still yield one blank paragraph.
    if (m_paragraphs == nullptr) {
        auto* paragraph = new QVParagraph;
        paragraph->SetOwner(owner);
        m_paragraphs = paragraph;
    }
    return m_paragraphs;
}

QVStreamStatus QVFieldCardData::Save(QVByteStream* stream, QVCardDataKind kind, uint32_t filter,
    QVParagraphOwner* owner, uint32_t version)
{
    uint32_t id = m_id;
    // With a filter, only the record whose id matches is written, under id 0; others write nothing
    // and report success.
    if (filter != kQVCardDataNoFilter) {
        if (m_id != filter) return kQVStreamStatusNormal;
        id = 0;
    }
    const bool button = kind == QVCardDataKind::Button;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(
        button ? kQVRecordTagButtonCardData : kQVRecordTagFieldCardData, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt32(id, stream));
    if (button) return QVByteStreamWriteUInt8(m_hilite ? 1 : 0, stream);
    if (HoldsRawText()) {
        // A length byte that counts the NUL: at most 254 characters.
        const uint32_t length = m_rawText != nullptr ? uint32_t(strnlen(m_rawText, 254)) : 0;
        return QVByteStreamWriteChars(m_rawText, length, stream, 1, true);
    }
    QVStreamStatus status = kQVStreamStatusNormal;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        paragraph.SetOwner(owner);
        status = paragraph.Save(stream, version);
        // Stopping at the first failure keeps a later paragraph from overwriting its status.
        return status == kQVStreamStatusNormal;
    });
    return status;
}

// Reads what follows the record tag, which the caller must already have consumed.
QVStreamStatus QVFieldCardData::Load(
    QVByteStream* stream, QVCardDataKind kind, QVParagraphOwner* owner, uint32_t version)
{
    // Any status but normal becomes an error, so a record cut short can't pass for another
    // outcome.
    auto failed = [](QVStreamStatus status) {
        return status == kQVStreamStatusNormal ? status : kQVStreamStatusError;
    };
    QV_TRY_STREAM(failed(QVByteStreamReadUInt32(m_id, stream)));
    if (kind == QVCardDataKind::Button) {
        uint8_t hilite = 0;
        QV_TRY_STREAM(failed(QVByteStreamReadUInt8(hilite, stream)));
        m_hilite = hilite != 0;
        return kQVStreamStatusNormal;
    }
    if (HoldsRawText()) {
        // An empty raw text (length 0) reads as no text.
        char* text = nullptr;
        QV_TRY_STREAM(failed(QVByteStreamReadCString(text, stream, 1)));
        SetRawText(text);
        return kQVStreamStatusNormal;
    }
    for (;;) {
        uint8_t tag = 0;
        QV_TRY_STREAM(failed(QVByteStreamReadUInt8(tag, stream)));
        // No paragraph count is stored: the first other tag ends the list and is put back for the
        // next reader. Something must therefore follow the last paragraph, as a failed tag read is
        // an error.
        if (!IsParagraphTag(tag)) return failed(QVByteStreamPutBack(stream, char(tag)));
        auto* paragraph = new QVParagraph;
        paragraph->SetOwner(owner);
        const QVStreamStatus status
            = paragraph->Load(stream, version, tag == kQVParagraphTagExtended);
        if (status != kQVStreamStatusNormal) {
            delete paragraph;
            return kQVStreamStatusError;
        }
        paragraph->AppendTo(m_paragraphs);
    }
}

void QVFieldCardDataRingDestroy(QVListNode*& x_ring)
{
    while (x_ring != nullptr)
        delete static_cast<QVFieldCardData*>(x_ring->RemoveFrom(x_ring));
}

QVFieldCardData* QVFieldCardDataRing::Find(uint32_t card_id, bool create)
{
    // A shared field keeps its contents under id 0, whatever card is asked for.
    if (shared) card_id = 0;
    if (head != nullptr) {
        QVListNode* node = head;
        do {
            auto* record = static_cast<QVFieldCardData*>(node);
            if (record->GetId() == card_id) return record;
            node = node->GetNext();
        } while (node != head);
    }
    if (!create) return nullptr;
    auto* record = new QVFieldCardData(card_id);
    record->AppendTo(head);
    return record;
}

// The caller owns the result in every case, whether it is a new record, a clone or the record
// itself taken out of the ring.
QVFieldCardData* QVFieldCardDataRing::Take(uint32_t card_id, bool copy)
{
    if (shared) card_id = 0;
    QVFieldCardData* record = Find(card_id, false);
    if (record == nullptr) return new QVFieldCardData(card_id);
    // The clone has no owner yet; Put sets one when it opens the paragraphs.
    if (copy) return QVFieldCardData::CloneFrom(*record, nullptr);
    // Contents under id 0 stay in the ring and the caller gets an empty record instead. In a
    // shared field, taking card 7 without copy ends here.
    if (card_id == 0) return new QVFieldCardData(0);
    record->RemoveFrom(head);
    return record;
}

namespace {

void EachOf(QVListNode* paragraphs, bool open, QVParagraphOwner& owner)
{
    QVEachParagraph(paragraphs, [&](QVParagraph& paragraph) {
        if (open) {
            paragraph.SetOwner(&owner);
            paragraph.Open(owner.GetOwnerFont());
            paragraph.Layout(true, false);
        } else {
            paragraph.Close();
        }
        return true;
    });
}

} // namespace

// Takes ownership of the record, replaces any with the same id and, if the owner is open, shows
// it.
void QVFieldCardDataRing::Put(QVFieldCardData* record, uint32_t card_id, QVParagraphOwner& owner)
{
    if (record == nullptr) return;
    if (shared) {
        if (record->GetId() == 0) {
            delete record;
            return;
        }
        card_id = 0;
    }
    const bool open = owner.IsOpen();
    // The text shown so far closes.
    if (open && head != nullptr)
        EachOf(static_cast<QVFieldCardData*>(head)->PeekParagraphs(), false, owner);
    if (QVFieldCardData* old = Find(card_id, false)) {
        old->RemoveFrom(head);
        delete old;
    }
    record->SetId(card_id);
    // The front place marks the record as the one shown, which the next Put closes.
    record->InsertFront(head);
    if (!open) return;
    // GetParagraphs converts raw text first, so there are paragraphs to open and lay out before
    // the redraw.
    EachOf(record->GetParagraphs(&owner), true, owner);
    owner.Redraw();
}
