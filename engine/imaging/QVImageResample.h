// Resampling bitmaps to another size: nearest neighbour, bilinear, and a
// separable interpolating cubic spline that averages over the covered area
// when shrinking. Every filter works on the four 8-bit channels of the
// pixel words alike (alpha included, nothing premultiplied).
#pragma once

#include "QVImageBitmap.h"

#include <stdint.h>

enum : uint32_t {
    kQVImageScaleQualityNearest = 0,
    kQVImageScaleQualityBilinear = 1,
    kQVImageScaleQualitySpline = 2,
    kQVImageScaleQualityNearestToo = 3,
};

// A new bitmap of width x height; an empty size succeeds with an empty
// bitmap; an unknown quality leaves the pixels unset. Fails when memory
// runs out (the spline's buffers too).
bool QVImageBitmapScale(const QVImageBitmap* bitmap, uint32_t width, uint32_t height,
    uint32_t quality, QVImageBitmap*& r_bitmap);

// The filters; strides are in bytes (used rounded down to a multiple of 4).
void QVImageScaleNearest(const uint32_t* source, uint32_t source_stride, uint32_t* destination,
    uint32_t destination_stride, uint32_t source_width, uint32_t source_height,
    uint32_t destination_width, uint32_t destination_height);
void QVImageScaleBilinear(const uint32_t* source, uint32_t source_stride, uint32_t* destination,
    uint32_t destination_stride, uint32_t source_width, uint32_t source_height,
    uint32_t destination_width, uint32_t destination_height);
// False when its buffers cannot be allocated.
bool QVImageScaleSpline(const uint32_t* source, uint32_t source_stride, uint32_t* destination,
    uint32_t destination_stride, uint32_t source_width, uint32_t source_height,
    uint32_t destination_width, uint32_t destination_height);
// One channel (the byte at shift) of count_in words step_in apart, resampled
// by the spline into count_out words step_out apart, ORed into their byte.
// The work arrays hold max(count_in, 2) doubles each.
void QVImageResampleChannel(const uint32_t* source, uint32_t count_in, uint32_t step_in,
    uint32_t* destination, uint32_t count_out, uint32_t step_out, uint32_t shift, double* work_a,
    double* work_b);
