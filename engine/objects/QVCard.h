// The card object: so far only its identity and visiting; the card's object
// references and the rest come with the object tree.
#pragma once

#include "QVObject.h"

class QVCard : public QVObject {
public:
    QVCard() = default;
    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    bool VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor) override;

    // The controls the card shows, in layer order (a ring of the controls
    // themselves until card object references exist).
    QVListNode*& ObjectsRing() { return m_objects; }

private:
    QVListNode* m_objects { nullptr };
};
