// Canvas images and patterns: the makers and their errors, identity by rep,
// pixels out as alpha, red, green, blue, and images and patterns drawn on an
// off-screen canvas.

#include "CanvasTestSupport.h"

#include "QVCanvas.h"
#include "QVCanvasInternal.h"
#include "QVImageRep.h"

#include "QVData.h"
#include "QVError.h"
#include "QVProperList.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Failure is recorded with EXPECT since the function returns a value. An empty vector is allowed
// and gives data of length 0, which one test uses to make an image without pixels.
QVAutoData Bytes(std::vector<uint8_t> bytes)
{
    QVAutoData data;
    EXPECT_TRUE(QVDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data.Out()));
    return data;
}

// A width x height image of one colour given as the bytes alpha, red,
// green, blue.
QVAutoValueRef Solid(uint32_t width, uint32_t height, std::vector<uint8_t> argb)
{
    std::vector<uint8_t> bytes;
    // Appends the four bytes once for each pixel, so the data is exactly width * height * 4 bytes
    // long.
    for (uint32_t i = 0; i < width * height; i++) bytes.insert(bytes.end(), argb.begin(), argb.end());
    QVAutoValueRef image;
    EXPECT_TRUE(QVCanvasImageMakeWithPixels(width, height, Bytes(bytes), image.Out()));
    return image;
}

// The bytes are widened to int, so a failed comparison prints numbers instead of characters.
// CatchError runs only if the expectation fails, and then supplies the reason.
std::vector<int> PixelsOf(QVValueRef image)
{
    QVAutoData pixels;
    EXPECT_TRUE(QVCanvasImageGetPixels(image, pixels.Out())) << CatchError().message;
    const uint8_t* bytes = QVDataGetBytePtr(pixels);
    return std::vector<int>(bytes, bytes + QVDataGetLength(pixels));
}

// Width and height go in as a list of two numbers. The caller's holder owns the new canvas, which
// starts out clear.
QVAutoValueRef NewCanvas(double width, double height)
{
    QVAutoValueRef canvas;
    EXPECT_TRUE(QVCanvasNewCanvasWithSize(NumberList({ width, height }), canvas.Out()));
    return canvas;
}

// The canvas's pixel at (x, y) as alpha, red, green, blue.
std::vector<int> CanvasPixel(QVValueRef canvas, uint32_t x, uint32_t y)
{
    QVAutoData pixels;
    EXPECT_TRUE(QVCanvasGetPixelDataOfCanvas(canvas, pixels.Out()));
    uint32_t width = QVCanvasGetPixelWidthOfCanvas(canvas);
    // Rows follow one another without padding, four bytes to a pixel. On a canvas 8 wide, pixel
    // (6, 2) starts at (2 * 8 + 6) * 4 = 88. Nothing checks the range here, so x and y must lie
    // inside the canvas.
    const uint8_t* p = QVDataGetBytePtr(pixels) + (size_t(y) * width + x) * 4;
    return { p[0], p[1], p[2], p[3] };
}

// The last two numbers are edges, not a size: Rect(0, 4, 8, 8) is 8 wide and 4 high.
QVAutoValueRef Rect(float left, float top, float right, float bottom)
{
    QVAutoValueRef rect;
    EXPECT_TRUE(QVCanvasRectangleMakeWithLTRB(left, top, right, bottom, rect.Out()));
    return rect;
}

// The same red is written in the byte order of each format and must always come out as FF, FF, 00,
// 00. Red stands third in format 0, first in formats 1 and 2, and second, after alpha, in format
// 3.
TEST(CanvasImage, PixelsInEachFormatComeOutAsAlphaRedGreenBlue)
{
    // Opaque red in memory for formats 0 to 3.
    const std::vector<std::vector<uint8_t>> in_memory = {
        { 0x00, 0x00, 0xFF, 0xFF },
        { 0xFF, 0x00, 0x00, 0xFF },
        { 0xFF, 0x00, 0x00, 0xFF },
        { 0xFF, 0xFF, 0x00, 0x00 },
    };
    for (uint32_t format = 0; format < 4; format++) {
        QVAutoValueRef image;
        ASSERT_TRUE(QVCanvasImageMakeWithPixelsInFormat(1, 1, Bytes(in_memory[format]), format,
            image.Out()))
            << format;
        EXPECT_EQ(PixelsOf(image), (std::vector<int> { 0xFF, 0xFF, 0x00, 0x00 })) << format;
    }
    // A partly clear pixel reads back as given: the bitmap holds it
    // unpremultiplied, even after the image was drawn.
    QVAutoValueRef half = Solid(1, 1, { 0x80, 0xC8, 0x64, 0x32 });
    // Alpha 0x80 is about one half, so premultiplied colours would be near 0x64, 0x32 and 0x19
    // instead of 0xC8, 0x64 and 0x32. Scaling them back up could also lose the last bit.
    EXPECT_EQ(PixelsOf(half), (std::vector<int> { 0x80, 0xC8, 0x64, 0x32 }));
    QVAutoValueRef canvas = NewCanvas(2, 2);
    // Drawing comes between the two reads on purpose: it must not change the pixels the image
    // hands out.
    ASSERT_TRUE(QVCanvasDrawImage(half, Rect(0, 0, 1, 1), canvas));
    EXPECT_EQ(PixelsOf(half), (std::vector<int> { 0x80, 0xC8, 0x64, 0x32 }));
    QVAutoValueRef image;
    // 4 is the first number past the formats tried above, and the bytes are good for format 0, so
    // only the format can be the reason for the refusal.
    EXPECT_FALSE(QVCanvasImageMakeWithPixelsInFormat(1, 1, Bytes(in_memory[0]), 4, image.Out()));
    EXPECT_EQ(CatchError().message, "Unable to create image with pixels.");
}

TEST(CanvasImage, TheSizeListNeedsTwoNumbersAndAnEmptySizeIsTheRepsToRefuse)
{
    struct Case {
        std::initializer_list<double> size;
        const char* message;
    };
    // Two checks one after the other. A list with one or three numbers is refused for its length;
    // { 0, 0 } and { -1, 2 } have the right length, get past that check and fail when the image is
    // made, with the other message.
    const Case cases[] = {
        { { 10 }, "image size parameter must be a list of 2 integers greater than 0." },
        { { 10, 10, 1 }, "image size parameter must be a list of 2 integers greater than 0." },
        { { 0, 0 }, "Unable to create image with pixels." },
        { { -1, 2 }, "Unable to create image with pixels." },
    };
    for (const Case& c : cases) {
        QVAutoValueRef image;
        EXPECT_FALSE(QVCanvasImageMakeWithPixelsWithSizeAsList(
            NumberList(c.size), Bytes({ 1, 2, 3, 4 }), image.Out()));
        EXPECT_EQ(CatchError().message, c.message);
        // A refused call leaves the result null, so there is nothing to release.
        EXPECT_EQ(image.Get(), nullptr);
    }
    QVAutoValueRef image;
    // With a good size, empty pixel data is accepted: the image is made and knows its width and
    // height, though no pixel was given.
    ASSERT_TRUE(QVCanvasImageMakeWithPixelsWithSizeAsList(
        NumberList({ 2, 3 }), Bytes({}), image.Out()));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(QVCanvasImageGetWidth(image, &width));
    ASSERT_TRUE(QVCanvasImageGetHeight(image, &height));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 3u);
    EXPECT_EQ(Describe(image), "<image 2x3>");
}

TEST(CanvasImage, DataStartingWithTheDrawingMarkIsADrawingAndOtherBytesFailOnlyWhenRead)
{
    QVAutoValueRef encoded;
    // The mark counts only at the very start. Here an x stands before it, so the bytes are taken
    // as an encoded image. Making the image succeeds without decoding it; the failure appears when
    // the width or the pixels are asked for.
    ASSERT_TRUE(QVCanvasImageMakeWithData(Bytes({ 'x', 'T', 'W', 'D', 0, 0 }), encoded.Out()));
    EXPECT_EQ(QVCanvasImageGetImageRep(encoded)->GetType(), uint32_t(kQVImageRepTypeEncoded));
    uint32_t width = 0;
    EXPECT_FALSE(QVCanvasImageGetWidth(encoded, &width));
    EXPECT_EQ(CatchError().message, "Unable to get image geometry.");
    QVAutoData pixels;
    EXPECT_FALSE(QVCanvasImageGetPixels(encoded, pixels.Out()));
    EXPECT_EQ(CatchError().message, "Unable to lock image pixels.");
    // The size is part of the description only when it can be read, so this is "<image>" where a
    // readable image would say, for example, "<image 2x3>".
    EXPECT_EQ(Describe(encoded), "<image>");

    QVAutoValueRef drawing;
    ASSERT_TRUE(QVCanvasImageMakeWithData(Bytes({ 'T', 'W', 'D', 0, 0 }), drawing.Out()));
    EXPECT_EQ(QVCanvasImageGetImageRep(drawing)->GetType(), uint32_t(kQVImageRepTypeDrawing));
}

// The first two images have the same pixels but were made separately, so each has its own rep and
// they differ. The third is a new value over the first one's rep and is equal to it; equal values
// must also have equal hashes.
TEST(CanvasImage, ImagesAreEqualWhenTheyShareARep)
{
    QVAutoValueRef first = Solid(1, 1, { 255, 0, 0, 0 });
    QVAutoValueRef second = Solid(1, 1, { 255, 0, 0, 0 });
    EXPECT_FALSE(QVValueIsEqualTo(first, second));

    QVAutoValueRef same;
    ASSERT_TRUE(QVCanvasImageCreateWithImageRep(QVCanvasImageGetImageRep(first), same.Out()));
    EXPECT_TRUE(QVValueIsEqualTo(first, same));
    EXPECT_EQ(QVValueHash(first), QVValueHash(same));
}

// Tries an absolute and a relative path. Both give the same message, and the result stays null
// after each.
TEST(CanvasImage, APathThatNamesNoFileIsRefused)
{
    QVAutoValueRef missing;
    EXPECT_FALSE(QVCanvasImageMakeWithPath(Text("/nonexistent/none.png"), missing.Out()));
    EXPECT_EQ(CatchError().message, "Unable to create image from reference.");
    EXPECT_FALSE(QVCanvasImageMakeWithPath(Text("none.png"), missing.Out()));
    EXPECT_EQ(CatchError().message, "Unable to create image from reference.");
    EXPECT_EQ(missing.Get(), nullptr);
}

// No extension is running in this test, so there is no place to look the file up, and the refusal
// reads the same as for a path without a file.
TEST(CanvasImage, AResourceFileNeedsARunningExtension)
{
    QVAutoValueRef image;
    EXPECT_FALSE(QVCanvasImageMakeWithResourceFile(Text("dot.png"), image.Out()));
    EXPECT_EQ(CatchError().message, "Unable to create image from reference.");
}

// One pattern gets its scale as two numbers and the other as a list. They are equal although they
// are separate values, while the unscaled pattern over the same image is not.
TEST(CanvasPattern, PatternsAreEqualByImageAndTransformAndStepTheirTransform)
{
    QVAutoValueRef image = Solid(1, 1, { 255, 0, 0, 255 });
    QVAutoValueRef plain, scaled, also_scaled;
    ASSERT_TRUE(QVCanvasPatternMakeWithImage(image, plain.Out()));
    ASSERT_TRUE(QVCanvasPatternMakeWithScaledImage(image, 2, 3, scaled.Out()));
    ASSERT_TRUE(QVCanvasPatternMakeWithImageScaledWithList(
        image, NumberList({ 2, 3 }), also_scaled.Out()));
    EXPECT_FALSE(QVValueIsEqualTo(plain, scaled));
    EXPECT_TRUE(QVValueIsEqualTo(scaled, also_scaled));

    // Steps apply before the transform there is: scale(2, 3) then translate
    // by (1, 1) in the image's space moves by (2, 3).
    QVValueRef stepped = QVValueRetain(scaled.Get());
    // The step takes the variable's address and may put a new pattern there. The extra reference
    // taken above belongs to this variable, so the holder named scaled keeps its own.
    ASSERT_TRUE(QVCanvasPatternTranslate(&stepped, 1, 1));
    QVAutoValueRef transform;
    ASSERT_TRUE(QVCanvasPatternGetTransform(stepped, transform.Out()));
    QVGAffineTransform t = QVCanvasTransformGetQVGAffineTransform(transform);
    // The scale is left as it was, and the step of (1, 1) becomes 1 * 2 = 2 and 1 * 3 = 3. Applied
    // after the scale instead, it would have given 1 and 1.
    EXPECT_EQ((std::vector<float> { t.a, t.b, t.c, t.d, t.tx, t.ty }),
        (std::vector<float> { 2, 0, 0, 3, 2, 3 }));
    QVAutoValueRef kept;
    ASSERT_TRUE(QVCanvasPatternGetImage(stepped, kept.Out()));
    EXPECT_EQ(kept.Get(), image.Get());
    QVValueRelease(stepped);

    QVAutoValueRef refused;
    // A translation needs exactly two numbers, while a scale may also be given as one, so the two
    // lists are refused with different messages.
    EXPECT_FALSE(QVCanvasPatternMakeWithImageTranslatedWithList(
        image, NumberList({ 1 }), refused.Out()));
    EXPECT_EQ(CatchError().message, "Translation parameter must be a list of 2 numbers.");
    EXPECT_FALSE(QVCanvasPatternMakeWithImageScaledWithList(
        image, NumberList({ 1, 2, 3 }), refused.Out()));
    EXPECT_EQ(CatchError().message, "Scale parameter must be a list of 1 or 2 numbers.");
    EXPECT_EQ(refused.Get(), nullptr);
}

TEST(CanvasImage, DrawingAnImageOrPartOfItFillsTheDestination)
{
    // Left half red, right half blue.
    QVAutoValueRef image;
    ASSERT_TRUE(QVCanvasImageMakeWithPixels(2, 1,
        Bytes({ 255, 255, 0, 0, 255, 0, 0, 255 }), image.Out()));
    QVAutoValueRef canvas = NewCanvas(8, 8);
    // With resizing quality "none" each source pixel becomes a block of one colour. The 2 x 1
    // image drawn 8 x 4 gives two blocks of 4 x 4 with a hard edge at x = 4; smoothing would mix
    // red and blue, and the exact comparisons would fail.
    ASSERT_TRUE(QVCanvasSetImageResizeQualityAsString(Text("none"), canvas));
    ASSERT_TRUE(QVCanvasDrawImage(image, Rect(0, 0, 8, 4), canvas));
    EXPECT_EQ(CanvasPixel(canvas, 1, 1), (std::vector<int> { 255, 255, 0, 0 }));
    EXPECT_EQ(CanvasPixel(canvas, 6, 2), (std::vector<int> { 255, 0, 0, 255 }));
    // Row 6 is below the destination, which ends at 4, so this pixel is still clear. The same
    // pixel turns blue once the second draw has covered the bottom half.
    EXPECT_EQ(CanvasPixel(canvas, 1, 6), (std::vector<int> { 0, 0, 0, 0 }));
    // Only the blue half, stretched over the bottom half.
    ASSERT_TRUE(QVCanvasDrawRectOfImage(Rect(1, 0, 2, 1), image, Rect(0, 4, 8, 8), canvas));
    EXPECT_EQ(CanvasPixel(canvas, 1, 6), (std::vector<int> { 255, 0, 0, 255 }));

    QVAutoValueRef unreadable;
    // These bytes are no image, but making the image succeeds; the error comes only with the draw.
    ASSERT_TRUE(QVCanvasImageMakeWithData(Bytes({ 1, 2, 3 }), unreadable.Out()));
    EXPECT_FALSE(QVCanvasDrawImage(unreadable, Rect(0, 0, 8, 8), canvas));
    EXPECT_EQ(CatchError().message, "Unable to get image geometry.");
    // The failed draw covered the whole canvas with its destination, so a pixel from the first
    // draw shows that nothing was painted over.
    EXPECT_EQ(CanvasPixel(canvas, 6, 2), (std::vector<int> { 255, 0, 0, 255 }));
}

TEST(CanvasPattern, APatternPaintTilesItsImageUnderItsTransform)
{
    // A 2 x 1 tile, red then green, scaled by 2: columns of two pixels each.
    QVAutoValueRef image, pattern, path;
    ASSERT_TRUE(QVCanvasImageMakeWithPixels(2, 1,
        Bytes({ 255, 255, 0, 0, 255, 0, 255, 0 }), image.Out()));
    // The scale turns the tile into 4 x 2 canvas pixels: columns 0 and 1 are red, 2 and 3 green,
    // and from column 4 it starts again.
    ASSERT_TRUE(QVCanvasPatternMakeWithScaledImage(image, 2, 2, pattern.Out()));
    QVAutoValueRef canvas = NewCanvas(8, 4);
    ASSERT_TRUE(QVCanvasSetImageResizeQualityAsString(Text("none"), canvas));
    // The paint is part of the canvas's state, so it has to be set before the path is filled.
    ASSERT_TRUE(QVCanvasSetPaint(pattern, canvas));
    ASSERT_TRUE(QVCanvasPathMakeWithRectangle(Rect(0, 0, 8, 4), path.Out()));
    ASSERT_TRUE(QVCanvasFillPath(path, canvas));
    const std::vector<int> red { 255, 255, 0, 0 }, green { 255, 0, 255, 0 };
    EXPECT_EQ(CanvasPixel(canvas, 0, 0), red);
    EXPECT_EQ(CanvasPixel(canvas, 1, 3), red);
    EXPECT_EQ(CanvasPixel(canvas, 2, 0), green);
    EXPECT_EQ(CanvasPixel(canvas, 3, 3), green);
    // Column 4 is the first of the second tile, and column 7 the last. Rows repeat every two
    // pixels, so the row makes no difference to the colour.
    EXPECT_EQ(CanvasPixel(canvas, 4, 1), red);
    EXPECT_EQ(CanvasPixel(canvas, 7, 2), green);

    // A pattern whose image cannot be read leaves the paint there was.
    QVAutoValueRef unreadable, broken, rest;
    ASSERT_TRUE(QVCanvasImageMakeWithData(Bytes({ 1, 2, 3 }), unreadable.Out()));
    ASSERT_TRUE(QVCanvasPatternMakeWithImage(unreadable, broken.Out()));
    // Neither making the pattern nor setting it as the paint reports the unreadable image: both
    // calls return true.
    ASSERT_TRUE(QVCanvasSetPaint(broken, canvas));
    ASSERT_TRUE(QVCanvasPathMakeWithRectangle(Rect(0, 0, 2, 4), rest.Out()));
    ASSERT_TRUE(QVCanvasFillPath(rest, canvas));
    EXPECT_EQ(CanvasPixel(canvas, 0, 0), red);
}

} // namespace
