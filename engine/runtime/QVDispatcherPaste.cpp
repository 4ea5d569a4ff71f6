// The dispatcher's paste, and the clipboard's object services over the
// pickles and the dispatcher.

#include "QVDispatcher.h"
#include "QVObjectPickle.h"

#include "QVToolChoice.h"

#include "QVField.h"
#include "QVSelectionList.h"

#include "QVImage.h"
#include "QVObjectPlacement.h"
#include "QVStack.h"

#include "QVAutoValue.h"
#include "QVClipboard.h"
#include "QVData.h"
#include "QVGlobals.h"
#include "QVListNode.h"

namespace {

bool PickleObjects(QVObject* const* objects, const uint32_t* parts, uint32_t count, QVDataRef& r_pickle)
{
    QVObjectPickle* context = QVObjectPickleBegin(QVPickleLegacy::With);
    if (context == nullptr) return false;
    for (uint32_t index = 0; index < count; index++) QVObjectPickleWrite(context, objects[index], parts[index]);
    QVObjectPickleEnd(context, r_pickle);
    return r_pickle != nullptr;
}

bool Paste(QVObject*& r_object, bool forced)
{
    QVDispatcher* dispatcher = QVDispatcherGet();
    r_object = nullptr;
    return dispatcher != nullptr && dispatcher->PasteClipboard(r_object, forced);
}

// The control with the key focus of the focused stack (or of the default
// stack while none has the focus).
QVObject* FocusedControl()
{
    QVObject* focused = g_focusObject.GetObject();
    if (focused == nullptr || focused->GetType() != kQVObjectTypeStack)
        focused = g_defaultStack.GetObject();
    auto* stack = focused != nullptr && focused->GetType() == kQVObjectTypeStack
        ? static_cast<QVStack*>(focused)
        : nullptr;
    return stack != nullptr ? stack->GetKeyFocusObject() : nullptr;
}

// A field with the key focus takes the clipboard's text, styled where the
// clipboard has it so, in place of its selection, and hears "textChanged".
bool PasteIntoFocusedField()
{
    auto* field = dynamic_cast<QVField*>(FocusedControl());
    if (field == nullptr || g_systemClipboard == nullptr || !field->TakesPastedText()) return false;
    QVListNode* ring = QVStyledTextCopyParagraphs(*g_systemClipboard, field);
    if (ring == nullptr) return false;
    QVObjectHandle held(field);
    if (!field->PasteParagraphs(ring, true)) return false;
    if (held.IsValid()) field->SendTextChanged();
    return true;
}

// An image with the key focus takes an image on the clipboard as a pasted
// selection.
bool PasteIntoFocusedImage(QVObject*& r_object)
{
    auto* image = dynamic_cast<QVImage*>(FocusedControl());
    if (image == nullptr || g_systemClipboard == nullptr) return false;
    QVAutoData data;
    g_systemClipboard->Lock();
    const bool copied = g_systemClipboard->HasImage() && g_systemClipboard->CopyAsImage(data.Out());
    g_systemClipboard->Unlock();
    if (!copied || data == nullptr) return false;
    QVImage pasted;
    pasted.SetRectValue({ 0, 0, 1, 1 });
    if (!pasted.SetText(QVDataGetBytePtr(data), QVDataGetLength(data))) return false;
    uint32_t width = 0, height = 0;
    pasted.GetNaturalSize(width, height);
    pasted.SetRectValue({ 0, 0, uint16_t(width), uint16_t(height) });
    image->PasteImage(pasted);
    r_object = image;
    return true;
}

} // namespace

bool QVDispatcher::PasteClipboard(QVObject*& r_object, bool forced)
{
    r_object = nullptr;
    if (PasteIntoFocusedField()) return true;
    if (PasteIntoFocusedImage(r_object)) return true;
    // A focused field takes text, which comes with the fields.
    auto* stack = static_cast<QVStack*>(g_defaultStack.GetObject());
    if (stack == nullptr || g_systemClipboard == nullptr) return false;
    if (!forced && g_properties.tool != uint32_t(QVTool::Pointer)) return false;
    QVListNode* ring = nullptr;
    g_systemClipboard->Lock();
    if (g_systemClipboard->HasObjects()) {
        QVAutoData pickle;
        if (g_systemClipboard->CopyAsObjects(pickle.Out())) ring = QVObjectUnpickleData(pickle, stack);
    }
    g_systemClipboard->Unlock();
    if (ring == nullptr) return false;
    // Each object that found an owner stays; any other is deleted.
    while (ring != nullptr) {
        auto* object = static_cast<QVObject*>(ring->RemoveFrom(ring));
        if (!QVObjectPlaceInto(*object, *stack)) {
            QVObjectDestroyUnplaced(object);
            continue;
        }
        object->ResolveBehavior();
        // Under the pointer tool a pasted control is the one selected.
        bool selects = g_properties.tool == uint32_t(QVTool::Pointer) && g_selectionList != nullptr
            && object->GetType() != kQVObjectTypeCard && object->IsOpen();
        if (selects) g_selectionList->SelectOnly(object);
        r_object = object;
    }
    return r_object != nullptr;
}

void QVDispatcherInstallClipboardServices()
{
    QVClipboardObjectServices& services = QVClipboardObjectServicesGet();
    services.pickle_objects = PickleObjects;
    services.unpickle = QVObjectUnpickleData;
    services.paste = Paste;
    services.pickle_paragraphs = QVStyledTextPickleParagraphs;
    services.copy_paragraphs = [](QVClipboard& clipboard, QVObject* owner) {
        auto* paragraph_owner = dynamic_cast<QVParagraphOwner*>(owner);
        return paragraph_owner != nullptr ? QVStyledTextCopyParagraphs(clipboard, paragraph_owner) : nullptr;
    };
    QVStyledTextInstallConverters();
}
