// A control's life in the tree: attaching a new, cloned or restored control
// to its owner with the "new" messages, and taking it out again with the
// "delete" messages.

#include "QVControl.h"

#include "QVCard.h"
#include "QVCardObjectRef.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVSelectionServices.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVPredefinedNames.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

namespace {

// How far a cascaded control moves right and down.
constexpr int16_t kCascadeStep = 32;
// Where a control that was never placed sits.
constexpr int16_t kUnplaced = -1;

// The message a control of the type gets when it is deleted; null for the
// classes that get none (magnifiers, colour palettes).
QVNameRef DeleteMessageFor(uint32_t type)
{
    switch (type) {
    case kQVObjectTypeButton: return kQVNameDeleteButton;
    case kQVObjectTypeField: return kQVNameDeleteField;
    case kQVObjectTypeImage: return kQVNameDeleteImage;
    case kQVObjectTypeGraphic: return kQVNameDeleteGraphic;
    case kQVObjectTypeScrollbar: return kQVNameDeleteScrollbar;
    case kQVObjectTypePlayer: return kQVNameDeletePlayer;
    case kQVObjectTypeEps: return kQVNameDeleteEPS;
    case kQVObjectTypeWidget: return kQVNameDeleteWidget;
    case kQVObjectTypeGroup: return kQVNameDeleteGroup;
    default: return nullptr;
    }
}

void SendPlain(QVObject& object, QVNameRef message)
{
    object.Message(message, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
}

// The card the control goes onto for an owner that is a card or a stack.
QVCard* CardOfOwner(QVObject& owner)
{
    if (owner.GetType() == kQVObjectTypeCard) return static_cast<QVCard*>(&owner);
    if (owner.GetType() == kQVObjectTypeStack) return static_cast<QVStack&>(owner).EnsureCard();
    return nullptr;
}

// A control put back after its references were removed: it and every
// control inside it get weak-reference cells again, and each child's owner
// handle names the group that holds it.
bool Reattach(QVControl& control)
{
    if (!control.EnsureProxy()) return false;
    if (control.GetType() != kQVObjectTypeGroup) return true;
    auto& group = static_cast<QVGroup&>(control);
    return QVRingForEach<QVControl>(group.ChildrenRing(), [&](QVControl& child) {
        child.SetParent(&group);
        return Reattach(child);
    });
}

} // namespace

void QVControlAssignMissingIds(QVControl& control, QVStack& stack)
{
    if (control.GetId() == 0) control.SetIdValue(stack.NewObjectId());
    if (control.GetType() != kQVObjectTypeGroup) return;
    QVRingForEach<QVControl>(static_cast<QVGroup&>(control).ChildrenRing(), [&](QVControl& child) {
        QVControlAssignMissingIds(child, stack);
        return true;
    });
}

bool QVControl::AttachToOwner(QVObject& owner, QVPlacement placement, QVAttachVisibility visibility)
{
    QVStack* stack = QVStackOf(owner);
    if (stack == nullptr) return false;
    QVGroup* group = owner.GetType() == kQVObjectTypeGroup ? static_cast<QVGroup*>(&owner) : nullptr;
    QVCard* card = group == nullptr ? CardOfOwner(owner) : nullptr;
    if (group == nullptr && card == nullptr) return false;

    // 1. the placement.
    if (placement == QVPlacement::Center && m_rect.x == kUnplaced && m_rect.y == kUnplaced) {
        QVRectangle area = card != nullptr ? card->GetRect() : owner.GetRect();
        m_rect.x = int16_t(area.x + (int32_t(area.width) - m_rect.width) / 2);
        m_rect.y = int16_t(area.y + (int32_t(area.height) - m_rect.height) / 2);
    } else if (placement == QVPlacement::Cascade) {
        QVRectangle moved = m_rect;
        moved.x = int16_t(moved.x + kCascadeStep);
        moved.y = int16_t(moved.y + kCascadeStep);
        // A control whose shape follows its rectangle (a graphic's points)
        // moves through its own setter; a group keeps its rectangle as set.
        if (GetType() == kQVObjectTypeGroup)
            m_rect = moved;
        else
            SetRect(moved);
    }
    // 2. the ids; 3. the visibility.
    QVControlAssignMissingIds(*this, *stack);
    if (visibility == QVAttachVisibility::Hidden) m_flags &= ~kQVObjectFlagVisible;

    // 4. into the owner's layers.
    if (group != nullptr) {
        SetParent(group);
        AppendTo(group->ChildrenRing());
        if (group->IsOpen()) Open();
    } else {
        SetParent(stack);
        stack->AddControl(this);
        if (card->AddObject(this) == nullptr) {
            stack->RemoveControl(this);
            return false;
        }
    }
    if (group != nullptr) group->ComputeChildBounds();
    // 5. the messages.
    SendNewMessage();
    return true;
}

void QVControl::SendNewMessage()
{
    char message[32];
    snprintf(message, sizeof message, "new%s", GetTypeString());
    QVStringRef text = nullptr;
    QVNameRef name = nullptr;
    if (!QVStringCreateWithCString(message, &text)) return;
    if (!QVNameCreateAndRelease(text, &name)) {
        QVValueRelease(text);
        return;
    }
    SendPlain(*this, name);
    QVValueRelease(name);
    if (GetType() == kQVObjectTypeGroup) SendPlain(*this, kQVNameNewBackground);
}

bool QVControl::DeleteFromOwner()
{
    if (!CheckDeletable()) return false;
    QVObjectHandle self(this);
    if (QVNameRef message = DeleteMessageFor(GetType())) {
        SendPlain(*this, message);
        if (GetType() == kQVObjectTypeGroup) SendPlain(*this, kQVNameDeleteBackground);
        // A handler may have deleted the control already.
        if (self.GetObject() == nullptr) return false;
    }
    if (g_dropTarget.GetObject() == this) g_dropTarget.SetObject(nullptr);
    if (g_dragSource.GetObject() == this) g_dragSource.SetObject(nullptr);
    // The selection lets it go too, so that it holds no control that is out
    // of the tree.
    auto remove = QVSelectionServicesGet().remove;
    if ((m_stateFlags & kQVObjectStateSelected) != 0 && remove != nullptr)
        remove(*this, QVSelectionNotify::Silent);
    Deselect();

    QVObject* parent = GetParent();
    if (parent != nullptr && parent->GetType() == kQVObjectTypeGroup) {
        auto* group = static_cast<QVGroup*>(parent);
        if (IsOpen()) Close();
        RemoveFrom(group->ChildrenRing());
        RemoveReferences();
        group->ComputeChildBounds();
        return true;
    }
    QVStack* stack = QVStackOf(*this);
    if (stack == nullptr) return false;
    // Every card that shows the control lets it go, so that no reference
    // is left pointing at it.
    QVRingForEach<QVCard>(stack->CardsRing(), [&](QVCard& card) {
        if (card.FindReference(this) != nullptr) card.RemoveObject(this);
        return true;
    });
    if (IsOpen()) Close();
    SetParent(stack);
    RemoveReferences();
    stack->RemoveControl(this);
    return true;
}

bool QVControl::Delete()
{
    if (!DeleteFromOwner()) return false;
    if (GetDeletedObjectPool() != nullptr)
        ScheduleDeletion();
    else
        delete this;
    return true;
}

bool QVControl::Restore(QVObject* owner, uint16_t layer)
{
    QVStack* stack = QVStackOf(*this);
    if (stack == nullptr || !Reattach(*this)) return false;
    if (owner != nullptr && owner->GetType() == kQVObjectTypeGroup && QVStackOf(*owner) == stack) {
        auto* group = static_cast<QVGroup*>(owner);
        SetParent(group);
        AppendTo(group->ChildrenRing());
        if (group->IsOpen()) Open();
        group->ComputeChildBounds();
        return true;
    }
    QVCard* card = owner != nullptr && owner->GetType() == kQVObjectTypeCard && QVStackOf(*owner) == stack
        ? static_cast<QVCard*>(owner)
        : stack->EnsureCard();
    if (card == nullptr) return false;
    SetParent(stack);
    stack->AddControl(this);
    if (card->AddObject(this) == nullptr) {
        stack->RemoveControl(this);
        return false;
    }
    if (layer != 0 && card->IsOpen()) card->InsertObjectAtLayer(this, layer);
    return true;
}

uint16_t QVControl::GetLayerOnCard(uint32_t part) const
{
    QVObject* parent = GetParent();
    if (parent != nullptr && parent->GetType() == kQVObjectTypeGroup) return 0;
    auto* card = static_cast<QVCard*>(GetCard(part));
    if (card == nullptr || card->GetType() != kQVObjectTypeCard) return 0;
    uint16_t layer = 0;
    uint16_t found = 0;
    QVRingForEach<QVCardObjectRef>(card->References(), [&](QVCardObjectRef& reference) {
        layer++;
        if (reference.GetControl() == this) found = layer;
        return found == 0;
    });
    return found;
}
