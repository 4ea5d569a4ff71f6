// The mask allocator and the image size of a mask.
#include "QVGMask.h"

#include <cstdlib>

namespace {

// Larger masks are refused rather than attempted: no effect or filter needs one.
constexpr uint64_t kMaximumImageBytes = uint64_t(1) << 30;

} // namespace

size_t QVGMaskComputeImageSize(const QVGMask& mask)
{
    int64_t height = QVGMaskBoundsHeight(mask.bounds);
    if (height <= 0 || QVGMaskBoundsWidth(mask.bounds) <= 0) return 0;
    uint64_t size = uint64_t(mask.row_bytes) * uint64_t(height);
    return size > kMaximumImageBytes ? 0 : size_t(size);
}

uint8_t* QVGMaskAllocateImage(size_t size)
{
    return size == 0 ? nullptr : static_cast<uint8_t*>(std::malloc(size));
}

void QVGMaskFreeImage(uint8_t* image)
{
    std::free(image);
}
