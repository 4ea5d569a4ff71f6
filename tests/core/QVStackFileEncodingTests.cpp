// Exact bytes of the stack-file encodings and their round trips.

#include "CoreTestSupport.h"
#include "QVArray.h"
#include "QVData.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVStackFileEncoding.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>

using Bytes = std::vector<uint8_t>;

namespace {

// The length is taken with strlen, so it counts bytes, not characters, and a NUL would end the
// text. The caller releases the string.
QVStringRef MakeString(const char* utf8)
{
    QVStringRef string = nullptr;
    QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(utf8),
        static_cast<uint32_t>(strlen(utf8)), kQVStringEncodingUTF8, false, &string);
    return string;
}

// Takes native characters, not UTF-8, so the tests pass plain ASCII here. The caller releases the
// name.
QVNameRef MakeName(const char* text)
{
    QVNameRef name = nullptr;
    QVNameCreateWithNativeChars(text, static_cast<uint32_t>(strlen(text)), &name);
    return name;
}

// Gives the exact bytes that one value is stored as, tag first, for comparison with a literal
// list.
Bytes WrittenValue(QVValueRef value)
{
    ScopedMemoryStream stream;
    EXPECT_EQ(QVByteStreamWriteValue(value, stream), kQVStreamStatusNormal);
    return stream.Bytes();
}

// Writes a value, rewinds the same stream and reads it back. The caller owns the value returned.
QVValueRef RoundTrip(QVValueRef value)
{
    ScopedMemoryStream stream;
    EXPECT_EQ(QVByteStreamWriteValue(value, stream), kQVStreamStatusNormal);
    stream.Rewind();
    QVValueRef read = nullptr;
    EXPECT_EQ(QVByteStreamReadValue(read, stream), kQVStreamStatusNormal);
    // The reader must use up exactly what the writer produced; a leftover byte would shift
    // whatever follows in a real file.
    EXPECT_TRUE(QVByteStreamIsAtEnd(stream));
    return read;
}

} // namespace

TEST(QVStackFileEncoding, FixedWidthByteOrders)
{
    ScopedMemoryStream stream;
    QVByteStreamWriteUInt16(0x1234, stream);
    QVByteStreamWriteInt32(-2, stream);
    QVByteStreamWriteDouble(0.5, stream);
    QVByteStreamWriteFloat(1.0f, stream);
    // The braces zero the members that the test does not set.
    QVColor color {};
    color.red = 0x0102;
    color.green = 0x0304;
    color.blue = 0x0506;
    QVByteStreamWriteColor(color, stream);
    // Integers and colour parts go high byte first: 0x1234 is 12 34 and -2 is FF FF FF FE.
    // Floating-point values go low byte first: 0.5 is 3FE0000000000000 and 1.0f is 3F800000, and
    // both appear reversed.
    Bytes expected = { 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0x80,
        0x3F, 1, 2, 3, 4, 5, 6 };
    EXPECT_EQ(stream.Bytes(), expected);

    // The reads must follow the order of the writes, since these fixed-width forms carry no tag to
    // tell them apart.
    stream.Rewind();
    uint16_t u16 = 0;
    int32_t i32 = 0;
    double real = 0;
    float single = 0;
    QVColor back {};
    EXPECT_EQ(QVByteStreamReadUInt16(u16, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamReadInt32(i32, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamReadDouble(real, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamReadFloat(single, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamReadColor(back, stream), kQVStreamStatusNormal);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(real, 0.5);
    EXPECT_EQ(single, 1.0f);
    EXPECT_EQ(back.blue, 0x0506);
    // The reads above took all 24 bytes (2 + 4 + 8 + 4 + 6), so one more byte is an error. u16 has
    // been checked already and merely lends its storage.
    EXPECT_EQ(
        QVByteStreamReadUInt8(*reinterpret_cast<uint8_t*>(&u16), stream), kQVStreamStatusError);
}

TEST(QVStackFileEncoding, CompactLengths)
{
    // Lengths below 16384 take one big-endian word. Longer ones take two: the first holds the low
    // 15 bits with the top bit set, the second holds the bits above them. So 16384 (0x4000) gives
    // C000 0000, and 32768 has no low bits and gives 8000 0001. The largest length, 0x7FFFFFFF,
    // fills both words.
    struct Case {
        uint32_t length;
        Bytes bytes;
    } cases[] = {
        { 0, { 0, 0 } },
        { 16383, { 0x3F, 0xFF } },
        { 16384, { 0xC0, 0x00, 0x00, 0x00 } },
        { 32768, { 0x80, 0x00, 0x00, 0x01 } },
        { 0x7FFFFFFF, { 0xFF, 0xFF, 0xFF, 0xFF } },
    };
    for (const Case& c : cases) {
        ScopedMemoryStream stream;
        ASSERT_EQ(QVByteStreamWriteCompactLength(c.length, stream), kQVStreamStatusNormal);
        EXPECT_EQ(stream.Bytes(), c.bytes) << c.length;
        stream.Rewind();
        uint32_t read = 0;
        EXPECT_EQ(QVByteStreamReadCompactLength(read, stream), kQVStreamStatusNormal);
        EXPECT_EQ(read, c.length);
    }
    // Another writer's one-word form up to 32767 reads as is.
    ScopedMemoryStream other(Bytes { 0x7F, 0xFF });
    // The top bit of 0x7FFF is clear, so the reader takes it as a single word, although the writer
    // above uses two words from 16384 on.
    uint32_t read = 0;
    EXPECT_EQ(QVByteStreamReadCompactLength(read, other), kQVStreamStatusNormal);
    EXPECT_EQ(read, 32767u);
}

TEST(QVStackFileEncoding, CharacterBlocksClampAndTerminate)
{
    // A one-byte prefix counts at most 255 bytes, and the count includes the closing NUL. Of the
    // 300 characters 254 are kept: 1 prefix byte + 254 + 1 NUL makes 256.
    std::string long_text(300, 'q');
    ScopedMemoryStream stream;
    ASSERT_EQ(QVByteStreamWriteCString(long_text.c_str(), stream, 1), kQVStreamStatusNormal);
    Bytes bytes = stream.Bytes();
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[254], 'q');
    EXPECT_EQ(bytes[255], 0);

    // An empty string and a null one both become a bare zero prefix of the width asked for, here 2
    // and 4 bytes. The width of 3 is not supported and adds nothing, which leaves six zeros.
    ScopedMemoryStream empty;
    QVByteStreamWriteCString("", empty, 2);
    QVByteStreamWriteCString(nullptr, empty, 4);
    QVByteStreamWriteCString("ab", empty, 3);
    EXPECT_EQ(empty.Bytes(), (Bytes { 0, 0, 0, 0, 0, 0 }));

    // The first block has a count of 3, for a, b and the NUL; the last two bytes are a second
    // block with a count of 0.
    ScopedMemoryStream block(Bytes { 0, 3, 'a', 'b', 0, 0, 0 });
    char* string = nullptr;
    EXPECT_EQ(QVByteStreamReadCString(string, block, 2), kQVStreamStatusNormal);
    EXPECT_STREQ(string, "ab");
    QVMemoryDeallocate(string);
    EXPECT_EQ(QVByteStreamReadCString(string, block, 2), kQVStreamStatusNormal);
    // A zero count reads as a null pointer, not as an allocated empty string, so there is nothing
    // to free.
    EXPECT_EQ(string, nullptr);
    // All seven bytes are used up, so even the prefix of a third block is missing.
    EXPECT_EQ(QVByteStreamSkipCString(block, 2), kQVStreamStatusError);

    // A damaged block whose terminator is no NUL still reads as a C string
    // that ends at the block's end.
    ScopedMemoryStream unterminated(Bytes { 0, 3, 'a', 'b', 'x' });
    EXPECT_EQ(QVByteStreamReadCString(string, unterminated, 2), kQVStreamStatusNormal);
    ASSERT_NE(string, nullptr);
    // The count of 3 covers the x as well; its place is taken by the terminator.
    EXPECT_EQ(string[2], '\0');
    EXPECT_STREQ(string, "ab");
    QVMemoryDeallocate(string);
}

TEST(QVStackFileEncoding, TranslationFromMacRoman)
{
    EXPECT_EQ(QVMacRomanToNativeTable[0x80], 0xC4);
    EXPECT_EQ(QVMacRomanToNativeTable[0xDB], 0xA4);
    EXPECT_EQ(QVMacRomanToNativeTable[0xF0], 128);
    EXPECT_EQ(QVMacRomanToNativeTable[1], 138);
    // The reverse table must undo the entries checked above: 0xDB goes to 0xA4, and 0xA4 back to
    // 0xDB.
    EXPECT_EQ(QVNativeToMacRomanTable[0xA4], 0xDB);
    EXPECT_EQ(QVNativeToMacRomanTable[14], 0xAD);
    EXPECT_EQ(QVNativeToMacRomanTable[0xC4], 0x80);
    EXPECT_EQ(QVMacRomanToNativeTable[uint8_t('A')], 'A');
    // Every Mac character comes back through the reverse table.
    for (int byte = 0x80; byte < 0x100; byte++)
        EXPECT_EQ(QVNativeToMacRomanTable[QVMacRomanToNativeTable[byte]], byte) << byte;

    Bytes stored = { 0, 2, 0x80, 0 };
    // The flag is global and affects later reads in the process, so the test ends by clearing it.
    // The checks in between are EXPECTs, which do not leave the test before that point.
    QVCharsetTranslateFlag = 1;
    ScopedMemoryStream translated(stored);
    char* string = nullptr;
    EXPECT_EQ(QVByteStreamReadCString(string, translated, 2), kQVStreamStatusNormal);
    EXPECT_EQ(static_cast<uint8_t>(string[0]), 0xC4);
    QVMemoryDeallocate(string);
    // The flag is still set here: it is the choice of call, not the flag, that keeps the stored
    // 0x80 as it is.
    ScopedMemoryStream untranslated(stored);
    EXPECT_EQ(QVByteStreamReadCStringUntranslated(string, untranslated, 2), kQVStreamStatusNormal);
    EXPECT_EQ(static_cast<uint8_t>(string[0]), 0x80);
    QVMemoryDeallocate(string);
    // UTF-8 strings of version 7000 are never translated.
    ScopedMemoryStream modern(Bytes { 0, 2, 0xC2, 0x80 });
    QVStringRef text = nullptr;
    EXPECT_EQ(QVByteStreamReadString(text, modern, true), kQVStreamStatusNormal);
    // C2 80 is the UTF-8 form of U+0080. Had the bytes gone through the table first, 0x80 would
    // have become 0xC4 and the sequence would be lost.
    EXPECT_EQ(QVStringGetCharAtIndex(text, 0), u'\u0080');
    QVValueRelease(text);
    QVCharsetTranslateFlag = 0;
}

TEST(QVStackFileEncoding, StringsRoundTripInEveryVersion)
{
    // From empty and plain ASCII to one character of two UTF-8 bytes and one of three.
    const char* texts[] = { "", "plain", "caf\xC3\xA9", "\xE2\x82\xAC sign" };
    for (const char* utf8 : texts) {
        // Writer and reader must be given the same flag, because the stored bytes do not say which
        // form they are in.
        for (bool modern : { false, true }) {
            QVStringRef string = MakeString(utf8);
            ScopedMemoryStream stream;
            ASSERT_EQ(QVByteStreamWriteString(string, stream, modern), kQVStreamStatusNormal);
            stream.Rewind();
            QVStringRef read = nullptr;
            ASSERT_EQ(QVByteStreamReadString(read, stream, modern), kQVStreamStatusNormal);
            EXPECT_TRUE(QVStringIsEqualTo(read, string, 0)) << utf8 << modern;
            QVValueRelease(read);

            // The older calls take the Unicode choice and the prefix width as arguments. The
            // accented letter and the euro sign must survive the non-Unicode form too, which works
            // because the native character set has both.
            for (bool unicode : { false, true }) {
                ScopedMemoryStream legacy;
                ASSERT_EQ(QVByteStreamWriteStringLegacy(string, legacy, unicode, 2),
                    kQVStreamStatusNormal);
                legacy.Rewind();
                ASSERT_EQ(
                    QVByteStreamReadStringLegacy(read, legacy, unicode, 2), kQVStreamStatusNormal);
                EXPECT_TRUE(QVStringIsEqualTo(read, string, 0)) << utf8 << unicode;
                // read is used again by the next pass, so its string is released before the
                // pointer is overwritten.
                QVValueRelease(read);
            }
            QVValueRelease(string);
        }
    }
    // The empty string in the older form is one prefix value of 0.
    ScopedMemoryStream stream;
    QVByteStreamWriteString(kQVEmptyString, stream, false);
    EXPECT_EQ(stream.Bytes(), (Bytes { 0, 0 }));

    QVNameRef name = MakeName("Field 1");
    ScopedMemoryStream names;
    ASSERT_EQ(QVByteStreamWriteName(name, names, true), kQVStreamStatusNormal);
    names.Rewind();
    QVNameRef read = nullptr;
    ASSERT_EQ(QVByteStreamReadName(read, names, true), kQVStreamStatusNormal);
    // Compares pointers, not text: while the first name is alive, reading the same text must give
    // that very object. The read still adds a reference, hence the two releases.
    EXPECT_EQ(read, name);
    QVValueRelease(read);
    QVValueRelease(name);
}

TEST(QVStackFileEncoding, CompactLengthsOfLongStrings)
{
    // The two lengths on either side of the step from a two-byte to a four-byte prefix. Each z is
    // one byte, so the byte count equals the character count.
    for (uint32_t length : { 16383u, 16384u }) {
        std::string text(length, 'z');
        QVStringRef string = MakeString(text.c_str());
        ScopedMemoryStream stream;
        ASSERT_EQ(QVByteStreamWriteString(string, stream, true), kQVStreamStatusNormal);
        Bytes bytes = stream.Bytes();
        if (length == 16383)
            EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 2), (Bytes { 0x3F, 0xFF }));
        else
            EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes { 0xC0, 0, 0, 0 }));
        QVValueRelease(string);
    }
}

TEST(QVStackFileEncoding, TaggedScalarsExactBytes)
{
    QVNumberRef one = nullptr;
    QVNumberRef half = nullptr;
    QVNumberCreateWithInteger(1, &one);
    QVNumberCreateWithReal(0.5, &half);
    QVNameRef name = MakeName("ab");
    // One character but two UTF-8 bytes, which shows below that the stored length counts bytes.
    QVStringRef string = MakeString("\xC3\xA9");
    QVDataRef data = nullptr;
    const uint8_t data_bytes[] = { 9, 8 };
    QVDataCreateWithBytes(data_bytes, 2, &data);
    // Empty values have tags of their own (5, 7, 9, 11 and 14) and store no length. Names and
    // strings carry a compact length, so two bytes suffice here, while data carries a full
    // four-byte count. The integer is stored high byte first and the real low byte first, as in
    // the fixed-width forms.
    struct Case {
        QVValueRef value;
        Bytes bytes;
    } cases[] = {
        { kQVNull, { 0 } },
        { kQVFalse, { 1 } },
        { kQVTrue, { 2 } },
        { one, { 3, 0, 0, 0, 1 } },
        { half, { 4, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F } },
        { kQVEmptyName, { 5 } },
        { name, { 6, 0, 2, 'a', 'b' } },
        { kQVEmptyString, { 7 } },
        { string, { 8, 0, 2, 0xC3, 0xA9 } },
        { kQVEmptyData, { 9 } },
        { data, { 10, 0, 0, 0, 2, 9, 8 } },
        { kQVEmptyArray, { 11 } },
        { kQVEmptyProperList, { 14 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrittenValue(c.value), c.bytes);
        QVValueRef read = RoundTrip(c.value);
        EXPECT_TRUE(QVValueIsEqualTo(read, c.value)) << int(c.bytes[0]);
        QVValueRelease(read);
    }
    // Just the values created above are released; the kQV constants in the table were never
    // retained by this test.
    for (QVValueRef value : { QVValueRef(one), QVValueRef(half), QVValueRef(name),
             QVValueRef(string), QVValueRef(data) })
        QVValueRelease(value);
}

TEST(QVStackFileEncoding, TaggedContainers)
{
    QVArrayRef sequence = nullptr;
    QVArrayCreateMutable(&sequence);
    for (uint32_t index = 1; index <= 3; index++)
        QVArrayStoreValueAtIndex(sequence, index, kQVTrue);
    // Tag 12 holds a count of 3 and then the values alone. No keys are stored, since their order
    // stands for the indexes 1 to 3.
    EXPECT_EQ(WrittenValue(sequence), (Bytes { 12, 0, 0, 0, 3, 2, 2, 2 }));

    QVArrayRef gapped = nullptr;
    QVArrayCreateMutable(&gapped);
    QVArrayStoreValueAtIndex(gapped, 1, kQVFalse);
    // Index 2 stays empty, so the array is no longer a plain sequence and must be written with its
    // keys, under tag 13.
    QVArrayStoreValueAtIndex(gapped, 3, sequence);
    Bytes bytes = WrittenValue(gapped);
    // Guards the access to the first byte below: a failed write would leave nothing to index.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 13);
    QVValueRef read = RoundTrip(gapped);
    EXPECT_TRUE(ValuesAreDeepEqual(read, gapped));
    // The source array is mutable, but what comes from a stream is not.
    EXPECT_FALSE(QVValueIsMutable(read));
    QVValueRelease(read);

    // Keys differing only in case stay apart.
    QVArrayRef cased = nullptr;
    QVArrayCreateMutable(&cased);
    QVNameRef upper = MakeName("Key");
    QVNameRef lower = MakeName("key");
    // The true argument makes the keys case-sensitive; both entries are needed for the count of 2
    // after reading.
    QVArrayStoreValue(cased, true, upper, kQVTrue);
    QVArrayStoreValue(cased, true, lower, kQVFalse);
    read = RoundTrip(cased);
    EXPECT_EQ(QVArrayGetCount(static_cast<QVArrayRef>(read)), 2u);
    QVValueRelease(read);

    QVProperListRef list = nullptr;
    QVProperListCreateMutable(&list);
    QVProperListPushElementOntoBack(list, gapped);
    QVProperListPushElementOntoBack(list, kQVEmptyString);
    read = RoundTrip(list);
    EXPECT_TRUE(ValuesAreDeepEqual(read, list));
    QVValueRelease(read);

    // Storing a value in a container leaves the caller's own reference in place, so the inner
    // values are released here as well as their holders.
    for (QVValueRef value : { QVValueRef(sequence), QVValueRef(gapped), QVValueRef(cased),
             QVValueRef(upper), QVValueRef(lower), QVValueRef(list) })
        QVValueRelease(value);
}

TEST(QVStackFileEncoding, UnwritableValuesWriteNothing)
{
    QVSetRef set = nullptr;
    ASSERT_TRUE(QVSetCreateSingleton(3, &set));
    // The set sits inside an array that could otherwise be written, to show that a bad element
    // spoils the whole value.
    QVArrayRef holder = nullptr;
    QVArrayCreateMutable(&holder);
    QVArrayStoreValueAtIndex(holder, 1, set);
    for (QVValueRef value : { QVValueRef(set), QVValueRef(holder) }) {
        ScopedMemoryStream stream;
        EXPECT_EQ(QVByteStreamWriteValue(value, stream), kQVStreamStatusError);
        // The size must be zero for the array too: the refusal has to come before its tag and
        // count go out, or the stream would be left with half a value.
        EXPECT_EQ(QVByteStreamGetSize(stream), 0);
    }
    QVValueRelease(holder);
    QVValueRelease(set);
}

TEST(QVStackFileEncoding, BrokenTaggedInput)
{
    Bytes inputs[] = {
        { 16 }, // no such tag
        { 3, 0, 0 }, // truncated integer
        { 12, 0, 0, 0, 2, 2 }, // one element of two
        { 13, 0, 0, 0, 1, 0, 1, 'k' }, // key without a value
        { 10, 0, 0, 0, 5, 1 }, // short data
        {},
    };
    // Where elements come before the break, as with tag 12, the failure arrives when part of the
    // value is already built. Any status but normal is accepted, so the test does not tie an input
    // to one kind of failure.
    for (const Bytes& input : inputs) {
        ScopedMemoryStream stream(input);
        QVValueRef value = nullptr;
        EXPECT_NE(QVByteStreamReadValue(value, stream), kQVStreamStatusNormal);
    }
}

// Lists nested deeper than the stored form allows fail to read, one tag byte
// and a count a level, instead of recursing until the stack runs out; and a
// value built that deep is refused by the writer, so that nothing is saved
// that could not be read back.
TEST(QVStackFileEncoding, NestingBeyondTheBoundFailsBothWays)
{
    constexpr uint32_t kDeepest = 512;
    // Builds the bytes directly, without the writer, which would refuse the deeper cases. Each
    // level is tag 15 with a count of 1, and a null (tag 0) sits innermost, so 512 levels take 512
    // * 5 + 1 = 2561 bytes.
    auto nested_bytes = [](uint32_t levels) {
        Bytes bytes;
        for (uint32_t level = 0; level < levels; level++)
            bytes.insert(bytes.end(), { 15, 0, 0, 0, 1 });
        bytes.push_back(0);
        return bytes;
    };
    // The deepest level allowed, the first one refused, and one far beyond it.
    for (uint32_t levels : { kDeepest, kDeepest + 1, uint32_t { 20000 } }) {
        SCOPED_TRACE(levels);
        ScopedMemoryStream stream(nested_bytes(levels));
        QVValueRef value = nullptr;
        QVStreamStatus status = QVByteStreamReadValue(value, stream);
        EXPECT_EQ(status == kQVStreamStatusNormal, levels <= kDeepest);
        if (value != nullptr) QVValueRelease(value);
    }

    // Wraps a null in one-element lists from the inside out. The caller releases the outermost
    // value.
    auto nested_value = [](uint32_t levels) {
        QVValueRef value = QVValueRetain(kQVNull);
        for (uint32_t level = 0; level < levels; level++) {
            QVProperListRef list = nullptr;
            QVProperListRef wrapped = nullptr;
            EXPECT_TRUE(QVProperListCreateMutable(&list));
            EXPECT_TRUE(QVProperListPushElementOntoBack(list, value));
            // Takes over the mutable list and gives back a fixed copy, so list must not be
            // released again.
            EXPECT_TRUE(QVProperListCopyAndRelease(list, &wrapped));
            // The wrapper keeps the element alive by now, so the loop gives up its own reference
            // before moving one level out.
            QVValueRelease(value);
            value = wrapped;
        }
        return value;
    };
    // The same limit as in the reader: 512 levels are written, 513 are refused.
    for (uint32_t levels : { kDeepest, kDeepest + 1 }) {
        SCOPED_TRACE(levels);
        QVValueRef value = nested_value(levels);
        ScopedMemoryStream stream;
        EXPECT_EQ(QVByteStreamWriteValue(value, stream) == kQVStreamStatusNormal,
            levels <= kDeepest);
        QVValueRelease(value);
    }
}
