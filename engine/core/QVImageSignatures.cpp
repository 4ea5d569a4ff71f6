// The byte signatures of image data.

#include "QVImageSignatures.h"

#include <string.h>

namespace {

bool BeginsWith(QVDataRef data, const void* prefix, uint32_t size)
{
    return data != nullptr && QVDataGetLength(data) >= size
        && memcmp(QVDataGetBytePtr(data), prefix, size) == 0;
}

} // namespace

bool QVImageDataIsJPEG(QVDataRef data)
{
    // Start of image, then the marker of whatever segment comes first: an
    // application segment (E0 to EF, the Exif one among them), a table, a frame.
    if (data == nullptr || QVDataGetLength(data) <= 8) return false;
    const uint8_t* bytes = QVDataGetBytePtr(data);
    return bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF && bytes[3] >= 0xC0
        && bytes[3] != 0xFF;
}

bool QVImageDataIsPNG(QVDataRef data)
{
    static const uint8_t kSignature[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    return BeginsWith(data, kSignature, sizeof kSignature);
}

bool QVImageDataIsGIF(QVDataRef data)
{
    return BeginsWith(data, "GIF87a", 6) || BeginsWith(data, "GIF89a", 6);
}

bool QVImageDataIsBMP(QVDataRef data)
{
    return BeginsWith(data, "BM", 2);
}
