// The image layer's pixel buffers: 32-bit bitmaps of native 0xAARRGGBB
// words with straight alpha, indexed bitmaps of one byte a pixel with a
// palette of at most 256 colours, the exact conversion between the two,
// alpha arithmetic and masks, and the hand-off to the graphics layer.
//
// Operations answer true on success; a failure leaves the foundation's
// pending error (out of memory, also for a size beyond the decode limit).
// Create and Copy give the caller a bitmap to destroy.
#pragma once

#include "QVGraphics.h"
#include "QVImageSignatures.h"
#include "QVRectangle.h"

#include <stddef.h>
#include <stdint.h>

// The pixels of one bitmap, and the frames of one loader together, may take
// at most this many bytes (width x height x 4, in 64 bits); sizes read from
// files are checked against it before anything is allocated.
constexpr uint64_t kQVImageDecodeLimitDefault = uint64_t(1) << 30;
uint64_t QVImageGetDecodeLimit();
// A test control: lowers (or restores) the limit.
void QVImageSetDecodeLimit(uint64_t limit);
// True when count frames of width x height fit the limit; false for an
// empty size.
bool QVImageSizeIsWithinLimit(uint32_t width, uint32_t height, uint32_t count = 1);

// has_transparency: some pixel has alpha below 255; has_alpha: some pixel
// has alpha strictly between 0 and 255. The flags are a cache: operations
// that change alpha set them or rescan.
struct QVImageBitmap {
    uint32_t width;
    uint32_t height;
    uint32_t stride; // bytes a row: 4 x width for bitmaps made here
    uint32_t* pixels; // foundation block, height x stride bytes
    bool has_transparency;
    bool has_alpha;
};

// Colour components of palettes are 16-bit, an 8-bit value times 257;
// readers take the high byte.
struct QVImagePaletteColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

constexpr uint32_t kQVImagePaletteSize = 256;
constexpr uint32_t kQVImageNoTransparentIndex = 256;

struct QVImageIndexedBitmap {
    uint32_t width;
    uint32_t height;
    uint32_t stride; // = width
    uint8_t* pixels;
    uint32_t color_count;
    // An index below the colour count marks fully transparent pixels; 256 is none.
    uint32_t transparent_index;
    QVImagePaletteColor* palette;
};

inline uint32_t* QVImageBitmapRow(const QVImageBitmap* bitmap, uint32_t y)
{
    return reinterpret_cast<uint32_t*>(
        reinterpret_cast<uint8_t*>(bitmap->pixels) + size_t(y) * bitmap->stride);
}

// Creation and copying. The pixels of a new bitmap are unspecified.
bool QVImageBitmapCreate(uint32_t width, uint32_t height, QVImageBitmap*& r_bitmap);
void QVImageBitmapDestroy(QVImageBitmap* bitmap);
bool QVImageBitmapCopy(const QVImageBitmap* bitmap, QVImageBitmap*& r_copy);
bool QVImageBitmapCopyRect(
    const QVImageBitmap* bitmap, const QVRectangle& rect, QVImageBitmap*& r_copy);
// Fills a caller-held record that views the raster's pixels; never destroy it.
void QVImageBitmapFromRaster(QVImageBitmap& r_bitmap, const QVGRaster& raster);
// A new bitmap of the raster's pixels in the form asked for (premultiplied
// or straight), opaque where the raster has no alpha, its transparency
// flags computed.
bool QVImageBitmapCopyFromRaster(
    const QVGRaster& raster, bool premultiplied, QVImageBitmap*& r_bitmap);

// Clearing and pixel access (no clipping where the caller keeps inside).
void QVImageBitmapClear(QVImageBitmap* bitmap);
void QVImageBitmapClearRect(QVImageBitmap* bitmap, const QVRectangle& rect);
void QVImageBitmapFill(QVImageBitmap* bitmap, uint32_t pixel);
uint32_t QVImageBitmapGetPixel(const QVImageBitmap* bitmap, uint32_t x, uint32_t y);
void QVImageBitmapSetPixel(QVImageBitmap* bitmap, uint32_t x, uint32_t y, uint32_t pixel);
bool QVImageBitmapHasTransparency(const QVImageBitmap* bitmap);
bool QVImageBitmapGetTransparency(const QVImageBitmap* bitmap, bool& r_has_alpha);
void QVImageBitmapCheckTransparency(QVImageBitmap* bitmap);
// The smallest rectangle holding every pixel whose alpha is above 0: the
// whole bitmap without transparency, empty when every pixel is clear.
void QVImageBitmapOpaqueBounds(const QVImageBitmap* bitmap, QVRectangle& r_bounds);

// Copying pixels between bitmaps and buffers.
void QVImageBitmapBlit(const QVImageBitmap* source, QVImageBitmap* destination, int32_t source_x,
    int32_t source_y, int32_t destination_x, int32_t destination_y, uint32_t width,
    uint32_t height);
// Points and size are packed 16-bit pairs: x (or width) in the low half.
void QVImageBitmapBlitClipped(QVImageBitmap* destination, const QVImageBitmap* source,
    uint32_t destination_point, uint32_t source_point, uint32_t size);
void QVImageBitmapClipRect(
    const QVImageBitmap* bitmap, int32_t& x_x, int32_t& x_y, int32_t& x_width, int32_t& x_height);
void QVImageBitmapReadRect(const QVImageBitmap* bitmap, uint32_t x, uint32_t y, uint32_t width,
    uint32_t height, uint32_t row_step, void* buffer);
void QVImageBitmapWriteRect(
    QVImageBitmap* bitmap, const QVRectangle& rect, const void* buffer, uint32_t row_step);
void QVImageBitmapCopyPremultiplied(const QVImageBitmap* bitmap, int32_t x, int32_t y,
    int32_t width, int32_t height, uint32_t row_step, void* buffer);

// Alpha arithmetic.
uint32_t QVImagePixelPremultiply(uint32_t pixel);
uint32_t QVImagePixelUnpremultiply(uint32_t pixel);
void QVImageBitmapPremultiply(QVImageBitmap* bitmap);
void QVImageBitmapUnpremultiply(QVImageBitmap* bitmap);
void QVImageBitmapUnpremultiplySaturated(QVImageBitmap* bitmap);
void QVImageBitmapClampToAlpha(QVImageBitmap* bitmap);
// One row of bits a pixel row, most significant first, row_step bytes
// apart; a bit is 1 where alpha is above the threshold.
void QVImageBitmapMakeMask(
    const QVImageBitmap* bitmap, void* buffer, uint32_t row_step, uint8_t threshold);
// Bit 1 makes a pixel opaque, bit 0 transparent (its colour kept).
void QVImageBitmapApplyMask(QVImageBitmap* bitmap, const void* bits, uint32_t row_step);

// The graphics layer's view and images. The premultiplied flag says what
// the caller has made of the pixels.
void QVImageBitmapGetRaster(QVGRaster& r_raster, const QVImageBitmap* bitmap, bool premultiplied);
// On success the bitmap is gone and the pointer null.
bool QVImageBitmapToGImage(QVImageBitmap*& x_bitmap, bool premultiplied, QVGImage*& r_image);
bool QVImageBitmapCopyToGImage(const QVImageBitmap* bitmap, bool premultiplied, QVGImage*& r_image);

// Indexed bitmaps.
bool QVImageIndexedBitmapCreate(uint32_t width, uint32_t height, QVImageIndexedBitmap*& r_indexed);
void QVImageIndexedBitmapDestroy(QVImageIndexedBitmap* indexed);
bool QVImageIndexedBitmapHasTransparentIndex(const QVImageIndexedBitmap* indexed);
bool QVImageIndexedBitmapAddTransparentIndex(QVImageIndexedBitmap* indexed);
bool QVImageIndexedBitmapToBitmap(const QVImageIndexedBitmap* indexed, QVImageBitmap*& r_bitmap);
// Succeeds when the bitmap has at most 256 colours, counting one for fully
// transparent pixels (index 0 for them when zero_for_transparent), and no
// partial alpha. The palette keeps the order of first appearance.
bool QVImageBitmapToIndexedExact(
    const QVImageBitmap* bitmap, bool zero_for_transparent, QVImageIndexedBitmap*& r_indexed);
// The opaque word of a palette entry.
inline uint32_t QVImagePaletteColorToPixel(const QVImagePaletteColor& color)
{
    return 0xFF000000u | uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8
        | uint32_t(color.blue >> 8);
}
