// The import and export commands: snapshots and image files as new images,
// sound and movie files as new clips, and pictures written to files and
// data in an export format.

#include "QVImportExportCommands.h"

#include "QVAudioClip.h"
#include "QVClipSupport.h"
#include "QVVideoClip.h"
#include "QVWidget.h"

#include "QVErrorNumbers.h"
#include "QVImage.h"
#include "QVObjectCommands.h"
#include "QVObjectCommandsInternal.h"

#include "QVCard.h"
#include "QVGroup.h"
#include "QVSelectionList.h"
#include "QVStack.h"

#include "QVImageBitmap.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVNumberForms.h"
#include "QVScreen.h"
#include "QVSystemServices.h"

#include "QVArray.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

namespace {

// Carries out the script commands that bring pictures, clips and widgets into a stack and write
// pictures or widget state out. Imports first check that the target stack may be modified, then
// build the object and attach it; images and clips also report their long id. Exports obtain a
// bitmap from the screen, an object or an image and pass it through ExportBitmap, which picks a
// file or a data value as the target. Snapshot helpers return bitmaps that the receiving helper
// frees, and failures are reported by throwing on the context, so callers simply return.
enum : uint32_t {
    kModeRead = 0,
    kModeWrite = 1,
};

// The object behind the global handle is checked for its type before the cast, so callers get null
// both when there is no default stack and when the handle names something else.
QVStack* DefaultStack()
{
    QVObject* stack = g_defaultStack.GetObject();
    return stack != nullptr && stack->GetType() == kQVObjectTypeStack ? static_cast<QVStack*>(stack)
                                                                      : nullptr;
}

// Whether the default stack takes new objects; 264 when it does not.
bool EnsureModifiable(QVExecContext& context)
{
    QVStack* stack = DefaultStack();
    if (stack != nullptr && !stack->IsCantModify()) return true;
    context.Throw(kQVExecErrorImportCantModify);
    return false;
}

// A null or empty path gives a null stream without touching the disk, so callers treat a missing
// name just like a file that does not open.
QVByteStream* OpenFile(QVStringRef path, uint32_t mode)
{
    if (path == nullptr || QVStringIsEmpty(path)) return nullptr;
    return QVByteStreamOpenFile(path, mode, QVFileMapping::Off, QVOpenTarget::File, 0);
}

// The file opened for reading once the disk may be used and the default
// stack modified; 262 follows a failed check as well as a file that does
// not open.
QVByteStream* OpenForImport(QVExecContext& context, QVStringRef path)
{
    QVByteStream* stream = nullptr;
    // The order matters: the file is not opened unless both checks pass, so a refused import has
    // no stream to close. A non-null result also tells the caller that a default stack exists.
    if (context.EnsureDiskAccessIsAllowed() && EnsureModifiable(context))
        stream = OpenFile(path, kModeRead);
    if (stream == nullptr) context.Throw(kQVExecErrorImportOpenFile);
    return stream;
}

// Dithering is on unless the image (else the image template) says not.
bool DithersFor(const QVObject* image)
{
    const QVObject* source = image != nullptr ? image : g_templates.image;
    return source == nullptr || (source->GetFlags() & kQVImageFlagDontDither) == 0;
}

QVImage* NewImageFromTemplate()
{
    // The new image is a clone of the image template, so it starts with the template's properties.
    // A missing template and a failed clone both come back as null, which callers report as out of
    // memory.
    QVControl* original = QVControlOf(g_templates.image);
    QVControl* copy = original != nullptr ? original->Clone() : nullptr;
    return copy != nullptr && copy->GetType() == kQVObjectTypeImage ? static_cast<QVImage*>(copy)
                                                                    : nullptr;
}

// Puts the new image into the container (the default stack's current card
// when null) at the card's centre, its long id into "it"; deletes it when it
// cannot be placed.
void AttachNewImage(QVExecContext& context, QVImage* image, QVObject* container)
{
    QVStack* stack = DefaultStack();
    QVObject* owner = container;
    if (owner == nullptr && stack != nullptr) owner = stack->EnsureCard();
    // The handle is taken before attaching so that the code can tell afterwards whether the image
    // still exists; the raw pointer alone could not show that.
    QVObjectHandle made(image);
    if (owner == nullptr
        || !image->AttachToOwner(*owner, QVPlacement::Center, QVAttachVisibility::Keep)) {
        // An image that was not placed has no owner to free it, so it is deleted here.
        delete image;
        context.ThrowOutOfMemory();
        return;
    }
    // The image is dereferenced for its long id only while the handle still finds it.
    if (made.GetObject() != nullptr) QVObjectCommandPutLongId(context, *image, 0);
}

// A new image in the default stack of a snapshot the caller made (null:
// the error), which it frees.
void ImportBitmap(QVExecContext& context, QVImageBitmap* bitmap, uint32_t missing_error)
{
    if (bitmap == nullptr) {
        context.Throw(missing_error);
        return;
    }
    QVImageBitmapCheckTransparency(bitmap);
    QVImage* image = NewImageFromTemplate();
    const bool made = image != nullptr && image->SetRepFromBitmap(bitmap);
    // The bitmap is freed before the result is tested, so success and failure both release it
    // exactly once. The image must therefore not depend on this bitmap after SetRepFromBitmap
    // returns.
    QVImageBitmapDestroy(bitmap);
    if (!made) {
        // The image may be null here, when the template could not be cloned; deleting null does
        // nothing.
        delete image;
        context.ThrowOutOfMemory();
        return;
    }
    AttachNewImage(context, image, nullptr);
}

// The object drawn alone into a straight bitmap; null when it cannot be.
QVImageBitmap* DrawObject(QVObject* object, bool effects, const QVSnapshotArea& area)
{
    // The clip and size live in locals because the request holds pointers to them; they must
    // outlast the Snapshot call. A pointer left null means that the area gave no such limit.
    QVRectangle clip {};
    QVSnapshotSize size {};
    QVSnapshotRequest request { nullptr, nullptr, 1.0f,
        effects ? QVSnapshotEffects::With : QVSnapshotEffects::Without };
    if (area.rect != nullptr) {
        clip = { area.rect->left, area.rect->top, area.rect->width, area.rect->height };
        request.clip = &clip;
    }
    // Both dimensions must be positive before the conversion to unsigned. A size of 0 by 100 is
    // ignored and leaves request.size null, while 200 by 100 is passed on as it stands.
    if (area.size != nullptr && area.size->x > 0 && area.size->y > 0) {
        size = { uint32_t(area.size->x), uint32_t(area.size->y) };
        request.size = &size;
    }
    QVGImage* picture = object->Snapshot(request);
    if (picture == nullptr) return nullptr;
    QVGRaster raster;
    QVImageBitmap* bitmap = nullptr;
    if (QVGImageGetRaster(picture, raster)) {
        QVImageBitmap view;
        QVImageBitmapFromRaster(view, raster);
        // The view describes the raster of the picture, which is released below, so the pixels are
        // copied into a bitmap that can outlive it. The later steps work on that copy. If the
        // raster cannot be read or the copy fails, the result stays null and the caller throws its
        // own error.
        if (QVImageBitmapCopy(&view, bitmap)) {
            QVImageBitmapUnpremultiply(bitmap);
            QVImageBitmapCheckTransparency(bitmap);
        }
    }
    QVGImageRelease(picture);
    return bitmap;
}

// The screen's snapshot of the area (the user's choice without one) of the
// window (0 for the screen).
QVImageBitmap* SnapshotScreen(uintptr_t window, QVStringRef display, const QVSnapshotArea& area)
{
    // This rectangle, with its corner at -32768 and no width or height, stands for "no area
    // given". It is replaced as a whole when the caller supplies a rectangle.
    QVRectangle rect { -32768, -32768, 0, 0 };
    if (area.rect != nullptr)
        rect = { area.rect->left, area.rect->top, area.rect->width, area.rect->height };
    QVPoint size {};
    // Stays null unless a size was given, so the screen can tell a missing size from a given one.
    // Unlike DrawObject, this passes a given size on without testing that it is positive.
    const QVPoint* size_ref = nullptr;
    if (area.size != nullptr) {
        size = { int16_t(area.size->x), int16_t(area.size->y) };
        size_ref = &size;
    }
    QVScreen* screen = QVScreenGet();
    return screen != nullptr ? screen->Snapshot(rect, window, display, size_ref) : nullptr;
}

// The id is read as a 32-bit unsigned number and then widened to the window type. The output is
// written only on success, so a caller's initial value survives text that does not parse.
bool ParseWindowId(QVStringRef text, uintptr_t& r_window)
{
    uint32_t id = 0;
    if (text == nullptr || !QVUtilStringToUInt32(text, id)) return false;
    r_window = id;
    return true;
}

// Writes the bitmap into a new data value; 190 on any failure.
bool ExportToData(QVExecContext& context, const QVImageBitmap* bitmap,
    const QVExportSettings& settings, bool dither, QVDataRef& r_data)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    // The null test comes first, so a stream that could not be created skips the export and ends
    // in the same write error. The last argument is null because data output carries no separate
    // mask.
    bool done = stream != nullptr
        && QVImageExport(bitmap, settings.format, &settings.palette, dither, &settings.metadata,
            stream, nullptr);
    if (done) {
        // After a successful export the stream is handed over here and not closed by this
        // function; the branch below closes it when the export itself failed.
        done = QVImageStreamTakeData(stream, r_data);
    } else if (stream != nullptr) {
        QVByteStreamClose(&stream);
    }
    if (!done) context.Throw(kQVExecErrorExportWrite);
    return done;
}

// Writes the bitmap (and its mask) to the files: 679 without disk access,
// 189 for a file that does not open, 190 when writing fails, which leaves
// no file behind.
bool ExportToFile(QVExecContext& context, const QVImageBitmap* bitmap,
    const QVExportSettings& settings, bool dither, QVStringRef path, QVStringRef mask_path)
{
    if (!context.EnsureDiskAccessIsAllowed()) return false;
    QVByteStream* mask = nullptr;
    // A null or empty mask path means no mask, and the export then gets a null mask stream.
    if (mask_path != nullptr && !QVStringIsEmpty(mask_path)) {
        // The mask is opened before the main file, so a mask that cannot be opened ends the
        // command before the picture's path is opened for writing.
        mask = OpenFile(mask_path, kModeWrite);
        if (mask == nullptr) {
            context.Throw(kQVExecErrorExportOpenFile);
            return false;
        }
    }
    QVByteStream* stream = OpenFile(path, kModeWrite);
    if (stream == nullptr) {
        if (mask != nullptr) QVByteStreamClose(&mask);
        context.Throw(kQVExecErrorExportOpenFile);
        return false;
    }
    const bool done = QVImageExport(
        bitmap, settings.format, &settings.palette, dither, &settings.metadata, stream, mask);
    // Both streams are closed before the outcome is looked at, so neither file is still held open
    // by this function when a failed export deletes them.
    QVByteStreamClose(&stream);
    if (mask != nullptr) QVByteStreamClose(&mask);
    if (!done) {
        QVServicesDeleteFile(path);
        if (mask_path != nullptr && !QVStringIsEmpty(mask_path)) QVServicesDeleteFile(mask_path);
        context.Throw(kQVExecErrorExportWrite);
    }
    return done;
}

void ExportBitmap(QVExecContext& context, const QVImageBitmap* bitmap,
    const QVExportSettings& settings, bool dither, const QVExportTarget& target)
{
    // A path selects the file form; without one, target.r_data must point to a place for the
    // result, as it is dereferenced unchecked. Neither result is returned, since the helpers have
    // already thrown on failure.
    if (target.path != nullptr)
        ExportToFile(context, bitmap, settings, dither, target.path, target.mask_path);
    else
        ExportToData(context, bitmap, settings, dither, *target.r_data);
}

// Exports a snapshot the caller made (null: the source error) and frees it.
void ExportSnapshot(QVExecContext& context, QVImageBitmap* bitmap, uint32_t missing_error,
    const QVExportSettings& settings, const QVExportTarget& target)
{
    if (bitmap == nullptr) {
        context.Throw(missing_error);
        return;
    }
    QVImageBitmapCheckTransparency(bitmap);
    // A snapshot has no image object of its own, so null is passed and the image template decides
    // about dithering.
    ExportBitmap(context, bitmap, settings, DithersFor(nullptr), target);
    QVImageBitmapDestroy(bitmap);
}

// The context is the address of a QVObject pointer. Each image met overwrites the one before, and
// returning true lets the walk go on, so the last image visited remains. With no image the pointer
// is left as it was.
bool FindLastImage(QVControl& control, void* context)
{
    if (control.GetType() == kQVObjectTypeImage) *static_cast<QVObject**>(context) = &control;
    return true;
}

// A new clip of the default stack read from the file, its long id into
// "it": 262 when the file does not open, 263 when its content does not read.
template<typename Clip>
void ImportClip(QVExecContext& context, QVStringRef path, QVClipRing ring)
{
    QVByteStream* stream = OpenForImport(context, path);
    if (stream == nullptr) return;
    // Not null here: OpenForImport gives a stream only after EnsureModifiable has found a default
    // stack.
    QVStack* stack = DefaultStack();
    // The non-throwing form returns null when memory runs out, so the open stream can be closed
    // before the error is raised.
    auto* clip = new (std::nothrow) Clip;
    if (clip == nullptr) {
        QVByteStreamClose(&stream);
        context.ThrowOutOfMemory();
        return;
    }
    char* native = nullptr;
    // The path is converted to a C string for the clip, and a failed conversion skips the import.
    // Both count as a failed import and give error 263.
    const bool imported = QVStringConvertToCString(path, &native) && clip->Import(native, stream);
    QVMemoryDeallocate(native);
    QVByteStreamClose(&stream);
    if (!imported) {
        // The clip has not joined the stack yet, so deleting it leaves nothing behind there.
        delete clip;
        context.Throw(kQVExecErrorImportFailed);
        return;
    }
    // The id and the parent are set before the clip is appended, and the long id is asked for
    // last, once the clip has its place in the stack. A clip that fails to import uses up no id.
    clip->SetIdValue(stack->NewObjectId());
    clip->SetParent(stack);
    // The ring is a pointer to a member function of the stack, which lets one template serve both
    // audio and video clips.
    clip->AppendTo((stack->*ring)());
    QVObjectCommandPutLongId(context, *clip, 0);
}

} // namespace

void QVInterfaceExecImportSnapshotOfScreen(QVExecContext& context, const QVSnapshotArea& area)
{
    // Both checks come before the screen is read, so a refused command takes no snapshot and
    // leaves no bitmap to free.
    if (!context.EnsurePrivacyIsAllowed() || !EnsureModifiable(context)) return;
    ImportBitmap(context, SnapshotScreen(0, nullptr, area), kQVExecErrorNoScreenSnapshot);
}

void QVInterfaceExecImportSnapshotOfStack(
    QVExecContext& context, QVStringRef window, QVStringRef display, const QVSnapshotArea& area)
{
    uintptr_t id = 0;
    // The window id is parsed before the permission checks, so text that is not a number gives the
    // value error whatever the permissions are.
    if (!ParseWindowId(window, id)) {
        context.Throw(kQVExecErrorImportValue);
        return;
    }
    if (!context.EnsurePrivacyIsAllowed() || !EnsureModifiable(context)) return;
    ImportBitmap(context, SnapshotScreen(id, display, area), kQVExecErrorNoScreenSnapshot);
}

void QVInterfaceExecImportSnapshotOfObject(
    QVExecContext& context, QVObject* object, bool effects, const QVSnapshotArea& area)
{
    // Tested before drawing, so no picture is made for a stack that cannot take it. An object that
    // cannot be drawn gives its own error through ImportBitmap.
    if (!EnsureModifiable(context)) return;
    ImportBitmap(context, DrawObject(object, effects, area), kQVExecErrorImportSnapshotObject);
}

void QVInterfaceExecImportImage(
    QVExecContext& context, QVStringRef path, QVStringRef mask_path, QVObject* container)
{
    QVByteStream* stream = OpenForImport(context, path);
    if (stream == nullptr) return;
    QVByteStream* mask = nullptr;
    // Only a null mask path means no mask. An empty one goes to OpenForImport, fails to open and
    // ends the command with error 262, unlike the export side, where an empty mask path is
    // ignored.
    if (mask_path != nullptr) {
        mask = OpenForImport(context, mask_path);
        if (mask == nullptr) {
            // The main stream is already open at this point and has to be closed before leaving;
            // the error was thrown by OpenForImport.
            QVByteStreamClose(&stream);
            return;
        }
    }
    QVImage* image = NewImageFromTemplate();
    if (image == nullptr) {
        QVByteStreamClose(&stream);
        if (mask != nullptr) QVByteStreamClose(&mask);
        context.ThrowOutOfMemory();
        return;
    }
    image->ChangeFlag(true, kQVImageFlagAlwaysBuffer);
    const uint32_t status = image->ImportFromFile(path, stream, mask);
    // The streams are finished with whatever the status is, so they are closed once here rather
    // than on each path. A status of 0 is success.
    QVByteStreamClose(&stream);
    if (mask != nullptr) QVByteStreamClose(&mask);
    if (status != 0) {
        delete image;
        context.Throw(kQVExecErrorImportFailed);
        return;
    }
    AttachNewImage(context, image, container);
}

void QVInterfaceExecImportAudioClip(QVExecContext& context, QVStringRef path)
{
    ImportClip<QVAudioClip>(context, path, &QVStack::AudioClipsRing);
}

void QVInterfaceExecImportVideoClip(QVExecContext& context, QVStringRef path)
{
    ImportClip<QVVideoClip>(context, path, &QVStack::VideoClipsRing);
}

void QVInterfaceExecImportWidget(QVExecContext& context, QVArrayRef array, QVObject* container)
{
    // The stack to be modified is the container's own when one is given, which need not be the
    // default stack. That is why EnsureModifiable, which looks at the default stack, is not used
    // here.
    QVStack* stack = container != nullptr ? QVStackOf(*container) : DefaultStack();
    if (stack == nullptr || stack->IsCantModify()) {
        context.Throw(kQVExecErrorCreateCantModify);
        return;
    }
    // A widget can go into a card or a group and nothing else. A null container passes this test
    // and is handed on as null.
    if (container != nullptr && container->GetType() != kQVObjectTypeCard
        && container->GetType() != kQVObjectTypeGroup) {
        context.Throw(kQVExecErrorCreateContainer);
        return;
    }
    QVValueRef kind = nullptr, state = nullptr;
    // Both keys must be present before their types are examined; the short-circuit keeps the null
    // pointers from being read. The kind may be a string or a name, the state an array or null. An
    // array without "$state" is refused, while one that holds null there is accepted.
    if (!QVArrayFetchValue(array, false, QVNAME("$kind"), &kind)
        || !QVArrayFetchValue(array, false, QVNAME("$state"), &state)
        || (QVValueGetTypeCode(kind) != kQVValueTypeCodeString
            && QVValueGetTypeCode(kind) != kQVValueTypeCodeName)
        || (QVValueGetTypeCode(state) != kQVValueTypeCodeArray
            && QVValueGetTypeCode(state) != kQVValueTypeCodeNull)) {
        context.Throw(kQVExecErrorImportWidgetKeys);
        return;
    }
    QVNameRef kind_name = nullptr;
    // Either branch leaves one reference in kind_name: a name is retained, a string is made into a
    // new name. The single release at the end matches both.
    if (QVValueGetTypeCode(kind) == kQVValueTypeCodeName)
        kind_name = static_cast<QVNameRef>(QVValueRetain(kind));
    else if (!QVNameCreate(static_cast<QVStringRef>(kind), &kind_name)) {
        context.ThrowOutOfMemory();
        return;
    }
    // A state of the null type is turned into a null pointer, so the callee sees no state instead
    // of a null value.
    QVInterfaceCreateWidget(context, nullptr, kind_name,
        QVValueGetTypeCode(state) == kQVValueTypeCodeNull ? nullptr : state, container,
        QVAttachVisibility::Keep);
    QVValueRelease(kind_name);
}

void QVInterfaceExecExportSnapshotOfScreen(QVExecContext& context, const QVSnapshotArea& area,
    const QVExportSettings& settings, const QVExportTarget& target)
{
    if (!context.EnsurePrivacyIsAllowed()) return;
    ExportSnapshot(
        context, SnapshotScreen(0, nullptr, area), kQVExecErrorExportSource, settings, target);
}

void QVInterfaceExecExportSnapshotOfStack(QVExecContext& context, QVStringRef window,
    QVStringRef display, const QVSnapshotArea& area, const QVExportSettings& settings,
    const QVExportTarget& target)
{
    uintptr_t id = 0;
    // A window id that does not parse is reported with the same source error as a snapshot that
    // could not be taken.
    if (!ParseWindowId(window, id)) {
        context.Throw(kQVExecErrorExportSource);
        return;
    }
    if (!context.EnsurePrivacyIsAllowed()) return;
    ExportSnapshot(
        context, SnapshotScreen(id, display, area), kQVExecErrorExportSource, settings, target);
}

void QVInterfaceExecExportSnapshotOfObject(QVExecContext& context, QVObject* object, bool effects,
    const QVSnapshotArea& area, const QVExportSettings& settings, const QVExportTarget& target)
{
    ExportSnapshot(context, DrawObject(object, effects, area), kQVExecErrorExportSnapshotObject,
        settings, target);
}

void QVInterfaceExecExportImage(QVExecContext& context, QVObject* image,
    const QVExportSettings& settings, const QVExportTarget& target)
{
    // The image is chosen in steps: the one given, else the first object selected, else the last
    // image on the default stack's current card. With nothing selected and three images on the
    // card, the third one visited is used.
    if (image == nullptr && g_selectionList != nullptr) image = g_selectionList->GetFirst();
    if (image == nullptr) {
        QVStack* stack = DefaultStack();
        QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
        // FindLastImage writes through this address, so the variable has to be a plain QVObject
        // pointer. It is null before the walk and remains so if the card has no image.
        if (card != nullptr) card->ForEachControl(FindLastImage, &image);
    }
    if (image == nullptr || !image->IsOpen()) {
        context.Throw(kQVExecErrorExportSource);
        return;
    }
    // The type is tested before the cast because the caller or the selection may supply another
    // kind of object.
    if (image->GetType() != kQVObjectTypeImage) {
        context.Throw(kQVExecErrorExportNotImage);
        return;
    }
    auto* source = static_cast<QVImage*>(image);
    const QVRectangle& rect = source->GetRect();
    // An image with no width or no height gives an empty data value rather than an error. This
    // applies to data targets alone; with a path, such an image goes on to the normal export.
    if (target.path == nullptr && (rect.width == 0 || rect.height == 0)) {
        if (!QVDataCreateWithBytes(nullptr, 0, target.r_data)) context.ThrowOutOfMemory();
        return;
    }
    QVImageBitmap* bitmap = nullptr;
    if (!source->CopyBitmap(bitmap)) {
        // An image without a picture shows nothing: its pixels are clear.
        if (source->GetRep() != nullptr || !QVImageBitmapCreate(rect.width, rect.height, bitmap)) {
            context.Throw(kQVExecErrorExportWrite);
            return;
        }
        QVImageBitmapClear(bitmap);
    }
    QVImageBitmapCheckTransparency(bitmap);
    // Here the image's own flag decides about dithering, not the template's.
    ExportBitmap(context, bitmap, settings, DithersFor(image), target);
    QVImageBitmapDestroy(bitmap);
}

void QVInterfaceExecExportWidgetToArray(QVExecContext& context, QVObject* object, QVArrayRef& r_array)
{
    r_array = nullptr;
    auto* widget = object != nullptr && object->GetType() == kQVObjectTypeWidget
        ? static_cast<QVWidget*>(object)
        : nullptr;
    if (widget == nullptr) {
        // The shared empty array is retained, so the caller gets a reference to release here just
        // as it does for a newly built array.
        r_array = static_cast<QVArrayRef>(QVValueRetain(kQVEmptyArray));
        return;
    }
    // The state the widget saves (its module's, or the one an unbound
    // widget keeps), copied; the empty array for none.
    QVValueRef kept = widget->CopyState();
    QVValueRef state = nullptr;
    QVArrayRef array = nullptr;
    QVNameRef kind = widget->GetKind();
    // The steps run in order and stop at the first failure, so the array is not stored into unless
    // it was created. A widget without a kind is saved with an empty string under "$kind". The two
    // keys are the ones that QVInterfaceExecImportWidget requires.
    bool made = QVValueCopy(kept != nullptr ? kept : kQVEmptyArray, &state)
        && QVArrayCreateMutable(&array)
        && QVArrayStoreValue(array, false, QVNAME("$kind"),
            kind != nullptr ? QVNameGetString(kind) : kQVEmptyString)
        && QVArrayStoreValue(array, false, QVNAME("$state"), state);
    QVValueRelease(state);
    QVValueRelease(kept);
    if (!made) {
        // A partly filled array is dropped, and r_array keeps the null set at the start.
        QVValueRelease(array);
        context.ThrowOutOfMemory();
        return;
    }
    r_array = array;
}
