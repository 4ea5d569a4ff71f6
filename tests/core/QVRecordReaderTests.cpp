// The record reader reads every field as the stream readers do: the same
// values, the same failures, and the stream left at the same position, over a
// memory stream (in place) and over any other stream (through the readers).

#include "CoreTestSupport.h"
#include "QVAutoValue.h"
#include "QVName.h"
#include "QVNativeText.h"
#include "QVRecordReader.h"
#include "QVStackFileEncoding.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The stream readers behind the record reader's names.
struct StreamFields {
    QVByteStream* stream;

    QVStreamStatus ReadUInt8(uint8_t& r_value) { return QVByteStreamReadUInt8(r_value, stream); }
    QVStreamStatus ReadInt8(int8_t& r_value) { return QVByteStreamReadInt8(r_value, stream); }
    QVStreamStatus ReadUInt16(uint16_t& r_value) { return QVByteStreamReadUInt16(r_value, stream); }
    QVStreamStatus ReadInt16(int16_t& r_value) { return QVByteStreamReadInt16(r_value, stream); }
    QVStreamStatus ReadUInt32(uint32_t& r_value) { return QVByteStreamReadUInt32(r_value, stream); }
    QVStreamStatus ReadColor(QVColor& r_color) { return QVByteStreamReadColor(r_color, stream); }
    QVStreamStatus ReadString(QVStringRef& r_string, bool unicode)
    {
        return QVByteStreamReadString(r_string, stream, unicode);
    }
    QVStreamStatus ReadName(QVNameRef& r_name, bool unicode)
    {
        return QVByteStreamReadName(r_name, stream, unicode);
    }
};

std::string TextOf(QVStringRef string)
{
    std::string text;
    if (string != nullptr) QVUtilNativeText(string, text);
    return text;
}

// Reads one record of every kind of field, noting each field's status and
// value up to the first that does not read.
template<typename Fields> std::vector<std::string> ReadRecord(Fields& fields, bool unicode)
{
    std::vector<std::string> log;
    // The value is told only for a field that read.
    auto note = [&](QVStreamStatus status, auto value) {
        log.push_back(std::to_string(status) + ":"
            + (status == kQVStreamStatusNormal ? std::string(value()) : std::string()));
        return status == kQVStreamStatusNormal;
    };
    uint32_t id = 0;
    uint16_t mask = 0;
    int16_t left = 0;
    uint8_t ink = 0;
    int8_t offset = 0;
    QVColor color {};
    QVAutoName name;
    QVAutoName empty_name;
    QVAutoString script;
    QVAutoString empty;
    note(fields.ReadUInt32(id), [&] { return std::to_string(id); })
        && note(fields.ReadName(name.Out(), unicode),
            [&] { return TextOf(QVNameGetString(name)); })
        && note(fields.ReadUInt16(mask), [&] { return std::to_string(mask); })
        && note(fields.ReadString(script.Out(), unicode), [&] { return TextOf(script); })
        && note(fields.ReadInt16(left), [&] { return std::to_string(left); })
        && note(fields.ReadColor(color),
            [&] {
                return std::to_string(color.red) + "," + std::to_string(color.green) + ","
                    + std::to_string(color.blue);
            })
        && note(fields.ReadName(empty_name.Out(), unicode),
            [&] { return TextOf(QVNameGetString(empty_name)); })
        && note(fields.ReadString(empty.Out(), unicode), [&] { return TextOf(empty); })
        && note(fields.ReadUInt8(ink), [&] { return std::to_string(ink); })
        && note(fields.ReadInt8(offset), [&] { return std::to_string(offset); });
    return log;
}

Bytes RecordBytes(bool unicode)
{
    ScopedMemoryStream stream;
    QVAutoName name;
    QVNameCreateWithNativeChars("Intro card", 10, name.Out());
    QVAutoString script;
    // Not ASCII, so that it is decoded rather than copied.
    const char utf8[] = "on mouseUp\n  put \xC3\xA9t\xC3\xA9\nend mouseUp";
    QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(utf8), uint32_t(strlen(utf8)),
        kQVStringEncodingUTF8, false, script.Out());
    EXPECT_EQ(QVByteStreamWriteUInt32(0x01020304, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamWriteName(name, stream, unicode), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamWriteUInt16(0x8001, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamWriteString(script, stream, unicode), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamWriteInt16(-300, stream), kQVStreamStatusNormal);
    QVColor color {};
    color.red = 0xFFFF;
    color.green = 0x1234;
    EXPECT_EQ(QVByteStreamWriteColor(color, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamWriteName(kQVEmptyName, stream, unicode), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamWriteString(kQVEmptyString, stream, unicode), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamWriteUInt8(200, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamWriteInt8(-4, stream), kQVStreamStatusNormal);
    return stream.Bytes();
}

// A stream that is no memory stream, over the same bytes.
struct Source {
    Bytes bytes;
    size_t position = 0;
};

uint32_t SourceRead(void* context, void* buffer, uint32_t size, uint32_t* r_read)
{
    auto* source = static_cast<Source*>(context);
    size_t left = source->bytes.size() - source->position;
    if (left == 0) return 3;
    size_t taken = size < left ? size : left;
    memcpy(buffer, source->bytes.data() + source->position, taken);
    source->position += taken;
    *r_read = uint32_t(taken);
    return 0;
}

int64_t SourceTell(void* context)
{
    return int64_t(static_cast<Source*>(context)->position);
}

uint32_t SourceSeekAbsolute(void* context, int64_t offset)
{
    static_cast<Source*>(context)->position = size_t(offset);
    return 0;
}

uint32_t SourceSeekRelative(void* context, int64_t offset)
{
    static_cast<Source*>(context)->position += size_t(offset);
    return 0;
}

const QVByteStreamCallbacks kSourceCallbacks
    = { SourceRead, SourceTell, SourceSeekAbsolute, SourceSeekRelative };

struct Outcome {
    std::vector<std::string> log;
    int64_t position;
};

template<typename Read> Outcome OverMemory(const Bytes& bytes, Read read)
{
    ScopedMemoryStream stream(bytes);
    Outcome outcome { read(stream.get()), 0 };
    outcome.position = QVByteStreamTell(stream);
    return outcome;
}

template<typename Read> Outcome OverCallbacks(const Bytes& bytes, Read read)
{
    Source source { bytes, 0 };
    QVByteStream* stream = QVByteStreamCreateCallback(&kSourceCallbacks, &source);
    Outcome outcome { read(stream), 0 };
    outcome.position = QVByteStreamTell(stream);
    QVByteStreamClose(&stream);
    return outcome;
}

} // namespace

// Every cut of a record, in both string forms, over both kinds of stream: the
// reader stops at the same field with the same values read before it, and
// leaves the stream where the stream readers leave it (a short string after
// its length, a short number at the end).
TEST(QVRecordReader, ReadsEveryCutAsTheStreamReaders)
{
    for (bool unicode : { true, false }) {
        SCOPED_TRACE(unicode ? "UTF-8 strings" : "native strings");
        const Bytes whole = RecordBytes(unicode);
        auto plain = [&](QVByteStream* stream) {
            StreamFields fields { stream };
            return ReadRecord(fields, unicode);
        };
        auto through_reader = [&](QVByteStream* stream) {
            QVRecordReader reader(stream);
            return ReadRecord(reader, unicode);
        };
        const Outcome full = OverMemory(whole, through_reader);
        ASSERT_EQ(full.log.size(), 10u);
        EXPECT_EQ(full.log[0], "0:16909060");
        EXPECT_EQ(full.log[1], "0:Intro card");
        EXPECT_EQ(full.log[3], "0:on mouseUp\n  put \xE9t\xE9\nend mouseUp");
        EXPECT_EQ(full.log[5], "0:65535,4660,0");
        EXPECT_EQ(full.log[9], "0:-4");
        EXPECT_EQ(full.position, int64_t(whole.size()));
        for (size_t cut = 0; cut <= whole.size(); cut++) {
            SCOPED_TRACE(cut);
            const Bytes bytes(whole.begin(), whole.begin() + long(cut));
            const Outcome memory_plain = OverMemory(bytes, plain);
            const Outcome memory_reader = OverMemory(bytes, through_reader);
            EXPECT_EQ(memory_reader.log, memory_plain.log);
            EXPECT_EQ(memory_reader.position, memory_plain.position);
            const Outcome other_plain = OverCallbacks(bytes, plain);
            const Outcome other_reader = OverCallbacks(bytes, through_reader);
            EXPECT_EQ(other_reader.log, other_plain.log);
            EXPECT_EQ(other_reader.position, other_plain.position);
        }
    }
}

// A byte put back is read again by the next reader; a read handed to the
// stream starts at the reader's position, and the reader goes on from where
// it left the stream.
TEST(QVRecordReader, PutsBackAndHandsOverTheStreamAtItsPosition)
{
    const Bytes bytes { 7, 0, 1, 9, 8, 6 };
    ScopedMemoryStream stream(bytes);
    {
        QVRecordReader reader(stream);
        uint8_t tag = 0;
        ASSERT_EQ(reader.ReadUInt8(tag), kQVStreamStatusNormal);
        uint16_t inner = 0;
        ASSERT_EQ(reader.WithStream([&](QVByteStream* from) {
            EXPECT_EQ(QVByteStreamTell(from), 1);
            return QVByteStreamReadUInt16(inner, from);
        }),
            kQVStreamStatusNormal);
        EXPECT_EQ(inner, 1);
        ASSERT_EQ(reader.ReadUInt8(tag), kQVStreamStatusNormal);
        EXPECT_EQ(tag, 9);
        ASSERT_EQ(reader.StepBack(), kQVStreamStatusNormal);
    }
    EXPECT_EQ(QVByteStreamTell(stream), 3);
    {
        // Put back at the very start of the reader's bytes.
        QVRecordReader reader(stream);
        uint8_t tag = 0;
        ASSERT_EQ(reader.ReadUInt8(tag), kQVStreamStatusNormal);
        EXPECT_EQ(tag, 9);
        ASSERT_EQ(reader.StepBack(), kQVStreamStatusNormal);
    }
    EXPECT_EQ(QVByteStreamTell(stream), 3);
    // The look-ahead answers only what it knows.
    EXPECT_TRUE(QVRecordReader::NextIsNot(stream, 1));
    EXPECT_FALSE(QVRecordReader::NextIsNot(stream, 9));
    QVByteStreamSeekAbsolute(stream, int64_t(bytes.size()));
    EXPECT_FALSE(QVRecordReader::NextIsNot(stream, 1));
    Source source { bytes, 0 };
    QVByteStream* other = QVByteStreamCreateCallback(&kSourceCallbacks, &source);
    EXPECT_FALSE(QVRecordReader::NextIsNot(other, 1));
    QVByteStreamClose(&other);
}

// A run of fields read together reads as the same fields read one by one, at
// every cut and over both kinds of stream: the values read before the cut,
// the failing field's status and the position the stream is left at.
TEST(QVRecordReader, FieldRunsReadAsTheirFieldsOneByOne)
{
    const Bytes whole { 0x12, 0x34, 0xFE, 0xD4, 0x00, 0x01, 0x02, 0x03, 0x7F, 0xAA };
    auto log_of = [](uint32_t status, uint16_t first, int16_t second, uint32_t third,
                      uint8_t fourth) {
        return std::vector<std::string> { std::to_string(status), std::to_string(first),
            std::to_string(second), std::to_string(third), std::to_string(fourth) };
    };
    auto one_by_one = [&](QVByteStream* stream) {
        QVRecordReader reader(stream);
        uint16_t first = 0;
        int16_t second = 0;
        uint32_t third = 0;
        uint8_t fourth = 0;
        QVStreamStatus status = reader.ReadUInt16(first);
        if (status == kQVStreamStatusNormal) status = reader.ReadInt16(second);
        if (status == kQVStreamStatusNormal) status = reader.ReadUInt32(third);
        if (status == kQVStreamStatusNormal) status = reader.ReadUInt8(fourth);
        return log_of(status, first, second, third, fourth);
    };
    auto as_run = [&](QVByteStream* stream) {
        QVRecordReader reader(stream);
        uint16_t first = 0;
        int16_t second = 0;
        uint32_t third = 0;
        uint8_t fourth = 0;
        QVStreamStatus status = reader.ReadFields(first, second, third, fourth);
        return log_of(status, first, second, third, fourth);
    };
    const Outcome full = OverMemory(whole, as_run);
    EXPECT_EQ(full.log, log_of(kQVStreamStatusNormal, 0x1234, -300, 0x00010203, 0x7F));
    EXPECT_EQ(full.position, 9);
    for (size_t cut = 0; cut <= whole.size(); cut++) {
        SCOPED_TRACE(cut);
        const Bytes bytes(whole.begin(), whole.begin() + long(cut));
        const Outcome memory_plain = OverMemory(bytes, one_by_one);
        const Outcome memory_run = OverMemory(bytes, as_run);
        EXPECT_EQ(memory_run.log, memory_plain.log);
        EXPECT_EQ(memory_run.position, memory_plain.position);
        const Outcome other_plain = OverCallbacks(bytes, one_by_one);
        const Outcome other_run = OverCallbacks(bytes, as_run);
        EXPECT_EQ(other_run.log, other_plain.log);
        EXPECT_EQ(other_run.position, other_plain.position);
    }
}
