// What the image library's benchmarks share: decoding encoded bytes through
// the loader factory, every iteration from a fresh stream.
#pragma once

#include "QVImageLoader.h"

#include "QVByteStream.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <vector>

inline void QVBenchDecodeWithLibrary(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    for (auto _ : state) {
        QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
        QVImageLoader* loader = nullptr;
        QVImageBitmapFrame* frames = nullptr;
        uint32_t count = 0;
        if (!QVImageLoaderCreateForStream(stream, loader) || !loader->TakeFrames(frames, count))
            abort();
        benchmark::DoNotOptimize(frames[0].bitmap->pixels);
        QVImageBitmapFramesDestroy(frames, count);
        loader->Destroy();
        QVByteStreamClose(&stream);
    }
}
