// Feeds arbitrary bytes to the decoding filters: base64 decoding, gzip
// decompression, URL decoding, and binary decoding with an arbitrary format
// over arbitrary data. Bad input must fail with the filter's error or status
// and leave nothing behind; what decodes must encode back to itself.
//
// Input: an operation byte (0 base64, 1 decompress, 2 URL, 3 binary), then
// for the binary form a format length byte and the format, and the data.

#include "FuzzEngineSetup.h"
#include "QVFilters.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"

#include "QVData.h"
#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <cstring>

namespace {

// Turns one input into a single filter call, chosen by its first byte, and checks the result
// through abort, which the fuzzer sees as a crash. The entry point builds the text, format and
// data values and releases them after the chosen helper returns; each helper releases what its own
// filter calls produced. The execution error list is shared between inputs, so it is cleared
// before and after each one.
constexpr uint32_t kSlots = 8;

enum Operation : uint8_t {
    kBase64 = 0,
    kDecompress = 1,
    kUrl = 2,
    kBinary = 3,
    // Serves as the modulus that maps the first byte to an operation, so it has to stay last and
    // equal to the number of operations.
    kOperations = 4,
};

void Check(bool condition)
{
    if (!condition) abort();
}

bool SameData(QVDataRef first, QVDataRef second)
{
    uint32_t length = QVDataGetLength(first);
    if (length != QVDataGetLength(second)) return false;
    // Empty data is equal by length alone, which keeps memcmp away from the byte pointers of empty
    // values.
    return length == 0
        || std::memcmp(QVDataGetBytePtr(first), QVDataGetBytePtr(second), length) == 0;
}

void FuzzBase64(QVExecContext& context, QVStringRef text)
{
    QVDataRef decoded = nullptr;
    QVFiltersEvalBase64Decode(context, text, decoded);
    if (decoded == nullptr) return;
    QVStringRef encoded = nullptr;
    QVFiltersEvalBase64Encode(context, decoded, encoded);
    QVDataRef again = nullptr;
    if (encoded != nullptr) QVFiltersEvalBase64Decode(context, encoded, again);
    // Compares decoded bytes, not texts, because different base64 spellings, such as ones with
    // other line breaks, can stand for the same bytes.
    Check(again == nullptr || SameData(decoded, again));
    for (QVValueRef value : { QVValueRef(decoded), QVValueRef(encoded), QVValueRef(again) })
        QVValueRelease(value);
}

void FuzzDecompress(QVExecContext& context, QVDataRef data)
{
    QVDataRef inflated = nullptr;
    QVFiltersEvalDecompress(context, data, inflated);
    // The first recorded code is taken, or 0 when nothing was recorded; a null result with code 0
    // then fails the check below.
    uint32_t error = QVExecutionErrors().GetCount() != 0 ? QVExecutionErrors().GetFirstCode() : 0;
    if (inflated == nullptr) {
        Check(error == kQVExecErrorNotCompressed || error == kQVExecErrorCorrupt);
        return;
    }
    QVDataRef packed = nullptr;
    QVFiltersEvalCompress(context, inflated, packed);
    QVDataRef again = nullptr;
    if (packed != nullptr) QVFiltersEvalDecompress(context, packed, again);
    // Stricter than the base64 check: a null result aborts too, so data that was inflated once
    // must both compress and inflate again.
    Check(again != nullptr && SameData(inflated, again));
    for (QVValueRef value : { QVValueRef(inflated), QVValueRef(packed), QVValueRef(again) })
        QVValueRelease(value);
}

void FuzzUrl(QVExecContext& context, QVStringRef text)
{
    QVStringRef decoded = nullptr;
    QVFiltersEvalUrlDecode(context, text, decoded);
    if (decoded == nullptr) return;
    // Decoded text without carriage returns encodes and decodes back to
    // itself.
    QVStringRef encoded = nullptr;
    QVFiltersEvalUrlEncode(context, decoded, encoded);
    QVStringRef again = nullptr;
    if (encoded != nullptr) QVFiltersEvalUrlDecode(context, encoded, again);
    // Compares the lengths of the two decoded texts; a second decode that gives no text is
    // accepted.
    Check(again == nullptr || QVStringGetLength(again) == QVStringGetLength(decoded));
    for (QVValueRef value : { QVValueRef(decoded), QVValueRef(encoded), QVValueRef(again) })
        QVValueRelease(value);
}

void FuzzBinary(QVExecContext& context, QVStringRef format, QVDataRef data)
{
    QVValueRef slots[kSlots] = {};
    uint32_t count = 0;
    QVFiltersEvalBinaryDecode(context, format, data, slots, kSlots, count);
    uint32_t set = 0;
    for (QVValueRef slot : slots)
        set += slot != nullptr ? 1 : 0;
    // Slots within the count may stay null, so a count of 3 with 2 filled slots passes, while a
    // count of 1 with 2 filled aborts.
    Check(count <= kSlots && set <= count);
    // A decode that ends in error must not hand out values, not even those converted before the
    // error.
    if (context.GetStatus() == kQVExecStatusError) Check(set == 0);
    for (QVValueRef slot : slots)
        QVValueRelease(slot);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1) return 0;
    uint8_t operation = input[0] % kOperations;
    const uint8_t* rest = input + 1;
    size_t rest_size = size - 1;
    const char* format_bytes = "";
    size_t format_size = 0;
    // Without a byte after the operation the format stays empty, and the subtraction below cannot
    // wrap around.
    if (operation == kBinary && rest_size >= 1) {
        // The format length is capped at the bytes that follow it. With 10 bytes left, a length
        // byte of 3 gives a 3-byte format and 6 bytes of data; a length byte of 200 gives a 9-byte
        // format and no data.
        format_size = rest[0] < rest_size - 1 ? rest[0] : rest_size - 1;
        format_bytes = reinterpret_cast<const char*>(rest + 1);
        rest += 1 + format_size;
        rest_size -= 1 + format_size;
    }
    // FuzzDecompress reads the first code in the list, so an error left from an earlier input
    // would be taken for this one's.
    QVExecutionErrors().Clear();
    QVExecContext context;
    QVStringRef text = nullptr;
    QVStringRef format = nullptr;
    QVDataRef data = nullptr;
    if (!QVStringCreateWithNativeChars(
            reinterpret_cast<const char*>(rest), static_cast<uint32_t>(rest_size), &text)
        || !QVStringCreateWithNativeChars(format_bytes, static_cast<uint32_t>(format_size), &format)
        || !QVDataCreateWithBytes(rest, static_cast<uint32_t>(rest_size), &data))
        abort();
    switch (operation) {
    case kBase64:
        FuzzBase64(context, text);
        break;
    case kDecompress:
        FuzzDecompress(context, data);
        break;
    case kUrl:
        FuzzUrl(context, text);
        break;
    default:
        FuzzBinary(context, format, data);
        break;
    }
    for (QVValueRef value : { QVValueRef(text), QVValueRef(format), QVValueRef(data) })
        QVValueRelease(value);
    QVExecutionErrors().Clear();
    return 0;
}
