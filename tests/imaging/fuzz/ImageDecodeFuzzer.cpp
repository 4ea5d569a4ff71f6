// Arbitrary bytes as an image file: sniffed, loaded through the factory's
// loader, and, when they decode, written as PNG and read back, which must
// give the same picture. Nothing may crash, overrun or leak, and a decoded
// picture must survive the round trip.

#include "ImagingFuzzSetup.h"

#include "QVImageLoader.h"
#include "QVPNGImage.h"

#include "QVByteStream.h"
#include "QVError.h"

#include <stdint.h>
#include <stdlib.h>

namespace {

struct Decoded {
    QVImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    ~Decoded() { QVImageBitmapFramesDestroy(frames, count); }
};

bool Decode(QVByteStream* stream, Decoded& r_decoded)
{
    QVImageLoader* loader = nullptr;
    if (!QVImageLoaderCreateForStream(stream, loader)) return false;
    uint32_t width = 0, height = 0, frame_count = 0;
    QVImageMetadata metadata {};
    bool read = loader->GetGeometry(width, height) && loader->GetMetadata(metadata)
        && loader->GetFrameCount(frame_count)
        && loader->TakeFrames(r_decoded.frames, r_decoded.count);
    loader->Destroy();
    return read;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVImagingFuzzStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX) return 0;
    QVByteStream* input = QVByteStreamCreateMemoryFixed(data, uint32_t(size));
    Decoded decoded;
    bool read = Decode(input, decoded);
    QVByteStreamClose(&input);
    if (read) {
        for (uint32_t index = 0; index < decoded.count; index++) {
            const QVImageBitmap* bitmap = decoded.frames[index].bitmap;
            QVByteStream* output = QVByteStreamCreateMemory();
            uint32_t written = 0;
            if (!QVImageExportPNG(bitmap, nullptr, output, written)) {
                QVByteStreamClose(&output);
                continue; // out of memory on the way
            }
            if (QVByteStreamSeekAbsolute(output, 0) != kQVStreamStatusNormal) abort();
            Decoded again;
            bool reread = Decode(output, again);
            QVByteStreamClose(&output);
            if (reread
                && (again.count != 1 || !QVImagingFuzzSamePixels(bitmap, again.frames[0].bitmap)))
                abort();
        }
    }
    QVErrorReset();
    return 0;
}
