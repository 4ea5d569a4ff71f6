// Card object references: binding a reference to its control by id.

#include "QVCardObjectRef.h"

#include "QVCard.h"
#include "QVStack.h"

QVObject* QVCardObjectRef::LookUpControl()
{
    QVStack* stack = QVStackOf(*m_card);
    if (stack == nullptr) return nullptr;
    QVObject* control = stack->FindControlById(kQVObjectTypeAnyControl, m_id);
    if (control != nullptr) m_control.SetProxy(control->GetProxy());
    return control;
}

void QVCardObjectRef::SetControl(QVObject* control)
{
    m_control.SetObject(control);
    if (control != nullptr) m_id = control->GetId();
}
