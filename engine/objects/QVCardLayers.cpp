// Changing which controls a card shows and in which layer order: adding and
// removing a control's reference, moving a control to a layer or before
// another, following a changed id, and the card's size.

#include "QVCard.h"

#include "QVCardObjectRef.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVStack.h"

#include <new>

namespace {

constexpr uint16_t kBottomLayer = 1;

// The references just below and just above one in the card's ring, which
// starts at the bottom-most; null past either end.
QVCardObjectRef* Below(QVListNode* head, QVCardObjectRef* reference)
{
    return reference == head ? nullptr : static_cast<QVCardObjectRef*>(reference->GetPrev());
}

QVCardObjectRef* Above(QVListNode* head, QVCardObjectRef* reference)
{
    QVListNode* next = reference->GetNext();
    return next == head ? nullptr : static_cast<QVCardObjectRef*>(next);
}

} // namespace

void QVCard::LayerInsertReference(QVCardObjectRef* reference)
{
    LayerInsertControl(reference->GetControl(), Below(m_references, reference),
        Above(m_references, reference));
}

void QVCard::LayerRemoveReference(QVCardObjectRef* reference)
{
    LayerRemoveControl(reference->GetControl(), Below(m_references, reference),
        Above(m_references, reference));
}

QVCardObjectRef* QVCard::FindReference(const QVObject* control)
{
    QVCardObjectRef* found = nullptr;
    QVRingForEach<QVCardObjectRef>(m_references, [&](QVCardObjectRef& reference) {
        if (reference.GetControl() == control) found = &reference;
        return found == nullptr;
    });
    return found;
}

QVCardObjectRef* QVCard::AddObject(QVObject* control)
{
    if (control == nullptr) return nullptr;
    if (IsOpen()) control->SetParent(this);
    auto* reference = new (std::nothrow) QVCardObjectRef(this, control->GetId());
    if (reference == nullptr) return nullptr;
    reference->SetControl(control);
    reference->AppendTo(m_references);
    // A group changes what the card found of its groups: the backgrounds
    // it shows or the control messages its groups take.
    if (control->GetType() == kQVObjectTypeGroup) ForgetGroupFindings();
    if (IsOpen()) control->Open();
    LayerInsertReference(reference);
    return reference;
}

bool QVCard::RemoveObject(QVObject* control)
{
    QVCardObjectRef* reference = FindReference(control);
    if (reference == nullptr) return false;
    LayerRemoveReference(reference);
    delete reference->RemoveFrom(m_references);
    if (IsOpen()) {
        control->Close();
        control->SetParent(GetParent());
    }
    return true;
}

void QVCard::RelayerChild(QVObject* control, QVObject* before)
{
    if (control == before) return;
    QVCardObjectRef* moving = FindReference(control);
    if (moving == nullptr) return;
    QVCardObjectRef* target = before != nullptr ? FindReference(before) : nullptr;
    if (before != nullptr && target == nullptr) return;
    // Already just below the control it goes before.
    if (target != nullptr && moving->GetNext() == target && target != m_references) return;
    LayerRemoveReference(moving);
    moving->RemoveFrom(m_references);
    if (target == nullptr) {
        moving->AppendTo(m_references);
    } else if (target == m_references) {
        moving->InsertFront(m_references);
    } else {
        moving->InsertBefore(target);
    }
    LayerInsertReference(moving);
}

bool QVCard::InsertObjectAtLayer(QVObject* control, uint16_t layer)
{
    if (!IsOpen() || control == nullptr) return false;
    QVObject* parent = control->GetParent();
    // A control of a group or of another card is not moved by layer here.
    if (parent != nullptr && parent != this && parent != GetParent()) return false;
    QVCardObjectRef* reference = FindReference(control);
    const bool arriving = reference == nullptr;
    if (arriving) {
        reference = new (std::nothrow) QVCardObjectRef(this, control->GetId());
        if (reference == nullptr) return false;
        reference->SetControl(control);
    } else {
        LayerRemoveReference(reference);
        reference->RemoveFrom(m_references);
    }
    control->SetParent(this);
    ForgetGroupFindings();
    uint32_t count = CountReferences();
    if (layer <= kBottomLayer || m_references == nullptr) {
        reference->InsertFront(m_references);
    } else if (layer > count) {
        reference->AppendTo(m_references);
    } else {
        // Just above the control now at layer - 1.
        QVListNode* below = m_references;
        for (uint16_t step = 2; step < layer; step++)
            below = below->GetNext();
        reference->InsertBefore(below->GetNext());
    }
    // A control new to the card opens with it (its fonts, its layer), as
    // one added at the top does; one moving within the card stays open.
    if (arriving) control->Open();
    LayerInsertReference(reference);
    // Another control may now be the one under the mouse.
    if (QVControl* moved = QVControlOf(control)) moved->RecheckMouseOver();
    return true;
}

void QVCard::ChangeObjectId(uint32_t old_id, uint32_t new_id)
{
    QVRingForEach<QVCardObjectRef>(m_references, [&](QVCardObjectRef& reference) {
        if (reference.GetId() != old_id) return true;
        reference.SetId(new_id);
        reference.Unbind();
        ForgetGroupFindings();
        return false;
    });
}

void QVCard::RefreshReferenceIds()
{
    QVRingForEach<QVCardObjectRef>(m_references, [&](QVCardObjectRef& reference) {
        QVObject* control = reference.GetControl();
        if (control != nullptr) reference.SetId(control->GetId());
        return true;
    });
}

void QVCard::SetSize(uint16_t width, uint16_t height)
{
    SetRectValue(QVRectangle { 0, 0, width, height });
}

void QVCard::SetSizeAndInvalidate(uint16_t width, uint16_t height)
{
    const QVRectangle old = m_rect;
    ChangeRect(QVRectangle { 0, 0, width, height });
    QVStack* stack = IsOpen() ? QVStackOf(*this) : nullptr;
    if (stack == nullptr) return;
    // A border moves with the edges, so it all draws again; otherwise only
    // what the card gained shows anew.
    if ((m_flags & kQVObjectFlagShowBorder) != 0) {
        stack->DirtyRect(m_rect);
        return;
    }
    if (width > old.width)
        stack->DirtyRect(QVRectangle { int16_t(old.width), 0, uint16_t(width - old.width), height });
    if (height > old.height)
        stack->DirtyRect(QVRectangle { 0, int16_t(old.height), width, uint16_t(height - old.height) });
}
