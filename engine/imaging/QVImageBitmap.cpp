// Bitmaps and indexed bitmaps: creation, pixel copies, alpha arithmetic,
// masks, the exact conversion to a palette and the graphics-layer hand-off.

#include "QVImageBitmap.h"

#include "QVError.h"
#include "QVMemory.h"

#include <algorithm>
#include <string.h>

namespace {

// One limit in bytes for the whole process. Changing it affects later checks only; bitmaps that
// already exist are untouched.
uint64_t s_decodeLimit = kQVImageDecodeLimitDefault;

// Red and blue, or green, of a pixel scaled by an 8-bit weight over 255,
// exactly rounded: t = c x w + 128, then (t + (t >> 8)) >> 8.
inline uint32_t ScalePair(uint32_t pair, uint32_t weight)
{
    // Two channels are scaled at once, 16 bits apart. Each product is at most 255 x 255 + 128 =
    // 65153, so the low one can't carry into the high one. For channel 200 and weight 128, t is
    // 25728 and the result is 100.
    uint32_t t = pair * weight + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

template<typename Visit> void ForEachPixel(QVImageBitmap* bitmap, Visit visit)
{
    for (uint32_t y = 0; y < bitmap->height; y++) {
        uint32_t* row = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
            row[x] = visit(row[x]);
    }
}

// Divides the alpha back out, truncating: channel 64 at alpha 128 gives 127. A channel above its
// alpha is not valid premultiplied data; 200 at alpha 100 gives 510, which becomes 255 with
// saturate and wraps to 254 without.
uint32_t UnpremultiplyPixel(uint32_t pixel, bool saturate)
{
    uint32_t alpha = pixel >> 24;
    if (alpha == 0) return 0;
    if (alpha == 255) return pixel;
    uint32_t result = pixel & 0xFF000000u;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        uint32_t channel = (pixel >> shift) & 0xFF;
        uint32_t value = saturate && channel > alpha ? 255 : (channel * 255 / alpha) & 0xFF;
        result |= value << shift;
    }
    return result;
}

// Checks the size before allocating anything and sets r_bitmap only on success. The new bitmap has
// tightly packed rows and both flags false, so a caller that stores transparent pixels must update
// the flags.
bool AllocateBitmap(uint32_t width, uint32_t height, QVImageBitmap*& r_bitmap)
{
    if (!QVImageSizeIsWithinLimit(width, height)) return QVErrorThrowOutOfMemory();
    void* record;
    if (!QVMemoryNew(sizeof(QVImageBitmap), &record)) return false;
    void* pixels;
    if (!QVMemoryAllocate(size_t(width) * height * 4, &pixels)) {
        // The record is not yet reachable by the caller, so it has to be released here.
        QVMemoryDelete(record);
        return false;
    }
    auto* bitmap = static_cast<QVImageBitmap*>(record);
    *bitmap = { width, height, width * 4, static_cast<uint32_t*>(pixels), false, false };
    r_bitmap = bitmap;
    return true;
}

} // namespace

uint64_t QVImageGetDecodeLimit()
{
    return s_decodeLimit;
}

void QVImageSetDecodeLimit(uint64_t limit)
{
    s_decodeLimit = limit;
}

bool QVImageSizeIsWithinLimit(uint32_t width, uint32_t height, uint32_t count)
{
    // Empty sizes count as outside the limit, so creating a bitmap with a zero side fails.
    if (width == 0 || height == 0) return false;
    // At most 2^32 x 2^32 x 4: the product only overflows 64 bits with the count.
    uint64_t bytes = uint64_t(width) * height * 4;
    // Dividing the limit avoids multiplying by the count. With a limit of 1000 bytes, a 10 x 10
    // bitmap takes 400: two are allowed (500 each), three are not (333 each). A count of 0 passes
    // for any size that isn't empty.
    return count == 0 || bytes <= s_decodeLimit / count;
}

bool QVImageBitmapCreate(uint32_t width, uint32_t height, QVImageBitmap*& r_bitmap)
{
    return AllocateBitmap(width, height, r_bitmap);
}

// Frees the pixels along with the record, so it must not be given a view made by
// QVImageBitmapFromRaster, whose pixels belong to the raster.
void QVImageBitmapDestroy(QVImageBitmap* bitmap)
{
    if (bitmap == nullptr) return;
    QVMemoryDeallocate(bitmap->pixels);
    QVMemoryDelete(bitmap);
}

bool QVImageBitmapCopy(const QVImageBitmap* bitmap, QVImageBitmap*& r_copy)
{
    if (bitmap == nullptr) return false;
    QVImageBitmap* copy;
    if (!AllocateBitmap(bitmap->width, bitmap->height, copy)) return false;
    // Copied by rows because the source may be a raster view with a wider stride, while the copy
    // is tightly packed.
    for (uint32_t y = 0; y < bitmap->height; y++)
        memcpy(QVImageBitmapRow(copy, y), QVImageBitmapRow(bitmap, y), size_t(bitmap->width) * 4);
    copy->has_transparency = bitmap->has_transparency;
    copy->has_alpha = bitmap->has_alpha;
    r_copy = copy;
    return true;
}

bool QVImageBitmapCopyRect(
    const QVImageBitmap* bitmap, const QVRectangle& rect, QVImageBitmap*& r_copy)
{
    if (bitmap == nullptr) return false;
    // A rectangle covering the whole bitmap takes the plain copy, which carries the flags over
    // without scanning the pixels.
    if (rect.x == 0 && rect.y == 0 && rect.width == bitmap->width && rect.height == bitmap->height)
        return QVImageBitmapCopy(bitmap, r_copy);
    QVImageBitmap* copy;
    if (!AllocateBitmap(rect.width, rect.height, copy)) return false;
    QVImageBitmapBlit(bitmap, copy, rect.x, rect.y, 0, 0, rect.width, rect.height);
    // A part of a transparent bitmap may be fully opaque, so the flags come from the copied pixels
    // and not from the source.
    if (bitmap->has_transparency) QVImageBitmapCheckTransparency(copy);
    r_copy = copy;
    return true;
}

// Makes a view and copies nothing: writes through it reach the raster, and it is valid only as
// long as the raster's pixels are. Both flags are set for any format with alpha, without looking
// at the pixels.
void QVImageBitmapFromRaster(QVImageBitmap& r_bitmap, const QVGRaster& raster)
{
    bool alpha = raster.format != kQVGRasterFormatNoAlpha;
    r_bitmap = { raster.width, raster.height, raster.stride, static_cast<uint32_t*>(raster.pixels),
        alpha, alpha };
}

// Copies the raster and converts it to the requested alpha form. The flags taken from the view are
// provisional, but the conversions need them set, as they skip a bitmap marked opaque; the final
// scan then makes them exact.
bool QVImageBitmapCopyFromRaster(
    const QVGRaster& raster, bool premultiplied, QVImageBitmap*& r_bitmap)
{
    // An alpha-only raster has one byte a pixel: no bitmap of words.
    if (raster.format == kQVGRasterFormatAlpha) return false;
    QVImageBitmap view;
    QVImageBitmapFromRaster(view, raster);
    QVImageBitmap* copy = nullptr;
    if (!QVImageBitmapCopy(&view, copy)) return false;
    if (raster.format == kQVGRasterFormatNoAlpha) {
        // Such a raster's alpha bytes are unspecified.
        for (uint32_t y = 0; y < copy->height; y++) {
            uint32_t* row = QVImageBitmapRow(copy, y);
            for (uint32_t x = 0; x < copy->width; x++)
                row[x] |= 0xFF000000u;
        }
    } else if (raster.format == kQVGRasterFormatPremultiplied && !premultiplied) {
        QVImageBitmapUnpremultiply(copy);
    } else if (raster.format == kQVGRasterFormatUnpremultiplied && premultiplied) {
        QVImageBitmapPremultiply(copy);
    }
    QVImageBitmapCheckTransparency(copy);
    r_bitmap = copy;
    return true;
}

void QVImageBitmapClear(QVImageBitmap* bitmap)
{
    for (uint32_t y = 0; y < bitmap->height; y++)
        memset(QVImageBitmapRow(bitmap, y), 0, size_t(bitmap->width) * 4);
    bitmap->has_transparency = true;
}

// Does no clipping, so the rectangle must lie within the bitmap.
void QVImageBitmapClearRect(QVImageBitmap* bitmap, const QVRectangle& rect)
{
    for (uint32_t y = 0; y < rect.height; y++)
        memset(QVImageBitmapRow(bitmap, uint32_t(rect.y + int32_t(y))) + rect.x, 0,
            size_t(rect.width) * 4);
    bitmap->has_transparency = true;
}

// Leaves both flags alone, so a caller filling with a pixel that is not opaque has to update them.
void QVImageBitmapFill(QVImageBitmap* bitmap, uint32_t pixel)
{
    for (uint32_t y = 0; y < bitmap->height; y++)
        std::fill_n(QVImageBitmapRow(bitmap, y), bitmap->width, pixel);
}

uint32_t QVImageBitmapGetPixel(const QVImageBitmap* bitmap, uint32_t x, uint32_t y)
{
    // Outside the bitmap, or without one, the answer is a transparent pixel. QVImageBitmapSetPixel
    // has no such check and needs valid coordinates.
    if (bitmap == nullptr || x >= bitmap->width || y >= bitmap->height) return 0;
    return QVImageBitmapRow(bitmap, y)[x];
}

void QVImageBitmapSetPixel(QVImageBitmap* bitmap, uint32_t x, uint32_t y, uint32_t pixel)
{
    QVImageBitmapRow(bitmap, y)[x] = pixel;
}

bool QVImageBitmapHasTransparency(const QVImageBitmap* bitmap)
{
    return bitmap != nullptr && bitmap->has_transparency;
}

bool QVImageBitmapGetTransparency(const QVImageBitmap* bitmap, bool& r_has_alpha)
{
    if (bitmap == nullptr) return false;
    r_has_alpha = bitmap->has_alpha;
    return bitmap->has_transparency;
}

// Recomputes both flags from the pixels: has_transparency means some alpha is below 255, has_alpha
// that some alpha lies strictly between 0 and 255. A bitmap with only alphas 0 and 255 gets the
// first flag alone.
void QVImageBitmapCheckTransparency(QVImageBitmap* bitmap)
{
    if (bitmap == nullptr) return;
    bitmap->has_transparency = false;
    bitmap->has_alpha = false;
    for (uint32_t y = 0; y < bitmap->height; y++) {
        const uint32_t* row = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++) {
            uint32_t alpha = row[x] >> 24;
            if (alpha == 255) continue;
            bitmap->has_transparency = true;
            if (alpha != 0) {
                bitmap->has_alpha = true;
                // Both flags are now true and no later pixel can change them. Opaque bitmaps and
                // those with only alpha 0 and 255 are scanned to the end.
                return;
            }
        }
    }
}

// Finds the smallest rectangle holding every pixel whose alpha isn't 0, partly transparent ones
// included. It trusts has_transparency: a bitmap marked opaque is reported whole without a scan.
void QVImageBitmapOpaqueBounds(const QVImageBitmap* bitmap, QVRectangle& r_bounds)
{
    r_bounds = { 0, 0, 0, 0 };
    if (bitmap == nullptr) return;
    if (!bitmap->has_transparency) {
        r_bounds = { 0, 0, uint16_t(bitmap->width), uint16_t(bitmap->height) };
        return;
    }
    // The edges start inverted, so the first visible pixel sets all four.
    int64_t left = bitmap->width, top = bitmap->height, right = -1, bottom = -1;
    for (uint32_t y = 0; y < bitmap->height; y++) {
        const uint32_t* row = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++) {
            if ((row[x] >> 24) == 0) continue;
            left = std::min<int64_t>(left, x);
            right = std::max<int64_t>(right, x);
            top = std::min<int64_t>(top, y);
            bottom = y;
        }
    }
    // No visible pixel was found, so the bounds stay empty.
    if (right < 0) return;
    // Both edges are inclusive, hence the added 1: columns 3 to 7 give a width of 5.
    r_bounds = { int16_t(left), int16_t(top), uint16_t(right - left + 1), uint16_t(bottom - top + 1) };
}

void QVImageBitmapBlit(const QVImageBitmap* source, QVImageBitmap* destination, int32_t source_x,
    int32_t source_y, int32_t destination_x, int32_t destination_y, uint32_t width, uint32_t height)
{
    int64_t sx = std::max(source_x, 0), sy = std::max(source_y, 0);
    int64_t dx = std::max(destination_x, 0), dy = std::max(destination_y, 0);
    // The copied width is the least of what the source has left, what was asked for and what the
    // destination has left. Signed 64-bit values let a start beyond an edge come out negative,
    // which copies nothing.
    int64_t columns = std::min(
        { int64_t(source->width) - sx, int64_t(width), int64_t(destination->width) - dx });
    int64_t rows = std::min(
        { int64_t(source->height) - sy, int64_t(height), int64_t(destination->height) - dy });
    if (columns > 0 && rows > 0)
        for (int64_t row = 0; row < rows; row++)
            memmove(QVImageBitmapRow(destination, uint32_t(dy + row)) + dx,
                QVImageBitmapRow(source, uint32_t(sy + row)) + sx, size_t(columns) * 4);
    // If both were marked opaque the result is opaque too and the scan is skipped. Otherwise the
    // whole destination is scanned, since the copy may have covered its last transparent pixel or
    // brought in a new one.
    if (source->has_transparency || destination->has_transparency)
        QVImageBitmapCheckTransparency(destination);
}

void QVImageBitmapClipRect(
    const QVImageBitmap* bitmap, int32_t& x_x, int32_t& x_y, int32_t& x_width, int32_t& x_height)
{
    // Clips one axis to 0 up to limit. With limit 10, position -5 and size 20 become 0 and 10, as
    // the far end, 15, is cut to 10. An interval entirely outside gets size 0.
    auto clip = [](int32_t& x_position, int32_t& x_size, uint32_t limit) {
        int64_t old = x_position;
        int64_t position = std::max<int64_t>(std::min<int64_t>(old, limit), 0);
        int64_t size = std::min<int64_t>(limit, old + x_size) - position;
        x_position = int32_t(position);
        x_size = int32_t(std::max<int64_t>(size, 0));
    };
    clip(x_x, x_width, bitmap->width);
    clip(x_y, x_height, bitmap->height);
}

void QVImageBitmapBlitClipped(QVImageBitmap* destination, const QVImageBitmap* source,
    uint32_t destination_point, uint32_t source_point, uint32_t size)
{
    // Points are packed with x in the low 16 bits and y in the high 16, both signed: 0x0002FFFF is
    // x -1, y 2. Sizes are packed alike but unsigned.
    int32_t sx = int16_t(source_point & 0xFFFF), sy = int16_t(source_point >> 16);
    int32_t width = int32_t(size & 0xFFFF), height = int32_t(size >> 16);
    QVImageBitmapClipRect(source, sx, sy, width, height);
    int32_t dx = int16_t(destination_point & 0xFFFF), dy = int16_t(destination_point >> 16);
    // The size already clipped to the source is clipped again to the destination, so the result
    // fits both.
    QVImageBitmapClipRect(destination, dx, dy, width, height);
    if (width == 0 || height == 0) return;
    for (int32_t row = 0; row < height; row++)
        memmove(QVImageBitmapRow(destination, uint32_t(dy + row)) + dx,
            QVImageBitmapRow(source, uint32_t(sy + row)) + sx, size_t(width) * 4);
    if (source->has_transparency || destination->has_transparency)
        QVImageBitmapCheckTransparency(destination);
}

// The rectangle is not clipped and must lie within the bitmap. row_step is the distance in bytes
// between rows of the buffer.
void QVImageBitmapReadRect(const QVImageBitmap* bitmap, uint32_t x, uint32_t y, uint32_t width,
    uint32_t height, uint32_t row_step, void* buffer)
{
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t row = 0; row < height; row++, out += row_step)
        memcpy(out, QVImageBitmapRow(bitmap, y + row) + x, size_t(width) * 4);
}

void QVImageBitmapWriteRect(
    QVImageBitmap* bitmap, const QVRectangle& rect, const void* buffer, uint32_t row_step)
{
    auto* in = static_cast<const uint8_t*>(buffer);
    for (uint32_t row = 0; row < rect.height; row++, in += row_step)
        memcpy(QVImageBitmapRow(bitmap, uint32_t(rect.y + int32_t(row))) + rect.x, in,
            size_t(rect.width) * 4);
    // The new pixels may add or remove transparency anywhere in the rectangle, so the flags are
    // recomputed over the whole bitmap.
    QVImageBitmapCheckTransparency(bitmap);
}

// The buffer stands for the requested rectangle. Where that reaches outside the bitmap, the buffer
// is left as it was, so the caller has to prepare those parts.
void QVImageBitmapCopyPremultiplied(const QVImageBitmap* bitmap, int32_t x, int32_t y,
    int32_t width, int32_t height, uint32_t row_step, void* buffer)
{
    int32_t cx = x, cy = y, cw = width, ch = height;
    QVImageBitmapClipRect(bitmap, cx, cy, cw, ch);
    // This must come before the offsets below: a rectangle starting beyond the right or bottom
    // edge is clipped back, and the differences would be negative.
    if (cw == 0 || ch == 0) return;
    // Skips the rows and columns cut off at the top and left. With x = -3 the bitmap's first
    // column lands 12 bytes into the row.
    auto* out = static_cast<uint8_t*>(buffer) + size_t(cy - y) * row_step + size_t(cx - x) * 4;
    for (int32_t row = 0; row < ch; row++, out += row_step) {
        const uint32_t* in = QVImageBitmapRow(bitmap, uint32_t(cy + row)) + cx;
        auto* words = reinterpret_cast<uint32_t*>(out);
        for (int32_t column = 0; column < cw; column++)
            words[column] = QVImagePixelPremultiply(in[column]);
    }
}

uint32_t QVImagePixelPremultiply(uint32_t pixel)
{
    uint32_t alpha = pixel >> 24;
    if (alpha == 0) return 0;
    if (alpha == 255) return pixel;
    // Red and blue are scaled together and green on its own, moved down to the low byte and back;
    // the alpha stays as it is.
    return (pixel & 0xFF000000u) | ScalePair(pixel & 0x00FF00FFu, alpha)
        | (ScalePair((pixel >> 8) & 0xFF, alpha) << 8);
}

uint32_t QVImagePixelUnpremultiply(uint32_t pixel)
{
    return UnpremultiplyPixel(pixel, false);
}

void QVImageBitmapPremultiply(QVImageBitmap* bitmap)
{
    // A bitmap marked opaque is skipped, as alpha 255 changes nothing. The flag must therefore be
    // current before the call.
    if (bitmap->has_transparency) ForEachPixel(bitmap, QVImagePixelPremultiply);
}

void QVImageBitmapUnpremultiply(QVImageBitmap* bitmap)
{
    if (bitmap->has_transparency) ForEachPixel(bitmap, QVImagePixelUnpremultiply);
}

// Unlike QVImageBitmapUnpremultiply this does not consult has_transparency, and channels above
// their alpha become 255 instead of wrapping.
void QVImageBitmapUnpremultiplySaturated(QVImageBitmap* bitmap)
{
    ForEachPixel(bitmap, [](uint32_t pixel) { return UnpremultiplyPixel(pixel, true); });
}

// Makes the pixels valid premultiplied data by lowering channels that exceed their alpha: 200 at
// alpha 100 becomes 100. Pixels with alpha 0 become 0.
void QVImageBitmapClampToAlpha(QVImageBitmap* bitmap)
{
    if (!bitmap->has_transparency) return;
    ForEachPixel(bitmap, [](uint32_t pixel) {
        uint32_t alpha = pixel >> 24;
        if (alpha == 0) return 0u;
        if (alpha == 255) return pixel;
        uint32_t result = pixel & 0xFF000000u;
        for (uint32_t shift = 0; shift < 24; shift += 8)
            result |= std::min((pixel >> shift) & 0xFF, alpha) << shift;
        return result;
    });
}

// Writes one bit a pixel, highest bit first, set where alpha is above the threshold; a threshold
// of 255 sets none.
void QVImageBitmapMakeMask(
    const QVImageBitmap* bitmap, void* buffer, uint32_t row_step, uint8_t threshold)
{
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t y = 0; y < bitmap->height; y++, out += row_step) {
        const uint32_t* row = QVImageBitmapRow(bitmap, y);
        // The bits below are only ever set, so each row starts from zero. A width of 10 takes 2
        // bytes, and any padding up to row_step is not touched.
        memset(out, 0, (size_t(bitmap->width) + 7) / 8);
        // Pixel 10 is in byte 1 under 0x80 >> 2 = 0x20.
        for (uint32_t x = 0; x < bitmap->width; x++)
            if ((row[x] >> 24) > threshold) out[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
}

void QVImageBitmapApplyMask(QVImageBitmap* bitmap, const void* bits, uint32_t row_step)
{
    auto* in = static_cast<const uint8_t*>(bits);
    bool any_clear = false;
    for (uint32_t y = 0; y < bitmap->height; y++, in += row_step) {
        uint32_t* row = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++) {
            bool set = (in[x >> 3] & (0x80 >> (x & 7))) != 0;
            // The old alpha is replaced, not combined. A cleared pixel keeps its color bits, so it
            // is transparent without being 0.
            row[x] = (row[x] & 0x00FFFFFFu) | (set ? 0xFF000000u : 0);
            any_clear |= !set;
        }
    }
    // The mask leaves only alpha 0 or 255, so the flags are known without another scan.
    bitmap->has_alpha = false;
    bitmap->has_transparency = any_clear;
}

// Describes the bitmap's own pixels without copying them, so the raster is valid only while the
// bitmap lives. An opaque bitmap is reported as having no alpha, whatever premultiplied says.
void QVImageBitmapGetRaster(QVGRaster& r_raster, const QVImageBitmap* bitmap, bool premultiplied)
{
    QVGRasterFormat format = !bitmap->has_transparency
        ? kQVGRasterFormatNoAlpha
        : (premultiplied ? kQVGRasterFormatPremultiplied : kQVGRasterFormatUnpremultiplied);
    r_raster = { format, bitmap->width, bitmap->height, bitmap->stride, bitmap->pixels };
}

bool QVImageBitmapToGImage(QVImageBitmap*& x_bitmap, bool premultiplied, QVGImage*& r_image)
{
    // The graphics layer keeps pixels in its own bitmaps: the image takes a
    // copy and the bitmap goes at once, which frees the same memory as
    // handing the block over would.
    if (!QVImageBitmapCopyToGImage(x_bitmap, premultiplied, r_image)) return false;
    QVImageBitmapDestroy(x_bitmap);
    x_bitmap = nullptr;
    return true;
}

bool QVImageBitmapCopyToGImage(const QVImageBitmap* bitmap, bool premultiplied, QVGImage*& r_image)
{
    QVGRaster raster;
    QVImageBitmapGetRaster(raster, bitmap, premultiplied);
    if (!QVGImageCreateWithRaster(raster, r_image)) return QVErrorThrowOutOfMemory();
    return true;
}

// Makes three allocations: record, pixels and a palette of full size. Each failure releases what
// came before, and r_indexed is set only at the end. The result starts with no colors and no
// transparent index.
bool QVImageIndexedBitmapCreate(uint32_t width, uint32_t height, QVImageIndexedBitmap*& r_indexed)
{
    if (!QVImageSizeIsWithinLimit(width, height)) return QVErrorThrowOutOfMemory();
    void *record, *pixels, *palette;
    if (!QVMemoryNew(sizeof(QVImageIndexedBitmap), &record)) return false;
    if (!QVMemoryNewArray(size_t(width) * height, 1, &pixels)) {
        QVMemoryDelete(record);
        return false;
    }
    if (!QVMemoryNewArray(kQVImagePaletteSize, sizeof(QVImagePaletteColor), &palette)) {
        QVMemoryDeleteArray(pixels);
        QVMemoryDelete(record);
        return false;
    }
    auto* indexed = static_cast<QVImageIndexedBitmap*>(record);
    *indexed = { width, height, width, static_cast<uint8_t*>(pixels), 0, kQVImageNoTransparentIndex,
        static_cast<QVImagePaletteColor*>(palette) };
    r_indexed = indexed;
    return true;
}

void QVImageIndexedBitmapDestroy(QVImageIndexedBitmap* indexed)
{
    if (indexed == nullptr) return;
    QVMemoryDeleteArray(indexed->palette);
    QVMemoryDeleteArray(indexed->pixels);
    QVMemoryDelete(indexed);
}

bool QVImageIndexedBitmapHasTransparentIndex(const QVImageIndexedBitmap* indexed)
{
    // A transparent index counts only while it lies within the colors in use, so with a
    // color_count of 0 there is none.
    return indexed->transparent_index < indexed->color_count;
}

// Returns true at once if there already is one, so repeated calls add a single entry. It fails
// when the palette is full.
bool QVImageIndexedBitmapAddTransparentIndex(QVImageIndexedBitmap* indexed)
{
    if (QVImageIndexedBitmapHasTransparentIndex(indexed)) return true;
    if (indexed->color_count >= kQVImagePaletteSize) return false;
    // The new entry goes after the last color: with 5 colors it gets index 5 and the count becomes
    // 6. It is stored as white.
    indexed->transparent_index = indexed->color_count;
    indexed->palette[indexed->color_count++] = { 0xFFFF, 0xFFFF, 0xFFFF };
    return true;
}

bool QVImageIndexedBitmapToBitmap(const QVImageIndexedBitmap* indexed, QVImageBitmap*& r_bitmap)
{
    uint32_t table[kQVImagePaletteSize] = {};
    for (uint32_t index = 0; index < indexed->color_count && index < kQVImagePaletteSize; index++)
        table[index] = QVImagePaletteColorToPixel(indexed->palette[index]);
    bool has_transparent = QVImageIndexedBitmapHasTransparentIndex(indexed);
    // Overrides the color stored for that entry, so its pixels come out as 0.
    if (has_transparent) table[indexed->transparent_index] = 0;
    QVImageBitmap* bitmap;
    if (!AllocateBitmap(indexed->width, indexed->height, bitmap)) return false;
    bool any_transparent = false;
    for (uint32_t y = 0; y < indexed->height; y++) {
        const uint8_t* in = indexed->pixels + size_t(y) * indexed->stride;
        uint32_t* out = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < indexed->width; x++) {
            out[x] = table[in[x]];
            any_transparent |= has_transparent && in[x] == indexed->transparent_index;
        }
    }
    bitmap->has_transparency = any_transparent;
    r_bitmap = bitmap;
    return true;
}

// Gives each distinct opaque pixel value its own entry, in order of first appearance. It fails
// when a pixel is partly transparent or when the palette has no room for another color or the
// transparent entry; the partial result is then destroyed.
bool QVImageBitmapToIndexedExact(
    const QVImageBitmap* bitmap, bool zero_for_transparent, QVImageIndexedBitmap*& r_indexed)
{
    // Opaque pixel values to their indices: 719 buckets by value, each chain
    // searched from its newest entry.
    constexpr uint32_t kBuckets = 719;
    constexpr uint16_t kEnd = 0xFFFF;
    struct Entry {
        uint32_t pixel;
        uint16_t index;
        uint16_t next;
    };
    // Chains are linked by position in entries, not by pointer. kEnd can't be mistaken for a
    // position, as there are at most kQVImagePaletteSize of them.
    uint16_t heads[kBuckets];
    std::fill_n(heads, kBuckets, kEnd);
    Entry entries[kQVImagePaletteSize];
    QVImageIndexedBitmap* indexed;
    if (!QVImageIndexedBitmapCreate(bitmap->width, bitmap->height, indexed)) return false;
    uint32_t used = 0;
    for (uint32_t y = 0; y < bitmap->height; y++) {
        const uint32_t* row = QVImageBitmapRow(bitmap, y);
        uint8_t* out = indexed->pixels + size_t(y) * indexed->stride;
        for (uint32_t x = 0; x < bitmap->width; x++) {
            uint32_t pixel = row[x], alpha = pixel >> 24;
            if (alpha == 0) {
                if (zero_for_transparent) {
                    // Transparent pixels share index 0 with whichever color gets it, and no
                    // transparent entry is added.
                    out[x] = 0;
                } else {
                    // Called for every transparent pixel, but only the first call adds the entry.
                    if (!QVImageIndexedBitmapAddTransparentIndex(indexed)) {
                        QVImageIndexedBitmapDestroy(indexed);
                        return false;
                    }
                    out[x] = uint8_t(indexed->transparent_index);
                }
                continue;
            }
            if (alpha != 255) {
                QVImageIndexedBitmapDestroy(indexed);
                return false;
            }
            uint32_t bucket = pixel % kBuckets;
            uint16_t at = heads[bucket];
            while (at != kEnd && entries[at].pixel != pixel)
                at = entries[at].next;
            if (at != kEnd) {
                out[x] = uint8_t(entries[at].index);
                continue;
            }
            if (indexed->color_count >= kQVImagePaletteSize) {
                QVImageIndexedBitmapDestroy(indexed);
                return false;
            }
            // The palette index and the position in entries differ once a transparent entry has
            // been added, since that takes an index but no place in the table. This is why each
            // entry stores its index.
            uint32_t index = indexed->color_count++;
            // The new entry points to the chain's former head before it becomes the head itself.
            entries[used] = { pixel, uint16_t(index), heads[bucket] };
            heads[bucket] = uint16_t(used++);
            // Multiplying by 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF
            // becomes 0xFFFF. Taking the high byte later gives the original value back.
            indexed->palette[index] = { uint16_t(((pixel >> 16) & 0xFF) * 257),
                uint16_t(((pixel >> 8) & 0xFF) * 257), uint16_t((pixel & 0xFF) * 257) };
            out[x] = uint8_t(index);
        }
    }
    // The palette keeps its room for 256 entries, so that a transparent
    // entry can still be added to it.
    r_indexed = indexed;
    return true;
}
