// Tests of the data filters: base64 line layout and lenient decoding, gzip
// members that must match their trailer, and URL encoding.

#include "QVAllocationFailureCheck.h"

#include "QVData.h"
#include "QVFilter.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

QVDataRef MakeData(const std::string& bytes)
{
    QVDataRef data = nullptr;
    EXPECT_TRUE(QVDataCreateWithBytes(
        reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), &data));
    return data;
}

std::string Bytes(QVDataRef data)
{
    return std::string(
        reinterpret_cast<const char*>(QVDataGetBytePtr(data)), QVDataGetLength(data));
}

// A string of the UTF-8 text (embedded NULs allowed).
QVStringRef MakeString(const std::string& utf8)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(utf8.data()),
        uint32_t(utf8.size()), kQVStringEncodingUTF8, false, &string));
    return string;
}

std::string Utf8(QVStringRef string)
{
    char* bytes = nullptr;
    uint32_t count = 0;
    EXPECT_TRUE(QVStringConvertToUTF8(string, &bytes, &count));
    std::string text(bytes, count);
    QVMemoryDeallocate(bytes);
    return text;
}

std::string Base64Encode(const std::string& bytes)
{
    QVDataRef data = MakeData(bytes);
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVFiltersBase64Encode(data, &string));
    // The empty result is the shared empty string, whose storage others may
    // have converted.
    if (!bytes.empty()) {
        EXPECT_TRUE(QVStringIsNative(string));
    }
    std::string text = Utf8(string);
    QVValueRelease(string);
    QVValueRelease(data);
    return text;
}

std::string Base64Decode(const std::string& text)
{
    QVStringRef string = MakeString(text);
    QVDataRef data = nullptr;
    EXPECT_TRUE(QVFiltersBase64Decode(string, &data));
    std::string bytes = Bytes(data);
    QVValueRelease(data);
    QVValueRelease(string);
    return bytes;
}

std::string Compress(const std::string& bytes)
{
    QVDataRef data = MakeData(bytes);
    QVDataRef compressed = nullptr;
    EXPECT_TRUE(QVFiltersCompress(data, &compressed));
    std::string result = Bytes(compressed);
    QVValueRelease(compressed);
    QVValueRelease(data);
    return result;
}

// Decompresses; false when the filter refuses the data.
bool Decompress(const std::string& bytes, std::string* r_result)
{
    QVDataRef data = MakeData(bytes);
    EXPECT_TRUE(QVFiltersIsCompressed(data));
    QVDataRef result = nullptr;
    bool ok = QVFiltersDecompress(data, &result);
    if (ok) {
        *r_result = Bytes(result);
        QVValueRelease(result);
    }
    QVValueRelease(data);
    return ok;
}

std::string RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = char(generator() & 0xFF);
    return bytes;
}

std::string LittleEndian32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

const std::string kHeader("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);

} // namespace

TEST(QVFiltersBase64, EncodesGroupsWithPaddingAndLineBreaks)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        { "", "" },
        { "a", "YQ==" },
        { "ab", "YWI=" },
        { "abc", "YWJj" },
        { std::string("\0\xFF\x10", 3), "AP8Q" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Base64Encode(test.input), test.expected) << test.input;

    // 54 bytes fill one line exactly; the line feed still follows.
    std::string line(72, '\0');
    for (size_t i = 0; i < 72; i += 4)
        line.replace(i, 4, "YWFh");
    EXPECT_EQ(Base64Encode(std::string(54, 'a')), line + "\n");
    EXPECT_EQ(Base64Encode(std::string(55, 'a')), line + "\nYQ==");
    EXPECT_EQ(Base64Encode(std::string(108, 'a')), line + "\n" + line + "\n");
    // A padded last group that ends a line is followed by a line feed too.
    EXPECT_EQ(Base64Encode(std::string(53, 'a')), line.substr(0, 68) + "YWE=\n");
}

TEST(QVFiltersBase64, DecodesLeniently)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        { "YWJj", "abc" },
        { "YW Jj", "abc" }, // characters outside the alphabet are skipped
        { "YQ==YWJj", "a" }, // decoding stops after the padded group
        { "YQ", "a" }, // the end of the text pads the group
        { "YWI", "ab" },
        { "YWI=", "ab" },
        { "Y", "" }, // three padding positions give nothing
        { "=YWJj", "" }, // four padding positions, then stop
        { std::string("YQ\0YWJj", 7), "a" }, // NUL is a padding mark
        { "YWJj\r\nYWJj\n", "abcabc" },
        { "!@#$", "" },
        { "", "" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Base64Decode(test.input), test.expected) << test.input;
}

TEST(QVFiltersBase64, RoundTripsEveryLengthAndByte)
{
    for (size_t length = 0; length < 300; length += 7) {
        std::string bytes = RandomBytes(length, uint32_t(length));
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << length;
    }
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(char(byte));
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}

TEST(QVFiltersCompress, EmptyDataGivesTwentyBytes)
{
    std::string compressed = Compress("");
    EXPECT_EQ(compressed, kHeader + std::string("\x03\x00", 2) + std::string(8, '\0'));
    std::string result = "unchanged";
    ASSERT_TRUE(Decompress(compressed, &result));
    EXPECT_EQ(result, "");
}

TEST(QVFiltersCompress, WritesHeaderCrcAndLength)
{
    std::string input = "The quick brown fox jumps over the lazy dog, again and again and again.";
    std::string compressed = Compress(input);
    ASSERT_GT(compressed.size(), 18u);
    EXPECT_EQ(compressed.substr(0, 10), kHeader);
    uint32_t crc
        = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(input.data()), uInt(input.size())));
    EXPECT_EQ(compressed.substr(compressed.size() - 8),
        LittleEndian32(crc) + LittleEndian32(uint32_t(input.size())));

    // The middle is a raw deflate stream that zlib itself reads back.
    z_stream stream {};
    ASSERT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
    std::string middle = compressed.substr(10, compressed.size() - 18);
    std::string out(input.size() + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(middle.data());
    stream.avail_in = uInt(middle.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(stream.total_out, input.size());
    EXPECT_EQ(stream.avail_in, 0u);
    inflateEnd(&stream);
    EXPECT_EQ(out.substr(0, input.size()), input);
}

TEST(QVFiltersCompress, RoundTripsTextAndNoise)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i) + " of some repetitive text\n";
    // Incompressible input must still fit the output area in one call.
    for (const std::string& input :
        { std::string("x"), text, RandomBytes(200000, 7), RandomBytes(1, 3) }) {
        std::string result;
        ASSERT_TRUE(Decompress(Compress(input), &result));
        EXPECT_EQ(result, input);
    }
}

TEST(QVFiltersCompress, IsCompressedLooksAtTheHeaderOnly)
{
    struct Case {
        std::string bytes;
        bool expected;
    };
    const Case cases[] = {
        { kHeader, true },
        { kHeader.substr(0, 9), false }, // not longer than 9 bytes
        { std::string("\x1F\x8B\x08\x1F", 4) + std::string(6, '\0'), true },
        { std::string("\x1F\x8B\x08\x20", 4) + std::string(6, '\0'), false }, // flag byte 32
        { std::string("\x1F\x8B\x07\x00", 4) + std::string(6, '\0'), false },
        { std::string("\x1F\x8C\x08\x00", 4) + std::string(6, '\0'), false },
    };
    for (const Case& test : cases) {
        QVDataRef data = MakeData(test.bytes);
        EXPECT_EQ(QVFiltersIsCompressed(data), test.expected);
        QVValueRelease(data);
    }
}

TEST(QVFiltersDecompress, SkipsOptionalHeaderFields)
{
    std::string input = "payload behind a long header";
    std::string compressed = Compress(input);
    std::string body = compressed.substr(10);
    // Extra field (length 3), name, comment and header CRC, in that order.
    std::string header = kHeader;
    header[3] = char(0x04 | 0x08 | 0x10 | 0x02);
    header += std::string("\x03\x00xyz", 5) + "file.txt" + std::string(1, '\0') + "a comment"
        + std::string(1, '\0') + "\xAB\xCD";
    std::string result;
    ASSERT_TRUE(Decompress(header + body, &result));
    EXPECT_EQ(result, input);

    // A name that runs to the end of the data leaves no room for the stream.
    std::string unterminated = kHeader;
    unterminated[3] = 0x08;
    unterminated += std::string(40, 'n');
    EXPECT_FALSE(Decompress(unterminated, &result));
}

TEST(QVFiltersDecompress, RejectsStreamsThatDoNotMatchTheirTrailer)
{
    std::string input = RandomBytes(5000, 11) + std::string(5000, 'z');
    std::string good = Compress(input);
    std::string result;
    ASSERT_TRUE(Decompress(good, &result));
    EXPECT_EQ(result, input);

    std::string bad_crc = good;
    bad_crc[bad_crc.size() - 8] ^= 0x01;
    EXPECT_FALSE(Decompress(bad_crc, &result));

    // A trailer that promises more or less than the stream holds.
    std::string longer
        = good.substr(0, good.size() - 4) + LittleEndian32(uint32_t(input.size() + 1));
    EXPECT_FALSE(Decompress(longer, &result));
    std::string shorter
        = good.substr(0, good.size() - 4) + LittleEndian32(uint32_t(input.size() - 1));
    EXPECT_FALSE(Decompress(shorter, &result));

    // A huge promised length is not allocated up front: the stream's real
    // output decides, and the mismatch fails.
    int64_t live = QVMemoryTestLiveBlocks();
    std::string huge = good.substr(0, good.size() - 4) + LittleEndian32(0xFFFFFFF0u);
    EXPECT_FALSE(Decompress(huge, &result));
    EXPECT_EQ(QVMemoryTestLiveBlocks(), live);

    // A stream cut short, with its trailer kept, does not finish.
    std::string truncated = good.substr(0, good.size() / 2) + good.substr(good.size() - 8);
    EXPECT_FALSE(Decompress(truncated, &result));

    // Bytes between the end of the stream and the trailer.
    std::string padded = good.substr(0, good.size() - 8) + "junk" + good.substr(good.size() - 8);
    EXPECT_FALSE(Decompress(padded, &result));

    // A damaged stream, and data too short for a trailer.
    std::string damaged = good;
    damaged[12] = char(0xFF);
    damaged[13] = char(0xFF);
    EXPECT_FALSE(Decompress(damaged, &result));
    EXPECT_FALSE(Decompress(kHeader + "\x03", &result));
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(QVFiltersUrl, EncodesUtf8Bytes)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        { "a b~", "a+b%7E" },
        { "AZaz09*-._", "AZaz09*-._" },
        { "a\nb", "a%0D%0Ab" },
        { "a\rb", "a%0Db" },
        { "caf\xC3\xA9", "caf%C3%A9" },
        { "\xE2\x82\xAC/?&=", "%E2%82%AC%2F%3F%26%3D" },
        { std::string("\0", 1), "%00" },
        { "", "" },
    };
    for (const Case& test : cases) {
        QVStringRef string = MakeString(test.input);
        QVStringRef encoded = nullptr;
        ASSERT_TRUE(QVFiltersUrlEncode(string, &encoded));
        EXPECT_EQ(Utf8(encoded), test.expected) << test.input;
        QVValueRelease(encoded);
        QVValueRelease(string);
    }
    // Long text grows the output block many times over.
    std::string long_text;
    for (int i = 0; i < 2000; ++i)
        long_text += "\n\xC3\xA9 ";
    QVStringRef string = MakeString(long_text);
    QVStringRef encoded = nullptr;
    ASSERT_TRUE(QVFiltersUrlEncode(string, &encoded));
    QVStringRef decoded = nullptr;
    ASSERT_TRUE(QVFiltersUrlDecode(encoded, &decoded));
    EXPECT_EQ(Utf8(decoded), long_text);
    QVValueRelease(decoded);
    QVValueRelease(encoded);
    QVValueRelease(string);
}

TEST(QVFiltersUrl, DecodesEscapesAndLineEnds)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        { "a%0D%0Ab", "a\nb" }, // a decoded carriage return is dropped
        { "a+b%7e%7E", "a b~~" },
        { "caf%C3%A9", "caf\xC3\xA9" },
        { "a\r\nb", "a\nb" }, // a carriage return swallows one line feed
        { "a\rb", "a\nb" },
        { "a\r\n\nb", "a\n\nb" },
        { "%41%G1", "A\x01" }, // a digit that is not hexadecimal counts 0
        { "x%4", "x@" }, // missing digits at the end count 0
        { "x%", std::string("x\0", 2) },
        { "plain", "plain" },
        { "", "" },
    };
    for (const Case& test : cases) {
        QVStringRef string = MakeString(test.input);
        QVStringRef decoded = nullptr;
        ASSERT_TRUE(QVFiltersUrlDecode(string, &decoded));
        EXPECT_EQ(Utf8(decoded), test.expected) << test.input;
        QVValueRelease(decoded);
        QVValueRelease(string);
    }
}

TEST(QVFilters, DecodersReadUnicodeTextWithoutChangingIt)
{
    // Characters without a native byte read as "?": skipped by base64, kept
    // by URL decoding. The strings themselves keep their text.
    QVStringRef base64 = MakeString("YW\xD7\x90Jj");
    QVDataRef data = nullptr;
    ASSERT_TRUE(QVFiltersBase64Decode(base64, &data));
    EXPECT_EQ(Bytes(data), "abc");
    EXPECT_EQ(Utf8(base64), "YW\xD7\x90Jj");

    QVStringRef url = MakeString("a%41\xD7\x90+");
    QVStringRef decoded = nullptr;
    ASSERT_TRUE(QVFiltersUrlDecode(url, &decoded));
    EXPECT_EQ(Utf8(decoded), "aA? ");
    EXPECT_EQ(Utf8(url), "a%41\xD7\x90+");
    QVValueRelease(decoded);
    QVValueRelease(url);
    QVValueRelease(data);
    QVValueRelease(base64);
}

TEST(QVFilters, FailCleanlyWhenMemoryRunsOut)
{
    std::string input = RandomBytes(3000, 5) + std::string(3000, 'q');
    QVDataRef data = MakeData(input);
    QVDataRef compressed = nullptr;
    ASSERT_TRUE(QVFiltersCompress(data, &compressed));
    QVStringRef text = MakeString("caf\xC3\xA9 \n%41+b");

    ExpectCleanFailureAtEveryAllocation([&] {
        QVDataRef result = nullptr;
        if (!QVFiltersCompress(data, &result)) return false;
        QVValueRelease(result);
        return true;
    });
    ExpectCleanFailureAtEveryAllocation([&] {
        QVDataRef result = nullptr;
        if (!QVFiltersDecompress(compressed, &result)) return false;
        QVValueRelease(result);
        return true;
    });
    ExpectCleanFailureAtEveryAllocation([&] {
        QVStringRef encoded = nullptr;
        if (!QVFiltersBase64Encode(data, &encoded)) return false;
        QVDataRef decoded = nullptr;
        bool ok = QVFiltersBase64Decode(encoded, &decoded);
        QVValueRelease(encoded);
        QVValueRelease(decoded);
        return ok;
    });
    ExpectCleanFailureAtEveryAllocation([&] {
        QVStringRef encoded = nullptr;
        if (!QVFiltersUrlEncode(text, &encoded)) return false;
        QVStringRef decoded = nullptr;
        bool ok = QVFiltersUrlDecode(encoded, &decoded);
        QVValueRelease(encoded);
        QVValueRelease(decoded);
        return ok;
    });
    QVValueRelease(text);
    QVValueRelease(compressed);
    QVValueRelease(data);
}
