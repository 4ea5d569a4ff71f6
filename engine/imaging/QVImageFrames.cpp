// Releasing a representation's array of frames.

#include "QVImageFrames.h"

#include "QVMemory.h"

// Frees frame arrays together with the image each entry holds, and keeps the shared count of
// decoded bytes beside its limit. The cache functions only store and report the two numbers; they
// free no frames.
void QVImageFramesRelease(QVImageFrame* frames, uint32_t count)
{
    if (frames == nullptr) return;
    for (uint32_t index = 0; index < count; index++)
        QVGImageRelease(frames[index].image);
    QVMemoryDeleteArray(frames);
}

namespace {

uint32_t s_cacheLimit = kQVImageCacheLimitDefault;
uint32_t s_cacheUsage = 0;

} // namespace

uint32_t QVImageCacheGetLimit()
{
    return s_cacheLimit;
}

void QVImageCacheSetLimit(uint32_t limit)
{
    s_cacheLimit = limit;
}

uint32_t QVImageCacheGetUsage()
{
    return s_cacheUsage;
}

void QVImageCacheAddUsage(int64_t delta)
{
    // Summed in 64 bits so that the clamp sees the true result: usage 100 with delta -150 gives
    // -50 and is stored as 0, where 32 bits would wrap.
    int64_t usage = int64_t(s_cacheUsage) + delta;
    s_cacheUsage = uint32_t(usage < 0 ? 0 : usage > int64_t(UINT32_MAX) ? UINT32_MAX : usage);
}
