// Tagged chunks: the newest-first entry list, its "QDCT" serialised form and
// the checksum stored in it.

#include "QVTaggedChunkList.h"

#include "QVByteOrder.h"
#include "QVMemory.h"

#include <new>
#include <string.h>

namespace {

constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kModulus = 65521;

uint32_t Padded(uint32_t length)
{
    // Rounds up to a multiple of four: 5 gives 8, while 0 and 8 stay as they are.
    return (length + 3) & ~3u;
}

void PutBigEndian(uint8_t* at, uint32_t value)
{
    value = QVByteSwap(value);
    memcpy(at, &value, 4);
}

uint32_t GetBigEndian(const uint8_t* at)
{
    uint32_t value;
    memcpy(&value, at, 4);
    return QVByteSwap(value);
}

} // namespace

uint32_t QVUtilAdler32(const void* bytes, size_t length)
{
    auto* in = static_cast<const uint8_t*>(bytes);
    // Empty input gives 1. The single byte 97 makes both sums 98, so the result is 98 * 65536 + 98
    // = 0x00620062.
    uint32_t first = 1;
    uint32_t second = 0;
    for (size_t index = 0; index < length; index++) {
        first += in[index];
        second += first;
        // Both sums may already have wrapped by now; that is the stored rule.
        if (first > 0xFFFFFF00u) first %= kModulus;
        // first gains at most 255 a byte, so its threshold catches it in time. second gains first,
        // which can far exceed the 255 left above the threshold, so it can wrap modulo 2^32;
        // another threshold or a wider type can change the checksum of long inputs.
        if (second > 0xFFFFFF00u) second %= kModulus;
    }
    first %= kModulus;
    second %= kModulus;
    return second * 65536 + first;
}

QVTaggedChunkList::Entry* QVTaggedChunkList::FindEntry(uint32_t identifier) const
{
    for (Entry* entry = m_entries; entry != nullptr; entry = entry->next)
        if (entry->identifier == identifier) return entry;
    return nullptr;
}

bool QVTaggedChunkList::Set(uint32_t identifier, const void* bytes, uint32_t length)
{
    // The copy is made before the list is touched, so a failed allocation keeps the old value, and
    // the source may even be the entry's own current bytes. Length zero stores a null pointer.
    uint8_t* copy = nullptr;
    if (length != 0 && !QVMemoryAllocateCopy(bytes, length, reinterpret_cast<void**>(&copy)))
        return false;
    Entry* entry = FindEntry(identifier);
    if (entry == nullptr) {
        entry = new (std::nothrow) Entry { m_entries, identifier, 0, nullptr };
        if (entry == nullptr) {
            QVMemoryDeallocate(copy);
            return false;
        }
        m_entries = entry;
    }
    QVMemoryDeallocate(entry->bytes);
    entry->bytes = copy;
    entry->length = length;
    return true;
}

// An empty chunk succeeds with a null pointer and length 0; a missing one leaves both outputs
// untouched. The pointer lasts until that identifier is set again or the list is cleared.
bool QVTaggedChunkList::Get(uint32_t identifier, const void*& r_bytes, uint32_t& r_length) const
{
    Entry* entry = FindEntry(identifier);
    if (entry == nullptr) return false;
    r_bytes = entry->bytes;
    r_length = entry->length;
    return true;
}

bool QVTaggedChunkList::Find(uint32_t identifier) const
{
    return FindEntry(identifier) != nullptr;
}

bool QVTaggedChunkList::Serialize(void*& r_block, uint32_t& r_length) const
{
    // Each entry takes 8 bytes for identifier and length plus its padded data, so one 5-byte chunk
    // gives 12 + 8 + 8 = 28.
    uint64_t total = kHeaderSize;
    for (Entry* entry = m_entries; entry != nullptr; entry = entry->next)
        total += 8 + uint64_t(Padded(entry->length));
    if (total > UINT32_MAX) return false;
    uint8_t* block = nullptr;
    if (!QVMemoryAllocate(static_cast<size_t>(total), reinterpret_cast<void**>(&block)))
        return false;
    // Zeroes the padding, which the checksum covers, so equal lists give equal blocks.
    memset(block, 0, static_cast<size_t>(total));
    memcpy(block, "QDCT", 4);
    PutBigEndian(block + 4, static_cast<uint32_t>(total));
    uint8_t* at = block + kHeaderSize;
    for (Entry* entry = m_entries; entry != nullptr; entry = entry->next) {
        PutBigEndian(at, entry->identifier);
        PutBigEndian(at + 4, entry->length);
        if (entry->length != 0) memcpy(at + 8, entry->bytes, entry->length);
        at += 8 + Padded(entry->length);
    }
    PutBigEndian(
        block + 8, QVUtilAdler32(block + kHeaderSize, static_cast<size_t>(total) - kHeaderSize));
    r_block = block;
    r_length = static_cast<uint32_t>(total);
    return true;
}

// Merges into the current list without clearing it; chunks set before a failure stay set. A
// repeated identifier keeps its last value. Set adds at the head, so parsing into an empty list
// reverses the block's order.
bool QVTaggedChunkList::Parse(const void* bytes, uint32_t length)
{
    auto* in = static_cast<const uint8_t*>(bytes);
    if (length < kHeaderSize || memcmp(in, "QDCT", 4) != 0 || GetBigEndian(in + 4) != length)
        return false;
    if (GetBigEndian(in + 8) != QVUtilAdler32(in + kHeaderSize, length - kHeaderSize)) return false;
    uint32_t offset = kHeaderSize;
    // offset stays at or below length, so this subtraction can't wrap.
    while (length - offset >= 8) {
        uint32_t identifier = GetBigEndian(in + offset);
        uint32_t data_length = GetBigEndian(in + offset + 4);
        if (uint64_t(data_length) > length - offset - 8) return false;
        if (!Set(identifier, in + offset + 8, data_length)) return false;
        // Data that fits but lacks its padding is refused: 5 bytes of data need 8 in the block.
        uint64_t next = uint64_t(offset) + 8 + Padded(data_length);
        if (next > length) return false;
        offset = static_cast<uint32_t>(next);
    }
    return offset == length;
}

void QVTaggedChunkList::Clear()
{
    while (m_entries != nullptr) {
        Entry* next = m_entries->next;
        QVMemoryDeallocate(m_entries->bytes);
        delete m_entries;
        m_entries = next;
    }
}
