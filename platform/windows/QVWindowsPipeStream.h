// A byte stream over the ends of a process's pipes.
#pragma once

#include "QVByteStream.h"

#include <windows.h>

#include <string>

class QVWindowsPipeStream final : public QVByteStream {
public:
    // Takes over either handle (null for a one-way stream).
    static QVWindowsPipeStream* Create(HANDLE read_end, HANDLE write_end);

    void Close() override;
    bool IsExhausted() override { return m_exhausted; }
    bool Read(void* buffer, uint32_t count, uint32_t& r_read) override;
    bool Write(const void* buffer, uint32_t count) override;
    // Only back over the bytes of the last read, from the position.
    bool Seek(int64_t offset, int32_t origin) override;
    bool Truncate() override { return false; }
    bool Sync() override { return true; }
    bool Flush() override { return true; }
    bool PutBack(char character) override;
    // The bytes consumed so far.
    int64_t Tell() override { return m_consumed; }
    void* GetFilePointer() override { return m_read_end; }
    // The bytes consumed plus those waiting in the pipe.
    int64_t GetFileSize() override;
    bool TakeBuffer(void*&, size_t&) override { return false; }

private:
    QVWindowsPipeStream(HANDLE read_end, HANDLE write_end)
        : m_read_end(read_end)
        , m_write_end(write_end)
    {
    }

    HANDLE m_read_end;
    HANDLE m_write_end;
    int64_t m_consumed = 0;
    bool m_exhausted = false;
    // Bytes given back by PutBack or a backward seek, served before the pipe.
    std::string m_pending;
    // The bytes the last read delivered, which a backward seek may give back.
    std::string m_last;
};
