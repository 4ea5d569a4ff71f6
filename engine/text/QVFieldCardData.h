// One card's contents of a field (its paragraphs, or right after an old
// record its raw text, which becomes paragraphs on first use), or one
// card's hilite of a button, keyed by card id; id 0 is the shared record.
// The records of one field make a ring.
#pragma once

#include "QVParagraphOwner.h"

#include "QVBase.h"
#include "QVByteStream.h"
#include "QVListNode.h"

#include <stdint.h>

// Record tags.
enum : uint8_t {
    kQVRecordTagButtonCardData = 9,
    kQVRecordTagFieldCardData = 11,
};

// The id word's bit that says the record holds raw text.
constexpr uint32_t kQVCardDataRawText = 0x80000000u;
// Save every record, not one card's.
constexpr uint32_t kQVCardDataNoFilter = 0xFFFFFFFFu;

enum class QVCardDataKind : uint8_t {
    Field,
    Button,
};

class QVFieldCardData : public QVListNode {
public:
    QVFieldCardData() = default;
    explicit QVFieldCardData(uint32_t card_id)
        : m_id(card_id & ~kQVCardDataRawText)
    {
    }
    QVFieldCardData(const QVFieldCardData&) = delete;
    QVFieldCardData& operator=(const QVFieldCardData&) = delete;
    // Frees the raw text or destroys the paragraphs.
    ~QVFieldCardData() override;

    // A copy: the id word with its raw-text bit, a copy of the raw text or
    // of every paragraph (given the owner), or the hilite. Null when memory
    // runs out.
    static QVFieldCardData* CloneFrom(const QVFieldCardData& other, QVParagraphOwner* owner);

    uint32_t GetId() const { return m_id & ~kQVCardDataRawText; }
    // Keeps the raw-text bit.
    void SetId(uint32_t card_id)
    {
        m_id = (m_id & kQVCardDataRawText) | (card_id & ~kQVCardDataRawText);
    }
    bool HoldsRawText() const { return (m_id & kQVCardDataRawText) != 0; }

    // The paragraphs, made from the raw text (one a non-empty line) on first
    // use; always at least one. New paragraphs get the owner. Null only when
    // memory runs out.
    QVListNode* GetParagraphs(QVParagraphOwner* owner);
    QVListNode* PeekParagraphs() const { return m_paragraphs; }
    // Stores the ring and clears the raw-text bit; what the record held
    // before is the caller's.
    void SetParagraphs(QVListNode* paragraphs);
    // Takes the raw text over (a buffer of QVMemoryAllocate, or null for
    // none) and sets the raw-text bit.
    void SetRawText(char* text);
    const char* GetRawText() const { return m_rawText; }

    bool HasHilite() const { return m_hilite; }
    void SetHilite(bool hilite) { m_hilite = hilite; }

    // The record with its tag. With a filter only the record of that card
    // id is written, with id 0; the others write nothing. The paragraphs
    // are given the owner before they are written.
    QVStreamStatus Save(QVByteStream* stream, QVCardDataKind kind, uint32_t filter,
        QVParagraphOwner* owner, uint32_t version);
    // After the tag. A bad record fails with 2; the paragraphs read before
    // stay with the record, for the caller to destroy with it.
    QVStreamStatus Load(
        QVByteStream* stream, QVCardDataKind kind, QVParagraphOwner* owner, uint32_t version);

private:
    uint32_t m_id { 0 };
    QVListNode* m_paragraphs { nullptr };
    char* m_rawText { nullptr };
    bool m_hilite { false };
};

// Destroys every record of a ring and empties the head.
void QVFieldCardDataRingDestroy(QVListNode*& x_ring);

// A field's records as its card operations use them: shared text keys
// every card to the record of id 0.
struct QVFieldCardDataRing {
    QVListNode* head { nullptr };
    bool shared { false };

    QVFieldCardDataRing() = default;
    QVFieldCardDataRing(const QVFieldCardDataRing&) = delete;
    QVFieldCardDataRing& operator=(const QVFieldCardDataRing&) = delete;
    ~QVFieldCardDataRing() { QVFieldCardDataRingDestroy(head); }

    // The record of the card (0 with shared text); with create a missing one
    // is made at the tail.
    QVFieldCardData* Find(uint32_t card_id, bool create);
    // A record for the caller: with copy a deep copy (paragraphs without
    // owner); else the card's record taken out of the ring, or for the
    // shared record a new empty one (the shared text stays); a new empty
    // record when there is none.
    QVFieldCardData* Take(uint32_t card_id, bool copy);
    // Puts a record in as the card's (with shared text as the shared one; a
    // record of id 0 then changes nothing), replacing the card's record,
    // at the head. While the owner shows its text the old paragraphs close
    // and the new open, lay out and redraw.
    void Put(QVFieldCardData* record, uint32_t card_id, QVParagraphOwner& owner);
};
