// Appending to and reading from pack buffers.

#include "QVPackBuffer.h"

#include "QVMemory.h"

#include <string.h>

bool QVUtilPackBufferAppendBytes(QVPackBuffer& buffer, const void* bytes, uint32_t count)
{
    if (count == 0) return true;
    uint64_t needed = uint64_t(buffer.offset) + count;
    if (needed > UINT32_MAX) return false;
    if (needed > buffer.capacity) {
        void* grown = nullptr;
        if (!QVMemoryReallocate(buffer.bytes, static_cast<size_t>(needed), &grown)) return false;
        buffer.bytes = static_cast<uint8_t*>(grown);
        buffer.capacity = static_cast<uint32_t>(needed);
    }
    memcpy(buffer.bytes + buffer.offset, bytes, count);
    buffer.offset += count;
    return true;
}

bool QVUtilPackBufferAppendUInt32(QVPackBuffer& buffer, uint32_t value)
{
    return QVUtilPackBufferAppendBytes(buffer, &value, sizeof value);
}

bool QVUtilPackBufferAppendBlock(QVPackBuffer& buffer, const void* bytes, uint32_t count)
{
    return QVUtilPackBufferAppendUInt32(buffer, count)
        && QVUtilPackBufferAppendBytes(buffer, bytes, count);
}

bool QVUtilPackBufferReadBytes(const void* source, uint32_t source_length, uint32_t& x_offset,
    void* destination, uint32_t count)
{
    if (uint64_t(x_offset) + count > source_length) return false;
    memcpy(destination, static_cast<const uint8_t*>(source) + x_offset, count);
    x_offset += count;
    return true;
}

bool QVUtilPackBufferReadUInt32(
    const void* source, uint32_t source_length, uint32_t& x_offset, uint32_t& r_value)
{
    return QVUtilPackBufferReadBytes(source, source_length, x_offset, &r_value, sizeof r_value);
}

bool QVUtilPackBufferReadBlock(const void* source, uint32_t source_length, uint32_t& x_offset,
    void* destination, uint32_t capacity, void*& r_block, uint32_t& r_length)
{
    uint32_t offset = x_offset;
    uint32_t length = 0;
    if (!QVUtilPackBufferReadUInt32(source, source_length, offset, length)) return false;
    if (uint64_t(offset) + length > source_length) return false;
    r_block = destination;
    r_length = length;
    if (length != 0) {
        if (destination != nullptr) {
            if (capacity < length) return false;
        } else if (!QVMemoryAllocate(length, &r_block)) {
            return false;
        }
        memcpy(r_block, static_cast<const uint8_t*>(source) + offset, length);
    }
    x_offset = offset + length;
    return true;
}
