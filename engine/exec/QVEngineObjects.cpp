// "the target" and "target", and the engine's objects that chunk expressions
// start from: each is read from the engine state that records it (the
// current target, the mouse and click stacks, the open stacks' top stack,
// the cards' key and mouse focus, the drag source and destination).

#include "QVEngineObjects.h"

#include <iterator>

#include "QVCard.h"
#include "QVChunk.h"
#include "QVControl.h"
#include "QVErrorNumbers.h"
#include "QVFunctionIds.h"
#include "QVObjectRefSteps.h"
#include "QVSelectionList.h"
#include "QVStack.h"
#include "QVStackList.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

namespace {

// The property id of an object's "text".
constexpr uint32_t kTextProperty = 571;

bool Fail(QVExecContext& context)
{
    context.Throw(kQVExecErrorObjectNotFound);
    return false;
}

bool Found(QVObjectRef& r_ref, QVObject* object, QVExecContext& context)
{
    if (object == nullptr) return Fail(context);
    r_ref = { object, 0 };
    return true;
}

QVCard* CurrentCardOf(QVObject* object)
{
    auto* stack = object != nullptr && object->GetType() == kQVObjectTypeStack
        ? static_cast<QVStack*>(object)
        : nullptr;
    return stack != nullptr ? stack->GetCurrentCard() : nullptr;
}

// The control under the mouse: the mouse focus of the mouse stack's current
// card, else the control the mouse entered last when that card shows it.
QVObject* MouseControl()
{
    QVCard* card = CurrentCardOf(g_mouseStack.GetObject());
    if (card == nullptr) return nullptr;
    QVObject* focus = card->GetMouseFocusObject();
    if (focus != nullptr) return focus;
    QVObject* last = g_mouseObject.GetObject();
    return last != nullptr && last->GetCard(0) == card ? last : nullptr;
}

// The key-focused control of the default stack's current card, else the
// card itself.
QVObject* FocusedObject()
{
    QVCard* card = CurrentCardOf(g_defaultStack.GetObject());
    if (card == nullptr) return nullptr;
    QVObject* focus = card->GetKeyFocusObject();
    return focus != nullptr ? focus : card;
}

// The template object a template word names, in the order of the words'
// function ids ("templatebutton" to "templatestack"); none when its class
// has no template.
QVObject* TemplateObject(uint32_t source)
{
    QVObject* const templates[] = { g_templates.button, g_templates.card, g_templates.field,
        g_templates.group, g_templates.image, g_templates.graphic, g_templates.eps,
        g_templates.scrollbar, g_templates.audio_clip, g_templates.video_clip,
        g_templates.player, g_templates.stack };
    static_assert(std::size(templates)
        == kQVChunkSourceTemplateStack - kQVChunkSourceTemplateButton + 1);
    return templates[source - kQVChunkSourceTemplateButton];
}

} // namespace

void QVEngineGetTargetName(QVExecContext& context, QVStringRef& r_text)
{
    QVObject* target = g_currentTarget.GetObject();
    if (target == nullptr) {
        r_text = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return;
    }
    if (!target->GetNameProperty(kQVNameFormName, 0, r_text)) context.ThrowOutOfMemory();
}

void QVEngineGetTargetContents(QVExecContext& context, QVStringRef& r_text)
{
    QVObject* target = g_currentTarget.GetObject();
    if (target != nullptr && target->GetType() == kQVObjectTypeField) {
        QVExecValue text = QVExecValueMakeNone();
        if (target->GetProp(context, 0, kTextProperty, nullptr, false, text)) {
            QVExecValue converted = QVExecValueMakeNone();
            if (!context.ConvertExecValue(text, kQVExecValueTypeString, converted)) {
                context.ThrowOutOfMemory();
                return;
            }
            r_text = static_cast<QVStringRef>(converted.valueRef);
            return;
        }
        QVExecValueRelease(text);
        if (context.HasError()) return;
    }
    QVEngineGetTargetName(context, r_text);
}

bool QVObjectRefEngineObject(QVExecContext& context, uint32_t source, QVObjectRef& r_ref)
{
    switch (source) {
    case kQVChunkSourceMenuObject: return Found(r_ref, g_menuObject.GetObject(), context);
    case kQVChunkSourceTopStack: return Found(r_ref, QVOpenStacks().GetTopStack(), context);
    case kQVChunkSourceClickStack: return Found(r_ref, g_clickStack.GetObject(), context);
    case kQVChunkSourceMouseStack: return Found(r_ref, g_mouseStack.GetObject(), context);
    case kQVChunkSourceSelectedObject:
        return Found(r_ref, g_selectionList != nullptr ? g_selectionList->GetFirst() : nullptr,
            context);
    default:
        if (source >= kQVChunkSourceTemplateButton && source <= kQVChunkSourceTemplateStack)
            return Found(r_ref, TemplateObject(source), context);
        return Fail(context);
    }
}

bool QVObjectRefFunctionObject(QVExecContext& context, uint32_t function, QVObjectRef& r_ref)
{
    switch (function) {
    case kQVFunctionFocusedObject: return Found(r_ref, FocusedObject(), context);
    case kQVFunctionDragDestination: return Found(r_ref, g_dropTarget.GetObject(), context);
    case kQVFunctionDragSource: return Found(r_ref, g_dragSource.GetObject(), context);
    case kQVFunctionMouseControl:
    case kQVFunctionMouseChunk:
    case kQVFunctionMouseCharChunk:
    case kQVFunctionMouseLine:
    case kQVFunctionMouseText:
        return Found(r_ref, MouseControl(), context);
    default:
        // FIXME: the click, found, drop and selected fields and the selected
        // image come with the fields' and images' selection.
        return Fail(context);
    }
}
