// Pixel tests against small golden PNGs in tests/graphics/golden: an image is
// compared channel by channel within a tolerance; on a mismatch the actual
// image and a difference image are written beside the test binary
// (golden-failures/) for viewing. With QV_UPDATE_GOLDEN=1 in the environment
// the goldens are (re)written instead, to be reviewed by eye before commit.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// Opaque RGB pixels, row by row.
struct GoldenImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;

    GoldenImage(uint32_t w, uint32_t h);
    // A premultiplied 32-bit pixel (alpha in the top byte) over white.
    void SetPremultipliedOverWhite(uint32_t x, uint32_t y, uint32_t pixel);
    void SetGrey(uint32_t x, uint32_t y, uint8_t level);
};

// Empty when the image matches the golden of that name; otherwise what failed.
std::string CompareWithGolden(const GoldenImage& image, const char* name, uint32_t tolerance);
