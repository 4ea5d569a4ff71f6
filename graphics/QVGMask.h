// Coverage masks: the one mask value of the graphics layer, which its mask
// records, the stipple filter and the layer effects pass around, and the
// allocator their images come from.
#pragma once

#include <stddef.h>
#include <stdint.h>

// One bit a pixel is only ever wrapped (the layer's mask records); the
// filters and the layer effects work on 8-bit alpha.
enum QVGMaskFormat : uint32_t {
    kQVGMaskFormatBit = 0,
    kQVGMaskFormatAlpha8 = 1,
};

// Device-pixel bounds; right and bottom are exclusive.
struct QVGMaskBounds {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Coverage bytes, 0 outside to 255 fully inside. The image is null when only
// the bounds are wanted.
struct QVGMask {
    uint8_t* image;
    QVGMaskBounds bounds;
    uint32_t row_bytes;
    QVGMaskFormat format;
};

inline int64_t QVGMaskBoundsWidth(const QVGMaskBounds& bounds)
{
    return int64_t(bounds.right) - bounds.left;
}

inline int64_t QVGMaskBoundsHeight(const QVGMaskBounds& bounds)
{
    return int64_t(bounds.bottom) - bounds.top;
}

// Row bytes times height; 0 for an empty mask or one too large to allocate.
size_t QVGMaskComputeImageSize(const QVGMask& mask);
// Mask images are allocated and freed only through these two (null on failure;
// freeing null does nothing).
uint8_t* QVGMaskAllocateImage(size_t size);
void QVGMaskFreeImage(uint8_t* image);
