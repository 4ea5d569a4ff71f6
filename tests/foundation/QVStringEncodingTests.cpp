// Tests of string encodings: bytes in and out in every encoding, the UTF-8
// codec, C, wide and OLE strings, normal forms and line endings.

#include "QVStringEncoding.h"

#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace {

// Copies the text out as UTF-16 units, so a comparison looks at content alone and not at how the
// string is stored. Storage is checked separately with QVStringIsNative.
std::u16string Units(QVStringRef string)
{
    std::u16string units(QVStringGetLength(string), u'\0');
    QVStringGetChars(string, 0, uint32_t(units.size()), units.data());
    return units;
}

// The caller owns the result and must release it. The bytes travel with an explicit length, so
// zero bytes inside them, as in UTF-16 input, are part of the input.
QVStringRef Decode(const std::string& bytes, QVStringEncoding encoding)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                        encoding, false, &string));
    return string;
}

// The count, not a zero byte, marks the end of the output, which keeps the zero bytes of UTF-16
// and UTF-32. The converted buffer belongs to the caller and is freed once it has been copied.
std::string Encode(QVStringRef string, QVStringEncoding encoding)
{
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    EXPECT_TRUE(QVStringConvertToBytes(string, encoding, false, &bytes, &count));
    std::string result(reinterpret_cast<char*>(bytes), count);
    QVMemoryDeallocate(bytes);
    return result;
}

// The caller must release the result. The string is native whenever all units fit, so a test that
// needs UTF-16 storage cannot rely on this alone.
QVStringRef FromUnits(const std::u16string& units)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithChars(units.data(), uint32_t(units.size()), &string));
    return string;
}

} // namespace

TEST(QVStringEncoding, Utf8DecodesToNativeWhenItFits)
{
    struct Case {
        std::string bytes;
        std::u16string units;
        // The storage expected after decoding. U+00E9 and U+20AC both have a native byte (0xE9 and
        // 0x80), while U+03A9 and U+1F600 have none and keep the string in UTF-16.
        bool native;
    };
    // The literal "\xC3" "A" is written in two pieces because a hex escape takes all the hex
    // digits after it, and "\xC3A" would be read as one escape.
    const Case cases[] = {
        { "\xC3\xA9", u"\u00E9", true },
        { "\xE2\x82\xAC", u"\u20AC", true },
        { "\xF0\x9F\x98\x80", u"\U0001F600", false },
        { "\x80", u"", true },       // a stray continuation byte is dropped
        { "\xC3" "A", u"A", true },  // a lead byte without its continuation is dropped
        { "\xCE\xA9", u"\u03A9", false },
    };
    for (const Case& test : cases) {
        QVStringRef string = Decode(test.bytes, kQVStringEncodingUTF8);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(Units(string), test.units);
        // For the dropped stray byte the result is empty, and the storage of an empty string is
        // left unchecked.
        if (!test.units.empty()) {
            EXPECT_EQ(QVStringIsNative(string), test.native);
        }
        QVValueRelease(string);
    }
    QVStringRef native = Decode("\xC3\xA9", kQVStringEncodingUTF8);
    // Without the cast, a signed char holding 0xE9 would be promoted to -23 and would not equal
    // 0xE9.
    EXPECT_EQ((unsigned char)QVStringGetNativeCharAtIndex(native, 0), 0xE9);
    QVValueRelease(native);
}

// ASCII text is copied as native text; one byte past ASCII anywhere in it
// (in a whole word of eight or in the bytes after the last) sends it to the
// decoder.
TEST(QVStringEncoding, Utf8OfAsciiIsNativeAndOneOtherByteAnywhereIsDecoded)
{
    // The lengths fall on both sides of the eight-byte word: no whole word (1, 7), exactly one
    // (8), one word and a byte (9), two words and a byte (17).
    for (size_t length : { size_t(1), size_t(7), size_t(8), size_t(9), size_t(17) }) {
        const std::string ascii(length, 'a');
        QVStringRef plain = Decode(ascii, kQVStringEncodingUTF8);
        ASSERT_NE(plain, nullptr);
        EXPECT_TRUE(QVStringIsNative(plain));
        EXPECT_EQ(Units(plain), std::u16string(length, u'a'));
        QVValueRelease(plain);
        for (size_t at = 0; at < length; at++) {
            std::string bytes = ascii;
            // One byte is replaced by two, so the input grows to length + 1 bytes while the
            // decoded text keeps length units. With length 8 and at 7, 0xCE is the last byte of
            // the first word and 0xA9 lies just past it.
            bytes.replace(at, 1, "\xCE\xA9");
            QVStringRef decoded = Decode(bytes, kQVStringEncodingUTF8);
            ASSERT_NE(decoded, nullptr);
            std::u16string expected(length, u'a');
            expected[at] = u'\u03A9';
            EXPECT_EQ(Units(decoded), expected) << length << " " << at;
            QVValueRelease(decoded);
        }
    }
}

TEST(QVStringEncoding, Utf8RejectsOverlongSurrogateAndOutOfRangeForms)
{
    // Each such sequence becomes one replacement character, so "C0 AF" can
    // never be read as "/".
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    // The first three rows all carry the payload 0x2F in two, three and four bytes. ED A0 80 would
    // be the surrogate U+D800, F4 90 80 80 would be 0x110000, one past the last code point, and C1
    // BF is an overlong 0x7F. These sequences have all their continuation bytes, and so become
    // U+FFFD, whereas a stray or incomplete one is dropped.
    const Case cases[] = {
        { "\xC0\xAF", u"\uFFFD" },
        { "\xE0\x80\xAF", u"\uFFFD" },
        { "\xF0\x80\x80\xAF", u"\uFFFD" },
        { "\xED\xA0\x80", u"\uFFFD" },
        { "\xF4\x90\x80\x80", u"\uFFFD" },
        { "a\xC1\xBFz", u"a\uFFFDz" },
    };
    for (const Case& test : cases) {
        QVStringRef string = Decode(test.bytes, kQVStringEncodingUTF8);
        EXPECT_EQ(Units(string), test.units);
        QVValueRelease(string);
    }
}

TEST(QVStringEncoding, Utf8EncodesLoneSurrogatesAndPairs)
{
    QVStringRef lone = FromUnits(u"\xD800");
    EXPECT_EQ(Encode(lone, kQVStringEncodingUTF8), "\xED\xA0\x80");
    QVValueRelease(lone);
    // The pair is two units but one code point, so it must come out as one four-byte sequence and
    // not as two three-byte ones.
    QVStringRef pair = FromUnits(u"\U0001F600!");
    EXPECT_EQ(Encode(pair, kQVStringEncodingUTF8), "\xF0\x9F\x98\x80!");
    QVValueRelease(pair);

    // A sequence is never split when the buffer is too small.
    const QVChar units[] = { 0x20AC, u'a' };
    char bytes[4] = {};
    // U+20AC needs three bytes and only two are free. The result is 0, so encoding stops there and
    // does not go on to the "a", which would have fitted.
    EXPECT_EQ(QVUtf8Encode(units, 2, bytes, 2), 0u);
    // A null buffer of size 0 asks for the size needed: three bytes for U+20AC and one for "a".
    EXPECT_EQ(QVUtf8Encode(units, 2, nullptr, 0), 4u);
    // The size reported for decoding is 2 although these three bytes hold a single unit, so it
    // must not be taken as the length of the text.
    EXPECT_EQ(QVUtf8Decode("\xE2\x82\xAC", 3, nullptr, 0), 2u);
}

TEST(QVStringEncoding, FixedWidthEncodingsByByteOrder)
{
    struct Case {
        QVStringEncoding encoding;
        std::string bytes;
    };
    // UTF16 and UTF32 without a suffix give the same bytes as the LE forms, and no byte order mark
    // is written. The lengths are spelled out because a std::string made from a bare literal would
    // end at the first zero.
    const Case cases[] = {
        { kQVStringEncodingUTF16LE, std::string("A\0", 2) },
        { kQVStringEncodingUTF16, std::string("A\0", 2) },
        { kQVStringEncodingUTF16BE, std::string("\0A", 2) },
        { kQVStringEncodingUTF32LE, std::string("A\0\0\0", 4) },
        { kQVStringEncodingUTF32, std::string("A\0\0\0", 4) },
        { kQVStringEncodingUTF32BE, std::string("\0\0\0A", 4) },
    };
    QVStringRef a = QVSTR("A");
    for (const Case& test : cases) {
        EXPECT_EQ(Encode(a, test.encoding), test.bytes) << test.encoding;
        QVStringRef decoded = Decode(test.bytes, test.encoding);
        EXPECT_EQ(Units(decoded), u"A") << test.encoding;
        QVValueRelease(decoded);
    }

    // The native byte 0x80 has to be mapped to its code point U+20AC before it is widened. Merely
    // extending the byte would give 80 00 00 00 in place of AC 20 00 00.
    QVStringRef euro = Decode("\x80", kQVStringEncodingNative);
    EXPECT_EQ(Encode(euro, kQVStringEncodingUTF32LE), std::string("\xAC\x20\0\0", 4));
    QVValueRelease(euro);

    // Odd trailing bytes and short groups are ignored.
    QVStringRef odd = Decode(std::string("A\0B", 3), kQVStringEncodingUTF16LE);
    EXPECT_EQ(Units(odd), u"A");
    QVValueRelease(odd);
    // Read in little-endian order the four bytes are 0x0001F600. That is above 0xFFFF, so one
    // group of input becomes two units, a surrogate pair.
    QVStringRef astral = Decode(std::string("\x00\xF6\x01\x00", 4), kQVStringEncodingUTF32LE);
    EXPECT_EQ(Units(astral), u"\U0001F600");
    QVValueRelease(astral);
}

TEST(QVStringEncoding, NativeAndAsciiReplaceWhatTheyCannotHold)
{
    // U+00E9 has a native byte but is not ASCII, and U+03A9 is in neither set. Each unit that
    // cannot be held becomes one "?" and the conversion still succeeds, so the return value does
    // not tell a caller that text was lost.
    QVStringRef omega = FromUnits(u"\u03A9\u00E9");
    EXPECT_EQ(Encode(omega, kQVStringEncodingNative), "?\xE9");
    EXPECT_EQ(Encode(omega, kQVStringEncodingASCII), "??");
    QVValueRelease(omega);
}

TEST(QVStringEncoding, UnsupportedEncodingsFailWithoutError)
{
    // An encoding that is not supported is reported through the return value alone. A caller that
    // looks only for a pending error would go on with a string or buffer it never received.
    QVStringRef string = nullptr;
    EXPECT_FALSE(QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>("a"), 1, kQVStringEncodingMacRoman, false,
                                         &string));
    EXPECT_FALSE(QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>("a"), 1, kQVStringEncodingISO8859_1, false,
                                         &string));
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    EXPECT_FALSE(QVStringConvertToBytes(QVSTR("a"), kQVStringEncodingMacRoman, false, &bytes, &count));
    EXPECT_FALSE(QVStringConvertToBytes(QVSTR("a"), 11, false, &bytes, &count));
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(QVStringEncoding, Utf32NeedsPairedHighSurrogates)
{
    uint32_t* codepoints = nullptr;
    uint32_t count = 0;
    // A high surrogate followed by something other than a low one makes the whole conversion fail,
    // again with no error pending.
    QVStringRef middle = FromUnits(u"a\xD800z");
    EXPECT_FALSE(QVStringConvertToUTF32(middle, &codepoints, &count));
    EXPECT_FALSE(QVErrorIsPending());
    QVValueRelease(middle);

    // A low surrogate without a partner and a high surrogate at the very end are both let through
    // as they are, so three units give three code points.
    QVStringRef last = FromUnits(u"a\xDC00\xD800");
    ASSERT_TRUE(QVStringConvertToUTF32(last, &codepoints, &count));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(codepoints[1], 0xDC00u);
    EXPECT_EQ(codepoints[2], 0xD800u);
    // The buffer holds a closing zero after the last code point, which count does not include.
    EXPECT_EQ(codepoints[3], 0u);
    QVMemoryDeallocate(codepoints);
    QVValueRelease(last);
}

TEST(QVStringEncoding, DataRoundTrip)
{
    QVDataRef data;
    ASSERT_TRUE(QVStringEncode(QVSTR("caf\xE9"), kQVStringEncodingUTF8, false, &data));
    // Three ASCII bytes and two for U+00E9. A plain copy of the native text would have been only
    // four bytes long.
    ASSERT_EQ(QVDataGetLength(data), 5u);
    QVStringRef back;
    ASSERT_TRUE(QVStringDecode(data, kQVStringEncodingUTF8, false, &back));
    EXPECT_TRUE(QVStringIsEqualTo(back, QVSTR("caf\xE9"), kQVStringCompareExact));
    QVValueRelease(back);
    QVValueRelease(data);
}

TEST(QVStringEncoding, CWideAndOleStrings)
{
    // The text holds one ASCII character, one that is native and one that is not, which shows
    // where each kind of C string loses something.
    QVStringRef text = FromUnits(u"h\u00E9\u03A9");
    char* cstring = nullptr;
    ASSERT_TRUE(QVStringConvertToCString(text, &cstring));
    EXPECT_STREQ(cstring, "h\xE9?");
    QVMemoryDeallocate(cstring);

    QVChar* wide = nullptr;
    ASSERT_TRUE(QVStringConvertToWString(text, &wide));
    // Building the u16string from a bare pointer reads up to the first zero unit, so this also
    // checks that the wide string is terminated.
    EXPECT_EQ(std::u16string(wide), u"h\u00E9\u03A9");
    QVMemoryDeallocate(wide);

    QVChar* bstr = nullptr;
    // The length is given because the literal has a zero inside it; otherwise the u16string itself
    // would already stop after "ab".
    QVStringRef with_zero = FromUnits(std::u16string(u"ab\0cd", 5));
    ASSERT_TRUE(QVStringConvertToBSTR(with_zero, &bstr));
    EXPECT_EQ(SysStringLen(reinterpret_cast<BSTR>(bstr)), 2u); // ends at the first zero unit
    // A BSTR comes from the OLE string allocator and must go back through SysFreeString, while the
    // other conversions here are freed with QVMemoryDeallocate.
    SysFreeString(reinterpret_cast<BSTR>(bstr));
    QVValueRelease(with_zero);

    char* console = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(QVStringConvertToSysString(text, &console, &count));
    EXPECT_EQ(std::string(console, count), "h\xC3\xA9\xCE\xA9"); // the console speaks UTF-8
    QVMemoryDeallocate(console);
    QVValueRelease(text);
}

TEST(QVStringEncoding, NormalFormsAndBack)
{
    QVStringRef composed = Decode("\xE9", kQVStringEncodingNative);
    QVStringRef decomposed;
    ASSERT_TRUE(QVStringNormalizedCopyNFD(composed, &decomposed));
    // One native character becomes a base letter and a combining accent. U+0301 has no native
    // byte, so decomposing also moves the text to UTF-16 storage.
    EXPECT_EQ(Units(decomposed), u"e\u0301");
    EXPECT_FALSE(QVStringIsNative(decomposed));
    QVStringRef recomposed;
    ASSERT_TRUE(QVStringNormalizedCopyNFC(decomposed, &recomposed));
    // Composing gives U+00E9 again, which fits, and the result must return to native storage and
    // not stay in the form of its source.
    EXPECT_TRUE(QVStringIsNative(recomposed));
    EXPECT_EQ((unsigned char)QVStringGetNativeCharAtIndex(recomposed, 0), 0xE9);
    QVStringRef compatibility;
    ASSERT_TRUE(QVStringNormalizedCopyNFKD(composed, &compatibility));
    EXPECT_EQ(Units(compatibility), u"e\u0301");
    QVValueRelease(compatibility);

    // One half has a compatibility decomposition even though it is native.
    QVStringRef half = Decode("\xBD", kQVStringEncodingNative);
    QVStringRef folded;
    // Being native is therefore no ground for skipping the compatibility forms: the single byte
    // 0xBD becomes the three units "1", U+2044 and "2".
    ASSERT_TRUE(QVStringNormalizedCopyNFKC(half, &folded));
    EXPECT_EQ(Units(folded), u"1\u20442");
    QVValueRelease(folded);
    QVValueRelease(half);

    QVNativeChar* bytes;
    uint32_t count;
    // The text must be composed before it is converted, since U+0301 alone has no native byte. The
    // two units then become the single byte 0xE9.
    ASSERT_TRUE(QVStringNormalizeAndConvertToNative(decomposed, &bytes, &count));
    EXPECT_EQ(std::string(bytes, count), "\xE9");
    QVMemoryDeallocate(bytes);
    QVValueRelease(recomposed);
    QVValueRelease(decomposed);
    QVValueRelease(composed);
}

TEST(QVStringEncoding, LineEndingsAreDetectedAndNormalised)
{
    struct Case {
        std::u16string text;
        // The line ending to write: 0 is "\n", 1 is "\r" and 2 is "\r\n".
        uint32_t target;
        // With bit 1, U+2029 becomes the target line ending; with bit 2, U+2028 becomes "\v". With
        // 0 both are left as they are.
        uint32_t options;
        std::u16string expected;
        // The first line ending found in the text, numbered as for target. Text without one gives
        // 0, the same as text that starts with "\n" endings, and U+2028 and U+2029 do not count.
        uint32_t detected;
    };
    // A "\r" directly before "\n" belongs to one ending. So "\r\r\n\n\r" splits into "\r", "\r\n",
    // "\n" and "\r": four endings, with 1 detected because the first is a lone "\r".
    const Case cases[] = {
        { u"a\r\nb\rc", 0, 0, u"a\nb\nc", 2 },
        { u"a\rb", 2, 0, u"a\r\nb", 1 },
        { u"a\nb\r\nc", 1, 0, u"a\rb\rc", 0 },
        { u"plain", 0, 0, u"plain", 0 },
        { u"a\u2028b\u2029c", 0, 3, u"a\vb\nc", 0 },
        { u"a\u2028b", 0, 0, u"a\u2028b", 0 },
        { u"", 0, 3, u"", 0 },
        { u"\r", 0, 0, u"\n", 1 },
        { u"a\nb\r", 0, 0, u"a\nb\n", 0 },
        { u"a\rb\nc\r\nd\r", 0, 0, u"a\nb\nc\nd\n", 1 },
        { u"\r\r\n\n\r", 0, 0, u"\n\n\n\n", 1 },
        { u"a\r\nb\rc\nd\r", 2, 0, u"a\r\nb\r\nc\r\nd\r\n", 2 },
        { u"a\r\nb\rc\nd\r\n", 1, 0, u"a\rb\rc\rd\r", 2 },
        { u"\r\n", 2, 0, u"\r\n", 2 },
        { u"\u00E9\u4E00\r\nx\ry\r", 0, 0, u"\u00E9\u4E00\nx\ny\n", 2 },
        { u"\u4E00\n\u2029\r\u2028", 2, 3, u"\u4E00\r\n\r\n\r\n\v", 0 },
        { u"\u4E00\u2029\u2028", 1, 1, u"\u4E00\r\u2028", 0 },
        { u"\u4E00 plain", 0, 3, u"\u4E00 plain", 0 },
    };
    for (const Case& test : cases) {
        // The text as made from units, native whenever it fits, and the same
        // text held as UTF-16.
        for (bool unicode : { false, true }) {
            QVStringRef text = FromUnits(test.text);
            if (unicode) {
                // U+4E00 has no native form and forces the mutable string into UTF-16. Removing it
                // afterwards leaves the storage as it is, so even plain ASCII text can be tested
                // in that form.
                QVStringRef wide = nullptr;
                ASSERT_TRUE(QVStringCreateMutable(0, &wide));
                ASSERT_TRUE(QVStringAppendChar(wide, 0x4E00));
                ASSERT_TRUE(QVStringAppend(wide, text));
                ASSERT_TRUE(QVStringRemove(wide, QVRangeMake(0, 1)));
                QVValueRelease(text);
                // From here text owns the wide string, and the release at the end of the loop body
                // serves both kinds of storage.
                text = wide;
                ASSERT_FALSE(QVStringIsNative(text));
            }
            QVStringRef result;
            // No row expects 99, so a call that forgets to set the value is noticed.
            uint32_t detected = 99;
            ASSERT_TRUE(QVStringNormalizeLineEndings(text, test.target, test.options, &result, &detected));
            EXPECT_EQ(Units(result), test.expected) << "UTF-16 storage: " << unicode;
            EXPECT_EQ(detected, test.detected) << "UTF-16 storage: " << unicode << ", case " << (&test - cases);
            // In the UTF-16 round the source is mutable. Even when nothing changes, as with
            // "plain", the result must then be a separate immutable string and not the source
            // itself.
            EXPECT_FALSE(QVStringIsMutable(result));
            QVValueRelease(result);
            QVValueRelease(text);
        }
    }
}

TEST(QVStringEncoding, LineEndingsOfLongTextAreNormalisedWholeAndSharedWhenUnchanged)
{
    // Runs longer than any block a scan takes at once, a line ending at each
    // end of them.
    std::u16string lines, expected;
    for (int i = 0; i < 500; ++i) {
        // The run length is 1 + (37 * i) % 211, from 1 to 211: 1 for i = 0, 38 for i = 1 and 12
        // for i = 6. The letter changes from run to run, so a lost or misplaced run shows up.
        std::u16string run(size_t(1 + 37 * i % 211), u'a' + char16_t(i % 26));
        lines += run + (i % 3 == 0 ? u"\r\n" : i % 3 == 1 ? u"\r" : u"\n");
        expected += run + u"\n";
    }
    QVStringRef text = FromUnits(lines);
    QVStringRef result;
    ASSERT_TRUE(QVStringNormalizeLineEndings(text, 0, 3, &result, nullptr));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long texts.
    EXPECT_TRUE(Units(result) == expected);

    // Text with nothing to change is the same string, not a copy.
    QVStringRef again;
    ASSERT_TRUE(QVStringNormalizeLineEndings(result, 0, 3, &again, nullptr));
    // This compares the pointers. Though it is the same object, each successful call hands out its
    // own reference, and both again and result have to be released.
    EXPECT_EQ(again, result);
    QVValueRelease(again);
    QVValueRelease(result);
    QVValueRelease(text);
}

TEST(QVStringEncoding, BytesAndReleaseTakesOverNativeBuffers)
{
    // The create call takes over the block, so the test releases only the string and never frees
    // the block itself.
    void* block;
    ASSERT_TRUE(QVMemoryAllocateCopy("abc", 3, &block));
    QVStringRef string;
    ASSERT_TRUE(QVStringCreateWithBytesAndRelease(static_cast<uint8_t*>(block), 3, kQVStringEncodingNative, false,
                                                  &string));
    // The block was filled with three bytes and no closing zero, yet the native string must read
    // as terminated.
    EXPECT_STREQ(QVStringGetCString(string), "abc");
    QVValueRelease(string);

    // These two bytes decode to one unit, so the block cannot serve as the text as it stands.
    // Ownership passes to the call all the same.
    ASSERT_TRUE(QVMemoryAllocateCopy("\xC3\xA9", 2, &block));
    ASSERT_TRUE(QVStringCreateWithBytesAndRelease(static_cast<uint8_t*>(block), 2, kQVStringEncodingUTF8, false,
                                                  &string));
    EXPECT_EQ(Units(string), u"\u00E9");
    QVValueRelease(string);

    // UTF-8 all in ASCII is kept as native text.
    ASSERT_TRUE(QVMemoryAllocateCopy("ab\r\n", 4, &block));
    ASSERT_TRUE(QVStringCreateWithBytesAndRelease(static_cast<uint8_t*>(block), 4, kQVStringEncodingUTF8, false,
                                                  &string));
    EXPECT_STREQ(QVStringGetCString(string), "ab\r\n");
    EXPECT_EQ(QVStringGetLength(string), 4u);
    QVValueRelease(string);
}
