// The group's identity, children and visiting.

#include "QVGroup.h"

#include "QVObjectVisitor.h"

QVGroup::~QVGroup()
{
    while (m_children != nullptr)
        delete m_children->RemoveFrom(m_children);
}

uint32_t QVGroup::GetType() const
{
    return kQVObjectTypeGroup;
}

const char* QVGroup::GetTypeString() const
{
    return "group";
}

bool QVGroup::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnGroup(*this);
}

bool QVGroup::VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor)
{
    return QVObjectVisitRing(m_children, options, part, visitor);
}
