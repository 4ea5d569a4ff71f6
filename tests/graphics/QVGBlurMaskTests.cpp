// The blur's radii, its box passes against a direct sum of each window, the
// elliptical spread against a brute-force test of every pixel pair, and the
// blur of whole masks.
#include "QVGBlurMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// The mask's image points into bytes, so the two must stay together. Moving an OwnedMask keeps the
// pointer good because a moved vector hands over its buffer; a copy's mask would still point at
// the first object's bytes.
struct OwnedMask {
    std::vector<uint8_t> bytes;
    QVGMask mask;
};

OwnedMask MakeMask(
    int32_t left, int32_t top, uint32_t width, uint32_t height, std::vector<uint8_t> bytes)
{
    // The vector is moved into place before data() is taken, so the mask refers to the buffer that
    // the returned object owns.
    OwnedMask owned { std::move(bytes), {} };
    owned.mask = { owned.bytes.data(), { left, top, left + int32_t(width), top + int32_t(height) },
        width, kQVGMaskFormatAlpha8 };
    return owned;
}

// Density is the percentage of pixels that are non-zero on average. A chosen pixel gets 1 +
// (0..254), so it can't come out as 0 by chance.
OwnedMask RandomMask(std::mt19937& random, uint32_t width, uint32_t height, uint32_t density)
{
    std::vector<uint8_t> bytes(width * height);
    for (uint8_t& byte : bytes)
        byte = random() % 100 < density ? uint8_t(1 + random() % 255) : 0;
    return MakeMask(0, 0, width, height, std::move(bytes));
}

// One expected result of QVGBlurComputeRadii. In each row of the table the three passes add up to
// blur, and spread_radius plus blur is the magnitude of the size rounded up.
struct RadiiCase {
    float size;
    float spread;
    uint32_t spread_radius;
    uint32_t blur;
    uint32_t outer_weight;
    uint32_t passes[3];
};

TEST(QVGBlurMask, Radii)
{
    // Size 10 at spread 0.5 splits into 5 and 5, and the 5 left to blur into passes 2, 2, 1. At
    // size 600 and spread 1 the spread stops at 254 and the remaining 346 is blurred. Size 2.5
    // rounds up to a blur of 3, with the outer weight lowered to 127 for the half.
    const RadiiCase cases[] = {
        { 0, 0, 0, 0, 255, { 0, 0, 0 } },
        { 10, 0, 0, 10, 255, { 4, 3, 3 } },
        { 10, 0.5f, 5, 5, 255, { 2, 2, 1 } },
        { 600, 1, 254, 346, 255, { 116, 115, 115 } },
        { 2.5f, 0, 0, 3, 127, { 1, 1, 1 } },
        { 2, 0, 0, 2, 255, { 1, 1, 0 } },
        { 1, 0, 0, 1, 255, { 1, 0, 0 } },
        // Magnitudes of negative sizes; spreads held to 0..1.
        { -10, 0, 0, 10, 255, { 4, 3, 3 } },
        { 10, 3, 10, 0, 255, { 0, 0, 0 } },
        { 10, -1, 0, 10, 255, { 4, 3, 3 } },
    };
    for (const RadiiCase& c : cases) {
        QVGBlurRadii radii;
        ASSERT_TRUE(QVGBlurComputeRadii(c.size, c.spread, radii)) << c.size;
        EXPECT_EQ(radii.spread, c.spread_radius) << "size " << c.size << " spread " << c.spread;
        EXPECT_EQ(radii.blur, c.blur) << "size " << c.size << " spread " << c.spread;
        EXPECT_EQ(radii.outer_weight, c.outer_weight)
            << "size " << c.size << " spread " << c.spread;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(radii.passes[i], c.passes[i]) << "size " << c.size << " pass " << i;
    }
}

TEST(QVGBlurMask, RefusesSizesItCannotUse)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each pair is a size and a spread. The loop puts the pair on the x axis and then on the y
    // axis, with usable values on the other, so a bad value on either axis alone must make the
    // whole blur fail and leave a null image.
    const float bad[][2] = { { nan, 0 }, { infinity, 0 }, { -infinity, 0 }, { 10, nan },
        { kQVGBlurMaximumSize * 2, 0 } };
    OwnedMask source = MakeMask(3, 4, 2, 2, { 255, 255, 255, 255 });
    for (const auto& sizes : bad) {
        QVGMask result;
        EXPECT_FALSE(QVGBlurMask(source.mask, sizes[0], 1, sizes[1], 0, result))
            << sizes[0] << " " << sizes[1];
        EXPECT_EQ(result.image, nullptr);
        EXPECT_FALSE(QVGBlurMask(source.mask, 1, sizes[0], 0, sizes[1], result))
            << sizes[0] << " " << sizes[1];
        EXPECT_EQ(result.image, nullptr);
    }
}

// Output o of a pass is the scaled sum of source o - 2r through o.
std::vector<uint8_t> DirectPass(const std::vector<uint8_t>& row, uint32_t radius, uint32_t weight)
{
    uint32_t width = uint32_t(row.size());
    uint32_t kernel = 2 * radius + 1;
    std::vector<uint8_t> out(width + 2 * radius);
    // Positions off either end of the row count as 0. The index is signed and 64 bits wide because
    // windows near the start begin at negative positions.
    auto at = [&](int64_t i) -> uint32_t { return i >= 0 && i < width ? row[size_t(i)] : 0; };
    for (uint32_t o = 0; o < out.size(); ++o) {
        // The outer sum covers all 2r + 1 values of the window; the inner one drops the value at
        // each end and covers 2r - 1.
        uint32_t outer = 0, inner = 0;
        for (int64_t i = int64_t(o) - 2 * radius; i <= o; ++i)
            outer += at(i);
        for (int64_t i = int64_t(o) - 2 * radius + 1; i < o; ++i)
            inner += at(i);
        // Radius 0 must take this branch whatever the weight: its kernel is 1, so kernel - 2 in
        // the other branch would wrap round. The reciprocal is truncated before it is multiplied,
        // so a full window of 255s loses a step: with kernel 3, 765 * 5592405 >> 24 is 254.
        if (weight == 255 || radius == 0) {
            out[o] = uint8_t((uint64_t(outer) * ((1u << 24) / kernel)) >> 24);
        } else {
            // Adding the top bit stretches each weight from 0..255 to 0..256. One of the two is
            // 128 or more, so they add up to exactly 256: weight 127 gives 127 and 129. The
            // combined scale is then at most 1 << 24, and the sum for bytes up to 255 fits in 32
            // bits.
            uint32_t w = weight + (weight >> 7), i = (255 - weight) + ((255 - weight) >> 7);
            out[o] = uint8_t(
                (outer * (w * 65536 / kernel) + inner * (i * 65536 / (kernel - 2))) >> 24);
        }
    }
    return out;
}

TEST(QVGBlurMask, BoxPassesMatchDirectSums)
{
    std::mt19937 random(5);
    // The largest radius, 5, has a window of 11, so widths 1 and 7 cover windows wider than the
    // whole row, and 40 covers windows that slide along inside it.
    const uint32_t widths[] = { 1, 7, 40 };
    // 255 selects the plain pass and the others the interpolated one. Weight 0 leaves just the
    // inner window, and at radius 0 each weight must reproduce the source.
    const uint32_t weights[] = { 255, 127, 0, 200 };
    for (uint32_t width : widths) {
        for (uint32_t radius = 0; radius < 6; ++radius) {
            for (uint32_t weight : weights) {
                const uint32_t height = 3;
                std::vector<uint8_t> source(width * height);
                for (uint8_t& b : source)
                    b = uint8_t(random());
                uint32_t length = width + 2 * radius;
                // Both outputs hold the same number of bytes but differ in layout: plain has rows
                // of length bytes, transposed has rows of height bytes, with output o of source
                // row y at o * height + y.
                std::vector<uint8_t> plain(length * height), transposed(length * height);
                uint32_t got = weight == 255
                    ? QVGBlurBoxPass(
                        source.data(), width, plain.data(), radius, radius, width, height, false)
                    : QVGBlurBoxPassInterpolated(
                        source.data(), width, plain.data(), radius, width, height, false, weight);
                ASSERT_EQ(got, length);
                if (weight == 255)
                    QVGBlurBoxPass(source.data(), width, transposed.data(), radius, radius, width,
                        height, true);
                else
                    QVGBlurBoxPassInterpolated(source.data(), width, transposed.data(), radius,
                        width, height, true, weight);
                for (uint32_t y = 0; y < height; ++y) {
                    std::vector<uint8_t> row(
                        source.begin() + y * width, source.begin() + (y + 1) * width);
                    std::vector<uint8_t> expected = DirectPass(row, radius, weight);
                    for (uint32_t o = 0; o < length; ++o) {
                        ASSERT_EQ(plain[y * length + o], expected[o])
                            << "width " << width << " radius " << radius << " weight " << weight
                            << " o " << o;
                        ASSERT_EQ(transposed[o * height + y], expected[o]) << "transposed, o " << o;
                    }
                }
            }
        }
    }
}

TEST(QVGBlurMask, UnequalRadiiLeaveTheShortSideEmpty)
{
    const uint8_t source[] = { 255, 255, 255, 255 };
    // Left uninitialised, so the zeros expected below have to be written by the pass itself.
    uint8_t out[8];
    // With radii 0 and 2 the output still has 4 + 2 * 2 = 8 bytes, the length that two radii of 2
    // would give, and the two spare bytes come first. Swapping the radii moves them to the end.
    EXPECT_EQ(QVGBlurBoxPass(source, 4, out, 0, 2, 4, 1, false), 8u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(QVGBlurBoxPass(source, 4, out, 2, 0, 4, 1, false), 8u);
    EXPECT_EQ(out[6], 0);
    EXPECT_EQ(out[7], 0);
}

// Inside where some non-zero source pixel lies strictly inside the ellipse of
// semi-axes (rx, ry) around the pixel; along one axis alone when the other
// radius is 0.
std::vector<uint8_t> DirectSpread(const OwnedMask& source, int64_t rx, int64_t ry)
{
    int64_t width = QVGMaskBoundsWidth(source.mask.bounds),
            height = QVGMaskBoundsHeight(source.mask.bounds);
    // The output grows by the full radius on each side, although the strict comparison below
    // leaves its outermost ring at 0.
    int64_t out_width = width + 2 * rx, out_height = height + 2 * ry;
    std::vector<uint8_t> out(size_t(out_width * out_height), 0);
    for (int64_t y = 0; y < out_height; ++y) {
        for (int64_t x = 0; x < out_width; ++x) {
            bool inside = false;
            for (int64_t sy = 0; sy < height && !inside; ++sy) {
                for (int64_t sx = 0; sx < width && !inside; ++sx) {
                    if (source.bytes[size_t(sy * width + sx)] == 0) continue;
                    // Source pixel (sx, sy) sits at (sx + rx, sy + ry) in the grown output, so
                    // both distances are measured there.
                    int64_t dx = std::abs(sx + rx - x), dy = std::abs(sy + ry - y);
                    // With a zero radius the ellipse formula would compare 0 < 0 and reject
                    // everything, hence the separate case. When both radii are 0, the maximum with
                    // 1 lets a pixel cover itself. The general test is dx²/rx² + dy²/ry² < 1
                    // multiplied out to stay in exact integers: for radii 2 and 2, a diagonal
                    // neighbour gives 4 + 4 < 16 and is inside, while dx = 2 gives 16 < 16 and is
                    // not.
                    if (rx == 0 || ry == 0)
                        inside = (rx == 0 ? dx == 0 && dy < std::max<int64_t>(ry, 1)
                                          : dy == 0 && dx < rx);
                    else
                        inside = dx * dx * ry * ry + dy * dy * rx * rx < rx * rx * ry * ry;
                }
            }
            out[size_t(y * out_width + x)] = inside ? 255 : 0;
        }
    }
    return out;
}

TEST(QVGBlurMask, SpreadIsAnEllipticalDilation)
{
    std::mt19937 random(11);
    const uint32_t radii[][2]
        = { { 1, 1 }, { 2, 2 }, { 3, 5 }, { 6, 2 }, { 0, 3 }, { 4, 0 }, { 0, 0 } };
    for (const auto& r : radii) {
        // About 3 percent leaves mostly isolated pixels, whose ellipses show up whole; 30 percent
        // makes them overlap.
        for (uint32_t density : { 3u, 30u }) {
            OwnedMask source = RandomMask(random, 13, 9, density);
            uint32_t out_width = 13 + 2 * r[0], out_height = 9 + 2 * r[1];
            // Prefilled with 77, which is neither 0 nor 255, so a byte that the spread fails to
            // write shows up in the comparison.
            std::vector<uint8_t> out(out_width * out_height, 77);
            uint32_t new_width = 0, new_height = 0;
            ASSERT_TRUE(QVGMaskSpread(
                source.bytes.data(), 13, out.data(), r[0], r[1], 13, 9, new_width, new_height));
            EXPECT_EQ(new_width, out_width);
            EXPECT_EQ(new_height, out_height);
            EXPECT_EQ(out, DirectSpread(source, r[0], r[1])) << "radii " << r[0] << ", " << r[1];
        }
    }
}

// One faint pixel: radius 1 grows nothing, radius 2 grows one pixel in all
// eight directions, and a radius of 0 on one axis dilates along the other.
TEST(QVGBlurMask, SpreadOfOnePixel)
{
    struct Case {
        uint32_t rx, ry;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        { 1, 1, { 0, 0, 0, 0, 255, 0, 0, 0, 0 } },
        { 2, 2,
            { 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0,
                0, 0 } },
        { 2, 0, { 0, 255, 255, 255, 0 } },
        { 0, 2, { 0, 255, 255, 255, 0 } },
    };
    const uint8_t pixel = 1;
    for (const Case& c : cases) {
        std::vector<uint8_t> out((1 + 2 * c.rx) * (1 + 2 * c.ry));
        uint32_t w, h;
        ASSERT_TRUE(QVGMaskSpread(&pixel, 1, out.data(), c.rx, c.ry, 1, 1, w, h));
        EXPECT_EQ(out, c.expected) << "radii " << c.rx << ", " << c.ry;
    }
}

// The whole blur: a direct chain of the spread and six passes.
std::vector<uint8_t> DirectBlur(const OwnedMask& source, float x_size, float y_size, float spread,
    uint32_t& r_width, uint32_t& r_height)
{
    QVGBlurRadii xr, yr;
    // The return values are ignored here, so callers must pass sizes and spreads that
    // QVGBlurComputeRadii accepts.
    QVGBlurComputeRadii(x_size, spread, xr);
    QVGBlurComputeRadii(y_size, spread, yr);
    uint32_t width = uint32_t(QVGMaskBoundsWidth(source.mask.bounds));
    uint32_t height = uint32_t(QVGMaskBoundsHeight(source.mask.bounds));
    std::vector<std::vector<uint8_t>> rows(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y].assign(source.bytes.begin() + y * width, source.bytes.begin() + (y + 1) * width);
    // Skipped when neither axis spreads, because DirectSpread turns every non-zero alpha into 255
    // and would destroy the partial alphas of an unspread mask.
    if (xr.spread || yr.spread) {
        std::vector<uint8_t> spread_bytes = DirectSpread(source, xr.spread, yr.spread);
        width += 2 * xr.spread;
        height += 2 * yr.spread;
        rows.assign(height, {});
        for (uint32_t y = 0; y < height; ++y)
            rows[y].assign(
                spread_bytes.begin() + y * width, spread_bytes.begin() + (y + 1) * width);
    }
    // All horizontal passes run before the vertical ones. Each pass truncates to bytes, so another
    // order could give slightly different results. A pass of radius r lengthens the row by 2r.
    for (int pass = 0; pass < 3; ++pass)
        for (auto& row : rows)
            row = DirectPass(row, xr.passes[pass], xr.outer_weight);
    width = uint32_t(rows[0].size());
    // Turned into columns so that DirectPass, which works on one row, can also do the vertical
    // passes.
    std::vector<std::vector<uint8_t>> columns(width, std::vector<uint8_t>(height));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            columns[x][y] = rows[y][x];
    for (int pass = 0; pass < 3; ++pass)
        for (auto& column : columns)
            column = DirectPass(column, yr.passes[pass], yr.outer_weight);
    height = uint32_t(columns[0].size());
    std::vector<uint8_t> out(width * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            out[y * width + x] = columns[x][y];
    r_width = width;
    r_height = height;
    return out;
}

TEST(QVGBlurMask, BlurMatchesDirectChainOfPasses)
{
    std::mt19937 random(3);
    const float sizes[][3] = { { 0, 0, 0 }, { 10, 10, 0 }, { 10, 4, 0.5f }, { 2.5f, 2.5f, 0 },
        { 3, 7.25f, 0 }, { 6, 1, 0.5f }, { -5, 5, 0 }, { 4, 4, 1 }, { 0, 0, 1 } };
    for (const auto& s : sizes) {
        OwnedMask source = RandomMask(random, 11, 6, 20);
        // Moves the mask off the origin so that the result's position is tested too. The new
        // bounds must still measure 11 by 6 to match the bytes.
        source.mask.bounds = { -4, 9, 7, 15 };
        QVGMask result;
        ASSERT_TRUE(QVGBlurMask(source.mask, s[0], s[1], s[2], s[2], result))
            << s[0] << " " << s[1];
        uint32_t width, height;
        std::vector<uint8_t> expected = DirectBlur(source, s[0], s[1], s[2], width, height);
        ASSERT_EQ(QVGMaskBoundsWidth(result.bounds), width);
        ASSERT_EQ(QVGMaskBoundsHeight(result.bounds), height);
        // Tightly packed rows are also what allows the image to be compared below as one run of
        // width * height bytes.
        EXPECT_EQ(result.row_bytes, width);
        QVGBlurRadii xr, yr;
        QVGBlurComputeRadii(s[0], s[2], xr);
        QVGBlurComputeRadii(s[1], s[2], yr);
        // The top left corner moves out by spread plus blur on each axis. For sizes 10 and 4 at
        // spread 0.5, the x radii are 5 and 5, so left goes from -4 to -14.
        EXPECT_EQ(result.bounds.left, -4 - int32_t(xr.spread + xr.blur));
        EXPECT_EQ(result.bounds.top, 9 - int32_t(yr.spread + yr.blur));
        EXPECT_EQ(std::vector<uint8_t>(result.image, result.image + width * height), expected)
            << "sizes " << s[0] << ", " << s[1] << " spread " << s[2];
        // A successful blur hands its image to the caller, who releases it with QVGMaskFreeImage.
        QVGMaskFreeImage(result.image);
    }
}

TEST(QVGBlurMask, SizeZeroCopiesAndTenGrowsOnePixelToTwentyOne)
{
    OwnedMask source = MakeMask(5, 5, 1, 1, { 255 });
    QVGMask result;
    ASSERT_TRUE(QVGBlurMask(source.mask, 0, 0, 0, 0, result));
    EXPECT_EQ(result.bounds.left, 5);
    EXPECT_EQ(result.bounds.right, 6);
    EXPECT_EQ(result.image[0], 255);
    QVGMaskFreeImage(result.image);

    ASSERT_TRUE(QVGBlurMask(source.mask, 10, 10, 0, 0, result));
    EXPECT_EQ(result.bounds.left, -5);
    EXPECT_EQ(result.bounds.top, -5);
    EXPECT_EQ(QVGMaskBoundsWidth(result.bounds), 21);
    EXPECT_EQ(QVGMaskBoundsHeight(result.bounds), 21);
    // Symmetric about the centre, brightest there.
    for (uint32_t y = 0; y < 21; ++y)
        for (uint32_t x = 0; x < 21; ++x) {
            // Compares each pixel with the one opposite it through the centre at (10, 10).
            EXPECT_EQ(result.image[y * 21 + x], result.image[(20 - y) * 21 + (20 - x)]);
            EXPECT_LE(result.image[y * 21 + x], result.image[10 * 21 + 10]);
        }
    QVGMaskFreeImage(result.image);

    // A solid block keeps its middle nearly solid (the passes truncate).
    OwnedMask block = MakeMask(0, 0, 30, 30, std::vector<uint8_t>(900, 255));
    ASSERT_TRUE(QVGBlurMask(block.mask, 10, 10, 0, 0, result));
    // The result is 30 + 2 * 10 = 50 wide, and (25, 25) is far enough inside that its windows see
    // nothing but the block. By DirectPass's arithmetic each of the six passes takes one step off,
    // giving 249, so 245 leaves some room.
    EXPECT_GE(result.image[25 * 50 + 25], 245);
    // The corner is reached by the block's corner pixel alone, and the passes of radius 4, 3 and 3
    // truncate it from 255 to 28, 3 and then 0.
    EXPECT_EQ(result.image[0], 0);
    QVGMaskFreeImage(result.image);
}

TEST(QVGBlurMask, BoundsOnlyWithoutImageAndFaintPixelsSpreadFully)
{
    // Without an image the blur still succeeds and reports the grown bounds. Half of size 10 is
    // spread and half blur, so each side moves out by 10 in total.
    QVGMask bounds_only = { nullptr, { 0, 0, 4, 4 }, 4, kQVGMaskFormatAlpha8 };
    QVGMask result;
    ASSERT_TRUE(QVGBlurMask(bounds_only, 10, 10, 0.5f, 0.5f, result));
    EXPECT_EQ(result.image, nullptr);
    EXPECT_EQ(result.bounds.left, -10);
    EXPECT_EQ(result.bounds.bottom, 14);

    // Spread 1 of size 4: all spread, no blur; an alpha-1 pixel becomes solid.
    OwnedMask faint = MakeMask(0, 0, 1, 1, { 1 });
    ASSERT_TRUE(QVGBlurMask(faint.mask, 4, 4, 1, 1, result));
    // Spread 4 makes the result 9 by 9, and the source pixel lands at its centre, (4, 4).
    EXPECT_EQ(result.image[4 * 9 + 4], 255);
    QVGMaskFreeImage(result.image);

    QVGMask empty = { nullptr, { 0, 0, 0, 0 }, 0, kQVGMaskFormatAlpha8 };
    uint8_t byte = 0;
    // A non-null image keeps this from being the bounds-only case above, so the refusal comes from
    // the empty bounds.
    empty.image = &byte;
    EXPECT_FALSE(QVGBlurMask(empty, 0, 0, 0, 0, result)) << "an empty result";
    EXPECT_EQ(result.image, nullptr);
}

} // namespace
