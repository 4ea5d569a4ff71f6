// Shaping the blurred masks of the layer effects.
#include "QVGEffectMask.h"

#include "QVGBlurMask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Every product is shifted down by 8; alpha + 1 scales by the colour's alpha.
inline uint8_t Scale(uint32_t value, uint32_t alpha_plus)
{
    // With alpha_plus from 1 to 256, full alpha leaves a value unchanged (255 x 256 >> 8 = 255)
    // and alpha 127 halves it (255 x 128 >> 8 = 127).
    return uint8_t(std::min<uint32_t>((value * alpha_plus) >> 8, 255));
}

// Takes device coordinates, not offsets into the image, and does no range check: the point must
// lie within the mask's bounds. With left -3, top 2 and 16 bytes a row, the point (0, 4) is byte 2
// x 16 + 3 = 35.
inline const uint8_t* At(const QVGMask& mask, int32_t x, int32_t y)
{
    return mask.image + size_t(y - mask.bounds.top) * mask.row_bytes + size_t(x - mask.bounds.left);
}

inline uint8_t* At(QVGMask& mask, int32_t x, int32_t y)
{
    return mask.image + size_t(y - mask.bounds.top) * mask.row_bytes + size_t(x - mask.bounds.left);
}

// Rectangles that do not meet give an inverted result. IsEmpty reports it as empty and Contains is
// false for every point of it, so it needs no special form.
QVGMaskBounds Intersect(const QVGMaskBounds& a, const QVGMaskBounds& b)
{
    QVGMaskBounds r = { std::max(a.left, b.left), std::max(a.top, b.top),
        std::min(a.right, b.right), std::min(a.bottom, b.bottom) };
    return r;
}

bool IsEmpty(const QVGMaskBounds& bounds)
{
    return bounds.left >= bounds.right || bounds.top >= bounds.bottom;
}

bool Contains(const QVGMaskBounds& bounds, int32_t x, int32_t y)
{
    return x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
}

// The offset is truncated toward zero and limited to what keeps the bounds
// within 32 bits.
int32_t Offset(float value)
{
    // A NaN would pass through the clamp, and converting it to an integer is undefined.
    if (!std::isfinite(value)) return 0;
    return int32_t(std::clamp(std::trunc(value), -1.0e9f, 1.0e9f));
}

// False when the moved bounds would leave 32 bits.
bool MoveBounds(QVGMaskBounds& x_bounds, int32_t dx, int32_t dy)
{
    int64_t left = int64_t(x_bounds.left) + dx, right = int64_t(x_bounds.right) + dx;
    int64_t top = int64_t(x_bounds.top) + dy, bottom = int64_t(x_bounds.bottom) + dy;
    constexpr int64_t kLow = INT32_MIN, kHigh = INT32_MAX;
    // Testing the low edges against the minimum and the high edges against the maximum is enough
    // while left <= right and top <= bottom. On failure the bounds are untouched.
    if (left < kLow || top < kLow || right > kHigh || bottom > kHigh) return false;
    x_bounds = { int32_t(left), int32_t(top), int32_t(right), int32_t(bottom) };
    return true;
}

void ScaleAll(QVGMask& mask, uint32_t alpha_plus)
{
    int64_t width = QVGMaskBoundsWidth(mask.bounds);
    int64_t height = QVGMaskBoundsHeight(mask.bounds);
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* row = mask.image + size_t(y) * mask.row_bytes;
        for (int64_t x = 0; x < width; ++x)
            row[x] = Scale(row[x], alpha_plus);
    }
}

} // namespace

// On true the caller owns r_mask.storage; on false r_mask must be neither used nor freed. The
// layer itself is only read.
bool QVGEffectMaskCreate(const QVGMask& layer, const QVGAffineTransform& device,
    const QVGEffectMaskParameters& parameters, QVGEffectMask& r_mask)
{
    // 1. The size and offset vectors through the transform's linear part.
    float x_size = device.a * parameters.size + device.c * parameters.size;
    // A rotation can make a size negative, which does no harm because QVGBlurMask takes
    // magnitudes.
    float y_size = device.b * parameters.size + device.d * parameters.size;
    // The translation is left out because the offset is a displacement, not a position.
    float dx = device.a * parameters.x_offset + device.c * parameters.y_offset;
    float dy = device.b * parameters.x_offset + device.d * parameters.y_offset;

    // 2. The blur; nothing is drawn when it fails.
    QVGMask blurred;
    if (!QVGBlurMask(layer, x_size, y_size, parameters.spread, parameters.spread, blurred))
        return false;
    if (blurred.image == nullptr) {
        r_mask = { blurred, nullptr };
        return true;
    }

    // 3. Moved by the offset, then met with the layer's bounds.
    int32_t x_move = Offset(dx);
    int32_t y_move = Offset(dy);
    if (!MoveBounds(blurred.bounds, x_move, y_move)) {
        QVGMaskFreeImage(blurred.image);
        return false; // moved beyond any device pixel
    }
    QVGMaskBounds common = Intersect(blurred.bounds, layer.bounds);
    // The layer's image is part of the test because the shaping loops read its bytes wherever the
    // two bounds meet.
    bool overlap = !IsEmpty(common) && layer.image != nullptr;
    uint32_t alpha_plus = (parameters.colour >> 24) + 1;

    QVGEffectMaskMode mode = parameters.mode;
    // With nothing to cut out, knockout would only scale by alpha, which is what the plain mode
    // does.
    if (mode == kQVGEffectMaskKnockout && !overlap) mode = kQVGEffectMaskPlain;
    r_mask = { blurred, blurred.image };
    switch (mode) {
    case kQVGEffectMaskPlain:
        ScaleAll(r_mask.mask, alpha_plus);
        break;
    case kQVGEffectMaskKnockout:
        for (int32_t y = blurred.bounds.top; y < blurred.bounds.bottom; ++y) {
            for (int32_t x = blurred.bounds.left; x < blurred.bounds.right; ++x) {
                uint8_t* byte = At(r_mask.mask, x, y);
                uint32_t value = *byte;
                // The layer's coverage removes the shadow beneath it: 255 leaves a factor of 1 and
                // so 0, 0 leaves the value whole, and 128 turns 200 into 128 x 200 >> 8 = 100.
                if (Contains(common, x, y)) value = ((256 - *At(layer, x, y)) * value) >> 8;
                *byte = Scale(value, alpha_plus);
            }
        }
        break;
    case kQVGEffectMaskCentre:
        if (!overlap) break; // drawn as blurred
        // Only the common area is shaped, as the mask is cropped to it afterwards.
        for (int32_t y = common.top; y < common.bottom; ++y) {
            for (int32_t x = common.left; x < common.right; ++x) {
                uint8_t* byte = At(r_mask.mask, x, y);
                *byte = Scale((*byte * (uint32_t(*At(layer, x, y)) + 1)) >> 8, alpha_plus);
            }
        }
        // The image has to move before the bounds are replaced, because At measures from the old
        // bounds. The row stride stays that of the blurred image, and storage still points to the
        // start of the block, which is what must be freed.
        r_mask.mask.image = At(r_mask.mask, common.left, common.top);
        r_mask.mask.bounds = common;
        break;
    case kQVGEffectMaskInverted: {
        // This result covers the layer's bounds rather than the blurred mask's, so it cannot be
        // shaped in place and gets its own block.
        QVGMask shaped = { nullptr, layer.bounds, layer.row_bytes, kQVGMaskFormatAlpha8 };
        size_t size = QVGMaskComputeImageSize(shaped);
        shaped.image = layer.image == nullptr ? nullptr : QVGMaskAllocateImage(size);
        if (shaped.image == nullptr) {
            QVGMaskFreeImage(blurred.image);
            return false;
        }
        for (int32_t y = layer.bounds.top; y < layer.bounds.bottom; ++y) {
            for (int32_t x = layer.bounds.left; x < layer.bounds.right; ++x) {
                // Where the blurred mask does not reach, the layer's coverage stays whole;
                // elsewhere the blur eats into it. Layer 255 under blur 55 gives 201 x 255 >> 8 =
                // 200.
                uint32_t value = *At(layer, x, y);
                if (Contains(common, x, y))
                    value = ((256 - uint32_t(*At(blurred, x, y))) * value) >> 8;
                *At(shaped, x, y) = Scale(value, alpha_plus);
            }
        }
        // The loop above reads the blurred image, so it is freed only now, and r_mask, which still
        // refers to it, is replaced at once.
        QVGMaskFreeImage(blurred.image);
        r_mask = { shaped, shaped.image };
        break;
    }
    }
    return true;
}

bool QVGEffectMaskCreateOverlay(const QVGMask& layer, uint32_t colour, QVGEffectMask& r_mask)
{
    QVGMask shaped = { nullptr, layer.bounds, layer.row_bytes, kQVGMaskFormatAlpha8 };
    // Set before either early return, so that a layer without image and a failed allocation both
    // leave storage null with nothing to free.
    r_mask = { shaped, nullptr };
    if (layer.image == nullptr) return true;
    size_t size = QVGMaskComputeImageSize(shaped);
    shaped.image = QVGMaskAllocateImage(size);
    if (shaped.image == nullptr) return false;
    // Bounds and row stride equal the layer's, so one copy moves all rows; the scaling then works
    // on the copy and leaves the layer as it was.
    std::memcpy(shaped.image, layer.image, size);
    ScaleAll(shaped, (colour >> 24) + 1);
    r_mask = { shaped, shaped.image };
    return true;
}
