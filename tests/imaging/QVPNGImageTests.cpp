// Tests of format detection, the loader base and PNG files: files written
// here by libpng in every colour type and depth are read by our loader, and
// what we write is read back by libpng.

#include "ImagingTestSupport.h"

#include "QVImageLoader.h"
#include "QVPNGImage.h"

#include "QVError.h"
#include "QVGlobals.h"
#include "QVValue.h"

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Tests the PNG code in both directions with libpng as the other party. For loading, a PngFile
// describes a file, WritePng makes it from raw rows, and LoadPng returns the bitmap of its single
// frame, whose pixels are compared as 0xAARRGGBB words. For writing, the bytes of QVImageExportPNG
// go to ReadWithLibpng and then through LoadPng again. Errors inside libpng jump back to the
// setjmp of the helper that called it, which records a test failure. The gamma test changes the
// global g_properties.screen_gamma and sets it to 2.2 at its end.
struct PngFile {
    int color_type = PNG_COLOR_TYPE_RGB;
    int bit_depth = 8;
    bool interlaced = false;
    // Needed when color_type is the palette type; the rows then hold indices into it.
    std::vector<png_color> palette;
    // May be shorter than the palette; the entries beyond its end are opaque.
    std::vector<png_byte> palette_alpha; // a tRNS chunk for palettes
    bool grey_zero_transparent = false; // a tRNS chunk for grey
    double gamma = 0; // a gAMA chunk when above 0
    png_uint_32 per_metre = 0; // a pHYs chunk when above 0
    int phys_unit = PNG_RESOLUTION_METER;
};

// Sets just the fields that the table of colour types varies. Interlacing, gamma and density keep
// their defaults, and tests set them on the result.
PngFile Of(int color_type, int bit_depth, std::vector<png_color> palette = {},
    std::vector<png_byte> palette_alpha = {}, bool grey_zero_transparent = false)
{
    PngFile file;
    file.color_type = color_type;
    file.bit_depth = bit_depth;
    file.palette = std::move(palette);
    file.palette_alpha = std::move(palette_alpha);
    file.grey_zero_transparent = grey_zero_transparent;
    return file;
}

// The write callback of libpng. Its io pointer is the vector that WritePng handed to
// png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush, but the function is needed: given null, libpng would use its own
// flush, which takes the io pointer for a FILE.
void NoFlush(png_structp) { }

// A PNG of the rows, each already in the file's sample layout.
std::vector<uint8_t> WritePng(
    uint32_t width, const std::vector<std::vector<uint8_t>>& rows, const PngFile& file)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error in the libpng calls below comes back here with a nonzero value. The structures are
    // freed and the caller gets an empty file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test file";
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    // The height is the number of rows, so a row must hold exactly width pixels, packed as the bit
    // depth asks.
    png_set_IHDR(png, info, width, png_uint_32(rows.size()), file.bit_depth, file.color_type,
        file.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (!file.palette.empty())
        png_set_PLTE(png, info, file.palette.data(), int(file.palette.size()));
    if (!file.palette_alpha.empty())
        png_set_tRNS(png, info, file.palette_alpha.data(), int(file.palette_alpha.size()), nullptr);
    // All zero, so grey level 0 becomes the one transparent value.
    png_color_16 grey_zero {};
    if (file.grey_zero_transparent) png_set_tRNS(png, info, nullptr, 0, &grey_zero);
    // The optional chunks have to be set before png_write_info, which writes them out ahead of the
    // pixels.
    if (file.gamma > 0) png_set_gAMA(png, info, file.gamma);
    if (file.per_metre > 0) png_set_pHYs(png, info, file.per_metre, file.per_metre, file.phys_unit);
    png_write_info(png, info);
    // libpng wants pointers to non-const rows. It only reads them here.
    std::vector<png_bytep> pointers;
    for (const std::vector<uint8_t>& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    // Takes the whole image at once and makes the passes of an interlaced file itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Our loader's one frame of the bytes, or null.
OwnedBitmap LoadPng(const std::vector<uint8_t>& bytes, QVImageMetadata* r_metadata = nullptr)
{
    OwnedStream stream = StreamOver(bytes);
    QVImageLoader* loader = nullptr;
    if (!QVImageLoaderCreateForStream(stream.get(), loader)) return nullptr;
    OwnedLoader owned(loader);
    // Metadata is asked for before the frames, so a test can look at it along with the bitmap from
    // a single load.
    if (r_metadata != nullptr && !loader->GetMetadata(*r_metadata)) return nullptr;
    QVImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    if (!loader->TakeFrames(frames, count) || count != 1) return nullptr;
    OwnedBitmap bitmap(frames[0].bitmap);
    // The bitmap now belongs to the owner above. Without this line, destroying the frames would
    // free it as well and the caller would get a dead pointer.
    frames[0].bitmap = nullptr;
    QVImageBitmapFramesDestroy(frames, count);
    return bitmap;
}

// What libpng makes of our file: the header, a few chunks, and the pixels
// as straight 0xAARRGGBB words.
struct ReadBack {
    int color_type = -1;
    bool has_tRNS = false;
    // Zero here and in per_metre means that the file has no such chunk: libpng's getters leave the
    // value alone when the chunk is absent.
    double gamma = 0;
    png_uint_32 per_metre = 0;
    std::vector<uint32_t> pixels;
};

// The read callback. The io pointer is a pair of the file and the position reached. png_error does
// not return, so the copy is never made past the end.
void ReadBytes(png_structp png, png_bytep data, size_t length)
{
    auto* source
        = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(png_get_io_ptr(png));
    if (source->second + length > source->first->size()) png_error(png, "past the end");
    memcpy(data, source->first->data() + source->second, length);
    source->second += length;
}

ReadBack ReadWithLibpng(const std::vector<uint8_t>& bytes)
{
    ReadBack result;
    // Must live as long as the reading does, since libpng keeps only its address.
    std::pair<const std::vector<uint8_t>*, size_t> source { &bytes, 0 };
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // After an error the result has no pixels, so the caller's comparison fails too and names the
    // case.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << "libpng could not read our file";
        return {};
    }
    png_set_read_fn(png, &source, ReadBytes);
    // Palette entries are expanded to RGB, a tRNS chunk to an alpha channel, and 16-bit samples
    // are cut to 8. The loop below therefore sees three or four bytes a pixel for colour files;
    // grey files would have fewer and are not meant to come here.
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16, nullptr);
    result.color_type = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA
            && png_get_valid(png, info, PNG_INFO_tRNS)
        ? PNG_COLOR_TYPE_PALETTE
        : png_get_color_type(png, info);
    // The header as written, before the expansion.
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    result.has_tRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_get_gAMA(png, info, &result.gamma);
    png_uint_32 y_per_metre;
    int unit;
    png_get_pHYs(png, info, &result.per_metre, &y_per_metre, &unit);
    uint32_t channels = png_get_channels(png, info);
    // The rows belong to libpng's structures, so the pixels are copied out before these are
    // destroyed.
    png_bytepp rows = png_get_rows(png, info);
    for (png_uint_32 y = 0; y < height; y++)
        for (png_uint_32 x = 0; x < width; x++) {
            const png_byte* p = rows[y] + size_t(x) * channels;
            // Three channels mean that the file has no transparency at all, so the pixel is
            // opaque.
            uint32_t alpha = channels == 4 ? p[3] : 255;
            result.pixels.push_back(
                alpha << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

// The colour type written in the file's header.
int HeaderColorType(const std::vector<uint8_t>& bytes)
{
    // The byte lies after the 8-byte signature, 4 of chunk length, 4 of chunk name, 4 of width, 4
    // of height and 1 of bit depth: 8 + 4 + 4 + 4 + 4 + 1 = 25. It is read from the bytes because
    // libpng reports the type after expansion.
    return bytes.size() > 25 ? bytes[25] : -1;
}

std::vector<std::vector<uint8_t>> Rows(uint32_t height, const std::vector<uint8_t>& row)
{
    return std::vector<std::vector<uint8_t>>(height, row);
}

} // namespace

TEST(QVImageLoader, FormatsAreSniffedFromTheFirstBytes)
{
    // Twelve bytes are as many as the longest signature in the table, the drawing's, needs.
    auto padded = [](std::string text) {
        text.resize(12, 'x');
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    // The first four bytes decide for PNG, so a damaged signature still gets the PNG loader, which
    // must then refuse it. Eight bytes of a drawing are enough to sniff but not to recognise it:
    // the answer is no format, not a failure.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t format;
    } cases[] = {
        { "gif87a", padded("GIF87a"), kQVImageFormatGIF },
        { "gif89a", padded("GIF89a"), kQVImageFormatGIF },
        { "gif88a falls through", padded("GIF88a"), kQVImageFormatNone },
        { "png", { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A }, kQVImageFormatPNG },
        { "png damaged after four", { 0x89, 'P', 'N', 'G', 0, 0, 0, 0 }, kQVImageFormatPNG },
        { "jpeg", { 0xFF, 0xD8, 0, 0, 0, 0, 0, 0 }, kQVImageFormatJPEG },
        { "drawing", { 'T', 'W', 'D', 0, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F },
            kQVImageFormatDrawing },
        { "drawing too short", { 'T', 'W', 'D', 0, 0, 0, 0x80, 0x3F }, kQVImageFormatNone },
        { "bmp", padded("BM"), kQVImageFormatBMP },
        { "xbm", padded("#define"), kQVImageFormatXBM },
        { "xpm", padded("/* XPM */"), kQVImageFormatXPM },
        { "netpbm P1", padded("P1"), kQVImageFormatNetPBM },
        { "netpbm P6", padded("P6"), kQVImageFormatNetPBM },
        { "P7 is not netpbm", padded("P7"), kQVImageFormatNone },
        { "P0 is not netpbm", padded("P0"), kQVImageFormatNone },
        { "anything else", padded("hello"), kQVImageFormatNone },
    };
    for (const Case& c : cases) {
        // From a position inside the stream, which is where it is put back.
        std::vector<uint8_t> bytes = { 1, 2 };
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        OwnedStream stream = StreamOver(bytes);
        ASSERT_EQ(QVByteStreamSeekAbsolute(stream.get(), 2), kQVStreamStatusNormal);
        // Starts at a value that no case expects, so a sniff that leaves it unset is noticed.
        uint32_t format = 99;
        ASSERT_TRUE(QVImageFormatSniff(stream.get(), format)) << c.name;
        EXPECT_EQ(format, c.format) << c.name;
        EXPECT_EQ(QVByteStreamTell(stream.get()), 2) << c.name;
    }
    // Eight bytes are the least a sniff accepts. Seven fail even though the first four already
    // match PNG.
    std::vector<uint8_t> seven = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A };
    OwnedStream short_stream = StreamOver(seven);
    uint32_t format = 0;
    EXPECT_FALSE(QVImageFormatSniff(short_stream.get(), format));
}

TEST(QVImageLoader, OnlyFormatsWithALoaderMakeOne)
{
    std::vector<uint8_t> bytes(16, 0);
    OwnedStream stream = StreamOver(bytes);
    const std::vector<uint32_t> with_loader = { kQVImageFormatNone, kQVImageFormatGIF,
        kQVImageFormatPNG, kQVImageFormatJPEG, kQVImageFormatBMP, kQVImageFormatXBM,
        kQVImageFormatXPM, kQVImageFormatNetPBM, kQVImageFormatXWD };
    // Ids from 0 to 10 that are missing from the list above must be refused.
    for (uint32_t format = 0; format <= 10; format++) {
        QVImageLoader* loader = nullptr;
        bool made = QVImageLoaderCreateForFormat(stream.get(), format, loader);
        bool expected
            = std::find(with_loader.begin(), with_loader.end(), format) != with_loader.end();
        EXPECT_EQ(made, expected) << format;
        if (made) {
            // Without a known signature the window dump loader is the fallback, so asking for no
            // format gives a loader with the XWD id.
            uint32_t id = format == kQVImageFormatNone ? kQVImageFormatXWD : format;
            EXPECT_EQ(loader->GetFormatId(), id);
            EXPECT_EQ(QVByteStreamTell(stream.get()), 0); // construction reads nothing
            loader->Destroy();
        }
    }
}

TEST(QVImageLoader, HeaderAndFramesAreLoadedOnceAndFailuresStay)
{
    // Three RGB pixels of three bytes make the nine bytes of a row.
    std::vector<uint8_t> file = WritePng(3, Rows(2, std::vector<uint8_t>(9, 0x40)), {});
    OwnedStream stream = StreamOver(file);
    QVImageLoader* loader = nullptr;
    ASSERT_TRUE(QVImageLoaderCreateForStream(stream.get(), loader));
    OwnedLoader owned(loader);
    uint32_t count = 0, width = 0, height = 0;
    ASSERT_TRUE(loader->GetFrameCount(count));
    EXPECT_EQ(count, 1u);
    // The first question reads the header and stops short of the file's end. The position is kept
    // to show that GetGeometry reads nothing more.
    int64_t after_header = QVByteStreamTell(stream.get());
    EXPECT_LT(after_header, int64_t(file.size()));
    ASSERT_TRUE(loader->GetGeometry(width, height));
    EXPECT_EQ(QVByteStreamTell(stream.get()), after_header);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    // Starts away from 0, so the 0 expected below must have been written by the call.
    int32_t hot_x = 5, hot_y = 5;
    ASSERT_TRUE(loader->GetHotSpot(hot_x, hot_y));
    EXPECT_EQ(hot_x, 0);
    QVStringRef name = nullptr;
    ASSERT_TRUE(loader->GetName(name));
    EXPECT_EQ(QVStringGetLength(name), 0u);
    // The name is an empty string and not null, and the caller has to release it.
    QVValueRelease(name);

    QVImageBitmapFrame* frames = nullptr;
    ASSERT_TRUE(loader->TakeFrames(frames, count));
    // Destroys the loader early, before the pixels are looked at.
    owned.reset();
    // The taken frames outlive the loader.
    EXPECT_EQ(QVImageBitmapGetPixel(frames[0].bitmap, 2, 1), 0xFF404040u);
    EXPECT_EQ(frames[0].duration, 0u);
    QVImageBitmapFramesDestroy(frames, count);

    // A damaged file fails once and then answers false without reading.
    std::vector<uint8_t> damaged = file;
    // Offset 12 is past the 8-byte signature and the 4-byte chunk length. The signature stays
    // whole, so a PNG loader is still made and the failure comes from reading the header.
    damaged[12] = 'X'; // the header chunk's name
    OwnedStream bad = StreamOver(damaged);
    ASSERT_TRUE(QVImageLoaderCreateForStream(bad.get(), loader));
    OwnedLoader owned_bad(loader);
    EXPECT_FALSE(loader->GetGeometry(width, height));
    int64_t stopped = QVByteStreamTell(bad.get());
    // Rewound on purpose: if a later call tried the file again, the position would move away from
    // 0.
    ASSERT_EQ(QVByteStreamSeekAbsolute(bad.get(), 0), kQVStreamStatusNormal);
    EXPECT_FALSE(loader->GetFrames(frames, count));
    EXPECT_FALSE(loader->GetFrameCount(count));
    EXPECT_EQ(QVByteStreamTell(bad.get()), 0);
    // The first call did read from the stream before it failed.
    EXPECT_NE(stopped, 0);
}

TEST(QVPNGImage, EveryColourTypeAndDepthLoadsAsStraightWords)
{
    std::vector<png_color> palette
        = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 10, 20, 30 } };
    // Rows are packed from the high bits: 0xA0 is 1010, so white, black, white, black at one bit,
    // and 0x1B is 00 01 10 11, the palette indices 0 to 3. Four-bit grey is multiplied by 17, so 8
    // becomes 0x88. Of 16-bit samples the high byte is kept without rounding: 0x12FF gives 0x12.
    struct Case {
        const char* name;
        PngFile file;
        std::vector<uint8_t> row; // one row of 4 pixels, repeated
        std::vector<uint32_t> pixels;
        // The flags follow the form of the file and not its pixels: an alpha channel sets both
        // even when all is opaque, while a tRNS chunk sets only transparency. Clear pixels keep
        // their colour, as 0x00040506 shows.
        bool transparency, alpha;
    } cases[] = {
        { "grey 1", Of(PNG_COLOR_TYPE_GRAY, 1), { 0xA0 },
            { 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000 }, false, false },
        { "grey 4", Of(PNG_COLOR_TYPE_GRAY, 4), { 0x1F, 0x80 },
            { 0xFF111111, 0xFFFFFFFF, 0xFF888888, 0xFF000000 }, false, false },
        { "grey 8", Of(PNG_COLOR_TYPE_GRAY, 8), { 0, 0x40, 0x80, 0xFF },
            { 0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF }, false, false },
        { "grey 16", Of(PNG_COLOR_TYPE_GRAY, 16), { 0x12, 0xFF, 0x34, 0, 0x56, 0x80, 0xFF, 0xFF },
            { 0xFF121212, 0xFF343434, 0xFF565656, 0xFFFFFFFF }, false, false },
        { "grey with alpha 8", Of(PNG_COLOR_TYPE_GRAY_ALPHA, 8),
            { 0x40, 0xFF, 0x40, 0x80, 0x40, 0, 0x40, 0xFF },
            { 0xFF404040, 0x80404040, 0x00404040, 0xFF404040 }, true, true },
        { "rgb 8", Of(PNG_COLOR_TYPE_RGB, 8), { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 },
            { 0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C }, false, false },
        { "rgb 16", Of(PNG_COLOR_TYPE_RGB, 16),
            { 1, 9, 2, 9, 3, 9, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12, 0 },
            { 0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C }, false, false },
        { "rgba 8", Of(PNG_COLOR_TYPE_RGB_ALPHA, 8),
            { 1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 128, 10, 11, 12, 255 },
            { 0xFF010203, 0x00040506, 0x80070809, 0xFF0A0B0C }, true, true },
        { "rgba 8 all opaque", Of(PNG_COLOR_TYPE_RGB_ALPHA, 8),
            { 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255 },
            { 0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C }, true, true },
        { "palette 8", Of(PNG_COLOR_TYPE_PALETTE, 8, palette), { 0, 1, 2, 3 },
            { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0A141E }, false, false },
        { "palette 2 with tRNS", Of(PNG_COLOR_TYPE_PALETTE, 2, palette, { 255, 0 }), { 0x1B },
            { 0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFF0A141E }, true, false },
        { "grey 8 with tRNS", Of(PNG_COLOR_TYPE_GRAY, 8, {}, {}, true), { 0, 0x40, 0, 0xFF },
            { 0x00000000, 0xFF404040, 0x00000000, 0xFFFFFFFF }, true, false },
    };
    for (const Case& c : cases) {
        for (bool interlaced : { false, true }) {
            // A copy, because the table is const and is used for both forms.
            PngFile file = c.file;
            file.interlaced = interlaced;
            // Nine rows, so that every pass of the interlacing has some.
            std::vector<uint8_t> bytes = WritePng(4, Rows(9, c.row), file);
            OwnedBitmap bitmap = LoadPng(bytes);
            ASSERT_NE(bitmap, nullptr) << c.name << " interlaced " << interlaced;
            std::vector<uint32_t> expected;
            for (int row = 0; row < 9; row++)
                expected.insert(expected.end(), c.pixels.begin(), c.pixels.end());
            EXPECT_EQ(PixelsOf(bitmap.get()), expected) << c.name << " interlaced " << interlaced;
            EXPECT_EQ(bitmap->has_transparency, c.transparency) << c.name;
            EXPECT_EQ(bitmap->has_alpha, c.alpha) << c.name;
        }
    }
}

TEST(QVPNGImage, GammaAndDensityChunks)
{
    std::vector<uint8_t> grey = { 0x80, 0x80 };
    struct Case {
        const char* name;
        double file_gamma;
        double screen_gamma;
        // A range, since the exact result depends on rounding. For a linear file on a 2.2 screen,
        // 128 / 255 = 0.502, and 0.502 to the power 1 / 2.2 is about 0.731, so about 186.
        uint8_t low, high; // the loaded value of grey 0x80
    } cases[] = {
        { "no gAMA: 0.45 on 2.2 is no change", 0, 2.2, 0x80, 0x80 },
        { "gAMA of the screen", 1 / 2.2, 2.2, 0x80, 0x80 },
        { "linear file brightens", 1.0, 2.2, 180, 192 },
        { "linear file on a linear screen", 1.0, 1.0, 0x80, 0x80 },
    };
    for (const Case& c : cases) {
        // Read when the file is decoded, so it has to be set before LoadPng. Without a gAMA chunk
        // the file counts as 0.45, and 0.45 x 2.2 = 0.99 is near enough to 1 to leave the samples
        // alone.
        g_properties.screen_gamma = c.screen_gamma;
        PngFile file = Of(PNG_COLOR_TYPE_GRAY, 8);
        file.gamma = c.file_gamma;
        OwnedBitmap bitmap = LoadPng(WritePng(2, Rows(1, grey), file));
        ASSERT_NE(bitmap, nullptr) << c.name;
        // The lowest byte is blue, which equals red and green in a grey pixel.
        uint32_t value = QVImageBitmapGetPixel(bitmap.get(), 0, 0) & 0xFF;
        EXPECT_GE(value, c.low) << c.name;
        EXPECT_LE(value, c.high) << c.name;
    }
    // The setting is global and outlives this test.
    g_properties.screen_gamma = 2.2;

    // Pixels per metre become whole pixels per inch, rounded to the nearest: 3780 x 0.0254 = 96.01
    // gives 96, and 2834 x 0.0254 = 71.98 gives 72. An unknown unit tells only the pixel's shape,
    // so no density is reported.
    struct Density {
        png_uint_32 per_metre;
        int unit;
        uint32_t flags;
        double density;
    } densities[] = {
        { 3780, PNG_RESOLUTION_METER, kQVImageMetadataDensity, 96 },
        { 2834, PNG_RESOLUTION_METER, kQVImageMetadataDensity, 72 },
        { 3780, PNG_RESOLUTION_UNKNOWN, 0, 0 },
        { 0, PNG_RESOLUTION_METER, 0, 0 },
    };
    for (const Density& d : densities) {
        PngFile file = Of(PNG_COLOR_TYPE_GRAY, 8);
        file.per_metre = d.per_metre;
        file.phys_unit = d.unit;
        QVImageMetadata metadata {};
        ASSERT_NE(LoadPng(WritePng(2, Rows(1, grey), file), &metadata), nullptr);
        EXPECT_EQ(metadata.flags, d.flags) << d.per_metre;
        EXPECT_EQ(metadata.density, d.density) << d.per_metre;
    }
}

TEST(QVPNGImage, HeadersBeyondTheDecodeLimitFail)
{
    std::vector<uint8_t> bytes = WritePng(10, Rows(10, std::vector<uint8_t>(30, 7)), {});
    {
        // 10 x 10 pixels of four bytes make 400, one more than this limit. The limit ends with the
        // block, and the same bytes then load.
        DecodeLimitLowered limit(399);
        EXPECT_EQ(LoadPng(bytes), nullptr);
        QVErrorReset();
    }
    EXPECT_NE(LoadPng(bytes), nullptr);
    // A truncated file fails and leaves nothing behind.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    EXPECT_EQ(LoadPng(cut), nullptr);
}

TEST(QVPNGImage, WrittenFilesTakeTheSmallestFormAndReadBack)
{
    std::vector<uint32_t> few = DistinctColors(5, 12);
    // One changed pixel decides the form: a fully clear one still fits a palette with a tRNS
    // chunk, a half-clear one needs a full alpha channel. The opaque list of many colours goes
    // beyond the 256 entries a PNG palette can hold.
    std::vector<uint32_t> with_clear = few;
    with_clear[7] = 0x00123456;
    std::vector<uint32_t> with_half = few;
    with_half[7] = 0x80123456;
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
        int color_type;
        bool tRNS;
    } cases[] = {
        { "few opaque colours", few, PNG_COLOR_TYPE_PALETTE, false },
        { "few colours and a clear pixel", with_clear, PNG_COLOR_TYPE_PALETTE, true },
        { "a half-clear pixel", with_half, PNG_COLOR_TYPE_RGB_ALPHA, false },
        { "many colours", DistinctColors(300, 600), PNG_COLOR_TYPE_RGB, false },
    };
    for (const Case& c : cases) {
        // The pixels are laid out as three rows, so the length of a list must be a multiple of 3.
        uint32_t width = uint32_t(c.pixels.size()) / 3;
        OwnedBitmap bitmap = MakeBitmap(width, 3, c.pixels);
        QVByteStream* stream = QVByteStreamCreateMemory();
        uint32_t written = 0;
        // 72 / 0.0254 = 2834.6 pixels per metre; the fraction is dropped, hence the 2834 expected
        // below.
        QVImageMetadata density { kQVImageMetadataDensity, 72 };
        ASSERT_TRUE(QVImageExportPNG(bitmap.get(), &density, stream, written)) << c.name;
        std::vector<uint8_t> bytes = TakeBytes(stream);
        EXPECT_EQ(written, bytes.size()) << c.name;
        EXPECT_EQ(HeaderColorType(bytes), c.color_type) << c.name;
        ReadBack back = ReadWithLibpng(bytes);
        EXPECT_EQ(back.has_tRNS, c.tRNS) << c.name;
        // The chunk stores gamma in units of 1/100000, so 1 / 2.2 comes back as 0.45455.
        EXPECT_NEAR(back.gamma, 1 / 2.2, 1e-5) << c.name;
        EXPECT_EQ(back.per_metre, 2834u) << c.name;
        std::vector<uint32_t> expected = c.pixels;
        for (uint32_t& pixel : expected)
            if ((pixel >> 24) == 0 && c.tRNS) pixel &= 0x00FFFFFF;
        // The palette may keep another colour under the clear pixel, so whatever libpng found is
        // accepted there as long as its alpha is 0.
        if (c.tRNS) expected[7] = (back.pixels[7] & 0x00FFFFFF);
        EXPECT_EQ(back.pixels, expected) << c.name;
        // Ours reads it back the same.
        OwnedBitmap again = LoadPng(bytes);
        ASSERT_NE(again, nullptr) << c.name;
        std::vector<uint32_t> ours = PixelsOf(again.get());
        // The clear pixel is left out of this comparison too; the others must agree exactly.
        if (c.tRNS) ours[7] = back.pixels[7];
        EXPECT_EQ(ours, back.pixels) << c.name;
    }
    // No options, no pHYs.
    OwnedBitmap bitmap = MakeBitmap(2, 1, { 0xFF000000, 0xFFFFFFFF });
    QVByteStream* stream = QVByteStreamCreateMemory();
    uint32_t written = 0;
    ASSERT_TRUE(QVImageExportPNG(bitmap.get(), nullptr, stream, written));
    EXPECT_EQ(ReadWithLibpng(TakeBytes(stream)).per_metre, 0u);
}
