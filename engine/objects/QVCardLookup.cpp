// The controls a card shows as scripts count and find them: the rule that
// decides whether a control is a card or a background control (with the
// stack's hcAddressing default), and counting and finding by number, id
// and name among the card's references, bottom layer first.

#include "QVCard.h"

#include "QVCardObjectRef.h"
#include "QVGroup.h"
#include "QVNumberForms.h"
#include "QVObjectRing.h"
#include "QVStack.h"

#include "QVName.h"

namespace {

// Every count and search here is one walk over the card's reference ring that differs only in its
// visitor. The walk settles the addressing mode once, passes over references with no control and
// controls outside the mode or type, and hands on the rest until the visitor returns false.
// Several matches therefore resolve to the lowest layer. Group flags and the control's type decide
// which side a control belongs to.
bool IsGroup(const QVObject& control)
{
    return control.GetType() == kQVObjectTypeGroup;
}

bool HasBackgroundBehavior(const QVObject& control)
{
    return (control.GetFlags() & kQVGroupFlagNoBackgroundBehavior) == 0;
}

bool MatchesType(const QVObject& control, uint32_t type)
{
    if (type == kQVObjectTypeAnyControl) return control.GetType() > kQVObjectTypeCard;
    return control.GetType() == type;
}

} // namespace

// An explicit mode is kept, and so is none for any-control and menu requests. Otherwise a stack
// with hcAddressing turns none into background for fields and card for other types.
uint32_t QVCard::EffectiveAddressing(uint32_t type, uint32_t mode) const
{
    if (mode != kQVAddressingNone || type == kQVObjectTypeAnyControl || type == kQVChunkTypeMenu)
        return mode;
    QVStack* stack = QVStackOf(*this);
    if (stack == nullptr || !stack->IsHCAddressing()) return mode;
    return type == kQVObjectTypeField ? kQVAddressingBackground : kQVAddressingCard;
}

// The same flag bit reads in opposite ways: set on a group it denies background behavior, set on
// another control it marks a background control. A button with the bit set is thus left out under
// card addressing.
bool QVCard::TakesPart(const QVObject& control, uint32_t type, uint32_t mode)
{
    if (mode == kQVAddressingNone) return true;
    if (type == kQVObjectTypeGroup && IsGroup(control)) return true;
    // A background holds background controls; a control placed on the card
    // alone is a card control.
    bool background = IsGroup(control) ? HasBackgroundBehavior(control)
                                       : (control.GetFlags() & kQVGroupFlagNoBackgroundBehavior) != 0;
    return mode == kQVAddressingBackground ? background : !background;
}

template <typename Function>
void QVCard::ForEachCandidate(uint32_t type, uint32_t mode, Function visit)
{
    uint32_t addressing = EffectiveAddressing(type, mode);
    QVRingForEach<QVCardObjectRef>(m_references, [&](QVCardObjectRef& reference) {
        QVObject* control = reference.GetControl();
        if (control == nullptr || !TakesPart(*control, type, addressing)) return true;
        if (!MatchesType(*control, type)) return true;
        return visit(*control);
    });
    // A closed card keeps no bindings, so those the walk made are given up here, after the visitor
    // has finished.
    if (!IsOpen()) UnbindReferences();
}

// The count includes stop itself, so it is stop's number when reached is true; otherwise it is the
// total.
uint32_t QVCard::CountObjects(uint32_t type, uint32_t mode, const QVObject* stop, bool* r_reached)
{
    uint32_t count = 0;
    bool reached = false;
    ForEachCandidate(type, mode, [&](QVObject& control) {
        count += 1;
        reached = &control == stop;
        return !reached;
    });
    if (r_reached != nullptr) *r_reached = reached;
    return count;
}

QVObject* QVCard::FindObjectByNumber(int32_t number, uint32_t type, uint32_t mode)
{
    if (number <= 0 || type <= kQVObjectTypeCard) return nullptr;
    QVObject* found = nullptr;
    int32_t remaining = number;
    ForEachCandidate(type, mode, [&](QVObject& control) {
        if (--remaining == 0) found = &control;
        return found == nullptr;
    });
    return found;
}

QVObject* QVCard::FindObjectById(uint32_t id, uint32_t type, uint32_t mode)
{
    QVObject* found = nullptr;
    ForEachCandidate(type, mode, [&](QVObject& control) {
        // Either id matches, so an alternate id on a lower layer wins over a real id above it.
        if (control.GetId() == id || control.GetAltId() == id) found = &control;
        return found == nullptr;
    });
    return found;
}

QVObject* QVCard::FindObjectByName(QVNameRef name, uint32_t type, uint32_t mode)
{
    QVObject* found = nullptr;
    ForEachCandidate(type, mode, [&](QVObject& control) {
        if (QVUtilMatchObjectName(name, control.GetType(), control.GetName())) found = &control;
        return found == nullptr;
    });
    return found;
}

bool QVCard::MatchesFilter(uint32_t group_id, bool marked_only) const
{
    if (marked_only && (m_flags & kQVCardFlagMarked) == 0) return false;
    return group_id == 0 || HoldsControl(group_id);
}
