// Pixel transforms of bitmaps: turns by any angle (quarter turns exact),
// flips, alpha conversions and masks, and the resampling of an image
// through an affine transform.
#pragma once

#include "QVImageBitmap.h"

// Angles are degrees in 0 to 360 (callers reduce them); the picture turns
// counter-clockwise on the screen. A new bitmap; the input is unchanged.
bool QVImageBitmapRotate(const QVImageBitmap* bitmap, double angle, bool bilinear,
    uint32_t background, QVImageBitmap*& r_bitmap);
bool QVImageBitmapRotateNearest(
    const QVImageBitmap* bitmap, double angle, uint32_t background, QVImageBitmap*& r_bitmap);
bool QVImageBitmapRotateBilinear(
    const QVImageBitmap* bitmap, double angle, uint32_t background, QVImageBitmap*& r_bitmap);
// The axis-aligned box that holds a width x height rectangle turned by the
// angle (each side 16 bits).
void QVImageRotatedSize(
    uint32_t width, uint32_t height, double angle, uint32_t& r_width, uint32_t& r_height);

// Flips in place (flags unchanged); null is ignored.
void QVImageBitmapFlip(QVImageBitmap* bitmap, bool horizontal, bool vertical);
void QVImageBitmapFlipHorizontal(QVImageBitmap* bitmap);
void QVImageBitmapFlipVertical(QVImageBitmap* bitmap);
void QVImageBitmapFlipBoth(QVImageBitmap* bitmap);
// A mirrored copy: left to right when horizontal, else upside down.
bool QVImageBitmapCopyFlipped(
    const QVImageBitmap* bitmap, bool horizontal, QVImageBitmap*& r_bitmap);
bool QVImageBitmapCopyFlippedHorizontal(const QVImageBitmap* bitmap, QVImageBitmap*& r_bitmap);
bool QVImageBitmapCopyFlippedVertical(const QVImageBitmap* bitmap, QVImageBitmap*& r_bitmap);

// Alpha conversions.
void QVImageBitmapSetAlpha(QVImageBitmap* bitmap, uint8_t alpha);
// Composites partial alpha onto black; with keep_mask fully transparent
// pixels stay transparent (as 0), else they become opaque black.
void QVImageBitmapFlattenAlpha(QVImageBitmap* bitmap, bool keep_mask);
// Alpha down to 0 and 255 by serpentine error diffusion; false only when
// the error rows cannot be allocated.
bool QVImageBitmapDitherAlpha(QVImageBitmap* bitmap);
// A set bit makes the pixel opaque, a clear one makes it 0; rows begin at
// bit first_bit (0 to 7, most significant first) of their first byte.
void QVImageMaskToAlpha(void* pixels, uint32_t pixel_stride, const void* mask, uint32_t mask_stride,
    uint32_t first_bit, uint32_t width, uint32_t height);
// A bit a pixel, set where alpha is above the threshold.
void QVImageAlphaToMask(const void* pixels, uint32_t pixel_stride, void* mask, uint32_t mask_stride,
    uint32_t width, uint32_t height, uint8_t threshold);
void QVImageExtractAlphaPlane(const void* pixels, uint32_t pixel_stride, void* alpha,
    uint32_t alpha_stride, uint32_t width, uint32_t height);

// Resamples the image through the transform into a new bitmap holding the
// transformed bounds (nearest pixel; the filter is the quality asked for).
// Pixels are the image's own (premultiplied); the flags are scanned.
bool QVImageBitmapTransform(QVGImage* image, const QVGAffineTransform& transform, uint32_t filter,
    bool flag, QVImageBitmap*& r_bitmap);
