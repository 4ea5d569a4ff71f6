// Memory and callback byte streams, the status wrappers over every stream,
// byte-order-mark detection and line reading.

#include "QVByteStream.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <new>
#include <string.h>

// Carries bytes between callers and streams in two layers. The stream classes answer bool and keep
// their own position and end-of-data flag; the wrappers below call them and turn the answers into
// statuses, and the text helpers at the end build on both. QVByteStreamRead and
// QVByteStreamReadAvailable test QVIOAbortFlag before touching a stream, so setting it stops the
// readers built on them. A stream lives from its create function until Close, which deletes it, so
// no call may follow Close.
uint8_t QVIOAbortFlag = 0;
uint8_t QVAllowFileMapping = 1;
QVByteStream* QVStandardInputStream = nullptr;

// The const is cast away only because one member serves both kinds of stream. Capacity stays 0,
// which marks a non-null buffer as borrowed, and Write and Truncate refuse it on that ground.
QVMemoryByteStream::QVMemoryByteStream(const void* buffer, uint32_t length)
    : m_buffer(static_cast<char*>(const_cast<void*>(buffer)))
    , m_length(length)
{
    m_isMemory = true;
}

void QVMemoryByteStream::Close()
{
    // A nonzero capacity is the mark of ownership, so a caller's buffer is left alone.
    if (m_capacity != 0) QVMemoryDeallocate(m_buffer);
    delete this;
}

bool QVMemoryByteStream::Read(void* buffer, uint32_t count, uint32_t& r_read)
{
    // This cannot wrap, because every method here keeps the position at or below the length.
    uint32_t available = m_length - m_position;
    uint32_t taken = count < available ? count : available;
    if (taken != 0) memcpy(buffer, m_buffer + m_position, taken);
    m_position += taken;
    // Only a read that falls short marks the end. With 10 bytes left, reading 10 leaves the flag
    // clear, and the next read of 1 sets it.
    m_exhausted = taken < count ? 1 : 0;
    r_read = taken;
    // A short read still succeeds here; callers must compare r_read with the count, as
    // QVByteStreamRead does.
    return true;
}

bool QVMemoryByteStream::Write(const void* buffer, uint32_t count)
{
    if (IsBorrowed()) return false;
    // Summed in 64 bits, since position plus count can pass the 32-bit range and would otherwise
    // wrap to a small size that seems to fit.
    uint64_t needed = uint64_t(m_position) + count;
    if (needed > m_capacity) {
        // The next multiple of 4096 strictly above the needed size.
        uint64_t capacity = (needed + 4096) & ~uint64_t(4095);
        // Position, length and capacity are 32-bit fields, so growth beyond them fails with the
        // stream unchanged. As an example of the rounding, a needed size of 100 gives 4096, and
        // 4096 gives 8192.
        if (capacity > UINT32_MAX) return false;
        void* grown = nullptr;
        if (!QVMemoryReallocate(m_buffer, static_cast<size_t>(capacity), &grown)) return false;
        m_buffer = static_cast<char*>(grown);
        m_capacity = static_cast<uint32_t>(capacity);
    }
    if (count != 0) memcpy(m_buffer + m_position, buffer, count);
    m_position += count;
    m_exhausted = 0;
    // Overwriting bytes inside the data leaves the length alone; only a write that runs past the
    // end extends it.
    if (m_position > m_length) m_length = m_position;
    return true;
}

bool QVMemoryByteStream::Seek(int64_t offset, int32_t origin)
{
    int64_t base = origin > 0 ? 0 : origin == 0 ? int64_t(m_position) : int64_t(m_length);
    int64_t target = base + offset;
    // The end itself is a valid target, but nothing past it, so a later write can never leave a
    // gap of unset bytes. A refused seek keeps the old position.
    if (target < 0 || target > int64_t(m_length)) return false;
    m_position = static_cast<uint32_t>(target);
    m_exhausted = 0;
    return true;
}

bool QVMemoryByteStream::Truncate()
{
    if (IsBorrowed()) return false;
    // Only the length drops; the block and its capacity stay for later writes.
    m_length = m_position;
    return true;
}

// The character is ignored: the byte last read is still in the buffer, so stepping back one place
// is enough, and a borrowed buffer is not altered.
bool QVMemoryByteStream::PutBack(char)
{
    if (m_position == 0) return false;
    m_position -= 1;
    return true;
}

// Hands over the block, trimmed to the length, and resets the stream to an empty growable one
// whether or not it succeeds. It answers false for borrowed or empty streams and then leaves the
// out-parameters unset.
bool QVMemoryByteStream::TakeBuffer(void*& r_buffer, size_t& r_length)
{
    void* trimmed = nullptr;
    if (m_capacity == 0 || m_length == 0) {
        // A borrowed buffer is not ours to hand over; an empty one holds nothing.
        if (m_capacity != 0) QVMemoryDeallocate(m_buffer);
    } else if (!QVMemoryReallocate(m_buffer, m_length, &trimmed)) {
        // Failing to shrink loses nothing: the untrimmed block is handed over with the true
        // length.
        trimmed = m_buffer;
    }
    uint32_t length = m_length;
    // Ownership has to be noted before the capacity is cleared. Clearing it also keeps a following
    // Close from freeing the block just given away.
    bool owned = m_capacity != 0;
    m_buffer = nullptr;
    m_position = m_length = m_capacity = 0;
    m_exhausted = 0;
    if (!owned || trimmed == nullptr) return false;
    r_buffer = trimmed;
    r_length = length;
    return true;
}

bool QVCallbackByteStream::Read(void* buffer, uint32_t count, uint32_t& r_read)
{
    r_read = 0;
    if (m_callbacks == nullptr || m_callbacks->read == nullptr) return false;
    uint32_t result = m_callbacks->read(m_context, buffer, count, &r_read);
    // The end is reported as a failed read plus the flag, and r_read keeps whatever count the
    // callback stored. QVByteStreamReadAvailable looks at the flag first, so it can tell this from
    // an error.
    if (result == kQVStreamStatusEnd) {
        m_exhausted = 1;
        return false;
    }
    m_exhausted = 0;
    return result == 0;
}

bool QVCallbackByteStream::Seek(int64_t offset, int32_t origin)
{
    // There is no callback for seeking from the end, so a negative origin fails.
    if (m_callbacks == nullptr || origin < 0) return false;
    auto seek = origin > 0 ? m_callbacks->seek_absolute : m_callbacks->seek_relative;
    return seek != nullptr && seek(m_context, offset) == 0;
}

int64_t QVCallbackByteStream::Tell()
{
    if (m_callbacks == nullptr || m_callbacks->tell == nullptr) return 0;
    return m_callbacks->tell(m_context);
}

// This and the two creators below answer null when memory runs out, as their allocations do not
// throw.
QVByteStream* QVByteStreamCreateMemory()
{
    return new (std::nothrow) QVMemoryByteStream();
}

QVByteStream* QVByteStreamCreateMemoryFixed(const void* buffer, uint32_t length)
{
    return new (std::nothrow) QVMemoryByteStream(buffer, length);
}

QVByteStream* QVByteStreamCreateCallback(const QVByteStreamCallbacks* callbacks, void* context)
{
    return new (std::nothrow) QVCallbackByteStream(context, callbacks);
}

namespace {

QVStreamStatus StatusOf(bool succeeded)
{
    return succeeded ? kQVStreamStatusNormal : kQVStreamStatusError;
}

} // namespace

QVStreamStatus QVByteStreamRead(void* buffer, uint32_t count, QVByteStream* stream)
{
    if (QVIOAbortFlag != 0 || buffer == nullptr || stream == nullptr) return kQVStreamStatusError;
    // Fixed-width fields are read in great numbers, so memory streams skip the virtual call; the
    // flag makes the downcast valid. When too few bytes remain, TakeInPlace changes nothing and
    // the ordinary Read below consumes the rest, sets the end flag and yields an error.
    if (stream->IsMemoryStream()) {
        const char* bytes = static_cast<QVMemoryByteStream*>(stream)->TakeInPlace(count);
        if (bytes != nullptr) {
            memcpy(buffer, bytes, count);
            return kQVStreamStatusNormal;
        }
    }
    uint32_t read = 0;
    return StatusOf(stream->Read(buffer, count, read) && read == count);
}

bool QVByteStreamCanHold(QVByteStream* stream, uint64_t count)
{
    // QVByteStreamReadBlock relies on this null test, as it uses the stream right after this
    // check.
    if (stream == nullptr) return false;
    int64_t remaining = stream->GetRemaining();
    if (remaining == QVByteStream::kQVStreamRemainingUnknown)
        return count <= kQVStreamUnsizedBlockLimit;
    return remaining >= 0 && count <= uint64_t(remaining);
}

QVStreamStatus QVByteStreamReadBlock(
    uint32_t count, uint32_t extra, QVByteStream* stream, uint8_t*& r_bytes)
{
    r_bytes = nullptr;
    if (!QVByteStreamCanHold(stream, count)) return kQVStreamStatusError;
    // A stream that knows its length holds the bytes: one block takes them.
    uint32_t first = stream->GetRemaining() == QVByteStream::kQVStreamRemainingUnknown
        ? kQVStreamBlockPiece
        : count;
    // For example, 200 KiB from a stream of unknown length is read into a block of 64, then 128,
    // then 200 KiB; a memory stream gets all 200 KiB at once.
    return QVReadBlockInPieces(count, extra, first, r_bytes,
        [stream](uint8_t* bytes, uint32_t size) { return QVByteStreamRead(bytes, size, stream); });
}

// Accepts a short read, unlike QVByteStreamRead. End can come together with bytes, so callers must
// look at r_read before treating it as nothing read.
QVStreamStatus QVByteStreamReadAvailable(
    void* buffer, uint32_t count, QVByteStream* stream, uint32_t& r_read)
{
    r_read = 0;
    if (QVIOAbortFlag != 0 || buffer == nullptr || stream == nullptr) return kQVStreamStatusError;
    bool succeeded = stream->Read(buffer, count, r_read);
    if (stream->IsExhausted()) return kQVStreamStatusEnd;
    return StatusOf(succeeded);
}

QVStreamStatus QVByteStreamWrite(
    const void* buffer, uint32_t size, uint32_t count, QVByteStream* stream)
{
    if (stream != nullptr && stream == QVStandardInputStream) return kQVStreamStatusNormal;
    if (stream == nullptr) return kQVStreamStatusError;
    // Multiplied in 64 bits: 65536 items of 65536 bytes would wrap to 0 in 32 bits and pass as an
    // empty write.
    uint64_t total = uint64_t(size) * count;
    if (total > UINT32_MAX) return kQVStreamStatusError;
    return StatusOf(stream->Write(buffer, static_cast<uint32_t>(total)));
}

QVStreamStatus QVByteStreamReadBytes(void* buffer, uint32_t count, QVByteStream* stream)
{
    return QVByteStreamRead(buffer, count, stream);
}

QVStreamStatus QVByteStreamWriteBytes(const void* buffer, uint32_t count, QVByteStream* stream)
{
    return QVByteStreamWrite(buffer, 1, count, stream);
}

QVStreamStatus QVByteStreamWriteAt(
    const void* buffer, uint32_t count, int64_t position, QVByteStream* stream)
{
    if (stream == nullptr) return kQVStreamStatusError;
    int64_t remembered = stream->Tell();
    // On a memory stream the position may be at most the current length; beyond it the seek fails
    // and nothing is written.
    bool succeeded = stream->Seek(position, 1);
    succeeded = succeeded && QVByteStreamWrite(buffer, 1, count, stream) == kQVStreamStatusNormal;
    // Go back even after a failed write, so the caller's position survives.
    bool restored = stream->Seek(remembered, 1);
    return StatusOf(succeeded && restored);
}

QVStreamStatus QVByteStreamSeekRelative(QVByteStream* stream, int64_t offset)
{
    return StatusOf(stream != nullptr && stream->Seek(offset, 0));
}

QVStreamStatus QVByteStreamSeekAbsolute(QVByteStream* stream, int64_t offset)
{
    return StatusOf(stream != nullptr && stream->Seek(offset, 1));
}

// The offset is added to the end, so going back takes a negative one: -10 in a 100-byte memory
// stream lands on 90.
QVStreamStatus QVByteStreamSeekFromEnd(QVByteStream* stream, int64_t offset)
{
    return StatusOf(stream != nullptr && stream->Seek(offset, -1));
}

// From here to QVByteStreamFlush the wrappers use the stream untested, so the caller must pass a
// non-null one.
int64_t QVByteStreamTell(QVByteStream* stream)
{
    return stream->Tell();
}

int64_t QVByteStreamGetSize(QVByteStream* stream)
{
    return stream->GetFileSize();
}

bool QVByteStreamIsAtEnd(QVByteStream* stream)
{
    return stream->Tell() == stream->GetFileSize();
}

QVStreamStatus QVByteStreamPutBack(QVByteStream* stream, char character)
{
    return StatusOf(stream->PutBack(character));
}

QVStreamStatus QVByteStreamTruncate(QVByteStream* stream)
{
    return StatusOf(stream->Truncate());
}

QVStreamStatus QVByteStreamSync(QVByteStream* stream)
{
    return StatusOf(stream->Sync());
}

QVStreamStatus QVByteStreamFlush(QVByteStream* stream)
{
    return StatusOf(stream->Flush());
}

void QVByteStreamClose(QVByteStream** x_stream)
{
    if (x_stream != nullptr && *x_stream != nullptr) (*x_stream)->Close();
}

QVStreamStatus QVByteStreamTakeBufferAndClose(
    QVByteStream* stream, void*& r_buffer, size_t& r_length)
{
    // The buffer must be taken before Close, which would free it. The stream is closed even if
    // nothing could be taken, so the caller may not use it again either way.
    bool taken = stream->TakeBuffer(r_buffer, r_length);
    stream->Close();
    return StatusOf(taken);
}

QVStreamStatus QVByteStreamTakeBufferAndCloseTo(QVByteStream* stream, QVByteStreamBuffer& r_buffer)
{
    return QVByteStreamTakeBufferAndClose(stream, r_buffer.buffer, r_buffer.length);
}

QVFileEncoding QVDetectByteOrderMark(const uint8_t* bytes, uint32_t count, uint32_t& r_mark_length)
{
    // The four-byte marks first: FF FE 00 00 begins like the UTF-16 mark.
    if (count >= 4) {
        if (bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0) {
            r_mark_length = 4;
            return kQVFileEncodingUTF32LE;
        }
        if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF) {
            r_mark_length = 4;
            return kQVFileEncodingUTF32BE;
        }
    }
    if (count >= 2) {
        if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
            r_mark_length = 2;
            return kQVFileEncodingUTF16BE;
        }
        if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
            r_mark_length = 2;
            return kQVFileEncodingUTF16LE;
        }
    }
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        r_mark_length = 3;
        return kQVFileEncodingUTF8;
    }
    r_mark_length = 0;
    return kQVFileEncodingNone;
}

QVFileEncoding QVByteStreamDetectByteOrderMark(QVByteStream* stream, uint32_t& r_mark_length)
{
    int64_t remembered = stream->Tell();
    int64_t size = stream->GetFileSize();
    uint8_t bytes[4] = {};
    uint32_t read = 0;
    // If the seek fails, the count read stays 0 and the answer is no mark, with length 0.
    if (stream->Seek(0, 1))
        stream->Read(bytes, size < 4 ? static_cast<uint32_t>(size < 0 ? 0 : size) : 4, read);
    QVFileEncoding encoding = QVDetectByteOrderMark(bytes, read, r_mark_length);
    stream->Seek(remembered, 1);
    return encoding;
}

uint32_t QVUtilFileEncodingToStringEncoding(QVFileEncoding encoding)
{
    switch (encoding) {
    case kQVFileEncodingUTF8:
        return kQVStringEncodingUTF8;
    case kQVFileEncodingUTF16:
        return kQVStringEncodingUTF16;
    case kQVFileEncodingUTF16LE:
        return kQVStringEncodingUTF16LE;
    case kQVFileEncodingUTF16BE:
        return kQVStringEncodingUTF16BE;
    case kQVFileEncodingUTF32:
        return kQVStringEncodingUTF32;
    case kQVFileEncodingUTF32LE:
        return kQVStringEncodingUTF32LE;
    case kQVFileEncodingUTF32BE:
        return kQVStringEncodingUTF32BE;
    // Text without a mark, and any unknown id, is decoded as native.
    default:
        return kQVStringEncodingNative;
    }
}

QVStreamStatus QVByteStreamReadLine(char* buffer, uint32_t size, QVByteStream* stream)
{
    if (size == 0) return kQVStreamStatusError;
    buffer[0] = '\0';
    // One byte of the buffer is kept for the terminator, so no byte read is
    // overwritten by it: a line longer than the buffer continues on the next read.
    uint32_t read = 0;
    QVStreamStatus status = QVByteStreamReadAvailable(buffer, size - 1, stream, read);
    if (status == kQVStreamStatusError) return status;
    buffer[read] = '\0';
    // Searches by count rather than up to a terminator, so a zero byte within the line does not
    // hide the line feed.
    char* line_feed = static_cast<char*>(memchr(buffer, '\n', read));
    // Without a line feed the read's status is passed on, so a last line that has none arrives in
    // the buffer along with End.
    if (line_feed == nullptr) return status;
    *line_feed = '\0';
    // The read may have gone past the line, so the surplus is given back. With "ab", a line feed
    // and "cd", 5 bytes are read and 3 used; the stream steps back 2 and the next call starts at
    // "cd".
    uint32_t used = static_cast<uint32_t>(line_feed - buffer) + 1;
    if (used < read && QVByteStreamSeekRelative(stream, -int64_t(read - used)) != 0)
        return kQVStreamStatusError;
    // Normal even when the read hit the end, since bytes given back may still hold further lines.
    return kQVStreamStatusNormal;
}

QVStreamStatus QVByteStreamReadRemainingData(QVByteStream* stream, QVDataRef& r_data)
{
    int64_t remaining = stream->GetFileSize() - stream->Tell();
    if (remaining < 0) remaining = 0;
    uint8_t* bytes = nullptr;
    uint32_t read = 0;
    // Nothing is read when there is nothing left, when the size exceeds 32 bits or when no block
    // can be had; the count then stays 0.
    if (remaining != 0 && remaining <= UINT32_MAX
        && QVMemoryAllocate(static_cast<size_t>(remaining), reinterpret_cast<void**>(&bytes)))
        QVByteStreamReadAvailable(bytes, static_cast<uint32_t>(remaining), stream, read);
    // If no data value can be made, the shared empty one is retained, so the caller gets a
    // reference to release in either case.
    if (!QVDataCreateWithBytes(bytes, read, &r_data))
        r_data = static_cast<QVDataRef>(QVValueRetain(kQVEmptyData));
    QVMemoryDeallocate(bytes);
    return kQVStreamStatusNormal;
}
