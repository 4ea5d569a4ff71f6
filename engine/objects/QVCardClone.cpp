// New cards made from a card: the card template's copies for "create card"
// and copies of a card with its controls for "clone".

#include "QVCard.h"

#include "QVCardObjectRef.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVStack.h"

#include "QVPredefinedNames.h"

#include <new>

namespace {

// Builds a new card by copy-constructing this one, emptying the copied reference ring and filling
// it again. With CopyContent::Controls the source's controls are cloned into the target stack,
// apart from shared groups that can be reused; otherwise the new card takes nothing from the
// source's controls and shows the background groups of the stack's current card. The stack owns
// the controls and a card only refers to them, so what the new card displays is what Show appends
// to its ring.
bool IsBackgroundGroup(const QVObject& control)
{
    return control.GetType() == kQVObjectTypeGroup
        && (control.GetFlags() & kQVGroupFlagNoBackgroundBehavior) == 0;
}

bool IsSharedGroup(const QVObject& control)
{
    return control.GetType() == kQVObjectTypeGroup
        && (control.GetFlags() & kQVObjectFlagSharedGroup) != 0;
}

bool Show(QVCard& card, QVObject& control)
{
    QVCardObjectRef* reference = new (std::nothrow) QVCardObjectRef(&card, control.GetId());
    if (reference == nullptr) return false;
    reference->SetControl(&control);
    reference->AppendTo(card.ReferencesRing());
    return true;
}

// The copies of the source's controls, each owned by the stack.
bool CopyControls(QVCard& copy, QVCard& source, QVStack& stack, QVCard::SharedCopies* shared)
{
    bool same_stack = QVStackOf(source) == &stack;
    return QVRingForEach<QVCardObjectRef>(source.References(), [&](QVCardObjectRef& reference) {
        QVObject* control = reference.GetControl();
        if (control == nullptr) return true;
        // Within one stack a shared group is not cloned: the new card refers to the same object,
        // so both cards show one group.
        if (same_stack && IsSharedGroup(*control)) return Show(copy, *control);
        // Towards another stack, the first card to bring a shared group clones it and records the
        // pair; a later call with the same list finds the pair and shows that clone.
        if (shared != nullptr && IsSharedGroup(*control))
            for (const auto& [original, made] : *shared)
                if (original == control) return Show(copy, *made);
        QVControl* clone = QVControlOf(control) != nullptr ? QVControlOf(control)->Clone() : nullptr;
        // A control that yields no clone is left out and the walk goes on; only a failed Show ends
        // it.
        if (clone == nullptr) return true;
        if (shared != nullptr && IsSharedGroup(*control)) shared->emplace_back(control, clone);
        // Ids must be filled in before Show, because the reference it makes is built from the
        // control's id at that moment.
        QVControlAssignMissingIds(*clone, stack);
        clone->SetParent(&stack);
        stack.AddControl(clone);
        return Show(copy, *clone);
    });
}

} // namespace

QVCard* QVCard::CloneFromTemplate(QVStack& stack, CopyContent content, SharedCopies* shared) const
{
    auto* copy = new (std::nothrow) QVCard(*this);
    if (copy == nullptr) return nullptr;
    // The copy constructor carries the references over: they are made anew.
    while (copy->m_references != nullptr)
        delete copy->m_references->RemoveFrom(copy->m_references);
    copy->SetParent(&stack);
    bool made = true;
    if (content == CopyContent::Controls) {
        made = CopyControls(*copy, const_cast<QVCard&>(*this), stack, shared);
    } else if (QVCard* current = stack.GetCurrentCard()) {
        made = QVRingForEach<QVCardObjectRef>(current->References(), [&](QVCardObjectRef& reference) {
            QVObject* control = reference.GetControl();
            return control == nullptr || !IsBackgroundGroup(*control) || Show(*copy, *control);
        });
    }
    if (!made) {
        delete copy;
        return nullptr;
    }
    // The id is drawn after the last step that can fail, so an abandoned copy uses up no card id.
    copy->SetIdValue(stack.NewObjectId());
    QVRectangle area = stack.GetRect();
    copy->SetRectValue(QVRectangle { 0, 0, area.width, area.height });
    return copy;
}
