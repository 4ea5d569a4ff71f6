// Images as cursors: the paint tools' shapes show as the brush, spray and
// eraser cursors, and scripts make any image the cursor or the default
// cursor. A picture becomes a cursor within what the platform shows: no
// larger than its largest size, alpha reduced to on and off, and two
// colours where it has no colour cursors.

#include "QVImage.h"
#include "QVImageEditor.h"

#include "QVGlobals.h"
#include "QVInputEvents.h"
#include "QVScreen.h"

#include "QVImageBitmap.h"
#include "QVImagePalette.h"
#include "QVImageResample.h"
#include "QVImageTransform.h"

#include "QVMemory.h"

#include <algorithm>

namespace {

// The cursor-table entry a tool's shape shows as.
uint32_t CursorEntryForTool(uint32_t tool)
{
    switch (QVTool(tool)) {
    case QVTool::Brush: return kQVCursorEntryBrush;
    case QVTool::Eraser: return kQVCursorEntryEraser;
    case QVTool::Spray: return kQVCursorEntrySpray;
    default: return kQVStandardCursorCount;
    }
}

// The bitmap reduced to two colours (black and white where the platform
// asks for them, else the picture's best two), dithered, fully
// transparent pixels kept transparent; false leaves it as it was.
bool ReduceToTwoColours(QVImageBitmap*& x_bitmap, bool black_and_white)
{
    QVImagePaletteColor palette_storage[2] = { { 0, 0, 0 }, { 65535, 65535, 65535 } };
    QVImagePaletteColor* palette = palette_storage;
    if (!black_and_white) {
        palette = nullptr;
        if (!QVImagePaletteOptimal(x_bitmap, 2, palette)) return false;
    }
    QVImageIndexedBitmap* indexed = nullptr;
    QVImageBitmap* expanded = nullptr;
    const bool done = QVImageRemapToPalette(x_bitmap, palette, 2, true, true, indexed)
        && QVImageIndexedBitmapToBitmap(indexed, expanded);
    if (indexed != nullptr) QVImageIndexedBitmapDestroy(indexed);
    if (palette != palette_storage) QVMemoryDeleteArray(palette);
    if (!done) return false;
    QVImageBitmapDestroy(x_bitmap);
    x_bitmap = expanded;
    return true;
}

} // namespace

QVCursor* QVImageMakeCursor(QVImage& image)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return nullptr;
    const QVCursorLimits& limits = screen->GetCursorLimits();

    // A hidden image still decodes for its cursor, within a use of its rep
    // that leaves the image where it is.
    const bool was_buffering = g_properties.buffer_hidden_images;
    g_properties.buffer_hidden_images = true;
    QVImageBitmap* locked = nullptr;
    QVImageBitmap* bitmap = nullptr;
    bool copied = image.LockBitmapInPlace(false, locked);
    copied = copied && QVImageBitmapCopy(locked, bitmap);
    if (locked != nullptr) image.ReleaseBitmapInPlace();
    g_properties.buffer_hidden_images = was_buffering;
    if (!copied) return nullptr;

    int32_t hot_x = image.GetHotSpotX();
    int32_t hot_y = image.GetHotSpotY();
    const uint32_t width = bitmap->width, height = bitmap->height;
    const uint32_t most = std::max(width, height);
    if (limits.max_size != 0 && most > limits.max_size) {
        QVImageBitmap* scaled = nullptr;
        if (!QVImageBitmapScale(bitmap, width * limits.max_size / most,
                height * limits.max_size / most, kQVImageScaleQualityNearestToo, scaled)) {
            QVImageBitmapDestroy(bitmap);
            return nullptr;
        }
        QVImageBitmapDestroy(bitmap);
        bitmap = scaled;
        hot_x = int32_t(int64_t(hot_x) * limits.max_size / most);
        hot_y = int32_t(int64_t(hot_y) * limits.max_size / most);
    }
    QVImageBitmapCheckTransparency(bitmap);
    if (bitmap->has_alpha && !limits.alpha) QVImageBitmapDitherAlpha(bitmap);
    if (!limits.colour && !ReduceToTwoColours(bitmap, limits.black_and_white)) {
        QVImageBitmapDestroy(bitmap);
        return nullptr;
    }
    // The screen takes straight pixels and premultiplies them itself.
    QVCursor* cursor = screen->CreateCursor(bitmap, hot_x, hot_y);
    QVImageBitmapDestroy(bitmap);
    return cursor;
}

void QVImageSetToolCursor(QVImage& image, uint32_t tool)
{
    const uint32_t entry = CursorEntryForTool(tool);
    QVScreen* screen = QVScreenGet();
    if (entry >= kQVStandardCursorCount || screen == nullptr) return;
    // A picture that makes no cursor keeps the one there is.
    if (QVCursor* cursor = QVImageMakeCursor(image)) screen->SetCursorForId(entry, cursor);
}

void QVImage::SetAsCursor(bool is_default)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return;
    QVCursor* cursor = QVImageMakeCursor(*this);
    // Without a picture the custom cursor the setting had stays.
    if (cursor == nullptr) return;
    screen->SetCustomCursor(is_default ? 1 : 0, GetId(), cursor);
}
