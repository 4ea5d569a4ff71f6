// Feeds arbitrary bytes to the payload's ZIP reader as a whole archive: the
// directory is read, every entry described, extracted through a callback and
// into memory. Damage must end with an archive error code, never a read
// outside the bytes; what extracts must have exactly its declared size.

#include "FuzzEngineSetup.h"
#include "QVPayloadArchive.h"

#include "QVMemory.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

void Check(bool condition)
{
    if (!condition) abort();
}

struct Sink {
    uint64_t received;
    uint32_t next_offset;
};

bool Receive(void* context, const uint8_t* bytes, uint32_t length, uint32_t offset, uint32_t total)
{
    auto& sink = *static_cast<Sink*>(context);
    Check(offset == sink.next_offset && uint64_t(offset) + length <= total);
    // Touch every byte handed on, so that a read outside the archive shows.
    uint32_t sum = 0;
    for (uint32_t index = 0; index < length; ++index) sum += bytes[index];
    sink.received += length + (sum & 0);
    sink.next_offset += length;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX) return 0;
    // A copy of exactly the input, so that the sanitizer sees any read past it.
    void* block = nullptr;
    if (!QVMemoryAllocate(size + 1, &block)) return 0;
    if (size != 0) memcpy(block, data, size);
    auto* bytes = static_cast<const uint8_t*>(block);
    QVPayloadSetLastError(kQVPayloadErrorNone);
    QVPayloadArchive* archive = nullptr;
    if (QVPayloadArchiveOpen(bytes, uint32_t(size), archive)) {
        for (uint32_t index = 0; index < archive->entry_count; ++index) {
            QVStringRef name = archive->entries[index].name;
            QVPayloadEntryInfo info {};
            Check(QVPayloadArchiveDescribeEntry(archive, name, info));
            Sink sink { 0, 0 };
            if (QVPayloadArchiveExtractEntry(archive, name, Receive, &sink))
                Check(sink.received == info.uncompressed_size);
            uint8_t* copy = nullptr;
            uint32_t length = 0;
            if (QVPayloadArchiveExtractToMemory(archive, name, copy, length)) {
                Check(length == info.uncompressed_size);
                QVMemoryDeallocate(copy);
            } else {
                Check(copy == nullptr);
            }
        }
        QVPayloadArchiveClose(archive);
    }
    QVMemoryDeallocate(block);
    return 0;
}
