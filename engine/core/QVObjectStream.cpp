// Object input and output streams: one 16 KB buffer between the many small
// big-endian reads and writes of sub-records and the underlying byte stream.

#include "QVObjectStream.h"

#include "QVAutoValue.h"
#include "QVNativeText.h"
#include "QVObject.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVStackFileEncoding.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include "QVByteOrder.h"

#include <bit>
#include <string.h>

// The stream hands out at most length bytes of the underlying stream. m_remaining counts the
// declared bytes not yet loaded, and the bytes from m_position up to m_limit are loaded but
// unread. Fill moves bytes from the first group to the second and Read consumes the second, so
// what is left is the sum of both. The buffer itself is allocated only at the first Fill.
QVObjectInputStream::QVObjectInputStream(QVByteStream* stream, uint32_t length, uint32_t version)
    : m_stream(stream)
    , m_remaining(length)
    , m_version(version)
{
}

// Frees the buffer only. The underlying stream is not closed, and it stays where the last Fill or
// Flush left it, which may be short of the declared end or past the last byte read.
QVObjectInputStream::~QVObjectInputStream()
{
    QVMemoryDeallocate(m_buffer);
}

// Loads as much of the declared length as fits behind the bytes already held. End means the
// declared length is used up; a failed allocation is Error. Callers call it once m_position has
// reached m_limit.
QVStreamStatus QVObjectInputStream::Fill()
{
    if (m_remaining == 0) return kQVStreamStatusEnd;
    if (m_buffer == nullptr && !QVMemoryAllocate(kBufferSize, reinterpret_cast<void**>(&m_buffer)))
        return kQVStreamStatusError;
    // Unread bytes slide to the front to make room. Every index into the buffer must shift by the
    // same m_position, so that is zeroed last.
    if (m_position != 0) {
        memmove(m_buffer, m_buffer + m_position, m_fill - m_position);
        m_limit -= m_position;
        m_fill -= m_position;
        // The mark may lie before the bytes that are kept and so turn negative: a mark at 16380
        // with the position at 16384 becomes -4. Skip still computes the right distance from it.
        m_mark -= static_cast<int32_t>(m_position);
        m_position = 0;
    }
    uint32_t room = kBufferSize - m_fill;
    uint32_t count = m_remaining < room ? m_remaining : room;
    QV_TRY_STREAM(QVByteStreamRead(m_buffer + m_fill, count, m_stream));
    m_fill += count;
    m_limit += count;
    m_remaining -= count;
    return kQVStreamStatusNormal;
}

// Tells how many bytes can still be read, without trusting the declared length beyond the size of
// the stream. With 100 bytes buffered, 1000 declared but not loaded and 3000 held by the stream,
// the answer is 1100, or 3100 when and_after also counts what follows this record. If size or
// position is unknown, the declared length has to do.
uint64_t QVObjectInputStream::CountRemaining(bool and_after) const
{
    uint64_t buffered = m_limit - m_position;
    if (m_stream == nullptr) return buffered + m_remaining;
    int64_t size = m_stream->GetFileSize();
    int64_t position = m_stream->Tell();
    if (size <= 0 || position < 0) return buffered + m_remaining;
    // The underlying stream's position is where the declared length's unread
    // part begins; a declared length the stream does not hold counts only as
    // far as it goes.
    uint64_t held = size > position ? uint64_t(size - position) : 0;
    if (and_after) return buffered + held;
    return buffered + (m_remaining < held ? m_remaining : held);
}

// Copies across as many refills as needed; a null destination discards the bytes, which is how
// Skip moves forward. On failure the bytes taken so far stay consumed, and part of the destination
// may already be written.
QVStreamStatus QVObjectInputStream::Read(void* destination, uint32_t count)
{
    auto* out = static_cast<uint8_t*>(destination);
    while (count != 0) {
        if (m_position == m_limit) QV_TRY_STREAM(Fill());
        uint32_t available = m_limit - m_position;
        uint32_t taken = count < available ? count : available;
        if (out != nullptr) {
            memcpy(out, m_buffer + m_position, taken);
            out += taken;
        }
        m_position += taken;
        count -= taken;
    }
    return kQVStreamStatusNormal;
}

template<typename T> QVStreamStatus QVObjectInputStream::ReadBigEndian(T& r_value)
{
    T value;
    QVStreamStatus status = Read(&value, sizeof value);
    // The caller's variable changes only when the whole value was read.
    if (status == kQVStreamStatusNormal) r_value = QVByteSwap(value);
    return status;
}

QVStreamStatus QVObjectInputStream::ReadUInt8(uint8_t& r_value)
{
    return Read(&r_value, 1);
}

QVStreamStatus QVObjectInputStream::ReadInt8(int8_t& r_value)
{
    return Read(&r_value, 1);
}

QVStreamStatus QVObjectInputStream::ReadUInt16(uint16_t& r_value)
{
    return ReadBigEndian(r_value);
}

QVStreamStatus QVObjectInputStream::ReadInt16(int16_t& r_value)
{
    return ReadBigEndian(r_value);
}

QVStreamStatus QVObjectInputStream::ReadUInt32(uint32_t& r_value)
{
    return ReadBigEndian(r_value);
}

QVStreamStatus QVObjectInputStream::ReadInt32(int32_t& r_value)
{
    return ReadBigEndian(r_value);
}

QVStreamStatus QVObjectInputStream::ReadUInt64(uint64_t& r_value)
{
    return ReadBigEndian(r_value);
}

QVStreamStatus QVObjectInputStream::ReadFloat(float& r_value)
{
    // The bytes are swapped as an integer and only then viewed as a float, so the stored bit
    // pattern arrives unchanged. ReadDouble does the same with 64 bits.
    uint32_t bits = 0;
    QVStreamStatus status = ReadBigEndian(bits);
    if (status == kQVStreamStatusNormal) r_value = std::bit_cast<float>(bits);
    return status;
}

QVStreamStatus QVObjectInputStream::ReadDouble(double& r_value)
{
    uint64_t bits = 0;
    QVStreamStatus status = ReadBigEndian(bits);
    if (status == kQVStreamStatusNormal) r_value = std::bit_cast<double>(bits);
    return status;
}

QVStreamStatus QVObjectInputStream::ReadColor(QVColor& r_color)
{
    QV_TRY_STREAM(ReadUInt16(r_color.red));
    QV_TRY_STREAM(ReadUInt16(r_color.green));
    return ReadUInt16(r_color.blue);
}

// Reads a record header in one of two forms, told apart by the top bit of the first word. The
// results are set only once the whole header has been read, and r_header_size tells how many bytes
// it took.
QVStreamStatus QVObjectInputStream::ReadTag(
    uint32_t& r_tag, uint32_t& r_length, uint32_t& r_header_size)
{
    uint32_t first = 0;
    QV_TRY_STREAM(ReadUInt32(first));
    // Short form: tag in the low 8 bits, length in the 23 bits above. 0x00001205 is tag 5 with
    // length 18.
    if ((first & 0x80000000u) == 0) {
        r_tag = first & 0xFF;
        r_length = first >> 8;
        r_header_size = 4;
        return kQVStreamStatusNormal;
    }
    uint32_t second = 0;
    QV_TRY_STREAM(ReadUInt32(second));
    // Long form: the second word carries the upper 24 bits of the tag and, in its top byte, length
    // bits 23 to 30. The words 0x80000034 and 0x02000012 give tag 0x1234 and length 0x1000000.
    r_tag = (first & 0xFF) | ((second & 0xFFFFFF) << 8);
    r_length = ((first >> 8) & 0x7FFFFF) | ((second >> 24) << 23);
    r_header_size = 8;
    return kQVStreamStatusNormal;
}

// On success the caller owns r_chars and frees it with QVMemoryDeallocate. It is NUL-terminated,
// and r_length leaves the NUL out. An empty string still yields a one-byte block. On failure
// r_chars is null and r_length means nothing.
QVStreamStatus QVObjectInputStream::ReadNativeChars(char*& r_chars, uint32_t& r_length)
{
    // Collects bytes up to the NUL, across as many buffer refills as it takes.
    r_chars = nullptr;
    r_length = 0;
    uint32_t capacity = 0;
    for (;;) {
        if (m_position == m_limit) {
            QVStreamStatus status = Fill();
            if (status != kQVStreamStatusNormal) {
                QVMemoryDeallocate(r_chars);
                r_chars = nullptr;
                return status;
            }
        }
        uint8_t* start = m_buffer + m_position;
        uint32_t available = m_limit - m_position;
        auto* nul = static_cast<uint8_t*>(memchr(start, 0, available));
        uint32_t taken = nul != nullptr ? static_cast<uint32_t>(nul - start) : available;
        // One byte is kept for the terminator. If 10 characters end exactly at the buffer's end,
        // capacity is 11; a NUL found first after the refill needs 10 + 0 + 1 and so no new block.
        if (r_length + taken + 1 > capacity) {
            uint32_t grown = r_length + taken + 1;
            void* block = nullptr;
            if (!QVMemoryReallocate(r_chars, grown, &block)) {
                QVMemoryDeallocate(r_chars);
                r_chars = nullptr;
                return kQVStreamStatusError;
            }
            r_chars = static_cast<char*>(block);
            capacity = grown;
        }
        memcpy(r_chars + r_length, start, taken);
        r_length += taken;
        r_chars[r_length] = '\0';
        m_position += taken;
        if (nul != nullptr) {
            // The NUL is consumed too, so the next read starts behind it.
            m_position += 1;
            return kQVStreamStatusNormal;
        }
    }
}

// The count comes from the data, so it is checked against the declared length and then against the
// underlying stream before memory is requested for it. The sum is 64-bit and cannot wrap.
QVStreamStatus QVObjectInputStream::ReadBlock(uint32_t count, uint32_t extra, uint8_t*& r_bytes)
{
    r_bytes = nullptr;
    uint64_t buffered = m_limit - m_position;
    if (count > buffered + m_remaining) return kQVStreamStatusError;
    if (count > buffered && m_stream != nullptr && !QVByteStreamCanHold(m_stream, count - buffered))
        return kQVStreamStatusError;
    // When the stream knows how much it has left, the check above has covered the count and the
    // block is read in one piece. Otherwise it is read in pieces of kQVStreamBlockPiece, so that a
    // false count meets the end of the data early.
    bool sized = m_stream != nullptr
        && m_stream->GetRemaining() != QVByteStream::kQVStreamRemainingUnknown;
    return QVReadBlockInPieces(count, extra, sized ? count : kQVStreamBlockPiece, r_bytes,
        [this](uint8_t* bytes, uint32_t size) { return Read(bytes, size); });
}

// The unicode form is a 32-bit byte count followed by UTF-8 without a terminator; the other form
// is native characters up to a NUL. In the unicode form every failure becomes Error, even End,
// while the native form passes the status of ReadNativeChars on.
QVStreamStatus QVObjectInputStream::ReadStringRef(QVStringRef& r_string, bool unicode)
{
    if (unicode) {
        uint32_t count = 0;
        if (ReadUInt32(count) != kQVStreamStatusNormal) return kQVStreamStatusError;
        uint8_t* bytes = nullptr;
        bool made = ReadBlock(count, 0, bytes) == kQVStreamStatusNormal
            && QVStringCreateWithBytes(bytes, count, kQVStringEncodingUTF8, false, &r_string);
        QVMemoryDeallocate(bytes);
        return made ? kQVStreamStatusNormal : kQVStreamStatusError;
    }
    char* chars = nullptr;
    uint32_t length = 0;
    QV_TRY_STREAM(ReadNativeChars(chars, length));
    bool made = QVStringCreateWithNativeChars(chars, length, &r_string);
    QVMemoryDeallocate(chars);
    return made ? kQVStreamStatusNormal : kQVStreamStatusError;
}

QVStreamStatus QVObjectInputStream::ReadTranslatedStringRef(QVStringRef& r_string)
{
    char* chars = nullptr;
    uint32_t length = 0;
    QV_TRY_STREAM(ReadNativeChars(chars, length));
    // The table maps one byte to one byte, so the text is converted in place and keeps its length.
    // The cast to uint8_t keeps bytes from 0x80 up from becoming negative indexes where char is
    // signed.
    if (QVCharsetTranslateFlag != 0)
        for (uint32_t index = 0; index < length; index++)
            chars[index]
                = static_cast<char>(QVMacRomanToNativeTable[static_cast<uint8_t>(chars[index])]);
    bool made = QVStringCreateWithNativeChars(chars, length, &r_string);
    QVMemoryDeallocate(chars);
    return made ? kQVStreamStatusNormal : kQVStreamStatusError;
}

QVStreamStatus QVObjectInputStream::ReadNameRef(QVNameRef& r_name, bool unicode)
{
    QVAutoString string;
    QV_TRY_STREAM(ReadStringRef(string.Out(), unicode));
    return QVNameCreate(string, &r_name) ? kQVStreamStatusNormal : kQVStreamStatusError;
}

// Gives the underlying stream's offset of the next unread byte, or -1 when it is not known. If the
// stream stands at 16384 and 16284 bytes are still unread, the offset is 100.
int64_t QVObjectInputStream::GetOffset() const
{
    int64_t position = m_stream != nullptr ? QVByteStreamTell(m_stream) : -1;
    // The buffer holds the bytes up to the underlying position.
    return position < 0 ? -1 : position - int64_t(m_limit - m_position);
}

void QVObjectInputStream::Mark()
{
    m_mark = static_cast<int32_t>(m_position);
}

// Moves to count bytes past the last Mark, whatever was read since. With the mark at 100 and the
// position at 140, Skip(64) discards 24 more bytes. Having already read beyond the target is an
// error, as the stream cannot go back.
QVStreamStatus QVObjectInputStream::Skip(uint32_t count)
{
    int64_t distance = int64_t(m_mark) + count - int64_t(m_position);
    if (distance < 0) return kQVStreamStatusError;
    if (distance == 0) return kQVStreamStatusNormal;
    return Read(nullptr, static_cast<uint32_t>(distance));
}

// Drops the unread bytes and leaves the underlying stream at the end of the declared length, ready
// for what follows. Later reads then return End. If the seek fails, m_remaining keeps its value.
QVStreamStatus QVObjectInputStream::Flush()
{
    m_position = m_limit;
    if (m_remaining == 0) return kQVStreamStatusNormal;
    // What was never loaded is skipped on the underlying stream itself.
    QVStreamStatus status = QVByteStreamSeekRelative(m_stream, m_remaining);
    if (status == kQVStreamStatusNormal) m_remaining = 0;
    return status;
}

// A constructor cannot return a status, so a missing buffer is reported by Write, which tests for
// it on each call.
QVObjectOutputStream::QVObjectOutputStream(QVByteStream* stream)
    : m_stream(stream)
{
    QVMemoryAllocate(kBufferSize, reinterpret_cast<void**>(&m_buffer));
}

// Nothing is written out here: bytes still in the buffer are lost unless the owner calls Flush
// first.
QVObjectOutputStream::~QVObjectOutputStream()
{
    QVMemoryDeallocate(m_buffer);
}

QVStreamStatus QVObjectOutputStream::Flush()
{
    if (m_fill == m_flush_start) return kQVStreamStatusNormal;
    QV_TRY_STREAM(QVByteStreamWrite(m_buffer + m_flush_start, 1, m_fill - m_flush_start, m_stream));
    // Reached only after a successful write; on failure both indexes stay, and the bytes remain in
    // the buffer.
    m_flush_start = 0;
    m_fill = 0;
    return kQVStreamStatusNormal;
}

QVStreamStatus QVObjectOutputStream::Write(const void* bytes, uint32_t count)
{
    if (m_buffer == nullptr) return kQVStreamStatusError;
    auto* in = static_cast<const uint8_t*>(bytes);
    while (count != 0) {
        // A full buffer is flushed only when more bytes are to come. Writing 40000 bytes into an
        // empty buffer flushes twice and leaves 7232 waiting, so a Normal status does not mean
        // that the bytes have reached the stream.
        if (m_fill == kBufferSize) QV_TRY_STREAM(Flush());
        uint32_t room = kBufferSize - m_fill;
        uint32_t taken = count < room ? count : room;
        memcpy(m_buffer + m_fill, in, taken);
        m_fill += taken;
        in += taken;
        count -= taken;
    }
    return kQVStreamStatusNormal;
}

template<typename T> QVStreamStatus QVObjectOutputStream::WriteBigEndian(T value)
{
    T stored = QVByteSwap(value);
    return Write(&stored, sizeof stored);
}

QVStreamStatus QVObjectOutputStream::WriteUInt8(uint8_t value)
{
    return Write(&value, 1);
}

QVStreamStatus QVObjectOutputStream::WriteUInt16(uint16_t value)
{
    return WriteBigEndian(value);
}

QVStreamStatus QVObjectOutputStream::WriteUInt32(uint32_t value)
{
    return WriteBigEndian(value);
}

QVStreamStatus QVObjectOutputStream::WriteUInt64(uint64_t value)
{
    return WriteBigEndian(value);
}

QVStreamStatus QVObjectOutputStream::WriteFloat(float value)
{
    return WriteBigEndian(std::bit_cast<uint32_t>(value));
}

QVStreamStatus QVObjectOutputStream::WriteDouble(double value)
{
    return WriteBigEndian(std::bit_cast<uint64_t>(value));
}

QVStreamStatus QVObjectOutputStream::WriteColor(const QVColor& color)
{
    QV_TRY_STREAM(WriteUInt16(color.red));
    QV_TRY_STREAM(WriteUInt16(color.green));
    return WriteUInt16(color.blue);
}

// Counterpart of ReadTag: the 4-byte form is used when the tag fits 8 bits and the length 23,
// otherwise the 8-byte form with its top bit set. Length 0x7FFFFF is the last that fits the short
// form.
QVStreamStatus QVObjectOutputStream::WriteTag(uint32_t tag, uint32_t length)
{
    if (tag <= 0xFF && length <= 0x7FFFFF) return WriteUInt32((length << 8) | tag);
    QV_TRY_STREAM(WriteUInt32(0x80000000u | ((length & 0x7FFFFF) << 8) | (tag & 0xFF)));
    return WriteUInt32(((length >> 23) << 24) | ((tag >> 8) & 0xFFFFFF));
}

// Writes the two layouts that ReadStringRef expects; the unicode flag must be the same on both
// sides, since nothing in the data tells them apart.
QVStreamStatus QVObjectOutputStream::WriteStringRef(QVStringRef string, bool unicode)
{
    if (unicode) {
        char* bytes = nullptr;
        uint32_t count = 0;
        if (!QVStringConvertToUTF8(string, &bytes, &count)) return kQVStreamStatusError;
        QVStreamStatus status = WriteUInt32(count);
        if (status == kQVStreamStatusNormal) status = Write(bytes, count);
        QVMemoryDeallocate(bytes);
        return status == kQVStreamStatusNormal ? status : kQVStreamStatusError;
    }
    // A null string and an empty one are stored alike, as a lone NUL, so the difference is lost on
    // reading.
    if (string == nullptr || QVStringIsEmpty(string)) return WriteUInt8(0);
    QVNativeChar* chars = nullptr;
    uint32_t count = 0;
    if (!QVStringConvertToNative(string, &chars, &count)) return kQVStreamStatusError;
    QVStreamStatus status = Write(chars, count);
    if (status == kQVStreamStatusNormal) status = WriteUInt8(0);
    QVMemoryDeallocate(chars);
    return status;
}

QVStreamStatus QVObjectOutputStream::WriteNameRef(QVNameRef name, bool unicode)
{
    return WriteStringRef(QVNameGetString(name), unicode);
}

// Gives the size of a string as WriteStringRef lays it out, for lengths needed before the data is
// written: "abc" measures 7 with the 4-byte count and 4 with the NUL. Change both methods
// together.
uint32_t QVObjectOutputStream::MeasureStringRef(QVStringRef string, bool unicode)
{
    if (unicode) {
        char* bytes = nullptr;
        uint32_t count = 0;
        if (!QVStringConvertToUTF8(string, &bytes, &count)) return 4;
        QVMemoryDeallocate(bytes);
        return count + 4;
    }
    return (string == nullptr ? 0 : QVStringGetLength(string)) + 1;
}

namespace {

// One record shared by all the functions below. The first offset and the first object noted are
// kept until QVObjectReadFailureReset, so reset it before a new read.
QVObjectReadFailure s_readFailure;
// A name read from a damaged file may be as long as the file: the report
// keeps its start.
constexpr size_t kLongestNotedName = 255;

} // namespace

void QVObjectReadFailureReset()
{
    s_readFailure = QVObjectReadFailure();
}

void QVObjectReadFailureNoteOffset(int64_t offset)
{
    // A negative offset means that none has been noted yet.
    if (s_readFailure.offset < 0) s_readFailure.offset = offset;
}

// Records which object failed to load. Later calls keep the first object, but can still supply an
// offset if none is known.
void QVObjectReadFailureNoteObject(const QVObject& object, QVByteStream* stream)
{
    // This is only a fallback: an object stream reads ahead, so the underlying position may lie
    // past the failing byte. Note the result of GetOffset first where there is one.
    if (s_readFailure.offset < 0 && stream != nullptr)
        s_readFailure.offset = QVByteStreamTell(stream);
    if (s_readFailure.has_object) return;
    s_readFailure.has_object = true;
    const char* kind = object.GetTypeString();
    s_readFailure.kind = kind != nullptr ? kind : "";
    s_readFailure.id = object.GetId();
    s_readFailure.name.clear();
    // The name is told only while no other failure is pending, so that
    // converting it cannot hide that one (memory that ran out).
    QVNameRef name = object.GetName();
    if (name == nullptr || QVNameIsEmpty(name) || QVErrorIsPending()) return;
    if (!QVUtilNativeText(QVNameGetString(name), s_readFailure.name)) {
        // No error was pending before the conversion, so the reset can only clear the one it
        // raised. The report then simply has no name.
        QVErrorReset();
        s_readFailure.name.clear();
    }
    if (s_readFailure.name.size() > kLongestNotedName) s_readFailure.name.resize(kLongestNotedName);
}

// Returns the shared record itself, not a copy; a later reset or note changes what the reference
// shows.
const QVObjectReadFailure& QVObjectReadFailureGet()
{
    return s_readFailure;
}
