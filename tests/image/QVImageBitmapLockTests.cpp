// The image's locked bitmaps and uses of its rep: the current frame lent
// without a copy where its pixels already are the bitmap asked for, made
// otherwise, one lock at a time; the first use fitting the control to the
// picture, buffered images decoded when they open, animations armed; and
// the shape an image gives hit tests and windows.

#include "EngineTestSupport.h"
#include "ImagingTestSupport.h"

#include "QVImage.h"
#include "QVImageRep.h"
#include "QVImageReps.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"

#include "QVData.h"
#include "QVName.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, T = 0;
// Red at half alpha: straight, and premultiplied.
constexpr uint32_t HalfRed = 0x80FF0000u, HalfRedPremultiplied = 0x80800000u;

// An image whose picture is the pixels (ARGB words, partial alpha kept,
// decoded on the first lock), its rectangle at (10, 20) and the picture's
// size.
std::unique_ptr<QVImage> ImageOfPixels(
    uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
{
    auto image = std::make_unique<QVImage>();
    image->SetRectValue({ 10, 20, uint16_t(width), uint16_t(height) });
    QVDataRef data = nullptr;
    EXPECT_TRUE(QVDataCreateWithBytes(
        reinterpret_cast<const uint8_t*>(pixels.data()), uint32_t(pixels.size() * 4), &data));
    QVImageRep* rep = nullptr;
    EXPECT_TRUE(
        QVImageRepCreateWithPixels(data, width, height, kQVImagePixelFormatARGB, false, rep));
    QVValueRelease(data);
    image->SetRep(rep);
    rep->Release();
    return image;
}

// The pixels of the rep's frame 0 as the rep holds them.
const void* FramePixels(QVImageRep* rep)
{
    QVImageFrame frame {};
    if (!rep->LockFrame(0, 1.0f, frame)) return nullptr;
    QVGRaster raster {};
    const void* pixels = QVGImageGetRaster(frame.image, raster) ? raster.pixels : nullptr;
    rep->UnlockFrame(0, frame);
    return pixels;
}

// The bitmap frame the rep holds now (the lock is given back at once: it
// stays held by whoever else locks it).
const void* BitmapFramePixels(QVImageRep* rep)
{
    QVImageBitmap* bitmap = nullptr;
    if (!rep->LockBitmapFrame(0, 1.0f, bitmap)) return nullptr;
    const void* pixels = bitmap->pixels;
    rep->UnlockBitmapFrame(0, bitmap);
    return pixels;
}

// Premultiplied pixels of a picture shown at its own size are the drawable
// frame's own, straight ones the rep's bitmap frame: lent, not copied, and
// given back by the release. Any other size or turn is a bitmap made for
// the lock.
TEST(QVImageLockBitmap, TheFrameItselfIsLentWhenItShowsAsItIs)
{
    std::unique_ptr<QVImage> image = ImageOfPixels(2, 2, { R, HalfRed, G, T });
    QVImageBitmap* bitmap = nullptr;
    ASSERT_TRUE(image->LockBitmap(true, true, nullptr, bitmap));
    EXPECT_TRUE(image->IsBitmapLent());
    EXPECT_EQ(bitmap->pixels, FramePixels(image->GetRep()));
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<uint32_t> { R, HalfRedPremultiplied, G, T }));
    EXPECT_TRUE(bitmap->has_transparency);
    // One lock at a time.
    QVImageBitmap* second = nullptr;
    EXPECT_FALSE(image->LockBitmap(true, true, nullptr, second));
    image->ReleaseBitmapCache();
    EXPECT_FALSE(image->IsBitmapLent());

    ASSERT_TRUE(image->LockBitmap(false, true, nullptr, bitmap));
    EXPECT_TRUE(image->IsBitmapLent());
    EXPECT_EQ(bitmap->pixels, BitmapFramePixels(image->GetRep()));
    EXPECT_NE(bitmap->pixels, FramePixels(image->GetRep()));
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<uint32_t> { R, HalfRed, G, T }));
    EXPECT_TRUE(bitmap->has_alpha);
    image->ReleaseBitmapCache();
    EXPECT_FALSE(image->IsBitmapLent());
    // The release gave the rep's bitmaps back: none stay.
    EXPECT_FALSE(image->GetRep()->HasBitmapFrames());

    struct Case {
        const char* name;
        bool premultiplied;
        QVImageSize size;
        uint8_t flips;
        std::vector<uint32_t> pixels;
    };
    const Case cases[] = {
        { "straight, flipped", false, { 2, 2 }, kQVImageFlipHorizontal, { HalfRed, R, T, G } },
        { "flipped", true, { 2, 2 }, kQVImageFlipHorizontal, { HalfRedPremultiplied, R, T, G } },
        { "twice the size", true, { 4, 4 }, 0,
            { R, R, HalfRedPremultiplied, HalfRedPremultiplied, R, R, HalfRedPremultiplied,
                HalfRedPremultiplied, G, G, T, T, G, G, T, T } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->SetFlipsValue(c.flips);
        ASSERT_TRUE(image->LockBitmap(c.premultiplied, true, &c.size, bitmap));
        EXPECT_FALSE(image->IsBitmapLent());
        EXPECT_NE(bitmap->pixels, FramePixels(image->GetRep()));
        EXPECT_EQ(bitmap->width, c.size.width);
        EXPECT_EQ(PixelsOf(bitmap), c.pixels);
        image->ReleaseBitmapCache();
    }
}

// A frame drawn through a transform takes the mapped bounds' size, or the
// size given, the transform scaled from those bounds to it.
TEST(QVImageLockBitmap, AFrameIsRenderedAtItsMappedBoundsOrTheSizeGiven)
{
    std::unique_ptr<QVImage> image = ImageOfPixels(2, 1, { R, G });
    QVImageFrame frame {};
    ASSERT_TRUE(image->GetRep()->LockFrame(0, 1.0f, frame));
    struct Case {
        const char* name;
        QVGAffineTransform transform;
        bool sized;
        QVImageSize size;
        uint32_t width;
        std::vector<uint32_t> pixels;
    };
    const Case cases[] = {
        { "doubled", QVGAffineTransformMakeScale(2, 2), false, {}, 4, { R, R, G, G, R, R, G, G } },
        { "doubled to 2 x 2", QVGAffineTransformMakeScale(2, 2), true, { 2, 2 }, 2,
            { R, G, R, G } },
        { "mirrored", QVGAffineTransformMake(-1, 0, 0, 1, 2, 0), false, {}, 2, { G, R } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVImageBitmap* bitmap = nullptr;
        ASSERT_TRUE(QVImageRenderFrameToBitmap(
            frame.image, c.transform, kQVGImageFilterNone, c.sized ? &c.size : nullptr, bitmap));
        EXPECT_EQ(bitmap->width, c.width);
        EXPECT_EQ(PixelsOf(bitmap), c.pixels);
        EXPECT_FALSE(bitmap->has_transparency);
        QVImageBitmapDestroy(bitmap);
    }
    image->GetRep()->UnlockFrame(0, frame);
}

// A copy is the caller's whatever was locked, and leaves nothing locked.
TEST(QVImageLockBitmap, ACopyIsTheCallersAndLeavesNoLock)
{
    std::unique_ptr<QVImage> image = ImageOfPixels(2, 1, { HalfRed, B });
    for (bool flipped : { false, true }) {
        SCOPED_TRACE(flipped ? "flipped" : "as it is");
        image->SetFlipsValue(flipped ? kQVImageFlipHorizontal : 0);
        QVImageBitmap* copy = nullptr;
        ASSERT_TRUE(image->CopyBitmap(true, copy));
        EXPECT_NE(copy->pixels, FramePixels(image->GetRep()));
        EXPECT_EQ(PixelsOf(copy),
            flipped ? (std::vector<uint32_t> { B, HalfRed })
                    : (std::vector<uint32_t> { HalfRed, B }));
        QVImageBitmapDestroy(copy);
        QVImageBitmap* locked = nullptr;
        EXPECT_TRUE(QVImageLockBitmap(*image, true, true, nullptr, locked));
        QVImageReleaseBitmapCache(*image);
    }
    // Without a picture nothing locks.
    QVImage empty;
    empty.SetRectValue({ 0, 0, 4, 4 });
    QVImageBitmap* none = nullptr;
    EXPECT_FALSE(empty.LockBitmap(true, true, nullptr, none));
}

std::vector<uint8_t> ReadFixture(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// A drawing has no frames: it is played into a bitmap made for the lock,
// at the size asked for.
TEST(QVImageLockBitmap, ADrawingIsPlayedIntoABitmapOfItsOwn)
{
    const std::vector<uint8_t> bytes = ReadFixture(QV_DRAWING_FIXTURE_DIR "/emblem.twd");
    ASSERT_FALSE(bytes.empty());
    QVImage image;
    image.SetRectValue({ 0, 0, 48, 48 });
    QVImageRep* rep = nullptr;
    ASSERT_TRUE(QVImageRepCreateWithDrawingData(bytes.data(), uint32_t(bytes.size()), rep));
    image.SetRep(rep);
    rep->Release();
    const QVImageSize half { 24, 24 };
    QVImageBitmap* bitmap = nullptr;
    ASSERT_TRUE(image.LockBitmap(false, true, &half, bitmap));
    EXPECT_FALSE(image.IsBitmapLent());
    EXPECT_EQ(bitmap->width, 24u);
    const std::vector<uint32_t> pixels = PixelsOf(bitmap);
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0u), 24 * 24);
    image.ReleaseBitmapCache();
}

// Every use counts; only the first fits the control to the picture about
// its centre (half the change, rounded down), and a locked location keeps
// the rectangle. Ending a use with none open does nothing. (Arming and the
// frame timer are with the animation's tests.)
TEST(QVImageRepUse, TheFirstUseFitsTheControlAndEveryUseCounts)
{
    struct Case {
        const char* name;
        QVRectangle before;
        bool locked;
        QVRectangle after;
    };
    const Case cases[] = {
        { "larger", { 10, 20, 7, 8 }, false, { 12, 23, 3, 2 } },
        { "smaller", { 10, 20, 1, 1 }, false, { 9, 19, 3, 2 } },
        { "same", { 10, 20, 3, 2 }, false, { 10, 20, 3, 2 } },
        { "locked", { 10, 20, 7, 8 }, true, { 10, 20, 7, 8 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QVImage> image = ImageOfPixels(3, 2, { R, G, B, R, G, B });
        image->SetRectValue(c.before);
        if (c.locked) image->SetFlagsValue(image->GetFlags() | kQVImageFlagLockLocation);
        image->FitToRep();
        EXPECT_EQ(image->GetRect(), c.after);
        EXPECT_EQ(image->GetRepUseCount(), 1u);
        // A second use does not fit again.
        image->SetRectValue(c.before);
        image->FitToRep();
        EXPECT_EQ(image->GetRect(), c.before);
        EXPECT_EQ(image->GetRepUseCount(), 2u);
        image->EndRepUpdate();
        image->EndRepUpdate();
        image->EndRepUpdate();
        EXPECT_EQ(image->GetRepUseCount(), 0u);
    }
}

// A buffered image (alwaysBuffer, or "bufferhiddenimages") opens a use at
// its first open and has its frame decoded then; the last close ends it.
// Others decode only when first drawn or read.
TEST(QVImageRepUse, ABufferedImageIsDecodedWhenItOpens)
{
    struct Case {
        const char* name;
        bool always_buffer;
        bool buffer_hidden;
        bool buffered;
    };
    const Case cases[] = {
        { "alwaysBuffer", true, false, true },
        { "bufferhiddenimages", false, true, true },
        { "neither", false, false, false },
    };
    const bool saved = g_properties.buffer_hidden_images;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_properties.buffer_hidden_images = c.buffer_hidden;
        std::unique_ptr<QVImage> image = ImageOfPixels(2, 1, { R, G });
        if (c.always_buffer) image->SetFlagsValue(image->GetFlags() | kQVImageFlagAlwaysBuffer);
        EXPECT_FALSE(image->GetRep()->HasDecodedFrames());
        image->Open();
        image->Open();
        EXPECT_EQ(image->GetRep()->HasDecodedFrames(), c.buffered);
        EXPECT_EQ(image->GetRepUseCount(), c.buffered ? 1u : 0u);
        image->Close();
        EXPECT_EQ(image->GetRepUseCount(), c.buffered ? 1u : 0u);
        image->Close();
        EXPECT_EQ(image->GetRepUseCount(), 0u);
    }
    g_properties.buffer_hidden_images = saved;
}

// Reading the pixels opens a use of the rep and ends it, leaving the
// rectangle where it was although it differs from the picture's size.
TEST(QVImageRepUse, ReadingPixelsLeavesTheRectangleAndTheCount)
{
    std::unique_ptr<QVImage> image = ImageOfPixels(2, 1, { R, HalfRed });
    image->SetRectValue({ 10, 20, 4, 1 });
    QVImageBitmap* bitmap = nullptr;
    ASSERT_TRUE(image->LockBitmapInPlace(false, bitmap));
    EXPECT_EQ(image->GetRepUseCount(), 1u);
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<uint32_t> { R, R, HalfRed, HalfRed }));
    image->ReleaseBitmapInPlace();
    EXPECT_EQ(image->GetRepUseCount(), 0u);
    EXPECT_EQ(image->GetRect(), (QVRectangle { 10, 20, 4, 1 }));
    EXPECT_EQ(image->GetFlags() & kQVImageFlagLockLocation, 0u);
}

// A borderless picture with clear pixels is a mask of its own frame; an
// opaque one an opaque rectangle; with a border, the control's rectangle.
TEST(QVImageShape, AnImagesShapeIsItsPicture)
{
    std::unique_ptr<QVImage> clear = ImageOfPixels(2, 1, { R, T });
    QVObjectShape shape {};
    ASSERT_TRUE(clear->LockShape(shape));
    EXPECT_EQ(shape.kind, kQVObjectShapeMask);
    EXPECT_EQ(shape.mask.pixels, FramePixels(clear->GetRep()));
    EXPECT_EQ(shape.mask.x, 10);
    EXPECT_EQ(shape.mask.y, 20);
    EXPECT_EQ(shape.mask.width, 2u);
    clear->UnlockShape(shape);
    EXPECT_FALSE(clear->IsBitmapLent());

    std::unique_ptr<QVImage> opaque = ImageOfPixels(2, 1, { R, G });
    ASSERT_TRUE(opaque->LockShape(shape));
    EXPECT_EQ(shape.kind, kQVObjectShapeOpaque);
    EXPECT_FALSE(opaque->IsBitmapLent());
    opaque->UnlockShape(shape);

    clear->SetFlagsValue(clear->GetFlags() | kQVObjectFlagShowBorder);
    ASSERT_TRUE(clear->LockShape(shape));
    EXPECT_EQ(shape.kind, kQVObjectShapeRectangle);
    EXPECT_EQ(shape.rectangle, clear->GetRect());
    clear->UnlockShape(shape);
}

} // namespace
