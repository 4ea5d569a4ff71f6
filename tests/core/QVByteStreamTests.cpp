// Memory and callback streams, the status wrappers, byte-order marks, line
// reading, and lengths read from outside bytes checked before allocating.

#include "CoreTestSupport.h"
#include "QVAutoValue.h"
#include "QVByteStream.h"
#include "QVObjectStream.h"
#include "QVData.h"
#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVMemory.h"
#include "QVStackFileEncoding.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

// Three ways of asking for ten bytes when four exist. The stream's own Read succeeds with a count
// of 4, QVByteStreamRead wants the exact count and fails, and QVByteStreamReadAvailable reports
// the end but still hands over the 4.
TEST(QVByteStream, ShortReadIsExhaustedAndStatusesDiffer)
{
    ScopedMemoryStream stream(std::vector<uint8_t> { 1, 2, 3, 4 });
    uint8_t buffer[10] = {};
    uint32_t read = 0;
    ASSERT_TRUE(stream.get()->Read(buffer, 10, read));
    EXPECT_EQ(read, 4u);
    EXPECT_TRUE(stream.get()->IsExhausted());

    stream.Rewind();
    EXPECT_EQ(QVByteStreamRead(buffer, 10, stream), kQVStreamStatusError);
    stream.Rewind();
    EXPECT_EQ(QVByteStreamReadAvailable(buffer, 10, stream, read), kQVStreamStatusEnd);
    EXPECT_EQ(read, 4u);
    stream.Rewind();
    EXPECT_EQ(QVByteStreamRead(buffer, 4, stream), kQVStreamStatusNormal);
    // Reading exactly the four bytes leaves the stream at its end but not exhausted: that state
    // takes a read that asks for more than is left, and the earlier one did not survive the rewind
    // and this full read.
    EXPECT_FALSE(stream.get()->IsExhausted());
}

TEST(QVByteStream, AbortFlagFailsReads)
{
    ScopedMemoryStream stream(std::vector<uint8_t> { 1, 2 });
    uint8_t buffer[2];
    uint32_t read = 0;
    // The flag is a global, not a property of the stream, so it has to be back at 0 before the
    // test ends or reads in later tests of the same process would fail too.
    QVIOAbortFlag = 1;
    EXPECT_EQ(QVByteStreamRead(buffer, 1, stream), kQVStreamStatusError);
    EXPECT_EQ(QVByteStreamReadAvailable(buffer, 1, stream, read), kQVStreamStatusError);
    QVIOAbortFlag = 0;
    // The refused reads leave no lasting mark on the stream: once the flag is down the next read
    // works without a rewind.
    EXPECT_EQ(QVByteStreamRead(buffer, 1, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamRead(nullptr, 1, stream), kQVStreamStatusError);
    EXPECT_EQ(QVByteStreamRead(buffer, 1, nullptr), kQVStreamStatusError);
}

// The origin picks the base of the offset: 1 counts from the start, 0 from the current position
// and -1 from the end. A position may lie from 0 up to and including the size, here 100.
TEST(QVByteStream, SeekBounds)
{
    std::vector<uint8_t> bytes(100, 7);
    ScopedMemoryStream stream(bytes);
    struct Case {
        int64_t offset;
        int32_t origin;
        bool succeeds;
        int64_t position;
    } cases[] = {
        { -1, 1, false, 0 },
        { 1, -1, false, 0 },
        { 0, -1, true, 100 },
        { -10, 0, true, 90 },
        { 50, 1, true, 50 },
        { 51, 0, false, 50 },
        { -50, 0, true, 0 },
        { 100, 1, true, 100 },
    };
    // The cases share one stream, so their order matters: each relative seek starts where the case
    // before it ended. From 100, -10 gives 90; after the seek to 50, 51 more would be 101, so it
    // fails and the position stays at 50.
    for (const Case& c : cases) {
        EXPECT_EQ(stream.get()->Seek(c.offset, c.origin), c.succeeds)
            << c.offset << " " << c.origin;
        EXPECT_EQ(QVByteStreamTell(stream), c.position);
    }
    EXPECT_TRUE(QVByteStreamIsAtEnd(stream));
}

// A stream made over given bytes can be read but not changed, and it does not give its buffer away
// either; compare GrowthInPagesAndTakeBuffer, where the stream owns memory that it grew itself.
TEST(QVByteStream, FixedBufferRefusesChanges)
{
    ScopedMemoryStream stream(std::vector<uint8_t> { 1, 2, 3 });
    EXPECT_EQ(QVByteStreamWriteBytes("x", 1, stream), kQVStreamStatusError);
    EXPECT_EQ(QVByteStreamTruncate(stream), kQVStreamStatusError);
    void* buffer = nullptr;
    size_t length = 0;
    EXPECT_FALSE(stream.get()->TakeBuffer(buffer, length));
}

TEST(QVByteStream, GrowthInPagesAndTakeBuffer)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    auto* memory = static_cast<QVMemoryByteStream*>(stream);
    std::vector<uint8_t> block(8192, 0xAB);
    // The next multiple of 4096 strictly above the end of the write.
    ASSERT_EQ(QVByteStreamWriteBytes(block.data(), 4096, stream), kQVStreamStatusNormal);
    // A write that ends exactly on a page boundary still gets a further page: 4096 is a multiple
    // itself, so the next one strictly above it is 8192.
    EXPECT_EQ(memory->GetCapacity(), 8192u);
    // The second write runs from 4096 to 8193, one byte past the capacity of 8192, so the buffer
    // grows to 12288.
    ASSERT_EQ(QVByteStreamWriteBytes(block.data(), 4097, stream), kQVStreamStatusNormal);
    EXPECT_EQ(memory->GetCapacity(), 12288u);
    ASSERT_EQ(QVByteStreamSeekAbsolute(stream, 4096), kQVStreamStatusNormal);
    // Seeking back does not shorten the stream: its size stays at the furthest byte written, 4096
    // + 4097 = 8193.
    EXPECT_EQ(QVByteStreamGetSize(stream), 8193);

    ASSERT_EQ(QVByteStreamSeekAbsolute(stream, 10), kQVStreamStatusNormal);
    // Truncation cuts at the current position, so the seek to 10 just before it decides the new
    // size.
    ASSERT_EQ(QVByteStreamTruncate(stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamGetSize(stream), 10);
    // Putting a byte back only steps the position from 10 to 9. The 'x' is not stored, as the 0xAB
    // found at index 9 below shows.
    EXPECT_EQ(QVByteStreamPutBack(stream, 'x'), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamTell(stream), 9);

    void* buffer = nullptr;
    size_t length = 0;
    // The length handed over is the size of the stream, 10, and not the position, 9. The buffer
    // now belongs to the caller, who frees it with QVMemoryDeallocate.
    ASSERT_EQ(QVByteStreamTakeBufferAndClose(stream, buffer, length), kQVStreamStatusNormal);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(static_cast<uint8_t*>(buffer)[9], 0xAB);
    QVMemoryDeallocate(buffer);

    // With nothing written there is no byte before the position to step back to and no buffer to
    // hand over, so both calls fail.
    QVByteStream* empty = QVByteStreamCreateMemory();
    EXPECT_EQ(QVByteStreamPutBack(empty, 'x'), kQVStreamStatusError);
    EXPECT_EQ(QVByteStreamTakeBufferAndClose(empty, buffer, length), kQVStreamStatusError);
}

// QVByteStreamWriteAt takes the byte count and then the offset: two bytes at offset 1 replace
// "bc". The position returns to 6, where the first write left it, so that appending can go on.
TEST(QVByteStream, WriteAtRestoresPosition)
{
    ScopedMemoryStream stream;
    ASSERT_EQ(QVByteStreamWriteBytes("abcdef", 6, stream), kQVStreamStatusNormal);
    ASSERT_EQ(QVByteStreamWriteAt("XY", 2, 1, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamTell(stream), 6);
    auto bytes = stream.Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "aXYdef");
}

TEST(QVByteStream, StandardInputSwallowsWrites)
{
    ScopedMemoryStream stream;
    // The stream is recognised by comparing it with this global pointer. A write to it reports
    // success and drops the bytes, which is why the size is still 0 afterwards.
    QVStandardInputStream = stream;
    EXPECT_EQ(QVByteStreamWriteBytes("abc", 3, stream), kQVStreamStatusNormal);
    // Cleared before the scoped stream goes away, or the global would point at a destroyed stream
    // in later tests.
    QVStandardInputStream = nullptr;
    EXPECT_EQ(QVByteStreamGetSize(stream), 0);
    // The global is null again here, so a null stream equals it; the error shows that null is
    // refused and not taken for standard input.
    EXPECT_EQ(QVByteStreamWriteBytes("abc", 3, nullptr), kQVStreamStatusError);
}

namespace {

// Backing data for a callback stream. The stream gets a bare pointer to it as its context, so the
// source must outlive the stream; position is the one cursor that the four callbacks share.
struct CallbackSource {
    std::string bytes;
    size_t position = 0;
};

// Hands over what is left, up to the size asked, and returns 0 even when that is less: with
// "hello" at position 3, a request for 4 yields 2. At the end it returns a nonzero code and leaves
// the count untouched.
uint32_t SourceRead(void* context, void* buffer, uint32_t size, uint32_t* r_read)
{
    auto* source = static_cast<CallbackSource*>(context);
    size_t left = source->bytes.size() - source->position;
    if (left == 0) return 3;
    size_t taken = size < left ? size : left;
    memcpy(buffer, source->bytes.data() + source->position, taken);
    source->position += taken;
    *r_read = static_cast<uint32_t>(taken);
    return 0;
}

int64_t SourceTell(void* context)
{
    return static_cast<int64_t>(static_cast<CallbackSource*>(context)->position);
}

// There is no range check: offsets must stay between 0 and the number of bytes, because SourceRead
// subtracts the position from the size in unsigned arithmetic.
uint32_t SourceSeekAbsolute(void* context, int64_t offset)
{
    static_cast<CallbackSource*>(context)->position = static_cast<size_t>(offset);
    return 0;
}

uint32_t SourceSeekRelative(void* context, int64_t offset)
{
    // A negative offset works through unsigned wraparound: from position 3, adding size_t(-1)
    // gives 2.
    static_cast<CallbackSource*>(context)->position += static_cast<size_t>(offset);
    return 0;
}

// The order of the entries must match the fields of QVByteStreamCallbacks. None of the four writes
// or seeks from the end, and a stream built on them refuses both.
const QVByteStreamCallbacks kSourceCallbacks
    = { SourceRead, SourceTell, SourceSeekAbsolute, SourceSeekRelative };

} // namespace

// Follows the cursor through "hello": two bytes read and one skipped give 3, and the next two
// bytes reach the end at 5. The refused seek and write in between must not move it, or that second
// read would come up short.
TEST(QVByteStream, CallbackStreamReadsAndSeeks)
{
    CallbackSource source { "hello", 0 };
    QVByteStream* stream = QVByteStreamCreateCallback(&kSourceCallbacks, &source);
    char buffer[8] = {};
    EXPECT_EQ(QVByteStreamRead(buffer, 2, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamSeekRelative(stream, 1), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamTell(stream), 3);
    EXPECT_EQ(QVByteStreamSeekFromEnd(stream, 0), kQVStreamStatusError);
    EXPECT_EQ(QVByteStreamWriteBytes("x", 1, stream), kQVStreamStatusError);
    EXPECT_EQ(QVByteStreamRead(buffer, 2, stream), kQVStreamStatusNormal);
    uint32_t read = 0;
    EXPECT_EQ(QVByteStreamReadAvailable(buffer, 1, stream, read), kQVStreamStatusEnd);
    // A callback stream cannot tell its size and reports 0, even though five bytes were read from
    // it, so a size of 0 does not prove that a stream is empty.
    EXPECT_EQ(QVByteStreamGetSize(stream), 0);
    QVByteStreamClose(&stream);
}

// The first and third cases both begin FF FE, so the four-byte UTF-32 mark has to be tried before
// the two-byte UTF-16 one. A lone EF is no mark: a mark counts when it is complete.
TEST(QVByteStream, DetectsByteOrderMarks)
{
    struct Case {
        std::vector<uint8_t> bytes;
        QVFileEncoding encoding;
        uint32_t mark_length;
    } cases[] = {
        { { 0xFF, 0xFE, 0, 0 }, kQVFileEncodingUTF32LE, 4 },
        { { 0, 0, 0xFE, 0xFF }, kQVFileEncodingUTF32BE, 4 },
        { { 0xFF, 0xFE, 0x41, 0 }, kQVFileEncodingUTF16LE, 2 },
        { { 0xFE, 0xFF }, kQVFileEncodingUTF16BE, 2 },
        { { 0xEF, 0xBB, 0xBF }, kQVFileEncodingUTF8, 3 },
        { { 0xEF }, kQVFileEncodingNone, 0 },
        { {}, kQVFileEncodingNone, 0 },
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a result of 0 for "no mark" must really have been
        // written by the call.
        uint32_t length = 99;
        EXPECT_EQ(
            QVDetectByteOrderMark(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), length),
            c.encoding);
        EXPECT_EQ(length, c.mark_length);
        ScopedMemoryStream stream(c.bytes);
        // Moved to the end first, so that the detection has to go back to the start by itself and
        // then restore the position, which the Tell below checks.
        stream.get()->Seek(0, -1);
        EXPECT_EQ(QVByteStreamDetectByteOrderMark(stream, length), c.encoding);
        EXPECT_EQ(QVByteStreamTell(stream), static_cast<int64_t>(c.bytes.size()));
    }
    EXPECT_EQ(QVUtilFileEncodingToStringEncoding(kQVFileEncodingUTF16BE), 6u);
    EXPECT_EQ(QVUtilFileEncodingToStringEncoding(kQVFileEncodingNone), 1u);
}

TEST(QVByteStream, ReadLineLosesNoByte)
{
    std::string text = "abcdefgh\nxy\nlast";
    ScopedMemoryStream stream(std::vector<uint8_t>(text.begin(), text.end()));
    // Six bytes hold five characters and the terminator, so "abcdefgh" arrives as "abcde" and
    // "fgh". The newline ends a line and is not part of the piece.
    char buffer[6];
    std::string collected;
    std::vector<std::string> pieces;
    // Bounds the loop, so a reader that makes no progress fails the comparison below instead of
    // hanging the test.
    for (int guard = 0; guard < 10; guard++) {
        QVStreamStatus status = QVByteStreamReadLine(buffer, sizeof buffer, stream);
        if (status == kQVStreamStatusError) break;
        pieces.push_back(buffer);
        // The end status alone does not stop the loop: a last line with no newline may come with
        // it and still has to be kept. An end with an empty buffer means that nothing is left.
        if (status == kQVStreamStatusEnd && buffer[0] == '\0') break;
    }
    // A line longer than the buffer continues in the next read, byte for byte.
    std::vector<std::string> expected = { "abcde", "fgh", "xy", "last", "" };
    EXPECT_EQ(pieces, expected);
}

// Reading starts at the current position, so after the seek to 2 the data holds 3, 4 and 5. The
// new data object belongs to the caller, who releases it.
TEST(QVByteStream, ReadRemainingData)
{
    ScopedMemoryStream stream(std::vector<uint8_t> { 1, 2, 3, 4, 5 });
    stream.get()->Seek(2, 1);
    QVDataRef data = nullptr;
    EXPECT_EQ(QVByteStreamReadRemainingData(stream, data), kQVStreamStatusNormal);
    ASSERT_EQ(QVDataGetLength(data), 3u);
    EXPECT_EQ(QVDataGetBytePtr(data)[0], 3);
    QVValueRelease(data);
}

#include "QVError.h"
#include "QVFoundationTesting.h"

TEST(QVByteStream, FailedGrowthKeepsTheOldBuffer)
{
    ScopedMemoryStream stream;
    ASSERT_EQ(QVByteStreamWriteBytes("keep", 4, stream), kQVStreamStatusNormal);
    std::vector<uint8_t> block(5000, 1);
    // The four bytes of "keep" fit in the first 4096-byte page, but 4 + 5000 does not, so the next
    // write has to grow the buffer and meets the failure set up here.
    QVMemoryTestFailAllocation(1);
    EXPECT_EQ(QVByteStreamWriteBytes(block.data(), 5000, stream), kQVStreamStatusError);
    EXPECT_TRUE(QVMemoryTestAllocationFailed());
    // Switched off, and the error state cleared, before anything else runs; otherwise the retry at
    // the end would not show that the stream is still usable.
    QVMemoryTestFailAllocation(0);
    QVErrorReset();
    EXPECT_EQ(QVByteStreamGetSize(stream), 4);
    std::vector<uint8_t> bytes = stream.Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "keep");
    EXPECT_EQ(QVByteStreamWriteBytes(block.data(), 5000, stream), kQVStreamStatusNormal);
}

namespace {

// Everything one pass over the fields can show. The defaulted comparison covers values, statuses
// and final position, so two kinds of stream can be compared in one expectation.
struct FieldReads {
    std::vector<uint32_t> values;
    std::vector<QVStreamStatus> statuses;
    int64_t position = 0;
    bool operator==(const FieldReads&) const = default;
};

// Reads the same fields as the record readers do, until the bytes run out.
FieldReads ReadFields(QVByteStream* stream)
{
    FieldReads reads;
    uint8_t byte = 0;
    uint16_t word = 0;
    int16_t signed_word = 0;
    uint32_t long_word = 0;
    // The value is taken by reference because the order in which arguments are evaluated is not
    // fixed: a copy might be made before the read in the other argument has filled it. A failed
    // read records a marker, so the comparison does not depend on what the variable then holds.
    auto note = [&](QVStreamStatus status, auto& value) {
        reads.statuses.push_back(status);
        reads.values.push_back(status == kQVStreamStatusNormal ? uint32_t(value) : 0xDEADu);
    };
    // The twelve bytes split into 81, 12 34, FF FE and 01 02 03 04, high byte first, which uses
    // nine and leaves 05 06 07.
    note(QVByteStreamReadUInt8(byte, stream), byte);
    note(QVByteStreamReadUInt16(word, stream), word);
    note(QVByteStreamReadInt16(signed_word, stream), signed_word);
    note(QVByteStreamReadUInt32(long_word, stream), long_word);
    // Three bytes remain: a 32-bit field cannot be had.
    note(QVByteStreamReadUInt32(long_word, stream), long_word);
    reads.position = QVByteStreamTell(stream);
    return reads;
}

} // namespace

// Memory streams hand fixed fields over in place; every other stream reads
// them through its own read. Both give the same values and statuses.
TEST(QVByteStream, FieldsReadInPlaceAsThroughTheStream)
{
    const std::string bytes("\x81\x12\x34\xFF\xFE\x01\x02\x03\x04\x05\x06\x07", 12);
    ScopedMemoryStream memory(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    CallbackSource source { bytes, 0 };
    QVByteStream* callback = QVByteStreamCreateCallback(&kSourceCallbacks, &source);
    FieldReads in_place = ReadFields(memory);
    FieldReads streamed = ReadFields(callback);
    QVByteStreamClose(&callback);
    // FF FE read as a signed 16-bit value is -2, and widening it to 32 bits for the list keeps the
    // sign, hence uint32_t(-2) and not 0xFFFE.
    EXPECT_EQ(in_place.values,
        (std::vector<uint32_t> { 0x81, 0x1234, uint32_t(-2), 0x01020304, 0xDEAD }));
    EXPECT_EQ(in_place.statuses[4], kQVStreamStatusError);
    // The failed field still consumed what was left, as a short read does.
    EXPECT_EQ(in_place.position, 12);
    EXPECT_EQ(in_place, streamed);
}

// TakeInPlace gives a pointer to the bytes and moves past them, with no terminator added. If fewer
// are left than asked it returns null, and unlike a short read it neither moves nor marks the
// stream exhausted: after "ab" a request for 2 fails, and one for 1 still works.
TEST(QVByteStream, TakeInPlace)
{
    ScopedMemoryStream stream(std::vector<uint8_t> { 'a', 'b', 'c' });
    auto* memory = static_cast<QVMemoryByteStream*>(stream.get());
    ASSERT_TRUE(memory->IsMemoryStream());
    const char* two = memory->TakeInPlace(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(std::string(two, 2), "ab");
    EXPECT_EQ(memory->TakeInPlace(2), nullptr);
    EXPECT_EQ(QVByteStreamTell(stream), 2);
    EXPECT_FALSE(memory->IsExhausted());
    ASSERT_NE(memory->TakeInPlace(1), nullptr);
    EXPECT_EQ(QVByteStreamTell(stream), 3);
}

// Strings of 7000 and later: UTF-8 behind a compact length. ASCII text is
// written from the native form as it is and read back native; other text
// goes through UTF-8; read in place or through the stream, the same string.
TEST(QVByteStream, CompactStringsInPlaceAndThroughTheStream)
{
    // The third text has a zero byte inside, which shows that lengths and not terminators bound
    // the string; it needs the explicit 3 or the literal would stop after "a".
    const std::string texts[] = { "card 1", "", std::string("a\0b", 3), "\xCF\x80 r" };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        QVStringRef string = nullptr;
        ASSERT_TRUE(QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
            uint32_t(text.size()), kQVStringEncodingUTF8, false, &string));
        const bool ascii = text.find("\xCF") == std::string::npos;
        EXPECT_EQ(QVStringIsNative(string), ascii);

        ScopedMemoryStream written;
        ASSERT_EQ(QVByteStreamWriteString(string, written, true), kQVStreamStatusNormal);
        // The compact length is two bytes here, high byte first, and counts UTF-8 bytes, not
        // characters: "card 1" is written as 00 06 and six bytes, and the last text, three
        // characters in four bytes, starts with 00 04.
        std::vector<uint8_t> expected { 0, uint8_t(text.size()) };
        expected.insert(expected.end(), text.begin(), text.end());
        EXPECT_EQ(written.Bytes(), expected);
        // Writing leaves the string in the form it had.
        EXPECT_EQ(QVStringIsNative(string), ascii);

        ScopedMemoryStream memory(expected);
        CallbackSource source { std::string(expected.begin(), expected.end()), 0 };
        QVByteStream* callback = QVByteStreamCreateCallback(&kSourceCallbacks, &source);
        for (QVByteStream* stream : { memory.get(), callback }) {
            QVStringRef read = nullptr;
            ASSERT_EQ(QVByteStreamReadString(read, stream, true), kQVStreamStatusNormal);
            EXPECT_TRUE(QVStringIsEqualTo(read, string, kQVStringCompareExact));
            EXPECT_EQ(QVStringIsNative(read), ascii);
            // The reader takes the length and the text and nothing after them, so a following
            // field would start in the right place.
            EXPECT_EQ(QVByteStreamTell(stream), int64_t(expected.size()));
            QVValueRelease(read);
        }
        QVByteStreamClose(&callback);
        QVValueRelease(string);
    }
}

namespace {

using Bytes = std::vector<uint8_t>;

// While alive, every request above the bound fails and the largest one asked
// is counted.
class BoundedRequests {
public:
    // One mebibyte: far below the lengths of about four billion that the hostile bytes state, so a
    // reader that believed them would be caught.
    static constexpr size_t kBound = 1u << 20;
    BoundedRequests() { QVMemoryTestLimitRequests(kBound); }
    // Lifts the bound and clears the error state, also when a failed assertion leaves the scope
    // early, so one case cannot disturb the next.
    ~BoundedRequests()
    {
        QVMemoryTestLimitRequests(0);
        QVErrorReset();
    }
};

// Each reader of a length or count from outside bytes, given bytes that state
// far more than follow them.
QVStreamStatus ReadHostile(int reader, QVByteStream* stream, uint32_t size)
{
    QVAutoString string;
    QVAutoValueRef value;
    char* chars = nullptr;
    uint32_t length = 0;
    QVStreamStatus status = kQVStreamStatusError;
    // The numbers match the reader column of the case table in the test below. Status starts as an
    // error, so a number with no case here returns that.
    switch (reader) {
    case 0:
        status = QVByteStreamReadChars(chars, length, stream, 4, true, false);
        QVMemoryDeallocate(chars);
        break;
    case 1:
        status = QVByteStreamReadString(string.Out(), stream, true);
        break;
    case 2:
    // Data and sequence share one call: the first byte of the input, 10 or 12, tells
    // QVByteStreamReadValue which kind follows.
    case 3:
        status = QVByteStreamReadValue(value.Out(), stream);
        break;
    case 4: {
        // This reader is the one that needs the size argument: the object stream is told how many
        // bytes it may use.
        QVObjectInputStream input(stream, size, 8100);
        status = input.ReadStringRef(string.Out(), true);
        break;
    }
    }
    return status;
}

} // namespace

TEST(QVByteStream, LengthsPastTheEndFailBeforeAnythingIsAllocated)
{
    const uint8_t tail[] = { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' };
    struct Case {
        const char* what;
        int reader;
        Bytes prefix;
    } cases[] = {
        { "4-byte character block", 0, { 0xFF, 0xFF, 0xFF, 0xF0 } },
        { "compact UTF-8 string", 1, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { "tagged data", 2, { 10, 0xFF, 0xFF, 0xFF, 0xF0 } },
        { "tagged sequence", 3, { 12, 0xFF, 0xFF, 0xFF, 0xF0 } },
        { "record string", 4, { 0xFF, 0xFF, 0xFF, 0xF0 } },
    };
    for (const Case& item : cases) {
        Bytes bytes = item.prefix;
        bytes.insert(bytes.end(), std::begin(tail), std::end(tail));
        // A memory stream can compare a length with what it holds, but a callback stream does not
        // know its size, so the readers need a different defence for each.
        for (bool callback : { false, true }) {
            SCOPED_TRACE(std::string(item.what) + (callback ? " (callback)" : " (memory)"));
            CallbackSource source { std::string(bytes.begin(), bytes.end()), 0 };
            ScopedMemoryStream memory(bytes);
            QVByteStream* stream = callback
                ? QVByteStreamCreateCallback(&kSourceCallbacks, &source)
                : memory.get();
            {
                // The inner scope holds the read and its checks together: leaving it clears the
                // error state, so a check for a pending error placed after it would prove nothing.
                BoundedRequests bounded;
                EXPECT_NE(ReadHostile(item.reader, stream, uint32_t(bytes.size())), kQVStreamStatusNormal);
                // The status alone is not enough, since a huge request that was made and denied
                // would also end in an error. The largest request and the absence of a pending
                // error show that the length was refused beforehand.
                EXPECT_LE(QVMemoryTestLargestRequest(), BoundedRequests::kBound);
                EXPECT_FALSE(QVErrorIsPending());
            }
            // The callback stream was created by hand and is closed by hand; the memory stream
            // belongs to its scoped owner and must not be closed here.
            if (callback) QVByteStreamClose(&stream);
        }
    }
}

TEST(QVByteStream, BlocksFromStreamsOfUnknownLength)
{
    // A block of several pieces arrives whole.
    std::string text(3 * kQVStreamBlockPiece + 17, 'x');
    // A running alphabet in place of one repeated letter lets bytes out of place show in the
    // comparison, and the extra 17 make the last piece a partial one.
    for (size_t index = 0; index < text.size(); index++)
        text[index] = char('a' + index % 26);
    CallbackSource source { text, 0 };
    QVByteStream* stream = QVByteStreamCreateCallback(&kSourceCallbacks, &source);
    uint8_t* bytes = nullptr;
    ASSERT_EQ(QVByteStreamReadBlock(uint32_t(text.size()), 1, stream, bytes), kQVStreamStatusNormal);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), text.size()), text);
    QVMemoryDeallocate(bytes);
    QVByteStreamClose(&stream);

    // A length past the stated bound fails at once; nothing is read.
    CallbackSource small { "abc", 0 };
    stream = QVByteStreamCreateCallback(&kSourceCallbacks, &small);
    {
        BoundedRequests bounded;
        EXPECT_EQ(QVByteStreamReadBlock(kQVStreamUnsizedBlockLimit + 1, 0, stream, bytes),
            kQVStreamStatusError);
        // The variable still held the address of the block freed above, so null here shows that a
        // failed call clears its output.
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(QVMemoryTestLargestRequest(), 0u);
        EXPECT_EQ(small.position, 0u);
    }
    QVByteStreamClose(&stream);

    // From a stream that knows its length, a count past it asks nothing.
    ScopedMemoryStream memory(Bytes { 1, 2, 3 });
    {
        BoundedRequests bounded;
        EXPECT_EQ(QVByteStreamReadBlock(4, 0, memory, bytes), kQVStreamStatusError);
        EXPECT_EQ(QVMemoryTestLargestRequest(), 0u);
        // The refused request for 4 consumed nothing, so all three bytes can still be read. The
        // second argument asks for spare room after the data: 3 + 1 gives the single request of 4.
        EXPECT_EQ(QVByteStreamReadBlock(3, 1, memory, bytes), kQVStreamStatusNormal);
        EXPECT_EQ(QVMemoryTestLargestRequest(), 4u);
        EXPECT_EQ(bytes[2], 3);
        QVMemoryDeallocate(bytes);
    }
}
