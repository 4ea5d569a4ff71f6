// The frames that image representations hand out: a graphics-layer image
// and the scales it was made at, the release of a whole array of them, and
// the one budget all reps' decoded frames count against.
#pragma once

#include "QVGraphics.h"

#include <stdint.h>

struct QVImageFrame {
    QVGImage* image; // counted; borrowed by whoever locked the frame
    float x_scale;
    float y_scale;
};

// Releases the image of each of the first count frames, in order, then
// frees the array (a foundation array). Null does nothing; the caller clears
// its own pointer and count.
void QVImageFramesRelease(QVImageFrame* frames, uint32_t count);

// The bytes of decoded frames all reps hold, and the most they may hold
// before the least recently used give theirs up (256 MiB at start). Setting
// the limit evicts nothing by itself: the next decode does.
constexpr uint32_t kQVImageCacheLimitDefault = 268435456;
uint32_t QVImageCacheGetLimit();
void QVImageCacheSetLimit(uint32_t limit);
uint32_t QVImageCacheGetUsage();
// Usage changes by the byte count of frames decoded (positive) or freed
// (negative); it never goes below 0.
void QVImageCacheAddUsage(int64_t delta);
