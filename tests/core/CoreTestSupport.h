// Helpers for the engine core's tests: a growable memory stream that closes
// itself, and the bytes it holds.
#pragma once

#include "QVByteStream.h"

#include <stdint.h>
#include <vector>

class ScopedMemoryStream {
public:
    ScopedMemoryStream()
        : m_stream(QVByteStreamCreateMemory())
    {
    }
    explicit ScopedMemoryStream(const std::vector<uint8_t>& bytes)
        : m_bytes(bytes)
        , m_stream(QVByteStreamCreateMemoryFixed(m_bytes.data(), static_cast<uint32_t>(m_bytes.size())))
    {
    }
    ~ScopedMemoryStream() { QVByteStreamClose(&m_stream); }
    ScopedMemoryStream(const ScopedMemoryStream&) = delete;
    ScopedMemoryStream& operator=(const ScopedMemoryStream&) = delete;

    QVByteStream* get() const { return m_stream; }
    operator QVByteStream*() const { return m_stream; }

    // Everything written so far.
    std::vector<uint8_t> Bytes() const
    {
        auto* start = static_cast<const uint8_t*>(m_stream->GetFilePointer());
        return std::vector<uint8_t>(start, start + m_stream->GetFileSize());
    }

    void Rewind() { m_stream->Seek(0, 1); }

private:
    std::vector<uint8_t> m_bytes;
    QVByteStream* m_stream;
};
