// The frames that image representations hand out: a graphics-layer image
// and the scales it was made at, and the release of a whole array of them.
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
