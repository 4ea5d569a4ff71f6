// Tests of resampling: the fixed-point walks of nearest and bilinear, the
// spline's interpolation and area averages, and the flags a result takes.

#include "ImagingTestSupport.h"

#include "QVImageResample.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

OwnedBitmap Scaled(const QVImageBitmap* bitmap, uint32_t width, uint32_t height, uint32_t quality)
{
    QVImageBitmap* scaled = nullptr;
    EXPECT_TRUE(QVImageBitmapScale(bitmap, width, height, quality, scaled));
    return OwnedBitmap(scaled);
}

// A row of grey levels as opaque pixels.
OwnedBitmap GreyRow(const std::vector<uint32_t>& levels)
{
    std::vector<uint32_t> pixels;
    for (uint32_t level : levels)
        pixels.push_back(0xFF000000u | level * 0x010101u);
    return MakeBitmap(uint32_t(levels.size()), 1, pixels);
}

std::vector<uint32_t> Levels(const QVImageBitmap* bitmap)
{
    std::vector<uint32_t> levels;
    for (uint32_t pixel : PixelsOf(bitmap))
        levels.push_back(pixel & 255);
    return levels;
}

} // namespace

TEST(QVImageResample, EmptySizesAndASinglePixelRepeated)
{
    OwnedBitmap one = MakeBitmap(1, 1, { 0x80123456u });
    for (uint32_t quality : { 0u, 1u, 2u, 3u }) {
        SCOPED_TRACE(quality);
        OwnedBitmap empty = Scaled(one.get(), 0, 7, quality);
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->width, 0u);
        EXPECT_EQ(empty->height, 7u);
        OwnedBitmap five = Scaled(one.get(), 5, 5, quality);
        EXPECT_EQ(PixelsOf(five.get()), std::vector<uint32_t>(25, 0x80123456u));
    }
}

TEST(QVImageResample, NearestTakesTheFirstOfEachStep)
{
    OwnedBitmap row = GreyRow({ 10, 20, 30, 40 });
    EXPECT_EQ(Levels(Scaled(row.get(), 2, 1, 0).get()), (std::vector<uint32_t> { 10, 30 }));
    EXPECT_EQ(Levels(Scaled(row.get(), 3, 1, 3).get()), (std::vector<uint32_t> { 10, 20, 30 }));
    // The step is truncated (43690 for 4 to 6), so position 3 falls short
    // of column 2.
    EXPECT_EQ(Levels(Scaled(row.get(), 6, 1, 0).get()),
        (std::vector<uint32_t> { 10, 10, 20, 20, 30, 40 }));
}

TEST(QVImageResample, BilinearWeighsNeighboursAndClampsAtTheEdge)
{
    // Positions 0, 0.5, 1, 1.5: the last column is the last source column.
    OwnedBitmap row = GreyRow({ 0, 200 });
    EXPECT_EQ(
        Levels(Scaled(row.get(), 4, 1, 1).get()), (std::vector<uint32_t> { 0, 100, 200, 200 }));

    // In two dimensions every channel, alpha included, is weighed alike:
    // the centre of a 2 x 2 square of corners 0, 255 is their rounded mean.
    OwnedBitmap square = MakeBitmap(2, 2, { 0x00000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x00000000u });
    OwnedBitmap big = Scaled(square.get(), 4, 4, 1);
    EXPECT_EQ(QVImageBitmapGetPixel(big.get(), 1, 1), 0x80808080u);
    EXPECT_EQ(QVImageBitmapGetPixel(big.get(), 0, 0), 0u);
    EXPECT_EQ(QVImageBitmapGetPixel(big.get(), 2, 0), 0xFFFFFFFFu);
}

TEST(QVImageResample, SplineInterpolatesAndAverages)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> levels;
        uint32_t width;
        std::vector<uint32_t> expected;
    } cases[] = {
        { "two samples, linear", { 0, 255 }, 3, { 0, 128, 255 } },
        { "the same count is copied", { 3, 1, 4, 1, 5 }, 5, { 3, 1, 4, 1, 5 } },
        { "to one: the mean", { 10, 20, 60 }, 1, { 30 } },
        { "a constant stays", { 77, 77, 77, 77, 77, 77 }, 4, { 77, 77, 77, 77 } },
        // A ramp is its own spline: each output is the mean of its interval,
        // [0, 2.5] and [2.5, 5] of 0..200 in steps of 40.
        { "a ramp shrunk", { 0, 40, 80, 120, 160, 200 }, 2, { 50, 150 } },
        // Enlarged, the ramp is sampled at 0, 0.625, 1.25 ... (B = 5 / 8).
        { "a ramp enlarged", { 0, 40, 80, 120, 160, 200 }, 8,
            { 0, 25, 50, 75, 100, 125, 150, 175 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedBitmap row = GreyRow(c.levels);
        OwnedBitmap scaled = Scaled(row.get(), c.width, 1, 2);
        EXPECT_EQ(Levels(scaled.get()), c.expected);
        for (uint32_t pixel : PixelsOf(scaled.get()))
            EXPECT_EQ(pixel >> 24, 255u);
    }

    // Before a spike the spline dips below 0, which is held at 0: at
    // position 0.625 it is about -0.163.
    OwnedBitmap spike = GreyRow({ 0, 0, 255, 0, 0 });
    std::vector<uint32_t> levels = Levels(Scaled(spike.get(), 8, 1, 2).get());
    EXPECT_EQ(levels[0], 0u);
    EXPECT_EQ(levels[1], 0u);

    // Vertically as horizontally.
    OwnedBitmap column = MakeBitmap(1, 2, { 0xFF000000u, 0xFFFFFFFFu });
    EXPECT_EQ(PixelsOf(Scaled(column.get(), 1, 3, 2).get()),
        (std::vector<uint32_t> { 0xFF000000u, 0xFF808080u, 0xFFFFFFFFu }));
}

TEST(QVImageResample, SmoothingMarksPartialAlphaAlongTransparentEdges)
{
    OwnedBitmap holed = MakeBitmap(2, 1, { 0, 0xFF0000FFu });
    EXPECT_TRUE(holed->has_transparency);
    EXPECT_FALSE(holed->has_alpha);
    struct Case {
        uint32_t quality;
        bool has_alpha;
    } cases[] = { { 0, false }, { 1, true }, { 2, true }, { 3, false } };
    for (const Case& c : cases) {
        OwnedBitmap scaled = Scaled(holed.get(), 5, 1, c.quality);
        EXPECT_TRUE(scaled->has_transparency) << c.quality;
        EXPECT_EQ(scaled->has_alpha, c.has_alpha) << c.quality;
    }
}

// The bitmap filter runs the four channels of a row side by side; one
// channel at a time through the channel resampler must give the same bits.
TEST(QVImageResample, SplineOfABitmapIsItsChannelsOneByOne)
{
    struct Size {
        uint32_t width, height, to_width, to_height;
    } sizes[] = { { 7, 5, 3, 9 }, { 13, 11, 5, 4 }, { 4, 9, 10, 2 }, { 30, 3, 7, 1 } };
    uint32_t noise = 99;
    for (const Size& size : sizes) {
        std::vector<uint32_t> pixels;
        for (uint32_t n = 0; n < size.width * size.height; n++) {
            noise = noise * 1664525 + 1013904223;
            pixels.push_back(noise);
        }
        OwnedBitmap bitmap = MakeBitmap(size.width, size.height, pixels);
        OwnedBitmap scaled = Scaled(bitmap.get(), size.to_width, size.to_height, 2);
        std::vector<uint32_t> buffer(size_t(size.to_width) * size.height, 0);
        std::vector<uint32_t> expected(size_t(size.to_width) * size.to_height, 0);
        std::vector<double> a(64), b(64);
        for (uint32_t shift : { 16u, 8u, 0u, 24u })
            for (uint32_t y = 0; y < size.height; y++)
                QVImageResampleChannel(pixels.data() + y * size.width, size.width, 1,
                    buffer.data() + y * size.to_width, size.to_width, 1, shift, a.data(), b.data());
        for (uint32_t shift : { 16u, 8u, 0u, 24u })
            for (uint32_t x = 0; x < size.to_width; x++)
                QVImageResampleChannel(buffer.data() + x, size.height, size.to_width,
                    expected.data() + x, size.to_height, size.to_width, shift, a.data(), b.data());
        EXPECT_EQ(PixelsOf(scaled.get()), expected) << size.width << "x" << size.height;
    }
}
