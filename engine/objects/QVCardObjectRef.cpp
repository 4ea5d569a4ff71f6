// Card object references: binding a reference to its control by id.

#include "QVCardObjectRef.h"

#include "QVCard.h"
#include "QVStack.h"

namespace {

// The stack whose controls the card shows. A card's owner is its stack, so
// the owner answers without the general walk up the tree (which takes and
// drops a handle); a card without a stack for an owner takes that walk.
QVStack* StackOfCard(const QVCard& card)
{
    QVObject* owner = card.GetParent();
    if (owner != nullptr && owner->GetType() == kQVObjectTypeStack)
        return static_cast<QVStack*>(owner);
    return QVStackOf(card);
}

} // namespace

QVObject* QVCardObjectRef::LookUpControl()
{
    QVStack* stack = StackOfCard(*m_card);
    if (stack == nullptr) return nullptr;
    bool cached = false;
    QVObject* control = stack->FindAnyControlById(m_id, cached);
    if (control == nullptr) return nullptr;
    m_control.SetProxy(control->GetProxy());
    m_fromCache = cached;
    return control;
}

void QVCardObjectRef::SetControl(QVObject* control)
{
    m_fromCache = false;
    m_control.SetObject(control);
    if (control != nullptr) m_id = control->GetId();
}
