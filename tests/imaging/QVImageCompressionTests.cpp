// Tests of the stored image compression: the run-length packets, the
// encoding chosen by colour count, round trips, and records that must not
// decode.

#include "ImagingTestSupport.h"

#include "QVImageCompression.h"

#include "QVError.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks compression from both ends: the packet coders against known streams, and whole records
// made from a bitmap and decompressed again. The encode helpers copy a coder's stream into a
// vector, so that tests compare it by value, and compressed records go to a smart pointer that
// destroys them. Record tests read the fields that show the chosen encoding, then compare the
// decompressed pixels with the expected ones. The last test spoils copies of working records and
// expects a refusal with no bitmap.
struct RecordDeleter {
    void operator()(QVImageCompressedData* record) const { QVImageCompressedDataDestroy(record); }
};
using OwnedRecord = std::unique_ptr<QVImageCompressedData, RecordDeleter>;

// The stream is copied before it is freed, since the encoder allocates it and leaves it to the
// caller. The check is EXPECT because ASSERT needs a function returning void.
std::vector<uint8_t> Encode8(const std::vector<uint8_t>& bytes)
{
    uint8_t* stream = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(QVImageRLE8Encode(bytes.data(), uint32_t(bytes.size()), stream, size));
    std::vector<uint8_t> result(stream, stream + size);
    QVMemoryDeallocate(stream);
    return result;
}

std::vector<uint8_t> Encode32(const std::vector<uint32_t>& words)
{
    uint8_t* stream = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(QVImageRLE32Encode(words.data(), uint32_t(words.size() * 4), stream, size));
    std::vector<uint8_t> result(stream, stream + size);
    QVMemoryDeallocate(stream);
    return result;
}

OwnedRecord Compressed(const QVImageBitmap* bitmap)
{
    QVImageCompressedData* record = nullptr;
    EXPECT_TRUE(QVImageCompress(bitmap, record));
    return OwnedRecord(record);
}

// What decompression gives back: clear pixels 0, every other one opaque.
std::vector<uint32_t> Restored(std::vector<uint32_t> pixels)
{
    // The vector came in by value, so the caller's pixels stay unchanged. 0x80AABBCC becomes
    // 0xFFAABBCC, and 0x00FFFFFF becomes 0.
    for (uint32_t& pixel : pixels)
        pixel = (pixel >> 24) == 0 ? 0 : pixel | 0xFF000000u;
    return pixels;
}

} // namespace

TEST(QVImageCompression, BytePacketsRunsAndLiterals)
{
    // The high bit of a packet's first byte marks a run and the low seven bits count its units:
    // 0x83, 5 is three fives, while 0x02, 1, 2 is two literal bytes.
    struct Case {
        const char* name;
        std::vector<uint8_t> input, stream;
    } cases[] = {
        { "run then literal", { 5, 5, 5, 1, 2 }, { 0x83, 5, 0x02, 1, 2 } },
        { "lone byte", { 7 }, { 0x01, 7 } },
        { "literal stops at a pair", { 1, 2, 3, 3 }, { 0x02, 1, 2, 0x82, 3 } },
        { "empty", {}, {} },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode8(c.input), c.stream) << c.name;
        // The three spare bytes show that decoding succeeds without filling the room. For the
        // empty input the whole buffer is spare.
        std::vector<uint8_t> back(c.input.size() + 3, 0xEE);
        EXPECT_TRUE(QVImageRLE8Decode(
            c.stream.data(), uint32_t(c.stream.size()), back.data(), uint32_t(back.size())))
            << c.name;
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + long(c.input.size())), c.input)
            << c.name;
        EXPECT_EQ(back.back(), 0xEE) << c.name; // beyond the decoded bytes nothing is written
    }
    // No packet is longer than 127 units.
    std::vector<uint8_t> long_run(300, 9);
    // 300 is 127 + 127 + 46, and the last header is 0x80 + 46 = 0xAE.
    EXPECT_EQ(Encode8(long_run), (std::vector<uint8_t> { 0xFF, 9, 0xFF, 9, 0xAE, 9 }));
    std::vector<uint8_t> ramp;
    for (uint32_t n = 0; n < 200; n++)
        ramp.push_back(uint8_t(n));
    std::vector<uint8_t> stream = Encode8(ramp);
    // No neighbours are equal, so the 200 bytes become literals of 127 and 73 with a header each.
    // The second header follows the first and its 127 bytes, at index 128.
    EXPECT_EQ(stream.size(), 202u);
    EXPECT_EQ(stream[0], 127);
    EXPECT_EQ(stream[128], 73);
}

TEST(QVImageCompression, WordPacketsKeepTheLastWordAlone)
{
    const uint32_t A = 0x11223344, B = 0x55667788, C = 0x99AABBCC;
    // Words are written high byte first. B and C could share a literal of two, but the final word
    // gets a packet of its own, hence two headers of 0x01.
    EXPECT_EQ(Encode32({ A, A, B, C }),
        (std::vector<uint8_t> { 0x82, 0x11, 0x22, 0x33, 0x44, 0x01, 0x55, 0x66, 0x77, 0x88, 0x01,
            0x99, 0xAA, 0xBB, 0xCC }));
    std::vector<uint8_t> run127 = Encode32(std::vector<uint32_t>(127, A));
    EXPECT_EQ(run127, (std::vector<uint8_t> { 0xFF, 0x11, 0x22, 0x33, 0x44 }));
    // One word is left after the full run, and it is written as a literal of one, not as a run of
    // one.
    std::vector<uint8_t> run128 = Encode32(std::vector<uint32_t>(128, A));
    EXPECT_EQ(run128,
        (std::vector<uint8_t> { 0xFF, 0x11, 0x22, 0x33, 0x44, 0x01, 0x11, 0x22, 0x33, 0x44 }));
    uint32_t back[4] = {};
    std::vector<uint8_t> stream = Encode32({ A, A, B, C });
    ASSERT_TRUE(QVImageRLE32Decode(stream.data(), uint32_t(stream.size()), back, sizeof back));
    EXPECT_EQ((std::vector<uint32_t>(back, back + 4)), (std::vector<uint32_t> { A, A, B, C }));
}

TEST(QVImageCompression, DecodersRefuseStreamsThatOverrunOrStopShort)
{
    // Against four bytes of room, 0x85 and 0x05 ask for five and 0x04 for exactly four. A count of
    // zero is no error, and the 0x84 run after it still fits.
    uint8_t room[4] = {};
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        bool decodes;
    } cases[] = {
        { "run beyond the room", { 0x85, 1 }, false },
        { "literal beyond the room", { 0x05, 1, 2, 3, 4, 5 }, false },
        { "run without its byte", { 0x82 }, false },
        { "literal cut short", { 0x03, 1, 2 }, false },
        { "empty packets", { 0x80, 0x00, 0x84, 7 }, true },
        { "exactly the room", { 0x04, 1, 2, 3, 4 }, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVImageRLE8Decode(c.stream.data(), uint32_t(c.stream.size()), room, sizeof room),
            c.decodes)
            << c.name;
    uint32_t words[1];
    std::vector<uint8_t> two_words = { 0x82, 1, 2, 3, 4 };
    EXPECT_FALSE(
        QVImageRLE32Decode(two_words.data(), uint32_t(two_words.size()), words, sizeof words));
    std::vector<uint8_t> cut = { 0x01, 1, 2, 3 };
    EXPECT_FALSE(QVImageRLE32Decode(cut.data(), uint32_t(cut.size()), words, sizeof words));
    // Rows: the room must hold every row.
    std::vector<uint8_t> rows = { 0x83, 1 };
    // Three rows of one byte need three bytes, one more than there are here.
    uint8_t small[2];
    EXPECT_FALSE(
        QVImageRLE8DecodeRows(rows.data(), uint32_t(rows.size()), 1, 3, small, sizeof small));
}

TEST(QVImageCompression, RowsArePaddedToFourBytes)
{
    std::vector<uint8_t> rows = { 1, 2, 3, 4, 5, 6 }; // two rows of 3
    uint8_t* stream = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(QVImageRLE8EncodeRows(rows.data(), 3, 2, stream, size));
    std::vector<uint8_t> encoded(stream, stream + size);
    QVMemoryDeallocate(stream);
    // Each row of three gets a zero as its fourth byte before packing, and packets run on across
    // rows, so the stream equals that of one array of eight bytes.
    EXPECT_EQ(encoded, Encode8({ 1, 2, 3, 0, 4, 5, 6, 0 }));
    std::vector<uint8_t> back(6);
    ASSERT_TRUE(
        QVImageRLE8DecodeRows(encoded.data(), uint32_t(encoded.size()), 3, 2, back.data(), 6));
    EXPECT_EQ(back, rows);
    EXPECT_EQ(QVImageMaskRowBytes(1), 4u);
    EXPECT_EQ(QVImageMaskRowBytes(32), 4u);
    // A mask has one bit a pixel in groups of 32, so the 33rd pixel starts a second group of four
    // bytes.
    EXPECT_EQ(QVImageMaskRowBytes(33), 8u);
}

TEST(QVImageCompression, EncodingFollowsTheColourCountAndRoundTrips)
{
    // The cases stand on both sides of each change: up to 8 colours go into bit planes, 9 to 256
    // into one block of indices, and from 257 the pixels are words with a count of 0. A clear
    // pixel adds a mask but no colour.
    struct Case {
        const char* name;
        uint32_t colors;
        bool clear_pixel;
        uint32_t stored_count, depth;
        bool planes, mask;
    } cases[] = {
        { "1 colour", 1, false, 1, 8, true, false },
        { "3 colours", 3, false, 3, 8, true, false },
        { "8 colours", 8, false, 8, 8, true, false },
        { "8 colours and clear", 8, true, 8, 8, true, true },
        { "9 colours", 9, false, 9, 8, false, false },
        { "16 colours and clear", 16, true, 16, 8, false, true },
        { "17 colours", 17, false, 17, 8, false, false },
        { "255 colours and clear", 255, true, 255, 8, false, true },
        { "256 colours", 256, false, 256, 8, false, false },
        { "257 colours", 257, false, 0, 32, false, false },
        { "257 colours and clear", 257, true, 0, 32, false, true },
    };
    for (const Case& c : cases) {
        // An odd width, so that nibble rows and mask rows have their padding.
        const uint32_t width = 37, height = 11;
        std::vector<uint32_t> pixels = DistinctColors(c.colors, width * height);
        // Column 5 of the second row. Its colour bits are set although its alpha is 0, so the
        // round trip shows that a clear pixel loses its colour.
        if (c.clear_pixel) pixels[width + 5] = 0x00FFFFFF;
        OwnedBitmap bitmap = MakeBitmap(width, height, pixels);
        OwnedRecord record = Compressed(bitmap.get());
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->color_count, c.stored_count) << c.name;
        EXPECT_EQ(record->depth, c.depth) << c.name;
        EXPECT_EQ(record->planes != nullptr, c.planes) << c.name;
        EXPECT_EQ(record->data != nullptr, !c.planes) << c.name;
        EXPECT_EQ(record->mask != nullptr, c.mask) << c.name;
        QVImageBitmap* back = nullptr;
        ASSERT_TRUE(QVImageDecompress(record.get(), back)) << c.name;
        OwnedBitmap owned(back);
        EXPECT_EQ(PixelsOf(back), Restored(pixels)) << c.name;
        EXPECT_EQ(back->has_transparency, c.clear_pixel) << c.name;
    }
}

TEST(QVImageCompression, TheClearEntryTakesTheLastColoursSlot)
{
    const uint32_t c1 = 0xFF112233, c2 = 0xFF445566, c3 = 0xFF778899;
    // In order of appearance the entries are clear, c1, c2, c3. The mask records the clear one, so
    // it is dropped and c3 moves into slot 0. Pixels of c3 must follow to the new index, or the
    // round trip would fail.
    std::vector<uint32_t> pixels = { 0x00000000, c1, c2, c3, c3, c1 };
    OwnedBitmap bitmap = MakeBitmap(6, 1, pixels);
    OwnedRecord record = Compressed(bitmap.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->color_count, 3u);
    ASSERT_NE(record->mask, nullptr);
    EXPECT_EQ(QVImagePaletteColorToPixel(record->palette[0]), c3);
    EXPECT_EQ(QVImagePaletteColorToPixel(record->palette[1]), c1);
    EXPECT_EQ(QVImagePaletteColorToPixel(record->palette[2]), c2);
    QVImageBitmap* back = nullptr;
    ASSERT_TRUE(QVImageDecompress(record.get(), back));
    OwnedBitmap owned(back);
    EXPECT_EQ(PixelsOf(back), pixels);
}

TEST(QVImageCompression, AllClearAndPartialAlphaPictures)
{
    OwnedBitmap clear = MakeBitmap(5, 3, std::vector<uint32_t>(15, 0x00ABCDEF));
    OwnedRecord record = Compressed(clear.get());
    EXPECT_EQ(record->color_count, 1u);
    ASSERT_NE(record->planes, nullptr);
    // The only index is 0 and no pixel is visible, so plane and mask both hold only zero bits and
    // pack to the same length.
    EXPECT_EQ(record->plane_sizes[0], record->mask_size);
    QVImageBitmap* back = nullptr;
    ASSERT_TRUE(QVImageDecompress(record.get(), back));
    OwnedBitmap owned(back);
    EXPECT_EQ(PixelsOf(back), std::vector<uint32_t>(15, 0));

    // One pixel of alpha 128: a literal word, alpha first, and a one-row mask.
    OwnedBitmap half = MakeBitmap(1, 1, { 0x80AABBCC });
    // Partial alpha rules out a palette even for a single colour, so the count is 0 and the pixel
    // is kept as a word.
    OwnedRecord half_record = Compressed(half.get());
    EXPECT_EQ(half_record->color_count, 0u);
    EXPECT_EQ((std::vector<uint8_t>(half_record->data, half_record->data + half_record->size)),
        (std::vector<uint8_t> { 0x01, 0x80, 0xAA, 0xBB, 0xCC }));
    // The mask row is 80 00 00 00: the first pixel is the top bit, set because the pixel is not
    // clear. It packs as one literal byte and a run of three zeros.
    EXPECT_EQ((std::vector<uint8_t>(half_record->mask, half_record->mask + half_record->mask_size)),
        (std::vector<uint8_t> { 0x01, 0x80, 0x83, 0x00 }));
    QVImageBitmap* opaque = nullptr;
    ASSERT_TRUE(QVImageDecompress(half_record.get(), opaque));
    OwnedBitmap owned_opaque(opaque);
    EXPECT_EQ(QVImageBitmapGetPixel(opaque, 0, 0), 0xFFAABBCCu);
}

TEST(QVImageCompression, DamagedRecordsDecodeToNothing)
{
    // Each case damages a shallow copy of a sound record, in arrays of its own.
    static uint8_t* s_planes[3];
    // Only lambdas without captures convert to a plain function pointer, so the arrays they change
    // have to be static.
    static uint32_t s_sizes[3];
    // Two runs of 127 make 254 bytes, too many for a plane of 30 x 4 pixels (16 bytes) and for its
    // indices, which take 128 with rows padded to 32. A single run would not exceed 128.
    static const uint8_t kOverlong[] = { 0xFF, 0, 0xFF, 0 };
    static const uint8_t kCut[] = { 0x05, 1, 2 };
    struct Case {
        const char* name;
        uint32_t colors;
        bool clear_pixel;
        void (*damage)(QVImageCompressedData&);
    } cases[] = {
        { "plane cut short", 3, false, [](QVImageCompressedData&) { s_sizes[1] -= 1; } },
        { "plane longer than its rows", 3, false,
            [](QVImageCompressedData&) {
                s_planes[2] = const_cast<uint8_t*>(kOverlong), s_sizes[2] = 4;
            } },
        { "plane size without a plane", 3, false,
            [](QVImageCompressedData&) { s_planes[0] = nullptr; } },
        { "more colours than planes", 3, false,
            [](QVImageCompressedData& r) { r.color_count = 5; } },
        { "more than 256 colours", 3, false,
            [](QVImageCompressedData& r) { r.color_count = 300; } },
        { "no palette", 3, false, [](QVImageCompressedData& r) { r.palette = nullptr; } },
        { "beyond the decode limit", 3, false,
            [](QVImageCompressedData& r) { r.width = r.height = 20000; } },
        { "empty", 3, false, [](QVImageCompressedData& r) { r.width = 0; } },
        { "a stored file", 3, false,
            [](QVImageCompressedData& r) { r.compression = kQVImageCompressionPNG; } },
        { "indices beyond the picture", 20, false,
            [](QVImageCompressedData& r) {
                r.data = const_cast<uint8_t*>(kOverlong), r.size = 4;
            } },
        { "indices cut short", 20, false,
            [](QVImageCompressedData& r) { r.data = const_cast<uint8_t*>(kCut), r.size = 3; } },
        { "words without their block", 300, false,
            [](QVImageCompressedData& r) { r.data = nullptr; } },
        { "mask cut short", 300, true,
            [](QVImageCompressedData& r) {
                r.mask = const_cast<uint8_t*>(kCut), r.mask_size = 3;
            } },
    };
    for (const Case& c : cases) {
        const uint32_t width = 30, height = 4;
        std::vector<uint32_t> pixels = DistinctColors(c.colors, width * height);
        if (c.clear_pixel) pixels[3] = 0;
        OwnedBitmap bitmap = MakeBitmap(width, height, pixels);
        OwnedRecord record = Compressed(bitmap.get());
        ASSERT_NE(record, nullptr) << c.name;
        // The copy shares its blocks with record, which still frees them. Damage may replace the
        // copy's pointers and numbers but must not write through them, so the plane arrays are
        // swapped for static ones.
        QVImageCompressedData copy = *record;
        if (copy.planes != nullptr) {
            for (uint32_t index = 0; index < 3; index++)
                s_planes[index] = copy.planes[index], s_sizes[index] = copy.plane_sizes[index];
            copy.planes = s_planes;
            copy.plane_sizes = s_sizes;
        }
        QVImageBitmap* back = nullptr;
        ASSERT_TRUE(QVImageDecompress(&copy, back)) << c.name; // sound before the damage
        QVImageBitmapDestroy(back);
        c.damage(copy);
        // The old bitmap is destroyed, so the pointer is cleared to let the last check show that a
        // refused record leaves it null.
        back = nullptr;
        EXPECT_FALSE(QVImageDecompress(&copy, back)) << c.name;
        EXPECT_EQ(back, nullptr) << c.name;
    }
    QVErrorReset();
}
