// A list of (identifier, bytes) chunks with a checksummed serialised form,
// used to persist printer settings.
#pragma once

#include <stddef.h>
#include <stdint.h>

class QVTaggedChunkList {
public:
    QVTaggedChunkList() = default;
    ~QVTaggedChunkList() { Clear(); }
    QVTaggedChunkList(const QVTaggedChunkList&) = delete;
    QVTaggedChunkList& operator=(const QVTaggedChunkList&) = delete;

    // Copies the bytes, replacing an existing entry's or adding one at the head.
    bool Set(uint32_t identifier, const void* bytes, uint32_t length);
    // The bytes are lent.
    bool Get(uint32_t identifier, const void*& r_bytes, uint32_t& r_length) const;
    bool Find(uint32_t identifier) const;
    // The block is the caller's, to free with QVMemoryDeallocate.
    bool Serialize(void*& r_block, uint32_t& r_length) const;
    bool Parse(const void* bytes, uint32_t length);
    void Clear();

private:
    struct Entry {
        Entry* next;
        uint32_t identifier;
        uint32_t length;
        uint8_t* bytes;
    };
    Entry* FindEntry(uint32_t identifier) const;

    Entry* m_entries = nullptr;
};

// The checksum stored in the serialised form: Adler-32's two sums kept in
// 32 bits and reduced only when large, which equals Adler-32 for inputs up to
// about 8 KB and differs beyond; stored files carry this value.
uint32_t QVUtilAdler32(const void* bytes, size_t length);
