// The stack forms of the object commands: "create stack", "create script
// only stack" and "clone" of a stack. New stacks join the dispatcher's
// stacks through the runtime's services.

#include "QVObjectCommands.h"

#include "QVObjectCommandsInternal.h"

#include "QVCard.h"
#include "QVGroup.h"
#include "QVModeHooks.h"
#include "QVObjectRing.h"
#include "QVStack.h"

#include "QVExecContext.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVPredefinedNames.h"

#include "QVString.h"
#include "QVValue.h"

namespace {

QVGroup* AsGroup(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeGroup ? static_cast<QVGroup*>(object)
                                                                        : nullptr;
}

} // namespace

void QVInterfaceCreateStack(QVExecContext& context, QVStringRef name, QVObject* main_or_group,
    QVAttachVisibility visibility)
{
    auto append = QVRuntimeServicesGet().append_stack;
    QVStack* main_stack = main_or_group != nullptr && main_or_group->GetType() == kQVObjectTypeStack
        ? static_cast<QVStack*>(main_or_group)
        : nullptr;
    QVGroup* background = AsGroup(main_or_group);
    QVStack* stack = nullptr;
    if (!QVModeCreateStack(stack)) {
        context.ThrowOutOfMemory();
        return;
    }
    // The template's settings, then a first card.
    if (auto* stack_template = static_cast<QVStack*>(g_templates.stack)) {
        stack->SetRectValue(stack_template->GetRect());
        stack->SetFlagsValue(stack_template->GetFlags());
    }
    if (visibility == QVAttachVisibility::Hidden) stack->SetFlagOff(kQVObjectFlagVisible);
    if (main_stack != nullptr) {
        main_stack->AppendSubstack(stack);
        main_stack->BeginSubstackOpenCount(false);
    } else if (append != nullptr) {
        append(*stack);
    } else {
        stack->SetParent(g_dispatcher);
    }
    if (stack->EnsureCard() == nullptr) {
        stack->DeleteStack();
        context.ThrowOutOfMemory();
        return;
    }
    QVObjectHandle made(stack);
    QVObjectHandle saved_default = g_defaultStack;
    g_defaultStack = QVObjectHandle(stack);
    stack->Message(kQVNameNewStack, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
    if (made.GetObject() != nullptr) stack->Open();
    // With a background group, the new stack takes the size of the group's
    // stack and a copy of the group.
    if (made.GetObject() != nullptr && background != nullptr) {
        if (QVStack* source = QVStackOf(*background)) stack->SetRectValue(source->GetRect());
        if (QVControl* copy = background->Clone()) {
            if (!copy->AttachToOwner(*stack, QVPlacement::Keep, QVAttachVisibility::Keep)) delete copy;
        }
    }
    g_defaultStack = saved_default;
    if (made.GetObject() == nullptr) return;
    QVObjectCommandName(context, *stack, name);
    QVObjectCommandPutLongId(context, *stack, 0);
}

void QVInterfaceCreateScriptOnlyStack(QVExecContext& context, QVStringRef name)
{
    QVStack* stack = nullptr;
    if (!QVModeCreateStack(stack)) {
        context.ThrowOutOfMemory();
        return;
    }
    auto append = QVRuntimeServicesGet().append_stack;
    if (append != nullptr)
        append(*stack);
    else
        stack->SetParent(g_dispatcher);
    QVObjectHandle made(stack);
    stack->Message(kQVNameNewStack, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
    if (made.GetObject() == nullptr) return;
    stack->SetFlagOff(kQVObjectFlagVisible);
    stack->InitScriptOnly(kQVEmptyString);
    QVObjectCommandName(context, *stack, name);
    stack->Open();
    if (made.GetObject() == nullptr) return;
    QVObjectCommandPutLongId(context, *stack, 0);
}

// A new main stack like the source: its rectangle, flags and script, and a
// copy of every card with its controls. It is the default stack while it
// opens; "it" gets its long id.
void QVObjectCommandCloneStack(
    QVExecContext& context, QVStack& source, QVStringRef name, QVAttachVisibility visibility)
{
    auto append = QVRuntimeServicesGet().append_stack;
    QVStack* stack = nullptr;
    if (append == nullptr || !QVModeCloneStack(source, stack)) {
        context.ThrowOutOfMemory();
        return;
    }
    // The clone opens over the default stack, a little down and right; a
    // copy of the stack template placed somewhere keeps that place.
    QVRectangle from = source.GetRect();
    bool placed_template = &source == g_templates.stack && (from.x != 0 || from.y != 0);
    QVObject* over = g_defaultStack.GetObject();
    if (!placed_template) stack->PlaceAsClone(over != nullptr ? over->GetRect() : from);
    if (visibility == QVAttachVisibility::Hidden) stack->SetFlagOff(kQVObjectFlagVisible);
    append(*stack);
    QVCard::SharedCopies shared;
    bool copied = QVRingForEach<QVCard>(source.CardsRing(), [&](QVCard& card) {
        QVCard* copy = card.CloneFromTemplate(*stack, QVCard::CopyContent::Controls, &shared);
        if (copy == nullptr) return false;
        stack->AppendCard(copy);
        return true;
    });
    if (!copied || stack->EnsureCard() == nullptr) {
        stack->DeleteStack();
        context.ThrowOutOfMemory();
        return;
    }
    // The copy is named before it can meet a script.
    if (name != nullptr) {
        QVObjectCommandName(context, *stack, name);
    } else {
        QVStringRef short_name = nullptr;
        QVStringRef copy_name = nullptr;
        bool made = source.GetNameProperty(kQVNameFormShortName, 0, short_name)
            && QVStringFormat(&copy_name, "Copy of %@", short_name);
        if (short_name != nullptr) QVValueRelease(short_name);
        if (!made) {
            stack->DeleteStack();
            context.ThrowOutOfMemory();
            return;
        }
        QVObjectCommandName(context, *stack, copy_name);
        QVValueRelease(copy_name);
    }
    QVObjectHandle made(stack);
    stack->Message(kQVNameNewStack, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
    if (made.GetObject() == nullptr) return;
    QVObjectHandle saved_default = g_defaultStack;
    g_defaultStack = QVObjectHandle(stack);
    stack->Open();
    if (saved_default.GetObject() != nullptr) g_defaultStack = saved_default;
    if (made.GetObject() == nullptr) return;
    QVObjectCommandPutLongId(context, *stack, 0);
}
