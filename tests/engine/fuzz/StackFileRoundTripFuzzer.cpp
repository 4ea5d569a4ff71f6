// Feeds arbitrary bytes to the stack-file reader; a stack that is read is
// saved, the saved bytes are read again and saved again, and the two saves
// must be the same bytes: what the engine writes it reads back unchanged.

#include "FuzzEngineSetup.h"

#include "QVStackFile.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileInternal.h"

#include "QVStack.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

namespace {

constexpr uint32_t kVersion = 8100;

// The stack as a whole binary file: header, records and the end byte.
bool SaveToBytes(QVStack& stack, std::string& r_bytes)
{
    QVByteStream* out = QVByteStreamCreateMemory();
    if (out == nullptr) return false;
    bool saved = QVStackFileWriteHeader(out, kVersion) == kQVStreamStatusNormal
        && stack.Save(out, 0, false, kVersion) == kQVStreamStatusNormal
        && QVByteStreamWriteUInt8(kQVRecordTagEnd, out) == kQVStreamStatusNormal;
    void* buffer = nullptr;
    size_t length = 0;
    QVByteStreamTakeBufferAndClose(out, buffer, length);
    if (saved) r_bytes.assign(static_cast<const char*>(buffer), length);
    QVMemoryDeallocate(buffer);
    return saved;
}

QVStack* ReadBytes(const uint8_t* data, uint32_t length)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(data, length);
    QVStack* stack = nullptr;
    const char* error = nullptr;
    QVStackFileRead(kQVEmptyString, kQVEmptyString, stream, nullptr, stack, error);
    QVByteStreamClose(&stream);
    return stack;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFF) return 0;
    QVStack* stack = ReadBytes(data, static_cast<uint32_t>(size));
    if (stack == nullptr) {
        QVErrorReset();
        return 0;
    }
    std::string first;
    bool saved = SaveToBytes(*stack, first);
    delete stack;
    if (saved) {
        QVStack* again = ReadBytes(
            reinterpret_cast<const uint8_t*>(first.data()), static_cast<uint32_t>(first.size()));
        // What was saved must read back, and save as the same bytes.
        if (again == nullptr) abort();
        std::string second;
        if (SaveToBytes(*again, second) && second != first) abort();
        delete again;
    }
    QVDeletedObjectPoolDrain();
    QVErrorReset();
    return 0;
}
