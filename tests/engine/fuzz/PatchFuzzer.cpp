// Feeds arbitrary deltas and bases to the binary delta. Input: a 16-bit
// little-endian base length, the base, then the delta. A delta whose lengths
// do not fit its own bytes must fail before allocating for them; one that
// applies writes exactly the new length it declares.

#include "FuzzEngineSetup.h"
#include "QVPayloadArchive.h"

#include "QVByteStream.h"
#include "QVMemory.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > UINT32_MAX) return 0;
    uint32_t base_length = uint32_t(data[0]) | (uint32_t(data[1]) << 8);
    if (base_length > size - 2) base_length = uint32_t(size - 2);
    const uint8_t* base = data + 2;
    const uint8_t* delta = base + base_length;
    uint32_t delta_length = uint32_t(size - 2 - base_length);
    QVPayloadMemoryReader patch(delta, delta_length);
    QVPayloadMemoryReader old(base, base_length);
    QVByteStream* stream = QVByteStreamCreateMemory();
    QVPayloadStreamWriter writer(*stream);
    if (QVPayloadApplyPatch(patch, old, writer)) {
        // The new length is the delta's fourth big-endian word.
        uint32_t new_length = (uint32_t(delta[12]) << 24) | (uint32_t(delta[13]) << 16)
            | (uint32_t(delta[14]) << 8) | uint32_t(delta[15]);
        if (stream->GetFileSize() != int64_t(new_length)) abort();
    }
    stream->Close();
    return 0;
}
