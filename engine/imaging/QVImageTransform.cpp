// Turns, flips and alpha conversions of bitmaps.

#include "QVImageTransform.h"

#include "QVMemory.h"

#include <algorithm>
#include <cmath>
#include <string.h>
#include <utility>

namespace {

// Pixels are moved or rewritten as whole 32-bit words, row by row. A rotation runs in two stages:
// exact quarter turns by moving pixels, then the angle left over by walking backwards through the
// source, with a sampler passed in as a lambda that picks nearest or bilinear. Functions that make
// a bitmap hand it over through r_bitmap when they succeed. The others work in place, and those
// that change alpha in a bitmap also update its flags: has_transparency says pixels below 255 may
// exist, has_alpha that some may lie strictly between 0 and 255. The mask functions take bare rows
// and strides and know no flags.
constexpr double kPi = 3.14159265358979323846;

// c x (255 - f) + d x f over 255, exactly rounded, for red and blue (or
// alpha and green shifted down) at once.
inline uint32_t LerpPair(uint32_t a, uint32_t b, uint32_t f)
{
    // Each lane reaches at most 255 x 255 + 128 = 65153, below 65536, so the two 16-bit lanes
    // cannot carry into each other. The 128 in each lane is the rounding half.
    uint32_t t = a * (255 - f) + b * f + 0x00800080u;
    // Adding the high byte back before the last shift turns a division by 256 into one by 255. For
    // a 0, b 255, f 128: t is 32640 + 128 = 32768, adding 128 gives 32896, and the shift leaves
    // 128.
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Splits a pixel into two pairs of channels so that each channel has eight free bits above it for
// its products. The alpha and green pair is shifted down for the blend and back up afterwards. An
// f of 0 gives a and 255 gives b, both exactly.
inline uint32_t LerpPixel(uint32_t a, uint32_t b, uint32_t f)
{
    return LerpPair(a & 0x00FF00FFu, b & 0x00FF00FFu, f)
        | LerpPair((a >> 8) & 0x00FF00FFu, (b >> 8) & 0x00FF00FFu, f) << 8;
}

// Quarter turns are exact: each maps source (x, y) to a result position.
bool TurnQuarters(const QVImageBitmap* source, uint32_t quarters, QVImageBitmap*& r_bitmap)
{
    uint32_t width = source->width, height = source->height;
    // One and three quarters exchange the sides, a half turn keeps them. The caller passes 1 to 3;
    // another number would run as three.
    bool swap = quarters != 2;
    QVImageBitmap* result;
    if (!QVImageBitmapCreate(swap ? height : width, swap ? width : height, result)) return false;
    for (uint32_t y = 0; y < height; y++) {
        const uint32_t* row = QVImageBitmapRow(source, y);
        for (uint32_t x = 0; x < width; x++) {
            uint32_t rx, ry;
            if (quarters == 1) {
                // The right column becomes the top row. In a 3 x 2 source the pixel (2, 0) lands
                // at (0, 0) of the 2 x 3 result.
                rx = y, ry = width - 1 - x;
            } else if (quarters == 2) {
                rx = width - 1 - x, ry = height - 1 - y;
            } else {
                rx = height - 1 - y, ry = x;
            }
            QVImageBitmapRow(result, ry)[rx] = row[x];
        }
    }
    result->has_transparency = source->has_transparency;
    result->has_alpha = source->has_alpha;
    r_bitmap = result;
    return true;
}

// The residual turn in 8.8 fixed point: the source position of each result
// pixel advances by two additions a pixel.
template<typename Sample>
bool TurnResidual(
    const QVImageBitmap* source, double angle, QVImageBitmap*& r_bitmap, Sample sample)
{
    if (angle == 0) return QVImageBitmapCopy(source, r_bitmap);
    double theta = angle * kPi / 180;
    // Steps through the source in 1/256 pixel, the fraction cut off towards zero: at 45 degrees
    // both are 181 (from 181.02).
    int64_t cos256 = int64_t(std::cos(theta) * 256), sin256 = int64_t(std::sin(theta) * 256);
    uint32_t width, height;
    QVImageRotatedSize(source->width, source->height, angle, width, height);
    QVImageBitmap* result;
    if (!QVImageBitmapCreate(width, height, result)) return false;
    int64_t half_width = width / 2, half_height = height / 2;
    // Start position for result pixel (0, 0), chosen so that the result's centre falls on the
    // source's centre: width x 128 is half the width in 8.8. From there the inverse rotation is
    // applied to the offset (-half_width, -half_height).
    int64_t row_x = int64_t(source->width) * 128 + half_height * sin256 - half_width * cos256;
    int64_t row_y = int64_t(source->height) * 128 - half_width * sin256 - half_height * cos256;
    for (uint32_t j = 0; j < height; j++) {
        uint32_t* out = QVImageBitmapRow(result, j);
        int64_t sx = row_x, sy = row_y;
        for (uint32_t i = 0; i < width; i++) {
            out[i] = sample(sx, sy);
            sx += cos256;
            sy += sin256;
        }
        // The next result row moves at right angles to the step along a row, hence the exchanged
        // sine and cosine and the changed sign.
        row_x -= sin256;
        row_y += cos256;
    }
    // Set without looking at the pixels: corners outside the source take the background, whose
    // alpha may be anything.
    result->has_transparency = true;
    result->has_alpha = true;
    r_bitmap = result;
    return true;
}

void SwapRows(QVImageBitmap* bitmap, uint32_t a, uint32_t b)
{
    std::swap_ranges(QVImageBitmapRow(bitmap, a), QVImageBitmapRow(bitmap, a) + bitmap->width,
        QVImageBitmapRow(bitmap, b));
}

} // namespace

void QVImageRotatedSize(
    uint32_t width, uint32_t height, double angle, uint32_t& r_width, uint32_t& r_height)
{
    double theta = angle * kPi / 180;
    double c = std::fabs(std::cos(theta)), s = std::fabs(std::sin(theta));
    // The sines of whole quarter turns are not exact in floating point: a
    // side within rounding of a whole number is that number.
    auto side = [](double value) {
        // At 90 degrees a 100 x 50 picture computes a width slightly above 50, which ceil alone
        // would make 51; the tolerance keeps it at 50. A true fraction still rounds up: at 45
        // degrees both sides are 106.07 and become 107.
        double whole = std::round(value);
        return uint32_t(
            int64_t(std::fabs(value - whole) <= 1e-9 ? whole : std::ceil(value)) & 0xFFFF);
    };
    r_width = side(width * c + height * s);
    r_height = side(width * s + height * c);
}

bool QVImageBitmapRotateNearest(
    const QVImageBitmap* bitmap, double angle, uint32_t background, QVImageBitmap*& r_bitmap)
{
    int64_t width = bitmap->width, height = bitmap->height;
    return TurnResidual(bitmap, angle, r_bitmap, [&](int64_t sx, int64_t sy) {
        // The shift rounds down for negative positions too, so -1 becomes pixel -1 and counts as
        // outside; a division would pull it to pixel 0.
        int64_t x = sx >> 8, y = sy >> 8;
        if (x < 0 || y < 0 || x >= width || y >= height) return background;
        return QVImageBitmapRow(bitmap, uint32_t(y))[x];
    });
}

bool QVImageBitmapRotateBilinear(
    const QVImageBitmap* bitmap, double angle, uint32_t background, QVImageBitmap*& r_bitmap)
{
    int64_t width = bitmap->width, height = bitmap->height;
    // Neighbours beyond the edge read as background, which is what softens the border of the
    // turned picture.
    auto at = [&](int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return background;
        return QVImageBitmapRow(bitmap, uint32_t(y))[x];
    };
    return TurnResidual(bitmap, angle, r_bitmap, [&](int64_t sx, int64_t sy) {
        int64_t x = sx >> 8, y = sy >> 8;
        // Pixel -1 is still let through because its right or lower neighbour may be pixel 0.
        // Further out all four neighbours are background, so the blend is skipped.
        if (x < -1 || y < -1 || x >= width || y >= height) return background;
        // The low eight bits weigh the right and lower neighbours, for negative positions as well:
        // sx -64 is x -1 with fx 192.
        uint32_t fx = uint32_t(sx & 255), fy = uint32_t(sy & 255);
        uint32_t left = LerpPixel(at(x, y), at(x, y + 1), fy);
        uint32_t right = LerpPixel(at(x + 1, y), at(x + 1, y + 1), fy);
        return LerpPixel(left, right, fx);
    });
}

bool QVImageBitmapRotate(const QVImageBitmap* bitmap, double angle, bool bilinear,
    uint32_t background, QVImageBitmap*& r_bitmap)
{
    uint32_t quarters = 0;
    // Taking out the nearest quarter turn leaves a remainder from above -45 to 45 degrees: 200
    // becomes a half turn and 20 degrees. Angles above 315 are not reduced and are resampled
    // whole.
    double residual = angle;
    if (angle > 45 && angle <= 135) {
        quarters = 1, residual = angle - 90;
    } else if (angle > 135 && angle <= 225) {
        quarters = 2, residual = angle - 180;
    } else if (angle > 225 && angle <= 315) {
        quarters = 3, residual = angle - 270;
    }
    QVImageBitmap* turned = nullptr;
    if (quarters != 0 && !TurnQuarters(bitmap, quarters, turned)) return false;
    // A pure quarter turn ends here without resampling, so its pixels and flags stay exact.
    // Ownership of turned passes to the caller.
    if (residual == 0.0) {
        if (turned != nullptr) {
            r_bitmap = turned;
            return true;
        }
        return QVImageBitmapCopy(bitmap, r_bitmap);
    }
    const QVImageBitmap* source = turned != nullptr ? turned : bitmap;
    bool done = bilinear ? QVImageBitmapRotateBilinear(source, residual, background, r_bitmap)
                         : QVImageBitmapRotateNearest(source, residual, background, r_bitmap);
    // Releases the intermediate whether or not the resampling worked. It must be turned and not
    // source, which may be the caller's own bitmap.
    QVImageBitmapDestroy(turned);
    return done;
}

void QVImageBitmapFlipVertical(QVImageBitmap* bitmap)
{
    // Stops at half the height, or the rows would be swapped back. With 5 rows, 0 and 4 then 1 and
    // 3 change places and row 2 stays.
    for (uint32_t row = 0; row < bitmap->height / 2; row++)
        SwapRows(bitmap, row, bitmap->height - 1 - row);
}

void QVImageBitmapFlipHorizontal(QVImageBitmap* bitmap)
{
    for (uint32_t row = 0; row < bitmap->height; row++) {
        uint32_t* pixels = QVImageBitmapRow(bitmap, row);
        // Reverses whole words, so the channel order inside a pixel is kept, and ends at the
        // width, leaving any stride padding alone.
        std::reverse(pixels, pixels + bitmap->width);
    }
}

void QVImageBitmapFlipBoth(QVImageBitmap* bitmap)
{
    QVImageBitmapFlipVertical(bitmap);
    QVImageBitmapFlipHorizontal(bitmap);
}

void QVImageBitmapFlip(QVImageBitmap* bitmap, bool horizontal, bool vertical)
{
    if (bitmap == nullptr) return;
    if (horizontal && vertical) {
        QVImageBitmapFlipBoth(bitmap);
    } else if (horizontal) {
        QVImageBitmapFlipHorizontal(bitmap);
    } else if (vertical) {
        QVImageBitmapFlipVertical(bitmap);
    }
}

bool QVImageBitmapCopyFlippedHorizontal(const QVImageBitmap* bitmap, QVImageBitmap*& r_bitmap)
{
    QVImageBitmap* result;
    if (!QVImageBitmapCreate(bitmap->width, bitmap->height, result)) return false;
    for (uint32_t row = 0; row < bitmap->height; row++)
        std::reverse_copy(QVImageBitmapRow(bitmap, row),
            QVImageBitmapRow(bitmap, row) + bitmap->width, QVImageBitmapRow(result, row));
    // Mirroring changes no pixel value, so the source's flags hold for the copy.
    result->has_transparency = bitmap->has_transparency;
    result->has_alpha = bitmap->has_alpha;
    r_bitmap = result;
    return true;
}

bool QVImageBitmapCopyFlippedVertical(const QVImageBitmap* bitmap, QVImageBitmap*& r_bitmap)
{
    QVImageBitmap* result;
    if (!QVImageBitmapCreate(bitmap->width, bitmap->height, result)) return false;
    for (uint32_t row = 0; row < bitmap->height; row++)
        memcpy(QVImageBitmapRow(result, bitmap->height - 1 - row), QVImageBitmapRow(bitmap, row),
            size_t(bitmap->width) * 4);
    result->has_transparency = bitmap->has_transparency;
    result->has_alpha = bitmap->has_alpha;
    r_bitmap = result;
    return true;
}

bool QVImageBitmapCopyFlipped(
    const QVImageBitmap* bitmap, bool horizontal, QVImageBitmap*& r_bitmap)
{
    return horizontal ? QVImageBitmapCopyFlippedHorizontal(bitmap, r_bitmap)
                      : QVImageBitmapCopyFlippedVertical(bitmap, r_bitmap);
}

void QVImageBitmapSetAlpha(QVImageBitmap* bitmap, uint8_t alpha)
{
    uint32_t top = uint32_t(alpha) << 24;
    for (uint32_t row = 0; row < bitmap->height; row++) {
        uint32_t* pixels = QVImageBitmapRow(bitmap, row);
        // Replaces the top byte alone; the colour channels are not scaled to the new alpha.
        for (uint32_t x = 0; x < bitmap->width; x++)
            pixels[x] = (pixels[x] & 0x00FFFFFFu) | top;
    }
    // Every pixel now has the same alpha, so the flags follow without a scan: 255 clears both, 0
    // is transparent but not partial, and anything between sets both.
    bitmap->has_transparency = alpha != 255;
    bitmap->has_alpha = alpha != 0 && alpha != 255;
}

void QVImageBitmapFlattenAlpha(QVImageBitmap* bitmap, bool keep_mask)
{
    bool partial = bitmap->has_alpha;
    // Trusts the flags in place of scanning. Nothing is left to do when all pixels are opaque, or
    // when alpha is already just 0 and 255 and the mask is to be kept.
    if (!bitmap->has_transparency || (!partial && keep_mask)) return;
    uint32_t transparent = keep_mask ? 0 : 0xFF000000u;
    for (uint32_t row = 0; row < bitmap->height; row++) {
        uint32_t* pixels = QVImageBitmapRow(bitmap, row);
        for (uint32_t x = 0; x < bitmap->width; x++) {
            uint32_t pixel = pixels[x], alpha = pixel >> 24;
            if (alpha == 0) {
                pixels[x] = transparent;
            } else if (alpha != 255) {
                // Multiplies colour by alpha over 255 with the rounding of LerpPair, red and blue
                // together and green alone. A channel of 200 at alpha 128: 25600 + 128 = 25728,
                // plus 100 is 25828, shifted down 100.
                uint32_t t = (pixel & 0x00FF00FFu) * alpha + 0x00800080u;
                uint32_t red_blue = ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
                t = ((pixel >> 8) & 0xFF) * alpha + 0x80;
                uint32_t green = ((t + (t >> 8)) >> 8) & 0xFF;
                pixels[x] = 0xFF000000u | red_blue | green << 8;
            }
        }
    }
    // With keep_mask the flag stays set, as pixels of alpha 0 may remain; they are not counted.
    bitmap->has_transparency = partial && keep_mask;
    bitmap->has_alpha = false;
}

bool QVImageBitmapDitherAlpha(QVImageBitmap* bitmap)
{
    uint32_t width = bitmap->width;
    void* block;
    // Two error rows in one block, one entry a pixel. Entries are added to before they are ever
    // assigned, so the block has to start out as zeros.
    if (!QVMemoryNewArray(size_t(width) * 2, sizeof(int32_t), &block)) return false;
    int32_t* current = static_cast<int32_t*>(block);
    int32_t* next = current + width;
    // Sixteenths of the error, rounded by the added 8. The weights 7, 3, 5 and 1 sum to 16: an
    // error of 100 is shared out as 44, 19, 31 and 6, which is 100 again.
    auto share = [](int32_t weight, int32_t error) { return (weight * error + 8) / 16; };
    for (uint32_t row = 0; row < bitmap->height; row++) {
        uint32_t* pixels = QVImageBitmapRow(bitmap, row);
        // Odd rows run right to left, and step turns the pattern with them, so 7 still goes to the
        // pixel visited next and 3 to the one behind below.
        bool forward = (row & 1) == 0, below = row + 1 < bitmap->height;
        int32_t step = forward ? 1 : -1;
        for (uint32_t n = 0; n < width; n++) {
            int32_t x = forward ? int32_t(n) : int32_t(width - 1 - n);
            int32_t value = int32_t(pixels[x] >> 24) + current[x];
            int32_t alpha = value < 128 ? 0 : 255;
            int32_t error = value - alpha;
            pixels[x] = (pixels[x] & 0x00FFFFFFu) | uint32_t(alpha) << 24;
            // Shares that would fall beside the row are dropped, which keeps the indexes inside
            // the two error rows.
            bool first = n == 0, last = n + 1 == width;
            if (!last) current[x + step] += share(7, error);
            if (!below) continue;
            if (!first) next[x - step] += share(3, error);
            next[x] += share(5, error);
            if (!last) next[x + step] += share(1, error);
        }
        // Cleared before the swap, because this row becomes the empty next one.
        std::fill_n(current, width, 0);
        std::swap(current, next);
    }
    // Freed through block, since after an odd number of swaps current points into the middle of
    // it.
    QVMemoryDeleteArray(block);
    bitmap->has_alpha = false;
    return true;
}

void QVImageMaskToAlpha(void* pixels, uint32_t pixel_stride, const void* mask, uint32_t mask_stride,
    uint32_t first_bit, uint32_t width, uint32_t height)
{
    auto* row = static_cast<uint8_t*>(pixels);
    auto* bits = static_cast<const uint8_t*>(mask);
    // Keeps each row start on a word boundary relative to the first; the mask's stride is used as
    // given.
    uint32_t row_step = pixel_stride & ~3u;
    for (uint32_t y = 0; y < height; y++, row += row_step, bits += mask_stride) {
        auto* words = reinterpret_cast<uint32_t*>(row);
        for (uint32_t x = 0; x < width; x++) {
            uint32_t bit = first_bit + x;
            // With first_bit 3, pixel 6 is bit 9: byte 1, mask 0x40. A set bit keeps the pixel's
            // colour.
            bool set = (bits[bit >> 3] & (0x80 >> (bit & 7))) != 0;
            words[x] = set ? words[x] | 0xFF000000u : 0;
        }
    }
}

void QVImageAlphaToMask(const void* pixels, uint32_t pixel_stride, void* mask, uint32_t mask_stride,
    uint32_t width, uint32_t height, uint8_t threshold)
{
    auto* row = static_cast<const uint8_t*>(pixels);
    auto* bits = static_cast<uint8_t*>(mask);
    for (uint32_t y = 0; y < height; y++, row += pixel_stride, bits += mask_stride) {
        auto* words = reinterpret_cast<const uint32_t*>(row);
        // Bits are only ever set below, so the row is cleared first. Ten pixels clear two bytes,
        // including the six unused bits; the rest of the stride is untouched.
        memset(bits, 0, (size_t(width) + 7) / 8);
        for (uint32_t x = 0; x < width; x++)
            if ((words[x] >> 24) > threshold) bits[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
}

void QVImageExtractAlphaPlane(const void* pixels, uint32_t pixel_stride, void* alpha,
    uint32_t alpha_stride, uint32_t width, uint32_t height)
{
    auto* row = static_cast<const uint8_t*>(pixels);
    auto* out = static_cast<uint8_t*>(alpha);
    for (uint32_t y = 0; y < height; y++, row += pixel_stride, out += alpha_stride) {
        auto* words = reinterpret_cast<const uint32_t*>(row);
        for (uint32_t x = 0; x < width; x++)
            out[x] = uint8_t(words[x] >> 24);
    }
}

bool QVImageBitmapTransform(
    QVGImage* image, const QVGAffineTransform& transform, uint32_t, bool, QVImageBitmap*& r_bitmap)
{
    QVGRaster source;
    if (!QVGImageGetRaster(image, source)) return false;
    QVGRectangle bounds
        = QVGAffineTransformMapRect(transform, { 0, 0, float(source.width), float(source.height) });
    QVGIntegerRectangle area = QVGRectangleGetIntegerBounds(bounds);
    QVGAffineTransform inverse;
    // Inverted before the bitmap is created, so a transform without an inverse fails with nothing
    // to release.
    if (!QVGAffineTransformInvert(transform, inverse)) return false;
    QVImageBitmap* bitmap;
    // At least one pixel each way, even if the transformed bounds are empty.
    if (!QVImageBitmapCreate(
            std::max<uint32_t>(area.width, 1), std::max<uint32_t>(area.height, 1), bitmap))
        return false;
    // Pixels that map outside the image are skipped in the loop and keep this cleared value.
    QVImageBitmapClear(bitmap);
    for (uint32_t row = 0; row < bitmap->height; row++) {
        uint32_t* out = QVImageBitmapRow(bitmap, row);
        for (uint32_t column = 0; column < bitmap->width; column++) {
            // Takes the centre of the result pixel, offset by the corner of the bounds, back into
            // the image. When the transform doubles the size, column 3 with area.x 0 gives 3.5,
            // then 1.75, so source column 1.
            float x = area.x + column + 0.5f, y = area.y + row + 0.5f;
            float sx = inverse.a * x + inverse.c * y + inverse.tx;
            float sy = inverse.b * x + inverse.d * y + inverse.ty;
            // Tested before the casts below, which need values that are not negative and then cut
            // down to the pixel index.
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
            auto* line = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(source.pixels) + size_t(uint32_t(sy)) * source.stride);
            out[column] = line[uint32_t(sx)];
        }
    }
    QVImageBitmapCheckTransparency(bitmap);
    r_bitmap = bitmap;
    return true;
}
