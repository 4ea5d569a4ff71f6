// The object commands' work over the object tree: new objects from the
// templates, clones, groups made and taken apart, shared groups placed,
// objects deleted and deletions undone.

#include "QVObjectCommands.h"

#include "QVObjectCommandsInternal.h"

#include "QVCard.h"
#include "QVCardObjectRef.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVStack.h"
#include "QVUndoList.h"

#include "QVWidget.h"

#include "QVSelectionList.h"

#include "QVExecContext.h"
#include "QVScriptErrorNumbers.h"

#include "QVGlobals.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

#include <new>
#include <vector>

namespace {

// The object type word "background": a group, as "group" is.
constexpr uint32_t kTypeBackground = 45;

// The groups "ungroup" took apart, newest first: the next "group" takes
// one back, so grouping again restores the same group.
std::vector<QVGroup*>& UngroupedGroups()
{
    static std::vector<QVGroup*> s_groups;
    return s_groups;
}

QVStack* DefaultStack()
{
    QVObject* stack = g_defaultStack.GetObject();
    return stack != nullptr && stack->GetType() == kQVObjectTypeStack ? static_cast<QVStack*>(stack)
                                                                      : nullptr;
}

bool IsControlType(uint32_t type)
{
    return type >= kQVObjectTypeGroup && type <= kQVObjectTypeField;
}

QVGroup* AsGroup(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeGroup ? static_cast<QVGroup*>(object)
                                                                        : nullptr;
}

QVCard* AsCard(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeCard ? static_cast<QVCard*>(object)
                                                                       : nullptr;
}

const char* ClassNameOf(uint32_t type)
{
    switch (type) {
    case kQVObjectTypeButton:
    case kQVChunkTypeMenu: return "button";
    case kQVObjectTypeScrollbar: return "scrollbar";
    case kQVObjectTypePlayer: return "player";
    case kQVObjectTypeImage: return "image";
    case kQVObjectTypeGraphic: return "graphic";
    case kQVObjectTypeEps: return "EPS";
    case kQVObjectTypeWidget: return "widget";
    case kQVObjectTypeField: return "field";
    default: return "control";
    }
}

// Error 1000 with the class as its hint: objects of classes not built yet
// are never made, so that a script does not go on with an object missing.
void ThrowMissingClass(QVExecContext& context, uint32_t type)
{
    QVStringRef hint = nullptr;
    if (!QVStringCreateWithCString(ClassNameOf(type), &hint)) {
        context.ThrowOutOfMemory();
        return;
    }
    context.Throw(kQVScriptErrorNotImplemented, hint);
    QVValueRelease(hint);
}

// A control kept as its unread record, or a group holding one: moving,
// copying or dropping it would lose the records saved after it, so the
// commands leave it alone until its class is built.
bool HoldsKeptRecord(QVControl& control)
{
    if (control.IsKeptRecord()) return true;
    if (control.GetType() != kQVObjectTypeGroup) return false;
    return !QVRingForEach<QVControl>(static_cast<QVGroup&>(control).ChildrenRing(),
        [](QVControl& child) { return !HoldsKeptRecord(child); });
}

// Error 1000 naming the class of the kept record the control is or holds.
bool RefuseKeptRecord(QVExecContext& context, QVObject* object)
{
    QVControl* control = QVControlOf(object);
    if (control == nullptr || !HoldsKeptRecord(*control)) return false;
    ThrowMissingClass(context, control->IsKeptRecord() ? control->GetType() : kQVObjectTypeNone);
    return true;
}

// The card a top-level control is shown on, seen through the part, or null
// when the control lies in a group or on no card.
QVCard* CardShowing(QVControl& control, uint32_t part)
{
    if (AsGroup(control.GetParent()) != nullptr) return nullptr;
    QVCard* card = AsCard(control.GetCard(part));
    if (card != nullptr && card->FindReference(&control) != nullptr) return card;
    // The part names no card of the control: the one card that shows it.
    QVStack* stack = QVStackOf(control);
    QVCard* found = nullptr;
    if (stack != nullptr)
        QVRingForEach<QVCard>(stack->CardsRing(), [&](QVCard& each) {
            if (each.FindReference(&control) != nullptr) found = &each;
            return found == nullptr;
        });
    return found;
}

// Takes a top-level control off every card and out of its stack's controls,
// without messages: the control stays whole, to be given to a group.
void DetachFromCards(QVControl& control, QVStack& stack)
{
    QVRingForEach<QVCard>(stack.CardsRing(), [&](QVCard& card) {
        if (card.FindReference(&control) != nullptr) card.RemoveObject(&control);
        return true;
    });
    if (control.IsOpen()) control.Close();
    stack.RemoveControl(&control);
}

void Dispose(QVObject& object)
{
    if (object.GetDeletedObjectPool() != nullptr)
        object.ScheduleDeletion();
    else
        delete &object;
}

// The template of a control class that "create" and "clone" can make, null
// for the classes not built yet.
QVControl* BuiltTemplate(uint32_t type)
{
    switch (type) {
    case kQVObjectTypeButton:
        return QVControlOf(g_templates.button);
    case kQVObjectTypeGraphic:
        return QVControlOf(g_templates.graphic);
    case kQVObjectTypeEps:
        return QVControlOf(g_templates.eps);
    case kQVObjectTypeScrollbar:
        return QVControlOf(g_templates.scrollbar);
    case kQVObjectTypeField:
        return QVControlOf(g_templates.field);
    case kQVObjectTypeImage:
        return QVControlOf(g_templates.image);
    case kQVObjectTypeWidget:
        return QVControlOf(g_templates.widget);
    case kQVObjectTypePlayer:
        return QVControlOf(g_templates.player);
    default:
        return nullptr;
    }
}

// A copy of the group template; without one, a group with its defaults.
QVGroup* NewGroup()
{
    if (auto* group_template = AsGroup(g_templates.group))
        return static_cast<QVGroup*>(group_template->Clone());
    auto* group = new (std::nothrow) QVGroup;
    if (group != nullptr) QVGroupSetTemplateDefaults(*group);
    return group;
}

// The group "group" fills: the newest ungrouped one, else a copy of the
// group template.
QVGroup* TakeGroup()
{
    std::vector<QVGroup*>& kept = UngroupedGroups();
    if (!kept.empty()) {
        QVGroup* group = kept.front();
        kept.erase(kept.begin());
        return group;
    }
    return NewGroup();
}

// Deletes one object; false when it refused.
bool DeleteOne(QVObjectAndPart target)
{
    QVObject& object = *target.object;
    if (QVControl* control = QVControlOf(&object); control != nullptr && IsControlType(object.GetType())) {
        uint16_t layer = control->GetLayerOnCard(target.part);
        QVObject* owner = AsGroup(control->GetParent());
        if (owner == nullptr) owner = CardShowing(*control, target.part);
        if (!control->DeleteFromOwner()) return false;
        QVUndoListPushDeletion(*control, owner, layer);
        return true;
    }
    return object.Delete();
}

} // namespace

// The name the statement gave, set through the object's own setter.
void QVObjectCommandName(QVExecContext& context, QVObject& object, QVStringRef name)
{
    if (name == nullptr) return;
    QVNameRef as_name = nullptr;
    if (!QVNameCreate(name, &as_name)) {
        context.ThrowOutOfMemory();
        return;
    }
    object.SetName(context, 0, as_name);
    QVValueRelease(as_name);
}

// "it" gets the object's long id.
void QVObjectCommandPutLongId(QVExecContext& context, QVObject& object, uint32_t part)
{
    QVStringRef long_id = nullptr;
    if (!object.GetNameProperty(kQVNameFormLongId, part, long_id)) {
        context.ThrowOutOfMemory();
        return;
    }
    context.SetItToValue(long_id);
    QVValueRelease(long_id);
}

namespace {

// Binds a new widget to its kind before it is placed.
struct WidgetKind {
    QVNameRef kind;
    QVValueRef state;
};

void CreateControl(QVExecContext& context, QVStringRef name, uint32_t type, QVObject* container,
    QVAttachVisibility visibility, const WidgetKind* widget);

} // namespace

void QVInterfaceCreateControl(QVExecContext& context, QVStringRef name, uint32_t type,
    QVObject* container, QVAttachVisibility visibility)
{
    CreateControl(context, name, type, container, visibility, nullptr);
}

void QVInterfaceCreateWidget(QVExecContext& context, QVStringRef name, QVNameRef kind,
    QVValueRef state, QVObject* container, QVAttachVisibility visibility)
{
    const WidgetKind widget { kind, state };
    CreateControl(context, name, kQVObjectTypeWidget, container, visibility, &widget);
}

namespace {

void CreateControl(QVExecContext& context, QVStringRef name, uint32_t type, QVObject* container,
    QVAttachVisibility visibility, const WidgetKind* widget)
{
    QVStack* stack = container != nullptr ? QVStackOf(*container) : DefaultStack();
    if (stack == nullptr) {
        context.Throw(kQVExecErrorCreateContainer);
        return;
    }
    if (stack->IsCantModify()) {
        context.Throw(kQVExecErrorCreateCantModify);
        return;
    }
    const bool is_group = type == kQVObjectTypeGroup || type == kTypeBackground;
    QVControl* original = is_group ? nullptr : BuiltTemplate(type);
    if (!is_group && original == nullptr) {
        ThrowMissingClass(context, type);
        return;
    }
    QVObject* owner = container != nullptr ? container : stack->EnsureCard();
    QVControl* control = is_group ? NewGroup() : original->Clone();
    if (control == nullptr || owner == nullptr) {
        delete control;
        context.ThrowOutOfMemory();
        return;
    }
    if (widget != nullptr && control->GetType() == kQVObjectTypeWidget)
        static_cast<QVWidget*>(control)->Bind(widget->kind, widget->state);
    QVObjectHandle made(control);
    if (!control->AttachToOwner(*owner, QVPlacement::Center, visibility)) {
        delete control;
        context.ThrowOutOfMemory();
        return;
    }
    // A "new<type>" handler may have deleted it again.
    if (made.GetObject() == nullptr) return;
    QVObjectCommandName(context, *control, name);
    // A new control that shows under the mouse is the one the mouse is now
    // over.
    if (made.IsValid() && control->IsShown()) control->RecheckMouseOver();
    if (made.GetObject() == nullptr) return;
    QVObjectCommandPutLongId(context, *control, 0);
}

} // namespace

void QVInterfaceCreateCard(QVExecContext& context, QVStringRef name, QVObject* stack_object)
{
    QVStack* stack = stack_object != nullptr ? QVStackOf(*stack_object) : DefaultStack();
    if (stack == nullptr) {
        context.Throw(kQVExecErrorCreateContainer);
        return;
    }
    if (stack->IsCantModify()) {
        context.Throw(kQVExecErrorCreateCantModify);
        return;
    }
    if (stack->IsEditingGroup()) stack->StopEditingGroup();
    auto* card_template = AsCard(g_templates.card);
    QVCard blank;
    QVCard* card = (card_template != nullptr ? *card_template : blank)
                       .CloneFromTemplate(*stack, QVCard::CopyContent::Backgrounds);
    if (card == nullptr) {
        context.ThrowOutOfMemory();
        return;
    }
    QVObjectHandle made(card);
    stack->AddCard(card);
    if (made.GetObject() == nullptr) return;
    QVObjectCommandName(context, *card, name);
    QVObjectCommandPutLongId(context, *card, 0);
}

void QVInterfaceClone(
    QVExecContext& context, QVObjectAndPart target, QVStringRef name, QVAttachVisibility visibility)
{
    QVObject& object = *target.object;
    QVStack* default_stack = DefaultStack();
    if (object.GetType() == kQVObjectTypeStack) {
        QVObjectCommandCloneStack(context, static_cast<QVStack&>(object), name, visibility);
        return;
    }
    if (QVCard* card = AsCard(&object)) {
        QVStack* source_stack = QVStackOf(*card);
        if (default_stack == nullptr || default_stack->IsCantModify()) {
            context.Throw(kQVExecErrorCloneCantModify);
            return;
        }
        // A card goes between stacks only when neither keeps its scripts
        // protected.
        if (source_stack != nullptr && source_stack != default_stack
            && (!source_stack->IsScriptAccessible() || !default_stack->IsScriptAccessible())) {
            context.Throw(kQVExecErrorCantClone);
            return;
        }
        if (source_stack != nullptr && source_stack->IsEditingGroup()) source_stack->StopEditingGroup();
        QVCard* copy = card->CloneFromTemplate(*default_stack, QVCard::CopyContent::Controls);
        if (copy == nullptr) {
            context.ThrowOutOfMemory();
            return;
        }
        QVObjectHandle made(copy);
        default_stack->AddCard(copy);
        if (made.GetObject() == nullptr) return;
        QVObjectCommandName(context, *copy, name);
        QVObjectCommandPutLongId(context, *copy, 0);
        return;
    }
    QVControl* control = QVControlOf(&object);
    if (control == nullptr || !IsControlType(object.GetType())) {
        context.Throw(kQVExecErrorCantClone);
        return;
    }
    if (RefuseKeptRecord(context, control)) return;
    QVStack* stack = QVStackOf(*control);
    if (stack == nullptr || stack->IsCantModify()) {
        context.Throw(kQVExecErrorCloneCantModify);
        return;
    }
    if (QVGroup* group = AsGroup(control); group != nullptr && stack->GetEditedGroup() == group) {
        context.Throw(kQVExecErrorCantClone);
        return;
    }
    if (object.GetType() != kQVObjectTypeGroup && BuiltTemplate(object.GetType()) == nullptr) {
        ThrowMissingClass(context, object.GetType());
        return;
    }
    QVObject* owner = AsGroup(control->GetParent());
    if (owner == nullptr) owner = CardShowing(*control, target.part);
    if (owner == nullptr) owner = stack;
    QVControl* copy = control->Clone();
    if (copy == nullptr) {
        context.ThrowOutOfMemory();
        return;
    }
    QVObjectHandle made(copy);
    if (!copy->AttachToOwner(*owner, QVPlacement::Cascade, visibility)) {
        delete copy;
        context.ThrowOutOfMemory();
        return;
    }
    if (made.GetObject() == nullptr) return;
    QVObjectCommandName(context, *copy, name);
    QVObjectCommandPutLongId(context, *copy, 0);
}

void QVInterfaceGroupObjects(QVExecContext& context, const QVObjectAndPart* objects, uint32_t count)
{
    // 1. every check before the first change.
    QVCard* card = nullptr;
    std::vector<QVControl*> controls;
    for (uint32_t index = 0; index < count; index++) {
        QVControl* control = QVControlOf(objects[index].object);
        if (RefuseKeptRecord(context, control)) return;
        QVCard* shown = control != nullptr ? CardShowing(*control, objects[index].part) : nullptr;
        if (shown == nullptr) {
            context.Throw(kQVExecErrorGroupNotOnCard);
            return;
        }
        if ((control->GetFlags() & kQVObjectFlagSharedGroup) != 0
            && control->GetType() == kQVObjectTypeGroup) {
            context.Throw(kQVExecErrorGroupShared);
            return;
        }
        if (card != nullptr && shown != card) {
            context.Throw(kQVExecErrorGroupTwoCards);
            return;
        }
        card = shown;
        bool listed = false;
        for (QVControl* seen : controls)
            listed = listed || seen == control;
        if (!listed) controls.push_back(control);
    }
    QVStack* stack = card != nullptr ? QVStackOf(*card) : nullptr;
    if (stack == nullptr) return;
    QVGroup* group = TakeGroup();
    if (group == nullptr) {
        context.ThrowOutOfMemory();
        return;
    }
    // A group kept from another stack takes an id of this one.
    if (QVStackOf(*group) != stack) group->SetIdValue(0);

    // 2. the controls leave the card, in the order given, for the group.
    for (QVControl* control : controls) {
        DetachFromCards(*control, *stack);
        control->SetParent(group);
        control->AppendTo(group->ChildrenRing());
    }
    // 3. the group goes onto the card.
    QVObjectHandle made(group);
    if (!group->AttachToOwner(*card, QVPlacement::Keep, QVAttachVisibility::Keep)) {
        context.ThrowOutOfMemory();
        Dispose(*group);
        return;
    }
    if (made.GetObject() == nullptr) return;
    group->ComputeChildBounds();
    QVObjectCommandPutLongId(context, *group, card->GetId());
}

void QVInterfaceUngroup(QVExecContext& context, QVObjectAndPart target)
{
    QVGroup* group = AsGroup(target.object);
    if (group == nullptr) {
        context.Throw(kQVExecErrorUngroupNotGroup);
        return;
    }
    if (RefuseKeptRecord(context, group)) return;
    QVStack* stack = QVStackOf(*group);
    QVCard* card = CardShowing(*group, target.part);
    if (stack == nullptr || card == nullptr) {
        context.Throw(kQVExecErrorUngroupNotGroup);
        return;
    }
    std::vector<QVGroup*>& kept = UngroupedGroups();
    try {
        kept.reserve(kept.size() + 1);
    } catch (const std::bad_alloc&) {
        context.ThrowOutOfMemory();
        return;
    }
    uint16_t layer = group->GetLayerOnCard(card->GetId());
    // The group's children take the selection's place.
    if (g_selectionList != nullptr) g_selectionList->Clear(true);
    DetachFromCards(*group, *stack);
    // The children go onto the card where the group was, bottom first.
    while (QVListNode* first = group->ChildrenRing()) {
        auto* child = static_cast<QVControl*>(first->RemoveFrom(group->ChildrenRing()));
        if (child->IsOpen()) child->Close();
        child->SetParent(stack);
        stack->AddControl(child);
        if (stack->FindControlById(kQVObjectTypeAnyControl, child->GetId()) != child) {
            fprintf(stderr, "ERROR: found duplicate id %d\n", int32_t(child->GetId()));
            child->SetIdValue(stack->NewObjectId());
        }
        if (card->AddObject(child) == nullptr) continue;
        if (layer != 0 && card->IsOpen()) card->InsertObjectAtLayer(child, layer++);
        if (g_selectionList != nullptr) g_selectionList->Add(child, true);
    }
    group->SetParent(stack);
    kept.insert(kept.begin(), group);
}

void QVInterfacePlaceGroup(QVExecContext& context, QVObject* group_object, QVObject* card_object)
{
    QVGroup* group = AsGroup(group_object);
    QVCard* card = AsCard(card_object);
    if (group == nullptr || AsGroup(group->GetParent()) != nullptr) {
        context.Throw(kQVExecErrorPlaceNotGroup);
        return;
    }
    if (card == nullptr || QVStackOf(*card) != QVStackOf(*group) || card->FindReference(group) != nullptr) {
        context.Throw(kQVExecErrorPlaceOnCard);
        return;
    }
    if ((group->GetFlags() & kQVObjectFlagSharedGroup) == 0)
        group->SetFlagOff(kQVGroupFlagNoBackgroundBehavior);
    group->SetFlagOn(kQVObjectFlagSharedGroup);
    if (card->AddObject(group) == nullptr) context.ThrowOutOfMemory();
}

void QVInterfaceDeleteObjects(QVExecContext& context, const QVObjectAndPart* objects, uint32_t count)
{
    // Every object is asked first, so that a refusal deletes nothing.
    for (uint32_t index = 0; index < count; index++)
        if (RefuseKeptRecord(context, objects[index].object)) return;
    for (uint32_t index = 0; index < count; index++)
        if (!objects[index].object->CheckDeletable()) {
            context.Throw(kQVExecErrorDeleteRefused);
            return;
        }
    std::vector<QVObjectHandle> targets;
    for (uint32_t index = 0; index < count; index++)
        targets.emplace_back(objects[index].object);
    // The undo list holds this deletion's controls alone.
    QVUndoListClear();
    for (uint32_t index = 0; index < count; index++) {
        // A handler of an earlier deletion may have deleted this one.
        if (targets[index].GetObject() == nullptr) continue;
        if (!DeleteOne(objects[index])) {
            context.Throw(kQVExecErrorDeleteRefused);
            return;
        }
    }
}

void QVInterfaceUndo(QVExecContext&)
{
    QVUndoListUndo();
}

void QVObjectCommandsFinalize()
{
    QVUndoListClear();
    std::vector<QVGroup*> kept;
    kept.swap(UngroupedGroups());
    for (QVGroup* group : kept)
        delete group;
}

uint32_t QVObjectCommandsUngroupedCount()
{
    return uint32_t(UngroupedGroups().size());
}
