// Tests of the foundation streams: the generic operations, the big-endian
// readers and writers, the value decoders and the memory streams.

#include "QVAllocationFailureCheck.h"
#include "QVArray.h"
#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVStream.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The memory output stream's state as the stream keeps it.
struct OutputStateView {
    // Fields must keep the same order and widths as the stream's own state, because OutputState
    // casts that memory to this struct. A mismatch would still compile and the capacity checks
    // would read the wrong bytes.
    unsigned char* buffer;
    uint32_t length;
    uint32_t capacity;
};

// Returns a live view, not a snapshot: a later write or finish shows through the same reference,
// and it is valid only while the stream is alive.
const OutputStateView& OutputState(QVStreamRef stream)
{
    return *static_cast<const OutputStateView*>(QVStreamGetState(stream));
}

// Takes over the finished buffer, copies it into a vector and deallocates it, so callers own
// nothing but the result. The stream itself is not released and can be written again. An empty
// stream yields an empty vector.
Bytes Finish(QVStreamRef stream)
{
    void* bytes = nullptr;
    size_t length = 0;
    EXPECT_TRUE(QVMemoryOutputStreamFinish(stream, &bytes, &length));
    Bytes result(static_cast<unsigned char*>(bytes), static_cast<unsigned char*>(bytes) + length);
    QVMemoryDeallocate(bytes);
    return result;
}

// Runs one writer on a fresh stream and returns what it stored. The bytes are taken before the
// release, since finishing needs a live stream. The checks are EXPECT because gtest's ASSERT
// macros return without a value and so cannot be used in a function that returns one.
Bytes Written(const std::function<bool(QVStreamRef)>& write)
{
    QVStreamRef stream = nullptr;
    EXPECT_TRUE(QVMemoryOutputStreamCreate(&stream));
    EXPECT_TRUE(write(stream));
    Bytes result = Finish(stream);
    QVValueRelease(stream);
    return result;
}

// An input stream over its own copy of the bytes.
class Input {
public:
    explicit Input(Bytes bytes)
        : m_bytes(std::move(bytes))
    {
        EXPECT_TRUE(QVMemoryInputStreamCreate(m_bytes.data(), m_bytes.size(), &m_stream));
    }
    // The release runs in the destructor body, before the members are destroyed, so m_bytes
    // outlives the stream that was created over its data.
    ~Input() { QVValueRelease(m_stream); }
    QVStreamRef operator*() const { return m_stream; }
    uint64_t Position() const
    {
        // Starts at the largest value so that a failed tell cannot pass for a plausible position
        // such as 0.
        uint64_t position = ~uint64_t(0);
        EXPECT_TRUE(QVStreamTell(m_stream, &position));
        return position;
    }

private:
    Bytes m_bytes;
    QVStreamRef m_stream = nullptr;
};

// Takes the left side by value so that a chain of + appends to one temporary. For example, Bytes {
// 4 } + EncodedString("abc") gives 4, 0, 0, 0, 3, 'a', 'b', 'c'.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds the form the string and name readers expect: a four-byte length, most significant byte
// first, then the characters without their terminating zero. "abc" becomes 0, 0, 0, 3, 'a', 'b',
// 'c', and "" becomes four zero bytes.
Bytes EncodedString(const char* text)
{
    uint32_t n = uint32_t(strlen(text));
    Bytes bytes = { uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n) };
    return bytes + Bytes(text, text + n);
}

// A name made for the test and released by it (names made by QVNAME live on).
class Name {
public:
    explicit Name(const char* text)
    {
        EXPECT_TRUE(QVNameCreateWithNativeChars(text, uint32_t(strlen(text)), &m_name));
    }
    ~Name() { QVValueRelease(m_name); }
    QVNameRef operator*() const { return m_name; }

private:
    QVNameRef m_name = nullptr;
};

// Compares by content against a temporary string that is released before returning. The caller
// keeps its own reference to the string passed in.
bool StringIs(QVStringRef string, const char* text)
{
    QVStringRef expected = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &expected));
    bool equal = QVStringIsEqualTo(string, expected, kQVStringCompareExact);
    QVValueRelease(expected);
    return equal;
}

TEST(QVStream, WritersStoreFullWidthMostSignificantByteFirst)
{
    struct Case {
        const char* name;
        std::function<bool(QVStreamRef)> write;
        Bytes expected;
    };
    // Negative integers are expected in two's complement: -2 in one byte is 256 - 2 = 0xFE, and
    // wider types extend it with 0xFF in front. Doubles are IEEE 754: 1.0 has the exponent field
    // 0x3FF, giving 3F F0. -2.5 is -1.25 * 2, so sign and exponent give 0xC00 and the fraction .25
    // gives 4, hence C0 04.
    const Case cases[] = {
        { "UInt8", [](QVStreamRef s) { return QVStreamWriteUInt8(s, 0xAB); }, { 0xAB } },
        { "Int8", [](QVStreamRef s) { return QVStreamWriteInt8(s, -2); }, { 0xFE } },
        { "UInt16", [](QVStreamRef s) { return QVStreamWriteUInt16(s, 0x1234); }, { 0x12, 0x34 } },
        { "Int16", [](QVStreamRef s) { return QVStreamWriteInt16(s, -2); }, { 0xFF, 0xFE } },
        { "UInt32", [](QVStreamRef s) { return QVStreamWriteUInt32(s, 0x01020304); },
            { 1, 2, 3, 4 } },
        { "Int32", [](QVStreamRef s) { return QVStreamWriteInt32(s, -2); },
            { 0xFF, 0xFF, 0xFF, 0xFE } },
        { "UInt64", [](QVStreamRef s) { return QVStreamWriteUInt64(s, 0x0102030405060708); },
            { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "Int64", [](QVStreamRef s) { return QVStreamWriteInt64(s, -2); },
            { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE } },
        { "Double", [](QVStreamRef s) { return QVStreamWriteDouble(s, 1.0); },
            { 0x3F, 0xF0, 0, 0, 0, 0, 0, 0 } },
        { "NegativeDouble", [](QVStreamRef s) { return QVStreamWriteDouble(s, -2.5); },
            { 0xC0, 0x04, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.write), c.expected) << c.name;
}

TEST(QVStream, ReadersDecodeBigEndian)
{
    // Holds exactly the 38 bytes that the nine reads below consume in order (1+1+2+2+4+4+8+8+8),
    // which is why one more read at the end must fail.
    Input input({ 0xAB, 0xFE, 0x12, 0x34, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF,
        0xFE, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xC0, 0x04, 0,
        0, 0, 0, 0, 0 });
    uint8_t u8 = 0;
    int8_t i8 = 0;
    uint16_t u16 = 0;
    int16_t i16 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    uint64_t u64 = 0;
    int64_t i64 = 0;
    double real = 0;
    // These are ASSERT because each read starts where the previous one stopped; after one failure
    // the later values would be taken from the wrong offsets.
    ASSERT_TRUE(QVStreamReadUInt8(*input, &u8));
    ASSERT_TRUE(QVStreamReadInt8(*input, &i8));
    ASSERT_TRUE(QVStreamReadUInt16(*input, &u16));
    ASSERT_TRUE(QVStreamReadInt16(*input, &i16));
    ASSERT_TRUE(QVStreamReadUInt32(*input, &u32));
    ASSERT_TRUE(QVStreamReadInt32(*input, &i32));
    ASSERT_TRUE(QVStreamReadUInt64(*input, &u64));
    ASSERT_TRUE(QVStreamReadInt64(*input, &i64));
    ASSERT_TRUE(QVStreamReadDouble(*input, &real));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(i8, -2);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(u64, 0x0102030405060708u);
    EXPECT_EQ(i64, -2);
    EXPECT_EQ(real, -2.5);
    EXPECT_FALSE(QVStreamReadUInt8(*input, &u8));
}

TEST(QVStream, WrittenValuesReadBack)
{
    // Uses values at the edges: the minimum integers have only the top bit set, and 1e-300 has no
    // exact binary form, so it compares equal below only if every bit survives.
    Bytes bytes = Written([](QVStreamRef s) {
        return QVStreamWriteInt64(s, INT64_MIN) && QVStreamWriteDouble(s, 1e-300)
            && QVStreamWriteInt32(s, INT32_MIN) && QVStreamWriteUInt16(s, 0xFFFF);
    });
    Input input(bytes);
    int64_t i64 = 0;
    double real = 0;
    int32_t i32 = 0;
    uint16_t u16 = 0;
    ASSERT_TRUE(QVStreamReadInt64(*input, &i64) && QVStreamReadDouble(*input, &real)
        && QVStreamReadInt32(*input, &i32) && QVStreamReadUInt16(*input, &u16));
    EXPECT_EQ(i64, INT64_MIN);
    EXPECT_EQ(real, 1e-300);
    EXPECT_EQ(i32, INT32_MIN);
    EXPECT_EQ(u16, 0xFFFF);
}

TEST(QVMemoryInputStream, ShortReadFailsSilentlyAndKeepsPosition)
{
    Input input({ 1, 2, 3, 4, 5 });
    uint16_t u16 = 0;
    ASSERT_TRUE(QVStreamReadUInt16(*input, &u16));
    // A marker value that shows whether the failed read touched its output. Two of the five bytes
    // are already consumed, so three remain and a four-byte read cannot be met.
    uint32_t u32 = 0xDEAD;
    EXPECT_FALSE(QVStreamReadUInt32(*input, &u32));
    EXPECT_EQ(u32, 0xDEADu);
    EXPECT_FALSE(QVErrorIsPending());
    EXPECT_EQ(input.Position(), 2u);
    size_t available = 0;
    ASSERT_TRUE(QVStreamGetAvailableForRead(*input, &available));
    EXPECT_EQ(available, 3u);
    // A skip is all or nothing: four bytes with three left fails without moving, while exactly
    // three succeeds and reaches the end.
    EXPECT_FALSE(QVStreamSkip(*input, 4));
    EXPECT_EQ(input.Position(), 2u);
    EXPECT_TRUE(QVStreamSkip(*input, 3));
    bool finished = false;
    // Goes through the callback table directly to ask whether the stream is at its end.
    ASSERT_TRUE(QVStreamGetCallbacks(*input)->is_finished(*input, &finished));
    EXPECT_TRUE(finished);
}

TEST(QVMemoryInputStream, MarkResetAndSeek)
{
    Input input({ 10, 20, 30, 40 });
    uint8_t byte = 0;
    ASSERT_TRUE(QVStreamReadUInt8(*input, &byte));
    // The mark is set at position 1, after the first byte. Its second argument is 0, yet the two
    // bytes read afterwards do not stop the reset from returning there.
    ASSERT_TRUE(QVStreamMark(*input, 0));
    // Both reads store into the same variable, so only the second, 30, remains to be checked.
    ASSERT_TRUE(QVStreamReadUInt8(*input, &byte) && QVStreamReadUInt8(*input, &byte));
    EXPECT_EQ(byte, 30);
    ASSERT_TRUE(QVStreamReset(*input));
    ASSERT_TRUE(QVStreamReadUInt8(*input, &byte));
    EXPECT_EQ(byte, 20);

    EXPECT_TRUE(QVStreamSeek(*input, 4)); // the end itself is a position
    EXPECT_FALSE(QVStreamSeek(*input, 5));
    // Cut to 32 bits this position would be 1, which is valid in a four-byte stream, so the
    // refusal shows that the whole 64-bit value is compared.
    EXPECT_FALSE(QVStreamSeek(*input, (uint64_t(1) << 32) + 1));
    // Still 4 from the one successful seek: the two refused ones did not move the stream.
    EXPECT_EQ(input.Position(), 4u);
    ASSERT_TRUE(QVStreamSeek(*input, 0));
    ASSERT_TRUE(QVStreamReadUInt8(*input, &byte));
    EXPECT_EQ(byte, 10);
}

TEST(QVMemoryInputStream, CapabilitiesAndUnsupportedOperations)
{
    Input input({ 1 });
    EXPECT_TRUE(QVStreamIsReadable(*input));
    EXPECT_FALSE(QVStreamIsWritable(*input));
    EXPECT_TRUE(QVStreamIsMarkable(*input));
    EXPECT_TRUE(QVStreamIsSeekable(*input));
    size_t count = 0;
    // Operations a stream does not support return false and leave no pending error, as checked
    // after each group of calls.
    EXPECT_FALSE(QVStreamWriteUInt8(*input, 1));
    EXPECT_FALSE(QVStreamGetAvailableForWrite(*input, &count));
    EXPECT_FALSE(QVErrorIsPending());

    QVStreamRef output = nullptr;
    ASSERT_TRUE(QVMemoryOutputStreamCreate(&output));
    EXPECT_FALSE(QVStreamIsReadable(output));
    EXPECT_TRUE(QVStreamIsWritable(output));
    EXPECT_FALSE(QVStreamIsMarkable(output));
    EXPECT_FALSE(QVStreamIsSeekable(output));
    uint8_t byte = 0;
    uint64_t position = 0;
    EXPECT_FALSE(QVStreamReadUInt8(output, &byte));
    EXPECT_FALSE(QVStreamSkip(output, 1));
    EXPECT_FALSE(QVStreamMark(output, 1));
    EXPECT_FALSE(QVStreamReset(output));
    EXPECT_FALSE(QVStreamTell(output, &position));
    EXPECT_FALSE(QVStreamSeek(output, 0));
    ASSERT_TRUE(QVStreamGetAvailableForWrite(output, &count));
    // An output stream with nothing written reports the largest 32-bit value as its room, not the
    // capacity of its buffer, which is still 0 at this point.
    EXPECT_EQ(count, 0xFFFFFFFFu);
    // Starts true so that the check passes only if the callback really stores false.
    bool finished = true;
    ASSERT_TRUE(QVStreamGetCallbacks(output)->is_finished(output, &finished));
    EXPECT_FALSE(finished);
    EXPECT_FALSE(QVErrorIsPending());
    QVValueRelease(output);
}

TEST(QVMemoryOutputStream, GrowsInWholeBlocksAndFinishHandsOverExactLength)
{
    QVStreamRef stream = nullptr;
    ASSERT_TRUE(QVMemoryOutputStreamCreate(&stream));
    EXPECT_EQ(OutputState(stream).capacity, 0u);
    ASSERT_TRUE(QVStreamWriteUInt8(stream, 7));
    // One byte is enough to obtain a whole block of 65536. The capacities in this test all fit
    // (length / 65536 + 1) * 65536.
    EXPECT_EQ(OutputState(stream).capacity, 65536u);
    EXPECT_EQ(Finish(stream), Bytes { 7 });
    // Finishing hands the buffer away and puts the state back to empty, so the same stream can be
    // finished again or reused, as the following steps do.
    EXPECT_EQ(OutputState(stream).length, 0u);
    EXPECT_EQ(OutputState(stream).capacity, 0u);
    EXPECT_EQ(Finish(stream), Bytes {});

    // A write that exactly fills the next multiple still grows past it.
    Bytes block(65536, 0x5A);
    ASSERT_TRUE(QVStreamWrite(stream, block.data(), block.size()));
    // The length is now exactly 65536, and 65536 / 65536 + 1 gives two blocks, not one.
    EXPECT_EQ(OutputState(stream).capacity, 131072u);
    // Brings the length to 131071, one short of the capacity, so nothing grows.
    ASSERT_TRUE(QVStreamWrite(stream, block.data(), 65535));
    EXPECT_EQ(OutputState(stream).capacity, 131072u);
    // The length becomes 131073, which needs a third block: 3 * 65536 = 196608.
    ASSERT_TRUE(QVStreamWriteUInt16(stream, 0x0102)); // one byte more than there is room for
    EXPECT_EQ(OutputState(stream).capacity, 196608u);
    Bytes all = Finish(stream);
    ASSERT_EQ(all.size(), 131073u);
    // The two bytes of the last write lie on either side of the old capacity of 131072, at indexes
    // 131071 and 131072, so these checks cover a write that straddles a growth.
    EXPECT_EQ(all[131071], 1);
    EXPECT_EQ(all.back(), 2);
    QVValueRelease(stream);
}

// A stream whose only entries are tell and seek over a counter, and one with
// none at all, for the generic fallbacks.
struct Counter {
    uint64_t position;
    // Points to an int owned by the test, which must outlive the stream because the destroy
    // callback increments it.
    int* destroyed;
};

// Gives access to the state block inside the stream, so it may be used only on streams created
// with sizeof(Counter) as their state size. The state has to be assigned before the stream is
// released, since destroy follows its pointer.
Counter& CounterOf(QVStreamRef stream)
{
    return *static_cast<Counter*>(QVStreamGetState(stream));
}

const QVStreamCallbacks kTellSeekCallbacks = {
    .destroy = [](QVStreamRef s) { *CounterOf(s).destroyed += 1; },
    .is_finished = nullptr,
    .get_available_for_read = nullptr,
    .read = nullptr,
    .get_available_for_write = nullptr,
    .write = nullptr,
    .skip = nullptr,
    .mark = nullptr,
    .reset = nullptr,
    .tell =
        [](QVStreamRef s, uint64_t* r) {
            *r = CounterOf(s).position;
            return true;
        },
    .seek =
        [](QVStreamRef s, uint64_t p) {
            // Accepts any position without a bound, which lets the skip test move beyond 32 bits.
            CounterOf(s).position = p;
            return true;
        },
};

const QVStreamCallbacks kEmptyCallbacks = {};

TEST(QVStream, SkipFallsBackOnTellAndSeek)
{
    int destroyed = 0;
    QVStreamRef stream = nullptr;
    ASSERT_TRUE(QVStreamCreate(&kTellSeekCallbacks, sizeof(Counter), &stream));
    EXPECT_EQ(QVStreamGetCallbacks(stream), &kTellSeekCallbacks);
    // Placed just below 2^32 so that the skip must carry: 0xFFFFFFF0 + 0x20 = 0x100000010, whereas
    // 32-bit arithmetic would wrap to 0x10.
    CounterOf(stream) = { 0xFFFFFFF0u, &destroyed };
    ASSERT_TRUE(QVStreamSkip(stream, 0x20));
    EXPECT_EQ(CounterOf(stream).position, 0x100000010u); // 64-bit addition
    QVValueRelease(stream);
    EXPECT_EQ(destroyed, 1);

    ASSERT_TRUE(QVStreamCreate(&kEmptyCallbacks, 0, &stream));
    // With no skip entry and no tell and seek to stand in for it, the skip reports failure but
    // raises no error.
    EXPECT_FALSE(QVStreamSkip(stream, 1));
    EXPECT_FALSE(QVErrorIsPending());
    QVValueRelease(stream); // no destroy entry
}

TEST(QVStream, IsCustomValueEqualOnlyToItself)
{
    int destroyed = 0;
    QVStreamRef stream = nullptr;
    ASSERT_TRUE(QVStreamCreate(&kTellSeekCallbacks, sizeof(Counter), &stream));
    CounterOf(stream) = { 0, &destroyed };
    EXPECT_EQ(QVValueGetTypeCode(stream), kQVValueTypeCodeCustom);
    EXPECT_EQ(QVValueGetTypeInfo(stream), kQVStreamTypeInfo);
    EXPECT_EQ(QVStreamTypeInfo(), kQVStreamTypeInfo);

    QVValueRef copy = nullptr;
    // Copying a stream yields the same object with one more reference, so the copy needs its own
    // release and that release must not destroy the stream.
    ASSERT_TRUE(QVValueCopy(stream, &copy));
    EXPECT_EQ(copy, stream);
    EXPECT_EQ(QVValueGetRetainCount(stream), 2u);
    QVValueRelease(copy);

    QVStreamRef other = nullptr;
    ASSERT_TRUE(QVStreamCreate(&kTellSeekCallbacks, sizeof(Counter), &other));
    // Has the same callbacks and the same contents as the first stream, so the inequality below
    // can come only from identity.
    CounterOf(other) = { 0, &destroyed };
    EXPECT_TRUE(QVValueIsEqualTo(stream, stream));
    EXPECT_FALSE(QVValueIsEqualTo(stream, other));
    EXPECT_EQ(QVValueHash(stream), QVHashPointer(stream));
    QVValueRelease(other);
    QVValueRelease(stream);
    // One call for each of the two streams; the extra reference taken by the copy did not add a
    // third.
    EXPECT_EQ(destroyed, 2);
}

TEST(QVStream, ReadValueByTag)
{
    struct Case {
        Bytes encoded;
        std::function<bool(QVValueRef)> check;
    };
    // Lives for the whole test because the tag 5 case compares pointers: reading a name with the
    // same text must give this very object.
    Name key("Key");
    const Case cases[] = {
        { { 0 }, [](QVValueRef v) { return v == kQVNull; } },
        { { 1 }, [](QVValueRef v) { return v == kQVTrue; } },
        { { 2 }, [](QVValueRef v) { return v == kQVFalse; } },
        { { 3, 0xFF, 0xFF, 0xFF, 0xFE },
            [](QVValueRef v) {
                // After tag 3 come four big-endian bytes and no kind byte, unlike the form that
                // QVStreamReadNumber takes.
                auto number = static_cast<QVNumberRef>(v);
                return QVValueGetTypeCode(v) == kQVValueTypeCodeNumber && QVNumberIsInteger(number)
                    && QVNumberFetchAsInteger(number) == -2;
            } },
        { Bytes { 4 } + EncodedString("abc"),
            [](QVValueRef v) {
                return QVValueGetTypeCode(v) == kQVValueTypeCodeString
                    && StringIs(static_cast<QVStringRef>(v), "abc");
            } },
        { Bytes { 5 } + EncodedString("Key"), [&](QVValueRef v) { return v == *key; } },
        { { 6, 0, 0, 0, 1, 0x05, 0, 0, 0 }, // the limb in little-endian host order
            [](QVValueRef v) {
                // The single limb is 5, binary 101, so indexes 0 and 2 are in the set and 1 is
                // not.
                auto set = static_cast<QVSetRef>(v);
                return QVValueGetTypeCode(v) == kQVValueTypeCodeSet && QVSetContainsIndex(set, 0)
                    && QVSetContainsIndex(set, 2) && !QVSetContainsIndex(set, 1);
            } },
    };
    for (const Case& c : cases) {
        Input input(c.encoded);
        QVValueRef value = nullptr;
        // The first byte is the tag, printed on failure to identify the case; the cast makes it
        // show as a number instead of a character.
        ASSERT_TRUE(QVStreamReadValue(*input, &value)) << int(c.encoded[0]);
        EXPECT_TRUE(c.check(value)) << int(c.encoded[0]);
        // The reader must consume its encoding exactly, neither stopping short nor reading ahead,
        // or values stored one after another would lose alignment.
        EXPECT_EQ(input.Position(), c.encoded.size());
        QVValueRelease(value);
    }

    // In order: two unknown tags, an empty stream with no tag at all, an integer cut off after two
    // of its four bytes, and a string that announces two characters but has one. Each must leave
    // the output null.
    const Bytes failing[] = { { 7 }, { 0xFF }, {}, { 3, 0, 0 }, { 4, 0, 0, 0, 2, 'a' } };
    for (const Bytes& bytes : failing) {
        Input input(bytes);
        QVValueRef value = nullptr;
        EXPECT_FALSE(QVStreamReadValue(*input, &value));
        EXPECT_EQ(value, nullptr);
    }
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(QVStream, ReadBooleanAndNumber)
{
    // Two booleans come first, where 9 shows that true is not limited to 1. Then come two numbers
    // led by a kind byte: 0 for a four-byte integer, here 42, and 1 for an eight-byte double, here
    // 3F F8 and six zeros, which is 1.5. The last 0 is a kind byte on its own.
    Input input({ 0, 9, 0, 0, 0, 0, 42, 1, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0, 0 });
    QVBooleanRef flag = nullptr;
    ASSERT_TRUE(QVStreamReadBoolean(*input, &flag));
    EXPECT_EQ(flag, kQVFalse);
    QVValueRelease(flag);
    ASSERT_TRUE(QVStreamReadBoolean(*input, &flag));
    EXPECT_EQ(flag, kQVTrue);
    QVValueRelease(flag);

    QVNumberRef number = nullptr;
    ASSERT_TRUE(QVStreamReadNumber(*input, &number));
    EXPECT_TRUE(QVNumberIsInteger(number));
    EXPECT_EQ(QVNumberFetchAsInteger(number), 42);
    QVValueRelease(number);
    ASSERT_TRUE(QVStreamReadNumber(*input, &number));
    EXPECT_TRUE(QVNumberIsReal(number));
    EXPECT_EQ(QVNumberFetchAsReal(number), 1.5);
    QVValueRelease(number);
    EXPECT_FALSE(QVStreamReadNumber(*input, &number)); // a kind byte with no integer after it
}

TEST(QVStream, ReadStringTakesNativeCharacters)
{
    Input input(Bytes { 0, 0, 0, 0 } + Bytes { 0, 0, 0, 2, 'A', 0x80 } + Bytes { 0, 0, 0, 5, 'x' });
    QVStringRef string = nullptr;
    ASSERT_TRUE(QVStreamReadString(*input, &string));
    EXPECT_EQ(QVStringGetLength(string), 0u);
    QVValueRelease(string);
    ASSERT_TRUE(QVStreamReadString(*input, &string));
    ASSERT_EQ(QVStringGetLength(string), 2u);
    EXPECT_EQ(QVStringGetCharAtIndex(string, 1), u'\u20AC'); // 0x80 is the euro sign
    QVValueRelease(string);
    // Counted after the earlier strings are released, so that the failed read alone decides
    // whether the number changes.
    int64_t live = QVMemoryTestLiveBlocks();
    EXPECT_FALSE(QVStreamReadString(*input, &string)); // five bytes promised, one there
    EXPECT_EQ(QVMemoryTestLiveBlocks(), live);
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(QVStream, HostileCountsFailBeforeAllocating)
{
    // Counts far beyond what the stream holds must not reach the allocator.
    Input string_input({ 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b' });
    // The count 0x40000000 times four bytes per limb is 2^32, which wraps to 0 in 32-bit
    // arithmetic, so a size check done in 32 bits would wrongly accept it.
    Input set_input({ 0x40, 0, 0, 0, 1, 2, 3, 4 });
    // Set only after both inputs exist, so that creating them plays no part in the check.
    QVMemoryTestFailAllocation(1);
    QVStringRef string = nullptr;
    QVSetRef set = nullptr;
    EXPECT_FALSE(QVStreamReadString(*string_input, &string));
    EXPECT_FALSE(QVStreamReadSet(*set_input, &set));
    // Both reads would return false after a failed allocation too; this check tells the cases
    // apart by showing that no allocation was refused.
    EXPECT_FALSE(QVMemoryTestAllocationFailed());
    QVMemoryTestFailAllocation(0);
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(QVStream, ReadNameMakesName)
{
    Input input(EncodedString("Stream") + EncodedString(""));
    QVNameRef name = nullptr;
    ASSERT_TRUE(QVStreamReadName(*input, &name));
    // Compares pointers, which works because equal names are one object while it is held: the
    // reference just read keeps it alive as the temporary is made, and the temporary lasts until
    // the comparison is done.
    EXPECT_EQ(name, *Name("Stream"));
    QVValueRelease(name);
    ASSERT_TRUE(QVStreamReadName(*input, &name));
    // A zero length gives the shared empty name, but the reader still hands out a reference that
    // has to be released.
    EXPECT_EQ(name, kQVEmptyName);
    QVValueRelease(name);
}

TEST(QVStream, ReadArrayStoresCaseSensitiveKeys)
{
    // An empty array is followed by one with two entries. Keys are bare encoded strings, while
    // each value starts with its tag: "a" maps to tag 1, true, and "A" to tag 4 with the string
    // "big".
    Input input(Bytes { 0, 0, 0, 0 } + Bytes { 0, 0, 0, 2 } + EncodedString("a") + Bytes { 1 }
        + EncodedString("A") + Bytes { 4 } + EncodedString("big"));
    QVArrayRef array = nullptr;
    ASSERT_TRUE(QVStreamReadArray(*input, &array));
    EXPECT_EQ(array, kQVEmptyArray);
    QVValueRelease(array);

    ASSERT_TRUE(QVStreamReadArray(*input, &array));
    EXPECT_FALSE(QVArrayIsMutable(array));
    // Two entries remain only if "a" and "A" are kept apart; folding case would merge them into
    // one.
    ASSERT_EQ(QVArrayGetCount(array), 2u);
    // Fetched values are not released here, only the array is, so they are used before the array
    // goes.
    QVValueRef value = nullptr;
    ASSERT_TRUE(QVArrayFetchValue(array, true, *Name("a"), &value));
    EXPECT_EQ(value, kQVTrue);
    ASSERT_TRUE(QVArrayFetchValue(array, true, *Name("A"), &value));
    EXPECT_TRUE(StringIs(static_cast<QVStringRef>(value), "big"));
    QVValueRelease(array);
}

TEST(QVStream, ReadArrayDiscardsPartialArrayOnFailure)
{
    // The failures come at different depths: an unknown tag for the second value, a second key
    // whose length is cut short, and an array count that is itself incomplete. In the first two,
    // one entry has already been read and must be given up.
    const Bytes cases[] = {
        Bytes { 0, 0, 0, 2 } + EncodedString("a") + Bytes { 1 } + EncodedString("b") + Bytes { 9 },
        Bytes { 0, 0, 0, 2 } + EncodedString("a") + Bytes { 1 } + Bytes { 0, 0 },
        Bytes { 0, 0, 0 },
    };
    for (const Bytes& bytes : cases) {
        // The first read fills the value block pools; the second must leave
        // the count of live blocks where it was.
        int64_t live = 0;
        for (int run = 0; run < 2; ++run) {
            // Taken before the input is built, while the comparison after the loop runs once the
            // input is destroyed, so the input's own blocks cancel out.
            live = QVMemoryTestLiveBlocks();
            Input input(bytes);
            QVArrayRef array = nullptr;
            EXPECT_FALSE(QVStreamReadArray(*input, &array));
            EXPECT_EQ(array, nullptr);
            EXPECT_FALSE(QVErrorIsPending());
        }
        EXPECT_EQ(QVMemoryTestLiveBlocks(), live);
    }
}

TEST(QVStream, ReadSetTakesLimbsInHostOrder)
{
    // Bit 31 of the second limb stands for index 32 + 31 = 63, which checks that indexes continue
    // across limbs.
    uint32_t limbs[2] = { 0x00000005, 0x80000000 };
    Bytes bytes = { 0, 0, 0, 2 };
    // Copies the limbs as they lie in memory, so this test follows the host's byte order, while
    // the count in front of them stays big-endian.
    bytes.insert(bytes.end(), reinterpret_cast<unsigned char*>(limbs),
        reinterpret_cast<unsigned char*>(limbs) + sizeof limbs);
    Input input(Bytes { 0, 0, 0, 0 } + bytes);
    QVSetRef set = nullptr;
    ASSERT_TRUE(QVStreamReadSet(*input, &set));
    EXPECT_EQ(set, kQVEmptySet);
    QVValueRelease(set);
    ASSERT_TRUE(QVStreamReadSet(*input, &set));
    EXPECT_TRUE(QVSetContainsIndex(set, 0));
    EXPECT_TRUE(QVSetContainsIndex(set, 2));
    EXPECT_TRUE(QVSetContainsIndex(set, 63));
    EXPECT_FALSE(QVSetContainsIndex(set, 1));
    QVValueRelease(set);
}

TEST(QVStream, AllocationFailuresAreClean)
{
    // The lambda has to release what it obtained on every path and return false when a step fails.
    // It uses plain returns because ASSERT cannot be used where a bool is returned.
    ExpectCleanFailureAtEveryAllocation([] {
        QVStreamRef stream = nullptr;
        if (!QVMemoryOutputStreamCreate(&stream)) return false;
        bool written = QVStreamWriteUInt32(stream, 1) && QVStreamWriteDouble(stream, 2);
        void* bytes = nullptr;
        size_t length = 0;
        // When a write fails, finishing is skipped and bytes stays null, so the cleanup below is
        // the same for success and failure. A full run yields 4 + 8 = 12 bytes.
        bool finished = written && QVMemoryOutputStreamFinish(stream, &bytes, &length);
        QVMemoryDeallocate(bytes);
        QVValueRelease(stream);
        return finished && length == 12;
    });
    // One array with a string under "k1" and a set under "k2", so a single read passes through the
    // name, string, set and array readers and a failure can strike with some entries already
    // stored.
    const Bytes encoded = Bytes { 0, 0, 0, 2 } + EncodedString("k1") + Bytes { 4 }
        + EncodedString("text") + EncodedString("k2") + Bytes { 6, 0, 0, 0, 1, 1, 0, 0, 0 };
    ExpectCleanFailureAtEveryAllocation([&] {
        QVStreamRef stream = nullptr;
        if (!QVMemoryInputStreamCreate(encoded.data(), encoded.size(), &stream)) return false;
        QVArrayRef array = nullptr;
        bool read = QVStreamReadArray(stream, &array);
        // Released whether or not the read succeeded; after a failed read the pointer is still
        // null.
        QVValueRelease(array);
        QVValueRelease(stream);
        return read;
    });
}

} // namespace
