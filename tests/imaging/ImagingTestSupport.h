// Helpers of the image library's tests: owned bitmaps made from pixel
// lists, a lowered decode limit for one test, and streams over bytes.
#pragma once

#include "QVImageBitmap.h"
#include "QVImageLoader.h"

#include "QVByteStream.h"
#include "QVMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct BitmapDeleter {
    void operator()(QVImageBitmap* bitmap) const { QVImageBitmapDestroy(bitmap); }
};
using OwnedBitmap = std::unique_ptr<QVImageBitmap, BitmapDeleter>;

struct IndexedDeleter {
    void operator()(QVImageIndexedBitmap* indexed) const { QVImageIndexedBitmapDestroy(indexed); }
};
using OwnedIndexed = std::unique_ptr<QVImageIndexedBitmap, IndexedDeleter>;

// A bitmap of the pixels, row by row, its flags scanned.
inline OwnedBitmap MakeBitmap(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
{
    QVImageBitmap* bitmap = nullptr;
    EXPECT_TRUE(QVImageBitmapCreate(width, height, bitmap));
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
            QVImageBitmapSetPixel(bitmap, x, y, pixels[size_t(y) * width + x]);
    QVImageBitmapCheckTransparency(bitmap);
    return OwnedBitmap(bitmap);
}

inline std::vector<uint32_t> PixelsOf(const QVImageBitmap* bitmap)
{
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < bitmap->height; y++)
        for (uint32_t x = 0; x < bitmap->width; x++)
            pixels.push_back(QVImageBitmapGetPixel(bitmap, x, y));
    return pixels;
}

// count distinct opaque colours, repeated over width x height pixels.
inline std::vector<uint32_t> DistinctColors(uint32_t count, uint32_t total)
{
    std::vector<uint32_t> pixels;
    for (uint32_t n = 0; n < total; n++)
        pixels.push_back(0xFF000000u | (n % count) * 0x0101u);
    return pixels;
}

class DecodeLimitLowered {
public:
    explicit DecodeLimitLowered(uint64_t limit) { QVImageSetDecodeLimit(limit); }
    ~DecodeLimitLowered() { QVImageSetDecodeLimit(kQVImageDecodeLimitDefault); }
};

struct StreamCloser {
    void operator()(QVByteStream* stream) const { QVByteStreamClose(&stream); }
};
using OwnedStream = std::unique_ptr<QVByteStream, StreamCloser>;

// A stream over the bytes, which must outlive it.
inline OwnedStream StreamOver(const std::vector<uint8_t>& bytes)
{
    return OwnedStream(QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size())));
}

// The bytes a memory stream holds, the stream closed.
inline std::vector<uint8_t> TakeBytes(QVByteStream* stream)
{
    void* buffer = nullptr;
    size_t length = 0;
    EXPECT_EQ(QVByteStreamTakeBufferAndClose(stream, buffer, length), kQVStreamStatusNormal);
    auto* bytes = static_cast<uint8_t*>(buffer);
    std::vector<uint8_t> result(bytes, bytes + length);
    QVMemoryDeallocate(buffer);
    return result;
}

struct LoaderDestroyer {
    void operator()(QVImageLoader* loader) const { loader->Destroy(); }
};
using OwnedLoader = std::unique_ptr<QVImageLoader, LoaderDestroyer>;
