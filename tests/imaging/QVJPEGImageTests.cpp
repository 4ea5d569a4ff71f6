// Tests of JPEG files: files written here by libjpeg (grey, CMYK with and
// without the Adobe marker, Exif orientations, a profile over three APP2
// markers, JFIF densities) are read by our loader, and what we write is
// read back by libjpeg.

#include "ImagingTestSupport.h"

#include "QVImageLoader.h"
#include "QVJPEGImage.h"

#include "QVError.h"
#include "QVGlobals.h"
#include "QVScreen.h"

#include <stdio.h>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Most tests describe a file with these settings, encode it in memory, load it through the image
// loader and check the size, pixels and metadata that come out. The orientation and size readers
// are also called directly on raw bytes, so damaged input can be tried without a whole image.
// Export runs the other way: the encoder's bytes are decoded by libjpeg and compared with the
// source. JPEG is lossy, so colours are compared within a tolerance, while sizes and marker data
// must match exactly.
struct JpegFile {
    uint32_t width = 16;
    uint32_t height = 16;
    J_COLOR_SPACE space = JCS_RGB; // of the input samples
    bool adobe = true; // for CMYK
    int quality = 100;
    uint8_t density_unit = 0;
    uint16_t density = 0;
    std::vector<std::vector<uint8_t>> app1; // whole marker data
    std::vector<std::vector<uint8_t>> app2;
};

// A JPEG of the samples (components x width x height), no chroma
// subsampling, so that flat blocks come back within a step.
std::vector<uint8_t> WriteJpeg(const JpegFile& file, const std::vector<uint8_t>& samples)
{
    // libjpeg needs the error handler in place before the compressor is created. The standard
    // handler ends the process on an error, so nothing below checks for failure.
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates one and enlarges it as needed. The pointer and size are
    // final only after jpeg_finish_compress, and the caller must free the memory.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = file.width;
    info.image_height = file.height;
    info.in_color_space = file.space;
    info.input_components = file.space == JCS_GRAYSCALE ? 1 : file.space == JCS_CMYK ? 4 : 3;
    // The defaults depend on the input colour space, so that is set first. Everything changed
    // below must come after this call, or it would be overwritten.
    jpeg_set_defaults(&info);
    if (file.space == JCS_CMYK) {
        jpeg_set_colorspace(&info, JCS_CMYK);
        // Choosing the CMYK colour space turns the Adobe marker on, so the wanted value is set
        // after it.
        info.write_Adobe_marker = file.adobe;
    }
    // For colour input libjpeg by default stores chroma at half size in both directions. Equal
    // factors keep one chroma sample per pixel.
    for (int c = 0; c < info.num_components; c++)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_set_quality(&info, file.quality, TRUE);
    // Unit 0 leaves libjpeg's default header, which gives an aspect ratio and no physical density.
    if (file.density_unit != 0) {
        info.density_unit = file.density_unit;
        info.X_density = info.Y_density = file.density;
    }
    jpeg_start_compress(&info, TRUE);
    // Extra markers may be written only after compression has started and before the first row of
    // pixels.
    for (const std::vector<uint8_t>& data : file.app1)
        jpeg_write_marker(&info, JPEG_APP0 + 1, data.data(), unsigned(data.size()));
    for (const std::vector<uint8_t>& data : file.app2)
        jpeg_write_marker(&info, JPEG_APP0 + 2, data.data(), unsigned(data.size()));
    size_t row_bytes = size_t(info.input_components) * file.width;
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type isn't const, but compression only reads from it. next_scanline
        // advances with each row written and so ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + info.next_scanline * row_bytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Copied before the buffer is freed; destroying the compressor doesn't release it.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return bytes;
}

// Repeats one pixel over the whole picture. The sample must have as many values as the file's
// colour space has components: one for grey, three for RGB, four for CMYK.
std::vector<uint8_t> Flat(const JpegFile& file, std::vector<uint8_t> sample)
{
    std::vector<uint8_t> samples;
    for (uint32_t n = 0; n < file.width * file.height; n++)
        samples.insert(samples.end(), sample.begin(), sample.end());
    return samples;
}

// Owns the frames and frees them when it goes out of scope. It should be passed by reference,
// because a copy would free the same frames again.
struct Loaded {
    bool ok = false;
    uint32_t width = 0;
    uint32_t height = 0;
    QVImageMetadata metadata {};
    QVImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    ~Loaded() { QVImageBitmapFramesDestroy(frames, count); }
};

// Returns through a reference because ASSERT needs a void function. A failed ASSERT only leaves
// this function, so callers must check ok, which then is still false.
void Load(const std::vector<uint8_t>& bytes, Loaded& r_loaded)
{
    // Declared before the loader so that it is destroyed after it, and the stream outlives its
    // reader.
    OwnedStream stream = StreamOver(bytes);
    QVImageLoader* loader = nullptr;
    ASSERT_TRUE(QVImageLoaderCreateForStream(stream.get(), loader));
    OwnedLoader owned(loader);
    EXPECT_EQ(loader->GetFormatId(), kQVImageFormatJPEG);
    // The chain stops at the first step that fails, leaving later fields at their defaults. Frames
    // are null and the count 0 if decoding is never reached.
    r_loaded.ok = loader->GetGeometry(r_loaded.width, r_loaded.height)
        && loader->GetMetadata(r_loaded.metadata)
        && loader->TakeFrames(r_loaded.frames, r_loaded.count);
    if (!r_loaded.ok) QVErrorReset();
}

// Alpha must be exactly 255. Each colour is compared by itself, since one step in red would be
// 65536 in the whole word.
void ExpectNear(uint32_t pixel, uint32_t expected, int tolerance = 3)
{
    EXPECT_EQ(pixel >> 24, 255u);
    for (int shift : { 16, 8, 0 })
        EXPECT_NEAR(int((pixel >> shift) & 255), int((expected >> shift) & 255), tolerance)
            << std::hex << pixel << " against " << expected;
}

// An APP1 Exif block whose first directory holds the orientation.
std::vector<uint8_t> Exif(uint16_t orientation, bool little = true, uint32_t directory = 8)
{
    std::vector<uint8_t> data = { 'E', 'x', 'i', 'f', 0, 0 };
    // Both writers follow the byte order under test: 0x0112 is stored as 12 01 in little-endian
    // and 01 12 in big-endian.
    auto put16 = [&](uint32_t v) {
        if (little)
            data.insert(data.end(), { uint8_t(v), uint8_t(v >> 8) });
        else
            data.insert(data.end(), { uint8_t(v >> 8), uint8_t(v) });
    };
    auto put32 = [&](uint32_t v) {
        if (little) {
            put16(v & 0xFFFF);
            put16(v >> 16);
        } else {
            put16(v >> 16);
            put16(v & 0xFFFF);
        }
    };
    data.push_back(little ? 'I' : 'M');
    data.push_back(little ? 'I' : 'M');
    put16(42);
    // Counted from the byte-order letters, not from the start of the block. The 8 bytes of header
    // put the directory at 8, and the data is laid out the same way whatever offset is claimed, so
    // 200 points past the end.
    put32(directory);
    put16(2); // entries
    // An unrelated entry comes first, so a reader must step over 12 bytes to reach the
    // orientation.
    put16(0x010F); // make, ASCII
    put16(2);
    put32(4);
    put32(0);
    put16(274);
    put16(3);
    put32(1);
    // A 16-bit value sits in the first two bytes of the four-byte value field in either byte
    // order; the next two are padding.
    put16(orientation);
    put16(0);
    // No further directory follows.
    put32(0);
    return data;
}

// Records the profiles it is offered and makes no transform.
class ProfileScreen : public QVScreen {
public:
    void* CreateColorTransform(const void* color_space) override
    {
        const auto* space = static_cast<const QVImageColorSpace*>(color_space);
        if (space->kind == kQVImageColorSpaceEmbedded) {
            const auto* bytes = static_cast<const uint8_t*>(space->profile);
            // The bytes are copied, as they are looked at only after loading has finished.
            profiles.emplace_back(bytes, bytes + space->profile_size);
        }
        return nullptr;
    }
    std::vector<std::vector<uint8_t>> profiles;
};

// The marker layout for a split profile: a 12-byte name with its final zero, the part's number
// counted from 1, the number of parts, then the data.
std::vector<uint8_t> ProfilePart(uint8_t sequence, uint8_t count, const std::string& text)
{
    std::vector<uint8_t> data = { 'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0 };
    data.push_back(sequence);
    data.push_back(count);
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

} // namespace

TEST(QVJPEGImage, GreyAndColourFilesLoadAsOpaqueRgb)
{
    JpegFile grey;
    grey.space = JCS_GRAYSCALE;
    Loaded loaded;
    Load(WriteJpeg(grey, Flat(grey, { 0x60 })), loaded);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.width, 16u);
    ASSERT_EQ(loaded.count, 1u);
    EXPECT_EQ(loaded.frames[0].duration, 0u);
    for (uint32_t pixel : PixelsOf(loaded.frames[0].bitmap)) {
        EXPECT_EQ(pixel >> 24, 255u);
        // Grey must come out with three equal channels; the tolerance applies only to the level
        // itself.
        EXPECT_EQ(pixel & 255, (pixel >> 8) & 255);
        EXPECT_EQ(pixel & 255, (pixel >> 16) & 255);
        EXPECT_NEAR(int(pixel & 255), 0x60, 1);
    }
    EXPECT_FALSE(loaded.frames[0].bitmap->has_transparency);

    JpegFile rgb;
    Loaded colour;
    Load(WriteJpeg(rgb, Flat(rgb, { 200, 40, 90 })), colour);
    ASSERT_TRUE(colour.ok);
    ExpectNear(QVImageBitmapGetPixel(colour.frames[0].bitmap, 5, 5), 0xFFC8285Au);
}

TEST(QVJPEGImage, CmykIsInvertedOnlyUnderTheAdobeMarker)
{
    for (bool adobe : { true, false }) {
        SCOPED_TRACE(adobe);
        JpegFile file;
        file.space = JCS_CMYK;
        file.adobe = adobe;
        Loaded loaded;
        // With K = 220 the Adobe file gives red 200 x 220 / 255 = 172, or 0xAC. Taken as stored,
        // the same samples give 55 x 35 / 255 = 7. The two results are too far apart to be
        // confused within the tolerance.
        Load(WriteJpeg(file, Flat(file, { 200, 100, 50, 220 })), loaded);
        ASSERT_TRUE(loaded.ok);
        uint32_t pixel = QVImageBitmapGetPixel(loaded.frames[0].bitmap, 8, 8);
        // Adobe files store inverted CMYK: (255 - C') x (255 - K') / 255 is
        // C x K / 255. Others are taken as stored.
        ExpectNear(pixel, adobe ? 0xFFAC562Bu : 0xFF07151Cu);
    }
}

TEST(QVJPEGImage, ExifOrientationIsReadFromTheFirstDirectoryOnly)
{
    std::vector<uint8_t> short_entries = Exif(3);
    // Removes the 4-byte end of the directory and 2 bytes of padding. The orientation value itself
    // is still there, but its entry isn't whole, so the result must be 0.
    short_entries.resize(short_entries.size() - 6); // the last entry cut
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        uint32_t orientation;
    } cases[] = {
        { "little-endian", Exif(6), 6 },
        { "big-endian", Exif(8, false), 8 },
        { "directory beyond the end", Exif(6, true, 200), 0 },
        { "entries beyond the end", short_entries, 0 },
        { "not Exif", std::vector<uint8_t>(20, 'x'), 0 },
        { "short", std::vector<uint8_t>({ 'E', 'x', 'i', 'f', 0, 0, 'I', 'I' }), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVJPEGReadExifOrientation(c.data.data(), uint32_t(c.data.size())), c.orientation)
            << c.name;
    std::vector<uint8_t> bad_magic = Exif(6);
    // Six bytes of name and two order letters come first, so index 8 is the low byte of the 42
    // that marks the format.
    bad_magic[8] = 43;
    EXPECT_EQ(QVJPEGReadExifOrientation(bad_magic.data(), uint32_t(bad_magic.size())), 0u);
}

// Orientations 5 to 8 exchange the sides, so the 3 x 2 picture becomes 2 x 3 in the same bitmap
// object. 9 is outside the defined range and must leave the pixels alone.
TEST(QVJPEGImage, OrientationsMirrorFlipAndTranspose)
{
    // 3 x 2:  a b c
    //         d e f
    const std::vector<uint32_t> start = { 1, 2, 3, 4, 5, 6 };
    struct Case {
        uint32_t orientation;
        uint32_t width;
        std::vector<uint32_t> pixels;
    } cases[] = {
        { 1, 3, { 1, 2, 3, 4, 5, 6 } },
        { 2, 3, { 3, 2, 1, 6, 5, 4 } },
        { 3, 3, { 6, 5, 4, 3, 2, 1 } },
        { 4, 3, { 4, 5, 6, 1, 2, 3 } },
        { 5, 2, { 1, 4, 2, 5, 3, 6 } },
        { 6, 2, { 4, 1, 5, 2, 6, 3 } }, // a quarter turn clockwise
        { 7, 2, { 6, 3, 5, 2, 4, 1 } },
        { 8, 2, { 3, 6, 2, 5, 1, 4 } }, // a quarter turn counter-clockwise
        { 9, 3, { 1, 2, 3, 4, 5, 6 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        OwnedBitmap bitmap = MakeBitmap(3, 2, start);
        QVJPEGApplyOrientation(bitmap.get(), c.orientation);
        EXPECT_EQ(bitmap->width, c.width);
        // The row length must follow the new width with no padding: 8 bytes for two pixels after a
        // transpose, 12 otherwise.
        EXPECT_EQ(bitmap->stride, c.width * 4);
        EXPECT_EQ(PixelsOf(bitmap.get()), c.pixels);
    }
}

// Geometry and bitmap are checked separately, because the reported size must already be the turned
// one and must agree with the delivered frame.
TEST(QVJPEGImage, ACameraFileTurnedAQuarterReportsAndDeliversTheTurnedSize)
{
    // 4000 x 3000, the left half red and the right half blue, orientation 6.
    JpegFile file;
    file.width = 4000;
    file.height = 3000;
    file.quality = 50;
    file.app1 = { Exif(6) };
    std::vector<uint8_t> samples;
    // 36 million bytes, reserved at once to avoid repeated growth.
    samples.reserve(size_t(4000) * 3000 * 3);
    for (uint32_t y = 0; y < 3000; y++)
        for (uint32_t x = 0; x < 4000; x++)
            samples.insert(
                samples.end(), { uint8_t(x < 2000 ? 255 : 0), 0, uint8_t(x < 2000 ? 0 : 255) });
    Loaded loaded;
    Load(WriteJpeg(file, samples), loaded);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.width, 3000u);
    EXPECT_EQ(loaded.height, 4000u);
    const QVImageBitmap* bitmap = loaded.frames[0].bitmap;
    ASSERT_EQ(bitmap->width, 3000u);
    ASSERT_EQ(bitmap->height, 4000u);
    // Turned clockwise, the left half is on top.
    ExpectNear(QVImageBitmapGetPixel(bitmap, 1500, 1000), 0xFFFF0000u, 6);
    // Both probes lie 1000 rows from the colour boundary at row 2000, so its blur can't reach
    // them. The wider tolerance allows for quality 50.
    ExpectNear(QVImageBitmapGetPixel(bitmap, 1500, 3000), 0xFF0000FFu, 6);
}

// Unit 1 is dots per inch and is taken as it is. Unit 2 is dots per centimetre: 28 x 2.54 = 71.12,
// reported as the whole number 71. Unit 0 states no physical size, so the density flag must stay
// off.
TEST(QVJPEGImage, DensityComesFromTheJfifHeader)
{
    struct Case {
        uint8_t unit;
        uint16_t density;
        bool has_density;
        double expected;
    } cases[] = { { 0, 1, false, 0 }, { 1, 300, true, 300 }, { 2, 28, true, 71 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        JpegFile file;
        file.density_unit = c.unit;
        file.density = c.density;
        Loaded loaded;
        Load(WriteJpeg(file, Flat(file, { 1, 2, 3 })), loaded);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ((loaded.metadata.flags & kQVImageMetadataDensity) != 0, c.has_density);
        if (c.has_density) {
            EXPECT_EQ(loaded.metadata.density, c.expected);
        }
    }
}

// The parts are joined by number, not by file order. Repeating part 1 of 2 gives the right number
// of markers but no part 2, so counting markers alone isn't enough. In each bad case the picture
// must still load, just with no embedded profile offered to the screen.
TEST(QVJPEGImage, AProfileIsAssembledOnlyFromEveryPart)
{
    ProfileScreen screen;
    auto* saved = g_screen;
    g_screen = &screen;
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> parts;
        std::string profile; // empty for none
    } cases[] = {
        { "three parts out of order",
            { ProfilePart(2, 3, "BB"), ProfilePart(1, 3, "AAA"), ProfilePart(3, 3, "C") },
            "AAABBC" },
        { "one part missing", { ProfilePart(1, 3, "AAA"), ProfilePart(3, 3, "C") }, "" },
        { "a part twice", { ProfilePart(1, 2, "A"), ProfilePart(1, 2, "A") }, "" },
        { "counts disagree", { ProfilePart(1, 2, "A"), ProfilePart(2, 3, "B") }, "" },
        { "sequence 0", { ProfilePart(0, 1, "A") }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is shared by all cases, so profiles from the previous one are dropped first.
        screen.profiles.clear();
        JpegFile file;
        file.app2 = c.parts;
        Loaded loaded;
        Load(WriteJpeg(file, Flat(file, { 9, 9, 9 })), loaded);
        ASSERT_TRUE(loaded.ok);
        if (c.profile.empty()) {
            EXPECT_TRUE(screen.profiles.empty());
        } else {
            ASSERT_EQ(screen.profiles.size(), 1u);
            EXPECT_EQ(std::string(screen.profiles[0].begin(), screen.profiles[0].end()), c.profile);
        }
    }
    g_screen = saved;
}

TEST(QVJPEGImage, ACutFileFailsAndTheSizeReaderStopsAtTheEnd)
{
    JpegFile file;
    file.width = 64;
    file.height = 64;
    std::vector<uint8_t> samples;
    for (uint32_t n = 0; n < 64 * 64 * 3; n++)
        samples.push_back(uint8_t(n * 37));
    // The varied samples give a large body of coded data, so half the file holds the headers and
    // only part of the picture.
    std::vector<uint8_t> whole = WriteJpeg(file, samples);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() / 2);
    Loaded loaded;
    Load(cut, loaded);
    EXPECT_FALSE(loaded.ok);

    uint16_t width = 0, height = 0;
    ASSERT_TRUE(QVJPEGGetSizeFromMemory(whole.data(), uint32_t(whole.size()), width, height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    // libjpeg writes the start marker, the 18-byte JFIF header and two 69-byte quantization tables
    // before the frame header with the size. 100 bytes end inside the second table, so the reader
    // must stop there. Two bytes hold just the start marker.
    EXPECT_FALSE(QVJPEGGetSizeFromMemory(whole.data(), 100, width, height));
    EXPECT_FALSE(QVJPEGGetSizeFromMemory(whole.data(), 2, width, height));
}

namespace {

struct Decoded {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t density_unit = 0;
    uint16_t density = 0;
    std::vector<uint8_t> samples;
};

// libjpeg reads straight from the given bytes, so they must stay alive until decoding ends. The
// header is read first because it resets the output colour space; the choice of RGB must come
// between that and the start of decompression.
Decoded ReadBack(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is known only once decompression has started, and it is copied before the
    // structure is destroyed.
    Decoded decoded { info.output_width, info.output_height, info.density_unit, info.X_density,
        {} };
    std::vector<uint8_t> row(size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = { row.data() };
        jpeg_read_scanlines(&info, rows, 1);
        decoded.samples.insert(decoded.samples.end(), row.begin(), row.end());
    }
    // Allowed only after every row has been read, which the loop above ensures.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

} // namespace

TEST(QVJPEGImage, ExportWritesTheColoursAsOpaqueWithTheDensityTruncated)
{
    // With alpha 0, blending on any background would hide the colour. Getting C0 A0 60 back shows
    // that export drops alpha and doesn't blend.
    std::vector<uint32_t> pixels(16 * 8, 0x00C0A060u); // fully transparent
    OwnedBitmap bitmap = MakeBitmap(16, 8, pixels);
    QVImageMetadata options { kQVImageMetadataDensity, 72.9 };
    QVByteStream* stream = QVByteStreamCreateMemory();
    uint32_t written = 0;
    ASSERT_TRUE(QVImageExportJPEG(bitmap.get(), &options, stream, written));
    std::vector<uint8_t> bytes = TakeBytes(stream);
    EXPECT_EQ(written, bytes.size());
    Decoded decoded = ReadBack(bytes);
    EXPECT_EQ(decoded.width, 16u);
    EXPECT_EQ(decoded.height, 8u);
    EXPECT_EQ(decoded.density_unit, 1);
    // 72.9 becomes 72, where rounding would give 73.
    EXPECT_EQ(decoded.density, 72);
    EXPECT_NEAR(decoded.samples[0], 0xC0, 2);
    EXPECT_NEAR(decoded.samples[1], 0xA0, 2);
    EXPECT_NEAR(decoded.samples[2], 0x60, 2);

    // Lower quality makes a smaller file.
    std::vector<uint32_t> noise;
    // The product wraps at 32 bits and scatters neighbouring values, giving the same noise on
    // every run. Such detail leaves much to discard at low quality, so the sizes differ clearly.
    for (uint32_t n = 0; n < 64 * 64; n++)
        noise.push_back(0xFF000000u | (n * 2654435761u & 0xFFFFFF));
    OwnedBitmap noisy = MakeBitmap(64, 64, noise);
    uint32_t sizes[2] = {};
    uint32_t qualities[2] = { 100, 20 };
    uint32_t saved = g_properties.jpeg_quality;
    for (int n = 0; n < 2; n++) {
        // The export call has no quality argument, so the setting goes through the global
        // properties before each call.
        g_properties.jpeg_quality = qualities[n];
        QVByteStream* out = QVByteStreamCreateMemory();
        ASSERT_TRUE(QVImageExportJPEG(noisy.get(), nullptr, out, sizes[n]));
        QVByteStreamClose(&out);
    }
    g_properties.jpeg_quality = saved;
    EXPECT_LT(sizes[1], sizes[0]);
}
