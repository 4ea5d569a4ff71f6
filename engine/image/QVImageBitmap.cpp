// Bitmaps of the image layer and their resampling through a transform.

#include "QVImageRep.h"

#include <algorithm>
#include <cmath>
#include <new>

// Allocates and frees 32-bit pixel bitmaps, resamples an image through a transform into a new one,
// and wraps a bitmap's pixels as an image. Creation hands out zeroed pixels in rows packed end to
// end, and the resampling relies on both: it skips pixels the source does not cover and indexes
// the target by width alone. A new bitmap reaches the caller only on success and is then the
// caller's to destroy.
bool QVImageBitmapCreate(uint32_t width, uint32_t height, QVImageBitmap*& r_bitmap)
{
    // Sizes come from files and scripts: bound them before allocating.
    if (width == 0 || height == 0 || uint64_t(width) * height > (uint64_t(1) << 28)) return false;
    auto* bitmap = new (std::nothrow) QVImageBitmap {};
    if (bitmap == nullptr) return false;
    bitmap->pixels = new (std::nothrow) uint32_t[size_t(width) * height]();
    if (bitmap->pixels == nullptr) {
        delete bitmap;
        return false;
    }
    bitmap->width = width;
    bitmap->height = height;
    // Stride counts bytes. The area limit above keeps width at or below 2^28, so width * 4 fits in
    // 32 bits.
    bitmap->stride = width * 4;
    r_bitmap = bitmap;
    return true;
}

void QVImageBitmapDestroy(QVImageBitmap* bitmap)
{
    if (bitmap == nullptr) return;
    delete[] bitmap->pixels;
    delete bitmap;
}

bool QVImageBitmapTransform(
    QVGImage* image, const QVGAffineTransform& transform, uint32_t, bool, QVImageBitmap*& r_bitmap)
{
    QVGRaster source;
    if (!QVGImageGetRaster(image, source)) return false;
    QVGRectangle bounds
        = QVGAffineTransformMapRect(transform, { 0, 0, float(source.width), float(source.height) });
    QVGIntegerRectangle area = QVGRectangleGetIntegerBounds(bounds);
    QVGAffineTransform inverse;
    if (!QVGAffineTransformInvert(transform, inverse)) return false;
    QVImageBitmap* bitmap;
    if (!QVImageBitmapCreate(
            std::max<uint32_t>(area.width, 1), std::max<uint32_t>(area.height, 1), bitmap))
        return false;
    for (uint32_t row = 0; row < bitmap->height; row++)
        for (uint32_t column = 0; column < bitmap->width; column++) {
            // Each target pixel's centre is mapped back to the source, so enlarging leaves no
            // gaps. Under a plain doubling, column 3 has centre 3.5, maps to 1.75 and takes source
            // column 1.
            float x = area.x + column + 0.5f, y = area.y + row + 0.5f;
            float sx = inverse.a * x + inverse.c * y + inverse.tx;
            float sy = inverse.b * x + inverse.d * y + inverse.ty;
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
            auto* line = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(source.pixels) + size_t(uint32_t(sy)) * source.stride);
            bitmap->pixels[size_t(row) * bitmap->width + column] = line[uint32_t(sx)];
        }
    r_bitmap = bitmap;
    return true;
}

bool QVImageBitmapToImage(QVImageBitmap* bitmap, bool, QVGImage*& r_image)
{
    QVGRaster raster { kQVGRasterFormatPremultiplied, bitmap->width, bitmap->height, bitmap->stride,
        bitmap->pixels };
    return QVGImageCreateWithRaster(raster, r_image);
}
