// Transforms, integer bounds and images of the graphics layer.

#include "QVGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

struct QVGImage {
    uint32_t references;
    QVGRaster raster;
};

QVGAffineTransform QVGAffineTransformMakeIdentity()
{
    return { 1, 0, 0, 1, 0, 0 };
}

QVGAffineTransform QVGAffineTransformMakeScale(float x_scale, float y_scale)
{
    return { x_scale, 0, 0, y_scale, 0, 0 };
}

QVGAffineTransform QVGAffineTransformMakeTranslation(float dx, float dy)
{
    return { 1, 0, 0, 1, dx, dy };
}

QVGAffineTransform QVGAffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    return { a, b, c, d, tx, ty };
}

QVGAffineTransform QVGAffineTransformConcat(
    const QVGAffineTransform& first, const QVGAffineTransform& second)
{
    return {
        first.a * second.a + first.b * second.c,
        first.a * second.b + first.b * second.d,
        first.c * second.a + first.d * second.c,
        first.c * second.b + first.d * second.d,
        first.tx * second.a + first.ty * second.c + second.tx,
        first.tx * second.b + first.ty * second.d + second.ty,
    };
}

QVGAffineTransform QVGAffineTransformScale(
    const QVGAffineTransform& transform, float x_scale, float y_scale)
{
    return QVGAffineTransformConcat(QVGAffineTransformMakeScale(x_scale, y_scale), transform);
}

bool QVGAffineTransformInvert(const QVGAffineTransform& t, QVGAffineTransform& r_inverse)
{
    float determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0) return false;
    float a = t.d / determinant, b = -t.b / determinant;
    float c = -t.c / determinant, d = t.a / determinant;
    r_inverse = { a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d) };
    return true;
}

QVGRectangle QVGAffineTransformMapRect(const QVGAffineTransform& t, const QVGRectangle& rect)
{
    float xs[4] = { rect.x, rect.x + rect.width, rect.x, rect.x + rect.width };
    float ys[4] = { rect.y, rect.y, rect.y + rect.height, rect.y + rect.height };
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (int corner = 0; corner < 4; corner++) {
        float x = t.a * xs[corner] + t.c * ys[corner] + t.tx;
        float y = t.b * xs[corner] + t.d * ys[corner] + t.ty;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return { left, top, right - left, bottom - top };
}

QVGIntegerRectangle QVGRectangleGetIntegerBounds(const QVGRectangle& rect)
{
    double left = std::floor(rect.x), top = std::floor(rect.y);
    double right = std::ceil(double(rect.x) + rect.width);
    double bottom = std::ceil(double(rect.y) + rect.height);
    return { int32_t(left), int32_t(top), uint32_t(std::max(0.0, right - left)),
        uint32_t(std::max(0.0, bottom - top)) };
}

bool QVGImageCreateWithRaster(const QVGRaster& raster, QVGImage*& r_image)
{
    if (raster.width == 0 || raster.height == 0 || raster.pixels == nullptr) return false;
    // Pixel buffers come from files and scripts: check the size before
    // allocating it.
    uint64_t stride = uint64_t(raster.width) * 4;
    uint64_t size = stride * raster.height;
    if (stride > UINT32_MAX || size > (uint64_t(1) << 31)) return false;
    auto* image = new (std::nothrow) QVGImage;
    if (image == nullptr) return false;
    void* pixels = std::malloc(size_t(size));
    if (pixels == nullptr) {
        delete image;
        return false;
    }
    for (uint32_t row = 0; row < raster.height; row++)
        std::memcpy(static_cast<uint8_t*>(pixels) + row * stride,
            static_cast<const uint8_t*>(raster.pixels) + size_t(row) * raster.stride,
            size_t(stride));
    image->references = 1;
    image->raster = { raster.format, raster.width, raster.height, uint32_t(stride), pixels };
    r_image = image;
    return true;
}

QVGImage* QVGImageRetain(QVGImage* image)
{
    if (image != nullptr) image->references += 1;
    return image;
}

void QVGImageRelease(QVGImage* image)
{
    if (image == nullptr || --image->references != 0) return;
    std::free(image->raster.pixels);
    delete image;
}

uint32_t QVGImageGetWidth(const QVGImage* image)
{
    return image->raster.width;
}

uint32_t QVGImageGetHeight(const QVGImage* image)
{
    return image->raster.height;
}

bool QVGImageGetRaster(const QVGImage* image, QVGRaster& r_raster)
{
    if (image == nullptr) return false;
    r_raster = image->raster;
    return true;
}

bool QVGImageHasPartialAlpha(const QVGImage* image)
{
    if (image == nullptr) return false;
    const QVGRaster& raster = image->raster;
    if (raster.format == kQVGRasterFormatAlpha) return true;
    if (raster.format == kQVGRasterFormatNoAlpha) return false;
    for (uint32_t row = 0; row < raster.height; row++) {
        auto* pixels = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(raster.pixels) + size_t(row) * raster.stride);
        for (uint32_t column = 0; column < raster.width; column++) {
            uint32_t alpha = pixels[column] >> 24;
            if (alpha != 0 && alpha != 255) return true;
        }
    }
    return false;
}
