// Tests of netpbm files: the six forms as byte tables, comments, limits and
// damage; the token reader's buffer; and the PPM and PBM mask writers, whose
// files netpbm's own converter reads back.

#include "ImagingTestSupport.h"

#include "QVImageLoader.h"
#include "QVNetPBMImage.h"

#include "QVError.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds small netpbm files in memory, decodes them and compares the pixels with literal words;
// the writers are tested in the opposite direction. Load takes the usual path: it makes a loader
// from the stream, asks for the size, then takes the frames into a Loaded, which owns them from
// then on. A failed decode is followed by QVErrorReset, so that no error state reaches the next
// case. Exported collects what a writer puts out, and the bytes are compared, loaded again and,
// where the tool is installed, passed through PlainForm.
std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Owns the frames after a successful load. Pass it by reference: a copy would destroy the same
// frames a second time.
struct Loaded {
    bool ok = false;
    uint32_t width = 0;
    uint32_t height = 0;
    QVImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    ~Loaded() { QVImageBitmapFramesDestroy(frames, count); }
    // Reads the first frame unchecked, so call it only once ok has been asserted.
    std::vector<uint32_t> Pixels() const { return PixelsOf(frames[0].bitmap); }
};

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this function; ok is
// then still false and stops the caller.
void Load(const std::vector<uint8_t>& bytes, Loaded& r_loaded)
{
    // Declared before the loader's owner, so that it is destroyed after the loader that reads from
    // it.
    OwnedStream stream = StreamOver(bytes);
    QVImageLoader* loader = nullptr;
    ASSERT_TRUE(QVImageLoaderCreateForStream(stream.get(), loader));
    OwnedLoader owned(loader);
    EXPECT_EQ(loader->GetFormatId(), kQVImageFormatNetPBM);
    // The frames are asked for only when the size could be read.
    r_loaded.ok = loader->GetGeometry(r_loaded.width, r_loaded.height)
        && loader->TakeFrames(r_loaded.frames, r_loaded.count);
    if (!r_loaded.ok) QVErrorReset();
}

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

} // namespace

TEST(QVNetPBMImage, EveryFormDecodes)
{
    // Raw samples are appended as bytes, since a zero in a string literal would end the text
    // there.
    std::vector<uint8_t> p5 = Text("P5 3 2 255\n");
    p5.insert(p5.end(), { 0, 0x40, 0x80, 0xC0, 0xFF, 0x10 });
    // Ten pixels take two bytes, high bit first, and 1 is black: 0xA5 is 10100101, and the top two
    // bits of 0x40 give white, black.
    std::vector<uint8_t> p4 = Text("P4\n10 1\n");
    p4.insert(p4.end(), { 0xA5, 0x40 });
    std::vector<uint8_t> p6 = Text("P6\n1 1\n65535\n");
    p6.insert(p6.end(), { 0x80, 0x00, 0xFF, 0xFF, 0x00, 0xFF });
    // One space ends the header; the sample 1 follows it directly.
    std::vector<uint8_t> p6_byte = Text("P6 2 1 255 ");
    p6_byte.insert(p6_byte.end(), { 1, 2, 3, 4, 5, 6 });
    // Samples are scaled to 0..255 and the fraction is dropped: 500 of 1000 gives 127.5, so 0x7F,
    // and 5 of 15 gives 85, so 0x55.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        uint32_t width;
        std::vector<uint32_t> pixels;
    } cases[] = {
        { "P5", p5, 3, { kBlack, 0xFF404040u, 0xFF808080u, 0xFFC0C0C0u, kWhite, 0xFF101010u } },
        { "P1 with spaces", Text("P1\n4 1\n0 1 1 0\n"), 4, { kWhite, kBlack, kBlack, kWhite } },
        { "P1 comment between width and height", Text("P1\n4 # the width\n1\n0 1 1 0"), 4,
            { kWhite, kBlack, kBlack, kWhite } },
        { "P1 comment inside a token", Text("P1\n4#a\n 1\n1 1 1 1"), 4,
            { kBlack, kBlack, kBlack, kBlack } },
        { "P2 with maximum 1 inverts", Text("P2 2 1 1\n0 1"), 2, { kWhite, kBlack } },
        { "P2 with maximum 1000", Text("P2 2 1 1000\n500 1000"), 2, { 0xFF7F7F7Fu, kWhite } },
        { "P3", Text("P3 1 1 15\n15 0 5\n"), 1, { 0xFFFF0055u } },
        { "P4", p4, 10,
            { kBlack, kWhite, kBlack, kWhite, kWhite, kBlack, kWhite, kBlack, kWhite, kBlack } },
        // 0x8000 x 255 / 65535 = 127; 0x00FF x 255 / 65535 = 0.
        { "P6 16-bit", p6, 1, { 0xFF7FFF00u } },
        { "P6", p6_byte, 2, { 0xFF010203u, 0xFF040506u } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        Load(c.file, loaded);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.width, c.width);
        EXPECT_EQ(loaded.Pixels(), c.pixels);
    }
}

TEST(QVNetPBMImage, MalformedFilesFail)
{
    // 3 x 2 pixels need six samples; five are given.
    std::vector<uint8_t> cut = Text("P5 3 2 255\n");
    cut.insert(cut.end(), { 1, 2, 3, 4, 5 });
    // The maximum may be 1 to 65535, so the values on both sides of that range are here. The huge
    // size multiplies to 4 x 10^18 pixels, which does not fit in 32 bits.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        { "P1 without spaces", Text("P1\n4 1\n0110\n") },
        { "magic P7", Text("P7 1 1 1 0") },
        { "magic too long", Text("P12 1 1 1 0") },
        { "width not a number", Text("P2 1x 1 1 0") },
        { "zero height", Text("P2 1 0 255 0") },
        { "negative width", Text("P2 -1 1 255 0") },
        { "maximum 0", Text("P2 1 1 0 0") },
        { "maximum 65536", Text("P2 1 1 65536 0") },
        { "sample above the maximum", Text("P2 2 1 10 5 11") },
        { "missing sample", Text("P3 1 1 255 1 2") },
        { "raw data cut", cut },
        { "token longer than the buffer", Text("P2 " + std::string(300, '1') + " 1 1 0") },
        { "huge size", Text("P5 2000000000 2000000000 255\n") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        OwnedStream stream = StreamOver(c.file);
        QVImageLoader* loader = nullptr;
        // A refusal may come at either stage: no loader at all, or a loader whose GetFrames fails.
        if (!QVImageLoaderCreateForStream(stream.get(), loader)) continue; // not even sniffed
        OwnedLoader owned(loader);
        QVImageBitmapFrame* frames = nullptr;
        uint32_t count = 0;
        EXPECT_FALSE(loader->GetFrames(frames, count));
        QVErrorReset();
    }
}

TEST(QVNetPBMImage, TheReaderRefillsItsBufferAcrossLongData)
{
    // 200 samples of "255 " cross the 256-byte buffer many times, with a
    // comment longer than the buffer among them.
    std::string text = "P2 200 1 255\n";
    // The samples make 100 x 4 + 100 x 2 = 600 characters and the comment 403 more, about four
    // buffers in all. The comment's newline lets the samples go on at n = 101.
    for (int n = 0; n < 200; n++) {
        text += n % 2 == 0 ? "255 " : "0 ";
        if (n == 100) text += "# " + std::string(400, 'c') + "\n";
    }
    Loaded loaded;
    Load(Text(text), loaded);
    ASSERT_TRUE(loaded.ok);
    std::vector<uint32_t> pixels = loaded.Pixels();
    for (uint32_t x = 0; x < 200; x++)
        ASSERT_EQ(pixels[x], x % 2 == 0 ? kWhite : kBlack) << x;

    // The decoder of mask files gives the bitmap itself.
    std::vector<uint8_t> mask = Text("P1 2 1 1 0");
    OwnedStream stream = StreamOver(mask);
    QVImageBitmap* bitmap = nullptr;
    ASSERT_TRUE(QVImageDecodeNetPBM(stream.get(), bitmap));
    OwnedBitmap owned(bitmap);
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<uint32_t> { kBlack, kWhite }));
}

namespace {

// Takes the writer as a function pointer so that both exports share the check of the reported byte
// count. The checks are EXPECT, because ASSERT cannot be used where a value is returned.
std::vector<uint8_t> Exported(
    bool (*write)(const QVImageBitmap*, QVByteStream*, uint32_t&), const QVImageBitmap* bitmap)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    uint32_t written = 0;
    EXPECT_TRUE(write(bitmap, stream, written));
    std::vector<uint8_t> bytes = TakeBytes(stream);
    EXPECT_EQ(written, bytes.size());
    return bytes;
}

// netpbm's converter's plain (ASCII) form of the file, or empty without it.
std::string PlainForm(const std::vector<uint8_t>& bytes)
{
    const char* tool = "/usr/bin/pamtopnm";
    if (access(tool, X_OK) != 0) return {};
    // An array and not a pointer to a literal, because mkstemp writes the final name into it.
    char path[] = "/tmp/qv-netpbm-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    std::string command = std::string(tool) + " -plain " + path;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    size_t n;
    while (pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // pclose waits for the converter to end, so the file is removed only after it has been read.
    if (pipe != nullptr) pclose(pipe);
    unlink(path);
    return out;
}

} // namespace

TEST(QVNetPBMImage, PpmAndMaskExportsReadBack)
{
    // Half-clear red and fully clear blue. PPM has no alpha, so both colours are written in full
    // and come back opaque; only the mask tells the pixels apart.
    OwnedBitmap bitmap = MakeBitmap(2, 1, { 0x80FF0000u, 0x000000FFu });
    std::vector<uint8_t> ppm = Exported(QVImageExportPPM, bitmap.get());
    std::vector<uint8_t> expected = Text("P6\n2 1\n255\n");
    expected.insert(expected.end(), { 0xFF, 0, 0, 0, 0, 0xFF });
    EXPECT_EQ(ppm, expected);
    Loaded loaded;
    Load(ppm, loaded);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.Pixels(), (std::vector<uint32_t> { 0xFFFF0000u, 0xFF0000FFu }));

    // Only the pixel with alpha above 0 is set (black in the PBM sense).
    std::vector<uint8_t> mask = Exported(QVImageExportPBMMask, bitmap.get());
    std::vector<uint8_t> expected_mask = Text("P4\n2 1\n");
    // Two pixels, 1 and 0, from the high bit down, with the rest of the byte zero.
    expected_mask.push_back(0x80);
    EXPECT_EQ(mask, expected_mask);

    std::string plain = PlainForm(ppm);
    // Skipping comes last, so the byte comparisons above have run even without the tool.
    if (plain.empty()) GTEST_SKIP() << "no netpbm converter";
    EXPECT_EQ(plain, "P3\n2 1\n255\n255 0 0 0 0 255 \n");
    EXPECT_EQ(PlainForm(mask), "P1\n2 1\n10\n");
}
