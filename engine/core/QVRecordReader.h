// A reader of one record's fields. Over a memory stream (a stack file is read
// into memory before it is parsed) it takes the fields straight from the
// stream's bytes: one bounds check and one copy a field, the position held by
// the reader and given back to the stream when the reader ends or hands the
// stream to another reader. Over any other stream, or while reads are being
// aborted, every field goes through the stream's own readers. Either way a
// field reads as those readers read it: the same value, the same failure, and
// the stream left at the same position after it.
#pragma once

#include "QVBase.h"
#include "QVByteOrder.h"
#include "QVByteStream.h"
#include "QVColor.h"
#include "QVStackFileEncoding.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

class QVObject;

class QVRecordReader {
public:
    explicit QVRecordReader(QVByteStream* stream)
        : m_stream(stream)
    {
        Take();
    }
    ~QVRecordReader() { Give(); }

    QVRecordReader(const QVRecordReader&) = delete;
    QVRecordReader& operator=(const QVRecordReader&) = delete;

    // Inline, as the fields they read.
    [[gnu::always_inline]] QVStreamStatus ReadUInt8(uint8_t& r_value)
    {
        return Field(r_value, false);
    }
    [[gnu::always_inline]] QVStreamStatus ReadInt8(int8_t& r_value)
    {
        return Field(r_value, false);
    }
    [[gnu::always_inline]] QVStreamStatus ReadUInt16(uint16_t& r_value)
    {
        return Field(r_value, true);
    }
    [[gnu::always_inline]] QVStreamStatus ReadInt16(int16_t& r_value)
    {
        return Field(r_value, true);
    }
    [[gnu::always_inline]] QVStreamStatus ReadUInt32(uint32_t& r_value)
    {
        return Field(r_value, true);
    }

    // A record's tag, read as ReadUInt8 reads it. The slow path answers the
    // byte with its status, so that the caller's tag never needs an address
    // and stays in a register.
    [[gnu::always_inline]] QVStreamStatus ReadTag(uint8_t& r_tag)
    {
        if (m_next != m_end) {
            r_tag = uint8_t(*m_next++);
            return kQVStreamStatusNormal;
        }
        TagRead read = ReadTagThroughStream();
        r_tag = read.tag;
        return read.status;
    }

    // Fields that follow one another, with one bounds check for them all
    // when they are in place; otherwise each is read as its own reader reads
    // it, up to the first that fails.
    template<typename... T> [[gnu::always_inline]] QVStreamStatus ReadFields(T&... r_values)
    {
        constexpr size_t size = (sizeof(T) + ...);
        if (size_t(m_end - m_next) >= size) {
            const char* next = m_next;
            (TakeInPlace(next, r_values), ...);
            m_next = next;
            return kQVStreamStatusNormal;
        }
        QVStreamStatus status = kQVStreamStatusNormal;
        ((status = status == kQVStreamStatusNormal ? Field(r_values, sizeof(T) > 1) : status), ...);
        return status;
    }

    QVStreamStatus ReadColor(QVColor& r_color)
    {
        QV_TRY_STREAM(ReadUInt16(r_color.red));
        QV_TRY_STREAM(ReadUInt16(r_color.green));
        return ReadUInt16(r_color.blue);
    }

    // A string or a name in the form of the file's version, as
    // QVByteStreamReadString and QVByteStreamReadName read them.
    QVStreamStatus ReadString(QVStringRef& r_string, bool is_7000_or_later);
    QVStreamStatus ReadName(QVNameRef& r_name, bool is_7000_or_later);

    // An empty name in the form of 7000 and later (a length of 0), taken in
    // place; false, with the reader where it was, for any other.
    bool TakeEmptyName()
    {
        if (size_t(m_end - m_next) < 2 || m_next[0] != 0 || m_next[1] != 0) return false;
        m_next += 2;
        return true;
    }

    // A name of 1 to 'limit' ASCII bytes in the form of 7000 and later (a
    // limit of at most 16): its bytes copied to r_bytes, which has room for
    // 'limit' of them, and the reader moved past it. False, with the reader
    // where it was and r_bytes scribbled on, for any other name, which
    // ReadName then reads.
    bool TakeShortAsciiName(char* r_bytes, uint32_t& r_count, uint32_t limit)
    {
        if (size_t(m_end - m_next) < 2) return false;
        uint32_t count = (uint32_t(uint8_t(m_next[0])) << 8) | uint8_t(m_next[1]);
        // The high bit marks the long form of the length.
        if (count == 0 || count > limit || size_t(m_end - m_next) - 2 < count) return false;
        if (CopyShortBytes(r_bytes, m_next + 2, count) != 0) return false;
        r_count = count;
        m_next += 2 + count;
        return true;
    }

    // The next 'count' bytes, looked at in place; null when they are not all
    // there (or the fields go through the stream). SkipInPlace then moves
    // past bytes that PeekInPlace gave.
    const char* PeekInPlace(size_t count) const
    {
        return HasInPlace(count) ? m_next : nullptr;
    }
    void SkipInPlace(size_t count) { m_next += count; }
    // The same in two steps, for a caller that tests the count first: then
    // NextInPlace is the first of them.
    bool HasInPlace(size_t count) const { return size_t(m_end - m_next) >= count; }
    const char* NextInPlace() const { return m_next; }
    // The end of the bytes in place (null with NextInPlace while the fields
    // go through the stream), and the move to a position between the two,
    // for a caller that walks them with its own pointer.
    const char* EndInPlace() const { return m_end; }
    void MoveInPlaceTo(const char* next) { m_next = next; }

    // Puts back the byte just read: the tag of a record another reader reads.
    QVStreamStatus StepBack()
    {
        if (m_next == nullptr) return QVByteStreamSeekRelative(m_stream, -1);
        if (m_next == m_start) return kQVStreamStatusError;
        m_next -= 1;
        return kQVStreamStatusNormal;
    }

    // Whether the next byte is known not to be 'tag', looked at in place;
    // false also when it cannot tell.
    bool NextIsNotTag(uint8_t tag) const
    {
        return m_next != nullptr && m_next != m_end && uint8_t(*m_next) != tag;
    }

    // Moves past the next byte when it is 'tag', looked at in place: the
    // common case of a record followed by another of its kind. False, with
    // the reader where it was, for any other byte and when it cannot tell.
    bool TakeTag(uint8_t tag)
    {
        if (m_next == m_end || uint8_t(*m_next) != tag) return false;
        m_next += 1;
        return true;
    }

    // Whether the next byte is known to be neither 'first' nor 'second',
    // looked at in place: the two optional sections after a record, ruled
    // out with one look. False also when it cannot tell.
    bool NextIsNeither(uint8_t first, uint8_t second) const
    {
        if (m_next == m_end) return false;
        uint8_t next = uint8_t(*m_next);
        return next != first && next != second;
    }

    // Whether the next byte of a memory stream is known not to be 'tag',
    // the stream left as it is: the common answer for the optional records
    // that follow an object (property sets, a card's controls), found
    // without setting up a reader. False also when it cannot tell.
    static bool NextIsNot(QVByteStream* stream, uint8_t tag)
    {
        if (QVIOAbortFlag != 0 || stream == nullptr || !stream->IsMemoryStream()) return false;
        auto* memory = static_cast<QVMemoryByteStream*>(stream);
        const char* start = static_cast<const char*>(memory->GetFilePointer());
        int64_t position = memory->Tell();
        if (start == nullptr || position >= memory->GetFileSize()) return false;
        return uint8_t(start[position]) != tag;
    }

    // Notes the object whose record failed, at the reader's position, as
    // the stack-file reader tells it.
    void NoteFailedObject(const QVObject& object);

    // Runs read(stream) on the stream itself, at the reader's position, and
    // goes on from where it leaves the stream.
    template<typename Read> QVStreamStatus WithStream(Read read)
    {
        Give();
        QVStreamStatus status = read(m_stream);
        Take();
        return status;
    }

    // Copies 1 to 16 bytes as two words, which may overlap, and answers their
    // high bits: 0 when every byte is ASCII.
    static uint64_t CopyShortBytes(char* to, const char* from, uint32_t count)
    {
        if (count >= 8) {
            uint64_t head, tail;
            memcpy(&head, from, 8);
            memcpy(&tail, from + count - 8, 8);
            memcpy(to, &head, 8);
            memcpy(to + count - 8, &tail, 8);
            return (head | tail) & 0x8080808080808080u;
        }
        if (count >= 4) {
            uint32_t head, tail;
            memcpy(&head, from, 4);
            memcpy(&tail, from + count - 4, 4);
            memcpy(to, &head, 4);
            memcpy(to + count - 4, &tail, 4);
            return (head | tail) & 0x80808080u;
        }
        unsigned seen = 0;
        for (uint32_t index = 0; index < count; index++) {
            to[index] = from[index];
            seen |= uint8_t(from[index]);
        }
        return seen & 0x80u;
    }

private:
    struct TagRead {
        QVStreamStatus status;
        uint8_t tag;
    };
    [[gnu::noinline]] TagRead ReadTagThroughStream()
    {
        uint8_t tag = 0;
        QVStreamStatus status = FieldThroughStream(tag, false);
        return { status, tag };
    }

    // A field known to be in place, at 'next'.
    template<typename T> [[gnu::always_inline]] static void TakeInPlace(const char*& next, T& r_value)
    {
        T value;
        memcpy(&value, next, sizeof value);
        next += sizeof value;
        r_value = sizeof(T) > 1 ? QVByteSwap(value) : value;
    }

    // Inline at every field: a record reads some twenty of them.
    template<typename T> [[gnu::always_inline]] QVStreamStatus Field(T& r_value, bool swapped)
    {
        if (size_t(m_end - m_next) < sizeof(T)) return FieldThroughStream(r_value, swapped);
        T value;
        memcpy(&value, m_next, sizeof value);
        m_next += sizeof value;
        r_value = swapped ? QVByteSwap(value) : value;
        return kQVStreamStatusNormal;
    }

    // A field over another stream, or one with too few bytes left: the
    // stream's reader reads it, or fails as it always has.
    template<typename T>
    [[gnu::noinline]] QVStreamStatus FieldThroughStream(T& r_value, bool swapped)
    {
        return WithStream(
            [&](QVByteStream* stream) { return QVByteStreamReadField(r_value, stream, swapped); });
    }

    QVStreamStatus ReadCompactLength(uint32_t& r_length)
    {
        uint16_t first = 0;
        QV_TRY_STREAM(ReadUInt16(first));
        if ((first & 0x8000) == 0) {
            r_length = first;
            return kQVStreamStatusNormal;
        }
        uint16_t second = 0;
        QV_TRY_STREAM(ReadUInt16(second));
        r_length = (uint32_t(second) << 15) | (first & 0x7FFFu);
        return kQVStreamStatusNormal;
    }

    // The bytes are taken in place only from a memory stream whose fields
    // are in file order (the stream's readers handle any other case).
    void Take()
    {
        m_next = m_end = nullptr;
        if (QVIOAbortFlag != 0 || QVByteOrderSwapFlag == 0 || m_stream == nullptr
            || !m_stream->IsMemoryStream())
            return;
        auto* memory = static_cast<QVMemoryByteStream*>(m_stream);
        const char* start = static_cast<const char*>(memory->GetFilePointer());
        if (start == nullptr) return;
        m_start = start;
        m_next = m_taken = start + memory->Tell();
        m_end = start + memory->GetFileSize();
    }

    void Give()
    {
        if (m_next == nullptr) return;
        auto* memory = static_cast<QVMemoryByteStream*>(m_stream);
        // Moving on is taking the bytes read; only a byte put back at the
        // start needs a seek.
        if (m_next > m_taken)
            memory->TakeInPlace(uint32_t(m_next - m_taken));
        else if (m_next < m_taken)
            memory->Seek(int64_t(m_next - m_start), 1);
        m_next = m_end = nullptr;
    }

    QVByteStream* m_stream;
    // Null, with m_end, while the fields go through the stream.
    const char* m_next = nullptr;
    const char* m_start = nullptr;
    // Where the stream was when its position was taken.
    const char* m_taken = nullptr;
    const char* m_end = nullptr;
};

// A name or a string from UTF-8 bytes, made as the stack-file readers make
// them (ASCII text is stored as native text without decoding).
QVStreamStatus QVStackFileNameFromUTF8(QVNameRef& r_name, const char* bytes, uint32_t count);
QVStreamStatus QVStackFileStringFromUTF8(QVStringRef& r_string, const char* bytes, uint32_t count);
