// What the image library's fuzzers set up once: the engine as every
// fuzzer starts it (the global defaults give the screen's gamma), with the
// decode limit and one allocation at 64 MiB, so that a picture that claims
// a huge size fails as the engine's own out-of-memory path rather than as a
// finding.
#pragma once

#include "FuzzEngineSetup.h"

#include "QVImageBitmap.h"

#include <stddef.h>

inline constexpr size_t kQVImagingFuzzLimit = size_t { 64 } << 20;

inline bool QVImagingFuzzStart()
{
    if (!QVFuzzEngineStart()) return false;
    QVMemoryTestLimitRequests(kQVImagingFuzzLimit);
    QVImageSetDecodeLimit(kQVImagingFuzzLimit);
    return true;
}

// Pixels equal as pictures: a clear pixel's colour does not count.
inline bool QVImagingFuzzSamePixels(const QVImageBitmap* a, const QVImageBitmap* b)
{
    if (a->width != b->width || a->height != b->height) return false;
    for (uint32_t y = 0; y < a->height; y++)
        for (uint32_t x = 0; x < a->width; x++) {
            uint32_t p = QVImageBitmapGetPixel(a, x, y), q = QVImageBitmapGetPixel(b, x, y);
            if (p != q && !((p >> 24) == 0 && (q >> 24) == 0)) return false;
        }
    return true;
}
