// Placing unattached objects into containers and taking attached ones out.

#include "QVObjectPlacement.h"

#include "QVCard.h"
#include "QVCardObjectRef.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVStack.h"

#include "QVObject.h"

#include <vector>

namespace {

QVGroup* AsGroup(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeGroup ? static_cast<QVGroup*>(object) : nullptr;
}

QVCard* AsCard(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeCard ? static_cast<QVCard*>(object) : nullptr;
}

QVStack* AsStack(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeStack ? static_cast<QVStack*>(object) : nullptr;
}

bool IsControl(const QVObject& object)
{
    return const_cast<QVObject&>(object).GetType() >= kQVObjectTypeGroup
        && QVControlOf(const_cast<QVObject*>(&object)) != nullptr;
}

// New ids from the stack for the control and, in a group, every control
// inside it.
void Renumber(QVControl& control, QVStack& stack)
{
    control.SetIdValue(stack.GetNextId());
    if (QVGroup* group = AsGroup(&control))
        QVRingForEach<QVControl>(group->ChildrenRing(), [&](QVControl& child) {
            Renumber(child, stack);
            return true;
        });
}

// The controls an unattached card carries: those its references are bound
// to and that have the card as their owner.
std::vector<QVControl*> CarriedControls(QVCard& card)
{
    std::vector<QVControl*> controls;
    QVRingForEach<QVCardObjectRef>(card.ReferencesRing(), [&](QVCardObjectRef& reference) {
        QVControl* control = QVControlOf(reference.GetControl());
        if (control != nullptr && control->GetParent() == &card) controls.push_back(control);
        return true;
    });
    return controls;
}

void PlaceControlOnCard(QVControl& control, QVCard& card, QVStack& stack)
{
    Renumber(control, stack);
    control.SetParent(&stack);
    stack.AddControl(&control);
    card.AddObject(&control);
}

void PlaceControlInGroup(QVControl& control, QVGroup& group, QVStack& stack)
{
    Renumber(control, stack);
    control.SetParent(&group);
    control.AppendTo(group.ChildrenRing());
    if (group.IsOpen()) control.Open();
    group.ComputeChildBounds();
}

void PlaceCard(QVCard& card, QVStack& stack)
{
    std::vector<QVControl*> carried = CarriedControls(card);
    // References to controls the card did not carry (shared groups of the
    // stack it came from) name nothing here.
    std::vector<QVCardObjectRef*> stale;
    QVRingForEach<QVCardObjectRef>(card.ReferencesRing(), [&](QVCardObjectRef& reference) {
        QVControl* control = QVControlOf(reference.GetControl());
        if (control == nullptr || control->GetParent() != &card) stale.push_back(&reference);
        return true;
    });
    for (QVCardObjectRef* reference : stale) delete reference->RemoveFrom(card.ReferencesRing());
    card.SetIdValue(stack.GetNextId());
    for (QVControl* control : carried) {
        QVCardObjectRef* reference = card.FindReference(control);
        Renumber(*control, stack);
        if (reference != nullptr) reference->SetId(control->GetId());
        control->SetParent(&stack);
        stack.AddControl(control);
    }
    // After the current card, or last.
    QVCard* current = stack.GetCurrentCard();
    QVListNode*& cards = stack.CardsRing();
    if (current == nullptr || current->GetNext() == cards) {
        stack.AppendCard(&card);
        return;
    }
    card.SetParent(&stack);
    card.InsertBefore(current->GetNext());
}

} // namespace

bool QVObjectCanPlaceInto(const QVObject& object, const QVObject& destination)
{
    auto& target = const_cast<QVObject&>(destination);
    uint32_t type = const_cast<QVObject&>(object).GetType();
    if (IsControl(object))
        return AsStack(&target) != nullptr || AsCard(&target) != nullptr || AsGroup(&target) != nullptr;
    if (type == kQVObjectTypeCard || type == kQVObjectTypeStack || type == kQVObjectTypeAudioClip
        || type == kQVObjectTypeVideoClip)
        return AsStack(&target) != nullptr;
    return false;
}

bool QVObjectPlaceInto(QVObject& object, QVObject& destination)
{
    QVStack* stack = QVStackOf(destination);
    if (stack == nullptr || !QVObjectCanPlaceInto(object, destination)) return false;
    if (QVCard* card = AsCard(&object)) {
        PlaceCard(*card, *stack);
        return true;
    }
    QVControl* control = QVControlOf(&object);
    if (control == nullptr) return false;
    if (QVGroup* group = AsGroup(&destination)) {
        // A group cannot take itself.
        if (group == control) return false;
        PlaceControlInGroup(*control, *group, *stack);
        return true;
    }
    QVCard* card = AsCard(&destination);
    if (card == nullptr) card = stack->GetCurrentCard();
    if (card == nullptr) return false;
    PlaceControlOnCard(*control, *card, *stack);
    return true;
}

bool QVCardAdoptUnplacedControl(QVCard& card, QVControl& control)
{
    QVCardObjectRef* found = nullptr;
    QVRingForEach<QVCardObjectRef>(card.ReferencesRing(), [&](QVCardObjectRef& reference) {
        if (reference.GetId() == control.GetId()) found = &reference;
        return found == nullptr;
    });
    // A second control of the same id, or a record of a kind the card's
    // controls cannot be (a damaged pickle), would be lost: it is refused.
    if (found == nullptr || QVControlOf(&control) != &control) return false;
    QVObject* adopted = found->GetControl();
    if (adopted != nullptr && adopted->GetParent() == &card) return false;
    found->SetControl(&control);
    control.SetParent(&card);
    return true;
}

void QVObjectDestroyUnplaced(QVObject* object)
{
    if (object == nullptr) return;
    if (QVCard* card = AsCard(object))
        for (QVControl* control : CarriedControls(*card)) delete control;
    delete object;
}

bool QVObjectCanTakeOut(QVObject& object)
{
    if (AsCard(&object) == nullptr && !IsControl(object)) return false;
    return object.CheckDeletable();
}

bool QVObjectTakeOut(QVObject& object)
{
    if (AsCard(&object) == nullptr && !IsControl(object)) return false;
    return object.Delete();
}

bool QVStackDeniesScriptAccess(const QVStack*)
{
    // No stack of this engine carries a password: every stack allows
    // scripts access to its objects.
    return false;
}
