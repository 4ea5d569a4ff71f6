// What the object base asks of the image layer: patterns by image id.

#include "QVImages.h"

#include "QVPattern.h"

#include "QVLayerServices.h"

void QVImagesInstall()
{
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
    QVObjectTreeServicesInstall(tree);
}
