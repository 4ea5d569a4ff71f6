// Pipe streams: reads block until the process writes or closes its end.

#include "QVWindowsPipeStream.h"

#include <new>

QVWindowsPipeStream* QVWindowsPipeStream::Create(HANDLE read_end, HANDLE write_end)
{
    auto* stream = new (std::nothrow) QVWindowsPipeStream(read_end, write_end);
    if (stream == nullptr) {
        if (read_end != nullptr) CloseHandle(read_end);
        if (write_end != nullptr) CloseHandle(write_end);
    }
    return stream;
}

void QVWindowsPipeStream::Close()
{
    if (m_read_end != nullptr) CloseHandle(m_read_end);
    if (m_write_end != nullptr) CloseHandle(m_write_end);
    delete this;
}

bool QVWindowsPipeStream::Read(void* buffer, uint32_t count, uint32_t& r_read)
{
    r_read = 0;
    if (m_read_end == nullptr) return false;
    auto* out = static_cast<char*>(buffer);
    uint32_t taken = count < m_pending.size() ? count : static_cast<uint32_t>(m_pending.size());
    m_pending.copy(out, taken);
    m_pending.erase(0, taken);
    r_read = taken;
    // Blocks until the count is complete or the writer closes its end.
    while (r_read < count) {
        DWORD got = 0;
        if (!ReadFile(m_read_end, out + r_read, count - r_read, &got, nullptr) || got == 0) break;
        r_read += got;
    }
    m_last.assign(out, r_read);
    m_consumed += r_read;
    m_exhausted = r_read < count;
    return true;
}

bool QVWindowsPipeStream::Seek(int64_t offset, int32_t origin)
{
    if (origin != 0 || offset > 0 || uint64_t(-offset) > m_last.size()) return false;
    size_t back = static_cast<size_t>(-offset);
    m_pending.insert(0, m_last, m_last.size() - back, back);
    m_last.resize(m_last.size() - back);
    m_consumed -= int64_t(back);
    m_exhausted = false;
    return true;
}

bool QVWindowsPipeStream::Write(const void* buffer, uint32_t count)
{
    if (m_write_end == nullptr) return false;
    auto* in = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        DWORD written = 0;
        if (!WriteFile(m_write_end, in + done, count - done, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool QVWindowsPipeStream::PutBack(char character)
{
    if (m_consumed == 0) return false;
    m_pending.insert(m_pending.begin(), character);
    if (!m_last.empty()) m_last.pop_back();
    m_consumed -= 1;
    return true;
}

int64_t QVWindowsPipeStream::GetFileSize()
{
    DWORD available = 0;
    if (m_read_end == nullptr
        || !PeekNamedPipe(m_read_end, nullptr, 0, nullptr, &available, nullptr))
        available = 0;
    return m_consumed + int64_t(m_pending.size()) + available;
}
