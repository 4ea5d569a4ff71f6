// Arbitrary bytes as the stored image compression. The first byte picks
// the form: the byte or the word run-length stream (decoded into a room the
// next two bytes size, and encoded and decoded back, which must give the
// same bytes), or a whole record (width, height, colour count, palette,
// planes, mask and data, each size taken from the input and cut to what is
// left). A record that decodes is compressed again, and that record must
// decode to the same pixels. Records may claim a picture of up to a
// 64 KiB, so that a run stays quick; beyond it they must fail before
// allocating.

#include "ImagingFuzzSetup.h"

#include "QVImageCompression.h"

#include "QVError.h"
#include "QVMemory.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    uint32_t Take(uint32_t bytes)
    {
        uint32_t value = 0;
        for (uint32_t n = 0; n < bytes && m_at < m_size; n++)
            value = value << 8 | m_data[m_at++];
        return value;
    }
    // At most count bytes, fewer when the input ends.
    const uint8_t* Block(uint32_t& x_count)
    {
        if (x_count > m_size - m_at) x_count = uint32_t(m_size - m_at);
        const uint8_t* block = m_data + m_at;
        m_at += x_count;
        return block;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at { 0 };
};

void Streams(Input& input, bool words)
{
    uint32_t room = input.Take(2);
    uint32_t size = UINT32_MAX;
    const uint8_t* stream = input.Block(size);
    std::vector<uint8_t> out(room + 4);
    if (words) {
        QVImageRLE32Decode(stream, size, out.data(), room);
    } else {
        QVImageRLE8Decode(stream, size, out.data(), room);
    }
    // The same bytes, encoded and decoded back.
    uint32_t length = words ? size & ~3u : size;
    uint8_t* encoded = nullptr;
    uint32_t encoded_size = 0;
    bool done = words ? QVImageRLE32Encode(stream, length, encoded, encoded_size)
                      : QVImageRLE8Encode(stream, length, encoded, encoded_size);
    if (!done) return;
    std::vector<uint8_t> back(length + 1);
    bool decoded = words ? QVImageRLE32Decode(encoded, encoded_size, back.data(), length)
                         : QVImageRLE8Decode(encoded, encoded_size, back.data(), length);
    QVMemoryDeallocate(encoded);
    if (!decoded || (length != 0 && memcmp(back.data(), stream, length) != 0)) abort();
}

void Record(Input& input)
{
    QVImageCompressedData record {};
    record.width = input.Take(2);
    record.height = input.Take(2);
    record.color_count = input.Take(2) % 300;
    record.depth = record.color_count == 0 ? 32 : 8;
    std::vector<QVImagePaletteColor> palette(kQVImagePaletteSize);
    uint32_t palette_bytes = std::min(record.color_count, kQVImagePaletteSize) * 3;
    const uint8_t* colors = input.Block(palette_bytes);
    for (uint32_t n = 0; n + 2 < palette_bytes; n += 3)
        palette[n / 3] = { uint16_t(colors[n] * 257), uint16_t(colors[n + 1] * 257),
            uint16_t(colors[n + 2] * 257) };
    record.palette = palette.data();
    std::vector<uint8_t*> planes(8);
    std::vector<uint32_t> plane_sizes(8);
    if (record.color_count >= 1 && record.color_count <= 8) {
        for (uint32_t index = 0; index < record.color_count; index++) {
            plane_sizes[index] = input.Take(2);
            planes[index] = const_cast<uint8_t*>(input.Block(plane_sizes[index]));
        }
        record.planes = planes.data();
        record.plane_sizes = plane_sizes.data();
        record.plane_count = record.color_count;
    }
    if (input.Take(1) & 1) {
        record.mask_size = input.Take(2);
        record.mask = const_cast<uint8_t*>(input.Block(record.mask_size));
    }
    record.size = UINT32_MAX;
    record.data = const_cast<uint8_t*>(input.Block(record.size));
    QVImageBitmap* bitmap = nullptr;
    if (!QVImageDecompress(&record, bitmap)) return;
    QVImageCompressedData* again = nullptr;
    if (QVImageCompress(bitmap, again)) {
        QVImageBitmap* back = nullptr;
        if (QVImageDecompress(again, back)) {
            if (!QVImagingFuzzSamePixels(bitmap, back)) abort();
            QVImageBitmapDestroy(back);
        }
        QVImageCompressedDataDestroy(again);
    }
    QVImageBitmapDestroy(bitmap);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!QVImagingFuzzStart()) return 1;
    QVImageSetDecodeLimit(uint64_t { 1 } << 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input input(data, size);
    switch (input.Take(1) % 3) {
    case 0:
        Streams(input, false);
        break;
    case 1:
        Streams(input, true);
        break;
    default:
        Record(input);
        break;
    }
    QVErrorReset();
    return 0;
}
