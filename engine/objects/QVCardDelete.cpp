// Deleting a card: the checks that leave everything as it was when the card
// may not go, then the card and the controls only it showed.

#include "QVCard.h"
#include "QVErrorNumbers.h"

#include "QVCardHistory.h"
#include "QVCardObjectRef.h"
#include "QVControl.h"
#include "QVLayerServices.h"
#include "QVObjectRing.h"
#include "QVStack.h"
#include "QVUndoList.h"

#include "QVPredefinedNames.h"

#include "QVValue.h"

namespace {

void ReportNotDeletable(QVObject& object)
{
    QVStringRef long_name = nullptr;
    if (!object.GetNamePropertyDefault(kQVNameFormLongName, long_name)) long_name = nullptr;
    auto add_error = QVScriptServicesGet().add_execution_error;
    if (add_error != nullptr) add_error(kQVExecErrorNotDeletable, long_name);
    if (long_name != nullptr) QVValueRelease(long_name);
}

bool IsSharedGroup(const QVObject& control)
{
    return control.GetType() == kQVObjectTypeGroup
        && (control.GetFlags() & kQVObjectFlagSharedGroup) != 0;
}

void Dispose(QVObject& object)
{
    if (object.GetDeletedObjectPool() != nullptr)
        object.ScheduleDeletion();
    else
        delete &object;
}

} // namespace

bool QVCard::CheckDeletable()
{
    QVStack* stack = QVStackOf(*this);
    if (!QVObject::CheckDeletable()) return false;
    if ((m_flags & kQVCardFlagCantDelete) != 0 || stack == nullptr || stack->IsEditingGroup()) {
        ReportNotDeletable(*this);
        return false;
    }
    return QVRingForEach<QVCardObjectRef>(m_references, [](QVCardObjectRef& reference) {
        QVObject* control = reference.GetControl();
        return control == nullptr || IsSharedGroup(*control) || control->CheckDeletable();
    });
}

bool QVCard::Delete()
{
    if (!CheckDeletable()) return false;
    QVStack* stack = QVStackOf(*this);
    QVObjectHandle self(this);
    QVCardSendMessage(*this, kQVNameDeleteCard, 0);
    if (self.GetObject() == nullptr || stack == nullptr) return false;
    QVUndoListClear();

    // The stack leaves the card first.
    if (stack->GetCurrentCard() == this) {
        auto* next = static_cast<QVCard*>(GetNext());
        stack->SetCurrentCard(next, kQVCardMovePlain);
        if (self.GetObject() == nullptr) return false;
        if (stack->GetCurrentCard() == this) stack->SetCurrentCard(next);
    }
    // The only card of a stack leaves a new card from the template behind.
    if (GetNext() == this) {
        QVCard* replacement = stack->AppendCardFromTemplate();
        if (replacement == nullptr) return false;
        if (stack->GetCurrentCard() == this) stack->SetCurrentCard(replacement, kQVCardMovePlain);
        if (self.GetObject() == nullptr) return false;
        if (stack->GetCurrentCard() == this) stack->SetCurrentCard(replacement);
    }
    if (IsOpen()) Close();
    RemoveFrom(stack->CardsRing());
    QVRecentCards().RemoveCard(this);
    QVPushedCards().RemoveCard(this);

    // The controls only this card showed go with it.
    while (m_references != nullptr) {
        auto* reference = static_cast<QVCardObjectRef*>(m_references->RemoveFrom(m_references));
        QVObject* control = reference->GetControl();
        delete reference;
        if (control == nullptr) continue;
        // A shared group open on another card stays there.
        if (IsSharedGroup(*control)) {
            if (!control->IsOpen() || control->GetParent() == this) control->SetParent(stack);
            continue;
        }
        control->SetParent(stack);
        control->RemoveReferences();
        stack->RemoveControl(control);
        Dispose(*control);
    }
    RemoveReferences();
    Dispose(*this);
    return true;
}
