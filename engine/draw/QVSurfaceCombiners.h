// The raster combiners: pixel loops that composite a rectangle of 32-bit
// premultiplied pixels (alpha in the top byte) onto another under one of the
// 50 inks, with an overall opacity. Each ink has an opaque-destination form
// (the destination is taken as fully opaque, as a window is) and an
// alpha-aware form that honours the destination's own alpha.
#pragma once

#include "QVInk.h"

#include <stdint.h>

// Combines height rows of width pixels: each destination pixel with the source
// pixel at the same position. After each row both pointers move on by their
// stride in bytes; the destination stride is signed so that a bottom-up
// destination works. Opacity 0 touches nothing.
typedef void (*QVSurfaceCombiner)(uint32_t* destination, int32_t destination_stride,
    const uint32_t* source, uint32_t source_stride, uint32_t width, uint32_t height,
    uint8_t opacity);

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
