// A growable block of host-order u32 values and length-prefixed byte blocks
// for native binary blobs.
#pragma once

#include <stdint.h>

struct QVPackBuffer {
    uint8_t* bytes;
    uint32_t capacity;
    uint32_t offset;
};

bool QVUtilPackBufferAppendBytes(QVPackBuffer& buffer, const void* bytes, uint32_t count);
bool QVUtilPackBufferAppendUInt32(QVPackBuffer& buffer, uint32_t value);
bool QVUtilPackBufferAppendBlock(QVPackBuffer& buffer, const void* bytes, uint32_t count);

bool QVUtilPackBufferReadBytes(const void* source, uint32_t source_length, uint32_t& x_offset,
    void* destination, uint32_t count);
bool QVUtilPackBufferReadUInt32(
    const void* source, uint32_t source_length, uint32_t& x_offset, uint32_t& r_value);
// Copies into the given buffer when it is large enough, else into a new one
// (freed with QVMemoryDeallocate) when none is given. r_length is the block's length.
bool QVUtilPackBufferReadBlock(const void* source, uint32_t source_length, uint32_t& x_offset,
    void* destination, uint32_t capacity, void*& r_block, uint32_t& r_length);
