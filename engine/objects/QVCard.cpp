// The card's identity and visiting.

#include "QVCard.h"

#include "QVObjectVisitor.h"

uint32_t QVCard::GetType() const
{
    return kQVObjectTypeCard;
}

const char* QVCard::GetTypeString() const
{
    return "card";
}

bool QVCard::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnCard(*this);
}

bool QVCard::VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor)
{
    return QVObjectVisitRing(m_objects, options, part, visitor);
}
