// libFuzzer target of embedded colour profiles: arbitrary bytes as an
// image's ICC profile, made into a transform into the display's profile by
// the Windows screen and applied to a few pixels, then freed.

#include "QVWin32Screen.h"

#include "QVImageBitmap.h"
#include "QVImageLoader.h"

#include <stdint.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QVWin32Screen* screen = new QVWin32Screen;
    std::vector<uint8_t> bytes(data, data + size);
    QVImageColorSpace space = {};
    space.kind = kQVImageColorSpaceEmbedded;
    space.profile = bytes.data();
    space.profile_size = uint32_t(bytes.size());
    void* transform = screen->CreateColorTransform(&space);
    if (transform == nullptr) return 0;
    uint32_t pixels[4] = { 0xFF000000, 0xFFFFFFFF, 0x80808080, 0x00123456 };
    QVImageBitmap bitmap = { 2, 2, 8, pixels, false, false };
    screen->TransformImageColors(transform, &bitmap);
    screen->FreeColorTransform(transform);
    return 0;
}
