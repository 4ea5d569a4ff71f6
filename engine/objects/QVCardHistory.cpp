// The recent-card and pushed-card histories.

#include "QVCardHistory.h"

#include "QVCard.h"
#include "QVPropertyIds.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObjectHandle.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

constexpr uint32_t kRecentLimit = 32;

} // namespace

struct QVCardHistory::Entry : QVListNode {
    explicit Entry(QVCard* held)
        : card(held)
    {
    }
    QVCard* Card() const { return static_cast<QVCard*>(card.GetObject()); }
    QVObjectHandle card;
};

QVCardHistory::QVCardHistory(Limit limit)
    : m_limit(limit)
{
}

QVCardHistory::~QVCardHistory()
{
    while (m_head != nullptr)
        delete m_head->RemoveFrom(m_head);
}

void QVCardHistory::RemoveEntry(Entry* entry)
{
    if (entry == m_anchor) m_anchor = entry->IsAlone() ? nullptr : entry->GetNext();
    delete entry->RemoveFrom(m_head);
    m_count -= 1;
}

void QVCardHistory::InsertFront(QVCard* card)
{
    auto* entry = new (std::nothrow) Entry(card);
    if (entry == nullptr) return;
    // A card already gone makes an entry the next trim drops.
    if (entry->Card() == nullptr) m_cutsSeen = UINT64_MAX;
    if (m_head == nullptr) m_anchor = entry;
    entry->InsertFront(m_head);
    m_count += 1;
}

void QVCardHistory::Trim()
{
    // Entries whose card is gone; while no object's cell was cut since
    // every entry last had its card, there are none.
    while (m_head != nullptr && m_cutsSeen != g_objectCellsCut) {
        Entry* dead = nullptr;
        QVListNode* node = m_head;
        do {
            if (static_cast<Entry*>(node)->Card() == nullptr) dead = static_cast<Entry*>(node);
            node = node->GetNext();
        } while (dead == nullptr && node != m_head);
        if (dead == nullptr) {
            m_cutsSeen = g_objectCellsCut;
            break;
        }
        RemoveEntry(dead);
    }
    if (m_limit != Limit::Recent) return;
    // The oldest entries past the limit: the one just before the head.
    while (m_count > kRecentLimit) {
        auto* oldest = static_cast<Entry*>(m_head->GetPrev());
        if (oldest == m_anchor) m_anchor = m_head;
        delete oldest->RemoveFrom(m_head);
        m_count -= 1;
    }
}

void QVCardHistory::AddRecent(QVCard* card)
{
    Trim();
    if (card == nullptr || g_properties.lock_recent) return;
    if (m_head != nullptr && static_cast<Entry*>(m_head)->Card() == card) return;
    QVObjectProxy* cell = card->GetProxy();
    if (m_limit == Limit::Recent && m_count >= kRecentLimit && cell != nullptr
        && cell->IsValid()) {
        // A full history drops the entry just before the head as the new
        // one goes in there: that entry takes the card and becomes the
        // head, so going from card to card makes and frees no entry. The
        // anchor, when it was that entry, stays on it as the newest.
        auto* oldest = static_cast<Entry*>(m_head->GetPrev());
        oldest->card.SetObject(card);
        m_head = oldest;
        return;
    }
    InsertFront(card);
    Trim();
}

void QVCardHistory::RemoveCard(const QVCard* card)
{
    Trim();
    while (m_head != nullptr) {
        Entry* found = nullptr;
        QVListNode* node = m_head;
        do {
            if (static_cast<Entry*>(node)->Card() == card) found = static_cast<Entry*>(node);
            node = node->GetNext();
        } while (found == nullptr && node != m_head);
        if (found == nullptr) break;
        RemoveEntry(found);
    }
}

void QVCardHistory::RemoveStack(const QVStack* stack)
{
    Trim();
    while (m_head != nullptr) {
        Entry* found = nullptr;
        QVListNode* node = m_head;
        do {
            QVCard* card = static_cast<Entry*>(node)->Card();
            if (card != nullptr && card->GetParent() == stack) found = static_cast<Entry*>(node);
            node = node->GetNext();
        } while (found == nullptr && node != m_head);
        if (found == nullptr) break;
        RemoveEntry(found);
    }
}

bool QVCardHistory::GetNamesOrIds(const QVStack* stack, uint32_t property_id, QVStringRef& r_text)
{
    Trim();
    QVStringRef text = nullptr;
    if (!QVStringCreateMutable(0, &text)) return false;
    bool ok = true;
    bool first = true;
    if (m_head != nullptr) {
        QVListNode* node = m_head;
        do {
            QVCard* card = static_cast<Entry*>(node)->Card();
            if (card != nullptr && (stack == nullptr || card->GetParent() == stack)) {
                QVStringRef name = nullptr;
                ok = card->GetNameProperty(
                    property_id == kQVPropertyShortName ? kQVNameFormShortName : kQVNameFormLongId,
                    0, name);
                if (ok && !first) ok = QVStringAppendNativeChar(text, '\n');
                if (ok) ok = QVStringAppend(text, name);
                if (name != nullptr) QVValueRelease(name);
                first = false;
            }
            node = node->GetNext();
        } while (ok && node != m_head);
    }
    if (!ok) {
        QVValueRelease(text);
        return false;
    }
    r_text = text;
    return true;
}

QVCard* QVCardHistory::Peek(int32_t steps) const
{
    if (m_head == nullptr) return nullptr;
    QVListNode* node = m_head;
    for (int32_t step = 0; step < (steps <= 0 ? -steps : steps); step++)
        node = steps <= 0 ? node->GetNext() : node->GetPrev();
    return static_cast<Entry*>(node)->Card();
}

void QVCardHistory::GoToCard(QVCard* card)
{
    auto* stack = static_cast<QVStack*>(card->GetParent());
    if (stack == nullptr || stack->GetType() != kQVObjectTypeStack) return;
    stack->SetCurrentCard(card, kQVCardMovePlain);
    stack->OpenInMode(stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0);
    g_defaultStack.SetObject(stack);
}

bool QVCardHistory::Move(int32_t steps)
{
    Trim();
    if (m_head == nullptr) return false;
    for (int32_t step = 0; step < (steps <= 0 ? -steps : steps); step++)
        m_head = steps <= 0 ? m_head->GetNext() : m_head->GetPrev();
    QVCard* card = static_cast<Entry*>(m_head)->Card();
    if (card != nullptr) GoToCard(card);
    return true;
}

bool QVCardHistory::MoveToEnd(End end)
{
    Trim();
    if (m_head == nullptr) return false;
    // New entries go in before the head, so the ring goes from the newest
    // round to the anchor, the oldest, and from there back to the newest.
    QVListNode* anchor = m_anchor != nullptr ? m_anchor : m_head->GetPrev();
    m_head = end == End::Oldest ? anchor : anchor->GetNext();
    QVCard* card = static_cast<Entry*>(m_head)->Card();
    if (card != nullptr) GoToCard(card);
    return true;
}

void QVCardHistory::Push(QVCard* card)
{
    if (card != nullptr) InsertFront(card);
}

QVCard* QVCardHistory::Pop()
{
    if (m_head == nullptr) {
        auto home_stack = QVRuntimeServicesGet().home_stack;
        QVObject* home = home_stack != nullptr ? home_stack() : nullptr;
        auto* stack = home != nullptr && home->GetType() == kQVObjectTypeStack
            ? static_cast<QVStack*>(home)
            : nullptr;
        return stack != nullptr ? stack->GetCurrentCard() : nullptr;
    }
    auto* newest = static_cast<Entry*>(m_head);
    QVCard* card = newest->Card();
    RemoveEntry(newest);
    return card;
}

// The histories live as long as the process, so that a stack destroyed at
// any time still finds them.
QVCardHistory& QVRecentCards()
{
    static QVCardHistory* history = new QVCardHistory(QVCardHistory::Limit::Recent);
    return *history;
}

QVCardHistory& QVPushedCards()
{
    static QVCardHistory* history = new QVCardHistory(QVCardHistory::Limit::None);
    return *history;
}
