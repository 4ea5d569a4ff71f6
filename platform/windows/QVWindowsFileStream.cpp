// Buffered file streams: reads fill the buffer ahead of the position, writes
// collect in it until it is full, a seek or a read needs the handle.

#include "QVWindowsFileStream.h"

#include "QVMemory.h"

#include <new>
#include <string.h>

QVWindowsFileStream* QVWindowsFileStream::Create(HANDLE file, bool disk)
{
    auto* stream = new (std::nothrow) QVWindowsFileStream(file, disk);
    if (stream == nullptr) CloseHandle(file);
    return stream;
}

QVWindowsFileStream::QVWindowsFileStream(HANDLE file, bool disk)
    : m_file(file)
    , m_disk(disk)
{
}

QVWindowsFileStream::~QVWindowsFileStream()
{
    if (m_buffer != nullptr) QVMemoryDeallocate(m_buffer);
}

// The buffer is made by the first read or write that goes through it: a
// file read whole in one read, as a stack file is, never needs one.
bool QVWindowsFileStream::EnsureBuffer()
{
    return m_buffer != nullptr
        || QVMemoryAllocate(kBufferSize, reinterpret_cast<void**>(&m_buffer));
}

void QVWindowsFileStream::Close()
{
    FlushWrites();
    CloseHandle(m_file);
    delete this;
}

bool QVWindowsFileStream::FlushWrites()
{
    uint32_t done = 0;
    while (done < m_write_count) {
        DWORD written = 0;
        if (!WriteFile(m_file, m_buffer + done, m_write_count - done, &written, nullptr)
            || written == 0) {
            memmove(m_buffer, m_buffer + done, m_write_count - done);
            m_write_count -= done;
            return false;
        }
        done += written;
    }
    m_write_count = 0;
    return true;
}

bool QVWindowsFileStream::DropReadAhead()
{
    if (m_read_at == m_read_end) return true;
    LARGE_INTEGER distance;
    distance.QuadPart = -int64_t(m_read_end - m_read_at);
    m_read_at = m_read_end = 0;
    return SetFilePointerEx(m_file, distance, nullptr, FILE_CURRENT) != FALSE;
}

bool QVWindowsFileStream::Read(void* buffer, uint32_t count, uint32_t& r_read)
{
    r_read = 0;
    if (!FlushWrites()) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    // Set when a disk file's read came back short: its end is reached.
    bool ended = false;
    while (r_read < count) {
        if (m_read_at == m_read_end) {
            if (ended) break;
            uint32_t wanted = count - r_read;
            DWORD got = 0;
            // Reads of a page or more go straight into the caller's buffer:
            // a whole file read at once is one system read and no copy.
            if (wanted >= kDirectReadSize) {
                if (!ReadFile(m_file, out + r_read, wanted, &got, nullptr)) return false;
                r_read += got;
                m_position += got;
                if (got == 0 || (m_disk && got < wanted)) break;
                continue;
            }
            if (!EnsureBuffer() || !ReadFile(m_file, m_buffer, kBufferSize, &got, nullptr)) return false;
            m_read_at = 0;
            m_read_end = got;
            if (got == 0) break;
            ended = m_disk && got < kBufferSize;
        }
        uint32_t available = m_read_end - m_read_at;
        uint32_t taken = count - r_read < available ? count - r_read : available;
        memcpy(out + r_read, m_buffer + m_read_at, taken);
        m_read_at += taken;
        r_read += taken;
        m_position += taken;
    }
    m_exhausted = r_read < count;
    return true;
}

bool QVWindowsFileStream::Write(const void* buffer, uint32_t count)
{
    if (!DropReadAhead()) return false;
    m_exhausted = false;
    // An empty write (of empty data, whose buffer may be null) writes nothing.
    if (count == 0) return true;
    auto* in = static_cast<const uint8_t*>(buffer);
    if (count >= kBufferSize) {
        if (!FlushWrites()) return false;
        uint32_t done = 0;
        while (done < count) {
            DWORD written = 0;
            if (!WriteFile(m_file, in + done, count - done, &written, nullptr) || written == 0)
                return false;
            done += written;
            m_position += written;
        }
        return true;
    }
    if (m_write_count + count > kBufferSize && !FlushWrites()) return false;
    if (!EnsureBuffer()) return false;
    memcpy(m_buffer + m_write_count, in, count);
    m_write_count += count;
    m_position += count;
    return true;
}

bool QVWindowsFileStream::Seek(int64_t offset, int32_t origin)
{
    if (!FlushWrites()) return false;
    // A relative move within the read-ahead only moves in the buffer, so a
    // reader can give back what it took beyond the bytes it used.
    if (origin == 0 && m_read_end != 0 && offset >= -int64_t(m_read_at)
        && offset <= int64_t(m_read_end - m_read_at)) {
        m_read_at = uint32_t(int64_t(m_read_at) + offset);
        m_position += offset;
        m_exhausted = false;
        return true;
    }
    m_read_at = m_read_end = 0;
    LARGE_INTEGER distance;
    LARGE_INTEGER position;
    int64_t target = offset;
    if (origin == 0) target = m_position + offset;
    distance.QuadPart = target;
    DWORD method = origin < 0 ? FILE_END : FILE_BEGIN;
    if (origin < 0) distance.QuadPart = offset;
    if (origin >= 0 && target < 0) {
        // Keep the handle at the logical position after a refused seek.
        distance.QuadPart = m_position;
        SetFilePointerEx(m_file, distance, nullptr, FILE_BEGIN);
        return false;
    }
    if (!SetFilePointerEx(m_file, distance, &position, method)) {
        distance.QuadPart = m_position;
        SetFilePointerEx(m_file, distance, nullptr, FILE_BEGIN);
        return false;
    }
    m_position = position.QuadPart;
    m_exhausted = false;
    return true;
}

bool QVWindowsFileStream::Truncate()
{
    return FlushWrites() && DropReadAhead() && SetEndOfFile(m_file) != FALSE;
}

bool QVWindowsFileStream::Sync()
{
    if (!FlushWrites()) return false;
    // Read-ahead stands for the bytes after the position: keep it.
    if (m_read_at != m_read_end) return true;
    m_read_at = m_read_end = 0;
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(m_file, zero, &position, FILE_CURRENT)) return false;
    m_position = position.QuadPart;
    return true;
}

bool QVWindowsFileStream::Flush()
{
    return FlushWrites();
}

bool QVWindowsFileStream::PutBack(char)
{
    if (m_position == 0) return false;
    if (m_read_at > 0) {
        m_read_at -= 1;
        m_position -= 1;
        return true;
    }
    return Seek(-1, 0);
}

int64_t QVWindowsFileStream::GetFileSize()
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_file, &size)) return 0;
    // Pending writes may lie beyond the size the handle knows.
    return size.QuadPart > m_position ? size.QuadPart : m_position;
}

int64_t QVWindowsFileStream::GetRemaining()
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_file, &size)) return kQVStreamRemainingUnknown;
    return size.QuadPart > m_position ? size.QuadPart - m_position : 0;
}
