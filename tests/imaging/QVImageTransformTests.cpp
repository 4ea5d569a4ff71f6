// Tests of turns, flips and alpha conversions.

#include "ImagingTestSupport.h"

#include "QVImageTransform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds pictures with known pixels, runs the transform functions on them and compares sizes,
// pixels and alpha flags with results worked out by hand or reached by a second route. The
// constants are opaque colours that differ only in the low byte, so an expected list reads as a
// map of where each pixel went. Rotations pass through one helper that owns the new bitmap, while
// the flip and the alpha setters change the bitmap they are given. Pixels are 32-bit words with
// alpha in the top byte, listed row by row.
enum : uint32_t {
    a = 0xFF00000A,
    b = 0xFF00000B,
    c = 0xFF00000C,
    d = 0xFF00000D,
    e = 0xFF00000E,
    f = 0xFF00000F
};

// The result is owned by the returned object, so callers can use it as a temporary inside one
// expression. EXPECT is used because the fatal ASSERT macros only compile in functions that return
// void.
OwnedBitmap Rotated(
    const QVImageBitmap* bitmap, double angle, bool bilinear = false, uint32_t background = 0)
{
    QVImageBitmap* result = nullptr;
    EXPECT_TRUE(QVImageBitmapRotate(bitmap, angle, bilinear, background, result));
    return OwnedBitmap(result);
}

// A picture with no two pixels alike, so that a wrong mapping shows.
OwnedBitmap Gradient(uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels;
    // x fills the low byte and y the bits above it, so pixels stay distinct up to a width of 256.
    // The pixel at x = 3, y = 2 is 0xFF000203, which lets a result be traced back to its source
    // position.
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
            pixels.push_back(0xFF000000u | y << 8 | x);
    return MakeBitmap(width, height, pixels);
}

} // namespace

TEST(QVImageTransform, QuarterTurnsAreExact)
{
    // Two rows of three: a b c above d e f. Positive angles turn counter-clockwise: at 90 the
    // right column c f becomes the top row, and the picture is 2 wide and 3 high.
    OwnedBitmap source = MakeBitmap(3, 2, { a, b, c, d, e, f });
    struct Case {
        double angle;
        uint32_t width;
        std::vector<uint32_t> pixels;
    } cases[] = {
        { 90, 2, { c, f, b, e, a, d } },
        { 180, 3, { f, e, d, c, b, a } },
        { 270, 2, { d, a, e, b, f, c } },
        { 0, 3, { a, b, c, d, e, f } },
    };
    for (const Case& test : cases) {
        OwnedBitmap turned = Rotated(source.get(), test.angle);
        EXPECT_EQ(turned->width, test.width) << test.angle;
        EXPECT_EQ(PixelsOf(turned.get()), test.pixels) << test.angle;
    }
    // Flags travel with a quarter turn and with the copy at 0.
    OwnedBitmap clear = MakeBitmap(2, 1, { 0x80000000, a });
    // The temporary bitmap lives until the end of the full statement, so its flag can be read
    // directly.
    EXPECT_TRUE(Rotated(clear.get(), 90)->has_alpha);
    EXPECT_TRUE(Rotated(clear.get(), 0)->has_alpha);
}

TEST(QVImageTransform, OtherAnglesTakeTheNearestQuarterThenTheResidual)
{
    // The sides differ, so a result with width and height exchanged can't pass unnoticed.
    OwnedBitmap source = Gradient(40, 20);
    // 100: a quarter turn and 10 degrees more.
    OwnedBitmap quarter = Rotated(source.get(), 90);
    QVImageBitmap* expected = nullptr;
    // The expected picture is built in the two steps by hand, and the single call with 100 must
    // match it pixel for pixel.
    ASSERT_TRUE(QVImageBitmapRotateNearest(quarter.get(), 10, 0, expected));
    OwnedBitmap owned(expected);
    OwnedBitmap turned = Rotated(source.get(), 100);
    // The quarter turn gives 20 x 40. Ten degrees more need 20 cos 10 + 40 sin 10 = 26.6 columns
    // and 40 cos 10 + 20 sin 10 = 42.9 rows, both rounded up.
    EXPECT_EQ(turned->width, 27u);
    EXPECT_EQ(turned->height, 43u);
    EXPECT_EQ(PixelsOf(turned.get()), PixelsOf(expected));
    // 45 is not above 45: no quarter turn.
    QVImageBitmap* direct = nullptr;
    // At exactly 45 the whole angle is left to the nearest-pixel rotation of the untouched source.
    // This pins the side on which the boundary falls.
    ASSERT_TRUE(QVImageBitmapRotateNearest(source.get(), 45, 0, direct));
    OwnedBitmap owned_direct(direct);
    EXPECT_EQ(PixelsOf(Rotated(source.get(), 45).get()), PixelsOf(direct));
    // The centre of an odd square stays where it is; a turn of 30 moves the
    // corners out of the picture into the background.
    OwnedBitmap square = Gradient(21, 21);
    OwnedBitmap thirty = Rotated(square.get(), 30, false, 0x12345678);
    // The source centre is x = 10, y = 10, which Gradient stores as 0xFF000A0A. The turned picture
    // is 29 x 29, so its centre is at 14, 14.
    EXPECT_EQ(
        QVImageBitmapGetPixel(thirty.get(), thirty->width / 2, thirty->height / 2), 0xFF000A0Au);
    EXPECT_EQ(QVImageBitmapGetPixel(thirty.get(), 0, 0), 0x12345678u);
    // The source is opaque, so the partial alpha 0x12 can only come from the background.
    EXPECT_TRUE(thirty->has_alpha);
}

TEST(QVImageTransform, BilinearEdgesFadeIntoTheBackground)
{
    OwnedBitmap source = MakeBitmap(12, 12, std::vector<uint32_t>(144, 0xFFFFFFFF));
    OwnedBitmap turned = Rotated(source.get(), 10, true, 0);
    // True for alpha strictly between clear and opaque, which is what blending white with a clear
    // background leaves at an edge.
    auto partial = [](uint32_t pixel) { return (pixel >> 24) != 0 && (pixel >> 24) != 255; };
    uint32_t middle_row = turned->height / 2, middle_column = turned->width / 2;
    uint32_t left = 0, right = turned->width - 1, top = 0, bottom = turned->height - 1;
    // Each of the four scans walks inwards from a border along a middle line until it leaves the
    // background, whose pixels are exactly 0. The pixel where it stops is the outermost one the
    // picture touches. The scans end only because the middle lines cross the picture.
    while (QVImageBitmapGetPixel(turned.get(), left, middle_row) == 0)
        left++;
    while (QVImageBitmapGetPixel(turned.get(), right, middle_row) == 0)
        right--;
    while (QVImageBitmapGetPixel(turned.get(), middle_column, top) == 0)
        top++;
    while (QVImageBitmapGetPixel(turned.get(), middle_column, bottom) == 0)
        bottom--;
    EXPECT_TRUE(partial(QVImageBitmapGetPixel(turned.get(), left, middle_row)));
    EXPECT_TRUE(partial(QVImageBitmapGetPixel(turned.get(), right, middle_row)));
    EXPECT_TRUE(partial(QVImageBitmapGetPixel(turned.get(), middle_column, top)));
    EXPECT_TRUE(partial(QVImageBitmapGetPixel(turned.get(), middle_column, bottom)));
    // Deep inside, every neighbour is opaque white, so interpolation must give back exactly white.
    EXPECT_EQ(QVImageBitmapGetPixel(turned.get(), middle_column, middle_row), 0xFFFFFFFFu);
}

// Sizes round up: 40 x 20 at 30 degrees needs 44.6 x 37.3 and gives 45 x 38. The cosine of 90
// degrees comes out as about 6e-17 in a double rather than 0, so a bare rounding up could turn a
// side of 20 into 21. The quarter and half turns guard against that.
TEST(QVImageTransform, RotatedSizeTakesWholeSidesAsWhole)
{
    struct Case {
        uint32_t width, height;
        double angle;
        uint32_t rotated_width, rotated_height;
    } cases[] = {
        { 40, 20, 90, 20, 40 },
        { 40, 20, 270, 20, 40 },
        { 40, 20, 180, 40, 20 },
        { 40, 20, 0, 40, 20 },
        { 40, 20, 30, 45, 38 },
        { 10, 10, 45, 15, 15 },
        { 1, 1, 90, 1, 1 },
    };
    for (const Case& test : cases) {
        uint32_t width = 0, height = 0;
        QVImageRotatedSize(test.width, test.height, test.angle, width, height);
        EXPECT_EQ(width, test.rotated_width) << test.angle;
        EXPECT_EQ(height, test.rotated_height) << test.angle;
    }
}

// Flipping both ways reverses the whole pixel list. The 3 x 3 case has a middle row with no
// partner, which must still be reversed within itself, and a single row flipped vertically must
// stay as it is.
TEST(QVImageTransform, FlipsInPlaceAndMirroredCopies)
{
    struct Case {
        const char* name;
        uint32_t width;
        std::vector<uint32_t> pixels;
        bool horizontal, vertical;
        std::vector<uint32_t> flipped;
    } cases[] = {
        { "both, one row", 3, { a, b, c }, true, true, { c, b, a } },
        { "both, two rows", 3, { a, b, c, d, e, f }, true, true, { f, e, d, c, b, a } },
        { "horizontal", 3, { a, b, c, d, e, f }, true, false, { c, b, a, f, e, d } },
        { "vertical", 3, { a, b, c, d, e, f }, false, true, { d, e, f, a, b, c } },
        { "vertical, one row", 3, { a, b, c }, false, true, { a, b, c } },
        { "both, odd square", 3, { a, b, c, d, e, f, a, b, c }, true, true,
            { c, b, a, f, e, d, c, b, a } },
        { "neither", 2, { a, b }, false, false, { a, b } },
    };
    for (const Case& test : cases) {
        uint32_t height = uint32_t(test.pixels.size()) / test.width;
        OwnedBitmap bitmap = MakeBitmap(test.width, height, test.pixels);
        QVImageBitmapFlip(bitmap.get(), test.horizontal, test.vertical);
        EXPECT_EQ(PixelsOf(bitmap.get()), test.flipped) << test.name;
        // The copying function takes one flag, true for horizontal and false for vertical, so the
        // cases with both or neither have no counterpart there.
        if (test.horizontal == test.vertical) continue;
        // A fresh source is needed, since the bitmap above has already been flipped in place.
        OwnedBitmap source = MakeBitmap(test.width, height, test.pixels);
        QVImageBitmap* copy = nullptr;
        ASSERT_TRUE(QVImageBitmapCopyFlipped(source.get(), test.horizontal, copy)) << test.name;
        OwnedBitmap owned(copy);
        EXPECT_EQ(PixelsOf(copy), test.flipped) << test.name;
    }
    // A null bitmap must be accepted and do nothing; the check is that the call returns.
    QVImageBitmapFlip(nullptr, true, true);
}

TEST(QVImageTransform, SettingAndFlatteningAlpha)
{
    OwnedBitmap bitmap = MakeBitmap(2, 1, { a, b });
    QVImageBitmapSetAlpha(bitmap.get(), 128);
    EXPECT_EQ(PixelsOf(bitmap.get()), (std::vector<uint32_t> { 0x8000000A, 0x8000000B }));
    EXPECT_TRUE(bitmap->has_alpha);
    QVImageBitmapSetAlpha(bitmap.get(), 0);
    // The two flags differ: has_alpha marks partial alpha such as 128, has_transparency also
    // covers fully clear pixels. Going from 128 to 0 must therefore clear the first and set the
    // second.
    EXPECT_TRUE(bitmap->has_transparency);
    EXPECT_FALSE(bitmap->has_alpha);

    // Only 0 and 255: kept with the mask flag, made opaque black without it.
    OwnedBitmap masked = MakeBitmap(2, 1, { 0x00FFFFFF, 0xFF123456 });
    // With levels 0 and 255 only, the clear pixel keeps even its hidden white. Without the flag it
    // is laid on black, 255 x 0 / 255 = 0 in each colour.
    QVImageBitmapFlattenAlpha(masked.get(), true);
    EXPECT_EQ(PixelsOf(masked.get()), (std::vector<uint32_t> { 0x00FFFFFF, 0xFF123456 }));
    QVImageBitmapFlattenAlpha(masked.get(), false);
    EXPECT_EQ(PixelsOf(masked.get()), (std::vector<uint32_t> { 0xFF000000, 0xFF123456 }));
    EXPECT_FALSE(masked->has_transparency);
    // Half-transparent white on black is grey 128; a clear pixel stays clear with the flag.
    OwnedBitmap half = MakeBitmap(2, 1, { 0x80FFFFFF, 0x00FFFFFF });
    QVImageBitmapFlattenAlpha(half.get(), true);
    // 255 x 128 / 255 = 128, or 0x80, in each colour. Here the clear pixel loses its white and
    // becomes 0, unlike in the picture above that had no partial alpha.
    EXPECT_EQ(PixelsOf(half.get()), (std::vector<uint32_t> { 0xFF808080, 0 }));
    EXPECT_TRUE(half->has_transparency);
    EXPECT_FALSE(half->has_alpha);
}

TEST(QVImageTransform, DitheredAlphaIsTwoLevelsWithTheSameMean)
{
    OwnedBitmap half = MakeBitmap(16, 16, std::vector<uint32_t>(256, 0x80336699));
    ASSERT_TRUE(QVImageBitmapDitherAlpha(half.get()));
    uint32_t opaque = 0;
    for (uint32_t pixel : PixelsOf(half.get())) {
        ASSERT_TRUE((pixel >> 24) == 0 || (pixel >> 24) == 255);
        // The colour stays on pixels that became clear; only the top byte may change.
        EXPECT_EQ(pixel & 0xFFFFFF, 0x336699u);
        opaque += (pixel >> 24) == 255;
    }
    // Alpha 128 of 255 over 256 pixels asks for about 128 opaque ones. The range allows 8 either
    // way, so the exact pattern isn't fixed.
    EXPECT_GE(opaque, 120u);
    EXPECT_LE(opaque, 136u);
    EXPECT_FALSE(half->has_alpha);
    OwnedBitmap below = MakeBitmap(4, 4, std::vector<uint32_t>(16, 0x7F000000));
    ASSERT_TRUE(QVImageBitmapDitherAlpha(below.get()));
    // 127 is one step nearer to 0 than to 255, so the first pixel must go clear.
    EXPECT_EQ(QVImageBitmapGetPixel(below.get(), 0, 0) >> 24, 0u);
}

TEST(QVImageTransform, MasksAndAlphaPlanes)
{
    // Nine pixels a row: two bytes, the second with one used bit.
    std::vector<uint32_t> pixels(18, 0x01000000);
    // Clears the last pixel of the second row. The others have alpha 1, the smallest that must
    // still set a mask bit.
    pixels[9 + 8] = 0;
    OwnedBitmap bitmap = MakeBitmap(9, 2, pixels);
    // Filled with a mixed pattern so that stale bits show: used bits must be both set and cleared,
    // and the seven spare bits of each second byte must end as 0. A full row gives 0xFF, 0x80.
    uint8_t mask[4] = { 0xAA, 0xAA, 0xAA, 0xAA };
    QVImageAlphaToMask(bitmap->pixels, bitmap->stride, mask, 2, 9, 2, 0);
    EXPECT_EQ(
        (std::vector<uint8_t>(mask, mask + 4)), (std::vector<uint8_t> { 0xFF, 0x80, 0xFF, 0x00 }));

    // Rows begin at the given bit: 0b00010100 from bit 3 is set, clear, set.
    uint32_t words[3] = { 0x00112233, 0xFF445566, 0x10778899 };
    uint8_t bits[1] = { 0x14 };
    // Bits count from the high end of the byte. A set bit makes the pixel opaque and keeps its
    // colour, whatever alpha it had; a clear bit turns the whole word to 0.
    QVImageMaskToAlpha(words, 15, bits, 1, 3, 3, 1);
    EXPECT_EQ((std::vector<uint32_t>(words, words + 3)),
        (std::vector<uint32_t> { 0xFF112233, 0, 0xFF778899 }));

    uint8_t alpha[4] = {};
    uint32_t plane[4] = { 0x00000000, 0x80000000, 0xFF000000, 0x7F000000 };
    // The strides are in bytes: 8 for two pixels, 2 for two alpha values.
    QVImageExtractAlphaPlane(plane, 8, alpha, 2, 2, 2);
    EXPECT_EQ(
        (std::vector<uint8_t>(alpha, alpha + 4)), (std::vector<uint8_t> { 0, 0x80, 0xFF, 0x7F }));
}
