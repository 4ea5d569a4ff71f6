// The pictures of older card-based stacks: every opcode and delta mode of
// the plane decoder, picture block rectangles, and the pixels of pictures,
// icons and cursors once their masks apply.

#include "HyperCardStackWriter.h"

#include "QVHyperCardImport.h"

#include "QVGlobals.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

using hcw::Bytes;

// Spaces are dropped before the digits are paired, so a case may group its bytes by opcode or by
// row as reads best. "A2 82" gives the two bytes 0xA2 and 0x82.
Bytes Hex(const char* text)
{
    Bytes bytes;
    std::string digits;
    for (const char* p = text; *p != 0; ++p)
        if (*p != ' ') digits.push_back(*p);
    // Stopping at i + 1 keeps substr within a full pair. An odd last digit is left out without
    // notice, so a mistyped string shows up as a plane or input one byte short.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(uint8_t(strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

// Reads the report the importer keeps in a global property. A null or non-string value counts as
// "", which lets a test compare with "" to say that nothing was reported since the last clear.
std::string ImportStatus()
{
    QVValueRef value = g_properties.hc_import_stat;
    if (value == nullptr || QVValueGetTypeCode(value) != kQVValueTypeCodeString) return "";
    QVStringRef string = static_cast<QVStringRef>(value);
    std::string text(QVStringGetLength(string), '\0');
    QVStringGetNativeChars(string, 0, uint32_t(text.size()), reinterpret_cast<QVNativeChar*>(text.data()));
    return text;
}

} // namespace

// Each row runs one opcode stream against a plane of known size. The first case shows the repeat
// count: A3 sets it to 3, 44 writes four zero bytes and the four that follow it, filling rows 0
// and 1, and 82 then still fills three rows with FF. In the second, A2 82 82 gives two rows and
// then one, as the first 82 used the count up.
TEST(QVHyperCardDecodeBitmap, OpcodesAndDeltaModes)
{
    // The plane is the whole expected output in row order, and the report the whole expected
    // message. Offsets in messages count the bytes already taken: in 40 01020304 87 the unknown
    // opcode is the sixth byte and is reported at offset 6. Deltas XOR a finished row: under 8B
    // row 2 is 04 XOR the 01 of row 0, or 05, and under 8D the lone last bit of row 1 folds with a
    // row of FF to FFFFFFFE.
    struct Case {
        const char* name;
        uint32_t width, height;
        const char* input;
        const char* plane;
        const char* report;
    } cases[] = {
        // n stays after a byte opcode and goes back to 1 after a row opcode
        {"repeat kept by byte opcodes", 32, 5, "A3 44 11223344 82", "00000000 11223344 FFFFFFFF FFFFFFFF FFFFFFFF", ""},
        {"repeat reset by row opcodes", 32, 3, "A2 82 82", "FFFFFFFF FFFFFFFF FFFFFFFF", ""},
        {"zero rows", 32, 2, "82 A1 81", "FFFFFFFF 00000000", ""},
        {"a zero byte before an opcode", 32, 1, "00 40 01020304", "01020304", ""},
        {"one row copied", 32, 2, "80 01020304 80 05060708", "01020304 05060708", ""},
        {"row above", 32, 3, "40 AABBCCDD A2 85", "AABBCCDD AABBCCDD AABBCCDD", ""},
        {"row above on row 0", 32, 1, "85", "00000000", ""},
        {"two rows above", 32, 4, "C1 0102030405060708 A2 86", "01020304 05060708 01020304 05060708", ""},
        {"stored pattern", 32, 2, "83 F0 84", "F0F0F0F0 55555555", ""},
        {"eight-byte copy and zero runs", 32, 6, "C1 0102030405060708 E1", "01020304 05060708 00000000 00000000 00000000 00000000", ""},
        {"delta 0x8A on a row a byte opcode completes", 64, 2, "8A C1 0102030405060708 C1 1010101010101010",
            "0102030405060708 1112131415161718", ""},
        {"delta 0x8A skips rows a row opcode writes", 64, 2, "8A C1 0102030405060708 80 1010101010101010",
            "0102030405060708 1010101010101010", ""},
        {"delta 0x8A skips rows completed mid-opcode", 32, 3, "8A 40 01010101 C1 1010101020202020",
            "01010101 10101010 30303030", ""},
        {"delta 0x8B, rows above row 0 zero", 32, 3, "8B 40 01010101 40 02020202 40 04040404",
            "01010101 02020202 05050505", ""},
        {"delta 0x88", 32, 2, "88 40 01020304 40 01020304", "01020304 01020206", ""},
        {"delta 0x8F", 32, 2, "8F 40 01020304 40 01020304", "01020304 01030004", ""},
        {"delta 0x8C", 32, 2, "8C 40 80008000 40 00000001", "FFFF0000 00000001", ""},
        {"delta 0x8D", 32, 2, "8D 40 80000000 40 00000001", "FFFFFFFF FFFFFFFE", ""},
        {"delta 0x8E", 32, 3, "8E 40 40000000 40 00000000 40 80000000", "55555555 00000000 FFFFFFFF", ""},
        {"unknown opcode", 32, 2, "40 01020304 87", "01020304 00000000", "Unknown BMAP opcode 87 at offset 6, line 1"},
        {"unknown opcode 0x9F", 32, 1, "9F", "00000000", "Unknown BMAP opcode 9f at offset 1, line 0"},
        {"output past the plane", 32, 1, "E1", "00000000", "Error: ran off end of image at offset 1 line 0"},
        {"input ends early", 32, 2, "40 0102", "01020000 00000000", ""},
        {"empty plane", 0, 4, "40 01020304", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored patterns and the report both live outside the decoder call. Without these two
        // resets the F0 that one case stores, or a message one case leaves, would reach the cases
        // after it.
        QVHyperCardResetPatterns();
        QVHyperCardClearReport();
        Bytes input = Hex(c.input);
        std::vector<uint8_t> plane;
        // Decoding returns true in these cases even for an unknown opcode, an overrun or input
        // that ends early. The damage shows in the report, or as rows left zero, so the return
        // value alone says little about the picture.
        ASSERT_TRUE(QVHyperCardDecodeBitmap(input.data(), input.size(), c.width, c.height, plane));
        EXPECT_EQ(plane, Hex(c.plane));
        EXPECT_EQ(ImportStatus(), c.report);
    }
    QVHyperCardResetPatterns();
}

// Opcode 84 draws from a pattern that 83 stored, and the store must last from one picture to the
// next. Both planes here have one row, so the second decoding asks for the pattern of row 0, which
// is the one the first decoding set to 0F.
TEST(QVHyperCardDecodeBitmap, PatternsOutliveADecoding)
{
    QVHyperCardResetPatterns();
    Bytes first = Hex("83 0F");
    Bytes second = Hex("84");
    std::vector<uint8_t> plane;
    ASSERT_TRUE(QVHyperCardDecodeBitmap(first.data(), first.size(), 32, 1, plane));
    ASSERT_TRUE(QVHyperCardDecodeBitmap(second.data(), second.size(), 32, 1, plane));
    EXPECT_EQ(plane, Hex("0F0F0F0F"));
    // Puts the patterns back so that the 0F stored here does not colour a later test in the same
    // process.
    QVHyperCardResetPatterns();
}

TEST(QVHyperCardDecodeBitmap, LongRunIntoANarrowPlaneIsCut)
{
    // 31 x 16 zero bytes from one opcode overrun the spare rows of a 1-row plane.
    Bytes input = Hex("FF");
    std::vector<uint8_t> plane;
    QVHyperCardClearReport();
    ASSERT_TRUE(QVHyperCardDecodeBitmap(input.data(), input.size(), 8, 1, plane));
    // A width of 8 pixels would fit in one byte, but rows are padded to 32 bits, so the one row
    // takes four bytes. The plane keeps that size although the opcode asked for 496.
    EXPECT_EQ(plane, Bytes(4, 0));
    EXPECT_EQ(ImportStatus(), "Error: ran off end of image at offset 1 line 0");
}

TEST(QVHyperCardBitmap, PictureBlockRectangles)
{
    QVHyperCardClearReport();
    const int16_t mask[4] = {0, 0, 0, 0};
    // The four values are top, left, bottom and right. Columns widen to 32-pixel bounds: left 40
    // goes down to 32 and right 100 up to 128, which gives a width of 96. The height is 7 - 5 = 2
    // and is not rounded.
    const int16_t image[4] = {5, 40, 7, 100};
    Bytes block = hcw::Bmap(2, 31, mask, image, {}, Hex("A2 82"));
    QVHyperCardBitmap bitmap;
    ASSERT_TRUE(bitmap.Read(block.data(), uint32_t(block.size()), 2));
    EXPECT_EQ(bitmap.id, 31u);
    EXPECT_EQ(bitmap.image_rect, (QVHyperCardPlaneRect{32, 5, 96, 2}));
    EXPECT_EQ(bitmap.image_plane, Bytes(24, 0xFF)); // rows of 12 bytes
    EXPECT_TRUE(bitmap.mask_plane.empty());
    EXPECT_EQ(ImportStatus(), "");

    // A format 1 block keeps its fields four bytes earlier.
    const int16_t v1_image[4] = {0, 0, 1, 31};
    Bytes old = hcw::Bmap(1, 32, mask, v1_image, {}, Hex("82"));
    QVHyperCardBitmap old_bitmap;
    ASSERT_TRUE(old_bitmap.Read(old.data(), uint32_t(old.size()), 1));
    EXPECT_EQ(old_bitmap.image_rect, (QVHyperCardPlaneRect{0, 0, 32, 1}));
    EXPECT_EQ(old_bitmap.image_plane, Bytes(4, 0xFF));

    // Inverted rectangles are reported and drop their plane.
    const int16_t inverted[4] = {10, 0, 2, 31};
    Bytes bad = hcw::Bmap(2, 33, inverted, inverted, Hex("82"), Hex("82"));
    QVHyperCardBitmap bad_bitmap;
    // Read still returns true for a bad rectangle, so a caller has to look at the planes to learn
    // whether there is a picture.
    ASSERT_TRUE(bad_bitmap.Read(bad.data(), uint32_t(bad.size()), 2));
    EXPECT_TRUE(bad_bitmap.image_plane.empty());
    EXPECT_TRUE(bad_bitmap.mask_plane.empty());
    // The search accepts other text around the message, since both rectangles of this block are
    // inverted and the report may hold more than one line.
    EXPECT_NE(ImportStatus().find("bad BMAP rectangle"), std::string::npos);

    // A block too short for its header is refused.
    QVHyperCardBitmap short_bitmap;
    // The block is the intact one from above. The length of 40 passed with it is what makes it too
    // short, so the reader has to go by that argument.
    EXPECT_FALSE(short_bitmap.Read(block.data(), 40, 2));
}

TEST(QVHyperCardBitmap, PixelsOfIconsCursorsAndMaskedPictures)
{
    // An icon is opaque black where set and transparent elsewhere.
    Bytes icon_bytes(128, 0xFF);
    // An icon row is 32 pixels in four bytes with the leftmost pixel in the top bit. Byte 4
    // therefore starts row 1, and 0x7F clears pixel 32 of the result and leaves pixel 33 set.
    icon_bytes[4] = 0x7F; // row 1, pixel 0 clear
    QVHyperCardBitmap icon;
    // The last two arguments are the place of the icon, and MakePixels hands them back as the left
    // and top of its rectangle.
    ASSERT_TRUE(icon.ReadIcon(1000, "Stop", icon_bytes.data(), 128, 64, 32));
    QVHyperCardPlaneRect rect;
    std::vector<uint32_t> pixels = icon.MakePixels(rect);
    EXPECT_EQ(rect, (QVHyperCardPlaneRect{64, 32, 32, 32}));
    ASSERT_EQ(pixels.size(), 32u * 32u);
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[32], 0u);
    EXPECT_EQ(pixels[33], 0xFF000000u);

    // Where a cursor's mask covers more than its image the pixels are white.
    Bytes cursor_bytes(68, 0);
    // The image takes the first 32 bytes, two for each of 16 rows, and the mask the next 32. 0x80
    // sets pixel 0 of the image and 0xC0 covers pixels 0 and 1 of the mask, so pixel 0 is black,
    // pixel 1 white and pixel 2 transparent.
    cursor_bytes[0] = 0x80;
    cursor_bytes[32] = 0xC0;
    QVHyperCardBitmap cursor;
    ASSERT_TRUE(cursor.ReadCursor(5, "", cursor_bytes.data(), 68, 0, 0));
    pixels = cursor.MakePixels(rect);
    EXPECT_EQ(rect, (QVHyperCardPlaneRect{0, 0, 16, 16}));
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[1], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[2], 0u);

    // A mask and image of different rectangles meet over their union.
    const int16_t mask[4] = {0, 0, 2, 31};
    // The mask covers columns 0 to 31 of rows 0 and 1, the image columns 32 to 63 of row 1. Their
    // union is 64 by 2, so index 64 + 40 is column 40 of row 1. It is black although the mask does
    // not reach it.
    const int16_t image[4] = {1, 32, 2, 63};
    Bytes block = hcw::Bmap(2, 9, mask, image, Hex("A2 82"), Hex("82"));
    QVHyperCardBitmap picture;
    ASSERT_TRUE(picture.Read(block.data(), uint32_t(block.size()), 2));
    pixels = picture.MakePixels(rect);
    EXPECT_EQ(rect, (QVHyperCardPlaneRect{0, 0, 64, 2}));
    ASSERT_EQ(pixels.size(), 128u);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);        // mask only: white
    EXPECT_EQ(pixels[40], 0u);                // neither: transparent
    EXPECT_EQ(pixels[64 + 31], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[64 + 40], 0xFF000000u);  // image: black

    // A bitmap that nothing was read into has no planes, and asking for its pixels is allowed and
    // gives an empty vector.
    QVHyperCardBitmap empty;
    EXPECT_TRUE(empty.MakePixels(rect).empty());
}
