// Tests of BMP files, made here as byte tables: every header size and bit
// count, bit fields, run lengths with deltas, the data offset; and of the
// BMP, raw pixel and packed index exports.

#include "ImagingTestSupport.h"

#include "QVBMPImage.h"
#include "QVImageLoader.h"

#include "QVError.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

// Headers are written with designated initializers naming only the fields
// a case changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Collects bytes in file order. Each method returns the object itself, so that fields can be
// chained in the order they are stored.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& U8(std::initializer_list<uint32_t> values)
    {
        for (uint32_t v : values)
            data.push_back(uint8_t(v));
        return *this;
    }
    // Little-endian, low byte first: 66 is stored as 0x42, 0x00. The high part needs no mask
    // because U8 keeps only the low 8 bits of a value.
    Bytes& U16(uint32_t v) { return U8({ v & 255, v >> 8 }); }
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& Append(const std::vector<uint8_t>& more)
    {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
};

// The defaults describe a valid uncompressed 2 x 2 image of 24 bits, so a case that changes one
// field tests that field alone.
struct Info {
    uint32_t size = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint32_t planes = 1;
    uint32_t bits = 24;
    uint32_t compression = 0;
    uint32_t colors_used = 0;
    std::vector<uint32_t> masks; // written inside headers of 52 and more
};

// An information header of the size asked for.
Bytes InfoHeader(const Info& info)
{
    Bytes b;
    b.U32(info.size);
    // The 12-byte header has 16-bit sizes and ends after the bit count: 4 + 4 x 2 bytes. It has no
    // compression and no colour count, so those fields of info are not written.
    if (info.size == 12) {
        b.U16(uint32_t(info.width)).U16(uint32_t(info.height)).U16(info.planes).U16(info.bits);
        return b;
    }
    b.U32(uint32_t(info.width)).U32(uint32_t(info.height)).U16(info.planes).U16(info.bits);
    b.U32(info.compression).U32(0).U32(2835).U32(2835).U32(info.colors_used).U32(0);
    // Fills the header from byte 40 up to its stated size with the masks, then with zeros. For a
    // size of 56 that is four words, red, green, blue and alpha; for 40 the loop does not run.
    for (uint32_t at = 40; at < info.size; at += 4)
        b.U32((at - 40) / 4 < info.masks.size() ? info.masks[(at - 40) / 4] : 0);
    return b;
}

// A file: the file header, the information header, the table, the data.
std::vector<uint8_t> File(const Info& info, const std::vector<uint8_t>& table,
    const std::vector<uint8_t>& data, uint32_t hot_x = 0, uint32_t hot_y = 0, uint32_t gap = 0)
{
    Bytes header = InfoHeader(info);
    // The data offset counts the 14 bytes of the file header, the information header, the table
    // and the gap. A plain 24-bit file gives 54, and a gap of 12 makes it 66.
    uint32_t offset = 14 + uint32_t(header.data.size() + table.size()) + gap;
    Bytes b;
    b.U8({ 'B', 'M' }).U32(offset + uint32_t(data.size())).U16(hot_x).U16(hot_y).U32(offset);
    // The gap is filled with 0xEE so that a reader that ignored the offset would produce visibly
    // wrong pixels.
    b.Append(header.data).Append(table).Append(std::vector<uint8_t>(gap, 0xEE)).Append(data);
    return b.data;
}

// Owns the frames taken from a loader and destroys them at the end of the scope. After a failed
// load there may be no frames, so Pixels may be called only once ok is known to be true.
struct Loaded {
    bool ok = false;
    int32_t hot_x = 0;
    int32_t hot_y = 0;
    QVImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    ~Loaded() { QVImageBitmapFramesDestroy(frames, count); }
    std::vector<uint32_t> Pixels() const { return PixelsOf(frames[0].bitmap); }
};

// The result goes through a reference because ASSERT_TRUE needs a function that returns void. The
// loader is declared after the stream and so is destroyed before it; the frames belong to r_loaded
// and outlast both.
void Load(const std::vector<uint8_t>& bytes, Loaded& r_loaded)
{
    OwnedStream stream = StreamOver(bytes);
    QVImageLoader* loader = nullptr;
    ASSERT_TRUE(QVImageLoaderCreateForStream(stream.get(), loader));
    OwnedLoader owned(loader);
    EXPECT_EQ(loader->GetFormatId(), kQVImageFormatBMP);
    // A failure in either step leaves ok false, and the frames are not asked for when the hot spot
    // cannot be read.
    r_loaded.ok = loader->GetHotSpot(r_loaded.hot_x, r_loaded.hot_y)
        && loader->TakeFrames(r_loaded.frames, r_loaded.count);
    // A failure is an expected result in some cases, so its error is cleared before it can reach
    // the next one.
    if (!r_loaded.ok) QVErrorReset();
}

// Entries are four bytes in the order blue, green, red, zero, so indices 0 to 3 stand for the
// colours named at the end.
const std::vector<uint8_t> kTable = { 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF,
    0 }; // red, blue, green, white
// As numbers these are alpha, red, green, blue from the top byte down, the reverse of the byte
// order in the file.
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u,
                   kWhite = 0xFFFFFFFFu;

} // namespace

TEST(QVBMPImage, EveryHeaderSizeAndBitCountDecodes)
{
    // Expected pixels are listed from the top row down. In the 24-bit case the first 8 bytes, red
    // and blue plus 2 of padding, are the bottom row and so come last; a negative height turns
    // that round. Indices are read from the high bits down: 0xA0 starts with 1, 0, 1 and 0x13
    // holds 1 and 3. Index 200 in a table of two gives a transparent 0. Masks for a 40-byte header
    // are passed as the table, since they follow the header.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint32_t> pixels;
    } cases[] = {
        // Rows bottom-up, each padded to 4 bytes.
        { "24-bit",
            File({}, {}, { 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0 }),
            { kGreen, kWhite, kRed, kBlue } },
        { "top-down",
            File({ .height = -2 }, {},
                { 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0 }),
            { kRed, kBlue, kGreen, kWhite } },
        { "32-bit, fourth bytes ignored",
            File({ .width = 1, .height = 1, .bits = 32 }, {}, { 1, 2, 3, 0x55 }), { 0xFF030201u } },
        { "16-bit is 5-5-5", File({ .height = 1, .bits = 16 }, {}, { 0xFF, 0x7F, 0x1F, 0 }),
            { kWhite, kBlue } },
        { "1-bit",
            File({ .width = 3, .height = 1, .bits = 1 }, { 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0 },
                { 0xA0, 0, 0, 0 }),
            { kWhite, 0xFF000000u, kWhite } },
        { "4-bit", File({ .height = 1, .bits = 4, .colors_used = 4 }, kTable, { 0x13, 0, 0, 0 }),
            { kBlue, kWhite } },
        { "8-bit, index beyond the colours used",
            File({ .height = 1, .bits = 8, .colors_used = 2 },
                std::vector<uint8_t>(kTable.begin(), kTable.begin() + 8), { 1, 200, 0, 0 }),
            { kBlue, 0 } },
        { "core header, 3-byte entries",
            File({ .size = 12, .height = 1, .bits = 8 },
                [] {
                    // The short header cannot state a colour count, so the table is full: 256
                    // entries of 3 bytes are 768. Byte 3 is the blue byte of entry 1.
                    std::vector<uint8_t> t(768, 0);
                    t[3] = 0xFF;
                    return t;
                }(),
                { 0, 1, 0, 0 }),
            { 0xFF000000u, kBlue } },
        { "bit fields in a 40-byte header",
            File({ .width = 1, .height = 1, .bits = 32, .compression = 3 },
                { 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0 }, { 0x11, 0x22, 0x33, 0x44 }),
            { 0xFF332211u } },
        { "bit fields with alpha (56)",
            File({ .size = 56,
                     .width = 1,
                     .height = 1,
                     .bits = 32,
                     .compression = 3,
                     .masks = { 0xFF0000, 0xFF00, 0xFF, 0xFF000000u } },
                {}, { 0x33, 0x22, 0x11, 0x80 }),
            { 0x80112233u } },
        { "version 5 header skipped past",
            File({ .size = 124, .width = 1, .height = 1 }, {}, { 3, 2, 1, 0 }), { 0xFF010203u } },
        { "data after a gap at its offset",
            File({ .width = 1, .height = 1 }, {}, { 3, 2, 1, 0 }, 0, 0, 12), { 0xFF010203u } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        Load(c.file, loaded);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.Pixels(), c.pixels);
    }
    // Index 9 is the bit field case with alpha, so a case inserted before it shifts this number.
    // Its fourth mask is what makes the top byte 0x80 count as alpha.
    Loaded alpha;
    Load(cases[9].file, alpha);
    EXPECT_TRUE(alpha.frames[0].bitmap->has_alpha);
}

TEST(QVBMPImage, RunLengthsWithDeltasAndAbsoluteRuns)
{
    // 4 x 3, bottom-up: row 0 (the bottom) a run of one red and an
    // absolute run of blue, green, white (padded to an even count); the end
    // of the line; then a delta of (1, 1) to x 1 of row 2 (the top) where
    // one white pixel goes. The rest stays transparent.
    std::vector<uint8_t> rle8 = { 1, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 1, 3, 0, 1 };
    Loaded loaded;
    Load(File({ .width = 4, .height = 3, .bits = 8, .compression = 1, .colors_used = 4 }, kTable,
             rle8),
        loaded);
    ASSERT_TRUE(loaded.ok);
    // Listed from the top: row 2 with its one white pixel, the empty row 1, then the bottom row
    // that came first in the data.
    EXPECT_EQ(loaded.Pixels(),
        (std::vector<uint32_t> { 0, kWhite, 0, 0, 0, 0, 0, 0, kRed, kBlue, kGreen, kWhite }));
    EXPECT_TRUE(loaded.frames[0].bitmap->has_transparency);

    // RLE4: a run of 3 alternating nibbles, then an absolute run of 3.
    std::vector<uint8_t> rle4 = { 3, 0x12, 0, 0, 0, 3, 0x30, 0x10, 0, 1 };
    Loaded four;
    Load(File({ .width = 3, .height = 2, .bits = 4, .compression = 2, .colors_used = 4 }, kTable,
             rle4),
        four);
    ASSERT_TRUE(four.ok);
    // The run 0x12 of length 3 repeats its nibbles as 1, 2, 1: blue, green, blue in the bottom
    // row. The absolute run takes 3, 0, 1 from 0x30, 0x10: white, red, blue above it. Its two
    // bytes are already an even count, so no padding follows.
    EXPECT_EQ(four.Pixels(), (std::vector<uint32_t> { kWhite, kRed, kBlue, kBlue, kGreen, kBlue }));

    // Without the end-of-bitmap code the file is cut.
    Loaded cut;
    Load(File({ .width = 4, .height = 3, .bits = 8, .compression = 1, .colors_used = 4 }, kTable,
             { 2, 0, 0, 0 }),
        cut);
    EXPECT_FALSE(cut.ok);
}

TEST(QVBMPImage, HotSpotAndDamage)
{
    Loaded hot;
    // The hot spot is stored in the two 16-bit fields at bytes 6 and 8 of the file header, between
    // the file size and the data offset.
    Load(File({ .width = 1, .height = 1 }, {}, { 0, 0, 0, 0 }, 5, 7), hot);
    ASSERT_TRUE(hot.ok);
    EXPECT_EQ(hot.hot_x, 5);
    EXPECT_EQ(hot.hot_y, 7);

    // Two rows of 6 bytes padded to 8 need exactly these 16 bytes, so the "rows cut" case fails by
    // dropping a single one.
    std::vector<uint8_t> good = File({}, {}, std::vector<uint8_t>(16, 0));
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        { "header size 64", File({ .size = 64 }, {}, std::vector<uint8_t>(16, 0)) },
        { "planes 2", File({ .planes = 2 }, {}, std::vector<uint8_t>(16, 0)) },
        { "compression 4", File({ .compression = 4 }, {}, std::vector<uint8_t>(16, 0)) },
        { "bit count 20", File({ .bits = 20 }, {}, std::vector<uint8_t>(16, 0)) },
        { "rows cut", std::vector<uint8_t>(good.begin(), good.end() - 1) },
        { "huge rows", File({ .width = 0x7FFFFFFF, .height = 0x7FFFFFFF }, {}, {}) },
        { "zero width", File({ .width = 0 }, {}, {}) },
        { "table cut", File({ .bits = 8, .colors_used = 1000 }, kTable, {}) },
    };
    // Each file must be refused, whether the header names something unsupported or the sizes do
    // not fit the data. The table case, for instance, claims 1000 entries and supplies four.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        Load(c.file, loaded);
        EXPECT_FALSE(loaded.ok);
    }

    // The bare form starts with the information header.
    Bytes dib = InfoHeader({ .width = 1, .height = 1 });
    // One pixel as blue, green, red and a byte of row padding. With no file header there is no
    // data offset, and the pixels follow the 40-byte header directly.
    dib.U8({ 9, 8, 7, 0 });
    OwnedStream stream = StreamOver(dib.data);
    QVImageBitmap* bitmap = nullptr;
    ASSERT_TRUE(QVImageDecodeDIB(stream.get(), bitmap));
    OwnedBitmap owned(bitmap);
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<uint32_t> { 0xFF070809u }));
}

namespace {

// Takes the exporter as a function pointer so that the BMP and the packed index export share the
// same check: the count reported must equal the bytes in the stream. TakeBytes closes the stream.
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

} // namespace

TEST(QVBMPImage, ExportPicksTheBitCountAndReadsBack)
{
    // The colours first appear as red, green, blue, and the table is expected in that order, as
    // indices 0, 1 and 2.
    OwnedBitmap three = MakeBitmap(3, 2, { kRed, kGreen, kBlue, kBlue, kGreen, kRed });
    std::vector<uint8_t> bytes = Exported(QVImageExportBMP, three.get());
    // 54 bytes of headers and three entries of 4 make 66. A row of three 4-bit indices takes 2
    // bytes and is padded to 4.
    ASSERT_EQ(bytes.size(), 66u + 2 * 4);
    EXPECT_EQ(bytes[28], 4); // bit count
    EXPECT_EQ(bytes[10], 66); // data offset: 54 + 3 entries
    EXPECT_EQ(bytes[46], 3); // colours used
    EXPECT_EQ(bytes[54 + 2], 0xFF); // the first entry is red: blue, green, red, 0
    // The bottom row first: blue, green, red as indices 2, 1, 0.
    EXPECT_EQ(bytes[66], 0x21);
    EXPECT_EQ(bytes[67], 0x00);
    Loaded back;
    Load(bytes, back);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.Pixels(), PixelsOf(three.get()));

    // The multiplier is odd, so the low 24 bits differ for each of the 357 pixels. That is more
    // than the 256 colours a table can hold, and the export has to use 24 bits.
    std::vector<uint32_t> photo;
    for (uint32_t n = 0; n < 21 * 17; n++)
        photo.push_back(0xFF000000u | (n * 2654435761u & 0xFFFFFF));
    OwnedBitmap many = MakeBitmap(21, 17, photo);
    std::vector<uint8_t> wide = Exported(QVImageExportBMP, many.get());
    EXPECT_EQ(wide[28], 24);
    EXPECT_EQ(wide.size(), 54u + 64 * 17); // 63 bytes a row padded to 64
    Loaded again;
    Load(wide, again);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.Pixels(), photo);
}

TEST(QVBMPImage, RawExportsAndPackedIndices)
{
    // Alpha 0x80 and red 0xFF tell the channel orders apart: formats 18 and 19 put alpha first, 20
    // and 21 put it last, and red moves within each pair. Red stays 0xFF, so the values are not
    // premultiplied.
    OwnedBitmap pixel = MakeBitmap(1, 1, { 0x80FF0000u });
    struct Case {
        uint32_t format;
        std::vector<uint8_t> bytes;
    } cases[] = { { 18, { 0x80, 0xFF, 0, 0 } }, { 19, { 0x80, 0, 0, 0xFF } },
        { 20, { 0xFF, 0, 0, 0x80 } }, { 21, { 0, 0, 0xFF, 0x80 } } };
    for (const Case& c : cases) {
        QVByteStream* stream = QVByteStreamCreateMemory();
        uint32_t written = 0;
        ASSERT_TRUE(QVImageExportRawPixels(pixel.get(), stream, c.format, written));
        EXPECT_EQ(TakeBytes(stream), c.bytes) << c.format;
        EXPECT_EQ(written, 4u);
    }

    // Three colours pack at two bits, rows unpadded.
    OwnedBitmap three
        = MakeBitmap(5, 2, { kRed, kGreen, kBlue, kRed, kGreen, kBlue, kBlue, kBlue, kBlue, kRed });
    // The first row is 0, 1, 2, 0, 1, in bits 00 01 10 00 and 01, which gives 0x18 and 0x40. The
    // second row starts on a new byte: four blues make 0xAA and the last red 0x00.
    EXPECT_EQ(Exported(QVImageExportPackedIndices, three.get()),
        (std::vector<uint8_t> { 0x18, 0x40, 0xAA, 0x00 }));
    std::vector<uint32_t> photo;
    for (uint32_t n = 0; n < 300; n++)
        photo.push_back(0xFF000000u | n);
    OwnedBitmap many = MakeBitmap(300, 1, photo);
    QVByteStream* stream = QVByteStreamCreateMemory();
    uint32_t written = 0;
    // 300 distinct colours do not fit 8-bit indices, so the export answers false. The test then
    // closes the stream itself, as no TakeBytes does it here.
    EXPECT_FALSE(QVImageExportPackedIndices(many.get(), stream, written));
    QVByteStreamClose(&stream);
}

TEST(QVBMPImage, UnpackBitsExpandsInPlaceFromTheEnd)
{
    // Source and destination are the same buffer, and one byte grows to four. Writing from the
    // front would overwrite packed values not yet read.
    uint8_t row[8] = { 0xB4 }; // 10 11 01 00
    QVImageUnpackBits(row, row, 4, 2, true);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 4), (std::vector<uint8_t> { 2, 3, 1, 0 }));
    uint8_t low[8] = { 0xB4 };
    // With the last argument false the lowest bits come first, so the same byte gives its four
    // values in reverse.
    QVImageUnpackBits(low, low, 4, 2, false);
    EXPECT_EQ(std::vector<uint8_t>(low, low + 4), (std::vector<uint8_t> { 0, 1, 3, 2 }));
    uint8_t bits[8] = { 0xA5 };
    QVImageUnpackBits(bits, bits, 8, 1, true);
    EXPECT_EQ(
        std::vector<uint8_t>(bits, bits + 8), (std::vector<uint8_t> { 1, 0, 1, 0, 0, 1, 0, 1 }));
    // An odd count ends inside a byte: the low nibble of 0x34 is left out. The 3 must be read from
    // the second byte before the value 2 is written over it.
    uint8_t nibbles[4] = { 0x12, 0x34 };
    QVImageUnpackBits(nibbles, nibbles, 3, 4, true);
    EXPECT_EQ(std::vector<uint8_t>(nibbles, nibbles + 3), (std::vector<uint8_t> { 1, 2, 3 }));
}
