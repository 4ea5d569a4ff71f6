// The stack object: so far only what the object base, the behaviour registry
// and the object-id cache ask of a stack (its id counter, state bits, file
// name, current card, rings, and the id cache). The rest of the stack comes
// with the object tree.
#pragma once

#include "QVObject.h"

#include <stdint.h>

class QVCard;
struct QVObjectIdCache;

// Bits of the stack's state word.
enum : uint32_t {
    kQVStackStateKeepsClosedPatterns = 1u << 22,
    kQVStackStateHoldsBehavior = 1u << 23,
};

// Flag word bit: HyperCard addressing.
constexpr uint32_t kQVStackFlagHCAddressing = 1u << 22;

class QVStack : public QVObject {
public:
    QVStack();
    ~QVStack() override;

    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    bool VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor) override;
    QVObjectHandle GetStack() const override;

    // Adds one to the id counter and answers it.
    uint32_t NewObjectId();
    uint32_t GetIdCounter() const { return m_idCounter; }
    void SetIdCounter(uint32_t counter) { m_idCounter = counter; }

    uint32_t GetStackState() const { return m_stackState; }
    void SetStackStateBits(bool set, uint32_t bits);

    bool IsHCAddressing() const { return (m_flags & kQVStackFlagHCAddressing) != 0; }
    bool ShowsInvisibles() const;
    // One of the dispatcher's top-level stacks (not a substack).
    bool IsTopLevel() const;
    // The stack that owns a substack; null for a top-level stack.
    QVStack* GetOwnerStack() const;

    QVStringRef GetFileName() const { return m_fileName; }
    void SetFileNameValue(QVStringRef path);

    QVCard* GetCurrentCard() const { return m_currentCard; }
    void SetCurrentCard(QVCard* card) { m_currentCard = card; }
    // The rings the stack owns: cards and controls.
    QVListNode*& CardsRing() { return m_cards; }
    QVListNode*& ControlsRing() { return m_controls; }
    // The card with that id in the card ring, through the id cache first.
    QVCard* FindCardById(uint32_t id);
    // A control of the type (49 any control) with that id, through the id
    // cache first.
    QVObject* FindControlById(uint32_t type, uint32_t id);

    // The object-id cache.
    void CacheObjectById(QVObject* object);
    void UncacheObjectById(QVObject* object);
    QVObject* FindCachedObjectById(uint32_t id);
    void FreeObjectIdCache();
    QVObjectIdCache* GetObjectIdCache() const { return m_idCache; }

private:
    uint32_t m_idCounter { 1001 };
    uint32_t m_stackState { 0 };
    QVStringRef m_fileName { nullptr };
    QVCard* m_currentCard { nullptr };
    QVListNode* m_cards { nullptr };
    QVListNode* m_controls { nullptr };
    QVObjectIdCache* m_idCache { nullptr };
};

constexpr uint32_t kQVObjectTypeAnyControl = 49;
