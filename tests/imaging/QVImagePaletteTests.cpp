// Tests of palettes, the nearest-colour search, remapping with and without
// error diffusion, the median cut and the reduction the exports call.

#include "ImagingTestSupport.h"

#include "QVImagePalette.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Checks how pictures are brought down to a palette, from single colour searches to the full
// reduction. The tests build small bitmaps with known colours, run them through a palette maker,
// the remapping or the reduction, and compare palette entries, counts and pixel indices with
// values worked out by hand. Transparency runs through many of them: a clear pixel takes an index
// of its own, which opaque pixels must not use. Arrays the palette makers allocate are freed by
// the test, while most indexed results go to an owning pointer.
QVImagePaletteColor Rgb(uint32_t red, uint32_t green, uint32_t blue)
{
    // Multiplying by 257 repeats the byte in both halves of the 16 bits, so 255 becomes 65535 and
    // the full range is covered.
    return { uint16_t(red * 257), uint16_t(green * 257), uint16_t(blue * 257) };
}

bool SameColor(const QVImagePaletteColor& a, const QVImagePaletteColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Failure is returned as an empty owner, not reported here, so that a test can also expect it. No
// palette is passed along, so custom palettes need a direct call.
OwnedIndexed Reduce(const QVImageBitmap* bitmap, uint32_t kind, uint32_t count, bool dither = false,
    bool keep_transparency = true)
{
    QVImageIndexedBitmap* indexed = nullptr;
    QVImagePaletteSettings settings { kind, nullptr, count };
    if (!QVImageReduceToPalette(bitmap, settings, dither, keep_transparency, indexed)) return {};
    return OwnedIndexed(indexed);
}

// width x height pixels of distinct opaque colours.
OwnedBitmap ManyColors(uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels;
    // The multiplier is odd, so the low 24 bits of the product differ for each n below 2^24. The
    // product may wrap at 32 bits without changing them.
    for (uint32_t n = 0; n < width * height; n++)
        pixels.push_back(0xFF000000u | (n * 2654435761u & 0xFFFFFF));
    return MakeBitmap(width, height, pixels);
}

// The screen parses colours; a test makes one when none is open.
class ScreenForColors {
public:
    // A screen that is already open is used and left alone. Only one created here sets m_owns, and
    // the destructor deletes nothing otherwise.
    ScreenForColors()
    {
        if (g_screen != nullptr) return;
        g_screen = QVScreenCreate();
        m_owns = true;
    }
    ~ScreenForColors()
    {
        if (!m_owns) return;
        delete QVScreenGet();
        // Without this a later instance would take the deleted screen for an open one and create
        // none.
        g_screen = nullptr;
    }

private:
    bool m_owns { false };
};

} // namespace

TEST(QVImagePalette, WebSafeCubeRunsFromWhiteToBlackBlueFastest)
{
    uint32_t count = 0;
    QVImagePaletteColor* palette = nullptr;
    ASSERT_TRUE(QVImagePaletteWebSafe(count, palette));
    EXPECT_EQ(count, 216u);
    // Each channel steps down from 255 by 51, giving six levels. The entry at 36 r + 6 g + b is r,
    // g and b steps below white, so 215 = 36 x 5 + 6 x 5 + 5 is black.
    EXPECT_TRUE(SameColor(palette[0], Rgb(255, 255, 255)));
    EXPECT_TRUE(SameColor(palette[1], Rgb(255, 255, 204)));
    EXPECT_TRUE(SameColor(palette[6], Rgb(255, 204, 255)));
    EXPECT_TRUE(SameColor(palette[36], Rgb(204, 255, 255)));
    EXPECT_TRUE(SameColor(palette[215], Rgb(0, 0, 0)));
    QVMemoryDeleteArray(palette);

    // The reduction always takes the whole cube, whatever count was asked.
    OwnedBitmap bitmap = ManyColors(8, 8);
    OwnedIndexed indexed = Reduce(bitmap.get(), kQVImagePaletteWebSafe, 16);
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->color_count, 216u);
}

TEST(QVImagePalette, NearestColourIsTheFirstOfEquallyNearEntries)
{
    const QVImagePaletteColor palette[]
        = { Rgb(10, 10, 10), Rgb(30, 30, 30), Rgb(20, 20, 21), Rgb(20, 20, 20), Rgb(20, 20, 20) };
    // 0x14 is 20, ten away from both 10 and 30, so the first entry wins. With all five entries,
    // index 3 matches exactly and comes before its duplicate at 4.
    EXPECT_EQ(QVImageFindNearestColor(0xFF141414u, palette, 2), 0u);
    EXPECT_EQ(QVImageFindNearestColor(0xFF141414u, palette, 5), 3u);
    EXPECT_EQ(QVImageFindNearestColor(0xFF1E1E1Eu, palette, 5), 1u);
    EXPECT_EQ(QVImageFindNearestColor(0xFF141414u, palette, 0), 0u);
}

TEST(QVImagePalette, OptimalCountsFollowTheBitsPerPixel)
{
    OwnedBitmap many = ManyColors(40, 25);
    struct Case {
        uint32_t asked;
        uint32_t count;
    } cases[] = { { 300, 256 }, { 256, 256 }, { 17, 17 }, { 3, 3 }, { 2, 2 } };
    // The 1000 distinct colours exceed every count asked. A count is capped at 256 and otherwise
    // kept: 17 stays 17 and is not rounded up to 32.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        OwnedIndexed indexed = Reduce(many.get(), kQVImagePaletteOptimal, c.asked);
        ASSERT_TRUE(indexed);
        EXPECT_EQ(indexed->color_count, c.count);
        EXPECT_FALSE(QVImageIndexedBitmapHasTransparentIndex(indexed.get()));
    }

    // A transparent pixel takes one of the four entries of two bits: three
    // opaque colours and the white transparent entry.
    std::vector<uint32_t> pixels = PixelsOf(many.get());
    pixels[7] = 0;
    OwnedBitmap holed = MakeBitmap(40, 25, pixels);
    OwnedIndexed indexed = Reduce(holed.get(), kQVImagePaletteOptimal, 4);
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->color_count, 4u);
    EXPECT_EQ(indexed->transparent_index, 3u);
    EXPECT_TRUE(SameColor(indexed->palette[3], Rgb(255, 255, 255)));
    EXPECT_EQ(indexed->pixels[7], 3u);
    // The transparent entry has a colour, white, but no opaque pixel may be matched to it, however
    // light, or it would turn into a hole.
    for (uint32_t at = 0; at < 40 * 25; at++)
        if (at != 7) {
            EXPECT_LT(indexed->pixels[at], 3u);
        }

    // Without keeping transparency the hole is flattened to opaque black.
    OwnedIndexed flat = Reduce(holed.get(), kQVImagePaletteOptimal, 4, false, false);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->color_count, 4u);
    EXPECT_FALSE(QVImageIndexedBitmapHasTransparentIndex(flat.get()));
}

TEST(QVImagePalette, FewColoursAreKeptExactlyAndTheRestIsBlack)
{
    const uint32_t colors[] = { 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF808080u, 0xFF010203u };
    std::vector<uint32_t> pixels;
    for (uint32_t n = 0; n < 20; n++)
        pixels.push_back(colors[n % 5]);
    OwnedBitmap bitmap = MakeBitmap(5, 4, pixels);
    OwnedIndexed indexed = Reduce(bitmap.get(), kQVImagePaletteOptimal, 8);
    ASSERT_TRUE(indexed);
    ASSERT_EQ(indexed->color_count, 8u);
    // Histogram order: red + green x 256 + blue x 65536, ascending.
    const QVImagePaletteColor expected[] = { Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(1, 2, 3),
        Rgb(128, 128, 128), Rgb(0, 0, 255), Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0) };
    // The sort keys are 255 for red, 65280 for green, 197121 for (1, 2, 3), 8421504 for grey and
    // 16711680 for blue. The three entries left over are black.
    for (uint32_t at = 0; at < 8; at++)
        EXPECT_TRUE(SameColor(indexed->palette[at], expected[at])) << at;
    for (uint32_t at = 0; at < 20; at++)
        EXPECT_EQ(
            QVImagePaletteColorToPixel(indexed->palette[indexed->pixels[at]]), colors[at % 5]);
}

TEST(QVImagePalette, MedianCutSplitsAtTheWeightedMedianAndAveragesEachBox)
{
    // Four reds, two of them weighted: the median pixel (number 2 of 6) has
    // red 10, so the split value is (10 + 210) / 2 and the boxes are the
    // low and the high pair, averaged with their counts and rounded. The
    // splittable boxes, highest priority first, are each put at the head of
    // the finished ones, so the heavier low box comes last.
    std::vector<uint32_t> pixels
        = { 0xFF000000u, 0xFF0A0000u, 0xFF0A0000u, 0xFF0A0000u, 0xFFC80000u, 0xFFD20000u };
    OwnedBitmap bitmap = MakeBitmap(6, 1, pixels);
    QVImagePaletteColor* palette = nullptr;
    ASSERT_TRUE(QVImagePaletteOptimal(bitmap.get(), 2, palette));
    // The high pair averages (200 + 210) / 2 = 205. The low one is (0 + 3 x 10) / 4 = 7.5, rounded
    // to 8.
    EXPECT_TRUE(SameColor(palette[0], Rgb(205, 0, 0)));
    EXPECT_TRUE(SameColor(palette[1], Rgb(8, 0, 0)));
    QVMemoryDeleteArray(palette);

    // Fully transparent pixels are not counted; with no colours the palette
    // is black.
    OwnedBitmap clear = MakeBitmap(2, 1, { 0, 0 });
    QVImagePaletteColor given[2] = { Rgb(1, 1, 1), Rgb(1, 1, 1) };
    // A palette pointer that is not null is filled in place instead of being allocated. The
    // entries start as (1, 1, 1), so black proves they were written.
    QVImagePaletteColor* into = given;
    ASSERT_TRUE(QVImagePaletteOptimal(clear.get(), 2, into));
    EXPECT_TRUE(SameColor(given[0], Rgb(0, 0, 0)));
    EXPECT_TRUE(SameColor(given[1], Rgb(0, 0, 0)));
}

TEST(QVImagePalette, GreyOntoBlackAndWhiteDithersToAFinePattern)
{
    const QVImagePaletteColor palette[] = { Rgb(0, 0, 0), Rgb(255, 255, 255) };
    constexpr uint32_t kSide = 32;
    OwnedBitmap grey = MakeBitmap(kSide, kSide, std::vector<uint32_t>(kSide * kSide, 0xFF808080u));
    QVImageIndexedBitmap* plain = nullptr;
    ASSERT_TRUE(QVImageRemapToPalette(grey.get(), palette, 2, false, false, plain));
    OwnedIndexed owned_plain(plain);
    for (uint32_t at = 0; at < kSide * kSide; at++)
        ASSERT_EQ(plain->pixels[at], 1u) << at; // 127 squared is below 128 squared

    QVImageIndexedBitmap* dithered = nullptr;
    ASSERT_TRUE(QVImageRemapToPalette(grey.get(), palette, 2, true, false, dithered));
    OwnedIndexed owned_dithered(dithered);
    uint32_t black = 0;
    for (uint32_t y = 0; y < kSide; y++) {
        uint32_t run = 0;
        for (uint32_t x = 0; x < kSide; x++) {
            uint8_t value = dithered->pixels[y * kSide + x];
            black += value == 0;
            // The count restarts at the first pixel of each row, so equal pixels across a row
            // boundary do not add up.
            run = x > 0 && value == dithered->pixels[y * kSide + x - 1] ? run + 1 : 1;
            EXPECT_LE(run, 2u) << x << "," << y;
        }
    }
    // Grey 128 is about half of 255, so about 512 of the 1024 pixels should be black, give or take
    // 51.
    EXPECT_NEAR(double(black), kSide * kSide / 2.0, kSide * kSide / 20.0);
    // The first row scans left to right: white first (error -127), then the
    // carried 7/16 of it makes the next pixel black.
    EXPECT_EQ(dithered->pixels[0], 1u);
    // 128 - 127 x 7/16 is about 72, which is nearer to 0 than to 255.
    EXPECT_EQ(dithered->pixels[1], 0u);
}

TEST(QVImagePalette, TransparentIndexIsAddedOnceAndFailsOnAFullPalette)
{
    OwnedBitmap clear = MakeBitmap(3, 2, std::vector<uint32_t>(6, 0));
    const QVImagePaletteColor palette[] = { Rgb(0, 0, 0), Rgb(9, 9, 9) };
    for (bool dither : { false, true }) {
        QVImageIndexedBitmap* indexed = nullptr;
        ASSERT_TRUE(QVImageRemapToPalette(clear.get(), palette, 2, dither, true, indexed));
        OwnedIndexed owned(indexed);
        // The transparent entry goes after the two given ones, at index 2, and all six clear
        // pixels share it.
        EXPECT_EQ(indexed->color_count, 3u);
        EXPECT_EQ(indexed->transparent_index, 2u);
        for (uint32_t at = 0; at < 6; at++)
            EXPECT_EQ(indexed->pixels[at], 2u);
    }
    std::vector<QVImagePaletteColor> full(256, Rgb(1, 2, 3));
    for (bool dither : { false, true }) {
        QVImageIndexedBitmap* indexed = nullptr;
        // Indices end at 255, so 256 given colours leave no place for a transparent entry and the
        // call fails.
        EXPECT_FALSE(QVImageRemapToPalette(clear.get(), full.data(), 256, dither, true, indexed));
    }
}

TEST(QVImagePalette, PaletteFromTextParsesEveryLine)
{
    ScreenForColors screen;
    QVImagePaletteColor* palette = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(QVImagePaletteFromText(QVSTR("255,0,0\n0,0,255"), count, palette));
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(SameColor(palette[0], Rgb(255, 0, 0)));
    EXPECT_TRUE(SameColor(palette[1], Rgb(0, 0, 255)));
    QVMemoryDeleteArray(palette);
    // The array is gone, so the pointer is cleared; the check after the failing calls then shows
    // that they hand out no palette. One bad line fails the whole text, even after two good ones.
    palette = nullptr;
    EXPECT_FALSE(QVImagePaletteFromText(QVSTR("255,0,0\n0,0,255\nnot a colour"), count, palette));
    EXPECT_FALSE(QVImagePaletteFromText(QVSTR(""), count, palette));
    EXPECT_EQ(palette, nullptr);

    // A custom palette stays the caller's; an unknown kind fails.
    ASSERT_TRUE(QVImagePaletteFromText(QVSTR("0,0,0\n255,255,255"), count, palette));
    OwnedBitmap bitmap = MakeBitmap(2, 1, { 0xFF101010u, 0xFFF0F0F0u });
    QVImageIndexedBitmap* indexed = nullptr;
    ASSERT_TRUE(QVImageReduceToPalette(
        bitmap.get(), { kQVImagePaletteCustom, palette, count }, false, true, indexed));
    EXPECT_EQ(indexed->pixels[0], 0u);
    EXPECT_EQ(indexed->pixels[1], 1u);
    QVImageIndexedBitmapDestroy(indexed);
    QVMemoryDeleteArray(palette);
    EXPECT_FALSE(Reduce(bitmap.get(), 4, 16));
}

TEST(QVImagePalette, ToIndexedIsExactElseTheBuiltInPalette)
{
    OwnedBitmap few = MakeBitmap(3, 1, { 0xFF112233u, 0, 0xFF445566u });
    QVImageIndexedBitmap* indexed = nullptr;
    ASSERT_TRUE(QVImageBitmapToIndexed(few.get(), false, indexed));
    // The clear pixel counts as an entry, and its index 1 matches its place in the row.
    EXPECT_EQ(indexed->color_count, 3u);
    EXPECT_EQ(indexed->transparent_index, 1u);
    QVImageIndexedBitmapDestroy(indexed);

    std::vector<uint32_t> pixels = PixelsOf(ManyColors(30, 30).get());
    pixels[0] = 0;
    OwnedBitmap many = MakeBitmap(30, 30, pixels);
    ASSERT_TRUE(QVImageBitmapToIndexed(many.get(), true, indexed));
    EXPECT_EQ(indexed->color_count, 256u);
    EXPECT_EQ(indexed->transparent_index, 255u);
    EXPECT_EQ(indexed->pixels[0], 255u);
    // The set takes pixels 1 to 899, every one but the clear pixel. Index 255 is reserved for
    // transparency, so none of these opaque pixels may use it.
    std::set<uint32_t> used(indexed->pixels + 1, indexed->pixels + 900);
    EXPECT_EQ(used.count(255u), 0u);
    QVImageIndexedBitmapDestroy(indexed);
}
