// The group control: so far only its identity, its children ring and
// visiting. The rest comes with the object tree.
#pragma once

#include "QVControl.h"

class QVGroup : public QVControl {
public:
    QVGroup() = default;
    ~QVGroup() override;
    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    bool VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor) override;

    // The group's child controls (owned).
    QVListNode*& ChildrenRing() { return m_children; }

private:
    QVListNode* m_children { nullptr };
};
