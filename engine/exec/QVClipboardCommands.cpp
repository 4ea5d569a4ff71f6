// The clipboard and drag data as scripts see them, the drag settings, and
// copying, cutting and pasting objects.

#include "QVClipboardCommands.h"

#include "QVErrorNumbers.h"
#include "QVObjectPlacement.h"
#include "QVPropertyIds.h"
#include "QVStack.h"

#include "QVGlobalProperties.h"

#include "QVAutoValue.h"
#include "QVClipboard.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVListNode.h"
#include "QVObject.h"
#include "QVPropertyTypes.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using Format = QVClipboardFormat;
using KeyForm = QVClipboardKeyForm;
using Target = QVPropertyTarget;

const char kResultNoAccess[] = "unable to access clipboard";
const char kResultNoQuery[] = "unable to query clipboard";
const char kResultNotAvailable[] = "format not available";
const char kResultNoWrite[] = "unable to write to clipboard";
const char kResultCantPaste[] = "can't paste (empty clipboard or locked destination)";
const char kResultProtected[] = "can't cut object (stack is password protected)";

struct FormatName {
    const char* name;
    Format format;
};
// The clipboard-data keys; the first name of a format is the one it is
// listed by.
constexpr FormatName kPlainNames[] = {
    { "text", Format::Text },
    { "unicode", Format::Unicode },
    { "styles", Format::Styles },
    { "styledtext", Format::StyledText },
    { "rtf", Format::RtfText },
    { "rtftext", Format::RtfText },
    { "html", Format::HtmlText },
    { "htmltext", Format::HtmlText },
    { "image", Format::Image },
    { "files", Format::Files },
    { "private", Format::Private },
    { "objects", Format::Objects },
};
constexpr FormatName kFullNames[] = {
    { "text", Format::Text },
    { "styles", Format::Styles },
    { "styledtext", Format::StyledText },
    { "rtftext", Format::RtfText },
    { "htmltext", Format::HtmlText },
    { "image", Format::Image },
    { "files", Format::Files },
    { "private", Format::Private },
    { "objects", Format::Objects },
    { "rtf", Format::Rtf },
    { "html", Format::Html },
    { "png", Format::Png },
    { "gif", Format::Gif },
    { "jpeg", Format::Jpeg },
    { "windows bitmap", Format::WindowsBitmap },
    { "windows metafile", Format::WindowsMetafile },
    { "windows enhanced metafile", Format::WindowsEnhancedMetafile },
};

// Holds the clipboard locked for one operation.
class ClipboardLock {
public:
    explicit ClipboardLock(QVClipboard& clipboard)
        : m_clipboard(clipboard)
        , ok(clipboard.Lock())
    {
    }
    ~ClipboardLock() { m_clipboard.Unlock(); }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    QVClipboard& m_clipboard;

public:
    const bool ok;
};

bool Fail(QVExecContext& context, uint32_t error)
{
    context.Throw(error);
    return false;
}

bool IsEmptyValue(QVValueRef value)
{
    if (value == nullptr) return true;
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeString: return QVStringIsEmpty(QVStringRef(value));
    case kQVValueTypeCodeData: return QVDataGetLength(QVDataRef(value)) == 0;
    case kQVValueTypeCodeArray: return QVArrayIsEmpty(QVArrayRef(value));
    default: return false;
    }
}

void EmptyData(QVValueRef& r_value)
{
    r_value = QVValueRetain(kQVEmptyData);
}

// A type string given as a key, as a C string.
std::string KeyText(QVNameRef key)
{
    const char* text = key != nullptr ? QVStringGetCString(QVNameGetString(key)) : nullptr;
    return text != nullptr ? text : "";
}

bool SetLongId(QVExecContext& context, QVObject* object)
{
    QVAutoString id;
    if (object == nullptr || !object->GetNamePropertyDefault(kQVNameFormLongId, id.Out())) return false;
    return context.SetItToValue(QVValueRef(id.Get()));
}

// The text form of a format the plain keys read while text is on the
// clipboard.
bool GetTextForm(QVClipboard& clipboard, Format format, QVValueRef& r_value)
{
    r_value = nullptr;
    switch (format) {
    case Format::Text: {
        QVStringRef text = nullptr;
        if (!clipboard.CopyAsText(text)) return false;
        r_value = text;
        return true;
    }
    case Format::Unicode: {
        QVAutoString text;
        QVDataRef data = nullptr;
        if (!clipboard.CopyAsText(text.Out()) || !QVStringEncode(text, kQVStringEncodingUTF16, false, &data))
            return false;
        r_value = data;
        return true;
    }
    case Format::Styles: {
        QVDataRef pickle = nullptr;
        if (!clipboard.CopyAsStyledText(pickle)) return false;
        r_value = pickle;
        return true;
    }
    case Format::StyledText: {
        QVArrayRef array = nullptr;
        if (!clipboard.CopyAsStyledTextArray(array)) return false;
        r_value = array;
        return true;
    }
    case Format::RtfText: {
        QVDataRef rtf = nullptr;
        if (!clipboard.CopyAsRtfText(rtf)) return false;
        r_value = rtf;
        return true;
    }
    case Format::HtmlText: {
        QVStringRef html = nullptr;
        if (!clipboard.CopyAsHtmlText(html)) return false;
        r_value = html;
        return true;
    }
    default: return false;
    }
}

bool GetFileList(QVClipboard& clipboard, QVValueRef& r_value)
{
    QVStringRef list = nullptr;
    if (!clipboard.CopyAsFileList(list)) return false;
    r_value = list;
    return true;
}

// Exactly one representation of the full keys.
bool GetRepresentation(QVClipboard& clipboard, Format format, QVValueRef& r_value)
{
    r_value = nullptr;
    QVDataRef data = nullptr;
    QVStringRef text = nullptr;
    bool got = false;
    switch (format) {
    case Format::Text: return GetTextForm(clipboard, Format::Text, r_value);
    case Format::Styles:
    case Format::StyledText:
    case Format::RtfText:
    case Format::HtmlText: return GetTextForm(clipboard, format, r_value);
    case Format::Image: got = clipboard.CopyAsImage(data); break;
    case Format::Files: return GetFileList(clipboard, r_value);
    case Format::Private: return clipboard.CopyPrivateData(r_value);
    case Format::Objects: got = clipboard.CopyAsObjects(data); break;
    case Format::Rtf: got = clipboard.CopyAsRtf(data); break;
    case Format::Html:
        if (!clipboard.CopyAsHtml(text)) return false;
        r_value = text;
        return true;
    case Format::Png: got = clipboard.CopyAsPng(data); break;
    case Format::Gif: got = clipboard.CopyAsGif(data); break;
    case Format::Jpeg: got = clipboard.CopyAsJpeg(data); break;
    case Format::WindowsBitmap: got = clipboard.CopyAsBmp(data); break;
    case Format::WindowsMetafile: got = clipboard.CopyAsWinMetafile(data); break;
    case Format::WindowsEnhancedMetafile: got = clipboard.CopyAsWinEnhMetafile(data); break;
    default: return false;
    }
    if (got) r_value = data;
    return got;
}

// Adds the value under the format: the text forms, HTML and file lists as
// strings, the styled-text array as an array, the rest as data.
bool AddRepresentation(QVExecContext& context, QVClipboard& clipboard, Format format, QVValueRef value)
{
    QVAutoString text;
    QVAutoData data;
    QVAutoArray array;
    auto as_text = [&] { return context.ConvertToString(value, text.Out()); };
    auto as_data = [&] { return context.ConvertToData(value, data.Out()); };
    switch (format) {
    case Format::Text: return as_text() && clipboard.AddText(text);
    case Format::Unicode: {
        QVAutoString decoded;
        return as_data() && QVStringDecode(data, kQVStringEncodingUTF16, false, decoded.Out())
            && clipboard.AddText(decoded);
    }
    case Format::Styles: return as_data() && clipboard.AddStyledText(data);
    case Format::StyledText:
        if (!context.ConvertToArray(value, false, array.Out())) array.Reset(QVArrayRef(QVValueRetain(kQVEmptyArray)));
        return clipboard.AddStyledTextArray(array);
    case Format::RtfText: return as_data() && clipboard.AddRtfText(data);
    case Format::HtmlText: return as_text() && clipboard.AddHtmlText(text);
    case Format::Image: return as_data() && clipboard.AddImage(data);
    case Format::Files: return as_text() && clipboard.AddFileList(text);
    case Format::Private: return as_data() && clipboard.SetPrivateData(QVValueRef(data.Get()));
    case Format::Objects: return as_data() && clipboard.AddObjects(data);
    case Format::Rtf: return as_data() && clipboard.AddRtf(data);
    case Format::Html: return as_text() && clipboard.AddHtml(text);
    case Format::Png: return as_data() && clipboard.AddPng(data);
    case Format::Gif: return as_data() && clipboard.AddGif(data);
    case Format::Jpeg: return as_data() && clipboard.AddJpeg(data);
    case Format::WindowsBitmap: return as_data() && clipboard.AddBmp(data);
    case Format::WindowsMetafile: return as_data() && clipboard.AddWinMetafile(data);
    case Format::WindowsEnhancedMetafile: return as_data() && clipboard.AddWinEnhMetafile(data);
    default: return false;
    }
}

// Sets each element of the array by its key; false at the first failure.
struct ArrayStore {
    QVExecContext& context;
    QVClipboard& clipboard;
    bool raw;
    bool ok { true };
};

bool StoreElement(void* context, QVArrayRef, QVNameRef key, QVValueRef value)
{
    auto& store = *static_cast<ArrayStore*>(context);
    if (store.raw) {
        QVClipboardSetRawData(store.context, store.clipboard, key, value);
        store.ok = !store.context.HasError();
    } else {
        Format format = QVClipboardFormatFromName(key, KeyForm::Full);
        store.ok = AddRepresentation(store.context, store.clipboard, format, value);
    }
    return store.ok;
}

QVRawClipboardItem* FirstItem(QVClipboard& clipboard)
{
    return clipboard.GetRawClipboard()->PeekFirstItem();
}

// The clipboard of the property's row: the system clipboard or the drag
// board.
template<QVClipboard** kClipboard> QVClipboard* ClipboardOf(QVExecContext& context)
{
    if (*kClipboard == nullptr && !QVClipboardsEnsure()) context.ThrowOutOfMemory();
    return *kClipboard;
}

template<QVClipboard** kClipboard> void GetData(QVExecContext& context, const Target& target, QVValueRef& r_value)
{
    if (QVClipboard* clipboard = ClipboardOf<kClipboard>(context))
        QVClipboardGetData(context, *clipboard, target.key, r_value);
}

template<QVClipboard** kClipboard> void SetData(QVExecContext& context, const Target& target, QVValueRef value)
{
    if (QVClipboard* clipboard = ClipboardOf<kClipboard>(context))
        QVClipboardSetData(context, *clipboard, target.key, value);
}

// The full and raw rows are array rows only: a key always comes with them
// from a script, and without one they read as empty and set nothing.
template<QVClipboard** kClipboard> void GetFull(QVExecContext& context, const Target& target, QVValueRef& r_value)
{
    QVClipboard* clipboard = ClipboardOf<kClipboard>(context);
    if (target.key == nullptr) EmptyData(r_value);
    if (clipboard != nullptr && target.key != nullptr) QVClipboardGetFullData(context, *clipboard, target.key, r_value);
}

template<QVClipboard** kClipboard> void SetFull(QVExecContext& context, const Target& target, QVValueRef value)
{
    QVClipboard* clipboard = ClipboardOf<kClipboard>(context);
    if (clipboard != nullptr && target.key != nullptr) QVClipboardSetFullData(context, *clipboard, target.key, value);
}

template<QVClipboard** kClipboard> void GetRaw(QVExecContext& context, const Target& target, QVValueRef& r_value)
{
    QVClipboard* clipboard = ClipboardOf<kClipboard>(context);
    if (target.key == nullptr) EmptyData(r_value);
    if (clipboard != nullptr && target.key != nullptr) QVClipboardGetRawData(context, *clipboard, target.key, r_value);
}

template<QVClipboard** kClipboard> void SetRaw(QVExecContext& context, const Target& target, QVValueRef value)
{
    QVClipboard* clipboard = ClipboardOf<kClipboard>(context);
    if (clipboard != nullptr && target.key != nullptr) QVClipboardSetRawData(context, *clipboard, target.key, value);
}

// The whole full and raw arrays are set element by element; reading one
// whole is refused (there is no one value for every representation), the raw
// one first asking for the script's lock as every raw access does.
template<QVClipboard** kClipboard> void GetWholeFull(QVExecContext& context, const Target&, QVValueRef& r_value)
{
    r_value = nullptr;
    if (ClipboardOf<kClipboard>(context) != nullptr)
        Fail(context, kQVExecErrorClipboardRepresentation);
}

template<QVClipboard** kClipboard> void SetWholeFull(QVExecContext& context, const Target&, QVValueRef value)
{
    if (QVClipboard* clipboard = ClipboardOf<kClipboard>(context)) QVClipboardSetFullArray(context, *clipboard, value);
}

template<QVClipboard** kClipboard> void GetWholeRaw(QVExecContext& context, const Target&, QVValueRef& r_value)
{
    r_value = nullptr;
    QVClipboard* clipboard = ClipboardOf<kClipboard>(context);
    if (clipboard != nullptr)
        Fail(context,
            clipboard->IsLocked() ? kQVExecErrorClipboardRepresentation
                                  : kQVExecErrorClipboardNotLocked);
}

template<QVClipboard** kClipboard> void SetWholeRaw(QVExecContext& context, const Target&, QVValueRef value)
{
    if (QVClipboard* clipboard = ClipboardOf<kClipboard>(context)) QVClipboardSetRawArray(context, *clipboard, value);
}

void GetDragAction(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = g_dragSettings.action;
}

void SetDragAction(QVExecContext&, const Target&, uint32_t value)
{
    g_dragSettings.action = value;
}

void GetAcceptDrop(QVExecContext&, const Target&, bool& r_value)
{
    r_value = g_dragSettings.action != kQVDragActionNone;
}

void SetAcceptDrop(QVExecContext&, const Target&, bool value)
{
    g_dragSettings.action = value ? kQVDragActionCopy : kQVDragActionNone;
}

void GetAllowableDragActions(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = g_dragSettings.allowable;
}

void SetAllowableDragActions(QVExecContext&, const Target&, uint32_t value)
{
    g_dragSettings.allowable = value;
}

void GetDragImage(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = g_dragSettings.image;
}

void SetDragImage(QVExecContext&, const Target&, uint32_t value)
{
    g_dragSettings.image = value;
}

// Empty while no image is dragged.
void GetDragImageOffset(QVExecContext&, const Target&, QVExecPoint*& r_value)
{
    if (g_dragSettings.image == 0) {
        r_value = nullptr;
        return;
    }
    *r_value = { g_dragSettings.image_offset_x, g_dragSettings.image_offset_y };
}

void SetDragImageOffset(QVExecContext&, const Target&, const QVExecPoint* value)
{
    g_dragSettings.image_offset_x = value != nullptr ? value->x : 0;
    g_dragSettings.image_offset_y = value != nullptr ? value->y : 0;
}

// Copies (or moves) the one object into the destination; the new object,
// or null after recording an error.
QVObject* CopyOneTo(QVExecContext& context, QVObject& object, uint32_t part, QVObject& destination)
{
    const QVClipboardObjectServices& services = QVClipboardObjectServicesGet();
    QVObject* source = &object;
    QVAutoData pickle;
    if (services.pickle_objects == nullptr || services.unpickle == nullptr
        || !services.pickle_objects(&source, &part, 1, pickle.Out())) {
        Fail(context, kQVExecErrorCannotCopy);
        return nullptr;
    }
    QVListNode* ring = services.unpickle(pickle, &destination);
    QVObject* copy = ring != nullptr ? static_cast<QVObject*>(ring) : nullptr;
    if (copy == nullptr || !copy->IsAlone() || !QVObjectPlaceInto(*copy, destination)) {
        while (ring != nullptr) QVObjectDestroyUnplaced(static_cast<QVObject*>(ring->RemoveFrom(ring)));
        Fail(context, kQVExecErrorCannotCopy);
        return nullptr;
    }
    copy->ResolveBehavior();
    return copy;
}

void TransferObjectsTo(QVExecContext& context, QVObject* const* objects, const uint32_t* parts, uint32_t count,
    QVObject* destination, bool cut)
{
    if (destination == nullptr) {
        Fail(context, kQVExecErrorUnsuitableDestination);
        return;
    }
    // Every pairing is checked before anything moves; nothing goes into
    // itself or into an object inside it.
    for (uint32_t index = 0; index < count; index++) {
        bool inside = false;
        for (QVObject* up = destination; up != nullptr && !inside; up = up->GetParent())
            inside = up == objects[index];
        if (inside || !QVObjectCanPlaceInto(*objects[index], *destination)) {
            Fail(context, kQVExecErrorUnsuitableDestination);
            return;
        }
    }
    QVObject* last = nullptr;
    for (uint32_t index = 0; index < count; index++) {
        QVObject& object = *objects[index];
        if (QVStackDeniesScriptAccess(QVStackOf(object))) {
            context.SetResultToCString(kResultProtected);
            continue;
        }
        uint32_t type = object.GetType();
        if (type == kQVObjectTypeStack || type == kQVObjectTypeAudioClip || type == kQVObjectTypeVideoClip) {
            Fail(context, kQVExecErrorCannotCopy);
            return;
        }
        // A cut source must be one the delete would take, before the copy
        // is made, so that a refusal loses nothing.
        if (cut && !QVObjectCanTakeOut(object)) {
            if (!context.HasError()) Fail(context, kQVExecErrorCannotCopy);
            return;
        }
        QVObject* copy = CopyOneTo(context, object, parts[index], *destination);
        if (copy == nullptr) return;
        if (cut) QVObjectTakeOut(object);
        last = copy;
    }
    if (last != nullptr) SetLongId(context, last);
}

} // namespace

QVClipboardFormat QVClipboardFormatFromName(QVNameRef name, QVClipboardKeyForm form)
{
    if (name == nullptr) return Format::None;
    const FormatName* names = form == KeyForm::Plain ? kPlainNames : kFullNames;
    size_t count = form == KeyForm::Plain ? std::size(kPlainNames) : std::size(kFullNames);
    QVStringRef text = QVNameGetString(name);
    for (size_t index = 0; index < count; index++)
        if (QVStringIsEqualToCString(text, names[index].name, kQVStringCompareCaseless)) return names[index].format;
    return Format::None;
}

QVClipboardKind QVClipboardKindOf(QVClipboard& clipboard)
{
    if (clipboard.HasObjects()) return QVClipboardKind::Objects;
    if (clipboard.HasFileList()) return QVClipboardKind::Files;
    if (clipboard.HasText() || clipboard.HasAnyStyledText()) return QVClipboardKind::Text;
    if (clipboard.HasImage()) return QVClipboardKind::Image;
    if (clipboard.HasPrivateData()) return QVClipboardKind::Private;
    return QVClipboardKind::Empty;
}

void QVClipboardGetKind(QVExecContext& context, QVNameRef& r_kind)
{
    const char* name = "empty";
    if (g_systemClipboard == nullptr || !g_systemClipboard->Lock()) {
        if (g_systemClipboard != nullptr) g_systemClipboard->Unlock();
        context.SetResultToCString(kResultNoAccess);
    } else {
        switch (QVClipboardKindOf(*g_systemClipboard)) {
        case QVClipboardKind::Text: name = "text"; break;
        case QVClipboardKind::Image: name = "image"; break;
        case QVClipboardKind::Files: name = "files"; break;
        case QVClipboardKind::Private: name = "private"; break;
        case QVClipboardKind::Objects: name = "objects"; break;
        case QVClipboardKind::Empty: break;
        }
        g_systemClipboard->Unlock();
    }
    if (!QVNameCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(name), uint32_t(strlen(name)), &r_kind))
        context.ThrowOutOfMemory();
}

void QVClipboardGetData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef& r_value)
{
    r_value = nullptr;
    ClipboardLock lock(clipboard);
    if (!lock.ok) {
        EmptyData(r_value);
        context.SetResultToCString(kResultNoQuery);
        return;
    }
    Format format = key != nullptr ? QVClipboardFormatFromName(key, KeyForm::Plain) : Format::Text;
    bool got = false;
    switch (QVClipboardKindOf(clipboard)) {
    case QVClipboardKind::Text: got = GetTextForm(clipboard, format, r_value); break;
    case QVClipboardKind::Image: got = format == Format::Image && GetRepresentation(clipboard, Format::Image, r_value); break;
    case QVClipboardKind::Files:
        got = (format == Format::Text || format == Format::Files) && GetFileList(clipboard, r_value);
        break;
    case QVClipboardKind::Private: got = format == Format::Private && clipboard.CopyPrivateData(r_value); break;
    case QVClipboardKind::Objects:
        got = format == Format::Objects && GetRepresentation(clipboard, Format::Objects, r_value);
        break;
    case QVClipboardKind::Empty: break;
    }
    if (got) return;
    if (r_value != nullptr) QVValueRelease(r_value);
    EmptyData(r_value);
    context.SetResultToCString(kResultNotAvailable);
}

void QVClipboardSetData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef value)
{
    ClipboardLock lock(clipboard);
    clipboard.Clear();
    if (IsEmptyValue(value)) return;
    Format format = key != nullptr ? QVClipboardFormatFromName(key, KeyForm::Plain) : Format::Text;
    // Names that are no format of these keys add nothing, and are no error.
    if (format == Format::None || format > Format::Objects) return;
    if (!AddRepresentation(context, clipboard, format, value) && !context.HasError())
        context.SetStatus(kQVExecStatusError);
}

void QVClipboardGetFullData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef& r_value)
{
    r_value = nullptr;
    ClipboardLock lock(clipboard);
    Format format = QVClipboardFormatFromName(key, KeyForm::Full);
    if (!lock.ok || !GetRepresentation(clipboard, format, r_value))
        Fail(context, kQVExecErrorClipboardRepresentation);
}

void QVClipboardSetFullData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef value)
{
    ClipboardLock lock(clipboard);
    // Another program's contents go first, so that several keys set in a
    // row build one item.
    if (clipboard.GetRawClipboard()->HoldsExternalData()) clipboard.Clear();
    Format format = QVClipboardFormatFromName(key, KeyForm::Full);
    if (!lock.ok || !AddRepresentation(context, clipboard, format, value))
        Fail(context, kQVExecErrorClipboardRepresentation);
}

void QVClipboardSetFullArray(QVExecContext& context, QVClipboard& clipboard, QVValueRef value)
{
    QVAutoArray array;
    if (!context.ConvertToArray(value, false, array.Out())) {
        Fail(context, kQVExecErrorClipboardRepresentation);
        return;
    }
    ClipboardLock lock(clipboard);
    clipboard.Clear();
    ArrayStore store { context, clipboard, false };
    QVArrayApply(array, StoreElement, &store);
    if (store.ok) return;
    clipboard.Clear();
    if (!context.HasError()) Fail(context, kQVExecErrorClipboardRepresentation);
}

void QVClipboardGetRawData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef& r_value)
{
    r_value = nullptr;
    if (!clipboard.IsLocked()) {
        Fail(context, kQVExecErrorClipboardNotLocked);
        return;
    }
    QVRawClipboardItem* item = FirstItem(clipboard);
    const QVRawClipboardRepresentation* representation
        = item != nullptr ? item->FetchRepresentationByType(KeyText(key).c_str()) : nullptr;
    QVDataRef data = nullptr;
    if (representation == nullptr || !representation->CopyData(data)) {
        Fail(context, kQVExecErrorClipboardRepresentation);
        return;
    }
    r_value = data;
}

void QVClipboardSetRawData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef value)
{
    if (!clipboard.IsLocked()) {
        Fail(context, kQVExecErrorClipboardNotLocked);
        return;
    }
    QVRawClipboard* raw = clipboard.GetRawClipboard();
    if (raw->HoldsExternalData()) {
        Fail(context, kQVExecErrorClipboardExternalData);
        return;
    }
    QVRawClipboardItem* item = raw->PeekFirstItem();
    if (item == nullptr) {
        QVRawClipboardItem* made = raw->CreateNewItem();
        bool pushed = made != nullptr && raw->PushItem(made);
        if (made != nullptr) made->Release();
        if (!pushed) {
            Fail(context, kQVExecErrorClipboardNoItem);
            return;
        }
        item = raw->PeekFirstItem();
    }
    QVAutoData data;
    std::string type = KeyText(key);
    if (type.empty() || !context.ConvertToData(value, data.Out()) || !item->AddRepresentation(type.c_str(), data)) {
        Fail(context, kQVExecErrorClipboardRepresentation);
        return;
    }
    clipboard.PushUpdates(true);
}

void QVClipboardSetRawArray(QVExecContext& context, QVClipboard& clipboard, QVValueRef value)
{
    if (!clipboard.IsLocked()) {
        Fail(context, kQVExecErrorClipboardNotLocked);
        return;
    }
    QVAutoArray array;
    if (!context.ConvertToArray(value, false, array.Out())) {
        Fail(context, kQVExecErrorClipboardRepresentation);
        return;
    }
    clipboard.Clear();
    ArrayStore store { context, clipboard, true };
    QVArrayApply(array, StoreElement, &store);
    if (!store.ok) clipboard.Clear();
}

void QVClipboardExecLock(QVExecContext& context)
{
    if (ClipboardOf<&g_systemClipboard>(context) != nullptr) QVClipboardScriptLock();
}

void QVClipboardExecUnlock(QVExecContext&)
{
    QVClipboardScriptUnlock();
}

void QVClipboardCopyObjects(
    QVExecContext& context, QVObject* const* objects, const uint32_t* parts, uint32_t count, bool cut)
{
    // Objects of a stack that denies scripts access stay off the clipboard.
    for (uint32_t index = 0; index < count; index++) {
        if (QVStackDeniesScriptAccess(QVStackOf(*objects[index]))) {
            context.SetResultToCString(kResultProtected);
            return;
        }
    }
    const QVClipboardObjectServices& services = QVClipboardObjectServicesGet();
    QVAutoData pickle;
    if (services.pickle_objects == nullptr || !services.pickle_objects(objects, parts, count, pickle.Out())) {
        Fail(context, kQVExecErrorFailed);
        return;
    }
    if (g_systemClipboard == nullptr) {
        context.SetResultToCString(kResultNoWrite);
        return;
    }
    bool written = g_systemClipboard->Lock();
    written = g_systemClipboard->AddObjects(pickle) && written;
    if (!g_systemClipboard->Unlock() || !written) {
        context.SetResultToCString(kResultNoWrite);
        return;
    }
    if (!cut) return;
    for (uint32_t index = 0; index < count; index++) {
        QVObject& object = *objects[index];
        bool deleted = object.GetType() == kQVObjectTypeStack
            ? object.Delete()
            : QVObjectCanTakeOut(object) && QVObjectTakeOut(object);
        // A refusal that explained itself ends the statement; the objects
        // after it stay.
        if (!deleted && context.HasError()) return;
    }
}

void QVInterfaceCopyObjectsTo(
    QVExecContext& context, QVObject* const* objects, const uint32_t* parts, uint32_t count, QVObject* destination)
{
    TransferObjectsTo(context, objects, parts, count, destination, false);
}

void QVInterfaceCutObjectsTo(
    QVExecContext& context, QVObject* const* objects, const uint32_t* parts, uint32_t count, QVObject* destination)
{
    TransferObjectsTo(context, objects, parts, count, destination, true);
}

void QVClipboardExecPaste(QVExecContext& context)
{
    const QVClipboardObjectServices& services = QVClipboardObjectServicesGet();
    QVObject* pasted = nullptr;
    if (services.paste == nullptr || !services.paste(pasted, true)) {
        context.SetResultToCString(kResultCantPaste);
        return;
    }
    if (pasted != nullptr) SetLongId(context, pasted);
}

void QVDragGetSource(QVExecContext&, QVStringRef& r_id)
{
    r_id = nullptr;
    QVObject* source = g_dragSource.GetObject();
    if (source == nullptr || !source->GetNamePropertyDefault(kQVNameFormLongId, r_id))
        r_id = QVStringRef(QVValueRetain(kQVEmptyString));
}

void QVDragGetDestination(QVExecContext&, QVStringRef& r_id)
{
    r_id = nullptr;
    QVObject* target = g_dropTarget.GetObject();
    if (target == nullptr || !target->GetNamePropertyDefault(kQVNameFormLongId, r_id))
        r_id = QVStringRef(QVValueRetain(kQVEmptyString));
}

bool QVClipboardHasKey(QVClipboard& clipboard, QVNameRef key)
{
    Format format = QVClipboardFormatFromName(key, KeyForm::Plain);
    if (format == Format::None) return false;
    ClipboardLock lock(clipboard);
    QVClipboardKind kind = QVClipboardKindOf(clipboard);
    if (kind == QVClipboardKind::Empty) return false;
    if (uint32_t(format) == uint32_t(kind)) return true;
    if (kind == QVClipboardKind::Text) return format >= Format::Unicode && format <= Format::HtmlText;
    return kind == QVClipboardKind::Files && format == Format::Text;
}

bool QVClipboardHasFullKey(QVClipboard& clipboard, QVNameRef key)
{
    ClipboardLock lock(clipboard);
    switch (QVClipboardFormatFromName(key, KeyForm::Full)) {
    case Format::Text: return clipboard.HasText() || clipboard.HasAnyStyledText() || clipboard.HasFileList();
    case Format::Styles:
    case Format::StyledText:
    case Format::RtfText:
    case Format::HtmlText: return clipboard.HasAnyStyledText();
    case Format::Image: return clipboard.HasImage();
    case Format::Files: return clipboard.HasFileList();
    case Format::Private: return clipboard.HasPrivateData();
    case Format::Objects: return clipboard.HasObjects();
    case Format::Rtf: return clipboard.HasRtf();
    case Format::Html: return clipboard.HasHtml();
    case Format::Png: return clipboard.HasPng();
    case Format::Gif: return clipboard.HasGif();
    case Format::Jpeg: return clipboard.HasJpeg();
    case Format::WindowsBitmap: return clipboard.HasBmp();
    case Format::WindowsMetafile: return clipboard.HasWinMetafile();
    case Format::WindowsEnhancedMetafile: return clipboard.HasWinEnhMetafile();
    default: return false;
    }
}

bool QVClipboardHasRawKey(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, bool& r_found)
{
    r_found = false;
    if (!clipboard.IsLocked()) return Fail(context, kQVExecErrorClipboardNotLocked);
    QVRawClipboardItem* item = FirstItem(clipboard);
    r_found = item != nullptr && item->HasRepresentation(KeyText(key).c_str());
    return true;
}

namespace {

bool JoinLines(const std::vector<const char*>& lines, QVStringRef& r_keys)
{
    std::string text;
    for (const char* line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return QVStringCreateWithCString(text.c_str(), &r_keys);
}

std::vector<const char*> PlainKeys(QVClipboard& clipboard)
{
    switch (QVClipboardKindOf(clipboard)) {
    case QVClipboardKind::Text: return { "text", "unicode", "styles", "rtf", "html" };
    case QVClipboardKind::Image: return { "image" };
    case QVClipboardKind::Files: return { "files", "text" };
    case QVClipboardKind::Private: return { "private" };
    case QVClipboardKind::Objects: return { "objects" };
    case QVClipboardKind::Empty: break;
    }
    return {};
}

std::vector<const char*> FullKeys(QVClipboard& clipboard)
{
    std::vector<const char*> keys;
    if (clipboard.HasText() || clipboard.HasAnyStyledText() || clipboard.HasFileList()) keys.push_back("text");
    if (clipboard.HasAnyStyledText()) keys.insert(keys.end(), { "rtftext", "htmltext", "styles", "styledtext" });
    const struct {
        bool (QVClipboard::*has)();
        const char* key;
    } representations[] = {
        { &QVClipboard::HasImage, "image" },
        { &QVClipboard::HasPng, "png" },
        { &QVClipboard::HasGif, "gif" },
        { &QVClipboard::HasJpeg, "jpeg" },
        { &QVClipboard::HasBmp, "windows bitmap" },
        { &QVClipboard::HasWinMetafile, "windows metafile" },
        { &QVClipboard::HasWinEnhMetafile, "windows enhanced metafile" },
        { &QVClipboard::HasRtf, "rtf" },
        { &QVClipboard::HasHtml, "html" },
        { &QVClipboard::HasObjects, "objects" },
        { &QVClipboard::HasFileList, "files" },
    };
    for (const auto& representation : representations)
        if ((clipboard.*representation.has)()) keys.push_back(representation.key);
    if (clipboard.HasPrivateData()) keys.push_back("private");
    return keys;
}

bool TestKey(QVExecContext& context, QVPasteboardKeySource source, QVNameRef key, bool& r_found)
{
    r_found = false;
    bool drag = source == QVPasteboardKeySource::DragData || source == QVPasteboardKeySource::RawDragData
        || source == QVPasteboardKeySource::FullDragData;
    QVClipboard* clipboard = drag ? ClipboardOf<&g_dragBoard>(context) : ClipboardOf<&g_systemClipboard>(context);
    if (clipboard == nullptr) return false;
    switch (source) {
    case QVPasteboardKeySource::DragData:
    case QVPasteboardKeySource::ClipboardData: r_found = QVClipboardHasKey(*clipboard, key); return true;
    case QVPasteboardKeySource::FullClipboardData:
    case QVPasteboardKeySource::FullDragData: r_found = QVClipboardHasFullKey(*clipboard, key); return true;
    case QVPasteboardKeySource::RawClipboardData:
    case QVPasteboardKeySource::RawDragData: return QVClipboardHasRawKey(context, *clipboard, key, r_found);
    }
    return false;
}

} // namespace

bool QVClipboardListKeys(QVExecContext& context, QVPasteboardKeySource source, QVStringRef& r_keys)
{
    r_keys = nullptr;
    bool drag = source == QVPasteboardKeySource::DragData || source == QVPasteboardKeySource::RawDragData
        || source == QVPasteboardKeySource::FullDragData;
    QVClipboard* clipboard = drag ? ClipboardOf<&g_dragBoard>(context) : ClipboardOf<&g_systemClipboard>(context);
    if (clipboard == nullptr) return false;
    std::vector<const char*> keys;
    std::vector<std::string> types;
    switch (source) {
    case QVPasteboardKeySource::DragData:
    case QVPasteboardKeySource::ClipboardData: {
        ClipboardLock lock(*clipboard);
        if (!lock.ok) {
            context.SetResultToCString(kResultNoQuery);
            break;
        }
        keys = PlainKeys(*clipboard);
        break;
    }
    case QVPasteboardKeySource::FullClipboardData:
    case QVPasteboardKeySource::FullDragData: {
        ClipboardLock lock(*clipboard);
        keys = FullKeys(*clipboard);
        break;
    }
    case QVPasteboardKeySource::RawClipboardData:
    case QVPasteboardKeySource::RawDragData: {
        if (!clipboard->IsLocked()) return Fail(context, kQVExecErrorClipboardNotLocked);
        QVRawClipboardItem* item = FirstItem(*clipboard);
        for (uint32_t index = 0; item != nullptr && index < item->GetRepresentationCount(); index++)
            types.push_back(item->GetRepresentationAt(index).type);
        for (const std::string& type : types) keys.push_back(type.c_str());
        break;
    }
    }
    if (JoinLines(keys, r_keys)) return true;
    context.ThrowOutOfMemory();
    return false;
}

void QVClipboardCommandsInstall()
{
    QVOperatorInstallPasteboardKeyTest(TestKey);
    static bool s_bound = false;
    if (s_bound) return;
    s_bound = true;
    struct Binding {
        uint32_t id;
        bool array_form;
        QVPropertyGetter getter;
        QVPropertySetter setter;
    };
    const Binding bindings[] = {
        { kQVPropertyClipboardData, true, GetData<&g_systemClipboard>,
            SetData<&g_systemClipboard> },
        { kQVPropertyClipboardData, false, GetData<&g_systemClipboard>,
            SetData<&g_systemClipboard> },
        { kQVPropertyDragData, true, GetData<&g_dragBoard>, SetData<&g_dragBoard> },
        { kQVPropertyDragData, false, GetData<&g_dragBoard>, SetData<&g_dragBoard> },
        { kQVPropertyFullClipboardData, true, GetFull<&g_systemClipboard>,
            SetFull<&g_systemClipboard> },
        { kQVPropertyFullDragData, true, GetFull<&g_dragBoard>, SetFull<&g_dragBoard> },
        { kQVPropertyFullClipboardData, false, GetWholeFull<&g_systemClipboard>,
            SetWholeFull<&g_systemClipboard> },
        { kQVPropertyFullDragData, false, GetWholeFull<&g_dragBoard>, SetWholeFull<&g_dragBoard> },
        { kQVPropertyRawClipboardData, true, GetRaw<&g_systemClipboard>,
            SetRaw<&g_systemClipboard> },
        { kQVPropertyRawDragData, true, GetRaw<&g_dragBoard>, SetRaw<&g_dragBoard> },
        { kQVPropertyRawClipboardData, false, GetWholeRaw<&g_systemClipboard>,
            SetWholeRaw<&g_systemClipboard> },
        { kQVPropertyRawDragData, false, GetWholeRaw<&g_dragBoard>, SetWholeRaw<&g_dragBoard> },
        { kQVPropertyDragAction, false, GetDragAction, SetDragAction },
        { kQVPropertyAcceptDrop, false, GetAcceptDrop, SetAcceptDrop },
        { kQVPropertyAllowableDragActions, false, GetAllowableDragActions,
            SetAllowableDragActions },
        { kQVPropertyDragImage, false, GetDragImage, SetDragImage },
        { kQVPropertyDragImageOffset, false, GetDragImageOffset, SetDragImageOffset },
    };
    for (const Binding& binding : bindings) {
        if (QVGlobalPropertyBind(binding.id, false, binding.array_form, binding.getter, binding.setter)) continue;
        fprintf(stderr, "QVClipboardCommands: ERROR no row waits for property %u\n", binding.id);
        abort();
    }
}
