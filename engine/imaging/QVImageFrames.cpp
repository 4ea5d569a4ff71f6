// Releasing a representation's array of frames.

#include "QVImageFrames.h"

#include "QVMemory.h"

void QVImageFramesRelease(QVImageFrame* frames, uint32_t count)
{
    if (frames == nullptr) return;
    for (uint32_t index = 0; index < count; index++) QVGImageRelease(frames[index].image);
    QVMemoryDeleteArray(frames);
}
