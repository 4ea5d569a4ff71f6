// Arbitrary bytes through one format's loader (QV_FUZZ_FORMAT names it):
// the header, the metadata and every frame, each of which must have the
// size the header gave. The JPEG target also reads the size from memory and
// the BMP target also decodes the bytes as a bare bitmap. Nothing may crash,
// overrun or leak.

#include "ImagingFuzzSetup.h"

#include "QVBMPImage.h"
#include "QVImageLoader.h"
#include "QVJPEGImage.h"

#include "QVByteStream.h"
#include "QVError.h"

#include <stdint.h>
#include <stdlib.h>

namespace {

void ReadThroughLoader(const uint8_t* data, uint32_t size)
{
    QVByteStream* input = QVByteStreamCreateMemoryFixed(data, size);
    QVImageLoader* loader = nullptr;
    if (input != nullptr && QVImageLoaderCreateForFormat(input, QV_FUZZ_FORMAT, loader)) {
        uint32_t width = 0, height = 0, count = 0;
        QVImageMetadata metadata {};
        QVImageBitmapFrame* frames = nullptr;
        if (loader->GetGeometry(width, height) && loader->GetMetadata(metadata)
            && loader->GetFrameCount(count) && loader->GetFrames(frames, count)) {
            for (uint32_t index = 0; index < count; index++)
                if (frames[index].bitmap->width != width || frames[index].bitmap->height != height)
                    abort();
        }
        loader->Destroy();
    }
    QVByteStreamClose(&input);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVImagingFuzzStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX) return 0;
    ReadThroughLoader(data, uint32_t(size));
    if (QV_FUZZ_FORMAT == kQVImageFormatJPEG) {
        uint16_t width, height;
        QVJPEGGetSizeFromMemory(data, uint32_t(size), width, height);
    }
    if (QV_FUZZ_FORMAT == kQVImageFormatBMP) {
        QVByteStream* input = QVByteStreamCreateMemoryFixed(data, uint32_t(size));
        QVImageBitmap* bitmap = nullptr;
        if (input != nullptr && QVImageDecodeDIB(input, bitmap)) QVImageBitmapDestroy(bitmap);
        QVByteStreamClose(&input);
    }
    QVErrorReset();
    return 0;
}
