// Images: an immutable kit bitmap shared by an atomic reference count.

#include "QVGLayerInternal.h"

#include <new>

namespace {

// Pixel buffers come from files and scripts: refuse empty and oversized
// rasters before allocating.
bool IsAcceptable(const QVGRaster& raster)
{
    if (raster.width == 0 || raster.height == 0 || raster.pixels == nullptr) return false;
    // Four bytes per pixel are counted even for alpha-only rasters, so one limit serves all
    // formats.
    uint64_t row = uint64_t(raster.width) * 4;
    // The row is tested first so that the product after it cannot overflow 64 bits. A raster of
    // 16384 by 32768 comes to exactly 2^31 bytes and is still accepted.
    return row <= UINT32_MAX && row * raster.height <= (uint64_t(1) << 31) && raster.width <= INT32_MAX
        && raster.height <= INT32_MAX;
}

} // namespace

bool QVGImageCreateWithBitmap(const kit::Bitmap& bitmap, QVGImage*& r_image)
{
    r_image = nullptr;
    auto* image = new (std::nothrow) QVGImage;
    if (image == nullptr) return false;
    image->bitmap = bitmap;
    image->valid = true;
    // The count starts at one for the caller, who gives it up through QVGImageRelease.
    image->references.store(1);
    r_image = image;
    return true;
}

// On any failure r_image is null, so a caller never sees a stale pointer. The size check precedes
// the import, which allocates and copies by these dimensions.
bool QVGImageCreateWithRasterAndMode(const QVGRaster& raster, QVGRasterMode mode, QVGImage*& r_image)
{
    r_image = nullptr;
    if (!IsAcceptable(raster)) return false;
    kit::Bitmap bitmap;
    if (!QVGRasterToBitmap(raster, mode, bitmap)) return false;
    return QVGImageCreateWithBitmap(bitmap, r_image);
}

bool QVGImageCreateWithRaster(const QVGRaster& raster, QVGImage*& r_image)
{
    return QVGImageCreateWithRasterAndMode(raster, kQVGRasterModeCopy, r_image);
}

// The raster's pixels must outlive the image, which refers to them. An unpremultiplied raster is
// the exception: QVGRasterToBitmap copies it whatever mode is asked for.
bool QVGImageCreateWithRasterNoCopy(const QVGRaster& raster, QVGImage*& r_image)
{
    return QVGImageCreateWithRasterAndMode(raster, kQVGRasterModeWrap, r_image);
}

bool QVGImageCreateWithRasterShared(const QVGRaster& raster, QVGImage*& r_image)
{
    return QVGImageCreateWithRasterAndMode(raster, kQVGRasterModeSharedCopy, r_image);
}

QVGImage* QVGImageRetain(QVGImage* image)
{
    if (image != nullptr) image->references.fetch_add(1);
    return image;
}

void QVGImageRelease(QVGImage* image)
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference, and exactly
    // one of several releasing threads deletes the image.
    if (image == nullptr || image->references.fetch_sub(1) != 1) return;
    delete image;
}

bool QVGImageIsValid(const QVGImage* image)
{
    return image != nullptr && image->valid;
}

uint32_t QVGImageGetWidth(const QVGImage* image)
{
    // Needs a non-null image; QVGImageGetSize is the one that accepts null and answers 0 by 0.
    return uint32_t(image->bitmap.width());
}

uint32_t QVGImageGetHeight(const QVGImage* image)
{
    return uint32_t(image->bitmap.height());
}

QVGSize QVGImageGetSize(const QVGImage* image)
{
    if (!QVGImageIsValid(image)) return { 0, 0 };
    return { float(image->bitmap.width()), float(image->bitmap.height()) };
}

bool QVGImageIsOpaque(const QVGImage* image)
{
    return image != nullptr && image->bitmap.isOpaque();
}

// Lends the image's own pixels without copying, so r_raster must not be used after the image is
// gone. Colour images are reported as opaque or premultiplied, never as unpremultiplied.
bool QVGImageGetRaster(const QVGImage* image, QVGRaster& r_raster)
{
    if (!QVGImageIsValid(image) || image->bitmap.getPixels() == nullptr) return false;
    const kit::Bitmap& bitmap = image->bitmap;
    QVGRasterFormat format = bitmap.colorType() != kit::ColorType::kN32
        ? kQVGRasterFormatAlpha
        : (bitmap.isOpaque() ? kQVGRasterFormatNoAlpha : kQVGRasterFormatPremultiplied);
    r_raster = { format, uint32_t(bitmap.width()), uint32_t(bitmap.height()), uint32_t(bitmap.rowBytes()),
        bitmap.getPixels() };
    return true;
}

bool QVGImageGetPixel(const QVGImage* image, uint32_t x, uint32_t y, uint32_t& r_pixel)
{
    QVGRaster raster;
    // The raster is filled only when QVGImageGetRaster succeeds, so that call must stay ahead of
    // the bounds tests.
    if (!QVGImageGetRaster(image, raster) || x >= raster.width || y >= raster.height) return false;
    const uint8_t* row = static_cast<const uint8_t*>(raster.pixels) + size_t(y) * raster.stride;
    // An alpha-only image yields a value from 0 to 255, the others the whole 32-bit pixel with its
    // colours still premultiplied.
    r_pixel = raster.format == kQVGRasterFormatAlpha ? row[x] : reinterpret_cast<const uint32_t*>(row)[x];
    return true;
}

bool QVGImageHasPartialTransparency(const QVGImage* image)
{
    if (image == nullptr || image->bitmap.isOpaque()) return false;
    QVGRaster raster;
    if (!QVGImageGetRaster(image, raster)) return false;
    // An alpha-only image counts as partly transparent without a look at its pixels.
    if (raster.format == kQVGRasterFormatAlpha) return true;
    for (uint32_t y = 0; y < raster.height; y++) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(raster.pixels) + size_t(y) * raster.stride);
        for (uint32_t x = 0; x < raster.width; x++) {
            uint32_t alpha = row[x] >> 24;
            // Alpha 0 and 255 don't count, so a cut-out with hard edges answers false, but only
            // after every pixel has been read.
            if (alpha != 0 && alpha != 255) return true;
        }
    }
    return false;
}

bool QVGImageHasPartialAlpha(const QVGImage* image)
{
    return QVGImageHasPartialTransparency(image);
}
