// Tests of GIF files: files written here by giflib (disposals, transparency,
// delays, interlacing, frames beyond the screen) are composited by our
// loader, and what we write is read back by giflib.

#include "ImagingTestSupport.h"

#include "QVGIFImage.h"
#include "QVImageLoader.h"

#include "QVError.h"

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One image of a GIF that WriteGif is to encode, its indices referring to the four-colour global
// table there. The tests build these by hand or with Solid, WriteGif turns a list of them into
// bytes in memory, and Load decodes those bytes into bitmaps to compare. delay and transparent
// reach the file only when disposal is 0 or more, since all three travel in the same control
// block.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> raster; // width x height indices
    int disposal = -1; // no graphics control block when below 0
    int delay = 0;
    int transparent = NO_TRANSPARENT_COLOR;
    bool interlaced = false;
};

// giflib's output callback. UserData is the vector given to EGifOpen, and returning the full
// length tells giflib that the whole write succeeded; a smaller number would count as a failed
// write.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// Four colours: red, green, blue, white.
std::vector<uint8_t> WriteGif(int width, int height, const std::vector<GifFrame>& frames)
{
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendBytes, &error);
    // EXPECT and not ASSERT, because ASSERT macros return without a value and so cannot be used in
    // a function that returns a vector.
    EXPECT_NE(gif, nullptr);
    GifColorType colors[4] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
    ColorMapObject* map = GifMakeMapObject(4, colors);
    // Must come before the screen descriptor, because giflib writes the version signature together
    // with it.
    EGifSetGifVersion(gif, true);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 2, 0, map), GIF_OK);
    for (const GifFrame& frame : frames) {
        // The control block applies to the image that follows it, so it has to be written before
        // that image's descriptor.
        if (frame.disposal >= 0) {
            GraphicsControlBlock control
                = { frame.disposal, false, frame.delay, frame.transparent };
            GifByteType extension[4];
            size_t length = EGifGCBToExtension(&control, extension);
            EXPECT_EQ(
                EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension), GIF_OK);
        }
        // The null local map makes the frame use the global four-colour table.
        EXPECT_EQ(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height,
                      frame.interlaced, nullptr),
            GIF_OK);
        // giflib writes lines in the order given: interlaced files take
        // their rows pass by pass.
        static const int kOffsets[] = { 0, 4, 2, 1 }, kSteps[] = { 8, 8, 4, 2 };
        // For 10 rows the interlaced order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. The
        // raster itself stays in top-to-bottom order; only the order of writing changes.
        std::vector<int> order;
        if (frame.interlaced) {
            for (int pass = 0; pass < 4; pass++)
                for (int y = kOffsets[pass]; y < frame.height; y += kSteps[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < frame.height; y++)
                order.push_back(y);
        }
        for (int y : order)
            EXPECT_EQ(EGifPutLine(gif,
                          const_cast<GifPixelType*>(frame.raster.data()) + size_t(y) * frame.width,
                          frame.width),
                GIF_OK);
    }
    // Closing writes the trailer and frees the handle, so it must happen before bytes is returned.
    // giflib made its own copy of the map for the screen, which is why ours is freed separately.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
    return bytes;
}

// A frame filled with one index and without a control block, until the caller sets a disposal.
// Tests change single raster entries afterwards.
GifFrame Solid(int left, int top, int width, int height, uint8_t index)
{
    GifFrame frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.raster.assign(size_t(width) * height, index);
    return frame;
}

// Entries 0, 1 and 2 of WriteGif's table as the loader returns them: alpha in the top byte, then
// red, green, blue.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// Owns what TakeFrames hands over. The destructor also runs after a failed load, when the members
// may still be null and 0.
struct Frames {
    QVImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    ~Frames() { QVImageBitmapFramesDestroy(frames, count); }
};

// Loads through the factory; false when the file does not decode.
bool Load(const std::vector<uint8_t>& bytes, Frames& r_frames, uint32_t* r_width = nullptr)
{
    // Declared before the loader's owner so that it is destroyed after it: the loader reads from
    // this stream. The frames taken below are used by the callers when both are gone.
    OwnedStream stream = StreamOver(bytes);
    QVImageLoader* loader = nullptr;
    if (!QVImageLoaderCreateForStream(stream.get(), loader)) return false;
    OwnedLoader owned(loader);
    EXPECT_EQ(loader->GetFormatId(), kQVImageFormatGIF);
    uint32_t width, height, count;
    if (!loader->GetGeometry(width, height) || !loader->GetFrameCount(count)) return false;
    if (r_width != nullptr) *r_width = width;
    if (!loader->TakeFrames(r_frames.frames, r_frames.count)) return false;
    // The count announced before decoding must agree with the number of frames delivered.
    EXPECT_EQ(count, r_frames.count);
    return true;
}

} // namespace

TEST(QVGIFImage, SingleFrameWithoutControlIsOpaqueWhereDrawn)
{
    Frames frames;
    uint32_t width = 0;
    // The square covers columns 1 and 2 of rows 1 and 2. The file's background index is 0, red,
    // yet the undrawn pixels are expected to be 0, so the loader starts from a transparent canvas
    // and not from the background colour.
    ASSERT_TRUE(Load(WriteGif(4, 3, { Solid(1, 1, 2, 2, 1) }), frames, &width));
    EXPECT_EQ(width, 4u);
    ASSERT_EQ(frames.count, 1u);
    EXPECT_EQ(frames.frames[0].duration, 0u);
    EXPECT_EQ(frames.frames[0].x_scale, 1.0f);
    EXPECT_EQ(PixelsOf(frames.frames[0].bitmap),
        (std::vector<uint32_t> { 0, 0, 0, 0, 0, kGreen, kGreen, 0, 0, kGreen, kGreen, 0 }));
    EXPECT_TRUE(frames.frames[0].bitmap->has_transparency);

    // A frame that fills the screen leaves no undrawn pixel, so the flag must be off.
    Frames whole;
    ASSERT_TRUE(Load(WriteGif(2, 2, { Solid(0, 0, 2, 2, 2) }), whole));
    EXPECT_FALSE(whole.frames[0].bitmap->has_transparency);
}

TEST(QVGIFImage, DisposalsDecideWhatTransparentPixelsShow)
{
    // A red field; a green square at (1, 1) with the disposal under test;
    // then a frame over the whole screen, all transparent but for the last
    // pixel, blue.
    struct Case {
        int disposal;
        uint32_t under_square; // (1, 1) in the third frame
        uint32_t outside; // (0, 0) in the third frame
    } cases[] = {
        { DISPOSAL_UNSPECIFIED, kGreen, kRed }, // left in place, as "do not dispose"
        { DISPOSE_DO_NOT, kGreen, kRed }, { DISPOSE_BACKGROUND, 0, kRed }, // cleared to transparent
        { DISPOSE_PREVIOUS, kRed, kRed }, // what was under it
        { 4, 0, 0 }, // an undefined disposal: transparent pixels clear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposal);
        GifFrame field = Solid(0, 0, 3, 3, 0);
        field.disposal = DISPOSE_DO_NOT;
        GifFrame square = Solid(1, 1, 1, 1, 1);
        square.disposal = c.disposal;
        // GIF delays count hundredths of a second and durations are in milliseconds, so 7 becomes
        // 70.
        square.delay = 7;
        GifFrame top = Solid(0, 0, 3, 3, 3);
        // Index 8 of the 3 x 3 raster is (2, 2). The other eight pixels hold index 3, declared
        // transparent below, and so reveal what the square's disposal left behind.
        top.raster[8] = 2;
        top.disposal = DISPOSE_DO_NOT;
        top.transparent = 3;
        Frames frames;
        ASSERT_TRUE(Load(WriteGif(3, 3, { field, square, top }), frames));
        ASSERT_EQ(frames.count, 3u);
        EXPECT_EQ(frames.frames[1].duration, 70u);
        // A disposal acts after its frame has been shown, so the square is green in its own frame
        // in every case.
        EXPECT_EQ(QVImageBitmapGetPixel(frames.frames[1].bitmap, 1, 1), kGreen);
        EXPECT_EQ(QVImageBitmapGetPixel(frames.frames[2].bitmap, 1, 1), c.under_square);
        EXPECT_EQ(QVImageBitmapGetPixel(frames.frames[2].bitmap, 0, 0), c.outside);
        EXPECT_EQ(QVImageBitmapGetPixel(frames.frames[2].bitmap, 2, 2), kBlue);
        // Each frame's flag says whether it has a transparent pixel.
        for (uint32_t index = 0; index < 3; index++) {
            std::vector<uint32_t> pixels = PixelsOf(frames.frames[index].bitmap);
            bool clear = std::find(pixels.begin(), pixels.end(), 0u) != pixels.end();
            EXPECT_EQ(frames.frames[index].bitmap->has_transparency, clear) << index;
        }
    }
}

TEST(QVGIFImage, FramesBeyondTheScreenAreCountedButNotDrawnAndInterlacingIsUndone)
{
    // Covers columns 2 and 3 of a screen 3 wide. Column 2 could be drawn but must stay red: a
    // frame that crosses the edge is skipped whole, not clipped, and still counts as a frame.
    GifFrame beyond = Solid(2, 0, 2, 1, 1);
    Frames frames;
    ASSERT_TRUE(Load(WriteGif(3, 1, { Solid(0, 0, 3, 1, 0), beyond }), frames));
    ASSERT_EQ(frames.count, 2u);
    EXPECT_EQ(PixelsOf(frames.frames[1].bitmap), (std::vector<uint32_t>(3, kRed)));

    // Ten rows give each of the four passes at least one row. Rows left in file order would show
    // up at once: row 1 would hold row 8's blue instead of green.
    GifFrame interlaced = Solid(0, 0, 1, 10, 0);
    for (int y = 0; y < 10; y++)
        interlaced.raster[size_t(y)] = uint8_t(y % 3);
    interlaced.interlaced = true;
    Frames rows;
    ASSERT_TRUE(Load(WriteGif(1, 10, { interlaced }), rows));
    const uint32_t expected[] = { kRed, kGreen, kBlue };
    for (uint32_t y = 0; y < 10; y++)
        EXPECT_EQ(QVImageBitmapGetPixel(rows.frames[0].bitmap, 0, y), expected[y % 3]) << y;
}

TEST(QVGIFImage, DamagedFilesFailAndLeaveNothing)
{
    // The signature and screen descriptor take 13 bytes, the colour table 12 and the image
    // descriptor 10, so the raster begins at offset 35. A cut at 40 falls inside it, and a cut at
    // 13 comes before the table.
    std::vector<uint8_t> good = WriteGif(8, 8, { Solid(0, 0, 8, 8, 1), Solid(0, 0, 8, 8, 2) });
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "cut in the raster", std::vector<uint8_t>(good.begin(), good.begin() + 40) },
        { "no image", WriteGif(8, 8, {}) },
        { "header only", std::vector<uint8_t>(good.begin(), good.begin() + 13) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frames frames;
        EXPECT_FALSE(Load(c.bytes, frames));
        // Clears any error the failed load left pending, so that it does not carry over into the
        // next case.
        QVErrorReset();
    }
    // Two frames of 8 x 8 need three canvases' room under the limit.
    {
        // One canvas is 8 x 8 x 4 = 256 bytes. The limit of 512 has room for two, one short of the
        // need. The block ends the lowered limit before the same bytes are loaded successfully
        // below.
        DecodeLimitLowered limit(8 * 8 * 4 * 2);
        Frames frames;
        EXPECT_FALSE(Load(good, frames));
        EXPECT_TRUE(QVErrorIsPending());
        QVErrorReset();
    }
    Frames frames;
    EXPECT_TRUE(Load(good, frames));
}

namespace {

// Closes the giflib reader even when an ASSERT leaves the test early.
struct ReadBack {
    GifFileType* gif = nullptr;
    ~ReadBack()
    {
        int error;
        if (gif != nullptr) DGifCloseFile(gif, &error);
    }
};

// A read position in a vector it does not own; the vector must stay alive while giflib reads.
struct ByteSource {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

// giflib's input callback. It hands out at most what remains and then returns 0, which giflib
// takes as a failed read. at never passes the size, so the subtraction cannot wrap.
int ReadBytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<ByteSource*>(gif->UserData);
    int n = int(std::min<size_t>(size_t(length), source->bytes->size() - source->at));
    std::copy_n(source->bytes->data() + source->at, n, out);
    source->at += size_t(n);
    return n;
}

std::vector<uint8_t> Export(const QVImageBitmap* bitmap, bool dither = false)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    uint32_t written = 0;
    EXPECT_TRUE(QVImageExportGIF(bitmap, stream, dither, written));
    std::vector<uint8_t> bytes = TakeBytes(stream);
    // The exporter's own count must match the bytes that arrived in the stream.
    EXPECT_EQ(written, bytes.size());
    return bytes;
}

} // namespace

TEST(QVGIFImage, ExportWritesAPowerOfTwoMapAndNamesTheTransparentEntry)
{
    // Three colours are padded to a table of four with a black entry. Entry 1 having red 0x40
    // shows that colours keep the order in which they appear.
    OwnedBitmap three = MakeBitmap(3, 1, { 0xFF102030u, 0xFF405060u, 0xFF708090u });
    std::vector<uint8_t> bytes = Export(three.get());
    ByteSource source { &bytes, 0 };
    ReadBack back;
    int error = 0;
    back.gif = DGifOpen(&source, ReadBytes, &error);
    ASSERT_NE(back.gif, nullptr);
    ASSERT_EQ(DGifSlurp(back.gif), GIF_OK);
    ASSERT_NE(back.gif->SColorMap, nullptr);
    EXPECT_EQ(back.gif->SColorMap->ColorCount, 4);
    const GifColorType& fourth = back.gif->SColorMap->Colors[3];
    EXPECT_EQ(fourth.Red + fourth.Green + fourth.Blue, 0);
    EXPECT_EQ(back.gif->SColorMap->Colors[1].Red, 0x40);
    EXPECT_EQ(back.gif->SavedImages[0].ExtensionBlockCount, 0);

    // The clear pixel comes second, so it takes entry 1, and with three colours the table of four
    // is exactly full. The control block it needs makes the file GIF89a, while the opaque picture
    // stays GIF87a.
    OwnedBitmap holed = MakeBitmap(4, 1, { 0xFF102030u, 0, 0xFF405060u, 0xFF708090u });
    std::vector<uint8_t> with_hole = Export(holed.get());
    ByteSource hole_source { &with_hole, 0 };
    ReadBack hole;
    hole.gif = DGifOpen(&hole_source, ReadBytes, &error);
    ASSERT_NE(hole.gif, nullptr);
    ASSERT_EQ(DGifSlurp(hole.gif), GIF_OK);
    GraphicsControlBlock control;
    ASSERT_EQ(DGifSavedExtensionToGCB(hole.gif, 0, &control), GIF_OK);
    EXPECT_EQ(control.TransparentColor, 1);
    EXPECT_EQ(control.DisposalMode, DISPOSAL_UNSPECIFIED);
    EXPECT_EQ(std::string(with_hole.begin(), with_hole.begin() + 6), "GIF89a");
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");
    const GifColorType& white = hole.gif->SColorMap->Colors[1];
    EXPECT_EQ(white.Red + white.Green + white.Blue, 3 * 255);

    // And our loader gives the picture back.
    Frames frames;
    ASSERT_TRUE(Load(with_hole, frames));
    EXPECT_EQ(PixelsOf(frames.frames[0].bitmap), PixelsOf(holed.get()));
}

TEST(QVGIFImage, PhotographsTakeTheBuiltInPalette)
{
    std::vector<uint32_t> pixels;
    // The product wraps at 32 bits and its low 24 bits become the colour: n = 1 gives 0xFF3779B1.
    // The multiplier is odd, so the 1600 values of n give 1600 different colours, far too many for
    // an exact table of 256.
    for (uint32_t n = 0; n < 40 * 40; n++)
        pixels.push_back(0xFF000000u | (n * 2654435761u & 0xFFFFFF));
    OwnedBitmap photo = MakeBitmap(40, 40, pixels);
    for (bool dither : { false, true }) {
        std::vector<uint8_t> bytes = Export(photo.get(), dither);
        ByteSource source { &bytes, 0 };
        ReadBack back;
        int error = 0;
        back.gif = DGifOpen(&source, ReadBytes, &error);
        ASSERT_NE(back.gif, nullptr);
        ASSERT_EQ(DGifSlurp(back.gif), GIF_OK);
        EXPECT_EQ(back.gif->SColorMap->ColorCount, 256);
        // Entry 1 of the built-in palette is maroon; 255 is padding.
        EXPECT_EQ(back.gif->SColorMap->Colors[1].Red, 0x80);
        EXPECT_EQ(back.gif->SColorMap->Colors[255].Red, 0);
        const SavedImage& image = back.gif->SavedImages[0];
        // No pixel may refer to the padding entry, with dithering or without.
        for (int at = 0; at < 40 * 40; at++)
            ASSERT_LT(image.RasterBits[at], 255);
    }
}
