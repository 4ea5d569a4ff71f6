// The filters: the byte tables, URL coding of native text, base64 and
// compression with their errors, Unicode coding, and the binary format
// language byte for byte in both directions.

#include "QVFilters.h"

#include "EngineTestSupport.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"

#include "QVData.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QVStringRef Native(const std::string& text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string);
    return string;
}

QVDataRef DataOf(const std::string& bytes)
{
    QVDataRef data = nullptr;
    QVDataCreateWithBytes(
        reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &data);
    return data;
}

std::string BytesOf(QVDataRef data)
{
    if (data == nullptr) return "<none>";
    return std::string(
        reinterpret_cast<const char*>(QVDataGetBytePtr(data)), QVDataGetLength(data));
}

// The length is taken from the string and not from a terminator, so zero characters inside the
// text are kept.
std::string TextOf(QVStringRef string)
{
    if (string == nullptr) return "<none>";
    uint32_t length = QVStringGetLength(string);
    std::string text(length, '\0');
    QVStringGetNativeChars(string, 0, length, text.data());
    return text;
}

// The loop variable is unsigned so that a byte from 0x80 up does not become a negative table
// index: 0xE9 gives 14 and 9, printed as "e9".
std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        if (!text.empty()) text += ' ';
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

// A context and a cleared error list for each call.
struct Call {
    Call() { QVExecutionErrors().Clear(); }
    ~Call() { QVExecutionErrors().Clear(); }
    // Gives the first listed code, or 0 when the list is empty. A 0 does not mean success: some
    // unreadable formats set the error status without listing a code, so Failed has to be asked as
    // well.
    uint32_t Error() const
    {
        return QVExecutionErrors().GetCount() != 0 ? QVExecutionErrors().GetFirstCode() : 0;
    }
    bool Failed() const { return context.GetStatus() == kQVExecStatusError; }
    QVExecContext context;
};

TEST(FiltersTest, ByteTablesAsPrinted)
{
    // One byte from each row of each table, and the pair of e acute.
    const uint8_t iso_to_mac[][2] = { { 0x0E, 0xAD }, { 0x1A, 0x1A }, { 0x41, 0x41 },
        { 0x80, 0xF0 }, { 0x9F, 0xD9 }, { 0xA4, 0xDB }, { 0xBF, 0xC0 }, { 0xC4, 0x80 },
        { 0xD0, 0x0F }, { 0xE9, 0x8E }, { 0xFF, 0xD8 } };
    // The first byte of a pair is the index and the second the expected entry; the index is
    // printed as a number because many of these bytes are not printable.
    for (const auto& pair : iso_to_mac)
        EXPECT_EQ(kQVFiltersIsoToMac[pair[0]], pair[1]) << int(pair[0]);
    const uint8_t mac_to_iso[][2] = { { 0x01, 0x8A }, { 0x16, 0x16 }, { 0x7F, 0x7F },
        { 0x8E, 0xE9 }, { 0x9F, 0xFC }, { 0xAD, 0x0E }, { 0xB0, 0x0F }, { 0xDB, 0xA4 },
        { 0xC0, 0xBF }, { 0xE0, 0x87 }, { 0xFF, 0x9E } };
    for (const auto& pair : mac_to_iso)
        EXPECT_EQ(kQVFiltersMacToIso[pair[0]], pair[1]) << int(pair[0]);

    // The same pair again, this time through the filters themselves: 0xE9 becomes 0x8E and then
    // 0xE9 again, while the plain letters stay as they are.
    Call call;
    QVDataRef data = DataOf("caf\xE9");
    QVDataRef mac = nullptr;
    QVFiltersEvalIsoToMac(call.context, data, mac);
    EXPECT_EQ(BytesOf(mac), "caf\x8E");
    QVDataRef back = nullptr;
    QVFiltersEvalMacToIso(call.context, mac, back);
    EXPECT_EQ(BytesOf(back), "caf\xE9");
    for (QVValueRef value : { QVValueRef(data), QVValueRef(mac), QVValueRef(back) })
        QVValueRelease(value);
}

TEST(FiltersTest, UrlCodingOfNativeText)
{
    // Strings with a length are used rather than C texts so that a row can hold any byte, control
    // characters included.
    struct Case {
        std::string in;
        std::string out;
    };
    // A line feed is written as the pair %0D%0A, a lone carriage return as %0D only. The tilde is
    // escaped although the star, hyphen, dot and underscore are not.
    const Case encodes[] = {
        { "a b/c", "a+b%2Fc" },
        { "line\nnext", "line%0D%0Anext" },
        { "cr\r", "cr%0D" },
        { "*-._~", "*-._%7E" },
        { "caf\xE9", "caf%E9" },
        { "", "" },
    };
    for (const Case& each : encodes) {
        Call call;
        QVStringRef in = Native(each.in);
        QVStringRef out = nullptr;
        QVFiltersEvalUrlEncode(call.context, in, out);
        EXPECT_EQ(TextOf(out), each.out) << each.in;
        QVValueRelease(in);
        QVValueRelease(out);
    }
    // A missing or invalid hexadecimal digit counts as zero: "%4" is read as 0x40, the at sign,
    // and "%G1" as 0x01. Since an escaped carriage return is dropped, the pair %0D%0A written by
    // the encoder comes back as a single line feed.
    const Case decodes[] = {
        { "a+b%2fc", "a b/c" },
        // The decoded carriage return is lost; a raw one becomes a line feed.
        { "%0D%0A", "\n" },
        { "x%0Dy", "xy" },
        { "a\r\nb\rc", "a\nb\nc" },
        { "%4", "@" },
        { "%G1", std::string("\x01", 1) },
        { "caf%E9", "caf\xE9" },
    };
    for (const Case& each : decodes) {
        Call call;
        QVStringRef in = Native(each.in);
        QVStringRef out = nullptr;
        QVFiltersEvalUrlDecode(call.context, in, out);
        EXPECT_EQ(TextOf(out), each.out) << each.in;
        QVValueRelease(in);
        QVValueRelease(out);
    }
}

TEST(FiltersTest, Base64AndCompressionRoundTripsAndErrors)
{
    // Only the low eight bits of each product are kept. As 7 is odd, every 256 steps run through
    // all byte values, so zeros and high bytes are included. The length of 1000 leaves one byte
    // over after groups of three, which makes the base64 form end in padding.
    std::string bytes;
    for (int index = 0; index < 1000; index++)
        bytes += char(index * 7);
    QVDataRef data = DataOf(bytes);
    {
        Call call;
        QVStringRef text = nullptr;
        QVFiltersEvalBase64Encode(call.context, data, text);
        QVDataRef decoded = nullptr;
        QVFiltersEvalBase64Decode(call.context, text, decoded);
        EXPECT_EQ(BytesOf(decoded), bytes);
        EXPECT_FALSE(call.Failed());
        QVValueRelease(text);
        QVValueRelease(decoded);
    }
    // Declared outside the block because the damaged copy further down is made from it.
    QVDataRef packed = nullptr;
    {
        Call call;
        QVFiltersEvalCompress(call.context, data, packed);
        QVDataRef unpacked = nullptr;
        QVFiltersEvalDecompress(call.context, packed, unpacked);
        EXPECT_EQ(BytesOf(unpacked), bytes);
        QVValueRelease(unpacked);
    }
    {
        Call call;
        QVDataRef unpacked = nullptr;
        // The plain bytes begin 00 07 0e and were never compressed, so the input must be refused
        // as such and not reported as damaged.
        QVFiltersEvalDecompress(call.context, data, unpacked);
        EXPECT_EQ(unpacked, nullptr);
        EXPECT_EQ(call.Error(), kQVExecErrorNotCompressed);
    }
    {
        // A damaged stream keeps its header.
        std::string damaged = BytesOf(packed);
        // An exclusive or with a value other than zero is certain to change the byte. It lies near
        // the end, so the input is still recognised as compressed and the error is the one for
        // corrupt data.
        damaged[damaged.size() - 5] ^= 0x55;
        QVDataRef corrupt = DataOf(damaged);
        Call call;
        QVDataRef unpacked = nullptr;
        QVFiltersEvalDecompress(call.context, corrupt, unpacked);
        EXPECT_EQ(unpacked, nullptr);
        EXPECT_EQ(call.Error(), kQVExecErrorCorrupt);
        QVValueRelease(corrupt);
    }
    QVValueRelease(packed);
    QVValueRelease(data);
}

// Each of the two characters takes one 16-bit unit with the low byte first, so 0xE9 is stored as
// e9 00.
TEST(FiltersTest, UnicodeCodingIsLittleEndianUtf16)
{
    Call call;
    QVStringRef text = Native("a\xE9");
    QVDataRef data = nullptr;
    QVFiltersEvalUniEncode(call.context, text, data);
    EXPECT_EQ(Hex(BytesOf(data)), "61 00 e9 00");
    QVStringRef back = nullptr;
    QVFiltersEvalUniDecode(call.context, data, back);
    EXPECT_EQ(TextOf(back), "a\xE9");
    for (QVValueRef value : { QVValueRef(text), QVValueRef(data), QVValueRef(back) })
        QVValueRelease(value);
}

// One row of the encoding table. All values are given as text, so the number directives also have
// to convert them.
struct EncodeCase {
    const char* format;
    std::vector<const char*> values;
    const char* bytes; // hexadecimal, or null when the call fails
    // Read only when bytes is null. A 0 there means that the call fails by its status alone, with
    // nothing in the error list.
    uint32_t error;
};

// Lower case a pads with zeros and A with spaces; a star takes the whole value. B fills a byte
// from the high bit, so 1010 gives a0, while b starts at the low bit and gives 05. H and h differ
// in the same way by half bytes. A count of 0 still uses up a value: "a0a" skips the first and
// writes only the z. A character that does not fit is left out whole, so "u{utf8}2" writes 61 and
// a zero in place of half an accented letter.
const EncodeCase kEncodeCases[] = {
    { "a5", { "ab" }, "61 62 00 00 00", 0 },
    { "A5", { "ab" }, "61 62 20 20 20", 0 },
    { "a1", { "ab" }, "61", 0 },
    { "a*", { "abc" }, "61 62 63", 0 },
    { "B4", { "1010" }, "a0", 0 },
    { "b4", { "1010" }, "05", 0 },
    { "B10", { "11111111" }, "ff 00", 0 },
    { "B*", { "101" }, "a0", 0 },
    { "H3", { "abc" }, "ab c0", 0 },
    { "h3", { "abc" }, "ba 0c", 0 },
    { "H*", { "ABCD" }, "ab cd", 0 },
    { "H4", { "a" }, "a0 00", 0 },
    { "n", { "258" }, "01 02", 0 },
    { "m", { "258" }, "01 02", 0 },
    { "s", { "258" }, "02 01", 0 },
    { "S", { "-2" }, "fe ff", 0 },
    { "c2", { "1", "-1" }, "01 ff", 0 },
    { "C", { "257.9" }, "01", 0 },
    { "i", { "-2" }, "fe ff ff ff", 0 },
    { "I", { "16909060" }, "04 03 02 01", 0 },
    { "N", { "16909060" }, "01 02 03 04", 0 },
    { "M", { "-1" }, "ff ff ff ff", 0 },
    { "f", { "1" }, "00 00 80 3f", 0 },
    { "d", { "1" }, "00 00 00 00 00 00 f0 3f", 0 },
    { "x3", { "anything" }, "00 00 00", 0 },
    { "x*", { "abcd" }, "00 00 00 00", 0 },
    { "a0a", { "skipped", "z" }, "7a", 0 },
    { "u{utf16le}*", { "ab" }, "61 00 62 00", 0 },
    { "u{UTF-8}3", { "a\xE9" }, "61 c3 a9", 0 },
    { "u{utf8}2", { "a\xE9" }, "61 00", 0 },
    { "U{utf16le}6", { "a" }, "61 00 20 00 20 00", 0 },
    { "U5", { "ab" }, "61 62 20 20 20", 0 },
    { "u4", { "ab" }, "61 62 00 00", 0 },
    { "u*", { "ab" }, "61 62", 0 },
    // Errors: a value of the wrong kind, too few values, an unknown letter,
    // an unreadable directive.
    { "B4", { "1021" }, nullptr, kQVExecErrorBadValue },
    { "H2", { "xy" }, nullptr, kQVExecErrorBadValue },
    { "n", { "frog" }, nullptr, kQVExecErrorBadValue },
    { "n2", { "1" }, nullptr, kQVExecErrorEncodeValue },
    { "aa", { "1" }, nullptr, kQVExecErrorEncodeValue },
    { "q", { "1" }, nullptr, kQVExecErrorBadValue },
    { "@", { "1" }, nullptr, kQVExecErrorBadValue },
    { "u{utf8", { "1" }, nullptr, 0 },
    { "u{klingon}", { "1" }, nullptr, 0 },
};

// The numbers show byte order and range. 258 is 1 * 256 + 2, so n and m write 01 02 and s writes
// 02 01. 257.9 is cut to 257 and only its low byte 01 is kept; rounding would have given 02.
TEST(FiltersTest, BinaryEncodeByteForByte)
{
    for (const EncodeCase& each : kEncodeCases) {
        Call call;
        QVStringRef format = Native(each.format);
        std::vector<QVValueRef> values;
        for (const char* text : each.values)
            values.push_back(Native(text));
        // Starts as null, so a failing row can show that the encoder handed out no partly written
        // data.
        QVDataRef data = nullptr;
        QVFiltersEvalBinaryEncode(
            call.context, format, values.data(), uint32_t(values.size()), data);
        if (each.bytes != nullptr) {
            EXPECT_EQ(Hex(BytesOf(data)), each.bytes) << each.format;
            EXPECT_FALSE(call.Failed()) << each.format;
        } else {
            // Three things must agree on failure: no data, the error status, and the listed code
            // or the lack of one.
            EXPECT_EQ(data, nullptr) << each.format;
            EXPECT_TRUE(call.Failed()) << each.format;
            EXPECT_EQ(call.Error(), each.error) << each.format;
        }
        QVValueRelease(data);
        QVValueRelease(format);
        for (QVValueRef value : values)
            QVValueRelease(value);
    }
}

// One row of the decoding table. Data that contains zero bytes is given with its length, because a
// plain literal would end at the first zero.
struct DecodeCase {
    const char* format;
    std::string data;
    uint32_t slots;
    // Needs one entry for each slot, since the test reads it by slot index.
    std::vector<std::string> expected; // "<none>" for a slot left unset
    // The number of slots used up, not of values stored: "x2a*" leaves its first slot unset and
    // still counts 2.
    uint32_t count;
    uint32_t error;
};

// A drops trailing spaces and zeros where a keeps them. The letter also decides the sign: FF FE is
// -2 for n and 65534 for m. Unlike in encoding, a count of 0 takes no slot, so "a0a1" needs only
// one. Running out of data is no error: "n2" on three bytes reads 00 01 as 1, finds a single byte
// left and stops with count 1. Running out of slots is one.
const DecodeCase kDecodeCases[] = {
    { "A4", std::string("ab \0", 4), 1, { "ab" }, 1, 0 },
    { "a4", std::string("ab \0", 4), 1, { std::string("ab \0", 4) }, 1, 0 },
    { "n", "\xFF\xFE", 1, { "-2" }, 1, 0 },
    { "m", "\xFF\xFE", 1, { "65534" }, 1, 0 },
    { "s", "\xFE\xFF", 1, { "-2" }, 1, 0 },
    { "S", "\xFE\xFF", 1, { "65534" }, 1, 0 },
    { "c", "\xFF", 1, { "-1" }, 1, 0 },
    { "C", "\xFF", 1, { "255" }, 1, 0 },
    { "N", "\xFF\xFF\xFF\xFE", 1, { "-2" }, 1, 0 },
    { "M", "\xFF\xFF\xFF\xFE", 1, { "4294967294" }, 1, 0 },
    { "i", "\x04\x03\x02\x01", 1, { "16909060" }, 1, 0 },
    { "I", "\xFE\xFF\xFF\xFF", 1, { "4294967294" }, 1, 0 },
    { "f", std::string("\0\0\x80\x3f", 4), 1, { "1" }, 1, 0 },
    { "d", std::string("\0\0\0\0\0\0\xf8\x3f", 8), 1, { "1.5" }, 1, 0 },
    { "a10", "abcde", 1, { "<none>" }, 0, 0 },
    { "B*", "\xA0", 1, { "10100000" }, 1, 0 },
    { "b4", "\x05", 1, { "1010" }, 1, 0 },
    { "H3", "\xAB\xC0", 1, { "abc" }, 1, 0 },
    { "h*", "\xBA\x0C", 1, { "abc0" }, 1, 0 },
    { "B9", "\xFF", 1, { "<none>" }, 0, 0 },
    { "x2a*", "..rest", 2, { "<none>", "rest" }, 2, 0 },
    { "c2", "\x01\x02", 2, { "1", "2" }, 2, 0 },
    // A number that does not fit ends decoding.
    { "n2", std::string("\0\x01\x02", 3), 2, { "1", "<none>" }, 1, 0 },
    { "u{utf16le}4", std::string("a\0b\0", 4), 1, { "ab" }, 1, 0 },
    { "U{utf16le}*", std::string("a\0 \0 \0", 6), 1, { "a" }, 1, 0 },
    { "U*", "ab  ", 1, { "ab" }, 1, 0 },
    { "a0a1", "z", 1, { "z" }, 1, 0 },
    // Errors: no slot, an unknown letter, a repeat beyond the slots.
    { "aa", "xy", 1, { "<none>" }, 0, kQVExecErrorDecodeTarget },
    { "q", "xy", 1, { "<none>" }, 0, kQVExecErrorDecodeLetter },
    { "c3", "xyz", 2, { "<none>", "<none>" }, 0, kQVExecErrorDecodeData },
};

TEST(FiltersTest, BinaryDecodeByteForByte)
{
    for (const DecodeCase& each : kDecodeCases) {
        Call call;
        QVStringRef format = Native(each.format);
        QVDataRef data = DataOf(each.data);
        // All slots start as null, which is how one that the decoder never set is recognised
        // below.
        std::vector<QVValueRef> slots(each.slots, nullptr);
        // 99 is a count no row expects, so a decoder that forgets to set it is noticed, also in
        // the rows that fail and must give 0.
        uint32_t count = 99;
        QVFiltersEvalBinaryDecode(call.context, format, data, slots.data(), each.slots, count);
        EXPECT_EQ(call.Error(), each.error) << each.format;
        EXPECT_EQ(count, each.count) << each.format;
        // The slots are compared in failing rows too: "aa" with one slot must not leave the first
        // letter behind.
        for (uint32_t index = 0; index < each.slots; index++) {
            std::string text = "<none>";
            if (slots[index] != nullptr) {
                QVStringRef string = nullptr;
                ASSERT_TRUE(call.context.ConvertToString(slots[index], string));
                text = TextOf(string);
                QVValueRelease(string);
            }
            EXPECT_EQ(text, each.expected[index]) << each.format << " slot " << index;
            QVValueRelease(slots[index]);
        }
        QVValueRelease(data);
        QVValueRelease(format);
    }
}

TEST(FiltersTest, BinaryDecodeWithoutDataAndUnreadableFormats)
{
    {
        Call call;
        QVStringRef format = Native("a");
        QVValueRef slot = nullptr;
        uint32_t count = 0;
        // Missing data is reported with the same code as a repeat count larger than the slots that
        // are left.
        QVFiltersEvalBinaryDecode(call.context, format, nullptr, &slot, 1, count);
        EXPECT_EQ(call.Error(), kQVExecErrorDecodeData);
        QVValueRelease(format);
    }
    {
        Call call;
        // The first directive could be carried out, giving "x"; the unknown encoding name in the
        // second must make the whole call fail.
        QVStringRef format = Native("a1u{nothing}");
        QVDataRef data = DataOf("xyz");
        // One slot for each directive, so the failure cannot come from a lack of slots.
        QVValueRef slots[2] = {};
        uint32_t count = 0;
        QVFiltersEvalBinaryDecode(call.context, format, data, slots, 2, count);
        EXPECT_TRUE(call.Failed());
        // The status alone tells of the failure here, as it does for an unknown encoding name in
        // the encoder's table.
        EXPECT_EQ(call.Error(), 0u);
        // No partial result.
        EXPECT_EQ(slots[0], nullptr);
        QVValueRelease(data);
        QVValueRelease(format);
    }
}

} // namespace
