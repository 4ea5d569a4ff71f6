// The stipple mask filter.
#include "QVGStippleMask.h"

bool QVGStippleMask(const QVGMask& source, QVGMask& r_destination)
{
    if (source.format != kQVGMaskFormatAlpha8) return false;
    int64_t width = QVGMaskBoundsWidth(source.bounds);
    r_destination
        = { nullptr, source.bounds, uint32_t(width > 0 ? width : 0), kQVGMaskFormatAlpha8 };
    if (source.image == nullptr) return true;
    size_t size = QVGMaskComputeImageSize(r_destination);
    if (size == 0) return false;
    uint8_t* image = QVGMaskAllocateImage(size);
    if (image == nullptr) return false;
    int64_t height = QVGMaskBoundsHeight(source.bounds);
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* from = source.image + size_t(row) * source.row_bytes;
        uint8_t* to = image + size_t(row) * size_t(width);
        for (int64_t column = 0; column < width; ++column)
            to[column] = from[column] != 0 && ((row + column) & 1) != 0 ? 255 : 0;
    }
    r_destination.image = image;
    return true;
}
