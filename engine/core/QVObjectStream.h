// Buffered big-endian streams that frame the extended part of an object's
// record: the input side hands out exactly the declared number of bytes.
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"
#include "QVColor.h"

#include <stdint.h>

#include <string>

class QVObject;

class QVObjectInputStream {
public:
    static constexpr uint32_t kBufferSize = 16384;

    QVObjectInputStream(QVByteStream* stream, uint32_t length, uint32_t version);
    virtual ~QVObjectInputStream();

    // Loads more of the declared length into the buffer; 3 when none is left.
    virtual QVStreamStatus Fill();

    // A null destination skips the bytes.
    QVStreamStatus Read(void* destination, uint32_t count);
    QVStreamStatus ReadUInt8(uint8_t& r_value);
    QVStreamStatus ReadInt8(int8_t& r_value);
    QVStreamStatus ReadUInt16(uint16_t& r_value);
    QVStreamStatus ReadInt16(int16_t& r_value);
    QVStreamStatus ReadUInt32(uint32_t& r_value);
    QVStreamStatus ReadInt32(int32_t& r_value);
    QVStreamStatus ReadUInt64(uint64_t& r_value);
    QVStreamStatus ReadFloat(float& r_value);
    QVStreamStatus ReadDouble(double& r_value);
    QVStreamStatus ReadColor(QVColor& r_color);
    QVStreamStatus ReadTag(uint32_t& r_tag, uint32_t& r_length, uint32_t& r_header_size);
    // Reads count bytes into a new block with extra bytes after them (the
    // caller's, to free with QVMemoryDeallocate). A count past the declared
    // length, or past what the underlying stream holds, fails before anything
    // is allocated.
    QVStreamStatus ReadBlock(uint32_t count, uint32_t extra, uint8_t*& r_bytes);
    QVStreamStatus ReadStringRef(QVStringRef& r_string, bool unicode);
    QVStreamStatus ReadTranslatedStringRef(QVStringRef& r_string);
    QVStreamStatus ReadNameRef(QVNameRef& r_name, bool unicode);

    void Mark();
    // Moves to the mark plus count; a target behind the position answers 2.
    QVStreamStatus Skip(uint32_t count);
    // Skips what is left of the declared length.
    QVStreamStatus Flush();

    uint32_t GetVersion() const { return m_version; }
    // The position in the underlying stream of the next byte handed out, or
    // -1 when that stream cannot tell its position.
    int64_t GetOffset() const;

    // The bytes left to read: those of the declared length, and with
    // 'and_after' those the underlying stream holds after it. When the
    // stream knows its size, never more than it holds (a damaged declared
    // length counts only as far as the stream goes); else the declared length
    // counts.
    uint64_t CountRemaining(bool and_after) const;

private:
    template<typename T> QVStreamStatus ReadBigEndian(T& r_value);
    QVStreamStatus ReadNativeChars(char*& r_chars, uint32_t& r_length);

    QVByteStream* m_stream;
    int32_t m_mark = 0;
    uint8_t* m_buffer = nullptr;
    uint32_t m_position = 0;
    uint32_t m_limit = 0;
    uint32_t m_fill = 0;
    uint32_t m_remaining;
    uint32_t m_version;
};

class QVObjectOutputStream {
public:
    static constexpr uint32_t kBufferSize = 16384;

    explicit QVObjectOutputStream(QVByteStream* stream);
    // Frees the buffer without writing it; the owner flushes first.
    virtual ~QVObjectOutputStream();

    virtual QVStreamStatus Flush();

    QVStreamStatus Write(const void* bytes, uint32_t count);
    QVStreamStatus WriteUInt8(uint8_t value);
    QVStreamStatus WriteUInt16(uint16_t value);
    QVStreamStatus WriteUInt32(uint32_t value);
    QVStreamStatus WriteUInt64(uint64_t value);
    QVStreamStatus WriteFloat(float value);
    QVStreamStatus WriteDouble(double value);
    QVStreamStatus WriteColor(const QVColor& color);
    QVStreamStatus WriteTag(uint32_t tag, uint32_t length);
    QVStreamStatus WriteStringRef(QVStringRef string, bool unicode);
    QVStreamStatus WriteNameRef(QVNameRef name, bool unicode);

    // The number of bytes WriteStringRef produces for the string.
    static uint32_t MeasureStringRef(QVStringRef string, bool unicode);

private:
    template<typename T> QVStreamStatus WriteBigEndian(T value);

    QVByteStream* m_stream;
    uint8_t* m_buffer = nullptr;
    uint32_t m_flush_start = 0;
    uint32_t m_fill = 0;
};

// Where reading a stack's records stopped: the innermost object whose record
// did not read (its kind, and its id and name as far as they were read) and
// the byte offset the reading had reached in the stream it read from. The
// stack-file reader resets it before a stack and reports it after a failure.
struct QVObjectReadFailure {
    // False until an object is noted.
    bool has_object = false;
    std::string kind;
    uint32_t id = 0;
    std::string name;
    // -1 until an offset is noted.
    int64_t offset = -1;
};

void QVObjectReadFailureReset();
// The offset where a read failed; an offset noted before (by a read inside
// this one) stays.
void QVObjectReadFailureNoteOffset(int64_t offset);
// The object whose record failed; an object noted before (one inside it)
// stays, and so does an offset noted before, else the stream's position is
// taken.
void QVObjectReadFailureNoteObject(const QVObject& object, QVByteStream* stream);
const QVObjectReadFailure& QVObjectReadFailureGet();
