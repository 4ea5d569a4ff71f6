// Tests of bitmaps: transparency flags, alpha arithmetic, copies and
// blits, masks, the exact conversion to a palette, the decode limit and the
// byte signatures of image data.

#include "ImagingTestSupport.h"

#include "QVImageBitmap.h"
#include "QVImageFrames.h"

#include "QVGraphicsLayer.h"

#include "QVAutoValue.h"
#include "QVError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Builds small bitmaps from literal pixel words, alpha in the top byte, runs an operation on them
// and compares the resulting words and flags exactly. The flags has_transparency (some pixel is
// not opaque) and has_alpha (some pixel is partly transparent) matter as much as the pixels, since
// operations such as premultiplying rely on them without looking at the data. Results returned
// through pointers are put into owning wrappers once the call has succeeded. The decode limit
// outlives a single call, so it is lowered inside a scope, and pending errors are reset there.
TEST(QVImageBitmap, TransparencyScanSetsFlagsByTheAlphaFound)
{
    struct Case {
        const char* name;
        uint32_t odd_pixel;
        bool transparency;
        bool alpha;
    } cases[] = {
        { "opaque", 0xFF123456, false, false },
        { "one clear pixel", 0x00123456, true, false },
        { "one half pixel", 0x80123456, true, true },
    };
    for (const Case& c : cases) {
        OwnedBitmap bitmap = MakeBitmap(
            3, 2, { 0xFF000000, 0xFFFFFFFF, 0xFF00FF00, 0xFF0000FF, c.odd_pixel, 0xFF000000 });
        // Starts as the opposite of the expected answer, so a call that forgot to write it would
        // fail.
        bool has_alpha = !c.alpha;
        EXPECT_EQ(QVImageBitmapGetTransparency(bitmap.get(), has_alpha), c.transparency) << c.name;
        EXPECT_EQ(has_alpha, c.alpha) << c.name;
    }
    // Clearing marks transparency but leaves has_alpha as it was.
    OwnedBitmap half = MakeBitmap(1, 1, { 0x80FFFFFF });
    QVImageBitmapClear(half.get());
    EXPECT_TRUE(half->has_transparency);
    EXPECT_TRUE(half->has_alpha);
    OwnedBitmap opaque = MakeBitmap(1, 1, { 0xFFFFFFFF });
    QVImageBitmapClear(opaque.get());
    EXPECT_TRUE(opaque->has_transparency);
    EXPECT_FALSE(opaque->has_alpha);
    EXPECT_EQ(QVImageBitmapGetPixel(opaque.get(), 0, 0), 0u);
}

TEST(QVImageBitmap, PremultiplyAndBackWithRounding)
{
    OwnedBitmap bitmap = MakeBitmap(4, 1, { 0x80FF0000, 0x00FFFFFF, 0xFF123456, 0x40804020 });
    QVImageBitmapPremultiply(bitmap.get());
    // 255 x 128 / 255 = 128; a clear pixel becomes 0; opaque ones are kept;
    // 0x80 x 0x40 / 255 = 32.1 -> 32, 0x40 x 0x40 / 255 = 16.06 -> 16, 0x20 -> 8.
    EXPECT_EQ(
        PixelsOf(bitmap.get()), (std::vector<uint32_t> { 0x80800000, 0, 0xFF123456, 0x40201008 }));
    // 0x80 x 255 / 0x80 gives 255 again, so the first pixel is restored exactly. The second cannot
    // be: its white was lost when it became 0.
    QVImageBitmapUnpremultiply(bitmap.get());
    EXPECT_EQ(QVImageBitmapGetPixel(bitmap.get(), 0, 0), 0x80FF0000u);
    // Without transparency nothing is touched, whatever the words say.
    OwnedBitmap flagged = MakeBitmap(1, 1, { 0xFF808080 });
    QVImageBitmapSetPixel(flagged.get(), 0, 0, 0x80FFFFFF);
    QVImageBitmapPremultiply(flagged.get());
    EXPECT_EQ(QVImageBitmapGetPixel(flagged.get(), 0, 0), 0x80FFFFFFu);
    // Invalid premultiplied data: saturation and clamping keep channels in range.
    OwnedBitmap invalid = MakeBitmap(1, 1, { 0x40FF2010 });
    QVImageBitmapUnpremultiplySaturated(invalid.get());
    EXPECT_EQ(QVImageBitmapGetPixel(invalid.get(), 0, 0), 0x40FF7F3Fu);
    // Premultiplied channels may not exceed alpha: red drops from 0xFF to 0x40, while the other
    // two are already below it and stay.
    OwnedBitmap clamp = MakeBitmap(1, 1, { 0x40FF2010 });
    QVImageBitmapClampToAlpha(clamp.get());
    EXPECT_EQ(QVImageBitmapGetPixel(clamp.get(), 0, 0), 0x40402010u);
}

// The arguments after the bitmaps are the source point, the destination point and the size. Pixels
// are copied as whole words without blending, so a clear pixel replaces an opaque one.
TEST(QVImageBitmap, BlitClipsToBothBitmapsAndRescans)
{
    OwnedBitmap source
        = MakeBitmap(2, 2, { 1 | 0xFF000000, 2 | 0xFF000000, 3 | 0xFF000000, 0x00000004 });
    OwnedBitmap destination = MakeBitmap(3, 3, std::vector<uint32_t>(9, 0xFFFFFFFF));
    // A point beyond the destination's edge copies nothing.
    QVImageBitmapBlit(source.get(), destination.get(), 0, 0, 3, 0, 2, 2);
    EXPECT_EQ(PixelsOf(destination.get()), std::vector<uint32_t>(9, 0xFFFFFFFF));
    // Overhanging the bottom right: one pixel copied, and the copy is scanned.
    QVImageBitmapBlit(source.get(), destination.get(), 1, 1, 2, 2, 5, 5);
    EXPECT_EQ(QVImageBitmapGetPixel(destination.get(), 2, 2), 0x00000004u);
    EXPECT_TRUE(destination->has_transparency);
    // Negative points are raised to 0.
    QVImageBitmapBlit(source.get(), destination.get(), -1, -1, 0, 0, 1, 1);
    EXPECT_EQ(QVImageBitmapGetPixel(destination.get(), 0, 0), 0xFF000001u);
    // Reads outside the bitmap, or from no bitmap at all, return 0 instead of touching memory.
    EXPECT_EQ(QVImageBitmapGetPixel(destination.get(), 5, 0), 0u);
    EXPECT_EQ(QVImageBitmapGetPixel(nullptr, 0, 0), 0u);

    // Here the part cut off does shorten the rectangle, unlike in the blit: columns -2 to 1 become
    // 0 and 1, width 2, and rows 1 to 9 become 1 and 2, height 2.
    int32_t x = -2, y = 1, width = 4, height = 9;
    QVImageBitmapClipRect(destination.get(), x, y, width, height);
    EXPECT_EQ(
        (std::vector<int32_t> { x, y, width, height }), (std::vector<int32_t> { 0, 1, 2, 2 }));

    // The copied corner includes the clear pixel blitted to (2, 2), so the copy must carry the
    // transparency flag too.
    QVImageBitmap* copy = nullptr;
    ASSERT_TRUE(QVImageBitmapCopyRect(destination.get(), { 1, 1, 2, 2 }, copy));
    OwnedBitmap owned(copy);
    EXPECT_EQ(
        PixelsOf(copy), (std::vector<uint32_t> { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x00000004 }));
    EXPECT_TRUE(copy->has_transparency);
}

TEST(QVImageBitmap, MasksRoundTripMostSignificantBitFirst)
{
    // Nine columns make each row spill into a second mask byte, where column 8 is the top bit.
    std::vector<uint32_t> pixels(9 * 2, 0xFF102030);
    pixels[1] = 0x00102030;
    pixels[8] = 0x01102030;
    pixels[9 + 0] = 0x00000000;
    OwnedBitmap bitmap = MakeBitmap(9, 2, pixels);
    uint8_t mask[2][4] = {};
    QVImageBitmapMakeMask(bitmap.get(), mask, 4, 0);
    // Column 1 is clear, so the second bit from the top is missing: 0xFF - 0x40 = 0xBF. In the
    // next row column 0 is clear, giving 0x7F.
    EXPECT_EQ(mask[0][0], 0xBF);
    EXPECT_EQ(mask[0][1], 0x80); // alpha 1 is above threshold 0
    EXPECT_EQ(mask[1][0], 0x7F);
    // A bit is set when alpha is strictly above the threshold, so alpha 1 fails against 1. The
    // buffer still holds 0x80 from the first call, so this also shows that old bits are cleared.
    QVImageBitmapMakeMask(bitmap.get(), mask, 4, 1);
    EXPECT_EQ(mask[0][1], 0x00);

    // A missing mask bit sets alpha to 0 but keeps the colour, hence 0x00102030. Column 8 held the
    // one partial alpha; with that gone, has_alpha must turn off while has_transparency stays on.
    QVImageBitmapApplyMask(bitmap.get(), mask, 4);
    EXPECT_EQ(QVImageBitmapGetPixel(bitmap.get(), 8, 0), 0x00102030u);
    EXPECT_EQ(QVImageBitmapGetPixel(bitmap.get(), 2, 0), 0xFF102030u);
    EXPECT_TRUE(bitmap->has_transparency);
    EXPECT_FALSE(bitmap->has_alpha);
}

TEST(QVImageBitmap, ExactConversionByColourCount)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
        bool converts;
        uint32_t colors;
    };
    // A clear pixel needs a palette entry of its own: 256 colours and one clear pixel make 257 and
    // are refused, while 255 and one make 256 and just fit.
    std::vector<uint32_t> with_clear = DistinctColors(256, 256);
    with_clear.push_back(0);
    std::vector<uint32_t> half = DistinctColors(3, 10);
    // One partly transparent pixel is enough to refuse the conversion, however few the colours.
    half[4] = 0x7F000000;
    std::vector<uint32_t> clear_first = DistinctColors(255, 255);
    clear_first.insert(clear_first.begin(), 0x00ABCDEF);
    Case cases[] = {
        { "256 colours", DistinctColors(256, 600), true, 256 },
        { "257 colours", DistinctColors(257, 600), false, 0 },
        { "256 colours and a clear pixel", with_clear, false, 0 },
        { "partial alpha", half, false, 0 },
        { "255 colours after a clear pixel", clear_first, true, 256 },
    };
    for (const Case& c : cases) {
        OwnedBitmap bitmap = MakeBitmap(uint32_t(c.pixels.size()), 1, c.pixels);
        QVImageIndexedBitmap* indexed = nullptr;
        ASSERT_EQ(QVImageBitmapToIndexedExact(bitmap.get(), false, indexed), c.converts) << c.name;
        // A refused conversion yields no bitmap to own or convert back.
        if (!c.converts) continue;
        OwnedIndexed owned(indexed);
        EXPECT_EQ(indexed->color_count, c.colors) << c.name;
        QVImageBitmap* back = nullptr;
        ASSERT_TRUE(QVImageIndexedBitmapToBitmap(indexed, back)) << c.name;
        OwnedBitmap owned_back(back);
        // A clear pixel's colour is not kept by the palette, so 0x00ABCDEF comes back as 0; opaque
        // pixels must return unchanged.
        std::vector<uint32_t> expected = c.pixels;
        for (uint32_t& pixel : expected)
            if ((pixel >> 24) == 0) pixel = 0;
        EXPECT_EQ(PixelsOf(back), expected) << c.name;
    }
    // Palette order is first appearance; a first clear pixel takes index 0.
    OwnedBitmap bitmap = MakeBitmap(4, 1, { 0x00ABCDEF, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF });
    QVImageIndexedBitmap* indexed = nullptr;
    ASSERT_TRUE(QVImageBitmapToIndexedExact(bitmap.get(), false, indexed));
    OwnedIndexed owned(indexed);
    EXPECT_EQ(indexed->transparent_index, 0u);
    EXPECT_EQ((std::vector<uint8_t>(indexed->pixels, indexed->pixels + 4)),
        (std::vector<uint8_t> { 0, 1, 2, 1 }));
    // Palette channels have 16 bits, with 0xFF widened to 0xFFFF. Red of entry 0 is full although
    // the clear pixel held 0xAB, so the pixel's own colour was not stored there.
    EXPECT_EQ(indexed->palette[0].red, 0xFFFF);
    EXPECT_EQ(indexed->palette[1].blue, 0xFFFF);
    EXPECT_EQ(indexed->palette[1].red, 0);
    EXPECT_EQ(indexed->palette[2].red, 0xFFFF);
    // The zero-for-transparent form gives clear pixels index 0 and adds no entry.
    QVImageIndexedBitmap* zeroed = nullptr;
    ASSERT_TRUE(QVImageBitmapToIndexedExact(bitmap.get(), true, zeroed));
    OwnedIndexed owned_zeroed(zeroed);
    // Just blue and red are counted. The clear pixel shares index 0 with a real colour and can no
    // longer be told apart from it.
    EXPECT_EQ(zeroed->color_count, 2u);
    EXPECT_FALSE(QVImageIndexedBitmapHasTransparentIndex(zeroed));
    // A full palette has no room for a transparent entry.
    OwnedBitmap full = MakeBitmap(256, 1, DistinctColors(256, 256));
    QVImageIndexedBitmap* full_indexed = nullptr;
    ASSERT_TRUE(QVImageBitmapToIndexedExact(full.get(), false, full_indexed));
    OwnedIndexed owned_full(full_indexed);
    EXPECT_FALSE(QVImageIndexedBitmapAddTransparentIndex(full_indexed));
}

TEST(QVImageBitmap, SizesBeyondTheDecodeLimitAllocateNothing)
{
    QVImageBitmap* bitmap = nullptr;
    {
        // 10 x 10 pixels of 4 bytes are exactly 400, and a size equal to the limit is accepted.
        // One more row makes 440 and is refused.
        DecodeLimitLowered limit(400);
        EXPECT_TRUE(QVImageBitmapCreate(10, 10, bitmap));
        QVImageBitmapDestroy(bitmap);
        // The pointer is cleared after the destroy so that the check below shows what the refused
        // call left in it.
        bitmap = nullptr;
        EXPECT_FALSE(QVImageBitmapCreate(10, 11, bitmap));
        EXPECT_EQ(bitmap, nullptr);
        QVImageIndexedBitmap* indexed = nullptr;
        // An indexed bitmap is measured at four bytes a pixel too: 101 pixels count as 404,
        // although their indices alone would take 101.
        EXPECT_FALSE(QVImageIndexedBitmapCreate(101, 1, indexed));
        // The third argument multiplies the size: 5 x 10 x 4 x 2 = 400 fits, and times 3 it is
        // 600.
        EXPECT_TRUE(QVImageSizeIsWithinLimit(5, 10, 2));
        EXPECT_FALSE(QVImageSizeIsWithinLimit(5, 10, 3));
        QVErrorReset();
    }
    // The full limit: a product beyond 32 bits is refused, never wrapped.
    EXPECT_FALSE(QVImageSizeIsWithinLimit(65536, 65536));
    EXPECT_TRUE(QVImageSizeIsWithinLimit(16384, 16384));
    EXPECT_FALSE(QVImageSizeIsWithinLimit(16384, 16385));
    EXPECT_FALSE(QVImageSizeIsWithinLimit(0, 5));
}

TEST(QVImageBitmap, SignaturesOfImageData)
{
    // Each row pairs some bytes with the test to run on them. Short inputs check that length is
    // examined before content: PNG needs its full 8 bytes, and JPEG needs more than 8 even when
    // the marker is right.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool (*test)(QVDataRef);
        bool expected;
    } cases[] = {
        { "png of 8 bytes", { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A }, QVImageDataIsPNG,
            true },
        { "png of 7 bytes", { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A }, QVImageDataIsPNG, false },
        { "png damaged", { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0B }, QVImageDataIsPNG, false },
        { "jpeg E0", { 0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 0 }, QVImageDataIsJPEG, true },
        { "jpeg exif E1", { 0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 0, 0, 0 }, QVImageDataIsJPEG, true },
        { "jpeg comment FE", { 0xFF, 0xD8, 0xFF, 0xFE, 0, 0, 0, 0, 0 }, QVImageDataIsJPEG, true },
        { "jpeg frame C0", { 0xFF, 0xD8, 0xFF, 0xC0, 0, 0, 0, 0, 0 }, QVImageDataIsJPEG, true },
        { "jpeg fill byte", { 0xFF, 0xD8, 0xFF, 0xFF, 0, 0, 0, 0, 0 }, QVImageDataIsJPEG, false },
        { "jpeg no marker", { 0xFF, 0xD8, 0xFF, 0x12, 0, 0, 0, 0, 0 }, QVImageDataIsJPEG, false },
        { "jpeg of 8 bytes", { 0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0 }, QVImageDataIsJPEG, false },
        { "gif87a", { 'G', 'I', 'F', '8', '7', 'a' }, QVImageDataIsGIF, true },
        { "gif89a", { 'G', 'I', 'F', '8', '9', 'a' }, QVImageDataIsGIF, true },
        { "gif88a", { 'G', 'I', 'F', '8', '8', 'a' }, QVImageDataIsGIF, false },
        { "bmp", { 'B', 'M' }, QVImageDataIsBMP, true },
        { "b alone", { 'B' }, QVImageDataIsBMP, false },
    };
    for (const Case& c : cases) {
        QVAutoData data;
        ASSERT_TRUE(QVDataCreateWithBytes(c.bytes.data(), uint32_t(c.bytes.size()), data.Out()));
        EXPECT_EQ(c.test(data), c.expected) << c.name;
    }
    // Missing data matches no signature and must not be read.
    EXPECT_FALSE(QVImageDataIsPNG(nullptr));
}

// The array comes from QVMemoryNewArray because the release frees the array itself as well as
// dropping the images' references. A null array is accepted whatever the count, and a count of 0
// still frees the block.
TEST(QVImageFrames, ReleaseDropsOneReferenceEachThenFreesTheArray)
{
    QVImageFramesRelease(nullptr, 5);
    void* empty = nullptr;
    ASSERT_TRUE(QVMemoryNewArray(1, sizeof(QVImageFrame), &empty));
    QVImageFramesRelease(static_cast<QVImageFrame*>(empty), 0);

    OwnedBitmap bitmap = MakeBitmap(1, 1, { 0xFF000000 });
    QVGImage *shared = nullptr, *alone = nullptr;
    ASSERT_TRUE(QVImageBitmapCopyToGImage(bitmap.get(), false, shared));
    ASSERT_TRUE(QVImageBitmapCopyToGImage(bitmap.get(), false, alone));
    // shared now has two references, one for the array and one for this test, while alone has just
    // the array's. After the release frames is dangling, and only shared may still be used.
    QVGImageRetain(shared);
    void* block = nullptr;
    ASSERT_TRUE(QVMemoryNewArray(2, sizeof(QVImageFrame), &block));
    auto* frames = static_cast<QVImageFrame*>(block);
    frames[0] = { shared, 1, 1 };
    frames[1] = { alone, 1, 1 };
    QVImageFramesRelease(frames, 2);
    // The shared image survives with the other holder's reference.
    EXPECT_EQ(QVGImageGetWidth(shared), 1u);
    QVGImageRelease(shared);
}

TEST(QVImageBitmap, BuffersRectanglesAndTheGraphicsLayer)
{
    OwnedBitmap bitmap = MakeBitmap(
        3, 2, { 0xFF000001, 0x80FF0000, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006 });
    // Reading a rectangle out and writing it back elsewhere, with row steps.
    uint32_t buffer[4] = {};
    // Row steps are in bytes: 8 is two pixels of 4 bytes. The rectangle starts at column 1, so the
    // buffer receives columns 1 and 2 of both rows.
    QVImageBitmapReadRect(bitmap.get(), 1, 0, 2, 2, 8, buffer);
    EXPECT_EQ((std::vector<uint32_t>(buffer, buffer + 4)),
        (std::vector<uint32_t> { 0x80FF0000, 0xFF000003, 0xFF000005, 0xFF000006 }));
    OwnedBitmap target = MakeBitmap(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    QVImageBitmapWriteRect(target.get(), { 0, 0, 2, 2 }, buffer, 8);
    // The write rescans: the target was opaque, and the half-transparent red just written must
    // turn has_alpha on.
    EXPECT_TRUE(target->has_alpha);
    // The premultiplied copy is clipped, and lands where the clipped corner is.
    uint32_t premultiplied[9] = {};
    // The rectangle starts one row above the bitmap, so the buffer's first row is left as it was,
    // here 0. Bitmap row 0 lands in the second buffer row, at index 3 because the step of 12 bytes
    // is three pixels.
    QVImageBitmapCopyPremultiplied(bitmap.get(), 0, -1, 3, 3, 12, premultiplied);
    EXPECT_EQ(premultiplied[0], 0u);
    EXPECT_EQ(premultiplied[3], 0xFF000001u);
    EXPECT_EQ(premultiplied[4], 0x80800000u);
    // Packed points: the source's bottom-right pixel to the target's top left.
    QVImageBitmapBlitClipped(target.get(), bitmap.get(), 0, 2 | 1u << 16, 5 | 5u << 16);
    EXPECT_EQ(QVImageBitmapGetPixel(target.get(), 0, 0), 0xFF000006u);
    EXPECT_EQ(QVImageBitmapGetPixel(target.get(), 1, 0), 0xFF000003u);
    QVImageBitmapClearRect(target.get(), { 1, 1, 1, 1 });
    EXPECT_EQ(QVImageBitmapGetPixel(target.get(), 1, 1), 0u);

    // The raster's format says what the pixels are.
    QVGRaster raster;
    // The last argument says whether the words are premultiplied; it decides between the two alpha
    // formats. An opaque bitmap reports no alpha instead.
    QVImageBitmapGetRaster(raster, bitmap.get(), true);
    EXPECT_EQ(raster.format, kQVGRasterFormatPremultiplied);
    QVImageBitmapGetRaster(raster, bitmap.get(), false);
    EXPECT_EQ(raster.format, kQVGRasterFormatUnpremultiplied);
    OwnedBitmap opaque = MakeBitmap(1, 1, { 0xFF102030 });
    QVImageBitmapGetRaster(raster, opaque.get(), false);
    EXPECT_EQ(raster.format, kQVGRasterFormatNoAlpha);
    // view borrows the pixels of opaque instead of copying them, so it is usable only while opaque
    // lives.
    QVImageBitmap view;
    QVImageBitmapFromRaster(view, raster);
    EXPECT_EQ(view.pixels, opaque->pixels);
    EXPECT_FALSE(view.has_transparency);

    // Handing the bitmap to an image frees it; straight pixels are premultiplied on the way.
    QVImageBitmap* handed = bitmap.release();
    QVGImage* image = nullptr;
    ASSERT_TRUE(QVImageBitmapToGImage(handed, false, image));
    EXPECT_EQ(handed, nullptr);
    uint32_t pixel = 0;
    ASSERT_TRUE(QVGImageGetPixel(image, 1, 0, pixel));
    EXPECT_EQ(pixel, 0x80800000u);
    QVGImageRelease(image);
}
