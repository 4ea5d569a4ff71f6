// The engine's byte streams: the abstract stream, the memory and callback
// streams, and the status-answering wrappers every other part calls.
#pragma once

#include "QVBase.h"
#include "QVMemory.h"

#include <stddef.h>
#include <stdint.h>

// Statuses shared by every reader and writer of the stack-file format.
enum : uint32_t {
    kQVStreamStatusNormal = 0,
    kQVStreamStatusError = 2,
    kQVStreamStatusEnd = 3,
};
typedef uint32_t QVStreamStatus;

// Evaluates a stream operation once and returns its status from the calling
// function unless it is normal, so that each step of a reader or writer
// takes one line.
#define QV_TRY_STREAM(expression)                                                                  \
    do {                                                                                           \
        QVStreamStatus qv_try_stream_status = (expression);                                        \
        if (qv_try_stream_status != kQVStreamStatusNormal) return qv_try_stream_status;            \
    } while (false)

class QVByteStream {
public:
    virtual ~QVByteStream() = default;

    // Closes the resource and deletes this object.
    virtual void Close() = 0;
    // True when the last read stopped because the data ended.
    virtual bool IsExhausted() = 0;
    virtual bool Read(void* buffer, uint32_t count, uint32_t& r_read) = 0;
    // True only when every byte was written.
    virtual bool Write(const void* buffer, uint32_t count) = 0;
    // Origin above 0 counts from the start, 0 from the position, below 0 from the end.
    virtual bool Seek(int64_t offset, int32_t origin) = 0;
    virtual bool Truncate() = 0;
    virtual bool Sync() = 0;
    virtual bool Flush() = 0;
    virtual bool PutBack(char character) = 0;
    virtual int64_t Tell() = 0;
    virtual void* GetFilePointer() = 0;
    virtual int64_t GetFileSize() = 0;
    virtual bool TakeBuffer(void*& r_buffer, size_t& r_length) = 0;
    // The bytes from the position to the end, or kQVStreamRemainingUnknown
    // when the stream cannot tell (its bytes are made or fetched as they are read).
    virtual int64_t GetRemaining() { return kQVStreamRemainingUnknown; }

    static constexpr int64_t kQVStreamRemainingUnknown = -1;

    // Set for the memory stream only, so that the fixed-width readers can take
    // its bytes without a virtual call per field.
    bool IsMemoryStream() const { return m_isMemory; }

protected:
    bool m_isMemory = false;
};

// A growable stream in memory, or a read-only view of a caller's buffer.
class QVMemoryByteStream final : public QVByteStream {
public:
    QVMemoryByteStream() { m_isMemory = true; }
    QVMemoryByteStream(const void* buffer, uint32_t length);

    void Close() override;
    bool IsExhausted() override { return m_exhausted != 0; }
    bool Read(void* buffer, uint32_t count, uint32_t& r_read) override;
    bool Write(const void* buffer, uint32_t count) override;
    bool Seek(int64_t offset, int32_t origin) override;
    bool Truncate() override;
    bool Sync() override { return true; }
    bool Flush() override { return true; }
    bool PutBack(char character) override;
    int64_t Tell() override { return m_position; }
    void* GetFilePointer() override { return m_buffer; }
    int64_t GetFileSize() override { return m_length; }
    bool TakeBuffer(void*& r_buffer, size_t& r_length) override;
    int64_t GetRemaining() override { return int64_t(m_length) - int64_t(m_position); }

    uint32_t GetCapacity() const { return m_capacity; }

    // The next count bytes in place, the position moved past them; null, with
    // nothing changed, when fewer remain. The bytes stay valid until the
    // stream is written to or closed.
    const char* TakeInPlace(uint32_t count)
    {
        if (count > m_length - m_position) return nullptr;
        const char* bytes = m_buffer + m_position;
        m_position += count;
        m_exhausted = 0;
        return bytes;
    }

private:
    bool IsBorrowed() const { return m_buffer != nullptr && m_capacity == 0; }

    char* m_buffer = nullptr;
    uint32_t m_position = 0;
    uint32_t m_length = 0;
    // 0 with a buffer: the buffer is the caller's and is never grown, written or freed.
    uint32_t m_capacity = 0;
    uint8_t m_exhausted = 0;
};

struct QVByteStreamCallbacks {
    // Answers 0 on success, 3 at the end of the data, anything else on failure.
    uint32_t (*read)(void* context, void* buffer, uint32_t size, uint32_t* r_read);
    int64_t (*tell)(void* context);
    // Each answers 0 on success.
    uint32_t (*seek_absolute)(void* context, int64_t offset);
    uint32_t (*seek_relative)(void* context, int64_t offset);
};

// A read-only stream whose bytes come from callbacks.
class QVCallbackByteStream final : public QVByteStream {
public:
    QVCallbackByteStream(void* context, const QVByteStreamCallbacks* callbacks)
        : m_context(context)
        , m_callbacks(callbacks)
    {
    }

    void Close() override { delete this; }
    bool IsExhausted() override { return m_exhausted != 0; }
    bool Read(void* buffer, uint32_t count, uint32_t& r_read) override;
    bool Write(const void*, uint32_t) override { return false; }
    bool Seek(int64_t offset, int32_t origin) override;
    bool Truncate() override { return false; }
    bool Sync() override { return true; }
    bool Flush() override { return true; }
    bool PutBack(char) override { return false; }
    int64_t Tell() override;
    void* GetFilePointer() override { return nullptr; }
    int64_t GetFileSize() override { return 0; }
    bool TakeBuffer(void*&, size_t&) override { return false; }

private:
    void* m_context;
    const QVByteStreamCallbacks* m_callbacks;
    uint8_t m_exhausted = 0;
};

// While set, every read wrapper fails at once with status 2.
extern uint8_t QVIOAbortFlag;
// Lets QVByteStreamOpenFile ask for a memory-mapped stream.
extern uint8_t QVAllowFileMapping;
// The standard input stream; writes addressed to it are accepted and dropped.
extern QVByteStream* QVStandardInputStream;

QVByteStream* QVByteStreamCreateMemory();
// The buffer stays the caller's and must outlive the stream.
QVByteStream* QVByteStreamCreateMemoryFixed(const void* buffer, uint32_t length);
QVByteStream* QVByteStreamCreateCallback(const QVByteStreamCallbacks* callbacks, void* context);

QVStreamStatus QVByteStreamRead(void* buffer, uint32_t count, QVByteStream* stream);

// The longest block read from a stream that cannot tell how many bytes it
// has left: a length above it is taken as damage, not data.
constexpr uint32_t kQVStreamUnsizedBlockLimit = 256u << 20;
// The piece by which a block from such a stream grows as its bytes arrive.
constexpr uint32_t kQVStreamBlockPiece = 64u << 10;

// True when count more bytes can come: no more than the stream has left, or
// than kQVStreamUnsizedBlockLimit when it cannot tell. Every count and length
// read from outside bytes is checked with it before anything is allocated
// for it (a count of items as the bytes the smallest item takes).
bool QVByteStreamCanHold(QVByteStream* stream, uint64_t count);

// Reads count bytes through read_piece(buffer, n) into a new block that has
// extra bytes more after them (left for the caller, e.g. a terminator). The
// block starts at first bytes and doubles as the bytes arrive, so a source
// that ends early fails having allocated about twice what it gave, never the
// count it stated (a source known to hold them all can start at count). The
// block is the caller's, to free with QVMemoryDeallocate; null on failure.
template<typename ReadPiece>
QVStreamStatus QVReadBlockInPieces(
    uint32_t count, uint32_t extra, uint32_t first, uint8_t*& r_bytes, ReadPiece read_piece)
{
    r_bytes = nullptr;
    if (uint64_t(count) + extra > UINT32_MAX) return kQVStreamStatusError;
    if (count == 0 && extra == 0) return kQVStreamStatusNormal;
    uint8_t* bytes = nullptr;
    uint32_t filled = 0;
    do {
        // The first size, then twice what has arrived, never past count.
        uint64_t doubled = filled != 0 ? 2 * uint64_t(filled)
                                      : uint64_t(first != 0 ? first : kQVStreamBlockPiece);
        uint32_t target = doubled < count ? uint32_t(doubled) : count;
        void* block = nullptr;
        if (!QVMemoryReallocate(bytes, size_t(target) + extra, &block)) {
            QVMemoryDeallocate(bytes);
            return kQVStreamStatusError;
        }
        bytes = static_cast<uint8_t*>(block);
        QVStreamStatus status = target == filled
            ? kQVStreamStatusNormal
            : read_piece(bytes + filled, target - filled);
        if (status != kQVStreamStatusNormal) {
            QVMemoryDeallocate(bytes);
            return status;
        }
        filled = target;
    } while (filled < count);
    r_bytes = bytes;
    return kQVStreamStatusNormal;
}

// Reads count bytes into a new block with extra bytes after them (the
// caller's, to free with QVMemoryDeallocate; null for no bytes at all). A
// count the stream cannot hold fails before anything is allocated; from a
// stream that cannot tell its length the block is read in pieces.
QVStreamStatus QVByteStreamReadBlock(
    uint32_t count, uint32_t extra, QVByteStream* stream, uint8_t*& r_bytes);
QVStreamStatus QVByteStreamReadAvailable(
    void* buffer, uint32_t count, QVByteStream* stream, uint32_t& r_read);
QVStreamStatus QVByteStreamWrite(
    const void* buffer, uint32_t size, uint32_t count, QVByteStream* stream);
QVStreamStatus QVByteStreamReadBytes(void* buffer, uint32_t count, QVByteStream* stream);
QVStreamStatus QVByteStreamWriteBytes(const void* buffer, uint32_t count, QVByteStream* stream);
QVStreamStatus QVByteStreamWriteAt(
    const void* buffer, uint32_t count, int64_t position, QVByteStream* stream);
QVStreamStatus QVByteStreamSeekRelative(QVByteStream* stream, int64_t offset);
QVStreamStatus QVByteStreamSeekAbsolute(QVByteStream* stream, int64_t offset);
QVStreamStatus QVByteStreamSeekFromEnd(QVByteStream* stream, int64_t offset);
int64_t QVByteStreamTell(QVByteStream* stream);
int64_t QVByteStreamGetSize(QVByteStream* stream);
bool QVByteStreamIsAtEnd(QVByteStream* stream);
QVStreamStatus QVByteStreamPutBack(QVByteStream* stream, char character);
QVStreamStatus QVByteStreamTruncate(QVByteStream* stream);
QVStreamStatus QVByteStreamSync(QVByteStream* stream);
QVStreamStatus QVByteStreamFlush(QVByteStream* stream);
// Closes the stream held at *x_stream; the caller clears its pointer.
void QVByteStreamClose(QVByteStream** x_stream);

// The buffer becomes the caller's, to free with QVMemoryDeallocate.
QVStreamStatus QVByteStreamTakeBufferAndClose(
    QVByteStream* stream, void*& r_buffer, size_t& r_length);
struct QVByteStreamBuffer {
    void* buffer;
    size_t length;
};
QVStreamStatus QVByteStreamTakeBufferAndCloseTo(QVByteStream* stream, QVByteStreamBuffer& r_buffer);

// File-encoding ids of text files.
enum : uint32_t {
    kQVFileEncodingNone = 1,
    kQVFileEncodingUTF8 = 2,
    kQVFileEncodingUTF16 = 3,
    kQVFileEncodingUTF16LE = 4,
    kQVFileEncodingUTF16BE = 5,
    kQVFileEncodingUTF32 = 6,
    kQVFileEncodingUTF32LE = 7,
    kQVFileEncodingUTF32BE = 8,
};
typedef uint32_t QVFileEncoding;

QVFileEncoding QVDetectByteOrderMark(const uint8_t* bytes, uint32_t count, uint32_t& r_mark_length);
// Looks at the stream's first bytes and leaves its position unchanged.
QVFileEncoding QVByteStreamDetectByteOrderMark(QVByteStream* stream, uint32_t& r_mark_length);
// The foundation string encoding (QVStringEncoding) that decodes the text.
uint32_t QVUtilFileEncodingToStringEncoding(QVFileEncoding encoding);

// Reads one line into buffer (at most size - 1 characters, NUL-terminated, the
// line feed dropped) and leaves the stream just after the line feed. A line
// longer than the buffer leaves its remaining bytes for the next read.
QVStreamStatus QVByteStreamReadLine(char* buffer, uint32_t size, QVByteStream* stream);
// The bytes from the position to the end as a data value; always answers 0.
QVStreamStatus QVByteStreamReadRemainingData(QVByteStream* stream, QVDataRef& r_data);
