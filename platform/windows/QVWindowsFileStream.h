// A buffered byte stream over a file handle.
#pragma once

#include "QVByteStream.h"

#include <windows.h>

class QVWindowsFileStream final : public QVByteStream {
public:
    static constexpr uint32_t kBufferSize = 65536;
    // With no read-ahead left, a read of at least this many bytes skips the
    // buffer.
    static constexpr uint32_t kDirectReadSize = 4096;

    // Takes over the handle; null when memory runs out (the handle is closed).
    // The buffer is made when a read or write first needs it. A disk file's
    // read that comes back short has met the end, and the stream stops there
    // without a read more to hear it say nothing; a device's or a pipe's may
    // come back short before its end, and is read again.
    static QVWindowsFileStream* Create(HANDLE file, bool disk);

    void Close() override;
    bool IsExhausted() override { return m_exhausted; }
    bool Read(void* buffer, uint32_t count, uint32_t& r_read) override;
    bool Write(const void* buffer, uint32_t count) override;
    bool Seek(int64_t offset, int32_t origin) override;
    bool Truncate() override;
    bool Sync() override;
    bool Flush() override;
    bool PutBack(char character) override;
    int64_t Tell() override { return m_position; }
    void* GetFilePointer() override { return m_file; }
    int64_t GetFileSize() override;
    // Unknown when the handle cannot tell its size (a device, a pipe).
    int64_t GetRemaining() override;
    bool TakeBuffer(void*&, size_t&) override { return false; }

private:
    QVWindowsFileStream(HANDLE file, bool disk);
    ~QVWindowsFileStream() override;
    bool FlushWrites();
    bool EnsureBuffer();
    // Gives up read-ahead so the handle stands at the logical position.
    bool DropReadAhead();

    HANDLE m_file;
    uint8_t* m_buffer { nullptr };
    // Read-ahead: bytes [m_read_at, m_read_end) of the buffer follow m_position.
    uint32_t m_read_at = 0;
    uint32_t m_read_end = 0;
    // Pending writes: m_write_count bytes at the front of the buffer.
    uint32_t m_write_count = 0;
    int64_t m_position = 0;
    bool m_exhausted = false;
    bool m_disk;
};
