// The graphics layer's value types and the few operations the engine core
// calls on them: floating-point rectangles, affine transforms, pixel rasters
// and reference-counted images. The drawing contexts of the layer build on
// these.
#pragma once

#include <stdint.h>

struct QVGRectangle {
    float x;
    float y;
    float width;
    float height;
};

struct QVGIntegerRectangle {
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
};

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct QVGAffineTransform {
    float a;
    float b;
    float c;
    float d;
    float tx;
    float ty;
};

// Pixel formats of a raster: 32-bit pixels without alpha (the top byte is
// ignored), with premultiplied alpha, with alpha that is premultiplied when
// imported; or one alpha byte a pixel.
enum QVGRasterFormat : uint32_t {
    kQVGRasterFormatNoAlpha = 0,
    kQVGRasterFormatPremultiplied = 1,
    kQVGRasterFormatUnpremultiplied = 2,
    kQVGRasterFormatAlpha = 3,
};

// A borrowed view of 32-bit pixels (alpha in the top byte).
struct QVGRaster {
    QVGRasterFormat format;
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    void* pixels;
};

struct QVGImage;

QVGAffineTransform QVGAffineTransformMakeIdentity();
QVGAffineTransform QVGAffineTransformMakeScale(float x_scale, float y_scale);
QVGAffineTransform QVGAffineTransformMakeTranslation(float dx, float dy);
QVGAffineTransform QVGAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
// t1 · t2: the transform that applies t2 first, then t1.
QVGAffineTransform QVGAffineTransformConcat(
    const QVGAffineTransform& t1, const QVGAffineTransform& t2);
// The scale applied after the transform.
QVGAffineTransform QVGAffineTransformScale(
    const QVGAffineTransform& transform, float x_scale, float y_scale);
bool QVGAffineTransformInvert(const QVGAffineTransform& transform, QVGAffineTransform& r_inverse);
// The bounds of the rectangle's four mapped corners.
QVGRectangle QVGAffineTransformMapRect(
    const QVGAffineTransform& transform, const QVGRectangle& rect);

// Floor of the origin, ceiling of the far edges; no size when the rectangle
// has no width or no height.
QVGIntegerRectangle QVGRectangleGetIntegerBounds(const QVGRectangle& rect);

// A new image holding a copy of the raster's pixels (count 1), an
// unpremultiplied raster premultiplied; false when memory runs out or the
// raster is empty.
bool QVGImageCreateWithRaster(const QVGRaster& raster, QVGImage*& r_image);
QVGImage* QVGImageRetain(QVGImage* image);
void QVGImageRelease(QVGImage* image);
uint32_t QVGImageGetWidth(const QVGImage* image);
uint32_t QVGImageGetHeight(const QVGImage* image);
// A view of the image's own pixels.
bool QVGImageGetRaster(const QVGImage* image, QVGRaster& r_raster);
// True for an alpha-only image or any pixel whose alpha is neither 0 nor 255.
bool QVGImageHasPartialAlpha(const QVGImage* image);
