// The raster combiners: pixel loops that composite a rectangle of 32-bit
// premultiplied pixels (alpha in the top byte) onto another under one of the
// 50 inks, with an overall opacity. Each ink has an opaque-destination form
// (the destination is taken as fully opaque, as a window is) and an
// alpha-aware form that honours the destination's own alpha.
#pragma once

#include <stdint.h>

// Combines height rows of width pixels: each destination pixel with the source
// pixel at the same position. After each row both pointers move on by their
// stride in bytes; the destination stride is signed so that a bottom-up
// destination works. Opacity 0 touches nothing.
typedef void (*QVSurfaceCombiner)(uint32_t* destination, int32_t destination_stride,
    const uint32_t* source, uint32_t source_stride, uint32_t width, uint32_t height,
    uint8_t opacity);

// The inks, by the code the objects' "ink" property stores.
enum QVInk : uint32_t {
    kQVInkClear = 0,
    kQVInkSrcAnd = 1,
    kQVInkSrcAndReverse = 2,
    kQVInkSrcCopy = 3,
    kQVInkNotSrcAnd = 4,
    kQVInkNoop = 5,
    kQVInkSrcXor = 6,
    kQVInkSrcOr = 7,
    kQVInkNotSrcAndReverse = 8,
    kQVInkNotSrcXor = 9,
    kQVInkReverse = 10,
    kQVInkSrcOrReverse = 11,
    kQVInkNotSrcCopy = 12,
    kQVInkNotSrcOr = 13,
    kQVInkNotSrcOrReverse = 14,
    kQVInkSet = 15,
    kQVInkSrcBic = 16,
    kQVInkNotSrcBic = 17,
    kQVInkBlend = 18,
    kQVInkAddPin = 19,
    kQVInkAddOver = 20,
    kQVInkSubPin = 21,
    kQVInkTransparent = 22,
    kQVInkAddMax = 23,
    kQVInkSubOver = 24,
    kQVInkAdMin = 25,
    kQVInkBlendClear = 26,
    kQVInkBlendSrc = 27,
    kQVInkBlendDst = 28,
    kQVInkBlendSrcOver = 29,
    kQVInkBlendDstOver = 30,
    kQVInkBlendSrcIn = 31,
    kQVInkBlendDstIn = 32,
    kQVInkBlendSrcOut = 33,
    kQVInkBlendDstOut = 34,
    kQVInkBlendSrcAtop = 35,
    kQVInkBlendDstAtop = 36,
    kQVInkBlendXor = 37,
    kQVInkBlendPlus = 38,
    kQVInkBlendMultiply = 39,
    kQVInkBlendScreen = 40,
    kQVInkBlendOverlay = 41,
    kQVInkBlendDarken = 42,
    kQVInkBlendLighten = 43,
    kQVInkBlendDodge = 44,
    kQVInkBlendBurn = 45,
    kQVInkBlendHardLight = 46,
    kQVInkBlendSoftLight = 47,
    kQVInkBlendDifference = 48,
    kQVInkBlendExclusion = 49,
};

constexpr uint32_t kQVInkCount = 50;
// Entry k of the table is ink k in the opaque-destination form, entry
// kQVInkAlphaAware + k the same ink in the alpha-aware form.
constexpr uint32_t kQVInkAlphaAware = kQVInkCount;
constexpr uint32_t kQVSurfaceCombinerCount = 2 * kQVInkCount;

extern const QVSurfaceCombiner kQVSurfaceCombiners[kQVSurfaceCombinerCount];

// Source-over: "srcCopy" and "blendSrcOver" in both forms.
void QVSurfaceCombineSrcOver(uint32_t* destination, int32_t destination_stride,
    const uint32_t* source, uint32_t source_stride, uint32_t width, uint32_t height,
    uint8_t opacity);

// Composites a source whose colour channels are not premultiplied.
void QVSurfaceCombineStraightOver(uint32_t* destination, int32_t destination_stride,
    const uint32_t* source, uint32_t source_stride, uint32_t width, uint32_t height,
    uint8_t opacity);
