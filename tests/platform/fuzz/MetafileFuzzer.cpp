// libFuzzer target of pictures: arbitrary bytes played as a picture (a
// placeable Windows metafile, an enhanced metafile or neither), and handed
// straight to the stand-in's readers of both metafile forms. A record whose
// size runs past the data is refused, never read.

#include "QVWin32Gdi.h"

#include <wingdi.h>

#include <stdint.h>
#include <stdlib.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that a read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    HDC context = CreateCompatibleDC(nullptr);
    QVWin32PlayPicture(context, bytes.data(), bytes.size(), { 0, 0, 100, 100 });
    METAFILEPICT picture = { MM_ANISOTROPIC, 100, 100, nullptr };
    for (HENHMETAFILE metafile :
        { SetWinMetaFileBits(UINT(size), bytes.data(), context, &picture),
            SetEnhMetaFileBits(UINT(size), bytes.data()) }) {
        if (metafile == nullptr) continue;
        RECT rect = { 0, 0, 10, 10 };
        if (!PlayEnhMetaFile(context, metafile, &rect) || !DeleteEnhMetaFile(metafile)) abort();
    }
    DeleteDC(context);
    return 0;
}
