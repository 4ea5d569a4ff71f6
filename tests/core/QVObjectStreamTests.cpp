// Object streams: record headers, buffered reads within the declared
// length, marks and skips; and the logical font table.

#include "CoreTestSupport.h"
#include "QVLogicalFontTable.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVObjectStream.h"
#include "QVPropertySet.h"
#include "QVStackFileEncoding.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>

using Bytes = std::vector<uint8_t>;

// Writes through an object output stream into a memory stream, compares the raw bytes, then
// rewinds and reads them back through an object input stream that is told how many bytes it may
// use. Both sides buffer: output has to be flushed before its bytes are examined, and input can
// run the underlying stream ahead of what it has handed out. The font table tests share one global
// table, so they clear it before relying on indexes or counts. The last test swaps the memory
// stream for callbacks that cannot seek.
TEST(QVObjectStream, RecordHeaders)
{
    // A tag up to 255 with a length up to 0x7FFFFF takes 4 bytes: three of length, then the tag.
    // Otherwise the top bit is set and the header takes 8: the low 23 bits of the length, the low
    // byte of the tag, the length shifted right by 23, then the upper three bytes of the tag.
    // Length 0x800000 with tag 1 thus gives 80 00 00 01, then 01 00 00 00.
    struct Case {
        uint32_t tag;
        uint32_t length;
        Bytes bytes;
    } cases[] = {
        { 5, 300, { 0x00, 0x01, 0x2C, 0x05 } },
        { 256, 10, { 0x80, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x01 } },
        { 1, 0x800000, { 0x80, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00 } },
        { 255, 0x7FFFFF, { 0x7F, 0xFF, 0xFF, 0xFF } },
        { 0x12345678, 0x7FFFFFFF, { 0xFF, 0xFF, 0xFF, 0x78, 0xFF, 0x12, 0x34, 0x56 } },
    };
    for (const Case& c : cases) {
        ScopedMemoryStream stream;
        {
            QVObjectOutputStream output(stream);
            ASSERT_EQ(output.WriteTag(c.tag, c.length), kQVStreamStatusNormal);
            ASSERT_EQ(output.Flush(), kQVStreamStatusNormal);
        }
        EXPECT_EQ(stream.Bytes(), c.bytes) << c.tag;
        stream.Rewind();
        QVObjectInputStream input(stream, static_cast<uint32_t>(c.bytes.size()), 8100);
        uint32_t tag = 0, length = 0, header = 0;
        ASSERT_EQ(input.ReadTag(tag, length, header), kQVStreamStatusNormal);
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(length, c.length);
        // The third result is the size of the header itself, 4 or 8 bytes.
        EXPECT_EQ(header, c.bytes.size());
    }
}

TEST(QVObjectStream, NumbersAreBigEndianAndRoundTrip)
{
    ScopedMemoryStream stream;
    // Green is left at zero by the braces, so its two bytes are expected as 0, 0 between red and
    // blue.
    QVColor color {};
    color.red = 0xFFFF;
    color.blue = 0x0102;
    {
        QVObjectOutputStream output(stream);
        output.WriteUInt8(7);
        output.WriteUInt16(0x0102);
        output.WriteUInt32(0x03040506);
        output.WriteUInt64(0x0708090A0B0C0D0Eull);
        output.WriteFloat(1.0f);
        output.WriteDouble(0.5);
        output.WriteColor(color);
        ASSERT_EQ(output.Flush(), kQVStreamStatusNormal);
    }
    // The integers fill the first 15 bytes. Then come 1.0f as 3F800000, 0.5 as 3FE0000000000000,
    // and the color as three 16-bit channels in the order red, green, blue: 33 bytes in all.
    Bytes expected = { 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x3F, 0x80, 0, 0, 0x3F,
        0xE0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 1, 2 };
    EXPECT_EQ(stream.Bytes(), expected);
    stream.Rewind();
    QVObjectInputStream input(stream, static_cast<uint32_t>(expected.size()), 8100);
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    uint64_t u64;
    float f;
    double d;
    QVColor back {};
    EXPECT_EQ(input.ReadUInt8(u8), kQVStreamStatusNormal);
    EXPECT_EQ(input.ReadUInt16(u16), kQVStreamStatusNormal);
    EXPECT_EQ(input.ReadUInt32(u32), kQVStreamStatusNormal);
    EXPECT_EQ(input.ReadUInt64(u64), kQVStreamStatusNormal);
    EXPECT_EQ(input.ReadFloat(f), kQVStreamStatusNormal);
    EXPECT_EQ(input.ReadDouble(d), kQVStreamStatusNormal);
    EXPECT_EQ(input.ReadColor(back), kQVStreamStatusNormal);
    EXPECT_EQ(u64, 0x0708090A0B0C0D0Eull);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(back.blue, 0x0102);
    // The declared length is used up.
    EXPECT_EQ(input.ReadUInt8(u8), kQVStreamStatusEnd);
}

TEST(QVObjectStream, NeverReadsPastDeclaredLength)
{
    // Five of the seven bytes are declared. The first string uses four of them with its NUL, which
    // leaves only the 'x' for the second read.
    Bytes bytes = { 'a', 'b', 'c', 0, 'x', 'y', 0 };
    ScopedMemoryStream stream(bytes);
    QVObjectInputStream input(stream, 5, 8100);
    QVStringRef string = nullptr;
    ASSERT_EQ(input.ReadStringRef(string, false), kQVStreamStatusNormal);
    EXPECT_TRUE(QVStringIsEqualToCString(string, "abc", 0));
    QVValueRelease(string);
    // The NUL of "xy" lies past the declared length.
    EXPECT_EQ(input.ReadStringRef(string, false), kQVStreamStatusEnd);
    // The failed read has used up the declared bytes but not touched the two after them, which may
    // belong to whatever follows in the stream.
    EXPECT_EQ(QVByteStreamTell(stream), 5);
}

TEST(QVObjectStream, LongStringsCrossBufferRefills)
{
    std::string text(40000, 'm');
    // The odd character in the middle gives away pieces that were put together in the wrong place,
    // which a run of equal characters would hide.
    text[20000] = 'n';
    ScopedMemoryStream stream;
    QVStringRef string = nullptr;
    ASSERT_TRUE(
        QVStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &string));
    uint32_t measured_native = QVObjectOutputStream::MeasureStringRef(string, false);
    uint32_t measured_unicode = QVObjectOutputStream::MeasureStringRef(string, true);
    {
        QVObjectOutputStream output(stream);
        ASSERT_EQ(output.WriteStringRef(string, false), kQVStreamStatusNormal);
        ASSERT_EQ(output.WriteStringRef(string, true), kQVStreamStatusNormal);
        ASSERT_EQ(output.WriteStringRef(nullptr, false), kQVStreamStatusNormal);
        ASSERT_EQ(output.Flush(), kQVStreamStatusNormal);
    }
    // The measured sizes must equal what is really written, since a length has to be known before
    // its data. The extra 1 is the null string, written as a lone terminator.
    EXPECT_EQ(QVByteStreamGetSize(stream), int64_t(measured_native) + measured_unicode + 1);
    stream.Rewind();
    QVObjectInputStream input(stream, static_cast<uint32_t>(QVByteStreamGetSize(stream)), 8100);
    // Strings carry no mark of their form, so they are read in the order they were written: native
    // first, then Unicode.
    for (bool unicode : { false, true }) {
        QVStringRef read = nullptr;
        ASSERT_EQ(input.ReadStringRef(read, unicode), kQVStreamStatusNormal);
        EXPECT_TRUE(QVStringIsEqualTo(read, string, 0));
        QVValueRelease(read);
    }
    // The string written as null comes back as an empty string.
    QVStringRef empty = nullptr;
    ASSERT_EQ(input.ReadStringRef(empty, false), kQVStreamStatusNormal);
    EXPECT_TRUE(QVStringIsEmpty(empty));
    QVValueRelease(empty);
    QVValueRelease(string);
}

TEST(QVObjectStream, MarkSkipAndFlush)
{
    // Each byte holds its own index, so the value read tells the position it came from.
    Bytes bytes(40, 0);
    for (size_t index = 0; index < bytes.size(); index++)
        bytes[index] = static_cast<uint8_t>(index);
    ScopedMemoryStream stream(bytes);
    QVObjectInputStream input(stream, 30, 8100);
    uint8_t byte = 0;
    input.ReadUInt8(byte);
    input.Mark();
    // A null buffer discards the bytes. With the mark at 1, this read moves the position to 5.
    input.Read(nullptr, 4);
    // Skip counts from the mark, not from the current position. Four bytes are already used since
    // the mark, so 2 would mean going back and fails, while 4 is where the stream stands. The mark
    // stays put: skipping 10 lands on 1 + 10 = 11, the byte read next.
    EXPECT_EQ(input.Skip(2), kQVStreamStatusError);
    EXPECT_EQ(input.Skip(4), kQVStreamStatusNormal);
    EXPECT_EQ(input.Skip(10), kQVStreamStatusNormal);
    input.ReadUInt8(byte);
    EXPECT_EQ(byte, 11);
    // Flush drops what is left of the declared 30 bytes and leaves the stream there, not at the
    // end of its 40.
    EXPECT_EQ(input.Flush(), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamTell(stream), 30);
    EXPECT_EQ(input.ReadUInt8(byte), kQVStreamStatusEnd);

    // Flushing before anything was loaded skips on the underlying stream.
    stream.Rewind();
    QVObjectInputStream untouched(stream, 25, 8100);
    EXPECT_EQ(untouched.Flush(), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamTell(stream), 25);
}

// The offset is that of the next byte handed out, not that of the
// underlying stream, which the buffer has read ahead; the failure note keeps
// the first offset it is told (the innermost read's).
TEST(QVObjectStream, OffsetIsTheNextByteHandedOut)
{
    Bytes bytes(40, 7);
    ScopedMemoryStream stream(bytes);
    ASSERT_EQ(QVByteStreamSeekAbsolute(stream, 3), kQVStreamStatusNormal);
    QVObjectInputStream input(stream, 30, 8100);
    EXPECT_EQ(input.GetOffset(), 3);
    ASSERT_EQ(input.Read(nullptr, 5), kQVStreamStatusNormal);
    // The first read loaded all 30 declared bytes, so the stream stands at 3 + 30 = 33, while only
    // five bytes were handed out and the offset is 8.
    EXPECT_EQ(QVByteStreamTell(stream), 33);
    EXPECT_EQ(input.GetOffset(), 8);
    // Asking for 40 with 25 left fails, but uses up those 25, so the offset ends at 33.
    EXPECT_NE(input.Read(nullptr, 40), kQVStreamStatusNormal);
    EXPECT_EQ(input.GetOffset(), 33);

    // The failure note is global, so it is reset before and after use; an offset of -1 means that
    // none was noted.
    QVObjectReadFailureReset();
    EXPECT_FALSE(QVObjectReadFailureGet().has_object);
    EXPECT_EQ(QVObjectReadFailureGet().offset, -1);
    QVObjectReadFailureNoteOffset(input.GetOffset());
    QVObjectReadFailureNoteOffset(12);
    EXPECT_EQ(QVObjectReadFailureGet().offset, 33);
    QVObjectReadFailureReset();
    EXPECT_EQ(QVObjectReadFailureGet().offset, -1);
}

TEST(QVObjectStream, RemainingNeverExceedsWhatTheStreamHolds)
{
    // 40 bytes, read from byte 3: 37 are there, whatever length is declared.
    Bytes bytes(40, 7);
    // CountRemaining(false) gives the smaller of the declared length and what is there.
    // CountRemaining(true) also counts the bytes after the declared part, hence 37 for a declared
    // 30.
    const struct {
        uint32_t declared;
        uint64_t remaining;
        uint64_t and_after;
    } cases[] = {
        { 30, 30, 37 },
        { 37, 37, 37 },
        { 808451321, 37, 37 }, // a damaged length
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.declared);
        ScopedMemoryStream stream(bytes);
        ASSERT_EQ(QVByteStreamSeekAbsolute(stream, 3), kQVStreamStatusNormal);
        QVObjectInputStream input(stream, test.declared, 8100);
        EXPECT_EQ(input.CountRemaining(false), test.remaining);
        EXPECT_EQ(input.CountRemaining(true), test.and_after);
        if (test.declared > test.and_after) continue; // reading past the bytes fails
        ASSERT_EQ(input.Read(nullptr, 5), kQVStreamStatusNormal);
        // By now the buffer may have read ahead, so the count has to go by bytes handed out: 37 -
        // 5 = 32.
        EXPECT_EQ(input.CountRemaining(true), test.and_after - 5);
    }
}

TEST(QVObjectStream, OutputFlushesEveryFullBuffer)
{
    ScopedMemoryStream stream;
    // Two full buffers and five bytes more. The full ones reach the stream during Write; the
    // remaining five wait for Flush.
    std::vector<uint8_t> block(QVObjectOutputStream::kBufferSize * 2 + 5, 0x5A);
    QVObjectOutputStream output(stream);
    ASSERT_EQ(
        output.Write(block.data(), static_cast<uint32_t>(block.size())), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamGetSize(stream), int64_t(QVObjectOutputStream::kBufferSize) * 2);
    ASSERT_EQ(output.Flush(), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamGetSize(stream), int64_t(block.size()));
}

namespace {

QVNameRef Name(const char* text)
{
    return QVNAME(text);
}

} // namespace

TEST(QVLogicalFontTable, FindAddAndDefaults)
{
    QVLogicalFontTableClear();
    // The index is the order of adding. The Unicode flag is part of what identifies a font, so the
    // same name, style and size give two entries.
    EXPECT_EQ(QVLogicalFontTableFindOrAdd(Name("Arial"), 85, 12, true, true), 0u);
    EXPECT_EQ(QVLogicalFontTableFindOrAdd(Name("Arial"), 85, 12, false, true), 1u);
    EXPECT_EQ(QVLogicalFontTableFindOrAdd(Name("Courier"), 0, 10, false, true), 2u);
    EXPECT_EQ(QVLogicalFontTableLookup(Name("Arial"), 85, 12, false), 1u);
    // Times is not in the table, yet the lookup answers with an index, 2, which is that of the
    // last entry.
    EXPECT_EQ(QVLogicalFontTableLookup(Name("Times"), 85, 12, false), 2u);
    QVNameRef name = nullptr;
    uint16_t style = 0, size = 0;
    bool unicode = true;
    // Index 5 is past the three entries and gives default values instead of failing. The flag
    // starts as true so that the false checked below must have been written.
    QVLogicalFontTableGetEntry(5, name, style, size, unicode);
    EXPECT_TRUE(QVStringIsEqualToCString(QVNameGetString(name), "Helvetica", 0));
    EXPECT_EQ(style, 85);
    EXPECT_EQ(size, 14);
    EXPECT_FALSE(unicode);

    QVLogicalFontTableClear();
    char text[16];
    for (int index = 0; index < 33; index++) {
        snprintf(text, sizeof text, "Font%d", index);
        QVLogicalFontTableFindOrAdd(Name(text), 0, 12, false, true);
        // Room is made for 32 entries at first and doubles when the 33rd, index 32, is added.
        EXPECT_EQ(QVLogicalFontTableGetCapacity(), index < 32 ? 32u : 64u);
    }
    QVLogicalFontTableClear();
    EXPECT_EQ(QVLogicalFontTableGetCount(), 0u);
}

TEST(QVLogicalFontTable, SaveAndLoadInBothForms)
{
    for (uint32_t version : { 2700u, 7000u }) {
        QVLogicalFontTableClear();
        QVLogicalFontTableFindOrAdd(Name("Arial"), 85, 12, true, true);
        QVLogicalFontTableFindOrAdd(Name("Courier"), 1, 9, false, true);
        ScopedMemoryStream stream;
        ASSERT_EQ(QVLogicalFontTableSave(stream, version), kQVStreamStatusNormal);
        Bytes bytes = stream.Bytes();
        // Big-endian 16-bit numbers: the entry count, then size, style and name length of the
        // first entry. The name is stored as "Arial,unicode", 13 characters; below version 7000
        // the stored length is one more.
        Bytes modern_head = { 0, 2, 0, 12, 0, 85, 0, 13 };
        Bytes legacy_head = { 0, 2, 0, 12, 0, 85, 0, 14 };
        EXPECT_EQ(
            Bytes(bytes.begin(), bytes.begin() + 8), version >= 7000 ? modern_head : legacy_head);
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 21), "Arial,unicode");

        QVLogicalFontTableClear();
        stream.Rewind();
        ASSERT_EQ(QVLogicalFontTableLoad(stream, version), kQVStreamStatusNormal);
        EXPECT_EQ(QVLogicalFontTableGetCount(), 2u);
        // Loading makes room for exactly the entries in the stream, unlike adding, which starts
        // with 32.
        EXPECT_EQ(QVLogicalFontTableGetCapacity(), 2u);
        QVNameRef name = nullptr;
        uint16_t style = 0, size = 0;
        bool unicode = false;
        QVLogicalFontTableGetEntry(0, name, style, size, unicode);
        // Names are compared by reference, which works because equal text gives the same name. The
        // suffix that marked the font as Unicode is gone from it.
        EXPECT_EQ(name, Name("Arial"));
        EXPECT_TRUE(unicode);
        EXPECT_EQ(size, 12);
        QVLogicalFontTableGetEntry(1, name, style, size, unicode);
        EXPECT_EQ(name, Name("Courier"));
        EXPECT_FALSE(unicode);
        EXPECT_EQ(style, 1);
    }
    // Whatever follows the comma marks the font Unicode.
    ScopedMemoryStream other(
        Bytes { 0, 1, 0, 10, 0, 0, 0, 10, 'A', 'r', 'i', 'a', 'l', ',', 'b', 'o', 'l', 'd' });
    ASSERT_EQ(QVLogicalFontTableLoad(other, 8100), kQVStreamStatusNormal);
    QVNameRef name = nullptr;
    uint16_t style = 0, size = 0;
    bool unicode = false;
    QVLogicalFontTableGetEntry(0, name, style, size, unicode);
    EXPECT_EQ(name, Name("Arial"));
    EXPECT_TRUE(unicode);

    // A truncated table keeps the entries read so far.
    ScopedMemoryStream cut(Bytes { 0, 2, 0, 10, 0, 0, 0, 1, 'A', 0, 10 });
    // The header promises two entries, but the second breaks off after its size. The load fails
    // and the count is 1, so it is not simply taken from the header.
    EXPECT_NE(QVLogicalFontTableLoad(cut, 8100), kQVStreamStatusNormal);
    EXPECT_EQ(QVLogicalFontTableGetCount(), 1u);
    QVLogicalFontTableClear();
}

namespace {

// A stream that only declares its length, as an inflating section does: its
// bytes come from a callback and it cannot say how many are left.
struct DeclaredOnly {
    Bytes bytes;
    size_t position = 0;
};

// Hands out what is left, up to the size asked for. A short read still counts as normal; the end
// is reported only when no byte was given.
uint32_t ReadDeclared(void* context, void* buffer, uint32_t size, uint32_t* r_read)
{
    auto* source = static_cast<DeclaredOnly*>(context);
    size_t left = source->bytes.size() - source->position;
    uint32_t taken = size < left ? size : uint32_t(left);
    memcpy(buffer, source->bytes.data() + source->position, taken);
    source->position += taken;
    *r_read = taken;
    return taken == 0 ? kQVStreamStatusEnd : kQVStreamStatusNormal;
}

int64_t TellDeclared(void* context)
{
    return int64_t(static_cast<DeclaredOnly*>(context)->position);
}

// Serves as both seek callbacks and refuses, so the stream's length can't be found by moving to
// its end.
uint32_t SeekDeclared(void*, int64_t)
{
    return kQVStreamStatusError;
}

} // namespace

// A nested property-set section whose set number asks for millions of empty
// sets, over a stream that declares gigabytes it cannot vouch for, fails
// before making any.
TEST(QVObjectStream, NestedSetNumbersAreBoundedWhenTheLengthIsOnlyDeclared)
{
    // 2,097,153, stored big-endian as 00 20 00 01 at the start of the data. The rest is zeros up
    // to 65,536 bytes, far too few for that many sets.
    constexpr uint32_t kAskedFor = (1u << 21) + 1;
    DeclaredOnly source;
    source.bytes = { uint8_t(kAskedFor >> 24), uint8_t(kAskedFor >> 16), uint8_t(kAskedFor >> 8),
        uint8_t(kAskedFor) };
    source.bytes.resize(1 << 16);
    const QVByteStreamCallbacks callbacks = { ReadDeclared, TellDeclared, SeekDeclared,
        SeekDeclared };
    QVByteStream* stream = QVByteStreamCreateCallback(&callbacks, &source);
    ASSERT_NE(stream, nullptr);
    QVPropertySet* sets = nullptr;
    {
        // The declared length is close to 4 GB, so a check of the set number against it alone
        // would let two million sets through. The input stream goes out of scope before the stream
        // under it is closed.
        QVObjectInputStream input(stream, 0xFFFFFFF0u, 8100);
        EXPECT_EQ(QVPropertySetsReadNestedSection(sets, input), kQVStreamStatusError);
    }
    // The call can fail and still leave a list behind, so the list itself is counted, not just the
    // status checked.
    uint32_t made = 0;
    for (QVPropertySet* set = sets; set != nullptr; set = set->GetNext()) made++;
    EXPECT_EQ(made, 0u);
    QVPropertySetFreeList(sets);
    QVByteStreamClose(&stream);
}
