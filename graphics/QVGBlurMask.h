// Blurring of coverage masks for the layer effects: a solid spread (an
// elliptical dilation) followed by a separable blur of three box passes per
// axis. Pure computation on byte buffers.
#pragma once

#include "QVGMask.h"

#include <stdint.h>

// Sizes above this many device pixels are refused.
constexpr float kQVGBlurMaximumSize = 4096.0f;

// Blurs the source by x size and y size device pixels, of which the spread
// fractions (0 to 1) are spread solidly before the blur. The result's bounds
// are the source's grown by the spread and blur radii; its image is the
// caller's, freed with QVGMaskFreeImage. A source without image gives only the
// bounds. Sizes are taken by magnitude and spreads limited to 0..1; a size or
// spread that is not finite, a size above the maximum, an empty result or a
// failed allocation return false with the image null.
bool QVGBlurMask(const QVGMask& source, float x_size, float y_size, float x_spread, float y_spread,
    QVGMask& r_result);

// Sets every destination byte (width + 2 x radius by height + 2 y radius, tight
// rows) to 255 where a non-zero source pixel lies strictly inside the ellipse
// of those semi-axes centred on it, else 0. With one radius 0 the dilation
// runs along the other axis alone. False when the distance map cannot be had.
bool QVGMaskSpread(const uint8_t* source, uint32_t source_row_bytes, uint8_t* destination,
    uint32_t x_radius, uint32_t y_radius, uint32_t width, uint32_t height, uint32_t& r_new_width,
    uint32_t& r_new_height);

// One box pass over height rows of width bytes: output o is the mean of the
// source bytes o - left - right through o (zeros outside the row). Returns
// the output row length, width + 2 max(left, right). A transposed pass writes
// output o of row y at o x height + y.
uint32_t QVGBlurBoxPass(const uint8_t* source, uint32_t source_row_bytes, uint8_t* destination,
    uint32_t left_radius, uint32_t right_radius, uint32_t width, uint32_t height, bool transpose);

// A box pass of radius q whose two outermost taps are weighted by
// outer_weight / 255, for blur radii that are not whole numbers.
uint32_t QVGBlurBoxPassInterpolated(const uint8_t* source, uint32_t source_row_bytes,
    uint8_t* destination, uint32_t radius, uint32_t width, uint32_t height, bool transpose,
    uint32_t outer_weight);

// The radii of one axis: the spread radius, the blur radius shared by three
// passes, and the weight of the passes' outer taps (255 for a whole radius).
struct QVGBlurRadii {
    uint32_t spread;
    uint32_t blur;
    uint32_t outer_weight;
    uint32_t passes[3];
};

// False for a size or spread that cannot be used (see QVGBlurMask).
bool QVGBlurComputeRadii(float size, float spread, QVGBlurRadii& r_radii);
