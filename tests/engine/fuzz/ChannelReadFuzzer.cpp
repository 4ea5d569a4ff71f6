// Arbitrary bytes read from a memory stream by every unit and encoding, for
// a count and up to a sentinel: each read ends with a value or none and a
// status, never a crash, a hang or a leak.
//
// The first byte is the count of each read; the second chooses the
// sentinel's length (taken from the bytes that follow); the rest is the
// channel's data.

#include "FuzzEngineSetup.h"

#include "QVExecContext.h"
#include "QVFileCommands.h"
#include "QVScriptErrorList.h"

#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

namespace {

constexpr uint32_t kUnits = kQVUnitKey;
constexpr uint32_t kLongestSentinel = 4;

void ReadOnce(const uint8_t* data, size_t size, uint32_t encoding, const QVReadRequest& request)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(data, uint32_t(size));
    if (stream == nullptr) return;
    QVExecContext context;
    QVValueRef value = nullptr;
    uint32_t status = QVFilesReadFromStreamDirect(context, stream, encoding, request, value);
    if (status > kQVReadStatusTimedOut) __builtin_trap();
    if (value != nullptr) QVValueRelease(value);
    QVByteStreamClose(&stream);
    QVExecutionErrors().Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    uint32_t count = data[0] % 16;
    uint32_t sentinel_length = data[1] % (kLongestSentinel + 1);
    data += 2;
    size -= 2;
    if (sentinel_length > size) sentinel_length = uint32_t(size);
    QVStringRef sentinel = nullptr;
    if (!QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(data), sentinel_length, &sentinel))
        return 0;
    for (uint32_t encoding = kQVChannelEncodingNative; encoding <= kQVChannelEncodingBinary;
         encoding++) {
        QVReadRequest request = {};
        request.timeout = 0;
        request.count = count;
        for (uint32_t unit = kQVUnitByte; unit <= kUnits; unit++) {
            request.unit = unit;
            ReadOnce(data, size, encoding, request);
        }
        request.until = true;
        request.sentinel = sentinel;
        ReadOnce(data, size, encoding, request);
        request.sentinel = nullptr;
        ReadOnce(data, size, encoding, request);
    }
    QVValueRelease(sentinel);
    return 0;
}
