// What the object base asks of the image layer: patterns by image id and
// the mask of a window's shape image; and what the drawing interface asks:
// a pattern's image to paint with.

#include "QVImages.h"

#include "QVImage.h"
#include "QVPaintControls.h"
#include "QVPattern.h"

#include "QVCard.h"
#include "QVControlClasses.h"
#include "QVGlobals.h"
#include "QVSelectionServices.h"
#include "QVStack.h"
#include "QVStackDrawingState.h"

#include "QVImageBitmap.h"

#include "QVContext.h"
#include "QVLayerServices.h"

#include <new>

namespace {

QVObject* (*s_previousFind)(uint32_t, uint32_t) = nullptr;

QVObject* FindIncludingBuiltIns(uint32_t type, uint32_t id)
{
    QVObject* found = s_previousFind != nullptr ? s_previousFind(type, id) : nullptr;
    if (found == nullptr && type == kQVObjectTypeImage) found = QVImageFindBuiltInImage(id);
    return found;
}

} // namespace

void QVImagesInstall()
{
    QVControlClassRegister(
        kQVRecordTagImage, []() -> QVControl* { return new (std::nothrow) QVImage; });
    QVControlClassRegister(
        kQVRecordTagMagnifier, []() -> QVControl* { return new (std::nothrow) QVMagnifier; });
    QVControlClassRegister(
        kQVRecordTagColorPalette, []() -> QVControl* { return new (std::nothrow) QVColorPalette; });
    QVObjectTreeServices tree = QVObjectTreeServicesGet();
    tree.acquire_pattern = [](uint32_t image_id, QVObject* object) {
        return g_patternCache.Acquire(image_id, object);
    };
    tree.release_pattern = [](QVPattern** x_slot) {
        QVPattern* pattern = *x_slot;
        if (g_patternCache.Release(x_slot) == nullptr) {
            // A pattern the cache does not know belongs to the slot.
            QVPatternRelease(pattern);
            *x_slot = nullptr;
        }
    };
    // The built-in brush images come after the open stacks' images.
    if (tree.find_control_in_open_stacks != FindIncludingBuiltIns) {
        s_previousFind = tree.find_control_in_open_stacks;
        tree.find_control_in_open_stacks = FindIncludingBuiltIns;
    }
    QVObjectTreeServicesInstall(tree);

    // A window's shape is the alpha of its image's current frame.
    QVStackSetWindowMaskMaker([](QVObject& object, uint32_t width, uint32_t height) -> QVGImage* {
        auto* image = dynamic_cast<QVImage*>(&object);
        QVImageBitmap* bitmap = nullptr;
        const QVImageSize size { width, height };
        if (image == nullptr || width == 0 || height == 0
            || !QVImageLockBitmap(*image, true, true, &size, bitmap))
            return nullptr;
        QVGImage* mask = nullptr;
        if (!QVImageBitmapCopyToGImage(bitmap, true, mask)) mask = nullptr;
        QVImageReleaseBitmapCache(*image);
        return mask;
    });

    // A paint press on a card without an image paints into a new one of the
    // image template covering the card.
    QVSelectionServices selection = QVSelectionServicesGet();
    selection.make_paint_image = [](QVCard& card) -> QVControl* {
        QVStack* stack = QVStackOf(card);
        if (stack == nullptr) return nullptr;
        QVControl* original = QVControlOf(g_templates.image);
        QVControl* image = original != nullptr ? original->Clone() : new (std::nothrow) QVImage;
        if (image == nullptr) return nullptr;
        image->SetIdValue(stack->NewObjectId());
        image->SetParent(stack);
        const QVRectangle& area = card.GetRect();
        image->SetRectValue({ 0, 0, area.width, area.height });
        return image;
    };
    QVSelectionServicesInstall(selection);

    QVContextServices drawing = QVContextServicesGet();
    drawing.retain_pattern = QVPatternRetain;
    drawing.release_pattern = QVPatternRelease;
    drawing.lock_pattern_image = [](QVPattern* pattern, const QVGAffineTransform& device_transform,
                                     QVGImage*& r_image, QVGAffineTransform& r_transform,
                                     QVGImageFilter& r_filter) {
        uint32_t filter = kQVGImageFilterNone;
        QVPatternGetFilter(pattern, filter);
        r_filter = QVGImageFilter(filter);
        return QVPatternLockImage(pattern, device_transform, r_image, r_transform);
    };
    drawing.unlock_pattern_image = QVPatternUnlockImage;
    QVContextServicesInstall(drawing);
}
