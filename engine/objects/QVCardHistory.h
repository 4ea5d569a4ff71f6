// A ring of weak card references with a moving current position (the head).
// The engine keeps two: the recent cards (every card a stack goes to, at
// most 32) and the pushed cards (push and pop, no limit). New entries go in
// at the front, so walking the next links from the head goes from newer to
// older entries.
#pragma once

#include "QVListNode.h"

#include "QVBase.h"

#include <stdint.h>

class QVCard;
class QVStack;

class QVCardHistory {
public:
    enum class Limit : uint8_t { Recent, None };

    explicit QVCardHistory(Limit limit);
    ~QVCardHistory();
    QVCardHistory(const QVCardHistory&) = delete;
    QVCardHistory& operator=(const QVCardHistory&) = delete;

    // Records a visited card unless it is the newest entry already or
    // recording is locked.
    void AddRecent(QVCard* card);
    // Drops the entries whose card is gone and keeps at most 32.
    void Trim();
    void RemoveCard(const QVCard* card);
    void RemoveStack(const QVStack* stack);
    // The entries from the head, of the stack's cards only when a stack is
    // given: short names for property 217, long ids for any other.
    bool GetNamesOrIds(const QVStack* stack, uint32_t property_id, QVStringRef& r_text);
    // The card n steps from the head (n <= 0 towards older entries), or
    // null.
    QVCard* Peek(int32_t steps) const;
    // Moves the head n steps and goes to its card; false on an empty ring.
    bool Move(int32_t steps);
    // Makes the oldest entry (the anchor) or the newest (the one after it)
    // the head and goes to its card; false on an empty ring.
    enum class End : uint8_t { Oldest, Newest };
    bool MoveToEnd(End end);
    void Push(QVCard* card);
    // The newest pushed card (null when it is gone); on an empty list the
    // home stack's current card (the dispatcher's first stack), or null.
    QVCard* Pop();
    uint32_t Count() const { return m_count; }

private:
    struct Entry;
    void RemoveEntry(Entry* entry);
    void InsertFront(QVCard* card);
    static void GoToCard(QVCard* card);

    QVListNode* m_head { nullptr };
    QVListNode* m_anchor { nullptr };
    uint32_t m_count { 0 };
    // The count of cut cells when every entry last had its card; the most
    // a count can be while there is no such time.
    uint64_t m_cutsSeen { UINT64_MAX };
    Limit m_limit;
};

// The engine's two histories.
QVCardHistory& QVRecentCards();
QVCardHistory& QVPushedCards();
