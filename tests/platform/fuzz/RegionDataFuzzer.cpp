// libFuzzer target of region data: arbitrary bytes as an RGNDATA block made
// into a region, which is then read back rectangle by rectangle, turned
// into a graphics-layer region and back, and selected as a clip.

#include "QVWin32Gdi.h"

#include <wingdi.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// Counts the rectangles handed out (their sizes are truncated to 16 bits,
// so a wide one may read as empty).
bool Count(void* context, const QVRectangle&)
{
    ++*static_cast<size_t*>(context);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The block as the platform reads it: aligned, its size as given.
    std::vector<uint32_t> aligned((size + 3) / 4 + 1, 0);
    memcpy(aligned.data(), data, size);
    HRGN region = ExtCreateRegion(nullptr, DWORD(size), reinterpret_cast<const RGNDATA*>(aligned.data()));
    if (region == nullptr) return 0;
    size_t count = 0;
    QVWin32RegionIterate(region, Count, &count);
    QVGRegion* converted = nullptr;
    if (QVWin32RegionToGRegion(region, converted)) {
        HRGN back = nullptr;
        if (QVWin32RegionFromGRegion(converted, back)) QVWin32DeleteRegion(back);
        HDC context = CreateCompatibleDC(nullptr);
        QVWin32SelectClipRegion(converted, context);
        DeleteDC(context);
        QVGRegionDestroy(converted);
    }
    QVWin32DeleteRegion(region);
    return 0;
}
