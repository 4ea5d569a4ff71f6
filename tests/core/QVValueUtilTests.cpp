// Value helpers, the flat and nested legacy array forms, tagged chunks and
// their checksum, and pack buffers.

#include "CoreTestSupport.h"
#include "QVArray.h"
#include "QVData.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVObjectStream.h"
#include "QVPackBuffer.h"
#include "QVProperList.h"
#include "QVStackFileEncoding.h"
#include "QVString.h"
#include "QVTaggedChunkList.h"
#include "QVValue.h"
#include "QVValueUtil.h"

#include <gtest/gtest.h>
#include <random>
#include <string.h>
#include <string>
#include <zlib.h>

using Bytes = std::vector<uint8_t>;

namespace {

// The caller owns the array and releases it. The value stored is the same kQVTrue throughout, so a
// test built on this can depend on nothing but the keys and their order. An empty list leaves an
// array without entries.
QVArrayRef ArrayWithKeys(std::initializer_list<const char*> keys)
{
    QVArrayRef array = nullptr;
    QVArrayCreateMutable(&array);
    for (const char* key : keys)
        QVArrayStoreValue(array, true, QVNAME(key), kQVTrue);
    return array;
}

// Passes the length along with the characters, so the 70000-character value further down needs no
// terminator scan. The caller releases the string.
QVStringRef Native(const std::string& text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &string);
    return string;
}

} // namespace

TEST(QVValueUtil, SequenceAndIntegerKeys)
{
    // A sequence has to start at 1, while a range may start anywhere: "0" alone is a range from 0
    // but no sequence, and "-1", "0", "1" is a range from -1. A gap ("1", "3"), a leading zero
    // ("01") or no keys at all rules out both.
    struct Case {
        std::initializer_list<const char*> keys;
        bool sequence;
        bool range;
        int32_t first;
    } cases[] = {
        { { "1", "2", "3" }, true, true, 1 },
        { { "1", "3" }, false, false, 0 },
        { { "01", "2" }, false, false, 0 },
        { { "0" }, false, true, 0 },
        { { "-1", "0", "1" }, false, true, -1 },
        { { "a" }, false, false, 0 },
        { {}, false, false, 0 },
    };
    for (const Case& c : cases) {
        QVArrayRef array = ArrayWithKeys(c.keys);
        EXPECT_EQ(QVUtilArrayIsSequence(array), c.sequence);
        int32_t first = 0;
        EXPECT_EQ(QVUtilArrayIsIntegerRange(array, first), c.range);
        // The start is compared only for a true result; the test sets no expectation on what a
        // refused array leaves in it.
        if (c.range) {
            EXPECT_EQ(first, c.first);
        }
        QVValueRelease(array);
    }
    // Starting from 9 shows that the empty key really writes 0. The conversion is looser than the
    // range test above: it takes a leading space, but not trailing characters as in "12x".
    int32_t integer = 9;
    EXPECT_TRUE(QVUtilKeyToInteger(kQVEmptyName, integer));
    EXPECT_EQ(integer, 0);
    EXPECT_TRUE(QVUtilKeyToInteger(QVNAME(" -12"), integer));
    EXPECT_EQ(integer, -12);
    EXPECT_FALSE(QVUtilKeyToInteger(QVNAME("12x"), integer));
}

TEST(QVValueUtil, EmptinessAndParsing)
{
    QVListRef list = nullptr;
    QVListCreateMutable(',', &list);
    QVValueRef empties[]
        = { kQVNull, kQVEmptyName, kQVEmptyArray, kQVEmptyString, kQVEmptyData, list };
    for (QVValueRef value : empties)
        EXPECT_TRUE(QVValueIsEmpty(value));
    // Emptiness is neither "has no entries" nor "is false": an empty proper list and kQVFalse both
    // count as values, unlike the empty array or the comma list before its first append.
    EXPECT_FALSE(QVValueIsEmpty(kQVEmptyProperList));
    EXPECT_FALSE(QVValueIsEmpty(kQVFalse));
    EXPECT_TRUE(QVUtilListAppendCString(list, "x"));
    // A null C string is accepted as an append and reports success, so callers need not test for
    // it first.
    EXPECT_TRUE(QVUtilListAppendCString(list, nullptr));
    EXPECT_FALSE(QVValueIsEmpty(list));
    QVValueRelease(list);

    QVChar* wide = nullptr;
    ASSERT_TRUE(QVUtilAllocateWideChars(3, wide));
    // The three characters or together to 0 only if each of them is 0, so this checks that the
    // allocation arrives zeroed.
    EXPECT_EQ(wide[0] | wide[1] | wide[2], 0);
    QVMemoryDeallocate(wide);

    int32_t integer = 0;
    double real = 0;
    QVStringRef text = Native("42");
    EXPECT_TRUE(QVUtilStringParseInteger(text, integer));
    EXPECT_EQ(integer, 42);
    QVValueRelease(text);
    // The value is the whole number 45, but the integer parser goes by the spelling and refuses
    // the point and exponent. 45.0 is exact in a double, which is why plain equality works.
    text = Native("4.5e1");
    EXPECT_FALSE(QVUtilStringParseInteger(text, integer));
    EXPECT_TRUE(QVUtilStringParseDouble(text, real));
    EXPECT_EQ(real, 45.0);
    QVValueRelease(text);
}

TEST(QVValueUtil, FlatLegacyArray)
{
    QVArrayRef array = nullptr;
    QVArrayCreateMutable(&array);
    QVStringRef short_value = Native("v");
    QVArrayStoreValue(array, true, QVNAME("k"), short_value);
    QVArrayStoreValue(array, true, kQVEmptyName, kQVTrue);
    // The flat form has no room for an array inside an array. This entry is left out without an
    // error, and the count written below is 2 although the array holds 3.
    QVArrayStoreValue(array, true, QVNAME("nested"), kQVEmptyArray);

    ScopedMemoryStream stream;
    ASSERT_EQ(QVUtilArrayWriteLegacy(array, stream), kQVStreamStatusNormal);
    Bytes bytes = stream.Bytes();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes { 0, 0, 0, 2 }));
    // k=v is 02 'k' 00 00 01 'v' and the empty key is 01 00 before "true".
    EXPECT_EQ(bytes.size(), 4u + 6u + 2u + 6u);

    stream.Rewind();
    QVArrayRef read = nullptr;
    QVArrayCreateMutable(&read);
    ASSERT_EQ(QVUtilArrayReadLegacy(read, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVArrayGetCount(read), 2u);
    QVValueRef value = nullptr;
    ASSERT_TRUE(QVArrayFetchValue(read, true, kQVEmptyName, &value));
    // Types do not survive this form: kQVTrue was stored and text comes back.
    EXPECT_TRUE(QVStringIsEqualToCString(static_cast<QVStringRef>(value), "true", 0));
    QVValueRelease(read);

    // One long value switches every value length to 4 bytes.
    QVStringRef long_value = Native(std::string(70000, 'w'));
    QVArrayStoreValue(array, true, QVNAME("long"), long_value);
    ScopedMemoryStream wide;
    ASSERT_EQ(QVUtilArrayWriteLegacy(array, wide), kQVStreamStatusNormal);
    bytes = wide.Bytes();
    // 70000 is past 65535, the most a 2-byte length can hold. The header stays a big-endian word,
    // now with 0x40 in its top byte beside the count of 3: "k", the empty key and "long", still
    // without "nested".
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes { 0x40, 0, 0, 3 }));
    wide.Rewind();
    // The first array was released above, so the variable gets a new one here. Values fetched from
    // it are not released by the test and are used before the array goes.
    QVArrayCreateMutable(&read);
    ASSERT_EQ(QVUtilArrayReadLegacy(read, wide), kQVStreamStatusNormal);
    ASSERT_TRUE(QVArrayFetchValue(read, true, QVNAME("long"), &value));
    EXPECT_EQ(QVStringGetLength(static_cast<QVStringRef>(value)), 70000u);
    QVValueRelease(read);

    for (QVValueRef held : { QVValueRef(array), QVValueRef(short_value), QVValueRef(long_value) })
        QVValueRelease(held);
}

TEST(QVValueUtil, NestedArrayFormAndMeasure)
{
    QVArrayRef inner = nullptr;
    QVArrayCreateMutable(&inner);
    QVNumberRef number = nullptr;
    QVNumberCreateWithReal(2.5, &number);
    QVArrayStoreValue(inner, true, QVNAME("n"), number);
    QVArrayStoreValue(inner, true, QVNAME("z"), kQVNull);

    QVArrayRef outer = nullptr;
    QVArrayCreateMutable(&outer);
    QVArrayStoreValue(outer, true, QVNAME("in"), inner);
    QVArrayStoreValue(outer, true, QVNAME("t"), kQVFalse);

    uint32_t measured = QVUtilArrayMeasureNested(outer, false);
    // An entry costs its key's letters plus 10 and its content: "false" under "t" is 1 + 10 + 5. A
    // nested array adds 11 to its key and then its own entries, 15 for the number and 7 for the
    // null. In all 4 + 35 + 16 + 1 = 56.
    EXPECT_EQ(measured, 4u + (2 + 11 + (15 + 7)) + (1 + 15) + 1);
    ScopedMemoryStream stream;
    {
        QVObjectOutputStream output(stream);
        ASSERT_EQ(QVUtilArrayWriteNested(outer, false, output), kQVStreamStatusNormal);
        // The flush has to come before the size is read and the stream rewound, so that the output
        // object holds nothing back.
        ASSERT_EQ(output.Flush(), kQVStreamStatusNormal);
    }
    EXPECT_EQ(QVByteStreamGetSize(stream), int64_t(measured));
    // With true as the second argument the entry "t" drops out and 40 bytes remain; the nested
    // array keeps both its entries.
    EXPECT_EQ(QVUtilArrayMeasureNested(outer, true), 4u + (2 + 11 + (15 + 7)) + 1);

    stream.Rewind();
    QVArrayRef read = nullptr;
    QVArrayCreateMutable(&read);
    QVObjectInputStream input(stream, measured, 2700);
    ASSERT_EQ(QVUtilArrayReadNested(read, input), kQVStreamStatusNormal);
    QVValueRef value = nullptr;
    ASSERT_TRUE(QVArrayFetchValue(read, true, QVNAME("in"), &value));
    ASSERT_TRUE(QVValueIsArray(value));
    QVValueRef nested_number = nullptr;
    ASSERT_TRUE(
        QVArrayFetchValue(static_cast<QVArrayRef>(value), true, QVNAME("n"), &nested_number));
    EXPECT_EQ(QVNumberFetchAsReal(static_cast<QVNumberRef>(nested_number)), 2.5);
    // A null does not round-trip: it is read back as an empty string.
    QVValueRef nested_null = nullptr;
    ASSERT_TRUE(QVArrayFetchValue(static_cast<QVArrayRef>(value), true, QVNAME("z"), &nested_null));
    EXPECT_TRUE(QVValueIsEqualTo(nested_null, kQVEmptyString));
    QVValueRelease(read);

    // An empty array is written as empty text, its size field n + 9.
    QVArrayRef holder = nullptr;
    QVArrayCreateMutable(&holder);
    QVArrayStoreValue(holder, true, QVNAME("e"), kQVEmptyArray);
    ScopedMemoryStream empty;
    {
        QVObjectOutputStream output(empty);
        ASSERT_EQ(QVUtilArrayWriteNested(holder, false, output), kQVStreamStatusNormal);
        output.Flush();
    }
    // Count 1, kind 2, size 10, the key with its terminator, a text length of 0 and a closing
    // zero. The size counts its own 4 bytes, the key's 2 and the text length's 4, but not the kind
    // byte.
    EXPECT_EQ(empty.Bytes(), (Bytes { 0, 0, 0, 1, 2, 0, 0, 0, 10, 'e', 0, 0, 0, 0, 0, 0 }));

    // Unknown kinds fail.
    ScopedMemoryStream bad(Bytes { 0, 0, 0, 1, 6, 0, 0, 0, 0 });
    QVObjectInputStream bad_input(bad, 9, 2700);
    EXPECT_EQ(QVUtilArrayReadNested(holder, bad_input), kQVStreamStatusError);

    for (QVValueRef held :
        { QVValueRef(inner), QVValueRef(outer), QVValueRef(number), QVValueRef(holder) })
        QVValueRelease(held);
}

TEST(QVTaggedChunkList, SerializeParseAndTamper)
{
    QVTaggedChunkList list;
    void* block = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(list.Serialize(block, length));
    // Without chunks the block is the 12-byte header alone, and a list must accept that form too.
    EXPECT_EQ(length, 12u);
    QVTaggedChunkList empty;
    EXPECT_TRUE(empty.Parse(block, length));
    QVMemoryDeallocate(block);

    ASSERT_TRUE(list.Set(0x4E4D4541, "abcde", 5));
    ASSERT_TRUE(list.Serialize(block, length));
    // The chunk adds an 8-byte header, 5 bytes of data and 3 of padding to the 12-byte list
    // header. Its length field below still says 5, so a reader has to round up to find the next
    // chunk.
    ASSERT_EQ(length, 28u);
    Bytes bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + length);
    QVMemoryDeallocate(block);
    // The bytes at offsets 8 to 11 are skipped by both comparisons.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes { 'Q', 'D', 'C', 'T', 0, 0, 0, 28 }));
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.end()),
        (Bytes { 'N', 'M', 'E', 'A', 0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e', 0, 0, 0 }));

    QVTaggedChunkList parsed;
    ASSERT_TRUE(parsed.Parse(bytes.data(), length));
    const void* data = nullptr;
    uint32_t data_length = 0;
    ASSERT_TRUE(parsed.Get(0x4E4D4541, data, data_length));
    EXPECT_EQ(std::string(static_cast<const char*>(data), data_length), "abcde");
    EXPECT_FALSE(parsed.Find(1));

    // Starts right after the 12-byte header and flips one bit at a time. The last three offsets,
    // 25 to 27, are padding, so even bytes that Get does not return must be intact for the block
    // to parse.
    for (size_t index = 12; index < bytes.size(); index++) {
        Bytes tampered = bytes;
        tampered[index] ^= 0x01;
        QVTaggedChunkList broken;
        EXPECT_FALSE(broken.Parse(tampered.data(), length)) << index;
    }
    EXPECT_FALSE(parsed.Parse(bytes.data(), 27));
}

TEST(QVTaggedChunkList, ChecksumMatchesAdlerOnlyForShortInputs)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (size_t size : { size_t(10), size_t(6000) }) {
        Bytes bytes(size);
        for (auto& byte : bytes)
            byte = static_cast<uint8_t>(random());
        EXPECT_EQ(
            QVUtilAdler32(bytes.data(), size), adler32(1, bytes.data(), static_cast<uInt>(size)));
    }
    Bytes ones(20000, 0xFF);
    // The two functions part ways on long runs of high bytes, so zlib's cannot simply replace this
    // one: checksums of such data would change.
    EXPECT_NE(QVUtilAdler32(ones.data(), ones.size()), adler32(1, ones.data(), 20000));
    EXPECT_EQ(QVUtilAdler32(nullptr, 0), 1u);
}

TEST(QVPackBuffer, AppendAndReadBack)
{
    QVPackBuffer buffer {};
    EXPECT_TRUE(QVUtilPackBufferAppendBytes(buffer, nullptr, 0));
    EXPECT_EQ(buffer.capacity, 0u);
    ASSERT_TRUE(QVUtilPackBufferAppendUInt32(buffer, 0xA1B2C3D4));
    ASSERT_TRUE(QVUtilPackBufferAppendBlock(buffer, "xyz", 3));
    ASSERT_TRUE(QVUtilPackBufferAppendBlock(buffer, nullptr, 0));
    // Capacity grows by exactly what is appended: 4 for the number, 4 + 3 for the block and 4 for
    // the empty block's length. The empty append before them allocated nothing.
    EXPECT_EQ(buffer.capacity, 15u);

    uint32_t offset = 0;
    uint32_t value = 0;
    ASSERT_TRUE(QVUtilPackBufferReadUInt32(buffer.bytes, buffer.offset, offset, value));
    EXPECT_EQ(value, 0xA1B2C3D4);
    char small[2];
    void* block = nullptr;
    uint32_t length = 0;
    // A destination of 2 bytes cannot take the 3-byte block. The failed read must leave the offset
    // at the block's length field, because the next call reads the same block again, this time
    // into memory it allocates and the caller frees.
    uint32_t saved = offset;
    EXPECT_FALSE(QVUtilPackBufferReadBlock(
        buffer.bytes, buffer.offset, offset, small, sizeof small, block, length));
    EXPECT_EQ(offset, saved);
    ASSERT_TRUE(
        QVUtilPackBufferReadBlock(buffer.bytes, buffer.offset, offset, nullptr, 0, block, length));
    EXPECT_EQ(std::string(static_cast<char*>(block), length), "xyz");
    QVMemoryDeallocate(block);
    ASSERT_TRUE(
        QVUtilPackBufferReadBlock(buffer.bytes, buffer.offset, offset, nullptr, 0, block, length));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(QVUtilPackBufferReadUInt32(buffer.bytes, buffer.offset, offset, value));
    QVMemoryDeallocate(buffer.bytes);
}
