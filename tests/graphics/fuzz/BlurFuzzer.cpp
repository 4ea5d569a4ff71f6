// Feeds arbitrary sizes, spreads, offsets and masks to the blur and the
// effect masks. Nothing may crash, overrun a buffer or leak, whatever the
// values: negative, infinite and NaN sizes included.
//
// Input: four floats (x size, y size, x spread, y spread), two floats (the
// effect's x and y offset), one byte of mode, one byte each of width and
// height (each taken modulo 48), then the mask's bytes (missing bytes are 0;
// an input that ends before them blurs a mask without image). Finite sizes
// are folded below 200 so that a run stays quick; the blur's own limit is
// tested by the unit tests.

#include "QVGBlurMask.h"
#include "QVGEffectMask.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <stddef.h>
#include <stdint.h>

namespace {

float ReadFloat(const uint8_t*& data, size_t& size)
{
    float value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    if (std::isfinite(value)) value = std::fmod(value, 200.0f);
    return value;
}

uint8_t ReadByte(const uint8_t*& data, size_t& size)
{
    if (size == 0) return 0;
    size -= 1;
    return *data++;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    float x_size = ReadFloat(data, size);
    float y_size = ReadFloat(data, size);
    float x_spread = ReadFloat(data, size);
    float y_spread = ReadFloat(data, size);
    float x_offset = ReadFloat(data, size);
    float y_offset = ReadFloat(data, size);
    uint8_t mode = ReadByte(data, size);
    uint32_t width = ReadByte(data, size) % 48;
    uint32_t height = ReadByte(data, size) % 48;
    bool has_image = size != 0;
    std::vector<uint8_t> bytes(width * height, 0);
    if (!bytes.empty() && size != 0) std::memcpy(bytes.data(), data, std::min(size, bytes.size()));

    QVGMask source = { has_image ? bytes.data() : nullptr,
        { -7, 3, -7 + int32_t(width), 3 + int32_t(height) }, width, kQVGMaskFormatAlpha8 };
    QVGMask result;
    if (QVGBlurMask(source, x_size, y_size, x_spread, y_spread, result))
        QVGMaskFreeImage(result.image);
    else if (result.image != nullptr)
        __builtin_trap(); // a failed blur hands out no image

    QVGEffectMaskParameters parameters = { x_size, x_spread, x_offset, y_offset,
        uint32_t(mode) << 24, QVGEffectMaskMode(mode & 3) };
    const QVGAffineTransform device = { 1, 0, 0, std::isfinite(y_size) ? 0.5f : 1, 3, 4 };
    QVGEffectMask effect;
    if (QVGEffectMaskCreate(source, device, parameters, effect)) QVGMaskFreeImage(effect.storage);
    if (QVGEffectMaskCreateOverlay(source, uint32_t(mode) << 24, effect))
        QVGMaskFreeImage(effect.storage);
    return 0;
}
